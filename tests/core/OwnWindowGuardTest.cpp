/*
 * Checks the guard that stands in front of a key sink and keeps the program's own windows from
 * receiving keys. The decision is made at the lookup: a caption the supplied test recognises is
 * refused without asking the inner sink, and keys are then dropped until a later lookup passes.
 * The first tests drive the guard alone over a recording sink. The last one goes through the
 * application core, with real frames and a second Start.
 */
#include "CoreFixture.h"

#include "OwnWindowGuard.h"
#include "RecognitionLoop.h"

#include <algorithm>

namespace okulon {
namespace {

// Compares whole captions, so "OkulonPro " with a space at its end is somebody else's window.
bool IsOurs(const std::string& caption)
{
    return caption == "OkulonPro" || caption == "Event Log";
}

TEST(OwnWindowGuardTest, OurOwnWindowsGetNoKeys)
{
    struct Case {
        const char* caption;
        bool refused;
    };
    const Case cases[] = {
        {"OkulonPro", true},
        {"Event Log", true},
        {"Notepad", false},
        {"OkulonPro ", false}, // captions are compared whole
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        RecordingKeySink inner;
        test::RecordingLog log;
        OwnWindowGuard guard(&inner, &log);
        guard.SetOwnWindowCaptions(IsOurs);
        EXPECT_EQ(guard.FindReceiver(c.caption), !c.refused);
        // The key is sent whatever the lookup said: the guard itself must drop it after a refusal
        // and not rely on the caller to stop.
        guard.SendKey(WmKeyDown, 113, true);
        EXPECT_EQ(inner.LookedUpCaptions.empty(), c.refused);
        EXPECT_EQ(inner.Keys.empty(), c.refused);
        // An ASSERT, because the first line is read just below and must exist.
        ASSERT_EQ(log.Lines.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            EXPECT_NE(log.Lines[0].first.find(std::string("\"") + c.caption + "\""), std::string::npos);
            EXPECT_EQ(log.Lines[0].second, LogCode::Event);
        }
    }
}

TEST(OwnWindowGuardTest, WithoutATestEveryCaptionPasses)
{
    RecordingKeySink inner;
    OwnWindowGuard guard(&inner, nullptr);
    EXPECT_TRUE(guard.FindReceiver("OkulonPro"));
    guard.SendKey(WmKeyUp, 32, false);
    EXPECT_EQ(inner.Keys, (std::vector<RecordedKey>{{WmKeyUp, 32, false, true}}));
}

TEST(OwnWindowGuardTest, ALaterReceiverGetsTheKeysAgain)
{
    RecordingKeySink inner;
    OwnWindowGuard guard(&inner, nullptr);
    guard.SetOwnWindowCaptions(IsOurs);
    // This guard has no log, so a refusal must also work without one.
    EXPECT_FALSE(guard.FindReceiver("OkulonPro"));
    EXPECT_TRUE(guard.FindReceiver("Notepad"));
    guard.SendKey(WmKeyDown, 32, false);
    EXPECT_EQ(inner.Keys.size(), 1u);
}

TEST_F(CoreTest, KeysNeverReachOurOwnWindows)
{
    core->SetOwnWindowCaptions(IsOurs);
    ASSERT_TRUE(core->SetParameter(ParamNumber(Param::ReceivingProgram), "OkulonPro").empty());
    ASSERT_TRUE(core->SetParameter(ParamNumber(Param::Row0Key), "113 3").empty());
    ASSERT_TRUE(core->SetParameter(ParamNumber(Param::TimeFrame), "1").empty());
    ASSERT_TRUE(core->ApplyCurrentSettings().empty());
    // The log is emptied after the set-up so that only refusals made from here on are counted.
    log.Lines.clear();

    StoreSampleInCell(1);
    // Several frames run under one Start, so a refusal logged per frame would show up as a count
    // above 1.
    for (int frame = 0; frame < 5; ++frame)
        NextFrame();
    EXPECT_TRUE(keys.LookedUpCaptions.empty());
    EXPECT_TRUE(keys.Keys.empty());
    // Zero means that no receiver window was found.
    EXPECT_EQ(core->State().ReceiverWindow, 0u);

    // Logged once for each Start.
    auto refusals = [&] {
        return std::count_if(log.Lines.begin(), log.Lines.end(),
                             [](const auto& line) { return line.first.find("\"OkulonPro\"") != std::string::npos; });
    };
    EXPECT_EQ(refusals(), 1);
    StopRecognition();
    // A new Start looks the receiver up again, so the refusal is told a second time.
    ASSERT_TRUE(core->StartStop());
    EXPECT_EQ(refusals(), 2);
}

} // namespace
} // namespace okulon
