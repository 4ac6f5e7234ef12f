/*
 * Trims blanks by moving two bounds inwards, and reads whole numbers through ParseInt32.
 */
#include "ValueText.h"

#include "Numbers.h"

namespace okulon {

QString TrimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32)
        ++first;
    while (last > first && text.at(last - 1).unicode() <= 32)
        --last;
    return text.mid(first, last - first);
}

std::optional<std::int32_t> ParseWholeInt(const QString& text)
{
    return ParseInt32(text.toStdString());
}

std::int32_t IntOrZero(const QString& text)
{
    // Empty, malformed and out-of-range texts all become 0, just as the text "0" does.
    return ParseWholeInt(text).value_or(0);
}

} // namespace okulon
