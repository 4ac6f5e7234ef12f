#include "AtomicFile.h"

#include <QFile>
#include <QSaveFile>

namespace okulon {

namespace {

constexpr qint64 CopyPieceBytes = 1024 * 1024;

// Writes every byte, or cancels the file.
bool WriteAll(QSaveFile& f, const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = f.write(data + done, size - done);
        if (n <= 0) {
            f.cancelWriting();
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

bool WriteFileAtomically(const QString& fileName, const QByteArray& bytes)
{
    // Unbuffered, so that a short write (disk full, file size limit) is seen
    // here: a buffered QSaveFile can commit a truncated file as a success.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    return WriteAll(f, bytes.constData(), bytes.size()) && f.commit();
}

bool CopyFileAtomically(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    for (;;) {
        const QByteArray piece = in.read(CopyPieceBytes);
        if (in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return false;
        }
        if (piece.isEmpty())
            return out.commit();
        if (!WriteAll(out, piece.constData(), piece.size()))
            return false;
    }
}

} // namespace okulon
