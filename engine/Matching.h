// Matching the planes against the matrix of samples: the frame's decision and
// the tracking of the target.
#pragma once

#include "EngineContext.h"

#include <cstdint>
#include <optional>
#include <string>

namespace okulon {

// Weighted difference of the block average around (px, py) against entry i of
// cell k over the channels R, G, B, H, S, L. Block pixels outside the plane
// count as black; the sums are 32-bit.
int AbsoluteDifference(const TrackerState& s, long long px, long long py, int k, int i);

// Weighted difference of the pixel (px, py), relative to the mean brightness
// m, against entry i of cell k, less the entry's tolerance; never below 0.
long long RelativeDifference(const TrackerState& s, long long px, long long py, int k, int i, int m);

// Score of cell k with its tracked point at (x, y); none when no point of the
// structure takes part (every point excluded).
std::optional<std::int32_t> RawScore(const TrackerState& s, int k, int x, int y);

// Whether a matching pass with a best cell writes the statistics line and
// tells the views: a frame of the recognition loop writes it once at its end
// instead.
enum class StatisticsReport { Now, AtFrameEnd };

// One matching pass over every filled cell.
void MatchFrame(EngineContext& ctx, StatisticsReport statistics = StatisticsReport::Now);

} // namespace okulon
