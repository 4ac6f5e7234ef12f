// The recognition check from the main window's menu: what it asks for first,
// its prompt window, how the user ends it, and the result window with Save.
#include "ProgramFixture.h"

#include "RecognitionCheckResultWindow.h"
#include "RecognitionCheckWindow.h"
#include "SampleMatrix.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace okulon::test {
namespace {

// Adds the steps that a check needs beforehand: samples taken while recognition runs, recognition
// stopped again, then the check started from the menu. The waits move the virtual clock, so no
// step depends on real time.
class RecognitionCheckWindowTest : public ProgramFixture {
protected:
    RecognitionCheckWindow& check() { return windows->Check(); }
    RecognitionCheckResultWindow& result() { return windows->CheckResult(); }

    // A sample in cell k (row 0: cells 1-4, row 1: cells 5-8), taken as a
    // right click and a chosen cell do.
    void takeSample(int k)
    {
        // StartStop is a toggle. Calling it while recognition already runs, as it does for a
        // second sample, would stop it.
        if (!core->Recognising()) {
            ASSERT_TRUE(core->StartStop());
        }
        ASSERT_TRUE(core->PlaceTargetByMouse(MouseButton::Right, 70, 80).empty());
        // Arming only marks the cell as the one to fill. The sample arrives later, as the clock
        // moves on, hence the wait below.
        ASSERT_EQ(core->ArmCell(k), ArmResult::Armed);
        ASSERT_TRUE(waitUntil([&] { return CellFilled(state(), k); }));
    }
    void stopRecognition()
    {
        // Stopping takes effect later, so the helper waits for it. Call it only while recognition
        // runs, because the same call would otherwise start it.
        core->StartStop();
        ASSERT_TRUE(waitUntil([&] { return !core->Recognising(); }));
    }
    void startCheck()
    {
        main().checkRecognitionItem->trigger();
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(u'\n').toStdString();
        // Recognition was stopped before, so waiting for it here also shows that the check starts
        // it by itself.
        ASSERT_TRUE(waitUntil([&] { return check().isVisible() && core->Recognising(); }));
    }
};

TEST_F(RecognitionCheckWindowTest, WithoutSamplesTheCheckSaysWhatToDoFirst)
{
    main().checkRecognitionItem->trigger();
    // An assertion that leaves the test, because reading the first error of an empty list would be
    // invalid.
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors.front().startsWith(QStringLiteral("The matrix of samples is empty: take the samples first")))
        << dialogs.errors.front().toStdString();
    EXPECT_FALSE(check().isVisible());
    EXPECT_FALSE(core->Recognising());
}

// Closing the prompt window, or F2, ends the check: the result window shows
// a partial result, recognition stops as it was, and the keys go again.
TEST_F(RecognitionCheckWindowTest, EndingEarlyShowsAPartialResult)
{
    // One sample in row 0 and one in row 1. With these the check has three prompts, and its result
    // table a single row.
    takeSample(1);
    takeSample(5);
    stopRecognition();
    // Both endings run in the same program, so the second pass also shows that a new check can
    // start after an ended one.
    for (const bool byF2 : {false, true}) {
        SCOPED_TRACE(byF2 ? "F2" : "the window closed");
        startCheck();
        EXPECT_FALSE(main().checkRecognitionItem->isEnabled());
        EXPECT_TRUE(check().instruction->text().startsWith(QStringLiteral("Rest")))
            << check().instruction->text().toStdString();
        EXPECT_TRUE(check().progress->text().contains(QStringLiteral("of 3")));
        // The statistics line changes only as the clock moves on, so it is waited for and not read
        // at once.
        EXPECT_TRUE(waitUntil([&] {
            return QString::fromStdString(state().StatisticsLine).startsWith(QStringLiteral("CHECKING RECOGNITION"));
        })) << state().StatisticsLine;
        if (byF2)
            main().startStopItem->trigger();
        else
            check().close();
        ASSERT_TRUE(waitUntil([&] { return result().isVisible(); }));
        EXPECT_FALSE(check().isVisible());
        EXPECT_FALSE(core->CheckingRecognition());
        EXPECT_TRUE(waitUntil([&] { return !core->Recognising(); }));
        EXPECT_EQ(result().heading->text(), QStringLiteral("Partial result: the check was ended after 0 of 3 prompts."));
        ASSERT_EQ(result().table->rowCount(), 1);
        EXPECT_EQ(result().table->item(0, 0)->text(), QStringLiteral("1"));
        EXPECT_EQ(result().table->item(0, 1)->text(), QStringLiteral("Close both eyes"));
        // No prompt was completed, so there is no figure to give, and the cell shows a dash
        // instead of 0.
        EXPECT_EQ(result().table->item(0, 6)->text(), QStringLiteral("-"));
        EXPECT_TRUE(logText().contains(QStringLiteral("Recognition check (partial (0 of 3 prompts))")));
        // The result window must be hidden before the next pass, or that pass's wait for it would
        // be satisfied immediately by the old window.
        result().closeButton->click();
        EXPECT_FALSE(result().isVisible());
    }
}

// Save writes the table beside the profile and says where; nothing else is written.
TEST_F(RecognitionCheckWindowTest, SaveWritesTheTableBesideTheProfile)
{
    takeSample(1);
    takeSample(5);
    stopRecognition();
    // A missing file counts as empty bytes. If saving the table created a profile with content,
    // the comparison at the end would fail as well.
    const QByteArray profileBefore = [&] {
        QFile f(core->ProfileFiles().profileFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    startCheck();
    check().close();
    ASSERT_TRUE(waitUntil([&] { return result().isVisible(); }));
    result().saveButton->click();
    // The middle part of the name varies, so the file is found by pattern. Exactly one match is
    // required.
    const QStringList saved = QDir(dir.path()).entryList({QStringLiteral("okulon-check-*.csv")});
    ASSERT_EQ(saved.size(), 1) << QDir(dir.path()).entryList().join(u' ').toStdString();
    EXPECT_TRUE(result().savedTo->text().endsWith(QDir::toNativeSeparators(dir.filePath(saved.front()))))
        << result().savedTo->text().toStdString();
    QFile csv(dir.filePath(saved.front()));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The whole file is compared, line ends included. The counts are 0, but the two times stay
    // empty because there is nothing to measure. The table window shows a dash in such a case.
    EXPECT_EQ(csv.readAll(), QByteArray("row,gesture,asked,recognised,missed,false_decisions,median_ms,worst_ms,result\r\n"
                                        "1,Close both eyes,0,0,0,0,,,partial (0 of 3 prompts)\r\n"));
    QFile profile(core->ProfileFiles().profileFileName());
    ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
    EXPECT_EQ(profile.readAll(), profileBefore);
}

} // namespace
} // namespace okulon::test
