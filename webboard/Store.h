#pragma once
// The games the board holds in memory, by unguessable id: at most a fixed number, and a few
// for each client, each dropped once it has been left alone for too long. A newer game never
// takes the place of one in play.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "webboard/Game.h"

namespace zivor::webboard {

// The bounds of the store: how many games at once and how long an untouched game is kept;
// how many games one client may hold, and how long a game stays in play after a request last
// named it (a game no request has named since it was made is never in play).
struct TStoreLimits {
    size_t MaxGames = 64;
    int64_t IdleMillis = 6 * 60 * 60 * 1000;
    size_t MaxPerClient = 16;
    int64_t InPlayMillis = 30 * 60 * 1000;
};

// Games by id. A game in use by a request or an engine lives on until that is done, even
// when the store drops it.
class TGameStore {
public:
    // IdSource gives 128 random bits as 32 hex digits for each new game.
    TGameStore(const TStoreLimits& Limits, std::function<std::string()> IdSource);

    // A new game of Client (see ClientOf). Room is made by dropping the expired games; then,
    // when the client holds its most games, by dropping the client's longest untouched one,
    // or when the store is full, the longest untouched one of all; a game whose engine is
    // thinking or that is in play is never dropped for it. Nothing when no game can go.
    std::shared_ptr<TBoardGame> Create(char EngineSide, const TEngineSettings& Engine,
                                       int64_t NowMillis, const std::string& Client = "");
    // The game with this id, or nothing when there is none (or it has expired).
    std::shared_ptr<TBoardGame> Find(const std::string& Id, int64_t NowMillis);
    size_t Count() const;

private:
    // A game held, the client that made it, and whether a request has named it since.
    struct TEntry {
        std::shared_ptr<TBoardGame> Game;
        std::string Client;
        bool Named = false;
    };
    using TEntries = std::map<std::string, TEntry>;

    // Drops the games untouched for longer than the limit whose engines are not thinking.
    void DropExpired(int64_t NowMillis);
    // The longest untouched game, of Client only when one is given, that may make room: its
    // engine is not thinking and it is not in play; end() when there is none.
    TEntries::iterator Replaceable(int64_t NowMillis, const std::string* Client);

    TStoreLimits Limits;
    std::function<std::string()> NewId;
    mutable std::mutex Lock;
    TEntries Games;
};

// The client a peer address counts as for the games it may hold: every loopback address is
// this machine, an IPv6 address counts by its /64 network (what one host is usually given), an
// IPv4 address by itself.
std::string ClientOf(const std::string& PeerAddress);

// A source of game ids: each call gives 128 bits from the system's entropy source as 32 hex
// digits; the copies of one source share it safely between threads.
std::function<std::string()> RandomIdSource();

} // namespace zivor::webboard
