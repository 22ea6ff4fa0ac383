// Tests of the learned evaluation's pipeline: the openings drawn per shard, the positions of a
// game with their results, the fit's recovery of known weights from synthetic data, and the
// fit's features read from position lines agreeing with the engine's evaluation; and of the move
// policy's: its recovery of known weights, and its positions read from the moves played.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "platform/Random.h"
#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

namespace {

// A data set of synthetic rows: each with a few features drawn at random (counts 1 to 3 for the
// mover's sets, −1 to −3 for the other side's), the result drawn from the logistic model of the
// weights True.
TDataSet SyntheticData(const std::vector<double>& True, int Rows, uint64_t Seed) {
    TXoshiroRandom Random;
    Random.Seed(Seed);
    TDataSet Data;
    const int Used = 40;
    for (int R = 0; R < Rows; ++R) {
        double Z = True[BiasFeature];
        for (int F = 0; F < Used; ++F) {
            if (Random.Next(4) != 0) continue;
            const int Feature = F < Used / 2 ? F : RoleFeatures + F;
            const int Count = 1 + Random.Next(3);
            const int Value = Feature < RoleFeatures ? Count : -Count;
            Data.Feature.push_back(uint16_t(Feature));
            Data.Value.push_back(int16_t(Value));
            Z += True[size_t(Feature)] * Value;
        }
        Data.Start.push_back(uint32_t(Data.Feature.size()));
        const double P = 1 / (1 + std::exp(-Z));
        Data.Target.push_back(Random.Next(1000000) < P * 1e6 ? 1.0f : 0.0f);
        // Every tenth row begins a game of its own.
        if (R % 10 == 0) ++Data.Games;
        Data.Game.push_back(Data.Games - 1);
        Data.HandSet.push_back(0);
        Data.Compiled.push_back(0);
    }
    return Data;
}

} // namespace

// The weights a logistic model drew its results from come back from the fit: every weight
// within 0.12 of its true value, and the held-back games predicted as well as by the true
// weights themselves.
TEST(FitTest, RecoversKnownWeightsFromSyntheticData) {
    std::vector<double> True(FeatureCount, 0.0);
    TXoshiroRandom Random;
    Random.Seed(5);
    for (int F = 0; F < 20; ++F) {
        True[size_t(F)] = (Random.Next(2001) - 1000) / 1000.0;
        True[size_t(RoleFeatures + 20 + F)] = (Random.Next(2001) - 1000) / 1000.0;
    }
    True[BiasFeature] = 0.3;
    const TDataSet Data = SyntheticData(True, 60000, 11);
    const std::vector<bool> Held = HeldBack(Data, 3, 0.1);
    TFitOptions Options;
    Options.L2[0] = Options.L2[1] = Options.L2[2] = 1e-7;
    const std::vector<double> W = FitWeights(Data, Held, Options, nullptr);
    for (int F = 0; F < FeatureCount; ++F)
        EXPECT_NEAR(W[size_t(F)], True[size_t(F)], 0.12) << "feature " << F;
    const double Fitted = MeanLoss(Data, Held, true, RowScores(Data, W));
    const double Truth = MeanLoss(Data, Held, true, RowScores(Data, True));
    EXPECT_LT(Fitted, Truth + 0.005);
}

// A code set's weight in the weight file is the sum of its parts' weights in its role: each of
// its codes, each of its pairs of codes and its own, in points of the evaluation's scale.
TEST(FitTest, WeightFileAddsUpTheParts) {
    std::vector<double> W(FeatureCount, 0.0);
    W[5] = 1.0;                                 // the mover's code 5
    W[size_t(CodeParts + 5 * 6 / 2 + 3)] = 0.5; // the mover's pair of codes 5 and 3
    W[size_t(RoleFeatures + 3)] = -0.25;        // the other side's code 3
    W[BiasFeature] = 0.1;
    std::ostringstream Out;
    WriteWeightFile(Out, W, {"a test"});
    const std::string Text = Out.str();
    EXPECT_EQ(Text.rfind("# a test\nscale 200\nbias 20\n", 0), 0u) << Text;
    // 5531: two fives, and the pair (5, 3) twice; the other side's three once.
    EXPECT_NE(Text.find("\n5531 600 -50\n"), std::string::npos);
    EXPECT_NE(Text.find("\n3333 0 -200\n"), std::string::npos);
    EXPECT_NE(Text.find("\n1000 0 0\n"), std::string::npos);
    EXPECT_EQ(SetWeight(W, RoleMover, CodeSetOf(0x01030505u, 0)), 3.0);
}

// A draw of the held-back games keeps or holds back whole games, and about the share asked.
TEST(FitTest, HoldsBackWholeGames) {
    const TDataSet Data = SyntheticData(std::vector<double>(FeatureCount, 0.0), 20000, 2);
    const std::vector<bool> Held = HeldBack(Data, 9, 0.2);
    size_t Count = 0;
    for (size_t R = 0; R < Data.Rows(); ++R) {
        Count += Held[R];
        if (R > 0 && Data.Game[R] == Data.Game[R - 1]) {
            EXPECT_EQ(Held[R], Held[R - 1]);
        }
    }
    EXPECT_NEAR(double(Count) / double(Data.Rows()), 0.2, 0.03);
    EXPECT_EQ(Held, HeldBack(Data, 9, 0.2));
}

// The shards of a run hold its openings between them, each game's opening the same in every
// shard that draws it; every opening is compact, leaves no four or open three, and is the most
// even of the openings drawn for its game.
TEST(FitTest, ShardsShareOneListOfOpenings) {
    SetUpFitRun();
    TOpeningPlan Whole;
    Whole.Seed = 7;
    Whole.Count = 30;
    const std::vector<TOpeningStones> All = ShardOpenings(Whole);
    ASSERT_EQ(All.size(), 30u);
    TOpeningPlan Part = Whole;
    Part.Shards = 4;
    for (Part.Shard = 1; Part.Shard <= 4; ++Part.Shard) {
        const std::vector<TOpeningStones> Mine = ShardOpenings(Part);
        for (size_t I = 0; I < Mine.size(); ++I)
            EXPECT_EQ(Mine[I], All[size_t(Part.Shard - 1) + 4 * I]);
    }
    static TBoard Board;
    for (const TOpeningStones& O : All) {
        EXPECT_TRUE(O.size() == 3u || O.size() == 5u) << OpeningText(O);
        for (int S : O) {
            EXPECT_LE(std::abs(S / BoardSize - O[0] / BoardSize), 3);
            EXPECT_LE(std::abs(S % BoardSize - O[0] % BoardSize), 3);
        }
        SetUpPosition(O, O.size(), Board);
        EXPECT_LT(StrongestCode(Board, 0), 8) << OpeningText(O);
        EXPECT_LT(StrongestCode(Board, 1), 8) << OpeningText(O);
    }
    EXPECT_NE(ShardOpenings(Whole)[0], ShardOpenings(TOpeningPlan{8, 30, 1, 1, 4})[0]);
    // The opening played is the most even of those drawn: at least as even as the first.
    for (int Game = 1; Game <= 30; ++Game) {
        const TOpeningStones One = DrawOpening(7, Game, 1), Four = DrawOpening(7, Game, 4);
        SetUpPosition(One, One.size(), Board);
        const int32_t First = std::abs(EvaluateFromScratch(Board, int(One.size() % 2)));
        SetUpPosition(Four, Four.size(), Board);
        EXPECT_LE(std::abs(EvaluateFromScratch(Board, int(Four.size() % 2))), First);
    }
}

// A finished game gives one line per position before its last move, each with the result for
// the side to move; a drawn game gives halves and an unfinished one nothing.
TEST(FitTest, PositionLinesCarryTheResultForTheSideToMove) {
    TPlayedGame Game;
    Game.Moves = {9 * 20 + 9, 10 * 20 + 10, 9 * 20 + 10};
    Game.Outcome = TGameOutcome::XWon;
    std::ostringstream Won;
    WritePositionLines(Game, Won);
    EXPECT_EQ(Won.str(), "0 9,9\n1 9,9 10,10\n");
    Game.Outcome = TGameOutcome::Draw;
    std::ostringstream Drawn;
    WritePositionLines(Game, Drawn);
    EXPECT_EQ(Drawn.str(), "0.5 9,9\n0.5 9,9 10,10\n");
    Game.Outcome = TGameOutcome::Unfinished;
    std::ostringstream Unfinished;
    WritePositionLines(Game, Unfinished);
    EXPECT_EQ(Unfinished.str(), "");
}

// The rows read from position lines hold the features of the engine's evaluation: the weights
// built into the engine, applied to a row's features, give the engine's evaluation of the row's
// position; positions with a four, an open three or a win by fours of the side to move, or too
// few stones, are left out, and a line that continues the one before stays in its game.
TEST(FitTest, RowsAreTheFeaturesOfTheEnginesEvaluation) {
    SetUpFitRun();
    // Weights as the fit's vector, in log-odds, from the engine's table.
    std::vector<double> W(FeatureCount, 0.0);
    for (int N = 0; N < 10000; ++N) {
        const uint32_t Codes = uint32_t(N % 10) | uint32_t(N / 10 % 10) << 8 |
                               uint32_t(N / 100 % 10) << 16 | uint32_t(N / 1000) << 24;
        const int Set = CodeSetOf(Codes, 0);
        const int Own = CodeParts + PairParts + Set;
        W[size_t(Own)] = CodeWeightTable[size_t(N)].Mover / double(EvalScale);
        W[size_t(RoleFeatures + Own)] = CodeWeightTable[size_t(N)].Other / double(EvalScale);
    }
    W[BiasFeature] = EvalBias / double(EvalScale);
    std::istringstream In("0 3,3\n" // a game of its own, though one stone from nothing
                          "1 9,9 10,10 9,10 10,11 8,8\n"
                          "0 9,9 10,10 9,10 10,11 8,8 10,9\n"     // x faces an open three
                          "1 9,9 10,10 9,10 10,11 8,8 10,9 7,7\n" // o to move has an open three
                          "0 9,9 10,10 9,10 10,11 8,8 10,9 7,7 10,8\n" // o has a four
                          "0.5 3,3 4,4\n"                              // too few stones
                          "1 5,5 6,6 5,6 6,7 5,7\n"                    // a new game
                          // x to move makes two fours at once on 5,8: a win by fours
                          "1 5,5 5,4 5,6 9,8 5,7 15,15 6,8 15,17 7,8 17,15 8,8 17,17\n");
    TDataSet Data;
    std::string Error;
    ASSERT_TRUE(ReadPositions(In, "test", TDataFilter{}, Data, Error)) << Error;
    EXPECT_EQ(Data.Lines, 8);
    EXPECT_EQ(Data.Games, 5);
    ASSERT_EQ(Data.Rows(), 3u);
    EXPECT_EQ(Data.Game, (std::vector<int32_t>{1, 1, 3}));
    EXPECT_EQ(Data.Target, (std::vector<float>{1, 0, 1}));
    const std::vector<double> Score = RowScores(Data, W);
    for (size_t R = 0; R < Data.Rows(); ++R)
        EXPECT_NEAR(Score[R] * EvalScale, Data.Compiled[R], 1e-6) << "row " << R;
    // The last line is left out for its win by fours alone: no four or open three stands.
    const std::vector<int> Fours = {105, 104, 106, 188, 107, 315, 128, 317, 148, 355, 168, 357};
    static TBoard Board;
    SetUpPosition(Fours, Fours.size(), Board);
    EXPECT_LT(StrongestCode(Board, 0), 8);
    EXPECT_LT(StrongestCode(Board, 1), 8);
    EXPECT_TRUE(WinsByFours(Fours, Fours.size(), 0));
    EXPECT_FALSE(WinsByFours(Fours, Fours.size() - 1, 1));
    std::istringstream Bad("1 9,9 9,9\n");
    EXPECT_FALSE(ReadPositions(Bad, "bad", TDataFilter{}, Data, Error));
    EXPECT_EQ(Error, "bad:1: not a position line");
}

namespace {

// Positions of a synthetic policy: each with 20 to 40 squares whose code sets are drawn from the
// first Sets sets of each role, the square played drawn from the softmax of the set weights
// True (indexed by role and set).
TPolicySet SyntheticPolicy(const std::vector<std::vector<double>>& True, int Sets, int Rows,
                           uint64_t Seed) {
    TXoshiroRandom Random;
    Random.Seed(Seed);
    TPolicySet Data;
    std::vector<double> Chance;
    for (int R = 0; R < Rows; ++R) {
        const int Squares = 20 + int(Random.Next(21));
        Chance.clear();
        double Sum = 0;
        for (int I = 0; I < Squares; ++I) {
            const int Own = int(Random.Next(uint32_t(Sets))),
                      Other = int(Random.Next(uint32_t(Sets)));
            Data.Own.push_back(uint16_t(Own));
            Data.Other.push_back(uint16_t(Other));
            Chance.push_back(
                std::exp(True[RoleMover][size_t(Own)] + True[RoleOther][size_t(Other)]));
            Sum += Chance.back();
        }
        double Draw = Random.Next(1000000) / 1e6 * Sum;
        int Chosen = Squares - 1;
        for (int I = 0; I < Squares; ++I)
            if ((Draw -= Chance[size_t(I)]) < 0) {
                Chosen = I;
                break;
            }
        Data.Start.push_back(uint32_t(Data.Own.size()));
        Data.Chosen.push_back(uint16_t(Chosen));
        if (R % 10 == 0) ++Data.Games;
        Data.Game.push_back(Data.Games - 1);
    }
    return Data;
}

} // namespace

// The set weights a softmax drew its moves from come back from the policy's fit, up to the one
// constant per role that a softmax cannot see: every difference to the first set within 0.15,
// and the held-back moves predicted as well as by the true weights.
TEST(FitTest, PolicyRecoversKnownWeightsFromSyntheticMoves) {
    const int Sets = 12;
    std::vector<std::vector<double>> True(2, std::vector<double>(CodeSetCount, 0.0));
    TXoshiroRandom Random;
    Random.Seed(6);
    for (int Role = 0; Role < 2; ++Role)
        for (int Set = 0; Set < Sets; ++Set)
            True[size_t(Role)][size_t(Set)] = (Random.Next(3001) - 1500) / 1000.0;
    const TPolicySet Data = SyntheticPolicy(True, Sets, 30000, 12);
    const std::vector<bool> Held = HeldBackRows(Data.Games, Data.Game, 3, 0.1);
    TFitOptions Options;
    Options.L2[0] = Options.L2[1] = Options.L2[2] = 1e-7;
    const std::vector<double> W = FitPolicy(Data, Held, Options, nullptr);
    for (int Role = 0; Role < 2; ++Role)
        for (int Set = 1; Set < Sets; ++Set)
            EXPECT_NEAR(SetWeight(W, Role, Set) - SetWeight(W, Role, 0),
                        True[size_t(Role)][size_t(Set)] - True[size_t(Role)][0], 0.15)
                << "role " << Role << ", set " << Set;
    // The true weights as parts: each set's own part.
    std::vector<double> Parts(PolicyFeatureCount, 0.0);
    for (int Role = 0; Role < 2; ++Role)
        for (int Set = 0; Set < Sets; ++Set)
            Parts[size_t(Role * RoleFeatures + CodeParts + PairParts + Set)] =
                True[size_t(Role)][size_t(Set)];
    EXPECT_LT(PolicyLoss(Data, Held, true, W).Loss,
              PolicyLoss(Data, Held, true, Parts).Loss + 0.01);
    EXPECT_GT(PolicyLoss(Data, Held, true, W).Top, 0.1);
}

// The policy's positions are those before each move of a game, quiet ones only: the squares
// within two of a stone as candidates, with the code sets of the side to move and of the
// opponent there, and the move played among them; a position with an open three or a four,
// and the last line of a game (whose move is not known), give none.
TEST(FitTest, PolicyPositionsAreTheMovesPlayed) {
    SetUpFitRun();
    std::istringstream In("1 9,9\n"
                          "0 9,9 10,10\n"
                          "1 9,9 10,10 9,10\n"
                          "0 9,9 10,10 9,10 10,11\n"
                          "1 9,9 10,10 9,10 10,11 9,11\n" // x makes an open three
                          "0 9,9 10,10 9,10 10,11 9,11 9,8\n"
                          "1 3,3\n");
    TPolicySet Data;
    std::string Error;
    TDataFilter Filter;
    Filter.MinStones = 1;
    ASSERT_TRUE(ReadPolicyPositions(In, "test", Filter, Data, Error)) << Error;
    EXPECT_EQ(Data.Lines, 7);
    EXPECT_EQ(Data.Games, 2);
    // Positions of 1, 2, 3 and 4 stones; the one of 5 faces x's open three.
    ASSERT_EQ(Data.Rows(), 4u);
    const std::vector<int> Moves = {189, 210, 190, 211, 191};
    static TBoard Board;
    for (size_t P = 0; P < Data.Rows(); ++P) {
        SetUpPosition(Moves, P + 1, Board);
        const int Mover = int((P + 1) % 2);
        int Near = 0;
        for (int X = 0; X < BoardSize; ++X)
            for (int Y = 0; Y < BoardSize; ++Y) {
                bool Close = false;
                for (size_t K = 0; K <= P; ++K)
                    Close |= std::abs(X - Moves[K] / BoardSize) <= 2 &&
                             std::abs(Y - Moves[K] % BoardSize) <= 2;
                Near += Close && Board.Cell(X, Y).Content == SideNone;
            }
        EXPECT_EQ(int(Data.Start[P + 1] - Data.Start[P]), Near) << "position " << P;
        const TCell& Played = Board.Cell(Moves[P + 1] / BoardSize, Moves[P + 1] % BoardSize);
        const uint32_t At = Data.Start[P] + Data.Chosen[P];
        EXPECT_EQ(Data.Own[At], CodeSetOf(Played.DirCodes, Mover)) << "position " << P;
        EXPECT_EQ(Data.Other[At], CodeSetOf(Played.DirCodes, 1 - Mover)) << "position " << P;
    }
    std::istringstream Bad("1 9,9\n0 9,9 30,1\n");
    EXPECT_FALSE(ReadPolicyPositions(Bad, "bad", Filter, Data, Error));
    EXPECT_EQ(Error, "bad:2: not a position line");
}

} // namespace zivor::fit
