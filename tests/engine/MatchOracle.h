// A plain, literal matching pass: position by position, point by point, pixel
// by pixel, exactly in the order of the written algorithm. The production
// pass must give the same results; this version is kept only as the reference.
#pragma once

#include "Channels.h"
#include "EngineContext.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace okulon::oracle {

// The pixel at (x, y); outside the plane it is black.
inline PlaneCell Pixel(const TrackerState& s, long long x, long long y)
{
    // Both limits are inclusive, so 0 and 200 are real plane positions. The test runs on the wide
    // values, and the narrowing to int below happens once they are known to fit.
    if (x < 0 || y < 0 || x > 200 || y > 200)
        return {};
    return s.Plane(static_cast<int>(x), static_cast<int>(y));
}

// A cell or point past the end yields a shared all-zero entry, so callers need no size check. Just
// the upper bounds are tested; k and i must not be negative.
inline const SamplePoint& Entry(const TrackerState& s, int k, int i)
{
    static const SamplePoint zero{};
    if (k >= static_cast<int>(s.SampleMatrix.size()))
        return zero;
    const auto& points = s.SampleMatrix[static_cast<std::size_t>(k)].Points;
    return i < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(i)] : zero;
}

// The index test has to come first, because the later operands read the cell.
inline bool Filled(const TrackerState& s, int k)
{
    return k < static_cast<int>(s.SampleMatrix.size()) && !s.SampleMatrix[static_cast<std::size_t>(k)].Points.empty() &&
           s.SampleMatrix[static_cast<std::size_t>(k)].Filled;
}

inline long long AbsoluteDifference(const TrackerState& s, long long px, long long py, int k, int i)
{
    const long long kw = s.KeyPointWidth, kh = s.KeyPointHeight;
    // Both factors are odd, so n cannot be zero. With a negative half size the loops below do not
    // run and the block mean is black.
    const long long n = (2 * kw + 1) * (2 * kh + 1);
    int sr = 0, sg = 0, sb = 0;
    for (long long x = px - kw; x <= px + kw; ++x)
        for (long long y = py - kh; y <= py + kh; ++y) {
            sr += Pixel(s, x, y).R;
            sg += Pixel(s, x, y).G;
            sb += Pixel(s, x, y).B;
        }
    // Pixels outside the plane add nothing but still count in n, so a block across the edge
    // averages darker. The means are truncated before the HSL values are derived from them.
    const int rb = static_cast<int>(sr / n), gb = static_cast<int>(sg / n), bb = static_cast<int>(sb / n);
    const Hsl hsl = DeriveChannels(rb, gb, bb);
    const auto& c = Entry(s, k, i);
    const auto& w = s.ChannelWeights;
    // A hue difference above 180 loses 180: 300 becomes 120, while 180 itself stays.
    long long h = std::llabs(hsl.H - static_cast<long long>(c.H));
    if (h > 180)
        h -= 180;
    return w[Channel::R] * std::llabs(rb - static_cast<long long>(c.R)) +
           w[Channel::G] * std::llabs(gb - static_cast<long long>(c.G)) +
           w[Channel::B] * std::llabs(bb - static_cast<long long>(c.B)) +
           w[Channel::S] * std::llabs(hsl.S - static_cast<long long>(c.S)) + w[Channel::H] * h +
           w[Channel::L] * std::llabs(hsl.L - static_cast<long long>(c.L));
}

// Compares one pixel, not a block mean, after taking off the brightness m of the whole point set.
// Tolerance is deducted once from the weighted sum, so a negative one adds to the difference.
inline long long RelativeDifference(const TrackerState& s, long long px, long long py, int k, int i, long long m)
{
    const auto& c = Entry(s, k, i);
    const auto& w = s.ChannelWeights;
    const long long d = w[Channel::DR] * std::llabs(Pixel(s, px, py).R - m - c.DR) +
                        w[Channel::DG] * std::llabs(Pixel(s, px, py).G - m - c.DG) +
                        w[Channel::DB] * std::llabs(Pixel(s, px, py).B - m - c.DB) - c.Tolerance;
    return d < 0 ? 0 : d;
}

// Needs two passes over the points, since the relative terms depend on the mean brightness m that
// the first pass collects. Offsets come from the cell, but the 999 exclusion is read from the live
// structure.
inline std::optional<long long> RawScore(const TrackerState& s, int k, long long x, long long y)
{
    long long n = 0, s1 = 0, m = 0;
    for (int i = 1; i <= s.PointCount; ++i) {
        const long long px = x + Entry(s, k, i).Dx;
        const long long py = y + Entry(s, k, i).Dy;
        if (s.Live.Points[static_cast<std::size_t>(i)].Tolerance == 999)
            continue;
        n += 1;
        s1 += AbsoluteDifference(s, px, py, k, i);
        // The division by 3 truncates per pixel, before summing; dividing the total instead could
        // give another m.
        m += (Pixel(s, px, py).R + Pixel(s, px, py).G + Pixel(s, px, py).B) / 3;
    }
    if (n == 0)
        return std::nullopt;
    m = m / n;
    long long s2 = 0;
    for (int i = 1; i <= s.PointCount; ++i) {
        const long long px = x + Entry(s, k, i).Dx;
        const long long py = y + Entry(s, k, i).Dy;
        // A point failing this test adds no relative term but still counts in n. With a width of
        // 40 and KeyPointWidth 1, px may run from 3 to 38.
        if (py >= 2 && py < s.TargetHeight && px - s.KeyPointWidth >= 2 && px + s.KeyPointWidth < s.TargetWidth)
            s2 += RelativeDifference(s, px, py, k, i, m);
    }
    // The added 1 keeps an exact match from dividing by zero; a mean difference of 99 gives 320.
    return 32000 / ((s1 + s2) / n + 1);
}

// The scoring, decision, tracking and loss handling of a pass (no drawing,
// no lists, no capture step). align is the text of the alignment parameter.
inline void MatchFrame(TrackerState& s, const std::string& align)
{
    // Cells count from 1, hence the extra element. Clearing here leaves skipped cells at their
    // default result, whereas RowBest keeps old values if the block below is skipped.
    s.CellResult.assign(static_cast<std::size_t>(s.CellCount) + 1, CellScore{});
    s.RowBest.resize(static_cast<std::size_t>(s.MatrixRows) + 1);
    s.BestCell = 0;
    if (s.PointCount >= 1 && s.CellMode <= s.CellCount) {
        s.BestW = 0;
        for (int k = 1; k <= s.CellCount; ++k) {
            if (!Filled(s, k))
                continue;
            long long best = 0, bx = 0, by = 0;
            // Any text other than C or F leaves SearchCentre as it was.
            if (align == "C")
                s.SearchCentre = {static_cast<std::int16_t>(s.TargetWidth / 2),
                                  static_cast<std::int16_t>(s.TargetHeight / 2)};
            if (align == "F")
                s.SearchCentre = {s.TrackX, s.TrackY};
            const long long cx = s.SearchCentre.X, cy = s.SearchCentre.Y;
            bool failed = false;
            for (long long y = cy - s.MaxShift; y <= cy + s.MaxShift && !failed; ++y)
                for (long long x = cx - s.MaxShift; x <= cx + s.MaxShift; ++x) {
                    // The sample rectangle must lie strictly inside the target: half width 5 in a
                    // width of 40 admits x from 6 to 34.
                    if (!(x - s.HalfSampleWidth > 0 && y - s.HalfSampleHeight > 0 &&
                          x + s.HalfSampleWidth < s.TargetWidth && y + s.HalfSampleHeight < s.TargetHeight))
                        continue;
                    const auto score = RawScore(s, k, x, y);
                    // Exclusion does not depend on the position, so one failure settles the whole
                    // cell; the flag also ends the outer loop.
                    if (!score) {
                        failed = true;
                        break;
                    }
                    // Strictly greater keeps the first of equal positions. A score of 0 is not
                    // recorded, leaving the position at (0, 0).
                    if (*score > best) {
                        best = *score;
                        bx = x;
                        by = y;
                    }
                }
            if (failed || best < s.MinCellScore)
                continue;
            CellScore& r = s.CellResult[static_cast<std::size_t>(k)];
            r.X = static_cast<std::int16_t>(bx);
            r.Y = static_cast<std::int16_t>(by);
            const float fx = static_cast<float>(s.TrackX - bx), fy = static_cast<float>(s.TrackY - by);
            const float d = std::sqrt(fx * fx + fy * fy);
            // Measured from the point tracked before this pass; it turns negative when that point
            // is farther away than MaxShift.
            r.Proximity = static_cast<std::int16_t>(s.MaxShift - static_cast<long long>(std::nearbyint(d)));
            // Capped after the threshold test, so MinCellScore is compared with the uncapped
            // score.
            if (best > 20000)
                best = 20000;
            const double coef = s.ProximityCoef;
            // For example, score 1000, proximity 12 and coefficient 0.5 give 506.
            r.W = static_cast<std::int16_t>(std::nearbyint((1 - coef) * best + coef * r.Proximity));
            // Such a cell cannot win, but its W stays stored and still enters the rescaling and
            // the row maxima.
            if (r.W <= 10)
                continue;
            if (r.W > s.BestW) {
                s.BestW = r.W;
                s.BestCell = static_cast<std::int16_t>(k);
            }
        }
        // BestW is the divisor for every cell, so it is set to 100 after the loop. With a best of
        // 400, a weight of 60 becomes 15.
        if (s.BestW > 100) {
            for (int k = 1; k <= s.CellCount; ++k) {
                CellScore& r = s.CellResult[static_cast<std::size_t>(k)];
                r.W = static_cast<std::int16_t>(std::nearbyint(static_cast<double>(r.W) / s.BestW * 100));
            }
            s.BestW = 100;
        }
        for (auto& v : s.RowBest)
            v = 0;
        for (int k = 1; k <= s.CellCount; ++k) {
            if (!Filled(s, k))
                continue;
            // Maps the 1-based cell to a 0-based row: with 3 columns, cells 1 to 3 fall in row 0
            // and cell 4 in row 1.
            auto& rb = s.RowBest[static_cast<std::size_t>((k - 1) / s.MatrixCols)];
            if (s.CellResult[static_cast<std::size_t>(k)].W > rb)
                rb = s.CellResult[static_cast<std::size_t>(k)].W;
        }
        // Without a winner, the tracked point and Decision keep their earlier values.
        if (s.BestCell >= 1) {
            s.TrackX = s.CellResult[static_cast<std::size_t>(s.BestCell)].X;
            s.TrackY = s.CellResult[static_cast<std::size_t>(s.BestCell)].Y;
            s.Decision = static_cast<std::int16_t>((s.BestCell - 1) / s.MatrixCols + 10);
            s.LossCount = 0;
        }
    }
    // A Decision left over from an earlier pass also holds the count back.
    if (s.Decision == 0 && s.LossCount < s.LossFrames)
        s.LossCount += 1;
    // Holds again on each pass while the count stays at the limit, and with LossFrames 0 even
    // straight after a match.
    if (s.LossCount == s.LossFrames) {
        s.TrackX = static_cast<std::int16_t>(s.TargetWidth / 2);
        s.TrackY = static_cast<std::int16_t>(s.TargetHeight / 2);
    }
}

} // namespace okulon::oracle
