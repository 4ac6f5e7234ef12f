// Reading a whole file without trusting what it says about its size.
#pragma once

#include <QByteArray>
#include <QString>

namespace okulon {

enum class BoundedRead { Read, CannotOpen, TooLarge, Failed };

// Reads all of fileName into bytes when it holds at most maxBytes. The reading
// itself stops after maxBytes + 1 bytes: a device, a pipe or a file that grows
// while it is read reports a size of its own that says nothing (/dev/zero
// says 0 and never ends). bytes is left empty unless the result is Read.
BoundedRead ReadFileAtMost(const QString& fileName, qint64 maxBytes, QByteArray& bytes);

} // namespace okulon
