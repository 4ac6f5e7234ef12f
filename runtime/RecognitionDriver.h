// Runs the recognition loop from the Qt event loop, one frame at a time.
//
// After each frame a single-shot precise timer is set for the moment the next
// frame is due (at once when the frame overran its period). Between frames
// the thread sleeps in the event loop, so every other command, click and timer
// runs there, never in the middle of a frame. When the timer fires the frame's
// stop check runs; if the loop goes on, the next frame follows.
//
// Wiring: create the RecognitionLoop on the program's EngineContext (with a
// real clock and key sink), create the driver on it, connect the Start/Stop
// command to StartStopClick() and call StartAutoStartTimer() once at start-up.
#pragma once

#include "RecognitionLoop.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace okulon {

class RecognitionDriver : public QObject {
    Q_OBJECT

public:
    explicit RecognitionDriver(RecognitionLoop& loop, QObject* parent = nullptr);

    // The Start/Stop command. A start runs the first frame at once; a stop
    // lets the current frame's wait finish and ends the loop at its stop check.
    void StartStopClick();

    // Starts the automatic-start timer (every AutoStartTimerIntervalMs).
    // mainWindowVisible tells whether the main window is shown when it fires.
    void StartAutoStartTimer(std::function<bool()> mainWindowVisible);

    // Re-arms the frame timer after something changed the frame period
    // during the wait.
    void Reschedule();

    // mayRun is false while a command is in progress: a frame, or the
    // automatic start, that falls due then waits until the command has finished.
    void SetFrameGate(std::function<bool()> mayRun) { mayRun_ = std::move(mayRun); }

    bool IsRunning() const { return loop_.Running(); }

    // The program is closing: no further frame, no automatic start, and
    // Start/Stop does nothing from now on.
    void Stop();

signals:
    void frameDone();          // after a frame, before its wait
    void loopEnded();          // the loop has stopped (or failed)
    void frameFailed(QString); // an error escaped a frame; the loop ended

private:
    void OnFrameTimer();
    void RunOneFrame();
    void OnAutoStartTimer();
    void OnAutoStartClick();
    bool Gated() const { return mayRun_ && !mayRun_(); }

    RecognitionLoop& loop_;
    QTimer frameTimer_;
    QTimer autoStartTimer_;
    std::function<bool()> mainWindowVisible_;
    std::function<bool()> mayRun_;
    bool stopped_ = false;
};

} // namespace okulon
