/*
 * Finds the first information option by comparing whole arguments, and builds the version text
 * around the version macro.
 */
#include "ProgramInfo.h"

namespace okulon {

InfoOption FindInfoOption(const QStringList& arguments)
{
    for (const QString& a : arguments) {
        // Case and length must match too: "--Help" and "--help=x" are passed over, while
        // "--version --help" gives Version.
        if (a == QLatin1String("--help"))
            return InfoOption::Help;
        if (a == QLatin1String("--version"))
            return InfoOption::Version;
    }
    return InfoOption::None;
}

QString ProgramVersion()
{
    return QStringLiteral(OKULON_VERSION);
}

QString VersionText(const QString& program)
{
    return program + u' ' + ProgramVersion() + QStringLiteral(
        "\nCopyright (C) The Okulon developers.\n"
        "License GPLv3+: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl.html>.\n"
        "This is free software: you are free to change and redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n");
}

} // namespace okulon
