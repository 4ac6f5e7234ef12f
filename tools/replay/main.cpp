// okulon-replay: the engine on stored images.
#include "ProgramInfo.h"
#include "ReplayInput.h"
#include "ReplaySession.h"
#include "StandardStreams.h"

#include <QCoreApplication>

#include <iostream>

namespace {

// The exit code 2 promised in the last line is the one main returns for an InputError and Run
// returns for bad input; keep the three in step.
const char* const HelpText =
    "Usage: okulon-replay [--profile FILE] [--events FILE] [--dump-matrix FILE] [--dump-params FILE]\n"
    "                     [--repeat N] [--keys-only] FRAME...\n"
    "       okulon-replay --help | --version\n"
    "\n"
    "Runs Okulon's engine on stored pictures instead of the screen, on a virtual clock,\n"
    "and prints one JSON line per frame. FRAME is a PNG or BMP file, or a folder of them.\n"
    "\n"
    "  --profile FILE      the profile to run with (default: the built-in values)\n"
    "  --events FILE       events by frame: FRAME VERB ARGS... (clicks, Start/Stop, F11, ...)\n"
    "  --dump-matrix FILE  write the matrix of samples at the end\n"
    "  --dump-params FILE  write the parameters at the end\n"
    "  --repeat N          play the frames and the events N times in a row\n"
    "  --keys-only         print only the frames that sent keys\n"
    "  --help              print this text and end\n"
    "  --version           print the version and end\n"
    "\n"
    "Bad arguments, frames or events end it with exit code 2. See okulon-replay(1).\n";

} // namespace

int main(int argc, char* argv[])
{
    // Must exist before QCoreApplication::arguments() is called. The first entry of that list is
    // the program's own name, hence mid(1) below.
    QCoreApplication app(argc, argv);
    // The same bytes on every system: the output is compared across them.
    okulon::WriteStandardStreamsAsBytes();
    // Answered before ParseArguments runs, so asking for help or the version does not require a
    // valid list of frames.
    switch (okulon::FindInfoOption(QCoreApplication::arguments().mid(1))) {
    case okulon::InfoOption::Help:
        std::cout << HelpText << std::flush;
        // The flush above forces the text out, so that a failed write already shows in the
        // stream's state here and becomes exit code 1.
        return std::cout ? 0 : 1;
    case okulon::InfoOption::Version:
        std::cout << okulon::VersionText(QStringLiteral("okulon-replay")).toStdString() << std::flush;
        return std::cout ? 0 : 1;
    case okulon::InfoOption::None:
        break;
    }
    const auto options = okulon::replay::ParseArguments(QCoreApplication::arguments().mid(1));
    // Errors go to the error stream and leave standard output to the results. Past this check the
    // variant no longer holds an error, so std::get below does not throw.
    if (const auto* e = std::get_if<okulon::replay::InputError>(&options)) {
        std::cerr << "okulon-replay: " << e->message.toStdString() << "\n";
        return 2;
    }
    // The session keeps references to both streams, so they must outlive it; the standard streams
    // do.
    okulon::replay::ReplaySession session(std::get<okulon::replay::Options>(options), std::cout, std::cerr);
    return session.Run();
}
