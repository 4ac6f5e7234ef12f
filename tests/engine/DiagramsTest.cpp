// The diagnostic diagrams: the stripes chart, the channel chart and the
// structures tiles, checked against pictures worked out here by hand.
#include "TestSupport.h"

#include "Diagrams.h"
#include "Matching.h"
#include "ParameterIds.h"
#include "TrackerState.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace okulon {
namespace {

std::vector<Color> Column(const Bitmap& b, int x)
{
    std::vector<Color> out;
    for (int y = 0; y < b.Height(); ++y)
        out.push_back(b.Pixel(x, y));
    return out;
}

// ---- Stripes chart ----------------------------------------------------------

TEST(StripeColor, GreenFollowsTheRowValueOverDarkBlue)
{
    const struct {
        int value;
        Color expected;
    } cases[] = {{100, Rgb(0, 255, 50)}, {40, Rgb(0, 102, 50)}, {0, Rgb(0, 0, 50)}, {50, Rgb(0, 127, 50)}};
    for (const auto& c : cases)
        EXPECT_EQ(StripeColor(c.value), c.expected) << c.value;
}

struct StripeLayoutCase {
    std::string name;
    int height;
    int rows;
    int rowHeight;
    int labels; // row numbers written, 0 when the rows are too short
};

void PrintTo(const StripeLayoutCase& c, std::ostream* os) { *os << c.name; }

class StripeLayoutTest : public ::testing::TestWithParam<StripeLayoutCase> {};

// One pass writes column 1 of the ring: each row a band rowHeight - 1 pixels
// tall in its own colour, then one black pixel between the rows.
TEST_P(StripeLayoutTest, BandsAndLabels)
{
    const StripeLayoutCase& c = GetParam();
    TrackerState s;
    s.MatrixRows = static_cast<std::int16_t>(c.rows);
    s.RowBest = {100, 40, 0, 70, 0};
    ResizeStripes(s, 320, c.height);
    DrawStripes(s);
    const ScrollingChart& chart = s.Diagram.Stripes;
    EXPECT_EQ(chart.Cursor, 1);
    EXPECT_EQ(chart.RowHeight, c.rowHeight);

    std::vector<Color> expected(static_cast<std::size_t>(c.height), Black);
    for (int r = 0; r < c.rows; ++r)
        for (int y = r * c.rowHeight; y < (r + 1) * c.rowHeight - 1; ++y)
            expected[static_cast<std::size_t>(y)] = StripeColor(s.RowBest[static_cast<std::size_t>(r)]);
    EXPECT_EQ(Column(chart.Ring, 1), expected);
    EXPECT_EQ(Column(chart.Ring, 2), std::vector<Color>(static_cast<std::size_t>(c.height), Black));

    std::vector<DiagramLabel> labels;
    for (int r = 0; r < c.labels; ++r)
        labels.push_back({1, r * c.rowHeight, std::to_string(r)});
    EXPECT_EQ(chart.Labels, labels);
    // The label strip is white whether or not numbers are written on it.
    EXPECT_EQ(chart.Picture.Pixel(0, 0), White);
    EXPECT_EQ(chart.Picture.Pixel(19, c.height - 1), White);
}

INSTANTIATE_TEST_SUITE_P(Cases, StripeLayoutTest,
    ::testing::Values(StripeLayoutCase{"FourRowsIn120", 120, 4, 30, 5},
                      StripeLayoutCase{"FourRowsIn40HaveNoLabels", 40, 4, 10, 0},
                      StripeLayoutCase{"ElevenPixelRowsHaveLabels", 22, 2, 11, 3},
                      StripeLayoutCase{"NoRowsNoBandsNoDivision", 120, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

// A 320-wide chart holds ring columns 0..300: the pass that would write
// column 301 starts again at column 0.
TEST(Stripes, CursorWrapsAt301In320Wide)
{
    TrackerState s;
    s.MatrixRows = 1;
    s.RowBest = {100, 0};
    ResizeStripes(s, 320, 120);
    for (int i = 0; i < 300; ++i)
        DrawStripes(s);
    EXPECT_EQ(s.Diagram.Stripes.Cursor, 300);
    DrawStripes(s);
    EXPECT_EQ(s.Diagram.Stripes.Cursor, 0);
    EXPECT_EQ(s.Diagram.Stripes.Ring.Pixel(0, 0), StripeColor(100));
}

// The shown picture is the ring rotated: ring columns 0..cursor-1 end at the
// right edge, those after the cursor start at x = 21.
TEST(Stripes, ShownPictureRotatesTheRing)
{
    TrackerState s;
    s.MatrixRows = 1;
    s.RowBest = {0, 0};
    ResizeStripes(s, 40, 10);
    SetStripesShown(s, true);
    // Passes 1..5 write ring columns 1..5 with values 10..50.
    for (int v = 10; v <= 50; v += 10) {
        s.RowBest[0] = static_cast<std::int16_t>(v);
        DrawStripes(s);
    }
    const Bitmap& pic = s.Diagram.Stripes.Picture;
    // x = 35 shows ring column 0 (never written), 36..39 columns 1..4.
    EXPECT_EQ(pic.Pixel(35, 0), Black);
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(pic.Pixel(35 + i, 0), StripeColor(10 * i)) << i;
    // Columns 6.. (black) from x = 21, 14 wide; the label strip stays white.
    for (int x = 21; x < 35; ++x)
        EXPECT_EQ(pic.Pixel(x, 0), Black) << x;
    EXPECT_EQ(pic.Pixel(0, 0), White);

    // A hidden chart keeps only its ring; showing it again brings the picture up to date.
    SetStripesShown(s, false);
    s.RowBest[0] = 60;
    DrawStripes(s);
    EXPECT_EQ(pic.Pixel(39, 0), StripeColor(40));
    SetStripesShown(s, true);
    EXPECT_EQ(pic.Pixel(39, 0), StripeColor(50));
}

// ---- Channel chart -----------------------------------------------------------

// Per-channel differences, in the order R, G, B, dR, dG, dB, H, S, L.
PerChannel<std::int32_t> Diffs(const std::array<std::int32_t, ChannelCount>& values)
{
    return PerChannel<std::int32_t>(values);
}

// One structure point at the centre of a 40 x 40 target, sample cells 0..10.
struct ChannelFixture : ::testing::Test {
    ChannelFixture()
    {
        s.TargetWidth = 40;
        s.TargetHeight = 40;
        SetSampleSize(s, 20, 10);
        s.PointCount = 1;
        ResizePoints(s.Live, 2);
        s.SampleMatrix.assign(11, SampleCell{false, std::vector<SamplePoint>(2)});
        s.PointChannelDiff.resize(2);
        s.TrackX = 20;
        s.TrackY = 20;
        SetPixel(20, 20, 120, 60, 30);
        ResizeChannelDiagram(s, 320, 220);
    }
    void SetPixel(int x, int y, int r, int g, int b)
    {
        PlaneCell& c = s.Plane(x, y);
        c.R = static_cast<std::int16_t>(r);
        c.G = static_cast<std::int16_t>(g);
        c.B = static_cast<std::int16_t>(b);
    }
    SamplePoint& Sample(int cell) { return s.SampleMatrix[static_cast<std::size_t>(cell)].Points[1]; }

    TrackerState s;
};

// The pixel (120, 60, 30) has hue 20, saturation 191, lightness 75 and mean
// brightness 70; the sample's values make each channel's difference known.
TEST_F(ChannelFixture, DifferencesOfTheBestCell)
{
    SamplePoint& c = Sample(1);
    c.R = 100;  // 20 -> 80
    c.G = 60;   // 0
    c.B = 0;    // 30 -> 120
    c.DR = 40;  // 120 - 70 - 40 = 10 -> 40
    c.DG = -10; // 0
    c.DB = 0;   // |30 - 70| = 40 -> 160
    c.H = 215;  // 195, folded to 15 -> 60
    c.S = 100;  // 91 -> 364, shown as 255
    c.L = 75;   // 0
    s.BestCell = 1;
    DrawChannelDiagrams(s);
    const std::array<int, 9> means{80, 0, 120, 40, 0, 160, 60, 255, 0};
    EXPECT_EQ(s.Diagram.Channels.Mean, means);
    EXPECT_EQ(s.Diagram.Channels.Runs, 1u);
    EXPECT_EQ(s.PointChannelDiff[1][Channel::S], 255);
}

// Points outside the target area are read at its nearest edge.
TEST_F(ChannelFixture, PositionsAreClampedToTheTarget)
{
    s.Live.Points[1].Dx = 500;
    s.Live.Points[1].Dy = -500;
    SetPixel(40, 0, 30, 0, 0);
    s.BestCell = 1;
    DrawChannelDiagrams(s);
    EXPECT_EQ(s.Diagram.Channels.Mean[0], 120);
}

struct BarCase {
    std::string name;
    int slot;   // 1..9, preset in PointChannelDiff
    int preset; // kept because the best cell is 10
    int mean;
    int pixels; // height of the bar drawn
};

void PrintTo(const BarCase& c, std::ostream* os) { *os << c.name; }

class ChannelBarTest : public ChannelFixture, public ::testing::WithParamInterface<BarCase> {};

// 220 pixels high: rows 24 apart; a bar of rowHeight x mean div 256 plus
// the pixel on the row's bottom line. Cell 10 keeps the R, G, B, H, S, L
// differences of earlier passes, so the test sets them directly.
TEST_P(ChannelBarTest, BarHeightAndColour)
{
    const BarCase& c = GetParam();
    s.PointChannelDiff[1][ChannelNumbered(c.slot)] = c.preset;
    s.BestCell = 10;
    DrawChannelDiagrams(s);
    const ChannelChart& chart = s.Diagram.Channels;
    ASSERT_EQ(chart.RowHeight, 24);
    EXPECT_EQ(chart.Mean[static_cast<std::size_t>(c.slot - 1)], c.mean);
    const int bottom = c.slot * 24;
    const Color bar = Rgb(255, 255 - c.mean, 255 - c.mean);
    for (int y = bottom - c.pixels + 1; y <= bottom; ++y)
        EXPECT_EQ(chart.Ring.Pixel(1, y), bar) << y;
    // Above the bar: black, unless that is the row above's bottom line.
    if (c.pixels < chart.RowHeight) {
        EXPECT_EQ(chart.Ring.Pixel(1, bottom - c.pixels), Black);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ChannelBarTest,
    ::testing::Values(BarCase{"Mean255Fills24", 1, 255, 255, 24},
                      BarCase{"AboveTheLimitCountsAs255", 2, 1000, 255, 24},
                      BarCase{"Mean11Fills2", 3, 11, 11, 2},
                      BarCase{"Mean10Fills1", 7, 10, 10, 1},
                      BarCase{"MeanZeroIsOneWhitePixel", 9, 0, 0, 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(ChannelFixture, CellTenRefreshesOnlyTheRelativeChannels)
{
    s.PointChannelDiff[1] = Diffs({7, 7, 7, 7, 7, 7, 7, 7, 7});
    s.BestCell = 10;
    Sample(10).DR = 50; // 120 - 70 - 50 = 0
    DrawChannelDiagrams(s);
    EXPECT_EQ(s.PointChannelDiff[1], Diffs({7, 7, 7, 0, 4 * 10, 4 * 40, 7, 7, 7}));
}

TEST_F(ChannelFixture, LabelsWhenRowsAreTallerThanFive)
{
    const std::vector<std::string> names{"R", "G", "B", "dR", "dG", "dB", "H", "S", "L"};
    std::vector<DiagramLabel> labels;
    for (int k = 0; k < 9; ++k)
        labels.push_back({1, 10 + k * 24, names[static_cast<std::size_t>(k)]});
    EXPECT_EQ(s.Diagram.Channels.Labels, labels);
    ResizeChannelDiagram(s, 320, 54); // rows of 6
    EXPECT_EQ(s.Diagram.Channels.Labels.size(), 9u);
    ResizeChannelDiagram(s, 320, 53); // rows of 5
    EXPECT_TRUE(s.Diagram.Channels.Labels.empty());
}

// 320 wide: the cursor reaches 280 and the next pass writes column 1 again.
TEST_F(ChannelFixture, CursorReturnsAfter280In320Wide)
{
    s.BestCell = 1;
    SetChannelDiagramShown(s, true);
    for (int i = 1; i < 280; ++i)
        DrawChannelDiagrams(s);
    EXPECT_EQ(s.Diagram.Channels.Cursor, 279);
    DrawChannelDiagrams(s);
    EXPECT_EQ(s.Diagram.Channels.Cursor, 0);
    DrawChannelDiagrams(s);
    EXPECT_EQ(s.Diagram.Channels.Cursor, 1);
    // Shown: ring column 0 goes to x = 319, then the columns after the cursor
    // (2.., 279 wide) from x = 41 over it, so x = 319 ends up with column 280.
    const ChannelChart& chart = s.Diagram.Channels;
    EXPECT_EQ(chart.Ring.Pixel(0, 24), Black);
    EXPECT_EQ(chart.Ring.Pixel(280, 24), Rgb(255, 0, 0));
    EXPECT_EQ(chart.Picture.Pixel(319, 24), Rgb(255, 0, 0));
    EXPECT_EQ(chart.Picture.Pixel(41, 24), chart.Ring.Pixel(2, 24));
    EXPECT_EQ(chart.Picture.Pixel(40, 24), Black);
}

// ---- Structures tiles ------------------------------------------------------------

struct TileCase {
    std::string name;
    int width, height;                 // of the structures picture
    std::array<int, 3> cx, cy;          // tile centres by column and by row
    int dx, dy;                         // the drawn point's offsets on the picture
};

void PrintTo(const TileCase& c, std::ostream* os) { *os << c.name; }

class StructureTilesTest : public ChannelFixture, public ::testing::WithParamInterface<TileCase> {};

// A dot is a 4 x 4 ellipse with the black pen: its 2 x 2 inside shows the
// channel's colour. The point marked 999 gets no dot.
TEST_P(StructureTilesTest, OneDotPerTile)
{
    const TileCase& c = GetParam();
    s.PointCount = 2;
    ResizePoints(s.Live, 3);
    s.SampleMatrix.assign(11, SampleCell{false, std::vector<SamplePoint>(3)});
    s.PointChannelDiff.resize(3);
    s.Live.Points[1].Dx = -3;
    s.Live.Points[1].Dy = 2;
    s.Live.Points[2].Dx = 5;
    s.Live.Points[2].Tolerance = ExcludedTolerance;
    SetPixel(17, 22, 120, 60, 30);
    ResizeStructuresDiagram(s, c.width, c.height);
    SetStructuresDiagramShown(s, true);
    s.PointChannelDiff[1] = Diffs({0, 4, 8, 12, 16, 20, 24, 28, 32});
    s.PointChannelDiff[2] = s.PointChannelDiff[1];
    s.BestCell = 10;
    DrawChannelDiagrams(s);

    Bitmap expected(c.width, c.height, Black);
    for (int k = 1; k <= 9; ++k) {
        const int v = s.PointChannelDiff[1][ChannelNumbered(k)];
        const int x = c.cx[static_cast<std::size_t>((k - 1) % 3)] + c.dx;
        const int y = c.cy[static_cast<std::size_t>((k - 1) / 3)] + c.dy;
        FillRect(expected, x + 1, y + 1, x + 3, y + 3, Rgb(255, 255 - v, 255 - v));
    }
    EXPECT_EQ(s.Diagram.Structures, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, StructureTilesTest,
    ::testing::Values(
        // t = 1: centres at 10, 30, 50 and 5, 15, 25.
        TileCase{"ScaleOne", 60, 30, {10, 30, 50}, {5, 15, 25}, -3, 2},
        // t = (100 div 3) / 20 = 1.65: centres round(16.5) = 16, round(49.5) = 50,
        // round(82.5) = 82 and round(8.25), round(24.75), round(41.25); the
        // offsets round(-4.95) = -5 and round(3.3) = 3.
        TileCase{"ScaleOnePointSixFive", 100, 50, {16, 50, 82}, {8, 25, 41}, -5, 3}),
    [](const auto& info) { return info.param.name; });

TEST_F(ChannelFixture, StructuresAreNeverClearedBetweenPasses)
{
    ResizeStructuresDiagram(s, 60, 30);
    SetStructuresDiagramShown(s, true);
    s.PointChannelDiff[1] = Diffs({100, 0, 0, 0, 0, 0, 0, 0, 0});
    s.BestCell = 10;
    DrawChannelDiagrams(s);
    s.Live.Points[1].Dx = 6; // the point moves right
    DrawChannelDiagrams(s);
    // R tile centre (10, 5): old dot inside at (11, 6), new one at (17, 6).
    EXPECT_EQ(s.Diagram.Structures.Pixel(11, 6), Rgb(255, 155, 155));
    EXPECT_EQ(s.Diagram.Structures.Pixel(17, 6), Rgb(255, 155, 155));
}

// ---- Bad sizes and empty tables ---------------------------------------------

TEST_F(ChannelFixture, NoPointsOrNoBestCellDrawsNothing)
{
    const struct {
        const char* name;
        int points;
        int bestCell;
    } cases[] = {{"no points", 0, 1}, {"negative points", -3, 1}, {"no best cell", 1, 0}, {"cell outside", 1, 11}};
    for (const auto& c : cases) {
        s.PointCount = static_cast<std::int16_t>(c.points);
        s.BestCell = static_cast<std::int16_t>(c.bestCell);
        DrawChannelDiagrams(s);
        EXPECT_EQ(s.Diagram.Channels.Runs, 0u) << c.name;
    }
}

// Values from a damaged file: extreme sample values and offsets give the
// largest differences and dots off the picture, without overflowing.
TEST_F(ChannelFixture, ExtremeSampleValuesAndOffsets)
{
    for (Channel ch : AllChannels)
        Sample(1)[ch] = std::numeric_limits<std::int32_t>::min();
    s.Live.Points[1].Dx = std::numeric_limits<std::int32_t>::max();
    s.Live.Points[1].Dy = std::numeric_limits<std::int32_t>::min();
    ResizeStructuresDiagram(s, 60, 30);
    SetStructuresDiagramShown(s, true);
    s.BestCell = 1;
    DrawChannelDiagrams(s);
    EXPECT_EQ(s.Diagram.Channels.Mean, (std::array<int, 9>{255, 255, 255, 255, 255, 255, 255, 255, 255}));
    EXPECT_EQ(s.Diagram.Structures, Bitmap(60, 30, Black));
}

// Odd window sizes: every pass stays inside the pictures (the ring is as
// wide as the window and the cursor wraps before it could leave it).
TEST_F(ChannelFixture, ChartsFollowAnyWindowSize)
{
    const struct {
        int width, height, passes;
    } cases[] = {{1, 1, 5}, {0, 0, 3}, {41, 220, 5}, {2000, 220, 2000}, {4000, 4000, 3}, {100000, 5, 2}};
    s.MatrixRows = 4;
    s.RowBest = {100, 100, 100, 100, 100};
    s.BestCell = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ResizeChannelDiagram(s, c.width, c.height);
        ResizeStripes(s, c.width, c.height);
        SetChannelDiagramShown(s, true);
        SetStripesShown(s, true);
        int maxCursor = 0;
        for (int i = 0; i < c.passes; ++i) {
            DrawChannelDiagrams(s);
            DrawStripes(s);
            maxCursor = std::max(maxCursor, s.Diagram.Channels.Cursor);
            ASSERT_LT(s.Diagram.Stripes.Cursor, std::max(s.Diagram.Stripes.Width, 1));
        }
        EXPECT_LE(s.Diagram.Channels.Ring.Width(), MaxDiagramSide);
        EXPECT_LT(maxCursor, std::max(s.Diagram.Channels.Width - 39, 1));
    }
}

// A window wider than 1900 pixels: the ring still reaches its right edge.
TEST_F(ChannelFixture, WideWindowUsesItsWholeWidth)
{
    ResizeChannelDiagram(s, 2000, 220);
    s.BestCell = 1;
    for (int i = 0; i < 1959; ++i)
        DrawChannelDiagrams(s);
    EXPECT_EQ(s.Diagram.Channels.Cursor, 1959);
    EXPECT_EQ(s.Diagram.Channels.Ring.Pixel(1959, 24), Rgb(255, 0, 0));
    DrawChannelDiagrams(s);
    EXPECT_EQ(s.Diagram.Channels.Cursor, 0);
}

// ---- Fed by the matching -------------------------------------------------------------

struct MatchShapeCase {
    std::string name;
    const char* rows;
    const char* cols;
};

void PrintTo(const MatchShapeCase& c, std::ostream* os) { *os << c.name; }

class DiagramsFromMatchingTest : public ::testing::TestWithParam<MatchShapeCase> {};

// A scoring pass adds a stripes column; a pass with a best cell also a
// channel column. A matrix without rows or columns draws without dividing by zero.
TEST_P(DiagramsFromMatchingTest, MatchingPassFeedsTheCharts)
{
    const MatchShapeCase& c = GetParam();
    test::Harness h;
    h.P.Set(static_cast<int>(Param::TargetWidth), "40");
    h.P.Set(static_cast<int>(Param::TargetHeight), "40");
    h.P.Set(static_cast<int>(Param::SampleWidth), "10");
    h.P.Set(static_cast<int>(Param::SampleHeight), "10");
    h.P.Set(static_cast<int>(Param::MatrixColumns), c.cols);
    h.P.Set(static_cast<int>(Param::MatrixRows), c.rows);
    h.P.Set(static_cast<int>(Param::MaxTargetShift), "0");
    (void)h.Apply();
    const bool cells = h.S.CellCount >= 1;
    h.S.PointCount = 1;
    if (cells) {
        h.S.Live.Count = 1;
        h.S.SampleMatrix[1].Filled = true;
    }
    MatchFrame(h.Ctx);
    EXPECT_EQ(h.S.Diagram.Stripes.Cursor, 1);
    EXPECT_EQ(h.S.Diagram.Channels.Runs, cells ? 1u : 0u);
    if (cells) {
        EXPECT_EQ(h.S.BestCell, 1);
        EXPECT_EQ(h.S.Diagram.Stripes.Ring.Pixel(1, 0), StripeColor(100));
    }
    // The structures picture has the size the configuration gives it.
    EXPECT_EQ(h.S.Diagram.Structures.Width(), h.S.StructuresDiagramWidth);
    EXPECT_EQ(h.S.Diagram.Structures.Height(), h.S.StructuresDiagramHeight);
}

INSTANTIATE_TEST_SUITE_P(Cases, DiagramsFromMatchingTest,
    ::testing::Values(MatchShapeCase{"OneCell", "1", "1"}, MatchShapeCase{"NoRows", "0", "2"},
                      MatchShapeCase{"NoColumns", "2", "0"}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace okulon
