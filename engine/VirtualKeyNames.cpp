/*
 * Translates between Windows virtual-key codes and the names of their constants, both ways, from
 * one table indexed by code. The table is built at compile time and never changes, so lookups need
 * no setup and share no mutable state. Going from code to name is a single index after a range
 * check; going from name to code scans the table upward and compares text. Code 0 has no name,
 * which lets the scan use 0 as its "not found" answer.
 */
#include "VirtualKeyNames.h"

#include <array>
#include <cctype>

namespace okulon {

namespace {

// Names of the virtual-key constants 0..255; nullptr = no constant ("n/a").
constexpr std::array<const char*, VirtualKeyCodeCount> VirtualKeyNames = [] {
    // The empty braces set every entry to nullptr, so a code not assigned below, such as 0x07 or
    // 0x5E, reads as having no name. Because the table is constexpr, an index outside 0..255 in
    // this lambda stops the build instead of writing past the array.
    std::array<const char*, VirtualKeyCodeCount> n{};
    n[0x01] = "VK_LBUTTON";
    n[0x02] = "VK_RBUTTON";
    n[0x03] = "VK_CANCEL";
    n[0x04] = "VK_MBUTTON";
    n[0x05] = "VK_XBUTTON1";
    n[0x06] = "VK_XBUTTON2";
    n[0x08] = "VK_BACK";
    n[0x09] = "VK_TAB";
    n[0x0C] = "VK_CLEAR";
    n[0x0D] = "VK_RETURN";
    n[0x10] = "VK_SHIFT";
    n[0x11] = "VK_CONTROL";
    n[0x12] = "VK_MENU";
    n[0x13] = "VK_PAUSE";
    n[0x14] = "VK_CAPITAL";
    // Only the stored string can be looked up: "VK_KANA" gives 0x15, while the alias "VK_HANGUL"
    // matches no entry and gives 0.
    n[0x15] = "VK_KANA"; // also VK_HANGUL, VK_HANGEUL
    n[0x17] = "VK_JUNJA";
    n[0x18] = "VK_FINAL";
    n[0x19] = "VK_HANJA"; // also VK_KANJI
    n[0x1B] = "VK_ESCAPE";
    n[0x1C] = "VK_CONVERT";
    n[0x1D] = "VK_NONCONVERT";
    n[0x1E] = "VK_ACCEPT";
    n[0x1F] = "VK_MODECHANGE";
    n[0x20] = "VK_SPACE";
    n[0x21] = "VK_PRIOR";
    n[0x22] = "VK_NEXT";
    n[0x23] = "VK_END";
    n[0x24] = "VK_HOME";
    n[0x25] = "VK_LEFT";
    n[0x26] = "VK_UP";
    n[0x27] = "VK_RIGHT";
    n[0x28] = "VK_DOWN";
    n[0x29] = "VK_SELECT";
    n[0x2A] = "VK_PRINT";
    n[0x2B] = "VK_EXECUTE";
    n[0x2C] = "VK_SNAPSHOT";
    n[0x2D] = "VK_INSERT";
    n[0x2E] = "VK_DELETE";
    n[0x2F] = "VK_HELP";
    constexpr const char* Digits[] = {"VK_0", "VK_1", "VK_2", "VK_3", "VK_4",
                                      "VK_5", "VK_6", "VK_7", "VK_8", "VK_9"};
    // Digit codes are consecutive, so the array order must follow them: i = 7 puts "VK_7" at 0x37.
    for (int i = 0; i < 10; ++i)
        n[0x30 + i] = Digits[i];
    constexpr const char* Letters[] = {"VK_A", "VK_B", "VK_C", "VK_D", "VK_E", "VK_F", "VK_G",
                                       "VK_H", "VK_I", "VK_J", "VK_K", "VK_L", "VK_M", "VK_N",
                                       "VK_O", "VK_P", "VK_Q", "VK_R", "VK_S", "VK_T", "VK_U",
                                       "VK_V", "VK_W", "VK_X", "VK_Y", "VK_Z"};
    // The last letter, i = 25, lands at 0x5A, just below VK_LWIN at 0x5B.
    for (int i = 0; i < 26; ++i)
        n[0x41 + i] = Letters[i];
    n[0x5B] = "VK_LWIN";
    n[0x5C] = "VK_RWIN";
    n[0x5D] = "VK_APPS";
    n[0x5F] = "VK_SLEEP";
    constexpr const char* Numpad[] = {"VK_NUMPAD0", "VK_NUMPAD1", "VK_NUMPAD2", "VK_NUMPAD3",
                                      "VK_NUMPAD4", "VK_NUMPAD5", "VK_NUMPAD6", "VK_NUMPAD7",
                                      "VK_NUMPAD8", "VK_NUMPAD9"};
    for (int i = 0; i < 10; ++i)
        n[0x60 + i] = Numpad[i];
    n[0x6A] = "VK_MULTIPLY";
    n[0x6B] = "VK_ADD";
    n[0x6C] = "VK_SEPARATOR";
    n[0x6D] = "VK_SUBTRACT";
    n[0x6E] = "VK_DECIMAL";
    n[0x6F] = "VK_DIVIDE";
    constexpr const char* Functions[] = {"VK_F1", "VK_F2", "VK_F3", "VK_F4", "VK_F5", "VK_F6",
                                         "VK_F7", "VK_F8", "VK_F9", "VK_F10", "VK_F11", "VK_F12",
                                         "VK_F13", "VK_F14", "VK_F15", "VK_F16", "VK_F17", "VK_F18",
                                         "VK_F19", "VK_F20", "VK_F21", "VK_F22", "VK_F23", "VK_F24"};
    // F12 is i = 11, so it goes to 0x70 + 11 = 0x7B, which is 123; F24 ends the run at 0x87.
    for (int i = 0; i < 24; ++i)
        n[0x70 + i] = Functions[i];
    n[0x90] = "VK_NUMLOCK";
    n[0x91] = "VK_SCROLL";
    n[0x92] = "VK_OEM_NEC_EQUAL"; // also VK_OEM_FJ_JISHO
    n[0x93] = "VK_OEM_FJ_MASSHOU";
    n[0x94] = "VK_OEM_FJ_TOUROKU";
    n[0x95] = "VK_OEM_FJ_LOYA";
    n[0x96] = "VK_OEM_FJ_ROYA";
    n[0xA0] = "VK_LSHIFT";
    n[0xA1] = "VK_RSHIFT";
    n[0xA2] = "VK_LCONTROL";
    n[0xA3] = "VK_RCONTROL";
    n[0xA4] = "VK_LMENU";
    n[0xA5] = "VK_RMENU";
    n[0xA6] = "VK_BROWSER_BACK";
    n[0xA7] = "VK_BROWSER_FORWARD";
    n[0xA8] = "VK_BROWSER_REFRESH";
    n[0xA9] = "VK_BROWSER_STOP";
    n[0xAA] = "VK_BROWSER_SEARCH";
    n[0xAB] = "VK_BROWSER_FAVORITES";
    n[0xAC] = "VK_BROWSER_HOME";
    n[0xAD] = "VK_VOLUME_MUTE";
    n[0xAE] = "VK_VOLUME_DOWN";
    n[0xAF] = "VK_VOLUME_UP";
    n[0xB0] = "VK_MEDIA_NEXT_TRACK";
    n[0xB1] = "VK_MEDIA_PREV_TRACK";
    n[0xB2] = "VK_MEDIA_STOP";
    n[0xB3] = "VK_MEDIA_PLAY_PAUSE";
    n[0xB4] = "VK_LAUNCH_MAIL";
    n[0xB5] = "VK_LAUNCH_MEDIA_SELECT";
    n[0xB6] = "VK_LAUNCH_APP1";
    n[0xB7] = "VK_LAUNCH_APP2";
    n[0xBA] = "VK_OEM_1";
    n[0xBB] = "VK_OEM_PLUS";
    n[0xBC] = "VK_OEM_COMMA";
    n[0xBD] = "VK_OEM_MINUS";
    n[0xBE] = "VK_OEM_PERIOD";
    n[0xBF] = "VK_OEM_2";
    n[0xC0] = "VK_OEM_3";
    n[0xDB] = "VK_OEM_4";
    n[0xDC] = "VK_OEM_5";
    n[0xDD] = "VK_OEM_6";
    n[0xDE] = "VK_OEM_7";
    n[0xDF] = "VK_OEM_8";
    n[0xE1] = "VK_OEM_AX";
    n[0xE2] = "VK_OEM_102";
    n[0xE3] = "VK_ICO_HELP";
    n[0xE4] = "VK_ICO_00";
    n[0xE5] = "VK_PROCESSKEY";
    n[0xE6] = "VK_ICO_CLEAR";
    n[0xE7] = "VK_PACKET";
    n[0xE9] = "VK_OEM_RESET";
    n[0xEA] = "VK_OEM_JUMP";
    n[0xEB] = "VK_OEM_PA1";
    n[0xEC] = "VK_OEM_PA2";
    n[0xED] = "VK_OEM_PA3";
    n[0xEE] = "VK_OEM_WSCTRL";
    n[0xEF] = "VK_OEM_CUSEL";
    n[0xF0] = "VK_OEM_ATTN";
    n[0xF1] = "VK_OEM_FINISH";
    n[0xF2] = "VK_OEM_COPY";
    n[0xF3] = "VK_OEM_AUTO";
    n[0xF4] = "VK_OEM_ENLW";
    n[0xF5] = "VK_OEM_BACKTAB";
    n[0xF6] = "VK_ATTN";
    n[0xF7] = "VK_CRSEL";
    n[0xF8] = "VK_EXSEL";
    n[0xF9] = "VK_EREOF";
    n[0xFA] = "VK_PLAY";
    n[0xFB] = "VK_ZOOM";
    n[0xFC] = "VK_NONAME";
    n[0xFD] = "VK_PA1";
    n[0xFE] = "VK_OEM_CLEAR";
    return n;
}();

} // namespace

const char* VirtualKeyConstantName(int code)
{
    // Must come before the cast below, which would turn a negative code into a huge index.
    if (code < 0 || code >= VirtualKeyCodeCount)
        return nullptr;
    return VirtualKeyNames[static_cast<std::size_t>(code)];
}

// Walks the table that VirtualKeyConstantName reads, so a name returned there leads back to its
// own code here. The whole name has to match, prefix included: "F12" without "VK_" gives 0.
int VirtualKeyFromName(std::string_view name)
{
    const auto same = [name](const char* constant) {
        const std::string_view c(constant);
        // Equal lengths keep name[i] in range below and stop "VK_F1" from matching "VK_F12".
        if (c.size() != name.size())
            return false;
        for (std::size_t i = 0; i < c.size(); ++i) {
            // Only the caller's text is raised to upper case, so the table's names must stay upper
            // case or they could never match. The cast to unsigned char is needed because toupper
            // is undefined for negative char values, which non-ASCII text can produce.
            if (std::toupper(static_cast<unsigned char>(name[i])) != static_cast<unsigned char>(c[i]))
                return false;
        }
        return true;
    };
    for (int code = 1; code < VirtualKeyCodeCount; ++code) {
        const char* constant = VirtualKeyNames[static_cast<std::size_t>(code)];
        // The null test has to run first, since same builds a string_view from the pointer and
        // that is undefined for nullptr.
        if (constant && same(constant))
            return code;
    }
    // An empty name also ends here, as no stored name has length 0.
    return 0;
}

} // namespace okulon
