// Qt first: Xlib defines macros (None, Bool, Status) that clash with names in its headers.
#include <QCoreApplication>
#include <QSocketNotifier>

#include "X11HotKeys.h"

#include "HotKeys.h"
#include "MessageIds.h"
#include "VirtualKeySyms.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>

namespace okulon {

namespace {

// The modifier that Num Lock sets on this server (Mod2 on every usual keymap;
// 0 when the keyboard has no Num Lock).
unsigned int NumLockMask(Display* display)
{
    constexpr int ModifierCount = 8;
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    unsigned int mask = 0;
    if (XModifierKeymap* map = XGetModifierMapping(display)) {
        for (int mod = 0; mod < ModifierCount && numLock; ++mod) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (map->modifiermap[mod * map->max_keypermod + k] == numLock)
                    mask = 1u << mod;
            }
        }
        XFreeModifiermap(map);
    }
    return mask;
}

// The key alone, and with Caps Lock or Num Lock on: a grab matches the
// modifier state exactly.
std::vector<unsigned int> LockStates(Display* display)
{
    std::vector<unsigned int> states = {0, LockMask};
    if (const unsigned int numLock = NumLockMask(display); numLock && numLock != LockMask)
        states.insert(states.end(), {numLock, numLock | LockMask});
    return states;
}

} // namespace

X11HotKeys::X11HotKeys(const char* displayName, IEventLog* log)
    : m_displayName(displayName ? displayName : "")
    , m_log(log)
{
}

X11HotKeys::~X11HotKeys()
{
    Release();
    m_notifier.reset();
    m_trap.reset();
}

bool X11HotKeys::Open()
{
    if (m_connection && *m_connection)
        return true;
    m_connection = std::make_unique<XConnection>(m_displayName.c_str());
    Display* display = m_connection->Get();
    if (!display)
        return false;
    m_trap = std::make_unique<XErrorTrap>(display);
    // A key held down then repeats as presses alone, without a release
    // before each; ReadEvents also knows the other kind.
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    m_repeatsDetectable = supported;
    m_notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] { ReadEvents(); });
    return true;
}

std::string X11HotKeys::Claim(int vk, std::function<void()> onPress)
{
    Release();
    if (!QCoreApplication::instance())
        return "the hot key needs the program's event loop, which has not started";
    if (!Open())
        return "no X server could be reached";
    Display* display = m_connection->Get();
    const unsigned long keysym = KeysymForVirtualKey(vk);
    const KeyCode keycode = keysym ? XKeysymToKeycode(display, keysym) : 0;
    if (!keycode)
        return NoSuchKeyText(vk, "on this X server's keyboard");
    m_keysym = keysym;
    if (std::string why = Grab(keycode); !why.empty())
        return why;
    m_presses.Claim(std::move(onPress));
    // Events read while waiting for the server lie in Xlib's queue, where
    // the notifier does not see them.
    ReadEvents();
    return "";
}

void X11HotKeys::Release()
{
    m_presses.Release();
    Ungrab();
}

std::string X11HotKeys::Grab(unsigned int keycode)
{
    Display* display = m_connection->Get();
    const Window root = DefaultRootWindow(display);
    m_trap->SyncAndTake(); // nothing earlier counts against the grab
    const std::vector<unsigned int> states = LockStates(display);
    for (unsigned int state : states)
        XGrabKey(display, int(keycode), state, root, False, GrabModeAsync, GrabModeAsync);
    const int error = m_trap->SyncAndTake();
    if (error == 0) {
        m_keycode = keycode;
        m_grabbed = states;
        m_held = false;
        return "";
    }
    // Another client may hold only some of the states: ours go again.
    for (unsigned int state : states)
        XUngrabKey(display, int(keycode), state, root);
    m_trap->SyncAndTake();
    if (error == BadAccess)
        return HotKeyTakenText(KeyName());
    return "the X server refused " + KeyName() + " as a hot key (" + m_trap->Describe(error) + ")";
}

void X11HotKeys::Ungrab()
{
    m_held = false;
    if (!m_keycode)
        return;
    Display* display = m_connection->Get();
    for (unsigned int state : m_grabbed)
        XUngrabKey(display, int(m_keycode), state, DefaultRootWindow(display));
    XFlush(display);
    m_keycode = 0;
    m_grabbed.clear();
}

std::string X11HotKeys::KeyName() const
{
    const char* name = XKeysymToString(m_keysym);
    return name ? name : "the key";
}

void X11HotKeys::ReadEvents()
{
    Display* display = m_connection ? m_connection->Get() : nullptr;
    if (!display)
        return;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case KeyPress:
            if (m_keycode && event.xkey.keycode == m_keycode && !m_held) {
                m_held = true;
                m_presses.Post();
            }
            break;
        case KeyRelease:
            if (m_keycode && event.xkey.keycode == m_keycode) {
                // Where repeats are not told apart, each comes as a release
                // and a press of the same moment.
                if (!m_repeatsDetectable && XEventsQueued(display, QueuedAfterReading) > 0) {
                    XEvent next;
                    XPeekEvent(display, &next);
                    if (next.type == KeyPress && next.xkey.keycode == event.xkey.keycode
                        && next.xkey.time == event.xkey.time)
                        break;
                }
                m_held = false;
            }
            break;
        case MappingNotify:
            XRefreshKeyboardMapping(&event.xmapping);
            if (event.xmapping.request != MappingPointer)
                KeymapChanged();
            break;
        default:
            break;
        }
    }
}

// The keysym may now lie on another key, and Num Lock on another modifier.
void X11HotKeys::KeymapChanged()
{
    if (!m_keycode)
        return;
    Display* display = m_connection->Get();
    const KeyCode keycode = XKeysymToKeycode(display, m_keysym);
    if (keycode == m_keycode && LockStates(display) == m_grabbed)
        return;
    Ungrab();
    const std::string why = keycode ? Grab(keycode) : "the keyboard no longer has " + KeyName();
    if (why.empty())
        return;
    m_presses.Release();
    if (m_log)
        m_log->WriteLog("The hot key " + KeyName() + " no longer works after a change of the keyboard: " + why + ".",
                        LogCode::Event);
}

std::unique_ptr<IHotKeys> OpenHotKeys(IEventLog* log)
{
    return std::make_unique<X11HotKeys>(nullptr, log);
}

} // namespace okulon
