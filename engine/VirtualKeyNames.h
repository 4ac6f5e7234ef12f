// The names of the Windows virtual-key constants ("VK_SPACE", "VK_F12"), as
// the key-code chooser shows them and as settings name a key.
#pragma once

#include <string_view>

namespace okulon {

// Codes 0..VirtualKeyCodeCount - 1 have a place in the table.
inline constexpr int VirtualKeyCodeCount = 256;

// The name of the constant with value code; nullptr for a code without one
// and outside 0..255. Where several constants share a value one name stands
// for it; digits and letters are named "VK_0".."VK_9" and "VK_A".."VK_Z".
const char* VirtualKeyConstantName(int code);

// The code whose constant is called name, compared without regard to case
// ("vk_f12" is 123); 0 when no constant has that name.
int VirtualKeyFromName(std::string_view name);

} // namespace okulon
