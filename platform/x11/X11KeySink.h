// Key events for the receiving program on an X server.
//
// The receiver is the top-level client window whose title equals the caption
// exactly; it gets synthetic KeyPress and KeyRelease events through
// XSendEvent, addressed to that window whether or not it has the focus. The
// Windows key code of a key action is turned into the key code that carries
// the matching keysym in the server's keymap.
#pragma once

#include "KeyDeliveryText.h"
#include "Ports.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>

typedef struct _XDisplay Display;

namespace okulon {

class XErrorTrap;

class X11KeySink : public IKeySink {
public:
    // display: not owned, must outlive the sink (null: no server, nothing is
    // ever found). log may be null.
    X11KeySink(Display* display, IEventLog* log);
    ~X11KeySink() override;
    X11KeySink(const X11KeySink&) = delete;
    X11KeySink& operator=(const X11KeySink&) = delete;

    // Looks the receiver up among the top-level client windows: the window
    // manager's client list when there is one, else a walk of the window tree.
    // Where several windows carry the title the topmost one is taken. Windows
    // of this process are never taken.
    bool FindReceiver(const std::string& caption) override;
    // message: 256 key down, 257 key up; anything else is ignored.
    void SendKey(int message, std::int32_t keyCode, bool synchronous) override;

    // The window found by the last FindReceiver (0: none), for the tests.
    unsigned long Receiver() const { return m_receiver; }

private:
    struct KeyToSend {
        unsigned int keycode = 0;
        unsigned int state = 0;
    };
    static constexpr int CachedCodes = 256;
    std::optional<KeyToSend> Resolve(std::int32_t keyCode);
    unsigned int NumLockMask();
    void Log(const std::string& text);
    void ReceiverFailed(int errorCode);

    Display* m_display;
    IEventLog* m_log;
    // Errors of the connection are recorded, never fatal, for the sink's
    // lifetime: the error of a posted key reaches us only later.
    std::unique_ptr<XErrorTrap> m_trap;
    unsigned long m_receiver = 0;
    unsigned long m_receiverRoot = 0;
    std::string m_caption;
    bool m_receiverGone = false;
    // A caption that names no window is told once, not at every Start.
    ReceiverMissNote m_missNote;
    // Key codes already logged as having no key on this server.
    std::set<std::int32_t> m_loggedCodes;
    // Key and modifiers per key code, found on first use after a lookup.
    std::array<std::optional<KeyToSend>, CachedCodes> m_resolved{};
    std::optional<unsigned int> m_numLockMask;
};

} // namespace okulon
