#include "Statistics.h"

#include "Matching.h"

namespace okulon {

std::string StatisticsLine(const TrackerState& s)
{
    const int best = s.BestCell;
    const int w = best >= 1 && best < static_cast<int>(s.CellResult.size())
                      ? s.CellResult[static_cast<std::size_t>(best)].W
                      : 0;
    return "T = " + std::to_string(s.CurrentRow) + " C = " + std::to_string(s.CurrentCol + 1) +
           "  W = " + std::to_string(w) + " XF = " + std::to_string(s.TrackX) + " YF = " +
           std::to_string(s.TrackY) + " FPS = " + FormatFps(s.FpsValue);
}

} // namespace okulon
