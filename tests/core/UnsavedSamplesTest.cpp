#include "CoreFixture.h"

#include "ImageFiles.h"

#include <QDir>
#include <QFile>

namespace okulon {
namespace {

using UnsavedSamples = CoreTest;

TEST_F(UnsavedSamples, EveryChangeToTheSamplesIsUnsavedUntilAFileIsReadOrWritten)
{
    const std::string saved = dir.filePath(QStringLiteral("saved")).toStdString();
    const std::string folder = dir.filePath(QStringLiteral("exported")).toStdString();
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"a sample stored", [&] { StoreSampleInCell(2); }},
        {"cells exchanged", [&] { EXPECT_TRUE(core->ExchangeCells(1, 2).empty()); }},
        {"the matrix cleared", [&] { EXPECT_TRUE(core->ClearMatrix().empty()); }},
        {"a folder imported", [&] { EXPECT_TRUE(core->ImportSampleFolder(folder).empty()); }},
        {"the calibration started", [&] { EXPECT_TRUE(core->StartCalibration().empty()); }},
    };
    WriteCalibrationScript();
    StoreSampleInCell(1);
    StopRecognition();
    ASSERT_TRUE(core->ExportSampleFolder(folder).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(core->SaveMatrix(saved).empty());
        EXPECT_FALSE(core->HasUnsavedSamples());
        c.change();
        if (core->Recognising())
            StopRecognition();
        if (core->Calibration().Running()) {
            core->EndCalibration();
            core->Calibration().BeginEnding();
            core->Calibration().FinishEnding();
        }
        EXPECT_TRUE(core->HasUnsavedSamples());
        ASSERT_TRUE(core->LoadMatrix(saved + ".bmp").empty());
        EXPECT_FALSE(core->HasUnsavedSamples());
    }
}

TEST_F(UnsavedSamples, ChoicesThatReadOrWriteNothingLeaveThemUnsaved)
{
    StoreSampleInCell(1);
    StopRecognition();
    EXPECT_TRUE(core->LoadMatrix("").empty()); // a cancelled dialog
    EXPECT_TRUE(core->SaveMatrix("").empty());
    EXPECT_EQ(core->LoadMatrix(dir.filePath(QStringLiteral("none.bmp")).toStdString()).size(), 1u); // no such file
    EXPECT_TRUE(core->HasUnsavedSamples());
}

TEST_F(UnsavedSamples, TheReloadOfTheConfigurationKeepsThemInTheRecoveryFile)
{
    StoreSampleInCell(1);
    StopRecognition();
    const Bitmap before = core->State().MatrixBitmap;
    const QString recovery = core->RecoveryMatrixFile();
    EXPECT_EQ(recovery, RecoveryMatrixFileFor(core->ProfileFiles().defaultProfileFile()));

    EXPECT_TRUE(core->ApplyCurrentSettings().empty());
    // The reload still happens: no matrix file is named, so the matrix is blank.
    EXPECT_FALSE(CellFilled(core->State(), 1));
    EXPECT_FALSE(core->HasUnsavedSamples());
    Bitmap kept;
    ASSERT_FALSE(ReadImageFile(recovery.toStdString(), ImageFormat::Bmp, kept));
    EXPECT_EQ(kept, before);
    EXPECT_TRUE(Logged("\"" + recovery.toStdString() + "\""));

    // The recovery file is never taken for the matrix file by itself ...
    EXPECT_TRUE(core->ApplyCurrentSettings().empty());
    EXPECT_FALSE(CellFilled(core->State(), 1));
    // ... but loads as one.
    ASSERT_TRUE(core->LoadMatrix(recovery.toStdString()).empty());
    EXPECT_TRUE(CellFilled(core->State(), 1));
}

TEST_F(UnsavedSamples, NothingIsWrittenWhenNothingWouldBeLost)
{
    const std::string saved = dir.filePath(QStringLiteral("saved")).toStdString();
    struct Case {
        const char* name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"nothing changed", [] {}},
        {"the samples saved", [&] {
             StoreSampleInCell(1);
             StopRecognition();
             ASSERT_TRUE(core->SaveMatrix(saved).empty());
         }},
        {"the matrix cleared", [&] { ASSERT_TRUE(core->ClearMatrix().empty()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.before();
        log.Lines.clear();
        EXPECT_TRUE(core->ApplyCurrentSettings().empty());
        EXPECT_FALSE(QFile::exists(core->RecoveryMatrixFile()));
        EXPECT_FALSE(Logged(core->RecoveryMatrixFile().toStdString()));
    }
}

TEST_F(UnsavedSamples, ARecoveryFileThatCannotBeWrittenIsReported)
{
    StoreSampleInCell(1);
    StopRecognition();
    // A folder where the file belongs cannot be replaced by it.
    ASSERT_TRUE(QDir().mkpath(core->RecoveryMatrixFile()));
    const CommandErrors errors = core->ApplyCurrentSettings();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(core->RecoveryMatrixFile().toStdString()), std::string::npos);
    EXPECT_TRUE(Logged(errors[0]));
    EXPECT_FALSE(CellFilled(core->State(), 1)); // the reload still happens
}

TEST_F(UnsavedSamples, TheExitKeepsThemInTheRecoveryFile)
{
    StoreSampleInCell(1);
    const Bitmap before = core->State().MatrixBitmap;
    core->ShutDown(); // without a profile file the settings are not saved; the samples are kept all the same
    Bitmap kept;
    ASSERT_FALSE(ReadImageFile(core->RecoveryMatrixFile().toStdString(), ImageFormat::Bmp, kept));
    EXPECT_EQ(kept, before);
    EXPECT_TRUE(Logged("\"" + core->RecoveryMatrixFile().toStdString() + "\""));
}

} // namespace
} // namespace okulon
