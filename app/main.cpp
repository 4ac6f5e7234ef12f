// Okulon start-up. The windows are not here yet: the program runs its
// start-up and shutdown without them, so that the profile, the language and
// the event log can be used and checked from the command line.
#include "ApplicationCore.h"
#include "CommandLine.h"
#include "SteadyClock.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace okulon;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("OkulonPro"));

    // Headless until the windows exist: no screen and no receiving program yet.
    SteadyClock clock;
    CorePorts ports;
    ports.Clock = &clock;
    ApplicationCore core(QCoreApplication::applicationFilePath(), ports);
    EventLog& log = *core.ProgramLog();

    // The main window's creation: no language has been applied yet, so this
    // line holds only the time stamp.
    log.WriteLog(core.Languages().GetMessageText(Msg::RepeatTheAction), LogCode::Event);

    const CommandLine cl = ProcessCommandLine(QCoreApplication::arguments().mid(1), core.ProgramFolder(),
                                              core.ProfileFiles().defaultProfileFile());
    if (cl.dumpDefaultLanguage)
        return core.DumpCurrentLanguage() ? 0 : 1;

    for (const std::string& error :
         core.LoadStartUpProfile(cl.profileFileName, cl.overrides, cl.pairSeparator, cl.valueSeparator))
        QTextStream(stderr) << "okulon: " << QString::fromStdString(error) << "\n";

    ParameterStore& parameters = core.ParameterGrid();
    const TrackerState& state = core.State();
    QTextStream out(stdout);
    out << "Okulon: profile " << core.ProfileFiles().profileFileName() << ", language "
        << parameters.paramText(Param::LanguageFile) << ", " << parameters.rows() << " parameters\n"
        << "  receiving program: " << parameters.paramText(Param::ReceivingProgram) << "\n"
        << "  target area: " << parameters.GetParamInt(Param::TargetWidth) << " x "
        << parameters.GetParamInt(Param::TargetHeight) << " at (" << parameters.GetParamInt(Param::TargetLeft) << ", "
        << parameters.GetParamInt(Param::TargetTop) << ")\n"
        << "  structure points: " << state.LivePoints.at(0).F[pf::HeaderCount] << ", matrix " << state.MatrixCols
        << " x " << state.MatrixRows << " cells of " << state.SampleWidth << " x " << state.SampleHeight << "\n"
        << "  event log: " << log.logFileName() << "\n"
        << "The recognition windows are not built yet; the profile is saved and the program ends.\n";

    if (!core.ShutDown()) {
        QTextStream(stderr) << "okulon: could not write the profile " << core.ProfileFiles().profileFileName() << "\n";
        return 1;
    }
    return 0;
}
