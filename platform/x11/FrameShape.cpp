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

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace okulon {

namespace {

Display* X11Display()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply>;

// The windows below may go away or be re-framed by the window manager at any
// moment; a request that fails for that reason is harmless, so its error is
// taken here instead of being reported.
void IgnoreFailure(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    std::free(xcb_request_check(c, cookie));
}

// Where a top-level window really is on the screen, as the X server says:
// the toolkit's own idea can lag behind or, after a window manager framed the
// window again, hold the position inside that frame.
struct ScreenPlacement {
    bool mapped = false;   // mapped itself, though perhaps inside an unmapped window
    bool viewable = false; // mapped with all its ancestors: on the screen
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The child of the root that holds window: the window manager's frame
// around it, or the window itself when nothing frames it. None when the
// window is gone.
xcb_window_t TopLevelOf(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
{
    // A frame inside a frame is the deepest any window manager goes; the
    // limit only guards against a tree that changes while it is walked.
    for (int depth = 0; depth < 8; ++depth) {
        ReplyPtr<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return XCB_WINDOW_NONE;
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
    return XCB_WINDOW_NONE;
}

ScreenPlacement PlacementOf(xcb_connection_t* c, xcb_window_t window, xcb_window_t root)
{
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto originCookie = xcb_translate_coordinates(c, window, root, 0, 0);
    ReplyPtr<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    ReplyPtr<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    ReplyPtr<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, originCookie, nullptr));
    ScreenPlacement p;
    if (!attributes || !geometry || !origin)
        return p;
    p.mapped = attributes->map_state != XCB_MAP_STATE_UNMAPPED;
    p.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    p.x = origin->dst_x;
    p.y = origin->dst_y;
    p.width = geometry->width;
    p.height = geometry->height;
    return p;
}

xcb_window_t CreateInputOnlyWindow(xcb_connection_t* c, xcb_window_t root, uint32_t eventMask)
{
    const xcb_window_t w = xcb_generate_id(c);
    // In the order of their mask bits: override-redirect, event mask.
    const uint32_t values[] = {1, eventMask};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    return w;
}

// Whether a window manager keeps the window iconified (WM_STATE is
// IconicState): such a window is unmapped on purpose.
bool Iconified(xcb_connection_t* c, xcb_window_t window, xcb_atom_t wmState)
{
    static constexpr uint32_t WmStateIconic = 3;
    if (wmState == XCB_ATOM_NONE)
        return false;
    ReplyPtr<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, wmState, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) == WmStateIconic;
}

// The X side of a frame that shows only its outline.
//
// The server gives a shaped window only the mouse events that fall inside
// its visible shape, so the outline alone would take the mouse on its three
// pixels only. An invisible input-only window, the catcher, lies over the
// frame instead, takes the presses anywhere inside, and hands them to the
// frame. The catcher follows the frame from what the X server reports: the
// toolkit's own idea of the frame's position can lag behind, and after a
// window manager framed the window anew it holds the position inside that
// frame. The catcher is stacked right above the window manager's frame
// around the frame, so that windows raised later stay below it too.
class OutlineFrame : public QObject, public QAbstractNativeEventFilter {
public:
    // How often the catcher is put in place again even when no event said
    // so, in case a window manager restacked windows without telling.
    static constexpr int RefollowIntervalMs = 500;
    // How long the frame may stay off the screen after the toolkit showed it
    // before the show counts as lost, and how often it is repeated then.
    static constexpr int LostShowWaitMs = 300;
    static constexpr int LostShowRepeats = 3;
    // How long the keyboard is held for the frame across a drop at most,
    // should the frame not come back.
    static constexpr int KeyboardHoldLimitMs = 2000;

    OutlineFrame(QWidget* window, QWidget* target, xcb_connection_t* connection)
        : QObject(window), m_window(window), m_target(target), m_c(connection)
    {
        setObjectName(QStringLiteral("okulon-outline-frame"));
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        if (const xcb_window_t frame = frameWindow()) {
            // The root of the frame's own screen, should there be several.
            ReplyPtr<xcb_get_geometry_reply_t> g(xcb_get_geometry_reply(m_c, xcb_get_geometry(m_c, frame), nullptr));
            if (g)
                m_root = g->root;
        }
        m_wmState = atom("WM_STATE");
        m_activeWindow = atom("_NET_ACTIVE_WINDOW");
        m_catcher = CreateInputOnlyWindow(
            m_c, m_root, XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION);
        m_keeper = CreateInputOnlyWindow(m_c, m_root, XCB_EVENT_MASK_NO_EVENT);
        window->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_followSoon.setSingleShot(true);
        m_followSoon.setInterval(0);
        connect(&m_followSoon, &QTimer::timeout, this, &OutlineFrame::follow);
        m_refollow.setInterval(RefollowIntervalMs);
        connect(&m_refollow, &QTimer::timeout, this, &OutlineFrame::follow);
        m_lostShow.setSingleShot(true);
        m_lostShow.setInterval(LostShowWaitMs);
        connect(&m_lostShow, &QTimer::timeout, this, &OutlineFrame::repeatLostShow);
        m_holdLimit.setSingleShot(true);
        m_holdLimit.setInterval(KeyboardHoldLimitMs);
        connect(&m_holdLimit, &QTimer::timeout, this, &OutlineFrame::releaseKeyboard);
    }

    ~OutlineFrame() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        xcb_destroy_window(m_c, m_catcher);
        xcb_destroy_window(m_c, m_keeper);
        xcb_flush(m_c);
    }

    // Puts the catcher over the frame where the X server has it now, or
    // takes it away while the frame is not on the screen.
    void follow()
    {
        m_followSoon.stop();
        const xcb_window_t frame = frameWindow();
        if (!frame || !m_window->isVisible()) {
            hideCatcher();
            return;
        }
        // Watched before the frame is looked at, so that no change after the
        // look goes unheard.
        watchTopLevel(TopLevelOf(m_c, frame, m_root));
        const ScreenPlacement p = PlacementOf(m_c, frame, m_root);
        if (!p.viewable || m_topLevel == XCB_WINDOW_NONE) {
            hideCatcher();
            if (!p.mapped && !m_lostShow.isActive())
                m_lostShow.start();
            return;
        }
        m_lostShow.stop();
        const uint32_t values[] = {static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y),
                                   static_cast<uint32_t>(std::max(1, p.width)),
                                   static_cast<uint32_t>(std::max(1, p.height)), m_topLevel, XCB_STACK_MODE_ABOVE};
        IgnoreFailure(m_c, xcb_configure_window_checked(m_c, m_catcher,
                                                        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y |
                                                            XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT |
                                                            XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE,
                                                        values));
        xcb_map_window(m_c, m_catcher);
        if (!m_refollow.isActive())
            m_refollow.start();
        if (m_keyboardHeld)
            returnKeyboard(frame);
        xcb_flush(m_c);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_window) {
            switch (event->type()) {
            case QEvent::Show:
                m_lostShowRepeats = 0;
                m_followSoon.start();
                break;
            case QEvent::Move:
            case QEvent::Resize:
            case QEvent::Hide:
                m_followSoon.start();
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
        case XCB_BUTTON_RELEASE:
            return button(*reinterpret_cast<const xcb_button_press_event_t*>(e));
        case XCB_MOTION_NOTIFY: {
            const auto* m = reinterpret_cast<const xcb_motion_notify_event_t*>(e);
            if (m->event != m_catcher)
                return false;
            if (m_buttons != Qt::NoButton)
                deliver(QEvent::MouseMove, Qt::NoButton, QPoint(m->root_x, m->root_y));
            return true;
        }
        // The frame, or the window manager's frame around it, was mapped,
        // unmapped, moved, resized, restacked or framed anew. The toolkit
        // handles these too; here they only make the catcher follow.
        case XCB_CONFIGURE_NOTIFY:
            noteChangeOf(reinterpret_cast<const xcb_configure_notify_event_t*>(e)->event);
            return false;
        case XCB_MAP_NOTIFY:
            noteChangeOf(reinterpret_cast<const xcb_map_notify_event_t*>(e)->event);
            return false;
        case XCB_UNMAP_NOTIFY:
            noteChangeOf(reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->event);
            return false;
        case XCB_REPARENT_NOTIFY:
            noteChangeOf(reinterpret_cast<const xcb_reparent_notify_event_t*>(e)->event);
            return false;
        case XCB_DESTROY_NOTIFY:
            noteChangeOf(reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->event);
            return false;
        case XCB_EXPOSE:
            noteChangeOf(reinterpret_cast<const xcb_expose_event_t*>(e)->window);
            return false;
        default:
            return false;
        }
    }

private:
    xcb_window_t frameWindow() const
    {
        if (!m_window || !m_window->internalWinId())
            return XCB_WINDOW_NONE;
        return static_cast<xcb_window_t>(m_window->internalWinId());
    }

    void noteChangeOf(xcb_window_t window)
    {
        if (window != XCB_WINDOW_NONE && (window == frameWindow() || window == m_topLevel))
            m_followSoon.start();
    }

    // Hears the changes of the window manager's frame around the frame: it
    // is what moves, and what is raised and lowered among the other windows.
    void watchTopLevel(xcb_window_t top)
    {
        if (top == m_topLevel)
            return;
        const xcb_window_t frame = frameWindow();
        if (m_topLevel != XCB_WINDOW_NONE && m_topLevel != frame) {
            const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
            IgnoreFailure(m_c, xcb_change_window_attributes_checked(m_c, m_topLevel, XCB_CW_EVENT_MASK, &none));
        }
        m_topLevel = top;
        // The frame's own events come to the toolkit already; its event mask
        // is the toolkit's and stays as it is.
        if (m_topLevel != XCB_WINDOW_NONE && m_topLevel != frame) {
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            IgnoreFailure(m_c, xcb_change_window_attributes_checked(m_c, m_topLevel, XCB_CW_EVENT_MASK, &mask));
        }
    }

    void hideCatcher()
    {
        xcb_unmap_window(m_c, m_catcher);
        m_refollow.stop();
        xcb_flush(m_c);
    }

    // The toolkit hides and shows the frame again within moments (the
    // configuration at start-up, a drop, a new size). A window manager that was still taking the hidden frame away
    // can lose the new show: the frame stays off the screen, unframed, while
    // the program holds it for shown. It is shown once more then.
    void repeatLostShow()
    {
        const xcb_window_t frame = frameWindow();
        if (!frame || !m_window->isVisible() || m_lostShowRepeats >= LostShowRepeats)
            return;
        const ScreenPlacement p = PlacementOf(m_c, frame, m_root);
        if (p.mapped || TopLevelOf(m_c, frame, m_root) != frame || Iconified(m_c, frame, m_wmState))
            return;
        ++m_lostShowRepeats;
        xcb_map_window(m_c, frame);
        xcb_flush(m_c);
        m_lostShow.start();
    }

    bool button(const xcb_button_press_event_t& b)
    {
        if (b.event != m_catcher)
            return false;
        const Qt::MouseButton button = ButtonOf(b.detail);
        if (button == Qt::NoButton)
            return true; // the wheel
        const bool press = (b.response_type & ~0x80) == XCB_BUTTON_PRESS;
        // The press lands on the catcher, not on the frame: give the frame
        // the keyboard, as a click on it would.
        if (press)
            activateFrame(b.time);
        // The release drops the frame, which hides it for the screen copy:
        // the window manager would give the keyboard to another window then,
        // and asking for it back afterwards could take it from a window the
        // user chose meanwhile. It waits on a window of ours instead.
        if (!press && m_window->isVisible())
            holdKeyboard(b.time);
        m_buttons = press ? (m_buttons | button) : (m_buttons & ~button);
        deliver(press ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, button, QPoint(b.root_x, b.root_y));
        // Should the frame be on the screen still or again, it gets the
        // keyboard back at once.
        if (!press)
            m_followSoon.start();
        return true;
    }

    // Asks the window manager to activate the frame, as a pager would: the
    // request of a user's click, which no focus-stealing rule turns down.
    void activateFrame(xcb_timestamp_t time)
    {
        static constexpr uint32_t SourcePager = 2;
        const xcb_window_t frame = frameWindow();
        if (!frame || m_activeWindow == XCB_ATOM_NONE)
            return;
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = frame;
        e.type = m_activeWindow;
        e.data.data32[0] = SourcePager;
        e.data.data32[1] = time;
        xcb_send_event(m_c, 0, m_root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(m_c);
    }

    // Gives the keyboard to the keeper, an unseen window of ours, stamped
    // with the moment of the release; once the frame is back it gets the
    // keyboard with that same stamp. The server refuses a focus change older
    // than the last one, so the frame gets it back only if nobody, the user
    // above all, moved the keyboard since the release.
    void holdKeyboard(xcb_timestamp_t time)
    {
        xcb_map_window(m_c, m_keeper);
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_PARENT, m_keeper, time);
        xcb_flush(m_c);
        m_keyboardHeld = true;
        m_heldSince = time;
        m_holdLimit.start();
    }

    void returnKeyboard(xcb_window_t frame)
    {
        IgnoreFailure(m_c, xcb_set_input_focus_checked(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, frame, m_heldSince));
        releaseKeyboard();
    }

    // The keeper goes; should it still have the keyboard, the keyboard goes
    // to the root and the window manager picks a window for it.
    void releaseKeyboard()
    {
        m_holdLimit.stop();
        m_keyboardHeld = false;
        xcb_unmap_window(m_c, m_keeper);
        xcb_flush(m_c);
    }

    xcb_atom_t atom(const char* name)
    {
        ReplyPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        if (!reply)
            return XCB_ATOM_NONE;
        return reply->atom;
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
    xcb_connection_t* m_c;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    xcb_atom_t m_wmState = XCB_ATOM_NONE;
    xcb_atom_t m_activeWindow = XCB_ATOM_NONE;
    xcb_window_t m_catcher = XCB_WINDOW_NONE;
    // Holds the keyboard while a drop has the frame hidden.
    xcb_window_t m_keeper = XCB_WINDOW_NONE;
    // The child of the root the frame lies in: the window manager's frame,
    // or the frame itself.
    xcb_window_t m_topLevel = XCB_WINDOW_NONE;
    bool m_keyboardHeld = false;
    xcb_timestamp_t m_heldSince = XCB_CURRENT_TIME;
    int m_lostShowRepeats = 0;
    Qt::MouseButtons m_buttons = Qt::NoButton;
    QTimer m_followSoon;
    QTimer m_refollow;
    QTimer m_lostShow;
    QTimer m_holdLimit;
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
    xcb_connection_t* c = X11Connection();
    if (!d || !c || !ShapeExtension(d))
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
    XFlush(d);
    auto* outline = window->findChild<OutlineFrame*>(QStringLiteral("okulon-outline-frame"),
                                                      Qt::FindDirectChildrenOnly);
    if (!outline)
        outline = new OutlineFrame(window, mouseTarget, c);
    outline->follow();
}

} // namespace okulon
