/*
 * Finds another program's window by its caption and delivers key messages to it, sent with a time
 * limit or posted. FindReceiver must come first: it sets the window, its process and the caption
 * that SendKey relies on, and clears the flags that keep a problem from being logged at every key.
 * A lost receiver stops delivery until the next FindReceiver, while a slow one is still tried with
 * each key.
 */
#include "Win32KeySink.h"

#include "MessageIds.h"
#include "Win32Text.h"

#include <windows.h>

#include <vector>

namespace okulon {

namespace {

constexpr int KeyDownMessage = WM_KEYDOWN;
constexpr int KeyUpMessage = WM_KEYUP;
static_assert(KeyDownMessage == 256 && KeyUpMessage == 257);

unsigned long ProcessOf(HWND window)
{
    DWORD process = 0;
    if (!GetWindowThreadProcessId(window, &process))
        return 0;
    return process;
}

// Whether the window's caption is exactly wanted. GetWindowText reads the
// caption another program's window has stored, without sending it a message,
// so a hung window cannot hold us up. One character more than wanted is room
// enough to tell a longer caption.
bool CaptionIs(HWND window, const std::wstring& wanted)
{
    // For "Game" the buffer is 6 long, 5 characters and the terminator: "Game 2" comes back as
    // "Game " and does not match.
    std::vector<wchar_t> text(wanted.size() + 2, L'\0');
    const int got = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    return got >= 0 && std::wstring(text.data(), static_cast<std::size_t>(got)) == wanted;
}

} // namespace

Win32KeySink::Win32KeySink(IEventLog* log, unsigned sendTimeoutMs) : m_log(log), m_sendTimeoutMs(sendTimeoutMs) { }

void Win32KeySink::Log(const std::string& text)
{
    if (m_log)
        m_log->WriteLog(text, LogCode::Event);
}

bool Win32KeySink::FindReceiver(const std::string& caption)
{
    // Everything from the last search is cleared first, so a search that finds nothing leaves no
    // old window to receive keys.
    m_receiver = nullptr;
    m_receiverProcess = 0;
    m_caption = caption;
    m_receiverGone = false;
    m_loggedNotAnswering = false;

    const std::wstring wanted = Utf8ToWide(caption);
    const DWORD self = GetCurrentProcessId();
    // Top-level windows with this caption, topmost first; the system compares
    // captions without regard to case, we then insist on the exact text.
    HWND window = nullptr;
    // Handing in the previous window resumes the search behind it, so a window that is passed over
    // does not end the search.
    while ((window = FindWindowExW(nullptr, window, nullptr, wanted.c_str())) != nullptr) {
        const unsigned long process = ProcessOf(window);
        // A process of 0 means that the window closed after it was found.
        if (process == 0 || process == self)
            continue;
        if (!CaptionIs(window, wanted))
            continue;
        m_receiver = window;
        m_receiverProcess = process;
        break;
    }
    const bool found = m_receiver != nullptr;
    if (const auto told = m_missNote.After(found, caption))
        Log(*told);
    return found;
}

bool Win32KeySink::ReceiverStillThere()
{
    return IsWindow(m_receiver) && ProcessOf(m_receiver) == m_receiverProcess;
}

void Win32KeySink::ReceiverGone(const std::string& why)
{
    if (m_receiverGone)
        return;
    m_receiverGone = true;
    Log(ReceiverGoneText(m_caption, why));
}

void Win32KeySink::ReceiverNotAnswering(const std::string& what)
{
    if (m_loggedNotAnswering)
        return;
    m_loggedNotAnswering = true;
    Log("The window titled \"" + m_caption + "\" " + what);
}

void Win32KeySink::SendKey(int message, std::int32_t keyCode, bool synchronous)
{
    if (message != KeyDownMessage && message != KeyUpMessage)
        return;
    // Once the receiver is gone, keys are dropped silently, even if a window with the same caption
    // opens later.
    if (!m_receiver || m_receiverGone)
        return;
    if (!ReceiverStillThere()) {
        ReceiverGone("the window has closed");
        return;
    }
    // Going through 32 unsigned bits keeps a negative code from being sign-extended in a 64-bit
    // build: -1 becomes 0xFFFFFFFF.
    const auto wParam = static_cast<WPARAM>(static_cast<std::uint32_t>(keyCode));
    if (synchronous) {
        DWORD_PTR result = 0;
        // A timeout may leave the last error unset. Cleared here, it then reads as success, which
        // is treated as a timeout below, and no stale code is reported.
        SetLastError(ERROR_SUCCESS);
        const LRESULT ok = SendMessageTimeoutA(m_receiver, static_cast<UINT>(message), wParam, 0,
                                               SMTO_NORMAL | SMTO_ABORTIFHUNG, m_sendTimeoutMs, &result);
        if (ok)
            return;
        const DWORD error = GetLastError();
        // Asked before the error is judged: a window that closes during the send also makes the
        // call fail, and is gone rather than slow.
        if (!ReceiverStillThere())
            ReceiverGone("the window closed while a key was sent");
        else if (error == ERROR_TIMEOUT || error == ERROR_SUCCESS)
            ReceiverNotAnswering("did not answer a key within " + std::to_string(m_sendTimeoutMs) +
                                 " ms: keys are still sent to it, each waiting at most as long.");
        else
            ReceiverGone(Win32ErrorText(error));
        return;
    }
    // Success means only that the key is in the receiver's queue, not that it was handled.
    if (PostMessageA(m_receiver, static_cast<UINT>(message), wParam, 0))
        return;
    const DWORD error = GetLastError();
    if (!ReceiverStillThere())
        ReceiverGone("the window has closed");
    else if (error == ERROR_NOT_ENOUGH_QUOTA)
        ReceiverNotAnswering("takes no more keys (its message queue is full): keys are still posted to it.");
    else
        ReceiverGone(Win32ErrorText(error));
}

} // namespace okulon
