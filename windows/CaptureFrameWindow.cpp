/*
 * Shows the capture area as a red outline that the user drags with the mouse and sizes by menu or
 * keyboard. A child widget covers the window and receives the mouse; the event filter turns its
 * events into press, drag and release. m_position is the frame's place as this class knows it, and
 * it is what the core is told, whatever the window system has done so far. A new size goes to the
 * core as a target parameter and is not applied to the window here.
 */
#include "CaptureFrameWindow.h"

#include "ApplicationCore.h"
#include "Dialogs.h"
#include "FrameShape.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace okulon {

namespace {

// The outline, drawn on the widget that takes the mouse.
class FrameOutline : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // White first, then four red bars along the inner edges, so the outline never reaches
        // outside the widget.
        p.fillRect(rect(), Qt::white);
        p.fillRect(QRect(0, 0, width(), CaptureFrameWindow::OutlineWidthPx), Qt::red);
        p.fillRect(QRect(0, height() - CaptureFrameWindow::OutlineWidthPx, width(), CaptureFrameWindow::OutlineWidthPx), Qt::red);
        p.fillRect(QRect(0, 0, CaptureFrameWindow::OutlineWidthPx, height()), Qt::red);
        p.fillRect(QRect(width() - CaptureFrameWindow::OutlineWidthPx, 0, CaptureFrameWindow::OutlineWidthPx, height()), Qt::red);
    }
};

// Only the window is held at the minimum; the value passed in is left alone, so a very small
// target is shown larger than it is.
int DisplayedSide(int side)
{
    return std::max(side, CaptureFrameWindow::MinSidePx);
}

} // namespace

CaptureFrameWindow::CaptureFrameWindow(ApplicationCore& core, IDialogs& dialogs, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_core(core)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("FormP"));
    setWindowTitle(QStringLiteral("FormP"));
    setWindowOpacity(Opacity);
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(328, 267);

    outline = new FrameOutline(this);
    outline->setObjectName(QStringLiteral("Shape1"));
    outline->setGeometry(rect());
    outline->installEventFilter(this);
    // Without tracking, move events arrive only while a button is held down.
    outline->setMouseTracking(false);

    sizeMenu = new QMenu(this);
    sizeMenu->setObjectName(QStringLiteral("PopupMenu1"));
    // Builds one menu entry and also adds it to the window itself, so menu and shortcut run the
    // same handler.
    auto item = [this](const char* name, const char* caption, QKeySequence key, void (CaptureFrameWindow::*handler)()) {
        QAction* a = sizeMenu->addAction(QString::fromLatin1(caption));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a); // the shortcuts work while the frame has the focus
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    widerItem = item("MenuItem1", "Width +", QKeySequence(Qt::CTRL | Qt::Key_Right), &CaptureFrameWindow::makeWider);
    narrowerItem = item("MenuItem2", "Width -", QKeySequence(Qt::CTRL | Qt::Key_Left), &CaptureFrameWindow::makeNarrower);
    tallerItem = item("MenuItem3", "Height +", QKeySequence(Qt::CTRL | Qt::Key_Down), &CaptureFrameWindow::makeTaller);
    shorterItem = item("MenuItem4", "Height -", QKeySequence(Qt::CTRL | Qt::Key_Up), &CaptureFrameWindow::makeShorter);
    hide();
}

void CaptureFrameWindow::closeForExit()
{
    // Set before close(), which calls closeEvent before it returns.
    m_closingForExit = true;
    close();
}

void CaptureFrameWindow::placeFrame(int left, int top, int width, int height)
{
    // Stored before the move, so that a show or resize event sees the new place.
    m_position = QPoint(left, top);
    move(m_position);
    sizeFrame(width, height);
}

void CaptureFrameWindow::sizeFrame(int width, int height)
{
    resize(DisplayedSide(width), DisplayedSide(height));
}

bool CaptureFrameWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Events of other objects take the usual path. For the outline, returning true ends the
    // handling there.
    if (watched != outline)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        // A click gives the frame the keyboard, for its Ctrl+arrow keys.
        activateWindow();
        outlinePressed(e->button(), e->position().toPoint(), e->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseMove:
        outlineDragged(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto* e = static_cast<QMouseEvent*>(event);
        outlineReleased(e->button(), e->globalPosition().toPoint());
        return true;
    }
    case QEvent::ContextMenu:
        return true; // the menu opens after the drop, on the release
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Only the left button starts a drag. The pointer and the frame's place are recorded together,
// because outlineDragged works from both.
void CaptureFrameWindow::outlinePressed(Qt::MouseButton button, QPoint pos, QPoint globalPos)
{
    if (button != Qt::LeftButton)
        return;
    DragStart = pos;
    m_dragStartGlobal = globalPos;
    m_dragStartWindow = m_position;
    DragActive = true;
    m_core.SetCaptureOrigin(m_position.x(), m_position.y());
}

void CaptureFrameWindow::outlineDragged(QPoint globalPos)
{
    if (!DragActive)
        return;
    // The pointer's movement since the press, from screen positions: the
    // window system may not have moved the window yet when the next motion
    // arrives, so positions inside the window would lag behind.
    m_position = m_dragStartWindow + (globalPos - m_dragStartGlobal);
    move(m_position);
    m_core.SetCaptureOrigin(m_position.x(), m_position.y());
}

// The release of any button ends the drag and drops the frame at its present place, even if it was
// not moved. The size menu follows only a right click whose drop gave no errors, so it does not
// open on top of an error message.
void CaptureFrameWindow::outlineReleased(Qt::MouseButton button, QPoint globalPos)
{
    DragActive = false;
    const CommandErrors errors = m_core.DropCaptureFrame(m_position.x(), m_position.y());
    for (const std::string& e : errors)
        m_dialogs.showError(this, QString::fromStdString(e));
    if (button == Qt::RightButton && errors.empty())
        sizeMenu->popup(globalPos);
}

void CaptureFrameWindow::frameActivated()
{
    m_core.SetCaptureOrigin(m_position.x(), m_position.y());
}

// Clamps the side to the minimum, so repeated shrinking stops there, and shows each error the core
// returns.
void CaptureFrameWindow::resizeSide(Param side, int newValue)
{
    for (const std::string& e : m_core.SetTargetSide(side, std::max(newValue, MinSidePx)))
        m_dialogs.showError(this, QString::fromStdString(e));
    // The configuration hid and showed the frame: keep the keyboard here for
    // the next step.
    if (isVisible())
        activateWindow();
}

// These four step from the size shown in the window, not from the stored target.
void CaptureFrameWindow::makeWider() { resizeSide(Param::TargetWidth, width() + ResizeStepPx); }
void CaptureFrameWindow::makeNarrower() { resizeSide(Param::TargetWidth, width() - ResizeStepPx); }
void CaptureFrameWindow::makeTaller() { resizeSide(Param::TargetHeight, height() + ResizeStepPx); }
void CaptureFrameWindow::makeShorter() { resizeSide(Param::TargetHeight, height() - ResizeStepPx); }

void CaptureFrameWindow::closeEvent(QCloseEvent* event)
{
    if (m_closingForExit) {
        event->accept();
        return;
    }
    // A close by the user is refused and only reported; whoever receives the signal decides what
    // happens. Only closeForExit lets the window really close.
    event->ignore();
    emit closeRequested();
}

void CaptureFrameWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window system may place a window by its own rules when it appears; this puts it back where
    // the core believes it is.
    if (pos() != m_position)
        move(m_position);
    updateShape();
}

void CaptureFrameWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Before updateShape, which takes the outline widget as it is now.
    outline->setGeometry(rect());
    updateShape();
}

void CaptureFrameWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // ActivationChange comes both on gaining and on losing activation; only the gain reports the
    // origin to the core again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        frameActivated();
}

void CaptureFrameWindow::updateShape()
{
    // Where translucent windows work, the opacity already lets the picture show through. Elsewhere
    // the window is cut down to its outline. A hidden window is skipped, since showEvent calls
    // this again.
    if (isVisible() && !TranslucentWindowsAvailable())
        ShowOutlineOnly(this, outline, OutlineWidthPx);
}

} // namespace okulon
