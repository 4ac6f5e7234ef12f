#include "FrameShape.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <xcb/xcb.h>

#include <string>

namespace okulon {

namespace {

Display* X11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The server gives a shaped window only the mouse events that fall inside
// its visible shape, so the outline alone would take the mouse on its three
// pixels only. An invisible input-only window lies over the frame instead,
// takes the presses anywhere inside, and hands them to the frame.
class MouseCatcher : public QObject, public QAbstractNativeEventFilter {
public:
    // How often the catcher is raised again, in case the window manager
    // stacked another window over it.
    static constexpr int RaiseIntervalMs = 500;

    MouseCatcher(QWidget* window, QWidget* target, Display* display)
        : QObject(window), m_window(window), m_target(target), m_display(display)
    {
        setObjectName(QStringLiteral("okulon-mouse-catcher"));
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.event_mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
        m_catcher = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, InputOnly,
                                  CopyFromParent, CWOverrideRedirect | CWEventMask, &a);
        window->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_raise.setInterval(RaiseIntervalMs);
        connect(&m_raise, &QTimer::timeout, this, [this] {
            if (m_mapped)
                XRaiseWindow(m_display, m_catcher);
        });
        follow();
    }

    ~MouseCatcher() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        XDestroyWindow(m_display, m_catcher);
        XFlush(m_display);
    }

    void follow()
    {
        if (!m_window)
            return;
        if (m_window->isVisible()) {
            const QRect g = m_window->frameGeometry();
            XMoveResizeWindow(m_display, m_catcher, g.x(), g.y(), static_cast<unsigned>(std::max(1, g.width())),
                              static_cast<unsigned>(std::max(1, g.height())));
            XMapRaised(m_display, m_catcher);
            m_mapped = true;
            m_raise.start();
        } else {
            XUnmapWindow(m_display, m_catcher);
            m_mapped = false;
            m_raise.stop();
        }
        XFlush(m_display);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Show:
            case QEvent::Hide:
                follow();
                break;
            default:
                break;
            }
        }
        return false;
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t" || !m_target || !m_window)
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        switch (e->response_type & ~0x80) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            const auto* b = reinterpret_cast<const xcb_button_press_event_t*>(e);
            if (b->event != m_catcher)
                return false;
            const Qt::MouseButton button = ButtonOf(b->detail);
            if (button == Qt::NoButton)
                return true; // the wheel
            const bool press = (e->response_type & ~0x80) == XCB_BUTTON_PRESS;
            // The press lands on the catcher, not on the frame: give the frame
            // the keyboard, as a click on it would.
            if (press)
                activateFrame(b->time);
            m_buttons = press ? (m_buttons | button) : (m_buttons & ~button);
            deliver(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, button,
                    QPoint(b->root_x, b->root_y));
            // The release drops the frame, which hides it for the screen copy
            // and so loses the keyboard: ask for it again.
            if (!press && m_window && m_window->isVisible())
                activateFrame(b->time);
            return true;
        }
        case XCB_MOTION_NOTIFY: {
            const auto* m = reinterpret_cast<const xcb_motion_notify_event_t*>(e);
            if (m->event != m_catcher)
                return false;
            if (m_buttons != Qt::NoButton)
                deliver(QEvent::MouseMove, Qt::NoButton, QPoint(m->root_x, m->root_y));
            return true;
        }
        default:
            return false;
        }
    }

private:
    // Asks the window manager to activate the frame, as a pager would: the
    // request of a user's click, which no focus-stealing rule turns down.
    void activateFrame(xcb_timestamp_t time)
    {
        static constexpr long SourcePager = 2;
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = static_cast<Window>(m_window->winId());
        e.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = SourcePager;
        e.xclient.data.l[1] = static_cast<long>(time);
        XSendEvent(m_display, DefaultRootWindow(m_display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }

    static Qt::MouseButton ButtonOf(int detail)
    {
        switch (detail) {
        case 1:
            return Qt::LeftButton;
        case 2:
            return Qt::MiddleButton;
        case 3:
            return Qt::RightButton;
        default:
            return Qt::NoButton;
        }
    }

    void deliver(QEvent::Type type, Qt::MouseButton button, QPoint global)
    {
        const QPoint local = m_target->mapFromGlobal(global);
        QMouseEvent event(type, local, global, button, m_buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(m_target, &event);
    }

    QPointer<QWidget> m_window;
    QPointer<QWidget> m_target;
    Display* m_display;
    Window m_catcher = 0;
    bool m_mapped = false;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    QTimer m_raise;
};

bool ShapeExtension(Display* d)
{
    int event = 0;
    int error = 0;
    return XShapeQueryExtension(d, &event, &error);
}

} // namespace

bool TranslucentWindowsAvailable()
{
    Display* d = X11Display();
    if (!d)
        return true; // not on X11: the platform blends windows itself
    // A compositing manager owns the selection _NET_WM_CM_S<screen>.
    const std::string name = "_NET_WM_CM_S" + std::to_string(DefaultScreen(d));
    const Atom selection = XInternAtom(d, name.c_str(), False);
    return XGetSelectionOwner(d, selection) != None;
}

void ShowOutlineOnly(QWidget* window, QWidget* mouseTarget, int borderPx)
{
    Display* d = X11Display();
    if (!d || !ShapeExtension(d))
        return;
    const Window w = static_cast<Window>(window->winId());
    const int width = window->width();
    const int height = window->height();
    const int b = borderPx;
    // Top, bottom, left and right edges of the outline.
    XRectangle edges[4] = {
        {0, 0, static_cast<unsigned short>(width), static_cast<unsigned short>(b)},
        {0, static_cast<short>(height - b), static_cast<unsigned short>(width), static_cast<unsigned short>(b)},
        {0, 0, static_cast<unsigned short>(b), static_cast<unsigned short>(height)},
        {static_cast<short>(width - b), 0, static_cast<unsigned short>(b), static_cast<unsigned short>(height)},
    };
    XShapeCombineRectangles(d, w, ShapeBounding, 0, 0, edges, 4, ShapeSet, Unsorted);
    auto* catcher = window->findChild<MouseCatcher*>(QStringLiteral("okulon-mouse-catcher"),
                                                     Qt::FindDirectChildrenOnly);
    if (!catcher)
        catcher = new MouseCatcher(window, mouseTarget, d);
    catcher->follow();
    XFlush(d);
}

} // namespace okulon
