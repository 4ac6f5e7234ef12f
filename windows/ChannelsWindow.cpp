/*
 * Puts the engine's channel chart in a window and keeps the chart's size equal to the window's
 * client area. The base window calls fitPicture on each resize and shownChanged on each show or
 * hide; both tell the core and then repaint the picture.
 */
#include "ChannelsWindow.h"

#include "ApplicationCore.h"
#include "ViewSignals.h"

namespace okulon {

namespace {
const char* const WindowTitle = "Channels Intensity ";
} // namespace

ChannelsWindow::ChannelsWindow(ApplicationCore& core, ViewSignals& views, QWidget* parent)
    : DiagramWindow(core, Profiles::FormSot, parent)
{
    setObjectName(QStringLiteral("Form_sot"));
    setWindowTitle(QString::fromLatin1(WindowTitle));

    const TrackerState& s = core.State();
    channelsPicture = new DiagramPicture([&s]() -> const Bitmap& { return s.Diagram.Channels.Picture; },
                                 [&s]() -> const std::vector<DiagramLabel>& { return s.Diagram.Channels.Labels; },
                                 LabelColour, this);
    channelsPicture->setObjectName(QStringLiteral("pic_SOT"));
    // The corner is the frame's, as stored places are: the title bar stays on the screen.
    move(DefaultLeftPx, DefaultTopPx);
    resize(DefaultWidthPx, DefaultHeightPx);

    // QWidget::update has several overloads; qOverload picks the one without arguments, which
    // repaints the whole picture.
    connect(&views, &ViewSignals::pointDiagramsChanged, channelsPicture, qOverload<>(&QWidget::update));

    m_captions = CaptionNode::ForWindow(this);
    while (CaptionCount(*m_captions) < CaptionLines)
        m_captions->addText(QString());
    restoreStoredGeometry();
    // Qt holds back the resize event of a hidden window until it is shown, so the engine is told
    // the starting size here.
    fitPicture();
}

void ChannelsWindow::fitPicture()
{
    channelsPicture->setGeometry(rect());
    m_core.ResizeChannelDiagram(width(), height());
    channelsPicture->update();
}

void ChannelsWindow::shownChanged(bool shown)
{
    m_core.SetChannelDiagramShown(shown);
    channelsPicture->update();
}

} // namespace okulon
