// Writing a whole file so that it is either replaced completely or left as it was.
#pragma once

#include <QByteArray>
#include <QString>

namespace okulon {

// Writes a whole file through a temporary that replaces fileName only when
// every byte has been written. False, with fileName untouched, otherwise.
bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes);

// Copies from to to in the same way, a piece at a time: however large from
// is, it is never held in memory whole.
bool CopyFileAtomically(const QString& from, const QString& to);

} // namespace okulon
