#pragma once
// The web board's HTTP server: the embedded page and the JSON API over the games in memory,
// with engine moves run on worker threads. The connection loop frames the requests; the HTTP
// library routes them and writes the answers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "webboard/Analysis.h"
#include "webboard/HostNames.h"
#include "webboard/HttpLoop.h"
#include "webboard/Store.h"
#include "webboard/Workers.h"

namespace httplib {
class Request;
class Response;
} // namespace httplib

namespace zivor::webboard {

class TRouter;

// Everything the server is set up with.
struct TBoardOptions {
    std::string EnginePath;
    // The brain-protocol engine that plays every game but the 20 x 20 freestyle one and analyses
    // (none: the board plays that game alone and offers no analysis), and the analyses' bounds.
    std::string BrainPath;
    TAnalysisLimits Analysis;
    int64_t GraceMillis = 1000;
    int MaxMoveSeconds = 600;
    size_t MaxThinking = 8;
    // The connections' limits, the body's (64 KiB) among them.
    THttpLimits Http;
    // Names besides the machine's own under which the board may be addressed.
    std::vector<std::string> AllowHosts;
    TStoreLimits Store;
};

// The server. Bind, then Serve on one thread; Stop from any other.
class TBoardServer {
public:
    explicit TBoardServer(const TBoardOptions& Options);
    ~TBoardServer();
    TBoardServer(const TBoardServer&) = delete;
    TBoardServer& operator=(const TBoardServer&) = delete;

    // Listens on Host and Port (0: any free port); the port, or -1 when it cannot listen
    // (Error, when given, then says why).
    int Bind(const std::string& Host, int Port, std::string* Error = nullptr);
    // Answers requests until Stop.
    void Serve();
    void Stop();

private:
    void Routes();
    // The game the request's path names; answers 404 itself when there is none.
    std::shared_ptr<TBoardGame> GameOf(const httplib::Request& Req, httplib::Response& Res);
    // Starts the engine on the side to move in a worker, with TakeSide making that the
    // engine's side from now on; false when refused (Res then holds the error) or when no
    // worker is free. Then a request that made the engine take the side leaves the game as it
    // was; otherwise the want of a worker is recorded as the game's engine error.
    bool StartEngine(const std::shared_ptr<TBoardGame>& Game, httplib::Response& Res,
                     bool TakeSide = false);
    void CreateGame(const httplib::Request& Req, httplib::Response& Res);
    void PlayMove(const httplib::Request& Req, httplib::Response& Res);
    void EngineMove(const httplib::Request& Req, httplib::Response& Res);
    void TakeBack(const httplib::Request& Req, httplib::Response& Res);
    void Resign(const httplib::Request& Req, httplib::Response& Res);
    void ExportPsq(const httplib::Request& Req, httplib::Response& Res);
    void ImportPsq(const httplib::Request& Req, httplib::Response& Res);
    // Registers the analysis calls.
    void AnalysisRoutes(const std::string& Game);

    TBoardOptions Options;
    // The names a request's Host may give.
    THostNames Hosts;
    std::function<int64_t()> Now;
    std::unique_ptr<TRouter> Http;
    std::unique_ptr<THttpLoop> Loop;
    TGameStore Games;
    // Null without an analysing engine.
    std::unique_ptr<TAnalyses> Analyses;
    // Declared last: its destructor waits for the engines, which still use the games.
    TEngineWorkers Workers;
};

} // namespace zivor::webboard
