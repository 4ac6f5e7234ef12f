/*
 * Types keys through a connection that the first InjectKey opens and later calls reuse. Each key
 * goes from virtual key to keysym to the server's key code, and is then sent as a fake press or
 * release. Two sets of key codes carry state from press to release: the keys held down, and those
 * whose auto-repeat has to be put back. The destructor works off whatever is left in both.
 */
#include "X11KeyInjector.h"

#include "KeyInjection.h"
#include "VirtualKeySyms.h"
#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace okulon {

namespace {

constexpr int BitsPerByte = 8;

bool AutoRepeats(Display* display, unsigned int keycode)
{
    XKeyboardState state{};
    XGetKeyboardControl(display, &state);
    // One bit per key code: key code 38 is bit 6 of byte 4. The global switch counts too, since
    // with it off no key repeats.
    return state.global_auto_repeat == AutoRepeatModeOn
        && (state.auto_repeats[keycode / BitsPerByte] & (1u << (keycode % BitsPerByte))) != 0;
}

void SetAutoRepeat(Display* display, unsigned int keycode, bool on)
{
    XKeyboardControl control{};
    control.key = static_cast<int>(keycode);
    control.auto_repeat_mode = on ? AutoRepeatModeOn : AutoRepeatModeOff;
    // KBKey limits the change to this one key; without it the mode would be set for the whole
    // keyboard.
    XChangeKeyboardControl(display, KBKey | KBAutoRepeatMode, &control);
}

} // namespace

X11KeyInjector::X11KeyInjector(const char* displayName, IEventLog* log)
    : m_displayName(displayName ? displayName : "")
    , m_log(log)
{
}

X11KeyInjector::~X11KeyInjector()
{
    if (!m_connection)
        return;
    Display* display = m_connection->Get();
    for (unsigned int keycode : m_held)
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    for (unsigned int keycode : m_repeatOff)
        SetAutoRepeat(display, keycode, true);
    // Waits until the server has handled these requests, so that their errors arrive while the
    // trap is still there.
    XSync(display, False);
    m_trap.reset();
}

void X11KeyInjector::Log(const std::string& text)
{
    if (m_log)
        m_log->WriteLog(text, LogCode::Event);
}

bool X11KeyInjector::Open()
{
    if (m_connection)
        return true;
    if (m_failed)
        return false;
    auto connection = std::make_unique<XConnection>(m_displayName.empty() ? nullptr : m_displayName.c_str());
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!*connection) {
        Log("No X server could be reached: keys cannot be typed into the system's input.");
    } else if (!XTestQueryExtension(connection->Get(), &eventBase, &errorBase, &major, &minor)) {
        Log("The X server lacks the XTEST extension: keys cannot be typed into the system's input.");
    } else {
        // Our own typing must not wait while another client grabs the server.
        XTestGrabControl(connection->Get(), True);
        m_trap = std::make_unique<XErrorTrap>(connection->Get());
        // Stored last: a set m_connection tells the other methods that the trap exists too.
        m_connection = std::move(connection);
        return true;
    }
    // A failure is final for this object: later keys are dropped without another attempt.
    m_failed = true;
    return false;
}

void X11KeyInjector::InjectKey(std::int32_t vk, bool down)
{
    if (!Open())
        return;
    Display* display = m_connection->Get();
    const unsigned long keysym = KeysymForVirtualKey(vk);
    const KeyCode keycode = keysym ? XKeysymToKeycode(display, keysym) : 0;
    if (keycode == 0) {
        if (m_loggedCodes.insert(vk).second)
            Log("Key code " + std::to_string(vk) + " has no key in the X server's keymap: it is not typed.");
        return;
    }
    if (down) {
        // A key that did not repeat beforehand stays out of m_repeatOff, so its release leaves
        // that setting alone.
        if (!m_held.count(keycode) && AutoRepeats(display, keycode)) {
            SetAutoRepeat(display, keycode, false);
            m_repeatOff.insert(keycode);
        }
        m_held.insert(keycode);
        XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    } else {
        // The release goes first: with auto-repeat back on, a key still down could start
        // repeating.
        XTestFakeKeyEvent(display, keycode, False, CurrentTime);
        m_held.erase(keycode);
        if (m_repeatOff.erase(keycode))
            SetAutoRepeat(display, keycode, true);
    }
    // Returns once the server has the key, so that the time of the next one
    // is measured from when it was typed (the least time a key is down).
    m_trap->SyncAndTake();
}

std::unique_ptr<IKeyInjector> OpenKeyInjector(IEventLog* log)
{
    return std::make_unique<X11KeyInjector>(nullptr, log);
}

} // namespace okulon
