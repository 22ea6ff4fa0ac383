#include "runwide/Turn.h"

namespace zivor {

TTurn Turn;
TBoard MainBoard;

} // namespace zivor
