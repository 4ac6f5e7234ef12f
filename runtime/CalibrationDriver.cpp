/*
 * Steps a calibration run with one single-shot timer: each timeout does at most one piece of work,
 * then sets the next wait or ends the run. After the last frame, a pause leads to FinishEnding and
 * the ended signal; Stop ends without a signal.
 */
#include "CalibrationDriver.h"

#include <algorithm>

namespace okulon {

namespace {

// How soon a frame held back by a command in progress is tried again.
constexpr int GateRetryMs = 1;

} // namespace

CalibrationDriver::CalibrationDriver(AutoCalibration& calibration, IClock& clock, std::function<bool()> mayRun,
                                     QObject* parent)
    : QObject(parent), m_calibration(calibration), m_clock(clock), m_mayRun(std::move(mayRun))
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &CalibrationDriver::onTimer);
}

void CalibrationDriver::Begin()
{
    m_active = true;
    m_ending = false;
    m_timer.start(0);
}

void CalibrationDriver::Stop()
{
    m_active = false;
    m_timer.stop();
}

void CalibrationDriver::scheduleNextFrame()
{
    // Wrap-safe: the due tick may lie just behind the clock.
    const auto wait = static_cast<std::int32_t>(m_calibration.FrameDueTick() - m_clock.TickCount());
    // With a due tick of 5 and a clock at 8 the signed difference is -3, so the frame runs at
    // once.
    m_timer.start(std::max<std::int32_t>(0, wait));
}

void CalibrationDriver::onTimer()
{
    if (!m_active)
        return;
    // The gate comes before the ending as well, so a command in progress also holds back
    // FinishEnding.
    if (m_mayRun && !m_mayRun()) {
        m_timer.start(GateRetryMs);
        return;
    }
    if (m_ending) {
        // Both flags are cleared before the signal, so a slot may call Begin again.
        m_active = false;
        m_ending = false;
        emit ended(m_calibration.FinishEnding());
        return;
    }
    if (!m_calibration.Running()) {
        m_active = false;
        emit ended(false);
        return;
    }
    m_calibration.RunFrame();
    if (m_calibration.FrameLoopDone()) {
        m_calibration.BeginEnding();
        m_ending = true;
        m_timer.start(static_cast<int>(AutoCalibration::EndingPauseMs));
        return;
    }
    scheduleNextFrame();
}

} // namespace okulon
