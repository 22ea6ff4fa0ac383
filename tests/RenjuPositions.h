#pragma once
// Classic renju positions around the square (7, 7): black's stones, white's, and whether a
// black stone on (7, 7) is forbidden. Every judge of renju's forbidden moves is tested on them:
// the engine's, the manager's and the win checker's.

#include <utility>
#include <vector>

namespace zivor::test {

// A renju position: black stones ('x') and white ones, the square examined and whether a black
// stone there is forbidden.
struct TForbiddenCase {
    const char* Name;
    std::vector<std::pair<int, int>> Black, White;
    bool Forbidden;
};

inline const TForbiddenCase ForbiddenCases[] = {
    {"double three", {{8, 7}, {9, 7}, {7, 8}, {7, 9}}, {}, true},
    {"double four", {{8, 7}, {9, 7}, {10, 7}, {7, 8}, {7, 9}, {7, 10}}, {}, true},
    {"two fours in one line", {{4, 7}, {6, 7}, {8, 7}, {10, 7}}, {}, true},
    {"overline", {{5, 7}, {6, 7}, {8, 7}, {9, 7}, {10, 7}}, {}, true},
    {"a five beside an overline",
     {{7, 8}, {7, 9}, {7, 10}, {7, 11}, {5, 7}, {6, 7}, {8, 7}, {9, 7}, {10, 7}},
     {},
     false},
    {"four and three", {{8, 7}, {9, 7}, {10, 7}, {7, 8}, {7, 9}}, {}, false},
    {"a three that no square makes a straight four",
     {{8, 7}, {9, 7}, {7, 8}, {7, 9}},
     {{5, 7}, {11, 7}},
     false},
    // The split three's one straight-four square (9, 7) would make three fours: it is
    // forbidden, so that three is no three, and one real three is allowed.
    {"a three whose straight-four square is forbidden",
     {{8, 7}, {10, 7}, {7, 8}, {7, 9}, {9, 8}, {9, 9}, {9, 10}, {10, 8}, {11, 9}, {12, 10}},
     {},
     false},
    {"the same double three without the stones that forbid that square",
     {{8, 7}, {10, 7}, {7, 8}, {7, 9}},
     {},
     true},
};

} // namespace zivor::test
