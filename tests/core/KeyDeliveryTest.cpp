// The ways the keys go: the spacing of a key-up after its key-down, the
// system's input with our own windows kept out, and the choice between that
// and the receiver's window at each Start.
#include "KeyDelivery.h"

#include "ManualClock.h"
#include "RecognitionLoop.h"
#include "RecordingKeySink.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace okulon {
namespace {

constexpr int Down = WmKeyDown;
constexpr int Up = WmKeyUp;

// A key as it left, with the tick it left at.
struct TimedKey {
    std::uint32_t tick;
    int message;
    std::int32_t code;
    bool operator==(const TimedKey&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TimedKey& k)
{
    return os << "{" << k.tick << ", " << (k.message == Down ? "down" : "up") << ", " << k.code << "}";
}

class TimedSink : public IKeySink {
public:
    explicit TimedSink(IClock& clock)
        : clock_(clock)
    {
    }
    bool FindReceiver(const std::string&) override { return true; }
    void SendKey(int message, std::int32_t code, bool) override { keys.push_back({clock_.TickCount(), message, code}); }
    std::vector<TimedKey> keys;

private:
    IClock& clock_;
};

class RecordingInjector : public IKeyInjector {
public:
    void InjectKey(std::int32_t vk, bool down) override { keys.push_back({down ? Down : Up, vk, false, true}); }
    std::vector<RecordedKey> keys;
};

// Keys sent at given ticks, the timers run at every tick a key is sent and
// at the ticks the event loop gets round to them.
TEST(KeySpacing, AKeyUpWaitsUntilItsKeyHasBeenDownLongEnoughAndTheOrderStays)
{
    struct Case {
        const char* name;
        std::int32_t minDownMs;
        std::vector<TimedKey> sent;
        std::vector<std::uint32_t> loopTurns; // ticks at which due timers run
        std::vector<TimedKey> delivered;
    };
    const Case cases[] = {
        {"off: as they come", 0, {{0, Down, 32}, {10, Up, 32}}, {}, {{0, Down, 32}, {10, Up, 32}}},
        {"a short press is stretched", 120, {{0, Down, 32}, {10, Up, 32}}, {121}, {{0, Down, 32}, {121, Up, 32}}},
        // Whole milliseconds: 120 counted may be 119.x real ones.
        {"counted exactly long enough", 120, {{0, Down, 32}, {120, Up, 32}}, {121}, {{0, Down, 32}, {121, Up, 32}}},
        {"one more", 120, {{0, Down, 32}, {121, Up, 32}}, {}, {{0, Down, 32}, {121, Up, 32}}},
        {"a long press goes as it is", 120, {{0, Down, 32}, {500, Up, 32}}, {}, {{0, Down, 32}, {500, Up, 32}}},
        {"a press in one go", 120, {{0, Down, 32}, {0, Up, 32}}, {120, 121}, {{0, Down, 32}, {121, Up, 32}}},
        {"the keys after a waiting key-up wait with it",
         120,
         {{0, Down, 32}, {0, Up, 32}, {50, Down, 65}, {60, Up, 65}},
         {121, 242},
         {{0, Down, 32}, {121, Up, 32}, {121, Down, 65}, {242, Up, 65}}},
        {"the same key again is spaced from its own key-down",
         100,
         {{0, Down, 32}, {10, Up, 32}, {20, Down, 32}, {30, Up, 32}},
         {101, 202},
         {{0, Down, 32}, {101, Up, 32}, {101, Down, 32}, {202, Up, 32}}},
        {"a late turn of the loop sends the key-up late, never early",
         120,
         {{0, Down, 32}, {10, Up, 32}},
         {300},
         {{0, Down, 32}, {300, Up, 32}}},
        {"a key-up whose key-down we never saw goes at once", 120, {{5, Up, 32}}, {}, {{5, Up, 32}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualClock clock;
        TimedSink sink(clock);
        KeySpacing spacing(sink, clock, clock, [&] { return c.minDownMs; });
        std::vector<std::pair<std::uint32_t, const TimedKey*>> steps;
        for (const TimedKey& k : c.sent)
            steps.emplace_back(k.tick, &k);
        for (std::uint32_t t : c.loopTurns)
            steps.emplace_back(t, nullptr);
        std::stable_sort(steps.begin(), steps.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [tick, key] : steps) {
            clock.Set(tick);
            clock.RunDueTimers();
            if (key)
                spacing.SendKey(key->message, key->code, false);
        }
        EXPECT_EQ(sink.keys, c.delivered);
        EXPECT_FALSE(spacing.Waiting());
    }
}

// At the exit, or at the next Start, the keys still waiting go at once.
TEST(KeySpacing, WaitingKeysGoAtTheExitAndBeforeTheNextLookup)
{
    for (const bool atExit : {true, false}) {
        SCOPED_TRACE(atExit ? "exit" : "next Start");
        ManualClock clock;
        TimedSink sink(clock);
        KeySpacing spacing(sink, clock, clock, [] { return 500; });
        spacing.SendKey(Down, 32, false);
        spacing.SendKey(Up, 32, false);
        clock.Set(40);
        if (atExit)
            spacing.Flush();
        else
            spacing.FindReceiver("Receiver");
        EXPECT_EQ(sink.keys, (std::vector<TimedKey>{{0, Down, 32}, {40, Up, 32}}));
        clock.Set(1000);
        EXPECT_EQ(clock.RunDueTimers(), 0);
    }
}

// A key-down is typed only while none of our own windows has the focus;
// key-ups always go, and the drop is told once per Start.
TEST(GlobalKeys, OurOwnWindowsNeverGetATypedKeyDown)
{
    RecordingInjector injector;
    test::RecordingLog log;
    GlobalKeys keys(&injector, &log);
    bool ownFocused = false;
    keys.SetOwnWindowFocused([&] { return ownFocused; });

    EXPECT_TRUE(keys.FindReceiver("whatever the title"));
    keys.SendKey(Down, 32, true);
    ownFocused = true;
    keys.SendKey(Up, 32, true);
    keys.SendKey(Down, 32, true);
    keys.SendKey(Down, 65, true);
    ownFocused = false;
    keys.SendKey(Down, 65, true);
    EXPECT_EQ(injector.keys, (std::vector<RecordedKey>{{Down, 32, false, true}, {Up, 32, false, true},
                                                       {Down, 65, false, true}}));
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_NE(log.Lines[0].first.find("A key-down of key 32 was not typed"), std::string::npos);

    // The next Start tells again.
    keys.FindReceiver("whatever the title");
    ownFocused = true;
    keys.SendKey(Down, 32, true);
    EXPECT_EQ(log.Lines.size(), 2u);
}

TEST(GlobalKeys, WithoutAnInjectorNothingGoes)
{
    GlobalKeys keys(nullptr, nullptr);
    EXPECT_FALSE(keys.FindReceiver("Receiver"));
    keys.SendKey(Down, 32, true); // no crash, nothing to record
}

// The way is chosen at each lookup; a key-up follows its key-down's way.
TEST(KeyDelivery, TheWayIsChosenAtStartAndAKeyUpGoesWhereItsKeyWentDown)
{
    RecordingKeySink window;
    RecordingKeySink global;
    test::RecordingLog log;
    bool wantGlobal = false;
    std::vector<bool> chosen;
    KeyDelivery delivery(window, global, &log, [&] { return wantGlobal; });
    delivery.SetOnChosen([&](bool g) { chosen.push_back(g); });

    EXPECT_TRUE(delivery.FindReceiver("Receiver"));
    EXPECT_FALSE(delivery.Global());
    EXPECT_TRUE(log.Lines.empty()); // the window way says nothing new
    delivery.SendKey(Down, 32, true);

    wantGlobal = true;
    EXPECT_TRUE(delivery.FindReceiver("Receiver"));
    EXPECT_TRUE(delivery.Global());
    ASSERT_EQ(log.Lines.size(), 1u);
    EXPECT_EQ(log.Lines[0].first, "Keys are typed into the system's input, to the window that has the keyboard "
                                  "focus (Delivery=global); no window is looked for by its title");
    delivery.SendKey(Up, 32, true);   // pressed at the window: released there
    delivery.SendKey(Down, 65, true);
    delivery.SendKey(Up, 65, true);

    EXPECT_EQ(window.Keys, (std::vector<RecordedKey>{{Down, 32, true, true}, {Up, 32, true, true}}));
    EXPECT_EQ(global.Keys, (std::vector<RecordedKey>{{Down, 65, true, true}, {Up, 65, true, true}}));
    EXPECT_EQ(window.LookedUpCaptions, (std::vector<std::string>{"Receiver"}));
    EXPECT_EQ(chosen, (std::vector<bool>{false, true}));

    global.ReceiverPresent = false;
    EXPECT_FALSE(delivery.FindReceiver("Receiver"));
    EXPECT_NE(log.Lines.back().first.find("Keys cannot be typed into the system's input"), std::string::npos);
}

} // namespace
} // namespace okulon
