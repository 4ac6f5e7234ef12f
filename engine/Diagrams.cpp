#include "Diagrams.h"

#include "Channels.h"
#include "Numbers.h"
#include "TrackerState.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace okulon {

namespace {

// Best match values are 0..100; the band's green channel spans 0..255.
constexpr double StripeGreenPerPoint = 2.55;
constexpr int StripeBlue = 50;
// Rows shorter than this leave no room for a number.
constexpr int MinStripeLabelRowHeight = 10;
constexpr int MinChannelLabelRowHeight = 5;
// The channel names are written this far below the top of their rows.
constexpr int ChannelLabelTop = 10;
// Texts start one pixel in from the left edge.
constexpr int LabelLeft = 1;
// The differences are kept four times larger; what is shown is limited to one byte.
constexpr int DiffScale = 4;
constexpr int MaxShownDiff = 255;
constexpr int BarScale = 256;
// The structures picture is a 3 x 3 grid of tiles, one per channel.
constexpr int StructureTiles = 3;
constexpr int DotSize = 4;
constexpr Color StructurePen = Black;

const std::array<const char*, DiagramChannels> ChannelNames = {"R", "G", "B", "dR", "dG", "dB", "H", "S", "L"};

// A dot's offset on the structures picture; offsets far outside any
// picture are held where they still cannot overflow.
int DotOffset(double v)
{
    constexpr double Far = 4.0 * MaxDiagramSide;
    return static_cast<int>(RoundHalfEven(std::clamp(v, -Far, Far)));
}

int ClampSide(int v)
{
    return std::clamp(v, 0, MaxDiagramSide);
}

// Height of one chart row; no rows gives height 0 rather than a division by zero.
int RowHeightOf(int height, int rows)
{
    return rows > 0 ? height / rows : 0;
}

// Shows the ring rotated: columns 0..Cursor-1 end at the right edge, the
// columns after the cursor start at x = labelStrip + 1.
void ComposeChart(ScrollingChart& c, int labelStrip)
{
    CopyRect(c.Ring, 0, 0, c.Cursor, c.Height, c.Picture, c.Width - c.Cursor, 0);
    CopyRect(c.Ring, c.Cursor + 1, 0, c.Width - c.Cursor - labelStrip, c.Height, c.Picture, labelStrip + 1, 0);
}

void SizeChart(ScrollingChart& c, int width, int height)
{
    c.Width = ClampSide(width);
    c.Height = ClampSide(height);
    c.Picture.SetSize(c.Width, c.Height, Black);
    c.Ring.SetSize(c.Width, c.Height, Black);
    c.Cursor = 0;
}

} // namespace

Color StripeColor(int rowBest)
{
    const int green = static_cast<int>(std::clamp(RoundHalfEven(rowBest * StripeGreenPerPoint), 0.0, 255.0));
    return Rgb(0, green, StripeBlue);
}

void DrawStripeLabels(TrackerState& s)
{
    ScrollingChart& c = s.Diagram.Stripes;
    FillRect(c.Picture, 0, 0, StripeLabelStrip, c.Height, White);
    c.Labels.clear();
    if (c.RowHeight > MinStripeLabelRowHeight)
        for (int r = 0; r <= s.MatrixRows; ++r)
            c.Labels.push_back({LabelLeft, c.RowHeight * r, std::to_string(r)});
}

void ResizeStripes(TrackerState& s, int width, int height)
{
    ScrollingChart& c = s.Diagram.Stripes;
    SizeChart(c, width, height);
    c.RowHeight = RowHeightOf(c.Height, s.MatrixRows);
    c.Picture.Fill(White);
    DrawStripeLabels(s);
}

void ClearStripes(TrackerState& s)
{
    ResizeStripes(s, s.Diagram.Stripes.Width, s.Diagram.Stripes.Height);
}

void DrawStripes(TrackerState& s)
{
    ScrollingChart& c = s.Diagram.Stripes;
    ++c.Cursor;
    c.RowHeight = RowHeightOf(c.Height, s.MatrixRows);
    // The ring is as wide as the window, so the cursor always stays inside it.
    if (c.Width < c.Cursor + StripeLabelStrip) {
        c.Cursor = 0;
        DrawStripeLabels(s);
    }
    const int rows = std::min<int>(s.MatrixRows, static_cast<int>(s.RowBest.size()));
    for (int r = 0; r < rows; ++r)
        FillRect(c.Ring, c.Cursor, c.RowHeight * r, c.Cursor + 1, (r + 1) * c.RowHeight - 1,
                 StripeColor(s.RowBest[static_cast<std::size_t>(r)]));
    if (c.Shown)
        ComposeChart(c, StripeLabelStrip);
}

void SetStripesShown(TrackerState& s, bool shown)
{
    ScrollingChart& c = s.Diagram.Stripes;
    c.Shown = shown;
    if (shown)
        ComposeChart(c, StripeLabelStrip);
}

void ResizeChannelDiagram(TrackerState& s, int width, int height)
{
    ChannelChart& c = s.Diagram.Channels;
    SizeChart(c, width, height);
    c.RowHeight = c.Height / DiagramChannels;
    c.Labels.clear();
    if (c.RowHeight > MinChannelLabelRowHeight)
        for (int k = 0; k < DiagramChannels; ++k)
            c.Labels.push_back({LabelLeft, ChannelLabelTop + k * c.RowHeight, ChannelNames[static_cast<std::size_t>(k)]});
}

void SetChannelDiagramShown(TrackerState& s, bool shown)
{
    ChannelChart& c = s.Diagram.Channels;
    c.Shown = shown;
    if (shown)
        ComposeChart(c, ChannelLabelStrip);
}

void ResizeStructuresDiagram(TrackerState& s, int width, int height)
{
    s.Diagram.Structures.SetSize(ClampSide(width), ClampSide(height), Black);
}

void SetStructuresDiagramShown(TrackerState& s, bool shown)
{
    s.Diagram.StructuresShown = shown;
}

void DrawChannelDiagrams(TrackerState& s)
{
    if (s.BestCell < 1 || static_cast<std::size_t>(s.BestCell) >= s.SampleMatrix.size())
        return;
    const std::vector<SamplePoint>& cell = s.SampleMatrix[static_cast<std::size_t>(s.BestCell)].Points;
    // Only points every table holds; tables shorter than PointCount would
    // otherwise be read past their end.
    const int points = std::min({static_cast<int>(s.PointCount), static_cast<int>(s.Live.Points.size()) - 1,
                                 static_cast<int>(cell.size()) - 1, static_cast<int>(s.PointChannelDiff.size()) - 1});
    if (points < 1)
        return;

    // Sample cells 10 and above keep the R, G, B, H, S and L differences of an earlier pass.
    constexpr int FirstCellWithoutAbsolute = 10;
    const bool absolute = s.BestCell < FirstCellWithoutAbsolute;
    const int maxX = std::clamp<int>(s.TargetWidth, 0, PlaneSize - 1);
    const int maxY = std::clamp<int>(s.TargetHeight, 0, PlaneSize - 1);
    // Offsets and sample values come from files: the sums are taken in 64
    // bits and the differences held within the 32-bit table.
    auto pixelOf = [&](int p) -> const PlaneCell& {
        const SamplePoint& live = s.Live.Points[static_cast<std::size_t>(p)];
        const auto px = std::clamp<long long>(static_cast<long long>(s.TrackX) + live.Dx, 0, maxX);
        const auto py = std::clamp<long long>(static_cast<long long>(s.TrackY) + live.Dy, 0, maxY);
        return s.Plane(static_cast<int>(px), static_cast<int>(py));
    };
    auto scaled = [](long long value, long long sample) {
        return static_cast<std::int32_t>(
            std::min<long long>(DiffScale * std::llabs(value - sample), std::numeric_limits<std::int32_t>::max()));
    };

    std::int16_t brightness = 0;
    for (int p = 1; p <= points; ++p) {
        const PlaneCell& px = pixelOf(p);
        const int r = px.R, g = px.G, b = px.B;
        brightness = static_cast<std::int16_t>(brightness + (r + g + b) / 3);
        if (!absolute)
            continue;
        const SamplePoint& c = cell[static_cast<std::size_t>(p)];
        const Hsl hsl = DeriveChannels(r, g, b);
        auto& d = s.PointChannelDiff[static_cast<std::size_t>(p)];
        d[Channel::R] = scaled(r, c.R);
        d[Channel::G] = scaled(g, c.G);
        d[Channel::B] = scaled(b, c.B);
        const long long hue =
            std::min<long long>(std::llabs(static_cast<long long>(hsl.H) - c.H), std::numeric_limits<int>::max());
        d[Channel::H] = scaled(FoldHue(static_cast<int>(hue)), 0);
        d[Channel::S] = scaled(hsl.S, c.S);
        d[Channel::L] = scaled(hsl.L, c.L);
    }
    const int mean = brightness / points;
    for (int p = 1; p <= points; ++p) {
        const PlaneCell& px = pixelOf(p);
        const SamplePoint& c = cell[static_cast<std::size_t>(p)];
        auto& d = s.PointChannelDiff[static_cast<std::size_t>(p)];
        d[Channel::DR] = scaled(px.R - mean, c.DR);
        d[Channel::DG] = scaled(px.G - mean, c.DG);
        d[Channel::DB] = scaled(px.B - mean, c.DB);
    }

    ChannelChart& chart = s.Diagram.Channels;
    chart.RowHeight = chart.Height / DiagramChannels;
    ++chart.Cursor;
    ++chart.Runs;

    Bitmap& tiles = s.Diagram.Structures;
    const bool dots = s.Diagram.StructuresShown && s.SampleWidth > 0;
    const double t = dots ? static_cast<double>(tiles.Width() / StructureTiles) / s.SampleWidth : 0.0;
    for (int k = 1; k <= DiagramChannels; ++k) {
        const Channel channel = ChannelNumbered(k);
        const int cx = static_cast<int>(RoundHalfEven(((k - 1) % StructureTiles + 0.5) * s.SampleWidth * t));
        const int cy = static_cast<int>(RoundHalfEven(((k - 1) / StructureTiles + 0.5) * s.SampleHeight * t));
        long long sum = 0;
        for (int p = 1; p <= points; ++p) {
            auto& slot = s.PointChannelDiff[static_cast<std::size_t>(p)][channel];
            sum += slot;
            slot = std::min(slot, MaxShownDiff);
            const SamplePoint& live = s.Live.Points[static_cast<std::size_t>(p)];
            if (!dots || live.Tolerance == ExcludedTolerance)
                continue;
            const int x = cx + DotOffset(live.Dx * t);
            const int y = cy + DotOffset(live.Dy * t);
            FilledEllipse(tiles, x, y, x + DotSize, y + DotSize, StructurePen, Rgb(255, 255 - slot, 255 - slot));
        }
        const int m = static_cast<int>(std::min<long long>(sum / points, MaxShownDiff));
        const int bar = chart.RowHeight * m / BarScale;
        chart.Mean[static_cast<std::size_t>(k - 1)] = m;
        chart.Bar[static_cast<std::size_t>(k - 1)] = bar;
        // The bar's lowest pixel lies on the row's bottom line; the rest of
        // the column keeps what older passes left there.
        FillRect(chart.Ring, chart.Cursor, k * chart.RowHeight - bar, chart.Cursor + 1, k * chart.RowHeight + 1,
                 Rgb(255, 255 - m, 255 - m));
    }
    if (chart.Shown)
        ComposeChart(chart, ChannelLabelStrip);
    // Wrapping at or beyond the end keeps a chart narrower than its label
    // space from running the cursor past the ring.
    if (chart.Cursor + ChannelLabelStrip >= chart.Width)
        chart.Cursor = 0;
}

} // namespace okulon
