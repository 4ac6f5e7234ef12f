#include "CoreFixture.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace okulon {
namespace {

using BadInput = CoreTest;

constexpr qsizetype Megabyte = 1024 * 1024;

void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& name)
{
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST_F(BadInput, AMegabyteOfOverridesIsTakenAndSavedLikeAnyOther)
{
    const int receiver = ParamNumber(Param::ReceivingProgram) - 1; // overrides name grid rows
    const int wlim = ParamNumber(Param::Wlim) - 1;
    const QString huge(Megabyte, u'x');
    struct Case {
        const char* name;
        QString overrides;
        std::string receiver; // what the receiving program's row holds afterwards
    };
    const Case cases[] = {
        {"one huge value", QStringLiteral("%1=").arg(receiver) + huge, huge.toStdString()},
        {"a huge number", QStringLiteral("%1=").arg(wlim) + QString(Megabyte, u'9'), "Clavirex"},
        {"a huge key", QString(Megabyte, u'7') + QStringLiteral("=1"), "Clavirex"},
        {"only separators", QString(Megabyte, u'&'), "Clavirex"},
        {"many pairs", QStringLiteral("%1=30&").arg(wlim).repeated(Megabyte / 6), "Clavirex"},
        {"a quote never closed", QStringLiteral("%1='").arg(receiver) + huge, "'" + huge.toStdString()},
    };
    const int rows = core->Parameters().rows();
    const QString profile = dir.filePath(QStringLiteral("p.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(profile, Profiles::defaultProfileText().join(QStringLiteral("\r\n")).toUtf8());
        core->LoadStartUpProfile(profile, c.overrides);
        EXPECT_EQ(core->Parameters().rows(), rows);
        // Compared by size and ends: a failure must not print a megabyte.
        auto holdsReceiver = [&] {
            const std::string text = core->EditableParameters().GetParamText(Param::ReceivingProgram);
            return text.size() == c.receiver.size() && text.substr(0, 8) == c.receiver.substr(0, 8) &&
                   text.back() == c.receiver.back();
        };
        EXPECT_TRUE(holdsReceiver());
        EXPECT_GE(core->EditableParameters().GetParamInt(Param::Wlim), 0);

        // The profile keeps the values and reads back.
        ASSERT_TRUE(core->SaveProfile(QString()));
        core->EditableParameters().SetParamText(Param::ReceivingProgram, "other");
        EXPECT_TRUE(core->LoadProfile(profile, true).empty());
        EXPECT_TRUE(holdsReceiver());
    }
}

TEST_F(BadInput, AFolderForAProfileIsRefused)
{
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(core->SetParameter(ParamNumber(Param::Wlim), "77").empty());

    const CommandErrors errors = core->LoadProfile(folder, true);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(folder.toStdString()), std::string::npos);
    EXPECT_TRUE(Logged(errors[0]));
    EXPECT_EQ(core->EditableParameters().GetParamInt(Param::Wlim), 77);
    EXPECT_FALSE(core->SaveProfile(folder));

    // At start-up: read as a missing profile, and a save at exit that says it failed.
    log.Lines.clear();
    const CommandErrors startUp = core->LoadStartUpProfile(folder);
    ASSERT_FALSE(startUp.empty());
    EXPECT_NE(startUp[0].find(folder.toStdString()), std::string::npos);
    EXPECT_FALSE(core->ShutDown());
    EXPECT_TRUE(Logged("could not be written"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(BadInput, LanguageFilesThatCannotBeOnesAreRefused)
{
    const QString folder = dir.filePath(QStringLiteral("folder.lng"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString big = dir.filePath(QStringLiteral("big.lng"));
    WriteFile(big, QByteArray(Localisation::MaxLanguageFileBytes + 1, 'a'));
    struct Case {
        QString file;
        std::string says;
    };
    const Case cases[] = {
        {folder, "is a folder"},
        {big, "is larger than"},
    };
    const QString before = core->Languages().messageText(MessageNumber(Msg::Start));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const CommandErrors errors = core->LoadLanguageFile(c.file);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
        EXPECT_EQ(core->Languages().messageText(MessageNumber(Msg::Start)), before);
    }
}

// A profile whose value column is too narrow to show a value: the start-up
// says so once in the event log, and the profile saved at exit is readable.
TEST_F(BadInput, AnUnreadableValueColumnIsNotTakenNorSavedBack)
{
    const QString profile = dir.filePath(QStringLiteral("p.ini"));
    WriteFile(profile, Profiles::defaultProfileText()
                           .join(QStringLiteral("\r\n"))
                           .replace(QStringLiteral("SGColumnWidth1=100"), QStringLiteral("SGColumnWidth1=-10"))
                           .toUtf8());
    EXPECT_TRUE(core->LoadStartUpProfile(profile).empty());
    EXPECT_EQ(core->Parameters().valueColumnWidth(), ParameterStore::DefaultValueColumnWidthPx);
    const auto told = std::count_if(log.Lines.begin(), log.Lines.end(), [](const auto& line) {
        return line.first.find("value column width -10") != std::string::npos;
    });
    EXPECT_EQ(told, 1);
    ASSERT_TRUE(core->ShutDown());
    EXPECT_TRUE(ReadFile(profile).contains("SGColumnWidth1=40\r\n"));
}

// F11 without the calibration script: refused with the files looked for, once
// in the event log; no prompt, and recognition does not start.
TEST_F(BadInput, ACalibrationWithoutItsScriptDoesNotStart)
{
    const CommandErrors errors = core->StartCalibration();
    ASSERT_EQ(errors.size(), 1u);
    const std::string script = dir.filePath(QStringLiteral("Eye_2S1P2M.dat")).toStdString();
    EXPECT_NE(errors[0].find(script), std::string::npos) << errors[0];
    const auto told = std::count_if(log.Lines.begin(), log.Lines.end(), [&](const auto& line) {
        return line.first == errors[0];
    });
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(core->Calibration().Running());
    EXPECT_FALSE(core->Prompt().Visible());
    EXPECT_FALSE(core->Recognising());

    // With the script in its place the same command starts.
    WriteCalibrationScript();
    EXPECT_TRUE(core->StartCalibration().empty());
    EXPECT_TRUE(core->Prompt().Visible());
}

// A matrix file chosen by the user that cannot be loaded changes nothing:
// not the samples, and not the file that the configuration loads again at the
// next start.
TEST_F(BadInput, AMatrixFileThatCannotBeLoadedIsNotRemembered)
{
    StoreSampleInCell(1);
    StopRecognition();
    const std::string good = dir.filePath(QStringLiteral("good.bmp")).toStdString();
    ASSERT_TRUE(core->SaveMatrix(good).empty());
    const Bitmap samples = core->State().MatrixBitmap;

    const QString corrupt = dir.filePath(QStringLiteral("corrupt.bmp"));
    WriteFile(corrupt, QByteArray("BM not a picture\n"));
    const QString empty = dir.filePath(QStringLiteral("empty.bmp"));
    WriteFile(empty, QByteArray());
    const QString folder = dir.filePath(QStringLiteral("folder.bmp"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const QString& bad : {corrupt, empty, folder, dir.filePath(QStringLiteral("none.bmp"))}) {
        SCOPED_TRACE(bad.toStdString());
        const CommandErrors errors = core->LoadMatrix(bad.toStdString());
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(bad.toStdString()), std::string::npos) << errors[0];
        EXPECT_TRUE(Logged(errors[0]));
        EXPECT_EQ(core->EditableParameters().GetParamText(Param::SamplesFolder), good);
        EXPECT_EQ(core->State().MatrixFilePath, good);
        EXPECT_TRUE(core->State().MatrixBitmap == samples);
        EXPECT_FALSE(core->HasUnsavedSamples());
    }

    // The configuration still loads the file that was loaded last.
    ASSERT_TRUE(core->ApplyCurrentSettings().empty());
    EXPECT_TRUE(CellFilled(core->State(), 1));
}

// Windows save their places whenever they lose the focus; a profile that
// cannot be written is one line in the event log, not one for every save.
TEST_F(BadInput, WindowSavesThatFailAreLoggedOnce)
{
    const QString profile = core->ProfileFiles().defaultProfileFile();
    QFile::remove(profile);
    ASSERT_TRUE(QDir().mkpath(profile)); // no one can write a file where a folder is
    constexpr int Saves = 4;
    for (int i = 0; i < Saves; ++i)
        EXPECT_FALSE(core->WindowPlaces().saveWindow(Profiles::FormLog));
    const auto told = std::count_if(log.Lines.begin(), log.Lines.end(), [](const auto& line) {
        return line.first.find("window places could not be saved") != std::string::npos;
    });
    EXPECT_EQ(told, 1);
}

// Exit codes of the child that saves into a folder it may not write.
constexpr int SaveRefusedAndLogged = 3;
constexpr int SaveSucceeded = 4;
constexpr int NoOrdinaryUser = 5;
// The unprivileged "nobody" of most systems.
constexpr uid_t NobodyId = 65534;

// The tests may run with every right, which no folder mode can stop: the save
// then runs as an ordinary user.
[[noreturn]] void ShutDownAsOrdinaryUser(ApplicationCore& core, const test::RecordingLog& log)
{
    if (geteuid() == 0 && (setgid(NobodyId) != 0 || setuid(NobodyId) != 0))
        std::_Exit(NoOrdinaryUser);
    if (core.ShutDown())
        std::_Exit(SaveSucceeded);
    for (const auto& [line, code] : log.Lines)
        if (code == LogCode::Event && line.find("could not be written") != std::string::npos)
            std::_Exit(SaveRefusedAndLogged);
    std::_Exit(0);
}

TEST_F(BadInput, AReadOnlyProfileFolderKeepsThePreviousProfile)
{
    const QString profile = core->ProfileFiles().defaultProfileFile();
    ASSERT_TRUE(core->LoadStartUpProfile(profile).empty());
    ASSERT_TRUE(core->SaveProfile(QString()));
    const QByteArray previous = ReadFile(profile);
    ASSERT_FALSE(previous.isEmpty());
    ASSERT_TRUE(core->SetParameter(ParamNumber(Param::Wlim), "77").empty());

    const QFile::Permissions readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                        QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(dir.path(), readOnly));
    ASSERT_TRUE(QFile::setPermissions(profile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                   QFile::ReadOther));
    EXPECT_EXIT(ShutDownAsOrdinaryUser(*core, log), ::testing::ExitedWithCode(SaveRefusedAndLogged), "");
    QFile::setPermissions(dir.path(), readOnly | QFile::WriteOwner);
    EXPECT_EQ(ReadFile(profile), previous);
}

} // namespace
} // namespace okulon
