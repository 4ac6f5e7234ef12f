#include "ViewSignals.h"

#include <QCoreApplication>

namespace okulon {

void ViewSignals::PlaceCaptureFrame(int left, int top, int width, int height, int& reportedLeft, int& reportedTop)
{
    emit captureFramePlacementRequested(left, top, width, height);
    reportedLeft = left;
    reportedTop = top;
    CaptureFramePosition(reportedLeft, reportedTop);
}

void ViewSignals::SettleUserInterface()
{
    QCoreApplication::processEvents();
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
