// zivor-board: a local web board on which a person plays the engine in the browser.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runwide/EngineOptions.h"
#include "webboard/EngineRunner.h"
#include "webboard/Server.h"

namespace {

// The command line's settings.
struct TCommandLine {
    // ParseArgs lets through 0 to 65535. With 0 the port that is really in use is known only after
    // Bind has returned it.
    int Port = 8020;
    std::string Host = "127.0.0.1";
    // Empty means that --engine was not given; main then asks DefaultEngine.
    std::string Engine;
    // Empty means pbrain-zivor in the folder of whichever engine was chosen, so giving --engine
    // alone also changes where the brain is looked for.
    std::string Brain;
    std::vector<std::string> AllowHosts;
    bool Help = false;
};

// The usage text for --help and usage errors.
constexpr const char* Usage =
    R"(Usage: zivor-board [--port 8020] [--host 127.0.0.1] [--allow-host NAME]... [--engine PATH]
                   [--brain PATH]

Serves a board in the browser on which you play the engine, until interrupted (Ctrl-C).
  --port N           TCP port to listen on (default 8020; 0 picks a free one)
  --host ADDR        address to listen on (default 127.0.0.1, this machine only)
  --allow-host NAME  a further name under which the board is addressed (for example its name
                     in the local network), besides the address, the machine's host name and
                     its addresses; may be given more than once
  --engine PATH      the engine program (default: zivor beside this program when there is
                     one, as in an install, otherwise engine/zivor of this build); it plays
                     the 20 x 20 freestyle game
  --brain PATH       the engine of the brain protocol that plays every other board and rule,
                     analyses and gives hints (default: pbrain-zivor beside the engine);
                     without one the board plays the 20 x 20 freestyle game but does not
                     analyse
  --version          show the version
)";

// True when Name can be a host name or address in a Host header: letters, digits, dots,
// hyphens, and colons and brackets for IPv6.
bool IsHostName(const std::string& Name) {
    // The empty name needs its own test, because find_first_not_of also returns npos for an empty
    // string and would let it pass. 253 is the longest a DNS name can be in text form.
    return !Name.empty() && Name.size() <= 253 &&
           Name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                  "0123456789.-:[]") == std::string::npos;
}

// The engine beside the board in an install (bin/zivor beside bin/zivor-board), otherwise the
// engine of the same build: <build>/engine/zivor beside <build>/webboard/zivor-board.
std::string DefaultEngine() {
    std::error_code Error;
    // On Linux this link leads to the running program's file, so the result depends neither on the
    // working directory nor on how the program was called. The overload with Error reports a
    // failure there instead of throwing.
    std::filesystem::path Self = std::filesystem::read_symlink("/proc/self/exe", Error);
    // This relative path is completed by main, which makes it absolute against the current
    // directory.
    if (Error) return "engine/zivor";
    std::filesystem::path Beside = Self.parent_path() / "zivor";
    if (std::filesystem::is_regular_file(Beside, Error)) return Beside.string();
    // For /b/webboard/zivor-board the first parent_path gives /b/webboard and the second /b, so
    // the result is /b/engine/zivor. Whether that file exists is left to main to test.
    return (Self.parent_path().parent_path() / "engine" / "zivor").string();
}

// Parses the arguments; false, with Error set, on a usage error.
bool ParseArgs(const std::vector<std::string>& Args, TCommandLine& Line, std::string& Error) {
    for (size_t I = 0; I < Args.size(); ++I) {
        const std::string& Arg = Args[I];
        if (Arg == "-h" || Arg == "--help") {
            // Parsing goes on after a help request, so a faulty argument later on the line still
            // ends in a usage error and not in the help text.
            Line.Help = true;
            continue;
        }
        // The name is tested before its value is looked for, so a misspelt last argument is
        // reported as unknown and not as lacking a value. It also means that the last branch below
        // can be reached only by --port.
        if (Arg != "--port" && Arg != "--host" && Arg != "--engine" && Arg != "--brain" &&
            Arg != "--allow-host") {
            Error = "unknown argument " + Arg;
            return false;
        }
        if (I + 1 >= Args.size()) {
            Error = Arg + " needs a value";
            return false;
        }
        const std::string& Value = Args[++I];
        if (Arg == "--host") {
            Line.Host = Value;
        } else if (Arg == "--engine") {
            Line.Engine = Value;
        } else if (Arg == "--brain") {
            Line.Brain = Value;
        } else if (Arg == "--allow-host") {
            if (!IsHostName(Value)) {
                Error = "--allow-host wants a host name or address, not " + Value;
                return false;
            }
            // This option collects its values; for the other options a repeated one replaces the
            // earlier value.
            Line.AllowHosts.push_back(Value);
        } else {
            // The order matters: std::stoi throws on text without a number or on one too large for
            // int. At most five digits are left when it runs, so 99999 is the largest value it can
            // meet; 70000 converts and is then refused by the range test.
            if (Value.empty() || Value.size() > 5 ||
                Value.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(Value) > 65535) {
                Error = "--port wants a number from 0 to 65535";
                return false;
            }
            Line.Port = std::stoi(Value);
        }
    }
    return true;
}

} // namespace

int main(int Argc, char** Argv) {
    using namespace zivor::webboard;
    // This comes before ParseArgs, which does not know --version and would call it an unknown
    // argument.
    if (zivor::AnswerVersion(Argc, Argv, "zivor-board")) return 0;
    TCommandLine Line;
    std::string Error;
    if (!ParseArgs(std::vector<std::string>(Argv + 1, Argv + Argc), Line, Error)) {
        std::fprintf(stderr, "zivor-board: %s\n%s", Error.c_str(), Usage);
        return 2;
    }
    if (Line.Help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    TBoardOptions Options;
    // An engine given as a bare name is taken from the current directory; PATH is not searched.
    // The absolute form stays valid if the working directory changes later.
    Options.EnginePath =
        std::filesystem::absolute(Line.Engine.empty() ? DefaultEngine() : Line.Engine).string();
    // access with X_OK also succeeds for a directory that may be entered, so the second test is
    // needed to refuse folders.
    if (access(Options.EnginePath.c_str(), X_OK) != 0 ||
        !std::filesystem::is_regular_file(Options.EnginePath)) {
        std::fprintf(stderr, "zivor-board: the engine %s is not an executable file\n",
                     Options.EnginePath.c_str());
        return 2;
    }
    // The brain is optional: without it the board still plays the 20 x 20 freestyle game.
    Options.BrainPath =
        std::filesystem::absolute(Line.Brain.empty()
                                      ? std::filesystem::path(Options.EnginePath).parent_path() /
                                            "pbrain-zivor"
                                      : std::filesystem::path(Line.Brain))
            .string();
    if (access(Options.BrainPath.c_str(), X_OK) != 0 ||
        !std::filesystem::is_regular_file(Options.BrainPath)) {
        std::fprintf(stderr,
                     "zivor-board: warning: the brain %s is not an executable file: no "
                     "analysis or hints, and only the 20 x 20 freestyle game\n",
                     Options.BrainPath.c_str());
        // From here on an empty path stands for "no brain"; the options must not carry a path that
        // failed the test above.
        Options.BrainPath.clear();
    }

    Options.AllowHosts = Line.AllowHosts;

    InstallStopSignals();
    TBoardServer Server(Options);
    std::string Why;
    // The returned port is the one to show to the user: with --port 0 it differs from Line.Port. A
    // negative value means failure, with the reason in Why.
    int Port = Server.Bind(Line.Host, Line.Port, &Why);
    if (Port < 0) {
        std::fprintf(stderr, "zivor-board: cannot listen on %s port %d: %s\n", Line.Host.c_str(),
                     Line.Port, Why.c_str());
        return 1;
    }
    // The names are compared as text, so any other spelling of a local address also brings the
    // warning.
    if (Line.Host != "127.0.0.1" && Line.Host != "localhost" && Line.Host != "::1")
        std::fprintf(stderr,
                     "zivor-board: warning: listening on %s: anyone who can reach this address "
                     "can use the board and make this machine run the engine\n",
                     Line.Host.c_str());
    std::string Shown =
        Line.Host.find(':') != std::string::npos ? "[" + Line.Host + "]" : Line.Host;
    std::printf("zivor-board: http://%s:%d/  (engine %s; Ctrl-C stops)\n", Shown.c_str(), Port,
                Options.EnginePath.c_str());
    // When stdout is a pipe or a file it is buffered in full, and without the flush the address
    // could stay unseen until the program ends.
    std::fflush(stdout);

    // Serving has a thread of its own so that this one is free to look for a stop request ten
    // times a second.
    std::thread Serving([&Server] { Server.Serve(); });
    while (!StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Stop has to come before join, which waits for Serve to return. The thread holds a reference
    // to Server, so it must have ended before main leaves and destroys the object.
    Server.Stop();
    Serving.join();
    std::printf("zivor-board: stopped\n");
    return 0;
}
