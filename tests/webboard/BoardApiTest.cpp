// Tests of zivor-board's JSON API: the server runs in this process on a free port and is
// reached through the HTTP library's client, with the shipped engine or small fake ones.

#include <arpa/inet.h>
#include <brotli/encode.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

#include "tests/TestSupport.h"
#include "webboard/Psq.h"
#include "webboard/Server.h"

namespace zivor::webboard {
namespace {

using nlohmann::json;

// A reply: its status and its body, parsed when it is JSON (null otherwise).
struct TReply {
    int Status = 0;
    json Body;
    std::string Text;
};

// A server on a free port of 127.0.0.1 (or of Host) with the given engine, and a client for it;
// Adjust changes its options.
class TBoardRun {
public:
    explicit TBoardRun(const std::string& Engine, int64_t GraceMillis = 1000,
                       TStoreLimits Limits = {},
                       const std::function<void(TBoardOptions&)>& Adjust = nullptr,
                       const std::string& Host = "127.0.0.1") {
        TBoardOptions Options;
        Options.EnginePath = Engine;
        Options.GraceMillis = GraceMillis;
        Options.Store = Limits;
        Options.Http.Request.MaxBodyBytes = 16 * 1024;
        if (Adjust) Adjust(Options);
        Server = std::make_unique<TBoardServer>(Options);
        Port = Server->Bind(Host, 0);
        Serving = std::thread([this] { Server->Serve(); });
        Client = std::make_unique<httplib::Client>("127.0.0.1", Port);
        Client->set_read_timeout(30);
    }
    ~TBoardRun() {
        Server->Stop();
        Serving.join();
    }

    TReply Send(const std::string& Method, const std::string& Path, const std::string& Body = "",
                const char* Type = "application/json", const httplib::Headers& Headers = {}) {
        httplib::Result R = Method == "GET" ? Client->Get(Path.c_str(), Headers)
                                            : Client->Post(Path.c_str(), Headers, Body, Type);
        TReply Reply;
        if (!R) return Reply;
        Reply.Status = R->status;
        Reply.Text = R->body;
        Reply.Body = json::parse(R->body, nullptr, false);
        if (Reply.Body.is_discarded()) Reply.Body = nullptr;
        return Reply;
    }
    TReply Post(const std::string& Path, const json& Body) {
        return Send("POST", Path, Body.dump());
    }

    // A new game; its state.
    json NewGame(const std::string& EngineSide, int MoveSeconds = 0) {
        TReply R = Post("/api/games", {{"engineSide", EngineSide}, {"moveSeconds", MoveSeconds}});
        EXPECT_EQ(R.Status, 201) << R.Text;
        return R.Body;
    }
    std::string GamePath(const json& Game) { return "/api/games/" + Game["id"].get<std::string>(); }

    // The game's state once its engine has stopped thinking (at most a minute of polling).
    json Settled(const json& Game) {
        auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            TReply R = Send("GET", GamePath(Game));
            if (R.Status != 200 || !R.Body["thinking"].get<bool>() ||
                std::chrono::steady_clock::now() > Deadline)
                return R.Body;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    int Port = -1;

private:
    std::unique_ptr<TBoardServer> Server;
    std::thread Serving;
    std::unique_ptr<httplib::Client> Client;
};

// Scratch folder with fake engines written as shell scripts.
class BoardApiTest : public ::testing::Test {
protected:
    std::string Script(const std::string& Name, const std::string& Body) {
        test::WriteFile(Name, "#!/bin/sh\n" + Body);
        std::string Path = Dir.Path() + "/" + Name;
        chmod(Path.c_str(), 0755);
        return Path;
    }
    // An engine that thinks for a while, then answers (n, 0) on its n-th run with a
    // Windows-1250 log line.
    std::string SlowEngine(const std::string& Seconds) {
        return Script("slow", "sleep " + Seconds + R"(
n=$(cat count 2>/dev/null || echo 0)
echo $((n+1)) > count
printf '%d,0\r\n' $n > Tah.dat
printf 'Ahoj \350\r\n' > msg.dat
)");
    }
    test::TScratchDir Dir;
};

// The game of a state: its board and its rule.
TGame GameOfState(const json& State) {
    return TGame{State["size"].get<int>(),
                 RuleByName(State["rule"].get<std::string>()).value_or(manager::TRule::Freestyle)};
}

// The stones of a state's moves, checked to alternate x, o from x and to lie on empty squares
// of the game's board.
void ExpectLegalMoves(const json& State) {
    std::set<std::pair<int, int>> Taken;
    for (size_t I = 0; I < State["moves"].size(); ++I) {
        const json& M = State["moves"][I];
        EXPECT_EQ(M["side"], I % 2 == 0 ? "x" : "o") << I;
        EXPECT_TRUE(OnBoard(GameOfState(State), M["x"], M["y"])) << M;
        std::pair<int, int> Square{M["x"].get<int>(), M["y"].get<int>()};
        EXPECT_TRUE(Taken.insert(Square).second) << "square taken twice: " << M;
    }
}

TEST_F(BoardApiTest, TheEnginePlaysAWholeGameToAFinishThroughTheApi) {
    TBoardRun Run(ZIVOR_ENGINE_PATH);
    json Game = Run.NewGame("none");
    // The engine plays both sides, one request per move, until the game is decided.
    json State = Game;
    for (int Move = 0; Move < 400 && State["result"].is_null(); ++Move) {
        TReply R = Run.Post(Run.GamePath(Game) + "/engine-move", json::object());
        ASSERT_EQ(R.Status, 200) << R.Text;
        EXPECT_TRUE(R.Body["thinking"].get<bool>());
        State = Run.Settled(Game);
        ASSERT_TRUE(State["engineError"].is_null()) << State["engineError"];
        ASSERT_EQ(State["moves"].size(), static_cast<size_t>(Move + 1));
        EXPECT_EQ(State["moves"].back()["by"], "engine");
    }
    ASSERT_FALSE(State["result"].is_null());
    ExpectLegalMoves(State);
    const json& Result = State["result"];
    const json& Last = State["moves"].back();
    if (!Result["winner"].is_null()) {
        // The winning line is the winner's stones in a straight row through the last move.
        EXPECT_EQ(Result["winner"], Last["side"]);
        ASSERT_GE(Result["line"].size(), 5u);
        std::set<std::pair<int, int>> Winner;
        for (const json& M : State["moves"])
            if (M["side"] == Last["side"]) Winner.insert({M["x"].get<int>(), M["y"].get<int>()});
        bool ThroughLast = false;
        for (const json& S : Result["line"]) {
            EXPECT_TRUE(Winner.count({S[0].get<int>(), S[1].get<int>()})) << S;
            ThroughLast |= S[0] == Last["x"] && S[1] == Last["y"];
        }
        EXPECT_TRUE(ThroughLast);
    }
    // A finished game takes no more moves, from either player.
    EXPECT_EQ(Run.Post(Run.GamePath(Game) + "/moves", {{"x", 0}, {"y", 0}}).Body["error"],
              "game_over");
    EXPECT_EQ(Run.Post(Run.GamePath(Game) + "/engine-move", json::object()).Status, 409);
}

TEST_F(BoardApiTest, APersonsMoveIsAnsweredByTheEngineAndTakeBackUndoesThePair) {
    TBoardRun Run(ZIVOR_ENGINE_PATH);
    // An engine playing x opens at once, on the centre.
    json First = Run.Settled(Run.NewGame("x"));
    ASSERT_EQ(First["moves"].size(), 1u);
    EXPECT_EQ(First["moves"][0]["by"], "engine");
    // Its opening is no move of the person's to take back.
    EXPECT_EQ(Run.Post(Run.GamePath(First) + "/takeback", json::object()).Body["error"],
              "no_moves");
    EXPECT_EQ(Run.Send("GET", Run.GamePath(First)).Body["moves"].size(), 1u);

    json Game = Run.NewGame("o");
    TReply R = Run.Post(Run.GamePath(Game) + "/moves", {{"x", 9}, {"y", 9}});
    ASSERT_EQ(R.Status, 200) << R.Text;
    EXPECT_TRUE(R.Body["thinking"].get<bool>());
    json State = Run.Settled(Game);
    ASSERT_EQ(State["moves"].size(), 2u);
    EXPECT_EQ(State["moves"][0]["by"], "person");
    EXPECT_EQ(State["moves"][1]["by"], "engine");
    // The move's status text is its log line without the stone count, square and time.
    std::string Log = State["moves"][1]["log"], Status = State["moves"][1]["status"];
    EXPECT_FALSE(Status.empty());
    EXPECT_NE(Log.find("ms..."), std::string::npos) << Log;
    EXPECT_EQ(Log.substr(Log.find("ms...") + 5), Status) << Log;
    ASSERT_EQ(Run.Post(Run.GamePath(Game) + "/moves", {{"x", 3}, {"y", 3}}).Status, 200);
    State = Run.Settled(Game);
    ASSERT_EQ(State["moves"].size(), 4u);

    R = Run.Post(Run.GamePath(Game) + "/takeback", json::object());
    ASSERT_EQ(R.Status, 200) << R.Text;
    EXPECT_EQ(R.Body["moves"].size(), 2u);
    EXPECT_EQ(R.Body["toMove"], "x");
    R = Run.Post(Run.GamePath(Game) + "/takeback", json::object());
    EXPECT_EQ(R.Body["moves"].size(), 0u);
    EXPECT_EQ(Run.Post(Run.GamePath(Game) + "/takeback", json::object()).Body["error"], "no_moves");
}

TEST_F(BoardApiTest, BadRequestsGetAJsonErrorAndLeaveTheGameAsItWas) {
    TBoardRun Run(ZIVOR_ENGINE_PATH);
    json Game = Run.NewGame("none");
    std::string Path = Run.GamePath(Game);
    ASSERT_EQ(Run.Post(Path + "/moves", {{"x", 5}, {"y", 5}}).Status, 200);
    struct TCase {
        std::string Method, Path, Body;
        int Status;
        std::string Error;
    };
    const std::vector<TCase> Cases = {
        {"POST", Path + "/moves", "{\"x\": 1,", 400, "malformed_json"},
        {"POST", Path + "/moves", "[1, 2]", 400, "bad_request"},
        {"POST", Path + "/moves", "{\"y\": 1}", 400, "bad_request"},
        {"POST", Path + "/moves", "{\"x\": \"1\", \"y\": 1}", 400, "bad_request"},
        {"POST", Path + "/moves", "{\"x\": 1.5, \"y\": 1}", 400, "bad_request"},
        {"POST", Path + "/moves", "{\"x\": 20, \"y\": 0}", 400, "off_board"},
        {"POST", Path + "/moves", "{\"x\": 0, \"y\": -1}", 400, "off_board"},
        {"POST", Path + "/moves", "{\"x\": 99999999999, \"y\": 0}", 400, "bad_request"},
        {"POST", Path + "/moves", "{\"x\": 5, \"y\": 5}", 409, "occupied"},
        {"POST", Path + "/moves", std::string(20000, ' '), 413, "body_too_large"},
        {"POST", Path + "/psq", "Piskvorky 10x10, 11:11, 0\r\n1,1,0\r\n", 400, "not_psq"},
        {"POST", Path + "/psq", "hello", 400, "not_psq"},
        {"POST", Path + "/psq", "Piskvorky 20x20, 11:11, 0\n21,1,0\n", 400, "not_psq"},
        {"POST", Path + "/psq", "Piskvorky 20x20, 11:11, 0\n3,3,0\n3,3,0\n", 400, "not_psq"},
        {"POST", "/api/games", "{\"engineSide\": \"y\"}", 400, "bad_request"},
        {"POST", "/api/games", "{\"engineSide\": 1}", 400, "bad_request"},
        {"POST", "/api/games", "{\"moveSeconds\": -1}", 400, "bad_request"},
        {"POST", "/api/games", "{\"moveSeconds\": 100000}", 400, "bad_request"},
        {"POST", "/api/games", "{\"search\": \"deep\"}", 400, "bad_request"},
        {"POST", "/api/games", "{\"search\": 1}", 400, "bad_request"},
        {"POST", "/api/games", "{\"size\": 14}", 400, "bad_request"},
        {"POST", "/api/games", "{\"size\": \"15\"}", 400, "bad_request"},
        {"POST", "/api/games", "{\"rule\": \"caro\"}", 400, "bad_request"},
        {"POST", "/api/games", "{\"rule\": 4}", 400, "bad_request"},
        {"POST", Path + "/psq", "Piskvorky 15x15, 8:8, 0\r\n1,1,0\r\n", 400, "not_psq"},
        {"GET", "/api/games/0123456789abcdef0123456789abcdef", "", 404, "no_game"},
        {"POST", "/api/games/nosuchgame/moves", "{\"x\": 1, \"y\": 1}", 404, "no_game"},
        {"GET", "/api/nothing", "", 404, "not_found"},
    };
    for (const TCase& C : Cases) {
        TReply R = Run.Send(C.Method, C.Path, C.Body);
        EXPECT_EQ(R.Status, C.Status) << C.Path << " " << C.Body.substr(0, 60);
        EXPECT_EQ(R.Body.value("error", ""), C.Error) << C.Path << " " << C.Body.substr(0, 60);
        EXPECT_FALSE(R.Body.value("message", "").empty());
    }
    // Requests from another web site's page, or addressed to another machine's name, are
    // refused before they reach the game.
    const std::string Own = "127.0.0.1:" + std::to_string(Run.Port);
    const std::vector<std::pair<httplib::Headers, std::string>> Foreign = {
        {{{"Origin", "http://attacker.example"}}, "cross_origin"},
        {{{"Origin", "http://" + Own + ".attacker.example"}}, "cross_origin"},
        {{{"Host", "attacker.example:" + std::to_string(Run.Port)}}, "bad_host"},
    };
    for (const auto& [Headers, Error] : Foreign) {
        TReply R = Run.Send("POST", Path + "/moves", "{\"x\": 6, \"y\": 6}", "text/plain", Headers);
        EXPECT_EQ(R.Status, 403) << Error;
        EXPECT_EQ(R.Body.value("error", ""), Error);
    }
    EXPECT_EQ(Run.Send("GET", Path, "", "", {{"Origin", "http://" + Own}}).Status, 200);
    json State = Run.Send("GET", Path).Body;
    ASSERT_EQ(State["moves"].size(), 1u);
    EXPECT_EQ(State["moves"][0]["x"], 5);
}

TEST_F(BoardApiTest, EnginePlayThisSideMakesTheEngineTakeTheSideToMoveFromThenOn) {
    TBoardRun Run(ZIVOR_ENGINE_PATH);
    json Game = Run.NewGame("none");
    std::string Path = Run.GamePath(Game);
    // Asked on x's turn, the engine takes x and plays it...
    TReply R = Run.Post(Path + "/engine-move", json::object());
    ASSERT_EQ(R.Status, 200) << R.Text;
    EXPECT_EQ(R.Body["engineSide"], "x");
    EXPECT_EQ(Run.Settled(Game)["moves"].size(), 1u);
    // ...and answers the person's stone by itself from then on.
    R = Run.Post(Path + "/moves", {{"x", 3}, {"y", 3}});
    ASSERT_EQ(R.Status, 200) << R.Text;
    EXPECT_TRUE(R.Body["thinking"].get<bool>());
    json State = Run.Settled(Game);
    ASSERT_EQ(State["moves"].size(), 3u);
    EXPECT_EQ(State["moves"][2]["by"], "engine");
    EXPECT_EQ(State["moves"][2]["side"], "x");
    // Asked on the person's turn, it changes sides: it plays o now, and the person x.
    R = Run.Post(Path + "/engine-move", json::object());
    EXPECT_EQ(R.Body["engineSide"], "o");
    State = Run.Settled(Game);
    ASSERT_EQ(State["moves"].size(), 4u);
    EXPECT_EQ(State["moves"][3]["side"], "o");
    EXPECT_EQ(State["toMove"], "x");
    R = Run.Post(Path + "/moves", {{"x", 16}, {"y", 16}});
    ASSERT_EQ(R.Status, 200) << R.Text;
    State = Run.Settled(Game);
    ASSERT_EQ(State["moves"].size(), 6u);
    EXPECT_EQ(State["moves"][5]["by"], "engine");
    EXPECT_EQ(State["moves"][5]["side"], "o");
    // Take back goes by the engine's side now: the person's x and the engine's o after it.
    R = Run.Post(Path + "/takeback", json::object());
    EXPECT_EQ(R.Body["moves"].size(), 4u);
    EXPECT_EQ(R.Body["toMove"], "x");
}

// A game on another board or by another rule is played by the brain-protocol engine, with the
// full-time search: the engine plays both sides of a 15 x 15 renju game to its end, every move
// on the board, the winner's line by the rule; its record keeps the board and the rule.
TEST_F(BoardApiTest, EveryBoardAndRuleIsPlayedByTheBrain) {
    TBoardRun Run(ZIVOR_ENGINE_PATH, 1000, {},
                  [](TBoardOptions& Options) { Options.BrainPath = ZIVOR_BRAIN_PATH; });
    TReply R = Run.Post("/api/games", {{"engineSide", "none"},
                                       {"moveSeconds", 0},
                                       {"size", 15},
                                       {"rule", "renju"},
                                       {"search", "staircase"}});
    ASSERT_EQ(R.Status, 201) << R.Text;
    const json Game = R.Body;
    EXPECT_EQ(Game["size"], 15);
    EXPECT_EQ(Game["rule"], "renju");
    EXPECT_EQ(Game["search"], "full");
    json State = Game;
    for (int Move = 0; Move < 225 && State["result"].is_null(); ++Move) {
        ASSERT_EQ(Run.Post(Run.GamePath(Game) + "/engine-move", json::object()).Status, 200);
        State = Run.Settled(Game);
        ASSERT_TRUE(State["engineError"].is_null()) << State["engineError"];
        ASSERT_EQ(State["moves"].size(), static_cast<size_t>(Move + 1));
    }
    ExpectLegalMoves(State);
    ASSERT_FALSE(State["result"].is_null());
    if (!State["result"]["winner"].is_null()) {
        // Renju's x wins by exactly five, o by five or more; nobody lost by a forbidden move.
        const size_t Line = State["result"]["line"].size();
        EXPECT_TRUE(State["result"]["winner"] == "o" ? Line >= 5 : Line == 5) << State["result"];
    }
    TReply Record = Run.Send("GET", Run.GamePath(Game) + "/psq");
    EXPECT_EQ(Record.Text.rfind("Piskvorky 15x15, 11:11, 0\r\n", 0), 0u) << Record.Text;
    EXPECT_EQ(Record.Text.substr(Record.Text.size() - 7), "-1\r\n4\r\n");
    // A record of another game is no record of this one.
    R = Run.Send("POST", Run.GamePath(Game) + "/psq", "Piskvorky 20x20, 11:11, 0\r\n1,1,0\r\n",
                 "text/plain");
    EXPECT_EQ(R.Body.value("error", ""), "not_psq");
}

// Under renju the person playing x loses by a forbidden move: the double three at 7,7.
TEST_F(BoardApiTest, UnderRenjuAForbiddenMoveLosesTheGame) {
    TBoardRun Run(ZIVOR_ENGINE_PATH);
    TReply R = Run.Post("/api/games", {{"engineSide", "none"}, {"size", 15}, {"rule", "renju"}});
    ASSERT_EQ(R.Status, 201) << R.Text;
    const std::string Path = Run.GamePath(R.Body);
    for (auto [X, Y] : std::vector<std::pair<int, int>>{
             {8, 7}, {1, 1}, {9, 7}, {1, 3}, {7, 8}, {1, 5}, {7, 9}, {1, 7}, {7, 7}})
        ASSERT_EQ(Run.Post(Path + "/moves", {{"x", X}, {"y", Y}}).Status, 200);
    const json State = Run.Send("GET", Path).Body;
    ASSERT_FALSE(State["result"].is_null());
    EXPECT_EQ(State["result"]["winner"], "o");
    EXPECT_EQ(State["result"]["text"], "o wins: x played a forbidden move at 7,7");
    EXPECT_TRUE(State["result"]["line"].empty());
    EXPECT_EQ(Run.Post(Path + "/moves", {{"x", 3}, {"y", 3}}).Body["error"], "game_over");
    // The board ends at its 15th line.
    R = Run.Post("/api/games", {{"engineSide", "none"}, {"size", 15}});
    EXPECT_EQ(Run.Post(Run.GamePath(R.Body) + "/moves", {{"x", 15}, {"y", 0}}).Body["error"],
              "off_board");
}

TEST_F(BoardApiTest, TheEngineRunsWithTheChosenWayOfSearching) {
    TBoardRun Run(Script("args", R"sh(echo "$*" > args.txt
n=$(cat count 2>/dev/null || echo 0)
echo $((n+1)) > count
printf '%d,0\r\n' $n > Tah.dat
printf '%s\r\n' "$(cat args.txt)" > msg.dat
)sh"));
    struct TCase {
        json Body;
        std::string Search;
    };
    for (const TCase& C :
         std::vector<TCase>{{{{"engineSide", "x"}}, "full"},
                            {{{"engineSide", "x"}, {"search", "staircase"}}, "staircase"},
                            {{{"engineSide", "x"}, {"search", "full"}}, "full"}}) {
        TReply R = Run.Post("/api/games", C.Body);
        ASSERT_EQ(R.Status, 201) << R.Text;
        EXPECT_EQ(R.Body["search"], C.Search);
        json State = Run.Settled(R.Body);
        ASSERT_EQ(State["moves"].size(), 1u) << State;
        EXPECT_EQ(State["moves"][0]["log"], "--search " + C.Search);
    }
    // A new game without settings gets the full search at 2 s a move.
    TReply R = Run.Post("/api/games", json::object());
    ASSERT_EQ(R.Status, 201) << R.Text;
    EXPECT_EQ(R.Body["search"], "full");
    EXPECT_EQ(R.Body["moveSeconds"], 2);
}

TEST(BoardStatusTextTest, TheStatusTextIsTheLogLineAfterTheMoveAndItsTime) {
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {" 12.[ 9,10]   345 ms...Zdar!", "Zdar!"},
        {"  0.[ 9, 9]     1 ms...Val=   117 (1/5/13)", "Val=   117 (1/5/13)"},
        {"123.[19, 0] 12345 ms...WIN fours seq 3 Chro chro.", "WIN fours seq 3 Chro chro."},
        {"  4.[ 1, 2]     0 ms...", ""},
        {"Ahoj", "Ahoj"},
        {"[9,10] ms...x", "[9,10] ms...x"},
        {"", ""},
    };
    for (const auto& [Log, Status] : Cases) EXPECT_EQ(LogStatusText(Log), Status) << Log;
}

TEST_F(BoardApiTest, WhileTheEngineThinksTheGameRefusesChangesButAnswersQuestions) {
    TBoardRun Run(SlowEngine("0.5"), 3000);
    json Game = Run.NewGame("o", 1);
    std::string Path = Run.GamePath(Game);
    ASSERT_EQ(Run.Post(Path + "/moves", {{"x", 9}, {"y", 9}}).Body["thinking"], true);
    for (const char* Call : {"/moves", "/takeback", "/engine-move"}) {
        TReply R = Run.Post(Path + Call, {{"x", 1}, {"y", 1}});
        EXPECT_EQ(R.Status, 409) << Call;
        EXPECT_EQ(R.Body["error"], "engine_thinking") << Call;
    }
    TReply Load = Run.Send("POST", Path + "/psq", "Piskvorky 20x20, 11:11, 0\r\n", "text/plain");
    EXPECT_EQ(Load.Body["error"], "engine_thinking");
    EXPECT_EQ(Run.Send("GET", Path).Body["thinking"], true);
    EXPECT_EQ(Run.Send("GET", Path + "/psq").Status, 200);
    json State = Run.Settled(Game);
    ASSERT_EQ(State["moves"].size(), 2u);
    // The engine's Windows-1250 remark arrives as UTF-8.
    EXPECT_EQ(State["moves"][1]["log"], "Ahoj \xc4\x8d");
}

TEST_F(BoardApiTest, AnEngineThatCrashesOrHangsLeavesTheGameAndSaysWhy) {
    struct TCase {
        std::string Name, Body, Expected;
    };
    const std::vector<TCase> Cases = {
        {"crash", "exit 3\n", "engine: crash (exit status 3)"},
        {"hang", "sleep 30\n", "engine: time-out (killed after"},
        {"silent", "true\n", "engine: no answer"},
        {"taken", "printf '9,9\\r\\n' > Tah.dat\n", "engine: occupied square"},
    };
    for (const TCase& C : Cases) {
        TBoardRun Run(Script(C.Name, C.Body), 200);
        json Game = Run.NewGame("o", 0);
        ASSERT_EQ(Run.Post(Run.GamePath(Game) + "/moves", {{"x", 9}, {"y", 9}}).Status, 200);
        json State = Run.Settled(Game);
        EXPECT_EQ(State["moves"].size(), 1u) << C.Name;
        EXPECT_EQ(State["toMove"], "o");
        ASSERT_TRUE(State["engineError"].is_string()) << C.Name;
        std::string Error = State["engineError"];
        EXPECT_EQ(Error.rfind(C.Expected, 0), 0u) << Error;
        // The engine's stone stays the engine's: a click does not play it for it.
        TReply Click = Run.Post(Run.GamePath(Game) + "/moves", {{"x", 1}, {"y", 1}});
        EXPECT_EQ(Click.Status, 409);
        EXPECT_EQ(Click.Body["error"], "engines_turn");
        // The game goes on: the person may take the move back or ask the engine again.
        EXPECT_EQ(Run.Post(Run.GamePath(Game) + "/engine-move", json::object()).Status, 200);
        Run.Settled(Game);
        EXPECT_EQ(Run.Post(Run.GamePath(Game) + "/takeback", json::object()).Status, 200);
    }
}

TEST_F(BoardApiTest, TwoGamesAtOnceStayApartAndThinkAtTheSameTime) {
    TBoardRun Run(SlowEngine("0.3"), 3000);
    json A = Run.NewGame("o", 1);
    json B = Run.NewGame("o", 1);
    EXPECT_NE(A["id"], B["id"]);
    EXPECT_EQ(A["id"].get<std::string>().size(), 32u);
    ASSERT_EQ(Run.Post(Run.GamePath(A) + "/moves", {{"x", 5}, {"y", 5}}).Status, 200);
    ASSERT_EQ(Run.Post(Run.GamePath(B) + "/moves", {{"x", 7}, {"y", 7}}).Status, 200);
    // Both engines are thinking at once: neither waits for the other.
    EXPECT_EQ(Run.Send("GET", Run.GamePath(A)).Body["thinking"], true);
    EXPECT_EQ(Run.Send("GET", Run.GamePath(B)).Body["thinking"], true);
    json StateA = Run.Settled(A), StateB = Run.Settled(B);
    ASSERT_EQ(StateA["moves"].size(), 2u);
    ASSERT_EQ(StateB["moves"].size(), 2u);
    EXPECT_EQ(StateA["moves"][0]["x"], 5);
    EXPECT_EQ(StateB["moves"][0]["x"], 7);
    // Each game has a working folder of its own: both engines were on their first run.
    EXPECT_EQ(StateA["moves"][1]["x"], 0);
    EXPECT_EQ(StateB["moves"][1]["x"], 0);
}

TEST_F(BoardApiTest, PsqRecordsRoundTripWithOrWithoutFooter) {
    TBoardRun Run(ZIVOR_ENGINE_PATH);
    json Game = Run.NewGame("o");
    std::string Path = Run.GamePath(Game);
    // x wins on the column X = 4 (1-based 5), o plays on row 1; LF line ends, no footer.
    std::string Record = "Piskvorky 20x20, 11:11, 0\n";
    for (int I = 0; I < 5; ++I) {
        Record += "5," + std::to_string(I + 1) + ",100\n";
        if (I < 4) Record += std::to_string(I + 10) + ",1,7\n";
    }
    TReply R = Run.Send("POST", Path + "/psq", Record, "text/plain");
    ASSERT_EQ(R.Status, 200) << R.Text;
    EXPECT_EQ(R.Body["moves"].size(), 9u);
    EXPECT_EQ(R.Body["moves"][2]["x"], 4);
    EXPECT_EQ(R.Body["moves"][2]["y"], 1);
    EXPECT_EQ(R.Body["moves"][1]["ms"], 7);
    ASSERT_FALSE(R.Body["result"].is_null());
    EXPECT_EQ(R.Body["result"]["winner"], "x");
    EXPECT_EQ(R.Body["result"]["line"].size(), 5u);

    TReply Saved = Run.Send("GET", Path + "/psq");
    ASSERT_EQ(Saved.Status, 200);
    EXPECT_EQ(Saved.Text.rfind("Piskvorky 20x20, 11:11, 0\r\n5,1,100\r\n10,1,7\r\n", 0), 0u)
        << Saved.Text;
    EXPECT_NE(Saved.Text.find("\r\nperson\r\nzivor\r\n"), std::string::npos) << Saved.Text;
    // The saved record, footer and all, loads into another game as the same moves.
    json Other = Run.NewGame("x");
    Run.Settled(Other);
    R = Run.Send("POST", Run.GamePath(Other) + "/psq", Saved.Text, "text/plain");
    ASSERT_EQ(R.Status, 200) << R.Text;
    EXPECT_EQ(R.Body["moves"], Run.Send("GET", Path).Body["moves"]);
    // A game loaded half-way goes on from there: with the engine's side to move, the engine
    // answers at once; with the person's, it waits for the person's stone.
    R = Run.Send("POST", Path + "/psq", "Piskvorky 20x20, 11:11, 0\r\n10,10,0\r\n", "text/plain");
    ASSERT_EQ(R.Status, 200) << R.Text;
    ASSERT_EQ(R.Body["toMove"], "o");
    EXPECT_TRUE(R.Body["thinking"].get<bool>());
    json State = Run.Settled(Game);
    ASSERT_EQ(State["moves"].size(), 2u);
    EXPECT_EQ(State["moves"][1]["by"], "engine");
    R = Run.Send("POST", Path + "/psq", "Piskvorky 20x20, 11:11, 0\r\n10,10,0\r\n1,1,0\r\n",
                 "text/plain");
    EXPECT_FALSE(R.Body["thinking"].get<bool>());
    EXPECT_EQ(Run.Settled(Game)["moves"].size(), 2u);
}

TEST(BoardPsqTest, ReadsWhatItWritesAndRefusesWhatIsNoRecord) {
    std::vector<TPsqMove> Moves = {{0, 0, 5}, {19, 19, 0}, {9, 10, 123456}};
    std::string Error;
    std::optional<std::vector<TPsqMove>> Back = ReadPsq(WritePsq(Moves, "a", "b"), Error);
    ASSERT_TRUE(Back) << Error;
    ASSERT_EQ(Back->size(), 3u);
    EXPECT_EQ((*Back)[2].X, 9);
    EXPECT_EQ((*Back)[2].Y, 10);
    EXPECT_EQ((*Back)[2].Millis, 123456);
    // A record an editor saved with a UTF-8 byte-order mark reads the same.
    Back = ReadPsq("\xEF\xBB\xBF" + WritePsq(Moves, "a", "b"), Error);
    ASSERT_TRUE(Back) << Error;
    EXPECT_EQ(Back->size(), 3u);
    for (const char* Bad :
         {"", "Piskvorky 15x15, 8:8, 0\n", "1,1,0\n", "Piskvorky 20x20, 11:11, 0\n0,1,0\n",
          "Piskvorky 20x20, 11:11, 0\n1,1,0\n2,2,0\n1,1,0\n"}) {
        EXPECT_FALSE(ReadPsq(Bad, Error)) << Bad;
        EXPECT_FALSE(Error.empty());
    }
    // Five in a row ends the record: a further move is refused, a footer is not.
    std::string Won = "Piskvorky 20x20, 11:11, 0\n";
    for (int I = 1; I <= 5; ++I)
        Won += "1," + std::to_string(I) + ",0\n3," + std::to_string(I) + ",0\n";
    EXPECT_FALSE(ReadPsq(Won, Error));
    EXPECT_TRUE(ReadPsq(Won.substr(0, Won.rfind("3,5")) + "engine one\n-1\n", Error)) << Error;
}

TEST(BoardClockTest, EachSideSpendsItsOwnTimeAndLosesWhenItRunsOut) {
    TEngineSettings Engine{ZIVOR_ENGINE_PATH, 2, 1000, TSearchKind::Full, 10};
    TBoardGame Game("g", 'o', Engine, 0);
    ASSERT_EQ(Game.Play(9, 9, 3000), TRefusal::None);
    // The engine is told what its side has left, its whole turn counts off its clock.
    TEngineTurn Turn;
    ASSERT_EQ(Game.BeginEngineMove(Turn, 3000), TRefusal::None);
    ASSERT_TRUE(Turn.LeftMillis);
    EXPECT_EQ(*Turn.LeftMillis, 10000);
    TEngineMove Answer;
    Answer.Played = true;
    Answer.X = Answer.Y = 10;
    Answer.Millis = 1500;
    Game.EndEngineMove(Answer, 4600);
    Game.MarkUsed(5600);
    TGameView View = Game.View();
    EXPECT_EQ(View.GameSeconds, 10);
    ASSERT_TRUE(View.Clock);
    EXPECT_EQ(View.Clock->LeftX, 6000);
    EXPECT_EQ(View.Clock->LeftO, 8400);
    EXPECT_EQ(View.Clock->Running, 'x');
    EXPECT_EQ(View.Moves[1].Millis, 1500);
    // x's clock runs out on its turn: o wins on time, and the clock stops at 0.
    Game.MarkUsed(12600);
    View = Game.View();
    ASSERT_TRUE(View.Result);
    EXPECT_EQ(View.Result->End, TGameEnd::Time);
    EXPECT_EQ(View.Result->Winner, 'o');
    EXPECT_EQ(View.Clock->LeftX, 0);
    EXPECT_EQ(View.Clock->LeftO, 8400);
    EXPECT_EQ(View.Clock->Running, '-');
    EXPECT_EQ(Game.Play(0, 0, 12700), TRefusal::GameOver);
    EXPECT_EQ(Game.Resign(12700), TRefusal::GameOver);

    // An engine stopped at its clock's limit loses on time.
    TBoardGame Slow("s", 'x', Engine, 0);
    ASSERT_EQ(Slow.BeginEngineMove(Turn, 0), TRefusal::None);
    TEngineMove Late;
    Late.Error = "engine: time-out";
    Late.OutOfTime = true;
    Slow.EndEngineMove(Late, 11000);
    ASSERT_TRUE(Slow.View().Result);
    EXPECT_EQ(Slow.View().Result->End, TGameEnd::Time);
    EXPECT_EQ(Slow.View().Result->Winner, 'o');
    // Without a game clock there is none, however long a turn takes.
    TBoardGame Free("f", 'o', TEngineSettings{ZIVOR_ENGINE_PATH, 2, 1000}, 0);
    Free.MarkUsed(100000000);
    EXPECT_FALSE(Free.View().Clock);
    EXPECT_FALSE(Free.View().Result);
    EXPECT_EQ(Free.BeginEngineMove(Turn, 0), TRefusal::None);
    EXPECT_FALSE(Turn.LeftMillis);
}

TEST(BoardResignTest, ThePersonsSideLosesAndALateEngineAnswerIsDropped) {
    TEngineSettings Engine{ZIVOR_ENGINE_PATH, 2, 1000};
    // Against the engine the person's side resigns, whoever is to move.
    TBoardGame Game("g", 'x', Engine, 0);
    TEngineTurn Turn;
    ASSERT_EQ(Game.BeginEngineMove(Turn, 0), TRefusal::None);
    ASSERT_EQ(Game.Resign(10), TRefusal::None);
    TEngineMove Answer;
    Answer.Played = true;
    Answer.X = Answer.Y = 9;
    Game.EndEngineMove(Answer, 20);
    TGameView View = Game.View();
    ASSERT_TRUE(View.Result);
    EXPECT_EQ(View.Result->End, TGameEnd::Resigned);
    EXPECT_EQ(View.Result->Winner, 'x');
    EXPECT_TRUE(View.Moves.empty());
    EXPECT_TRUE(View.EngineError.empty());
    EXPECT_FALSE(View.Thinking);
    EXPECT_EQ(Game.Resign(30), TRefusal::GameOver);
    // When the engine plays neither side, the side to move resigns.
    TBoardGame Both("b", '-', Engine, 0);
    ASSERT_EQ(Both.Play(9, 9, 0), TRefusal::None);
    ASSERT_EQ(Both.Resign(0), TRefusal::None);
    EXPECT_EQ(Both.View().Result->Winner, 'x');
}

TEST_F(BoardApiTest, ResignAndTheGameClockThroughTheApi) {
    // The engine writes the time it was given, TimeOuts.dat's second line, as its remark.
    TBoardRun Run(Script("clock", R"sh(n=$(cat count 2>/dev/null || echo 0)
echo $((n+1)) > count
printf '%d,0\r\n' $n > Tah.dat
printf 'left %s\r\n' "$(sed -n 2p TimeOuts.dat | tr -d '\r')" > msg.dat
)sh"));
    TReply R = Run.Post("/api/games", {{"engineSide", "x"}, {"gameSeconds", 60}});
    ASSERT_EQ(R.Status, 201) << R.Text;
    EXPECT_EQ(R.Body["gameSeconds"], 60);
    ASSERT_TRUE(R.Body["clock"].is_object()) << R.Body;
    json State = Run.Settled(R.Body);
    ASSERT_EQ(State["moves"].size(), 1u);
    std::string Said = State["moves"][0]["log"];
    ASSERT_EQ(Said.rfind("left ", 0), 0u) << Said;
    EXPECT_GT(std::stoll(Said.substr(5)), 50000);
    EXPECT_LE(std::stoll(Said.substr(5)), 60000);
    EXPECT_EQ(State["clock"]["running"], "o");
    EXPECT_LE(State["clock"]["x"].get<int64_t>(), 60000);
    EXPECT_LE(State["clock"]["o"].get<int64_t>(), 60000);
    // Resigning ends the game for the person's side; the clock stops.
    std::string Path = Run.GamePath(State);
    R = Run.Post(Path + "/resign", json::object());
    ASSERT_EQ(R.Status, 200) << R.Text;
    EXPECT_EQ(R.Body["result"]["winner"], "x");
    EXPECT_EQ(R.Body["result"]["end"], "resigned");
    EXPECT_EQ(R.Body["result"]["text"], "x wins: o resigned");
    EXPECT_TRUE(R.Body["clock"]["running"].is_null());
    EXPECT_EQ(Run.Post(Path + "/resign", json::object()).Body["error"], "game_over");
    EXPECT_EQ(Run.Post(Path + "/moves", {{"x", 5}, {"y", 5}}).Body["error"], "game_over");
    // A game without a clock has none; the clock's seconds are checked.
    EXPECT_TRUE(Run.NewGame("o")["clock"].is_null());
    for (const json& Bad :
         {json{{"gameSeconds", -1}}, json{{"gameSeconds", 36001}}, json{{"gameSeconds", "5"}}})
        EXPECT_EQ(Run.Post("/api/games", Bad).Body["error"], "bad_request") << Bad;
    EXPECT_EQ(Run.Post("/api/games/0123456789abcdef0123456789abcdef/resign", json::object())
                  .Body["error"],
              "no_game");

    // An engine that thinks past its clock is stopped there and loses on time.
    TBoardRun Hang(Script("hang", "sleep 30\n"), 200);
    R = Hang.Post("/api/games", {{"engineSide", "x"}, {"moveSeconds", 10}, {"gameSeconds", 1}});
    ASSERT_EQ(R.Status, 201) << R.Text;
    State = Hang.Settled(R.Body);
    ASSERT_TRUE(State["result"].is_object()) << State;
    EXPECT_EQ(State["result"]["end"], "time");
    EXPECT_EQ(State["result"]["winner"], "o");
    EXPECT_EQ(State["clock"]["x"], 0);
}

TEST(BoardBrainReaderTest, ReadsRankedLinesDetailLinesTheSearchLineAndTheAnswer) {
    TBrainReader Reader;
    EXPECT_EQ(Reader.Read("OK"), TBrainLine::Ok);
    EXPECT_EQ(Reader.Read("UNKNOWN YXNBEST"), TBrainLine::Unknown);
    EXPECT_EQ(Reader.Read("ERROR bad stone"), TBrainLine::Complaint);
    EXPECT_EQ(Reader.Read("MESSAGE REALTIME POS 9,9"), TBrainLine::Other);
    EXPECT_EQ(Reader.Read("MESSAGE Zdar!"), TBrainLine::Other);
    EXPECT_EQ(Reader.Read("MESSAGE (2) -35 | 7-12 | 10,9 9,10 11,8"), TBrainLine::Report);
    EXPECT_EQ(Reader.Read("MESSAGE (1) +M21 | 9 | 9,10 10,10"), TBrainLine::Report);
    const TAnalysisReport& R = Reader.Report();
    ASSERT_EQ(R.Lines.size(), 2u);
    EXPECT_EQ(R.Lines[0].Rank, 1);
    EXPECT_EQ(R.Lines[0].MatePlies, 21);
    EXPECT_EQ(R.Lines[0].Depth, 9);
    EXPECT_EQ(R.Lines[0].SelDepth, 9);
    EXPECT_EQ(R.Lines[0].Moves, (std::vector<TSquareXY>{{9, 10}, {10, 10}}));
    EXPECT_EQ(R.Lines[1].Score, -35);
    EXPECT_EQ(R.Lines[1].MatePlies, 0);
    EXPECT_EQ(R.Lines[1].SelDepth, 12);
    EXPECT_EQ(R.Lines[1].Moves.size(), 3u);
    EXPECT_EQ(R.Depth, 9);
    EXPECT_EQ(R.Said, "MESSAGE (1) +M21 | 9 | 9,10 10,10");
    // The detail lines of one ranked line (counted from 0) replace it at "INFO PV DONE".
    for (const char* Line : {"INFO PV 0", "INFO NUMPV 2", "INFO DEPTH 11", "INFO SELDEPTH 15",
                             "INFO EVAL -M4", "INFO BESTLINE 3,4 5,6", "INFO TOTALNODES 123456",
                             "INFO TOTALTIME 789", "INFO SPEED 400000", "INFO WINRATE 0.2"})
        EXPECT_EQ(Reader.Read(Line), TBrainLine::Report) << Line;
    EXPECT_EQ(R.Lines[0].Depth, 9);
    EXPECT_EQ(Reader.Read("INFO PV DONE"), TBrainLine::Report);
    EXPECT_EQ(R.Lines[0].Depth, 11);
    EXPECT_EQ(R.Lines[0].SelDepth, 15);
    EXPECT_EQ(R.Lines[0].MatePlies, -4);
    EXPECT_EQ(R.Lines[0].Moves, (std::vector<TSquareXY>{{3, 4}, {5, 6}}));
    EXPECT_EQ(R.Nodes, 123456);
    EXPECT_EQ(R.EngineMillis, 789);
    EXPECT_EQ(R.Speed, 400000);
    // With ranked lines come, the full search's summary adds its figures, not a line.
    EXPECT_EQ(Reader.Read("MESSAGE depth 12 score +35 nodes 812345 nps 410k pv 1,1 2,2"),
              TBrainLine::Report);
    EXPECT_EQ(R.Lines[0].Moves.size(), 2u);
    EXPECT_EQ(R.Lines[0].Moves[0], (TSquareXY{3, 4}));
    EXPECT_EQ(R.Nodes, 812345);
    EXPECT_EQ(R.Speed, 410000);
    EXPECT_EQ(R.Depth, 12);
    EXPECT_EQ(Reader.Read(" 9, 10 "), TBrainLine::Move);
    EXPECT_EQ(R.Best, (TSquareXY{9, 10}));
    // Lines that only look like reports change nothing; squares off the board end a line.
    for (const char* Line :
         {"MESSAGE (1) 35 | 9", "MESSAGE (1) x | 9 | 1,1", "MESSAGE (x) 1 | 1 | 1,1",
          "MESSAGE depth 3 nodes 5", "20,0", "1,1,1", "INFO PV 10"})
        EXPECT_NE(Reader.Read(Line), TBrainLine::Move) << Line;
    EXPECT_EQ(R.Best, (TSquareXY{9, 10}));
    EXPECT_EQ(R.Lines.size(), 2u);
    // As pbrain-zivor sends an iteration with both kinds: every line keeps its rank.
    TBrainReader Both;
    for (const char* Line :
         {"INFO PV 0", "INFO DEPTH 2", "INFO EVAL 8", "INFO BESTLINE 11,9 9,11", "INFO PV DONE",
          "MESSAGE (1) 8 | 2-2 | 11,9 9,11", "INFO PV 1", "INFO DEPTH 2", "INFO EVAL -40",
          "INFO BESTLINE 8,9 9,8", "INFO PV DONE", "MESSAGE (2) -40 | 2-2 | 8,9 9,8"})
        Both.Read(Line);
    ASSERT_EQ(Both.Report().Lines.size(), 2u);
    EXPECT_EQ(Both.Report().Lines[0].Moves[0], (TSquareXY{11, 9}));
    EXPECT_EQ(Both.Report().Lines[1].Moves[0], (TSquareXY{8, 9}));
    EXPECT_EQ(Both.Report().Lines[1].Score, -40);
    TBrainReader Alone;
    EXPECT_EQ(Alone.Read("MESSAGE depth 7 score -120 nodes 5000 nps 300k threats pv 4,4 5,5 20,1"),
              TBrainLine::Report);
    ASSERT_EQ(Alone.Report().Lines.size(), 1u);
    EXPECT_EQ(Alone.Report().Lines[0].Score, -120);
    EXPECT_EQ(Alone.Report().Lines[0].Moves.size(), 2u);
    EXPECT_EQ(Alone.Report().Depth, 7);
}

// The analysis tests' board: the fake analysing engine in Mode, its process ids and the lines
// it received written to files of the scratch folder.
class BoardAnalysisTest : public BoardApiTest {
protected:
    std::unique_ptr<TBoardRun> Board(const std::string& Mode, TAnalysisLimits Limits = {},
                                     TStoreLimits Store = {}) {
        std::string Brain =
            Script("brain-" + Mode, "exec " ZIVOR_FAKE_BRAIN " " + Mode + " '" + Dir.Path() +
                                        "/pids' '" + Dir.Path() + "/brain.log'\n");
        return std::make_unique<TBoardRun>(ZIVOR_ENGINE_PATH, 1000, Store,
                                           [&](TBoardOptions& Options) {
                                               Options.BrainPath = Brain;
                                               Options.Analysis = Limits;
                                           });
    }
    // The process ids of the engines started so far, once there are at least Count of them
    // (at most a minute of waiting).
    std::vector<pid_t> Pids(size_t Count = 0) {
        auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            std::vector<pid_t> Out;
            std::istringstream In(test::ReadFile("pids"));
            for (pid_t Pid = 0; In >> Pid;) Out.push_back(Pid);
            if (Out.size() >= Count || std::chrono::steady_clock::now() > Deadline) return Out;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    // The game's analysis once Done holds for it (at most a minute of polling).
    json AnalysisWhen(TBoardRun& Run, const json& Game,
                      const std::function<bool(const json&)>& Done) {
        auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            json A = Run.Send("GET", Run.GamePath(Game) + "/analysis").Body;
            if (Done(A) || std::chrono::steady_clock::now() > Deadline) return A;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

// True while the process Pid exists (it has not been reaped).
bool ProcessExists(pid_t Pid) {
    return kill(Pid, 0) == 0;
}

// Waits until the process Pid is gone (at most a minute); false if it is not.
bool ProcessEnds(pid_t Pid) {
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (ProcessExists(Pid) && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !ProcessExists(Pid);
}

TEST_F(BoardAnalysisTest, AnAnalysisReportsAsItThinksFollowsTheShownPositionAndStops) {
    TAnalysisLimits Limits;
    Limits.HintMillis = 200;
    auto Run = Board("analyse", Limits);
    json Game = Run->NewGame("none");
    std::string Path = Run->GamePath(Game);
    for (auto [X, Y] : {std::pair{9, 9}, {10, 10}, {9, 10}})
        ASSERT_EQ(Run->Post(Path + "/moves", {{"x", X}, {"y", Y}}).Status, 200);
    TReply R = Run->Post(Path + "/analysis", json::object());
    ASSERT_EQ(R.Status, 200) << R.Text;
    EXPECT_TRUE(R.Body["running"].get<bool>());
    EXPECT_EQ(R.Body["moves"], 3);
    EXPECT_EQ(R.Body["toMove"], "o");
    const int64_t First = R.Body["request"];
    EXPECT_GT(First, 0);
    // The reports come in as the engine deepens: three ranked lines with three first moves.
    json A = AnalysisWhen(*Run, Game, [](const json& A) { return A["depth"].get<int>() >= 3; });
    ASSERT_GE(A["depth"].get<int>(), 3) << A;
    EXPECT_EQ(A["request"], First);
    ASSERT_EQ(A["lines"].size(), 3u) << A;
    std::set<std::vector<int>> FirstMoves;
    for (size_t I = 0; I < 3; ++I) {
        const json& L = A["lines"][I];
        EXPECT_EQ(L["rank"], I + 1);
        EXPECT_EQ(L["score"], 40 * L["depth"].get<int>() - 30 * static_cast<int>(I));
        EXPECT_TRUE(L["mate"].is_null());
        ASSERT_EQ(L["moves"].size(), 3u);
        FirstMoves.insert(L["moves"][0].get<std::vector<int>>());
    }
    EXPECT_EQ(FirstMoves.size(), 3u);
    EXPECT_GT(A["nodes"].get<int64_t>(), 0);
    EXPECT_TRUE(A["best"].is_null());
    // It was told the position without a move to make, the side to move's stones as its own,
    // and to think without a limit.
    std::string Log = test::ReadFile("brain.log");
    for (const char* Sent :
         {"START 20\n", "INFO timeout_match 100000000\n", "INFO timeout_turn 2000000\n",
          "INFO show_detail 2\n", "YXBOARD\n9,9,2\n10,10,1\n9,10,2\nDONE\nYXNBEST 3\n"})
        EXPECT_NE(Log.find(Sent), std::string::npos) << Sent << " in " << Log;

    // Stepping back: the same engine stops and thinks on the earlier position.
    R = Run->Post(Path + "/analysis", {{"moves", 1}, {"lines", 2}});
    ASSERT_EQ(R.Status, 200) << R.Text;
    const int64_t Second = R.Body["request"];
    EXPECT_GT(Second, First);
    EXPECT_EQ(R.Body["moves"], 1);
    EXPECT_TRUE(R.Body["lines"].empty());
    A = AnalysisWhen(*Run, Game, [](const json& A) { return A["lines"].size() == 2; });
    EXPECT_EQ(A["request"], Second);
    ASSERT_EQ(A["lines"].size(), 2u) << A;
    EXPECT_EQ(Pids().size(), 1u);
    Log = test::ReadFile("brain.log");
    EXPECT_NE(Log.find("YXNBEST 3\nYXSTOP\nYXBOARD\n9,9,2\nDONE\nYXNBEST 2\n"), std::string::npos)
        << Log;

    // Stopped, it answers its best move and its process ends.
    R = Run->Post(Path + "/analysis/stop", json::object());
    ASSERT_EQ(R.Status, 200) << R.Text;
    A = AnalysisWhen(*Run, Game, [](const json& A) { return !A["running"].get<bool>(); });
    EXPECT_FALSE(A["running"].get<bool>());
    EXPECT_EQ(A["end"], "stopped");
    EXPECT_TRUE(A["error"].is_null());
    ASSERT_TRUE(A["best"].is_array()) << A;
    EXPECT_EQ(A["best"], A["lines"][0]["moves"][0]);
    ASSERT_EQ(Pids().size(), 1u);
    EXPECT_TRUE(ProcessEnds(Pids()[0]));

    // A hint thinks for a short time on the game as it stands and answers one move.
    R = Run->Post(Path + "/hint", json::object());
    ASSERT_EQ(R.Status, 200) << R.Text;
    EXPECT_TRUE(R.Body["hint"].get<bool>());
    EXPECT_EQ(R.Body["moves"], 3);
    A = AnalysisWhen(*Run, Game, [](const json& A) { return !A["running"].get<bool>(); });
    EXPECT_EQ(A["end"], "answered");
    ASSERT_TRUE(A["best"].is_array()) << A;
    EXPECT_EQ(A["lines"].size(), 1u);
    ASSERT_EQ(Pids().size(), 2u);
    EXPECT_TRUE(ProcessEnds(Pids()[1]));
}

TEST_F(BoardAnalysisTest, AnalysesAreBoundedAndEndWithTheirGameUnwatchedOrWithTheServer) {
    TAnalysisLimits Limits;
    Limits.MaxEngines = 1;
    Limits.UnwatchedMillis = 300;
    // Two games, none kept in play, so that new ones replace them.
    auto Run = Board("analyse", Limits, {2, 6 * 60 * 60 * 1000, 16, 0});
    json A = Run->NewGame("none"), B = Run->NewGame("none");
    ASSERT_EQ(Run->Post(Run->GamePath(A) + "/analysis", json::object()).Status, 200);
    // Every engine is in use: another game must wait; the same game gets its engine again.
    TReply R = Run->Post(Run->GamePath(B) + "/analysis", json::object());
    EXPECT_EQ(R.Status, 429);
    EXPECT_EQ(R.Body["error"], "too_many_analyses");
    EXPECT_EQ(Run->Post(Run->GamePath(B) + "/hint", json::object()).Status, 429);
    EXPECT_EQ(Run->Post(Run->GamePath(A) + "/analysis", json::object()).Status, 200);
    ASSERT_EQ(Pids(1).size(), 1u);
    // Nobody looks at it: it stops by itself, and its engine ends.
    EXPECT_TRUE(ProcessEnds(Pids()[0]));
    json Seen = Run->Send("GET", Run->GamePath(A) + "/analysis").Body;
    EXPECT_EQ(Seen["end"], "unwatched");
    // Its engine is free for the other game now; it ends when its game is dropped.
    AnalysisWhen(*Run, B, [&](const json&) {
        return Run->Post(Run->GamePath(B) + "/analysis", json::object()).Status == 200;
    });
    ASSERT_EQ(Pids(2).size(), 2u);
    EXPECT_TRUE(ProcessExists(Pids()[1]));
    Run->NewGame("none");
    Run->NewGame("none");
    EXPECT_EQ(Run->Send("GET", Run->GamePath(B)).Status, 404);
    EXPECT_TRUE(ProcessEnds(Pids()[1]));
    // One more runs until the server stops, which ends it before it returns.
    json C = Run->NewGame("none");
    AnalysisWhen(*Run, C, [&](const json&) {
        return Run->Post(Run->GamePath(C) + "/analysis", json::object()).Status == 200;
    });
    ASSERT_EQ(Pids(3).size(), 3u);
    Run.reset();
    EXPECT_FALSE(ProcessExists(Pids()[2]));
}

TEST_F(BoardAnalysisTest, AnEngineThatCannotAnalyseCrashesOrIgnoresTheStopSaysSo) {
    TAnalysisLimits Limits;
    Limits.StopAnswerMillis = 300;
    struct TCase {
        std::string Mode, Error;
    };
    for (const TCase& C : std::vector<TCase>{{"refuse", "the engine does not analyse"},
                                             {"crash", "the analysing engine ended"},
                                             {"deaf", "did not answer YXSTOP in time"}}) {
        auto Run = Board(C.Mode, Limits);
        json Game = Run->NewGame("none");
        ASSERT_EQ(Run->Post(Run->GamePath(Game) + "/analysis", json::object()).Status, 200);
        if (C.Mode == "deaf") {
            // Stopped once it thinks, it never answers.
            AnalysisWhen(*Run, Game, [](const json& A) { return A["depth"].get<int>() > 0; });
            Run->Post(Run->GamePath(Game) + "/analysis/stop", json::object());
        }
        json A = AnalysisWhen(*Run, Game, [](const json& A) { return !A["running"].get<bool>(); });
        EXPECT_EQ(A["end"], "failed") << C.Mode;
        ASSERT_TRUE(A["error"].is_string()) << C.Mode;
        EXPECT_NE(A["error"].get<std::string>().find(C.Error), std::string::npos) << A["error"];
        EXPECT_TRUE(ProcessEnds(Pids(1).back())) << C.Mode;
        std::remove("pids");
    }
}

TEST_F(BoardAnalysisTest, PbrainZivorAnalysesThroughTheBoard) {
    TAnalysisLimits Limits;
    Limits.HintMillis = 300;
    TBoardRun Run(ZIVOR_ENGINE_PATH, 1000, {}, [&](TBoardOptions& Options) {
        Options.BrainPath = ZIVOR_BRAIN_PATH;
        Options.Analysis = Limits;
    });
    json Game = Run.NewGame("none");
    std::string Path = Run.GamePath(Game);
    std::set<std::vector<int>> Taken;
    for (auto [X, Y] : {std::pair{9, 9}, {10, 10}, {10, 9}}) {
        ASSERT_EQ(Run.Post(Path + "/moves", {{"x", X}, {"y", Y}}).Status, 200);
        Taken.insert({X, Y});
    }
    ASSERT_EQ(Run.Post(Path + "/analysis", json::object()).Status, 200);
    json A = AnalysisWhen(Run, Game, [](const json& A) {
        return !A["running"].get<bool>() || (A["depth"].get<int>() >= 3 && A["lines"].size() == 3);
    });
    ASSERT_TRUE(A["running"].get<bool>()) << A;
    // Three ranked lines, each from its own first move on an empty square.
    std::set<std::vector<int>> First;
    for (const json& L : A["lines"]) {
        ASSERT_FALSE(L["moves"].empty()) << L;
        std::vector<int> Move = L["moves"][0];
        EXPECT_FALSE(Taken.count(Move)) << L;
        First.insert(Move);
    }
    EXPECT_EQ(First.size(), 3u) << A;
    EXPECT_GT(A["nodes"].get<int64_t>(), 0);
    ASSERT_EQ(Run.Post(Path + "/analysis/stop", json::object()).Status, 200);
    A = AnalysisWhen(Run, Game, [](const json& A) { return !A["running"].get<bool>(); });
    EXPECT_EQ(A["end"], "stopped") << A;
    ASSERT_TRUE(A["best"].is_array()) << A;
    EXPECT_FALSE(Taken.count(A["best"].get<std::vector<int>>()));
    ASSERT_EQ(Run.Post(Path + "/hint", json::object()).Status, 200);
    A = AnalysisWhen(Run, Game, [](const json& A) { return !A["running"].get<bool>(); });
    EXPECT_EQ(A["end"], "answered") << A;
    ASSERT_TRUE(A["best"].is_array()) << A;
    EXPECT_FALSE(Taken.count(A["best"].get<std::vector<int>>()));
}

TEST_F(BoardAnalysisTest, BadAnalysisRequestsAreRefused) {
    auto Run = Board("analyse");
    json Game = Run->NewGame("none");
    std::string Path = Run->GamePath(Game);
    ASSERT_EQ(Run->Post(Path + "/moves", {{"x", 1}, {"y", 1}}).Status, 200);
    // Nothing analysed yet: an empty analysis.
    json None = Run->Send("GET", Path + "/analysis").Body;
    EXPECT_EQ(None["request"], 0);
    EXPECT_FALSE(None["running"].get<bool>());
    EXPECT_EQ(Run->Post(Path + "/analysis/stop", json::object()).Body["request"], 0);
    for (const json& Bad : {json{{"moves", -1}}, json{{"moves", 2}}, json{{"moves", "1"}},
                            json{{"lines", 0}}, json{{"lines", 6}}}) {
        TReply R = Run->Post(Path + "/analysis", Bad);
        EXPECT_EQ(R.Status, 400) << Bad;
        EXPECT_EQ(R.Body["error"], "bad_request") << Bad;
    }
    EXPECT_EQ(Run->Send("POST", Path + "/analysis", "[1]").Body["error"], "bad_request");
    EXPECT_EQ(Run->Post("/api/games/0123456789abcdef0123456789abcdef/analysis", json::object())
                  .Body["error"],
              "no_game");
    TReply Foreign = Run->Send("POST", Path + "/hint", "{}", "application/json",
                               {{"Origin", "http://attacker.example"}});
    EXPECT_EQ(Foreign.Body["error"], "cross_origin");
    // A position with five in a row has nothing to analyse; the moves before it have.
    std::string Won = "Piskvorky 20x20, 11:11, 0\n";
    for (int I = 1; I <= 5; ++I)
        Won += "1," + std::to_string(I) + ",0\n" + (I < 5 ? "3," + std::to_string(I) + ",0\n" : "");
    ASSERT_EQ(Run->Send("POST", Path + "/psq", Won, "text/plain").Status, 200);
    EXPECT_EQ(Run->Post(Path + "/analysis", json::object()).Body["error"], "game_over");
    EXPECT_EQ(Run->Post(Path + "/hint", json::object()).Body["error"], "game_over");
    EXPECT_EQ(Run->Post(Path + "/analysis", {{"moves", 8}}).Status, 200);
    EXPECT_EQ(Pids(1).size(), 1u);
    // Without an analysing engine the board says so.
    TBoardRun Plain(ZIVOR_ENGINE_PATH);
    json Other = Plain.NewGame("none");
    for (const char* Call : {"/analysis", "/hint", "/analysis/stop"}) {
        TReply R = Plain.Post(Plain.GamePath(Other) + Call, json::object());
        EXPECT_EQ(R.Status, 503) << Call;
        EXPECT_EQ(R.Body["error"], "no_analysis") << Call;
    }
    EXPECT_EQ(Plain.Send("GET", Plain.GamePath(Other) + "/analysis").Status, 503);
}

TEST(BoardStoreTest, GamesAreBoundedInNumberAndExpireWhenLeftAlone) {
    int Next = 0;
    TGameStore Store({2, 1000}, [&Next] { return std::to_string(Next++); });
    TEngineSettings Engine{ZIVOR_ENGINE_PATH, 0, 1000};
    auto A = Store.Create('o', Engine, 0);
    auto B = Store.Create('o', Engine, 10);
    ASSERT_TRUE(A && B);
    // Full: the game left alone longest makes room.
    Store.Find("0", 20);
    auto C = Store.Create('o', Engine, 30);
    EXPECT_TRUE(Store.Find("0", 40));
    EXPECT_FALSE(Store.Find("1", 40));
    EXPECT_EQ(Store.Count(), 2u);
    // Untouched for longer than the limit: gone.
    A->Play(1, 1, 500);
    EXPECT_TRUE(Store.Find("0", 1400));
    EXPECT_FALSE(Store.Find("2", 1400));
    EXPECT_FALSE(Store.Find("0", 2401));
}

TEST(BoardStoreTest, AClientMakesRoomAmongItsOwnGamesAndNoGameInPlayIsReplaced) {
    int Next = 0;
    TGameStore Store({4, 100000, 2, 1000}, [&Next] { return std::to_string(Next++); });
    TEngineSettings Engine{ZIVOR_ENGINE_PATH, 0, 1000};
    auto Make = [&](const std::string& Client, int64_t At) {
        return Store.Create('-', Engine, At, Client) != nullptr;
    };
    ASSERT_TRUE(Make("a", 0) && Make("a", 1)); // games 0 and 1
    Store.Find("0", 2);
    // At its limit the client's untouched game makes room, not the one in play.
    ASSERT_TRUE(Make("a", 3)); // 2
    EXPECT_FALSE(Store.Find("1", 3));
    Store.Find("2", 4);
    EXPECT_FALSE(Make("a", 5)) << "both of the client's games are in play";
    // A full store: another client's untouched game makes room.
    ASSERT_TRUE(Make("b", 6) && Make("b", 7)); // 3 and 4
    ASSERT_TRUE(Make("c", 8));                 // 5
    EXPECT_FALSE(Store.Find("3", 8));
    Store.Find("4", 9);
    Store.Find("5", 9);
    EXPECT_FALSE(Make("d", 10)) << "every game is in play";
    // Left alone for longer than a game stays in play, the oldest one makes room.
    ASSERT_TRUE(Make("d", 1500));
    EXPECT_FALSE(Store.Find("0", 1500));
    for (const char* Kept : {"2", "4", "5", "6"}) EXPECT_TRUE(Store.Find(Kept, 1500)) << Kept;
}

TEST(BoardStoreTest, LoopbackAddressesAreOneClientAndIpv6CountsByItsNetwork) {
    const std::vector<std::pair<std::string, std::string>> Cases = {
        {"127.0.0.1", "loopback"},
        {"127.1.2.3", "loopback"},
        {"::1", "loopback"},
        {"::ffff:127.0.0.5", "loopback"},
        {"192.0.2.5", "192.0.2.5"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::9", "2001:db8:1:2::/64"},
        {"2001:db8:1:3::9", "2001:db8:1:3::/64"},
        {"", ""},
    };
    for (const auto& [Address, Client] : Cases) EXPECT_EQ(ClientOf(Address), Client) << Address;
}

} // namespace
} // namespace zivor::webboard

namespace zivor::webboard {
namespace {

// The output of a zivor-board process started with the given arguments, read until it has
// printed its address; After is run then, before it is stopped with Signal; then its exit
// status and the time it took to stop.
struct TBoardProcess {
    std::string Out;
    std::string Err;
    int Port = -1;
    int Status = -1;
    bool PageServed = false;
    int64_t StopMillis = -1;
};

TBoardProcess RunBoardProgram(const std::vector<std::string>& Args, int Signal,
                              const std::function<void(int Port)>& After = nullptr) {
    static std::atomic<int> Runs{0};
    const std::string ErrFile = "board-err-" + std::to_string(Runs++) + ".txt";
    TBoardProcess Result;
    std::string Command = "exec " ZIVOR_BOARD_PATH;
    for (const std::string& A : Args) Command += " " + A;
    Command += " 2>" + ErrFile;
    int Pipe[2];
    if (pipe(Pipe) != 0) return Result;
    pid_t Pid = fork();
    if (Pid == 0) {
        dup2(Pipe[1], STDOUT_FILENO);
        close(Pipe[0]);
        close(Pipe[1]);
        execl("/bin/sh", "sh", "-c", Command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(Pipe[1]);
    char Buffer[256];
    while (Result.Out.find('\n') == std::string::npos) {
        ssize_t N = read(Pipe[0], Buffer, sizeof Buffer);
        if (N <= 0) break;
        Result.Out.append(Buffer, static_cast<size_t>(N));
    }
    if (size_t At = Result.Out.find("http://"); At != std::string::npos) {
        size_t Colon = Result.Out.find(':', At + 7);
        Result.Port = std::atoi(Result.Out.c_str() + Colon + 1);
        std::string Host = Result.Out.substr(At + 7, Colon - At - 7);
        httplib::Client Client(Host, Result.Port);
        httplib::Result Page = Client.Get("/");
        Result.PageServed = Page && Page->status == 200 &&
                            Page->body.find("<canvas") != std::string::npos &&
                            Client.Get("/board.js")->status == 200;
        if (After) After(Result.Port);
    }
    auto Stopping = std::chrono::steady_clock::now();
    kill(Pid, Signal);
    while (ssize_t N = read(Pipe[0], Buffer, sizeof Buffer)) {
        if (N < 0) break;
        Result.Out.append(Buffer, static_cast<size_t>(N));
    }
    close(Pipe[0]);
    int Status = 0;
    if (waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status)) Result.Status = WEXITSTATUS(Status);
    Result.StopMillis = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - Stopping)
                            .count();
    Result.Err = test::ReadFile(ErrFile);
    return Result;
}

TEST(BoardProgramTest, ServesItsPageUntilInterruptedAndWarnsOfAnotherHost) {
    test::TScratchDir Dir;
    for (int Signal : {SIGINT, SIGTERM}) {
        TBoardProcess Run = RunBoardProgram({"--port", "0"}, Signal);
        EXPECT_GT(Run.Port, 0) << Run.Out << Run.Err;
        EXPECT_TRUE(Run.PageServed);
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_NE(Run.Out.find("stopped"), std::string::npos) << Run.Out;
        EXPECT_EQ(Run.Err.find("warning"), std::string::npos) << Run.Err;
    }
    TBoardProcess Other = RunBoardProgram({"--port", "0", "--host", "127.0.0.2"}, SIGTERM);
    EXPECT_TRUE(Other.PageServed) << Other.Out << Other.Err;
    EXPECT_NE(Other.Err.find("warning"), std::string::npos) << Other.Err;
    for (const std::vector<std::string>& Bad : std::vector<std::vector<std::string>>{
             {"--port", "70000"}, {"--frobnicate"}, {"--engine", "/nonexistent"}, {"--port"}}) {
        TBoardProcess Run = RunBoardProgram(Bad, SIGTERM);
        EXPECT_EQ(Run.Status, 2) << Bad[0];
        EXPECT_NE(Run.Err.find("zivor-board:"), std::string::npos) << Run.Err;
    }
}

TEST(BoardProgramTest, SigtermEndsTheAnalysingEnginesAndABoardWithoutOneWarns) {
    test::TScratchDir Dir;
    const std::string Pids = Dir.Path() + "/pids";
    test::WriteFile("brain", "#!/bin/sh\nexec " ZIVOR_FAKE_BRAIN " analyse '" + Pids + "'\n");
    chmod("brain", 0755);
    std::vector<pid_t> Started;
    TBoardProcess Run =
        RunBoardProgram({"--port", "0", "--brain", Dir.Path() + "/brain"}, SIGTERM, [&](int Port) {
            httplib::Client Client("127.0.0.1", Port);
            for (int Game = 0; Game < 2; ++Game) {
                auto Made =
                    Client.Post("/api/games", "{\"engineSide\": \"none\"}", "application/json");
                ASSERT_TRUE(Made && Made->status == 201);
                std::string Id = json::parse(Made->body)["id"];
                auto Asked =
                    Client.Post("/api/games/" + Id + "/analysis", "{}", "application/json");
                ASSERT_TRUE(Asked && Asked->status == 200) << (Asked ? Asked->body : "");
            }
            auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (Started.size() < 2 && std::chrono::steady_clock::now() < Deadline) {
                Started.clear();
                std::istringstream In(test::ReadFile(Pids));
                for (pid_t Pid = 0; In >> Pid;) Started.push_back(Pid);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    ASSERT_EQ(Started.size(), 2u);
    for (pid_t Pid : Started) EXPECT_FALSE(ProcessExists(Pid)) << Pid;
    TBoardProcess Plain = RunBoardProgram({"--port", "0", "--brain", "/nonexistent"}, SIGTERM);
    EXPECT_EQ(Plain.Status, 0);
    EXPECT_TRUE(Plain.PageServed);
    EXPECT_NE(Plain.Err.find("no analysis or hints"), std::string::npos) << Plain.Err;
}

} // namespace
} // namespace zivor::webboard

// ---------------------------------------------------------------------------------------
// The HTTP layer: framing, limits, slow clients, names and headers.

namespace zivor::webboard {
namespace {

// Generous bound on any wait for the server, for a slow and loaded machine.
constexpr int WaitMillis = 30000;

// A connection made by hand, for requests the library's client cannot make: from a chosen
// loopback address, with any bytes, at any pace.
class TRawConnection {
public:
    explicit TRawConnection(int Port, const std::string& From = "127.0.0.1") {
        Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Local{};
        Local.sin_family = AF_INET;
        inet_pton(AF_INET, From.c_str(), &Local.sin_addr);
        sockaddr_in Server{};
        Server.sin_family = AF_INET;
        Server.sin_port = htons(static_cast<uint16_t>(Port));
        inet_pton(AF_INET, "127.0.0.1", &Server.sin_addr);
        Connected = bind(Fd, reinterpret_cast<sockaddr*>(&Local), sizeof Local) == 0 &&
                    connect(Fd, reinterpret_cast<sockaddr*>(&Server), sizeof Server) == 0;
    }
    ~TRawConnection() { close(Fd); }
    TRawConnection(const TRawConnection&) = delete;
    TRawConnection& operator=(const TRawConnection&) = delete;

    // Sends all the bytes; false when the server has closed the connection.
    bool Send(const std::string& Bytes) {
        for (size_t At = 0; At < Bytes.size();) {
            ssize_t N = send(Fd, Bytes.data() + At, Bytes.size() - At, MSG_NOSIGNAL);
            if (N <= 0) return false;
            At += static_cast<size_t>(N);
        }
        return true;
    }
    // The next whole answer (head and the body its Content-Length gives), an interim
    // "100 Continue" included when one comes; what arrived when the server closes or the wait
    // ends first.
    std::string Answer(bool TakeInterim = false) {
        auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMillis);
        for (;;) {
            size_t HeadEnd = Held.find("\r\n\r\n");
            if (HeadEnd != std::string::npos) {
                size_t Length = 0;
                if (size_t At = Held.find("\r\nContent-Length: "); At < HeadEnd)
                    Length = std::stoul(Held.substr(At + 18));
                bool Interim = Held.rfind("HTTP/1.1 100", 0) == 0;
                if (Interim && TakeInterim) Length = 0;
                if (Held.size() >= HeadEnd + 4 + Length && (!Interim || TakeInterim)) {
                    std::string Whole = Held.substr(0, HeadEnd + 4 + Length);
                    Held.erase(0, Whole.size());
                    return Whole;
                }
                if (Interim && !TakeInterim) Held.erase(0, HeadEnd + 4);
            }
            if (!Receive(Deadline)) return std::exchange(Held, "");
        }
    }
    // True when the server closes the connection before the wait ends, whatever it sends.
    bool ClosedByServer() {
        auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMillis);
        while (Receive(Deadline)) {
        }
        return Closed;
    }
    // True when the server has neither closed the connection nor sent anything.
    bool OpenAndSilent() {
        char Byte;
        ssize_t N = recv(Fd, &Byte, 1, MSG_DONTWAIT | MSG_PEEK);
        return N < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

    int Fd = -1;
    bool Connected = false;

private:
    // Takes what arrives before the deadline; false when the connection closed or the wait
    // ended.
    bool Receive(std::chrono::steady_clock::time_point Deadline) {
        auto Left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        Deadline - std::chrono::steady_clock::now())
                        .count();
        pollfd P{Fd, POLLIN, 0};
        if (Left <= 0 || poll(&P, 1, static_cast<int>(Left)) <= 0) return false;
        char Buffer[65536];
        ssize_t N = recv(Fd, Buffer, sizeof Buffer, 0);
        if (N <= 0) {
            Closed = true;
            return false;
        }
        Held.append(Buffer, static_cast<size_t>(N));
        return true;
    }

    std::string Held;
    bool Closed = false;
};

// An answer's status, 0 when there is none.
int StatusOf(const std::string& Answer) {
    return Answer.rfind("HTTP/1.", 0) == 0 ? std::atoi(Answer.c_str() + 9) : 0;
}

// An answer's body as JSON (null when it is not).
json BodyOf(const std::string& Answer) {
    size_t At = Answer.find("\r\n\r\n");
    json Body =
        At == std::string::npos ? json() : json::parse(Answer.substr(At + 4), nullptr, false);
    return Body.is_discarded() ? json() : Body;
}

// True when the answer forbids other sites to frame the board.
bool RefusesFraming(const std::string& Answer) {
    std::string Head = Answer.substr(0, Answer.find("\r\n\r\n") + 2);
    return Head.find("\r\nX-Frame-Options: DENY\r\n") != std::string::npos &&
           Head.find("\r\nContent-Security-Policy: frame-ancestors 'none'\r\n") !=
               std::string::npos;
}

// A request head for a POST of /api/games with the given extra header lines.
std::string PostHead(const std::string& Headers) {
    return "POST /api/games HTTP/1.1\r\nHost: 127.0.0.1\r\n" + Headers + "\r\n";
}

// Text compressed as the content coding names it: "br" with brotli, "deflate" in zlib's
// form, anything else in gzip's.
std::string Compressed(const std::string& Coding, const std::string& Text) {
    if (Coding == "br") {
        std::string Out(BrotliEncoderMaxCompressedSize(Text.size()), '\0');
        size_t Size = Out.size();
        BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC,
                              Text.size(), reinterpret_cast<const uint8_t*>(Text.data()), &Size,
                              reinterpret_cast<uint8_t*>(Out.data()));
        Out.resize(Size);
        return Out;
    }
    z_stream Stream{};
    deflateInit2(&Stream, Z_BEST_COMPRESSION, Z_DEFLATED, Coding == "deflate" ? 15 : 31, 9,
                 Z_DEFAULT_STRATEGY);
    std::string Out(deflateBound(&Stream, Text.size()), '\0');
    Stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(Text.data()));
    Stream.avail_in = static_cast<uInt>(Text.size());
    Stream.next_out = reinterpret_cast<Bytef*>(Out.data());
    Stream.avail_out = static_cast<uInt>(Out.size());
    deflate(&Stream, Z_FINISH);
    Out.resize(Stream.total_out);
    deflateEnd(&Stream);
    return Out;
}

// A POST of /api/games whose body is sent compressed with the coding it names.
std::string CompressedPost(const std::string& Coding, const std::string& Text) {
    std::string Body = Compressed(Coding, Text);
    return PostHead("Content-Encoding: " + Coding +
                    "\r\nContent-Length: " + std::to_string(Body.size()) + "\r\n") +
           Body;
}

// A body of N bytes in chunks of at most Size bytes, each with a chunk extension.
std::string Chunked(const std::string& Body, size_t Size) {
    std::string Text;
    for (size_t At = 0; At < Body.size(); At += Size) {
        std::string Part = Body.substr(At, Size);
        char Hex[32];
        std::snprintf(Hex, sizeof Hex, "%zx", Part.size());
        Text += std::string(Hex) + ";part=1\r\n" + Part + "\r\n";
    }
    return Text + "0\r\nX-Trailer: dropped\r\n\r\n";
}

TEST_F(BoardApiTest, RequestsAreFramedWithinTheBodyAndHeadLimitsWhateverTheirForm) {
    TBoardRun Run(ZIVOR_ENGINE_PATH);
    const std::string None = "{\"engineSide\": \"none\"}";
    const std::string Large(20000, ' ');
    const std::string Padded = "{\"engineSide\": \"none\", \"pad\": \"" + Large + "\"}";
    struct TCase {
        std::string Name, Bytes;
        int Status;
        std::string Error; // for a 201: the engine's side in the new game
    };
    const std::vector<TCase> Cases = {
        {"no body, no length", PostHead(""), 201, "o"},
        {"a length of 0", PostHead("Content-Length: 0\r\n"), 201, "o"},
        {"chunked", PostHead("Transfer-Encoding: chunked\r\n") + Chunked(None, 5), 201, "none"},
        {"chunked, in capitals", PostHead("Transfer-Encoding: Chunked\r\n") + Chunked(None, 64),
         201, "none"},
        {"LF line ends", "POST /api/games HTTP/1.1\nHost: 127.0.0.1\nContent-Length: 22\n\n" + None,
         201, "none"},
        {"length over the limit",
         PostHead("Content-Length: 20000\r\nContent-Type: text/plain\r\n") + Large, 413,
         "body_too_large"},
        {"chunked over the limit",
         PostHead("Transfer-Encoding: chunked\r\n") + Chunked(Large, 1000), 413, "body_too_large"},
        {"chunked over the limit, form data",
         PostHead(
             "Transfer-Encoding: chunked\r\nContent-Type: multipart/form-data; boundary=x\r\n") +
             Chunked(Large, 4000),
         413, "body_too_large"},
        {"one chunk declared over the limit",
         PostHead("Transfer-Encoding: chunked\r\n") + "100000\r\n", 413, "body_too_large"},
        {"a length that does not fit",
         PostHead("Content-Length: 99999999999999999999999\r\n") + "{}", 400, "bad_request"},
        {"a chunk size that does not fit",
         PostHead("Transfer-Encoding: chunked\r\n") + "10000000000000000\r\n{}", 400,
         "bad_request"},
        {"a negative length", PostHead("Content-Length: -1\r\n") + "{}", 400, "bad_request"},
        {"a length that is no number", PostHead("Content-Length: 2x\r\n") + "{}", 400,
         "bad_request"},
        {"two lengths", PostHead("Content-Length: 2\r\nContent-Length: 3\r\n") + "{} ", 400,
         "bad_request"},
        {"two hosts", PostHead("Host: attacker.example\r\n") + "{}", 400, "bad_request"},
        {"a length and chunks",
         PostHead("Content-Length: 2\r\nTransfer-Encoding: chunked\r\n") + Chunked("{}", 2), 400,
         "bad_request"},
        {"a chunk size that is no number", PostHead("Transfer-Encoding: chunked\r\n") + "zz\r\n",
         400, "bad_request"},
        {"another transfer coding", PostHead("Transfer-Encoding: gzip, chunked\r\n") + "0\r\n\r\n",
         501, "not_implemented"},
        {"headers over the limit", PostHead("X-Padding: " + std::string(20000, 'a') + "\r\n"), 431,
         "headers_too_large"},
        {"no request line", "HELLO\r\n\r\n", 400, "bad_request"},
        {"a header that is no header", PostHead("Not a header\r\n"), 400, "bad_request"},
        // Decoded, each would bring the handler more than the body's limit.
        {"a gzip body", CompressedPost("gzip", Padded), 415, "unsupported_encoding"},
        {"a brotli body", CompressedPost("br", Padded), 415, "unsupported_encoding"},
        {"a deflate body", CompressedPost("deflate", Padded), 415, "unsupported_encoding"},
        {"a coding in capitals", CompressedPost("GZIP", Padded), 415, "unsupported_encoding"},
        {"a coding after identity", CompressedPost("identity, gzip", Padded), 415,
         "unsupported_encoding"},
        {"a coding without a body", PostHead("Content-Encoding: br\r\n"), 415,
         "unsupported_encoding"},
        {"the identity coding",
         PostHead("Content-Encoding: identity\r\nContent-Length: 22\r\n") + None, 201, "none"},
        {"a NUL in a header value", PostHead(std::string("X-Note: a") + '\0' + "b\r\n"), 400,
         "bad_request"},
        {"a CR inside a header value", PostHead("X-Note: a\rb\r\n"), 400, "bad_request"},
        {"a header line over 8 KiB, closing",
         PostHead("Connection: close\r\nX-Padding: " + std::string(10000, 'a') + "\r\n"), 431,
         "headers_too_large"},
        {"a request line over 8 KiB", "GET /" + std::string(10000, 'a') + " HTTP/1.1\r\n\r\n", 414,
         "uri_too_long"},
        {"an unknown method, closing",
         "FROB / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n", 400, "bad_request"},
    };
    for (const TCase& C : Cases) {
        TRawConnection Raw(Run.Port);
        ASSERT_TRUE(Raw.Connected);
        Raw.Send(C.Bytes);
        std::string Answer = Raw.Answer();
        EXPECT_EQ(StatusOf(Answer), C.Status) << C.Name << "\n" << Answer.substr(0, 300);
        EXPECT_TRUE(RefusesFraming(Answer)) << C.Name;
        json Body = BodyOf(Answer);
        if (C.Status == 201) {
            EXPECT_EQ(Body.value("engineSide", ""), C.Error) << C.Name;
        } else {
            EXPECT_EQ(Body.value("error", ""), C.Error) << C.Name;
            EXPECT_FALSE(Body.value("message", "").empty()) << C.Name;
            EXPECT_NE(Answer.find("\r\nConnection: close\r\n"), std::string::npos) << C.Name;
            EXPECT_TRUE(Raw.ClosedByServer()) << C.Name;
        }
    }
    // Requests sent one after the other on one connection are read as sent: a POST without a
    // body does not take the next request as its body.
    TRawConnection Raw(Run.Port);
    Raw.Send(PostHead("") + PostHead("Content-Length: 22\r\n") + None +
             "GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    std::string First = Raw.Answer(), Second = Raw.Answer(), Third = Raw.Answer();
    EXPECT_EQ(BodyOf(First).value("engineSide", ""), "o") << First;
    EXPECT_EQ(BodyOf(Second).value("engineSide", ""), "none") << Second;
    EXPECT_EQ(StatusOf(Third), 404) << Third;
    EXPECT_TRUE(RefusesFraming(Third));
    // A client that asks first is told to go on, then sends its body.
    TRawConnection Asking(Run.Port);
    Asking.Send(PostHead("Content-Length: 22\r\nExpect: 100-continue\r\n"));
    EXPECT_EQ(Asking.Answer(true).rfind("HTTP/1.1 100 Continue\r\n", 0), 0u);
    Asking.Send(None);
    EXPECT_EQ(BodyOf(Asking.Answer()).value("engineSide", ""), "none");
    // The page itself says it may not be framed.
    TReply Page = Run.Send("GET", "/");
    EXPECT_EQ(Page.Status, 200);
    TRawConnection PageRaw(Run.Port);
    PageRaw.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    std::string PageAnswer = PageRaw.Answer();
    EXPECT_EQ(StatusOf(PageAnswer), 200);
    EXPECT_TRUE(RefusesFraming(PageAnswer));
}

TEST_F(BoardApiTest, PageFilesAndStatesAreSentWholeWhateverRangeIsAsked) {
    TBoardRun Run(ZIVOR_ENGINE_PATH);
    const std::string Script = Run.Send("GET", "/board.js").Text;
    ASSERT_GT(Script.size(), 1000u);
    json Game = Run.NewGame("none");
    const std::string State = Run.Send("GET", Run.GamePath(Game)).Text;
    std::string Many = "bytes=0-";
    for (int I = 0; I < 2600; ++I) Many += ",0-";
    for (const std::string& Range :
         {std::string("bytes=0-9"), std::string("bytes=-5"), std::string("bytes=5-2"),
          std::string("bytes=abc"), std::string("bytes=0-0,2-2,4-4"), Many}) {
        for (const std::string& Path : {std::string("/board.js"), Run.GamePath(Game)}) {
            TRawConnection Raw(Run.Port);
            Raw.Send("GET " + Path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: " + Range +
                     "\r\nIf-Range: \"x\"\r\n\r\n");
            std::string Answer = Raw.Answer();
            std::string Head = Answer.substr(0, Answer.find("\r\n\r\n") + 2);
            EXPECT_EQ(StatusOf(Answer), 200) << Range.substr(0, 20) << " " << Path;
            EXPECT_EQ(Head.find("Content-Range"), std::string::npos) << Head;
            EXPECT_EQ(Answer.substr(Head.size() + 2), Path == "/board.js" ? Script : State)
                << Range.substr(0, 20) << " " << Path;
        }
    }
}

TEST_F(BoardApiTest, SlowAndSilentClientsAreCutOffAndDoNotHoldUpOthers) {
    // Long deadlines first: the held connections stay open throughout the check.
    {
        TBoardRun Run(ZIVOR_ENGINE_PATH, 1000, {}, [](TBoardOptions& Options) {
            Options.Http.HeadMillis = 120000;
            Options.Http.BodyMillis = 120000;
        });
        json Game = Run.NewGame("none");
        // 40 connections: silent, or part of a head, or part of a body; some get a byte at a
        // time from a thread of their own.
        std::vector<std::unique_ptr<TRawConnection>> Slow;
        for (int I = 0; I < 40; ++I) {
            Slow.push_back(std::make_unique<TRawConnection>(Run.Port));
            ASSERT_TRUE(Slow.back()->Connected);
            if (I % 4 == 1) Slow.back()->Send("GET /api/games/");
            if (I % 4 == 2) Slow.back()->Send(PostHead("Content-Length: 100\r\n") + "{");
        }
        std::atomic<bool> Done{false};
        std::thread Trickle([&] {
            while (!Done) {
                for (int I = 3; I < 40; I += 4) Slow[I]->Send("X");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        for (int I = 3; I < 40; I += 4) Slow[I]->Send("GET / HTTP/1.1\r\nX-Slow: ");
        TReply R = Run.Send("GET", Run.GamePath(Game));
        EXPECT_EQ(R.Status, 200);
        EXPECT_EQ(Run.Post(Run.GamePath(Game) + "/moves", {{"x", 3}, {"y", 4}}).Status, 200);
        Done = true;
        Trickle.join();
        for (int I = 0; I < 40; ++I) EXPECT_TRUE(Slow[I]->OpenAndSilent()) << I;
    }
    // Short deadlines: a head that does not arrive in time is answered 408 and closed, an
    // idle connection is closed, and so is one whose body stalls.
    TBoardRun Run(ZIVOR_ENGINE_PATH, 1000, {}, [](TBoardOptions& Options) {
        Options.Http.HeadMillis = 2000;
        Options.Http.BodyMillis = 2000;
    });
    TRawConnection Idle(Run.Port), Trickling(Run.Port), Stalled(Run.Port);
    Stalled.Send(PostHead("Content-Length: 100\r\n") + "{");
    std::atomic<bool> Done{false};
    std::thread Trickle([&] {
        Trickling.Send("GET / HTTP/1.1\r\n");
        while (!Done && Trickling.Send("a"))
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    });
    std::string Answer = Trickling.Answer();
    Done = true;
    Trickle.join();
    EXPECT_EQ(StatusOf(Answer), 408) << Answer;
    EXPECT_EQ(BodyOf(Answer).value("error", ""), "request_timeout");
    EXPECT_TRUE(Trickling.ClosedByServer());
    EXPECT_EQ(StatusOf(Stalled.Answer()), 408);
    EXPECT_TRUE(Idle.ClosedByServer());
    EXPECT_TRUE(Idle.Answer().empty());
}

TEST_F(BoardApiTest, ConnectionsAreBoundedPerPeerAndInAll) {
    TBoardRun Run(ZIVOR_ENGINE_PATH, 1000, {}, [](TBoardOptions& Options) {
        Options.Http.MaxPerPeer = 4;
        Options.Http.MaxConnections = 6;
        Options.Http.HeadMillis = 120000;
    });
    // Refused connections get a 503 or are closed at once; held ones stay open.
    auto Refused = [&](const std::string& From) {
        TRawConnection Raw(Run.Port, From);
        std::string Answer = Raw.Answer();
        return Raw.ClosedByServer() && (Answer.empty() || StatusOf(Answer) == 503);
    };
    std::vector<std::unique_ptr<TRawConnection>> Held;
    for (int I = 0; I < 4; ++I)
        Held.push_back(std::make_unique<TRawConnection>(Run.Port, "127.0.0.2"));
    EXPECT_TRUE(Refused("127.0.0.2"));
    // Another peer is still served while the first is at its limit, and its connection stays.
    Held.push_back(std::make_unique<TRawConnection>(Run.Port, "127.0.0.3"));
    Held.back()->Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    EXPECT_EQ(StatusOf(Held.back()->Answer()), 200);
    Held.push_back(std::make_unique<TRawConnection>(Run.Port, "127.0.0.3"));
    // Six connections in all: the next one is refused, whoever makes it.
    EXPECT_TRUE(Refused("127.0.0.4"));
    for (auto& H : Held) EXPECT_TRUE(H->OpenAndSilent());
    // A closed connection frees its place.
    Held.erase(Held.begin());
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitMillis);
    bool Served = false;
    while (!Served && std::chrono::steady_clock::now() < Deadline) {
        TRawConnection Raw(Run.Port, "127.0.0.4");
        Raw.Send("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        Served = StatusOf(Raw.Answer()) == 200;
    }
    EXPECT_TRUE(Served);
}

TEST_F(BoardApiTest, AFloodOfNewGamesFromAnyLoopbackAddressLeavesAPlayersGameAlone) {
    TBoardRun Run(ZIVOR_ENGINE_PATH);
    json Game = Run.NewGame("none");
    ASSERT_EQ(Run.Post(Run.GamePath(Game) + "/moves", {{"x", 9}, {"y", 9}}).Status, 200);
    std::set<int> Statuses;
    for (int I = 0; I < 300; ++I) {
        TRawConnection Raw(Run.Port, "127.0.0." + std::to_string(2 + I % 8));
        ASSERT_TRUE(Raw.Connected);
        Raw.Send(PostHead("Content-Length: 2\r\n") + "{}");
        Statuses.insert(StatusOf(Raw.Answer()));
    }
    EXPECT_EQ(Statuses, (std::set<int>{201})) << "the flood only replaces its own games";
    TReply State = Run.Send("GET", Run.GamePath(Game));
    ASSERT_EQ(State.Status, 200) << State.Text;
    EXPECT_EQ(State.Body["moves"].size(), 1u);
}

TEST_F(BoardApiTest, AnEngineMoveRefusedForWantOfWorkersLeavesTheGameAsItWas) {
    TBoardRun Run(SlowEngine("2"), 3000, {},
                  [](TBoardOptions& Options) { Options.MaxThinking = 1; });
    json Busy = Run.NewGame("x", 1);
    ASSERT_TRUE(Busy["thinking"].get<bool>());
    json Game = Run.NewGame("none");
    TReply R = Run.Post(Run.GamePath(Game) + "/engine-move", json::object());
    EXPECT_EQ(R.Status, 429);
    EXPECT_EQ(R.Body["error"], "too_many_engines");
    json State = Run.Send("GET", Run.GamePath(Game)).Body;
    EXPECT_EQ(State["engineSide"], "none");
    EXPECT_FALSE(State["thinking"].get<bool>());
    EXPECT_TRUE(State["engineError"].is_null()) << State;
    Run.Settled(Busy);
}

TEST_F(BoardApiTest, TheHostMustBeOneOfTheBoardsNamesOnEveryAddress) {
    char Own[HOST_NAME_MAX + 1] = "";
    ASSERT_EQ(gethostname(Own, sizeof Own), 0);
    struct TCase {
        std::string Bound;
        std::string Host;
        bool Passes;
    };
    const std::vector<TCase> Cases = {
        {"127.0.0.1", "127.0.0.1", true},
        {"127.0.0.1", "localhost", true},
        {"127.0.0.1", "board.example", true},
        {"127.0.0.1", "BOARD.Example.", true},
        {"127.0.0.1", "attacker.example", false},
        // The host name passes on a loopback address only when it is a loopback name itself.
        {"127.0.0.1", Own, IsLoopbackName(HostName(Own))},
        {"0.0.0.0", "127.0.0.1", true},
        {"0.0.0.0", "[::1]", true},
        {"0.0.0.0", "0.0.0.0", true},
        {"0.0.0.0", Own, true},
        {"0.0.0.0", "board.example", true},
        {"0.0.0.0", "attacker.example", false},
        {"0.0.0.0", "board.example.attacker.example", false},
    };
    for (const std::string Bound : {"127.0.0.1", "0.0.0.0"}) {
        TBoardRun Run(
            ZIVOR_ENGINE_PATH, 1000, {},
            [](TBoardOptions& Options) { Options.AllowHosts = {"board.example"}; }, Bound);
        ASSERT_GT(Run.Port, 0) << Bound;
        for (const TCase& C : Cases) {
            if (C.Bound != Bound) continue;
            std::string Host = C.Host + ":" + std::to_string(Run.Port);
            TReply R = Run.Send("GET", "/", "", "", {{"Host", Host}});
            EXPECT_EQ(R.Status, C.Passes ? 200 : 403) << Bound << " " << Host;
            if (!C.Passes) {
                EXPECT_EQ(R.Body.value("error", ""), "bad_host") << Host;
            }
        }
    }
    EXPECT_EQ(HostName("[0:0::1]:8020"), "::1");
    EXPECT_EQ(HostName("Board.Example.:80"), "board.example");
    EXPECT_EQ(HostName("127.0.0.1"), "127.0.0.1");
}

TEST_F(BoardApiTest, APsqRecordWithALineItCannotReadIsRefusedByLineAndChangesNothing) {
    TBoardRun Run(ZIVOR_ENGINE_PATH);
    json Game = Run.NewGame("none");
    std::string Path = Run.GamePath(Game);
    ASSERT_EQ(Run.Post(Path + "/moves", {{"x", 5}, {"y", 5}}).Status, 200);
    const std::string Header = "Piskvorky 20x20, 11:11, 0\r\n";
    const std::vector<std::pair<std::string, std::string>> Bad = {
        {"1,1,0\r\n3,x,0\r\n", "line 3: cannot read \"3,x,0\""},
        {"1,1,0\r\n2,2,0,7\r\n", "line 3: cannot read \"2,2,0,7\""},
        {"1,1,0\r\nsome text\r\n2,2,0\r\n-1\r\n", "line 3: cannot read \"some text\""},
        {"1,1,0\r\n\r\n2,2,0\r\n", "line 3: an empty line among the moves"},
        {"1,1,0\r\n2,2\r\n3;3;0\r\n4,4,0\r\n", "line 4: cannot read \"3;3;0\""},
        {"21,1,0\r\n", "line 2: square 21,1 is off the board"},
    };
    for (const auto& [Moves, Expected] : Bad) {
        TReply R = Run.Send("POST", Path + "/psq", Header + Moves, "text/plain");
        EXPECT_EQ(R.Status, 400) << Moves;
        EXPECT_EQ(R.Body.value("error", ""), "not_psq");
        EXPECT_NE(R.Body.value("message", "").find(Expected), std::string::npos)
            << R.Body.value("message", "");
    }
    json State = Run.Send("GET", Path).Body;
    ASSERT_EQ(State["moves"].size(), 1u);
    EXPECT_EQ(State["moves"][0]["x"], 5);
    // Footers of names load, whatever the names look like, and lines after the "-1" too.
    for (const std::string Footer :
         {"9x9 engine\r\n-1\r\n", "pbrain-a.zip\r\npbrain-b.zip\r\n-1\r\n0\r\n", "\r\n", ""}) {
        TReply R =
            Run.Send("POST", Path + "/psq", Header + "1,1,0\r\n2,2,0\r\n" + Footer, "text/plain");
        EXPECT_EQ(R.Status, 200) << Footer << R.Text;
        EXPECT_EQ(R.Body["moves"].size(), 2u) << Footer;
    }
}

TEST(BoardProgramTest, ASecondBoardOnThePortInUseFailsAndSigtermStopsWithSlowClients) {
    test::TScratchDir Dir;
    int Taken = -1;
    TBoardProcess Second;
    int64_t StopMillis = -1;
    TBoardProcess First = RunBoardProgram({"--port", "0"}, SIGTERM, [&](int Port) {
        Taken = Port;
        Second = RunBoardProgram({"--port", std::to_string(Port)}, SIGTERM);
    });
    EXPECT_GT(Taken, 0);
    EXPECT_EQ(Second.Status, 1);
    EXPECT_EQ(Second.Port, -1);
    EXPECT_NE(Second.Err.find("in use"), std::string::npos) << Second.Err;
    EXPECT_EQ(First.Status, 0);

    // Clients that send nothing, or a byte now and then, do not keep SIGTERM from stopping the
    // board.
    std::vector<std::unique_ptr<TRawConnection>> Slow;
    std::atomic<bool> Done{false};
    std::thread Trickle;
    TBoardProcess Run = RunBoardProgram({"--port", "0"}, SIGTERM, [&](int Port) {
        for (int I = 0; I < 40; ++I) {
            Slow.push_back(std::make_unique<TRawConnection>(Port));
            if (I % 2) Slow.back()->Send("POST /api/games HTTP/1.1\r\nContent-Length: 50\r\n\r\n{");
        }
        Trickle = std::thread([&] {
            while (!Done) {
                for (int I = 1; I < 40; I += 2) Slow[I]->Send(" ");
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    });
    Done = true;
    Trickle.join();
    StopMillis = Run.StopMillis;
    EXPECT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_LT(StopMillis, 10000);
    std::printf("stopped %lld ms after SIGTERM with 40 slow clients\n",
                static_cast<long long>(StopMillis));
    for (auto& S : Slow) EXPECT_TRUE(S->ClosedByServer());
}

} // namespace
} // namespace zivor::webboard
