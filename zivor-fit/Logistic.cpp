// The fit: logistic regression of the results on the features with an L2 penalty, minimised
// by L-BFGS (which the move policy's fit shares), the held-back games, and the losses the
// program reports.

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <ostream>

#include "platform/Random.h"
#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

namespace {

// Steps L-BFGS remembers.
constexpr size_t Memory = 12;

// The logistic loss of score Z (log-odds) for target Y, computed without overflow.
double Loss(double Z, double Y) {
    // log(1 + e^Z) − Y·Z
    const double Soft = Z > 0 ? Z + std::log1p(std::exp(-Z)) : std::log1p(std::exp(Z));
    return Soft - Y * Z;
}

double Sigmoid(double Z) {
    return Z >= 0 ? 1 / (1 + std::exp(-Z)) : std::exp(Z) / (1 + std::exp(Z));
}

double Dot(const std::vector<double>& A, const std::vector<double>& B) {
    double S = 0;
    for (size_t I = 0; I < A.size(); ++I) S += A[I] * B[I];
    return S;
}

// The penalised mean loss of the weights W / Scale over the training rows, with its gradient
// with respect to W in Gradient. The fit works in these scaled weights, each feature's weight
// times the root mean square of its values, so that the features of the few squares weigh in
// the steps like those of the many.
double Objective(const TDataSet& Data, const std::vector<bool>& Held, const std::vector<double>& L2,
                 const std::vector<double>& Scale, const std::vector<double>& W,
                 std::vector<double>& Gradient) {
    std::vector<double> Plain(W.size());
    for (size_t F = 0; F < W.size(); ++F) Plain[F] = W[F] / Scale[F];
    std::fill(Gradient.begin(), Gradient.end(), 0.0);
    double Total = 0;
    size_t N = 0;
    for (size_t R = 0; R < Data.Rows(); ++R) {
        if (Held[R]) continue;
        double Z = Plain[BiasFeature];
        for (uint32_t E = Data.Start[R]; E < Data.Start[R + 1]; ++E)
            Z += Plain[Data.Feature[E]] * Data.Value[E];
        const double Y = Data.Target[R];
        Total += Loss(Z, Y);
        const double D = Sigmoid(Z) - Y;
        Gradient[BiasFeature] += D;
        for (uint32_t E = Data.Start[R]; E < Data.Start[R + 1]; ++E)
            Gradient[Data.Feature[E]] += D * Data.Value[E];
        ++N;
    }
    const double Mean = N > 0 ? 1.0 / double(N) : 0.0;
    double Penalty = 0;
    for (size_t F = 0; F < W.size(); ++F) {
        Gradient[F] *= Mean;
        Penalty += L2[F] * Plain[F] * Plain[F];
        Gradient[F] += L2[F] * Plain[F];
        Gradient[F] /= Scale[F];
    }
    return Total * Mean + 0.5 * Penalty;
}

// The root mean square of every feature over the training rows (1 for a feature never seen).
std::vector<double> FeatureScales(const TDataSet& Data, const std::vector<bool>& Held) {
    std::vector<double> Sum(FeatureCount, 0.0);
    size_t N = 0;
    for (size_t R = 0; R < Data.Rows(); ++R) {
        if (Held[R]) continue;
        for (uint32_t E = Data.Start[R]; E < Data.Start[R + 1]; ++E)
            Sum[Data.Feature[E]] += double(Data.Value[E]) * Data.Value[E];
        ++N;
    }
    std::vector<double> Scale(FeatureCount, 1.0);
    for (int F = 0; F < BiasFeature; ++F)
        if (Sum[size_t(F)] > 0) Scale[size_t(F)] = std::sqrt(Sum[size_t(F)] / double(N));
    return Scale;
}

} // namespace

std::vector<bool> HeldBackRows(int32_t Games, const std::vector<int32_t>& Game, uint64_t Seed,
                               double Share) {
    TXoshiroRandom Random;
    Random.Seed(Seed);
    std::vector<bool> OfGame(size_t(Games), false);
    const int32_t PerMillion = int32_t(Share * 1e6 + 0.5);
    for (size_t G = 0; G < OfGame.size(); ++G) OfGame[G] = Random.Next(1000000) < PerMillion;
    std::vector<bool> Held(Game.size());
    for (size_t R = 0; R < Game.size(); ++R) Held[R] = OfGame[size_t(Game[R])];
    return Held;
}

std::vector<bool> HeldBack(const TDataSet& Data, uint64_t Seed, double Share) {
    return HeldBackRows(Data.Games, Data.Game, Seed, Share);
}

double MeanLoss(const TDataSet& Data, const std::vector<bool>& Use, bool Held,
                const std::vector<double>& Score) {
    double Total = 0;
    size_t N = 0;
    for (size_t R = 0; R < Data.Rows(); ++R) {
        if (Use[R] != Held) continue;
        Total += Loss(Score[R], Data.Target[R]);
        ++N;
    }
    return N > 0 ? Total / double(N) : 0.0;
}

std::vector<double> RowScores(const TDataSet& Data, const std::vector<double>& W) {
    std::vector<double> Score(Data.Rows());
    for (size_t R = 0; R < Data.Rows(); ++R) {
        double Z = W[BiasFeature];
        for (uint32_t E = Data.Start[R]; E < Data.Start[R + 1]; ++E)
            Z += W[Data.Feature[E]] * Data.Value[E];
        Score[R] = Z;
    }
    return Score;
}

std::vector<double> Minimise(const TObjective& Objective, std::vector<double> W, int MaxIterations,
                             double Tolerance, std::ostream* Log) {
    const size_t Size = W.size();
    std::vector<double> G(Size), NewW(Size), NewG(Size), D(Size);
    double F = Objective(W, G);
    std::deque<std::pair<std::vector<double>, std::vector<double>>> Steps; // (s, y)
    for (int Iteration = 1; Iteration <= MaxIterations; ++Iteration) {
        // The direction: the gradient turned by the remembered steps (the two-loop recursion).
        D = G;
        std::vector<double> Alpha(Steps.size());
        for (size_t K = Steps.size(); K-- > 0;) {
            const auto& [S, Y] = Steps[K];
            Alpha[K] = Dot(S, D) / Dot(Y, S);
            for (size_t I = 0; I < Size; ++I) D[I] -= Alpha[K] * Y[I];
        }
        if (!Steps.empty()) {
            const auto& [S, Y] = Steps.back();
            const double Gamma = Dot(S, Y) / Dot(Y, Y);
            for (double& X : D) X *= Gamma;
        }
        for (size_t K = 0; K < Steps.size(); ++K) {
            const auto& [S, Y] = Steps[K];
            const double Beta = Dot(Y, D) / Dot(Y, S);
            for (size_t I = 0; I < Size; ++I) D[I] += S[I] * (Alpha[K] - Beta);
        }
        for (double& X : D) X = -X;
        double Slope = Dot(G, D);
        if (Slope >= 0) {
            // Not a descent direction: start again from the gradient.
            Steps.clear();
            for (size_t I = 0; I < Size; ++I) D[I] = -G[I];
            Slope = Dot(G, D);
        }
        // The first step is scaled to a unit move; later ones start at the full step.
        double Step = Steps.empty() ? 1.0 / std::max(1e-12, std::sqrt(Dot(G, G))) : 1.0;
        double NewF = 0;
        bool Moved = false;
        for (int Try = 0; Try < 40; ++Try) {
            for (size_t I = 0; I < Size; ++I) NewW[I] = W[I] + Step * D[I];
            NewF = Objective(NewW, NewG);
            if (NewF <= F + 1e-4 * Step * Slope) {
                Moved = true;
                break;
            }
            Step *= 0.5;
        }
        if (!Moved) break;
        std::vector<double> S(Size), Y(Size);
        for (size_t I = 0; I < Size; ++I) {
            S[I] = NewW[I] - W[I];
            Y[I] = NewG[I] - G[I];
        }
        if (Dot(S, Y) > 1e-12) {
            Steps.emplace_back(std::move(S), std::move(Y));
            if (Steps.size() > Memory) Steps.pop_front();
        }
        const double Fall = F - NewF;
        W.swap(NewW);
        G.swap(NewG);
        F = NewF;
        if (Log && Iteration % 10 == 0)
            *Log << "step " << Iteration << ": penalised training loss " << F << "\n";
        if (Fall < Tolerance) break;
    }
    return W;
}

std::vector<double> FitWeights(const TDataSet& Data, const std::vector<bool>& Held,
                               const TFitOptions& Options, std::ostream* Log) {
    const size_t Size = FeatureCount;
    const std::vector<double> Scale = FeatureScales(Data, Held);
    std::vector<double> L2(Size, 0.0);
    for (int F = 0; F < BiasFeature; ++F) L2[size_t(F)] = Options.L2[FeatureLevel(F)];
    std::vector<double> W = Minimise(
        [&](const std::vector<double>& At, std::vector<double>& Gradient) {
            return Objective(Data, Held, L2, Scale, At, Gradient);
        },
        std::vector<double>(Size, 0.0), Options.MaxIterations, Options.Tolerance, Log);
    for (size_t I = 0; I < Size; ++I) W[I] /= Scale[I];
    return W;
}

double BestScale(const TDataSet& Data, const std::vector<bool>& Held,
                 const std::vector<int32_t>& Evaluation) {
    // Newton's method on the one factor, from a small start.
    double A = 1.0 / EvalScale;
    for (int Iteration = 0; Iteration < 50; ++Iteration) {
        double First = 0, Second = 0;
        for (size_t R = 0; R < Data.Rows(); ++R) {
            if (Held[R]) continue;
            const double X = Evaluation[R];
            const double P = Sigmoid(A * X);
            First += (P - Data.Target[R]) * X;
            Second += P * (1 - P) * X * X;
        }
        if (Second <= 0) break;
        const double Change = First / Second;
        A -= Change;
        if (std::abs(Change) < 1e-12) break;
    }
    return A;
}

void WriteSetWeightFile(std::ostream& Out, const std::vector<double>& W,
                        const std::vector<std::string>& Header, int32_t Scale, double BiasLogit,
                        const char* Columns) {
    // Points of a weight, within what the table holds.
    auto Points = [Scale](double Logit) {
        return int(std::clamp(std::lround(Logit * Scale), -32767L, 32767L));
    };
    for (const std::string& Line : Header) Out << "# " << Line << "\n";
    Out << "scale " << Scale << "\n";
    Out << "bias " << Points(BiasLogit) << "\n";
    Out << "# " << Columns << "\n";
    for (int Set = 0; Set < CodeSetCount; ++Set) {
        const std::array<int, 4> C = CodeSetCodes(Set);
        Out << C[0] << C[1] << C[2] << C[3] << ' ' << Points(SetWeight(W, RoleMover, Set)) << ' '
            << Points(SetWeight(W, RoleOther, Set)) << "\n";
    }
}

void WriteWeightFile(std::ostream& Out, const std::vector<double>& W,
                     const std::vector<std::string>& Header) {
    WriteSetWeightFile(Out, W, Header, EvalScale, W[BiasFeature],
                       "code set (the four line codes, largest first), weight for the side to "
                       "move, weight for the other side");
}

} // namespace zivor::fit
