#include "TestSupport.h"

#include "EngineContext.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

namespace okulon {
namespace {

using test::Harness;

TEST(ApplyConfigurationTest, DefaultsGiveTheDefaultGeometry)
{
    Harness h;
    ASSERT_TRUE(h.Apply().Ok());
    const TrackerState& s = h.S;
    EXPECT_EQ(s.TargetWidth, 140);
    EXPECT_EQ(s.TargetHeight, 160);
    EXPECT_EQ(s.SampleWidth, 120);
    EXPECT_EQ(s.SampleHeight, 60);
    EXPECT_EQ(s.HalfSampleWidth, 60);
    EXPECT_EQ(s.HalfSampleHeight, 30);
    EXPECT_EQ(s.MatrixCols, 4);
    EXPECT_EQ(s.MatrixRows, 4);
    EXPECT_EQ(s.CellCount, 16);
    EXPECT_EQ(s.MaxPoints, 100);
    EXPECT_EQ(s.PointCount, 0);
    EXPECT_EQ(s.FramePeriodMs, 50);
    EXPECT_EQ(s.MaxShift, 3);
    EXPECT_EQ(s.LossFrames, 20);
    EXPECT_FLOAT_EQ(s.ProximityCoef, 0.0f);
    EXPECT_FALSE(s.MirrorVideo);
    EXPECT_EQ(s.TimeFrame, 1);
    EXPECT_EQ(s.KeyPointWidth, 1);
    EXPECT_EQ(s.KeyPointHeight, 1);
    EXPECT_EQ(s.CaptureOrigin, (PointI16{170, 75}));
    for (Channel ch : AllChannels)
        EXPECT_EQ(s.ChannelWeights[ch], 1);
    EXPECT_EQ(s.StructureColor, White);
    // Cells and points are numbered from 1, so each array has one element more than its count: 16
    // + 1 cells, 100 + 1 points.
    EXPECT_EQ(s.SampleMatrix.size(), 17u);
    EXPECT_EQ(s.SampleMatrix[1].Points.size(), 101u);
    EXPECT_EQ(s.Live.Points.size(), 101u);
    // The buffer is larger than the 140 x 160 picture: one column and two rows more, at four bytes
    // per pixel.
    EXPECT_EQ(s.CaptureBuffer.size(), 141u * 162u * 4u);
    // The matrix picture holds the samples side by side at full size: 4 x 120 wide and 4 x 60
    // high.
    EXPECT_EQ(s.MatrixBitmap.Width(), 480);
    EXPECT_EQ(s.MatrixBitmap.Height(), 240);
    EXPECT_EQ(s.CaptureBitmap.Width(), 140);
    EXPECT_EQ(s.CaptureBitmap.Height(), 160);
    EXPECT_EQ(s.StructuresDiagramWidth, 288); // round(3 x 120 x 0.8)
    EXPECT_EQ(s.StructuresDiagramHeight, 144);
    ASSERT_EQ(s.AvailableList.size(), 4u);
    EXPECT_EQ(s.AvailableList[0], "0 0 0 0 ");
    EXPECT_EQ(s.SoundPath, "/okulon/Okulon.wav");
}

// The numbers in params are parameter numbers. The expected values are plain ints filled in by
// position, so a swapped pair would still compile.
struct GeometryCase {
    std::vector<std::pair<int, std::string>> params;
    int targetW, targetH, sampleW, halfSampleW, cols, rows, maxPoints;
};

void PrintTo(const GeometryCase& c, std::ostream* os)
{
    for (const auto& [n, v] : c.params)
        *os << "p" << n << "=" << v << " ";
}

class GeometryTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryTest, LimitsAreApplied)
{
    Harness h;
    for (const auto& [n, v] : GetParam().params)
        h.P.Set(n, v);
    h.Apply();
    const GeometryCase& c = GetParam();
    EXPECT_EQ(h.S.TargetWidth, c.targetW);
    EXPECT_EQ(h.S.TargetHeight, c.targetH);
    EXPECT_EQ(h.S.SampleWidth, c.sampleW);
    EXPECT_EQ(h.S.HalfSampleWidth, c.halfSampleW);
    EXPECT_EQ(h.S.MatrixCols, c.cols);
    EXPECT_EQ(h.S.MatrixRows, c.rows);
    EXPECT_EQ(h.S.MaxPoints, c.maxPoints);
    EXPECT_EQ(h.S.CellCount, c.cols * c.rows);
    // The unused element 0 remains even without cells: with 0 rows the size is 4 x 0 + 1 = 1.
    EXPECT_EQ(h.S.SampleMatrix.size(), static_cast<std::size_t>(c.cols * c.rows + 1));
    EXPECT_EQ(h.S.MatrixBitmap.Width(), c.cols * c.sampleW);
}

// The limits depend on each other. A sample is never wider than its target, so 150 on a target of
// 140 becomes 140, and a target width of 0 brings the sample width down to 0 too. Half sizes are
// cut down: 121 / 2 gives 60. The point limit is held in 1..100, while rows may be 0.
INSTANTIATE_TEST_SUITE_P(
    Parameters, GeometryTest,
    ::testing::Values(
        GeometryCase{{{25, "300"}, {26, "300"}}, 200, 200, 120, 60, 4, 4, 100},
        GeometryCase{{{13, "0"}}, 140, 160, 120, 60, 4, 4, 1},
        GeometryCase{{{21, "150"}, {25, "140"}}, 140, 160, 140, 70, 4, 4, 100},
        GeometryCase{{{23, "7"}, {24, "2"}}, 140, 160, 120, 60, 4, 2, 100},
        GeometryCase{{{24, "0"}}, 140, 160, 120, 60, 4, 0, 100},
        // Negative sizes are taken as 0.
        GeometryCase{{{25, "-5"}, {23, "-3"}}, 0, 160, 0, 0, 0, 4, 100},
        GeometryCase{{{13, "500"}, {21, "121"}}, 140, 160, 121, 60, 4, 4, 100}));

TEST(ApplyConfigurationTest, RepairsAreWrittenBack)
{
    Harness h;
    h.P.Set(Param::MaxStructurePoints, "500");
    h.P.Set(Param::MatrixColumns, "7");
    h.P.Set(Param::SampleHeight, "999");
    h.P.Set(Param::ListPanelHeight, "12");
    h.P.Set(Param::ExtraKey1, "65 3");
    h.P.Set(Param::Spare116, "x");
    h.Apply();
    EXPECT_EQ(h.P.Cell(Param::MaxStructurePoints), "100");
    EXPECT_EQ(h.P.Cell(Param::MatrixColumns), "4");
    // The cell is held at the fixed limit of 200, although the target is only 160 high here.
    EXPECT_EQ(h.P.Cell(Param::SampleHeight), "200");
    EXPECT_EQ(h.P.Cell(Param::ListPanelHeight), "0");
    // Some parameters are emptied whatever usable text they held: "65 3" has the form of a key and
    // is still removed.
    EXPECT_EQ(h.P.Cell(Param::ExtraKey1), "");
    EXPECT_EQ(h.P.Cell(Param::Spare116), "");
    EXPECT_EQ(h.P.Cell(Param::ShowEventLog), "0");
}

TEST(ApplyConfigurationTest, MinimumScoreIsCappedLikeTheTargetSize)
{
    Harness h;
    h.P.Set(Param::Wlim, "300");
    h.Apply();
    EXPECT_EQ(h.S.Wlim, 200);
    h.P.Set(Param::Wlim, "35");
    h.Apply();
    EXPECT_EQ(h.S.Wlim, 35);
}

TEST(ApplyConfigurationTest, GarbageParameterFollowsTheRepairRule)
{
    Harness h;
    h.P.Set(Param::TargetWidth, "wide");
    h.Apply();
    // The read returns 0 once and leaves the default in the cell.
    EXPECT_EQ(h.S.TargetWidth, 0);
    // The sample width is limited by the target width, so the single 0 reaches it within the same
    // pass.
    EXPECT_EQ(h.S.SampleWidth, 0);
    EXPECT_EQ(h.P.Cell(Param::TargetWidth), "140");
    // The repaired cell is read normally now, so the second pass restores the width without anyone
    // setting the parameter again.
    h.Apply();
    EXPECT_EQ(h.S.TargetWidth, 140);
}

TEST(ApplyConfigurationTest, ConfigurationFileIsLoggedOnlyWhenItExists)
{
    Harness h;
    h.Apply("/cfg/missing.ini");
    EXPECT_TRUE(h.Log.Lines.empty());
    EXPECT_EQ(h.S.ConfigurationFile, "");
    // The harness treats the paths in this list as existing files. Until the path is added, the
    // missing file leaves neither a log line nor a stored name.
    h.Files.push_back("/cfg/a.ini");
    h.Apply("/cfg/a.ini");
    ASSERT_EQ(h.Log.Lines.size(), 1u);
    EXPECT_EQ(h.Log.Lines[0].first, "Reading configuration from the file:/cfg/a.ini");
    EXPECT_EQ(h.Log.Lines[0].second, 23);
    EXPECT_EQ(h.S.ConfigurationFile, "/cfg/a.ini");
}

TEST(ApplyConfigurationTest, DeliveryMethodComparesExactly)
{
    Harness h;
    h.P.Set(Param::SendMethod, "S");
    h.Apply();
    EXPECT_TRUE(h.S.UseSendMessage);
    // Lower case or a longer word does not clear the flag set above; the comparison is with the
    // whole text, so only the exact P below does.
    for (const char* keep : {"s", "p", "post"}) {
        h.P.Set(Param::SendMethod, keep);
        h.Apply();
        EXPECT_TRUE(h.S.UseSendMessage) << keep;
    }
    h.P.Set(Param::SendMethod, "P");
    h.Apply();
    EXPECT_FALSE(h.S.UseSendMessage);
}

// A rate outside 1..60 frames per second is held at the nearest of the two,
// written back and reported once; a text that is no number is repaired to the
// default rate, as every number parameter is.
TEST(ApplyConfigurationTest, FramePeriod)
{
    Harness h;
    // The period is 1000 / rate, rounded: 3 gives 333 and 60 gives 16.7, so 17. The rate is
    // limited before the division, so 0 is treated as 1 and gives 1000. Unlike the target width,
    // the text "fast" takes the default rate in the same pass and is not reported.
    struct {
        const char* fps;
        int period;
        const char* held; // the parameter afterwards
        bool reported;
    } cases[] = {
        {"20", 50, "20", false}, {"3", 333, "3", false}, {"1", 1000, "1", false}, {"60", 17, "60", false},
        {"61", 17, "60", true}, {"100000", 17, "60", true}, {"0", 1000, "1", true}, {"-4", 1000, "1", true},
        {"fast", 50, "20", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        h.P.Set(Param::FramesPerSecond, c.fps);
        const ApplyResult result = h.Apply();
        EXPECT_EQ(h.S.FramePeriodMs, c.period);
        EXPECT_EQ(h.P.Cell(Param::FramesPerSecond), c.held);
        // Has to be an ASSERT, since the checks below read the first error.
        ASSERT_EQ(result.Errors.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_NE(result.Errors[0].find(std::string("was ") + c.fps + " and is now " + c.held), std::string::npos)
                << result.Errors[0];
            EXPECT_NE(result.Errors[0].find("Parameter value, from 1 to 60"), std::string::npos) << result.Errors[0];
        }
        // The first pass wrote the held rate back into the cell, so a second pass finds it in
        // range and reports nothing.
        EXPECT_TRUE(h.Apply().Ok()); // the held value stands
    }
}

TEST(ApplyConfigurationTest, RowKeysAndNoSampleKey)
{
    Harness h;
    h.Apply();
    // One key per matrix row plus one more: 4 rows give the indices 0 to 4.
    ASSERT_EQ(h.S.RowKeys.size(), 5u);
    EXPECT_EQ(h.S.RowKeys[0], (KeyAction{32, 2}));
    EXPECT_EQ(h.S.RowKeys[1], (KeyAction{32, 1}));
    EXPECT_EQ(h.S.RowKeys[2], (KeyAction{32, 1}));
    EXPECT_EQ(h.S.RowKeys[3], (KeyAction{0, 0})); // empty default: inert
    EXPECT_EQ(h.S.RowKeys[4], (KeyAction{0, 0})); // parameter 116, emptied
    EXPECT_EQ(h.S.NoSampleKey, (KeyAction{32, 2}));

    // A short no-sample value keeps the previous key; a short row value makes the row inert.
    h.P.Set(Param::NoSampleKey, "7");
    // Both texts hold one number where two are needed, but the outcomes differ, as the checks
    // after this pass show.
    h.P.Set(RowKey(1), "65");
    h.Apply();
    EXPECT_EQ(h.S.NoSampleKey, (KeyAction{32, 2}));
    EXPECT_EQ(h.S.RowKeys[1], (KeyAction{0, 0}));

    // An emptied row parameter is repaired to its default before parsing.
    h.P.Set(Param::Row0Key, "");
    h.Apply();
    EXPECT_EQ(h.S.RowKeys[0], (KeyAction{32, 2}));
    EXPECT_EQ(h.P.Cell(Param::Row0Key), "32 2");
}

TEST(ApplyConfigurationTest, BadKeyIsReportedAndTheRestStillApplies)
{
    Harness h;
    // Three numbers are one too many. This gives a single error, and the row after it and the
    // structure colour are still processed.
    h.P.Set(RowKey(1), "32 1 2");
    h.P.Set(Param::StructureColour, "0000FF");
    const ApplyResult r = h.Apply();
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_EQ(h.S.RowKeys[1], (KeyAction{32, 1}));
    EXPECT_EQ(h.S.RowKeys[2], (KeyAction{32, 1}));
    EXPECT_EQ(h.S.StructureColor, Rgb(0, 0, 255));
}

TEST(ApplyConfigurationTest, ChannelFormula)
{
    // The steps build on each other, because weights persist from one Apply to the next; changing
    // their order changes the expected values.
    Harness h;
    h.P.Set(Param::ChannelFormula, "123456789");
    h.Apply();
    // Digit n of the formula is the weight of channel n, so with this text each weight equals its
    // channel's number.
    for (Channel ch : AllChannels)
        EXPECT_EQ(h.S.ChannelWeights[ch], NumberOf(ch));
    // A shorter formula leaves the weights after it as they were.
    h.P.Set(Param::ChannelFormula, "00");
    h.Apply();
    EXPECT_EQ(h.S.ChannelWeights[Channel::R], 0);
    EXPECT_EQ(h.S.ChannelWeights[Channel::G], 0);
    // This 3 comes from the first formula: "00" covers only the first two channels.
    EXPECT_EQ(h.S.ChannelWeights[Channel::B], 3);
    // A formula of 40 characters: the first nine are the weights, the rest
    // weigh nothing.
    h.P.Set(Param::ChannelFormula, std::string(40, '5'));
    EXPECT_TRUE(h.Apply().Ok());
    for (Channel ch : AllChannels)
        EXPECT_EQ(h.S.ChannelWeights[ch], 5);
    // Characters 10..16 are still checked; those after the 16th are not read.
    h.P.Set(Param::ChannelFormula, std::string(15, '5') + "x");
    EXPECT_EQ(h.Apply().Errors.size(), 1u);
    h.P.Set(Param::ChannelFormula, std::string(16, '5') + "x");
    EXPECT_TRUE(h.Apply().Ok());
    // A non-digit is an error; its weight keeps its value.
    h.P.Set(Param::ChannelFormula, "1x1111111");
    const ApplyResult r = h.Apply();
    EXPECT_EQ(r.Errors.size(), 1u);
    // The 5 is left over from the formulas of fives; the digit before the bad character was still
    // taken as 1.
    EXPECT_EQ(h.S.ChannelWeights[Channel::G], 5);
    EXPECT_EQ(h.S.ChannelWeights[Channel::R], 1);
}

TEST(ParseStructureColorTest, Texts)
{
    // The text is read as one hexadecimal number with red highest and blue lowest, in either case.
    // A short text therefore fills blue first: "12" gives blue 18. Text that is no such number, is
    // empty, or exceeds FFFFFF, such as 1000000, gives white.
    EXPECT_EQ(ParseStructureColor("FFFFFF"), White);
    EXPECT_EQ(ParseStructureColor("0000FF"), Rgb(0, 0, 255));
    EXPECT_EQ(ParseStructureColor("ff0000"), Rgb(255, 0, 0));
    EXPECT_EQ(ParseStructureColor("12"), Rgb(0, 0, 0x12));
    EXPECT_EQ(ParseStructureColor("#FF0000"), White);
    EXPECT_EQ(ParseStructureColor("1000000"), White);
    EXPECT_EQ(ParseStructureColor(""), White);
}

TEST(ApplyConfigurationTest, ClearsSamplesAndStructure)
{
    Harness h;
    h.Apply();
    // The arrays get their sizes in the first Apply, so the leftovers can only be planted after
    // it.
    h.S.SampleMatrix[3].Filled = true;
    h.S.SampleMatrix[3].Points[5].R = 77;
    h.S.SampleMatrix[3].Points[5].H = 200;
    h.S.Live.Count = 4;
    h.S.PointCount = 4;
    h.S.CellMode = 3;
    h.S.CaptureRequested = true;
    h.Apply();
    EXPECT_FALSE(h.S.SampleMatrix[3].Filled);
    EXPECT_EQ(h.S.SampleMatrix[3].Points[5].R, 0);
    EXPECT_EQ(h.S.SampleMatrix[3].Points[5].H, 200); // fields above 10 are kept
    EXPECT_EQ(h.S.Live.Count, 0);
    EXPECT_EQ(h.S.PointCount, 0);
    EXPECT_EQ(h.S.CellMode, 0);
    EXPECT_FALSE(h.S.CaptureRequested);
}

TEST(ApplyConfigurationTest, MatrixBitmapIsBlankWithGreyOutlines)
{
    Harness h;
    h.P.Set(Param::SampleWidth, "10");
    h.P.Set(Param::SampleHeight, "6");
    h.P.Set(Param::MatrixColumns, "2");
    h.P.Set(Param::MatrixRows, "1");
    h.Apply();
    const Bitmap& m = h.S.MatrixBitmap;
    ASSERT_EQ(m.Width(), 20);
    ASSERT_EQ(m.Height(), 6);
    const Color grey = Rgb(128, 128, 128);
    // Each 10 x 6 cell has its own outline, so the neighbours do not share a line: columns 9 and
    // 10 are both grey.
    for (int x : {0, 9, 10, 19})
        EXPECT_EQ(m.Pixel(x, 3), grey) << x;
    for (int y : {0, 5})
        EXPECT_EQ(m.Pixel(4, y), grey) << y;
    EXPECT_EQ(m.Pixel(5, 3), White);
    EXPECT_EQ(m.Pixel(15, 1), White);
}

TEST(ApplyConfigurationTest, LoadersAreCalledAndTheirErrorsReported)
{
    Harness h;
    struct CountingFiles : IConfigurationFiles {
        // A returned text is an error to report, and an empty optional means success.
        std::optional<std::string> LoadStructure(EngineContext& ctx) override
        {
            ++structureLoads;
            // The path has to be in the state before the loader is called, since the loader takes
            // it from there.
            EXPECT_EQ(ctx.S.StructurePath, "/okulon/Okulon.dat");
            return std::string("bad structure");
        }
        std::optional<std::string> LoadMatrixFile(EngineContext&) override
        {
            ++matrixLoads;
            return std::nullopt;
        }
        int structureLoads = 0, matrixLoads = 0;
    } files;
    h.Ctx.Files = &files;
    const ApplyResult r = h.Apply();
    EXPECT_EQ(files.structureLoads, 1);
    // The matrix file is loaded even though the structure loader has just failed.
    EXPECT_EQ(files.matrixLoads, 1);
    ASSERT_EQ(r.Errors.size(), 1u);
    EXPECT_EQ(r.Errors[0], "bad structure");
}

// Windows that put the capture frame somewhere else than asked (for example
// kept on the screen) and record what the configuration tells them.
class RecordingViews : public IViews {
public:
    void PlaceCaptureFrame(int left, int top, int width, int height, int& reportedLeft, int& reportedTop) override
    {
        Placed = {left, top, width, height};
        // The reported position differs from the requested one on purpose, so the test can tell
        // which of the two ends up in the state.
        reportedLeft = left - 20;
        reportedTop = 0;
    }
    // Keeps the calls in order, because hiding and showing again is a sequence that the last value
    // alone would not reveal.
    void SetCaptureFrameVisible(bool visible) override { Visibility.push_back(visible); }
    void ApplyViewParameters(const ViewParameters& v) override { Views = v; }
    std::array<int, 4> Placed{};
    std::vector<bool> Visibility;
    ViewParameters Views;
};

TEST(ApplyConfigurationTest, CaptureOriginComesFromTheWindowAndViewsFollowTheParameters)
{
    Harness h;
    RecordingViews views;
    h.Ctx.Views = &views;
    h.P.Set(Param::ShowStructure, "0");
    h.P.Set(Param::ShowStripesDiagram, "0");
    h.S.StopRequested = true; // idle
    h.Apply();
    EXPECT_EQ(views.Placed, (std::array<int, 4>{170, 75, 140, 160}));
    // The frame was asked for at (170, 75), but the window reported 170 - 20 = 150 and 0, and the
    // reported place counts.
    EXPECT_EQ(h.S.CaptureOrigin, (PointI16{150, 0}));
    EXPECT_EQ(views.Visibility, (std::vector<bool>{false, true}));
    // While recognition runs the frame stays hidden: it would be grabbed.
    views.Visibility.clear();
    h.S.StopRequested = false;
    h.Apply();
    EXPECT_EQ(views.Visibility, (std::vector<bool>{false, false}));
    EXPECT_EQ(views.Views.StructureOnVideo, 0);
    EXPECT_EQ(views.Views.StripesDiagram, 0);
    EXPECT_EQ(views.Views.MatrixWindow, 1);
    EXPECT_FALSE(h.S.ShowStructureOnVideo);
}

TEST(ApplyConfigurationTest, ShrinkingKeepsArraysConsistent)
{
    Harness h;
    // The first pass builds the large default arrays, so the second one really has to shrink them.
    h.Apply();
    h.P.Set(Param::MatrixColumns, "1");
    h.P.Set(Param::MatrixRows, "1");
    h.P.Set(Param::MaxStructurePoints, "5");
    h.Apply();
    // Again one element more than the counts: 1 cell, 5 points and 1 row give sizes 2, 6, 6 and 2.
    EXPECT_EQ(h.S.SampleMatrix.size(), 2u);
    EXPECT_EQ(h.S.SampleMatrix[1].Points.size(), 6u);
    EXPECT_EQ(h.S.Live.Points.size(), 6u);
    EXPECT_EQ(h.S.RowKeys.size(), 2u);
}

} // namespace
} // namespace okulon
