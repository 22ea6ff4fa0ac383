#include "board/GameRules.h"

namespace zivor {

TGameRules GameRules;

namespace {

// INFO rule bits: exactly five, a continuous game, renju, caro, and from 16 on the swap openings.
constexpr int64_t ExactBit = 1, ContinuousBit = 2, RenjuBit = 4, CaroBit = 8;
constexpr int64_t SwapBits = ~int64_t{15};

} // namespace

bool RuleOfInfo(int64_t Value, TRule& Rule) {
    if (Value < 0) return false;
    // What only a manager acts on is no part of the rule.
    const int64_t Bits = Value & ~(ContinuousBit | SwapBits);
    if (Bits & CaroBit) return false;
    // Renju's black already wins by exactly five: the exact-five bit adds nothing to it.
    if (Bits & RenjuBit)
        Rule = TRule::Renju;
    else if (Bits & ExactBit)
        Rule = TRule::Standard;
    else
        Rule = TRule::Freestyle;
    return true;
}

const char* RuleName(TRule Rule) {
    switch (Rule) {
    case TRule::Standard:
        return "standard";
    case TRule::Renju:
        return "renju";
    default:
        return "freestyle";
    }
}

} // namespace zivor
