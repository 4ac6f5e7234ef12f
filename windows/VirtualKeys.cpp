/*
 * Turns Qt key events into Windows virtual-key codes and formats codes as text for display. A key
 * event yields the system's own code on Windows; elsewhere its Qt key is tried against the number
 * pad, the printable keys and the function keys in turn, and the physical key position is the last
 * resort. Each step signals a miss with NoVirtualKey, which lets the next one try. The text
 * functions share one range check, which also guards their table lookups.
 */
#include "VirtualKeys.h"

#include "VirtualKeyCodes.h"
#include "VirtualKeyNames.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <array>

namespace okulon {
namespace {

// Bounds the run of F keys that is mapped by offset: F5 gives VkF1 + 4, while F25 falls through to
// the switch and gets no code.
constexpr int F24Count = 24;

// Number-pad keys, only when Qt marks the key as coming from the pad.
int KeypadVirtualKey(int qtKey)
{
    // Qt uses the same key values for pad digits and top-row digits, so only the caller's check of
    // the keypad modifier tells them apart.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return VkNumpad0 + (qtKey - Qt::Key_0);
    switch (qtKey) {
    case Qt::Key_Asterisk: return VkMultiply;
    case Qt::Key_Plus: return VkAdd;
    case Qt::Key_Minus: return VkSubtract;
    case Qt::Key_Period:
    case Qt::Key_Comma: return VkDecimal; // the pad's decimal key, whatever the locale prints
    case Qt::Key_Slash: return VkDivide;
    default: return NoVirtualKey;
    }
}

// Printable keys by the character Qt reports, as on the US layout.
int PrintableVirtualKey(int qtKey)
{
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return qtKey; // VK_A..VK_Z share the ASCII codes of the capitals
    // Accepts lower-case character codes too: 'b' is 98, and 98 - 97 + VkA gives the code of B.
    if (qtKey >= 'a' && qtKey <= 'z')
        return qtKey - 'a' + VkA;
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return qtKey; // VK_0..VK_9 share the ASCII codes of the digits
    switch (qtKey) {
    case Qt::Key_Space: return VkSpace;
    // The shifted digits of the US layout are their digit key.
    case Qt::Key_Exclam: return Vk0 + 1;
    case Qt::Key_At: return Vk0 + 2;
    case Qt::Key_NumberSign: return Vk0 + 3;
    case Qt::Key_Dollar: return Vk0 + 4;
    case Qt::Key_Percent: return Vk0 + 5;
    case Qt::Key_AsciiCircum: return Vk0 + 6;
    case Qt::Key_Ampersand: return Vk0 + 7;
    // The pad's asterisk has this same Qt key, and reaches this line only if the keypad modifier
    // is missing.
    case Qt::Key_Asterisk: return Vk0 + 8;
    case Qt::Key_ParenLeft: return Vk0 + 9;
    // Shift+0 on the US layout, so it breaks the run of 1 to 9 above.
    case Qt::Key_ParenRight: return Vk0;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VkOem1;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return VkOemPlus;
    case Qt::Key_Comma:
    case Qt::Key_Less: return VkOemComma;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return VkOemMinus;
    case Qt::Key_Period:
    case Qt::Key_Greater: return VkOemPeriod;
    case Qt::Key_Slash:
    case Qt::Key_Question: return VkOem2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VkOem3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VkOem4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VkOem5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VkOem6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VkOem7;
    default: return NoVirtualKey;
    }
}

// Keys without a character: cursor, editing, modifiers, locks, media.
int FunctionVirtualKey(int qtKey)
{
    if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + F24Count)
        return VkF1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Escape: return VkEscape;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VkTab; // back-tab is shift + tab
    case Qt::Key_Backspace: return VkBack;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VkReturn;
    case Qt::Key_Insert: return VkInsert;
    case Qt::Key_Delete: return VkDelete;
    case Qt::Key_Pause: return VkPause;
    case Qt::Key_Print:
    case Qt::Key_SysReq: return VkSnapshot;
    case Qt::Key_Clear: return VkClear;
    case Qt::Key_Home: return VkHome;
    case Qt::Key_End: return VkEnd;
    case Qt::Key_Left: return VkLeft;
    case Qt::Key_Up: return VkUp;
    case Qt::Key_Right: return VkRight;
    case Qt::Key_Down: return VkDown;
    case Qt::Key_PageUp: return VkPrior;
    case Qt::Key_PageDown: return VkNext;
    case Qt::Key_Shift: return VkShift;
    case Qt::Key_Control: return VkControl;
    case Qt::Key_Alt:
    // Both Alt keys give the generic code, so left and right can't be told apart from the result.
    case Qt::Key_AltGr: return VkMenu;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return VkLWin;
    case Qt::Key_Super_R: return VkRWin;
    case Qt::Key_Menu: return VkApps;
    case Qt::Key_CapsLock: return VkCapital;
    case Qt::Key_NumLock: return VkNumLock;
    case Qt::Key_ScrollLock: return VkScroll;
    case Qt::Key_Help: return VkHelp;
    case Qt::Key_Select: return VkSelect;
    case Qt::Key_Printer: return VkPrint;
    case Qt::Key_Execute: return VkExecute;
    case Qt::Key_Cancel: return VkCancel;
    case Qt::Key_Sleep: return VkSleep;
    case Qt::Key_Play: return VkPlay;
    case Qt::Key_Zoom: return VkZoom;
    case Qt::Key_Kana_Lock:
    case Qt::Key_Kana_Shift:
    // Windows has a single code for the Japanese kana key and the Korean hangul key.
    case Qt::Key_Hangul: return VkKana;
    case Qt::Key_Hangul_Hanja:
    case Qt::Key_Kanji: return VkHanja;
    case Qt::Key_Henkan: return VkConvert;
    case Qt::Key_Muhenkan: return VkNonConvert;
    case Qt::Key_Mode_switch: return VkModeChange;
    case Qt::Key_Back: return VkBrowserBack;
    case Qt::Key_Forward: return VkBrowserForward;
    case Qt::Key_Refresh: return VkBrowserRefresh;
    case Qt::Key_Stop: return VkBrowserStop;
    case Qt::Key_Search: return VkBrowserSearch;
    case Qt::Key_Favorites: return VkBrowserFavorites;
    case Qt::Key_HomePage: return VkBrowserHome;
    case Qt::Key_VolumeMute: return VkVolumeMute;
    case Qt::Key_VolumeDown: return VkVolumeDown;
    case Qt::Key_VolumeUp: return VkVolumeUp;
    case Qt::Key_MediaNext: return VkMediaNextTrack;
    case Qt::Key_MediaPrevious: return VkMediaPrevTrack;
    case Qt::Key_MediaStop: return VkMediaStop;
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MediaTogglePlayPause: return VkMediaPlayPause;
    case Qt::Key_LaunchMail: return VkLaunchMail;
    case Qt::Key_LaunchMedia: return VkLaunchMediaSelect;
    case Qt::Key_Launch0: return VkLaunchApp1;
    case Qt::Key_Launch1: return VkLaunchApp2;
    default: return NoVirtualKey;
    }
}

// The main block of a PC keyboard by XKB key code (evdev code + 8), as the
// US layout names its keys; Windows gives these codes to the same positions
// on Cyrillic layouts.
int VirtualKeyFromXkbKeyCode(quint32 keyCode)
{
    // Each string is indexed by key code minus the first code of its row, and its characters
    // double as virtual-key codes. The letters must stay upper case: key code 38 gives Row3[0],
    // 'A', which is 65.
    static constexpr char Row1[] = "1234567890"; // key codes 10..19
    static constexpr char Row2[] = "QWERTYUIOP"; // 24..33
    static constexpr char Row3[] = "ASDFGHJKL"; // 38..46
    static constexpr char Row4[] = "ZXCVBNM"; // 52..58
    if (keyCode >= 10 && keyCode <= 19)
        return Row1[keyCode - 10];
    if (keyCode >= 24 && keyCode <= 33)
        return Row2[keyCode - 24];
    if (keyCode >= 38 && keyCode <= 46)
        return Row3[keyCode - 38];
    if (keyCode >= 52 && keyCode <= 58)
        return Row4[keyCode - 52];
    switch (keyCode) {
    case 20: return VkOemMinus;
    case 21: return VkOemPlus;
    case 34: return VkOem4;
    case 35: return VkOem6;
    case 47: return VkOem1;
    case 48: return VkOem7;
    case 49: return VkOem3;
    case 51: return VkOem5;
    case 59: return VkOemComma;
    case 60: return VkOemPeriod;
    case 61: return VkOem2;
    // The extra key beside the left Shift on ISO keyboards, which the US layout doesn't have.
    case 94: return VkOem102;
    default: return NoVirtualKey;
    }
}

// Indexed directly by the code, so the order matters: entry 9 is "TAB" and entry 27 is "ESC".
constexpr const char* ControlCodeNames[32] = {
    "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "TAB", "LF",
    "VT", "FF", "CR", "SO", "SI", "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
    "SYN", "ETB", "CAN", "EM", "SUB", "ESC", "FS", "GS", "RS", "US"};

// Windows-1251, bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
// 0x98 is undefined there and shown as U+0098.
constexpr char16_t Windows1251Upper[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};
constexpr char16_t Windows1251CyrillicA = 0x0410;

constexpr int Space = 32;
constexpr int Delete = 127;

// Must pass before a code is used as a table index, since it rules out negative values and those
// from 256 up.
bool InCodeRange(int code)
{
    return code >= 0 && code < CodeCount;
}

} // namespace

int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    // Has to come first, or a pad 5 would be taken for the top-row 5 and the pad's plus for
    // VkOemPlus. Pad keys without an entry of their own, such as Enter or Home with Num Lock off,
    // go on to the general mappings.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (const int vk = KeypadVirtualKey(qtKey); vk != NoVirtualKey)
            return vk;
    }
    if (const int vk = PrintableVirtualKey(qtKey); vk != NoVirtualKey)
        return vk;
    if (const int vk = FunctionVirtualKey(qtKey); vk != NoVirtualKey)
        return vk;
    // Reached by keys such as the Cyrillic "Ф", whose Qt key is in none of the mappings; its key
    // code 38 leads to 'A'. Trying the position earlier would override the meaning of Latin
    // letters on layouts such as AZERTY.
    if (nativeScanCode != 0)
        return VirtualKeyFromXkbKeyCode(nativeScanCode);
    return NoVirtualKey;
}

int VirtualKeyFromKeyEvent(const QKeyEvent& event)
{
    // The same native fields mean different things on each platform, so the platform's name
    // decides which of them can be used.
    const QString platform = QGuiApplication::platformName();
    // Windows gives the virtual key itself (xcb gives a key symbol there).
    if (platform == QLatin1String("windows") && event.nativeVirtualKey() != 0
        && event.nativeVirtualKey() < quint32(CodeCount))
        return int(event.nativeVirtualKey());
    // The prefix test also takes in variants such as "wayland-egl". On other platforms 0 is
    // passed, which turns off the lookup by position, because their scan codes follow another
    // numbering.
    const bool xkbKeyCodes = platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    return VirtualKeyFromQtKey(event.key(), event.modifiers(), xkbKeyCodes ? event.nativeScanCode() : 0);
}

QString VirtualKeyName(int code)
{
    if (!InCodeRange(code))
        return QString();
    const char* name = VirtualKeyConstantName(code);
    return name ? QString::fromLatin1(name) : QStringLiteral("n/a");
}

QString DecimalCodeText(int code)
{
    if (!InCodeRange(code))
        return QString();
    // Pads with zeros to three digits, so 7 becomes "007".
    return QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
}

QString HexCodeText(int code)
{
    if (!InCodeRange(code))
        return QString();
    // Qt writes hexadecimal letters in lower case, so 10 comes out as "0a" and is then raised to
    // "0A".
    return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
}

QString CharCodeText(int code)
{
    if (!InCodeRange(code))
        return QString();
    // The tests run upwards through the code range, each relying on the earlier ones having
    // returned; reordering them could send a code to the wrong table.
    if (code < Space)
        return QString::fromLatin1(ControlCodeNames[code]);
    if (code == Space)
        return QStringLiteral("SP");
    if (code < Delete)
        return QString(QChar(char16_t(code)));
    if (code == Delete)
        return QStringLiteral("DEL");
    // Codes 128 to 191 are left here, giving indexes 0 to 63: 185 reads entry 57, the numero sign
    // U+2116.
    if (code < 0xC0)
        return QString(QChar(Windows1251Upper[code - 0x80]));
    // The rest is one unbroken run of Cyrillic letters, so an offset replaces a table: 224 is 32
    // past 0xC0 and gives U+0430, the small "а".
    return QString(QChar(char16_t(Windows1251CyrillicA + (code - 0xC0))));
}

} // namespace okulon
