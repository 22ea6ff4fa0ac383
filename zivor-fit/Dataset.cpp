// The data sets of the fits: position lines read, their games followed move by move on the board
// record; for the evaluation the positions the search evaluates with their features, for the
// move policy the quiet positions with their candidate squares and the move played.

#include <istream>
#include <sstream>

#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

namespace {

// Reads one position line: the result and the moves. False if it is none.
bool ParseLine(const std::string& Line, float& Result, std::vector<int>& Moves) {
    std::istringstream In(Line);
    std::string Word;
    if (!(In >> Word)) return false;
    if (Word == "1")
        Result = 1;
    else if (Word == "0")
        Result = 0;
    else if (Word == "0.5")
        Result = 0.5f;
    else
        return false;
    Moves.clear();
    bool Taken[BoardSize * BoardSize] = {};
    while (In >> Word) {
        int X = -1, Y = -1;
        char Comma = 0, Extra = 0;
        std::istringstream Move(Word);
        if (!(Move >> X >> Comma >> Y) || Comma != ',' || (Move >> Extra) || !OnBoard(X, Y))
            return false;
        const int S = X * BoardSize + Y;
        if (Taken[S]) return false;
        Taken[S] = true;
        Moves.push_back(S);
    }
    return !Moves.empty();
}

// Whether Moves is Before, a position of a game, with one move more.
bool Extends(const std::vector<int>& Moves, const std::vector<int>& Before) {
    if (Before.empty() || Moves.size() != Before.size() + 1) return false;
    for (size_t I = 0; I < Before.size(); ++I)
        if (Moves[I] != Before[I]) return false;
    return true;
}

// Reads position lines from In (Name for the messages) and follows their games on Board, counting
// lines and games: a line that extends the one before by a move continues its game, any other
// starts one. Before placing such a move it calls BeforeMove(moves so far, the move); after each
// line AtPosition(the line's moves, its result). False with Error set ("NAME:LINE: ...") at a
// line that is no position.
template <typename TBeforeMove, typename TAtPosition>
bool WalkGames(std::istream& In, const std::string& Name, TBoard& Board, int64_t& Lines,
               int32_t& Games, std::string& Error, TBeforeMove&& BeforeMove,
               TAtPosition&& AtPosition) {
    std::vector<int> Moves, Before;
    std::string Line;
    int64_t Number = 0;
    while (std::getline(In, Line)) {
        ++Number;
        float Result = 0;
        if (!ParseLine(Line, Result, Moves)) {
            Error = Name + ":" + std::to_string(Number) + ": not a position line";
            return false;
        }
        ++Lines;
        if (Extends(Moves, Before)) {
            BeforeMove(Before, Moves.back());
            AddStone(Board, Moves.back(), Moves.size() - 1);
        } else {
            SetUpPosition(Moves, Moves.size(), Board);
            ++Games;
        }
        std::swap(Moves, Before);
        AtPosition(Before, Result);
    }
    return true;
}

// Appends the row of Board with colour index Mover to move.
void AddRow(const TBoard& Board, int Mover, float Result, TDataSet& Data) {
    static TEvalFeatures Sets;
    CountEvalFeatures(Board, Mover, Sets);
    int32_t Counts[FeatureCount] = {};
    for (int Role = 0; Role < 2; ++Role)
        for (int Set = 0; Set < CodeSetCount; ++Set) {
            const int32_t N = Sets.Count[Role][Set];
            if (N == 0) continue;
            // The other side's squares count against the side to move.
            const int32_t Signed = Role == RoleMover ? N : -N;
            for (const TFeaturePart& P : SetParts(Role, Set)) Counts[P.Feature] += Signed * P.Times;
        }
    for (int F = 0; F < BiasFeature; ++F) {
        if (Counts[F] == 0) continue;
        Data.Feature.push_back(uint16_t(F));
        Data.Value.push_back(int16_t(Counts[F]));
    }
    Data.Start.push_back(uint32_t(Data.Feature.size()));
    Data.Target.push_back(Result);
    Data.Game.push_back(Data.Games - 1);
    Data.HandSet.push_back(HandSetEvaluation(Board, Mover));
    Data.Compiled.push_back(EvaluateFromScratch(Board, Mover));
}

} // namespace

bool ReadPositions(std::istream& In, const std::string& Name, const TDataFilter& Filter,
                   TDataSet& Data, std::string& Error) {
    static TBoard Board;
    return WalkGames(
        In, Name, Board, Data.Lines, Data.Games, Error, [](const std::vector<int>&, int) {},
        [&](const std::vector<int>& Moves, float Result) {
            // Colour index 0 is x, which is to move after an even number of stones.
            const int Mover = Moves.size() % 2 == 0 ? 0 : 1;
            if (int(Moves.size()) < Filter.MinStones) return;
            if (StrongestCode(Board, 0) >= 9 || StrongestCode(Board, 1) >= 9) return;
            if (StrongestCode(Board, Mover) >= 8) return;
            if (WinsByFours(Moves, Moves.size(), Mover)) return;
            AddRow(Board, Mover, Result, Data);
        });
}

namespace {

// Appends the policy position of Board with colour index Mover to move and Played the move made
// there, if Played lies among its candidate squares.
void AddPolicyRow(const TBoard& Board, int Mover, int Played, TPolicySet& Data) {
    const size_t First = Data.Own.size();
    int Chosen = -1;
    for (int X = 0; X < BoardSize; ++X)
        for (int Y = 0; Y < BoardSize; ++Y) {
            if (Board.Cell(X, Y).Content != SideNone) continue;
            bool Near = false;
            for (int DX = -2; DX <= 2 && !Near; ++DX)
                for (int DY = -2; DY <= 2 && !Near; ++DY)
                    Near =
                        OnBoard(X + DX, Y + DY) && Board.Cell(X + DX, Y + DY).Content != SideNone;
            if (!Near) continue;
            if (X * BoardSize + Y == Played) Chosen = int(Data.Own.size() - First);
            const uint32_t Codes = Board.Cell(X, Y).DirCodes;
            Data.Own.push_back(uint16_t(CodeSetOf(Codes, Mover)));
            Data.Other.push_back(uint16_t(CodeSetOf(Codes, 1 - Mover)));
        }
    if (Chosen < 0) {
        Data.Own.resize(First);
        Data.Other.resize(First);
        return;
    }
    Data.Start.push_back(uint32_t(Data.Own.size()));
    Data.Chosen.push_back(uint16_t(Chosen));
    Data.Game.push_back(Data.Games - 1);
}

} // namespace

bool ReadPolicyPositions(std::istream& In, const std::string& Name, const TDataFilter& Filter,
                         TPolicySet& Data, std::string& Error) {
    static TBoard Board;
    return WalkGames(
        In, Name, Board, Data.Lines, Data.Games, Error,
        [&](const std::vector<int>& Moves, int Played) {
            // The position before the move played.
            const int Mover = Moves.size() % 2 == 0 ? 0 : 1;
            if (int(Moves.size()) >= Filter.MinStones && StrongestCode(Board, 0) < 8 &&
                StrongestCode(Board, 1) < 8)
                AddPolicyRow(Board, Mover, Played, Data);
        },
        [](const std::vector<int>&, float) {});
}

} // namespace zivor::fit
