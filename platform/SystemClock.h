// The system's millisecond clock, whichever the build's system is.
#pragma once

#include "Ports.h"

#include <memory>

namespace okulon {

std::unique_ptr<IClock> OpenSystemClock();

} // namespace okulon
