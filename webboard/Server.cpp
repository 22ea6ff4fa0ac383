#include "webboard/Server.h"

#include <httplib.h>

#include <cstring>
#include <nlohmann/json.hpp>

#include "platform/Clock.h"
#include "webboard/AnalysisApi.h"
#include "webboard/Page.h"
#include "webboard/Psq.h"

namespace zivor::webboard {

namespace {

using nlohmann::json;

// Headers of every answer: no other site may show the board in a frame of its page (where a
// click meant for that page could land on the board), nor read its answers as another type.
const httplib::Headers CommonHeaders = {
    {"X-Frame-Options", "DENY"},
    {"Content-Security-Policy", "frame-ancestors 'none'"},
    {"X-Content-Type-Options", "nosniff"},
};

// Most seconds each side may have on a game clock: ten hours.
constexpr int MaxGameSeconds = 36000;

// Seconds a browser is told it may keep an idle connection open.
constexpr time_t KeepAliveSeconds = 2;

// Pattern of a game's path: the id is what a store makes, 32 hex digits, or anything else
// that the store then does not know.
constexpr const char* GamePath = R"(/api/games/([0-9A-Za-z]{1,64}))";

// Sends a JSON error: a short code for programs and a sentence for people.
void Fail(httplib::Response& Res, int Status, const std::string& Code, const std::string& Text) {
    Res.status = Status;
    Res.set_content(json{{"error", Code}, {"message", Text}}.dump(), "application/json");
}

// Answers a refusal of the game with its status and words.
void Refuse(httplib::Response& Res, TRefusal Why) {
    switch (Why) {
    case TRefusal::OffBoard:
        return Fail(Res, 400, "off_board", "the square lies off the board");
    case TRefusal::Occupied:
        return Fail(Res, 409, "occupied", "the square is taken");
    case TRefusal::GameOver:
        return Fail(Res, 409, "game_over", "the game is over");
    case TRefusal::EngineThinking:
        return Fail(Res, 409, "engine_thinking", "the engine is thinking; wait for its move");
    case TRefusal::EnginesTurn:
        return Fail(Res, 409, "engines_turn",
                    "it is the engine's turn: ask it to play again, or take back your move");
    case TRefusal::NothingToTakeBack:
        return Fail(Res, 409, "no_moves", "there is no move of yours to take back");
    case TRefusal::None:
        break;
    }
}

// The text of a side for the API: "x", "o" or "none".
std::string SideName(char Side) {
    return Side == 'x' ? "x" : Side == 'o' ? "o" : "none";
}

// The name of how a game ended, for the API.
const char* EndName(TGameEnd End) {
    switch (End) {
    case TGameEnd::Full:
        return "full";
    case TGameEnd::Resigned:
        return "resigned";
    case TGameEnd::Time:
        return "time";
    case TGameEnd::Forbidden:
        return "forbidden";
    case TGameEnd::Five:
        break;
    }
    return "five";
}

// The result of the game of Moves in a few words, e.g. "x wins with 5 in a row" or "o wins on
// time".
std::string ResultText(const TBoardResult& Result, const std::vector<TBoardMove>& Moves) {
    if (!Result.Winner) return "draw: the board is full";
    const std::string Winner = SideName(*Result.Winner);
    const std::string Loser = *Result.Winner == 'x' ? "o" : "x";
    switch (Result.End) {
    case TGameEnd::Resigned:
        return Winner + " wins: " + Loser + " resigned";
    case TGameEnd::Time:
        return Winner + " wins on time: " + Loser + "'s clock ran out";
    case TGameEnd::Forbidden:
        return Winner + " wins: " + Loser + " played a forbidden move at " +
               std::to_string(Moves.back().X) + "," + std::to_string(Moves.back().Y);
    default:
        return Winner + " wins with " + std::to_string(Result.Line.Length) + " in a row";
    }
}

// The game as the page reads it.
json StateJson(const TGameView& View) {
    json Moves = json::array();
    for (const TBoardMove& M : View.Moves)
        Moves.push_back({{"x", M.X},
                         {"y", M.Y},
                         {"side", SideName(M.Side)},
                         {"ms", M.Millis},
                         {"by", M.ByEngine ? "engine" : "person"},
                         {"log", M.Log},
                         {"status", M.Status}});
    json Result = nullptr;
    if (View.Result) {
        json Line = json::array();
        const TLine& L = View.Result->Line;
        if (View.Result->Winner) {
            int StepX = (L.ToX > L.FromX) - (L.ToX < L.FromX);
            int StepY = (L.ToY > L.FromY) - (L.ToY < L.FromY);
            for (int I = 0; I < L.Length; ++I)
                Line.push_back({L.FromX + I * StepX, L.FromY + I * StepY});
        }
        Result = {{"winner", View.Result->Winner ? json(SideName(*View.Result->Winner)) : json()},
                  {"end", EndName(View.Result->End)},
                  {"text", ResultText(*View.Result, View.Moves)},
                  {"line", Line}};
    }
    json Clock = nullptr;
    if (View.Clock)
        Clock = {
            {"x", View.Clock->LeftX},
            {"o", View.Clock->LeftO},
            {"running", View.Clock->Running == '-' ? json() : json(SideName(View.Clock->Running))}};
    return {{"id", View.Id},
            {"size", View.Game.Side},
            {"rule", manager::RuleName(View.Game.Rule)},
            {"engineSide", SideName(View.EngineSide)},
            {"moveSeconds", View.MoveSeconds},
            {"search", SearchKindName(View.Search)},
            {"toMove", SideName(View.ToMove)},
            {"thinking", View.Thinking},
            {"version", View.Version},
            {"moves", Moves},
            {"result", Result},
            {"gameSeconds", View.GameSeconds},
            {"clock", Clock},
            {"engineError", View.EngineError.empty() ? json() : json(View.EngineError)}};
}

// The request body as a JSON object (an empty body counts as {}); answers 400 itself when it
// is not one.
std::optional<json> BodyObject(const httplib::Request& Req, httplib::Response& Res) {
    if (Req.body.empty()) return json::object();
    json Body = json::parse(Req.body, nullptr, false);
    if (Body.is_discarded()) {
        Fail(Res, 400, "malformed_json", "the request body is not valid JSON");
        return std::nullopt;
    }
    if (!Body.is_object()) {
        Fail(Res, 400, "bad_request", "the request body must be a JSON object");
        return std::nullopt;
    }
    return Body;
}

// Reads the whole number Body[Name] within [Low, High]; answers 400 itself otherwise. Absent,
// it is Default when one is given.
std::optional<int> IntField(const json& Body, const char* Name, int Low, int High,
                            httplib::Response& Res, std::optional<int> Default = std::nullopt) {
    auto It = Body.find(Name);
    if (It == Body.end() && Default) return Default;
    if (It == Body.end() || !It->is_number_integer()) {
        Fail(Res, 400, "bad_request", std::string("\"") + Name + "\" must be a whole number");
        return std::nullopt;
    }
    long long Value = It->get<long long>();
    if (Value < Low || Value > High) {
        Fail(Res, 400, "bad_request",
             std::string("\"") + Name + "\" must lie within " + std::to_string(Low) + "-" +
                 std::to_string(High));
        return std::nullopt;
    }
    return static_cast<int>(Value);
}

// The reason phrase of the statuses the connection loop sends itself.
const char* StatusText(int Status) {
    switch (Status) {
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 503:
        return "Service Unavailable";
    default:
        return "Bad Request";
    }
}

// A whole answer for a request refused before routing, in the API's error form; the
// connection closes after it.
std::string RefusalBytes(const TRequestError& Error) {
    std::string Body = json{{"error", Error.Code}, {"message", Error.Message}}.dump();
    std::string Text = "HTTP/1.1 " + std::to_string(Error.Status) + " " + StatusText(Error.Status) +
                       "\r\nConnection: close\r\nContent-Type: application/json\r\n" +
                       "Content-Length: " + std::to_string(Body.size()) + "\r\n";
    // A refused content coding names the one the board reads.
    if (Error.Status == 415) Text += "Accept-Encoding: identity\r\n";
    for (const auto& [Name, Value] : CommonHeaders) Text += Name + ": " + Value + "\r\n";
    return Text + "\r\n" + Body;
}

// A request held in memory, as the connection loop framed it, and the answer written to it.
class TMemoryStream final : public httplib::Stream {
public:
    explicit TMemoryStream(const THttpRequest& Request) : Request(Request) {}

    bool is_readable() const override { return At < Request.Text.size(); }
    bool is_writable() const override { return true; }
    ssize_t read(char* Data, size_t Size) override {
        Size = std::min(Size, Request.Text.size() - At);
        std::memcpy(Data, Request.Text.data() + At, Size);
        At += Size;
        return static_cast<ssize_t>(Size);
    }
    ssize_t write(const char* Data, size_t Size) override {
        Written.append(Data, Size);
        return static_cast<ssize_t>(Size);
    }
    void get_remote_ip_and_port(std::string& Ip, int& Port) const override {
        Ip = Request.PeerAddress;
        Port = Request.PeerPort;
    }
    void get_local_ip_and_port(std::string& Ip, int& Port) const override {
        Ip.clear();
        Port = 0;
    }
    socket_t socket() const override { return INVALID_SOCKET; }

    std::string Written;

private:
    const THttpRequest& Request;
    size_t At = 0;
};

} // namespace

// The HTTP library's server used for its routes and its answers only; the connection loop
// reads the requests and sends the answers.
class TRouter final : public httplib::Server {
public:
    // Routes a complete request and gives the answer's bytes; the connection closes after it
    // when the request asks so or cannot be read.
    THttpAnswer Answer(const THttpRequest& Request) {
        TMemoryStream Stream(Request);
        bool Closed = false;
        bool Read = process_request(Stream, Request.Last, Closed, nullptr);
        return {std::move(Stream.Written), Closed || !Read};
    }
};

TBoardServer::TBoardServer(const TBoardOptions& BoardOptions)
    : Options(BoardOptions), Now(SteadyMillis), Http(std::make_unique<TRouter>()),
      Games(Options.Store, RandomIdSource()), Workers(Options.MaxThinking) {
    if (!Options.BrainPath.empty())
        Analyses = std::make_unique<TAnalyses>(Options.BrainPath, Options.Analysis, Now);
    // An idle connection lives at least as long as browsers are told, so none reuses one that
    // the board has just closed.
    Options.Http.HeadMillis = std::max<int64_t>(Options.Http.HeadMillis, KeepAliveSeconds * 1000);
    Loop = std::make_unique<THttpLoop>(
        Options.Http, [this](const THttpRequest& Request) { return Http->Answer(Request); },
        RefusalBytes);
    Http->set_payload_max_length(Options.Http.Request.MaxBodyBytes);
    Http->set_keep_alive_timeout(KeepAliveSeconds);
    Http->set_keep_alive_max_count(Options.Http.MaxRequestsPerConnection);
    Http->set_default_headers(CommonHeaders);
    Routes();
}

TBoardServer::~TBoardServer() {
    Stop();
}

int TBoardServer::Bind(const std::string& Host, int Port, std::string* Error) {
    Hosts = THostNames::ForAddress(Host, Options.AllowHosts);
    std::string Why;
    int Bound = Loop->Listen(Host, Port, Why);
    if (Error) *Error = Why;
    return Bound;
}

void TBoardServer::Serve() {
    Loop->Run();
}

void TBoardServer::Stop() {
    Loop->Stop();
}

void TBoardServer::Routes() {
    for (size_t I = 0; I < PageFileCount; ++I) {
        const TPageFile& File = PageFiles[I];
        Http->Get(File.Path, [&File](const httplib::Request&, httplib::Response& Res) {
            Res.set_content(reinterpret_cast<const char*>(File.Bytes), File.Size, File.ContentType);
            Res.set_header("Cache-Control", "no-store");
        });
    }
    const std::string Game = GamePath;
    using Handler = void (TBoardServer::*)(const httplib::Request&, httplib::Response&);
    auto Bound = [this](Handler Method) {
        return [this, Method](const httplib::Request& Req, httplib::Response& Res) {
            (this->*Method)(Req, Res);
        };
    };
    Http->Post("/api/games", Bound(&TBoardServer::CreateGame));
    Http->Get(Game, [this](const httplib::Request& Req, httplib::Response& Res) {
        if (auto G = GameOf(Req, Res))
            Res.set_content(StateJson(G->View()).dump(), "application/json");
    });
    Http->Post(Game + "/moves", Bound(&TBoardServer::PlayMove));
    Http->Post(Game + "/engine-move", Bound(&TBoardServer::EngineMove));
    Http->Post(Game + "/takeback", Bound(&TBoardServer::TakeBack));
    Http->Post(Game + "/resign", Bound(&TBoardServer::Resign));
    Http->Get(Game + "/psq", Bound(&TBoardServer::ExportPsq));
    Http->Post(Game + "/psq", Bound(&TBoardServer::ImportPsq));
    AnalysisRoutes(Game);

    // Another web site open in the same browser must not drive the board: a request from a
    // page of another origin is refused, and so is one whose Host is none of the board's
    // names (a name of the attacker's that resolves to the board's address).
    Http->set_pre_routing_handler([this](const httplib::Request& Req, httplib::Response& Res) {
        std::string Host = Req.get_header_value("Host");
        std::string Origin = Req.get_header_value("Origin");
        if (Host.empty() || !Hosts.Allows(Host)) {
            Fail(Res, 403, "bad_host", "the board answers only requests addressed to this machine");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!Origin.empty() && Origin != "http://" + Host) {
            Fail(Res, 403, "cross_origin", "the board answers only its own page");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Errors the library finds itself (an unknown path, a body over the limit) get the same
    // JSON form as the API's own.
    Http->set_error_handler([](const httplib::Request&, httplib::Response& Res) {
        if (!Res.body.empty()) return;
        if (Res.status == 413)
            Fail(Res, 413, "body_too_large", "the request body is too large");
        else if (Res.status == 404)
            Fail(Res, 404, "not_found", "no such page or API call");
        else
            Fail(Res, Res.status, "bad_request", "the request cannot be read");
    });
    Http->set_exception_handler(
        [](const httplib::Request&, httplib::Response& Res, std::exception_ptr) {
            Fail(Res, 500, "internal", "the server failed on this request");
        });
}

void TBoardServer::AnalysisRoutes(const std::string& Game) {
    using TCall = std::function<TApiAnswer(const std::shared_ptr<TBoardGame>&, const json&)>;
    auto Route = [this](TCall Call) {
        return [this, Call](const httplib::Request& Req, httplib::Response& Res) {
            std::shared_ptr<TBoardGame> Found = GameOf(Req, Res);
            if (!Found) return;
            std::optional<json> Body = BodyObject(Req, Res);
            if (!Body) return;
            TApiAnswer Answer = Call(Found, *Body);
            Res.status = Answer.Status;
            Res.set_content(Answer.Body.dump(), "application/json");
        };
    };
    Http->Get(Game + "/analysis", Route([this](const auto& G, const json&) {
                  return FetchAnalysis(Analyses.get(), G);
              }));
    Http->Post(Game + "/analysis", Route([this](const auto& G, const json& Body) {
                   return StartAnalysis(Analyses.get(), G, Body, false);
               }));
    Http->Post(Game + "/analysis/stop", Route([this](const auto& G, const json&) {
                   return StopAnalysis(Analyses.get(), G);
               }));
    Http->Post(Game + "/hint", Route([this](const auto& G, const json& Body) {
                   return StartAnalysis(Analyses.get(), G, Body, true);
               }));
}

std::shared_ptr<TBoardGame> TBoardServer::GameOf(const httplib::Request& Req,
                                                 httplib::Response& Res) {
    std::shared_ptr<TBoardGame> Game = Games.Find(Req.matches[1], Now());
    if (!Game) Fail(Res, 404, "no_game", "no such game (it may have expired): start a new one");
    return Game;
}

bool TBoardServer::StartEngine(const std::shared_ptr<TBoardGame>& Game, httplib::Response& Res,
                               bool TakeSide) {
    TEngineTurn Turn;
    if (TRefusal Why = Game->BeginEngineMove(Turn, Now(), TakeSide); Why != TRefusal::None) {
        Refuse(Res, Why);
        return false;
    }
    bool Started = Workers.Start([this, Game, Turn]() {
        TEngineMove Move = Game->Engine().Move(Turn.Cells, Turn.Side, Turn.LeftMillis);
        Game->EndEngineMove(Move, Now());
    });
    if (!Started && TakeSide) {
        // Refused with 429: the request changed nothing.
        Game->CancelEngineMove();
    } else if (!Started) {
        TEngineMove None;
        None.Error = "the server runs too many engines at once: ask for the engine's move again";
        Game->EndEngineMove(None, Now());
    }
    return Started;
}

void TBoardServer::CreateGame(const httplib::Request& Req, httplib::Response& Res) {
    std::optional<json> Body = BodyObject(Req, Res);
    if (!Body) return;
    std::string Side = "o";
    if (auto It = Body->find("engineSide"); It != Body->end())
        Side = It->is_string() ? It->get<std::string>() : "";
    if (Side != "x" && Side != "o" && Side != "none")
        return Fail(Res, 400, "bad_request", "\"engineSide\" must be \"x\", \"o\" or \"none\"");
    std::optional<int> Seconds = IntField(*Body, "moveSeconds", 0, Options.MaxMoveSeconds, Res, 2);
    if (!Seconds) return;
    std::optional<int> GameSeconds = IntField(*Body, "gameSeconds", 0, MaxGameSeconds, Res, 0);
    if (!GameSeconds) return;
    std::optional<TSearchKind> Search = TSearchKind::Full;
    if (auto It = Body->find("search"); It != Body->end())
        Search = It->is_string() ? SearchByName(It->get<std::string>()) : std::nullopt;
    if (!Search)
        return Fail(Res, 400, "bad_request", "\"search\" must be \"staircase\" or \"full\"");
    std::optional<int> Size =
        IntField(*Body, "size", manager::SmallestSide, manager::BoardSide, Res, BoardSize);
    if (!Size) return;
    std::optional<manager::TRule> Rule = manager::TRule::Freestyle;
    if (auto It = Body->find("rule"); It != Body->end())
        Rule = It->is_string() ? RuleByName(It->get<std::string>()) : std::nullopt;
    if (!Rule)
        return Fail(Res, 400, "bad_request",
                    "\"rule\" must be \"freestyle\", \"standard\" or \"renju\"");
    const TGame Played{*Size, *Rule};
    // The staircase plays only the 20 x 20 freestyle game; the brain plays the others with its
    // full-time search.
    if (!(Played == TGame{})) Search = TSearchKind::Full;
    TEngineSettings Engine{Options.EnginePath, *Seconds, Options.GraceMillis, *Search,
                           *GameSeconds,       Played,   Options.BrainPath};
    std::shared_ptr<TBoardGame> Game =
        Games.Create(Side == "none" ? '-' : Side[0], Engine, Now(), ClientOf(Req.remote_addr));
    if (!Game)
        return Fail(Res, 429, "too_many_games",
                    "every game the board can hold for you is in play: go on with one, or try "
                    "again later");
    if (Game->EngineToMove()) StartEngine(Game, Res);
    Res.status = 201;
    Res.set_content(StateJson(Game->View()).dump(), "application/json");
}

void TBoardServer::PlayMove(const httplib::Request& Req, httplib::Response& Res) {
    std::shared_ptr<TBoardGame> Game = GameOf(Req, Res);
    if (!Game) return;
    std::optional<json> Body = BodyObject(Req, Res);
    if (!Body) return;
    // Coordinates far off the board are still whole numbers: they are refused as off-board.
    std::optional<int> X = IntField(*Body, "x", -1000000, 1000000, Res);
    if (!X) return;
    std::optional<int> Y = IntField(*Body, "y", -1000000, 1000000, Res);
    if (!Y) return;
    if (TRefusal Why = Game->Play(*X, *Y, Now()); Why != TRefusal::None) return Refuse(Res, Why);
    if (Game->EngineToMove()) StartEngine(Game, Res);
    Res.status = 200;
    Res.set_content(StateJson(Game->View()).dump(), "application/json");
}

void TBoardServer::EngineMove(const httplib::Request& Req, httplib::Response& Res) {
    std::shared_ptr<TBoardGame> Game = GameOf(Req, Res);
    if (!Game) return;
    // The engine takes the side to move and keeps it: the person's next stone is answered.
    if (!StartEngine(Game, Res, true)) {
        if (Res.body.empty())
            Fail(Res, 429, "too_many_engines", "the server runs too many engines at once");
        return;
    }
    Res.set_content(StateJson(Game->View()).dump(), "application/json");
}

void TBoardServer::TakeBack(const httplib::Request& Req, httplib::Response& Res) {
    std::shared_ptr<TBoardGame> Game = GameOf(Req, Res);
    if (!Game) return;
    if (TRefusal Why = Game->TakeBack(Now()); Why != TRefusal::None) return Refuse(Res, Why);
    Res.set_content(StateJson(Game->View()).dump(), "application/json");
}

void TBoardServer::Resign(const httplib::Request& Req, httplib::Response& Res) {
    std::shared_ptr<TBoardGame> Game = GameOf(Req, Res);
    if (!Game) return;
    if (TRefusal Why = Game->Resign(Now()); Why != TRefusal::None) return Refuse(Res, Why);
    Res.set_content(StateJson(Game->View()).dump(), "application/json");
}

void TBoardServer::ExportPsq(const httplib::Request& Req, httplib::Response& Res) {
    std::shared_ptr<TBoardGame> Game = GameOf(Req, Res);
    if (!Game) return;
    TGameView View = Game->View();
    auto Name = [&](char Side) { return View.EngineSide == Side ? "zivor" : "person"; };
    Res.set_content(WritePsq(Game->Record(), Name('x'), Name('o'), View.Game),
                    "text/plain; charset=utf-8");
    Res.set_header("Content-Disposition", "attachment; filename=\"zivor-game.psq\"");
}

void TBoardServer::ImportPsq(const httplib::Request& Req, httplib::Response& Res) {
    std::shared_ptr<TBoardGame> Game = GameOf(Req, Res);
    if (!Game) return;
    std::string Error;
    std::optional<std::vector<TPsqMove>> Record = ReadPsq(Req.body, Error, Game->Game());
    if (!Record) return Fail(Res, 400, "not_psq", Error);
    if (TRefusal Why = Game->Load(*Record, Now()); Why != TRefusal::None) return Refuse(Res, Why);
    if (Game->EngineToMove()) StartEngine(Game, Res);
    Res.status = 200;
    Res.set_content(StateJson(Game->View()).dump(), "application/json");
}

} // namespace zivor::webboard
