#include "VirtualKeys.h"

#include "VirtualKeyCodes.h"

#include <QGuiApplication>
#include <QKeyEvent>

#include <array>

namespace okulon {
namespace {

constexpr int F24Count = 24;

// Number-pad keys, only when Qt marks the key as coming from the pad.
int KeypadVirtualKey(int qtKey)
{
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
    case Qt::Key_Asterisk: return Vk0 + 8;
    case Qt::Key_ParenLeft: return Vk0 + 9;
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
    case 94: return VkOem102;
    default: return NoVirtualKey;
    }
}

// Names of the virtual-key constants 0..255; nullptr = no constant ("n/a").
constexpr std::array<const char*, CodeCount> VirtualKeyNames = [] {
    std::array<const char*, CodeCount> n{};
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
    for (int i = 0; i < 10; ++i)
        n[0x30 + i] = Digits[i];
    constexpr const char* Letters[] = {"VK_A", "VK_B", "VK_C", "VK_D", "VK_E", "VK_F", "VK_G",
                                       "VK_H", "VK_I", "VK_J", "VK_K", "VK_L", "VK_M", "VK_N",
                                       "VK_O", "VK_P", "VK_Q", "VK_R", "VK_S", "VK_T", "VK_U",
                                       "VK_V", "VK_W", "VK_X", "VK_Y", "VK_Z"};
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
    for (int i = 0; i < F24Count; ++i)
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

bool InCodeRange(int code)
{
    return code >= 0 && code < CodeCount;
}

} // namespace

int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        if (const int vk = KeypadVirtualKey(qtKey); vk != NoVirtualKey)
            return vk;
    }
    if (const int vk = PrintableVirtualKey(qtKey); vk != NoVirtualKey)
        return vk;
    if (const int vk = FunctionVirtualKey(qtKey); vk != NoVirtualKey)
        return vk;
    if (nativeScanCode != 0)
        return VirtualKeyFromXkbKeyCode(nativeScanCode);
    return NoVirtualKey;
}

int VirtualKeyFromKeyEvent(const QKeyEvent& event)
{
    const QString platform = QGuiApplication::platformName();
    // Windows gives the virtual key itself (xcb gives a key symbol there).
    if (platform == QLatin1String("windows") && event.nativeVirtualKey() != 0
        && event.nativeVirtualKey() < quint32(CodeCount))
        return int(event.nativeVirtualKey());
    const bool xkbKeyCodes = platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
    return VirtualKeyFromQtKey(event.key(), event.modifiers(), xkbKeyCodes ? event.nativeScanCode() : 0);
}

QString VirtualKeyName(int code)
{
    if (!InCodeRange(code))
        return QString();
    const char* name = VirtualKeyNames[code];
    return name ? QString::fromLatin1(name) : QStringLiteral("n/a");
}

QString DecimalCodeText(int code)
{
    if (!InCodeRange(code))
        return QString();
    return QStringLiteral("%1").arg(code, 3, 10, QLatin1Char('0'));
}

QString HexCodeText(int code)
{
    if (!InCodeRange(code))
        return QString();
    return QStringLiteral("%1").arg(code, 2, 16, QLatin1Char('0')).toUpper();
}

QString CharCodeText(int code)
{
    if (!InCodeRange(code))
        return QString();
    if (code < Space)
        return QString::fromLatin1(ControlCodeNames[code]);
    if (code == Space)
        return QStringLiteral("SP");
    if (code < Delete)
        return QString(QChar(char16_t(code)));
    if (code == Delete)
        return QStringLiteral("DEL");
    if (code < 0xC0)
        return QString(QChar(Windows1251Upper[code - 0x80]));
    return QString(QChar(char16_t(Windows1251CyrillicA + (code - 0xC0))));
}

} // namespace okulon
