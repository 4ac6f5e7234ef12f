/*
 * Checks when frames run: the first at once on a start from idle, the later ones a period apart,
 * none after a stop takes effect and none while a gate is closed. One fixture works in real time,
 * with RunFor turning a Qt event loop while the scheduler's callbacks note each frame's time and
 * hand its number to onFrame, where a test clicks stop or queues a timer. The other gives the
 * scheduler a single ManualClock as both clock and timers, so exact ticks can be compared, for
 * calibration frames as well. In both, callbacks have to be set before the start, because the
 * first recognition frame runs inside StartStopClick.
 */
#include "TestSupport.h"

#include "FrameScheduler.h"
#include "FrameTiming.h"
#include "ManualClock.h"
#include "QtTimers.h"
#include "RecordingKeySink.h"
#include "SteadyClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

namespace okulon {
namespace {

QCoreApplication& App()
{
    // QCoreApplication keeps using argc and argv for as long as it lives, so they are static like
    // the application itself.
    static int argc = 1;
    static char name[] = "okulon_runtime_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The engine on a small black screen with a real clock, 50 frames a second.
class SchedulerOnQtTimers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first because event loops and Qt timers need an application object; for the same
        // reason events is created here and not in its declaration.
        App();
        events = std::make_unique<QEventLoop>();
        h.Ctx.Clock = &clock;
        h.Ctx.Keys = &keys;
        h.P.Set(Param::TargetWidth, "40");
        h.P.Set(Param::TargetHeight, "40");
        h.P.Set(Param::SampleWidth, "10");
        h.P.Set(Param::SampleHeight, "10");
        h.P.Set(Param::FramesPerSecond, "50");
        ASSERT_TRUE(h.Apply().Ok());
        MakeScheduler();
        wall.start();
    }

    void MakeScheduler()
    {
        // The old scheduler was built on the old loop, so it goes before that loop is replaced.
        scheduler.reset();
        loop = std::make_unique<RecognitionLoop>(h.Ctx);
        scheduler = std::make_unique<FrameScheduler>(*loop, calibration, clock, timers);
        // The number given to onFrame counts from 1 over the whole test; neither a restart nor
        // MakeScheduler sets it back.
        scheduler->OnFrameDone = [this] {
            frameTimes.push_back(wall.elapsed());
            if (onFrame)
                onFrame(static_cast<int>(frameTimes.size()));
        };
        scheduler->OnLoopEnded = [this] {
            ++ended;
            events->quit();
        };
    }

    // Runs the event loop until the loop ends or the time is up.
    void RunFor(int ms)
    {
        // With events as the context object, a timer still pending when the fixture is destroyed
        // does not fire.
        QTimer::singleShot(ms, events.get(), &QEventLoop::quit);
        events->exec();
    }

    test::Harness h;
    SteadyClock clock;
    RecordingKeySink keys;
    ICalibrationPrompt prompt;
    AutoCalibration calibration{h.Ctx, clock, prompt};
    QtTimers timers;
    std::unique_ptr<RecognitionLoop> loop;
    // Declared after the loop, calibration, clock and timers it is built on, so that it is
    // destroyed before them.
    std::unique_ptr<FrameScheduler> scheduler;
    QElapsedTimer wall;
    std::unique_ptr<QEventLoop> events;
    std::vector<qint64> frameTimes;
    std::function<void(int)> onFrame;
    int ended = 0;
};

TEST_F(SchedulerOnQtTimers, FramesRunAtThePeriodAndOtherEventsRunBetweenThem)
{
    int queuedRanAfterFrames = -1;
    onFrame = [&](int n) {
        // A zero timer runs only once control is back in the event loop; finding a count of 1
        // there proves it ran before frame 2.
        if (n == 1)
            QTimer::singleShot(0, [&] { queuedRanAfterFrames = static_cast<int>(frameTimes.size()); });
        if (n == 10)
            scheduler->StartStopClick();
    };
    scheduler->StartStopClick();
    ASSERT_EQ(frameTimes.size(), 1u); // the first frame runs at once
    // The 5000 ms are only a limit: the stop in frame 10 ends the loop, and with it RunFor, after
    // about 200 ms.
    RunFor(5000);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(frameTimes.size(), 10u);
    EXPECT_EQ(queuedRanAfterFrames, 1);
    // Nine periods of 20 ms between the first and the tenth frame; the upper
    // bound only guards against a stuck timer on a busy machine.
    const qint64 span = frameTimes.back() - frameTimes.front();
    // At least 171 ms: 180 ms less one millisecond of tolerance for each period.
    EXPECT_GE(span, 9 * 20 - 9);
    EXPECT_LT(span, 9 * 20 * 5);
    EXPECT_FALSE(loop->Running());
}

TEST_F(SchedulerOnQtTimers, StopEndsAfterTheCurrentFrameAndRestartRunsAtOnce)
{
    onFrame = [&](int n) {
        if (n == 3)
            QTimer::singleShot(5, [&] { scheduler->StartStopClick(); }); // in the wait of frame 3
    };
    scheduler->StartStopClick();
    RunFor(5000);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(frameTimes.size(), 3u);
    EXPECT_TRUE(h.S.StopRequested);

    // The count goes on from 3, so the restart's first frame is number 4 and the stop comes in
    // number 5.
    onFrame = [&](int n) {
        if (n == 5)
            scheduler->StartStopClick();
    };
    scheduler->StartStopClick();
    EXPECT_EQ(frameTimes.size(), 4u);
    EXPECT_TRUE(loop->Running());
    RunFor(5000);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(frameTimes.size(), 5u);
    // One caption lookup for each of the two starts, not for each of the five frames.
    EXPECT_EQ(keys.LookedUpCaptions.size(), 2u);
}

TEST_F(SchedulerOnQtTimers, AutoStartClicksOnceWhenEnabled)
{
    h.P.Set(Param::AutomaticRecognition, "1");
    onFrame = [&](int n) {
        if (n == 2)
            scheduler->StartStopClick();
    };
    scheduler->StartAutoStartTimer([] { return true; });
    RunFor(5000);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(frameTimes.size(), 2u);
    // The wall timer was started in SetUp, before the automatic start was armed, so a correct
    // first frame cannot be noted before 1095 ms.
    EXPECT_GE(frameTimes.front(), 1000 + 100 - 5);
    EXPECT_FALSE(loop->AutoStartTimerEnabled());
}

TEST_F(SchedulerOnQtTimers, AStopForTheExitEndsFramesAndTheAutomaticStartForGood)
{
    struct Case {
        const char* name;
        std::function<void()> before; // what runs when the program closes
    };
    // The lambdas reach the scheduler through the fixture's pointer, so each case acts on the one
    // MakeScheduler has just built.
    const Case cases[] = {
        {"during recognition", [&] { scheduler->StartStopClick(); }},
        // Closed after the automatic start's decision, before its click.
        {"before the automatic start", [&] {
             h.P.Set(Param::AutomaticRecognition, "1");
             scheduler->StartAutoStartTimer([] { return true; });
             RunFor(static_cast<int>(AutoStartTimerIntervalMs + AutoStartDelayMs / 2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeScheduler();
        c.before();
        // Frame times are kept from case to case, so the check is against the count at the stop
        // and not against zero.
        const std::size_t before = frameTimes.size();
        scheduler->Stop();
        // Runs past the interval and the delay, so that an automatic click left pending would have
        // had time to show.
        RunFor(static_cast<int>(AutoStartTimerIntervalMs + 2 * AutoStartDelayMs));
        EXPECT_EQ(frameTimes.size(), before);
        // Even an explicit click after Stop must not bring a frame.
        scheduler->StartStopClick();
        EXPECT_EQ(frameTimes.size(), before);
    }
}

TEST_F(SchedulerOnQtTimers, FramesWaitWhileACommandIsInProgress)
{
    // A command holds the gate closed from the wait of frame 2 for 100 ms
    // (five periods); no frame may run inside it, and the loop goes on after.
    bool commandRunning = false;
    qint64 commandEnded = 0;
    int framesDuringCommand = 0;
    scheduler->SetFrameGate([&] { return !commandRunning; });
    onFrame = [&](int n) {
        // Tested before frame 2 sets the flag, so that frame itself is not counted as running
        // inside the command.
        if (commandRunning)
            ++framesDuringCommand;
        if (n == 2) {
            commandRunning = true;
            QTimer::singleShot(100, [&] {
                commandRunning = false;
                commandEnded = wall.elapsed();
            });
        }
        if (n == 4)
            scheduler->StartStopClick();
    };
    scheduler->StartStopClick();
    RunFor(5000);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(frameTimes.size(), 4u);
    EXPECT_EQ(framesDuringCommand, 0);
    EXPECT_GE(frameTimes[2], commandEnded);
}

// The frames on the manual clock, as the replay and the core's tests step them.
class ScheduleOnManualClock : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name is part of the folder's name, so tests of this fixture running side by
        // side do not remove each other's files.
        folder = std::filesystem::temp_directory_path() /
                 ("okulon-schedule-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(folder);
        h.Ctx.ProgramFolder = folder.string() + "/";
        h.Ctx.Clock = &clock;
        h.Screen.Screen().SetSize(400, 300, Rgb(200, 200, 200));
        ASSERT_TRUE(h.Apply().Ok());
        // An empty script runs the eye finding alone: 7 s of frames.
        std::ofstream(folder / "Eye_2S1P2M.dat", std::ios::binary) << "";
        // Ticks are taken as a frame starts, and by kind, so calibration and recognition frames
        // are never mixed in one count.
        scheduler.OnFrameStarting = [this](FrameKind kind) {
            if (kind == FrameKind::Calibration) {
                ++frames;
                lastFrameTick = clock.Now();
            } else {
                recognitionFrames.push_back(clock.Now());
            }
        };
        scheduler.OnCalibrationEnded = [this](bool) { endedAt = clock.Now(); };
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path folder;
    test::Harness h;
    ManualClock clock;
    ICalibrationPrompt prompt;
    AutoCalibration calibration{h.Ctx, clock, prompt};
    RecognitionLoop loop{h.Ctx};
    // The same object serves as clock and as timers: time moves only when a test advances it or
    // runs a timer.
    FrameScheduler scheduler{loop, calibration, clock, clock};
    int frames = 0;
    std::uint32_t lastFrameTick = 0;
    std::vector<std::uint32_t> recognitionFrames;
    std::optional<std::uint32_t> endedAt;
};

TEST_F(ScheduleOnManualClock, TheRunEndsAtTheEndOfTheWaitInWhichItWasToldToAndPausesBeforeItsEnd)
{
    const std::uint32_t period = FramePeriod(h.S);
    // The frame counts in the cases below hold only for this period.
    ASSERT_EQ(period, 50u);
    struct Case {
        const char* name;
        int endAfterFrame; // F11 released in the wait of this frame; 0: never
        int frames;
    };
    // In the last case frames start at 0, 50, ... 7000 ms after the start, which makes 141.
    const Case cases[] = {
        {"F11 in the wait of the third frame: no fourth frame", 3, 3},
        {"F11 in the wait of the first frame", 1, 1},
        // The frame at 7000 ms ends the eye finding; its wait still passes.
        {"the script's end", 0, 7000 / 50 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frames = 0;
        endedAt.reset();
        ASSERT_FALSE(calibration.Start());
        scheduler.BeginCalibration();
        EXPECT_TRUE(scheduler.Calibrating());
        const std::uint32_t start = clock.Now();
        // The clock is not set back between cases, so time is measured from this case's start; the
        // limit of 60000 ms keeps a run that never ends from looping forever.
        while (!endedAt && clock.Now() - start < 60000) {
            // The frame count stays at endAfterFrame through the ending pause as well;
            // FrameLoopDone keeps the end from being requested again there.
            if (c.endAfterFrame > 0 && frames == c.endAfterFrame && !calibration.FrameLoopDone())
                calibration.RequestEnd();
            ASSERT_TRUE(clock.RunNextTimer());
        }
        ASSERT_TRUE(endedAt.has_value());
        EXPECT_EQ(frames, c.frames);
        // The wait of the last frame passes in full, 50 ms, and the pause follows it.
        EXPECT_EQ(*endedAt - lastFrameTick, period + AutoCalibration::EndingPauseMs);
        EXPECT_FALSE(scheduler.Calibrating());
        EXPECT_FALSE(calibration.Running());
    }
}

TEST_F(ScheduleOnManualClock, AFrameDueWhileACommandIsInProgressWaitsForItsEnd)
{
    bool commandRunning = false;
    scheduler.SetFrameGate([&] { return !commandRunning; });
    ASSERT_FALSE(calibration.Start());
    scheduler.BeginCalibration();
    clock.RunDueTimers();
    ASSERT_EQ(frames, 1);
    commandRunning = true;
    // The first of these timers is the frame due at 50 ms; the other nineteen are the tries at 51
    // to 69 ms. The next one, with the gate open, runs the frame at 70 ms.
    for (int i = 0; i < 20; ++i)
        clock.RunNextTimer();
    EXPECT_EQ(frames, 1);
    commandRunning = false;
    clock.RunNextTimer();
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(lastFrameTick, 50u + 20u); // twenty tries, a millisecond apart, after the due time
    calibration.RequestEnd();
    while (scheduler.Calibrating())
        ASSERT_TRUE(clock.RunNextTimer());
}

TEST_F(ScheduleOnManualClock, AStartWhileTheLoopIsStoppingKeepsTheFramesInStep)
{
    scheduler.StartStopClick();
    ASSERT_EQ(recognitionFrames, (std::vector<std::uint32_t>{0}));
    clock.Advance(10);
    scheduler.StartStopClick(); // stop: the loop ends at the end of this wait
    scheduler.StartStopClick(); // start again before it has
    // The second click takes back the stop without a frame at 10 ms; the loop is still in its
    // wait, and the next frame keeps its place at 50 ms.
    EXPECT_EQ(recognitionFrames.size(), 1u);
    clock.RunNextTimer();
    clock.RunNextTimer();
    EXPECT_EQ(recognitionFrames, (std::vector<std::uint32_t>{0, 50, 100}));

    scheduler.StartStopClick(); // a stop that takes effect
    // This timer ends the wait at 150 ms without a frame, so the start 5 ms later gives the frame
    // at 155 ms, off the old 50 ms steps.
    clock.RunNextTimer();
    EXPECT_FALSE(loop.Running());
    clock.Advance(5);
    scheduler.StartStopClick(); // a start from idle runs its frame at once
    EXPECT_EQ(recognitionFrames, (std::vector<std::uint32_t>{0, 50, 100, 155}));
    scheduler.Stop();
}

} // namespace
} // namespace okulon
