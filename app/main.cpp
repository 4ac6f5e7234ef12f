// Okulon start-up: one copy at a time, the windows created in their order,
// the command line, the profile, then the event loop until the main window
// is closed.
#include "ApplicationCore.h"
#include "CommandLine.h"
#include "Dialogs.h"
#include "FrameFolderScreen.h"
#include "InstanceLock.h"
#include "ProgramWindows.h"
#include "RaspGlaz.h"
#include "SteadyClock.h"
#include "ViewSignals.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QTextStream>

#include <optional>

using namespace okulon;

namespace {

// Our own options, which the four of the command line never see: a folder of
// stored frames that stands in for the screen.
struct ProgramOptions {
    QString framesFolder;
    QStringList rest;
};

ProgramOptions TakeProgramOptions(const QStringList& arguments)
{
    static const QString framesOption = QStringLiteral("--frames");
    ProgramOptions o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == framesOption && i + 1 < arguments.size())
            o.framesFolder = arguments[++i];
        else if (a.startsWith(framesOption + u'='))
            o.framesFolder = a.mid(framesOption.size() + 1);
        else
            o.rest << a;
    }
    return o;
}

void Report(ApplicationCore& core, const CommandErrors& errors)
{
    for (const std::string& e : errors) {
        QTextStream(stderr) << "okulon: " << QString::fromStdString(e) << "\n";
        core.LogLine(e, LogCode::Event);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // Screen pixels and window pixels must be the same: the capture frame's
    // position is where the screen is grabbed.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OkulonPro"));
    QApplication::setQuitOnLastWindowClosed(false);

    FlockInstanceLock lock(QString::fromLatin1(ProgramLockName));
    if (!lock.Acquire())
        return 0; // another copy runs: end without a window or a message

    const ProgramOptions options = TakeProgramOptions(QApplication::arguments().mid(1));

    SteadyClock clock;
    std::optional<FrameFolderScreen> frames;
    if (!options.framesFolder.isEmpty()) {
        frames.emplace(clock);
        if (auto error = frames->Open(options.framesFolder.toStdString())) {
            QTextStream(stderr) << "okulon: " << QString::fromStdString(*error) << "\n";
            return 2;
        }
    }

    ViewSignals views;
    QtDialogs dialogs;
    CorePorts ports;
    ports.Clock = &clock;
    ports.Views = &views;
    if (frames)
        ports.Screen = &*frames;
    ApplicationCore core(QApplication::applicationFilePath(), ports);

    ProgramWindows windows(core, views, dialogs);

    const CommandLine cl = ProcessCommandLine(options.rest, core.ProgramFolder(),
                                              core.ProfileFiles().defaultProfileFile());
    if (cl.dumpDefaultLanguage) {
        WaitCursor wait;
        return core.DumpCurrentLanguage() ? 0 : 1;
    }
    for (const QString& warning : cl.warnings)
        core.LogLine(warning.toStdString(), LogCode::Event);
    Report(core, core.LoadStartUpProfile(cl.profileFileName, cl.overrides, cl.pairSeparator, cl.valueSeparator));
    windows.Main().refreshStartStopCaption();

    TRaspGlaz& main = windows.Main();
    core.DriveFromEventLoop([&main] { return main.isVisible(); });
    return QApplication::exec();
}
