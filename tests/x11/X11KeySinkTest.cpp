// The X11 key sink against real X clients: xev (a program of its own) and
// windows made by child processes, with and without a window manager.
// GoogleTest and Qt first: Xlib defines macros (None, Bool, Status) that
// clash with names in their headers.
#include <gtest/gtest.h>

#include "VirtualKeys.h"

#include "VirtualKeySyms.h"
#include "X11KeySink.h"
#include "XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Drives an X11KeySink and checks what really arrived, either by parsing the text xev writes or by
// comparing window ids with those reported by forked children. A fixture test gets its own
// connection, log and sink; it opens its target windows, has FindReceiver look one up by caption,
// and then sends keys, which go to the receiver found last. Other processes answer in their own
// time, so waits poll against a deadline. An environment object holds one connection for the whole
// run, and some tests take another path when a window manager is announced.
extern char** environ;

namespace okulon {
namespace {

// The message numbers SendKey takes first. The ordering test also passes 258 and expects nothing
// to arrive from it.
constexpr int KeyDown = 256;
constexpr int KeyUp = 257;
// Names for the last argument of SendKey. The tests mix both ways and expect one common order of
// arrival.
constexpr bool Send = true;
constexpr bool Post = false;
// An upper bound that only a failing wait uses up: with a look every 20 ms, that is about 500
// looks.
constexpr auto Patience = std::chrono::seconds(10);
constexpr auto PollInterval = std::chrono::milliseconds(20);

// The condition is tried before the clock, so one that already holds costs no sleep, and it gets
// one more try after the last sleep before the wait gives up.
bool WaitUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(PollInterval);
    }
    return true;
}

// Nothing is detected here: the variable has to agree with how the server was set up. Unset, or
// any value but exactly "1", counts as no window manager.
bool WithWindowManager()
{
    const char* wm = std::getenv("OKULON_TEST_WM");
    return wm && std::string(wm) == "1";
}

class RecordingLog : public IEventLog {
public:
    void WriteLog(const std::string& text, int) override { lines.push_back(text); }
    // Counts lines that contain part, not occurrences: a line holding it twice adds one.
    int Count(const std::string& part) const
    {
        return int(std::count_if(lines.begin(), lines.end(),
                                 [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }
    std::vector<std::string> lines;
};

// A top-level window owned by a child process, which lives until Close.
struct WindowLook {
    std::optional<std::string> netWmName; // UTF-8
    std::optional<std::string> wmName;    // Latin-1 (STRING)
    long pid = 0;                         // _NET_WM_PID; 0: not set
    // Inside a frame window, marked as managed (WM_STATE), as a reparenting
    // window manager leaves a client.
    bool framed = false;
};

// The window belongs to a separate process and so to a separate X client, as a real program's
// would. If a step of the set-up fails, Id() stays None. The object owns the child and the pipe
// end that keeps it alive, hence no copies.
class ForeignWindow {
public:
    explicit ForeignWindow(const WindowLook& look)
    {
        // The child sends its window id through ready. Nothing is ever written to hold: the child
        // blocks reading it until the parent closes the write end.
        int ready[2];
        int hold[2];
        if (pipe(ready) != 0 || pipe(hold) != 0)
            return;
        m_pid = fork();
        // RunChild does not return, so everything after this block runs in the parent alone.
        if (m_pid == 0) {
            close(ready[0]);
            close(hold[1]);
            RunChild(look, ready[1], hold[0]);
        }
        // With its own write end still open, the parent would never see end of file, and the read
        // below would hang if the child exits without writing an id.
        close(ready[1]);
        close(hold[0]);
        m_hold = hold[1];
        Window window = None;
        // Blocks until the child has synced with the server, so the window already exists there
        // when the constructor returns.
        if (read(ready[0], &window, sizeof window) == ssize_t(sizeof window))
            m_window = window;
        close(ready[0]);
    }
    ~ForeignWindow() { Close(); }
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    Window Id() const { return m_window; }

    // Ends the child; its windows go with its connection.
    void Close()
    {
        // Tests call Close themselves and the destructor calls it again; the pid of -1 set below
        // makes the second call do nothing.
        if (m_pid <= 0)
            return;
        // This must come before waitpid: closing the write end is what ends the child's read loop,
        // and waiting first would block for good.
        close(m_hold);
        waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    // Runs in the forked copy of the test program and leaves through _exit, so the child never
    // runs the test program's exit handlers or flushes output buffers it inherited.
    [[noreturn]] static void RunChild(const WindowLook& look, int readyFd, int holdFd)
    {
        // Copies of other windows' pipes would keep those children alive
        // after their Close.
        constexpr int FirstFreeFd = 3;
        constexpr int MaxFd = 1024;
        // The child's copies of the parent's X connection sockets go too. That does not end those
        // connections, since the parent still has them open.
        for (int fd = FirstFreeFd; fd < MaxFd; ++fd) {
            if (fd != readyFd && fd != holdFd)
                close(fd);
        }
        // Opened after the fork, so the child is a client in its own right and its windows vanish
        // when it disconnects.
        Display* d = XOpenDisplay(nullptr);
        if (!d)
            _exit(1);
        Window parent = DefaultRootWindow(d);
        if (look.framed) {
            // The 120x80 client at (10, 10) reaches to (130, 90), so it lies wholly inside this
            // 140x100 frame. Being a child of the frame, it is not a top-level window.
            parent = XCreateSimpleWindow(d, parent, 10, 10, 140, 100, 0, 0, 0);
            XMapWindow(d, parent);
        }
        const Window w = XCreateSimpleWindow(d, parent, 10, 10, 120, 80, 0, 0, 0);
        if (look.framed) {
            const Atom wmState = XInternAtom(d, "WM_STATE", False);
            // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the
            // elements must be long and the count is 2 elements, not bytes. The same holds for the
            // pid below.
            const long state[] = {NormalState, None};
            XChangeProperty(d, w, wmState, wmState, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(state), 2);
        }
        // A title left out sets no property at all, which is not the same as an empty title. The
        // length is in bytes, without a terminating zero.
        if (look.netWmName) {
            XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                            PropModeReplace, reinterpret_cast<const unsigned char*>(look.netWmName->data()),
                            int(look.netWmName->size()));
        }
        if (look.wmName) {
            XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(look.wmName->data()), int(look.wmName->size()));
        }
        if (look.pid != 0) {
            const long pid = look.pid;
            XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&pid), 1);
        }
        // Mapped only after the properties are set, so a window manager finds the title and pid in
        // place when it takes the window over.
        XMapWindow(d, w);
        // The id may be told only once the server has handled all of the above; otherwise the
        // parent could look for a window that is not there yet.
        XSync(d, False);
        if (write(readyFd, &w, sizeof w) != ssize_t(sizeof w))
            _exit(1);
        char c;
        // Read returns 0 once no write end of hold is open, and that ends the loop.
        while (read(holdFd, &c, 1) > 0) {
        }
        XCloseDisplay(d);
        _exit(0);
    }

    pid_t m_pid = -1;
    int m_hold = -1;
    Window m_window = None;
};

// One key event as xev reports it.
struct KeyLine {
    bool press = false;
    // xev prints "synthetic YES" for events made with XSendEvent; a key from the keyboard itself
    // shows NO.
    bool synthetic = false;
    unsigned long keysym = 0;
    bool operator==(const KeyLine& o) const
    {
        return press == o.press && synthetic == o.synthetic && keysym == o.keysym;
    }
};

// GoogleTest prints events this way when a comparison fails. XKeysymToString returns null for a
// keysym without a name, shown as "?".
std::ostream& operator<<(std::ostream& os, const KeyLine& k)
{
    const char* name = XKeysymToString(k.keysym);
    return os << (k.press ? "press " : "release ") << (name ? name : "?") << (k.synthetic ? "" : " (real)");
}

// Any message other than KeyDown makes a release, so pass only KeyDown or KeyUp. Expected(256, 32)
// is a synthetic press with the keysym of code 32.
KeyLine Expected(int message, int code)
{
    return {message == KeyDown, true, KeysymForVirtualKey(code)};
}

// xev started with its keyboard events going to a file.
class Xev {
public:
    Xev()
    {
        char path[] = "/tmp/okulon-xev-XXXXXX";
        // mkstemp is used to get a unique, existing file. Its descriptor is not needed, because
        // the spawned xev opens the path again as its standard output.
        const int fd = mkstemp(path);
        if (fd < 0)
            return;
        close(fd);
        m_path = path;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, m_path.c_str(), O_WRONLY | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        char* argv[] = {const_cast<char*>("xev"), const_cast<char*>("-event"), const_cast<char*>("keyboard"),
                        nullptr};
        if (posix_spawnp(&m_pid, "xev", &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Xev()
    {
        // The check matters beyond tidiness: kill with a pid of -1 would signal every process the
        // user may signal.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        if (!m_path.empty())
            unlink(m_path.c_str());
    }
    Xev(const Xev&) = delete;
    Xev& operator=(const Xev&) = delete;

    bool Started() const { return m_pid > 0; }

    // Reads the whole file anew on each call, so a poll sees what xev has added since the last
    // one.
    std::string Output() const
    {
        std::ifstream in(m_path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The top-level window xev names in its first line (0 until it has written it).
    Window OuterWindow() const
    {
        const std::string out = Output();
        const std::string tag = "Outer window is ";
        const auto at = out.find(tag);
        // strtoul accepts the 0x prefix and stops at the first character that is no hex digit:
        // "0x1e00001, inner" gives 0x1e00001.
        return at == std::string::npos ? None : std::strtoul(out.c_str() + at + tag.size(), nullptr, 16);
    }

    // An event spans several lines of xev's output. Its first line opens it and the line with the
    // keysym completes it, so an event whose keysym line is not written yet is not returned.
    std::vector<KeyLine> KeyEvents() const
    {
        std::vector<KeyLine> events;
        std::istringstream in(Output());
        std::string line;
        std::optional<KeyLine> open;
        while (std::getline(in, line)) {
            // rfind with position 0 can match only at the start of the line, so the same words
            // further along do not open an event.
            const bool press = line.rfind("KeyPress event", 0) == 0;
            if (press || line.rfind("KeyRelease event", 0) == 0) {
                open = KeyLine{press, line.find("synthetic YES") != std::string::npos, 0};
                continue;
            }
            const auto at = line.find("(keysym 0x");
            // Without an open event the line is ignored, so each header yields at most one entry.
            if (open && at != std::string::npos) {
                // Skips "(keysym " but keeps the 0x for strtoul: "(keysym 0x20, space)" gives 32.
                open->keysym = std::strtoul(line.c_str() + at + std::string("(keysym ").size(), nullptr, 16);
                events.push_back(*open);
                open.reset();
            }
        }
        return events;
    }

    // Waits until at least count key events have arrived.
    bool WaitForKeys(std::size_t count) const
    {
        // At least, not exactly: callers then compare the full list, so a surplus event that has
        // arrived by then shows up as a mismatch.
        return WaitUntil([&] { return KeyEvents().size() >= count; });
    }

private:
    pid_t m_pid = -1;
    std::string m_path;
};

// The sink holds pointers to the display and the log. Members are destroyed in reverse order, so
// m_sink must stay declared after m_connection and m_log.
class KeySinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip here also keeps the test body from running, so no test meets an m_sink that is
        // still null.
        if (!m_connection)
            GTEST_SKIP() << "no X server";
        m_display = m_connection.Get();
        m_sink = std::make_unique<X11KeySink>(m_display, &m_log);
    }

    // Looks the caption up until it is found (a window manager takes a moment
    // to manage a new window); the misses logged meanwhile are forgotten.
    bool FindEventually(const std::string& caption)
    {
        const bool found = WaitUntil([&] { return m_sink->FindReceiver(caption); });
        m_log.lines.clear();
        return found;
    }

    // Waits until the window manager lists window among its clients.
    bool WaitManaged(Window window)
    {
        // Without a window manager there is no list to wait for, and ForeignWindow has already
        // synced its window with the server.
        if (!WithWindowManager())
            return true;
        const Atom list = XInternAtom(m_display, "_NET_CLIENT_LIST", False);
        return WaitUntil([&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            bool listed = false;
            // A root window without the property still gives Success, but with null data, so both
            // are checked. The 4096 is in 32-bit units, one per window.
            if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), list, 0, 4096, False, XA_WINDOW, &type,
                                   &format, &count, &after, &data)
                    == Success
                && data) {
                // Xlib hands out format 32 items as longs, whatever the size of long, so the array
                // is walked as unsigned long.
                const auto* windows = reinterpret_cast<const unsigned long*>(data);
                listed = std::find(windows, windows + count, window) != windows + count;
            }
            if (data)
                XFree(data);
            return listed;
        });
    }

    bool WindowExists(Window window)
    {
        // Asking about a window that is gone raises an X error, and Xlib's default handler would
        // end the test program. The sync makes that error arrive while the trap is still in place.
        XErrorTrap trap(m_display);
        XWindowAttributes attributes{};
        const Status ok = XGetWindowAttributes(m_display, window, &attributes);
        return trap.SyncAndTake() == 0 && ok;
    }

    XConnection m_connection;
    Display* m_display = nullptr;
    RecordingLog m_log;
    std::unique_ptr<X11KeySink> m_sink;
};

// Between the real keys come codes that cannot be delivered and a message that is no key message.
// Neither may reach xev or disturb the order.
TEST_F(KeySinkTest, XevGetsSentAndPostedKeysInOrderAndNothingElse)
{
    Xev xev;
    ASSERT_TRUE(xev.Started()) << "xev (x11-utils) is needed";
    ASSERT_TRUE(FindEventually("Event Tester"));

    constexpr int Space = 32;
    constexpr int LetterA = 65;
    constexpr int Return = 13;
    constexpr int Numpad0 = 96;
    constexpr int LeftShift = 160;
    constexpr int F5 = 116;
    struct Step {
        int message;
        int code;
        bool synchronous;
    };
    // Some keys go down one way and up the other, and Shift stays down across Return, so a posted
    // key overtaking a sent one, or the reverse, would break the expected order.
    const Step steps[] = {
        {KeyDown, Space, Send},     {KeyUp, Space, Send},       {KeyDown, LetterA, Post},
        {KeyUp, LetterA, Post},     {KeyDown, LeftShift, Send}, {KeyDown, Return, Post},
        {KeyUp, Return, Send},      {KeyUp, LeftShift, Post},   {KeyDown, Numpad0, Post},
        {KeyUp, Numpad0, Send},     {KeyDown, F5, Post},        {KeyUp, F5, Post},
    };
    // Codes without a key here: none in X, outside the chooser's range, and
    // F13, which X has but Xvfb's keymap does not.
    constexpr int F13 = 124;
    const int undeliverable[] = {0, 7, 255, 256, -1, F13};
    constexpr int Repeats = 3;
    constexpr int OtherMessage = 258;

    std::vector<KeyLine> expected;
    for (const Step& s : steps) {
        for (int r = 0; r < Repeats; ++r) {
            for (int code : undeliverable)
                m_sink->SendKey(s.message, code, s.synchronous);
        }
        // A valid code under a foreign message: no event is expected, and no log line either.
        m_sink->SendKey(OtherMessage, s.code, s.synchronous);
        m_sink->SendKey(s.message, s.code, s.synchronous);
        expected.push_back(Expected(s.message, s.code));
    }
    ASSERT_TRUE(xev.WaitForKeys(expected.size()));
    EXPECT_EQ(xev.KeyEvents(), expected);
    // xev's own window, never a window manager's frame around it (xev
    // writes its window's number out with its first event).
    EXPECT_EQ(m_sink->Receiver(), xev.OuterWindow());
    // The 12 steps try 6 codes 3 times each, 216 calls in all, yet only 6 lines may appear: one
    // per code, however often it is repeated.
    EXPECT_EQ(m_log.lines.size(), std::size(undeliverable));
    for (int code : undeliverable)
        EXPECT_EQ(m_log.Count("Key code " + std::to_string(code) + " "), 1) << code;
}

// Checks the keysym table first, then the delivery of each code that has a keysym.
TEST_F(KeySinkTest, EveryChooserCodeWithAKeysymArrivesAsThatKeysym)
{
    // The keys the chooser offers that any keyboard layout X knows has.
    const std::pair<int, int> mustHaveKeysym[] = {
        {8, 9}, {13, 13}, {16, 20}, {27, 27}, {32, 40}, {45, 46}, {48, 57}, {65, 93}, {96, 135},
        {144, 145}, {160, 183}, {186, 192}, {219, 222}, {226, 226},
    };
    // Both ends of a range are included: {16, 20} checks 16, 17, 18, 19 and 20.
    for (const auto& [first, last] : mustHaveKeysym) {
        for (int code = first; code <= last; ++code)
            EXPECT_NE(KeysymForVirtualKey(code), 0u) << code << " " << VirtualKeyName(code).toStdString();
    }
    // Keysyms of the table that Xvfb's built-in keymap has no key for.
    const std::set<std::string> absentOnXvfb = {
        "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24",
        "Clear", "Select", "Execute", "KP_Separator", "XF86Stop", "Massyo", "Touroku",
        "3270_Attn", "3270_CursorSelect", "3270_ExSelect", "3270_EraseEOF", "3270_PA1",
    };

    Xev xev;
    ASSERT_TRUE(xev.Started());
    ASSERT_TRUE(FindEventually("Event Tester"));
    std::vector<KeyLine> expected;
    std::size_t dropped = 0;
    for (int code = 0; code < CodeCount; ++code) {
        const std::string name = VirtualKeyName(code).toStdString();
        const unsigned long keysym = KeysymForVirtualKey(code);
        // A code the chooser has no name for must have no keysym either. A named code without a
        // keysym is merely passed over.
        if (name == "n/a") {
            EXPECT_EQ(keysym, 0u) << code << " has no constant";
            continue;
        }
        if (keysym == 0)
            continue;
        const char* keysymName = XKeysymToString(keysym);
        ASSERT_NE(keysymName, nullptr) << name;
        // Even codes are sent and odd ones posted, so both ways are covered: 32 is sent, 65
        // posted.
        const bool synchronous = code % 2 == 0;
        m_sink->SendKey(KeyDown, code, synchronous);
        m_sink->SendKey(KeyUp, code, synchronous);
        // Keycode 0 means the server's keymap has no key for this keysym. The press and the
        // release are then both dropped but logged as one line, so the count goes up once per
        // code.
        if (XKeysymToKeycode(m_display, keysym) == 0) {
            EXPECT_TRUE(absentOnXvfb.count(keysymName)) << name << " " << keysymName;
            ++dropped;
            continue;
        }
        EXPECT_FALSE(absentOnXvfb.count(keysymName)) << name << " " << keysymName;
        expected.push_back(Expected(KeyDown, code));
        expected.push_back(Expected(KeyUp, code));
    }
    ASSERT_TRUE(xev.WaitForKeys(expected.size()));
    EXPECT_EQ(xev.KeyEvents(), expected);
    EXPECT_EQ(m_log.lines.size(), dropped);
}

TEST_F(KeySinkTest, TitleMatchesExactlyInUtf8)
{
    const std::string cyrillic = "Клавиатура Окулон";
    ForeignWindow utf8({cyrillic, "Fallback title", 0});
    ForeignWindow latin1({std::nullopt, "Caf\xe9", 0});
    ASSERT_TRUE(FindEventually(cyrillic));
    EXPECT_EQ(m_sink->Receiver(), utf8.Id());
    ASSERT_TRUE(FindEventually("Caf\xc3\xa9")); // the Latin-1 title read as UTF-8
    EXPECT_EQ(m_sink->Receiver(), latin1.Id());

    const std::string notTitles[] = {
        "Клавиатура",           // a prefix
        "клавиатура окулон",    // another case
        cyrillic + " ",         // longer
        "Fallback title",       // WM_NAME does not count next to _NET_WM_NAME
        "Caf",                  // a prefix of a WM_NAME
        "Caf\xe9",              // the Latin-1 bytes themselves
    };
    // FindReceiver is called directly, because both windows have already been found and a miss is
    // conclusive. Waiting for six misses would take 10 seconds each.
    for (const std::string& caption : notTitles) {
        EXPECT_FALSE(m_sink->FindReceiver(caption)) << caption;
        // A failed lookup must also clear the receiver instead of keeping the one found before.
        EXPECT_EQ(m_sink->Receiver(), 0u) << caption;
    }
}

TEST_F(KeySinkTest, WithoutAClientListTheClientInsideAFrameIsFound)
{
    if (WithWindowManager())
        GTEST_SKIP() << "the window manager's client list answers here";
    const std::string title = "Framed client";
    ForeignWindow framed({title, std::nullopt, 0, true});
    // Once a window carries WM_STATE, unmanaged top-level windows no longer count.
    ForeignWindow unmanaged({"Unmanaged", std::nullopt, 0});
    // One lookup is enough: both windows were synced with the server before their constructors
    // returned.
    ASSERT_TRUE(m_sink->FindReceiver(title));
    EXPECT_EQ(m_sink->Receiver(), framed.Id());
    EXPECT_FALSE(m_sink->FindReceiver("Unmanaged"));
}

TEST_F(KeySinkTest, OwnWindowsAreNeverFound)
{
    const std::string title = "Shared title";
    ForeignWindow foreign({title, std::nullopt, 0});
    ASSERT_TRUE(WaitManaged(foreign.Id()));
    // Ours comes later and so lies on top: a lookup by stacking order alone would take it.
    ForeignWindow own({title, std::nullopt, long(getpid())});
    ASSERT_TRUE(WaitManaged(own.Id()));

    ASSERT_TRUE(m_sink->FindReceiver(title));
    EXPECT_EQ(m_sink->Receiver(), foreign.Id());
    foreign.Close();
    // Only the window with our pid still bears the title, so a hit here could only be that one.
    EXPECT_FALSE(m_sink->FindReceiver(title));
}

TEST_F(KeySinkTest, EmptyCaptionTakesOnlyAnUntitledClientWindow)
{
    ForeignWindow titled({"Titled", std::nullopt, 0});
    ForeignWindow untitled({std::nullopt, std::nullopt, 0});
    ASSERT_TRUE(WaitManaged(titled.Id()));
    ASSERT_TRUE(WaitManaged(untitled.Id()));
    // The titled window is there to be passed over: an empty caption means a window without a
    // title, not any window.
    if (WithWindowManager()) {
        ASSERT_TRUE(m_sink->FindReceiver(""));
        EXPECT_EQ(m_sink->Receiver(), untitled.Id());
    } else {
        // Unmanaged windows are not known to be programs' main windows.
        EXPECT_FALSE(m_sink->FindReceiver(""));
    }
}

TEST_F(KeySinkTest, VanishedReceiverIsLoggedOnceAndALaterLookupWorks)
{
    const std::string title = "Short-lived";
    auto window = std::make_unique<ForeignWindow>(WindowLook{title, std::nullopt, 0});
    ASSERT_TRUE(FindEventually(title));
    const Window first = m_sink->Receiver();

    constexpr int Sends = 200;
    constexpr int CloseAt = 50;
    constexpr int LetterA = 65;
    for (int i = 0; i < Sends; ++i) {
        if (i == CloseAt) {
            window->Close();
            // Close only guarantees that the process has ended. Waiting until the server has
            // dropped the window makes sure that every later key meets a missing receiver.
            ASSERT_TRUE(WaitUntil([&] { return !WindowExists(first); }));
        }
        // The remainders by 2 and 3 combine press and release with both ways of sending: 0 is a
        // sent press, 1 a posted release, 2 a posted press, 3 a sent release.
        m_sink->SendKey(i % 2 == 0 ? KeyDown : KeyUp, LetterA, i % 3 == 0);
    }
    // 50 keys go to the living window and 150 to the vanished one; those 150 may leave only one
    // line.
    EXPECT_EQ(m_log.lines.size(), 1u);
    EXPECT_EQ(m_log.Count(title), 1);

    ForeignWindow again({title, std::nullopt, 0});
    ASSERT_TRUE(FindEventually(title));
    EXPECT_EQ(m_sink->Receiver(), again.Id());
    for (int i = 0; i < CloseAt; ++i)
        m_sink->SendKey(i % 2 == 0 ? KeyDown : KeyUp, LetterA, i % 2 == 0);
    // The new window gets 50 keys without a complaint, so the earlier loss does not linger in the
    // sink.
    EXPECT_TRUE(m_log.lines.empty());
}

TEST_F(KeySinkTest, MissingReceiverDropsKeysAndIsLoggedOncePerChange)
{
    Xev xev;
    ASSERT_TRUE(xev.Started());
    ASSERT_TRUE(FindEventually("Event Tester"));

    // The real title is a prefix of this one, so a lookup matching only the beginning would
    // wrongly find xev.
    const std::string missing = "Event Tester 2";
    constexpr int Sends = 20;
    constexpr int LetterA = 65;
    constexpr int Space = 32;
    EXPECT_FALSE(m_sink->FindReceiver(missing));
    for (int i = 0; i < Sends; ++i)
        m_sink->SendKey(i % 2 == 0 ? KeyDown : KeyUp, LetterA, i % 3 == 0);
    EXPECT_FALSE(m_sink->FindReceiver(missing));
    // Two failed lookups and 20 dropped keys add up to one line.
    EXPECT_EQ(m_log.lines.size(), 1u);
    EXPECT_EQ(m_log.Count("\"" + missing + "\""), 1);

    // Finding a window in between makes the next miss news again.
    ASSERT_TRUE(m_sink->FindReceiver("Event Tester"));
    m_sink->SendKey(KeyDown, Space, Send);
    m_sink->SendKey(KeyUp, Space, Post);
    EXPECT_FALSE(m_sink->FindReceiver(missing));
    EXPECT_EQ(m_log.Count("\"" + missing + "\""), 2);

    // Only the two Space events: none of the 20 letter keys may have gone to xev, though it was
    // the receiver before the failed lookup.
    const std::vector<KeyLine> expected = {Expected(KeyDown, Space), Expected(KeyUp, Space)};
    ASSERT_TRUE(xev.WaitForKeys(expected.size()));
    EXPECT_EQ(xev.KeyEvents(), expected);
}

// The server starts afresh whenever its last client leaves, and refuses
// connections meanwhile; one connection held for the whole run keeps it up
// between the tests.
class HoldServer : public ::testing::Environment {
public:
    void SetUp() override { m_connection = std::make_unique<XConnection>(); }
    void TearDown() override { m_connection.reset(); }

private:
    std::unique_ptr<XConnection> m_connection;
};
// The call runs during static initialization, before the tests start, and the constant exists only
// to trigger it. GoogleTest takes ownership of the object and deletes it.
const auto* const HeldServer = ::testing::AddGlobalTestEnvironment(new HoldServer);

// A plain test, not one of the fixture's, since the fixture skips when there is no server and this
// case must run then too.
TEST(KeySinkWithoutServer, NullDisplayDoesNothing)
{
    RecordingLog log;
    X11KeySink sink(nullptr, &log);
    EXPECT_FALSE(sink.FindReceiver("Anything"));
    sink.SendKey(KeyDown, 65, Send);
    EXPECT_EQ(sink.Receiver(), 0u);
}

} // namespace
} // namespace okulon
