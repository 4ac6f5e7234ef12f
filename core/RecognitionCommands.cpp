// The application core's commands of recognition and calibration: Start/Stop,
// the frames, the target placed by mouse or by the capture frame.
#include "ApplicationCore.h"

#include "CommandSupport.h"

#include "Capture.h"

#include <utility>

namespace okulon {

using namespace command_support;

void ApplicationCore::ArmAutomaticStart(std::function<bool()> mainWindowVisible)
{
    scheduler_.StartAutoStartTimer(std::move(mainWindowVisible));
}

bool ApplicationCore::StartStop()
{
    if (Busy()) {
        // The event loop turns inside a few commands (a repaint wait, the
        // settle step), so a quick press can arrive in the middle of one,
        // even of the previous press. It counts all the same: it is carried
        // out as soon as that command ends, after the presses before it.
        ++queuedStartStops_;
        return false;
    }
    return PressStartStop();
}

void ApplicationCore::RunQueuedStartStops()
{
    if (drainingStartStops_)
        return;
    drainingStartStops_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{drainingStartStops_};
    // Presses that come in while one of them runs join the end of the queue.
    while (queuedStartStops_ > 0) {
        --queuedStartStops_;
        PressStartStop();
    }
}

bool ApplicationCore::PressStartStop()
{
    if (calibration_.Running()) {
        ctx_.LogEvent("Start/Stop was not carried out: the automatic calibration runs; it starts recognition "
                      "by itself when it ends");
        return false;
    }
    CommandScope scope(*this);
    const bool wasRunning = loop_.Running() && !state_.StopRequested;
    scheduler_.StartStopClick();
    return !wasRunning && loop_.Running();
}

CommandErrors ApplicationCore::PlaceTargetByMouse(MouseButton button, int x, int y)
{
    return RunCommand([&]() -> CommandErrors {
        okulon::PlaceTargetByMouse(ctx_, button, x, y);
        return {};
    });
}

CommandErrors ApplicationCore::PressOnVideo(MouseButton button, int x, int y)
{
    return RunCommand([&]() -> CommandErrors {
        // While a calibration runs the frame stays hidden and the frames are its own.
        if (!Recognising() && !calibration_.Running() && state_.TargetWidth > 0 && state_.TargetHeight > 0) {
            IViews& views = ctx_.View();
            views.SetCaptureFrameVisible(false);
            views.WaitForScreenRepaint();
            CaptureFrame(ctx_);
            views.SetCaptureFrameVisible(true);
        }
        okulon::PlaceTargetByMouse(ctx_, button, x, y);
        return {};
    });
}

CommandErrors ApplicationCore::DropCaptureFrame(int left, int top)
{
    return RunCommand([&]() -> CommandErrors {
        state_.CaptureOrigin = {SaturateInt16(left), SaturateInt16(top)};
        parameters_.SetParamInt(Param::TargetLeft, state_.CaptureOrigin.X);
        parameters_.SetParamInt(Param::TargetTop, state_.CaptureOrigin.Y);
        IViews& views = ctx_.View();
        views.SetCaptureFrameVisible(false);
        views.WaitForScreenRepaint();
        CaptureFrame(ctx_);
        ShowCaptureUnmirrored(state_);
        views.SetCaptureFrameVisible(true);
        DrawStructureOverlay(ctx_);
        return {};
    });
}

CommandErrors ApplicationCore::SetTargetSide(Param side, int value)
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        parameters_.SetParamInt(side, value);
        return Apply(QString());
    });
}

void ApplicationCore::SetCaptureOrigin(int left, int top)
{
    state_.CaptureOrigin = {SaturateInt16(left), SaturateInt16(top)};
}

void ApplicationCore::SetStructureOnVideo(bool show)
{
    state_.ShowStructureOnVideo = show;
}

CommandErrors ApplicationCore::StartCalibration()
{
    return RunCommand([&]() -> CommandErrors {
        if (CommandErrors refused = RefusedDuringCalibration(); !refused.empty())
            return refused;
        if (auto error = calibration_.Start()) {
            ctx_.LogEvent(*error);
            return {*error};
        }
        // The calibration starts from a cleared matrix, which names no file.
        NoteMatrixFileInForce();
        ctx_.View().CalibrationChanged(true);
        scheduler_.BeginCalibration();
        return {};
    });
}

CommandErrors ApplicationCore::RefusedDuringCalibration() const
{
    if (!calibration_.Running())
        return {};
    return {"Not while the automatic calibration runs: wait for its end, or release F11 to end it"};
}

void ApplicationCore::CalibrationEnded(bool startRecognition)
{
    ctx_.View().CalibrationChanged(false);
    if (startRecognition) {
        StartStop();
        return;
    }
    // Recognition does not start: the frame comes back, so that it can be
    // placed again.
    ctx_.View().SizeCaptureFrame(state_.TargetWidth, state_.TargetHeight);
    ctx_.View().SetCaptureFrameVisible(true);
}

void ApplicationCore::EndCalibration()
{
    calibration_.RequestEnd();
}

} // namespace okulon
