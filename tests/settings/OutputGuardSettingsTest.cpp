/*
 * Checks how text values become output guard settings and turn back into text, one key at a time
 * and as the [Okulon] section of an ini document held in memory. SetOutputGuard takes one key and
 * returns an error text or nothing, ReadOutputGuards fills the settings from a section and
 * collects such errors, and WriteOutputGuards puts them back. A refused number leaves the value
 * that was in force. Delivery is stricter when read from a profile: a bad or absent value means
 * window, whatever held before.
 */
#include "IniFile.h"
#include "OutputGuardSettings.h"

#include <gtest/gtest.h>

namespace okulon {
namespace {

// What a typed value does to a guard: taken (and written back as), or refused.
TEST(OutputGuardSettings, ValuesAreTakenOrRefusedWithTheOldValueKept)
{
    struct Case {
        const char* key;
        const char* text;
        const char* stored; // what the key holds afterwards
        const char* error;  // nullptr: taken
    };
    // 0 means off, and anything else must lie in the key's range; FrozenFrames therefore has a gap
    // at 1. The two number errors differ: 60001 is an integer but too large for the key, while
    // 99999999999 does not fit an int and is reported as no integer at all. Accepted text is
    // stored in one form: "  0 " becomes "0" and "vk_f12" becomes "VK_F12".
    const Case cases[] = {
        {"HoldMs", "400", "400", nullptr},
        {"HoldMs", "  0 ", "0", nullptr},
        {"HoldMs", "60000", "60000", nullptr},
        {"HoldMs", "60001", "250", "'60001' is out of range for HoldMs: it takes 0 (off) or 1 to 60000 ms; HoldMs stays 250"},
        {"HoldMs", "-5", "250", "'-5' is out of range for HoldMs: it takes 0 (off) or 1 to 60000 ms; HoldMs stays 250"},
        {"HoldMs", "abc", "250", "'abc' is not a valid integer value (HoldMs); HoldMs stays 250"},
        {"HoldMs", "99999999999", "250", "'99999999999' is not a valid integer value (HoldMs); HoldMs stays 250"},
        {"HoldMs", "", "250", "'' is not a valid integer value (HoldMs); HoldMs stays 250"},
        {"HoldMs", "4 00", "250", "'4 00' is not a valid integer value (HoldMs); HoldMs stays 250"},
        {"CooldownMs", "1", "1", nullptr},
        {"MaxHoldS", "86400", "86400", nullptr},
        {"MaxHoldS", "86401", "0", "'86401' is out of range for MaxHoldS: it takes 0 (off) or 1 to 86400 s; MaxHoldS stays 0"},
        // One picture is always alike itself: the shortest run is two.
        {"FrozenFrames", "1", "0", "'1' is out of range for FrozenFrames: it takes 0 (off) or 2 to 72000 frames; FrozenFrames stays 0"},
        {"FrozenFrames", "2", "2", nullptr},
        {"PauseCloseS", "601", "0", "'601' is out of range for PauseCloseS: it takes 0 (off) or 1 to 600 s; PauseCloseS stays 0"},
        {"PauseKey", "vk_f12", "VK_F12", nullptr},
        {"PauseKey", " VK_PAUSE ", "VK_PAUSE", nullptr},
        {"PauseKey", "", "", nullptr},
        {"PauseKey", "F12", "VK_SCROLL", "'F12' names no key (PauseKey: a name such as VK_F12 or VK_PAUSE, or nothing); PauseKey stays 'VK_SCROLL'"},
        {"Delivery", "global", "global", nullptr},
        {"Delivery", " Window ", "window", nullptr},
        {"Delivery", "GLOBAL", "global", nullptr},
        {"Delivery", "focus", "window", "'focus' is no delivery (Delivery: window or global); Delivery stays window"},
        {"Delivery", "", "window", "'' is no delivery (Delivery: window or global); Delivery stays window"},
        {"MinKeyDownMs", "120", "120", nullptr},
        {"MinKeyDownMs", "1000", "1000", nullptr},
        {"MinKeyDownMs", "1001", "0", "'1001' is out of range for MinKeyDownMs: it takes 0 (off) or 1 to 1000 ms; MinKeyDownMs stays 0"},
        {"Holdms", "1", "", "'Holdms' is no setting of the [Okulon] section"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = '" + c.text + "'");
        // Fresh settings for each case. HoldMs and PauseKey start away from their defaults, so a
        // refused value must show up as 250 or VK_SCROLL; a reset to the default would be noticed.
        OutputGuardSettings s;
        s.HoldMs = 250;
        s.PauseKey = "VK_SCROLL";
        const auto error = SetOutputGuard(s, QString::fromLatin1(c.key), QString::fromLatin1(c.text));
        // No error and an empty text compare as equal here, so a nullptr in the table stands for a
        // value that was taken.
        EXPECT_EQ(error.value_or(QString()), QString::fromLatin1(c.error ? c.error : ""));
        // Read back by the same key. A key that is unknown, such as "Holdms" with its wrong case,
        // gives an empty text.
        EXPECT_EQ(OutputGuardText(s, QString::fromLatin1(c.key)), QString::fromLatin1(c.stored));
    }
}

TEST(OutputGuardSettings, ReadingASectionTakesDefaultsForWhatItLacksAndKeepsWhatItRefuses)
{
    IniDocument ini;
    // One good number, one that cannot be read, and one key name that does not exist; the other
    // settings are absent.
    ini.loadBytes("[Okulon]\r\nHoldMs=300\r\nCooldownMs=lots\r\nPauseKey=VK_NOPE\r\n");
    OutputGuardSettings s;
    // Not the default, so that keeping the old value after "lots" can be told from falling back to
    // 0.
    s.CooldownMs = 100;
    s.MaxHoldS = 9; // absent from the section: back to off
    // Only CooldownMs is reported. Unlike SetOutputGuard, which refuses 'F12', reading the section
    // raises no error for an unknown key name.
    const QStringList errors = ReadOutputGuards(ini, s);
    EXPECT_EQ(errors, QStringList({"[Okulon] in the profile: 'lots' is not a valid integer value (CooldownMs); "
                                   "CooldownMs stays 100"}));
    EXPECT_EQ(s.HoldMs, 300);
    EXPECT_EQ(s.CooldownMs, 100);
    EXPECT_EQ(s.MaxHoldS, 0);
    // Kept as written: the claim of the key tells that it names none.
    EXPECT_EQ(s.PauseKey, "VK_NOPE");
}

// A delivery the profile does not name well never leaves the keys typed into
// the system's input, whatever was in force before.
TEST(OutputGuardSettings, AnUnknownDeliveryInAProfileSendsTheKeysToTheWindow)
{
    struct Case {
        QByteArray file;
        bool before;
        bool after;
        const char* error;
    };
    // Both cases that start with global delivery end with window: "keyboard" with an error, an
    // absent key without one. Keeping the old value, as numbers do, would leave global on in the
    // second case.
    const Case cases[] = {
        {"[Okulon]\r\nDelivery=global\r\nMinKeyDownMs=120\r\n", false, true, nullptr},
        {"[Okulon]\r\nDelivery=keyboard\r\n", true, false,
         "[Okulon] in the profile: 'keyboard' is no delivery (Delivery: window or global); Delivery stays window"},
        {"[Okulon]\r\nHoldMs=1\r\n", true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        IniDocument ini;
        ini.loadBytes(c.file);
        OutputGuardSettings s;
        s.GlobalDelivery = c.before;
        const QStringList errors = ReadOutputGuards(ini, s);
        EXPECT_EQ(errors.join(u'|'), QString::fromLatin1(c.error ? c.error : ""));
        EXPECT_EQ(s.GlobalDelivery, c.after);
    }
}

TEST(OutputGuardSettings, TheSectionIsWrittenOnlyWhereItIsWanted)
{
    struct Case {
        const char* name;
        QByteArray file;
        int holdMs;
        bool written;
    };
    // The section is written when a guard is on or when the file already had one. The third case
    // needs that second reason: left alone, the old HoldMs=400 would switch the guard on again at
    // the next reading.
    const Case cases[] = {
        {"all off, no section", "[Other]\r\nA=1\r\n", 0, false},
        {"a guard on", "[Other]\r\nA=1\r\n", 400, true},
        {"all off, the file had the section", "[Okulon]\r\nHoldMs=400\r\n", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniDocument ini;
        ini.loadBytes(c.file);
        OutputGuardSettings s;
        s.HoldMs = c.holdMs;
        WriteOutputGuards(ini, s);
        // The section holds all the keys or none, also those whose guard is off.
        EXPECT_EQ(ini.keys(QStringLiteral("Okulon")).size(), c.written ? qsizetype(OutputGuardKeys().size()) : 0);
        if (c.written) {
            EXPECT_EQ(ini.value(QStringLiteral("Okulon"), QStringLiteral("HoldMs")), QString::number(c.holdMs));
            // Reading the written section into fresh settings must give the same values without an
            // error, so writing and reading agree on each key's form.
            OutputGuardSettings back;
            EXPECT_TRUE(ReadOutputGuards(ini, back).isEmpty());
            EXPECT_EQ(back, s);
        }
        // In the first two cases this shows that other sections survive. The third file has no
        // [Other], and the default "1" lets the check pass there.
        EXPECT_EQ(ini.value(QStringLiteral("Other"), QStringLiteral("A"), QStringLiteral("1")), QStringLiteral("1"));
    }
}

} // namespace
} // namespace okulon
