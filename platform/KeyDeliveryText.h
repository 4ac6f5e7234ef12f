// What the key sinks of every window system tell the user about the receiving
// program, in the same words.
#pragma once

#include <cstdint>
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

} // namespace okulon
