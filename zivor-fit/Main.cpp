// zivor-fit: the pipeline of the full-time search's learned evaluation. The command names the
// step: the openings of the self-play games, the positions of saved games, the evaluation's fit
// or the move policy's.

#include <iostream>
#include <string>
#include <vector>

#include "zivor-fit/FitProgram.h"

namespace {

// The program's usage text.
constexpr const char* UsageText = R"(Usage: zivor-fit COMMAND [options]

  openings [--seed N] [--count N] [--shard K/N] [--candidates N]
      prints the openings of the self-play games, one a line as zivor-manager's --opening
      reads them: of the COUNT games (default 100) of the run with seed N (default 1), those
      of shard K of N (default 1/1), games K, K + N, K + 2N, ...; each is the most even by
      the built-in evaluation of N drawn (default 8): three or five stones near the centre,
      white to move, without a four or an open three
  positions PATH...
      prints the positions of the saved games (PSQ records, or folders of game-*.psq files),
      one a line: the result for the side to move (1 won, 0 lost, 0.5 drawn) and the moves
      up to the position, "X,Y" from 0, x first; unfinished games are left out
  fit [--seed N] [--hold-out F] [--l2-code X] [--l2-pair X] [--l2-set X] [--iterations N]
      [--min-stones N] [--out FILE] POSITIONS...
      fits the full-time search's evaluation to the position files ('-' for standard input):
      logistic regression of the results on the code sets of every empty square (each set's
      weight made of a part per code, per pair of codes and its own, penalised by the squared
      weights times 0.000001, 0.00001 and 0.01 by default), by L-BFGS, on the games not held
      back (the share F, default 0.1, drawn from seed N, default 1), over the positions with at
      least N stones (default 5), no four on the board, no open three of the side to move and
      no win by fours of it.
      Prints the mean loss on the held-back games of the fit and of the evaluations it
      replaces, and writes the weight file FILE (fullsearch/EvalWeights.txt is the build's)
  policy [--seed N] [--hold-out F] [--l2-code X] [--l2-pair X] [--l2-set X] [--iterations N]
      [--min-stones N] [--out FILE] POSITIONS...
      fits the full-time search's move policy to the moves played in the position files: a
      softmax over the squares within two of a stone, each scored by the code set of the side
      to move there and that of the opponent (parts per code, per pair and per set, penalised
      by 0.00001, 0.0001 and 0.001 by default), over the positions with at least N stones
      (default 5) and no four or open three on the board. Prints the loss and how often the
      move played scored best on the held-back games, and writes the policy file FILE
      (fullsearch/PolicyWeights.txt is the build's)
)";

} // namespace

// Picks one command by the first argument and hands it the rest; what the command returns becomes
// the exit status, so scripts can tell a failed step from a finished one.
int main(int Argc, char** Argv) {
    // The program's own name is skipped; when nothing follows it the range is empty and so is
    // Args.
    const std::vector<std::string> Args(Argv + 1, Argv + Argc);
    // The empty test has to come first, since Args[0] may not be read from an empty vector.
    if (Args.empty() || Args[0] == "--help" || Args[0] == "-h") {
        std::cout << UsageText;
        // Both cases print the same text, but a missing command counts as a usage error (2) and a
        // request for help as success (0). Only a first argument is looked at here: in "fit
        // --help" the option goes on to FitCommand.
        return Args.empty() ? 2 : 0;
    }
    // Args holds at least the command by now, so begin() + 1 is a valid start, and Rest is empty
    // for a command given alone.
    const std::vector<std::string> Rest(Args.begin() + 1, Args.end());
    // Names must match exactly, case included, and each match returns, so at most one command runs
    // per call.
    if (Args[0] == "openings") return zivor::fit::OpeningsCommand(Rest);
    if (Args[0] == "positions") return zivor::fit::PositionsCommand(Rest);
    if (Args[0] == "fit") return zivor::fit::FitCommand(Rest);
    // PolicyCommand, for one, returns 2 for arguments it cannot parse and 1 when reading fails or
    // no position is left to fit.
    if (Args[0] == "policy") return zivor::fit::PolicyCommand(Rest);
    // Goes to the error stream, so that output redirected to a file does not take in the message.
    std::cerr << "zivor-fit: unknown command " << Args[0] << " (see --help)\n";
    return 2;
}
