/*
 * Follows the samples that exist only in memory, from the change that makes them unsaved to the
 * save, load, apply or exit that settles what becomes of them. Writing or reading a matrix file
 * clears the unsaved mark. Applying settings either keeps the samples in memory or, when the
 * matrix has to be reloaded, first writes them to a recovery file and names that file in the
 * command's result. The parameterised test draws the line between these two outcomes with one
 * change per case.
 */
#include "CoreFixture.h"

#include "ImageFiles.h"

#include <QDir>
#include <QFile>

#include <ostream>

namespace okulon {
namespace {

using UnsavedSamples = CoreTest;

TEST_F(UnsavedSamples, EveryChangeToTheSamplesIsUnsavedUntilAFileIsReadOrWritten)
{
    // The name has no extension: the save adds .bmp, which is why the load below names the file
    // with it.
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
    // Needed by the last case, which starts the calibration.
    WriteCalibrationScript();
    StoreSampleInCell(1);
    StopRecognition();
    // The import case needs a folder with samples in it, so one is exported before the cases run.
    ASSERT_TRUE(core->ExportSampleFolder(folder).empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Saving first clears the mark, so that it can only be set by the change under test.
        ASSERT_TRUE(core->SaveMatrix(saved).empty());
        EXPECT_FALSE(core->HasUnsavedSamples());
        c.change();
        // Some changes leave the recognition running; it is stopped before the matrix is loaded
        // again.
        if (core->Recognising())
            StopRecognition();
        if (core->Calibration().Running()) {
            // A calibration is ended in this order, the request first and then the two steps of
            // the ending, before the matrix is loaded again.
            core->EndCalibration();
            core->Calibration().BeginEnding();
            core->Calibration().FinishEnding();
        }
        EXPECT_TRUE(core->HasUnsavedSamples());
        // The load clears the mark and also undoes the change, so the next case starts from the
        // samples saved here.
        ASSERT_TRUE(core->LoadMatrix(saved + ".bmp").empty());
        EXPECT_FALSE(core->HasUnsavedSamples());
    }
}

// The mark may fall only when samples really reach a file or are replaced from one. An empty name
// does nothing and gives no error, while a missing file gives one error; the samples stay unsaved
// in each case.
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
    // A copy, because the apply below replaces the picture in the state.
    const Bitmap before = core->State().MatrixBitmap;
    const QString recovery = core->RecoveryMatrixFile();
    // The recovery file's place follows from the profile file's name, so it can be worked out
    // without a core.
    EXPECT_EQ(recovery, RecoveryMatrixFileFor(core->ProfileFiles().defaultProfileFile()));

    // Another cell count: the matrix must be reloaded, and the command says
    // where the samples went and how to load them back.
    ASSERT_TRUE(core->SetParameter(ParamNumber(Param::MatrixColumns), "3").empty());
    // The one entry returned here is a notice and not a failure: the new column count is in force
    // and the matrix has been reloaded.
    const CommandErrors told = core->ApplyCurrentSettings();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("\"" + recovery.toStdString() + "\""), std::string::npos) << told[0];
    EXPECT_NE(told[0].find("Choose Matrix of Samples"), std::string::npos) << told[0];
    EXPECT_TRUE(Logged(told[0]));
    // No matrix file is named, so the matrix is blank.
    EXPECT_FALSE(CellFilled(core->State(), 1));
    EXPECT_FALSE(core->HasUnsavedSamples());
    Bitmap kept;
    // The reader returns an error when it fails, so false means that the picture was read.
    ASSERT_FALSE(ReadImageFile(recovery.toStdString(), ImageFormat::Bmp, kept));
    EXPECT_EQ(kept, before);

    // The recovery file is never taken for the matrix file by itself ...
    ASSERT_TRUE(core->SetParameter(ParamNumber(Param::MatrixColumns), "4").empty());
    // Nothing is unsaved by now, so this reload gives no notice. The cell is still blank after it,
    // which shows that the recovery file was not picked up.
    EXPECT_TRUE(core->ApplyCurrentSettings().empty());
    EXPECT_FALSE(CellFilled(core->State(), 1));
    // ... but loads as one.
    ASSERT_TRUE(core->LoadMatrix(recovery.toStdString()).empty());
    EXPECT_TRUE(CellFilled(core->State(), 1));
}

// What an apply changes, and whether the samples not yet saved stay in memory
// or go to the recovery file while the matrix is reloaded.
struct ApplyCase {
    // Also used as the last part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // A structure file beside the program, read before the samples are taken.
    const char* structure;
    // The change and the apply; dir is the program's folder.
    std::function<CommandErrors(ApplicationCore& core, const QTemporaryDir& dir)> apply;
    // True when the samples must stay in memory, false when they must go to the recovery file.
    bool kept;
};

// The test library finds this function by its name and prints the case's name in its messages
// instead of the raw bytes of the structure.
void PrintTo(const ApplyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApplyWithUnsavedSamples : public CoreTest, public ::testing::WithParamInterface<ApplyCase> {};

// Setting a parameter must succeed without any message. What the apply returns is handed on
// unchecked, because for some cases it holds the notice about the recovery file.
CommandErrors SetAndApply(ApplicationCore& core, Param p, const std::string& value)
{
    EXPECT_TRUE(core.SetParameter(ParamNumber(p), value).empty());
    return core.ApplyCurrentSettings();
}

// The first line is the number of points; each further line holds a point's two coordinates and
// its tolerance. The cases below change one of these numbers at a time.
const char* const FourPoints = "4\n0 0 10\n-20 5 20\n20 5 20\n0 -10 10\n";

TEST_P(ApplyWithUnsavedSamples, KeepsThemUnlessTheMatrixMustBeReloaded)
{
    const ApplyCase& c = GetParam();
    // The structure file has to be in force before the samples are stored, because they are taken
    // with its points. The count of 4 proves that it was read; without that check a case could
    // pass on other points.
    if (c.structure) {
        QFile f(dir.filePath(QStringLiteral("Okulon.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.structure);
        f.close();
        ASSERT_TRUE(core->ApplyCurrentSettings().empty());
        ASSERT_EQ(core->State().Live.Count, 4);
    }
    StoreSampleInCell(1);
    StoreSampleInCell(6);
    StopRecognition();
    // A full copy of the state, to be compared with what the apply leaves behind.
    const TrackerState before = core->State();
    // Emptied so that a message about kept samples can only come from the apply under test.
    log.Lines.clear();

    const CommandErrors errors = c.apply(*core, dir);
    // A reference and not a copy: it also shows what the frame further down does to the state.
    const TrackerState& after = core->State();
    const QString recovery = core->RecoveryMatrixFile();
    if (c.kept) {
        EXPECT_TRUE(errors.empty()) << errors.front();
        // Samples that stay in memory leave no recovery file behind.
        EXPECT_FALSE(QFile::exists(recovery));
        EXPECT_TRUE(Logged("The samples not yet saved were kept"));
        EXPECT_TRUE(core->HasUnsavedSamples());
        EXPECT_EQ(after.MatrixBitmap, before.MatrixBitmap);
        ASSERT_EQ(after.SampleMatrix.size(), before.SampleMatrix.size());
        // Cells are numbered from 1, so entry 0 is passed over. The numbers of points are compared
        // before the points themselves, or the inner loop could read past the end of the shorter
        // list.
        for (std::size_t k = 1; k < after.SampleMatrix.size(); ++k) {
            SCOPED_TRACE(k);
            ASSERT_EQ(after.SampleMatrix[k].Points.size(), before.SampleMatrix[k].Points.size());
            EXPECT_EQ(after.SampleMatrix[k].Filled, before.SampleMatrix[k].Filled);
            for (std::size_t p = 0; p < after.SampleMatrix[k].Points.size(); ++p)
                EXPECT_EQ(after.SampleMatrix[k].Points[p], before.SampleMatrix[k].Points[p]) << "point " << p;
        }
        EXPECT_EQ(after.PointCount, before.PointCount);
        EXPECT_EQ(after.AvailableList, before.AvailableList);
        // The kept samples are recognised: the first frame finds cell 1 or 6.
        ASSERT_TRUE(core->StartStop());
        NextFrame();
        EXPECT_TRUE(after.BestCell == 1 || after.BestCell == 6) << after.BestCell;
    } else {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("\"" + recovery.toStdString() + "\""), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("Choose Matrix of Samples"), std::string::npos) << errors[0];
        Bitmap kept;
        ASSERT_FALSE(ReadImageFile(recovery.toStdString(), ImageFormat::Bmp, kept));
        EXPECT_EQ(kept, before.MatrixBitmap);
        // The two outcomes exclude each other: samples written to the recovery file must not also
        // be reported as kept.
        EXPECT_FALSE(Logged("The samples not yet saved were kept"));
        EXPECT_FALSE(core->HasUnsavedSamples());
    }
}

// The first five cases leave the matrix as it is and keep the samples. The others change the
// number of cells, the matrix file, the sample's size or the structure points, and each of these
// forces a reload.
INSTANTIATE_TEST_SUITE_P(
    Changes, ApplyWithUnsavedSamples,
    ::testing::Values(
        ApplyCase{"SetCurrent", nullptr, [](ApplicationCore& core, const QTemporaryDir&) {
                      return core.ApplyCurrentSettings();
                  }, true},
        ApplyCase{"SetCurrentWithAStructureFile", FourPoints, [](ApplicationCore& core, const QTemporaryDir&) {
                      // The structure file still holds the same four points, so its presence alone
                      // is no reason to reload.
                      return core.ApplyCurrentSettings();
                  }, true},
        // The sample (120 x 60) still fits the target area.
        ApplyCase{"TargetAreaOnePixelWider", nullptr, [](ApplicationCore& core, const QTemporaryDir&) {
                      // This command sets the side and applies it in one call, so no separate
                      // apply follows.
                      return core.SetTargetSide(Param::TargetWidth, 141);
                  }, true},
        ApplyCase{"TargetAreaNarrowerStillHoldingTheSample", FourPoints, [](ApplicationCore& core, const QTemporaryDir&) {
                      // 130 is narrower than before but still not less than the sample's width of
                      // 120.
                      return core.SetTargetSide(Param::TargetWidth, 130);
                  }, true},
        ApplyCase{"ParameterFiftyOneNamingNoFile", nullptr, [](ApplicationCore& core, const QTemporaryDir& dir) {
                      // The named file does not exist, so there is nothing to load in place of the
                      // samples, and they stay.
                      return SetAndApply(core, Param::SamplesFolder, dir.filePath(QStringLiteral("none.bmp")).toStdString());
                  }, true},
        ApplyCase{"AnotherColumnCount", nullptr, [](ApplicationCore& core, const QTemporaryDir&) {
                      return SetAndApply(core, Param::MatrixColumns, "3");
                  }, false},
        ApplyCase{"AnotherRowCount", nullptr, [](ApplicationCore& core, const QTemporaryDir&) {
                      return SetAndApply(core, Param::MatrixRows, "2");
                  }, false},
        ApplyCase{"AnotherMatrixFile", nullptr, [](ApplicationCore& core, const QTemporaryDir& dir) {
                      const std::string other = dir.filePath(QStringLiteral("other.bmp")).toStdString();
                      // A white picture of 480 x 240, the size of four by four cells of 120 x 60.
                      // It exists and can be read, so unlike the missing file above it replaces
                      // the samples.
                      EXPECT_FALSE(WriteBmpFile(other, Bitmap(4 * 120, 4 * 60, White), 24));
                      return SetAndApply(core, Param::SamplesFolder, other);
                  }, false},
        ApplyCase{"AnotherSampleWidth", nullptr, [](ApplicationCore& core, const QTemporaryDir&) {
                      return SetAndApply(core, Param::SampleWidth, "100");
                  }, false},
        // The sample shrinks with the target area.
        ApplyCase{"TargetAreaNarrowerThanTheSample", nullptr, [](ApplicationCore& core, const QTemporaryDir&) {
                      // One pixel less than the sample's width of 120, the first value at which
                      // the sample has to shrink.
                      return core.SetTargetSide(Param::TargetWidth, 119);
                  }, false},
        ApplyCase{"FewerStructurePoints", nullptr, [](ApplicationCore& core, const QTemporaryDir&) {
                      return SetAndApply(core, Param::MaxStructurePoints, "20");
                  }, false},
        ApplyCase{"AStructureFileAppears", nullptr, [](ApplicationCore& core, const QTemporaryDir& dir) {
                      // There was no structure file when the samples were taken, so they were
                      // measured at other points than these four.
                      QFile f(dir.filePath(QStringLiteral("Okulon.dat")));
                      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                      f.write(FourPoints);
                      f.close();
                      return core.ApplyCurrentSettings();
                  }, false},
        ApplyCase{"AStructurePointMoved", FourPoints, [](ApplicationCore& core, const QTemporaryDir& dir) {
                      QFile f(dir.filePath(QStringLiteral("Okulon.dat")));
                      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                      // Only the third point differs, with 6 in place of 5: a move by a single
                      // unit is enough to force the reload.
                      f.write("4\n0 0 10\n-20 5 20\n20 6 20\n0 -10 10\n");
                      f.close();
                      return core.ApplyCurrentSettings();
                  }, false},
        ApplyCase{"AStructureToleranceChanged", FourPoints, [](ApplicationCore& core, const QTemporaryDir& dir) {
                      QFile f(dir.filePath(QStringLiteral("Okulon.dat")));
                      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                      // The points stay where they were; only the third one's tolerance goes from
                      // 20 to 30.
                      f.write("4\n0 0 10\n-20 5 20\n20 5 30\n0 -10 10\n");
                      f.close();
                      return core.ApplyCurrentSettings();
                  }, false}),
    [](const ::testing::TestParamInfo<ApplyCase>& info) { return std::string(info.param.name); });

// The cases run one after another on the same core, so each starts from what the one before it
// left. Clearing the matrix does count as an unsaved change, but a cleared matrix holds no samples
// to lose, so the apply writes no recovery file for it either.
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
        // Emptied so that the search for the recovery file's name sees only what the apply logs.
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
    ASSERT_TRUE(core->SetParameter(ParamNumber(Param::MatrixColumns), "3").empty());
    const CommandErrors errors = core->ApplyCurrentSettings();
    // The failed write gives one message, which names the file; it takes the place of the usual
    // notice.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(core->RecoveryMatrixFile().toStdString()), std::string::npos);
    EXPECT_NE(errors[0].find("could not be written"), std::string::npos);
    EXPECT_TRUE(Logged(errors[0]));
    EXPECT_FALSE(CellFilled(core->State(), 1)); // the reload still happens
}

// The recognition is not stopped first, so the exit has to keep the samples while it is still
// running.
TEST_F(UnsavedSamples, TheExitKeepsThemInTheRecoveryFile)
{
    StoreSampleInCell(1);
    const Bitmap before = core->State().MatrixBitmap;
    core->ShutDown(); // without a profile file the settings are not saved; the samples are kept all the same
    Bitmap kept;
    ASSERT_FALSE(ReadImageFile(core->RecoveryMatrixFile().toStdString(), ImageFormat::Bmp, kept));
    EXPECT_EQ(kept, before);
    // The log names the file, so the user can find the samples after the program has closed.
    EXPECT_TRUE(Logged("\"" + core->RecoveryMatrixFile().toStdString() + "\""));
}

} // namespace
} // namespace okulon
