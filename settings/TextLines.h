// A text as lines: how language files and logs are cut and written.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace okulon {

// Splits a text into lines. CR LF, LF and a lone CR each end a line; a line
// break at the very end does not start another, empty, line.
QStringList SplitLines(const QString& text);

// Joins lines, each followed by CR LF.
QByteArray JoinLinesCrLf(const QStringList& lines);

} // namespace okulon
