#pragma once
// An engine as a player: its working directory, the exchange files written before each move,
// the run under a time limit, and the judgement of what it left behind.

#include <cstdint>
#include <optional>
#include <string>

#include "tools/ManagerPlayer.h"

namespace zivor::manager {

// Value written as the second line of "TimeOuts.dat" when the engine has no match time: the
// largest the engine reads, so the per-move time alone sets its budget.
constexpr int64_t UnlimitedMatchMillis = 2147483647;

// The time rules for an engine: seconds per move (the first line of "TimeOuts.dat"), the
// match time for a whole game in milliseconds (none: unlimited), and the grace allowed past
// the move's limit before the engine is killed.
struct TEngineClock {
    int MoveSeconds = 5;
    std::optional<int64_t> MatchMillis;
    int64_t GraceMillis = 1000;
};

// A private temporary directory, removed with everything in it when the object goes (unless
// told to keep it).
class TWorkDir {
public:
    TWorkDir();
    ~TWorkDir();
    TWorkDir(const TWorkDir&) = delete;
    TWorkDir& operator=(const TWorkDir&) = delete;
    // False when the directory could not be made.
    bool Valid() const { return !Path.empty(); }
    const std::string& Dir() const { return Path; }
    void Keep() { Kept = true; }

private:
    std::string Path;
    bool Kept = false;
};

// A player that runs an engine program once per move in its own working directory.
class TEnginePlayer final : public TPlayer {
public:
    // Program is made absolute here, since the engine runs in another directory.
    TEnginePlayer(const std::string& Program, const TEngineClock& Clock);

    // The full match time comes back at the start of every game.
    void NewGame() override;
    TPlayerMove Move(const TGameBoard& Board, char Side,
                     const std::optional<TSquare>& Last) override;

    const std::string& Dir() const { return Work.Dir(); }
    bool Ready() const { return Work.Valid(); }
    void KeepDir() { Work.Keep(); }
    // The match time left in this game (UnlimitedMatchMillis without a match time).
    int64_t RemainingMillis() const { return Remaining; }

private:
    // Writes "Tah.dat", "Plocha.dat" and "TimeOuts.dat" and removes any old "msg.dat";
    // returns the exact content of "Tah.dat", or nothing if a file could not be written.
    std::optional<std::string> WriteInputs(const TGameBoard& Board, char Side);

    std::string Program;
    TEngineClock Clock;
    TWorkDir Work;
    int64_t Remaining = UnlimitedMatchMillis;
};

} // namespace zivor::manager
