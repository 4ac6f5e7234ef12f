// Where the program reads the files it ships with and where it keeps the
// user's own: the profile, the names -profile= gives, and the event log.
//
// A copy that runs from its own folder (a build folder, an unpacked archive)
// keeps everything beside the program. An installed copy, whose shipped files
// lie in ../share/okulon from the program's folder, and any copy whose folder
// cannot be written keep the user's files in the user's folders instead: the
// profile under the XDG config folder, the log under the XDG state folder; on
// Windows both in the local application data folder (%LOCALAPPDATA%), as a
// profile holds screen positions of this computer.
#pragma once

#include <QString>

namespace okulon {

// The folder of an installed copy's shipped files, from the program's folder.
inline constexpr const char* SharedDataFolder = "../share/okulon";
// The name of the user's own folders under the XDG folders.
inline constexpr const char* UserFolderName = "Okulon";

// What the choice depends on, read once at start-up.
struct FolderFacts {
    QString programFolder; // absolute, without a trailing '/'
    bool sharedDataFolderExists = false; // programFolder/../share/okulon is a folder
    bool programFolderWritable = false;
    QString home;       // the user's home folder
    QString configHome; // $XDG_CONFIG_HOME as set (may be empty or relative)
    QString stateHome;  // $XDG_STATE_HOME as set (may be empty or relative)
    QString localAppData; // %LOCALAPPDATA% as set: Windows sets it, other systems do not
};

struct ProgramFolders {
    QString data;    // the sound, structure files, calibration scripts
    QString profile; // the default profile, -profile= names, recovered samples, the language dump
    QString log;     // the event log
    // True when the profile and log folders are the user's and may have to be
    // created at start-up.
    bool inUserFolders = false;
    // False when the log folder could not be made: the events go to the log
    // window only.
    bool withLogFile = true;

    bool operator==(const ProgramFolders&) const = default;
};

// The choice itself, from the facts alone. The local application data folder,
// where the system names one, comes first; XDG folders that are not absolute
// are ignored, as the XDG base directory rules say.
ProgramFolders ChooseProgramFolders(const FolderFacts& facts);

// The facts of this process: the file system and the environment. The
// program folder counts as writable when a file can be made in it: on Windows
// the folder's attributes do not tell (Program Files is read-only through its
// access rights alone).
FolderFacts ReadFolderFacts(const QString& programFolder);

// Creates a user folder (and its parents) readable by its owner only. False
// when it is not a folder afterwards.
bool CreateUserFolder(const QString& folder);

} // namespace okulon
