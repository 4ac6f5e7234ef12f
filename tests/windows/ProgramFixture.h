// The whole program's windows over a real application core in a temporary
// program folder: a grey stored screen, a virtual clock, recorded keys, and
// dialogs answered by the test. Starts as the program does without a profile.
#pragma once

#include "FakeDialogs.h"

#include "ApplicationCore.h"
#include "ImageScreenSource.h"
#include "ManualClock.h"
#include "ProgramWindows.h"
#include "MainWindow.h"
#include "RecordingKeySink.h"
#include "ViewSignals.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace okulon::test {

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        CorePorts ports;
        ports.Clock = &clock;
        ports.Screen = &screen;
        ports.Views = &views;
        ports.Keys = &keys;
        core = std::make_unique<ApplicationCore>(dir.filePath(QStringLiteral("okulon")), ports);
        windows = std::make_unique<ProgramWindows>(*core, views, dialogs);
        // No profile yet: the built-in values, and the file written at exit.
        ASSERT_TRUE(core->LoadStartUpProfile(core->ProfileFiles().defaultProfileFile()).empty());
        main().refreshStartStopCaption();
    }

    void TearDown() override
    {
        windows.reset();
        core.reset();
    }

    MainWindow& main() { return windows->Main(); }
    const TrackerState& state() const { return core->State(); }
    int param(Param p) { return core->EditableParameters().GetParamInt(p); }

    // Runs the event loop, the virtual clock moving on, until done() holds.
    bool waitUntil(const std::function<bool()>& done)
    {
        return QTest::qWaitFor([&] {
            clock.Advance(10);
            return done();
        });
    }

    static void activate(QWidget& w)
    {
        w.show();
        // The offscreen platform has no window manager to activate it.
        QApplication::setActiveWindow(&w);
    }

    QString logText() const
    {
        QFile f(core->ProgramLog()->logFileName());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }

    QTemporaryDir dir;
    ManualClock clock;
    RecordingKeySink keys;
    ImageScreenSource screen{Bitmap(1000, 800, Rgb(90, 90, 90))};
    ViewSignals views;
    FakeDialogs dialogs;
    std::unique_ptr<ApplicationCore> core;
    std::unique_ptr<ProgramWindows> windows;
};

} // namespace okulon::test
