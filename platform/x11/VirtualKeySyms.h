// The X keysym that stands for a Windows virtual-key code.
//
// The receiving program is addressed with Windows key codes (the ones the
// key-code chooser offers), while an X client expects a key code of its
// server's keymap. The keysym is the bridge between the two: this table gives
// it, and the key sink asks the running server which key code carries it.
#pragma once

namespace okulon {

// The keysym for vk as the US layout places it (letters as lower-case Latin,
// the punctuation keys 186-192, 219-222 and 226 by their unshifted
// character), the number-pad keys as KP_*, the generic modifiers 16/17/18 as
// the left ones, and the browser, media and launch keys as the XF86 keysyms.
// 0 when X has no equivalent (the mouse buttons, the IME and vendor keys,
// VK_OEM_8, which the US layout does not have, codes without a constant, and
// anything outside 0..255).
unsigned long KeysymForVirtualKey(int vk);

} // namespace okulon
