#include "X11KeySink.h"

#include "MessageIds.h"
#include "VirtualKeySyms.h"
#include "XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <vector>

namespace okulon {
namespace {

// Window messages of the receiving program's platform.
constexpr int KeyDownMessage = 256;
constexpr int KeyUpMessage = 257;

// Longest property read, in 32-bit units: far above any title or client list.
constexpr long MaxPropertyLongs = 1 << 16;
// How deep below a top-level window a reparenting window manager's frame may
// hide the client window.
constexpr int MaxFrameDepth = 8;
// A keysym on the second level of its key is reached with Shift, or with
// NumLock for the number pad.
constexpr int ShiftedLevel = 1;

struct Atoms {
    Atom clientList;
    Atom clientListStacking;
    Atom netWmName;
    Atom utf8String;
    Atom wmState;
    Atom netWmPid;
};

Atoms InternAtoms(Display* display)
{
    const char* names[] = {"_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING", "_NET_WM_NAME",
                           "UTF8_STRING", "WM_STATE", "_NET_WM_PID"};
    constexpr int count = sizeof names / sizeof names[0];
    Atom atoms[count] = {};
    XInternAtoms(display, const_cast<char**>(names), count, False, atoms);
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4], atoms[5]};
}

// A window property as read; absent when the window has none (or is gone).
struct Property {
    bool present = false;
    Atom type = None;
    int format = 0;
    std::vector<unsigned char> bytes; // format 8
    std::vector<unsigned long> items; // format 32 (as Xlib returns them, in longs)
};

Property ReadProperty(Display* display, Window window, Atom name, Atom type = AnyPropertyType)
{
    Property p;
    Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, name, 0, MaxPropertyLongs, False, type, &actualType,
                           &actualFormat, &count, &after, &data)
            != Success
        || actualType == None) {
        if (data)
            XFree(data);
        return p;
    }
    p.present = true;
    p.type = actualType;
    p.format = actualFormat;
    if (data) {
        if (actualFormat == 8)
            p.bytes.assign(data, data + count);
        else if (actualFormat == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            p.items.assign(longs, longs + count);
        }
        XFree(data);
    }
    return p;
}

std::string Latin1ToUtf8(const std::vector<unsigned char>& bytes)
{
    constexpr unsigned char FirstNonAscii = 0x80;
    std::string out;
    for (unsigned char c : bytes) {
        if (c < FirstNonAscii) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The window's title in UTF-8; absent when it has none.
std::optional<std::string> WindowTitle(Display* display, const Atoms& atoms, Window window)
{
    const Property net = ReadProperty(display, window, atoms.netWmName, atoms.utf8String);
    if (net.present && net.type == atoms.utf8String)
        return std::string(net.bytes.begin(), net.bytes.end());
    const Property name = ReadProperty(display, window, XA_WM_NAME);
    if (!name.present)
        return std::nullopt;
    if (name.type == XA_STRING)
        return Latin1ToUtf8(name.bytes);
    if (name.type != atoms.utf8String && !name.bytes.empty()) {
        // COMPOUND_TEXT and other encodings: let Xlib convert.
        XTextProperty text{const_cast<unsigned char*>(name.bytes.data()), name.type, name.format,
                           name.bytes.size()};
        char** list = nullptr;
        int count = 0;
        if (Xutf8TextPropertyToTextList(display, &text, &list, &count) == Success && count > 0) {
            std::string converted = list[0];
            XFreeStringList(list);
            return converted;
        }
        if (list)
            XFreeStringList(list);
    }
    return std::string(name.bytes.begin(), name.bytes.end());
}

bool HasWmState(Display* display, const Atoms& atoms, Window window)
{
    return ReadProperty(display, window, atoms.wmState, atoms.wmState).present;
}

bool IsOwnWindow(Display* display, const Atoms& atoms, Window window)
{
    const Property pid = ReadProperty(display, window, atoms.netWmPid, XA_CARDINAL);
    return pid.present && pid.format == 32 && !pid.items.empty()
        && pid.items.front() == static_cast<unsigned long>(getpid());
}

std::vector<Window> Children(Display* display, Window window)
{
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> out;
    if (XQueryTree(display, window, &root, &parent, &children, &count) && children)
        out.assign(children, children + count);
    if (children)
        XFree(children);
    return out;
}

// The client window inside a window manager's frame: the first descendant
// that carries WM_STATE.
Window ClientBelow(Display* display, const Atoms& atoms, Window frame, int depth)
{
    if (depth > MaxFrameDepth)
        return None;
    const std::vector<Window> children = Children(display, frame);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (HasWmState(display, atoms, *it))
            return *it;
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (Window client = ClientBelow(display, atoms, *it, depth + 1))
            return client;
    }
    return None;
}

// The top-level windows that may receive keys, topmost first. managed tells
// whether they are client windows (a window manager runs, or ran) or just
// the root's mapped children.
struct TopLevels {
    std::vector<Window> windows;
    bool managed = false;
};

TopLevels FindTopLevels(Display* display, const Atoms& atoms, Window root)
{
    TopLevels result;
    // The stacking order puts the topmost window last, as the tree does.
    for (Atom list : {atoms.clientListStacking, atoms.clientList}) {
        const Property p = ReadProperty(display, root, list, XA_WINDOW);
        if (p.present && p.format == 32) {
            result.windows.assign(p.items.rbegin(), p.items.rend());
            result.managed = true;
            return result;
        }
    }
    const std::vector<Window> children = Children(display, root);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (HasWmState(display, atoms, *it))
            result.windows.push_back(*it);
        else if (Window client = ClientBelow(display, atoms, *it, 1))
            result.windows.push_back(client);
    }
    if (!result.windows.empty()) {
        result.managed = true;
        return result;
    }
    // No window manager has ever managed a window here: the top-level
    // windows are the root's children, and only those on the screen count.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, *it, &attributes) && attributes.map_state != IsUnmapped)
            result.windows.push_back(*it);
    }
    return result;
}

} // namespace

X11KeySink::X11KeySink(Display* display, IEventLog* log)
    : m_display(display)
    , m_log(log)
    , m_trap(std::make_unique<XErrorTrap>(display))
{
}

X11KeySink::~X11KeySink()
{
    // The error of a key posted last must arrive while the trap still records
    // it: after that it would reach the default handler, which ends the program.
    if (m_display)
        m_trap->SyncAndTake();
}

void X11KeySink::Log(const std::string& text)
{
    if (m_log)
        m_log->WriteLog(text, LogCode::Event);
}

bool X11KeySink::FindReceiver(const std::string& caption)
{
    m_receiver = None;
    m_receiverRoot = None;
    m_receiverGone = false;
    m_caption = caption;
    m_resolved.fill({});
    m_numLockMask.reset();
    if (!m_display)
        return false;

    // A changed keymap is announced to every client; Xlib's copy of it is
    // renewed only when told.
    XEvent event;
    while (XCheckTypedEvent(m_display, MappingNotify, &event))
        XRefreshKeyboardMapping(&event.xmapping);

    const Atoms atoms = InternAtoms(m_display);
    for (int screen = 0; screen < ScreenCount(m_display) && m_receiver == None; ++screen) {
        const Window root = RootWindow(m_display, screen);
        const TopLevels top = FindTopLevels(m_display, atoms, root);
        for (Window window : top.windows) {
            // Keys must never reach this program's own windows.
            if (IsOwnWindow(m_display, atoms, window))
                continue;
            const std::optional<std::string> title = WindowTitle(m_display, atoms, window);
            bool match = false;
            if (caption.empty()) {
                // The empty caption stands for a window without a title. Only
                // client windows qualify: without a window manager every
                // untitled helper window (input method, tooltip, toolkit
                // leader) would, and none of them is a receiving program.
                // A window that has just closed has no title either.
                XWindowAttributes attributes{};
                match = top.managed && (!title || title->empty())
                    && XGetWindowAttributes(m_display, window, &attributes);
            } else {
                match = title && *title == caption;
            }
            if (match) {
                m_receiver = window;
                m_receiverRoot = root;
                break;
            }
        }
    }
    // Windows that closed during the lookup leave errors that mean nothing now.
    m_trap->SyncAndTake();

    const bool found = m_receiver != None;
    if (const auto told = m_missNote.After(found, caption))
        Log(*told);
    return found;
}

unsigned int X11KeySink::NumLockMask()
{
    if (m_numLockMask)
        return *m_numLockMask;
    constexpr int ModifierCount = 8;
    unsigned int mask = Mod2Mask; // where NumLock sits on every usual keymap
    const KeyCode numLock = XKeysymToKeycode(m_display, XK_Num_Lock);
    if (XModifierKeymap* map = XGetModifierMapping(m_display)) {
        for (int mod = 0; mod < ModifierCount && numLock; ++mod) {
            for (int k = 0; k < map->max_keypermod; ++k) {
                if (map->modifiermap[mod * map->max_keypermod + k] == numLock)
                    mask = 1u << mod;
            }
        }
        XFreeModifiermap(map);
    }
    m_numLockMask = mask;
    return mask;
}

std::optional<X11KeySink::KeyToSend> X11KeySink::Resolve(std::int32_t keyCode)
{
    const bool cacheable = keyCode >= 0 && keyCode < CachedCodes;
    if (cacheable && m_resolved[keyCode])
        return m_resolved[keyCode];

    const unsigned long keysym = KeysymForVirtualKey(keyCode);
    if (keysym == NoSymbol) {
        if (m_loggedCodes.insert(keyCode).second)
            Log("Key code " + std::to_string(keyCode) + " has no X key: it is not delivered.");
        return std::nullopt;
    }
    const KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    if (keycode == 0) {
        if (m_loggedCodes.insert(keyCode).second) {
            const char* name = XKeysymToString(keysym);
            Log("Key code " + std::to_string(keyCode) + " (" + (name ? name : "?")
                + ") has no key in the X server's keymap: it is not delivered.");
        }
        return std::nullopt;
    }
    KeyToSend key;
    key.keycode = keycode;
    int perKeycode = 0;
    if (KeySym* syms = XGetKeyboardMapping(m_display, keycode, 1, &perKeycode)) {
        if (perKeycode > ShiftedLevel && syms[0] != keysym && syms[ShiftedLevel] == keysym)
            key.state = IsKeypadKey(keysym) ? NumLockMask() : ShiftMask;
        XFree(syms);
    }
    if (cacheable)
        m_resolved[keyCode] = key;
    return key;
}

void X11KeySink::ReceiverFailed(int errorCode)
{
    if (m_receiverGone)
        return;
    m_receiverGone = true;
    Log(ReceiverGoneText(m_caption, m_trap->Describe(errorCode)));
}

void X11KeySink::SendKey(int message, std::int32_t keyCode, bool synchronous)
{
    if (message != KeyDownMessage && message != KeyUpMessage)
        return;
    if (m_receiver == None || m_receiverGone)
        return;
    const std::optional<KeyToSend> key = Resolve(keyCode);
    if (!key)
        return;

    const bool press = message == KeyDownMessage;
    XEvent event{};
    XKeyEvent& k = event.xkey;
    k.type = press ? KeyPress : KeyRelease;
    k.display = m_display;
    k.window = m_receiver;
    k.root = m_receiverRoot;
    k.subwindow = None;
    k.time = CurrentTime;
    k.state = key->state;
    k.keycode = key->keycode;
    k.same_screen = True;
    XSendEvent(m_display, m_receiver, False, press ? KeyPressMask : KeyReleaseMask, &event);

    int error = 0;
    if (synchronous) {
        error = m_trap->SyncAndTake();
    } else {
        XFlush(m_display);
        // Takes in whatever the server has answered so far without waiting:
        // the error of a posted key shows up with one of the next keys.
        XEventsQueued(m_display, QueuedAfterReading);
        error = m_trap->Take();
    }
    if (error != 0)
        ReceiverFailed(error);
}

} // namespace okulon
