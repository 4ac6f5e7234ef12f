// The Windows backend against real windows: run under Windows or Wine.
#include "MutexInstanceLock.h"
#include "PlaySoundPlayer.h"
#include "TickCountClock.h"
#include "Win32Fixture.h"
#include "Win32KeySink.h"
#include "Win32ScreenSource.h"
#include "Win32Text.h"

#include "Bitmap.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace okulon::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The numbers of WM_KEYDOWN and WM_KEYUP (0x100 and 0x101). The receiver writes them in decimal,
// so its lines begin with 256 or 257.
constexpr int KeyDown = 256;
constexpr int KeyUp = 257;
// Virtual key codes, which arrive as wParam, the second number of a receiver line.
constexpr std::int32_t KeyA = 65;
constexpr std::int32_t Space = 32;

// ---- keys ------------------------------------------------------------------

struct DeliveryCase {
    const char* name;
    bool synchronous;
};

class KeyDelivery : public ::testing::TestWithParam<DeliveryCase> { };

// Runs once with sent and once with posted keys; both must arrive complete and in order. A line
// reads message, wParam, lParam: "256 65 0" is key A going down with an lParam of zero.
TEST_P(KeyDelivery, KeysReachTheWindowFoundByItsCaptionWithTheCodeAndZero)
{
    const std::string caption = UniqueCaption("Okulon receiver");
    Receiver receiver(caption);
    // The helper starts on its own time, so the lookup by caption below would miss a window that
    // is not up yet.
    ASSERT_NE(receiver.WaitForWindow(), nullptr);
    LinesLog log;
    Win32KeySink sink(&log);
    ASSERT_TRUE(sink.FindReceiver(caption));
    const bool sync = GetParam().synchronous;
    sink.SendKey(KeyDown, KeyA, sync);
    sink.SendKey(KeyUp, KeyA, sync);
    sink.SendKey(KeyDown, Space, sync);
    sink.SendKey(KeyUp, Space, sync);
    sink.SendKey(258, KeyA, sync); // not a key message: ignored
    EXPECT_THAT(receiver.CloseAndReadKeys(), ElementsAre("256 65 0", "257 65 0", "256 32 0", "257 32 0"));
    EXPECT_THAT(log.Lines, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(SendAndPost, KeyDelivery,
                         ::testing::Values(DeliveryCase{"Send", true}, DeliveryCase{"Post", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Win32KeySink, OnlyTheExactCaptionOfAnotherProgramsWindowIsTaken)
{
    const std::string caption = UniqueCaption("Okulon Exact");
    Receiver receiver(caption);
    ASSERT_NE(receiver.WaitForWindow(), nullptr);
    // A window of this very process: its caption matches exactly in the last row and must still be
    // refused.
    PaintedWindow ours(0, 0, 8, 8, L"Okulon own window");
    LinesLog log;
    Win32KeySink sink(&log);
    struct Case {
        std::string caption;
        bool found;
    };
    std::string lower = caption;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const Case cases[] = {
        {caption, true},
        {lower, false},                                  // the system would take it; we do not
        {caption.substr(0, caption.size() - 1), false}, // a prefix
        {caption + " ", false},
        {"Okulon own window", false},                    // one of ours
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sink.FindReceiver(c.caption), c.found) << c.caption;
        // The first row finds the receiver, so the rows after it also show that a failed search
        // drops the window found before.
        EXPECT_EQ(sink.Receiver() != nullptr, c.found) << c.caption;
    }
    // Four rows miss, each with a caption of its own, and each adds one line.
    EXPECT_THAT(log.Lines, SizeIs(4));
}

TEST(Win32KeySink, ACaptionThatNamesNoWindowIsLoggedOnceAndItsKeysGoNowhere)
{
    LinesLog log;
    Win32KeySink sink(&log);
    const std::string caption = UniqueCaption("No such window");
    EXPECT_FALSE(sink.FindReceiver(caption));
    // The same caption missed a second time must add no line.
    EXPECT_FALSE(sink.FindReceiver(caption));
    sink.SendKey(KeyDown, KeyA, true);
    sink.SendKey(KeyUp, KeyA, false);
    ASSERT_THAT(log.Lines, SizeIs(1));
    EXPECT_THAT(log.Lines[0], HasSubstr("No window titled \"" + caption + "\" was found"));
}

// Each pass has its own receiver, log and sink, so the single line is counted afresh for sent and
// for posted keys.
TEST(Win32KeySink, AReceiverThatClosesIsLoggedOnceAndLaterKeysAreDropped)
{
    for (bool sync : {true, false}) {
        const std::string caption = UniqueCaption("Okulon closing receiver");
        Receiver receiver(caption);
        ASSERT_NE(receiver.WaitForWindow(), nullptr);
        LinesLog log;
        Win32KeySink sink(&log);
        ASSERT_TRUE(sink.FindReceiver(caption));
        // Kill waits for the process to end, so the sink is left with the handle of a window that
        // is gone before the first key.
        receiver.Kill();
        for (int i = 0; i < 3; ++i) {
            sink.SendKey(KeyDown, KeyA, sync);
            sink.SendKey(KeyUp, KeyA, sync);
        }
        ASSERT_THAT(log.Lines, SizeIs(1)) << (sync ? "send" : "post");
        EXPECT_THAT(log.Lines[0], HasSubstr("no longer takes keys"));
    }
}

TEST(Win32KeySink, AReceiverThatDoesNotAnswerHoldsASentKeyNoLongerThanTheTimeout)
{
    // The three times must stay well apart: a timeout of 300 ms, a limit of 2000 ms and a hang of
    // 4000 ms. Even if both keys ran into the timeout, that makes about 600 ms, still below the
    // limit, while waiting for the receiver would go past it.
    constexpr unsigned TimeoutMs = 300;
    constexpr DWORD HangMs = 4000;
    // Well below the hang: we did not wait for the receiver.
    constexpr DWORD MostWaitedMs = 2000;
    const std::string caption = UniqueCaption("Okulon hung receiver");
    Receiver receiver(caption, HangMs);
    ASSERT_NE(receiver.WaitForWindow(), nullptr);
    LinesLog log;
    Win32KeySink sink(&log, TimeoutMs);
    ASSERT_TRUE(sink.FindReceiver(caption));
    const DWORD start = GetTickCount();
    sink.SendKey(KeyDown, KeyA, true);
    sink.SendKey(KeyUp, KeyA, true);
    const DWORD waited = GetTickCount() - start;
    EXPECT_LT(waited, MostWaitedMs);
    // The lower bound shows that the sink really waited instead of giving up at once. The 50 ms of
    // slack allow for the coarse steps of GetTickCount.
    EXPECT_GE(waited, TimeoutMs - 50);
    ASSERT_THAT(log.Lines, SizeIs(1));
    EXPECT_THAT(log.Lines[0], HasSubstr("did not answer a key within 300 ms"));
}

// The first key puts the receiver to sleep for 8000 ms, and it is killed after about 300 ms.
// Returning before the 4000 ms timeout therefore means that the end of the process, not the
// timeout, released the call.
TEST(Win32KeySink, AReceiverThatEndsWhileAKeyIsSentIsLoggedOnceAndFreesUsAtOnce)
{
    constexpr unsigned TimeoutMs = 4000;
    constexpr DWORD HangMs = 8000;
    constexpr DWORD KillAfterMs = 300;
    const std::string caption = UniqueCaption("Okulon ending receiver");
    Receiver receiver(caption, HangMs);
    ASSERT_NE(receiver.WaitForWindow(), nullptr);
    LinesLog log;
    Win32KeySink sink(&log, TimeoutMs);
    ASSERT_TRUE(sink.FindReceiver(caption));
    // SendKey blocks this thread while the receiver sleeps, so the kill has to come from another
    // one.
    std::thread killer([&receiver] {
        Sleep(KillAfterMs);
        receiver.Kill();
    });
    const DWORD start = GetTickCount();
    sink.SendKey(KeyDown, KeyA, true);
    const DWORD waited = GetTickCount() - start;
    // Joined before any check that could leave the test: destroying a thread that is still
    // joinable ends the whole program.
    killer.join();
    // A further key to the ended receiver must not add a second line.
    sink.SendKey(KeyUp, KeyA, true);
    EXPECT_LT(waited, TimeoutMs);
    ASSERT_THAT(log.Lines, SizeIs(1));
    EXPECT_THAT(log.Lines[0], HasSubstr("no longer takes keys"));
}

// ---- screen ----------------------------------------------------------------

constexpr int PictureLeft = 40;
// The window stands away from the screen's origin, so mixing up screen and picture coordinates
// shows as wrong pixels.
constexpr int PictureTop = 30;
constexpr int PictureWidth = 64;
constexpr int PictureHeight = 48;

TEST(Win32ScreenSource, APaintedWindowIsCopiedPixelForPixel)
{
    PaintedWindow window(PictureLeft, PictureTop, PictureWidth, PictureHeight);
    Win32ScreenSource screen;
    struct Area {
        int left, top, width, height;
    };
    // The whole window, an inner part, a single pixel.
    const Area areas[] = {{0, 0, PictureWidth, PictureHeight}, {5, 7, 20, 13}, {PictureWidth - 1, 0, 1, 1}};
    for (const Area& a : areas) {
        std::vector<Color> pixels;
        ASSERT_TRUE(screen.Grab(PictureLeft + a.left, PictureTop + a.top, a.width, a.height, pixels))
            << screen.FailureReason();
        ASSERT_THAT(pixels, SizeIs(static_cast<std::size_t>(a.width) * a.height));
        int wrong = 0;
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                // The grabbed pixels lie row by row from the top, as wide as the area. In the area
                // {5, 7, 20, 13}, x = 2 and y = 1 is element 1 * 20 + 2 = 22 and must equal the
                // window's pixel (7, 8).
                const Color want = window.At(a.left + x, a.top + y);
                const Color got = pixels[static_cast<std::size_t>(y) * a.width + x];
                // Every wrong pixel is counted, but only the first five are printed.
                if (got != want && wrong++ < 5)
                    ADD_FAILURE() << "(" << a.left + x << ", " << a.top + y << "): " << std::hex << got << " not "
                                  << want;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(Win32ScreenSource, WhatLiesOffTheMonitorsIsBlack)
{
    PaintedWindow window(PictureLeft, PictureTop, PictureWidth, PictureHeight);
    // One monitor that ends in the middle of the picture, and a second that
    // starts a little further right.
    constexpr int MonitorEnd = PictureLeft + 20;
    // The first monitor ends at 40 + 20 = 60 and the second starts at 70, so columns 20 to 29 of
    // the picture fall in the gap.
    constexpr int GapColumns = 10;
    Win32ScreenOptions options;
    options.Monitors = {{0, 0, MonitorEnd, 400}, {MonitorEnd + GapColumns, 0, 400, 400}};
    Win32ScreenSource screen(options);
    std::vector<Color> pixels;
    ASSERT_TRUE(screen.Grab(PictureLeft, PictureTop, PictureWidth, PictureHeight, pixels));
    for (int y = 0; y < PictureHeight; ++y) {
        for (int x = 0; x < PictureWidth; ++x) {
            const int screenX = PictureLeft + x;
            const bool onMonitor = screenX < MonitorEnd || screenX >= MonitorEnd + GapColumns;
            // The window covers the gap on the real desktop too, so black there can only come from
            // the monitor list given in the options.
            const Color want = onMonitor ? window.At(x, y) : Black;
            // An assertion that stops at the first wrong pixel; otherwise a shifted picture could
            // report up to 64 * 48 = 3072 failures.
            ASSERT_EQ(pixels[static_cast<std::size_t>(y) * PictureWidth + x], want) << x << ", " << y;
        }
    }
}

TEST(Win32ScreenSource, TheScreenEdgeBoundsTheCopy)
{
    const ScreenRect first = Win32ScreenSource::SystemMonitors().front();
    Win32ScreenSource screen;
    std::vector<Color> pixels;
    // Half of the area hangs over the right edge of the desktop.
    const int right = GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN);
    // The area starts four columns before the edge: columns 0 to 3 are on the desktop, 4 to 7
    // beyond it. The grab must still succeed. Only the outer columns are compared, since what the
    // desktop shows in the others is not known.
    ASSERT_TRUE(screen.Grab(right - 4, first.Top, 8, 2, pixels)) << screen.FailureReason();
    for (int y = 0; y < 2; ++y) {
        for (int x = 4; x < 8; ++x)
            EXPECT_EQ(pixels[static_cast<std::size_t>(y) * 8 + x], Black);
    }
}

TEST(Win32ScreenSource, AnAreaOffEveryScreenOrEmptyGivesNoPicture)
{
    Win32ScreenSource screen;
    std::vector<Color> pixels;
    // An area wholly off the screens is refused with a reason, unlike one that is partly off,
    // which is filled up with black.
    EXPECT_FALSE(screen.Grab(-100000, -100000, 20, 20, pixels));
    EXPECT_THAT(screen.FailureReason(), HasSubstr("lies off every screen"));
    EXPECT_FALSE(screen.Grab(0, 0, 0, 20, pixels));
    EXPECT_EQ(screen.FailureReason(), "the capture area is empty");
    // And the next frame on the screen works again.
    EXPECT_TRUE(screen.Grab(0, 0, 20, 20, pixels)) << screen.FailureReason();
}

// ---- lock ------------------------------------------------------------------

constexpr DWORD HelperWaitMs = 10000;
// The helper program's exit code for a lock held elsewhere; it has to stay equal to the constant
// of the same name there.
constexpr int LockRefused = 3;

// A lock name of this run only (no spaces: it goes on a command line).
std::string UniqueLockName()
{
    std::string name = UniqueCaption("OkulonTestLock");
    // For example "OkulonTestLock 1234-1" becomes "OkulonTestLock_1234-1".
    for (char& c : name) {
        if (c == ' ')
            c = '_';
    }
    return name;
}

// The name is widened character by character, which is right for plain ASCII names such as those
// of UniqueLockName.
std::wstring LockArgs(const std::string& name, bool hold = false)
{
    return L"--lock " + std::wstring(name.begin(), name.end()) + (hold ? L" --hold" : L"");
}

TEST(MutexInstanceLock, OneHolderAtATimeAcrossProgramsAndWithinOne)
{
    const std::string lockName = UniqueLockName();
    {
        // The block ends the life of both locks, so the helper started after it must get the name.
        MutexInstanceLock first(lockName);
        ASSERT_TRUE(first.Acquire());
        EXPECT_TRUE(first.Acquire()); // already held
        MutexInstanceLock second(lockName);
        // A thread that owns a Windows mutex may take it again, so a wait on the mutex alone would
        // not refuse this second lock.
        EXPECT_FALSE(second.Acquire());
        HelperProcess other(LockArgs(lockName));
        // Without --hold the helper ends at once and its exit code tells the outcome. Wait gives
        // -1 if the helper did not start or finish, which matches neither expected code.
        EXPECT_EQ(other.Wait(HelperWaitMs), LockRefused);
    }
    HelperProcess after(LockArgs(lockName));
    EXPECT_EQ(after.Wait(HelperWaitMs), 0);
}

TEST(MutexInstanceLock, AKilledHolderLeavesItFree)
{
    const std::string lockName = UniqueLockName();
    HelperProcess holder(LockArgs(lockName, true));
    ASSERT_TRUE(holder.Started());
    // Wait until the holder has made the mutex (only looking: a lock taken
    // here would keep the holder out).
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < HelperWaitMs) {
        if (HANDLE existing = OpenMutexA(SYNCHRONIZE, FALSE, lockName.c_str())) {
            // Closed straight away: a handle left open here would keep the mutex alive after its
            // holder is gone.
            CloseHandle(existing);
            break;
        }
        Sleep(20);
    }
    MutexInstanceLock ours(lockName);
    // If the loop above ran out of time without seeing the mutex, this lock would be granted and
    // the check would fail.
    EXPECT_FALSE(ours.Acquire());
    // Kill returns after the process has ended or its wait has run out, so the next attempt does
    // not race with a holder still shutting down.
    holder.Kill();
    EXPECT_TRUE(ours.Acquire());
}

// ---- clock and sound -------------------------------------------------------

TEST(TickCountClock, CountsMillisecondsOfTheSystem)
{
    TickCountClock clock;
    const std::uint32_t before = clock.TickCount();
    clock.Sleep(60);
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFFFF0 to 0x20 gives 0x30,
    // which is 48 ms.
    const std::uint32_t elapsed = clock.TickCount() - before;
    // The bounds are loose on purpose: the tick count moves in coarse steps, so 60 ms may read as
    // less, and a busy machine may sleep longer.
    EXPECT_GE(elapsed, 40u);
    EXPECT_LT(elapsed, 2000u);
}

TEST(PlaySoundPlayer, FilesThatCannotBePlayedAreLoggedOnceEach)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    const std::string base = WideToUtf8(folder) + UniqueCaption("okulon-sound");
    const std::string missing = base + "-missing.wav";
    const std::string notWave = base + "-text.wav";
    // The unnamed stream closes at the end of this statement, so the text is in the file before
    // the player opens it.
    std::ofstream(notWave) << "not a sound";
    LinesLog log;
    PlaySoundPlayer player(&log);
    // Six plays of two files may leave only two lines, with the missing file's first because it is
    // played first.
    for (int i = 0; i < 3; ++i) {
        player.Play(missing);
        player.Play(notWave);
    }
    // Removed before the assertion, which would leave the test early and the file behind.
    DeleteFileW(Utf8ToWide(notWave).c_str());
    ASSERT_THAT(log.Lines, SizeIs(2));
    EXPECT_THAT(log.Lines[0], HasSubstr("is missing"));
    EXPECT_THAT(log.Lines[1], HasSubstr("cannot be played"));
}

TEST(PlaySoundPlayer, OurSoundReturnsAtOnceAndNeverComplainsOfTheFile)
{
    const std::string sound = WideToUtf8(ProgramFolder()) + "Okulon.wav";
    LinesLog log;
    PlaySoundPlayer player(&log);
    const DWORD start = GetTickCount();
    player.Play(sound);
    player.Play(sound);
    // Two plays in a row within half a second: neither may wait for the sound to finish.
    EXPECT_LT(GetTickCount() - start, 500u);
    // Without an audio device the only line says so.
    for (const std::string& line : log.Lines)
        EXPECT_THAT(line, HasSubstr("No audio output")) << line;
}

} // namespace
} // namespace okulon::test
