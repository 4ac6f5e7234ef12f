/*
 * Moves the tracked point within the target area, then resamples the live structure or runs a
 * matching pass, as CellMode selects. Mouse presses choose the mode and go through the same
 * placement routine. Mode and capture request live in the shared state, so both must be set before
 * placement starts.
 */
#include "TargetPlacement.h"

#include "Capture.h"
#include "Matching.h"
#include "Numbers.h"
#include "Sampling.h"

namespace okulon {

// With a 200-wide target and a 40-wide sample, TrackX ends up in 20..180.
void LimitTrackedPoint(TrackerState& s)
{
    if (s.TrackX < s.HalfSampleWidth)
        s.TrackX = s.HalfSampleWidth;
    if (s.TrackY < s.HalfSampleHeight)
        s.TrackY = s.HalfSampleHeight;
    if (s.TrackX + s.HalfSampleWidth > s.TargetWidth)
        s.TrackX = static_cast<std::int16_t>(s.TargetWidth - s.HalfSampleWidth);
    if (s.TrackY + s.HalfSampleHeight > s.TargetHeight)
        s.TrackY = static_cast<std::int16_t>(s.TargetHeight - s.HalfSampleHeight);
}

void PlaceSample(EngineContext& ctx, int x, int y)
{
    TrackerState& s = ctx.S;
    SpreadCaptureBuffer(s);
    s.TrackX = SaturateInt16(x);
    s.TrackY = SaturateInt16(y);
    LimitTrackedPoint(s);
    s.LossCount = 0;
    if (s.CellMode == -1 && !s.Live.Points.empty()) {
        if (s.Live.Count == 0)
            SampleDefaultPattern(s, s.TrackX, s.TrackY);
        // Not an else: laying the default pattern sets Count, so its points are read again here,
        // and those outside the sample take the centre's colour.
        if (s.Live.Count > 0)
            SampleStructure(s, s.TrackX, s.TrackY);
    }
    CopyTargetArea(ctx, s.Video, s.MirrorVideo);
    s.VideoPen = Rgb(80, 80, 80);
    FrameRect(s.Video, s.TrackX - s.HalfSampleWidth, s.TrackY - s.HalfSampleHeight, s.TrackX + s.HalfSampleWidth,
              s.TrackY + s.HalfSampleHeight, s.VideoPen);
    ctx.View().VideoChanged();
    // A pending capture leaves the sample picture as it was.
    if (!s.CaptureRequested) {
        CopyRect(s.Video, s.TrackX - s.HalfSampleWidth, s.TrackY - s.HalfSampleHeight, s.SampleWidth,
                 s.SampleHeight, s.SamplePicture, 0, 0);
        ctx.View().SamplePictureChanged();
    }
    if (s.CellMode >= 0)
        MatchFrame(ctx);
    // Cleared last, so the request still stands when MatchFrame is called.
    s.CaptureRequested = false;
}

void PlaceTargetByMouse(EngineContext& ctx, MouseButton button, int x, int y)
{
    TrackerState& s = ctx.S;
    s.TrackX = SaturateInt16(x);
    s.TrackY = SaturateInt16(y);
    LimitTrackedPoint(s);
    s.CaptureRequested = false;
    switch (button) {
    case MouseButton::Right:
        s.CellMode = -1;
        PlaceSample(ctx, s.TrackX, s.TrackY);
        break;
    case MouseButton::Left:
        s.CellMode = 0;
        PlaceSample(ctx, s.TrackX, s.TrackY);
        break;
    // The point has moved, but nothing is sampled, matched or redrawn.
    case MouseButton::Middle:
        break;
    }
}

} // namespace okulon
