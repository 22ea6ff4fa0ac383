#pragma once
// An exchange-file engine as a player: its working directory, the exchange files written
// before each move, the run under a time limit, and the judgement of what it left behind.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/Player.h"
#include "manager/WorkDir.h"

namespace zivor::manager {

// Value written as the second line of "TimeOuts.dat" when the engine has no match time: the
// largest the engine reads, so the per-move time alone sets its budget.
constexpr int64_t UnlimitedMatchMillis = 2147483647;

// The content of "TimeOuts.dat" for the given limits: line 1 the per-move time in whole
// seconds, line 2 the match time left in milliseconds. A per-move time that is not whole
// seconds is rounded up on line 1 and line 2 is capped at five times it, since the engine
// uses a fifth of line 2 when that is smaller, so its budget is still the per-move time.
std::string TimeOutsText(const TMoveLimits& Limits);

// A player that runs an engine program once per move in its own working directory, kept from
// game to game (so the engine's learning files carry over).
class TEnginePlayer final : public TPlayer {
public:
    // Program is made absolute here, since the engine runs in another directory; Arguments
    // are given to it on every run (a game manager gives none).
    explicit TEnginePlayer(const std::string& Program, std::vector<std::string> Arguments = {});

    TPlayerMove Move(const TMoveRequest& Request) override;

    const std::string& Dir() const { return Work.Dir(); }
    bool Ready() const { return Work.Valid(); }
    void KeepDir() { Work.Keep(); }

private:
    // Writes "Tah.dat", "Plocha.dat" and "TimeOuts.dat" and removes any old "msg.dat";
    // returns the exact content of "Tah.dat", or nothing if a file could not be written.
    std::optional<std::string> WriteInputs(const TMoveRequest& Request);

    std::string Program;
    std::vector<std::string> Arguments;
    TWorkDir Work;
};

} // namespace zivor::manager
