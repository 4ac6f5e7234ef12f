// Colours written as text RRGGBB (in the built-in tables and in profiles) and
// the engine's colour number for them.
#pragma once

#include "Ports.h"

#include <QString>

namespace okulon {

// Colour text RRGGBB: exactly six hexadecimal digits after trimming.
bool IsColourText(const QString& text);
// Red in the low byte, green in the middle, blue in the high byte; a pair that
// does not parse counts as 0.
Color ColourFromText(const QString& text);
// Two upper-case hexadecimal digits each for red, green and blue.
QString ColourToText(Color colour);

} // namespace okulon
