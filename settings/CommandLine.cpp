/*
 * Turns the argument list into a CommandLine in two passes. The first looks only for the dump
 * option; the second fills the profile, the delimiters and the overrides. The separators are
 * worked out last, once delimiters and overrides are both known.
 */
#include "CommandLine.h"

#include <QDir>
#include <QFileInfo>

namespace okulon {

namespace {

bool matches(const QString& argument, QLatin1String option)
{
    // Only the argument is lowered, so the option texts must be written in lower case.
    return argument.toLower().contains(option);
}

// True when value, taken relative to the program's folder, stays inside it.
bool staysInProgramFolder(const QString& value)
{
    const QString path = QDir::fromNativeSeparators(value);
    if (QDir::isAbsolutePath(path) || path.startsWith(u'/'))
        return false;
    const QString cleaned = QDir::cleanPath(path);
    // cleanPath resolves inner steps first: "a/../b.ini" becomes "b.ini" and passes,
    // "a/../../b.ini" becomes "../b.ini" and is refused.
    return cleaned != QLatin1String("..") && !cleaned.startsWith(QLatin1String("../"));
}

} // namespace

CommandLine ProcessCommandLine(const QStringList& arguments, const QString& programFolder,
    const QString& defaultProfileFile)
{
    static const QLatin1String dump("-dump_default_language");
    static const QLatin1String profile("-profile=");
    static const QLatin1String delimiters("-delimiters=");
    static const QLatin1String parameters("-parameters=");

    CommandLine cl;
    for (const QString& a : arguments) {
        if (matches(a, dump)) {
            cl.dumpDefaultLanguage = true;
            // Returns with the other fields at their defaults, so profileFileName is empty here.
            return cl;
        }
    }

    cl.profileFileName = defaultProfileFile;
    bool seenProfile = false;
    bool seenDelimiters = false;
    bool seenParameters = false;
    for (const QString& a : arguments) {
        if (matches(a, profile)) {
            const QString value = a.mid(profile.size());
            const QString candidate = programFolder + u'/' + value;
            // A refused value also undoes an earlier accepted one; a value that names no existing
            // file changes nothing and gives no warning.
            if (!staysInProgramFolder(value)) {
                cl.profileFileName = defaultProfileFile;
                cl.warnings.append(QStringLiteral("The option \"%1\" was refused: the profile must be a file in the "
                                                  "program's folder %2; the default profile %3 is used")
                                       .arg(a, programFolder, defaultProfileFile));
            } else if (QFileInfo(candidate).isFile()) {
                cl.profileFileName = candidate;
            }
            seenProfile = true;
        } else if (matches(a, delimiters)) {
            cl.delimiters = a.mid(delimiters.size());
            seenDelimiters = true;
        } else if (matches(a, parameters)) {
            cl.overrides = a.mid(parameters.size());
            seenParameters = true;
        } else if (seenProfile && seenDelimiters && seenParameters) {
            break;
        }
    }

    // "-delimiters=;:" gives ";" between pairs and ":" before a value; one character, or three,
    // change only the pair separator. Without overrides both keep their defaults.
    if (!cl.overrides.isEmpty()) {
        if (cl.delimiters.size() == 2)
            cl.valueSeparator = cl.delimiters.at(1);
        if (!cl.delimiters.isEmpty())
            cl.pairSeparator = cl.delimiters.at(0);
    }
    return cl;
}

} // namespace okulon
