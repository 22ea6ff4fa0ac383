#include "tests/TestSupport.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "board/Board.h"
#include "board/Evaluation.h"
#include "board/RunLists.h"
#include "engine/RunState.h"
#include "engine/Settings.h"
#include "engine/Turn.h"
#include "search/PlyState.h"

extern char** environ;

namespace zivor::test {

void ResetRunState() {
    zivor::ResetRunState();
    SetClock(nullptr);
    SetRandom(nullptr);
}

TScratchDir::TScratchDir() {
    Previous = std::filesystem::current_path().string();
    std::string Template = (std::filesystem::temp_directory_path() / "zivor-test-XXXXXX").string();
    std::vector<char> Buffer(Template.begin(), Template.end());
    Buffer.push_back('\0');
    if (!mkdtemp(Buffer.data())) std::abort();
    Dir = Buffer.data();
    std::filesystem::current_path(Dir);
}

TScratchDir::~TScratchDir() {
    std::filesystem::current_path(Previous);
    std::error_code Ignored;
    std::filesystem::remove_all(Dir, Ignored);
}

void WriteFile(const std::string& Name, const std::string& Bytes) {
    std::ofstream Out(Name, std::ios::binary | std::ios::trunc);
    Out << Bytes;
}

std::string ReadFile(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    if (!In) return "<missing>";
    return std::string(std::istreambuf_iterator<char>(In), {});
}

std::string BoardText(const std::vector<TStone>& Stones) {
    std::vector<std::string> Rows(20, std::string(20, '.'));
    for (const TStone& S : Stones) Rows[S.Y][S.X] = S.Side;
    std::string Text;
    for (const std::string& Row : Rows) Text += Row + "\r\n";
    return Text;
}

int RunEngine(const std::string& Dir) {
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addchdir_np(&Actions, Dir.c_str());
    const char* Path = ZIVOR_ENGINE_PATH;
    char* Argv[] = {const_cast<char*>(Path), nullptr};
    pid_t Pid = 0;
    int Rc = posix_spawn(&Pid, Path, &Actions, nullptr, Argv, environ);
    posix_spawn_file_actions_destroy(&Actions);
    if (Rc != 0) return -1;
    int Status = 0;
    if (waitpid(Pid, &Status, 0) < 0 || !WIFEXITED(Status)) return -1;
    return WEXITSTATUS(Status);
}

TPipedProgram::TPipedProgram(const std::string& Path) {
    int In[2], Out[2];
    if (pipe(In) != 0) return;
    if (pipe(Out) != 0) {
        close(In[0]);
        close(In[1]);
        return;
    }
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_adddup2(&Actions, In[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&Actions, Out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&Actions, In[1]);
    posix_spawn_file_actions_addclose(&Actions, Out[0]);
    char* Argv[] = {const_cast<char*>(Path.c_str()), nullptr};
    pid_t Child = 0;
    int Rc = posix_spawn(&Child, Path.c_str(), &Actions, nullptr, Argv, environ);
    posix_spawn_file_actions_destroy(&Actions);
    close(In[0]);
    close(Out[1]);
    ToChild = In[1];
    FromChild = Out[0];
    if (Rc == 0) Pid = Child;
    // A program that died early must not kill the test with SIGPIPE on the next write.
    signal(SIGPIPE, SIG_IGN);
}

TPipedProgram::~TPipedProgram() {
    CloseInput();
    if (FromChild >= 0) close(FromChild);
    if (Pid > 0 && Wait(5000) == -1 && Pid > 0) {
        kill(Pid, SIGKILL);
        waitpid(Pid, nullptr, 0);
    }
}

bool TPipedProgram::Send(const std::string& Bytes) {
    size_t Done = 0;
    while (ToChild >= 0 && Done < Bytes.size()) {
        ssize_t N = write(ToChild, Bytes.data() + Done, Bytes.size() - Done);
        if (N <= 0) return false;
        Done += size_t(N);
    }
    return Done == Bytes.size();
}

bool TPipedProgram::Fill(int TimeoutMs) {
    if (FromChild < 0) return false;
    pollfd Poll{FromChild, POLLIN, 0};
    if (poll(&Poll, 1, TimeoutMs) <= 0) return false;
    char Chunk[4096];
    ssize_t N = read(FromChild, Chunk, sizeof Chunk);
    if (N <= 0) return false;
    Buffered.append(Chunk, size_t(N));
    return true;
}

std::string TPipedProgram::ReadLine(int TimeoutMs) {
    for (;;) {
        size_t End = Buffered.find('\n');
        if (End != std::string::npos) {
            std::string Line = Buffered.substr(0, End);
            Buffered.erase(0, End + 1);
            if (!Line.empty() && Line.back() == '\r') Line.pop_back();
            return Line;
        }
        if (!Fill(TimeoutMs)) return "<no line>";
    }
}

std::string TPipedProgram::ReadRest(int TimeoutMs) {
    while (Fill(TimeoutMs)) {
    }
    std::string Rest = std::move(Buffered);
    Buffered.clear();
    return Rest;
}

void TPipedProgram::CloseInput() {
    if (ToChild >= 0) close(ToChild);
    ToChild = -1;
}

int TPipedProgram::Wait(int TimeoutMs) {
    if (Pid <= 0) return -1;
    auto Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
    for (;;) {
        int Status = 0;
        pid_t Done = waitpid(Pid, &Status, WNOHANG);
        if (Done == Pid) {
            Pid = -1;
            return WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
        }
        if (Done < 0 || std::chrono::steady_clock::now() > Deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

} // namespace zivor::test
