#include "UserFolders.h"

#include <QDir>
#include <QFileInfo>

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

} // namespace

ProgramFolders ChooseProgramFolders(const FolderFacts& facts)
{
    ProgramFolders f;
    const QString folder = QDir::cleanPath(facts.programFolder);
    if (!facts.sharedDataFolderExists && facts.programFolderWritable) {
        f.data = f.profile = f.log = folder;
        return f;
    }
    f.data = facts.sharedDataFolderExists
        ? QDir::cleanPath(folder + u'/' + QLatin1String(SharedDataFolder))
        : folder;
    const QString name = QLatin1String(UserFolderName);
    f.profile = BaseFolder(facts.configHome, facts.home, QStringLiteral(".config")) + u'/' + name;
    f.log = BaseFolder(facts.stateHome, facts.home, QStringLiteral(".local/state")) + u'/' + name;
    f.inUserFolders = true;
    return f;
}

FolderFacts ReadFolderFacts(const QString& programFolder)
{
    FolderFacts facts;
    facts.programFolder = programFolder;
    facts.sharedDataFolderExists = QFileInfo(programFolder + u'/' + QLatin1String(SharedDataFolder)).isDir();
    facts.programFolderWritable = QFileInfo(programFolder).isWritable();
    facts.home = QDir::homePath();
    facts.configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    facts.stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    return facts;
}

bool CreateUserFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir())
        return true;
    if (!QDir().mkpath(folder))
        return false;
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return QFileInfo(folder).isDir();
}

} // namespace okulon
