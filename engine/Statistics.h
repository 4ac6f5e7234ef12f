// The statistics line the main window shows after every frame.
#pragma once

#include "TrackerState.h"

#include <string>

namespace okulon {

// The frame rate as the statistics line shows it ("#.0").
std::string FormatFps(double fps);

// "T = row C = column  W = value XF = x YF = y FPS = rate", with the match
// value of the best cell (0 when there is none).
std::string StatisticsLine(const TrackerState& s);

} // namespace okulon
