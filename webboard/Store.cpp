/*
 * Keeps the games in a map guarded by one mutex, and sweeps out expired ones at the start of each
 * Create and Find instead of on a timer. Create then evicts at most one more game before adding
 * its own, while Find refreshes the game's last use, which both the sweep and the eviction read.
 * Counting games per client relies on ClientOf folding the many spellings of an address into one
 * key.
 */
#include "webboard/Store.h"

#include <arpa/inet.h>

#include <algorithm>
#include <random>

namespace zivor::webboard {

TGameStore::TGameStore(const TStoreLimits& StoreLimits, std::function<std::string()> IdSource)
    : Limits(StoreLimits), NewId(std::move(IdSource)) {}

void TGameStore::DropExpired(int64_t NowMillis) {
    for (auto It = Games.begin(); It != Games.end();) {
        const TBoardGame& Game = *It->second.Game;
        // A game idle for exactly the limit stays; one with a thinking engine stays however old it
        // is.
        if (NowMillis - Game.LastUsed() > Limits.IdleMillis && !Game.Thinking())
            It = Games.erase(It);
        else
            ++It;
    }
}

TGameStore::TEntries::iterator TGameStore::Replaceable(int64_t NowMillis,
                                                       const std::string* Client) {
    auto Oldest = Games.end();
    for (auto It = Games.begin(); It != Games.end(); ++It) {
        const TEntry& E = It->second;
        // A player's game stays while they come back to it, however many games others make.
        bool InPlay = E.Named && NowMillis - E.Game->LastUsed() <= Limits.InPlayMillis;
        if ((Client && E.Client != *Client) || InPlay || E.Game->Thinking()) continue;
        // The strict comparison leaves a tie to the game with the smaller id.
        if (Oldest == Games.end() || E.Game->LastUsed() < Oldest->second.Game->LastUsed())
            Oldest = It;
    }
    return Oldest;
}

std::shared_ptr<TBoardGame> TGameStore::Create(char EngineSide, const TEngineSettings& Engine,
                                               int64_t NowMillis, const std::string& Client) {
    // Held to the end, so the count, the eviction and the insertion see the same map; the two
    // helpers rely on it and must not lock again.
    std::lock_guard<std::mutex> Guard(Lock);
    DropExpired(NowMillis);
    size_t Held = static_cast<size_t>(std::count_if(
        Games.begin(), Games.end(), [&](const auto& G) { return G.second.Client == Client; }));
    if (Held >= Limits.MaxPerClient || Games.size() >= Limits.MaxGames) {
        // A client at its limit makes room among its own games only.
        auto Dropped = Replaceable(NowMillis, Held >= Limits.MaxPerClient ? &Client : nullptr);
        if (Dropped == Games.end()) return nullptr;
        Games.erase(Dropped);
    }
    // A repeated id must be redrawn, since emplace would keep the old entry and the new game would
    // be unreachable.
    std::string Id = NewId();
    while (Games.count(Id)) Id = NewId();
    auto Game = std::make_shared<TBoardGame>(Id, EngineSide, Engine, NowMillis);
    Games.emplace(Id, TEntry{Game, Client});
    return Game;
}

std::shared_ptr<TBoardGame> TGameStore::Find(const std::string& Id, int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    DropExpired(NowMillis);
    auto It = Games.find(Id);
    if (It == Games.end()) return nullptr;
    It->second.Named = true;
    It->second.Game->MarkUsed(NowMillis);
    return It->second.Game;
}

size_t TGameStore::Count() const {
    std::lock_guard<std::mutex> Guard(Lock);
    return Games.size();
}

std::string ClientOf(const std::string& PeerAddress) {
    in_addr V4{};
    if (inet_pton(AF_INET, PeerAddress.c_str(), &V4) == 1)
        return (ntohl(V4.s_addr) >> 24) == 127 ? "loopback" : PeerAddress;
    in6_addr V6{};
    if (inet_pton(AF_INET6, PeerAddress.c_str(), &V6) != 1) return PeerAddress;
    if (IN6_IS_ADDR_LOOPBACK(&V6)) return "loopback";
    if (IN6_IS_ADDR_V4MAPPED(&V6)) {
        char Text[INET_ADDRSTRLEN] = "";
        inet_ntop(AF_INET, V6.s6_addr + 12, Text, sizeof Text);
        return ClientOf(Text);
    }
    // Zeroing the last eight bytes turns 2001:db8:1:2:3:4:5:6 into 2001:db8:1:2::/64.
    std::fill(V6.s6_addr + 8, V6.s6_addr + 16, 0);
    char Text[INET6_ADDRSTRLEN] = "";
    inet_ntop(AF_INET6, &V6, Text, sizeof Text);
    return std::string(Text) + "/64";
}

std::function<std::string()> RandomIdSource() {
    // Shared because std::function needs a copyable callable and random_device is not.
    auto Source = std::make_shared<std::random_device>();
    auto SourceLock = std::make_shared<std::mutex>();
    return [Source, SourceLock]() {
        static constexpr char Digits[] = "0123456789abcdef";
        std::lock_guard<std::mutex> Guard(*SourceLock);
        std::string Id;
        for (int Word = 0; Word < 4; ++Word) {
            uint32_t Bits = (*Source)();
            // Lowest four bits first: 0x1234abcd gives dcba4321.
            for (int I = 0; I < 8; ++I, Bits >>= 4) Id += Digits[Bits & 15];
        }
        return Id;
    };
}

} // namespace zivor::webboard
