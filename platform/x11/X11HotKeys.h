// The global hot key on an X server: a passive grab of the key on the root
// window, through a connection of our own, whose events the Qt event loop
// watches.
//
// The key counts with Caps Lock and Num Lock on or off, and with no other
// modifier. A grab another client holds already makes the claim fail; so
// does a key code whose keysym the server's keymap lacks. When the keymap
// changes, the grab follows the keysym to its new key.
#pragma once

#include "HotKeyPresses.h"
#include "Ports.h"
#include "XConnection.h"

#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace okulon {

class X11HotKeys : public IHotKeys {
public:
    // displayName null or empty: the DISPLAY of the environment. log may be null.
    explicit X11HotKeys(const char* displayName = nullptr, IEventLog* log = nullptr);
    ~X11HotKeys() override;
    X11HotKeys(const X11HotKeys&) = delete;
    X11HotKeys& operator=(const X11HotKeys&) = delete;

    // The connection is opened by the first claim: until then nothing
    // reaches the server.
    std::string Claim(int vk, std::function<void()> onPress) override;
    void Release() override;

private:
    bool Open();
    // Grabs keycode; returns "" when it is grabbed, else why not (and then
    // nothing of it stays grabbed).
    std::string Grab(unsigned int keycode);
    void Ungrab();
    std::string KeyName() const;
    void ReadEvents();
    void KeymapChanged();

    std::string m_displayName;
    IEventLog* m_log;
    std::unique_ptr<XConnection> m_connection;
    // Errors of the connection are recorded, never fatal; a grab's is asked for at once.
    std::unique_ptr<XErrorTrap> m_trap;
    std::unique_ptr<QSocketNotifier> m_notifier;
    HotKeyPresses m_presses;
    unsigned long m_keysym = 0;
    unsigned int m_keycode = 0;           // grabbed; 0: none
    std::vector<unsigned int> m_grabbed;  // the modifier states grabbed with it
    bool m_held = false;                  // pressed and not yet released
    bool m_repeatsDetectable = false;     // a repeat comes as a press alone
};

} // namespace okulon
