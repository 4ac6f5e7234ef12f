// Keys typed into an X server's input through the XTEST extension, as if on
// the keyboard: they reach whatever window has the focus.
//
// The Windows key code is turned into the key code that carries the matching
// keysym in the server's keymap, as for the key events sent to a window. A
// key held down is typed once: the server's auto-repeat is turned off for
// that key while we hold it, and restored when it goes up.
#pragma once

#include "Ports.h"

#include <memory>
#include <set>
#include <string>

namespace okulon {

class XConnection;
class XErrorTrap;

class X11KeyInjector : public IKeyInjector {
public:
    // displayName null or empty: the DISPLAY of the environment. log may be null.
    explicit X11KeyInjector(const char* displayName = nullptr, IEventLog* log = nullptr);
    // Releases a key still held down and restores its auto-repeat.
    ~X11KeyInjector() override;
    X11KeyInjector(const X11KeyInjector&) = delete;
    X11KeyInjector& operator=(const X11KeyInjector&) = delete;

    // Returns once the server has typed the key.
    void InjectKey(std::int32_t vk, bool down) override;

private:
    // Opens the connection on first use; false (told once) when there is no
    // server or it lacks XTEST.
    bool Open();
    void Log(const std::string& text);

    std::string m_displayName;
    IEventLog* m_log;
    std::unique_ptr<XConnection> m_connection;
    // Errors of the connection are recorded, never fatal.
    std::unique_ptr<XErrorTrap> m_trap;
    bool m_failed = false;
    // Key codes held down, and those of them whose auto-repeat we turned off.
    std::set<unsigned int> m_held;
    std::set<unsigned int> m_repeatOff;
    // Key codes already told to have no key on this server.
    std::set<std::int32_t> m_loggedCodes;
};

} // namespace okulon
