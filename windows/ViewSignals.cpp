/*
 * Forwards engine calls to the windows as signals, and answers the few calls that need a result or
 * a pause by querying the frame or running the event loop.
 */
#include "ViewSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace okulon {

void ViewSignals::PlaceCaptureFrame(int left, int top, int width, int height, int& reportedLeft, int& reportedTop)
{
    emit captureFramePlacementRequested(left, top, width, height);
    // The requested place is the answer unless a position query is set; directly connected slots
    // have already moved the frame by now.
    reportedLeft = left;
    reportedTop = top;
    CaptureFramePosition(reportedLeft, reportedTop);
}

void ViewSignals::SettleUserInterface()
{
    QCoreApplication::processEvents();
}

void ViewSignals::WaitForScreenRepaint()
{
    // Let the hide reach the screen, and the windows below repaint.
    for (int i = 0; i < RepaintEventRounds; ++i)
        QCoreApplication::processEvents();
    QEventLoop wait;
    QTimer::singleShot(RepaintWaitMs, &wait, &QEventLoop::quit);
    wait.exec(QEventLoop::ExcludeUserInputEvents);
}

void ViewSignals::CaptureFramePosition(int& left, int& top)
{
    if (!m_framePosition)
        return;
    const QPoint p = m_framePosition();
    left = p.x();
    top = p.y();
}

} // namespace okulon
