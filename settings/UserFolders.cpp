/*
 * Gathers facts about the program's folder and the environment, then derives the data, profile and
 * log folders from them. ReadFolderFacts does the disk and environment access, while
 * ChooseProgramFolders only computes paths. A user folder it names may not exist until
 * CreateUserFolder has made it.
 */
#include "UserFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace okulon {

namespace {

// An XDG base folder: the variable when it holds an absolute path, otherwise
// the default under the home folder.
QString BaseFolder(const QString& variable, const QString& home, const QString& underHome)
{
    if (QDir::isAbsolutePath(variable))
        return QDir::cleanPath(variable);
    return QDir::cleanPath(home + u'/' + underHome);
}

// True when a file can be made (and is removed again) in the folder.
bool CanCreateFileIn(const QString& folder)
{
    // The X's become a unique name, so no existing file is touched; the probe's destructor removes
    // the file.
    QTemporaryFile probe(folder + QStringLiteral("/.okulon-write-test-XXXXXX"));
    return probe.open();
}

} // namespace

ProgramFolders ChooseProgramFolders(const FolderFacts& facts)
{
    ProgramFolders f;
    const QString folder = QDir::cleanPath(facts.programFolder);
    // A shared data folder rules this branch out even when the program's folder is writable.
    if (!facts.sharedDataFolderExists && facts.programFolderWritable) {
        f.data = f.profile = f.log = folder;
        return f;
    }
    // With the program in /usr/bin, cleanPath folds the ".." and gives /usr/share/okulon.
    f.data = facts.sharedDataFolderExists
        ? QDir::cleanPath(folder + u'/' + QLatin1String(SharedDataFolder))
        : folder;
    const QString name = QLatin1String(UserFolderName);
    f.inUserFolders = true;
    // Once this is set, the XDG values are not consulted, and profile and log share one folder.
    if (!facts.localAppData.isEmpty()) {
        f.profile = f.log = QDir::cleanPath(QDir::fromNativeSeparators(facts.localAppData)) + u'/' + name;
        return f;
    }
    f.profile = BaseFolder(facts.configHome, facts.home, QStringLiteral(".config")) + u'/' + name;
    f.log = BaseFolder(facts.stateHome, facts.home, QStringLiteral(".local/state")) + u'/' + name;
    return f;
}

FolderFacts ReadFolderFacts(const QString& programFolder)
{
    FolderFacts facts;
    facts.programFolder = programFolder;
    facts.sharedDataFolderExists = QFileInfo(programFolder + u'/' + QLatin1String(SharedDataFolder)).isDir();
    // The folder test comes first, so no probe file is tried in a missing folder.
    facts.programFolderWritable = QFileInfo(programFolder).isDir() && CanCreateFileIn(programFolder);
    facts.home = QDir::homePath();
    facts.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    facts.stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    facts.localAppData = qEnvironmentVariable("LOCALAPPDATA");
    return facts;
}

bool CreateUserFolder(const QString& folder)
{
    // An existing folder keeps its permissions; only a newly made one is restricted below.
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(folder).isDir();
}

} // namespace okulon
