// The output guards on stored frames, frame by frame on the replay's clock
// (20 frames a second: a frame every 50 ms).
#include "ReplayFixture.h"

#include <algorithm>
#include <optional>

namespace okulon::replay {
namespace {

constexpr int Down = 256;
constexpr int Up = 257;
constexpr int Space = 32;
// The samples are taken in frames 0-19; what a test looks at starts here.
constexpr int First = 20;

// What one frame shows.
enum class Shot {
    Open,
    Closed,
    Still,  // the same picture as the frame before
    Black,  // one colour all over
};

class ReplayGuards : public ReplayEndToEnd {
protected:
    // Frames 0-2 open, 3-8 closed (the open and the closed sample are taken
    // there), 9-19 open; then shots from frame First on, then open frames.
    void writeScene(const std::vector<Shot>& shots, int openAfter = 12)
    {
        std::vector<Shot> all;
        for (int i = 0; i < First; ++i)
            all.push_back(i >= 3 && i <= 8 ? Shot::Closed : Shot::Open);
        all.insert(all.end(), shots.begin(), shots.end());
        all.insert(all.end(), static_cast<std::size_t>(openAfter), Shot::Open);
        Bitmap last;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] == Shot::Black) {
                last.SetSize(400, 300, 0);
            } else if (all[i] != Shot::Still) {
                EyeScene scene;
                scene.open = all[i] == Shot::Open;
                scene.jitterX = static_cast<int>(i * 7 % 5) - 2;
                scene.jitterY = static_cast<int>(i * 3 % 3) - 1;
                scene.seed = static_cast<std::uint32_t>(i + 11);
                last = RenderEyeScene(scene);
            }
            writeFrame(static_cast<int>(i), last);
        }
        frames = static_cast<int>(all.size());
    }

    // The guards in the profile's [Okulon] section, a time frame of three
    // frames, no key when nothing matches.
    void writeGuards(const QString& section)
    {
        writeProfile({{27, "170"}, {50, "3"}, {111, "0 0"}},
                     section.isEmpty() ? QString() : QStringLiteral("[Okulon]\r\n") + section);
    }

    // The samples as a user takes them (row 0 open: key up; row 1 closed:
    // key down), then more events.
    void writeEvents(const QByteArray& more = {})
    {
        writeText("events.txt", "1 click right 70 80\n2 arm 1\n4 click right 70 80\n5 arm 5\n" + more);
    }

    // The keys from frame First on, their frames counted from First.
    std::vector<FrameKeys> keysFromFirst() const
    {
        std::vector<FrameKeys> out;
        for (FrameKeys k : keys()) {
            if (k.frame >= First) {
                k.frame -= First;
                out.push_back(k);
            }
        }
        return out;
    }

    // The frames (from First) whose output line says the output is held back.
    std::vector<int> heldBackFromFirst(const std::string& why) const
    {
        std::vector<int> out;
        const std::vector<std::string> all = lines();
        for (int i = First; i < static_cast<int>(all.size()); ++i) {
            if (all[static_cast<std::size_t>(i)].find("\"output\": \"" + why) != std::string::npos)
                out.push_back(i - First);
        }
        return out;
    }

    int frames = 0;
};

std::vector<Shot> Repeat(Shot shot, int n)
{
    return std::vector<Shot>(static_cast<std::size_t>(n), shot);
}

std::vector<Shot> Then(std::vector<Shot> a, const std::vector<Shot>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A closure sends its key-down once it has lasted the time frame and the
// hold time, its reopening the key-up the same way; a shorter one sends
// nothing at all, not even the key-up of the open eye it returns to.
TEST_F(ReplayGuards, HoldTimeLetsOnlyClosuresThatLastItThrough)
{
    struct Case {
        int holdMs;
        int closedFrames;
        std::optional<int> firesAfter; // frames from a state's start to its key
    };
    const Case cases[] = {
        {0, 3, 2},      // the time frame alone
        {100, 3, 2},    // a hold within the time frame changes nothing
        {200, 4, {}},   // 150 ms closed: one frame short of 200
        {200, 5, 4},    // the fifth frame starts 200 ms after the first
        {201, 5, {}},   // one millisecond short
        {201, 6, 5},
        {400, 3, {}},   // a 150 ms blink under a 400 ms hold
        {400, 16, 8},   // 800 ms closed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("HoldMs " + std::to_string(c.holdMs) + ", closed " + std::to_string(c.closedFrames) + " frames");
        writeScene(Repeat(Shot::Closed, c.closedFrames));
        writeGuards(QStringLiteral("HoldMs=%1\r\n").arg(c.holdMs));
        writeEvents();
        ASSERT_EQ(run(), 0) << err.str();
        std::vector<FrameKeys> expected;
        if (c.firesAfter)
            expected = {{*c.firesAfter, Down, Space}, {c.closedFrames + *c.firesAfter, Up, Space}};
        EXPECT_EQ(keysFromFirst(), expected) << out.str();
    }
}

// After a key-down no other key-down goes for CooldownMs; the key-up of the
// closure whose key-down stayed back still goes.
TEST_F(ReplayGuards, CooldownHoldsBackAKeyDownTooSoonAfterTheLast)
{
    // Two closures of four frames, eight frames (400 ms) apart.
    const std::vector<Shot> shots = Then(Then(Repeat(Shot::Closed, 4), Repeat(Shot::Open, 4)), Repeat(Shot::Closed, 4));
    struct Case {
        int cooldownMs;
        std::vector<FrameKeys> keys;
    };
    const std::vector<FrameKeys> both = {{2, Down, Space}, {6, Up, Space}, {10, Down, Space}, {14, Up, Space}};
    const Case cases[] = {
        {0, both},
        {400, both}, // exactly the distance between the two key-downs
        {401, {{2, Down, Space}, {6, Up, Space}, {14, Up, Space}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("CooldownMs " + std::to_string(c.cooldownMs));
        writeScene(shots);
        writeGuards({});
        writeEvents("15 guard CooldownMs " + QByteArray::number(c.cooldownMs) + "\n");
        ASSERT_EQ(run(), 0) << err.str();
        EXPECT_EQ(keysFromFirst(), c.keys) << out.str();
    }
}

// A key held down MaxHoldS seconds is released in the frame that reaches
// it; the closure goes on without another key-down.
TEST_F(ReplayGuards, MaxHoldReleasesAKeyHeldTooLong)
{
    struct Case {
        int closedFrames;
        std::vector<FrameKeys> keys;
    };
    const Case cases[] = {
        // Down at frame 2; its 1000 ms are up at frame 22, after the reopening's key-up.
        {20, {{2, Down, Space}, {22, Up, Space}}},
        // Still closed at frame 22: released there; the reopening sends its key-up as always.
        {40, {{2, Down, Space}, {22, Up, Space}, {42, Up, Space}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("closed " + std::to_string(c.closedFrames) + " frames");
        writeScene(Repeat(Shot::Closed, c.closedFrames));
        writeGuards(QStringLiteral("MaxHoldS=1\r\n"));
        writeEvents();
        ASSERT_EQ(run(), 0) << err.str();
        EXPECT_EQ(keysFromFirst(), c.keys) << out.str();
    }
}

// FrozenFrames pictures alike, or all of one colour, stop the output: a held
// key is released, and nothing goes until the picture moves.
TEST_F(ReplayGuards, AFrozenPictureStopsTheOutputUntilItMoves)
{
    struct Case {
        const char* name;
        std::vector<Shot> shots;
        std::vector<FrameKeys> keys;
        std::vector<int> frozen;
    };
    // Closed from frame 0 (key-down at 2); from frame 6 on a stuck picture,
    // then open.
    const auto closedThen = [](Shot stuck, int n) {
        return Then(Then(Repeat(Shot::Closed, 6), Repeat(stuck, n)), Repeat(Shot::Open, 4));
    };
    const Case cases[] = {
        // 6-8 repeat frame 5: four alike, one short of five.
        {"four alike", closedThen(Shot::Still, 3), {{2, Down, Space}, {11, Up, Space}}, {}},
        // 6-12 repeat frame 5: the fifth alike (9) releases the key. The
        // picture moves at 13 (open): the key-up of the open eye follows at 15.
        {"eight alike", closedThen(Shot::Still, 7), {{2, Down, Space}, {9, Up, Space}, {15, Up, Space}},
         {9, 10, 11, 12}},
        // One colour from frame 6: the fifth such picture (10) releases the key.
        {"black", closedThen(Shot::Black, 8), {{2, Down, Space}, {10, Up, Space}, {16, Up, Space}},
         {10, 11, 12, 13}},
        // The eye closes in a picture that stands still: nothing goes while
        // it does; the closure counts from the frame the picture moves (12).
        {"closing while still", Then(Then(Then(Repeat(Shot::Open, 2), Repeat(Shot::Still, 8)), Repeat(Shot::Closed, 6)),
                                     Repeat(Shot::Open, 2)),
         {{12, Down, Space}, {18, Up, Space}}, {5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeScene(c.shots);
        writeGuards(QStringLiteral("FrozenFrames=5\r\n"));
        writeEvents();
        ASSERT_EQ(run(), 0) << err.str();
        EXPECT_EQ(keysFromFirst(), c.keys) << out.str();
        EXPECT_EQ(heldBackFromFirst("frozen"), c.frozen) << out.str();
    }
}

// The pause key: pausing releases the held key; nothing goes while paused;
// resuming lets the next closure through.
TEST_F(ReplayGuards, ThePauseKeyStopsAndResumesTheOutput)
{
    // Closed 0-9 (down at 2); paused at 5; closed 20-25; resumed at 30; closed 34-39.
    writeScene(Then(Then(Then(Then(Repeat(Shot::Closed, 10), Repeat(Shot::Open, 10)), Repeat(Shot::Closed, 6)),
                         Repeat(Shot::Open, 8)),
                    Repeat(Shot::Closed, 6)));
    writeGuards({});
    writeEvents(QByteArray::number(First + 5) + " pausekey\n" + QByteArray::number(First + 30) + " pausekey\n");
    ASSERT_EQ(run(), 0) << err.str();
    const std::vector<FrameKeys> expected = {{2, Down, Space}, {5, Up, Space}, {36, Down, Space}, {42, Up, Space}};
    EXPECT_EQ(keysFromFirst(), expected) << out.str();
    const std::vector<int> paused = heldBackFromFirst("paused");
    ASSERT_FALSE(paused.empty()) << out.str();
    EXPECT_EQ(paused.front(), 5);
    EXPECT_EQ(paused.back(), 29);
    EXPECT_EQ(paused.size(), 25u);
    EXPECT_NE(lines()[First + 5].find("OUTPUT PAUSED"), std::string::npos) << lines()[First + 5];
}

// Eyes closed PauseCloseS seconds pause the output, and as long again
// resume it; a closure one frame shorter does neither.
TEST_F(ReplayGuards, ALongClosurePausesAndResumes)
{
    struct Case {
        const char* name;
        std::vector<Shot> shots;
        std::vector<FrameKeys> keys;
    };
    const Case cases[] = {
        // Closed frames 0-19: the last starts 950 ms after the first.
        {"one frame short", Repeat(Shot::Closed, 20), {{2, Down, Space}, {22, Up, Space}}},
        // Frame 20 starts 1000 ms after the first closed frame: paused there,
        // the key released. Closed again at 30-50 resumes at 50; the
        // reopening at 51 sends the key-up.
        {"pause and resume",
         Then(Then(Repeat(Shot::Closed, 21), Repeat(Shot::Open, 9)), Repeat(Shot::Closed, 21)),
         {{2, Down, Space}, {20, Up, Space}, {53, Up, Space}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeScene(c.shots);
        writeGuards({});
        writeEvents("15 guard PauseCloseS 1\n");
        ASSERT_EQ(run(), 0) << err.str();
        EXPECT_EQ(keysFromFirst(), c.keys) << out.str();
    }
}

// A guard's bad value is refused with a message, and the one in force stays.
// Keys typed into the system's input come in the same frames as the ones sent
// to a window; a key-up comes more than MinKeyDownMs after its key-down, in
// the first frame after that time.
TEST_F(ReplayGuards, KeysTypedIntoTheInputAndSpacedKeyUps)
{
    struct Case {
        const char* section;
        std::vector<FrameKeys> keys;
        bool typed;
    };
    // A three-frame closure: down at frame 2, up at frame 5 (150 ms later).
    const Case cases[] = {
        {"", {{2, Down, Space}, {5, Up, Space}}, false},
        {"Delivery=global\r\n", {{2, Down, Space}, {5, Up, Space}}, true},
        {"Delivery=global\r\nMinKeyDownMs=149\r\n", {{2, Down, Space}, {5, Up, Space}}, true},
        // 150 counted milliseconds may be 149.x real ones: the key-up waits.
        {"Delivery=global\r\nMinKeyDownMs=150\r\n", {{2, Down, Space}, {6, Up, Space}}, true},
        {"MinKeyDownMs=280\r\n", {{2, Down, Space}, {8, Up, Space}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        writeScene(Repeat(Shot::Closed, 3));
        writeGuards(QString::fromLatin1(c.section));
        writeEvents();
        ASSERT_EQ(run(), 0) << err.str();
        EXPECT_EQ(keysFromFirst(), c.keys) << out.str();
        const bool typed = err.str().find("log: Keys are typed into the system's input") != std::string::npos;
        EXPECT_EQ(typed, c.typed) << err.str();
    }
}

TEST_F(ReplayGuards, BadGuardValuesAreRefusedAndTheOldValueStays)
{
    writeScene(Repeat(Shot::Closed, 5));
    writeGuards(QStringLiteral("HoldMs=200\r\nCooldownMs=abc\r\n"));
    writeEvents("15 guard HoldMs 99999999999\n16 guard HoldMs -5\n17 guard FrozenFrames 1\n18 guard Colour 3\n");
    ASSERT_EQ(run(), 0) << err.str();
    const std::string e = err.str();
    EXPECT_NE(e.find("error: [Okulon] in the profile: 'abc' is not a valid integer value (CooldownMs); CooldownMs stays 0"),
              std::string::npos) << e;
    EXPECT_NE(e.find("error: '99999999999' is not a valid integer value (HoldMs); HoldMs stays 200"), std::string::npos) << e;
    EXPECT_NE(e.find("error: '-5' is out of range for HoldMs: it takes 0 (off) or 1 to 60000 ms; HoldMs stays 200"),
              std::string::npos) << e;
    EXPECT_NE(e.find("FrozenFrames stays 0"), std::string::npos) << e;
    EXPECT_NE(e.find("error: 'Colour' is no setting of the [Okulon] section"), std::string::npos) << e;
    // HoldMs stayed 200: the five-frame closure goes through at its fifth frame.
    const std::vector<FrameKeys> expected = {{4, Down, Space}, {9, Up, Space}};
    EXPECT_EQ(keysFromFirst(), expected) << out.str();
}

} // namespace
} // namespace okulon::replay
