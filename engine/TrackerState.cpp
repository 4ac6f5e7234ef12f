#include "TrackerState.h"

#include <algorithm>

namespace okulon {

TrackerState::TrackerState()
    : PixelPlane(static_cast<std::size_t>(PlaneSize) * PlaneSize)
    , Video(VideoWidth, VideoHeight, Black)
    , SamplePicture(SamplePictureSize, SamplePictureSize, White)
{
    // The charts are drawn even before (or without) a window: at the windows' design sizes.
    ResizeStripes(*this, StripesDefaultWidth, StripesDefaultHeight);
    ResizeChannelDiagram(*this, ChannelDiagramDefaultWidth, ChannelDiagramDefaultHeight);
}

void SetSampleSize(TrackerState& s, std::int16_t width, std::int16_t height)
{
    s.SampleWidth = width;
    s.SampleHeight = height;
    s.HalfSampleWidth = static_cast<std::int16_t>(width / 2);
    s.HalfSampleHeight = static_cast<std::int16_t>(height / 2);
}

void LiveStructure::Clear()
{
    if (!Points.empty()) {
        Count = 0;
        Mean = 0;
    }
    for (SamplePoint& p : Points)
        p.ClearAllButHsl();
}

namespace {

// Resizes the points; returns whether what is kept with the table is to be
// reset, that is whether the table had or has no entry 0.
bool ResizeTable(std::vector<SamplePoint>& points, int entries)
{
    const bool hadNone = points.empty();
    points.resize(static_cast<std::size_t>(std::max(entries, 0)));
    return hadNone || points.empty();
}

} // namespace

void ResizePoints(LiveStructure& live, int entries)
{
    if (ResizeTable(live.Points, entries)) {
        live.Count = 0;
        live.Mean = 0;
    }
}

void ResizePoints(SampleCell& cell, int entries)
{
    if (ResizeTable(cell.Points, entries))
        cell.Filled = false;
}

} // namespace okulon
