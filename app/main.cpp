// Okulon start-up: one copy at a time, the windows created in their order,
// the command line, the profile, then the event loop until the main window
// is closed.
#include "ApplicationCore.h"
#include "CommandLine.h"
#include "DemoDirector.h"
#include "DemoReceiver.h"
#include "DemoViewer.h"
#include "DesktopPorts.h"
#include "HotKeys.h"
#include "KeyInjection.h"
#include "Dialogs.h"
#include "FrameFolderScreen.h"
#include "InstanceLock.h"
#include "ProgramInfo.h"
#include "ProgramWindows.h"
#include "MainWindow.h"
#include "RunningCopy.h"
#include "SoundOutput.h"
#include "SystemClock.h"
#include "TerminationSignals.h"
#include "UserFolders.h"
#include "ViewSignals.h"
#include "WaitCursor.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <memory>
#include <optional>

using namespace okulon;

namespace {

// Our own options, which the four of the command line never see: a folder of
// stored frames that stands in for the screen; the demo; the demo's receiver.
struct ProgramOptions {
    QString framesFolder;
    bool demo = false;
    QString receiverTitle; // not empty: run as the demo's receiver
    QStringList rest;
};

const QString FramesOption = QStringLiteral("--frames");
const QString DemoOption = QStringLiteral("--demo");
const QString ReceiverOption = QStringLiteral("--demo-receiver");

ProgramOptions TakeProgramOptions(const QStringList& arguments)
{
    ProgramOptions o;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == FramesOption && i + 1 < arguments.size())
            o.framesFolder = arguments[++i];
        else if (a.startsWith(FramesOption + u'='))
            o.framesFolder = a.mid(FramesOption.size() + 1);
        else if (a == DemoOption)
            o.demo = true;
        else if (a.startsWith(ReceiverOption + u'='))
            o.receiverTitle = a.mid(ReceiverOption.size() + 1);
        else
            o.rest << a;
    }
    return o;
}

const char* const HelpText =
    "Usage: okulon [-profile=NAME] [-parameters=K=V&...] [-delimiters=PV] [-dump_default_language]\n"
    "              [--frames DIR]\n"
    "       okulon --demo\n"
    "       okulon --help | --version\n"
    "\n"
    "Drives another program (usually an on-screen keyboard) by closing or blinking an eye:\n"
    "the screen under the capture frame is matched against the samples taken, and a\n"
    "lasting decision sends a key to the window whose title parameter 101 names.\n"
    "\n"
    "  -profile=NAME           the profile NAME in the profile's folder instead of okulon.ini\n"
    "  -parameters=K=V&...     parameter values that override the profile's\n"
    "  -delimiters=PV          the pair and value separators of -parameters= (default &=)\n"
    "  -dump_default_language  write the current language to CurrentLanguage.lng and end\n"
    "  --frames DIR            play the pictures of DIR as the screen, one every 100 ms\n"
    "  --demo                  a synthetic eye, its samples and a receiver window\n"
    "  --help                  print this text and end\n"
    "  --version               print the version and end\n"
    "\n"
    "Beside the program when its folder holds its files and can be written; otherwise\n"
    "the profile is kept in $XDG_CONFIG_HOME/Okulon (~/.config/Okulon) and the event log\n"
    "in $XDG_STATE_HOME/Okulon (~/.local/state/Okulon). See okulon(1).\n";

// --help and --version: printed before anything starts. True when one was given.
bool AnswerInfoOption(int argc, char* argv[], int& rc)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QTextStream out(stdout);
    switch (FindInfoOption(arguments)) {
    case InfoOption::Help:
        out << HelpText;
        break;
    case InfoOption::Version:
        out << VersionText(QStringLiteral("okulon"));
        break;
    case InfoOption::None:
        return false;
    }
    out.flush();
    rc = out.status() == QTextStream::Ok ? 0 : 1;
    return true;
}

// The user's folders of an installed copy, made on the first start. A log
// folder that cannot be made leaves the log to its window. Returns the
// folders that could not be made, for one error box.
QStringList MakeUserFolders(ProgramFolders& folders)
{
    QStringList unmade;
    if (!folders.inUserFolders)
        return unmade;
    if (!CreateUserFolder(folders.profile))
        unmade << folders.profile;
    if (!CreateUserFolder(folders.log)) {
        unmade << folders.log;
        folders.withLogFile = false;
    }
    return unmade;
}

// The error box's text and the log window's line about the folders that
// could not be made.
QString UnmadeFoldersText(const QStringList& unmade, bool profileUnmade)
{
    QString text = unmade.size() == 1 ? QStringLiteral("The folder %1 could not be created.").arg(unmade[0])
                                      : QStringLiteral("The folders %1 could not be created.").arg(unmade.join(u", "));
    if (profileUnmade)
        text += QStringLiteral(" Okulon runs on its built-in settings and saves no profile.");
    if (unmade.size() > 1 || !profileUnmade)
        text += QStringLiteral(" The event log is shown in the log window only.");
    return text;
}

// The event log as the platform's backends see it: lines go to the core's
// log once the core exists.
class ForwardingLog : public IEventLog {
public:
    void SetCore(ApplicationCore* core) { m_core = core; }
    void WriteLog(const std::string& text, int code) override
    {
        if (m_core)
            m_core->LogLine(text, code);
        else
            QTextStream(stderr) << "okulon: " << QString::fromStdString(text) << "\n";
    }

private:
    ApplicationCore* m_core = nullptr;
};

// The width of the settings' value column in the default profile.
constexpr int FirstStartValueColumnWidthPx = 100;

// Where the demo's windows go: the viewer right of the main window, the
// receiver below the viewer.
constexpr QPoint DemoViewerPosition(360, 40);
constexpr int DemoReceiverGap = 60;
// How long the demo waits for its viewer to be on the screen, looking every
// few milliseconds, and then for the window manager to settle it.
constexpr int DemoViewerShownMs = 3000;
constexpr int DemoViewerPollMs = 20;
constexpr int DemoViewerSettleMs = 300;

// Runs the event loop for ms milliseconds (asleep while nothing happens).
void RunEventsFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Shows the viewer and waits until the window manager has placed it, so
// that the target area can be laid over its picture.
void ShowDemoViewer(DemoViewer& viewer)
{
    viewer.move(DemoViewerPosition);
    viewer.show();
    const QDeadlineTimer deadline(DemoViewerShownMs);
    while (!deadline.hasExpired() && !(viewer.windowHandle() && viewer.windowHandle()->isExposed()))
        RunEventsFor(DemoViewerPollMs);
    RunEventsFor(DemoViewerSettleMs);
}

// Prepares the demo's folder (profile, sound, calibration script) and returns
// it; empty, with a line on stderr, when it cannot. The sound and the script
// come from the data folder.
QString PrepareDemo(const DemoViewer& viewer, const QString& dataFolder)
{
    const QString folder = DemoFolder();
    const QString error = WriteDemoProfile(folder, viewer.PictureOrigin(), QString::fromLatin1(DemoReceiverTitle));
    if (!error.isEmpty()) {
        QTextStream(stderr) << "okulon: the demo cannot start: " << error << "\n";
        return {};
    }
    // The sound and the default calibration script the program reads from
    // the demo's folder; a copy the user changed stays.
    const QString script = ParameterStore::defaultLine(ParamNumber(Param::CalibrationScript) - 1);
    for (const QString& name : {QStringLiteral("Okulon.wav"), script}) {
        const QString demoFile = QDir(folder).filePath(name);
        if (!QFile::exists(demoFile))
            QFile::copy(QDir(dataFolder).filePath(name), demoFile);
    }
    return folder;
}

int RunDemoReceiver(const QString& title)
{
    DemoReceiver receiver(title);
    receiver.show();
    return QApplication::exec();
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
    if (int rc = 0; AnswerInfoOption(argc, argv, rc))
        return rc;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OkulonPro"));
    const ProgramOptions options = TakeProgramOptions(QApplication::arguments().mid(1));
    if (!options.receiverTitle.isEmpty())
        return RunDemoReceiver(options.receiverTitle);
    QApplication::setQuitOnLastWindowClosed(false);

    const std::unique_ptr<IInstanceLock> lock = OpenInstanceLock(ProgramLockName);
    const QString runningCopy = RunningCopyChannel(QString::fromLatin1(ProgramLockName));
    if (!lock->Acquire()) {
        // Another copy runs: it comes to the front, and this one ends without
        // a window or a message.
        AskRunningCopyToShow(runningCopy);
        return 0;
    }
    RunningCopyListener laterCopies(runningCopy);

    const std::unique_ptr<IClock> systemClock = OpenSystemClock();
    IClock& clock = *systemClock;
    std::optional<FrameFolderScreen> frames;
    if (!options.framesFolder.isEmpty()) {
        frames.emplace(clock);
        if (auto error = frames->Open(options.framesFolder.toStdString())) {
            QTextStream(stderr) << "okulon: " << QString::fromStdString(*error) << "\n";
            return 2;
        }
    }

    ForwardingLog platformLog;
    const std::unique_ptr<DesktopPorts> desktop = OpenDesktopPorts(&platformLog);
    const std::unique_ptr<ISound> sound = OpenSoundOutput(&platformLog);
    const std::unique_ptr<IHotKeys> hotKeys = OpenHotKeys(&platformLog);
    const std::unique_ptr<IKeyInjector> injector = OpenKeyInjector(&platformLog);

    // The shipped files beside the program or in ../share/okulon; the user's
    // files beside it too, or in the user's folders.
    const QString programName = QFileInfo(QApplication::applicationFilePath()).fileName();
    ProgramFolders folders = ChooseProgramFolders(ReadFolderFacts(QApplication::applicationDirPath()));
    std::unique_ptr<DemoViewer> viewer;
    QStringList unmadeFolders;
    if (options.demo) {
        viewer = std::make_unique<DemoViewer>();
        ShowDemoViewer(*viewer);
        const QString demoFolder = PrepareDemo(*viewer, folders.data);
        if (demoFolder.isEmpty())
            return 2;
        folders = {demoFolder, demoFolder, demoFolder, false};
    } else {
        unmadeFolders = MakeUserFolders(folders);
    }

    ViewSignals views;
    QtDialogs dialogs;
    CorePorts ports;
    ports.Clock = &clock;
    ports.Views = &views;
    ports.Screen = frames ? &*frames : desktop->Screen();
    ports.Keys = desktop->Keys();
    ports.Sound = sound.get();
    ports.HotKeys = hotKeys.get();
    ports.Injector = injector.get();
    ApplicationCore core(programName, folders, ports);
    platformLog.SetCore(&core);

    ProgramWindows windows(core, views, dialogs);
    const bool profileUnmade = unmadeFolders.contains(folders.profile);
    if (folders.inUserFolders && unmadeFolders.isEmpty()) {
        core.LogLine(QStringLiteral("The profile is kept in %1 and the event log in %2")
                         .arg(QDir::toNativeSeparators(folders.profile), QDir::toNativeSeparators(folders.log))
                         .toStdString(),
                     LogCode::Event);
    }

    const CommandLine cl = ProcessCommandLine(options.rest, core.ProfileFolder(),
                                              core.ProfileFiles().defaultProfileFile());
    if (cl.dumpDefaultLanguage) {
        WaitCursor wait;
        return core.DumpCurrentLanguage() ? 0 : 1;
    }
    for (const QString& warning : cl.warnings)
        core.LogLine(warning.toStdString(), LogCode::Event);
    // A first start has no profile: the settings' value column as wide as the
    // default profile makes it, so that the default values can be read.
    if (!QFileInfo::exists(cl.profileFileName))
        core.SetValueColumnWidth(FirstStartValueColumnWidthPx);
    if (profileUnmade)
        Report(core, core.LoadBuiltInDefaultsWithoutSaving());
    else
        Report(core, core.LoadStartUpProfile(cl.profileFileName, cl.overrides, cl.pairSeparator, cl.valueSeparator));
    windows.Main().refreshStartStopCaption();
    if (!unmadeFolders.isEmpty()) {
        // Said once: in the log window, and in a box over the program.
        const QString text = UnmadeFoldersText(unmadeFolders, profileUnmade);
        core.LogLine(text.toStdString(), LogCode::Event);
        QTextStream(stderr) << "okulon: " << text << "\n";
        // Over the program once it runs, not in the middle of its start.
        QTimer::singleShot(0, &windows.Main(), [&dialogs, &windows, text] { dialogs.showError(&windows.Main(), text); });
    }

    MainWindow& main = windows.Main();
    core.ArmAutomaticStart([&main] { return main.isVisible(); });
    QObject::connect(&laterCopies, &RunningCopyListener::showRequested, &main, [&main] {
        if (main.closing())
            return;
        main.showNormal();
        main.raise();
        main.activateWindow();
    });
    // Asked to end from outside: close as the user would, saving the profile
    // and releasing a held key.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &main, &QWidget::close);
    // The session ends (on Windows: log off, shut down): the system ends the
    // program right after this signal, so the close runs within it. After
    // the main window's own close it does nothing.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &main, [&main] {
        if (!main.closing())
            main.close();
    });

    std::optional<DemoDirector> director;
    if (viewer) {
        QObject::connect(viewer.get(), &DemoViewer::closed, &main, &QWidget::close);
        director.emplace(core, *viewer);
        const QRect v = viewer->frameGeometry();
        const QString at = QStringLiteral("360x240+%1+%2").arg(v.left()).arg(v.bottom() + DemoReceiverGap);
        director->Start(QApplication::applicationFilePath(),
                        {ReceiverOption + u'=' + QString::fromLatin1(DemoReceiverTitle), QStringLiteral("-qwindowgeometry"), at});
    }
    const int rc = QApplication::exec();
    platformLog.SetCore(nullptr);
    return rc;
}
