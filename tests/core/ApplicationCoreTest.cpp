/*
 * Drives the application core with commands that arrive at a bad moment or carry bad input, and
 * checks both the answer and what stayed unchanged. Each test gets a fresh core on built-in values
 * from the fixture, whose ports are fakes. Two hooks on the fake views run test code in the middle
 * of a command, and NextFrame fires the next timer by hand, so no test waits for real time.
 * Refusals are read from three places: the returned error list, the event log and the core's state
 * afterwards.
 */
#include "CoreFixture.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace okulon {
namespace {

TEST_F(CoreTest, CommandsArrivingInsideAnotherCommandAreRefused)
{
    std::vector<CommandErrors> nested;
    ArmResult armInside = ArmResult::Armed;
    bool busyInside = false;
    // Runs synchronously from the settle step of the outer ApplyCurrentSettings. The nested
    // ApplyCurrentSettings must be refused before it settles, or this hook would call itself
    // without end.
    views.OnSettle = [&] {
        busyInside = core->Busy();
        nested.push_back(core->ApplyCurrentSettings());
        nested.push_back(core->SetParameter(ParamNumber(Param::Wlim), "77"));
        nested.push_back(core->PlaceTargetByMouse(MouseButton::Right, 70, 80));
        nested.push_back(core->ClearMatrix());
        nested.push_back(core->StartCalibration());
        armInside = core->ArmCell(1);
    };
    EXPECT_TRUE(core->ApplyCurrentSettings().empty());
    // Also proves that the hook ran: the loop over nested below would pass on an empty list.
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(armInside, ArmResult::NotSampling);
    for (const CommandErrors& e : nested)
        EXPECT_EQ(e, CommandErrors{CommandBusy});
    EXPECT_FALSE(core->Recognising());
    EXPECT_FALSE(core->Calibration().Running());
    // The built-in 20 is still there, so the refused "77" left no trace; CellMode 0 shows the same
    // for the refused right click.
    EXPECT_EQ(core->EditableParameters().GetParamInt(Param::Wlim), 20);
    EXPECT_EQ(core->State().CellMode, 0);

    // Once the command has finished, the same commands run.
    views.OnSettle = nullptr;
    EXPECT_FALSE(core->Busy());
    EXPECT_TRUE(core->SetParameter(ParamNumber(Param::Wlim), "77").empty());
    EXPECT_EQ(core->EditableParameters().GetParamInt(Param::Wlim), 77);
    EXPECT_TRUE(core->StartStop());
    EXPECT_TRUE(core->Recognising());
}

TEST_F(CoreTest, EveryStartStopPressCountsAlsoWhenItArrivesInsideACommand)
{
    // Quick presses of F2: every turn of the event loop delivers the next
    // one, also the turns inside a command (the settle step of Set Current,
    // the repaint wait of the Start before its first frame).
    constexpr int Presses = 21;
    // An odd number, so the last press is a Start: press 1 starts, press 2 stops, press 21 starts.
    int pressesLeft = Presses;
    std::vector<bool> pressedWhileBusy;
    const auto press = [&] {
        if (pressesLeft == 0)
            return;
        // Counted down before StartStop, because StartStop can reach the repaint wait and so enter
        // this lambda again. Counting afterwards would let the nested calls go on without end.
        --pressesLeft;
        pressedWhileBusy.push_back(core->Busy());
        core->StartStop();
    };
    views.OnSettle = press;
    views.OnRepaintWait = press;
    EXPECT_TRUE(core->ApplyCurrentSettings().empty());
    // The turn limit of 42 ends the test with a failure at the assertion below, should presses
    // stop being used up.
    for (int turn = 0; pressesLeft > 0 && turn < 2 * Presses; ++turn) {
        press();
        // The wait of a running loop, its stop check and its next frame.
        NextFrame();
    }
    ASSERT_EQ(pressesLeft, 0);
    // Makes sure the case under test came up: enough presses landed inside a command, not just
    // between commands.
    EXPECT_GT(std::count(pressedWhileBusy.begin(), pressedWhileBusy.end(), true), 5);

    std::vector<std::string> startStop;
    for (const auto& [line, code] : log.Lines)
        if (line == "Start" || line == "Stop")
            startStop.push_back(line);
    ASSERT_EQ(startStop.size(), static_cast<std::size_t>(Presses));
    // Strict alternation shows that no press was lost or carried out twice.
    for (std::size_t i = 0; i < startStop.size(); ++i)
        EXPECT_EQ(startStop[i], i % 2 == 0 ? "Start" : "Stop") << "press " << i + 1;
    // The last press started the loop.
    EXPECT_TRUE(core->Recognising());
    // No stop is left pending from an earlier press, so the loop also survives its next stop
    // check.
    EXPECT_FALSE(core->State().StopRequested);
    NextFrame();
    EXPECT_TRUE(core->Recognising());
}

TEST_F(CoreTest, AStartStopPressDuringTheCalibrationSaysWhyItWasNotCarriedOut)
{
    WriteCalibrationScript();
    ASSERT_TRUE(core->StartCalibration().empty());
    EXPECT_FALSE(core->StartStop());
    EXPECT_FALSE(core->Recognising());
    EXPECT_TRUE(Logged("Start/Stop was not carried out: the automatic calibration runs"));
    core->EndCalibration();
    core->Calibration().BeginEnding();
    core->Calibration().FinishEnding();
}

TEST_F(CoreTest, CellsAreExchangedOnlyWhileRecognitionIsStopped)
{
    ASSERT_TRUE(core->StartStop());
    const CommandErrors refused = core->ExchangeCells(1, 2);
    ASSERT_EQ(refused.size(), 1u);
    ASSERT_FALSE(log.Lines.empty());
    // The refusal handed to the caller is also the newest log line.
    EXPECT_EQ(log.Lines.back().first, refused[0]);

    EXPECT_FALSE(core->StartStop()); // the stop: the frame in progress is the last
    NextFrame();
    EXPECT_FALSE(core->Recognising());
    EXPECT_TRUE(core->ExchangeCells(1, 2).empty());
    // Even with recognition stopped, a cell cannot be exchanged with itself.
    EXPECT_EQ(core->ExchangeCells(2, 2).size(), 1u);
}

TEST_F(CoreTest, AViewShownOrHiddenSetsOnlyItsViewParameter)
{
    struct Case {
        Param parameter;
        bool isView;
    } const cases[] = {
        {Param::ShowStructure, true},       {Param::ShowStatistics, true},     {Param::ShowVideo, true},
        {Param::ShowAboutWindow, true},     {Param::ShowSettingsWindow, true}, {Param::ShowMatrixWindow, true},
        {Param::ShowStripesDiagram, true},  {Param::ShowStructuresDiagram, true},
        {Param::ShowChannelsDiagram, true}, {Param::ShowEventLog, true},
        {Param::TimeFrame, false},          {Param::Wlim, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.parameter));
        for (const bool shown : {true, false}) {
            // 7 is neither 0 nor 1, so a write shows in both directions. ShowVideo goes from 7 to
            // 1 or 0, while TimeFrame is refused and keeps 7.
            core->EditableParameters().SetParamInt(c.parameter, 7);
            EXPECT_EQ(core->SetViewShown(c.parameter, shown), c.isView);
            EXPECT_EQ(core->EditableParameters().GetParamInt(c.parameter), c.isView ? (shown ? 1 : 0) : 7);
        }
    }
}

TEST_F(CoreTest, ArmingASampleGoesThroughTheRangeCheck)
{
    ASSERT_TRUE(core->PlaceTargetByMouse(MouseButton::Right, 70, 80).empty());
    EXPECT_EQ(core->State().CellMode, -1);
    // A cell out of range leaves the pending sample (CellMode -1) as it was, so a valid cell can
    // still be chosen without another right click. 16 is accepted below, which puts the upper
    // limit exactly there.
    EXPECT_EQ(core->ArmCell(17), ArmResult::NoSuchCell);
    EXPECT_EQ(core->State().CellMode, -1);
    EXPECT_FALSE(core->State().CaptureRequested);
    EXPECT_EQ(core->ArmCell(16), ArmResult::Armed);
    EXPECT_EQ(core->State().CellMode, 16);
    EXPECT_TRUE(core->State().CaptureRequested);
}

TEST_F(CoreTest, ALanguageFileThatCannotBeUsedChangesNothing)
{
    const QString before = core->Languages().messageText(MessageNumber(Msg::Start));
    QFile shortFile(dir.filePath(QStringLiteral("short.lng")));
    ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
    shortFile.write("only\r\ntwo lines\r\n");
    // Closing writes out the buffered text, so the core reads both lines and refuses the file for
    // its content.
    shortFile.close();
    // One file that does not exist and one that opens but is too short take the same path: one
    // error naming the file, and the old texts stay.
    for (const QString& name : {dir.filePath(QStringLiteral("none.lng")), shortFile.fileName()}) {
        SCOPED_TRACE(name.toStdString());
        const CommandErrors errors = core->LoadLanguageFile(name);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(name.toStdString()), std::string::npos);
        EXPECT_EQ(core->Languages().messageText(MessageNumber(Msg::Start)), before);
    }
}

TEST_F(CoreTest, ResetProfileSaysWhereThePreviousProfileWent)
{
    const QString profile = core->ProfileFiles().defaultProfileFile();
    const QString backup = Profiles::BackupFileFor(profile);
    // The reset needs a profile on disk to move into the backup.
    ASSERT_TRUE(core->SaveProfile(profile));
    EXPECT_TRUE(core->ResetProfile().empty());
    EXPECT_TRUE(Logged("\"" + backup.toStdString() + "\""));

    // Without a backup nothing is reset.
    ASSERT_TRUE(QFile::remove(backup));
    // A folder under the backup's name makes the backup impossible.
    ASSERT_TRUE(QDir().mkpath(backup));
    // Differs from the built-in 20, so a reset that went ahead regardless would show in the last
    // check.
    ASSERT_TRUE(core->SetParameter(ParamNumber(Param::Wlim), "77").empty());
    ASSERT_TRUE(core->SaveProfile(profile));
    const CommandErrors errors = core->ResetProfile();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(backup.toStdString()), std::string::npos);
    EXPECT_TRUE(Logged(errors[0]));
    EXPECT_EQ(core->EditableParameters().GetParamInt(Param::Wlim), 77);
}

} // namespace
} // namespace okulon
