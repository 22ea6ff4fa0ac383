#pragma once
// The API's calls on a game's analysis: start it on a position of the game, ask for a hint,
// stop it, and fetch what the engine has said so far, each answered as JSON.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "webboard/Analysis.h"
#include "webboard/Game.h"

namespace zivor::webboard {

// An answer of the API: the HTTP status and the JSON body (an error is
// {"error": CODE, "message": TEXT}).
struct TApiAnswer {
    int Status = 200;
    nlohmann::json Body;
};

// The analysis as the page reads it.
nlohmann::json AnalysisJson(const TAnalysisView& View);

// Starts analysing the position after the first "moves" moves of the game (default: all of
// them) for "lines" best lines (1-5, default 3) until stopped; with Hint, the game as it stands
// for one line and the hint's time. Analyses is null when the board has no analysing engine.
TApiAnswer StartAnalysis(TAnalyses* Analyses, const std::shared_ptr<TBoardGame>& Game,
                         const nlohmann::json& Body, bool Hint);

// Stops the game's analysis; the engine's answer follows in the analysis fetched next.
TApiAnswer StopAnalysis(TAnalyses* Analyses, const std::shared_ptr<TBoardGame>& Game);

// The game's analysis as it stands (request 0 when there has been none).
TApiAnswer FetchAnalysis(TAnalyses* Analyses, const std::shared_ptr<TBoardGame>& Game);

} // namespace zivor::webboard
