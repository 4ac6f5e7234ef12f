// A connection to the X server of our own, apart from the toolkit's, for the
// screen copy and the key events; and a trap for the errors the server sends.
//
// Xlib ends the program on any X error unless a handler says otherwise, and
// both a screen copy of an unlucky rectangle and a key sent to a window that
// has just closed give one. The trap records the errors of the connections
// that asked for it and leaves the others to the handler that was installed
// before it (the toolkit's, if any).
#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace okulon {

class XConnection {
public:
    // displayName null or empty: the DISPLAY of the environment.
    explicit XConnection(const char* displayName = nullptr);
    ~XConnection(); // waits until the server has every request, then closes
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Null when no X server could be reached.
    Display* Get() const { return m_display; }
    explicit operator bool() const { return m_display != nullptr; }

private:
    Display* m_display = nullptr;
};

// Records the X errors of one connection while it lives. Traps nest: the
// process-wide handler is installed with the first one and stays.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits until the server has handled every request sent so far and
    // returns the code of the first error since the trap was set or last
    // asked (0: none); the record is cleared.
    int SyncAndTake();
    // Returns the first error recorded so far without waiting, and clears it.
    int Take();
    // The server's text for an error code, e.g. "BadWindow (invalid Window parameter)".
    std::string Describe(int code) const;

private:
    Display* m_display;
};

} // namespace okulon
