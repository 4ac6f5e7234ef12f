/*
 * Converts text between UTF-8 and UTF-16 in two calls, one to measure and one to fill; system
 * error messages take the same path to UTF-8.
 */
#include "Win32Text.h"

#include <windows.h>

namespace okulon {

std::wstring Utf8ToWide(const std::string& text)
{
    // The API treats a zero length as an error, so empty text returns early.
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    // With an explicit size no terminator is counted, and a failed call gives 0, hence an empty
    // result.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string WideToUtf8(const std::wstring& text)
{
    if (text.empty())
        return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(length), '\0');
    if (length > 0)
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), length, nullptr, nullptr);
    return narrow;
}

std::string Win32ErrorText(unsigned long code)
{
    std::string text = "error " + std::to_string(code);
    wchar_t* message = nullptr;
    // No arguments are passed, so placeholders such as %1 must stay unexpanded.
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    const DWORD length = FormatMessageW(flags, nullptr, code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    if (length > 0 && message) {
        std::string said = WideToUtf8(std::wstring(message, length));
        // Code 5 with "Access is denied.\r\n" becomes "error 5: Access is denied".
        while (!said.empty() && (said.back() == '\n' || said.back() == '\r' || said.back() == ' ' || said.back() == '.'))
            said.pop_back();
        if (!said.empty())
            text += ": " + said;
    }
    // The system allocated this buffer; the caller must free it.
    if (message)
        LocalFree(message);
    return text;
}

} // namespace okulon
