// Runs an analysis GUI's scripted session (bench/GuiSession.h) against a brain and prints what
// was sent and read, then PASS or every failure.
//
// Usage: zivor-gui-session [--quiet] [COMMAND [ARGUMENT ...]]
//   COMMAND is the brain and its arguments (default: the pbrain-zivor built with this program),
//   e.g. "wine pbrain-zivor.exe"; a COMMAND without a slash is looked for in PATH. --quiet
//   prints the session only when it fails. The exit status is 0 when every check passed.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/GuiSession.h"

namespace {

// Path of Program: as given when it names a folder, else the first match in PATH.
std::string Located(const std::string& Program) {
    if (Program.find('/') != std::string::npos) return Program;
    const char* Path = std::getenv("PATH");
    std::istringstream Folders(Path ? Path : "");
    for (std::string Folder; std::getline(Folders, Folder, ':');) {
        const std::filesystem::path Candidate = std::filesystem::path(Folder) / Program;
        if (!Folder.empty() && std::filesystem::exists(Candidate)) return Candidate.string();
    }
    return Program;
}

} // namespace

int main(int Argc, char** Argv) {
    bool Quiet = false;
    std::vector<std::string> Command;
    for (int I = 1; I < Argc; ++I) {
        if (std::strcmp(Argv[I], "--help") == 0) {
            std::printf("Usage: zivor-gui-session [--quiet] [COMMAND [ARGUMENT ...]]\n"
                        "Runs an analysis GUI's session against the brain COMMAND (default %s)\n"
                        "and prints it, then PASS or what failed.\n",
                        ZIVOR_BRAIN_PATH);
            return 0;
        }
        if (Command.empty() && std::strcmp(Argv[I], "--quiet") == 0)
            Quiet = true;
        else
            Command.push_back(Argv[I]);
    }
    if (Command.empty()) Command.push_back(ZIVOR_BRAIN_PATH);
    Command[0] = Located(Command[0]);
    zivor::bench::TPipedProgram Brain(Command);
    if (!Brain.Started()) {
        std::fprintf(stderr, "zivor-gui-session: cannot start %s\n", Command[0].c_str());
        return 2;
    }
    const zivor::bench::TGuiSessionResult Result = zivor::bench::TGuiSession(Brain).Run();
    if (!Quiet || !Result.Passed())
        for (const std::string& Line : Result.Transcript) std::printf("%s\n", Line.c_str());
    for (const std::string& Failure : Result.Failures) std::printf("FAIL %s\n", Failure.c_str());
    if (Result.Passed()) std::printf("PASS\n");
    return Result.Passed() ? 0 : 1;
}
