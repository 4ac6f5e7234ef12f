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
    ImagePol = new DiagramPicture([&s]() -> const Bitmap& { return s.Diagram.Stripes.Picture; },
                                  [&s]() -> const std::vector<DiagramLabel>& { return s.Diagram.Stripes.Labels; },
                                  LabelColour, this);
    ImagePol->setObjectName(QStringLiteral("ImagePol"));
    // The corner is the frame's, as stored places are: the title bar stays on the screen.
    move(DefaultLeftPx, DefaultTopPx);
    resize(DefaultWidthPx, DefaultHeightPx);

    connect(&views, &ViewSignals::stripesChanged, ImagePol, qOverload<>(&QWidget::update));
    connect(&views, &ViewSignals::stripesCleared, ImagePol, qOverload<>(&QWidget::update));

    m_captions = CaptionNode::ForWindow(this);
    restoreStoredGeometry();
    FormResize();
}

void StripesWindow::FormResize()
{
    ImagePol->setGeometry(rect());
    m_core.ResizeStripes(width(), height());
    ImagePol->update();
}

void StripesWindow::FormActivate()
{
    m_core.DrawStripeLabels();
    ImagePol->update();
}

void StripesWindow::shownChanged(bool shown)
{
    m_core.SetStripesShown(shown);
    ImagePol->update();
}

} // namespace okulon
