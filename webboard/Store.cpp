#include "webboard/Store.h"

#include <random>

namespace zivor::webboard {

TGameStore::TGameStore(const TStoreLimits& StoreLimits, std::function<std::string()> IdSource)
    : Limits(StoreLimits), NewId(std::move(IdSource)) {}

void TGameStore::DropExpired(int64_t NowMillis) {
    for (auto It = Games.begin(); It != Games.end();) {
        if (NowMillis - It->second->LastUsed() > Limits.IdleMillis && !It->second->Thinking())
            It = Games.erase(It);
        else
            ++It;
    }
}

std::shared_ptr<TBoardGame> TGameStore::Create(char EngineSide, const TEngineSettings& Engine,
                                               int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    DropExpired(NowMillis);
    if (Games.size() >= Limits.MaxGames) {
        auto Oldest = Games.end();
        for (auto It = Games.begin(); It != Games.end(); ++It)
            if (!It->second->Thinking() &&
                (Oldest == Games.end() || It->second->LastUsed() < Oldest->second->LastUsed()))
                Oldest = It;
        if (Oldest == Games.end()) return nullptr;
        Games.erase(Oldest);
    }
    std::string Id = NewId();
    while (Games.count(Id)) Id = NewId();
    auto Game = std::make_shared<TBoardGame>(Id, EngineSide, Engine, NowMillis);
    Games.emplace(Id, Game);
    return Game;
}

std::shared_ptr<TBoardGame> TGameStore::Find(const std::string& Id, int64_t NowMillis) {
    std::lock_guard<std::mutex> Guard(Lock);
    DropExpired(NowMillis);
    auto It = Games.find(Id);
    if (It == Games.end()) return nullptr;
    It->second->MarkUsed(NowMillis);
    return It->second;
}

size_t TGameStore::Count() const {
    std::lock_guard<std::mutex> Guard(Lock);
    return Games.size();
}

std::function<std::string()> RandomIdSource() {
    auto Source = std::make_shared<std::random_device>();
    auto SourceLock = std::make_shared<std::mutex>();
    return [Source, SourceLock]() {
        static constexpr char Digits[] = "0123456789abcdef";
        std::lock_guard<std::mutex> Guard(*SourceLock);
        std::string Id;
        for (int Word = 0; Word < 4; ++Word) {
            uint32_t Bits = (*Source)();
            for (int I = 0; I < 8; ++I, Bits >>= 4) Id += Digits[Bits & 15];
        }
        return Id;
    };
}

} // namespace zivor::webboard
