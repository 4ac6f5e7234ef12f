#include "Capture.h"

#include "Numbers.h"
#include "Sampling.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace okulon {

namespace {

// Tells the event log that copies of the screen fail, once for a run of
// failures: a frame that is skipped for want of a picture must not flood it.
void NoteFailedCopy(EngineContext& ctx)
{
    if (ctx.ScreenCopyFailing)
        return;
    ctx.ScreenCopyFailing = true;
    const std::string reason = ctx.Screen ? ctx.Screen->FailureReason() : std::string("there is no screen to copy");
    ctx.LogEvent("The screen could not be copied" + (reason.empty() ? std::string() : ": " + reason) +
                 ". Frames are skipped until a copy succeeds again.");
}

// The target area as the screen shows it, width x height pixels row by row
// (in ctx.GrabbedPixels); the parts off the screen are black. False when the
// screen gave no picture: the pixels then must not be used.
bool GrabTargetArea(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    const int w = s.TargetWidth;
    const int h = s.TargetHeight;
    std::vector<Color>& pixels = ctx.GrabbedPixels;
    pixels.clear(); // nothing of the previous frame may show through
    if (w <= 0 || h <= 0)
        return false;
    if (!ctx.Screen || !ctx.Screen->Grab(s.CaptureOrigin.X, s.CaptureOrigin.Y, w, h, pixels)) {
        NoteFailedCopy(ctx);
        return false;
    }
    ctx.ScreenCopyFailing = false;
    pixels.resize(static_cast<std::size_t>(w) * h, Black);
    return true;
}

// The grabbed target area into dst at (0, 0); mirrored, source column c
// lands in column W - 1 - c. Pixels that fall outside dst are left out.
void PutTargetArea(const TrackerState& s, const std::vector<Color>& pixels, Bitmap& dst, bool mirror)
{
    const int w = s.TargetWidth;
    const int h = s.TargetHeight;
    if (w <= 0 || h <= 0 || pixels.size() < static_cast<std::size_t>(w) * h)
        return;
    const int rows = std::min(h, dst.Height());
    const int columns = std::min(w, dst.Width());
    for (int y = 0; y < rows; ++y) {
        const Color* src = pixels.data() + static_cast<std::size_t>(y) * w;
        Color* out = dst.Row(y);
        if (!mirror) {
            std::copy(src, src + columns, out);
            continue;
        }
        // Destination column W - 1 - c for source column c; only those inside dst.
        for (int x = w - columns; x < w; ++x)
            out[w - 1 - x] = src[x];
    }
}

} // namespace

void CopyTargetArea(EngineContext& ctx, Bitmap& dst, bool mirror)
{
    if (GrabTargetArea(ctx))
        PutTargetArea(ctx.S, ctx.GrabbedPixels, dst, mirror);
}

void SpreadCaptureBuffer(TrackerState& s)
{
    const int w = s.TargetWidth;
    const int h = s.TargetHeight;
    const std::size_t size = s.CaptureBuffer.size();
    for (int x = 1; x <= w - 1; ++x) {
        for (int y = 1; y <= h - 1; ++y) {
            const std::size_t i = static_cast<std::size_t>(x) + static_cast<std::size_t>(w) * y;
            if (4 * i + 3 >= size)
                continue;
            PlaneCell& cell = s.Plane(x, y);
            cell.R = s.CaptureBuffer[4 * i + 3];
            cell.G = s.CaptureBuffer[4 * i + 2];
            cell.B = s.CaptureBuffer[4 * i + 1];
        }
    }
}

bool CaptureFrame(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    const int w = s.TargetWidth;
    const int h = s.TargetHeight;
    if (w <= 0 || h <= 0)
        return false;
    const std::size_t byteCount = static_cast<std::size_t>(w + 1) * (h + 1) * 4;
    // One grab for both pictures: they show the same moment. Without a
    // picture both keep the last one, and so do the planes.
    if (!GrabTargetArea(ctx))
        return false;
    const std::vector<Color>& pixels = ctx.GrabbedPixels;
    PutTargetArea(s, pixels, s.Video, s.MirrorVideo);
    if (s.CaptureBitmap.Width() != w || s.CaptureBitmap.Height() != h)
        s.CaptureBitmap.SetSize(w, h, Black);
    PutTargetArea(s, pixels, s.CaptureBitmap, s.MirrorVideo);
    // The bitmap's pixels as bytes blue, green, red, unused, from byte 1 on.
    if (s.CaptureBuffer.size() < static_cast<std::size_t>(w + 1) * (h + 2) * 4)
        s.CaptureBuffer.resize(static_cast<std::size_t>(w + 1) * (h + 2) * 4);
    const std::size_t bitmapBytes = static_cast<std::size_t>(w) * h * 4;
    const std::size_t n = std::min({byteCount, bitmapBytes, s.CaptureBuffer.size() - 1});
    // Pixel p (row p / w, column p % w) for every whole pixel of the n bytes.
    const std::size_t pixelCount = (n + 3) / 4;
    std::uint8_t* out = s.CaptureBuffer.data() + 1;
    std::size_t p = 0;
    for (int y = 0; p < pixelCount; ++y) {
        const Color* row = s.CaptureBitmap.Row(y);
        for (int x = 0; x < w && p < pixelCount; ++x, ++p, out += 4) {
            const Color c = row[x];
            out[0] = static_cast<std::uint8_t>(BlueOf(c));
            out[1] = static_cast<std::uint8_t>(GreenOf(c));
            out[2] = static_cast<std::uint8_t>(RedOf(c));
            out[3] = 0;
        }
    }
    SpreadCaptureBuffer(s);
    return true;
}

void ShowCaptureUnmirrored(TrackerState& s)
{
    const int w = std::min<int>(s.TargetWidth, s.CaptureBitmap.Width());
    const int h = std::min<int>(s.TargetHeight, s.CaptureBitmap.Height());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.Video.SetPixel(x, y, s.CaptureBitmap.Pixel(s.MirrorVideo ? w - 1 - x : x, y));
}

void DrawStructurePoints(TrackerState& s, long long cx, long long cy)
{
    const int last = std::min<int>(s.PointCount, static_cast<int>(s.Live.Points.size()) - 1);
    for (int p = 1; p <= last; ++p) {
        const SamplePoint& e = s.Live.Points[static_cast<std::size_t>(p)];
        if (e.Tolerance != ExcludedTolerance)
            SetPixelAt(s.Video, cx + e.Dx, cy + e.Dy, s.StructureColor);
    }
}

void DrawStructureOverlay(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    if (s.PointCount > 0)
        DrawStructurePoints(s, s.TargetWidth / 2, s.TargetHeight / 2);
    ctx.View().VideoChanged();
}

} // namespace okulon
