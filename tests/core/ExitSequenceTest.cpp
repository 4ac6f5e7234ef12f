#include "CoreFixture.h"

#include "IniFile.h"
#include "RecognitionLoop.h"

#include <QFile>

namespace okulon {
namespace {

class ExitSequence : public CoreTest {
protected:
    // Started with the default profile, which does not exist yet.
    void SetUp() override
    {
        CoreTest::SetUp();
        ASSERT_TRUE(core->LoadStartUpProfile(core->ProfileFiles().defaultProfileFile()).empty());
        log.Lines.clear();
    }

    // Only the row's key counts here: the frames before the sample send none.
    void NoKeyWithoutSample()
    {
        ASSERT_TRUE(core->SetParameter(ParamNumber(Param::NoSampleKey), "0 0").empty());
    }

    // Recognition with row 0 holding the space bar down: the grey screen
    // always matches the sample stored in cell 1, so a frame after the store
    // sends the key-down.
    void HoldSpaceDown()
    {
        NoKeyWithoutSample();
        ASSERT_TRUE(core->SetParameter(ParamNumber(Param::Row0Key), "32 1").empty());
        ASSERT_TRUE(core->SetParameter(ParamNumber(Param::TimeFrame), "1").empty());
        ASSERT_TRUE(core->ApplyCurrentSettings().empty());
        StoreSampleInCell(1);
        for (int frame = 0; frame < 5 && keys.Keys.empty(); ++frame)
            NextFrame();
        ASSERT_EQ(keys.Keys, (std::vector<RecordedKey>{{WmKeyDown, 32, false, true}}));
    }
};

TEST_F(ExitSequence, TheStepsRunInTheOrderOfTheClose)
{
    HoldSpaceDown();
    log.Lines.clear();

    // 1. The capture frame's position and the profile.
    ASSERT_TRUE(core->SaveProfileForExit(12, 34));
    IniDocument ini;
    ASSERT_TRUE(ini.load(core->ProfileFiles().defaultProfileFile()));
    EXPECT_EQ(ini.value(Profiles::SettingsSection, QStringLiteral("ParameterItem%1").arg(ParamNumber(Param::TargetLeft))),
              "12");
    EXPECT_EQ(ini.value(Profiles::SettingsSection, QStringLiteral("ParameterItem%1").arg(ParamNumber(Param::TargetTop))),
              "34");

    // 2. Everything stopped, the held key released.
    core->StopForExit();
    EXPECT_EQ(core->State().PointCount, 0);
    EXPECT_TRUE(core->State().StopRequested);
    EXPECT_FALSE(core->Recognising());
    EXPECT_EQ(keys.Keys.back(), (RecordedKey{WmKeyUp, 32, false, true}));
    EXPECT_EQ(keys.Keys.size(), 2u);
    EXPECT_TRUE(core->State().HeldKeys.empty());
    EXPECT_TRUE(Logged("Key 32"));

    // 3. The exit lines come last.
    const std::size_t before = log.Lines.size();
    core->LogExit();
    ASSERT_EQ(log.Lines.size(), before + 2);
    EXPECT_EQ(log.Lines[before], (std::pair<std::string, int>{"Exit", LogCode::Event}));
    EXPECT_EQ(log.Lines[before + 1], (std::pair<std::string, int>{"", LogCode::FileStampedLine}));

    // A second stop has nothing left to release.
    core->StopForExit();
    EXPECT_EQ(keys.Keys.size(), 2u);
}

TEST_F(ExitSequence, AKeyUpOrAPressLeavesNothingToRelease)
{
    const char* actions[] = {"32 3", "32 2"};
    for (const char* action : actions) {
        SCOPED_TRACE(action);
        StartCore();
        keys.ClearKeys();
        NoKeyWithoutSample();
        ASSERT_TRUE(core->SetParameter(ParamNumber(Param::Row0Key), action).empty());
        ASSERT_TRUE(core->SetParameter(ParamNumber(Param::TimeFrame), "1").empty());
        ASSERT_TRUE(core->ApplyCurrentSettings().empty());
        StoreSampleInCell(1);
        for (int frame = 0; frame < 5; ++frame)
            NextFrame();
        ASSERT_FALSE(keys.Keys.empty());
        StopRecognition();
        const std::size_t sent = keys.Keys.size();
        core->StopForExit();
        EXPECT_EQ(keys.Keys.size(), sent);
    }
}

TEST_F(ExitSequence, ARunningCalibrationIsEnded)
{
    WriteCalibrationScript();
    ASSERT_TRUE(core->StartCalibration().empty());
    ASSERT_TRUE(core->Calibration().Running());
    ASSERT_TRUE(core->Prompt().Visible());
    core->StopForExit();
    EXPECT_FALSE(core->Calibration().Running());
    EXPECT_FALSE(core->Prompt().Visible());
    EXPECT_EQ(core->State().CellMode, 0);
}

// The check's partial result goes to the log; its keys stay held back to the end.
TEST_F(ExitSequence, ARunningRecognitionCheckEndsWithItsPartialResultInTheLog)
{
    StoreSampleInCell(1);
    StoreSampleInCell(5);
    StopRecognition();
    ASSERT_TRUE(core->StartRecognitionCheck(1).empty());
    NextFrame();
    ASSERT_TRUE(core->CheckingRecognition());
    log.Lines.clear();
    keys.ClearKeys();
    core->StopForExit();
    EXPECT_FALSE(core->CheckingRecognition());
    EXPECT_FALSE(core->State().GuardState.Checking);
    EXPECT_TRUE(Logged("Recognition check (partial (0 of 3 prompts)): row 1 (Close both eyes) 0 of 0 recognised"));
    EXPECT_TRUE(keys.Keys.empty());
}

TEST_F(ExitSequence, TheHeadlessShutDownRunsAllSteps)
{
    HoldSpaceDown();
    log.Lines.clear();
    EXPECT_TRUE(core->ShutDown());
    EXPECT_TRUE(QFile::exists(core->ProfileFiles().defaultProfileFile()));
    EXPECT_FALSE(core->Recognising());
    EXPECT_EQ(keys.Keys.back().Message, WmKeyUp);
    ASSERT_GE(log.Lines.size(), 2u);
    EXPECT_EQ(log.Lines[log.Lines.size() - 2].second, LogCode::Event);
    EXPECT_EQ(log.Lines.back(), (std::pair<std::string, int>{"", LogCode::FileStampedLine}));
}

} // namespace
} // namespace okulon
