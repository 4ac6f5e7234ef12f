// Windows virtual-key codes on any platform: the code a released key stands
// for, and the texts the key-code chooser shows for the codes 0..255 (decimal,
// hexadecimal, the character of the code, the name of the virtual-key
// constant). The receiving program gets Windows key messages, so the codes are
// Windows codes wherever Okulon runs. QtCore/QtGui only.
#pragma once

#include <Qt>
#include <QString>

class QKeyEvent;

namespace okulon {

// The chooser's lists cover the codes 0..CodeCount - 1.
inline constexpr int CodeCount = 256;

// Returned by the mappings below for a key that has no virtual-key code. 0 is
// no Windows virtual-key code (its name is "n/a"), and a key code of 0 makes
// a key action inert, so a caller that passes it on by mistake sends nothing.
inline constexpr int NoVirtualKey = 0;

// The virtual-key code Windows reports for a key, from what Qt reports:
// letters and digits (Latin letters by their meaning, as Windows does for the
// active layout), F1-F24, the cursor and editing keys, space, return/enter,
// escape, tab (also back-tab), backspace, the modifiers (generic VK_SHIFT,
// VK_CONTROL, VK_MENU, as in WM_KEYUP; Meta/Super = VK_LWIN / VK_RWIN), lock
// keys, the number-pad keys when Qt::KeypadModifier is set (VK_NUMPAD0..9,
// VK_MULTIPLY, VK_ADD, VK_SUBTRACT, VK_DECIMAL, VK_DIVIDE), the punctuation
// keys of the US layout (VK_OEM_1.. VK_OEM_7, VK_OEM_PLUS..), shifted digits of
// the US layout as their digit key, and the browser, media and launch keys.
// nativeScanCode is an XKB key code (evdev code + 8, what xcb and Wayland
// report); it is used only when qtKey itself has no code, to map the main
// block of keys by position as Windows does for non-Latin layouts (the key
// labelled "Ф" on a Russian layout is VK_A). 0 = not known.
// Returns NoVirtualKey for anything else.
int VirtualKeyFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode = 0);

// The virtual-key code of a key event: on Windows the code the system reports,
// elsewhere VirtualKeyFromQtKey with the scan code where the platform's scan
// codes are XKB key codes.
int VirtualKeyFromKeyEvent(const QKeyEvent& event);

// The name of the virtual-key constant with value code, "n/a" for the 64
// codes 0..255 that have none, "" outside 0..255. Where several constants
// share a value one name stands for it ("VK_KANA" for 21, "VK_HANJA" for 25,
// "VK_OEM_NEC_EQUAL" for 146); digits and letters, which have no constants,
// are named "VK_0".."VK_9" and "VK_A".."VK_Z".
QString VirtualKeyName(int code);

// The chooser's texts of code 0..255 ("" outside): three decimal digits
// ("065"); two upper-case hexadecimal digits ("41"); the character: the ASCII
// control names for 0..31 ("NUL".."US"), "SP" for 32, the ASCII character for
// 33..126, "DEL" for 127 and the Windows-1251 character for 128..255, with
// U+0098 for 152, which Windows-1251 leaves undefined.
QString DecimalCodeText(int code);
QString HexCodeText(int code);
QString CharCodeText(int code);

} // namespace okulon
