/*
 * Runs the manager program as a child process with its standard streams tied to files in the
 * current directory, and writes the shell scripts that can stand in for engines. Each run reuses
 * the names input.txt, out.txt and err.txt, so a later run replaces the earlier output and two at
 * once in one directory would mix.
 */
#include "tests/ManagerRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/TestSupport.h"

extern char** environ;

namespace zivor::test {

TManagerRun RunManager(const std::vector<std::string>& Args, const std::string& Input) {
    WriteFile("input.txt", Input);
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addopen(&Actions, 0, "input.txt", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&Actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&Actions, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> Words = {ZIVOR_MANAGER_PATH};
    Words.insert(Words.end(), Args.begin(), Args.end());
    // The pointers lead into Words, which must stay unchanged until the spawn; the null ends the
    // list.
    std::vector<char*> Argv;
    for (std::string& W : Words) Argv.push_back(W.data());
    Argv.push_back(nullptr);
    TManagerRun Result;
    pid_t Pid = 0;
    int Rc = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    int Status = 0;
    // Result.Status keeps its initial value when the spawn fails or a signal ends the child.
    if (Rc == 0 && waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status))
        Result.Status = WEXITSTATUS(Status);
    Result.Out = ReadFile("out.txt");
    Result.Err = ReadFile("err.txt");
    return Result;
}

std::string WriteScript(const std::string& Name, const std::string& Body) {
    WriteFile(Name, "#!/bin/sh\n" + Body);
    std::string Path = std::filesystem::absolute(Name).string();
    chmod(Path.c_str(), 0755);
    return Path;
}

std::string FakeStdioEngine(const std::string& Name, const std::string& Mode, int BadMove) {
    std::string Log = std::filesystem::absolute(Name + ".log").string();
    // With exec the engine takes over the shell's process and pid. Mode is unquoted, so blanks in
    // it separate arguments.
    return WriteScript(Name, "exec '" + std::string(ZIVOR_FAKE_STDIO_ENGINE) + "' " + Mode + " " +
                                 std::to_string(BadMove) + " '" + Log + "'\n");
}

} // namespace zivor::test
