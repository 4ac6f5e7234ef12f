// The program's command-line options.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace okulon {

struct CommandLine {
    bool dumpDefaultLanguage = false;
    // The default profile unless -profile= names an existing file inside the
    // program's folder.
    QString profileFileName;
    QString delimiters;
    QString overrides;
    QChar pairSeparator = u'&';
    QChar valueSeparator = u'=';
    // Options refused, one line each, for the event log.
    QStringList warnings;
};

// arguments: without the program itself. An argument matches an option when it
// contains the option's text in any case; its value is the argument without as
// many leading characters as the option has. programFolder has no trailing "/".
// A -profile= value that is an absolute path or leads out of the program's
// folder is refused with a warning: the profile is saved at exit, and must not
// be written anywhere else.
CommandLine ProcessCommandLine(const QStringList& arguments, const QString& programFolder,
    const QString& defaultProfileFile);

} // namespace okulon
