#include "VirtualKeySyms.h"

#include "VirtualKeyCodes.h"

// The 3270 terminal keysyms are not in the default set of keysym.h.
#define XK_3270
#include <X11/XF86keysym.h>
#include <X11/keysym.h>
#include <X11/keysymdef.h>

#include <array>

namespace okulon {
namespace {

constexpr int CodeCount = 256;

constexpr std::array<unsigned long, CodeCount> Table = [] {
    std::array<unsigned long, CodeCount> t{};
    t[VkCancel] = XK_Cancel;
    t[VkBack] = XK_BackSpace;
    t[VkTab] = XK_Tab;
    t[VkClear] = XK_Clear;
    t[VkReturn] = XK_Return;
    // The generic modifiers are what Windows reports for either side; the
    // left key is the one every keyboard has.
    t[VkShift] = XK_Shift_L;
    t[VkControl] = XK_Control_L;
    t[VkMenu] = XK_Alt_L;
    t[VkPause] = XK_Pause;
    t[VkCapital] = XK_Caps_Lock;
    t[VkKana] = XK_Hangul;
    t[VkHanja] = XK_Hangul_Hanja;
    t[VkEscape] = XK_Escape;
    t[VkConvert] = XK_Henkan;
    t[VkNonConvert] = XK_Muhenkan;
    t[VkModeChange] = XK_Mode_switch;
    t[VkSpace] = XK_space;
    t[VkPrior] = XK_Prior;
    t[VkNext] = XK_Next;
    t[VkEnd] = XK_End;
    t[VkHome] = XK_Home;
    t[VkLeft] = XK_Left;
    t[VkUp] = XK_Up;
    t[VkRight] = XK_Right;
    t[VkDown] = XK_Down;
    t[VkSelect] = XK_Select;
    // X has one print key; both Windows codes for printing stand for it.
    t[VkPrint] = XK_Print;
    t[VkExecute] = XK_Execute;
    t[VkSnapshot] = XK_Print;
    t[VkInsert] = XK_Insert;
    t[VkDelete] = XK_Delete;
    t[VkHelp] = XK_Help;
    for (int vk = Vk0; vk <= Vk9; ++vk)
        t[vk] = XK_0 + (vk - Vk0);
    for (int vk = VkA; vk <= VkZ; ++vk)
        t[vk] = XK_a + (vk - VkA);
    t[VkLWin] = XK_Super_L;
    t[VkRWin] = XK_Super_R;
    t[VkApps] = XK_Menu;
    t[VkSleep] = XF86XK_Sleep;
    for (int vk = VkNumpad0; vk <= VkNumpad9; ++vk)
        t[vk] = XK_KP_0 + (vk - VkNumpad0);
    t[VkMultiply] = XK_KP_Multiply;
    t[VkAdd] = XK_KP_Add;
    t[VkSeparator] = XK_KP_Separator;
    t[VkSubtract] = XK_KP_Subtract;
    t[VkDecimal] = XK_KP_Decimal;
    t[VkDivide] = XK_KP_Divide;
    for (int vk = VkF1; vk <= VkF24; ++vk)
        t[vk] = XK_F1 + (vk - VkF1);
    t[VkNumLock] = XK_Num_Lock;
    t[VkScroll] = XK_Scroll_Lock;
    t[VkOemNecEqual] = XK_KP_Equal;
    t[VkOemFjMasshou] = XK_Massyo;
    t[VkOemFjTouroku] = XK_Touroku;
    t[VkLShift] = XK_Shift_L;
    t[VkRShift] = XK_Shift_R;
    t[VkLControl] = XK_Control_L;
    t[VkRControl] = XK_Control_R;
    t[VkLMenu] = XK_Alt_L;
    t[VkRMenu] = XK_Alt_R;
    t[VkBrowserBack] = XF86XK_Back;
    t[VkBrowserForward] = XF86XK_Forward;
    // The refresh key of PC keyboards is XF86Reload in the X keymaps.
    t[VkBrowserRefresh] = XF86XK_Reload;
    t[VkBrowserStop] = XF86XK_Stop;
    t[VkBrowserSearch] = XF86XK_Search;
    t[VkBrowserFavorites] = XF86XK_Favorites;
    t[VkBrowserHome] = XF86XK_HomePage;
    t[VkVolumeMute] = XF86XK_AudioMute;
    t[VkVolumeDown] = XF86XK_AudioLowerVolume;
    t[VkVolumeUp] = XF86XK_AudioRaiseVolume;
    t[VkMediaNextTrack] = XF86XK_AudioNext;
    t[VkMediaPrevTrack] = XF86XK_AudioPrev;
    t[VkMediaStop] = XF86XK_AudioStop;
    // The play/pause key of PC keyboards is XF86AudioPlay in the X keymaps.
    t[VkMediaPlayPause] = XF86XK_AudioPlay;
    t[VkLaunchMail] = XF86XK_Mail;
    t[VkLaunchMediaSelect] = XF86XK_AudioMedia;
    // Windows gives the first launch key "My Computer", the second the calculator.
    t[VkLaunchApp1] = XF86XK_MyComputer;
    t[VkLaunchApp2] = XF86XK_Calculator;
    t[VkOem1] = XK_semicolon;
    t[VkOemPlus] = XK_equal;
    t[VkOemComma] = XK_comma;
    t[VkOemMinus] = XK_minus;
    t[VkOemPeriod] = XK_period;
    t[VkOem2] = XK_slash;
    t[VkOem3] = XK_grave;
    t[VkOem4] = XK_bracketleft;
    t[VkOem5] = XK_backslash;
    t[VkOem6] = XK_bracketright;
    t[VkOem7] = XK_apostrophe;
    t[VkOem102] = XK_less;
    t[VkOemBacktab] = XK_ISO_Left_Tab;
    t[VkAttn] = XK_3270_Attn;
    t[VkCrSel] = XK_3270_CursorSelect;
    t[VkExSel] = XK_3270_ExSelect;
    t[VkErEof] = XK_3270_EraseEOF;
    t[VkPa1] = XK_3270_PA1;
    return t;
}();

} // namespace

unsigned long KeysymForVirtualKey(int vk)
{
    if (vk < 0 || vk >= CodeCount)
        return 0;
    return Table[vk];
}

} // namespace okulon
