// Reading the text of a parameter value or a profile entry: blanks around it
// and whole numbers in it.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

namespace okulon {

// Removes leading and trailing blanks and control characters (code points up to 32).
QString TrimBlanks(const QString& text);

// Parses a whole signed 32-bit decimal integer: leading blanks and tabs and one
// sign are allowed; an empty text, anything after the digits, or a value out of
// range gives nothing.
std::optional<std::int32_t> ParseWholeInt(const QString& text);

// The same, with 0 for a text that is not a number.
std::int32_t IntOrZero(const QString& text);

} // namespace okulon
