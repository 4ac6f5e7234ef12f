/*
 * Chains recognition frames through one single-shot timer: RunOneFrame runs a frame and arms the
 * timer, and OnFrameTimer asks the loop whether to go on before it runs the next. A separate
 * repeating timer polls for the automatic start, which goes through the same StartStopClick as the
 * command. Once stopped_ is set, neither StartStopClick nor Reschedule does anything.
 */
#include "RecognitionDriver.h"

#include <algorithm>
#include <exception>

namespace okulon {

namespace {

// How soon a frame held back by a command in progress is tried again.
constexpr int GateRetryMs = 1;

} // namespace

RecognitionDriver::RecognitionDriver(RecognitionLoop& loop, QObject* parent)
    : QObject(parent)
    , loop_(loop)
{
    frameTimer_.setSingleShot(true);
    frameTimer_.setTimerType(Qt::PreciseTimer);
    connect(&frameTimer_, &QTimer::timeout, this, &RecognitionDriver::OnFrameTimer);
    autoStartTimer_.setTimerType(Qt::PreciseTimer);
    autoStartTimer_.setInterval(static_cast<int>(AutoStartTimerIntervalMs));
    connect(&autoStartTimer_, &QTimer::timeout, this, &RecognitionDriver::OnAutoStartTimer);
}

void RecognitionDriver::StartStopClick()
{
    if (stopped_)
        return;
    if (loop_.StartStopClick() == StartStopResult::Started) {
        frameTimer_.stop();
        RunOneFrame();
    } else if (!loop_.Running()) {
        // The stop branch after a failed frame: nothing is running any more.
        frameTimer_.stop();
    }
}

void RecognitionDriver::RunOneFrame()
{
    try {
        loop_.RunFrame();
    } catch (const std::exception& e) {
        loop_.Abort();
        frameTimer_.stop();
        emit frameFailed(QString::fromUtf8(e.what()));
        emit loopEnded();
        // Returning without Reschedule breaks the chain: no frame follows until the next start.
        return;
    }
    // A directly connected receiver may call Stop here; Reschedule then sees stopped_ and arms
    // nothing.
    emit frameDone();
    Reschedule();
}

void RecognitionDriver::Stop()
{
    stopped_ = true;
    frameTimer_.stop();
    autoStartTimer_.stop();
}

void RecognitionDriver::Reschedule()
{
    if (stopped_ || !loop_.Running())
        return;
    // The cap of 2^30 ms, about 12.4 days, keeps the value within int; a wait of 0 fires once the
    // event loop is free.
    frameTimer_.start(static_cast<int>(std::min<std::uint32_t>(loop_.MsUntilNextFrame(), 1u << 30)));
}

void RecognitionDriver::OnFrameTimer()
{
    if (Gated()) {
        frameTimer_.start(GateRetryMs);
        return;
    }
    // The period may have grown during the wait (a configuration applied).
    if (loop_.Running() && loop_.MsUntilNextFrame() > 0) {
        Reschedule();
        return;
    }
    // Reached only with the gate open and the period over, so a prolonged wait still gets one stop
    // check per frame.
    if (!loop_.FinishFrame()) {
        emit loopEnded();
        return;
    }
    RunOneFrame();
}

void RecognitionDriver::StartAutoStartTimer(std::function<bool()> mainWindowVisible)
{
    mainWindowVisible_ = std::move(mainWindowVisible);
    autoStartTimer_.start();
}

void RecognitionDriver::OnAutoStartTimer()
{
    if (Gated())
        return; // decided at the next tick
    const bool visible = mainWindowVisible_ ? mainWindowVisible_() : false;
    if (!loop_.AutoStartTick(visible))
        return;
    autoStartTimer_.stop();
    // Stop does not cancel this shot; if it fires afterwards, StartStopClick returns at its
    // stopped_ check.
    QTimer::singleShot(static_cast<int>(AutoStartDelayMs), Qt::PreciseTimer, this,
                       &RecognitionDriver::OnAutoStartClick);
}

void RecognitionDriver::OnAutoStartClick()
{
    if (Gated()) {
        QTimer::singleShot(GateRetryMs, Qt::PreciseTimer, this, &RecognitionDriver::OnAutoStartClick);
        return;
    }
    StartStopClick();
}

} // namespace okulon
