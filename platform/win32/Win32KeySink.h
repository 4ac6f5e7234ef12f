// Key messages for the receiving program on Windows.
//
// The receiver is the top-level window whose caption equals the caption
// exactly, looked up as FindWindow does (the topmost such window), never a
// window of this process. A key goes to it as WM_KEYDOWN / WM_KEYUP with the
// key code as the first parameter and 0 as the second: sent (we wait, at most
// the send timeout) or posted (we go on at once).
#pragma once

#include "KeyDeliveryText.h"
#include "Ports.h"

#include <cstdint>
#include <string>

struct HWND__;

namespace okulon {

class Win32KeySink : public IKeySink {
public:
    // How long a sent key waits for a receiver that does not answer.
    static constexpr unsigned DefaultSendTimeoutMs = 500;

    // log may be null.
    explicit Win32KeySink(IEventLog* log, unsigned sendTimeoutMs = DefaultSendTimeoutMs);

    bool FindReceiver(const std::string& caption) override;
    // message: 256 key down, 257 key up; anything else is ignored.
    void SendKey(int message, std::int32_t keyCode, bool synchronous) override;

    // The window found by the last FindReceiver (null: none), for the tests.
    HWND__* Receiver() const { return m_receiver; }

private:
    void Log(const std::string& text);
    void ReceiverGone(const std::string& why);
    // Told once per Start: the receiver is there but does not keep up.
    void ReceiverNotAnswering(const std::string& what);
    // False when the window found at Start has closed or its handle now
    // belongs to another program.
    bool ReceiverStillThere();

    IEventLog* m_log;
    unsigned m_sendTimeoutMs;
    HWND__* m_receiver = nullptr;
    unsigned long m_receiverProcess = 0;
    std::string m_caption;
    bool m_receiverGone = false;
    bool m_loggedNotAnswering = false;
    // A caption that names no window is told once, not at every Start.
    ReceiverMissNote m_missNote;
};

} // namespace okulon
