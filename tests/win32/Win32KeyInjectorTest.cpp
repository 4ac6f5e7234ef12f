// Keys typed into the system's input with SendInput (Win32KeyInjector), under
// Windows or Wine: a window of the test's own has the focus and lists what
// arrives.
#include "Win32KeyInjector.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <vector>

namespace okulon {
namespace {

constexpr int Patience = 3000; // ms
constexpr int Settle = 300;    // ms: how long keys that should not come are waited for
constexpr LPARAM ExtendedBit = LPARAM(1) << 24;

struct Arrived {
    UINT message;
    WPARAM vk;
    bool extended;
    bool operator==(const Arrived&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Arrived& a)
{
    return os << (a.message == WM_KEYDOWN ? "down " : a.message == WM_KEYUP ? "up " : "other ") << a.vk
              << (a.extended ? " extended" : "");
}

std::vector<Arrived>* g_arrived = nullptr;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if ((message == WM_KEYDOWN || message == WM_KEYUP) && g_arrived)
        g_arrived->push_back({message, w, (l & ExtendedBit) != 0});
    return DefWindowProcW(window, message, w, l);
}

// A window of our own with the keyboard focus.
class FocusedWindow {
public:
    FocusedWindow()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = ReceiverProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"OkulonInjectorTestWindow";
        RegisterClassW(&wc);
        m_window = CreateWindowExW(0, wc.lpszClassName, L"Injector test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                   300, 200, nullptr, nullptr, wc.hInstance, nullptr);
        g_arrived = &m_arrived;
        SetForegroundWindow(m_window);
        SetFocus(m_window);
        Pump(Settle);
        m_arrived.clear();
    }
    ~FocusedWindow()
    {
        g_arrived = nullptr;
        DestroyWindow(m_window);
    }

    bool Focused() const { return GetFocus() == m_window; }

    // The key messages that arrived within ms, or as soon as count have.
    std::vector<Arrived> Take(int ms, std::size_t count = SIZE_MAX)
    {
        Pump(ms, count);
        std::vector<Arrived> out;
        out.swap(m_arrived);
        return out;
    }

private:
    void Pump(int ms, std::size_t count = SIZE_MAX)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end && m_arrived.size() < count) {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            Sleep(5);
        }
    }

    HWND m_window = nullptr;
    std::vector<Arrived> m_arrived;
};

TEST(Win32KeyInjector, KeysReachTheWindowThatHasTheFocus)
{
    FocusedWindow window;
    ASSERT_TRUE(window.Focused());
    struct Case {
        int vk;
        bool extended;
    };
    for (const Case& c : {Case{VK_SPACE, false}, Case{'A', false}, Case{VK_F5, false}, Case{VK_LEFT, true}}) {
        SCOPED_TRACE(c.vk);
        Win32KeyInjector injector;
        injector.InjectKey(c.vk, true);
        injector.InjectKey(c.vk, false);
        EXPECT_EQ(window.Take(Patience, 2),
                  (std::vector<Arrived>{{WM_KEYDOWN, WPARAM(c.vk), c.extended}, {WM_KEYUP, WPARAM(c.vk), c.extended}}));
    }
}

// A key still held down when the injector goes is released; codes that are
// no virtual key are not typed.
TEST(Win32KeyInjector, AHeldKeyIsReleasedAtTheEndAndNoKeysAreIgnored)
{
    FocusedWindow window;
    ASSERT_TRUE(window.Focused());
    {
        Win32KeyInjector injector;
        for (int notAKey : {0, -1, 255, 300})
            injector.InjectKey(notAKey, true);
        injector.InjectKey(VK_SPACE, true);
        EXPECT_EQ(window.Take(Patience, 1), (std::vector<Arrived>{{WM_KEYDOWN, VK_SPACE, false}}));
    }
    EXPECT_EQ(window.Take(Patience, 1), (std::vector<Arrived>{{WM_KEYUP, VK_SPACE, false}}));
    EXPECT_TRUE(window.Take(Settle).empty());
}

} // namespace
} // namespace okulon
