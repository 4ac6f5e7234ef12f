// Keys typed into a real X server's input: a window of the test's own has
// the keyboard focus and reads what arrives.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "X11KeyInjector.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>
#include <vector>

namespace okulon {
namespace {

constexpr int VkSpace = 0x20;
constexpr int VkA = 0x41;
constexpr int VkF5 = 0x74;
constexpr int VkLeftButton = 0x01; // a mouse button: no key on any keyboard
// The server repeats a held key fast here: a key held for HoldMs would
// repeat many times.
constexpr int RepeatDelay = 100;   // ms
constexpr int RepeatInterval = 20; // ms
constexpr int HoldMs = 400;

struct KeyEvent {
    int type;
    unsigned int keycode;
    bool operator==(const KeyEvent&) const = default;
};

std::ostream& operator<<(std::ostream& os, const KeyEvent& e)
{
    return os << (e.type == KeyPress ? "press " : "release ") << e.keycode;
}

// A window with the keyboard focus, on a connection of its own.
class FocusedWindow {
public:
    FocusedWindow()
        : m_display(XOpenDisplay(nullptr))
    {
        if (!m_display)
            return;
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 100, 100, 0, 0, 0);
        XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask | ExposureMask);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
        XkbSetAutoRepeatRate(m_display, XkbUseCoreKbd, RepeatDelay, RepeatInterval);
        XAutoRepeatOn(m_display);
        XSync(m_display, False);
    }
    ~FocusedWindow()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    Display* Get() const { return m_display; }
    unsigned int Keycode(KeySym keysym) const { return XKeysymToKeycode(m_display, keysym); }

    // The key events that arrived within ms.
    std::vector<KeyEvent> Events(int ms)
    {
        std::vector<KeyEvent> out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            XSync(m_display, False);
            while (XPending(m_display)) {
                XEvent e;
                XNextEvent(m_display, &e);
                if (e.type == KeyPress || e.type == KeyRelease)
                    out.push_back({e.type, e.xkey.keycode});
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return out;
    }

    bool AutoRepeats(unsigned int keycode) const
    {
        XKeyboardState state{};
        XGetKeyboardControl(m_display, &state);
        return (state.auto_repeats[keycode / 8] & (1u << (keycode % 8))) != 0;
    }

private:
    Display* m_display;
    Window m_window = 0;
};

class X11KeyInjectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!window.Get())
            GTEST_SKIP() << "no X server";
    }
    FocusedWindow window;
    test::RecordingLog log;
};

TEST_F(X11KeyInjectorTest, KeysReachTheWindowThatHasTheFocus)
{
    struct Case {
        int vk;
        KeySym keysym;
    };
    for (const Case& c : {Case{VkSpace, XK_space}, Case{VkA, XK_a}, Case{VkF5, XK_F5}}) {
        SCOPED_TRACE(c.vk);
        X11KeyInjector injector(nullptr, &log);
        injector.InjectKey(c.vk, true);
        injector.InjectKey(c.vk, false);
        const unsigned int k = window.Keycode(c.keysym);
        EXPECT_EQ(window.Events(200), (std::vector<KeyEvent>{{KeyPress, k}, {KeyRelease, k}}));
    }
    EXPECT_TRUE(log.Lines.empty());
}

// The server would repeat a key held down; a key we hold is typed once, and
// its repeat is back once it is released (or once we are gone).
TEST_F(X11KeyInjectorTest, AKeyHeldDownIsPressedOnce)
{
    const unsigned int space = window.Keycode(XK_space);
    ASSERT_TRUE(window.AutoRepeats(space));
    for (const bool releasedByUs : {true, false}) {
        SCOPED_TRACE(releasedByUs ? "released" : "still held at the end");
        {
            X11KeyInjector injector(nullptr, &log);
            injector.InjectKey(VkSpace, true);
            const std::vector<KeyEvent> held = window.Events(HoldMs);
            EXPECT_EQ(held, (std::vector<KeyEvent>{{KeyPress, space}}));
            EXPECT_FALSE(window.AutoRepeats(space));
            if (releasedByUs)
                injector.InjectKey(VkSpace, false);
        }
        EXPECT_EQ(window.Events(200), (std::vector<KeyEvent>{{KeyRelease, space}}));
        EXPECT_TRUE(window.AutoRepeats(space));
    }
}

TEST_F(X11KeyInjectorTest, AKeyTheKeyboardLacksIsDroppedAndToldOnce)
{
    X11KeyInjector injector(nullptr, &log);
    for (int i = 0; i < 3; ++i) {
        injector.InjectKey(VkLeftButton, true);
        injector.InjectKey(VkLeftButton, false);
    }
    EXPECT_TRUE(window.Events(200).empty());
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].first, "Key code 1 has no key in the X server's keymap: it is not typed.");
}

TEST(X11KeyInjectorWithoutServer, NoServerIsToldOnceAndNothingBreaks)
{
    test::RecordingLog log;
    X11KeyInjector injector(":9999", &log);
    injector.InjectKey(VkSpace, true);
    injector.InjectKey(VkSpace, false);
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].first, "No X server could be reached: keys cannot be typed into the system's input.");
}

} // namespace
} // namespace okulon
