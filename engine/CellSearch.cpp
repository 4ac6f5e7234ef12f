#include "CellSearch.h"

#include "MatchKernels.h"
#include "Matching.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <vector>

namespace okulon {

namespace {

const SamplePoint& ZeroRecord()
{
    static const SamplePoint zero{};
    return zero;
}

} // namespace

const SamplePoint& CellEntry(const TrackerState& s, int k, int i)
{
    if (k < 0 || k >= static_cast<int>(s.SampleMatrix.size()))
        return ZeroRecord();
    const std::vector<SamplePoint>& points = s.SampleMatrix[static_cast<std::size_t>(k)].Points;
    return i >= 0 && i < static_cast<int>(points.size()) ? points[static_cast<std::size_t>(i)] : ZeroRecord();
}

const SamplePoint& LiveEntry(const TrackerState& s, int i)
{
    return i >= 0 && i < static_cast<int>(s.Live.Points.size()) ? s.Live.Points[static_cast<std::size_t>(i)]
                                                                 : ZeroRecord();
}

bool ExcludedPoint(const TrackerState& s, int i)
{
    return LiveEntry(s, i).Tolerance == ExcludedTolerance;
}

SearchWindow CandidateWindow(const TrackerState& s, int cx, int cy)
{
    SearchWindow w;
    w.X = {std::max<long long>(cx - s.MaxShift, s.HalfSampleWidth + 1),
           std::min<long long>(cx + s.MaxShift, s.TargetWidth - s.HalfSampleWidth - 1)};
    w.Y = {std::max<long long>(cy - s.MaxShift, s.HalfSampleHeight + 1),
           std::min<long long>(cy + s.MaxShift, s.TargetHeight - s.HalfSampleHeight - 1)};
    return w;
}

BestPosition BestByRawScore(const TrackerState& s, int k, const SearchWindow& win)
{
    BestPosition best;
    for (long long y = win.Y.Lo; y <= win.Y.Hi; ++y)
        for (long long x = win.X.Lo; x <= win.X.Hi; ++x) {
            const auto score = RawScore(s, k, static_cast<int>(x), static_cast<int>(y));
            if (!score) {
                best.Failed = true;
                return best;
            }
            if (*score > best.Score) {
                best.Score = *score;
                best.X = static_cast<int>(x);
                best.Y = static_cast<int>(y);
            }
        }
    return best;
}

namespace {

// The pixels (px, py) at which a point's relative difference counts: those
// whose block lies inside the target area (as RawScore tests it).
IndexRange BlockInsideColumns(const TrackerState& s)
{
    return {2LL + s.KeyPointWidth, s.TargetWidth - 1LL - s.KeyPointWidth};
}

IndexRange BlockInsideRows(const TrackerState& s)
{
    return {2, s.TargetHeight - 1LL};
}

// ---- The fast path: the same search over per-pass maps of the planes ----
//
// The kernels work in 16-bit lanes; they take the values sampling gives a
// cell and the weights the channel formula allows. Anything else goes to
// BestByRawScore. None of these fallbacks is reached by the values the
// program itself produces: planes and samples come from 8-bit pictures, the
// formula holds digits, a structure point outside the sample is excluded and
// an included one lies within half the sample of the position, which keeps
// it inside the target area.

bool KernelValues(const SamplePoint& c)
{
    auto in = [](std::int32_t v, int lo, int hi) { return v >= lo && v <= hi; };
    return in(c.R, 0, 255) && in(c.G, 0, 255) && in(c.B, 0, 255) && in(c.DR, -255, 255) && in(c.DG, -255, 255) &&
           in(c.DB, -255, 255) && in(c.H, 0, 360) && in(c.S, 0, 255) && in(c.L, 0, 255);
}

bool KernelWeightsValid(const TrackerState& s)
{
    for (Channel ch : AllChannels)
        if (s.ChannelWeights[ch] < 0 || s.ChannelWeights[ch] > 9)
            return false;
    return true;
}

// Where one point of a cell reads, and how its relative term is taken.
struct PointReads {
    const SamplePoint* Entry = nullptr;
    long long Dx = 0, Dy = 0;
    bool Absolute = false;      // takes part in the absolute sums and the mean
    IndexRange RelX, RelY;      // positions where its relative term counts
    bool RelativeBlack = false; // those reads all lie outside the plane: black
    bool RelativeZero = false;  // its tolerance is never reached: the term is always 0
    std::int16_t KernelTolerance = 0;
    std::int32_t Constant = 0; // added to the term outside the kernel
};

// A constant term this large already drives the score to 0 on its own, since
// the sums are divided by at most MaxKernelPoints points: holding it there
// changes no score, and keeps every sum below 2^31.
constexpr std::int32_t ConstantCap = ScoreNumerator * MaxKernelPoints;

// How the tolerance of a point is taken. The weighted relative sum lies in
// 0..bound; a tolerance at or above bound leaves nothing; a tolerance so low
// that sum - tolerance no longer fits 16 bits is split into the kernel's sum
// (tolerance 0: never below 0) and a constant -tolerance added in 32 bits.
void TakeTolerance(const TrackerState& s, PointReads& p)
{
    const SamplePoint& c = *p.Entry;
    const ChannelWeightSet& w = s.ChannelWeights;
    const long long tol = c.Tolerance;
    const long long bound = w[Channel::DR] * (255LL + std::llabs(c.DR)) +
                            w[Channel::DG] * (255LL + std::llabs(c.DG)) +
                            w[Channel::DB] * (255LL + std::llabs(c.DB));
    if (tol >= bound) {
        p.RelativeZero = true;
    } else if (tol >= LowestKernelTolerance) {
        p.KernelTolerance = static_cast<std::int16_t>(tol);
    } else {
        p.KernelTolerance = 0;
        p.Constant = static_cast<std::int32_t>(std::min<long long>(-tol, ConstantCap));
    }
}

// The reads of every point of cell k over the window, or false where the
// cell needs BestByRawScore.
bool PlanReads(const TrackerState& s, int k, const SearchWindow& win, std::vector<PointReads>& points, int& n)
{
    n = 0;
    points.clear();
    if (s.PointCount > MaxKernelPoints || !KernelWeightsValid(s))
        return false;
    const IndexRange plane{0, PlaneSize - 1};
    const IndexRange columns = BlockInsideColumns(s), rows = BlockInsideRows(s);
    for (int i = 1; i <= s.PointCount; ++i) {
        PointReads& p = points.emplace_back();
        p.Entry = &CellEntry(s, k, i);
        if (!KernelValues(*p.Entry))
            return false;
        p.Dx = p.Entry->Dx;
        p.Dy = p.Entry->Dy;
        p.Absolute = !ExcludedPoint(s, i);
        if (p.Absolute) {
            ++n;
            if (!IndexRange{win.X.Lo + p.Dx, win.X.Hi + p.Dx}.Inside(plane.Lo, plane.Hi) ||
                !IndexRange{win.Y.Lo + p.Dy, win.Y.Hi + p.Dy}.Inside(plane.Lo, plane.Hi))
                return false;
        }
        p.RelX = IndexRange::Intersect(win.X, {columns.Lo - p.Dx, columns.Hi - p.Dx});
        p.RelY = IndexRange::Intersect(win.Y, {rows.Lo - p.Dy, rows.Hi - p.Dy});
        if (p.RelX.Empty() || p.RelY.Empty()) {
            p.RelX = {};
            p.RelY = {};
        } else {
            // Only a key-point block of negative size lets these reads leave the plane.
            p.RelativeBlack = IndexRange::Intersect({p.RelX.Lo + p.Dx, p.RelX.Hi + p.Dx}, plane).Empty() ||
                              IndexRange::Intersect({p.RelY.Lo + p.Dy, p.RelY.Hi + p.Dy}, plane).Empty();
            TakeTolerance(s, p);
        }
    }
    return true;
}

// Makes the maps hold every pixel the points read over the window.
bool PrepareMaps(const TrackerState& s, MatchWorkspace& ws, const SearchWindow& win, const std::vector<PointReads>& points)
{
    IndexRange needX, needY;
    for (const PointReads& p : points) {
        if (p.Absolute) {
            needX.Unite({win.X.Lo + p.Dx, win.X.Hi + p.Dx});
            needY.Unite({win.Y.Lo + p.Dy, win.Y.Hi + p.Dy});
        }
        if (!p.RelX.Empty() && !p.RelativeBlack) {
            needX.Unite({p.RelX.Lo + p.Dx, p.RelX.Hi + p.Dx});
            needY.Unite({p.RelY.Lo + p.Dy, p.RelY.Hi + p.Dy});
        }
    }
    if (!ws.Covers(needX, needY)) {
        if (ws.Valid) {
            needX.Unite({ws.X0, ws.X1});
            needY.Unite({ws.Y0, ws.Y1});
        }
        ws.Build(s, needX, needY);
    }
    if (!ws.InRange)
        return false;

    // Cells sampled with one structure read the same pixels: the pixels are
    // made ready once for them all.
    std::vector<long long>& key = ws.ReadyKey;
    const std::size_t keySize = 4 + 3 * points.size();
    bool same = key.size() == keySize && key[0] == win.X.Lo && key[1] == win.X.Hi && key[2] == win.Y.Lo &&
                key[3] == win.Y.Hi;
    for (std::size_t i = 0; same && i < points.size(); ++i)
        same = key[4 + 3 * i] == points[i].Dx && key[5 + 3 * i] == points[i].Dy &&
               key[6 + 3 * i] == (points[i].Absolute ? 1 : 0);
    if (same)
        return true;
    for (const PointReads& p : points) {
        if (p.Absolute)
            ws.Prepare(s, win.X.Lo + p.Dx, win.Y.Lo + p.Dy, win.X.Hi + p.Dx, win.Y.Hi + p.Dy);
        if (!p.RelX.Empty() && !p.RelativeBlack)
            ws.Prepare(s, p.RelX.Lo + p.Dx, p.RelY.Lo + p.Dy, p.RelX.Hi + p.Dx, p.RelY.Hi + p.Dy);
    }
    key.assign({win.X.Lo, win.X.Hi, win.Y.Lo, win.Y.Hi});
    for (const PointReads& p : points)
        key.insert(key.end(), {p.Dx, p.Dy, p.Absolute ? 1LL : 0LL});
    return true;
}

// Reads standing for the pixels outside the plane, long enough for any row of positions.
const std::int16_t* BlackRow()
{
    static const std::array<std::int16_t, 2 * MatchWorkspace::Spare + 256> black{};
    return black.data() + MatchWorkspace::Spare;
}

KernelWeights WeightsOf(const TrackerState& s)
{
    const ChannelWeightSet& w = s.ChannelWeights;
    return {w[Channel::R],  w[Channel::G],  w[Channel::B], w[Channel::DR], w[Channel::DG],
            w[Channel::DB], w[Channel::H], w[Channel::S], w[Channel::L]};
}

// The total difference of every position over all points, through the row
// kernels. The maps run in columns, so the kernels' rows are the window's
// columns: position (x, y) of the window is Sums[(x - X.Lo) * len + y - Y.Lo].
void SumDifferences(const TrackerState& s, MatchWorkspace& ws, const SearchWindow& win,
                    const std::vector<PointReads>& points, int n, int len)
{
    const int nx = static_cast<int>(win.X.Hi - win.X.Lo + 1);
    const int ny = static_cast<int>(win.Y.Hi - win.Y.Lo + 1);
    const std::size_t positions = static_cast<std::size_t>(len) * static_cast<std::size_t>(nx);
    ws.Sums.resize(positions);
    ws.Mean.resize(positions);

    // Absolute differences and the mean brightness.
    ws.AbsolutePoints.clear();
    for (const PointReads& p : points) {
        if (!p.Absolute)
            continue;
        const auto& c = *p.Entry;
        AbsolutePoint& a = ws.AbsolutePoints.emplace_back();
        a.Offset = ws.At(win.X.Lo + p.Dx, win.Y.Lo + p.Dy);
        a.R = static_cast<std::int16_t>(c.R);
        a.G = static_cast<std::int16_t>(c.G);
        a.B = static_cast<std::int16_t>(c.B);
        a.H = static_cast<std::int16_t>(c.H);
        a.S = static_cast<std::int16_t>(c.S);
        a.L = static_cast<std::int16_t>(c.L);
    }
    AbsoluteTask at;
    at.Rb = ws.Origin(MatchWorkspace::Rb);
    at.Gb = ws.Origin(MatchWorkspace::Gb);
    at.Bb = ws.Origin(MatchWorkspace::Bb);
    at.H = ws.Origin(MatchWorkspace::H);
    at.S = ws.Origin(MatchWorkspace::S);
    at.L = ws.Origin(MatchWorkspace::L);
    at.I = ws.Origin(MatchWorkspace::I);
    at.RowStep = ws.RegionHeight;
    at.Points = ws.AbsolutePoints.data();
    at.Count = n;
    at.Weights = WeightsOf(s);
    at.Rows = nx;
    at.Len = len;
    at.Sums = ws.Sums.data();
    at.Mean = ws.Mean.data();
    AbsoluteRows(at);

    // Relative differences, where each point's block lies inside the target area.
    ws.RelativePoints.clear();
    for (const PointReads& p : points) {
        if (p.RelX.Empty() || p.RelativeZero)
            continue;
        const auto& c = *p.Entry;
        RelativePoint& r = ws.RelativePoints.emplace_back();
        if (p.RelativeBlack) {
            r.R = r.G = r.B = BlackRow();
        } else {
            r.R = ws.Origin(MatchWorkspace::R);
            r.G = ws.Origin(MatchWorkspace::G);
            r.B = ws.Origin(MatchWorkspace::B);
            r.Offset = ws.At(win.X.Lo + p.Dx, win.Y.Lo + p.Dy);
            r.RowStep = ws.RegionHeight;
        }
        r.RowFirst = static_cast<int>(p.RelX.Lo - win.X.Lo);
        r.RowLast = static_cast<int>(p.RelX.Hi - win.X.Lo);
        r.First = static_cast<int>(p.RelY.Lo - win.Y.Lo);
        r.Last = static_cast<int>(p.RelY.Hi - win.Y.Lo);
        // A range reaching a column's last position also takes the padding after it.
        if (r.Last == ny - 1)
            r.Last = len - 1;
        r.DR = static_cast<std::int16_t>(c.DR);
        r.DG = static_cast<std::int16_t>(c.DG);
        r.DB = static_cast<std::int16_t>(c.DB);
        r.Tolerance = p.KernelTolerance;
    }
    RelativeTask rt;
    rt.Points = ws.RelativePoints.data();
    rt.Count = static_cast<int>(ws.RelativePoints.size());
    rt.Weights = at.Weights;
    rt.Rows = nx;
    rt.Len = len;
    rt.Mean = ws.Mean.data();
    rt.Sums = ws.Sums.data();
    RelativeRows(rt);

    // The constant part of very low tolerances.
    for (const PointReads& p : points) {
        if (p.RelX.Empty() || p.RelativeZero || p.Constant == 0)
            continue;
        for (long long x = p.RelX.Lo; x <= p.RelX.Hi; ++x) {
            std::int32_t* column =
                ws.Sums.data() + static_cast<std::size_t>(x - win.X.Lo) * static_cast<std::size_t>(len);
            for (long long y = p.RelY.Lo; y <= p.RelY.Hi; ++y)
                column[y - win.Y.Lo] += p.Constant;
        }
    }
}

// The first position in row order (rows top to bottom, each left to right)
// with the highest score above 0. The score 32000 / (sum / n + 1) falls as
// the sum grows, so the best score is that of the smallest sum, and exactly
// the sums below the first quotient that would lower it share it.
BestPosition PickBest(const MatchWorkspace& ws, const SearchWindow& win, int n, int len)
{
    const int nx = static_cast<int>(win.X.Hi - win.X.Lo + 1);
    const int ny = static_cast<int>(win.Y.Hi - win.Y.Lo + 1);
    auto sum = [&](int x, int y) { return ws.Sums[static_cast<std::size_t>(x) * static_cast<std::size_t>(len) + y]; };
    std::int32_t smallest = std::numeric_limits<std::int32_t>::max();
    for (int x = 0; x < nx; ++x)
        for (int y = 0; y < ny; ++y)
            smallest = std::min(smallest, sum(x, y));
    BestPosition best;
    const std::int32_t score = ScoreNumerator / (smallest / n + 1);
    if (score <= 0)
        return best;
    const std::int32_t limit = ScoreNumerator / score * n;
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
            if (sum(x, y) < limit) {
                best.Score = score;
                best.X = static_cast<int>(win.X.Lo + x);
                best.Y = static_cast<int>(win.Y.Lo + y);
                return best;
            }
    return best;
}

} // namespace

BestPosition BestByMaps(const TrackerState& s, MatchWorkspace& ws, int k, const SearchWindow& win)
{
    // Kept between cells to spare an allocation for each.
    static thread_local std::vector<PointReads> points;
    int n = 0;
    const bool planned = PlanReads(s, k, win, points, n);
    if (planned && n == 0)
        return BestPosition{true};
    if (!planned || !PrepareMaps(s, ws, win, points)) {
        ++ws.LiteralSearches;
        return BestByRawScore(s, k, win);
    }
    const int len = KernelRowLength(static_cast<int>(win.Y.Hi - win.Y.Lo + 1));
    SumDifferences(s, ws, win, points, n, len);
    return PickBest(ws, win, n, len);
}

} // namespace okulon
