// The application core on a grey screen in a temporary program folder, with
// every port recorded.
#pragma once

#include "TestSupport.h"

#include "ApplicationCore.h"
#include "ManualClock.h"
#include "RecordingKeySink.h"
#include "SampleMatrix.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace okulon {

// Windows whose settle step and repaint wait let other events run: here,
// whatever the test puts into OnSettle and OnRepaintWait, as a click arriving
// at that moment would.
class SettlingViews : public IViews {
public:
    void OutputPauseChanged(bool paused) override { pauseChanges.push_back(paused); }
    std::vector<bool> pauseChanges;

    void SettleUserInterface() override
    {
        if (OnSettle)
            OnSettle();
    }
    void WaitForScreenRepaint() override
    {
        if (OnRepaintWait)
            OnRepaintWait();
    }
    std::function<void()> OnSettle;
    std::function<void()> OnRepaintWait;
};

// The desktop's hot keys: remembers the key claimed, refuses when told to,
// and presses the key claimed.
class FakeHotKeys : public IHotKeys {
public:
    std::string Claim(int vk, std::function<void()> onPress) override
    {
        ++claims;
        if (!refusal.empty())
            return refusal;
        claimed = vk;
        press = std::move(onPress);
        return {};
    }
    void Release() override
    {
        claimed = 0;
        press = nullptr;
    }
    void Press()
    {
        if (press)
            press();
    }

    std::string refusal;
    int claimed = 0;
    int claims = 0;
    std::function<void()> press;
};

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        StartCore();
    }

    // A core as the program starts it, on the built-in values. A core
    // stopped for the exit starts nothing any more: a test that goes on
    // after the exit starts a new one.
    void StartCore()
    {
        core.reset();
        CorePorts ports;
        ports.Clock = &clock;
        ports.Timers = &clock;
        ports.Keys = &keys;
        ports.Screen = &screen;
        ports.Views = &views;
        ports.Log = &log;
        ports.HotKeys = &hotKeys;
        core = std::make_unique<ApplicationCore>(dir.filePath(QStringLiteral("okulon")), ports);
        ASSERT_TRUE(core->LoadBuiltInDefaults().empty());
        log.Lines.clear();
    }

    // Takes the sample in the middle of the target area into cell k, as a
    // right click, a cell chosen and the next frame of a running loop do.
    void StoreSampleInCell(int k)
    {
        if (!core->Recognising()) {
            ASSERT_TRUE(core->StartStop());
        }
        ASSERT_TRUE(core->PlaceTargetByMouse(MouseButton::Right, 70, 80).empty());
        ASSERT_EQ(core->ArmCell(k), ArmResult::Armed);
        NextFrame();
        ASSERT_TRUE(CellFilled(core->State(), k));
    }

    void StopRecognition()
    {
        core->StartStop();
        NextFrame();
        ASSERT_FALSE(core->Recognising());
    }

    // The wait of the frame in progress passes: its stop check, then the
    // next frame (or the calibration's next step).
    void NextFrame() { clock.RunNextTimer(); }

    // The calibration script under the name the defaults give, in the
    // program's folder; an empty one runs the eye finding alone.
    void WriteCalibrationScript(const QByteArray& text = QByteArray())
    {
        QFile f(dir.filePath(QStringLiteral("Eye_2S1P2M.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(text), text.size());
    }

    // Whether a log line holds text.
    bool Logged(const std::string& text, int code = LogCode::Event) const
    {
        for (const auto& [line, lineCode] : log.Lines)
            if (lineCode == code && line.find(text) != std::string::npos)
                return true;
        return false;
    }

    QTemporaryDir dir;
    ManualClock clock;
    RecordingKeySink keys;
    ImageScreenSource screen{Bitmap(400, 300, Rgb(90, 90, 90))};
    SettlingViews views;
    test::RecordingLog log;
    FakeHotKeys hotKeys;
    std::unique_ptr<ApplicationCore> core;
};

} // namespace okulon
