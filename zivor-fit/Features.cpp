// The fit's features: the parts a code set's weight is made of (its codes, its pairs of codes
// and the set itself) and the set's weight put together from them.

#include "zivor-fit/FitProgram.h"

namespace zivor::fit {

namespace {

// The feature of a pair of codes A ≥ B within a role's block.
int PairIndex(int A, int B) {
    return CodeParts + A * (A + 1) / 2 + B;
}

// The parts of every code set in both roles, computed once.
struct TPartTable {
    std::vector<TFeaturePart> Parts[2][CodeSetCount];
    TPartTable() {
        for (int Role = 0; Role < 2; ++Role)
            for (int Set = 0; Set < CodeSetCount; ++Set) {
                const std::array<int, 4> C = CodeSetCodes(Set);
                int Times[RoleFeatures] = {};
                for (int I = 0; I < 4; ++I) {
                    ++Times[C[size_t(I)]];
                    // Codes come largest first, so the pair's first is the larger.
                    for (int J = I + 1; J < 4; ++J) ++Times[PairIndex(C[size_t(I)], C[size_t(J)])];
                }
                ++Times[CodeParts + PairParts + Set];
                for (int F = 0; F < RoleFeatures; ++F)
                    if (Times[F] > 0)
                        Parts[Role][Set].push_back(
                            TFeaturePart{uint16_t(Role * RoleFeatures + F), uint8_t(Times[F])});
            }
    }
};

const TPartTable& PartTable() {
    static const TPartTable Table;
    return Table;
}

} // namespace

int FeatureLevel(int Feature) {
    if (Feature == BiasFeature) return 3;
    const int F = Feature % RoleFeatures;
    return F < CodeParts ? 0 : F < CodeParts + PairParts ? 1 : 2;
}

const std::vector<TFeaturePart>& SetParts(int Role, int Set) {
    return PartTable().Parts[Role][Set];
}

double SetWeight(const std::vector<double>& W, int Role, int Set) {
    double Total = 0;
    for (const TFeaturePart& P : SetParts(Role, Set)) Total += W[P.Feature] * P.Times;
    return Total;
}

} // namespace zivor::fit
