// The X11 screen copy against a picture that an image viewer (feh) shows on
// the test's own X server: read back pixel for pixel, directly and through
// the engine's capture, with and without shared memory, partly and wholly off
// the screen.
//
// The same binary runs on several servers (see CMakeLists.txt); what differs
// between them is told through OKULON_EXPECT_SHM (0: the server has no
// MIT-SHM) and OKULON_EXPECT_MONITORS (monitors the server reports).
#include "Capture.h"
#include "ImageFiles.h"
#include "TestSupport.h"
#include "X11ScreenSource.h"
#include "XConnection.h"

#include <gtest/gtest.h>
// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

// POSIX leaves it to the program to declare environ. The viewers are spawned with it, so feh sees
// the same DISPLAY variable as the test.
extern char** environ;

namespace okulon {
namespace {

constexpr int PictureWidth = 160;
constexpr int PictureHeight = 120;
// These two serve as bit masks in PictureColor, so each has to stay one less than a power of two.
constexpr int FiveBitTop = 31;
constexpr int SixBitTop = 63;
// Spent twice at most: once for all three windows to appear and once more for all three to be
// painted.
constexpr auto ViewerStartTimeout = std::chrono::seconds(15);
constexpr auto PollInterval = std::chrono::milliseconds(20);

constexpr int FiveBitShift = 3; // 8 bits down to 5
constexpr int SixBitShift = 2;  // 8 bits down to 6

// Every pixel has a colour of its own. Each channel's low bits are 0, so a
// screen of 16 bits per pixel (5 bits red, 6 green, 5 blue) keeps the colour
// whether the viewer dithers or not.
Color PictureColor(int x, int y)
{
    // The pixel's running number, 0 to 19199, is cut into 5, 6 and 5 bits. Those 16 bits could
    // number 65536 pixels, so no two pixels share a colour. Pixel (5, 2) has i = 325: red is 5 <<
    // 3 = 40, green is (325 >> 5) << 2 = 40 and blue is 0.
    const int i = y * PictureWidth + x;
    return Rgb((i & FiveBitTop) << FiveBitShift, ((i >> 5) & SixBitTop) << SixBitShift,
               ((i >> 11) & FiveBitTop) << FiveBitShift);
}

// Bits of the default visual's red, green and blue (8 each at depth 24).
int g_channelBits[3] = {8, 8, 8};

// A colour as a screen with fewer bits per channel holds it, read back as
// 8 bits a channel: the value spread over 0..255.
int AsScreenHolds(int v, int bits)
{
    // At 8 bits or more nothing is lost, so the value must come back unchanged.
    if (bits >= 8)
        return v;
    // The top value of the reduced channel maps to 255, and adding top / 2 rounds to the nearest
    // step. With 5 bits, 40 becomes 40 >> 3 = 5, then (5 * 255 + 15) / 31 = 41. The expected
    // colour is therefore 41, not 40. The division needs bits to be at least 1.
    const int top = (1 << bits) - 1;
    return ((v >> (8 - bits)) * 255 + top / 2) / top;
}

// Depends on g_channelBits, which the Scene constructor fills from the default visual. Called
// earlier, it would assume 8 bits a channel.
Color AsShown(Color c)
{
    return Rgb(AsScreenHolds(RedOf(c), g_channelBits[0]), AsScreenHolds(GreenOf(c), g_channelBits[1]),
               AsScreenHolds(BlueOf(c), g_channelBits[2]));
}

// Sets the shared memory switch alone; the other options, such as the monitors, keep their
// defaults.
X11ScreenOptions ShmOptions(bool allowShm)
{
    X11ScreenOptions o;
    o.AllowShm = allowShm;
    return o;
}

bool ExpectShm()
{
    // Only the exact text "0" turns the expectation off. An unset variable or another value means
    // that shared memory has to be in use.
    const char* v = std::getenv("OKULON_EXPECT_SHM");
    return !(v && std::string(v) == "0");
}

std::size_t ExpectedMonitors()
{
    const char* v = std::getenv("OKULON_EXPECT_MONITORS");
    // One monitor is assumed when the variable is unset. Text that is not a number gives 0 through
    // atoi.
    return v ? static_cast<std::size_t>(std::atoi(v)) : 1;
}

// A feh process showing the picture 1:1 without a border at a known place.
class Viewer {
public:
    Viewer(const std::string& file, const std::string& title, int left, int top)
        : Title(title)
        , Left(left)
        , Top(top)
    {
        // An X geometry string, such as 160x120+560+452 for the middle viewer on a screen of 1280
        // x 1024.
        const std::string geometry = std::to_string(PictureWidth) + "x" + std::to_string(PictureHeight) + "+" +
                                     std::to_string(left) + "+" + std::to_string(top);
        std::vector<std::string> args = {"feh", "--borderless", "--zoom", "100", "--geometry", geometry,
                                         "--title", title, file};
        // posix_spawnp wants writable char pointers, so argv points into the strings of args. args
        // must stay alive and unchanged until the call returns.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        // The null pointer marks the end of the argument list.
        argv.push_back(nullptr);
        // The call returns an error number instead of setting errno. After a failure the pid is
        // unspecified, so it is put back to 0, the value that Started() and the destructor read as
        // no process.
        if (posix_spawnp(&m_pid, "feh", nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = 0;
    }
    ~Viewer()
    {
        // The test for a positive pid matters: kill with pid 0 would signal the test's whole
        // process group.
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            // Blocks until feh has ended and collects its exit status, so no zombie stays behind
            // and the picture file can be removed afterwards.
            waitpid(m_pid, nullptr, 0);
        }
    }
    // A copy would signal and wait for the same process a second time.
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    bool Started() const { return m_pid > 0; }
    bool Contains(int x, int y) const
    {
        // The right and bottom edges are exclusive: a viewer at left 0 covers columns 0 to 159.
        return x >= Left && y >= Top && x < Left + PictureWidth && y < Top + PictureHeight;
    }

    std::string Title;
    int Left;
    int Top;

private:
    pid_t m_pid = 0;
};

bool IsMappedWindowTitled(Display* d, Window w, const std::string& title)
{
    char* name = nullptr;
    bool match = false;
    // XFetchName allocates the name, which has to be given back with XFree whether it matches or
    // not.
    if (XFetchName(d, w, &name) && name) {
        match = title == name;
        XFree(name);
    }
    XWindowAttributes a;
    // The attributes are asked for only after the title matched. IsViewable means that the window
    // and all its ancestors are mapped, which is more than having been created.
    return match && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

bool WindowShown(Display* d, const std::string& title)
{
    // Only the direct children of the root window are searched, so the title has to be set on a
    // top-level window itself.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count))
        return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i)
        found = IsMappedWindowTitled(d, children[i], title);
    // Xlib allocates the list of children and leaves the pointer null when there are none.
    if (children)
        XFree(children);
    return found;
}

// The X server with three viewers: one in the top-left corner, one in the
// middle and one hanging over the bottom-right corner of the screen.
struct Scene {
    // The one display connection that the fixture and the sources in the tests borrow. It has to
    // outlive them all.
    XConnection Connection;
    int RootWidth = 0;
    int RootHeight = 0;
    std::filesystem::path Folder;
    std::unique_ptr<Viewer> TopLeft, Middle, Corner;
    // Empty means that the scene is ready. After an early return from the constructor the viewers
    // may be null, and Expected() would dereference them, so the fixture stops each test while
    // this holds text.
    std::string Problem; // why the scene could not be set up

    Scene()
    {
        Display* d = Connection.Get();
        if (!d) {
            Problem = "no X server (DISPLAY)";
            return;
        }
        RootWidth = DisplayWidth(d, DefaultScreen(d));
        RootHeight = DisplayHeight(d, DefaultScreen(d));
        const Visual* visual = DefaultVisual(d, DefaultScreen(d));
        // The number of set bits in a mask is the channel's width: a red mask of 0xF800 gives 5.
        // This has to come before WaitUntilPainted, which compares colours through AsShown.
        g_channelBits[0] = std::popcount(visual->red_mask);
        g_channelBits[1] = std::popcount(visual->green_mask);
        g_channelBits[2] = std::popcount(visual->blue_mask);
        char pattern[] = "/tmp/okulon-screen-XXXXXX";
        // mkdtemp writes the name of the new folder over the X characters in pattern. If it fails,
        // the picture goes straight into /tmp, a case the destructor must recognise.
        Folder = mkdtemp(pattern) ? pattern : "/tmp";
        const std::string file = (Folder / "picture.bmp").string();
        Bitmap picture(PictureWidth, PictureHeight);
        for (int y = 0; y < PictureHeight; ++y)
            for (int x = 0; x < PictureWidth; ++x)
                picture.SetPixel(x, y, PictureColor(x, y));
        constexpr int BmpBits = 24;
        if (auto error = WriteBmpFile(file, picture, BmpBits)) {
            Problem = *error;
            return;
        }
        // With these overhangs the corner viewer keeps 160 - 60 = 100 columns and 120 - 50 = 70
        // rows on the screen.
        constexpr int CornerOverhangX = 60;
        constexpr int CornerOverhangY = 50;
        TopLeft = std::make_unique<Viewer>(file, "okulon-top-left", 0, 0);
        Middle = std::make_unique<Viewer>(file, "okulon-middle", RootWidth / 2 - PictureWidth / 2,
                                          RootHeight / 2 - PictureHeight / 2);
        Corner = std::make_unique<Viewer>(file, "okulon-corner", RootWidth - PictureWidth + CornerOverhangX,
                                          RootHeight - PictureHeight + CornerOverhangY);
        // A single deadline is shared by the three viewers. They start side by side, so waiting
        // for the first also gives the others time.
        const auto deadline = std::chrono::steady_clock::now() + ViewerStartTimeout;
        for (const Viewer* v : Viewers()) {
            if (!v->Started()) {
                Problem = "feh did not start";
                return;
            }
            while (!WindowShown(d, v->Title)) {
                if (std::chrono::steady_clock::now() > deadline) {
                    Problem = "the window " + v->Title + " did not appear";
                    return;
                }
                std::this_thread::sleep_for(PollInterval);
            }
        }
        WaitUntilPainted();
    }
    ~Scene()
    {
        // The viewers end first, since each reset waits for its process and feh has the picture in
        // the folder open by name.
        TopLeft.reset();
        Middle.reset();
        Corner.reset();
        std::error_code ignored;
        // Never delete /tmp itself: Folder holds that path when no private folder could be made,
        // and also needs no removal then.
        if (Folder != "/tmp")
            std::filesystem::remove_all(Folder, ignored);
    }

    std::vector<const Viewer*> Viewers() const { return {TopLeft.get(), Middle.get(), Corner.get()}; }

    // What the screen shows at (x, y): black off the root window, the picture
    // inside a viewer, nothing known elsewhere (the root's background).
    std::optional<Color> Expected(int x, int y) const
    {
        // This test has to come first. The corner viewer's rectangle reaches past the screen, and
        // Contains() would otherwise claim picture colours for pixels that must be black.
        if (x < 0 || y < 0 || x >= RootWidth || y >= RootHeight)
            return Black;
        for (const Viewer* v : Viewers())
            if (v->Contains(x, y))
                return AsShown(PictureColor(x - v->Left, y - v->Top));
        return std::nullopt;
    }

    // A viewer shows its window before it paints it: wait for the picture
    // (a plain copy of each viewer's middle pixel row).
    void WaitUntilPainted()
    {
        // Shared memory is forbidden here, so the wait relies on the plain copy alone, whatever
        // the server offers. No log is passed either.
        X11ScreenSource source(Connection.Get(), nullptr, ShmOptions(false));
        std::vector<Color> row;
        const auto deadline = std::chrono::steady_clock::now() + ViewerStartTimeout;
        for (const Viewer* v : Viewers()) {
            // The middle row is on the screen for the corner viewer too: its top is RootHeight -
            // 70, so the row is RootHeight - 10. Its last 60 columns lie past the right edge and
            // are expected to be black.
            const int y = v->Top + PictureHeight / 2;
            for (;;) {
                source.Grab(v->Left, y, PictureWidth, 1, row);
                bool painted = true;
                for (int x = 0; x < PictureWidth; ++x)
                    painted = painted && (!Expected(v->Left + x, y) || row[x] == *Expected(v->Left + x, y));
                // Running out of time is not reported here. The tests then compare the unpainted
                // pixels and name the first one that differs.
                if (painted || std::chrono::steady_clock::now() > deadline)
                    break;
                std::this_thread::sleep_for(PollInterval);
            }
        }
    }
};

Scene* g_scene = nullptr;

class SceneEnvironment : public ::testing::Environment {
public:
    // The scene is built here and not during static initialisation, so the processes start only
    // when GoogleTest begins to run tests. All tests then share it.
    void SetUp() override { g_scene = new Scene; }
    void TearDown() override
    {
        delete g_scene;
        g_scene = nullptr;
    }
};

// Registration happens during static initialisation, because an environment has to be known before
// RUN_ALL_TESTS. GoogleTest takes ownership and deletes it; the variable exists only to make the
// call happen.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new SceneEnvironment);

// Besides failure messages, the converter test compares colours through this text, so that a
// mismatch prints as channels.
std::string Hex(Color c)
{
    std::ostringstream s;
    s << "rgb(" << RedOf(c) << "," << GreenOf(c) << "," << BlueOf(c) << ")";
    return s.str();
}

// Compares a grab of (left, top, width, height) with what the screen should
// show there; reports the first differing pixel and how many differ.
using ExpectFn = std::function<std::optional<Color>(int x, int y)>;
::testing::AssertionResult ShowsScreen(const std::vector<Color>& out, int left, int top, int width, int height,
                                       const ExpectFn& expected)
{
    // Everything below indexes out by row and column without gaps, so another size has to end the
    // comparison before the first access.
    if (out.size() != static_cast<std::size_t>(width) * height)
        return ::testing::AssertionFailure() << "size " << out.size() << ", expected " << width * height;
    int wrong = 0, checked = 0;
    std::string first;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A position without a known colour, such as the root's background, counts neither as
            // checked nor as differing.
            const auto want = expected(left + x, top + y);
            if (!want)
                continue;
            ++checked;
            const Color got = out[static_cast<std::size_t>(y) * width + x];
            // The counter is raised for each mismatch, but its old value is 0 only at the first,
            // so the message is built once.
            if (got != *want && wrong++ == 0)
                first = "screen (" + std::to_string(left + x) + ", " + std::to_string(top + y) + ") is " +
                        Hex(got) + ", expected " + Hex(*want);
        }
    if (wrong)
        return ::testing::AssertionFailure() << wrong << " of " << checked << " pixels differ; first: " << first;
    return ::testing::AssertionSuccess() << checked << " pixels checked";
}

struct Mode {
    const char* Name;
    bool AllowShm;
};
// Each mode gets a source of its own in the tests, so nothing set up for one way of copying
// carries over to the other.
constexpr Mode Modes[] = {{"shared memory where offered", true}, {"shared memory forbidden", false}};

class X11ScreenSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(g_scene);
        // A fatal failure in SetUp makes GoogleTest skip the test body, which may therefore use
        // g_scene, its viewers and d unchecked.
        if (!g_scene->Problem.empty())
            GTEST_FAIL() << g_scene->Problem;
        d = g_scene->Connection.Get();
    }
    ExpectFn OnScreen() const
    {
        // The lambda captures nothing and reads g_scene at the time of the call, so it is valid
        // only while the environment is set up.
        return [](int x, int y) { return g_scene->Expected(x, y); };
    }
    Display* d = nullptr;
    // GoogleTest makes a new fixture object for each test, so the log starts empty every time.
    test::RecordingLog log;
};

TEST_F(X11ScreenSourceTest, ReadsTheViewerPixelForPixel)
{
    // The middle viewer leaves room around it for areas that reach past its edges.
    const Viewer& v = *g_scene->Middle;
    // The viewer exactly, a larger area around it (another line length), and
    // the viewer again (back to the first size with the same buffers).
    const struct {
        // Offsets from the viewer's corner. The last area is a single pixel inside the picture:
        // (33, 21) has the number 3393, which makes its colour Rgb(8, 168, 8) before the screen's
        // own rounding.
        int dx, dy, width, height;
    } areas[] = {{0, 0, PictureWidth, PictureHeight},
                 {-7, -5, PictureWidth + 15, PictureHeight + 9},
                 {0, 0, PictureWidth, PictureHeight},
                 {33, 21, 1, 1}};
    for (const Mode& mode : Modes) {
        SCOPED_TRACE(mode.Name);
        X11ScreenSource source(d, &log, ShmOptions(mode.AllowShm));
        // The vector is kept across the areas so that a grab into a buffer of another size is
        // covered: it grows, shrinks and ends at one pixel.
        std::vector<Color> out;
        for (const auto& a : areas) {
            SCOPED_TRACE(std::to_string(a.width) + "x" + std::to_string(a.height));
            EXPECT_TRUE(source.Grab(v.Left + a.dx, v.Top + a.dy, a.width, a.height, out));
            EXPECT_TRUE(ShowsScreen(out, v.Left + a.dx, v.Top + a.dy, a.width, a.height, OnScreen()));
        }
        // Asked after the grabs, when the source has had to settle on a way of copying.
        EXPECT_EQ(source.UsingShm(), mode.AllowShm && ExpectShm());
    }
    // Only a server that refuses shared memory is worth a line.
    EXPECT_EQ(log.Lines.size(), 0u);
}

TEST_F(X11ScreenSourceTest, EngineCaptureShowsTheViewerMirroredOrNot)
{
    const Viewer& v = *g_scene->Middle;
    for (const Mode& mode : Modes)
        for (bool mirror : {false, true}) {
            SCOPED_TRACE(std::string(mode.Name) + (mirror ? ", mirrored" : ", not mirrored"));
            X11ScreenSource source(d, &log, ShmOptions(mode.AllowShm));
            test::Harness h;
            // The target size goes through the parameters and Apply(), as text. The assertion
            // after it makes sure that the size was taken over, since the loops below read exactly
            // that many pixels.
            h.P.Set(Param::TargetWidth, std::to_string(PictureWidth));
            h.P.Set(Param::TargetHeight, std::to_string(PictureHeight));
            h.Apply();
            ASSERT_EQ(h.S.TargetWidth, PictureWidth);
            h.Ctx.Screen = &source;
            h.S.CaptureOrigin = {static_cast<std::int16_t>(v.Left), static_cast<std::int16_t>(v.Top)};
            h.S.MirrorVideo = mirror;
            CaptureFrame(h.Ctx);
            int wrong = 0;
            for (int y = 0; y < PictureHeight; ++y)
                for (int x = 0; x < PictureWidth; ++x) {
                    // Mirroring swaps columns only: with mirror set, column 0 has to show picture
                    // column 159, while the rows stay.
                    const Color want = AsShown(PictureColor(mirror ? PictureWidth - 1 - x : x, y));
                    // Both bitmaps are compared with the same colour, so the mirroring must
                    // already be in CaptureBitmap and not be added on the way to Video.
                    if (h.S.CaptureBitmap.Pixel(x, y) != want || h.S.Video.Pixel(x, y) != want)
                        ADD_FAILURE_AT(__FILE__, __LINE__)
                            << "(" << x << ", " << y << "): " << Hex(h.S.CaptureBitmap.Pixel(x, y)) << " / "
                            << Hex(h.S.Video.Pixel(x, y)) << ", expected " << Hex(want)
                            << (++wrong > 3 ? " (stopping)" : "");
                    // The fourth differing pixel ends the whole test, since a shifted picture
                    // would otherwise give thousands of messages.
                    if (wrong > 3)
                        return;
                }
        }
}

TEST_F(X11ScreenSourceTest, PartlyOffScreenKeepsTheVisiblePartAndBlackensTheRest)
{
    const Viewer& corner = *g_scene->Corner;
    constexpr int Beyond = 40;
    // Two cases in numbers: (-20, -10) leaves 140 x 110 pixels of the top-left viewer after a
    // black border, and (12, -70) with 100 rows has 70 black rows above 30 rows of picture. The
    // area past the right edge alone ends just above the corner viewer, so its 40 columns beyond
    // the screen are what it checks.
    const struct {
        const char* name;
        int left, top, width, height;
    } cases[] = {
        {"past the right and bottom edges", corner.Left - 5, corner.Top - 5, PictureWidth + Beyond,
         PictureHeight + Beyond},
        {"past the right edge only", g_scene->RootWidth - 30, corner.Top - 20, 30 + Beyond, 20},
        {"negative left and top", -20, -10, PictureWidth, PictureHeight},
        {"negative left only", -35, 3, 100, 50},
        {"negative top only", 12, -70, 90, 100},
    };
    for (const Mode& mode : Modes) {
        X11ScreenSource source(d, &log, ShmOptions(mode.AllowShm));
        std::vector<Color> out;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(mode.Name) + ": " + c.name);
            // Partly off the screen is still a picture of the screen.
            EXPECT_TRUE(source.Grab(c.left, c.top, c.width, c.height, out));
            EXPECT_TRUE(ShowsScreen(out, c.left, c.top, c.width, c.height, OnScreen()));
        }
    }
    // The streamed text is evaluated only when the check fails, and then there is a first line for
    // front() to return.
    EXPECT_EQ(log.Lines.size(), 0u) << log.Lines.front().first;
}

TEST_F(X11ScreenSourceTest, WhollyOffScreenOrEmptyIsNoPictureAndAsksTheServerNothing)
{
    const int w = g_scene->RootWidth;
    const int h = g_scene->RootHeight;
    // The size is what out must hold afterwards: width times height for an area off the screen,
    // and 0 once a side is zero or negative. An area from -100 with 100 columns ends at column -1,
    // so it just misses the screen.
    const struct {
        const char* name;
        int left, top, width, height;
        std::size_t size;
    } cases[] = {
        {"left of the screen", -500, 10, 100, 20, 2000},
        {"ends just before column 0", -100, 10, 100, 20, 2000},
        {"above the screen", 10, -40, 50, 40, 2000},
        {"right of the screen", w, 0, 50, 40, 2000},
        {"below the screen", 0, h + 5, 50, 40, 2000},
        {"far right, where left + width passes the int range", INT_MAX - 10, 0, 50, 40, 2000},
        {"0 wide", 10, 10, 0, 20, 0},
        {"0 high", 10, 10, 20, 0, 0},
        {"negative width", 10, 10, -5, 20, 0},
        {"negative height", 10, 10, 20, -5, 0},
    };
    constexpr int Repeats = 25;
    for (const Mode& mode : Modes) {
        X11ScreenSource source(d, &log, ShmOptions(mode.AllowShm));
        // Three white pixels to begin with: the first case passes only if the grab itself sets the
        // size and the black.
        std::vector<Color> out(3, White);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(mode.Name) + ": " + c.name);
            // Xlib numbers its requests on the client's side. An unchanged next number proves that
            // none was issued, without a round trip that would itself count.
            const unsigned long before = XNextRequest(d);
            for (int i = 0; i < Repeats; ++i)
                EXPECT_FALSE(source.Grab(c.left, c.top, c.width, c.height, out));
            EXPECT_EQ(XNextRequest(d), before);
            ASSERT_EQ(out.size(), c.size);
            EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](Color p) { return p == Black; }));
            // Areas with a size have to be refused for their place, the others for being empty.
            const char* why = c.size > 0 ? "lies off every screen" : "empty";
            EXPECT_NE(source.FailureReason().find(why), std::string::npos) << source.FailureReason();
        }
    }
    // The source says why; telling the user is the caller's job.
    EXPECT_EQ(log.Lines.size(), 0u);
}

TEST_F(X11ScreenSourceTest, EngineCaptureTellsEachRunOffTheScreenOnce)
{
    constexpr int Repeats = 25;
    // This log belongs to the source. The lines counted below are in the harness's own log, where
    // the engine writes.
    X11ScreenSource source(d, &log, ShmOptions(true));
    test::Harness h;
    h.P.Set(Param::TargetWidth, "100");
    h.P.Set(Param::TargetHeight, "20");
    h.Apply();
    h.Ctx.Screen = &source;
    auto captureAt = [&](int left, int top) {
        h.S.CaptureOrigin = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top)};
        return CaptureFrame(h.Ctx);
    };
    auto offScreenLines = [&] {
        return std::count_if(h.Log.Lines.begin(), h.Log.Lines.end(), [](const auto& line) {
            return line.first.find("lies off every screen") != std::string::npos;
        });
    };
    // Twenty-five failures in a row may give one line. The successful capture in between ends that
    // run, so the next failure is told again and the total becomes 2.
    for (int i = 0; i < Repeats; ++i)
        EXPECT_FALSE(captureAt(-500, 10));
    EXPECT_EQ(offScreenLines(), 1);
    EXPECT_TRUE(captureAt(0, 0));
    for (int i = 0; i < Repeats; ++i)
        EXPECT_FALSE(captureAt(g_scene->RootWidth + 1, 0));
    EXPECT_EQ(offScreenLines(), 2);
}

TEST_F(X11ScreenSourceTest, PartsOutsideEveryMonitorAreBlack)
{
    // Two monitors that leave a gap across the middle viewer and leave out
    // the lower right part of it.
    const Viewer& v = *g_scene->Middle;
    constexpr int LeftMonitorColumns = 50;
    constexpr int GapColumns = 30;
    constexpr int RightMonitorRows = 60;
    // In picture coordinates the left monitor shows columns 0 to 49, columns 50 to 79 fall into
    // the gap, and the right monitor shows columns 80 to 159 but only rows 0 to 59.
    const ScreenRect left{0, 0, v.Left + LeftMonitorColumns, g_scene->RootHeight};
    const ScreenRect right{left.Width + GapColumns, 0, g_scene->RootWidth - left.Width - GapColumns,
                           v.Top + RightMonitorRows};
    auto onMonitor = [&](int x, int y) {
        for (const ScreenRect& m : {left, right})
            if (x >= m.Left && y >= m.Top && x < m.Left + m.Width && y < m.Top + m.Height)
                return true;
        return false;
    };
    const ExpectFn expected = [&](int x, int y) -> std::optional<Color> {
        // The monitors decide first: a pixel outside both has to be black even though the X server
        // has picture content there.
        return onMonitor(x, y) ? g_scene->Expected(x, y) : std::optional<Color>(Black);
    };
    for (const Mode& mode : Modes) {
        SCOPED_TRACE(mode.Name);
        X11ScreenSource source(d, &log, {.AllowShm = mode.AllowShm, .Monitors = {left, right}});
        std::vector<Color> out;
        // Three extra pixels on each side take the area across the viewer's edges, so the source
        // has to join pieces from both monitors in one picture.
        EXPECT_TRUE(source.Grab(v.Left - 3, v.Top - 3, PictureWidth + 6, PictureHeight + 6, out));
        EXPECT_TRUE(ShowsScreen(out, v.Left - 3, v.Top - 3, PictureWidth + 6, PictureHeight + 6, expected));
        // Wholly inside the gap: nothing to copy.
        EXPECT_FALSE(source.Grab(left.Width + 2, v.Top, GapColumns - 4, 10, out));
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](Color p) { return p == Black; }));
    }
}

TEST_F(X11ScreenSourceTest, TakesTheMonitorsTheServerReports)
{
    X11ScreenSource source(d, &log);
    // Without options the source takes its monitors from the server, so their number is compared
    // with the one told for this server.
    ASSERT_EQ(source.Monitors().size(), ExpectedMonitors());
    // Whatever the monitors, the whole picture is on one of them here.
    std::vector<Color> out;
    const Viewer& v = *g_scene->TopLeft;
    source.Grab(v.Left, v.Top, PictureWidth, PictureHeight, out);
    EXPECT_TRUE(ShowsScreen(out, v.Left, v.Top, PictureWidth, PictureHeight, OnScreen()));
}

// Byte orders and pixel formats this server does not have.
TEST(X11PixelConverterTest, ReadsEachLayout)
{
    // Masks for 8-8-8, 5-6-5 and 10-10-10 bits. Exchanging the red and blue masks describes a
    // screen with red in the low bits.
    constexpr unsigned long R8 = 0xFF0000, G8 = 0xFF00, B8 = 0xFF;
    constexpr unsigned long R5 = 0xF800, G6 = 0x07E0, B5 = 0x001F;
    constexpr unsigned long R10 = 0x3FF00000, G10 = 0xFFC00, B10 = 0x3FF;
    const struct {
        const char* name;
        X11PixelLayout layout;
        // One pixel as it lies in memory. In the 5-6-5 case 0x21, 0x08 reads as 0x0821, which is 1
        // in each channel: 255 / 31 rounds to 8 and 255 / 63 to 4. In the 30-bit case green is 512
        // of 1023, which rounds to 128, and blue is 1 of 1023, which rounds to 0.
        std::vector<unsigned char> bytes;
        Color expected;
    } cases[] = {
        {"32 bpp, least significant byte first", {32, false, R8, G8, B8}, {0x33, 0x22, 0x11, 0x00},
         Rgb(0x11, 0x22, 0x33)},
        {"32 bpp, most significant byte first", {32, true, R8, G8, B8}, {0x00, 0x11, 0x22, 0x33},
         Rgb(0x11, 0x22, 0x33)},
        {"32 bpp, red in the low byte", {32, false, B8, G8, R8}, {0x11, 0x22, 0x33, 0x00},
         Rgb(0x11, 0x22, 0x33)},
        {"24 bpp, least significant byte first", {24, false, R8, G8, B8}, {0x33, 0x22, 0x11}, Rgb(0x11, 0x22, 0x33)},
        {"24 bpp, most significant byte first", {24, true, R8, G8, B8}, {0x11, 0x22, 0x33}, Rgb(0x11, 0x22, 0x33)},
        {"16 bpp 5-6-5, full red", {16, false, R5, G6, B5}, {0x00, 0xF8}, Rgb(255, 0, 0)},
        {"16 bpp 5-6-5, lowest step of each", {16, false, R5, G6, B5}, {0x21, 0x08}, Rgb(8, 4, 8)},
        {"16 bpp 5-6-5, most significant byte first", {16, true, R5, G6, B5}, {0x08, 0x21}, Rgb(8, 4, 8)},
        {"16 bpp 5-6-5, white", {16, false, R5, G6, B5}, {0xFF, 0xFF}, Rgb(255, 255, 255)},
        {"30 bits in 32", {32, false, R10, G10, B10}, {0x01, 0x00, 0xF8, 0x3F}, Rgb(255, 128, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Two pixels: the second one checks the step from pixel to pixel.
        std::vector<unsigned char> two = c.bytes;
        // The source range is c.bytes and not two itself, because a vector may not insert a range
        // of its own elements.
        two.insert(two.end(), c.bytes.begin(), c.bytes.end());
        // White at the start lets a pixel that was not written show up in each case that expects
        // another colour.
        Color out[2] = {White, White};
        X11PixelConverter(c.layout).Convert(two.data(), 2, out);
        EXPECT_EQ(Hex(out[0]), Hex(c.expected));
        EXPECT_EQ(Hex(out[1]), Hex(c.expected));
    }
}

} // namespace
} // namespace okulon
