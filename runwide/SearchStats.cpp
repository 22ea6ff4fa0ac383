#include "runwide/SearchStats.h"

namespace zivor {

TSearchStats SearchStats;

} // namespace zivor
