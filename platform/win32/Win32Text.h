// Text at the edge of the Windows API: our texts are UTF-8, the API's are
// UTF-16; and the system's own words for an error code.
#pragma once

#include <string>

namespace okulon {

std::wstring Utf8ToWide(const std::string& text);
std::string WideToUtf8(const std::wstring& text);
// "error N: the system's message" (the message left out when there is none).
std::string Win32ErrorText(unsigned long code);

} // namespace okulon
