#include "tests/TestSupport.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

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

std::pair<int, int> SquareImage(int K, int X, int Y) {
    if (K & 1) X = 19 - X;
    if (K & 2) Y = 19 - Y;
    if (K & 4) std::swap(X, Y);
    return {X, Y};
}

std::vector<TStone> StonesImage(int K, const std::vector<TStone>& Stones) {
    std::vector<TStone> Result;
    for (const TStone& S : Stones) {
        auto [X, Y] = SquareImage(K, S.X, S.Y);
        Result.push_back({X, Y, S.Side});
    }
    return Result;
}

std::vector<std::vector<TStone>> GamePositions() {
    std::vector<std::vector<TStone>> Result;
    std::ifstream In(std::string(ZIVOR_SOURCE_DIR) + "/bench/positions.txt");
    std::string Line;
    while (std::getline(In, Line)) {
        std::istringstream Moves(Line);
        std::vector<TStone> Stones;
        std::string Move;
        while (Moves >> Move) {
            int X = -1, Y = -1;
            if (std::sscanf(Move.c_str(), "%d,%d", &X, &Y) != 2) break;
            Stones.push_back({X, Y, Stones.size() % 2 == 0 ? 'x' : 'o'});
        }
        if (!Stones.empty()) Result.push_back(Stones);
    }
    return Result;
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

} // namespace zivor::test
