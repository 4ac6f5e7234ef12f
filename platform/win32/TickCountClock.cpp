/*
 * Passes the clock interface's calls straight to Windows: the millisecond tick count and a sleep
 * of the calling thread.
 */
#include "TickCountClock.h"

#include "SystemClock.h"

#include <windows.h>

namespace okulon {

std::uint32_t TickCountClock::TickCount()
{
    return static_cast<std::uint32_t>(GetTickCount());
}

void TickCountClock::Sleep(std::uint32_t ms)
{
    ::Sleep(ms);
}

std::unique_ptr<IClock> OpenSystemClock()
{
    return std::make_unique<TickCountClock>();
}

} // namespace okulon
