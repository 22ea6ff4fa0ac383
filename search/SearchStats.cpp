#include "search/SearchStats.h"

namespace zivor {

TSearchStats SearchStats;

} // namespace zivor
