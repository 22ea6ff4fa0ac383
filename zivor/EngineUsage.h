#pragma once
// What zivor, the exchange-file engine, says about itself on its command line.

#include "runwide/EngineOptions.h"

namespace zivor {

// The usage of zivor: its name, its usage text and what its folder holds.
extern const TProgramUsage EngineUsage;

} // namespace zivor
