/*
 * Plays missing, malformed and good sound files through one player per test and reads its
 * complaints from a log kept in memory. Playing may report later through the event loop, so each
 * test runs events for a while before it looks at the log.
 */
#include "SoundEffectPlayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace okulon {
namespace {

struct LinesLog : IEventLog {
    void WriteLog(const std::string& text, int) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

void RunEventsFor(int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int LinesContaining(const LinesLog& log, const std::string& part)
{
    int n = 0;
    // Adds 0 or 1 for each line, so a line that holds the text twice counts once.
    for (const std::string& line : log.lines)
        n += line.find(part) != std::string::npos;
    return n;
}

class SoundEffectPlayerTest : public ::testing::Test {
protected:
    QString writeFile(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    QTemporaryDir dir;
    LinesLog log;
    // Declared after the log it points to, so it is destroyed first and its pointer stays valid to
    // the end.
    SoundEffectPlayer player{&log};
};

// A calibration plays its sound many times: a problem is told once, and
// nothing waits or fails.
TEST_F(SoundEffectPlayerTest, AMissingFileIsLoggedOnceAndPlaysNothing)
{
    const std::string missing = dir.filePath(QStringLiteral("Okulon.wav")).toStdString();
    for (int i = 0; i < 5; ++i)
        player.Play(missing);
    RunEventsFor(100);
    EXPECT_EQ(LinesContaining(log, missing), 1);
    EXPECT_LE(log.lines.size(), 1u);
}

TEST_F(SoundEffectPlayerTest, AFileThatIsNoWaveSoundIsLoggedOnce)
{
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The sizes are given because the bytes contain NULs, which would otherwise end the array
    // early. The last case claims a chunk of 2147483647 bytes in a file of 20.
    const Case cases[] = {
        {"empty", QByteArray()},
        {"text", QByteArray("not a sound at all\n")},
        {"RIFF without a format chunk", QByteArray("RIFF\x10\0\0\0WAVEjunk\x04\0\0\0abcd", 24)},
        {"compressed", QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0\x55\0\x01\0\x44\xac\0\0\x88\x58\x01\0\x02\0\x10\0", 36)},
        {"chunk size past the end", QByteArray("RIFF\x10\0\0\0WAVEjunk\xff\xff\xff\x7f", 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The player is kept from case to case while the log is emptied, so a problem told for one
        // path must not silence the next path.
        log.lines.clear();
        const std::string path = writeFile(c.what, c.bytes).toStdString();
        for (int i = 0; i < 3; ++i)
            player.Play(path);
        RunEventsFor(50);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("\"" + path + "\" cannot be played"), std::string::npos) << log.lines[0];
    }
}

TEST_F(SoundEffectPlayerTest, OurOwnSoundPlaysRepeatedlyWithoutComplaint)
{
    const QString shipped = QStringLiteral(OKULON_SOUND_FILE);
    ASSERT_TRUE(QFile::exists(shipped));
    for (int i = 0; i < 5; ++i) {
        player.Play(shipped.toStdString());
        RunEventsFor(30); // a new play cuts the one still sounding
    }
    // Gives the last play time to report a problem before the log is read.
    RunEventsFor(300);
    EXPECT_EQ(LinesContaining(log, "cannot be played"), 0);
    EXPECT_EQ(LinesContaining(log, "is missing"), 0);
}

} // namespace
} // namespace okulon

int main(int argc, char** argv)
{
    // The application must exist before the tests run, since the player and the event loop work
    // within it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
