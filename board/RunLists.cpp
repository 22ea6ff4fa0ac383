#include "board/RunLists.h"

namespace zivor {

TRunLists Lists;

} // namespace zivor
