// The global hot key on Windows (or Wine): presses made with SendInput, and
// another claimer of the same key on a thread of its own, as another program
// would hold it.
#include "HotKeyPresses.h"
#include "Win32HotKeys.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <future>
#include <string>
#include <thread>

namespace okulon {
namespace {

constexpr int VkF11 = VK_F11;
constexpr int VkF12 = VK_F12;
constexpr int Patience = 5000; // ms
constexpr int Settle = 300;    // ms: how long presses that should not come are waited for

bool RunEventsUntil(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void RunEventsFor(int ms)
{
    RunEventsUntil([] { return false; }, ms);
}

void Type(int vk)
{
    INPUT inputs[2] = {};
    for (INPUT& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = WORD(vk);
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

// Another holder of a key: a thread of its own, registered until it ends.
class OtherHolder {
public:
    explicit OtherHolder(int vk)
    {
        std::promise<DWORD> registered;
        m_registered = registered.get_future().share();
        m_thread = std::thread([this, vk, registered = std::move(registered)]() mutable {
            m_threadId = GetCurrentThreadId();
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the thread's queue, for the quit message
            const bool ok = RegisterHotKey(nullptr, 1, MOD_NOREPEAT, UINT(vk));
            registered.set_value(ok ? 0 : GetLastError());
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            }
            if (ok)
                UnregisterHotKey(nullptr, 1);
        });
    }
    ~OtherHolder()
    {
        m_registered.wait();
        PostThreadMessageW(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }
    // 0: it holds the key; else the error of its RegisterHotKey.
    DWORD Error() { return m_registered.get(); }

private:
    std::shared_future<DWORD> m_registered;
    std::thread m_thread;
    DWORD m_threadId = 0;
};

TEST(Win32HotKeys, APressReachesTheClaimOnceUntilItEnds)
{
    Win32HotKeys hotKeys;
    int presses = 0;
    ASSERT_EQ(hotKeys.Claim(VkF12, [&] { ++presses; }), "");
    Type(VkF12);
    EXPECT_TRUE(RunEventsUntil([&] { return presses == 1; }, Patience));
    Type(VkF11);
    RunEventsFor(Settle);
    EXPECT_EQ(presses, 1);

    // Replaced: F12 goes, F11 comes.
    int f11Presses = 0;
    ASSERT_EQ(hotKeys.Claim(VkF11, [&] { ++f11Presses; }), "");
    Type(VkF12);
    Type(VkF11);
    EXPECT_TRUE(RunEventsUntil([&] { return f11Presses == 1; }, Patience));
    EXPECT_EQ(presses, 1);

    hotKeys.Release();
    Type(VkF11);
    RunEventsFor(Settle);
    EXPECT_EQ(f11Presses, 1);
}

TEST(Win32HotKeys, AKeyAnotherHolderHasIsRefusedAndOursIsRefusedToOthers)
{
    {
        OtherHolder other(VkF12);
        ASSERT_EQ(other.Error(), 0u);
        Win32HotKeys hotKeys;
        const std::string reason = hotKeys.Claim(VkF12, [] {});
        EXPECT_NE(reason.find("another program already uses"), std::string::npos) << reason;
    }
    Win32HotKeys hotKeys;
    ASSERT_EQ(hotKeys.Claim(VkF12, [] {}), "");
    {
        OtherHolder other(VkF12);
        EXPECT_EQ(other.Error(), DWORD(ERROR_HOTKEY_ALREADY_REGISTERED));
    }
    hotKeys.Release();
    OtherHolder other(VkF12);
    EXPECT_EQ(other.Error(), 0u);
}

TEST(Win32HotKeys, ADestroyedClaimerGivesTheKeyBack)
{
    {
        Win32HotKeys hotKeys;
        ASSERT_EQ(hotKeys.Claim(VkF12, [] {}), "");
    }
    OtherHolder other(VkF12);
    EXPECT_EQ(other.Error(), 0u);
}

TEST(Win32HotKeys, ACodeOutsideTheVirtualKeysIsRefused)
{
    for (int vk : {0, 255, -1, 256}) {
        Win32HotKeys hotKeys;
        const std::string reason = hotKeys.Claim(vk, [] {});
        EXPECT_NE(reason.find("stands for no key"), std::string::npos) << vk << ": " << reason;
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
