/*
 * Registers one key with Windows for the calling thread and passes its WM_HOTKEY messages on as
 * presses. Claim drops the earlier key, installs the object as a native event filter where needed
 * and registers the new key; Release gives up the key but leaves the filter in place for the next
 * Claim. The filter knows its messages by the id taken at construction.
 */
#include "Win32HotKeys.h"

#include "HotKeys.h"
#include "Win32Text.h"

#include <QAbstractEventDispatcher>

#include <windows.h>

#include <atomic>

namespace okulon {

namespace {

// Identifiers an application may give its hot keys.
constexpr int FirstId = 1;
constexpr int LastId = 0xBFFF;
// Virtual-key codes: 1..254.
constexpr int LastVirtualKey = 0xFE;

int NextId()
{
    static std::atomic<int> next{FirstId};
    const int id = next++;
    // Past the last id the count starts over: 0xC000 gives 1 + 49151 % 49151 = 1.
    return FirstId + (id - FirstId) % (LastId - FirstId + 1);
}

// The keyboard's name of the key ("F12"), in the system's language.
std::string KeyName(int vk)
{
    // GetKeyNameText takes the scan code as a key message's lParam carries it.
    constexpr UINT ExtendedPrefix = 0xE000;
    constexpr int ScanCodeShift = 16;
    constexpr LONG ExtendedKey = 1 << 24;
    const UINT scanCode = MapVirtualKeyW(UINT(vk), MAPVK_VK_TO_VSC_EX);
    LONG param = LONG((scanCode & 0xFF) << ScanCodeShift);
    // Right Ctrl, scan code 0xE01D, becomes 0x1D0000 and with the extended bit 0x11D0000; without
    // that bit it would get the left key's name.
    if ((scanCode & 0xFF00) == ExtendedPrefix)
        param |= ExtendedKey;
    wchar_t name[64] = {};
    if (scanCode != 0 && GetKeyNameTextW(param, name, int(std::size(name))) > 0)
        return WideToUtf8(name);
    return "the key code " + std::to_string(vk);
}

} // namespace

Win32HotKeys::Win32HotKeys()
    : m_id(NextId())
{
}

Win32HotKeys::~Win32HotKeys()
{
    Release();
    if (m_dispatcher)
        m_dispatcher->removeNativeEventFilter(this);
}

std::string Win32HotKeys::Claim(int vk, std::function<void()> onPress)
{
    // The earlier key goes before any check, so a Claim that fails leaves no key registered.
    Release();
    // The messages go to the thread that registers the key.
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return "the hot key needs the program's event loop, which has not started";
    if (vk < 1 || vk > LastVirtualKey)
        return NoSuchKeyText(vk, "");
    // The filter moves only when the dispatcher has changed. The QPointer turns null when the old
    // dispatcher is destroyed, so nothing is removed from a dead one.
    if (m_dispatcher != dispatcher) {
        if (m_dispatcher)
            m_dispatcher->removeNativeEventFilter(this);
        dispatcher->installNativeEventFilter(this);
        m_dispatcher = dispatcher;
    }
    if (!RegisterHotKey(nullptr, m_id, MOD_NOREPEAT, UINT(vk))) {
        const DWORD error = GetLastError();
        if (error == ERROR_HOTKEY_ALREADY_REGISTERED)
            return HotKeyTakenText(KeyName(vk));
        return "Windows refused " + KeyName(vk) + " as a hot key (" + Win32ErrorText(error) + ")";
    }
    m_registered = true;
    // Only after the registration has succeeded, so a refused key leaves no callback behind.
    m_presses.Claim(std::move(onPress));
    return "";
}

void Win32HotKeys::Release()
{
    m_presses.Release();
    if (m_registered)
        UnregisterHotKey(nullptr, m_id);
    m_registered = false;
}

bool Win32HotKeys::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "windows_generic_MSG")
        return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_HOTKEY || msg->hwnd != nullptr || int(msg->wParam) != m_id)
        return false;
    // A message queued before Release can still arrive; it is taken out of the loop but counts as
    // no press.
    if (m_registered)
        m_presses.Post();
    return true;
}

std::unique_ptr<IHotKeys> OpenHotKeys(IEventLog*)
{
    return std::make_unique<Win32HotKeys>();
}

} // namespace okulon
