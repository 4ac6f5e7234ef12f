#include "Matching.h"

#include "Channels.h"
#include "MatchKernels.h"
#include "Numbers.h"
#include "PlaneMaps.h"
#include "Sampling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace okulon {

namespace {

constexpr std::int32_t ScoreNumerator = 32000;
constexpr std::int32_t ScoreCap = 20000;
constexpr int SmallestCountingW = 11;
constexpr int CircleRadius = 4;

const PointRecord& ZeroRecord()
{
    static const PointRecord zero{};
    return zero;
}

// Entry i of cell k, or an empty record where the tables are shorter.
const PointRecord& CellEntry(const TrackerState& s, int k, int i)
{
    if (k < 0 || k >= static_cast<int>(s.SampleMatrix.size()))
        return ZeroRecord();
    const auto& cell = s.SampleMatrix[static_cast<std::size_t>(k)];
    return i >= 0 && i < static_cast<int>(cell.size()) ? cell[static_cast<std::size_t>(i)] : ZeroRecord();
}

const PointRecord& LiveEntry(const TrackerState& s, int i)
{
    return i >= 0 && i < static_cast<int>(s.LivePoints.size()) ? s.LivePoints[static_cast<std::size_t>(i)]
                                                                : ZeroRecord();
}

bool CellFilled(const TrackerState& s, int k)
{
    return CellEntry(s, k, 0).F[pf::FilledFlag] == 1;
}

bool Excluded(const TrackerState& s, int i)
{
    return LiveEntry(s, i).F[pf::Tolerance] == ExcludedTolerance;
}

int Intensity(const Rgb3& c)
{
    return (c.R + c.G + c.B) / 3;
}

// The candidate positions of one cell: the search window cut down to the
// positions where the tracked rectangle fits.
struct Window {
    IndexRange X, Y;
    bool Empty() const { return X.Empty() || Y.Empty(); }
};

Window CandidateWindow(const TrackerState& s, int cx, int cy)
{
    Window w;
    w.X = {std::max<long long>(cx - s.MaxShift, s.HalfSampleWidth + 1),
           std::min<long long>(cx + s.MaxShift, s.TargetWidth - s.HalfSampleWidth - 1)};
    w.Y = {std::max<long long>(cy - s.MaxShift, s.HalfSampleHeight + 1),
           std::min<long long>(cy + s.MaxShift, s.TargetHeight - s.HalfSampleHeight - 1)};
    return w;
}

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

struct BestPosition {
    bool Failed = false; // no point takes part
    std::int32_t Score = 0;
    int X = 0;
    int Y = 0;
};

} // namespace

int AbsoluteDifference(const TrackerState& s, long long px, long long py, int k, int i)
{
    const long long kw = s.KeyPointWidth;
    const long long kh = s.KeyPointHeight;
    const long long n = (2 * kw + 1) * (2 * kh + 1);
    // The block is cut to the plane (pixels outside it count as black) and
    // summed in 32 bits, so large blocks neither read outside nor overflow.
    std::int32_t sr = 0, sg = 0, sb = 0;
    for (long long x = std::max(px - kw, 0LL); x <= std::min(px + kw, PlaneSize - 1LL); ++x)
        for (long long y = std::max(py - kh, 0LL); y <= std::min(py + kh, PlaneSize - 1LL); ++y) {
            const auto& c = s.Plane(static_cast<int>(x), static_cast<int>(y)).Slot;
            sr += c[1];
            sg += c[2];
            sb += c[3];
        }
    const int rb = static_cast<int>(sr / n), gb = static_cast<int>(sg / n), bb = static_cast<int>(sb / n);
    const Hsl hsl = DeriveChannels(rb, gb, bb);
    const auto& c = CellEntry(s, k, i).F;
    const auto& w = s.ChannelWeights;
    const long long d = w[1] * std::llabs(rb - static_cast<long long>(c[pf::R])) +
                        w[2] * std::llabs(gb - static_cast<long long>(c[pf::G])) +
                        w[3] * std::llabs(bb - static_cast<long long>(c[pf::B])) +
                        w[8] * std::llabs(hsl.S - static_cast<long long>(c[pf::S])) +
                        w[7] * FoldHue(static_cast<int>(std::min<long long>(
                                   std::llabs(hsl.H - static_cast<long long>(c[pf::H])), 1LL << 30))) +
                        w[9] * std::llabs(hsl.L - static_cast<long long>(c[pf::L]));
    return static_cast<int>(std::min<long long>(d, 1LL << 30));
}

long long RelativeDifference(const TrackerState& s, long long px, long long py, int k, int i, int m)
{
    const Rgb3 p = PlaneRgb(s, px, py);
    const auto& c = CellEntry(s, k, i).F;
    const auto& w = s.ChannelWeights;
    const long long d = w[4] * std::llabs(p.R - m - static_cast<long long>(c[pf::DR])) +
                        w[5] * std::llabs(p.G - m - static_cast<long long>(c[pf::DG])) +
                        w[6] * std::llabs(p.B - m - static_cast<long long>(c[pf::DB])) -
                        static_cast<long long>(c[pf::Tolerance]);
    return d < 0 ? 0 : d;
}

std::optional<std::int32_t> RawScore(const TrackerState& s, int k, int x, int y)
{
    long long n = 0, s1 = 0;
    int msum = 0;
    for (int i = 1; i <= s.PointCount; ++i) {
        const auto& c = CellEntry(s, k, i).F;
        if (Excluded(s, i))
            continue;
        const long long px = x + static_cast<long long>(c[pf::Dx]);
        const long long py = y + static_cast<long long>(c[pf::Dy]);
        ++n;
        s1 += AbsoluteDifference(s, px, py, k, i);
        msum += Intensity(PlaneRgb(s, px, py));
    }
    // No point takes part: there is nothing to divide by, and the cell fails.
    if (n == 0)
        return std::nullopt;
    const int m = static_cast<int>(msum / n);
    long long s2 = 0;
    for (int i = 1; i <= s.PointCount; ++i) {
        const auto& c = CellEntry(s, k, i).F;
        const long long px = x + static_cast<long long>(c[pf::Dx]);
        const long long py = y + static_cast<long long>(c[pf::Dy]);
        if (py >= 2 && py < s.TargetHeight && px - s.KeyPointWidth >= 2 && px + s.KeyPointWidth < s.TargetWidth)
            s2 += RelativeDifference(s, px, py, k, i, m);
    }
    return static_cast<std::int32_t>(ScoreNumerator / ((s1 + s2) / n + 1));
}

namespace {

// The first position of the window (rows top to bottom, each left to right)
// with the highest score above 0, through RawScore position by position.
BestPosition BestByRawScore(const TrackerState& s, int k, const Window& win)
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

// ---- The fast path: the same search over per-pass maps of the planes ----
//
// The kernels work in 16-bit lanes; they take the values sampling gives a
// cell and the weights the channel formula allows. Anything else goes to
// BestByRawScore. None of these fallbacks is reached by the values the
// program itself produces: planes and samples come from 8-bit pictures, the
// formula holds digits, a structure point outside the sample is excluded and
// an included one lies within half the sample of the position, which keeps
// it inside the target area.

bool KernelValues(const std::array<std::int32_t, 18>& c)
{
    auto in = [&](int f, int lo, int hi) {
        return c[static_cast<std::size_t>(f)] >= lo && c[static_cast<std::size_t>(f)] <= hi;
    };
    return in(pf::R, 0, 255) && in(pf::G, 0, 255) && in(pf::B, 0, 255) && in(pf::DR, -255, 255) &&
           in(pf::DG, -255, 255) && in(pf::DB, -255, 255) && in(pf::H, 0, 360) && in(pf::S, 0, 255) &&
           in(pf::L, 0, 255);
}

bool KernelWeightsValid(const TrackerState& s)
{
    for (int i = 1; i <= 9; ++i)
        if (s.ChannelWeights[static_cast<std::size_t>(i)] < 0 || s.ChannelWeights[static_cast<std::size_t>(i)] > 9)
            return false;
    return true;
}

// Where one point of a cell reads, and how its relative term is taken.
struct PointReads {
    const std::array<std::int32_t, 18>* Entry = nullptr;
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
    const auto& c = *p.Entry;
    const auto& w = s.ChannelWeights;
    const long long tol = c[pf::Tolerance];
    const long long bound = w[4] * (255LL + std::llabs(c[pf::DR])) + w[5] * (255LL + std::llabs(c[pf::DG])) +
                            w[6] * (255LL + std::llabs(c[pf::DB]));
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
bool PlanReads(const TrackerState& s, int k, const Window& win, std::vector<PointReads>& points, int& n)
{
    n = 0;
    points.clear();
    if (s.PointCount > MaxKernelPoints || !KernelWeightsValid(s))
        return false;
    const IndexRange plane{0, PlaneSize - 1};
    const IndexRange columns = BlockInsideColumns(s), rows = BlockInsideRows(s);
    for (int i = 1; i <= s.PointCount; ++i) {
        PointReads& p = points.emplace_back();
        p.Entry = &CellEntry(s, k, i).F;
        if (!KernelValues(*p.Entry))
            return false;
        p.Dx = (*p.Entry)[pf::Dx];
        p.Dy = (*p.Entry)[pf::Dy];
        p.Absolute = !Excluded(s, i);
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
bool PrepareMaps(const TrackerState& s, MatchWorkspace& ws, const Window& win, const std::vector<PointReads>& points)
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
    const auto& w = s.ChannelWeights;
    return {w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9]};
}

// The total difference of every position over all points, through the row
// kernels. The maps run in columns, so the kernels' rows are the window's
// columns: position (x, y) of the window is Sums[(x - X.Lo) * len + y - Y.Lo].
void SumDifferences(const TrackerState& s, MatchWorkspace& ws, const Window& win,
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
        a.R = static_cast<std::int16_t>(c[pf::R]);
        a.G = static_cast<std::int16_t>(c[pf::G]);
        a.B = static_cast<std::int16_t>(c[pf::B]);
        a.H = static_cast<std::int16_t>(c[pf::H]);
        a.S = static_cast<std::int16_t>(c[pf::S]);
        a.L = static_cast<std::int16_t>(c[pf::L]);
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
        r.DR = static_cast<std::int16_t>(c[pf::DR]);
        r.DG = static_cast<std::int16_t>(c[pf::DG]);
        r.DB = static_cast<std::int16_t>(c[pf::DB]);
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
BestPosition PickBest(const MatchWorkspace& ws, const Window& win, int n, int len)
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

// The same search as BestByRawScore, through the maps and the row kernels.
BestPosition BestByMaps(const TrackerState& s, MatchWorkspace& ws, int k, const Window& win)
{
    // Kept between cells to spare an allocation for each.
    static thread_local std::vector<PointReads> points;
    int n = 0;
    if (!PlanReads(s, k, win, points, n))
        return BestByRawScore(s, k, win);
    if (n == 0)
        return BestPosition{true};
    if (!PrepareMaps(s, ws, win, points))
        return BestByRawScore(s, k, win);
    const int len = KernelRowLength(static_cast<int>(win.Y.Hi - win.Y.Lo + 1));
    SumDifferences(s, ws, win, points, n, len);
    return PickBest(ws, win, n, len);
}

void SetPixelAt(Bitmap& bmp, long long x, long long y, Color c)
{
    if (x >= 0 && y >= 0 && x < bmp.Width() && y < bmp.Height())
        bmp.SetPixel(static_cast<int>(x), static_cast<int>(y), c);
}

} // namespace

std::string FormatFps(double fps)
{
    // "#.0": one decimal, no digit before the point when the whole part is 0.
    // The value is first taken to 15 significant decimal digits (what a
    // double holds reliably), then rounded to one decimal with halves away
    // from zero, so 6.25 shows as 6.3 and 18.45 as 18.5.
    if (!std::isfinite(fps))
        return ".0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(fps));
    const std::string sci = buf; // d.dddddddddddddde+XX
    const std::size_t e = sci.find('e');
    std::string digits = sci.substr(0, 1) + sci.substr(2, e - 2);
    int point = std::atoi(sci.c_str() + e + 1) + 1; // digits before the decimal point
    if (point < 0) {
        digits.insert(0, static_cast<std::size_t>(-point), '0');
        point = 0;
    }
    const std::size_t need = static_cast<std::size_t>(point) + 2;
    if (digits.size() < need)
        digits.append(need - digits.size(), '0');
    std::string kept = digits.substr(0, static_cast<std::size_t>(point) + 1); // whole part and tenths
    if (digits[static_cast<std::size_t>(point) + 1] >= '5') {
        bool carry = true;
        for (std::size_t i = kept.size(); carry && i > 0; --i) {
            if (kept[i - 1] == '9') {
                kept[i - 1] = '0';
            } else {
                ++kept[i - 1];
                carry = false;
            }
        }
        if (carry)
            kept.insert(0, 1, '1');
    }
    std::string whole = kept.substr(0, kept.size() - 1);
    const char tenths = kept.back();
    const std::size_t firstNonZero = whole.find_first_not_of('0');
    whole = firstNonZero == std::string::npos ? std::string() : whole.substr(firstNonZero);
    const bool negative = fps < 0 && (!whole.empty() || tenths != '0');
    return (negative ? "-" : "") + whole + "." + tenths;
}

void StoreSample(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    if (!s.CaptureRequested)
        return;
    const int k = s.CellMode;
    // A store armed for a cell that does not exist (the matrix shrank since)
    // is dropped: nothing is written.
    if (k >= 1 && k <= s.CellCount && k < static_cast<int>(s.SampleMatrix.size())) {
        const int c = (k - 1) % s.MatrixCols;
        const int r = (k - 1) / s.MatrixCols;
        CopyRect(s.SamplePicture, 0, 0, s.SampleWidth, s.SampleHeight, s.MatrixBitmap, c * s.SampleWidth,
                 r * s.SampleHeight);
        ctx.View().MatrixChanged();
        auto& cell = s.SampleMatrix[static_cast<std::size_t>(k)];
        const int last = std::min({static_cast<int>(s.PointCount), static_cast<int>(cell.size()) - 1,
                                   static_cast<int>(s.LivePoints.size()) - 1});
        for (int p = 1; p <= last; ++p)
            std::copy_n(s.LivePoints[static_cast<std::size_t>(p)].F.begin() + 1, 14,
                        cell[static_cast<std::size_t>(p)].F.begin() + 1);
        if (!cell.empty())
            cell[0].F[pf::FilledFlag] = 1;
        ListAvailableSamples(ctx);
    }
    s.CurrentRow = 0;
    s.CurrentCol = 0;
    s.CaptureRequested = false;
}

namespace {

// Scores every filled cell at its best position in the search window; the
// cells that count are circled on the video, listed, and the best one kept.
void ScoreCells(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    if (!s.Workspace)
        s.Workspace = std::make_shared<MatchWorkspace>();
    MatchWorkspace& ws = *s.Workspace;
    ws.Valid = false; // the planes may have changed since the last pass

    // The alignment is read once per pass, at the first filled cell (a pass
    // without filled cells does not read it).
    std::string align;
    bool alignRead = false;
    for (int k = 1; k <= s.CellCount; ++k) {
        if (!CellFilled(s, k))
            continue;
        if (!alignRead) {
            align = ctx.Params.GetParamText(Param::SearchAlignment);
            alignRead = true;
        }
        if (align == "C")
            s.SearchCentre = {static_cast<std::int16_t>(s.TargetWidth / 2),
                              static_cast<std::int16_t>(s.TargetHeight / 2)};
        else if (align == "F")
            s.SearchCentre = {s.TrackX, s.TrackY};
        const Window win = CandidateWindow(s, s.SearchCentre.X, s.SearchCentre.Y);
        const BestPosition best = win.Empty() ? BestPosition{} : BestByMaps(s, ws, k, win);
        if (best.Failed)
            continue;
        if (best.Score < s.MinCellScore)
            continue;
        CellScore& res = s.CellResult[static_cast<std::size_t>(k)];
        res.X = SaturateInt16(best.X);
        res.Y = SaturateInt16(best.Y);
        const float ddx = static_cast<float>(s.TrackX - best.X);
        const float ddy = static_cast<float>(s.TrackY - best.Y);
        const float d = std::sqrt(ddx * ddx + ddy * ddy);
        const long long proximity = s.MaxShift - static_cast<long long>(RoundHalfEven(d));
        res.Proximity = SaturateInt16(proximity);
        const std::int32_t score = std::min(best.Score, ScoreCap);
        const double coef = s.ProximityCoef;
        res.W = RoundToInt16((1.0 - coef) * score + coef * static_cast<double>(res.Proximity));
        if (res.W < SmallestCountingW)
            continue;
        s.VideoPen = Rgb(120, 0, 120);
        EllipseOutline(s.Video, best.X - CircleRadius, best.Y - CircleRadius, best.X + CircleRadius,
                       best.Y + CircleRadius, s.VideoPen);
        const int row = (k - 1) / s.MatrixCols;
        s.RecognisedList.push_back(std::to_string(res.X) + ";" + std::to_string(res.Y) +
                                   " T=" + std::to_string(row) + " W=" + std::to_string(res.W));
        if (res.W > s.BestW) {
            s.BestW = res.W;
            s.BestCell = static_cast<std::int16_t>(k);
        }
    }
}

// Scales the weights so that the best cell has 100, when it has more.
void RescaleToBest(TrackerState& s)
{
    if (s.BestW > 100) {
        const double top = s.BestW;
        for (int k = 1; k <= s.CellCount; ++k) {
            CellScore& res = s.CellResult[static_cast<std::size_t>(k)];
            res.W = RoundToInt16(res.W / top * 100.0);
        }
        s.BestW = 100;
    }
}

void DrawMatrixGrid(TrackerState& s)
{
    const Color gridPen = Rgb(128, 100, 128);
    for (int r = 0; r <= s.MatrixRows; ++r)
        FrameRect(s.MatrixBitmap, 0, r * s.SampleHeight, (s.MatrixCols + 1) * s.SampleWidth,
                  r * s.SampleHeight + 1, gridPen);
    for (int c = 0; c <= s.MatrixCols; ++c)
        FrameRect(s.MatrixBitmap, c * s.SampleWidth, 0, c * s.SampleWidth + 1,
                  (s.MatrixRows + 1) * s.SampleHeight, gridPen);
}

// The highest weight of each row's filled cells.
void UpdateRowBests(TrackerState& s)
{
    std::fill(s.RowBest.begin(), s.RowBest.end(), 0);
    for (int k = 1; k <= s.CellCount; ++k) {
        if (!CellFilled(s, k))
            continue;
        const std::size_t row = static_cast<std::size_t>((k - 1) / s.MatrixCols);
        const std::int16_t w = s.CellResult[static_cast<std::size_t>(k)].W;
        if (row < s.RowBest.size() && w > s.RowBest[row])
            s.RowBest[row] = w;
    }
}

// A pass without a decision counts towards LossFrames; at LossFrames the
// tracked point returns to the centre of the target area.
void HandleLoss(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    if (s.Decision == 0 && s.LossCount < s.LossFrames)
        ++s.LossCount;
    if (s.LossCount == s.LossFrames) {
        s.TrackX = static_cast<std::int16_t>(s.TargetWidth / 2);
        s.TrackY = static_cast<std::int16_t>(s.TargetHeight / 2);
        if (s.PointCount >= 1 || (!s.LivePoints.empty() && s.LivePoints[0].F[pf::HeaderCount] >= 1))
            DrawStructureOverlay(ctx);
    }
}

} // namespace

void MatchFrame(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    IViews& views = ctx.View();
    ++s.MatchPasses;
    s.CellResult.assign(static_cast<std::size_t>(std::max(s.CellCount, 0)) + 1, CellScore{});
    s.RowBest.resize(static_cast<std::size_t>(std::max<int>(s.MatrixRows, 0)) + 1);

    if (s.CaptureRequested)
        StoreSample(ctx);
    s.BestCell = 0;

    if (s.PointCount >= 1 && s.CellMode <= s.CellCount) {
        s.BestW = 0;
        s.RecognisedList.clear();
        ScoreCells(ctx);
        views.RecognisedListChanged();

        RescaleToBest(s);
        DrawMatrixGrid(s);
        UpdateRowBests(s);
        views.StripesChanged();

        if (s.BestCell >= 1) {
            const CellScore& best = s.CellResult[static_cast<std::size_t>(s.BestCell)];
            s.CurrentRow = static_cast<std::int16_t>((s.BestCell - 1) / s.MatrixCols);
            s.CurrentCol = static_cast<std::int16_t>((s.BestCell - 1) % s.MatrixCols);
            s.TrackX = best.X;
            s.TrackY = best.Y;
            if (s.ShowStructureOnVideo && s.PointCount >= 1) {
                const int last = std::min<int>(s.PointCount, static_cast<int>(s.LivePoints.size()) - 1);
                for (int i = 1; i <= last; ++i) {
                    const auto& e = s.LivePoints[static_cast<std::size_t>(i)].F;
                    if (e[pf::Tolerance] != ExcludedTolerance)
                        SetPixelAt(s.Video, static_cast<long long>(s.TrackX) + e[pf::Dx],
                                   static_cast<long long>(s.TrackY) + e[pf::Dy], s.StructureColor);
                }
                FrameRect(s.Video, s.TrackX - s.HalfSampleWidth, s.TrackY - s.HalfSampleHeight,
                          s.TrackX + s.HalfSampleWidth, s.TrackY + s.HalfSampleHeight, s.VideoPen);
            }
            s.StatisticsLine = "T = " + std::to_string(s.CurrentRow) + " C = " + std::to_string(s.CurrentCol + 1) +
                               "  W = " + std::to_string(best.W) + " XF = " + std::to_string(s.TrackX) +
                               " YF = " + std::to_string(s.TrackY) + " FPS = " + FormatFps(s.FpsValue);
            views.StatisticsChanged();
            s.Decision = static_cast<std::int16_t>(s.CurrentRow + 10);
            s.LossCount = 0;
            views.PointDiagramsChanged();
        }
        views.VideoChanged();
        views.MatrixChanged();
        views.HighlightBestCell(s.BestCell);
    }

    HandleLoss(ctx);
}

} // namespace okulon
