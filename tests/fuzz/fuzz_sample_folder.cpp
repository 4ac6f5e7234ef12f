// Sample folders. The input is a list of files cut at "|||": each piece is a
// relative path, a newline, then the file's bytes. Paths are kept inside the
// folder (no "..", no leading "/"); the folder is emptied before each input.
#include "FuzzEngine.h"
#include "MatrixFiles.h"

namespace {

constexpr char FileSeparator[] = "|||";
// More files than the matrix has cells add nothing but time.
constexpr int MaxFiles = 24;

bool SafeRelativePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return false;
    for (const QString& part : path.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    okulon::fuzz::StartQt(true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace okulon;
    static fuzz::Engine* engine = new fuzz::Engine();
    static const QString folder = fuzz::ScratchPath(QStringLiteral("samples"));

    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QByteArray input = fuzz::Bytes(data, size);
    int files = 0;
    qsizetype at = 0;
    while (at <= input.size() && files < MaxFiles) {
        qsizetype end = input.indexOf(FileSeparator, at);
        if (end < 0)
            end = input.size();
        const QByteArray piece = input.mid(at, end - at);
        at = end + static_cast<qsizetype>(sizeof FileSeparator - 1);
        const qsizetype newline = piece.indexOf('\n');
        if (newline < 0)
            continue;
        const QString name = QString::fromUtf8(piece.left(newline));
        if (!SafeRelativePath(name))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        QDir().mkpath(QFileInfo(path).path());
        const QByteArray bytes = piece.mid(newline + 1);
        fuzz::WriteFileBytes(path, reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                             static_cast<std::size_t>(bytes.size()));
        ++files;
    }
    ImportSampleFolder(engine->ctx, folder.toStdString());
    engine->ForgetLog();
    return 0;
}
