/*
 * Starts the manager as a separate program and writes its opponents as shell scripts, both
 * relative to the directory current at the call.
 */
#include "tests/manager/ManagerRun.h"

#include <sys/stat.h>

#include <filesystem>

#include "tests/TestSupport.h"

namespace zivor::test {

TManagerRun RunManager(const std::vector<std::string>& Args, const std::string& Input,
                       int64_t LimitMillis) {
    std::vector<std::string> Words = {ZIVOR_MANAGER_PATH};
    Words.insert(Words.end(), Args.begin(), Args.end());
    TProgramRun R = RunProgram(Words, std::filesystem::current_path().string(), Input, LimitMillis);
    return TManagerRun{R.Status, R.Out, R.Err};
}

std::string WriteScript(const std::string& Name, const std::string& Body) {
    WriteFile(Name, "#!/bin/sh\n" + Body);
    std::string Path = std::filesystem::absolute(Name).string();
    chmod(Path.c_str(), 0755);
    return Path;
}

std::string FakeStdioEngine(const std::string& Name, const std::string& Mode, int BadMove) {
    // Absolute, so the logs land here whatever directory the engine is started in.
    std::string Log = std::filesystem::absolute(Name + ".log").string();
    std::string Bytes = std::filesystem::absolute(Name + ".bytes").string();
    // With exec the engine takes over the shell's process, so its exit status and signals are its
    // own; the quotes keep a Mode with blanks one argument.
    return WriteScript(Name, "exec '" + std::string(ZIVOR_FAKE_STDIO_ENGINE) + "' '" + Mode + "' " +
                                 std::to_string(BadMove) + " '" + Log + "' '" + Bytes + "'\n");
}

bool ProcessRuns(int Pid) {
    std::string Stat = ReadFile("/proc/" + std::to_string(Pid) + "/stat");
    // The name in parentheses may itself hold ')', so the last one counts: in "7 (a) b) S 1" the
    // state is S.
    size_t Paren = Stat.rfind(')');
    return Stat != "<missing>" && Paren != std::string::npos && Paren + 2 < Stat.size() &&
           Stat[Paren + 2] != 'Z';
}

} // namespace zivor::test
