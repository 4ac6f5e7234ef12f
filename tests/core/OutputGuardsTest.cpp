// The output guards through the application core: the profile's [Okulon]
// section, the settings page's command, and the pause key's claim.
#include "CoreFixture.h"

#include "RecognitionLoop.h"
#include "VirtualKeyCodes.h"

#include <QFile>

namespace okulon {
namespace {

// Gives the tests what they need to go through real files: a profile written with a chosen last
// section, a file read back as raw bytes, and a count of matching log lines. The core, the log and
// the fakes for keys, hot key and views come from CoreTest.
class OutputGuards : public CoreTest {
protected:
    // The section goes after the default profile text, so an empty one gives a plain default
    // profile. Each call overwrites guards.ini, so a profile must be loaded before the next one is
    // written. The checks are EXPECT because a function that returns a value cannot use ASSERT.
    QString WriteProfileWith(const QByteArray& section)
    {
        const QString file = dir.filePath(QStringLiteral("guards.ini"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The join puts line ends only between the lines, so one more is added; without it the
        // section's header would run on from the last line.
        f.write(Profiles::defaultProfileText().join(QStringLiteral("\r\n")).toUtf8() + "\r\n" + section);
        return file;
    }

    QByteArray Read(const QString& file)
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Each match adds 1, because a comparison counts as 0 or 1. A count tells a message logged
    // once from one logged twice, which a plain search cannot do.
    int LinesWith(const std::string& text) const
    {
        int n = 0;
        for (const auto& entry : log.Lines)
            n += entry.first.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(OutputGuards, AProfileBringsItsGuardsAndKeepsThemWhenSaved)
{
    // The key's name is in small letters here and is expected back in capitals, both in the
    // settings and in the saved file.
    const QString file = WriteProfileWith("[Okulon]\r\nHoldMs=400\r\nFrozenFrames=40\r\nPauseKey=vk_f12\r\n");
    ASSERT_TRUE(core->LoadProfile(file, true).empty());
    EXPECT_EQ(core->OutputGuards().HoldMs, 400);
    EXPECT_EQ(core->OutputGuards().FrozenFrames, 40);
    EXPECT_EQ(core->OutputGuards().PauseKey, "VK_F12");
    // The function keys have consecutive codes, so F12 is F1 plus 11.
    EXPECT_EQ(hotKeys.claimed, VkF1 + 11);

    // A change by command joins the values from the profile: the save below must hold the three
    // that were loaded and this one.
    ASSERT_TRUE(core->SetOutputGuard(QStringLiteral("CooldownMs"), QStringLiteral("300")).empty());
    const QString saved = dir.filePath(QStringLiteral("saved.ini"));
    ASSERT_TRUE(core->SaveProfile(saved));
    const QByteArray text = Read(saved);
    // Once a guard is set the whole section is written, so MaxHoldS and PauseCloseS, which nobody
    // set, appear as 0.
    for (const char* line : {"[Okulon]", "HoldMs=400", "CooldownMs=300", "MaxHoldS=0", "FrozenFrames=40",
                             "PauseKey=VK_F12", "PauseCloseS=0"})
        EXPECT_TRUE(text.contains(line)) << line << "\n" << text.toStdString();

    // A profile without the section turns every guard off and gives the key back.
    ASSERT_TRUE(core->LoadProfile(WriteProfileWith({}), true).empty());
    // Default-constructed settings have every guard off, so one comparison covers all the fields.
    EXPECT_EQ(core->OutputGuards(), OutputGuardSettings());
    EXPECT_EQ(hotKeys.claimed, 0);
}

TEST_F(OutputGuards, AProfileWithoutGuardsIsSavedWithoutThem)
{
    const QString saved = dir.filePath(QStringLiteral("plain.ini"));
    ASSERT_TRUE(core->SaveProfile(saved));
    EXPECT_FALSE(Read(saved).contains("[Okulon]"));
}

TEST_F(OutputGuards, BadValuesAreRefusedAndTheValueInForceStays)
{
    // A value other than the default is set first; otherwise a refused value that fell back to the
    // default would look the same as one that left the setting alone.
    ASSERT_TRUE(core->SetOutputGuard(QStringLiteral("HoldMs"), QStringLiteral("200")).empty());
    // 99999999999 is more than a 32-bit integer can hold (2147483647), so it must be refused and
    // not cut down to some other number.
    const CommandErrors errors = core->LoadProfile(WriteProfileWith("[Okulon]\r\nHoldMs=99999999999\r\n"), true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "[Okulon] in the profile: '99999999999' is not a valid integer value (HoldMs); HoldMs stays 200");
    EXPECT_EQ(core->OutputGuards().HoldMs, 200);

    const CommandErrors typed = core->SetOutputGuard(QStringLiteral("PauseKey"), QStringLiteral("VK_NOPE"));
    ASSERT_EQ(typed.size(), 1u);
    EXPECT_NE(typed[0].find("'VK_NOPE' names no key"), std::string::npos) << typed[0];
    // A name that stands for no key is turned down before the hot key port is asked, so no claim
    // is counted.
    EXPECT_EQ(hotKeys.claims, 0);
}

// Whatever becomes of the pause key's claim is told once in the event log.
TEST_F(OutputGuards, ThePauseKeysClaimIsToldOnce)
{
    // The refusal is the reason the fake gives for turning a claim down, and an empty one lets the
    // claim through. The claimed code is 0 when no key is held afterwards.
    struct Case {
        const char* name;
        QByteArray pauseKey;
        std::string refusal;
        int claimed;
        const char* logged;
    };
    const Case cases[] = {
        {"claimed", "VK_PAUSE", "", VkPause, "The pause key VK_PAUSE pauses and resumes the output"},
        {"another program holds it", "VK_F12", "another program already uses F12 as its hot key", 0,
         "The pause key VK_F12 cannot be used: another program already uses F12 as its hot key; the output can "
         "still be paused from the main window's menu"},
        {"no such key", "VK_NOPE", "", 0,
         "The pause key \"VK_NOPE\" names no key; the output can still be paused from the main window's menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartCore();
        // Assigning a fresh fake drops the claim and the refusal of the case before. It must come
        // before the load, since the load makes the claim.
        hotKeys = FakeHotKeys();
        hotKeys.refusal = c.refusal;
        const QString file = WriteProfileWith("[Okulon]\r\nPauseKey=" + c.pauseKey + "\r\n");
        ASSERT_TRUE(core->LoadProfile(file, true).empty());
        // The second load brings the same key again. The outcome must not be logged a second time,
        // so the count below stays 1.
        ASSERT_TRUE(core->LoadProfile(file, true).empty());
        EXPECT_EQ(hotKeys.claimed, c.claimed);
        EXPECT_EQ(LinesWith(c.logged), 1) << c.logged;
    }
}

TEST_F(OutputGuards, ThePauseKeyPausesReleasesTheHeldKeyAndResumes)
{
    // The command claims the key at once; no profile has to be loaded for it.
    ASSERT_TRUE(core->SetOutputGuard(QStringLiteral("PauseKey"), QStringLiteral("VK_F12")).empty());
    ASSERT_EQ(hotKeys.claimed, VkF1 + 11);
    // A key held down, as a closed eye leaves it.
    TrackerState& s = const_cast<TrackerState&>(core->State());
    // The held key is put straight into the state, so no frames are needed to press it.
    s.HeldKeys = {32};
    // Emptied here so that the keys counted below can only come from the pause.
    keys.ClearKeys();

    // Pausing sends the key-up for the held key and empties the list. Without it the receiver
    // would see the key held down for as long as the pause lasts.
    hotKeys.Press();
    EXPECT_TRUE(core->OutputPaused());
    ASSERT_EQ(keys.Keys.size(), 1u);
    EXPECT_EQ(keys.Keys[0].Message, WmKeyUp);
    EXPECT_EQ(keys.Keys[0].KeyCode, 32);
    EXPECT_TRUE(core->State().HeldKeys.empty());
    EXPECT_TRUE(Logged("Output paused (the pause key)"));
    EXPECT_NE(core->State().StatisticsLine.find("OUTPUT PAUSED"), std::string::npos);

    // The same key resumes. The key released by the pause is not pressed again, so the count of
    // sent keys is still 1 below.
    hotKeys.Press();
    EXPECT_FALSE(core->OutputPaused());
    EXPECT_TRUE(Logged("Output resumed (the pause key)"));
    EXPECT_EQ(core->State().StatisticsLine.find("OUTPUT PAUSED"), std::string::npos);
    // The views hear of each change once, in order: paused, then resumed.
    EXPECT_EQ(views.pauseChanges, std::vector<bool>({true, false}));
    EXPECT_EQ(keys.Keys.size(), 1u);

    // The exit gives the key back.
    core->ShutDown();
    EXPECT_EQ(hotKeys.claimed, 0);
}

} // namespace
} // namespace okulon
