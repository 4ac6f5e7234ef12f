#include "Sampling.h"

#include "Channels.h"
#include "Numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace okulon {

Rgb3 PlaneRgb(const TrackerState& s, long long x, long long y)
{
    // Sampling positions are not checked by the callers (a centre near the
    // plane's edge puts points outside it). Such points read as black rather
    // than outside the plane.
    if (x < 0 || y < 0 || x >= PlaneSize || y >= PlaneSize)
        return {};
    const PlaneCell& c = s.Plane(static_cast<int>(x), static_cast<int>(y));
    return {c.R, c.G, c.B};
}

void SamplePointAt(TrackerState& s, int n, int tolerance, long long px, long long py)
{
    if (n <= 0 || n >= static_cast<int>(s.Live.Points.size()))
        return;
    SamplePoint& e = s.Live.Points[static_cast<std::size_t>(n)];
    if (s.Live.Count == 0) {
        e.Dx = static_cast<std::int32_t>(px);
        e.Dy = static_cast<std::int32_t>(py);
    }
    const Rgb3 c = PlaneRgb(s, px, py);
    e.R = c.R;
    e.G = c.G;
    e.B = c.B;
    const Hsl hsl = DeriveChannels(c.R, c.G, c.B);
    e.H = hsl.H;
    e.S = hsl.S;
    e.L = hsl.L;
    e.Tolerance = tolerance;
}

int MeanBrightness(const TrackerState& s)
{
    if (s.PointCount <= 0)
        return 0;
    int sr = 0, sg = 0, sb = 0; // at most 100 points of 0..255: each sum fits 16 bits
    for (int i = 1; i <= s.PointCount; ++i) {
        const SamplePoint& e = s.Live.Points[static_cast<std::size_t>(i)];
        sr += e.R;
        sg += e.G;
        sb += e.B;
    }
    return (sr + sg + sb) / 3 / s.PointCount;
}

namespace {

void SetRelativeColours(TrackerState& s, int m)
{
    for (int i = 1; i <= s.PointCount; ++i) {
        SamplePoint& e = s.Live.Points[static_cast<std::size_t>(i)];
        e.DR = e.R - m;
        e.DG = e.G - m;
        e.DB = e.B - m;
    }
}

bool InsideSample(const TrackerState& s, long long dx, long long dy)
{
    return s.SampleWidth >= 2 * std::llabs(dx) && s.SampleHeight >= 2 * std::llabs(dy);
}

} // namespace

void SampleDefaultPattern(TrackerState& s, int a, int b)
{
    // The pattern has up to 39 points. When the live table holds fewer entries
    // (MaxPoints below 39) the points that do not fit are left out, so the
    // pattern is cut short instead of writing past the table.
    const int capacity = static_cast<int>(s.Live.Points.size()) - 1;
    s.PointCount = 0;
    auto take = [&](long long x, long long y, int tolerance) {
        if (s.PointCount >= capacity)
            return;
        ++s.PointCount;
        SamplePointAt(s, s.PointCount, tolerance, x, y);
    };
    take(a, b, 10);
    for (int k = -4; k <= 5; ++k) {
        take(a, b + 6 * k, 20);
        take(a + 10, b + 5 * k, 40);
        take(a - 10, b + 5 * k, 40);
    }
    for (int k = 1; k <= 8; ++k) {
        const int dx = static_cast<int>(RoundHalfEven(39.0 * std::cos(45.0 * k * 0.01745)));
        const int dy = static_cast<int>(RoundHalfEven(39.0 * std::sin(45.0 * k * 0.01745)));
        if (InsideSample(s, dx, dy))
            take(a + dx, b + dy, 50);
    }
    const int m = MeanBrightness(s);
    SetRelativeColours(s, m);
    for (int i = 1; i <= s.PointCount; ++i) {
        SamplePoint& e = s.Live.Points[static_cast<std::size_t>(i)];
        e.Dx -= a;
        e.Dy -= b;
        if (!InsideSample(s, e.Dx, e.Dy))
            e.Tolerance = ExcludedTolerance;
    }
    if (!s.Live.Points.empty()) {
        s.Live.Mean = m;
        s.Live.Count = s.PointCount;
    }
}

void SampleStructure(TrackerState& s, int a, int b)
{
    if (s.Live.Points.empty())
        return;
    const int count = std::min<int>(s.Live.Count, static_cast<int>(s.Live.Points.size()) - 1);
    if (count <= 0)
        return;
    s.PointCount = 0;
    for (int i = 1; i <= count; ++i) {
        ++s.PointCount;
        const SamplePoint& e = s.Live.Points[static_cast<std::size_t>(i)];
        const long long dx = e.Dx;
        const long long dy = e.Dy;
        if (InsideSample(s, dx, dy))
            SamplePointAt(s, i, e.Tolerance, a + dx, b + dy);
        else
            SamplePointAt(s, i, ExcludedTolerance, a, b);
    }
    const int m = MeanBrightness(s);
    SetRelativeColours(s, m);
    s.Live.Mean = m;
}

} // namespace okulon
