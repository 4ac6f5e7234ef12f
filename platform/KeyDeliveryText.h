// What the key sinks of every window system tell the user about the receiving
// program, in the same words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace okulon {

inline std::string NoReceiverText(const std::string& caption)
{
    return "No window titled \"" + caption + "\" was found: keys are not delivered until the next Start.";
}

// why: what went wrong, in a few words.
inline std::string ReceiverGoneText(const std::string& caption, const std::string& why)
{
    return "The window titled \"" + caption + "\" no longer takes keys (" + why +
           "): keys are not delivered until the next Start.";
}

// Tells a missing receiver once: a caption that still names no window at the
// next lookup is not told again, until a lookup has found one.
class ReceiverMissNote {
public:
    // The line to log after a lookup of caption, or nothing.
    std::optional<std::string> After(bool found, const std::string& caption)
    {
        if (found) {
            m_told.reset();
            return std::nullopt;
        }
        if (m_told == caption)
            return std::nullopt;
        m_told = caption;
        return NoReceiverText(caption);
    }

private:
    std::optional<std::string> m_told;
};

} // namespace okulon
