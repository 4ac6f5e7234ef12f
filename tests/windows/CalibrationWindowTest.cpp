// The automatic calibration in the program: its prompt window, F11, and the
// commands that wait for its end.
#include "ProgramFixture.h"

#include "CaptureFrameWindow.h"
#include "CalibrationPromptWindow.h"

#include <QAction>
#include <QLabel>

namespace okulon {
namespace {

TEST(CalibrationPromptWindow, EyeActionShowsThePairOfPictures)
{
    CalibrationPromptWindow prompt;
    prompt.show();
    struct Case {
        int code;
        bool elo, elc, ero, erc;
    };
    // Codes 1 to 4 each show one of ELO and ELC and one of ERO and ERC; 0 and 7 show none. One
    // prompt serves all the cases, so each also checks that the pictures of the case before are
    // gone: from 1 to 2, ELO must hide and ELC appear while ERO stays.
    const Case cases[] = {
        {1, true, false, true, false}, {2, false, true, true, false}, {3, true, false, false, true},
        {4, false, true, false, true}, {0, false, false, false, false}, {7, false, false, false, false},
    };
    for (const Case& c : cases) {
        prompt.EyeAction(c.code);
        SCOPED_TRACE(c.code);
        EXPECT_EQ(prompt.ELO->isVisible(), c.elo);
        EXPECT_EQ(prompt.ELC->isVisible(), c.elc);
        EXPECT_EQ(prompt.ERO->isVisible(), c.ero);
        EXPECT_EQ(prompt.ERC->isVisible(), c.erc);
    }
}

TEST(CalibrationPromptWindow, EyeResizeScalesWindowAndPictures)
{
    CalibrationPromptWindow prompt;
    struct Case {
        int percent;
        QSize window, picture;
    };
    // Sizes are cut to whole pixels, not rounded: 33 % of the width 354 is 116.82 and gives 116,
    // 33 % of the picture's 147 is 48.51 and gives 48, and 50 % of 147 is 73.5 and gives 73.
    const Case cases[] = {{50, {177, 50}, {73, 50}}, {100, {354, 100}, {147, 100}}, {33, {116, 33}, {48, 33}}};
    for (const Case& c : cases) {
        prompt.EyeResize(c.percent);
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(prompt.size(), c.window);
        EXPECT_EQ(prompt.Eye->size(), c.window);
        EXPECT_EQ(prompt.ELO->size(), c.picture);
        EXPECT_EQ(prompt.ERC->size(), c.picture);
        EXPECT_EQ(prompt.ERC->x(), c.window.width() - c.picture.width()); // right aligned
        EXPECT_EQ(prompt.ELC->x(), 0);
    }
}

TEST(CalibrationPromptWindow, NeverLiesOverTheTargetArea)
{
    const QRect screen(0, 0, 1024, 768);
    const QRect target(400, 300, 200, 150);
    struct Case {
        QRect wanted;
        QPoint expected;
    };
    // The target covers rows 300 to 449. Above it the prompt starts at 300 - 100 - 1 = 199, below
    // it at 450 + 1 = 451, so one row stays free either way. From 280 the way up is 81 rows and
    // the way down 171; from 380 it is 181 up and 71 down.
    const Case cases[] = {
        {{0, 0, 354, 100}, {0, 0}},       // clear of it: stays
        {{350, 280, 354, 100}, {350, 199}}, // over it: moved above, the nearer side
        {{350, 700, 354, 100}, {350, 700}}, // not overlapping
        {{350, 380, 354, 100}, {350, 451}}, // the lower part over it
    };
    for (const Case& c : cases) {
        const QPoint at = CalibrationPromptWindow::PlaceBeside(c.wanted, target, screen);
        EXPECT_EQ(at, c.expected) << c.wanted.x() << "," << c.wanted.y();
        EXPECT_FALSE(QRect(at, c.wanted.size()).intersects(target));
    }
}

class CalibrationInProgramTest : public test::ProgramFixture {
protected:
    void SetUp() override
    {
        test::ProgramFixture::SetUp();
        // An empty script under the default name: the eye finding alone.
        QFile script(scriptFile());
        // Opening for writing creates the file, and the destructor closes it when SetUp ends. The
        // F11 test without a script removes it again.
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The core gets a function rather than a value, so the main window's visibility is read
        // when the function is called, not here.
        core->ArmAutomaticStart([this] { return main().isVisible(); });
        activate(main());
    }

    QString scriptFile() const { return dir.filePath(QStringLiteral("Eye_2S1P2M.dat")); }

    // Press and release are separate helpers because they mean different things: a press starts a
    // run, and a later release can end it. A single click helper would send both and hide the
    // difference.
    void pressF11()
    {
        QTest::keyPress(&main(), Qt::Key_F11);
    }
    void releaseF11() { QTest::keyRelease(&main(), Qt::Key_F11); }
};

TEST_F(CalibrationInProgramTest, TheReleaseOfTheStartingPressDoesNotEndIt)
{
    pressF11();
    ASSERT_TRUE(core->Calibration().Running());
    EXPECT_FALSE(windows->CaptureFrame().isVisible());
    releaseF11();
    // The clock moves only by this step, then the event loop gets 20 ms of real time, so that an
    // end wrongly caused by the release could take effect before the check.
    clock.Advance(100);
    QTest::qWait(20);
    EXPECT_TRUE(core->Calibration().Running());

    // A second press while it runs starts nothing; its release ends the run.
    pressF11();
    EXPECT_TRUE(core->Calibration().Running());
    releaseF11();
    // The end is waited for with events running, as the run need not be over when the release
    // returns.
    EXPECT_TRUE(waitUntil([&] { return !core->Calibration().Running(); }));
}

TEST_F(CalibrationInProgramTest, F11WithoutTheScriptSaysSoAndShowsNoPrompt)
{
    ASSERT_TRUE(QFile::remove(scriptFile()));
    pressF11();
    // Must be fatal, since the next line reads errors[0].
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(scriptFile())) << dialogs.errors[0].toStdString();
    EXPECT_FALSE(core->Calibration().Running());
    EXPECT_FALSE(windows->Prompt().isVisible());
    releaseF11();
    // Ten seconds on the test's clock give anything left pending by the refused start the chance
    // to begin recognition after all.
    clock.Advance(10000);
    QTest::qWait(20);
    EXPECT_FALSE(core->Recognising());
    EXPECT_TRUE(main().startStopItem->isEnabled());
}

TEST_F(CalibrationInProgramTest, CommandsWaitForItsEnd)
{
    ASSERT_TRUE(core->StartCalibration().empty());
    // The commands that would disturb the run wait; the windows, saving the
    // profile and the language do not.
    const struct {
        QAction* item;
        bool enabled;
    } cases[] = {
        {main().startStopItem, false},       {main().setCurrentSettingsItem, false}, {main().loadProfileItem, false},
        {main().resetSettingsItem, false},   {main().calibrationItem, false},        {main().channelWeightsItem, false},
        {main().loadStructureItem, false},   {main().loadMatrixItem, false},         {main().saveMatrixItem, false},
        {main().clearMatrixItem, false},     {main().exportSamplesItem, false},      {main().importSamplesItem, false},
        {main().saveProfileItem, true},      {main().settingsWindowItem, true},      {main().matrixWindowItem, true},
        {main().eventLogItem, true},         {main().languageFileItem, true},        {main().exitItem, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.item->isEnabled(), c.enabled) << c.item->objectName().toStdString();
    EXPECT_FALSE(core->StartStop());
    // The commands are called on the core directly, so the refusal is shown not to rest on greyed
    // menu items alone. All five calls run, in this order, before the loop body is first entered;
    // each must give exactly one error.
    for (const CommandErrors& refused :
         {core->ApplyCurrentSettings(), core->ClearMatrix(), core->LoadStructure("x.dat"), core->StartCalibration(),
          core->SaveMatrix(dir.filePath(QStringLiteral("m")).toStdString())})
        EXPECT_EQ(refused.size(), 1u);
    core->EndCalibration();
    EXPECT_TRUE(waitUntil([&] { return !core->Calibration().Running(); }));
    // Without a brightness threshold recognition follows the run.
    EXPECT_TRUE(waitUntil([&] { return core->Recognising(); }));
    EXPECT_TRUE(main().startStopItem->isEnabled());
    // This command was refused during the run; an empty list shows that the refusal ended with it,
    // even though recognition is now on.
    EXPECT_TRUE(core->ApplyCurrentSettings().empty());
}

TEST_F(CalibrationInProgramTest, AnEndWithoutRecognitionShowsTheFrameAgain)
{
    // With a brightness threshold and a plain grey screen no eyes are found:
    // recognition does not start.
    core->EditableParameters().SetParamInt(Param::BrightnessThreshold, 10);
    // Has to come before the start, because settings are refused while a calibration runs.
    ASSERT_TRUE(core->ApplyCurrentSettings().empty());
    ASSERT_TRUE(core->StartCalibration().empty());
    EXPECT_FALSE(windows->CaptureFrame().isVisible());
    core->EndCalibration();
    EXPECT_TRUE(waitUntil([&] { return !core->Calibration().Running(); }));
    EXPECT_TRUE(waitUntil([&] { return windows->CaptureFrame().isVisible(); }));
    EXPECT_FALSE(core->Recognising());
    EXPECT_TRUE(main().startStopItem->isEnabled());
}

TEST_F(CalibrationInProgramTest, ClosingTheProgramEndsItCleanly)
{
    ASSERT_TRUE(core->StartCalibration().empty());
    main().close();
    // Read without waiting: the run must already be over when close() returns, with no key release
    // or EndCalibration call to help.
    EXPECT_FALSE(core->Calibration().Running());
    EXPECT_TRUE(logText().contains(QStringLiteral("Exit")));
}

} // namespace
} // namespace okulon
