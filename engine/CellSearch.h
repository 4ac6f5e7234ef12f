// The search of one cell: the first position of the search window (rows top
// to bottom, each left to right) with the highest score above 0. Two ways
// give the same result to the bit: the literal one, position by position
// through RawScore, and the fast one, through per-pass maps of the planes and
// the row kernels.
#pragma once

#include "PlaneMaps.h"
#include "TrackerState.h"

#include <cstdint>

namespace okulon {

// A position's score is ScoreNumerator / (mean difference + 1).
inline constexpr std::int32_t ScoreNumerator = 32000;

// Entry i of cell k, or an empty record where the tables are shorter.
const SamplePoint& CellEntry(const TrackerState& s, int k, int i);
// Entry i of the live structure, or an empty record.
const SamplePoint& LiveEntry(const TrackerState& s, int i);
// Whether point i of the structure is left out (it lies outside the sample).
bool ExcludedPoint(const TrackerState& s, int i);

// The candidate positions of one cell: the search window cut down to the
// positions where the tracked rectangle fits.
struct SearchWindow {
    IndexRange X, Y;
    bool Empty() const { return X.Empty() || Y.Empty(); }
};

// The window around (cx, cy), MaxShift to each side.
SearchWindow CandidateWindow(const TrackerState& s, int cx, int cy);

struct BestPosition {
    bool Failed = false; // no point takes part
    std::int32_t Score = 0;
    int X = 0;
    int Y = 0;
};

// The literal search.
BestPosition BestByRawScore(const TrackerState& s, int k, const SearchWindow& win);

// The fast search. Values the 16-bit kernels cannot take go to BestByRawScore.
BestPosition BestByMaps(const TrackerState& s, MatchWorkspace& ws, int k, const SearchWindow& win);

} // namespace okulon
