#include "KeyAction.h"

#include <limits>

namespace okulon {

std::optional<std::string> ParseKeyAction(const std::string& text, KeyAction& entry)
{
    if (text.size() <= 2)
        return std::nullopt;
    for (std::size_t j = 0; j < text.size(); ++j) {
        if (text[j] != ' ')
            continue;
        const auto code = ParseInt32(text.substr(0, j));
        if (!code)
            return "'" + text.substr(0, j) + "' is not a valid integer value (key and action \"" + text + "\")";
        // The key code is taken before the action is read, so a failing
        // action leaves the new key code in place.
        entry.KeyCode = *code;
        const std::string actionText = j + 1 < text.size() ? text.substr(j + 1, 1) : std::string();
        const auto action = ParseInt32(actionText);
        if (!action)
            return "'" + actionText + "' is not a valid integer value (key and action \"" + text + "\")";
        // A single character converts to 0..9 (a sign alone is not a number).
        entry.Action = static_cast<std::uint8_t>(*action);
    }
    return std::nullopt;
}

} // namespace okulon
