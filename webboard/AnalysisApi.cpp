#include "webboard/AnalysisApi.h"

namespace zivor::webboard {

namespace {

using nlohmann::json;

// The most best lines a request may ask for.
constexpr int MaxLines = 5;

// An error answer: a short code for programs and a sentence for people.
TApiAnswer Error(int Status, const std::string& Code, const std::string& Text) {
    return {Status, json{{"error", Code}, {"message", Text}}};
}

// The refusal when the board runs without an analysing engine.
TApiAnswer NoAnalysis() {
    return Error(503, "no_analysis", "the board has no analysing engine (pbrain-zivor)");
}

// The name of why an analysis ended, for the API; null while it has not.
json EndName(TAnalysisEnd End) {
    switch (End) {
    case TAnalysisEnd::None:
        return nullptr;
    case TAnalysisEnd::Stopped:
        return "stopped";
    case TAnalysisEnd::Answered:
        return "answered";
    case TAnalysisEnd::TimeLimit:
        return "time_limit";
    case TAnalysisEnd::Unwatched:
        return "unwatched";
    case TAnalysisEnd::GameGone:
        return "game_gone";
    case TAnalysisEnd::ServerStop:
        return "server_stop";
    case TAnalysisEnd::Failed:
        return "failed";
    }
    return nullptr;
}

// Reads the whole number Body[Name] within [Low, High], Default when absent; an error answer
// in Why otherwise.
std::optional<int> Field(const json& Body, const char* Name, int Low, int High, int Default,
                         TApiAnswer& Why) {
    auto It = Body.find(Name);
    if (It == Body.end()) return Default;
    if (!It->is_number_integer() || It->get<long long>() < Low || It->get<long long>() > High) {
        Why = Error(400, "bad_request",
                    std::string("\"") + Name + "\" must be a whole number within " +
                        std::to_string(Low) + "-" + std::to_string(High));
        return std::nullopt;
    }
    return static_cast<int>(It->get<long long>());
}

} // namespace

json AnalysisJson(const TAnalysisView& View) {
    json Lines = json::array();
    for (const TAnalysisLine& L : View.Report.Lines) {
        json Moves = json::array();
        for (const TSquareXY& M : L.Moves) Moves.push_back({M.first, M.second});
        Lines.push_back({{"rank", L.Rank},
                         {"score", L.Score},
                         {"mate", L.MatePlies == 0 ? json() : json(L.MatePlies)},
                         {"depth", L.Depth},
                         {"selDepth", L.SelDepth},
                         {"moves", Moves}});
    }
    const auto& Best = View.Report.Best;
    return {{"request", View.Request},
            {"running", View.Running},
            {"stopping", View.Stopping},
            {"hint", View.Hint},
            {"moves", View.MoveCount},
            {"toMove", std::string(1, View.ToMove)},
            {"ms", View.Millis},
            {"depth", View.Report.Depth},
            {"nodes", View.Report.Nodes},
            {"speed", View.Report.Speed},
            {"lines", Lines},
            {"best", Best ? json{Best->first, Best->second} : json()},
            {"said", View.Report.Said},
            {"end", EndName(View.End)},
            {"error", View.Error.empty() ? json() : json(View.Error)}};
}

TApiAnswer StartAnalysis(TAnalyses* Analyses, const std::shared_ptr<TBoardGame>& Game,
                         const json& Body, bool Hint) {
    if (!Analyses) return NoAnalysis();
    const TGameView State = Game->View();
    const int Count = static_cast<int>(State.Moves.size());
    TApiAnswer Why;
    std::optional<int> Moves = Field(Body, "moves", 0, Count, Count, Why);
    if (!Moves) return Why;
    std::optional<int> Lines = Field(Body, "lines", 1, MaxLines, 3, Why);
    if (!Lines) return Why;
    // A position with five in a row, a forbidden move or a full board has nothing left to think
    // about; a game ended by resignation or on time has.
    if (*Moves == Count && State.Result &&
        (State.Result->End == TGameEnd::Five || State.Result->End == TGameEnd::Full ||
         State.Result->End == TGameEnd::Forbidden))
        return Error(409, "game_over", "the game is decided on the board: nothing to analyse");
    TAnalysisRequest Request;
    Request.Game = State.Game;
    for (int I = 0; I < *Moves; ++I) Request.Moves.push_back({State.Moves[I].X, State.Moves[I].Y});
    Request.Lines = Hint ? 1 : *Lines;
    Request.Hint = Hint;
    Request.LimitMillis = Hint ? Analyses->Limits().HintMillis : 0;
    TAnalysisView View;
    if (Analyses->Start(Game->Id(), Game, Request, View) == TAnalysisStart::Busy)
        return Error(429, "too_many_analyses",
                     "every analysing engine of the board is in use: try again later");
    return {200, AnalysisJson(View)};
}

TApiAnswer StopAnalysis(TAnalyses* Analyses, const std::shared_ptr<TBoardGame>& Game) {
    if (!Analyses) return NoAnalysis();
    return {200, AnalysisJson(Analyses->Stop(Game->Id()))};
}

TApiAnswer FetchAnalysis(TAnalyses* Analyses, const std::shared_ptr<TBoardGame>& Game) {
    if (!Analyses) return NoAnalysis();
    return {200, AnalysisJson(Analyses->Find(Game->Id()))};
}

} // namespace zivor::webboard
