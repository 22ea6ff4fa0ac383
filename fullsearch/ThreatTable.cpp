// The tables of the threat searches: their results kept from call to call and move to move.

#include <algorithm>

#include "fullsearch/ThreatSpace.h"

namespace zivor {

TThreatTable::TThreatTable(size_t Entries)
    : Slots(std::make_unique<TThreatEntry[]>(Entries)), Mask(Entries - 1) {}

const TThreatEntry* TThreatTable::Lookup(uint64_t Key) const {
    const TThreatEntry& E = Slots[Key & Mask];
    return E.Key == Key && E.Result != 0 ? &E : nullptr;
}

void TThreatTable::Remember(uint64_t Key, TThreatResult Result, int Depth, int Move) {
    TThreatEntry& E = Slots[Key & Mask];
    // A win is worth more than a refutation of the same slot.
    if (E.Key != Key && E.Result == 1 && Result != TThreatResult::Win) return;
    E.Key = Key;
    E.Result = Result == TThreatResult::Win ? 1 : -1;
    E.Depth = int8_t(std::clamp(Depth, 0, 127));
    E.Move = int16_t(Move);
}

void TThreatTable::Clear() {
    std::fill_n(Slots.get(), Mask + 1, TThreatEntry{});
}

TThreatTable& BoardThreats() {
    static TThreatTable Table(size_t{1} << 16);
    return Table;
}

TThreatTable& NodeThreats() {
    static TThreatTable Table(size_t{1} << 14);
    return Table;
}

void ClearThreatTable() {
    BoardThreats().Clear();
    NodeThreats().Clear();
}

} // namespace zivor
