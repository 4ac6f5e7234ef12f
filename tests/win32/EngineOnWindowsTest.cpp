// The engine on the Windows desktop: the screen it watches is a window of
// ours, the keys go to a window of another program, through the Win32 ports.
#include "TestSupport.h"
#include "Win32Fixture.h"
#include "Win32KeySink.h"
#include "Win32ScreenSource.h"

#include "Capture.h"
#include "TargetPlacement.h"
#include "ManualClock.h"
#include "Matching.h"
#include "RecognitionLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace okulon::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr unsigned OpenSeed = 1;
constexpr unsigned ClosedSeed = 2;
constexpr int SampleX = 70;
constexpr int SampleY = 80;
// Cells 1 and 4 are rows 0 and 1 of a matrix of three columns: row 0 (open)
// lets the space bar up, row 1 (closed) presses it down.
constexpr int OpenCell = 1;
constexpr int ClosedCell = 4;
constexpr std::int16_t OffScreen = -30000;

struct EyeCase {
    const char* name;
    const char* method; // parameter 102
    bool mirrored;
};

class EngineOnWindows : public ::testing::TestWithParam<EyeCase> { };

TEST_P(EngineOnWindows, ABlinkOnTheScreenBecomesKeysInTheReceiver)
{
    const std::string caption = UniqueCaption("Okulon keyboard");
    Receiver receiver(caption);
    ASSERT_NE(receiver.WaitForWindow(), nullptr);
    Harness h;
    ManualClock clock;
    Win32ScreenSource screen;
    LinesLog keysLog;
    Win32KeySink keys(&keysLog);
    h.Ctx.Clock = &clock;
    h.Ctx.Screen = &screen;
    h.Ctx.Keys = &keys;
    h.P.Set(Param::MatrixColumns, "3");
    h.P.Set(Param::MatrixRows, "2");
    h.P.Set(Param::TimeFrame, "2");
    h.P.Set(Param::ReceivingProgram, caption);
    h.P.Set(Param::SendMethod, GetParam().method);
    h.P.Set(Param::VideoMirror, GetParam().mirrored ? "1" : "0");
    ASSERT_TRUE(h.Apply().Ok());
    // The eye, shown where the capture frame lies.
    PaintedWindow eye(h.S.CaptureOrigin.X, h.S.CaptureOrigin.Y, h.S.TargetWidth, h.S.TargetHeight);

    // What a right click on the eye and a click on a cell do.
    for (auto [seed, cell] : {std::pair{OpenSeed, OpenCell}, std::pair{ClosedSeed, ClosedCell}}) {
        eye.ShowNoise(seed);
        ASSERT_TRUE(CaptureFrame(h.Ctx));
        h.S.CellMode = -1;
        PlaceSample(h.Ctx, SampleX, SampleY);
        h.S.CellMode = static_cast<std::int16_t>(cell);
        h.S.CaptureRequested = true;
        MatchFrame(h.Ctx);
    }
    h.S.CellMode = 0;

    // One letter a frame: O open, C closed, X the capture frame dragged off
    // every screen for a moment.
    const std::string blink = "OXXXOOCCCOOO";
    const PointI16 onScreen = h.S.CaptureOrigin;
    RecognitionLoop loop(h.Ctx);
    ASSERT_EQ(loop.StartStopClick(), StartStopResult::Started);
    for (std::size_t f = 0; f < blink.size(); ++f) {
        if (f > 0) {
            clock.Advance(loop.MsUntilNextFrame());
            ASSERT_TRUE(loop.FinishFrame());
        }
        h.S.CaptureOrigin = blink[f] == 'X' ? PointI16{OffScreen, OffScreen} : onScreen;
        eye.ShowNoise(blink[f] == 'C' ? ClosedSeed : OpenSeed);
        loop.RunFrame();
    }
    loop.Abort();
    EXPECT_THAT(keysLog.Lines, IsEmpty());
    // The space bar let go, pressed for the closed eye, let go again.
    EXPECT_THAT(receiver.CloseAndReadKeys(), ElementsAre("257 32 0", "256 32 0", "257 32 0"));
    // The frames off the screen were skipped, and told once.
    const auto offScreenLines = std::count_if(h.Log.Lines.begin(), h.Log.Lines.end(), [](const auto& line) {
        return line.first.find("lies off every screen") != std::string::npos;
    });
    EXPECT_EQ(offScreenLines, 1);
}

INSTANTIATE_TEST_SUITE_P(Methods, EngineOnWindows,
                         ::testing::Values(EyeCase{"Sent", "S", false}, EyeCase{"PostedMirrored", "P", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace okulon::test
