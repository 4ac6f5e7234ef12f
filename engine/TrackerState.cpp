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

void ResizePoints(std::vector<PointRecord>& table, int entries)
{
    table.resize(static_cast<std::size_t>(std::max(entries, 0)));
}

} // namespace okulon
