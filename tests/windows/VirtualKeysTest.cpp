/*
 * Pins down the lookup functions of VirtualKeys.h from two sides: whole-range loops that hold for
 * every code from 0 to CodeCount - 1, and tables of single cases for the exact answers at the
 * edges. The loops show that names are unique and that the gaps are where they belong, while the
 * tables show which name, text or key code comes out. The key mapping is tested by table alone,
 * and each code it yields is passed back to VirtualKeyName, which ties the two lookups together.
 * The tests share no state, so they can run in any order.
 */
#include "VirtualKeys.h"

#include <QSet>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace okulon::test {
namespace {

// The codes 0..255 that no virtual-key constant has.
QSet<int> CodesWithoutName()
{
    // Both ends of a range belong to it, so a single code is written twice and {0x3A, 0x40} stands
    // for seven codes. The ranges must not overlap: the set would swallow the duplicate and come
    // out smaller than the sum of the ranges.
    const std::pair<int, int> ranges[] = {
        {0x00, 0x00}, {0x07, 0x07}, {0x0A, 0x0B}, {0x0E, 0x0F}, {0x16, 0x16}, {0x1A, 0x1A}, {0x3A, 0x40}, {0x5E, 0x5E},
        {0x88, 0x8F}, {0x97, 0x9F}, {0xB8, 0xB9}, {0xC1, 0xDA}, {0xE0, 0xE0}, {0xE8, 0xE8}, {0xFF, 0xFF}};
    QSet<int> codes;
    for (const auto& [first, last] : ranges)
        for (int code = first; code <= last; ++code)
            codes.insert(code);
    return codes;
}

TEST(VirtualKeyNameTest, ExactlyTheListedSixtyFourCodesHaveNoName)
{
    const QSet<int> expected = CodesWithoutName();
    // Checks the list above before anything is compared with it. A mistyped range stops the test
    // here instead of showing up as many wrong codes below.
    ASSERT_EQ(expected.size(), 64);
    int count = 0;
    for (int code = 0; code < CodeCount; ++code) {
        // "n/a" is the answer for a code in range without a constant; a code out of range gives an
        // empty string instead, which would count as named here.
        const bool unnamed = VirtualKeyName(code) == QLatin1String("n/a");
        EXPECT_EQ(unnamed, expected.contains(code)) << "code " << code << " named " << VirtualKeyName(code).toStdString();
        count += unnamed ? 1 : 0;
    }
    // Also guards the loop's bound: with a CodeCount of 255 the unnamed code 255 would never be
    // visited and the count would stop at 63.
    EXPECT_EQ(count, 64);
}

TEST(VirtualKeyNameTest, EveryNameStandsForOneCode)
{
    QSet<QString> names;
    for (int code = 0; code < CodeCount; ++code) {
        const QString name = VirtualKeyName(code);
        // The one text that many codes share, so it has to stay out of the uniqueness check.
        if (name == QLatin1String("n/a"))
            continue;
        EXPECT_TRUE(name.startsWith(QLatin1String("VK_"))) << code;
        EXPECT_FALSE(names.contains(name)) << name.toStdString() << " twice";
        names.insert(name);
    }
    // With 256 codes this is 192 names. Two codes sharing a name would leave 191, since the set
    // keeps one of them.
    EXPECT_EQ(names.size(), CodeCount - 64);
}

// The code may lie outside 0..255; the name expected then is the empty string.
struct NameCase {
    int code;
    const char* name;
};

class VirtualKeyNameCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(VirtualKeyNameCases, NameOfCode)
{
    // Converted to std::string so that the comparison is by content and a failure prints readable
    // text.
    EXPECT_EQ(VirtualKeyName(GetParam().code).toStdString(), GetParam().name);
}

// Takes the first and last code of the regular runs (48 and 57, 65 and 90, 112 and 135), where an
// offset slip would show, and the codes on both sides of the valid range: 0 and 255 are "n/a", -1
// and 256 are empty. Where Windows has several constants for one value, the table fixes which is
// shown, such as VK_KANA for 21.
INSTANTIATE_TEST_SUITE_P(Table, VirtualKeyNameCases,
                         ::testing::Values(NameCase{-1, ""}, NameCase{0, "n/a"}, NameCase{1, "VK_LBUTTON"},
                                           NameCase{7, "n/a"}, NameCase{8, "VK_BACK"}, NameCase{9, "VK_TAB"},
                                           NameCase{13, "VK_RETURN"}, NameCase{16, "VK_SHIFT"},
                                           NameCase{21, "VK_KANA"}, NameCase{25, "VK_HANJA"},
                                           NameCase{27, "VK_ESCAPE"}, NameCase{31, "VK_MODECHANGE"},
                                           NameCase{32, "VK_SPACE"}, NameCase{48, "VK_0"}, NameCase{57, "VK_9"},
                                           NameCase{65, "VK_A"}, NameCase{90, "VK_Z"}, NameCase{95, "VK_SLEEP"},
                                           NameCase{96, "VK_NUMPAD0"}, NameCase{111, "VK_DIVIDE"},
                                           NameCase{112, "VK_F1"}, NameCase{135, "VK_F24"},
                                           NameCase{144, "VK_NUMLOCK"}, NameCase{146, "VK_OEM_NEC_EQUAL"},
                                           NameCase{150, "VK_OEM_FJ_ROYA"}, NameCase{160, "VK_LSHIFT"},
                                           NameCase{183, "VK_LAUNCH_APP2"}, NameCase{186, "VK_OEM_1"},
                                           NameCase{192, "VK_OEM_3"}, NameCase{219, "VK_OEM_4"},
                                           NameCase{223, "VK_OEM_8"}, NameCase{226, "VK_OEM_102"},
                                           NameCase{231, "VK_PACKET"}, NameCase{254, "VK_OEM_CLEAR"},
                                           NameCase{255, "n/a"}, NameCase{256, ""}));

struct CodeTextCase {
    int code;
    const char* decimal;
    const char* hex;
    // UTF-16, since the upper half holds Cyrillic letters. It is read up to its terminating zero,
    // which works for code 0 too because its text is the name NUL, not the character itself.
    const char16_t* character;
};

class CodeTextCases : public ::testing::TestWithParam<CodeTextCase> {};

TEST_P(CodeTextCases, TextsOfCode)
{
    const CodeTextCase& c = GetParam();
    // Decimal is padded to three digits and hex to two capital ones: 10 gives "010" and "0A".
    EXPECT_EQ(DecimalCodeText(c.code).toStdString(), c.decimal);
    EXPECT_EQ(HexCodeText(c.code).toStdString(), c.hex);
    EXPECT_EQ(CharCodeText(c.code), QString::fromUtf16(c.character));
}

// Covers each change of rule: 31, 32 and 33 go from control name to SP to the character itself,
// and 126, 127 and 128 from character to DEL to the Cyrillic half. From 192 on the letters are
// consecutive, so 255 is U+0410 + 63 = U+044F. Out of range, all three texts are empty.
INSTANTIATE_TEST_SUITE_P(Edges, CodeTextCases,
                         ::testing::Values(CodeTextCase{0, "000", "00", u"NUL"}, CodeTextCase{9, "009", "09", u"TAB"},
                                           CodeTextCase{10, "010", "0A", u"LF"}, CodeTextCase{13, "013", "0D", u"CR"},
                                           CodeTextCase{27, "027", "1B", u"ESC"}, CodeTextCase{31, "031", "1F", u"US"},
                                           CodeTextCase{32, "032", "20", u"SP"}, CodeTextCase{33, "033", "21", u"!"},
                                           CodeTextCase{65, "065", "41", u"A"}, CodeTextCase{126, "126", "7E", u"~"},
                                           CodeTextCase{127, "127", "7F", u"DEL"},
                                           CodeTextCase{128, "128", "80", u"\u0402"},
                                           CodeTextCase{136, "136", "88", u"\u20AC"},
                                           CodeTextCase{152, "152", "98", u"\u0098"},
                                           CodeTextCase{168, "168", "A8", u"\u0401"},
                                           CodeTextCase{171, "171", "AB", u"\u00AB"},
                                           CodeTextCase{185, "185", "B9", u"\u2116"},
                                           CodeTextCase{191, "191", "BF", u"\u0457"},
                                           CodeTextCase{192, "192", "C0", u"\u0410"},
                                           CodeTextCase{255, "255", "FF", u"\u044F"},
                                           CodeTextCase{-1, "", "", u""}, CodeTextCase{256, "", "", u""}));

// The loops leave out 32 and 127, whose texts SP and DEL are names within or next to the printable
// run; the table above checks those two.
TEST(CodeTextTest, EveryCodeHasOneCharacterOrAControlName)
{
    // Indexed by code, so the order matters: ESC has to be entry 27.
    const char* const controls[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",  "TAB", "LF",
                                    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
    for (int code = 0; code < 32; ++code)
        EXPECT_EQ(CharCodeText(code).toStdString(), controls[code]);
    for (int code = 33; code < 127; ++code)
        EXPECT_EQ(CharCodeText(code), QString(QChar(code))) << code;
    // Only the length is checked, in UTF-16 units. This needs no converter, so it still runs where
    // the next test is skipped.
    for (int code = 128; code < CodeCount; ++code)
        EXPECT_EQ(CharCodeText(code).size(), 1) << code;
}

// Our table against the system's converter where it knows Windows-1251.
TEST(CodeTextTest, UpperHalfIsWindows1251)
{
    QStringDecoder decoder("windows-1251");
    // Which encodings can be looked up by name depends on how Qt was built, so a missing one says
    // nothing about the table. The skip also leaves the test before the decoder is used.
    if (!decoder.isValid())
        GTEST_SKIP() << "this Qt has no Windows-1251 converter";
    for (int code = 128; code < CodeCount; ++code) {
        if (code == 152)
            continue; // undefined in Windows-1251; the list shows U+0098
        const char byte = char(code);
        // Windows-1251 has one byte per character, so one decoder can serve the whole loop: no
        // call leaves half a character for the next. Declaring a QString makes the decoding happen
        // here; decode() itself returns a proxy that converts later.
        const QString decoded = decoder.decode(QByteArrayView(&byte, 1));
        EXPECT_EQ(CharCodeText(code), decoded) << code;
    }
}

// A scanCode of 0 means that the position of the key is not known, which leaves the Qt key as the
// only clue.
struct KeyCase {
    const char* what;
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode;
    int virtualKey;
};

class VirtualKeyFromQtKeyCases : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeyFromQtKeyCases, Maps)
{
    const KeyCase& c = GetParam();
    const int vk = VirtualKeyFromQtKey(c.qtKey, c.modifiers, c.scanCode);
    EXPECT_EQ(vk, c.virtualKey) << c.what;
    // NoVirtualKey means that the key has no code, so there is no name to look up.
    if (vk != NoVirtualKey) { // a code a key maps to is a named constant
        EXPECT_NE(VirtualKeyName(vk), QLatin1String("n/a")) << c.what;
    }
}

// Xlib defines None as a macro, so its headers can't be included ahead of this line.
constexpr Qt::KeyboardModifiers None = Qt::NoModifier;
// Tells the pad's keys from others with the same Qt key: Key_0 is 48 without it and 96 with it. It
// changes nothing for Enter (13) or for Home (36).
constexpr Qt::KeyboardModifiers Pad = Qt::KeypadModifier;
constexpr Qt::KeyboardModifiers Shift = Qt::ShiftModifier;

// The Qt key decides first and the scan code only helps when that fails: Cyrillic EF at 38 gives
// 65, but Key_A at 24 stays 65 whatever sits there on a US keyboard. Shifted characters go back to
// their US key, so "!" gives 49, and "*" gives 56, or 106 on the pad. Function keys count up from
// 112: F24 is 112 + 23 = 135, and F25 has no code. Both pad "." and pad "," give 110, as layouts
// differ in what that key types.
INSTANTIATE_TEST_SUITE_P(
    Table, VirtualKeyFromQtKeyCases,
    ::testing::Values(
        KeyCase{"A", Qt::Key_A, None, 0, 65}, KeyCase{"shift A", Qt::Key_A, Shift, 0, 65},
        KeyCase{"Z", Qt::Key_Z, None, 0, 90}, KeyCase{"0", Qt::Key_0, None, 0, 48}, KeyCase{"9", Qt::Key_9, None, 0, 57},
        KeyCase{"pad 0", Qt::Key_0, Pad, 0, 96}, KeyCase{"pad 9", Qt::Key_9, Pad, 0, 105},
        KeyCase{"pad *", Qt::Key_Asterisk, Pad, 0, 106}, KeyCase{"pad +", Qt::Key_Plus, Pad, 0, 107},
        KeyCase{"pad -", Qt::Key_Minus, Pad, 0, 109}, KeyCase{"pad .", Qt::Key_Period, Pad, 0, 110},
        KeyCase{"pad ,", Qt::Key_Comma, Pad, 0, 110}, KeyCase{"pad /", Qt::Key_Slash, Pad, 0, 111},
        KeyCase{"pad enter", Qt::Key_Enter, Pad, 0, 13}, KeyCase{"pad 7 without num lock", Qt::Key_Home, Pad, 0, 36},
        KeyCase{"pad 5 without num lock", Qt::Key_Clear, Pad, 0, 12}, KeyCase{"F1", Qt::Key_F1, None, 0, 112},
        KeyCase{"F11", Qt::Key_F11, None, 0, 122}, KeyCase{"F24", Qt::Key_F24, None, 0, 135},
        KeyCase{"F25", Qt::Key_F25, None, 0, NoVirtualKey}, KeyCase{"left", Qt::Key_Left, None, 0, 37},
        KeyCase{"up", Qt::Key_Up, None, 0, 38}, KeyCase{"right", Qt::Key_Right, None, 0, 39},
        KeyCase{"down", Qt::Key_Down, None, 0, 40}, KeyCase{"page up", Qt::Key_PageUp, None, 0, 33},
        KeyCase{"page down", Qt::Key_PageDown, None, 0, 34}, KeyCase{"end", Qt::Key_End, None, 0, 35},
        KeyCase{"insert", Qt::Key_Insert, None, 0, 45}, KeyCase{"delete", Qt::Key_Delete, None, 0, 46},
        KeyCase{"space", Qt::Key_Space, None, 0, 32}, KeyCase{"return", Qt::Key_Return, None, 0, 13},
        KeyCase{"escape", Qt::Key_Escape, None, 0, 27}, KeyCase{"tab", Qt::Key_Tab, None, 0, 9},
        KeyCase{"back-tab", Qt::Key_Backtab, Shift, 0, 9}, KeyCase{"backspace", Qt::Key_Backspace, None, 0, 8},
        KeyCase{"pause", Qt::Key_Pause, None, 0, 19}, KeyCase{"print", Qt::Key_Print, None, 0, 44},
        KeyCase{"shift", Qt::Key_Shift, Shift, 0, 16}, KeyCase{"control", Qt::Key_Control, None, 0, 17},
        KeyCase{"alt", Qt::Key_Alt, None, 0, 18}, KeyCase{"alt gr", Qt::Key_AltGr, None, 0, 18},
        KeyCase{"meta", Qt::Key_Meta, None, 0, 91}, KeyCase{"super right", Qt::Key_Super_R, None, 0, 92},
        KeyCase{"menu", Qt::Key_Menu, None, 0, 93}, KeyCase{"caps lock", Qt::Key_CapsLock, None, 0, 20},
        KeyCase{"num lock", Qt::Key_NumLock, None, 0, 144}, KeyCase{"scroll lock", Qt::Key_ScrollLock, None, 0, 145},
        KeyCase{";", Qt::Key_Semicolon, None, 0, 186}, KeyCase{":", Qt::Key_Colon, Shift, 0, 186},
        KeyCase{"=", Qt::Key_Equal, None, 0, 187}, KeyCase{"+ (not pad)", Qt::Key_Plus, Shift, 0, 187},
        KeyCase{",", Qt::Key_Comma, None, 0, 188}, KeyCase{"- (not pad)", Qt::Key_Minus, None, 0, 189},
        KeyCase{".", Qt::Key_Period, None, 0, 190}, KeyCase{"/", Qt::Key_Slash, None, 0, 191},
        KeyCase{"`", Qt::Key_QuoteLeft, None, 0, 192}, KeyCase{"[", Qt::Key_BracketLeft, None, 0, 219},
        KeyCase{"\\", Qt::Key_Backslash, None, 0, 220}, KeyCase{"]", Qt::Key_BracketRight, None, 0, 221},
        KeyCase{"'", Qt::Key_Apostrophe, None, 0, 222}, KeyCase{"! is shift 1", Qt::Key_Exclam, Shift, 0, 49},
        KeyCase{") is shift 0", Qt::Key_ParenRight, Shift, 0, 48},
        KeyCase{"* (not pad) is shift 8", Qt::Key_Asterisk, Shift, 0, 56},
        KeyCase{"volume up", Qt::Key_VolumeUp, None, 0, 175},
        KeyCase{"play/pause", Qt::Key_MediaTogglePlayPause, None, 0, 179},
        KeyCase{"Cyrillic EF on the A key", 0x0424, None, 38, 65},
        KeyCase{"Cyrillic ZHE on the ; key", 0x0416, None, 47, 186},
        KeyCase{"Cyrillic BE on the , key", 0x0411, None, 59, 188},
        KeyCase{"Cyrillic EF without scan code", 0x0424, None, 0, NoVirtualKey},
        KeyCase{"the 102nd key", Qt::Key_unknown, None, 94, 226},
        KeyCase{"Latin key wins over the position (AZERTY A)", Qt::Key_A, None, 24, 65},
        KeyCase{"unknown key", Qt::Key_unknown, None, 0, NoVirtualKey},
        KeyCase{"a-umlaut", Qt::Key_Adiaeresis, None, 0, NoVirtualKey}));

} // namespace
} // namespace okulon::test
