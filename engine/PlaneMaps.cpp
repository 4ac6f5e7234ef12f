#include "PlaneMaps.h"

#include "Channels.h"

#include <algorithm>
#include <cstring>

namespace okulon {

void BuildPlaneIntegral(const TrackerState& s, long long x0, long long y0, long long x1, long long y1,
                        PlaneIntegral& out)
{
    out.X0 = x0;
    out.Y0 = y0;
    out.X1 = x1;
    out.Y1 = y1;
    out.InRange = true;
    if (x1 < x0 || y1 < y0) {
        out.Sums.clear();
        return;
    }
    const std::size_t w = static_cast<std::size_t>(x1 - x0 + 1);
    const std::size_t h = static_cast<std::size_t>(y1 - y0 + 1);
    const std::size_t stride = h + 1;
    const std::size_t plane = (w + 1) * stride;
    out.Sums.assign(plane * 3, 0);
    std::int32_t* t[3] = {out.Sums.data(), out.Sums.data() + plane, out.Sums.data() + 2 * plane};
    int outside = 0; // any bit above the low 8 (a sign bit too): a colour outside 0..255
    for (std::size_t a = 1; a <= w; ++a) {
        // One column of the plane, read in its memory order.
        const PlaneCell* column = &s.Plane(static_cast<int>(x0 + static_cast<long long>(a) - 1), static_cast<int>(y0));
        std::int32_t* t0 = t[0] + a * stride;
        std::int32_t* t1 = t[1] + a * stride;
        std::int32_t* t2 = t[2] + a * stride;
        const std::int32_t* p0 = t0 - stride; // the column before
        const std::int32_t* p1 = t1 - stride;
        const std::int32_t* p2 = t2 - stride;
        std::int32_t r0 = 0, r1 = 0, r2 = 0;
        for (std::size_t b = 1; b <= h; ++b) {
            const PlaneCell& c = column[b - 1];
            outside |= c.R | c.G | c.B;
            r0 += c.R;
            r1 += c.G;
            r2 += c.B;
            t0[b] = p0[b] + r0;
            t1[b] = p1[b] + r1;
            t2[b] = p2[b] + r2;
        }
    }
    const bool inRange = (outside & ~0xFF) == 0;
    out.InRange = inRange;
}

void MatchWorkspace::Build(const TrackerState& s, const IndexRange& xr, const IndexRange& yr)
{
    X0 = xr.Lo;
    X1 = xr.Hi;
    Y0 = yr.Lo;
    Y1 = yr.Hi;
    Valid = true;
    ReadyKey.clear();
    RegionHeight = static_cast<int>(Y1 - Y0 + 1);
    const std::size_t n = static_cast<std::size_t>(X1 - X0 + 1) * static_cast<std::size_t>(RegionHeight);
    // The maps keep what an earlier pass left: only computed pixels are ever used.
    for (auto& m : Maps)
        if (m.size() < n + 2 * Spare)
            m.resize(n + 2 * Spare);
    Done.assign(n, 0);

    BlockWidth = s.KeyPointWidth;
    BlockHeight = s.KeyPointHeight;
    const bool emptyBlock = BlockWidth < 0 || BlockHeight < 0;
    BlockCount = (2LL * BlockWidth + 1) * (2LL * BlockHeight + 1);
    BlockReciprocal = 1.0 / static_cast<double>(BlockCount);
    // The colours over the region grown by the block's half extents, cut to
    // the plane: every plane pixel any map reads lies in it.
    const long long gw = emptyBlock ? 0 : BlockWidth;
    const long long gh = emptyBlock ? 0 : BlockHeight;
    BuildPlaneIntegral(s, std::max<long long>(X0 - gw, 0), std::max<long long>(Y0 - gh, 0),
                       std::min<long long>(X1 + gw, PlaneSize - 1), std::min<long long>(Y1 + gh, PlaneSize - 1),
                       Integral);
    InRange = Integral.InRange;
}

int MatchWorkspace::BlockAverage(std::int32_t sum) const
{
    if (sum < 0) // colours out of range: never used, but kept exact
        return static_cast<int>(sum / BlockCount);
    // sum = q * count + r with 0 <= r < count, so (sum + 0.5) / count lies at
    // least 0.5 / count inside (q, q + 1); the product with the rounded
    // reciprocal is far closer than that to it (the sum is below 2^31), so
    // it truncates to q.
    return static_cast<int>((sum + 0.5) * BlockReciprocal);
}

void MatchWorkspace::ComputeRun(const TrackerState& s, long long x, long long ya, long long yb, std::size_t at,
                                const ChannelTables& tables)
{
    const std::size_t e = at + static_cast<std::size_t>(Spare);
    std::int16_t *rbm = Maps[Rb].data() + e, *gbm = Maps[Gb].data() + e, *bbm = Maps[Bb].data() + e,
                 *hm = Maps[H].data() + e, *sm = Maps[S].data() + e, *lm = Maps[L].data() + e,
                 *rm = Maps[R].data() + e, *gm = Maps[G].data() + e, *bm = Maps[B].data() + e,
                 *im = Maps[I].data() + e;
    // The block's columns cut to the integral (that is, to the plane): pixels
    // outside it count as black.
    const PlaneIntegral& t = Integral;
    const bool block = BlockWidth >= 0 && BlockHeight >= 0 && !t.Sums.empty() &&
                       std::max(x - BlockWidth, t.X0) <= std::min(x + BlockWidth, t.X1);
    const std::int32_t *left[3] = {}, *right[3] = {};
    if (block) {
        const std::size_t stride = static_cast<std::size_t>(t.Y1 - t.Y0 + 2);
        const std::size_t plane = static_cast<std::size_t>(t.X1 - t.X0 + 2) * stride;
        const std::size_t a0 = static_cast<std::size_t>(std::max(x - BlockWidth, t.X0) - t.X0);
        const std::size_t a1 = static_cast<std::size_t>(std::min(x + BlockWidth, t.X1) - t.X0) + 1;
        for (int c = 0; c < 3; ++c) {
            left[c] = t.Sums.data() + static_cast<std::size_t>(c) * plane + a0 * stride;
            right[c] = t.Sums.data() + static_cast<std::size_t>(c) * plane + a1 * stride;
        }
    }
    const bool inPlaneColumn = x >= 0 && x < PlaneSize;
    const PlaneCell* column = inPlaneColumn ? &s.Plane(static_cast<int>(x), 0) : nullptr;
    for (long long y = ya; y <= yb; ++y, ++rbm, ++gbm, ++bbm, ++hm, ++sm, ++lm, ++rm, ++gm, ++bm, ++im) {
        int avg[3] = {0, 0, 0};
        if (block) {
            const long long y0 = std::max(y - BlockHeight, t.Y0), y1 = std::min(y + BlockHeight, t.Y1);
            if (y0 <= y1) {
                const std::size_t b0 = static_cast<std::size_t>(y0 - t.Y0), b1 = static_cast<std::size_t>(y1 - t.Y0) + 1;
                for (int c = 0; c < 3; ++c)
                    avg[c] = BlockAverage(right[c][b1] - left[c][b1] - right[c][b0] + left[c][b0]);
            }
        }
        const Hsl hsl = FastDeriveChannels(tables, avg[0], avg[1], avg[2]);
        int r = 0, g = 0, b = 0;
        if (column && y >= 0 && y < PlaneSize) {
            const PlaneCell& c = column[y];
            r = c.R;
            g = c.G;
            b = c.B;
        }
        *rbm = static_cast<std::int16_t>(avg[0]);
        *gbm = static_cast<std::int16_t>(avg[1]);
        *bbm = static_cast<std::int16_t>(avg[2]);
        *hm = static_cast<std::int16_t>(hsl.H);
        *sm = static_cast<std::int16_t>(hsl.S);
        *lm = static_cast<std::int16_t>(hsl.L);
        *rm = static_cast<std::int16_t>(r);
        *gm = static_cast<std::int16_t>(g);
        *bm = static_cast<std::int16_t>(b);
        *im = static_cast<std::int16_t>((r + g + b) / 3);
    }
}

void MatchWorkspace::Prepare(const TrackerState& s, long long x0, long long y0, long long x1, long long y1)
{
    x0 = std::max(x0, X0);
    y0 = std::max(y0, Y0);
    x1 = std::min(x1, X1);
    y1 = std::min(y1, Y1);
    const ChannelTables& tables = SharedChannelTables();
    for (long long x = x0; x <= x1; ++x) {
        const std::size_t column = static_cast<std::size_t>(At(x, Y0));
        std::size_t at = column + static_cast<std::size_t>(y0 - Y0);
        const std::size_t end = column + static_cast<std::size_t>(y1 - Y0) + 1;
        while (at < end) {
            // Most pixels are already computed for an earlier point: skip them eight at a time.
            if (end - at >= 8) {
                std::uint64_t eight;
                std::memcpy(&eight, Done.data() + at, 8);
                if (eight == 0x0101010101010101ULL) {
                    at += 8;
                    continue;
                }
            }
            if (Done[at]) {
                ++at;
                continue;
            }
            // A run of pixels still to compute.
            std::size_t last = at;
            while (last + 1 < end && !Done[last + 1])
                ++last;
            ComputeRun(s, x, Y0 + static_cast<long long>(at - column), Y0 + static_cast<long long>(last - column), at,
                       tables);
            std::memset(Done.data() + at, 1, last - at + 1);
            at = last + 1;
        }
    }
}

} // namespace okulon
