/*
 * Checks, reads and writes colours as six hex digits, the first pair going to the lowest byte of
 * the number: FF8000 reads as 0x0080FF.
 */
#include "ColourText.h"

#include "ValueText.h"

namespace okulon {

bool IsColourText(const QString& text)
{
    const QString t = TrimBlanks(text);
    if (t.size() != 6)
        return false;
    for (const QChar c : t) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

Color ColourFromText(const QString& text)
{
    // A pair that is cut short or not hexadecimal counts as 0.
    auto pair = [&](int at) -> Color {
        bool ok = false;
        const uint v = text.mid(at, 2).toUInt(&ok, 16);
        return ok && text.mid(at, 2).size() == 2 ? v : 0;
    };
    return pair(0) | (pair(2) << 8) | (pair(4) << 16);
}

QString ColourToText(Color colour)
{
    // Each byte is padded to two digits, so 5 gives 05.
    return QStringLiteral("%1%2%3")
        .arg(colour & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colour >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((colour >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

} // namespace okulon
