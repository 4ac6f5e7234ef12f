// When frames run: the recognition loop's and the automatic calibration's,
// for the program, the replay and the tests alike.
//
// A frame runs, then the scheduler waits on a timer until the next one is due
// (at once when the frame overran its period). The waits are the event loop's:
// every other command, click and timer runs there, never in the middle of a
// frame. At the end of a wait comes the stop check, then the next frame:
//
//   recognition   Start/Stop started it -> frame -> wait -> stop check -> frame ...
//   calibration   Begin -> frame -> wait -> done? -> frame ... ; done -> ending:
//                 BeginEnding -> EndingPauseMs -> FinishEnding -> ended(start)
//   automatic start   every AutoStartTimerIntervalMs the decision; when it says
//                 so, Start/Stop AutoStartDelayMs later
//
// While a command is in progress (the gate is shut) a frame or the automatic
// start that falls due waits until it has finished. The timers come from a
// port: Qt's in the program, the manual clock's in the replay and the tests,
// which step the frames by moving that clock.
#pragma once

#include "AutoCalibration.h"
#include "Ports.h"
#include "RecognitionLoop.h"

#include <functional>
#include <memory>
#include <string>

namespace okulon {

enum class FrameKind { Recognition, Calibration };

class FrameScheduler {
public:
    FrameScheduler(RecognitionLoop& loop, AutoCalibration& calibration, IClock& clock, ITimers& timers);
    FrameScheduler(const FrameScheduler&) = delete;
    FrameScheduler& operator=(const FrameScheduler&) = delete;

    // mayRun is false while a command is in progress.
    void SetFrameGate(std::function<bool()> mayRun) { mayRun_ = std::move(mayRun); }

    // Told just before a frame runs, and after a recognition frame.
    std::function<void(FrameKind)> OnFrameStarting;
    std::function<void()> OnFrameDone;
    // An error escaped a recognition frame; the loop has ended.
    std::function<void(const std::string&)> OnFrameFailed;
    // The recognition loop has stopped (or failed).
    std::function<void()> OnLoopEnded;
    // The calibration is over; startRecognition tells whether recognition is to start.
    std::function<void(bool startRecognition)> OnCalibrationEnded;

    // The Start/Stop command. A start runs the first frame at once (a start
    // in the wait of a loop that is stopping lets that wait end first); a
    // stop lets the current frame's wait finish and ends the loop at its
    // stop check.
    void StartStopClick();
    // Re-arms the frame timer after something changed the frame period
    // during the wait.
    void Reschedule();
    // Starts the automatic-start timer. mainWindowVisible tells whether the
    // main window is shown when it fires.
    void StartAutoStartTimer(std::function<bool()> mainWindowVisible);

    // A calibration run has just started: its first frame follows as soon as
    // the event loop is free.
    void BeginCalibration();
    // From BeginCalibration until the run has ended.
    bool Calibrating() const { return calibrating_; }
    // In the calibration's ending pause.
    bool CalibrationEnding() const { return ending_; }

    // The program is closing: no further frame, no automatic start, and
    // Start/Stop does nothing from now on.
    void Stop();

private:
    void RunRecognitionFrame();
    void OnRecognitionTimer();
    void OnCalibrationTimer();
    void OnAutoStartTimer();
    void OnAutoStartClick();
    void ScheduleCalibrationFrame();
    bool Gated() const { return mayRun_ && !mayRun_(); }
    void Tell(FrameKind kind) const
    {
        if (OnFrameStarting)
            OnFrameStarting(kind);
    }

    RecognitionLoop& loop_;
    AutoCalibration& calibration_;
    IClock& clock_;
    std::unique_ptr<ITimer> recognitionTimer_;
    std::unique_ptr<ITimer> calibrationTimer_;
    std::unique_ptr<ITimer> autoStartTimer_;
    std::unique_ptr<ITimer> autoStartClick_;
    std::function<bool()> mainWindowVisible_;
    std::function<bool()> mayRun_;
    bool autoStartRepeats_ = false;
    bool calibrating_ = false;
    bool calibrationFrameRan_ = false;
    bool ending_ = false;
    bool stopped_ = false;
};

} // namespace okulon
