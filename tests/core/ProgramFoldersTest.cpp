// The core with its shipped files in one folder and the user's files in
// others, as an installed copy runs.
#include "TestSupport.h"

#include "ApplicationCore.h"
#include "ManualClock.h"
#include "MessageIds.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace okulon {
namespace {

// Lays out three separate folders below one temporary root, which is removed with everything in it
// at the end. The root must stay declared before the folder paths, because they are built from it
// and members are initialised in the order of their declaration.
class ProgramFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const QString& f : {data, profile, log})
            ASSERT_TRUE(QDir().mkpath(f));
        // Only the clock is supplied; the other ports keep their defaults.
        ports.Clock = &clock;
        folders = {data, profile, log, true};
    }

    // Each test makes its own core, after SetUp, so that it can put files into the folders before
    // the core looks for them.
    std::unique_ptr<ApplicationCore> makeCore()
    {
        return std::make_unique<ApplicationCore>(QStringLiteral("okulon"), folders, ports);
    }

    // Hidden files and subfolders are listed too, so that nothing written by mistake goes unseen.
    // The names come sorted, which lets the tests compare whole lists.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir root;
    QString data = root.filePath("usr/share/okulon");
    QString profile = root.filePath("home/.config/Okulon");
    QString log = root.filePath("home/.local/state/Okulon");
    ManualClock clock;
    CorePorts ports;
    ProgramFolders folders;
};

TEST_F(ProgramFoldersTest, TheProfileAndTheLogGoToTheirFoldersAndNothingToTheData)
{
    auto core = makeCore();
    EXPECT_EQ(core->DataFolder(), data);
    EXPECT_EQ(core->ProfileFolder(), profile);
    EXPECT_EQ(core->ProfileFiles().defaultProfileFile(), profile + "/okulon.ini");
    ASSERT_NE(core->ProgramLog(), nullptr);
    EXPECT_EQ(core->ProgramLog()->logFileName(), log + "/okulon.log");
    ASSERT_TRUE(core->LoadStartUpProfile(core->ProfileFiles().defaultProfileFile()).empty());
    EXPECT_TRUE(core->DumpCurrentLanguage());
    // The folders are listed only after the shutdown, so whatever the exit writes is counted as
    // well.
    EXPECT_TRUE(core->ShutDown());
    EXPECT_EQ(filesIn(profile), QStringList({"CurrentLanguage.lng", "okulon.ini"}));
    EXPECT_EQ(filesIn(log), QStringList({"okulon.log"}));
    EXPECT_TRUE(filesIn(data).isEmpty());
}

TEST_F(ProgramFoldersTest, TheStructureFileIsReadFromTheDataFolder)
{
    QFile structure(data + "/Okulon.dat");
    ASSERT_TRUE(structure.open(QIODevice::WriteOnly));
    structure.write("1\r\n10 10\r\n");
    // Closed before the core is made, so that the text is on the disk when the core reads it.
    structure.close();
    auto core = makeCore();
    core->LoadBuiltInDefaults();
    EXPECT_EQ(core->State().StructurePath, (data + "/Okulon.dat").toStdString());
}

TEST_F(ProgramFoldersTest, WithoutSavingNeitherTheProfileNorTheWindowPlacesAreWritten)
{
    auto core = makeCore();
    // Running on the built-in defaults this way turns saving off: placing a window reports false,
    // while the save at the exit reports success and writes nothing.
    ASSERT_TRUE(core->LoadBuiltInDefaultsWithoutSaving().empty());
    EXPECT_TRUE(core->SavingDisabled());
    EXPECT_FALSE(core->WindowPlaces().saveWindow(Profiles::FormLog));
    // The exit's save neither writes nor fails: the main window shows no box.
    EXPECT_TRUE(core->SaveProfileForExit(10, 20));
    // The exit is taken through its steps before the log is read, so that its messages are in the
    // text searched below.
    core->StopForExit();
    core->LogExit();
    EXPECT_FALSE(QFileInfo::exists(core->ProfileFiles().defaultProfileFile()));
    // Nothing about a failed save in the log: running without a profile was
    // said once at start-up.
    QFile file(log + "/okulon.log");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_FALSE(text.contains("not saved")) << text.toStdString();
    EXPECT_FALSE(text.contains("could not")) << text.toStdString();
    // A file the user names is still written.
    const QString chosen = root.filePath("chosen.ini");
    // Only the automatic saves are off; a save to a named file still goes through.
    EXPECT_TRUE(core->SaveProfile(chosen));
    EXPECT_TRUE(QFileInfo::exists(chosen));
}

} // namespace
} // namespace okulon
