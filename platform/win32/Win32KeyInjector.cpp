#include "Win32KeyInjector.h"

#include "KeyInjection.h"

#include <windows.h>

namespace okulon {

namespace {

// Virtual-key codes: 1..254.
constexpr std::int32_t LastVirtualKey = 0xFE;

// The keys that sit on the extended part of the keyboard: without the flag
// the system takes them for their number-pad twins.
bool IsExtendedKey(std::int32_t vk)
{
    switch (vk) {
    case VK_RMENU: case VK_RCONTROL: case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END:
    case VK_PRIOR: case VK_NEXT: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_NUMLOCK: case VK_CANCEL: case VK_SNAPSHOT: case VK_DIVIDE: case VK_LWIN: case VK_RWIN: case VK_APPS:
        return true;
    default:
        return false;
    }
}

} // namespace

Win32KeyInjector::~Win32KeyInjector()
{
    for (std::int32_t vk : std::set<std::int32_t>(m_held))
        Send(vk, false);
}

bool Win32KeyInjector::Send(std::int32_t vk, bool down)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(vk);
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (IsExtendedKey(vk) ? KEYEVENTF_EXTENDEDKEY : 0);
    const bool sent = SendInput(1, &input, sizeof(INPUT)) == 1;
    if (down && sent)
        m_held.insert(vk);
    else if (!down)
        m_held.erase(vk);
    return sent;
}

void Win32KeyInjector::InjectKey(std::int32_t vk, bool down)
{
    if (vk < 1 || vk > LastVirtualKey)
        return;
    if (!Send(vk, down) && !m_blockedTold && m_log) {
        // The input of a program with higher rights, or a locked desktop.
        m_log->WriteLog("A key could not be typed into the system's input: the window that has the keyboard "
                        "focus does not take input from this program.",
                        LogCode::Event);
        m_blockedTold = true;
    }
}

std::unique_ptr<IKeyInjector> OpenKeyInjector(IEventLog* log)
{
    return std::make_unique<Win32KeyInjector>(log);
}

} // namespace okulon
