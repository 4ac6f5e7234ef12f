/*
 * Checks that RecognitionDriver keeps the frame timing when it runs a RecognitionLoop on Qt's
 * event loop and reports through signals. The fixture connects frameDone to a list of times and to
 * onFrame, through which a test acts at a chosen frame, and loopEnded to a counter that also quits
 * the event loop. A test clicks start, which runs the first frame before returning, then lets
 * RunFor deliver the rest. All times are real, so the checks use lower bounds with a small
 * tolerance and generous upper ones.
 */
#include "TestSupport.h"

#include "RecognitionDriver.h"
#include "RecordingKeySink.h"
#include "SteadyClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace okulon {
namespace {

QCoreApplication& App()
{
    // Static because the application refers to argc and argv throughout its life.
    static int argc = 1;
    static char name[] = "okulon_runtime_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The engine on a small black screen with a real clock, 50 frames a second.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The application has to exist before the event loop and the driver's timers are used.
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
        loop = std::make_unique<RecognitionLoop>(h.Ctx);
        driver = std::make_unique<RecognitionDriver>(*loop);
        // Connected before any start, since the first frameDone comes during the click. The
        // connection belongs to this driver object and ends with it.
        QObject::connect(driver.get(), &RecognitionDriver::frameDone, [this] {
            frameTimes.push_back(wall.elapsed());
            if (onFrame)
                onFrame(static_cast<int>(frameTimes.size()));
        });
        QObject::connect(driver.get(), &RecognitionDriver::loopEnded, [this] {
            ++ended;
            events->quit();
        });
        wall.start();
    }

    // Runs the event loop until the loop ends or the time is up.
    void RunFor(int ms)
    {
        QTimer::singleShot(ms, events.get(), &QEventLoop::quit);
        events->exec();
    }

    test::Harness h;
    SteadyClock clock;
    RecordingKeySink keys;
    std::unique_ptr<RecognitionLoop> loop;
    // Declared after the loop it drives, so it is destroyed first.
    std::unique_ptr<RecognitionDriver> driver;
    QElapsedTimer wall;
    std::unique_ptr<QEventLoop> events;
    std::vector<qint64> frameTimes;
    std::function<void(int)> onFrame;
    int ended = 0;
};

TEST_F(DriverTest, FramesRunAtThePeriodAndOtherEventsRunBetweenThem)
{
    int queuedRanAfterFrames = -1;
    onFrame = [&](int n) {
        // The timer can run only when the event loop is turning again, so the count it stores
        // tells whether it got in before frame 2.
        if (n == 1)
            QTimer::singleShot(0, [&] { queuedRanAfterFrames = static_cast<int>(frameTimes.size()); });
        if (n == 10)
            driver->StartStopClick();
    };
    driver->StartStopClick();
    ASSERT_EQ(frameTimes.size(), 1u); // the first frame runs at once
    RunFor(5000);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(frameTimes.size(), 10u);
    EXPECT_EQ(queuedRanAfterFrames, 1);
    // Nine periods of 20 ms between the first and the tenth frame; the upper
    // bound only guards against a stuck timer on a busy machine.
    const qint64 span = frameTimes.back() - frameTimes.front();
    // Nine periods less a millisecond each: 171 ms at the least, and under 900 ms.
    EXPECT_GE(span, 9 * 20 - 9);
    EXPECT_LT(span, 9 * 20 * 5);
    EXPECT_FALSE(driver->IsRunning());
}

TEST_F(DriverTest, StopEndsAfterTheCurrentFrameAndRestartRunsAtOnce)
{
    onFrame = [&](int n) {
        // Frame 4 would be due 20 ms after frame 3; a click after 5 ms falls in that wait, so the
        // loop ends with three frames.
        if (n == 3)
            QTimer::singleShot(5, [&] { driver->StartStopClick(); }); // in the wait of frame 3
    };
    driver->StartStopClick();
    RunFor(5000);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(frameTimes.size(), 3u);
    EXPECT_TRUE(h.S.StopRequested);

    onFrame = [&](int n) {
        if (n == 5)
            driver->StartStopClick();
    };
    driver->StartStopClick();
    // Checked before the event loop runs again: frame 4 must have come from the click itself.
    EXPECT_EQ(frameTimes.size(), 4u);
    EXPECT_TRUE(driver->IsRunning());
    RunFor(5000);
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(frameTimes.size(), 5u);
    EXPECT_EQ(keys.LookedUpCaptions.size(), 2u);
}

TEST_F(DriverTest, AutoStartClicksOnceWhenEnabled)
{
    h.P.Set(Param::AutomaticRecognition, "1");
    onFrame = [&](int n) {
        if (n == 2)
            driver->StartStopClick();
    };
    driver->StartAutoStartTimer([] { return true; });
    RunFor(5000);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(frameTimes.size(), 2u);
    // Counted from the end of SetUp, which is before the automatic start is armed, so 1095 ms is a
    // lower bound.
    EXPECT_GE(frameTimes.front(), 1000 + 100 - 5);
    EXPECT_FALSE(loop->AutoStartTimerEnabled());
}

TEST_F(DriverTest, AStopForTheExitEndsFramesAndTheAutomaticStartForGood)
{
    struct Case {
        const char* name;
        std::function<void()> before; // what runs when the program closes
    };
    const Case cases[] = {
        {"during recognition", [&] { driver->StartStopClick(); }},
        // Closed after the automatic start's decision, before its click.
        {"before the automatic start", [&] {
             h.P.Set(Param::AutomaticRecognition, "1");
             driver->StartAutoStartTimer([] { return true; });
             // Ends half a delay after the timer's interval, when the start is decided but its
             // click is still to come.
             RunFor(static_cast<int>(AutoStartTimerIntervalMs + AutoStartDelayMs / 2));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The driver goes before the loop it refers to. The new one lacks SetUp's connections, so
        // frames are counted here from zero for each case, and no loopEnded quits the event loop
        // early.
        driver.reset();
        loop = std::make_unique<RecognitionLoop>(h.Ctx);
        driver = std::make_unique<RecognitionDriver>(*loop);
        int frames = 0;
        QObject::connect(driver.get(), &RecognitionDriver::frameDone, [&] { ++frames; });
        c.before();
        const int before = frames;
        driver->Stop();
        // Long enough for the interval and twice the delay, so a click that survived Stop would be
        // seen.
        RunFor(static_cast<int>(AutoStartTimerIntervalMs + 2 * AutoStartDelayMs));
        EXPECT_EQ(frames, before);
        driver->StartStopClick();
        EXPECT_EQ(frames, before);
    }
}

TEST_F(DriverTest, FramesWaitWhileACommandIsInProgress)
{
    // A command holds the gate closed from the wait of frame 2 for 100 ms
    // (five periods); no frame may run inside it, and the loop goes on after.
    bool commandRunning = false;
    qint64 commandEnded = 0;
    int framesDuringCommand = 0;
    // The gate is asked again as the loop goes on, so clearing the flag is enough to let frames
    // resume.
    driver->SetFrameGate([&] { return !commandRunning; });
    onFrame = [&](int n) {
        if (commandRunning)
            ++framesDuringCommand;
        // The flag is set inside frame 2, before frame 3 can be due, so frame 3, at index 2, is
        // the one held back.
        if (n == 2) {
            commandRunning = true;
            QTimer::singleShot(100, [&] {
                commandRunning = false;
                commandEnded = wall.elapsed();
            });
        }
        if (n == 4)
            driver->StartStopClick();
    };
    driver->StartStopClick();
    RunFor(5000);
    EXPECT_EQ(ended, 1);
    ASSERT_EQ(frameTimes.size(), 4u);
    EXPECT_EQ(framesDuringCommand, 0);
    EXPECT_GE(frameTimes[2], commandEnded);
}

} // namespace
} // namespace okulon
