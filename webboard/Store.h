#pragma once
// The games the board holds in memory, by unguessable id: at most a fixed number, each
// dropped once it has been left alone for too long.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "webboard/Game.h"

namespace zivor::webboard {

// The bounds of the store: how many games at once and how long an untouched game is kept.
struct TStoreLimits {
    size_t MaxGames = 64;
    int64_t IdleMillis = 6 * 60 * 60 * 1000;
};

// Games by id. A game in use by a request or an engine lives on until that is done, even
// when the store drops it.
class TGameStore {
public:
    // IdSource gives 128 random bits as 32 hex digits for each new game.
    TGameStore(const TStoreLimits& Limits, std::function<std::string()> IdSource);

    // A new game, making room by dropping the expired games and then, if still full, the
    // longest untouched one whose engine is not thinking; nothing if every game is thinking.
    std::shared_ptr<TBoardGame> Create(char EngineSide, const TEngineSettings& Engine,
                                       int64_t NowMillis);
    // The game with this id, or nothing when there is none (or it has expired).
    std::shared_ptr<TBoardGame> Find(const std::string& Id, int64_t NowMillis);
    size_t Count() const;

private:
    // Drops the games untouched for longer than the limit whose engines are not thinking.
    void DropExpired(int64_t NowMillis);

    TStoreLimits Limits;
    std::function<std::string()> NewId;
    mutable std::mutex Lock;
    std::map<std::string, std::shared_ptr<TBoardGame>> Games;
};

// A source of game ids: each call gives 128 bits from the system's entropy source as 32 hex
// digits; the copies of one source share it safely between threads.
std::function<std::string()> RandomIdSource();

} // namespace zivor::webboard
