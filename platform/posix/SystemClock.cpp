/*
 * Makes a SteadyClock the system clock; its ticks count from this call.
 */
#include "SteadyClock.h"
#include "SystemClock.h"

namespace okulon {

std::unique_ptr<IClock> OpenSystemClock()
{
    return std::make_unique<SteadyClock>();
}

} // namespace okulon
