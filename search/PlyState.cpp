#include "search/PlyState.h"

namespace zivor {

// Zero-initialised static storage: nothing of it is written before a search uses it.
TPlyState Plies;

} // namespace zivor
