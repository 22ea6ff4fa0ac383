// The fit command of zivor-fit: reads the position files, fits the weights, reports the losses
// on the held-back games beside those of the evaluations it replaces, and writes the weight file.

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

namespace {

// A number with four decimals, for the report.
std::string Fixed(double X, int Decimals = 4) {
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.*f", Decimals, X);
    return Text;
}

// Reads a number of Text into Value, whole when Whole; false if it is none or below Least.
bool ReadValue(const std::string& Text, bool Whole, double Least, double& Value) {
    std::istringstream In(Text);
    char Extra = 0;
    if (!(In >> Value) || (In >> Extra) || Value < Least) return false;
    return !Whole || Value == std::floor(Value);
}

} // namespace

int FitCommand(const std::vector<std::string>& Args) {
    TFitOptions Options;
    TDataFilter Filter;
    std::string OutPath;
    std::vector<std::string> Inputs;
    std::string Command = "zivor-fit fit";
    for (size_t I = 0; I < Args.size(); ++I) {
        const std::string& A = Args[I];
        Command += " " + A;
        if (A.rfind("--", 0) != 0) {
            Inputs.push_back(A);
            continue;
        }
        if (I + 1 >= Args.size()) {
            std::cerr << "zivor-fit: " << A << " needs a value (see --help)\n";
            return 2;
        }
        const std::string& Text = Args[++I];
        Command += " " + Text;
        double V = 0;
        bool Good = true;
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
            Good = ReadValue(Text, true, 0, V) && (Filter.MinStones = int(V), true);
        else if (A == "--out")
            OutPath = Text;
        else
            Good = false;
        if (!Good) {
            std::cerr << "zivor-fit: bad option " << A << " " << Text << " (see --help)\n";
            return 2;
        }
    }
    if (Inputs.empty()) {
        std::cerr << "zivor-fit: fit wants position files (see --help)\n";
        return 2;
    }

    SetUpFitRun();
    TDataSet Data;
    for (const std::string& Path : Inputs) {
        std::ifstream File;
        std::istream* In = &std::cin;
        if (Path != "-") {
            File.open(Path);
            if (!File) {
                std::cerr << "zivor-fit: cannot read " << Path << "\n";
                return 1;
            }
            In = &File;
        }
        std::string Error;
        if (!ReadPositions(*In, Path, Filter, Data, Error)) {
            std::cerr << "zivor-fit: " << Error << "\n";
            return 1;
        }
    }
    const std::vector<bool> Held = HeldBack(Data, Options.Seed, Options.HoldOut);
    size_t HeldRows = 0;
    for (bool H : Held) HeldRows += H;
    std::vector<std::string> Report;
    Report.push_back(std::to_string(Data.Lines) + " positions of " + std::to_string(Data.Games) +
                     " games read, " + std::to_string(Data.Rows()) +
                     " kept: " + std::to_string(Data.Rows() - HeldRows) + " to fit, " +
                     std::to_string(HeldRows) + " of held-back games");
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
    for (size_t R = 0; R < Data.Rows(); ++R)
        if (!Held[R]) Mean += Data.Target[R];
    Mean /= double(Data.Rows() - HeldRows);
    const double Logit = std::log(std::max(Mean, 1e-9) / std::max(1 - Mean, 1e-9));
    const std::vector<double> Constant(Data.Rows(), Logit);
    const double A = BestScale(Data, Held, Data.HandSet);
    const double C = BestScale(Data, Held, Data.Compiled);
    std::vector<double> HandSet(Data.Rows()), Compiled(Data.Rows()), Rescaled(Data.Rows());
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
    Losses("  hand-set evaluation at its best scale (" + Fixed(1 / A, 1) + " points a unit)",
           HandSet);
    Losses("  weights built into this zivor-fit", Compiled);
    Losses("  the same at their best scale (" + Fixed(1 / C, 1) + " points a unit)", Rescaled);
    Losses("  constant chance " + Fixed(Mean, 3), Constant);
    for (const std::string& Line : Report) std::cout << Line << "\n";

    if (!OutPath.empty()) {
        std::vector<std::string> Header = {
            "The learned evaluation of the full-time search, written by zivor-fit.",
            "Made by: " + Command};
        Header.insert(Header.end(), Report.begin(), Report.end());
        std::ofstream Out(OutPath);
        WriteWeightFile(Out, W, Header);
        if (!Out) {
            std::cerr << "zivor-fit: cannot write " << OutPath << "\n";
            return 1;
        }
    }
    return 0;
}

} // namespace zivor::fit
