#include "Matching.h"

#include "Capture.h"
#include "CellSearch.h"
#include "Channels.h"
#include "Diagrams.h"
#include "Numbers.h"
#include "PlaneMaps.h"
#include "SampleMatrix.h"
#include "Sampling.h"
#include "Statistics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace okulon {

namespace {

constexpr std::int32_t ScoreCap = 20000;
constexpr int SmallestCountingW = 11;
constexpr int CircleRadius = 4;

int Intensity(const Rgb3& c)
{
    return (c.R + c.G + c.B) / 3;
}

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
            const PlaneCell& c = s.Plane(static_cast<int>(x), static_cast<int>(y));
            sr += c.R;
            sg += c.G;
            sb += c.B;
        }
    const int rb = static_cast<int>(sr / n), gb = static_cast<int>(sg / n), bb = static_cast<int>(sb / n);
    const Hsl hsl = DeriveChannels(rb, gb, bb);
    const SamplePoint& c = CellEntry(s, k, i);
    const ChannelWeightSet& w = s.ChannelWeights;
    const long long d = w[Channel::R] * std::llabs(rb - static_cast<long long>(c.R)) +
                        w[Channel::G] * std::llabs(gb - static_cast<long long>(c.G)) +
                        w[Channel::B] * std::llabs(bb - static_cast<long long>(c.B)) +
                        w[Channel::S] * std::llabs(hsl.S - static_cast<long long>(c.S)) +
                        w[Channel::H] * FoldHue(static_cast<int>(std::min<long long>(
                                            std::llabs(hsl.H - static_cast<long long>(c.H)), 1LL << 30))) +
                        w[Channel::L] * std::llabs(hsl.L - static_cast<long long>(c.L));
    return static_cast<int>(std::min<long long>(d, 1LL << 30));
}

long long RelativeDifference(const TrackerState& s, long long px, long long py, int k, int i, int m)
{
    const Rgb3 p = PlaneRgb(s, px, py);
    const SamplePoint& c = CellEntry(s, k, i);
    const ChannelWeightSet& w = s.ChannelWeights;
    const long long d = w[Channel::DR] * std::llabs(p.R - m - static_cast<long long>(c.DR)) +
                        w[Channel::DG] * std::llabs(p.G - m - static_cast<long long>(c.DG)) +
                        w[Channel::DB] * std::llabs(p.B - m - static_cast<long long>(c.DB)) -
                        static_cast<long long>(c.Tolerance);
    return d < 0 ? 0 : d;
}

std::optional<std::int32_t> RawScore(const TrackerState& s, int k, int x, int y)
{
    long long n = 0, s1 = 0;
    int msum = 0;
    for (int i = 1; i <= s.PointCount; ++i) {
        const SamplePoint& c = CellEntry(s, k, i);
        if (ExcludedPoint(s, i))
            continue;
        const long long px = x + static_cast<long long>(c.Dx);
        const long long py = y + static_cast<long long>(c.Dy);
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
        const SamplePoint& c = CellEntry(s, k, i);
        const long long px = x + static_cast<long long>(c.Dx);
        const long long py = y + static_cast<long long>(c.Dy);
        if (py >= 2 && py < s.TargetHeight && px - s.KeyPointWidth >= 2 && px + s.KeyPointWidth < s.TargetWidth)
            s2 += RelativeDifference(s, px, py, k, i, m);
    }
    return static_cast<std::int32_t>(ScoreNumerator / ((s1 + s2) / n + 1));
}

namespace {

// A cell whose weight counts: where it matched best and its weight as scored
// (before the weights are scaled to the best cell).
struct CountedCell {
    int Cell = 0;
    int X = 0;
    int Y = 0;
    std::int16_t W = 0;
};

// Scores every filled cell at its best position in the search window into
// CellResult and keeps the best one; returns the cells that count, in cell
// order. Draws nothing.
std::vector<CountedCell> ScoreCells(EngineContext& ctx)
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
    std::vector<CountedCell> counted;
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
        const SearchWindow win = CandidateWindow(s, s.SearchCentre.X, s.SearchCentre.Y);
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
        counted.push_back({k, best.X, best.Y, res.W});
        if (res.W > s.BestW) {
            s.BestW = res.W;
            s.BestCell = static_cast<std::int16_t>(k);
        }
    }
    return counted;
}

// The cells that count, circled on the video and listed.
void ShowCountedCells(TrackerState& s, const std::vector<CountedCell>& counted)
{
    for (const CountedCell& c : counted) {
        s.VideoPen = Rgb(120, 0, 120);
        EllipseOutline(s.Video, c.X - CircleRadius, c.Y - CircleRadius, c.X + CircleRadius, c.Y + CircleRadius,
                       s.VideoPen);
        const CellScore& res = s.CellResult[static_cast<std::size_t>(c.Cell)];
        const int row = (c.Cell - 1) / s.MatrixCols;
        s.RecognisedList.push_back(std::to_string(res.X) + ";" + std::to_string(res.Y) + " T=" + std::to_string(row) +
                                   " W=" + std::to_string(c.W));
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

// The decision from the scores: the weights scaled to the best cell, each
// row's best, and with a best cell its row and the tracked point moved there.
void Decide(TrackerState& s)
{
    RescaleToBest(s);
    UpdateRowBests(s);
    if (s.BestCell < 1)
        return;
    const CellScore& best = s.CellResult[static_cast<std::size_t>(s.BestCell)];
    s.CurrentRow = static_cast<std::int16_t>((s.BestCell - 1) / s.MatrixCols);
    s.CurrentCol = static_cast<std::int16_t>((s.BestCell - 1) % s.MatrixCols);
    s.TrackX = best.X;
    s.TrackY = best.Y;
    s.Decision = static_cast<std::int16_t>(s.CurrentRow + 10);
    s.LossCount = 0;
}

// A pass without a decision counts towards LossFrames; at LossFrames the
// tracked point returns to the centre of the target area. True when it did.
bool FollowLoss(TrackerState& s)
{
    if (s.Decision == 0 && s.LossCount < s.LossFrames)
        ++s.LossCount;
    if (s.LossCount != s.LossFrames)
        return false;
    s.TrackX = static_cast<std::int16_t>(s.TargetWidth / 2);
    s.TrackY = static_cast<std::int16_t>(s.TargetHeight / 2);
    return true;
}

// What a scored pass shows: the counted cells on the video and in the list,
// the matrix's grid, the stripes, and with a best cell the structure where
// it matched and the channel diagrams.
void RenderPass(EngineContext& ctx, const std::vector<CountedCell>& counted)
{
    TrackerState& s = ctx.S;
    IViews& views = ctx.View();
    ShowCountedCells(s, counted);
    views.RecognisedListChanged();
    DrawMatrixGrid(s);
    DrawStripes(s);
    views.StripesChanged();
    if (s.BestCell >= 1) {
        if (s.ShowStructureOnVideo && s.PointCount >= 1) {
            DrawStructurePoints(s, s.TrackX, s.TrackY);
            FrameRect(s.Video, s.TrackX - s.HalfSampleWidth, s.TrackY - s.HalfSampleHeight,
                      s.TrackX + s.HalfSampleWidth, s.TrackY + s.HalfSampleHeight, s.VideoPen);
        }
        DrawChannelDiagrams(s);
        views.PointDiagramsChanged();
    }
    views.VideoChanged();
    views.MatrixChanged();
    views.HighlightBestCell(s.BestCell);
}

} // namespace

void MatchFrame(EngineContext& ctx, StatisticsReport statistics)
{
    TrackerState& s = ctx.S;
    ++s.MatchPasses;
    s.CellResult.assign(static_cast<std::size_t>(std::max(s.CellCount, 0)) + 1, CellScore{});
    s.RowBest.resize(static_cast<std::size_t>(std::max<int>(s.MatrixRows, 0)) + 1);

    if (s.CaptureRequested)
        StoreSample(ctx);
    s.BestCell = 0;

    // Match, decide, show.
    if (s.PointCount >= 1 && s.CellMode <= s.CellCount) {
        s.BestW = 0;
        s.RecognisedList.clear();
        const std::vector<CountedCell> counted = ScoreCells(ctx);
        Decide(s);
        RenderPass(ctx, counted);
        if (s.BestCell >= 1 && statistics == StatisticsReport::Now) {
            s.StatisticsLine = StatisticsLine(s);
            ctx.View().StatisticsChanged();
        }
    }

    if (FollowLoss(s) && (s.PointCount >= 1 || (!s.Live.Points.empty() && s.Live.Count >= 1)))
        DrawStructureOverlay(ctx);
}

} // namespace okulon
