/*
 * Moves samples between the live point table, the cells' point tables and the one bitmap that
 * holds all cell pictures. Storing takes two steps: ArmCell sets CaptureRequested and CellMode,
 * and a later StoreSample copies picture and points and drops the request. RecomputeCell goes the
 * other way, from a cell's pixels through the plane and the live table back into the cell, and
 * ExchangeCells relies on it after swapping pictures. HoldSamples, HeldSamplesFit and
 * RestoreHeldSamples are meant to run in that order around a change of settings. Cells and points
 * are both counted from 1, so the loops skip entry 0.
 */
#include "SampleMatrix.h"

#include "Capture.h"
#include "Sampling.h"

#include <algorithm>
#include <cstdlib>

namespace okulon {

namespace {

// Guards the cell arithmetic as well as the table: CellOrigin divides by MatrixCols, so a matrix
// without columns has to be refused here first.
bool CellExists(const TrackerState& s, int k)
{
    return k >= 1 && k <= s.CellCount && k < static_cast<int>(s.SampleMatrix.size()) && s.MatrixCols > 0;
}

// Top-left corner of cell k's picture in MatrixBitmap.
void CellOrigin(const TrackerState& s, int k, int& x, int& y)
{
    // With 4 columns and samples of 32 x 24, cell 6 gives x = 5 % 4 * 32 = 32 and y = 5 / 4 * 24 =
    // 24: second column, second row.
    x = (k - 1) % s.MatrixCols * s.SampleWidth;
    y = (k - 1) / s.MatrixCols * s.SampleHeight;
}

// Copies the live points 1..PointCount into the cell, as far as both tables hold them.
void CopyLivePointsInto(TrackerState& s, SampleCell& cell)
{
    // Entry 0 is not a point, so a table of size n holds points up to n - 1. An empty table gives
    // -1 and the loop copies nothing.
    const int last = std::min({static_cast<int>(s.PointCount), static_cast<int>(cell.Points.size()) - 1,
                               static_cast<int>(s.Live.Points.size()) - 1});
    for (int p = 1; p <= last; ++p)
        cell.Points[static_cast<std::size_t>(p)] = s.Live.Points[static_cast<std::size_t>(p)];
}

// One point as a structure lays it for the sampling.
struct LaidPoint {
    std::int32_t Dx = 0;
    std::int32_t Dy = 0;
    std::int32_t Tolerance = 0;
    // Lets HeldSamplesFit compare whole layouts. Only offsets and tolerance take part, so
    // differing colours in the points do not count as a change.
    bool operator==(const LaidPoint&) const = default;
};

// The points of a live structure, with the tolerance the sampling gives them
// for a sample of width x height: a point outside the sample is excluded.
std::vector<LaidPoint> LayoutOf(const LiveStructure& live, int width, int height)
{
    std::vector<LaidPoint> layout;
    if (live.Points.empty())
        return layout;
    const int count = std::min<int>(live.Count, static_cast<int>(live.Points.size()) - 1);
    for (int p = 1; p <= count; ++p) {
        const SamplePoint& f = live.Points[static_cast<std::size_t>(p)];
        // Offsets are measured from the sample's centre, so twice the distance must fit. At width
        // 32 a Dx of 16 or -16 is inside, while 17 needs 34 and is excluded. Widening to long long
        // keeps both the absolute value and the doubling from overflowing.
        const bool inside = width >= 2 * std::llabs(static_cast<long long>(f.Dx)) &&
                            height >= 2 * std::llabs(static_cast<long long>(f.Dy));
        layout.push_back({f.Dx, f.Dy, inside ? f.Tolerance : ExcludedTolerance});
    }
    return layout;
}

// The points the next sampling lays: the structure's, or with none loaded
// the built-in pattern, which is laid on the live table for the moment and
// taken back.
std::vector<LaidPoint> LayoutInForce(TrackerState& s)
{
    if (!s.Live.Points.empty() && s.Live.Count > 0)
        return LayoutOf(s.Live, s.SampleWidth, s.SampleHeight);
    // The copies must be made before the pattern is laid, because LayoutOf reads the pattern from
    // the same live table that is put back afterwards.
    const LiveStructure live = s.Live;
    const std::int16_t count = s.PointCount;
    SampleDefaultPattern(s, s.HalfSampleWidth, s.HalfSampleHeight);
    std::vector<LaidPoint> layout = LayoutOf(s.Live, s.SampleWidth, s.SampleHeight);
    s.Live = live;
    s.PointCount = count;
    return layout;
}

} // namespace

// A cell without a point table counts as empty whatever its flag says. An index outside the table
// gives false, so callers need no range check of their own.
bool CellFilled(const TrackerState& s, int k)
{
    if (k < 0 || k >= static_cast<int>(s.SampleMatrix.size()))
        return false;
    const SampleCell& cell = s.SampleMatrix[static_cast<std::size_t>(k)];
    return !cell.Points.empty() && cell.Filled;
}

bool AnyCellFilled(const TrackerState& s)
{
    for (int k = 1; k <= s.CellCount; ++k)
        if (CellFilled(s, k))
            return true;
    return false;
}

RecomputeMode CurrentRecomputeMode(const TrackerState& s)
{
    const bool noStructure = s.Live.Points.empty() || s.Live.Count == 0;
    return noStructure ? RecomputeMode::DefaultPattern : RecomputeMode::Structure;
}

void StoreSample(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    if (!s.CaptureRequested)
        return;
    const int k = s.CellMode;
    // A store armed for a cell that does not exist (the matrix shrank since)
    // is dropped: nothing is written.
    if (CellExists(s, k)) {
        int x = 0, y = 0;
        CellOrigin(s, k, x, y);
        CopyRect(s.SamplePicture, 0, 0, s.SampleWidth, s.SampleHeight, s.MatrixBitmap, x, y);
        ctx.View().MatrixChanged();
        SampleCell& cell = s.SampleMatrix[static_cast<std::size_t>(k)];
        CopyLivePointsInto(s, cell);
        // A cell without a point table has nowhere to keep points, so it gets the picture but is
        // not marked filled.
        if (!cell.Points.empty())
            cell.Filled = true;
        ++s.MatrixRevision;
        ListAvailableSamples(ctx);
    }
    s.CurrentRow = 0;
    s.CurrentCol = 0;
    // Cleared whether or not the cell existed, so one arming leads to one store at most and a
    // dropped request does not come back later.
    s.CaptureRequested = false;
}

void RecomputeCell(EngineContext& ctx, int k, RecomputeMode mode)
{
    TrackerState& s = ctx.S;
    if (!CellExists(s, k))
        return;
    int x0 = 0, y0 = 0;
    CellOrigin(s, k, x0, y0);
    const Bitmap& bmp = s.MatrixBitmap;
    // Only the part of the cell inside the picture is read; the plane keeps
    // its old content elsewhere.
    for (int i = 0; i < s.SampleWidth && i < PlaneSize; ++i)
        for (int j = 0; j < s.SampleHeight && j < PlaneSize; ++j) {
            if (x0 + i >= bmp.Width() || y0 + j >= bmp.Height())
                continue;
            const Color px = bmp.Pixel(x0 + i, y0 + j);
            PlaneCell& c = s.Plane(i, j);
            c.R = static_cast<std::int16_t>(RedOf(px));
            c.G = static_cast<std::int16_t>(GreenOf(px));
            c.B = static_cast<std::int16_t>(BlueOf(px));
        }
    // CellMode is not put back here. While it holds k rather than -1, ArmCell answers NotSampling.
    s.CellMode = static_cast<std::int16_t>(k);
    if (mode == RecomputeMode::DefaultPattern)
        SampleDefaultPattern(s, s.HalfSampleWidth, s.HalfSampleHeight);
    else
        SampleStructure(s, s.HalfSampleWidth, s.HalfSampleHeight);
    SampleCell& cell = s.SampleMatrix[static_cast<std::size_t>(k)];
    // The flag is set even for a cell that was empty before, so a caller that wants empty cells to
    // stay empty must test CellFilled first, as ExchangeCells does.
    if (!cell.Points.empty())
        cell.Filled = true;
    CopyLivePointsInto(s, cell);
    DrawStructureOverlay(ctx);
}

void ClearCellFields(TrackerState& s, int firstEntry)
{
    for (int k = 1; k <= s.CellCount && k < static_cast<int>(s.SampleMatrix.size()); ++k) {
        SampleCell& cell = s.SampleMatrix[static_cast<std::size_t>(k)];
        // Bounded by the table as well as by MaxPoints: with MaxPoints 50 and a table of 41
        // entries, clearing stops at point 40.
        const int last = std::min(s.MaxPoints, static_cast<int>(cell.Points.size()) - 1);
        // Entry 0 stands for the cell itself: clearing it empties the cell.
        if (firstEntry <= 0 && last >= 0)
            cell.Filled = false;
        for (int p = std::max(firstEntry, 1); p <= last; ++p)
            cell.Points[static_cast<std::size_t>(p)].ClearAllButHsl();
    }
}

void PaintMatrixBlank(TrackerState& s)
{
    s.MatrixBitmap.Fill(White);
    // The outlines have to follow the fill, which would otherwise paint over them.
    DrawCellOutlines(s);
}

void DrawCellOutlines(TrackerState& s)
{
    for (int c = 0; c <= s.MatrixCols; ++c)
        for (int r = 0; r <= s.MatrixRows; ++r)
            FrameRect(s.MatrixBitmap, c * s.SampleWidth, r * s.SampleHeight, (c + 1) * s.SampleWidth,
                      (r + 1) * s.SampleHeight, Rgb(128, 128, 128));
}

void ListAvailableSamples(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    s.AvailableList.clear();
    std::string line;
    for (int k = 1; k <= s.CellCount && k < static_cast<int>(s.SampleMatrix.size()); ++k) {
        const SampleCell& cell = s.SampleMatrix[static_cast<std::size_t>(k)];
        const int flag = !cell.Points.empty() && cell.Filled ? 1 : 0;
        line += std::to_string(flag);
        line += ' ';
        // A line is added only once its last column is reached: with 3 columns, cells 1 to 3 give
        // "1 0 1 " and the push happens at k = 3. MatrixCols must not be zero when there are
        // cells, since it is the divisor.
        if ((k - 1) % s.MatrixCols == s.MatrixCols - 1) {
            s.AvailableList.push_back(line);
            line.clear();
        }
    }
    ctx.View().AvailableListChanged();
}

void ClearMatrix(EngineContext& ctx, bool keepMatrixPath)
{
    TrackerState& s = ctx.S;
    ClearCellFields(s, 0);
    s.CaptureRequested = false;
    // Together with the cleared request this cancels an armed cell, so a later StoreSample does
    // not write into the emptied matrix.
    s.CellMode = 0;
    s.AvailableList.clear();
    s.RecognisedList.clear();
    PaintMatrixBlank(s);
    ++s.MatrixRevision;
    if (!keepMatrixPath) {
        s.MatrixFilePath.clear();
        ctx.Params.SetParamText(Param::SamplesFolder, "");
    }
    IViews& views = ctx.View();
    views.AvailableListChanged();
    views.RecognisedListChanged();
    views.MatrixChanged();
}

ArmResult ArmCell(EngineContext& ctx, int k)
{
    TrackerState& s = ctx.S;
    // The range is checked before the mode, so a wrong number is logged even when no sampling is
    // going on.
    if (k < 1 || k > s.CellCount) {
        ctx.LogEvent("No cell " + std::to_string(k) + " in the matrix of samples (cells 1.." +
                     std::to_string(s.CellCount) + "): nothing was chosen");
        return ArmResult::NoSuchCell;
    }
    if (s.CellMode != -1)
        return ArmResult::NotSampling;
    s.CaptureRequested = true;
    // Replaces the -1 tested above, so a second call is turned away until CellMode is -1 again.
    s.CellMode = static_cast<std::int16_t>(k);
    return ArmResult::Armed;
}

std::optional<std::string> ExchangeCells(EngineContext& ctx, int first, int second)
{
    TrackerState& s = ctx.S;
    std::optional<std::string> refusal;
    // Both refusals are settled before anything is written, so a refused exchange leaves flags,
    // pictures and revision as they were.
    if (!CellExists(s, first) || !CellExists(s, second))
        refusal = "Cells " + std::to_string(first) + " and " + std::to_string(second) +
                  " cannot be exchanged: the matrix of samples has cells 1.." + std::to_string(s.CellCount);
    else if (first == second)
        refusal = "Cell " + std::to_string(first) + " cannot be exchanged with itself";
    if (refusal) {
        ctx.LogEvent(*refusal);
        return refusal;
    }

    auto& a = s.SampleMatrix[static_cast<std::size_t>(first)];
    auto& b = s.SampleMatrix[static_cast<std::size_t>(second)];
    // Only the flags are swapped; the points are taken again below from the exchanged pictures.
    if (!a.Points.empty() && !b.Points.empty())
        std::swap(a.Filled, b.Filled);

    int ax = 0, ay = 0, bx = 0, by = 0;
    CellOrigin(s, first, ax, ay);
    CellOrigin(s, second, bx, by);
    // The first picture is set aside because the next copy overwrites its place in the bitmap.
    Bitmap held(s.SampleWidth, s.SampleHeight, White);
    CopyRect(s.MatrixBitmap, ax, ay, s.SampleWidth, s.SampleHeight, held, 0, 0);
    CopyRect(s.MatrixBitmap, bx, by, s.SampleWidth, s.SampleHeight, s.MatrixBitmap, ax, ay);
    CopyRect(held, 0, 0, s.SampleWidth, s.SampleHeight, s.MatrixBitmap, bx, by);
    ++s.MatrixRevision;
    ctx.View().MatrixChanged();

    const RecomputeMode mode = CurrentRecomputeMode(s);
    // Runs after the pictures have changed places, since RecomputeCell reads the bitmap. If just
    // one cell was filled, only its new place is taken again.
    for (int k : {first, second})
        if (CellFilled(s, k))
            RecomputeCell(ctx, k, mode);
    ListAvailableSamples(ctx);
    s.CurrentRow = 0;
    s.CurrentCol = 0;
    return std::nullopt;
}

HeldSamples HoldSamples(const TrackerState& s)
{
    HeldSamples held;
    held.MatrixCols = s.MatrixCols;
    held.MatrixRows = s.MatrixRows;
    held.SampleWidth = s.SampleWidth;
    held.SampleHeight = s.SampleHeight;
    held.MaxPoints = s.MaxPoints;
    held.PointCount = s.PointCount;
    held.Live = s.Live;
    held.Cells = s.SampleMatrix;
    held.Picture = s.MatrixBitmap;
    return held;
}

// The state is not const because LayoutInForce may lay the built-in pattern on the live table for
// a moment.
bool HeldSamplesFit(TrackerState& s, const HeldSamples& held)
{
    if (held.MatrixCols != s.MatrixCols || held.MatrixRows != s.MatrixRows || held.SampleWidth != s.SampleWidth ||
        held.SampleHeight != s.SampleHeight || held.MaxPoints != s.MaxPoints ||
        held.Cells.size() != s.SampleMatrix.size() || held.Live.Points.size() != s.Live.Points.size())
        return false;
    // Samples taken without any point cannot be told apart from a change.
    const std::vector<LaidPoint> taken = LayoutOf(held.Live, held.SampleWidth, held.SampleHeight);
    // An empty layout ends the test before LayoutInForce runs, so the live table is not touched in
    // that case.
    return !taken.empty() && taken == LayoutInForce(s);
}

// Uses up the held tables by moving them. Shape and sample size are not written back, so they must
// already match. The list is rebuilt after the cells are in place because it reads their flags.
void RestoreHeldSamples(EngineContext& ctx, HeldSamples&& held)
{
    TrackerState& s = ctx.S;
    s.SampleMatrix = std::move(held.Cells);
    s.MatrixBitmap = std::move(held.Picture);
    s.Live = std::move(held.Live);
    s.PointCount = held.PointCount;
    ListAvailableSamples(ctx);
    ctx.View().MatrixChanged();
}

} // namespace okulon
