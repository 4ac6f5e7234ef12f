#include "BoundedFile.h"

#include <QFile>

namespace okulon {

BoundedRead ReadFileAtMost(const QString& fileName, qint64 maxBytes, QByteArray& bytes)
{
    bytes.clear();
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return BoundedRead::CannotOpen;
    // A regular file tells its size: refuse a large one before reading it.
    if (!f.isSequential() && f.size() > maxBytes)
        return BoundedRead::TooLarge;
    QByteArray read = f.read(maxBytes + 1);
    if (f.error() != QFileDevice::NoError)
        return BoundedRead::Failed;
    if (read.size() > maxBytes)
        return BoundedRead::TooLarge;
    bytes = std::move(read);
    return BoundedRead::Read;
}

} // namespace okulon
