#pragma once
// zivor-fit: the pipeline that learns the full-time search's evaluation from the engine's own
// games. It draws the openings of the self-play games, turns the saved games into positions
// with their results, and fits the evaluation's weights to those results by logistic
// regression, writing them as the weight file the build turns into the engine's table.
//
// A position line is the result from the view of the side to move (1 it won, 0 it lost, 0.5 a
// draw) and then the game's moves up to the position, each "X,Y" from 0, x first, separated by
// blanks: "1 9,9 10,10 8,8". The positions of one game follow each other, each one move longer
// than the one before, so files of positions can be joined by concatenation.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "board/ZivorTypes.h"
#include "fullsearch/FullSearch.h"

namespace zivor::fit {

// ---------------------------------------------------------------------------------------------
// Boards

// Sets up the run for the program's boards: x is colour index 0 and o colour index 1, and the
// run's lists that the threat searches use exist.
void SetUpFitRun();

// Board as the position after the first Count of Moves (squares X·20 + Y, x first) on a fresh
// record, with the line codes of every empty square computed through the board layer; the
// run's candidate lists are left alone.
void SetUpPosition(const std::vector<int>& Moves, size_t Count, TBoard& Board);

// Places the stone of move number Index (from 0: x on even numbers) on Square of Board and
// recomputes the line codes of the squares on its four lines.
void AddStone(TBoard& Board, int Square, size_t Index);

// The best line code any empty square of Board gives colour index C: 9 when C has a four on
// the board (a square makes five), 8 when it has an open three (a square makes an open four).
int StrongestCode(const TBoard& Board, int C);

// Whether colour index Mover, to move after the first Count of Moves, wins by consecutive fours:
// the engine's complete search by fours on the whole board, which reads no evaluation weight, so
// the positions a fit keeps do not depend on the weights the program was built with.
bool WinsByFours(const std::vector<int>& Moves, size_t Count, int Mover);

// ---------------------------------------------------------------------------------------------
// Openings

// One opening: its squares X·20 + Y, placed alternately x and o, x first.
using TOpeningStones = std::vector<int>;

// How the openings of the self-play games are drawn.
struct TOpeningPlan {
    uint64_t Seed = 1;
    int Count = 100;    // openings of the whole run, over every shard
    int Shard = 1;      // this shard, 1 … Shards
    int Shards = 1;     // how many shards share the run
    int Candidates = 8; // openings drawn per game; the most even by the evaluation is played
};

// The opening of game Game (from 1) of a run with seed Seed: of Candidates drawn, the one the
// learned evaluation of this build finds most even for the side to move. Each has three or five
// stones near the centre (white to move), each within two squares of one before it and within three
// of the first, and no four or open three on the board. The same seed and game give the same
// opening on every machine with the same weights.
TOpeningStones DrawOpening(uint64_t Seed, int Game, int Candidates);

// The openings of one shard, in game order: games Shard, Shard + Shards, … up to Count.
std::vector<TOpeningStones> ShardOpenings(const TOpeningPlan& Plan);

// An opening in the form zivor-manager's --opening reads: "X,Y X,Y …".
std::string OpeningText(const TOpeningStones& Stones);

// ---------------------------------------------------------------------------------------------
// Positions from games

// How a game record ended.
enum class TGameOutcome { XWon, OWon, Draw, Unfinished };

// A game's moves (squares X·20 + Y, x first) and how it ended.
struct TPlayedGame {
    std::vector<int> Moves;
    TGameOutcome Outcome = TGameOutcome::Unfinished;
};

// Reads a PSQ record and judges its end: a five made by the last move wins for its side, a full
// board is a draw, anything else (a loss on time, a crash, an abandoned game) is unfinished.
// False with Error set when the file is no record.
bool ReadPlayedGame(const std::string& Path, TPlayedGame& Game, std::string& Error);

// Writes the position lines of a finished game: every position from the first stone to the
// one before the last move, with the result for its side to move. An unfinished game writes
// nothing.
void WritePositionLines(const TPlayedGame& Game, std::ostream& Out);

// ---------------------------------------------------------------------------------------------
// The data set

// The features of a row. A code set's weight in the engine's table is the sum of parts that
// the fit learns from every square sharing them: one for each of its four codes, one for each
// of its six pairs of codes and one of its own. The penalty holds each level to zero with its
// own strength, so a code set seldom seen is weighed by the codes and pairs it is made of. Per
// role (the mover's first): the codes 0–9, the pairs of codes, the code sets; then the constant.
constexpr int CodeParts = 10, PairParts = 55;
constexpr int RoleFeatures = CodeParts + PairParts + CodeSetCount;
constexpr int FeatureCount = 2 * RoleFeatures + 1;
constexpr int BiasFeature = FeatureCount - 1;

// The level of a feature: 0 a code, 1 a pair of codes, 2 a code set, 3 the constant.
int FeatureLevel(int Feature);

// A feature that the squares of a code set count towards, and how often each square counts.
struct TFeaturePart {
    uint16_t Feature;
    uint8_t Times;
};

// The parts of code set Set in role Role: its codes, its pairs and itself.
const std::vector<TFeaturePart>& SetParts(int Role, int Set);

// The weight of code set Set in role Role under the fit's weights W: its parts' weights added.
double SetWeight(const std::vector<double>& W, int Role, int Set);

// Which positions the fit learns from: those the search evaluates, with no four of either side
// on the board, no open three of the side to move and no win by fours of it (the search sees
// those wins before it evaluates), and at least MinStones stones.
struct TDataFilter {
    int MinStones = 5;
};

// The positions of a fit as rows of features: per row its sparse entries (the constant is left
// out, every row has it), the result for the side to move, the game it comes from, and the two
// evaluations it is compared with.
struct TDataSet {
    std::vector<uint32_t> Start = {0}; // row R's entries are Start[R] … Start[R + 1] − 1
    std::vector<uint16_t> Feature;
    std::vector<int16_t>
        Value; // a square count: positive for the mover's, negative for the other's
    std::vector<float> Target;
    std::vector<int32_t> Game;
    std::vector<int32_t> HandSet;  // the former hand-set evaluation, in its own points
    std::vector<int32_t> Compiled; // the evaluation of the weights built into this program
    int32_t Games = 0;             // games seen, kept or not
    int64_t Lines = 0;             // position lines read
    size_t Rows() const { return Target.size(); }
};

// Reads position lines from In (Name for the messages) into Data, the positions that Filter
// keeps; a line that extends the one before it by one move continues that line's game. False
// with Error set ("NAME:LINE: ...") at a line that is no position.
bool ReadPositions(std::istream& In, const std::string& Name, const TDataFilter& Filter,
                   TDataSet& Data, std::string& Error);

// The former hand-set evaluation of the full-time search for colour index Mover to move, kept
// to compare the fit with: per square a weight for each direction's code and a bonus for the
// combined shapes, the mover's squares counted a little more, and a tempo.
int32_t HandSetEvaluation(const TBoard& Board, int Mover);

// ---------------------------------------------------------------------------------------------
// The fit

// How the weights are fitted.
struct TFitOptions {
    uint64_t Seed = 1;    // draws the held-back games
    double HoldOut = 0.1; // share of the games held back
    double L2[3] = {1e-6, 1e-5,
                    1e-2};   // penalty of the squared weights by level (not the constant's)
    int MaxIterations = 500; // steps of the optimiser at most
    double Tolerance = 1e-7; // it stops when the loss falls by less than this over a step
};

// Which rows are held back: each game at random from the seed.
std::vector<bool> HeldBack(const TDataSet& Data, uint64_t Seed, double Share);
// The same for rows of Games games whose row R comes from game Game[R].
std::vector<bool> HeldBackRows(int32_t Games, const std::vector<int32_t>& Game, uint64_t Seed,
                               double Share);

// The mean logistic loss (in nats) of the rows R with Use[R] == Held of the scores Score (in
// log-odds).
double MeanLoss(const TDataSet& Data, const std::vector<bool>& Use, bool Held,
                const std::vector<double>& Score);

// The scores (in log-odds) of every row under the weights W (FeatureCount of them).
std::vector<double> RowScores(const TDataSet& Data, const std::vector<double>& W);

// A function to minimise: its value at the weights W, with its gradient put in Gradient (as
// many entries as W).
using TObjective =
    std::function<double(const std::vector<double>& W, std::vector<double>& Gradient)>;

// Minimises Objective by L-BFGS from the weights Start: at most MaxIterations steps, ending when
// a step lowers it by less than Tolerance. Log, when not null, gets one line per ten steps.
std::vector<double> Minimise(const TObjective& Objective, std::vector<double> Start,
                             int MaxIterations, double Tolerance, std::ostream* Log);

// Fits the weights (in log-odds per square) to the rows not held back: logistic regression with
// an L2 penalty of each level's strength, minimised by L-BFGS from zero. Deterministic for the same
// rows and options. Log, when not null, gets one line per ten steps.
std::vector<double> FitWeights(const TDataSet& Data, const std::vector<bool>& Held,
                               const TFitOptions& Options, std::ostream* Log);

// The factor A that makes A · Evaluation (per row) the best predictor of the rows not held back,
// by the logistic loss.
double BestScale(const TDataSet& Data, const std::vector<bool>& Held,
                 const std::vector<int32_t>& Evaluation);

// Writes the weight file of the weights W (log-odds), in score points of EvalScale, with
// Header's lines as comments at its top.
void WriteWeightFile(std::ostream& Out, const std::vector<double>& W,
                     const std::vector<std::string>& Header);

// ---------------------------------------------------------------------------------------------
// The move policy

// The move policy orders the full-time search's quiet moves: a square's score is a weight of
// the side to move's code set there (what a stone there makes) plus one of the opponent's code
// set there (what a stone there stops), each made of parts per code, per pair of codes and its
// own as the evaluation's weights are; the role blocks are those of the evaluation's features,
// RoleMover for the side to move's set and RoleOther for the opponent's. The fit learns them
// from the moves the engine played in its own games: a softmax over the squares near the
// stones, the move played being the one to predict.
constexpr int PolicyFeatureCount = 2 * RoleFeatures;

// The positions of a policy fit: per position the code sets of its candidate squares (empty,
// within two squares of a stone) for the side to move and for the opponent, which of them was
// played, and the game it comes from.
struct TPolicySet {
    std::vector<uint32_t> Start = {0}; // position P's squares are Start[P] … Start[P + 1] − 1
    std::vector<uint16_t> Own, Other;  // the code sets of each square for the two sides
    std::vector<uint16_t> Chosen;      // the square played, counted from Start[P]
    std::vector<int32_t> Game;
    int32_t Games = 0;
    int64_t Lines = 0;
    size_t Rows() const { return Chosen.size(); }
};

// Reads position lines from In (Name for the messages) into Data: every position with at least
// Filter.MinStones stones, no four on the board and no open three of either side whose next
// position line shows the move played there near the stones. False with Error set at a line
// that is no position.
bool ReadPolicyPositions(std::istream& In, const std::string& Name, const TDataFilter& Filter,
                         TPolicySet& Data, std::string& Error);

// The mean loss (nats) of the policy weights W over the positions P with Use[P] == Held, and
// the share of them whose move played had the best score.
struct TPolicyLoss {
    double Loss = 0;
    double Top = 0;
};
TPolicyLoss PolicyLoss(const TPolicySet& Data, const std::vector<bool>& Use, bool Held,
                       const std::vector<double>& W);

// Fits the policy weights (log-odds, PolicyFeatureCount of them) to the positions not held
// back, with the penalty of Options.L2 by level, by L-BFGS from zero.
std::vector<double> FitPolicy(const TPolicySet& Data, const std::vector<bool>& Held,
                              const TFitOptions& Options, std::ostream* Log);

// Writes a weight file of code sets: Header's lines as comments, "scale Scale", the bias
// BiasLogit, the comment Columns, and per code set its weights under W (log-odds) in the two
// roles, in points of Scale. The evaluation's and the policy's files both have this form.
void WriteSetWeightFile(std::ostream& Out, const std::vector<double>& W,
                        const std::vector<std::string>& Header, int32_t Scale, double BiasLogit,
                        const char* Columns);

// Writes the policy's weight file of the weights W (in points of PolicyPoints), Header's lines
// as comments at its top.
void WritePolicyFile(std::ostream& Out, const std::vector<double>& W,
                     const std::vector<std::string>& Header);

// ---------------------------------------------------------------------------------------------
// The program's commands

// The options of the fitting commands, their position files and the command line as given.
struct TFitArgs {
    TFitOptions Options;
    TDataFilter Filter;
    std::string OutPath;
    std::vector<std::string> Inputs;
    std::string Command;
};

// Reads the options of the fitting command Name from Args into Parsed; false (after a message
// on standard error) for a usage error.
bool ParseFitArgs(const std::string& Name, const std::vector<std::string>& Args, TFitArgs& Parsed);

// Reads each position file of Inputs ('-' for standard input) with Read(stream, name, error);
// false (after a message on standard error) when one cannot be opened or read.
bool ReadInputs(const std::vector<std::string>& Inputs,
                const std::function<bool(std::istream&, const std::string&, std::string&)>& Read);

// Prints the report of a fit, one line each, and when Parsed names an output file writes it with
// Write(stream, header): Title, the command line and the report as its header lines. Returns
// the command's exit status: 1 when the file cannot be written.
int PrintAndWrite(const TFitArgs& Parsed, const std::vector<std::string>& Report,
                  const std::string& Title,
                  const std::function<void(std::ostream&, const std::vector<std::string>&)>& Write);

// X with Decimals decimals, for the reports.
std::string Fixed(double X, int Decimals = 4);

// zivor-fit openings: prints the openings of one shard, one a line.
int OpeningsCommand(const std::vector<std::string>& Args);
// zivor-fit positions: prints the position lines of saved games.
int PositionsCommand(const std::vector<std::string>& Args);
// zivor-fit fit: fits the weights to position files and writes the weight file.
int FitCommand(const std::vector<std::string>& Args);
// zivor-fit policy: fits the move policy to position files and writes its weight file.
int PolicyCommand(const std::vector<std::string>& Args);

} // namespace zivor::fit
