#include "DiagramWindow.h"

#include "ApplicationCore.h"
#include "VideoPicture.h"

#include <QCloseEvent>
#include <QPainter>

namespace okulon {

DiagramPicture::DiagramPicture(BitmapSource bitmap, LabelSource labels, QColor labelColour, QWidget* parent)
    : QWidget(parent)
    , m_bitmap(std::move(bitmap))
    , m_labels(std::move(labels))
    , m_labelColour(labelColour)
{
    // Black where the engine's picture does not reach (while the window is
    // being resized), as the diagrams' own background.
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
}

void DiagramPicture::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const Bitmap& bitmap = m_bitmap();
    if (bitmap.Width() > 0 && bitmap.Height() > 0)
        painter.drawImage(0, 0, ToImage(bitmap));
    if (!m_labels)
        return;
    painter.setPen(m_labelColour);
    const QFontMetrics metrics = painter.fontMetrics();
    for (const DiagramLabel& label : m_labels())
        // The label's corner is its top-left; the painter writes from the baseline.
        painter.drawText(label.X, label.Y + metrics.ascent(), QString::fromStdString(label.Text));
}

DiagramWindow::DiagramWindow(ApplicationCore& core, Profiles::Storage storage, QWidget* parent)
    : QWidget(parent)
    , m_core(core)
    , m_storage(storage)
{
    // The main window shows and hides this window; closing it must never end
    // the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
}

DiagramWindow::~DiagramWindow()
{
    m_core.WindowPlaces().detachWindow(m_storage, &m_geometry, true);
}

void DiagramWindow::restoreStoredGeometry()
{
    m_core.WindowPlaces().attachWindow(m_storage, &m_geometry);
}

void DiagramWindow::storeGeometry()
{
    // A failed save leaves the previous profile as it was; settings fail silently.
    m_core.WindowPlaces().saveWindow(m_storage);
}

bool DiagramWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        windowActivated();
    else if (e->type() == QEvent::WindowDeactivate)
        storeGeometry();
    return QWidget::event(e);
}

void DiagramWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitPicture();
}

void DiagramWindow::requestClose()
{
    emit closeRequested();
}

void DiagramWindow::closeEvent(QCloseEvent* event)
{
    requestClose();
    // Hidden, never destroyed: accepting the close only hides the window.
    event->accept();
}

void DiagramWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    shownChanged(true);
}

void DiagramWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A hidden diagram only keeps its ring up to date.
    shownChanged(false);
}

} // namespace okulon
