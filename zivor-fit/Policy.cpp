// The move policy's fit: the softmax over each position's candidate squares of the scores their
// code sets give, its loss and gradient, the fit by L-BFGS and the policy's weight file.

#include <algorithm>
#include <cmath>
#include <ostream>

#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

namespace {

// The weights of every code set in both roles under the parts' weights W.
struct TSetWeights {
    // Indexed by role, then code set; the doubles lie in one run, which lets FitPolicy clear both
    // roles with a single fill.
    double Of[2][CodeSetCount];
};

// Sums the parts once per set, so that scoring a square takes two lookups. Sets does not follow W:
// call this again after each change of the weights.
void SetWeightsOf(const std::vector<double>& W, TSetWeights& Sets) {
    for (int Role = 0; Role < 2; ++Role)
        for (int Set = 0; Set < CodeSetCount; ++Set) Sets.Of[Role][Set] = SetWeight(W, Role, Set);
}

// Visits the positions P with Use[P] == Held: Visit(P, the softmax's loss, the chance of each
// square in Chance, whether the move played scored best).
template <typename TVisit>
void ForEachPosition(const TPolicySet& Data, const std::vector<bool>& Use, bool Held,
                     const TSetWeights& Sets, TVisit&& Visit) {
    // Reused from position to position to save allocations, so a visitor must not keep the
    // reference it is given.
    std::vector<double> Chance;
    for (size_t P = 0; P < Data.Rows(); ++P) {
        if (Use[P] != Held) continue;
        const uint32_t From = Data.Start[P], To = Data.Start[P + 1];
        Chance.resize(To - From);
        double Top = -1e300;
        for (uint32_t I = From; I < To; ++I) {
            const double Z = Sets.Of[RoleMover][Data.Own[I]] + Sets.Of[RoleOther][Data.Other[I]];
            Chance[I - From] = Z;
            Top = std::max(Top, Z);
        }
        // Chosen counts from the position's first square, not from the start of Own. The score is
        // read here because the loop below overwrites Chance with probabilities.
        const double Played = Chance[Data.Chosen[P]];
        // The move played scored best when no other square scored as much.
        int AsHigh = 0;
        // The played move counts itself, so 1 means strictly best and a tie is a miss.
        for (const double Z : Chance) AsHigh += Z >= Played;
        double Sum = 0;
        // With the top score taken off, the largest exponent is 0: exp cannot overflow and Sum is
        // at least 1.
        for (double& Z : Chance) Sum += (Z = std::exp(Z - Top));
        for (double& Z : Chance) Z /= Sum;
        // Adding Top back undoes the shift. Scores 2 and 0 with the first played give Sum 1.135
        // and loss 0.127, which is -ln 0.881, its chance.
        Visit(P, std::log(Sum) + Top - Played, Chance, AsHigh == 1);
    }
}

} // namespace

TPolicyLoss PolicyLoss(const TPolicySet& Data, const std::vector<bool>& Use, bool Held,
                       const std::vector<double>& W) {
    TSetWeights Sets;
    SetWeightsOf(W, Sets);
    TPolicyLoss Result;
    size_t N = 0;
    ForEachPosition(Data, Use, Held, Sets,
                    [&](size_t, double Loss, const std::vector<double>&, bool Best) {
                        Result.Loss += Loss;
                        Result.Top += Best;
                        ++N;
                    });
    // Without this test an empty selection would divide by zero.
    if (N > 0) {
        Result.Loss /= double(N);
        Result.Top /= double(N);
    }
    return Result;
}

// Gathers the loss's gradient per code set first and spreads it over the parts once per
// evaluation, which spares walking the parts for every square.
std::vector<double> FitPolicy(const TPolicySet& Data, const std::vector<bool>& Held,
                              const TFitOptions& Options, std::ostream* Log) {
    TSetWeights Sets, SetGradient;
    auto Objective = [&](const std::vector<double>& W, std::vector<double>& Gradient) {
        SetWeightsOf(W, Sets);
        std::fill(&SetGradient.Of[0][0], &SetGradient.Of[0][0] + 2 * CodeSetCount, 0.0);
        double Total = 0;
        size_t N = 0;
        ForEachPosition(Data, Held, false, Sets,
                        [&](size_t P, double Loss, const std::vector<double>& Chance, bool) {
                            Total += Loss;
                            ++N;
                            const uint32_t From = Data.Start[P];
                            for (size_t I = 0; I < Chance.size(); ++I) {
                                // The loss's derivative by a square's score: chances 0.881 and
                                // 0.119 with the first played give -0.119 and 0.119.
                                const double D = Chance[I] - (I == Data.Chosen[P] ? 1.0 : 0.0);
                                SetGradient.Of[RoleMover][Data.Own[From + I]] += D;
                                SetGradient.Of[RoleOther][Data.Other[From + I]] += D;
                            }
                        });
        const double Mean = N > 0 ? 1.0 / double(N) : 0.0;
        // Cleared because the parts below are added up, and Minimise passes in vectors still
        // holding earlier gradients.
        std::fill(Gradient.begin(), Gradient.end(), 0.0);
        for (int Role = 0; Role < 2; ++Role)
            for (int Set = 0; Set < CodeSetCount; ++Set)
                for (const TFeaturePart& Part : SetParts(Role, Set))
                    Gradient[Part.Feature] += SetGradient.Of[Role][Set] * Mean * Part.Times;
        double Penalty = 0;
        for (size_t F = 0; F < W.size(); ++F) {
            const double L2 = Options.L2[FeatureLevel(int(F))];
            // The return value halves this sum, so the derivative is L2 * W without a factor 2.
            Penalty += L2 * W[F] * W[F];
            Gradient[F] += L2 * W[F];
        }
        return Total * Mean + 0.5 * Penalty;
    };
    return Minimise(Objective, std::vector<double>(PolicyFeatureCount, 0.0), Options.MaxIterations,
                    Options.Tolerance, Log);
}

void WritePolicyFile(std::ostream& Out, const std::vector<double>& W,
                     const std::vector<std::string>& Header) {
    // The bias is 0 because a constant added to every square's score cancels in the softmax.
    WriteSetWeightFile(Out, W, Header, PolicyPoints, 0.0,
                       "code set (the four line codes, largest first), weight of the side to "
                       "move's set, weight of the opponent's");
}

} // namespace zivor::fit
