/*
 * Drives the event log window over a working log, profiles and localisation in a temporary folder,
 * and checks what its view, title, menu items and stored geometry hold afterwards. Lines enter
 * through the log, and the window follows them without help from the test. The title's line and
 * byte counts are kept apart from the text in the view, so the two can differ after a clear or a
 * trim. A window takes its geometry and the earlier lines when it is constructed, so tests that
 * prepare either one build a second window over the same log. Dialogs are answered from the queues
 * of FakeDialogs.
 */
#include "AtomicFile.h"
#include "FakeDialogs.h"
#include "EventLogWindow.h"
#include "IniFile.h"
#include "Localisation.h"
#include "MessageIds.h"
#include "ParameterStore.h"
#include "TextLines.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace okulon::test {
namespace {

// A program in a temporary folder with its event log, profiles and the log
// window over them.
class EventLogWindowTest : public ::testing::Test {
protected:
    // Members are constructed in this order and destroyed in reverse. The folder comes first
    // because the paths below lie in it, and the window comes last because it is built from the
    // log, the profiles and the dialogs.
    QTemporaryDir dir;
    QString programPath = dir.path() + "/okulon";
    ParameterStore store;
    Localisation localisation{store, dir.path()};
    Profiles profiles{store, localisation, programPath};
    EventLog log{programPath};
    FakeDialogs dialogs;
    std::unique_ptr<EventLogWindow> form;

    // A pointer lets a test replace the window while the log and profiles stay. In such an
    // assignment the new window is constructed before the old one is destroyed, so for a moment
    // two windows stand over one log.
    void SetUp() override { form = std::make_unique<EventLogWindow>(log, profiles, dialogs); }

    // Lines with this code appear in the view exactly as passed, which lets tests compare the
    // whole text. Lines written with LogCode::Event are compared by their end only.
    void write(const QString& line) { log.writeLog(line, LogCode::WindowLine); }

    // Bytes are those of the lines alone, without line ends: "before", "ab" and "c" give 3 lines
    // and 6 + 2 + 1 = 9 bytes.
    static QString statsTitle(int lines, int bytes)
    {
        return QStringLiteral("Count of Lines = %1, count of Bytes = %2.").arg(lines).arg(bytes);
    }

    // A file that cannot be opened gives an empty array, the same as an empty file. The missing
    // folder case of the save test relies on this to expect no contents.
    static QByteArray readFile(const QString& name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Starts from an empty document, so the saved profile holds just this section. Call it before
    // constructing the window that is to read it. The ASSERT needs a void function and leaves only
    // this helper, not the calling test.
    void writeProfile(const QString& section, const QMap<QString, int>& values)
    {
        IniDocument ini;
        for (auto it = values.begin(); it != values.end(); ++it)
            ini.setValue(section, it.key(), QString::number(it.value()));
        ASSERT_TRUE(ini.save(profiles.defaultProfileFile()));
    }
};

TEST_F(EventLogWindowTest, DesignTextsAndLook)
{
    EXPECT_EQ(form->mLogM->title(), "Log");
    EXPECT_EQ(form->mClearLog->text(), "Clear Log");
    EXPECT_EQ(form->mSaveLog->text(), "Save Log As...");
    EXPECT_EQ(form->mClose->text(), "Close Log Form");
    EXPECT_EQ(form->mSettings->title(), "Settings");
    EXPECT_EQ(form->mShowStatInfo->text(), "Show Statistics in Caption");
    EXPECT_TRUE(form->mShowStatInfo->isCheckable());
    // Statistics are on from the start, so the other tests expect the counting title without
    // switching it on.
    EXPECT_TRUE(form->mShowStatInfo->isChecked());
    EXPECT_TRUE(form->mLog->isReadOnly());
    EXPECT_EQ(form->mLog->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(form->centralWidget(), form->mLog);
    // No profile yet: the window keeps its built-in place.
    EXPECT_EQ(form->geometry(), QRect(340, 0, 320, 120));
}

TEST_F(EventLogWindowTest, LinesWrittenBeforeAndWhileHiddenAreShown)
{
    // Written while the window from SetUp exists; the window built next can get this line only
    // from the log's stored lines.
    write("before");
    form = std::make_unique<EventLogWindow>(log, profiles, dialogs);
    ASSERT_FALSE(form->isVisible());
    write("ab");
    write("c");
    EXPECT_EQ(form->mLog->toPlainText(), "before\nab\nc");

    form->mLog->clear(); // what the window shows is only ever appended to
    form->show();
    // The view is empty here, yet the title still counts 3 lines and 9 bytes: showing the window
    // refreshes the title from the counters, not from the text on display.
    EXPECT_EQ(form->windowTitle(), statsTitle(3, 9));
}

TEST_F(EventLogWindowTest, ManyLinesAreAllKept)
{
    // Must not exceed EventLog::KeptWindowLines, otherwise the oldest lines are dropped and the
    // block count falls short.
    constexpr int Lines = 20000;
    for (int i = 0; i < Lines; ++i)
        write(QString::number(i));
    EXPECT_EQ(form->mLog->blockCount(), Lines);
    EXPECT_EQ(form->mLog->document()->lastBlock().text(), QString::number(Lines - 1));
}

// The resident memory of this process in kB, 0 when it cannot be read.
long ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:   5120 kB" loses its six-character label, then the padding, and the
    // part before the next blank, 5120, is the number.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A program that runs for days: the view and the log keep the newest lines
// only, so memory stays bounded and appending stays as fast as at the start.
TEST_F(EventLogWindowTest, AMillionLinesKeepTheNewestAndTheViewStaysBounded)
{
    // A multiple of Chunk, so the last measurement ends at the last line: 1000000 / 100000 gives
    // ten entries, and front and back below always have something to return.
    constexpr int Lines = 1000000;
    constexpr int Chunk = 100000;
    constexpr int Kept = static_cast<int>(EventLog::KeptWindowLines);
    // Measured, not asserted: the first and the last chunk of lines take
    // about as long, and the resident memory stops growing.
    QElapsedTimer total;
    QElapsedTimer chunk;
    total.start();
    chunk.start();
    std::vector<qint64> chunkMs;
    std::vector<long> chunkRssKb;
    for (int i = 0; i < Lines; ++i) {
        write(QString::number(i));
        if ((i + 1) % Chunk == 0) {
            // restart returns the elapsed time and starts again at once, so the chunks follow each
            // other without a gap. Reading the memory afterwards counts towards the next chunk.
            chunkMs.push_back(chunk.restart());
            chunkRssKb.push_back(ResidentKb());
        }
    }
    const qint64 elapsedMs = total.elapsed();
    RecordProperty("million_lines_ms", static_cast<int>(elapsedMs));
    std::cout << "[ measured ] " << Lines << " lines appended in " << elapsedMs << " ms; first " << Chunk
              << " in " << chunkMs.front() << " ms, last " << Chunk << " in " << chunkMs.back()
              << " ms; resident " << chunkRssKb.front() << " kB after the first " << Chunk << ", "
              << chunkRssKb.back() << " kB at the end\n";

    EXPECT_EQ(form->mLog->blockCount(), Kept);
    // Lines are numbered from 0, so the newest Kept of them run from Lines - Kept to Lines - 1. If
    // 1000 were kept, the first block would read 999000.
    EXPECT_EQ(form->mLog->document()->firstBlock().text(), QString::number(Lines - Kept));
    EXPECT_EQ(form->mLog->document()->lastBlock().text(), QString::number(Lines - 1));
    ASSERT_EQ(log.lines().size(), Kept);
    EXPECT_EQ(log.lines().back(), QString::number(Lines - 1));
    // The title still counts every line written since the last clear.
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Count of Lines = %1,").arg(Lines)))
        << form->windowTitle().toStdString();

    // A window opened now shows the same newest lines.
    form = std::make_unique<EventLogWindow>(log, profiles, dialogs);
    EXPECT_EQ(form->mLog->blockCount(), Kept);
    EXPECT_EQ(form->mLog->document()->lastBlock().text(), QString::number(Lines - 1));
}

// The log file stops working (here: a full disk): one error box, one line in
// the window, and the program goes on.
TEST_F(EventLogWindowTest, ALogFileThatCannotBeWrittenShowsOneBox)
{
    // /dev/full can be opened, but each write to it fails for lack of space. The link can be made
    // only while no file has the log's name, so constructing the log and the window must not have
    // created one.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), log.logFileName()));
    constexpr int Writes = 3;
    for (int i = 0; i < Writes; ++i)
        log.writeLog(QStringLiteral("event %1").arg(i), LogCode::Event);
    // Lets anything the failed writes left in the event queue run before the boxes are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.errors[0].contains(log.logFileName())) << dialogs.errors[0].toStdString();
    // Three events and one line about the failure make four blocks. The last block is still the
    // last event, so the failure is reported once, before it, and not after each write.
    EXPECT_EQ(form->mLog->blockCount(), Writes + 1);
    EXPECT_TRUE(form->mLog->document()->lastBlock().text().endsWith(QStringLiteral("event %1").arg(Writes - 1)));
}

TEST_F(EventLogWindowTest, ClearEmptiesTheViewAndTheTitleWaitsForTheNextWrite)
{
    write("ab");
    write("c");
    ASSERT_EQ(form->windowTitle(), statsTitle(2, 3));
    form->mClearLog->trigger();
    EXPECT_TRUE(form->mLog->toPlainText().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
    // Clearing leaves the old title in place, but the counters start again. The byte count is 3
    // both before and after "xyz", so it is the line count, going from 2 to 1, that shows the
    // reset.
    EXPECT_EQ(form->windowTitle(), statsTitle(2, 3));
    write("xyz");
    EXPECT_EQ(form->mLog->toPlainText(), "xyz");
    EXPECT_EQ(form->windowTitle(), statsTitle(1, 3));
}

TEST_F(EventLogWindowTest, StatisticsItemSwitchesTheTitleFormat)
{
    write("ab");
    form->mShowStatInfo->trigger();
    EXPECT_FALSE(form->mShowStatInfo->isChecked());
    EXPECT_EQ(form->windowTitle(), "Event Log");
    write("c");
    EXPECT_EQ(form->windowTitle(), "Event Log");
    form->mShowStatInfo->trigger();
    EXPECT_TRUE(form->mShowStatInfo->isChecked());
    // "c" was written while the statistics were off, and it is counted all the same: the switch
    // changes the title's format, not the counting.
    EXPECT_EQ(form->windowTitle(), statsTitle(2, 3));
}

TEST_F(EventLogWindowTest, SaveAsWritesTheLinesWhereTheUserChose)
{
    const QString previous = "previous contents";
    struct Case {
        const char* name;
        // nullopt stands for a cancelled dialog, which must leave the target as it was and report
        // no error.
        std::optional<QString> answer;
        QString checkedFile;
        QByteArray expected; // contents of checkedFile afterwards
        int errors;
    };
    const QString target = dir.path() + "/saved.txt";
    const QString missingFolder = dir.path() + "/no/such/folder/saved.txt";
    // The saved text ends each line with CR LF, the last one included, so "ab" and "c" become
    // "ab\r\nc\r\n".
    const Case cases[] = {
        {"confirmed", target, target, "ab\r\nc\r\n", 0},
        {"cancelled", std::nullopt, target, previous.toUtf8(), 0},
        {"missing folder", missingFolder, missingFolder, {}, 1},
    };
    write("ab");
    write("c");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the old contents back before each case. Without this the cancelled case would find
        // the lines saved by the confirmed one.
        ASSERT_TRUE(WriteFileAtomically(target, previous.toUtf8()));
        dialogs.errors.clear();
        // Replaces the queue with exactly one answer, so nothing left from an earlier case can be
        // taken.
        dialogs.files = {c.answer};
        form->mSaveLog->trigger();
        EXPECT_EQ(readFile(c.checkedFile), c.expected);
        ASSERT_EQ(dialogs.errors.size(), c.errors);
        if (c.errors) {
            // The message names the path with the platform's separators, so the expected path is
            // converted in the same way.
            EXPECT_TRUE(dialogs.errors.front().contains(QDir::toNativeSeparators(c.checkedFile)));
        }
    }
    ASSERT_FALSE(dialogs.fileRequests.empty());
    const FileDialogRequest& r = dialogs.fileRequests.front();
    EXPECT_EQ(r.title, "Save Log to File");
    EXPECT_EQ(r.filter, "TXT Files (*.txt)|*.txt|All Files (*.*)|*.*");
    EXPECT_EQ(r.defaultSuffix, "TXT");
    EXPECT_TRUE(r.confirmOverwrite);
}

TEST_F(EventLogWindowTest, ShowingAndClosingAreReported)
{
    struct Case {
        const char* name;
        std::function<void(EventLogWindow&)> close;
        bool mainWindowConnected;
    };
    const Case cases[] = {
        {"title bar", [](EventLogWindow& f) { f.close(); }, true},
        {"Close Log Form", [](EventLogWindow& f) { f.mClose->trigger(); }, true},
        {"title bar, nobody listening", [](EventLogWindow& f) { f.close(); }, false},
        {"Close Log Form, nobody listening", [](EventLogWindow& f) { f.mClose->trigger(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case drops the connection made in the case before, so the cases
        // with nobody listening really have no handler.
        form = std::make_unique<EventLogWindow>(log, profiles, dialogs);
        QSignalSpy shown(form.get(), &EventLogWindow::shown);
        QSignalSpy closeRequested(form.get(), &EventLogWindow::closeRequested);
        int toggled = 0;
        if (c.mainWindowConnected) {
            // The main window's log toggle hides the window itself.
            QObject::connect(form.get(), &EventLogWindow::closeRequested, form.get(), [&] {
                ++toggled;
                form->hide();
            });
        }
        form->show();
        EXPECT_EQ(shown.count(), 1);
        c.close(*form);
        EXPECT_EQ(closeRequested.count(), 1);
        // With a handler, the handler hides the window; without one, the window must end up hidden
        // by itself. Either way a single request is sent, even though the handler hides the window
        // while the signal is being delivered.
        EXPECT_EQ(toggled, c.mainWindowConnected ? 1 : 0);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(shown.count(), 1);
    }
}

TEST_F(EventLogWindowTest, ShowingUpdatesTheTitleAfterALanguageChange)
{
    write("ab");
    form->setWindowTitle("Log"); // what a caption walk leaves
    form->show();
    EXPECT_EQ(form->windowTitle(), statsTitle(1, 2));
}

TEST_F(EventLogWindowTest, GeometryComesFromAndGoesToTheDefaultProfile)
{
    const QString section = "TApplication.FormLog";
    writeProfile(section, {{"FormLog_Left", 100}, {"FormLog_Top", 50}, {"FormLog_Width", 400}, {"FormLog_Height", 300}});
    form = std::make_unique<EventLogWindow>(log, profiles, dialogs);
    EXPECT_EQ(form->geometry(), QRect(100, 50, 400, 300));

    form->setGeometry(120, 60, 350, 250);
    // Losing activation is what stores the geometry. The event is sent directly, so the test does
    // not depend on a window manager moving the focus.
    QEvent deactivate(QEvent::WindowDeactivate);
    QCoreApplication::sendEvent(form.get(), &deactivate);
    IniDocument ini;
    // Read back from disk into a new document, which shows that the values reached the file and
    // not just the profiles in memory.
    ASSERT_TRUE(ini.load(profiles.defaultProfileFile()));
    EXPECT_EQ(ini.value(section, "FormLog_Left"), "120");
    EXPECT_EQ(ini.value(section, "FormLog_Top"), "60");
    EXPECT_EQ(ini.value(section, "FormLog_Width"), "350");
    EXPECT_EQ(ini.value(section, "FormLog_Height"), "250");
}

TEST_F(EventLogWindowTest, StoredZeroSizeKeepsTheBuiltInSize)
{
    writeProfile("TApplication.FormLog", {{"FormLog_Left", 0}, {"FormLog_Top", 0}, {"FormLog_Width", 0}, {"FormLog_Height", 0}});
    form = std::make_unique<EventLogWindow>(log, profiles, dialogs);
    // A stored width and height of 0 count as no size, so the window stays usable instead of
    // shrinking to nothing.
    EXPECT_EQ(form->size(), QSize(320, 120));
}

TEST_F(EventLogWindowTest, LanguagesPutEachLineOnItsComponent)
{
    for (BuiltinLanguage language : {BuiltinLanguage::English, BuiltinLanguage::Russian}) {
        SCOPED_TRACE(static_cast<int>(language));
        form = std::make_unique<EventLogWindow>(log, profiles, dialogs);
        // Registers the window's captions, which ApplyLanguageText then fills from the section
        // numbered FirstCaptionSection + FormLog.
        localisation.setLocalisedWindow(Localisation::FormLog, form->captions());
        const QStringList text = BuiltinLanguageText(language);
        const QStringList section = ExtractSection(text, Localisation::FirstCaptionSection + Localisation::FormLog);
        ASSERT_EQ(section.size(), EventLogWindow::CaptionLines);
        EXPECT_EQ(CaptionCount(*form->captions()), EventLogWindow::CaptionLines);

        localisation.ApplyLanguageText(text);
        // The second line of the section belongs to no component.
        const QStringList shown{form->windowTitle(), form->mLogM->title(), form->mClearLog->text(),
                                form->mSaveLog->text(), form->mClose->text(), form->mSettings->title(),
                                form->mShowStatInfo->text()};
        QStringList expected = section.mid(0, shown.size() + 1);
        expected.removeAt(1);
        EXPECT_EQ(shown, expected);

        // The next update of the title replaces the language's caption.
        write("ab");
        // The log outlives the window, so it holds one line in the first pass and two in the
        // second. With "ab" each time, the expected bytes are 2 and then 4.
        const int lines = static_cast<int>(log.lines().size());
        EXPECT_EQ(form->windowTitle(), statsTitle(lines, 2 * lines));
        // Withdraws the captions before the next pass replaces the window, so that the
        // localisation is not left with those of a destroyed one.
        localisation.setLocalisedWindow(Localisation::FormLog, nullptr);
    }
}

} // namespace
} // namespace okulon::test
