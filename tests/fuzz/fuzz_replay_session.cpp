// A whole replay on a few pictures of the synthetic eye: the input holds the
// profile, the events, the structure file and the calibration script, in
// that order, between lines of "%%". Every parameter a profile or a "set"
// event can give reaches the engine this way, with the commands of the
// events file on top.
#include "FuzzSupport.h"
#include "ImageFiles.h"
#include "ReplaySession.h"
#include "SyntheticEye.h"

#include <QDir>
#include <QRegularExpression>

#include <iterator>
#include <sstream>

namespace {

constexpr int FrameCount = 8;
// Frames 3 to 5 show the closed eye.
constexpr int FirstClosedFrame = 3;
constexpr int LastClosedFrame = 5;
const char* const PartSeparator = "\n%%\n";
// The structure and the script under the names the default profile gives.
const char* const PartFiles[] = {"okulon.ini", "events.txt", "Okulon.dat", "Eye_2S1P2M.dat"};
constexpr qsizetype PartCount = static_cast<qsizetype>(std::size(PartFiles));

// The input cut at the separators, into at most PartCount parts.
QList<QByteArray> SplitParts(const QByteArray& input)
{
    QList<QByteArray> parts;
    qsizetype from = 0;
    while (parts.size() + 1 < PartCount) {
        const qsizetype at = input.indexOf(PartSeparator, from);
        if (at < 0)
            break;
        parts.append(input.mid(from, at - from));
        from = at + static_cast<qsizetype>(qstrlen(PartSeparator));
    }
    parts.append(input.mid(from));
    return parts;
}

QString FramesFolder()
{
    return okulon::fuzz::ScratchPath(QStringLiteral("frames"));
}

void WriteFrames()
{
    QDir().mkpath(FramesFolder());
    for (int i = 0; i < FrameCount; ++i) {
        okulon::replay::EyeScene scene;
        scene.open = i < FirstClosedFrame || i > LastClosedFrame;
        scene.seed = static_cast<std::uint32_t>(i + 1);
        const QString name = FramesFolder() + QStringLiteral("/f%1.bmp").arg(i);
        okulon::WriteBmpFile(name.toStdString(), okulon::replay::RenderEyeScene(scene), 24);
    }
}

// Saves are the only writes a replay makes where its input says: they must
// stay in the scratch folder, which is the current folder.
bool SavesStayInside(const QByteArray& events)
{
    static const QRegularExpression save(QStringLiteral("save-matrix\\s+(\\S.*)"));
    auto it = save.globalMatch(QString::fromUtf8(events));
    while (it.hasNext()) {
        const QString path = it.next().captured(1).trimmed();
        if (path.contains(QLatin1Char('/')) || path.contains(QLatin1Char('\\')) || path.startsWith(QLatin1Char('.')))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    okulon::fuzz::StartQt(true);
    QDir::setCurrent(okulon::fuzz::ScratchFolder());
    WriteFrames();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace okulon;
    const QList<QByteArray> files = SplitParts(fuzz::Bytes(data, size));
    if (files.size() > 1 && !SavesStayInside(files[1]))
        return 0;
    for (qsizetype i = 0; i < PartCount; ++i) {
        const QString path = fuzz::ScratchPath(QString::fromLatin1(PartFiles[i]));
        if (i < files.size())
            fuzz::WriteFileBytes(path, reinterpret_cast<const std::uint8_t*>(files[i].constData()),
                                 static_cast<std::size_t>(files[i].size()));
        else
            QFile::remove(path);
    }

    replay::Options options;
    options.profile = fuzz::ScratchPath(QString::fromLatin1(PartFiles[0]));
    options.events = fuzz::ScratchPath(QString::fromLatin1(PartFiles[1]));
    options.frameArgs = {FramesFolder()};
    std::ostringstream out;
    std::ostringstream err;
    replay::ReplaySession session(options, out, err);
    session.Run();
    return 0;
}
