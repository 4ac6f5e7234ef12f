/*
 * Keeps a child picture stretched over the whole window and tells the engine the size to draw at.
 * The picture is given getters onto the engine's state, so the engine's change and clear signals
 * need only trigger a repaint. Resizing, activation and showing each notify the engine first and
 * repaint afterwards.
 */
#include "StripesWindow.h"

#include "ApplicationCore.h"
#include "ViewSignals.h"

#include <QFont>

namespace okulon {

namespace {
const char* const WindowTitle = "Stripes Diagram ";
const char* const WindowFont = "Tahoma";
} // namespace

StripesWindow::StripesWindow(ApplicationCore& core, ViewSignals& views, QWidget* parent)
    : DiagramWindow(core, Profiles::FormPol, parent)
{
    setObjectName(QStringLiteral("Form_Pol"));
    setWindowTitle(QString::fromLatin1(WindowTitle));
    QFont tahoma(QString::fromLatin1(WindowFont));
    tahoma.setPixelSize(FontPixels);
    setFont(tahoma);

    const TrackerState& s = core.State();
    // The lambdas refer to the engine's state and don't copy it, so that state must outlive the
    // picture.
    stripesPicture = new DiagramPicture([&s]() -> const Bitmap& { return s.Diagram.Stripes.Picture; },
                                  [&s]() -> const std::vector<DiagramLabel>& { return s.Diagram.Stripes.Labels; },
                                  LabelColour, this);
    stripesPicture->setObjectName(QStringLiteral("ImagePol"));
    // The corner is the frame's, as stored places are: the title bar stays on the screen.
    move(DefaultLeftPx, DefaultTopPx);
    resize(DefaultWidthPx, DefaultHeightPx);

    connect(&views, &ViewSignals::stripesChanged, stripesPicture, qOverload<>(&QWidget::update));
    connect(&views, &ViewSignals::stripesCleared, stripesPicture, qOverload<>(&QWidget::update));

    m_captions = CaptionNode::ForWindow(this);
    restoreStoredGeometry();
    // Comes after the restore so that picture and engine get the final size, even if no resize
    // event has arrived yet.
    fitPicture();
}

void StripesWindow::fitPicture()
{
    stripesPicture->setGeometry(rect());
    m_core.ResizeStripes(width(), height());
    stripesPicture->update();
}

void StripesWindow::windowActivated()
{
    m_core.DrawStripeLabels();
    stripesPicture->update();
}

void StripesWindow::shownChanged(bool shown)
{
    m_core.SetStripesShown(shown);
    stripesPicture->update();
}

} // namespace okulon
