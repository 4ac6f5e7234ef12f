#include "AutoCalibration.h"

#include "Bitmap.h"
#include "Numbers.h"
#include "ParameterIds.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>

namespace okulon {
namespace {

class ManualClock : public IClock {
public:
    std::uint32_t Now = 0;
    std::uint32_t TickCount() override { return Now; }
    void Sleep(std::uint32_t ms) override { Now += ms; }
};

struct CountingSound : ISound {
    int Plays = 0;
    void Play(const std::string&) override { ++Plays; }
};

// A calibration on a synthetic screen, stepped frame by frame on a manual clock.
class AutoCalibrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path()
            / ("okulon-cal-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
        h.Ctx.ProgramFolder = folder.string() + "/";
        h.Screen.Screen().SetSize(400, 300, Rgb(200, 200, 200));
        ASSERT_TRUE(h.Apply().Ok());
        script(""); // the program's folder holds a script; an empty one runs step 0 alone
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    void script(const std::string& text)
    {
        std::ofstream(folder / "Eye_2S1P2M.dat", std::ios::binary) << text;
    }

    // Runs frames until the frame loop ends or the clock passes `untilMs`.
    void runUntil(std::uint32_t untilMs)
    {
        while (!cal.FrameLoopDone() && clock.Now < untilMs) {
            cal.RunFrame();
            clock.Now = std::max(cal.FrameDueTick(), clock.Now);
        }
    }

    // Paints a dark spot on the screen inside the target area (target at 170, 75).
    void spot(int tx, int ty, int size, Color c)
    {
        FillRect(h.Screen.Screen(), 170 + tx, 75 + ty, 170 + tx + size, 75 + ty + size, c);
    }

    std::filesystem::path folder;
    test::Harness h;
    ManualClock clock;
    ICalibrationPrompt prompt;
    CountingSound sound;
    AutoCalibration cal{h.Ctx, clock, prompt, &sound};
};

TEST_F(AutoCalibrationTest, OneStepScriptTakesItsSampleOnTime)
{
    script("5 4 0 1 2 3\r\n");
    ASSERT_FALSE(cal.Start());
    EXPECT_EQ(prompt.Width(), 177);
    EXPECT_EQ(prompt.Height(), 50);
    EXPECT_EQ(prompt.Eyes(), 1);

    runUntil(3999); // open-eyes countdown of step 0
    EXPECT_EQ(prompt.NumberText(), "0");
    runUntil(7001); // closed-eyes phase ends on the first frame with es > 6 (at 7000)
    EXPECT_EQ(cal.CurrentStep(), 1);
    EXPECT_EQ(cal.EyeX(), 70.0f); // no threshold: the centre of the target area
    EXPECT_EQ(cal.EyeY(), 80.0f);
    EXPECT_EQ(prompt.Eyes(), 4);
    EXPECT_EQ(prompt.Position().left, (1024 - 177) / 2);
    EXPECT_EQ(h.S.StatisticsLine, "0  0 X = 70 Y = 80");

    runUntil(9999); // countdown 2, 1, 0 of step 1; no sample yet
    EXPECT_FALSE(h.S.SampleMatrix[1].Filled);
    runUntil(10001);
    EXPECT_TRUE(h.S.SampleMatrix[1].Filled);
    EXPECT_EQ(prompt.NumberText(), "0");
    EXPECT_FALSE(cal.FrameLoopDone());
    runUntil(20000);
    EXPECT_TRUE(cal.FrameLoopDone());
    EXPECT_EQ(clock.Now, 13050u); // ended by the first frame with es > 5 (at 13000)
    EXPECT_EQ(prompt.Eyes(), 0); // the record after the last step shows no picture

    cal.BeginEnding();
    EXPECT_EQ(h.S.CellMode, 0);
    EXPECT_TRUE(cal.FinishEnding()); // threshold 0: recognition starts
    EXPECT_FALSE(prompt.Visible());
}

TEST_F(AutoCalibrationTest, StepOutsideTheMatrixLogsAndStoresNothing)
{
    script("0 1 4 1 0 0\n0 1 0 0 0 0\n-1 1 -1 2 0 0\n");
    ASSERT_FALSE(cal.Start());
    runUntil(60000);
    ASSERT_TRUE(cal.FrameLoopDone());
    std::vector<std::string> lines;
    for (const auto& [text, code] : h.Log.Lines)
        if (text.find(" T = ") != std::string::npos)
            lines.push_back(text);
    EXPECT_EQ(lines, (std::vector<std::string>{" T = 4, C = 1", " T = 0, C = 0", " T = -1, C = 2"}));
    for (int k = 1; k <= h.S.CellCount; ++k)
        EXPECT_FALSE(h.S.SampleMatrix[k].Filled) << k;
    EXPECT_EQ(h.S.CellMode, -1);
    EXPECT_TRUE(h.S.CaptureRequested);
}

TEST_F(AutoCalibrationTest, BadScriptChangesNothing)
{
    ASSERT_FALSE(cal.Start());
    runUntil(60000); // an empty script: step 0 alone
    cal.BeginEnding();
    cal.FinishEnding();
    h.S.SampleMatrix[3].Filled = true;

    script("1 1 0 1 2 2\n1 1 0 2 2 2 \n");
    const auto error = cal.Start();
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("line 2: \"2 \" is an invalid integer"), std::string::npos) << *error;
    EXPECT_FALSE(cal.Running());
    EXPECT_TRUE(h.S.SampleMatrix[3].Filled);
}

TEST_F(AutoCalibrationTest, EmptyScriptRunsStepZeroOnly)
{
    ASSERT_FALSE(cal.Start());
    EXPECT_EQ(cal.StepCount(), 0);
    runUntil(60000);
    EXPECT_TRUE(cal.FrameLoopDone());
    EXPECT_EQ(clock.Now, 7050u);
}

// Without its script a run would find the eyes and start recognition on an
// empty matrix: it does not start, and says which files it looked for.
TEST_F(AutoCalibrationTest, AScriptThatIsNoFileIsRefusedBeforeThePrompt)
{
    const std::filesystem::path file = folder / "Eye_2S1P2M.dat";
    struct Case {
        const char* name;
        bool folder; // a folder where the script should be
    };
    for (const Case c : {Case{"missing", false}, Case{"a folder", true}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(file);
        if (c.folder)
            std::filesystem::create_directory(file);
        h.S.SampleMatrix[3].Filled = true;
        const auto error = cal.Start();
        ASSERT_TRUE(error);
        EXPECT_NE(error->find("\"" + file.string() + "\" nor \"Eye_2S1P2M.dat\""), std::string::npos) << *error;
        EXPECT_NE(error->find("did not start"), std::string::npos) << *error;
        EXPECT_FALSE(cal.Running());
        EXPECT_FALSE(prompt.Visible());
        EXPECT_EQ(sound.Plays, 0);
        EXPECT_TRUE(h.S.SampleMatrix[3].Filled);
    }
}

// The script shipped with the program, under the name the defaults give:
// each step stores its sample inside the default matrix, open eyes in row 0
// (key up) and closed eyes in row 1 (key down), and the run stays short.
TEST_F(AutoCalibrationTest, TheShippedScriptFillsTheDefaultMatrix)
{
    const std::string name = h.P.GetParamText(Param::CalibrationScript);
    std::filesystem::copy_file(OKULON_DEFAULT_CALIBRATION_SCRIPT, folder / name,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_FALSE(cal.Start());
    EXPECT_GE(cal.StepCount(), 2);
    for (int i = 1; i <= cal.StepCount(); ++i) {
        const CalibrationStep& step = cal.Steps()[static_cast<std::size_t>(i)];
        SCOPED_TRACE(i);
        EXPECT_TRUE(step.eyes == 1 || step.eyes == 4) << step.eyes;
        EXPECT_EQ(step.row, step.eyes == 1 ? 0 : 1);
        EXPECT_GE(step.column, 1);
        EXPECT_LE(step.column, h.S.MatrixCols);
        EXPECT_GE(step.delay, 2); // time to see the prompt and follow it
    }
    runUntil(60000);
    ASSERT_TRUE(cal.FrameLoopDone());
    EXPECT_LT(clock.Now, 30000u);
    int open = 0, closed = 0;
    for (int k = 1; k <= h.S.CellCount; ++k) {
        if (!h.S.SampleMatrix[static_cast<std::size_t>(k)].Filled)
            continue;
        const int row = (k - 1) / h.S.MatrixCols;
        EXPECT_LE(row, 1) << k;
        (row == 0 ? open : closed) += 1;
    }
    EXPECT_GE(open, 1);
    EXPECT_GE(closed, 1);
    EXPECT_EQ(open + closed, cal.StepCount());
}

TEST_F(AutoCalibrationTest, EyesFoundBetweenTwoChangedSpots)
{
    h.P.Set(Param::BrightnessThreshold, "40");
    script("1 1 1 2 0 0\n");
    ASSERT_FALSE(cal.Start());
    runUntil(4001); // open-eyes frame taken at es = 4
    spot(30, 60, 8, Rgb(20, 20, 20)); // the eyes close: two dark spots
    spot(90, 64, 8, Rgb(20, 20, 20));
    runUntil(7001); // closed-eyes frame and search at es = 7
    EXPECT_EQ(cal.LargestBlob(), 64);
    EXPECT_EQ(cal.SecondBlob(), 64);
    EXPECT_FLOAT_EQ(cal.EyeX(), (33.5f + 93.5f) / 2);
    EXPECT_FLOAT_EQ(cal.EyeY(), (63.5f + 67.5f) / 2);
    EXPECT_EQ(h.S.StatisticsLine, "64  64 X = 64 Y = 66"); // 63.5 -> 64, 65.5 -> 66: halves away from zero
    runUntil(60000);
    EXPECT_TRUE(h.S.SampleMatrix[h.S.MatrixCols * 1 + 2].Filled);
    cal.BeginEnding();
    EXPECT_TRUE(cal.FinishEnding());
}

// The screen stops giving pictures while the eyes close: the closed-eyes
// frame and the eye search wait for the first picture after, instead of
// searching the last picture from before, where the eyes were still open.
TEST_F(AutoCalibrationTest, TheClosedEyesFrameWaitsForAPicture)
{
    struct SwitchableScreen : IScreenSource {
        explicit SwitchableScreen(IScreenSource& inner)
            : Inner(inner)
        {
        }
        bool Grab(int left, int top, int width, int height, std::vector<Color>& out) override
        {
            if (!Off)
                return Inner.Grab(left, top, width, height, out);
            out.assign(static_cast<std::size_t>(width) * height, Black);
            return false;
        }
        IScreenSource& Inner;
        bool Off = false;
    } screen(h.Screen);
    h.Ctx.Screen = &screen;
    h.P.Set(Param::BrightnessThreshold, "40");
    script("1 1 1 2 0 0\n");
    ASSERT_FALSE(cal.Start());
    runUntil(4001); // open-eyes frame taken at es = 4
    screen.Off = true;
    spot(30, 60, 8, Rgb(20, 20, 20)); // the eyes close unseen
    spot(90, 64, 8, Rgb(20, 20, 20));
    runUntil(7501); // past the closed-eyes moment (es = 7) without a picture
    EXPECT_EQ(cal.CurrentStep(), 0);
    EXPECT_FALSE(cal.FrameLoopDone());
    screen.Off = false;
    runUntil(7601);
    EXPECT_EQ(cal.CurrentStep(), 1);
    EXPECT_EQ(cal.LargestBlob(), 64);
    EXPECT_EQ(cal.SecondBlob(), 64);
    const auto told = std::count_if(h.Log.Lines.begin(), h.Log.Lines.end(), [](const auto& line) {
        return line.first.find("could not be copied") != std::string::npos;
    });
    EXPECT_EQ(told, 1);
}

TEST_F(AutoCalibrationTest, EyesNotFoundShowsTheCaptureFrameAndDoesNotStart)
{
    struct Views : IViews {
        bool frameShown = false;
        void SetCaptureFrameVisible(bool v) override { frameShown = v; }
    } views;
    h.Ctx.Views = &views;
    h.P.Set(Param::BrightnessThreshold, "40");
    script("1 1 0 1 1 1\n");
    ASSERT_FALSE(cal.Start());
    runUntil(60000);
    EXPECT_TRUE(cal.FrameLoopDone());
    EXPECT_EQ(clock.Now, 7050u); // ended with step 0
    EXPECT_TRUE(views.frameShown);
    cal.BeginEnding();
    EXPECT_FALSE(cal.FinishEnding());
}

TEST_F(AutoCalibrationTest, F11EndsTheRunAfterTheCurrentFrame)
{
    script("1 1 0 1 1 1\n");
    ASSERT_FALSE(cal.Start());
    runUntil(1000);
    cal.RequestEnd();
    EXPECT_TRUE(cal.FrameLoopDone());
    EXPECT_EQ(cal.CurrentStep(), 0);
    cal.BeginEnding();
    EXPECT_TRUE(cal.FinishEnding()); // threshold 0
}

// Changed pixels as the eye search sees them: what changes between the
// open-eyes frame (at 4 s) and the closed-eyes frame (at 7 s), in target
// coordinates (the target area of 140 x 160 lies at 170, 75 on the screen).
struct SearchCase {
    const char* name;
    int threshold;
    int left, top, right, bottom; // the changed rectangle, right and bottom excluded
    int grey;                     // its grey after the change (200 before)
    int largestBlob;
    bool recognitionStarts;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.name; }

class EyeSearchBoundaryTest : public AutoCalibrationTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(EyeSearchBoundaryTest, ChangedPixelsCountAtTheEdges)
{
    const SearchCase& c = GetParam();
    h.P.Set(static_cast<int>(Param::BrightnessThreshold), std::to_string(c.threshold));
    ASSERT_FALSE(cal.Start());
    runUntil(4001);
    const Color grey = Rgb(c.grey, c.grey, c.grey);
    FillRect(h.Screen.Screen(), 170 + c.left, 75 + c.top, 170 + c.right, 75 + c.bottom, grey);
    runUntil(7001);
    EXPECT_EQ(cal.LargestBlob(), c.largestBlob);
    EXPECT_EQ(cal.SecondBlob(), 0);
    runUntil(60000);
    cal.BeginEnding();
    EXPECT_EQ(cal.FinishEnding(), c.recognitionStarts);
}

INSTANTIATE_TEST_SUITE_P(Cases, EyeSearchBoundaryTest,
    ::testing::Values(
        // A difference equal to the threshold counts; one below it does not.
        SearchCase{"DifferenceEqualToThreshold", 40, 60, 60, 61, 100, 160, 40, true},
        SearchCase{"DifferenceBelowThreshold", 41, 60, 60, 61, 100, 160, 0, false},
        // The search leaves out a margin of 9 pixels: columns and rows 10 to
        // width - 10 and height - 10 are searched.
        SearchCase{"LeftMarginExcluded", 40, 9, 60, 10, 100, 20, 0, false},
        SearchCase{"FirstSearchedColumn", 40, 10, 60, 11, 100, 20, 40, true},
        SearchCase{"LastSearchedColumn", 40, 130, 60, 131, 100, 20, 40, true},
        SearchCase{"RightMarginExcluded", 40, 131, 60, 132, 100, 20, 0, false},
        SearchCase{"TopMarginExcluded", 40, 50, 9, 90, 10, 20, 0, false},
        SearchCase{"FirstSearchedRow", 40, 50, 10, 90, 11, 20, 40, true},
        SearchCase{"LastSearchedRow", 40, 50, 150, 90, 151, 20, 40, true},
        SearchCase{"BottomMarginExcluded", 40, 50, 151, 90, 152, 20, 0, false},
        // A blob needs more than 30 changed pixels; one eye alone is enough.
        SearchCase{"ThirtyPixelsAreNoEye", 40, 50, 60, 80, 61, 20, 0, false},
        SearchCase{"ThirtyOnePixelsAreOneEye", 40, 50, 60, 81, 61, 20, 31, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The brightness threshold: above 0 the eyes are searched, at 0 the centre of
// the target area is taken and recognition starts, below 0 neither happens.
struct ThresholdCase {
    const char* name;
    int threshold;
    std::string statistics; // after step 0
    bool endsAfterStepZero;
    bool recognitionStarts;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.name; }

class ThresholdSignTest : public AutoCalibrationTest, public ::testing::WithParamInterface<ThresholdCase> {};

TEST_P(ThresholdSignTest, StepZeroEnds)
{
    const ThresholdCase& c = GetParam();
    h.P.Set(static_cast<int>(Param::BrightnessThreshold), std::to_string(c.threshold));
    script("1 1 0 1 1 1\n");
    ASSERT_FALSE(cal.Start());
    runUntil(7001); // the end of step 0, with nothing changed on the screen
    EXPECT_EQ(h.S.StatisticsLine, c.statistics);
    EXPECT_EQ(cal.FrameLoopDone(), c.endsAfterStepZero);
    runUntil(60000);
    cal.BeginEnding();
    EXPECT_EQ(cal.FinishEnding(), c.recognitionStarts);
}

INSTANTIATE_TEST_SUITE_P(Cases, ThresholdSignTest,
    ::testing::Values(ThresholdCase{"Negative", -1, "  ", false, false},
        ThresholdCase{"Zero", 0, "0  0 X = 70 Y = 80", false, true},
        ThresholdCase{"One", 1, "  ", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Offsets near the int limit in a structure point must not overflow when the
// structure is drawn over the video around the eyes.
TEST_F(AutoCalibrationTest, StructurePointsFarOffThePictureAreNotDrawn)
{
    h.P.Set(static_cast<int>(Param::BrightnessThreshold), "40");
    script("5 4 0 1 2 3\r\n"); // step 1 samples 5 s after step 0 ends
    ASSERT_FALSE(cal.Start());
    runUntil(4001);
    spot(30, 60, 8, Rgb(20, 20, 20));
    spot(90, 64, 8, Rgb(20, 20, 20));
    runUntil(7001);
    ASSERT_GT(cal.LargestBlob(), 0);

    h.S.ShowStructureOnVideo = true;
    h.S.StructureColor = Rgb(1, 2, 3);
    h.S.PointCount = 3;
    auto& cell = h.S.SampleMatrix[1].Points;
    ASSERT_GE(cell.size(), 4u);
    cell[1].Dx = std::numeric_limits<std::int32_t>::max() - 1;
    cell[1].Dy = 0;
    cell[2].Dx = 0;
    cell[2].Dy = std::numeric_limits<std::int32_t>::min() + 1;
    cell[3].Dx = 3;
    cell[3].Dy = 4;
    cal.RunFrame();
    const int rx = RoundToInt16(cal.EyeX());
    const int ry = RoundToInt16(cal.EyeY());
    EXPECT_EQ(h.S.Video.Pixel(rx + 3, ry + 4), Rgb(1, 2, 3));
    int drawn = 0;
    for (int y = 0; y < h.S.Video.Height(); ++y)
        for (int x = 0; x < h.S.Video.Width(); ++x)
            drawn += h.S.Video.Pixel(x, y) == Rgb(1, 2, 3);
    EXPECT_EQ(drawn, 1);
}

TEST_F(AutoCalibrationTest, SampleLargerThanTargetIsCorrected)
{
    h.S.SampleWidth = 300;
    ASSERT_FALSE(cal.Start());
    EXPECT_EQ(h.S.SampleWidth, h.S.TargetWidth);
}

} // namespace
} // namespace okulon
