#include "FrameScheduler.h"

#include <algorithm>
#include <exception>

namespace okulon {

namespace {

// How soon a frame held back by a command in progress is tried again.
constexpr std::uint32_t GateRetryMs = 1;
// The longest single wait a timer is set for.
constexpr std::uint32_t LongestWaitMs = 1u << 30;

} // namespace

FrameScheduler::FrameScheduler(RecognitionLoop& loop, AutoCalibration& calibration, IClock& clock, ITimers& timers)
    : loop_(loop)
    , calibration_(calibration)
    , clock_(clock)
    , recognitionTimer_(timers.MakeTimer([this] { OnRecognitionTimer(); }))
    , calibrationTimer_(timers.MakeTimer([this] { OnCalibrationTimer(); }))
    , autoStartTimer_(timers.MakeTimer([this] { OnAutoStartTimer(); }))
    , autoStartClick_(timers.MakeTimer([this] { OnAutoStartClick(); }))
{
}

void FrameScheduler::StartStopClick()
{
    if (stopped_)
        return;
    const bool wasRunning = loop_.Running();
    if (loop_.StartStopClick() == StartStopResult::Started) {
        // A start in the wait of a loop that was stopping carries on with
        // the frame already due at the end of that wait: two frames never
        // run within one period.
        if (!wasRunning || !recognitionTimer_->Active()) {
            recognitionTimer_->Stop();
            RunRecognitionFrame();
        }
    } else if (!loop_.Running()) {
        // The stop branch after a failed frame: nothing is running any more.
        recognitionTimer_->Stop();
    }
}

void FrameScheduler::RunRecognitionFrame()
{
    Tell(FrameKind::Recognition);
    try {
        loop_.RunFrame();
    } catch (const std::exception& e) {
        loop_.Abort();
        recognitionTimer_->Stop();
        if (OnFrameFailed)
            OnFrameFailed(e.what());
        if (OnLoopEnded)
            OnLoopEnded();
        return;
    }
    if (OnFrameDone)
        OnFrameDone();
    Reschedule();
}

void FrameScheduler::Reschedule()
{
    if (stopped_ || !loop_.Running())
        return;
    recognitionTimer_->Start(std::min(loop_.MsUntilNextFrame(), LongestWaitMs));
}

void FrameScheduler::OnRecognitionTimer()
{
    if (Gated()) {
        recognitionTimer_->Start(GateRetryMs);
        return;
    }
    // The period may have grown during the wait (a configuration applied).
    if (loop_.Running() && loop_.MsUntilNextFrame() > 0) {
        Reschedule();
        return;
    }
    if (!loop_.FinishFrame()) {
        if (OnLoopEnded)
            OnLoopEnded();
        return;
    }
    RunRecognitionFrame();
}

void FrameScheduler::StartAutoStartTimer(std::function<bool()> mainWindowVisible)
{
    mainWindowVisible_ = std::move(mainWindowVisible);
    autoStartRepeats_ = true;
    autoStartTimer_->Start(AutoStartTimerIntervalMs);
}

void FrameScheduler::OnAutoStartTimer()
{
    if (stopped_ || !autoStartRepeats_)
        return;
    autoStartTimer_->Start(AutoStartTimerIntervalMs);
    if (Gated())
        return; // decided at the next tick
    const bool visible = mainWindowVisible_ ? mainWindowVisible_() : false;
    if (!loop_.AutoStartTick(visible))
        return;
    autoStartRepeats_ = false;
    autoStartTimer_->Stop();
    autoStartClick_->Start(AutoStartDelayMs);
}

void FrameScheduler::OnAutoStartClick()
{
    if (Gated()) {
        autoStartClick_->Start(GateRetryMs);
        return;
    }
    StartStopClick();
}

void FrameScheduler::BeginCalibration()
{
    if (stopped_)
        return;
    calibrating_ = true;
    calibrationFrameRan_ = false;
    ending_ = false;
    calibrationTimer_->Start(0);
}

void FrameScheduler::ScheduleCalibrationFrame()
{
    // Wrap-safe: the due tick may lie just behind the clock.
    const auto wait = static_cast<std::int32_t>(calibration_.FrameDueTick() - clock_.TickCount());
    calibrationTimer_->Start(static_cast<std::uint32_t>(std::max<std::int32_t>(0, wait)));
}

void FrameScheduler::OnCalibrationTimer()
{
    if (!calibrating_)
        return;
    if (Gated()) {
        calibrationTimer_->Start(GateRetryMs);
        return;
    }
    if (ending_) {
        calibrating_ = false;
        ending_ = false;
        const bool start = calibration_.FinishEnding();
        if (OnCalibrationEnded)
            OnCalibrationEnded(start);
        return;
    }
    if (!calibration_.Running()) {
        calibrating_ = false;
        if (OnCalibrationEnded)
            OnCalibrationEnded(false);
        return;
    }
    // The run ends at the end of the frame, its wait included, in which it
    // was told to: F11 released in the wait runs no further frame.
    if (calibrationFrameRan_ && calibration_.FrameLoopDone()) {
        calibration_.BeginEnding();
        ending_ = true;
        calibrationTimer_->Start(AutoCalibration::EndingPauseMs);
        return;
    }
    Tell(FrameKind::Calibration);
    calibration_.RunFrame();
    calibrationFrameRan_ = true;
    ScheduleCalibrationFrame();
}

void FrameScheduler::Stop()
{
    stopped_ = true;
    calibrating_ = false;
    ending_ = false;
    recognitionTimer_->Stop();
    calibrationTimer_->Stop();
    autoStartTimer_->Stop();
    autoStartClick_->Stop();
}

} // namespace okulon
