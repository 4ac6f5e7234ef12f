#include "StructuresWindow.h"

#include "ApplicationCore.h"
#include "ViewSignals.h"

namespace okulon {

namespace {
// Its title is the same in every language.
const char* const WindowTitle = "Structures Diagram";
} // namespace

StructuresWindow::StructuresWindow(ApplicationCore& core, ViewSignals& views, QWidget* parent)
    : DiagramWindow(core, Profiles::FormSco9, parent)
{
    setObjectName(QStringLiteral("Form_Sco9"));
    setWindowTitle(QString::fromLatin1(WindowTitle));

    const TrackerState& s = core.State();
    // The engine writes no labels on this picture.
    structuresPicture = new DiagramPicture([&s]() -> const Bitmap& { return s.Diagram.Structures; }, {}, QColor(), this);
    structuresPicture->setObjectName(QStringLiteral("pic_pt9"));
    // The corner is the frame's, as stored places are: the title bar stays on the screen.
    move(DefaultLeftPx, DefaultTopPx);
    resize(DefaultWidthPx, DefaultHeightPx);

    connect(&views, &ViewSignals::pointDiagramsChanged, structuresPicture, qOverload<>(&QWidget::update));
    connect(&views, &ViewSignals::diagramSizesChanged, this, &StructuresWindow::sizeToConfiguration);

    restoreStoredGeometry();
    fitPicture();
}

void StructuresWindow::fitPicture()
{
    structuresPicture->setGeometry(rect());
    m_core.ResizeStructuresDiagram(width(), height());
    structuresPicture->update();
}

void StructuresWindow::sizeToConfiguration()
{
    const TrackerState& s = m_core.State();
    if (s.StructuresDiagramWidth <= 0 || s.StructuresDiagramHeight <= 0)
        return;
    resize(s.StructuresDiagramWidth, s.StructuresDiagramHeight);
    // A hidden window gets its resize event only when shown; the picture must
    // have the window's size before the next pass draws into it.
    fitPicture();
}

void StructuresWindow::shownChanged(bool shown)
{
    m_core.SetStructuresDiagramShown(shown);
    structuresPicture->update();
}

} // namespace okulon
