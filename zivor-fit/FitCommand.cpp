// The fit command of zivor-fit: reads the position files, fits the weights, reports the losses
// on the held-back games beside those of the evaluations it replaces, and writes the weight file;
// and the options and inputs it shares with the policy command.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

namespace {

// Reads a number of Text into Value, whole when Whole; false if it is none or below Least.
bool ReadValue(const std::string& Text, bool Whole, double Least, double& Value) {
    std::istringstream In(Text);
    // Reading Extra skips blanks, so "5 " passes while "5x" fails on the leftover x. Value may
    // already be changed when the answer is false ("5x" leaves 5 in it), so a caller must store it
    // only after success.
    char Extra = 0;
    if (!(In >> Value) || (In >> Extra) || Value < Least) return false;
    // With Whole, "3.0" passes, since it equals its floor, and "3.5" does not.
    return !Whole || Value == std::floor(Value);
}

} // namespace

std::string Fixed(double X, int Decimals) {
    // A text longer than 31 characters is cut off by snprintf, not written past the buffer.
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.*f", Decimals, X);
    return Text;
}

// Options not named keep the defaults already in Parsed, and one given twice takes its last value.
// Command grows with the loop, so it is complete only when the result is true.
bool ParseFitArgs(const std::string& Name, const std::vector<std::string>& Args, TFitArgs& Parsed) {
    Parsed.Command = "zivor-fit " + Name;
    for (size_t I = 0; I < Args.size(); ++I) {
        const std::string& A = Args[I];
        Parsed.Command += " " + A;
        // A lone "-" does not begin with "--", so it lands among the inputs, where ReadInputs
        // takes it as standard input.
        if (A.rfind("--", 0) != 0) {
            Parsed.Inputs.push_back(A);
            continue;
        }
        if (I + 1 >= Args.size()) {
            std::cerr << "zivor-fit: " << A << " needs a value (see --help)\n";
            return false;
        }
        const std::string& Text = Args[++I];
        Parsed.Command += " " + Text;
        TFitOptions& Options = Parsed.Options;
        double V = 0;
        bool Good = true;
        // In each numeric branch the comma expression stores V and yields true, and it runs only
        // after the checks before it pass, so a bad value leaves the option untouched. A hold-out
        // share of 0 is accepted, 1 is not. The L2 slots follow FeatureLevel: 0 codes, 1 pairs, 2
        // sets.
        if (A == "--seed")
            Good = ReadValue(Text, true, 0, V) && (Options.Seed = uint64_t(V), true);
        else if (A == "--hold-out")
            Good = ReadValue(Text, false, 0, V) && V < 1 && (Options.HoldOut = V, true);
        else if (A == "--l2-code")
            Good = ReadValue(Text, false, 0, V) && (Options.L2[0] = V, true);
        else if (A == "--l2-pair")
            Good = ReadValue(Text, false, 0, V) && (Options.L2[1] = V, true);
        else if (A == "--l2-set")
            Good = ReadValue(Text, false, 0, V) && (Options.L2[2] = V, true);
        else if (A == "--iterations")
            Good = ReadValue(Text, true, 1, V) && (Options.MaxIterations = int(V), true);
        else if (A == "--min-stones")
            Good = ReadValue(Text, true, 0, V) && (Parsed.Filter.MinStones = int(V), true);
        else if (A == "--out")
            Parsed.OutPath = Text;
        else
            Good = false;
        if (!Good) {
            std::cerr << "zivor-fit: bad option " << A << " " << Text << " (see --help)\n";
            return false;
        }
    }
    // Checked after the loop because options and files may come in any order.
    if (Parsed.Inputs.empty()) {
        std::cerr << "zivor-fit: " << Name << " wants position files (see --help)\n";
        return false;
    }
    return true;
}

bool ReadInputs(const std::vector<std::string>& Inputs,
                const std::function<bool(std::istream&, const std::string&, std::string&)>& Read) {
    for (const std::string& Path : Inputs) {
        // Declared inside the loop, so each file is closed before the next is opened.
        std::ifstream File;
        std::istream* In = &std::cin;
        if (Path != "-") {
            File.open(Path);
            if (!File) {
                std::cerr << "zivor-fit: cannot read " << Path << "\n";
                return false;
            }
            In = &File;
        }
        std::string Error;
        // The first failure ends the reading; whatever Read has stored from earlier files stays
        // with the caller.
        if (!Read(*In, Path, Error)) {
            std::cerr << "zivor-fit: " << Error << "\n";
            return false;
        }
    }
    return true;
}

int PrintAndWrite(
    const TFitArgs& Parsed, const std::vector<std::string>& Report, const std::string& Title,
    const std::function<void(std::ostream&, const std::vector<std::string>&)>& Write) {
    // Printed before the file is touched, so the figures are not lost if writing fails.
    for (const std::string& Line : Report) std::cout << Line << "\n";
    if (Parsed.OutPath.empty()) return 0;
    std::vector<std::string> Header = {Title, "Made by: " + Parsed.Command};
    Header.insert(Header.end(), Report.begin(), Report.end());
    std::ofstream Out(Parsed.OutPath);
    Write(Out, Header);
    if (!Out) {
        std::cerr << "zivor-fit: cannot write " << Parsed.OutPath << "\n";
        return 1;
    }
    return 0;
}

// Returns 2 for a usage error and 1 when an input fails, nothing is left to fit or the output
// cannot be written. Progress goes to standard error, leaving standard output to the report.
int FitCommand(const std::vector<std::string>& Args) {
    TFitArgs Parsed;
    if (!ParseFitArgs("fit", Args, Parsed)) return 2;
    const TFitOptions& Options = Parsed.Options;
    // Must precede ReadInputs: choosing the positions to keep needs the colour tables and
    // candidate lists made here.
    SetUpFitRun();
    TDataSet Data;
    if (!ReadInputs(Parsed.Inputs,
                    [&](std::istream& In, const std::string& Path, std::string& Error) {
                        return ReadPositions(In, Path, Parsed.Filter, Data, Error);
                    }))
        return 1;
    // Whole games are held back, because positions of one game differ by a move and share its
    // outcome; splitting them would make the held-back loss look too good.
    const std::vector<bool> Held = HeldBack(Data, Options.Seed, Options.HoldOut);
    size_t HeldRows = 0;
    for (bool H : Held) HeldRows += H;
    std::vector<std::string> Report;
    Report.push_back(std::to_string(Data.Lines) + " positions of " + std::to_string(Data.Games) +
                     " games read, " + std::to_string(Data.Rows()) +
                     " kept: " + std::to_string(Data.Rows() - HeldRows) + " to fit, " +
                     std::to_string(HeldRows) + " of held-back games");
    // Also true when no row was kept at all (0 == 0), so the division for Mean below never has a
    // zero divisor.
    if (Data.Rows() == HeldRows) {
        std::cerr << "zivor-fit: no position to fit\n";
        return 1;
    }

    const std::vector<double> W = FitWeights(Data, Held, Options, &std::cerr);
    const std::vector<double> Learned = RowScores(Data, W);
    // The evaluations it is compared with: a constant chance, the hand-set evaluation at the
    // scale that suits it best, and the weights this program was built with, as they are and at
    // their best scale.
    double Mean = 0;
    // Only fitted rows count, so the constant knows nothing of the held-back results.
    for (size_t R = 0; R < Data.Rows(); ++R)
        if (!Held[R]) Mean += Data.Target[R];
    Mean /= double(Data.Rows() - HeldRows);
    // The score whose logistic chance is Mean: 0.5 gives 0, 0.75 gives log 3, about 1.10. The
    // floor of 1e-9 keeps it finite when all results are 0 or all are 1.
    const double Logit = std::log(std::max(Mean, 1e-9) / std::max(1 - Mean, 1e-9));
    const std::vector<double> Constant(Data.Rows(), Logit);
    // Both scales are chosen on the fitted rows alone, as the learned weights are, so the
    // held-back losses compare fairly.
    const double A = BestScale(Data, Held, Data.HandSet);
    const double C = BestScale(Data, Held, Data.Compiled);
    std::vector<double> HandSet(Data.Rows()), Compiled(Data.Rows()), Rescaled(Data.Rows());
    // Every score must be in log-odds for MeanLoss, so points are multiplied by the fitted scale
    // or divided by EvalScale.
    for (size_t R = 0; R < Data.Rows(); ++R) {
        HandSet[R] = A * Data.HandSet[R];
        Compiled[R] = double(Data.Compiled[R]) / EvalScale;
        Rescaled[R] = C * Data.Compiled[R];
    }
    auto Losses = [&](const std::string& What, const std::vector<double>& Score) {
        Report.push_back(What + ": held back " + Fixed(MeanLoss(Data, Held, true, Score)) +
                         ", fitted on " + Fixed(MeanLoss(Data, Held, false, Score)));
    };
    Report.push_back("mean logistic loss (nats):");
    Losses("  learned weights", Learned);
    // A is log-odds per point, so its inverse is the points worth one unit: 0.005 prints as 200.0.
    Losses("  hand-set evaluation at its best scale (" + Fixed(1 / A, 1) + " points a unit)",
           HandSet);
    Losses("  weights built into this zivor-fit", Compiled);
    Losses("  the same at their best scale (" + Fixed(1 / C, 1) + " points a unit)", Rescaled);
    Losses("  constant chance " + Fixed(Mean, 3), Constant);
    // The weights written are the ones measured above; the held-back games are not fitted in
    // afterwards.
    return PrintAndWrite(Parsed, Report,
                         "The learned evaluation of the full-time search, written by zivor-fit.",
                         [&](std::ostream& Out, const std::vector<std::string>& Header) {
                             WriteWeightFile(Out, W, Header);
                         });
}

} // namespace zivor::fit
