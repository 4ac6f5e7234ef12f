#include "XConnection.h"

#include <X11/Xlib.h>

#include <map>

namespace okulon {

namespace {

// The first error code seen on each trapped connection (0: none yet), and
// how many traps each one has. Everything runs on one thread.
struct TrappedDisplay {
    int traps = 0;
    int firstError = 0;
};

std::map<Display*, TrappedDisplay>& Trapped()
{
    static std::map<Display*, TrappedDisplay> trapped;
    return trapped;
}

XErrorHandler g_previousHandler = nullptr;
bool g_installed = false;

int RecordError(Display* display, XErrorEvent* event)
{
    auto it = Trapped().find(display);
    if (it == Trapped().end() || it->second.traps == 0)
        return g_previousHandler ? g_previousHandler(display, event) : 0;
    if (it->second.firstError == 0)
        it->second.firstError = event->error_code;
    return 0;
}

} // namespace

XConnection::XConnection(const char* displayName)
    : m_display(XOpenDisplay(displayName && *displayName ? displayName : nullptr))
{
}

XConnection::~XConnection()
{
    if (!m_display)
        return;
    // A key release still queued here would leave the receiver's key held.
    {
        XErrorTrap trap(m_display);
        XSync(m_display, False);
    }
    Trapped().erase(m_display);
    XCloseDisplay(m_display);
}

XErrorTrap::XErrorTrap(Display* display)
    : m_display(display)
{
    if (!g_installed) {
        g_previousHandler = XSetErrorHandler(RecordError);
        g_installed = true;
    }
    ++Trapped()[m_display].traps;
}

XErrorTrap::~XErrorTrap()
{
    // The entry stays (a trap per frame must not allocate); it goes when
    // the connection closes.
    auto it = Trapped().find(m_display);
    if (it != Trapped().end() && --it->second.traps == 0)
        it->second.firstError = 0;
}

int XErrorTrap::SyncAndTake()
{
    XSync(m_display, False);
    return Take();
}

int XErrorTrap::Take()
{
    TrappedDisplay& t = Trapped()[m_display];
    const int code = t.firstError;
    t.firstError = 0;
    return code;
}

std::string XErrorTrap::Describe(int code) const
{
    char text[256] = {};
    XGetErrorText(m_display, code, text, sizeof text);
    return text;
}

} // namespace okulon
