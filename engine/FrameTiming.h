// Frame timing on the 32-bit millisecond tick counter, shared by the
// recognition loop and the automatic calibration.
#pragma once

#include "TrackerState.h"

#include <algorithm>
#include <cstdint>

namespace okulon {

// Milliseconds from `from` to `to`. The counter wraps around to 0 after 2^32 ms
// (about 49.7 days); the difference is taken modulo 2^32, which stays correct
// across the wrap for any interval shorter than that. No tick value is special.
inline std::uint32_t TicksBetween(std::uint32_t from, std::uint32_t to)
{
    return to - from;
}

// The frame period as an unsigned count; a negative period counts as 0.
inline std::uint32_t FramePeriod(const TrackerState& s)
{
    return static_cast<std::uint32_t>(std::max<int>(s.FramePeriodMs, 0));
}

// Tick at which the wait of the last frame ends: FrameStartTick + FramePeriodMs,
// modulo 2^32. Both are read now, so a configuration applied during the wait
// takes effect at once.
inline std::uint32_t NextFrameDueTick(const TrackerState& s)
{
    return s.FrameStartTick + FramePeriod(s);
}

// Milliseconds from now until NextFrameDueTick; 0 when that time has come or
// the frame overran its period.
inline std::uint32_t MsUntilNextFrame(const TrackerState& s, std::uint32_t now)
{
    const std::uint32_t period = FramePeriod(s);
    const std::uint32_t elapsed = TicksBetween(s.FrameStartTick, now);
    return elapsed >= period ? 0 : period - elapsed;
}

} // namespace okulon
