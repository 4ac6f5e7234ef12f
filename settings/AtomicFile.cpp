#include "AtomicFile.h"

#include <QSaveFile>

namespace okulon {

bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    // Unbuffered, so that a short write (disk full, file size limit) is seen
    // here: a buffered QSaveFile can commit a truncated file as a success.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            f.cancelWriting();
            return false;
        }
        done += n;
    }
    return f.commit();
}

} // namespace okulon
