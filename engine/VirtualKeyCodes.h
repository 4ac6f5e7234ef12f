// Windows virtual-key codes (the values of winuser.h). The receiving program
// gets Windows key messages, so a key action's code is one of these wherever
// Okulon runs; the key-code chooser and every key backend translate from them.
#pragma once

namespace okulon {

enum Vk : int {
    VkCancel = 0x03,
    VkBack = 0x08,
    VkTab = 0x09,
    VkClear = 0x0C,
    VkReturn = 0x0D,
    VkShift = 0x10,
    VkControl = 0x11,
    VkMenu = 0x12,
    VkPause = 0x13,
    VkCapital = 0x14,
    VkKana = 0x15, // also VK_HANGUL
    VkHanja = 0x19, // also VK_KANJI
    VkEscape = 0x1B,
    VkConvert = 0x1C,
    VkNonConvert = 0x1D,
    VkModeChange = 0x1F,
    VkSpace = 0x20,
    VkPrior = 0x21,
    VkNext = 0x22,
    VkEnd = 0x23,
    VkHome = 0x24,
    VkLeft = 0x25,
    VkUp = 0x26,
    VkRight = 0x27,
    VkDown = 0x28,
    VkSelect = 0x29,
    VkPrint = 0x2A,
    VkExecute = 0x2B,
    VkSnapshot = 0x2C,
    VkInsert = 0x2D,
    VkDelete = 0x2E,
    VkHelp = 0x2F,
    Vk0 = 0x30,
    Vk9 = 0x39,
    VkA = 0x41,
    VkZ = 0x5A,
    VkLWin = 0x5B,
    VkRWin = 0x5C,
    VkApps = 0x5D,
    VkSleep = 0x5F,
    VkNumpad0 = 0x60,
    VkNumpad9 = 0x69,
    VkMultiply = 0x6A,
    VkAdd = 0x6B,
    VkSeparator = 0x6C,
    VkSubtract = 0x6D,
    VkDecimal = 0x6E,
    VkDivide = 0x6F,
    VkF1 = 0x70,
    VkF24 = 0x87,
    VkNumLock = 0x90,
    VkScroll = 0x91,
    VkOemNecEqual = 0x92, // the number pad's "=" of NEC keyboards
    VkOemFjMasshou = 0x93,
    VkOemFjTouroku = 0x94,
    VkLShift = 0xA0,
    VkRShift = 0xA1,
    VkLControl = 0xA2,
    VkRControl = 0xA3,
    VkLMenu = 0xA4,
    VkRMenu = 0xA5,
    VkBrowserBack = 0xA6,
    VkBrowserForward = 0xA7,
    VkBrowserRefresh = 0xA8,
    VkBrowserStop = 0xA9,
    VkBrowserSearch = 0xAA,
    VkBrowserFavorites = 0xAB,
    VkBrowserHome = 0xAC,
    VkVolumeMute = 0xAD,
    VkVolumeDown = 0xAE,
    VkVolumeUp = 0xAF,
    VkMediaNextTrack = 0xB0,
    VkMediaPrevTrack = 0xB1,
    VkMediaStop = 0xB2,
    VkMediaPlayPause = 0xB3,
    VkLaunchMail = 0xB4,
    VkLaunchMediaSelect = 0xB5,
    VkLaunchApp1 = 0xB6,
    VkLaunchApp2 = 0xB7,
    VkOem1 = 0xBA, // ;:
    VkOemPlus = 0xBB, // =+
    VkOemComma = 0xBC, // ,<
    VkOemMinus = 0xBD, // -_
    VkOemPeriod = 0xBE, // .>
    VkOem2 = 0xBF, // /?
    VkOem3 = 0xC0, // `~
    VkOem4 = 0xDB, // [{
    VkOem5 = 0xDC, // \|
    VkOem6 = 0xDD, // ]}
    VkOem7 = 0xDE, // '"
    VkOem102 = 0xE2, // the extra key of 102-key keyboards, <> on the US layout
    VkOemBacktab = 0xF5,
    VkAttn = 0xF6,
    VkCrSel = 0xF7,
    VkExSel = 0xF8,
    VkErEof = 0xF9,
    VkPa1 = 0xFD,
    VkPlay = 0xFA,
    VkZoom = 0xFB,
};

} // namespace okulon
