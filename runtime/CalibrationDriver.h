// Runs the automatic calibration from the Qt event loop, one frame at a
// time, like the recognition driver: between frames every other event runs.
// When the frames are done the ending follows: its pause is a timer too.
#pragma once

#include "AutoCalibration.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace okulon {

class CalibrationDriver : public QObject {
    Q_OBJECT

public:
    // mayRun is false while a command is in progress: a frame then waits.
    CalibrationDriver(AutoCalibration& calibration, IClock& clock, std::function<bool()> mayRun,
                      QObject* parent = nullptr);

    // A run has just started: its frames follow.
    void Begin();
    // The program is closing: no further frame.
    void Stop();
    bool Active() const { return m_active; }

signals:
    // The run is over; startRecognition tells whether recognition is to start.
    void ended(bool startRecognition);

private:
    void onTimer();
    void scheduleNextFrame();

    AutoCalibration& m_calibration;
    IClock& m_clock;
    std::function<bool()> m_mayRun;
    QTimer m_timer;
    bool m_active = false;
    bool m_ending = false;
};

} // namespace okulon
