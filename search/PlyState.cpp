#include "search/PlyState.h"

namespace zivor {

TPlyState Plies;

} // namespace zivor
