/*
 * Checks where the program finds its shipped files and where it keeps the user's own.
 * ReadFolderFacts looks at the disk and ChooseProgramFolders turns such facts into folders, so the
 * first test can feed hand-written Linux and Windows layouts whose paths need not exist. The other
 * two tests work on real folders below a QTemporaryDir, which removes them again at the end.
 */
#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace okulon::test {
namespace {

TEST(UserFoldersTest, WhereTheShippedAndTheUserFilesGo)
{
    struct Case {
        const char* what;
        // Filled by position: program folder, whether the shared data folder exists, whether the
        // program folder can be written, home, XDG config folder, XDG state folder, Windows local
        // folder.
        FolderFacts facts;
        ProgramFolders expected;
    };
    const QString home = QStringLiteral("/home/ann");
    const ProgramFolders beside{"/opt/ok", "/opt/ok", "/opt/ok", false};
    const ProgramFolders installed{"/usr/share/okulon", "/home/ann/.config/Okulon", "/home/ann/.local/state/Okulon",
                                   true};
    // The rows fix an order of precedence. An existing shared folder leads to user folders even
    // when the program folder can be written (the root row). Without one, a writable program
    // folder keeps everything beside the program, XDG folders or not. A read-only one keeps only
    // its data there. A trailing slash must not be doubled: "/x/config/" gives "/x/config/Okulon".
    const Case cases[] = {
        {"a build folder", {"/home/ann/src/build/app", false, true, home, "", "", ""},
         {"/home/ann/src/build/app", "/home/ann/src/build/app", "/home/ann/src/build/app", false}},
        {"an unpacked archive", {"/opt/ok", false, true, home, "/x/config", "/x/state", ""}, beside},
        {"installed under /usr", {"/usr/bin", true, false, home, "", "", ""}, installed},
        {"installed under /usr, run as root", {"/usr/bin", true, true, "/root", "", "", ""},
         {"/usr/share/okulon", "/root/.config/Okulon", "/root/.local/state/Okulon", true}},
        {"installed under /usr/local", {"/usr/local/bin", true, false, home, "", "", ""},
         {"/usr/local/share/okulon", installed.profile, installed.log, true}},
        {"a folder that cannot be written", {"/opt/ok", false, false, home, "", "", ""},
         {"/opt/ok", installed.profile, installed.log, true}},
        {"the XDG folders set", {"/usr/bin", true, false, home, "/x/config/", "/x/state", ""},
         {"/usr/share/okulon", "/x/config/Okulon", "/x/state/Okulon", true}},
        {"relative XDG folders are ignored", {"/usr/bin", true, false, home, "config", "./state", ""}, installed},
        {"Windows: a read-only program folder", {"C:/Program Files/Okulon", false, false, "C:/Users/ann", "", "",
                                                 "C:/Users/ann/AppData/Local"},
         {"C:/Program Files/Okulon", "C:/Users/ann/AppData/Local/Okulon", "C:/Users/ann/AppData/Local/Okulon", true}},
        {"Windows: the local folder comes before XDG folders", {"C:/Program Files/Okulon", false, false,
                                                                 "C:/Users/ann", "/x/config", "/x/state",
                                                                 "C:/Users/ann/AppData/Local/"},
         {"C:/Program Files/Okulon", "C:/Users/ann/AppData/Local/Okulon", "C:/Users/ann/AppData/Local/Okulon", true}},
        {"Windows: an unpacked archive stays beside the program", {"D:/Okulon", false, true, "C:/Users/ann", "", "",
                                                                    "C:/Users/ann/AppData/Local"},
         {"D:/Okulon", "D:/Okulon", "D:/Okulon", false}},
        {"a trailing slash on the home folder", {"/usr/bin", true, false, "/home/ann/", "", "", ""}, installed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramFolders f = ChooseProgramFolders(c.facts);
        EXPECT_EQ(f.data, c.expected.data);
        EXPECT_EQ(f.profile, c.expected.profile);
        EXPECT_EQ(f.log, c.expected.log);
        EXPECT_EQ(f.inUserFolders, c.expected.inUserFolders);
    }
}

TEST(UserFoldersTest, FactsReadFromTheFileSystem)
{
    QTemporaryDir root;
    // The temporary folder plays the file system root, so "usr/share/okulon" below it stands to
    // this folder as /usr/share/okulon does to /usr/bin.
    const QString bin = root.filePath("usr/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    // Asked before the shared folder is made, so the later true can only come from making it.
    EXPECT_FALSE(ReadFolderFacts(bin).sharedDataFolderExists);
    EXPECT_TRUE(ReadFolderFacts(bin).programFolderWritable);
    ASSERT_TRUE(QDir().mkpath(root.filePath("usr/share/okulon")));
    EXPECT_TRUE(ReadFolderFacts(bin).sharedDataFolderExists);
    // Root may write every folder: the read-only case holds for other users.
    if (QFileInfo(QStringLiteral("/")).isWritable())
        return;
    // Only the write permission is taken away; the owner can still list and enter the folder.
    QFile::setPermissions(bin, QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(ReadFolderFacts(bin).programFolderWritable);
    QFile::setPermissions(bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(UserFoldersTest, AUserFolderIsCreatedForItsOwnerOnly)
{
    QTemporaryDir home;
    // Neither ".config" nor "Okulon" exists yet, so both levels have to be created.
    const QString folder = home.filePath(".config/Okulon");
    ASSERT_TRUE(CreateUserFolder(folder));
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The mask leaves just the read bits of group and others, and both must be clear. Write and
    // execute bits are not looked at here.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_TRUE(CreateUserFolder(folder)); // already there
    // A file where the folder should be cannot become one.
    QFile blocker(home.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(CreateUserFolder(home.filePath("file/Okulon")));
}

} // namespace
} // namespace okulon::test
