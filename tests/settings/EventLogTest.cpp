/*
 * Checks how one numeric code sends a text to the window's lines, to the log file or to both, with
 * or without a time stamp. The fixture injects a clock that stands still, so stamps can be
 * compared exactly, and the log file's name comes from the program path given to the constructor.
 * Several tests make the file unwritable and count the fileWriteFailed signal: it comes once for a
 * run of failures, while the lines go on in the window. The last tests check the file name and the
 * stamp by themselves.
 */
#include "SettingsFixture.h"

#include <QDir>
#include <QFileInfo>

namespace okulon::test {
namespace {

class EventLogTest : public ::testing::Test {
protected:
    static void writeFile(const QString& file, const QByteArray& bytes) { SettingsFixture::writeFile(file, bytes); }
    static QByteArray readFile(const QString& file) { return SettingsFixture::readFile(file); }

    QTemporaryDir dir;
    // Declared before log, whose clock reads it through this. The 8 milliseconds show up as .008
    // in each stamp.
    QDateTime now{QDate(2026, 3, 4), QTime(5, 6, 7, 8)};
    EventLog log{dir.path() + "/okulon.exe", [this] { return now; }};

    QByteArray fileBytes() const
    {
        // A marker instead of empty bytes, so that a file never created differs from an empty one.
        QFile f(log.logFileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
};

TEST_F(EventLogTest, CodesChooseWindowLineAndFileLine)
{
    struct Case {
        int code;
        QStringList window;
        QByteArray file;
    };
    const QString stamp = "20260304-050607.008: ";
    // The tens digit rules the window: 2 is stamped, 1 is plain, others show nothing. The units
    // digit rules the file: 3 is stamp, text and line end, 2 is text and line end, 1 is the bare
    // text, others write nothing. Code 13 thus shows "ab" plain but files it stamped.
    const Case cases[] = {
        {23, {stamp + "ab"}, "20260304-050607.008: ab\r\n"},
        {13, {"ab"}, "20260304-050607.008: ab\r\n"},
        {22, {stamp + "ab"}, "ab\r\n"},
        {11, {"ab"}, "ab"},
        {3, {}, "20260304-050607.008: ab\r\n"},
        {20, {stamp + "ab"}, "<missing>"},
        {0, {}, "<missing>"},
        {34, {}, "<missing>"}, // tens digit 3 and units digit 4 mean nothing
        {123, {}, "20260304-050607.008: ab\r\n"}, // tens digit of 123 is 12
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The file is appended to and the window list grows, so both must be emptied or a case
        // would see the lines of the one before.
        QFile::remove(log.logFileName());
        log.clear();
        log.writeLog("ab", c.code);
        EXPECT_EQ(log.lines(), c.window);
        EXPECT_EQ(fileBytes(), c.file);
    }
}

TEST_F(EventLogTest, EmptyTextWithCodeThreeWritesOnlyTheStamp)
{
    log.writeLog("", 3);
    EXPECT_EQ(fileBytes(), "20260304-050607.008: \r\n");
}

TEST_F(EventLogTest, FileIsOnlyAppendedTo)
{
    log.writeLog("one", 12);
    // Both spellings of the call append to the same file, in UTF-8 and without a byte order mark.
    log.WriteLog("два", 12);
    EXPECT_EQ(fileBytes(), QString::fromUtf8("one\r\nдва\r\n").toUtf8());
}

TEST_F(EventLogTest, TitleCountsLinesAndBytes)
{
    EXPECT_EQ(log.title(), "Event Log");
    // Code 10 leaves the file alone. Line ends are not counted: "ab" and "c" make 3 bytes.
    log.writeLog("ab", 10);
    log.writeLog("c", 10);
    EXPECT_EQ(log.title(), "Count of Lines = 2, count of Bytes = 3.");
    // Switching the statistics off only hides them. "d" is still counted, so switching back on
    // shows 3 lines and 4 bytes.
    log.toggleStatistics();
    EXPECT_EQ(log.title(), "Event Log");
    log.writeLog("d", 10);
    EXPECT_EQ(log.title(), "Event Log");
    log.toggleStatistics();
    EXPECT_EQ(log.title(), "Count of Lines = 3, count of Bytes = 4.");
    log.clear(); // the title waits for the next write
    EXPECT_EQ(log.title(), "Count of Lines = 3, count of Bytes = 4.");
    log.writeLog("e", 10);
    EXPECT_EQ(log.title(), "Count of Lines = 1, count of Bytes = 1.");
}

TEST_F(EventLogTest, SavedLinesReplaceTheFile)
{
    log.writeLog("x", 10);
    log.writeLog("y", 10);
    const QString file = dir.path() + "/saved.txt";
    // Longer than the six bytes saved afterwards, so a file that was not cut to its new length
    // would show a leftover tail.
    SettingsFixture::writeFile(file, "old content that is longer");
    ASSERT_TRUE(log.saveLines(file));
    EXPECT_EQ(SettingsFixture::readFile(file), "x\r\ny\r\n");
}

TEST_F(EventLogTest, UnwritableLogFileIsToldOnceInTheWindow)
{
    // The folder does not exist, so the log file cannot be created.
    EventLog bad(dir.path() + "/no/such/folder/okulon", [this] { return now; });
    int told = 0;
    QObject::connect(&bad, &EventLog::fileWriteFailed, [&] { ++told; });
    bad.writeLog("still shown", 23);
    bad.writeLog("shown too", 23);
    EXPECT_EQ(told, 1);
    // The first text, the notice about the file, then the second text. The notice takes a line
    // once only.
    ASSERT_EQ(bad.lines().size(), 3);
    EXPECT_TRUE(bad.lines()[1].contains("cannot be written")) << bad.lines()[1].toStdString();
    EXPECT_TRUE(bad.lines()[2].endsWith("shown too"));
}

// A full disk: the lines go on in the window, the user hears of it once, and
// once more only when the file failed again after a write that worked.
TEST_F(EventLogTest, FullDiskIsToldOnceUntilAWriteWorks)
{
    const QString file = log.logFileName();
    // /dev/full can be opened for writing, but data written to it fails as on a disk without
    // space. That tests the failing write and not a failing open.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), file));
    QStringList told;
    QObject::connect(&log, &EventLog::fileWriteFailed, [&](const QString& text) { told.append(text); });
    constexpr int Writes = 5;
    for (int i = 0; i < Writes; ++i)
        log.writeLog("lost", 23);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(file)) << told[0].toStdString();
    EXPECT_TRUE(log.fileFailing());
    EXPECT_EQ(log.lines().size(), Writes + 1); // the lines and the one notice

    // This removes the link and not the device, so the next write creates an ordinary file.
    ASSERT_TRUE(QFile::remove(file));
    log.writeLog("back", 12);
    // A write that works clears the failing state without a signal. That is also what lets the
    // next failure be told again, so told reaches 2 below although two more writes fail.
    EXPECT_FALSE(log.fileFailing());
    EXPECT_EQ(fileBytes(), "back\r\n");
    EXPECT_EQ(told.size(), 1);

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), file));
    log.writeLog("lost again", 12);
    log.writeLog("lost again", 12);
    EXPECT_EQ(told.size(), 2);
}

TEST_F(EventLogTest, ReadOnlyFolderIsToldOnce)
{
    const QString folder = dir.path() + "/program";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + "/okulon.exe";
    writeFile(LogFileNameFor(program), "kept\r\n");
    // The body answers by its return value: one signal, and four lines made of the three texts and
    // one notice.
    const ReadOnlyRun run = RunInReadOnlyFolder(folder, [&] {
        EventLog locked(program, [this] { return now; });
        int told = 0;
        QObject::connect(&locked, &EventLog::fileWriteFailed, [&] { ++told; });
        for (int i = 0; i < 3; ++i)
            locked.writeLog("not kept", 23);
        return told == 1 && locked.lines().size() == 4;
    });
    if (run == ReadOnlyRun::NoOrdinaryUser)
        GTEST_SKIP() << "neither a read-only folder nor the user nobody is available here";
    EXPECT_EQ(run, ReadOnlyRun::Passed);
    // The line from before the run is still there, and nothing was added to it.
    EXPECT_EQ(readFile(LogFileNameFor(program)), "kept\r\n");
}

TEST_F(EventLogTest, WithoutAFileTheLinesGoToTheWindowOnly)
{
    // An empty program path means there is no log file. The units digits 3 and 2 below are then
    // ignored, and this does not count as a failure.
    EventLog windowOnly(QString(), [this] { return now; });
    int told = 0;
    QObject::connect(&windowOnly, &EventLog::fileWriteFailed, [&] { ++told; });
    windowOnly.writeLog("shown", 23);
    windowOnly.writeLog("shown too", 12);
    EXPECT_EQ(windowOnly.lines().size(), 2);
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(windowOnly.logFileName().isEmpty());
    // Adding the extension to an empty name would have left a file called ".log" in the working
    // directory.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral(".log")));
}

TEST(LogFileName, ReplacesTheExtensionOrAddsOne)
{
    // The ending .exe gives way to .log, while .x is kept and .log is added after it.
    const std::pair<const char*, const char*> cases[] = {
        {"C:/x/prog.exe", "C:/x/prog.log"},
        {"/opt/okulon/okulon", "/opt/okulon/okulon.log"},
        {"/opt/ok.ulon/okulon", "/opt/ok.ulon/okulon.log"}, // a dot in a folder's name is no extension
        {"/opt/okulon/okulon.x", "/opt/okulon/okulon.x.log"},
        {"ab", "ab.log"},
    };
    for (const auto& [program, log] : cases)
        EXPECT_EQ(LogFileNameFor(program), log) << program;
}

TEST(TimeStamp, HasMillisecondsAsThreeDigits)
{
    // 7 milliseconds must be padded to 007, or stamps would differ in length and no longer sort by
    // time as text.
    EXPECT_EQ(TimeStampPrefix(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 58, 7))), "20261231-235958.007: ");
}

} // namespace
} // namespace okulon::test
