// Per-pass maps of the planes for the matching: the block average around each
// pixel with its hue, saturation and lightness, and the pixel itself with its
// brightness, over the region the cells read. A pixel's values are computed
// the first time a cell needs them in the pass, and only then. Like the
// planes, the maps are laid out in columns (x major).
#pragma once

#include "Channels.h"
#include "MatchKernels.h"
#include "TrackerState.h"

#include <cstdint>
#include <vector>

namespace okulon {

// An inclusive range of plane coordinates; empty when Hi < Lo.
struct IndexRange {
    long long Lo = 0;
    long long Hi = -1;
    bool Empty() const { return Hi < Lo; }
    bool Inside(long long lo, long long hi) const { return Empty() || (Lo >= lo && Hi <= hi); }
    void Unite(const IndexRange& o)
    {
        if (o.Empty())
            return;
        if (Empty()) {
            *this = o;
            return;
        }
        Lo = Lo < o.Lo ? Lo : o.Lo;
        Hi = Hi > o.Hi ? Hi : o.Hi;
    }
    static IndexRange Intersect(const IndexRange& a, const IndexRange& b)
    {
        return {a.Lo > b.Lo ? a.Lo : b.Lo, a.Hi < b.Hi ? a.Hi : b.Hi};
    }
};

// The integral image of the three colours (R, G, B) over the box X0..X1,
// Y0..Y1 of the plane, laid out like the plane (x major): element
// a * (Y1 - Y0 + 2) + b of a channel, for a in 0..X1 - X0 + 1 and b in
// 0..Y1 - Y0 + 1, holds the sum over x in X0..X0 + a - 1, y in Y0..Y0 + b - 1.
// The sum over any box inside is then four elements apart.
struct PlaneIntegral {
    long long X0 = 0, Y0 = 0, X1 = -1, Y1 = -1;
    std::vector<std::int32_t> Sums; // the three channels one after the other
    bool InRange = true;            // every colour read lies in 0..255
};
void BuildPlaneIntegral(const TrackerState& s, long long x0, long long y0, long long x1, long long y1,
                        PlaneIntegral& out);

struct MatchWorkspace {
    enum Map { Rb, Gb, Bb, H, S, L, I, R, G, B, MapCount };
    // Spare map elements before and after the region: the kernels read whole
    // vectors, a little past the positions that count.
    static constexpr std::ptrdiff_t Spare = 32;

    // The region, in plane coordinates. It may reach past the plane's edges,
    // where the pixels read as black.
    long long X0 = 0, Y0 = 0, X1 = -1, Y1 = -1;
    int RegionHeight = 0; // map elements from one column to the next
    bool Valid = false; // cleared at the start of every pass
    bool InRange = true; // every plane colour the maps read lies in 0..255
    // Cells searched position by position since the workspace was made (for
    // the tests: values the kernels cannot take).
    std::uint64_t LiteralSearches = 0;

    // Scratch of the matching, kept to avoid reallocating it every cell.
    std::vector<std::int32_t> Sums;
    std::vector<std::int16_t> Mean;
    std::vector<AbsolutePoint> AbsolutePoints;
    std::vector<RelativePoint> RelativePoints;
    // The reads last made ready: a window and the points' offsets.
    std::vector<long long> ReadyKey;

    bool Covers(const IndexRange& x, const IndexRange& y) const
    {
        return Valid && x.Inside(X0, X1) && y.Inside(Y0, Y1);
    }

    // Sets up the maps over the region x, y for the key-point block of s,
    // with no pixel computed yet.
    void Build(const TrackerState& s, const IndexRange& x, const IndexRange& y);

    // Computes the pixels of the box (inside the region) not computed yet in this pass.
    void Prepare(const TrackerState& s, long long x0, long long y0, long long x1, long long y1);

    // The map's element for the region's top-left pixel.
    const std::int16_t* Origin(Map m) const { return Maps[m].data() + Spare; }
    // The index of pixel (x, y) of the region from Origin.
    std::ptrdiff_t At(long long x, long long y) const
    {
        return static_cast<std::ptrdiff_t>((x - X0) * RegionHeight + (y - Y0));
    }

private:
    int BlockAverage(std::int32_t sum) const;
    // Computes pixels ya..yb of column x, the first at index at.
    void ComputeRun(const TrackerState& s, long long x, long long ya, long long yb, std::size_t at,
                    const ChannelTables& tables);

    std::vector<std::int16_t> Maps[MapCount];
    std::vector<std::uint8_t> Done; // per region pixel: computed in this build
    PlaneIntegral Integral;
    int BlockWidth = 0, BlockHeight = 0; // half extents; negative: the block is empty
    long long BlockCount = 1;
    double BlockReciprocal = 1;
};

} // namespace okulon
