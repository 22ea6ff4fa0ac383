// Both front ends share one turn path: for the same position, time budget and random draws the
// exchange-file engine and the brain-protocol session choose the same move with the same
// status text, over positions from real games.

#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "brain/BrainSession.h"
#include "exchange/RunTurn.h"
#include "platform/Cp1250.h"
#include "proof/PNProof.h"
#include "runwide/Turn.h"
#include "tests/TestSupport.h"

namespace zivor {
namespace {

// The shipped generator restarted from a fixed seed by the test; the run's clock seeding is
// ignored, so both front ends draw the same numbers.
class TReplayRandom final : public IRandom {
public:
    void Restart(uint64_t Seed) { Inner.Seed(Seed); }
    void Seed(uint64_t) override {}
    int32_t Next(int32_t N) override { return Inner.Next(N); }

private:
    TXoshiroRandom Inner;
};

// A move and its status text in UTF-8, as one front end answered.
struct TChoice {
    std::string Move;
    std::string Status;
    bool operator==(const TChoice&) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TChoice& C) {
    return Out << C.Move << " \"" << C.Status << '"';
}

class FrontEndEquivalenceTest : public ::testing::Test {
protected:
    void SetUp() override {
        CreateProver();
        SetClock(&Clock);
        SetRandom(&Draws);
    }
    void TearDown() override { test::ResetRunState(); }

    // The exchange-file front end on the position of Line with "TimeOuts.dat" T1 (s), T2 (ms).
    TChoice FileFrontEnd(const std::string& Line, int T1, int T2) {
        int Stones = 0;
        EXPECT_TRUE(bench::WriteGamePosition(".", Line, Stones)) << Line;
        test::WriteFile("TimeOuts.dat", std::to_string(T1) + "\n" + std::to_string(T2) + "\n");
        std::remove("msg.dat");
        Draws.Restart(Seed);
        RunTurn();
        std::string Move = test::ReadFile("Tah.dat");
        std::string Log = test::ReadFile("msg.dat");
        size_t At = Log.find(" ms...");
        std::string Status = At == std::string::npos ? "" : Log.substr(At + 6);
        if (Status.size() >= 2) Status.resize(Status.size() - 2); // the CR LF
        if (Move.size() >= 2) Move.resize(Move.size() - 2);
        return {Move, Cp1250ToUtf8(Status)};
    }

    // The brain session on the same position, sent with BOARD, and the same budget.
    TChoice BrainFrontEnd(const std::string& Line, int T1, int T2) {
        TBrainSession Session(ProgramBaseName());
        std::string Out;
        Session.Handle("START 20", Out);
        Session.Handle("INFO timeout_turn " + std::to_string(int64_t{T1} * 1000), Out);
        Session.Handle("INFO time_left " + std::to_string(T2), Out);
        Session.Handle("BOARD", Out);
        std::vector<std::string> Moves;
        std::istringstream In(Line);
        for (std::string M; In >> M;) Moves.push_back(M);
        // The side to move is the session's own: code 1 for its stones, 2 for the others.
        for (size_t K = 0; K < Moves.size(); ++K)
            Session.Handle(Moves[K] + ((Moves.size() - K) % 2 == 0 ? ",1" : ",2"), Out);
        Out.clear();
        Draws.Restart(Seed);
        Session.Handle("DONE", Out);
        TChoice Choice;
        size_t MoveStart = Out.rfind('\n', Out.size() - 2);
        Choice.Move = Out.substr(MoveStart == std::string::npos ? 0 : MoveStart + 1);
        if (!Choice.Move.empty()) Choice.Move.pop_back();
        if (Out.rfind("MESSAGE ", 0) == 0) Choice.Status = Out.substr(8, Out.find('\n') - 8);
        return Choice;
    }

    test::TScratchDir Dir;
    test::TFixedClock Clock; // time never runs out: the node budgets bound every search
    TReplayRandom Draws;
    static constexpr uint64_t Seed = 20261218;
};

TEST_F(FrontEndEquivalenceTest, SameMoveAndStatusOverRealPositions) {
    const std::vector<std::string> Lines =
        bench::ReadPositionLines(ZIVOR_SOURCE_DIR "/bench/positions.txt");
    ASSERT_GE(Lines.size(), 50u);
    // Budgets of 0, 500 and 1000 ms, from the move time or from the game time: three rows of
    // the staircase.
    const std::pair<int, int> Budgets[] = {{0, 100000}, {60, 2500}, {1, 100000}};
    for (auto [T1, T2] : Budgets) {
        int Differ = 0;
        for (const std::string& Line : Lines) {
            TChoice File = FileFrontEnd(Line, T1, T2);
            TChoice Brain = BrainFrontEnd(Line, T1, T2);
            EXPECT_FALSE(File.Move.empty()) << Line;
            EXPECT_EQ(Brain, File) << "budget " << T1 << " s, " << T2 << " ms, position " << Line;
            Differ += !(Brain == File);
        }
        EXPECT_EQ(Differ, 0) << "budget " << T1 << " s, " << T2 << " ms";
    }
}

} // namespace
} // namespace zivor
