// The policy command of zivor-fit: reads the position files, fits the move policy to the moves
// played, reports its loss and how often the move played scored best on the held-back games
// beside the policy built into this program, and writes the policy's weight file.

#include <iostream>

#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

namespace {

// The parts' weights that give the code sets the weights of the policy table built into this
// program: each set's own part carries its weight.
std::vector<double> CompiledPolicy() {
    std::vector<double> W(PolicyFeatureCount, 0.0);
    for (int Set = 0; Set < CodeSetCount; ++Set) {
        const std::array<int, 4> C = CodeSetCodes(Set);
        const TCodeWeights& P =
            PolicyWeightTable[size_t(C[0] + 10 * C[1] + 100 * C[2] + 1000 * C[3])];
        const size_t Own = size_t(CodeParts + PairParts + Set);
        W[RoleMover * RoleFeatures + Own] = double(P.Mover) / PolicyPoints;
        W[RoleOther * RoleFeatures + Own] = double(P.Other) / PolicyPoints;
    }
    return W;
}

// Weights that order the squares as the search's former static order did: per code set the threat
// rank of the side to move's codes, and seven eighths of the opponent's. Only the order counts.
std::vector<double> HandSetOrder() {
    std::vector<double> W(PolicyFeatureCount, 0.0);
    for (int Set = 0; Set < CodeSetCount; ++Set) {
        const std::array<int, 4> C = CodeSetCodes(Set);
        const uint32_t Codes =
            uint32_t(C[0]) | uint32_t(C[1]) << 8 | uint32_t(C[2]) << 16 | uint32_t(C[3]) << 24;
        const size_t Own = size_t(CodeParts + PairParts + Set);
        W[RoleMover * RoleFeatures + Own] = double(ThreatRank(Codes, 0));
        W[RoleOther * RoleFeatures + Own] = double(ThreatRank(Codes, 0)) * 7 / 8;
    }
    return W;
}

} // namespace

int PolicyCommand(const std::vector<std::string>& Args) {
    TFitArgs Parsed;
    // The policy's own penalties: its weights are not scaled by how often they count.
    Parsed.Options.L2[0] = 1e-5;
    Parsed.Options.L2[1] = 1e-4;
    Parsed.Options.L2[2] = 1e-3;
    if (!ParseFitArgs("policy", Args, Parsed)) return 2;
    SetUpFitRun();
    TPolicySet Data;
    if (!ReadInputs(Parsed.Inputs,
                    [&](std::istream& In, const std::string& Path, std::string& Error) {
                        return ReadPolicyPositions(In, Path, Parsed.Filter, Data, Error);
                    }))
        return 1;
    const std::vector<bool> Held =
        HeldBackRows(Data.Games, Data.Game, Parsed.Options.Seed, Parsed.Options.HoldOut);
    size_t HeldRows = 0;
    for (bool H : Held) HeldRows += H;
    std::vector<std::string> Report;
    Report.push_back(std::to_string(Data.Lines) + " positions of " + std::to_string(Data.Games) +
                     " games read, " + std::to_string(Data.Rows()) + " quiet ones kept (" +
                     std::to_string(Data.Own.size()) +
                     " squares): " + std::to_string(Data.Rows() - HeldRows) + " to fit, " +
                     std::to_string(HeldRows) + " of held-back games");
    if (Data.Rows() == HeldRows) {
        std::cerr << "zivor-fit: no position to fit\n";
        return 1;
    }
    const std::vector<double> W = FitPolicy(Data, Held, Parsed.Options, &std::cerr);
    auto Losses = [&](const std::string& What, const std::vector<double>& Weights) {
        const TPolicyLoss Back = PolicyLoss(Data, Held, true, Weights);
        const TPolicyLoss On = PolicyLoss(Data, Held, false, Weights);
        Report.push_back(What + ": held back " + Fixed(Back.Loss) + " (best " +
                         Fixed(100 * Back.Top, 1) + " %), fitted on " + Fixed(On.Loss) + " (best " +
                         Fixed(100 * On.Top, 1) + " %)");
    };
    Report.push_back("mean loss of the move played (nats), and how often it scored best:");
    Losses("  learned policy", W);
    Losses("  policy built into this zivor-fit", CompiledPolicy());
    Losses("  every square alike", std::vector<double>(PolicyFeatureCount, 0.0));
    const std::vector<double> Former = HandSetOrder();
    Report.push_back("  the former static order: best on held back " +
                     Fixed(100 * PolicyLoss(Data, Held, true, Former).Top, 1) + " %, fitted on " +
                     Fixed(100 * PolicyLoss(Data, Held, false, Former).Top, 1) + " %");
    return PrintAndWrite(Parsed, Report,
                         "The move policy of the full-time search, written by zivor-fit.",
                         [&](std::ostream& Out, const std::vector<std::string>& Header) {
                             WritePolicyFile(Out, W, Header);
                         });
}

} // namespace zivor::fit
