// The command line: one argument per NUL- or newline-separated piece. The
// program folder holds a profile so that -profile= can name an existing file.
#include "CommandLine.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace okulon::fuzz;
    StartQt(false);
    QDir().mkpath(ScratchPath(QStringLiteral("profiles")));
    static const std::uint8_t profile[] = "[TApplication.FormSettings_1]\r\n";
    WriteFileBytes(ScratchPath(QStringLiteral("profiles/user.ini")), profile, sizeof profile - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace okulon;
    static const QString folder = fuzz::ScratchFolder();
    static const QString defaultProfile = fuzz::ScratchPath(QStringLiteral("okulon.ini"));

    QByteArray input = fuzz::Bytes(data, size);
    input.replace('\0', '\n');
    QStringList arguments;
    for (const QByteArray& piece : input.split('\n'))
        arguments.append(QString::fromUtf8(piece));
    ProcessCommandLine(arguments, folder, defaultProfile);
    return 0;
}
