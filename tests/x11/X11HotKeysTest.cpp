// The global hot key on a real X server: the keys are typed with XTest from a
// connection of the test's own, as a keyboard would, and other clients' grabs
// come from further connections.
// GoogleTest and Qt first: Xlib defines macros (None, Bool, Status) that
// clash with names in their headers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include "X11HotKeys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <memory>
#include <string>
#include <vector>

namespace okulon {
namespace {

constexpr int VkF11 = 0x7A;
constexpr int VkF12 = 0x7B;
constexpr int Patience = 5000; // ms
// How long presses that should not come are waited for.
constexpr int Settle = 300; // ms
// The server's key repeat in the tests: the first repeat after RepeatDelay,
// then one every RepeatInterval; a key held for HoldTime repeats many times.
constexpr int RepeatDelay = 100;   // ms
constexpr int RepeatInterval = 20; // ms
constexpr int HoldTime = 400;      // ms

void RunEventsFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A client of the server's own: the keyboard of the tests, and other programs' grabs.
class Client {
public:
    Client() : m_display(XOpenDisplay(nullptr)) { }
    ~Client()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    Display* Get() const { return m_display; }
    unsigned int Keycode(KeySym keysym) const { return XKeysymToKeycode(m_display, keysym); }

    void Press(KeySym keysym) { Fake(keysym, True); }
    void ReleaseKey(KeySym keysym) { Fake(keysym, False); }
    void Type(KeySym keysym)
    {
        Press(keysym);
        ReleaseKey(keysym);
    }
    unsigned int LockedModifiers() const
    {
        XkbStateRec state{};
        XkbGetState(m_display, XkbUseCoreKbd, &state);
        return state.locked_mods;
    }

    // Grabs the key in the modifier states as another program would;
    // returns the X error code (0: grabbed).
    int GrabKey(KeySym keysym, const std::vector<unsigned int>& states)
    {
        s_error = 0;
        XSync(m_display, False);
        const XErrorHandler previous = XSetErrorHandler(RecordError);
        for (unsigned int state : states)
            XGrabKey(m_display, int(Keycode(keysym)), state, DefaultRootWindow(m_display), False, GrabModeAsync,
                     GrabModeAsync);
        XSync(m_display, False);
        XSetErrorHandler(previous);
        return s_error;
    }
    void UngrabKey(KeySym keysym)
    {
        XUngrabKey(m_display, int(Keycode(keysym)), AnyModifier, DefaultRootWindow(m_display));
        XSync(m_display, False);
    }

private:
    void Fake(KeySym keysym, Bool press)
    {
        XTestFakeKeyEvent(m_display, Keycode(keysym), press, CurrentTime);
        XSync(m_display, False);
    }
    static int RecordError(Display*, XErrorEvent* event)
    {
        if (s_error == 0)
            s_error = event->error_code;
        return 0;
    }

    static inline int s_error = 0;
    Display* m_display;
};

// The key alone and with the locks, as the hot keys grab it.
const std::vector<unsigned int> AllLockStates = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

class HotKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!keyboard.Get())
            GTEST_SKIP() << "no X server";
        ASSERT_EQ(keyboard.LockedModifiers(), 0u);
        ASSERT_TRUE(XkbSetAutoRepeatRate(keyboard.Get(), XkbUseCoreKbd, RepeatDelay, RepeatInterval));
        XAutoRepeatOn(keyboard.Get());
        XSync(keyboard.Get(), False);
    }
    void TearDown() override
    {
        // The locks a case turned on go off for the next one.
        if (!keyboard.Get())
            return;
        for (KeySym lock : {XK_Caps_Lock, XK_Num_Lock}) {
            const unsigned int mask = lock == XK_Caps_Lock ? LockMask : Mod2Mask;
            if (keyboard.LockedModifiers() & mask)
                keyboard.Type(lock);
        }
    }

    // Claims vk on hotKeys, counting its presses in presses.
    std::string Claim(IHotKeys& hotKeys, int vk, int& presses)
    {
        return hotKeys.Claim(vk, [&presses] { ++presses; });
    }
    // Whether no program holds F12 in any lock state: a grab of them all succeeds.
    bool F12IsFree()
    {
        Client probe;
        const int error = probe.GrabKey(XK_F12, AllLockStates);
        probe.UngrabKey(XK_F12);
        return error == 0;
    }
    bool WaitForCount(const int& count, int expected)
    {
        return QTest::qWaitFor([&] { return count >= expected; }, Patience);
    }

    Client keyboard;
};

// What is typed and how many presses it makes.
enum class Act { Down, Up, Hold };
struct Typing {
    const char* name;
    std::vector<KeySym> locks; // toggled on first
    std::vector<std::pair<Act, KeySym>> keys;
    int presses;
};

TEST_F(HotKeysTest, EachPressCountsOnceWhateverTheLocks)
{
    using enum Act;
    const std::vector<std::pair<Act, KeySym>> tap = {{Down, XK_F12}, {Up, XK_F12}};
    const std::vector<Typing> cases = {
        {"one press", {}, tap, 1},
        {"two presses", {}, {{Down, XK_F12}, {Up, XK_F12}, {Down, XK_F12}, {Up, XK_F12}}, 2},
        {"held down, repeating", {}, {{Down, XK_F12}, {Hold, XK_F12}, {Up, XK_F12}}, 1},
        {"held twice", {}, {{Down, XK_F12}, {Hold, XK_F12}, {Up, XK_F12}, {Down, XK_F12}, {Hold, XK_F12}, {Up, XK_F12}}, 2},
        {"with Caps Lock", {XK_Caps_Lock}, tap, 1},
        {"with Num Lock", {XK_Num_Lock}, tap, 1},
        {"with both locks", {XK_Caps_Lock, XK_Num_Lock}, tap, 1},
        {"another key", {}, {{Down, XK_F11}, {Up, XK_F11}}, 0},
        {"with Shift held", {}, {{Down, XK_Shift_L}, {Down, XK_F12}, {Up, XK_F12}, {Up, XK_Shift_L}}, 0},
    };
    for (const Typing& c : cases) {
        SCOPED_TRACE(c.name);
        for (KeySym lock : c.locks)
            keyboard.Type(lock);
        X11HotKeys hotKeys;
        int presses = 0;
        ASSERT_EQ(Claim(hotKeys, VkF12, presses), "");
        for (const auto& [act, key] : c.keys) {
            if (act == Down)
                keyboard.Press(key);
            else if (act == Up)
                keyboard.ReleaseKey(key);
            else
                RunEventsFor(HoldTime);
        }
        if (c.presses > 0) {
            EXPECT_TRUE(WaitForCount(presses, c.presses));
        }
        RunEventsFor(Settle);
        EXPECT_EQ(presses, c.presses);
        TearDown();
    }
}

// A key the server holds for another program is not taken, whichever of the
// lock states that one grabbed, and no state of it stays grabbed by us.
TEST_F(HotKeysTest, AKeyAnotherProgramHoldsIsRefusedAndLeftAlone)
{
    const std::vector<std::vector<unsigned int>> othersStates = {{0}, {LockMask}, {Mod2Mask | LockMask}, AllLockStates};
    for (const auto& states : othersStates) {
        SCOPED_TRACE(testing::PrintToString(states));
        Client other;
        ASSERT_EQ(other.GrabKey(XK_F12, states), 0);
        X11HotKeys hotKeys;
        int presses = 0;
        const std::string reason = Claim(hotKeys, VkF12, presses);
        EXPECT_NE(reason.find("another program already uses F12"), std::string::npos) << reason;
        other.UngrabKey(XK_F12);
        EXPECT_TRUE(F12IsFree());
        keyboard.Type(XK_F12);
        RunEventsFor(Settle);
        EXPECT_EQ(presses, 0);
    }
}

TEST_F(HotKeysTest, ACodeWithoutAKeyIsRefused)
{
    // No code, a mouse button, VK_OEM_8 (not on the US layout), outside 0..255.
    for (int vk : {0, 0x01, 0xDF, -1, 256}) {
        SCOPED_TRACE(vk);
        X11HotKeys hotKeys;
        int presses = 0;
        const std::string reason = Claim(hotKeys, vk, presses);
        EXPECT_NE(reason.find("stands for no key on this X server's keyboard"), std::string::npos) << reason;
    }
}

// After the claim ends (released, replaced, its owner gone) F12 is free for
// another program and no press of it reaches the old claim.
TEST_F(HotKeysTest, AnEndedClaimLeavesTheKeyFree)
{
    struct Ending {
        const char* name;
        void (*end)(std::unique_ptr<X11HotKeys>&, int& otherPresses);
        int otherPresses; // of the key the claim went to instead
    };
    const std::vector<Ending> endings = {
        {"released", [](std::unique_ptr<X11HotKeys>& h, int&) { h->Release(); }, 0},
        {"destroyed", [](std::unique_ptr<X11HotKeys>& h, int&) { h.reset(); }, 0},
        {"replaced by F11",
         [](std::unique_ptr<X11HotKeys>& h, int& other) {
             EXPECT_EQ(h->Claim(VkF11, [&other] { ++other; }), "");
         },
         1},
        {"refused for another key", [](std::unique_ptr<X11HotKeys>& h, int&) { EXPECT_NE(h->Claim(0x01, [] {}), ""); },
         0},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.name);
        auto hotKeys = std::make_unique<X11HotKeys>();
        int presses = 0;
        int otherPresses = 0;
        ASSERT_EQ(Claim(*hotKeys, VkF12, presses), "");
        EXPECT_FALSE(F12IsFree());
        e.end(hotKeys, otherPresses);
        EXPECT_TRUE(F12IsFree());
        // A press typed before the end may still be on its way: it is dropped too.
        X11HotKeys witness;
        int witnessed = 0;
        ASSERT_EQ(Claim(witness, VkF12, witnessed), "");
        keyboard.Type(XK_F12);
        keyboard.Type(XK_F11);
        EXPECT_TRUE(WaitForCount(witnessed, 1));
        if (e.otherPresses > 0) {
            EXPECT_TRUE(WaitForCount(otherPresses, e.otherPresses));
        }
        RunEventsFor(Settle);
        EXPECT_EQ(presses, 0);
        EXPECT_EQ(otherPresses, e.otherPresses);
    }
}

// What the claimer does when the key is pressed may touch the hot keys
// themselves: release the key, claim it again, or end them.
TEST_F(HotKeysTest, TheClaimerMayChangeTheClaimWhenTheKeyIsPressed)
{
    auto hotKeys = std::make_unique<X11HotKeys>();
    int presses = 0;
    std::function<void()> again = [&] {
        ++presses;
        if (presses == 1)
            EXPECT_EQ(hotKeys->Claim(VkF12, again), "");
        else
            hotKeys.reset();
    };
    ASSERT_EQ(hotKeys->Claim(VkF12, again), "");
    keyboard.Type(XK_F12);
    ASSERT_TRUE(WaitForCount(presses, 1));
    keyboard.Type(XK_F12);
    EXPECT_TRUE(WaitForCount(presses, 2));
    EXPECT_EQ(hotKeys, nullptr);
    keyboard.Type(XK_F12);
    RunEventsFor(Settle);
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(F12IsFree());
}

class RecordingLog : public IEventLog {
public:
    void WriteLog(const std::string& text, int) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// The keymap changes while F12 is claimed: the grab follows F12 to its new
// key, and a keyboard without it is told in the log.
TEST_F(HotKeysTest, TheClaimFollowsTheKeyThroughAKeymapChange)
{
    Display* d = keyboard.Get();
    const unsigned int oldKeycode = keyboard.Keycode(XK_F12);
    int minKeycode = 0;
    int maxKeycode = 0;
    XDisplayKeycodes(d, &minKeycode, &maxKeycode);
    unsigned int spare = 0;
    for (int k = maxKeycode; k >= minKeycode && !spare; --k) {
        if (XkbKeycodeToKeysym(d, KeyCode(k), 0, 0) == NoSymbol)
            spare = unsigned(k);
    }
    ASSERT_NE(spare, 0u);
    auto setKeysym = [d](unsigned int keycode, KeySym keysym) {
        XChangeKeyboardMapping(d, int(keycode), 1, &keysym, 1);
        XSync(d, False);
    };
    struct Change {
        const char* name;
        bool toSpare; // F12 moves to the spare key; else it goes
    };
    for (const Change& c : {Change{"moved", true}, Change{"gone", false}}) {
        SCOPED_TRACE(c.name);
        RecordingLog log;
        X11HotKeys hotKeys(nullptr, &log);
        int presses = 0;
        ASSERT_EQ(Claim(hotKeys, VkF12, presses), "");
        setKeysym(oldKeycode, NoSymbol);
        if (c.toSpare)
            setKeysym(spare, XK_F12);
        if (c.toSpare) {
            // The new key is grabbed once the change has reached the hot keys.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    XTestFakeKeyEvent(d, spare, True, CurrentTime);
                    XTestFakeKeyEvent(d, spare, False, CurrentTime);
                    XSync(d, False);
                    return QTest::qWaitFor([&] { return presses > 0; }, 100);
                },
                Patience));
            EXPECT_TRUE(log.lines.empty());
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !log.lines.empty(); }, Patience));
            if (!log.lines.empty()) {
                EXPECT_NE(log.lines.front().find("F12 no longer works"), std::string::npos) << log.lines.front();
            }
        }
        setKeysym(spare, NoSymbol);
        setKeysym(oldKeycode, XK_F12);
    }
}

} // namespace
} // namespace okulon

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
