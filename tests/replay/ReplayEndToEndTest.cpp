#include "ReplayFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sstream>

namespace okulon::replay {
namespace {

TEST_F(ReplayEndToEnd, ManualCalibrationThenBlinks)
{
    // Frames 1-2 take the open sample; the eye is closed from frame 3, the
    // closed sample is taken at frames 4-5; then it opens and blinks twice.
    writeFrames(eyeClosed(40, {{3, 8}, {16, 21}, {28, 33}}));
    writeProfile({{27, "170"}, {50, "3"}, {111, "0 0"}});
    writeText("events.txt",
        "# open sample into cell 1 (row 0), closed sample into cell 5 (row 1)\n"
        "1 click right 70 80\n"
        "2 arm 1\n"
        "4 click right 70 80\n"
        "5 arm 5\n");
    ASSERT_EQ(run(), 0) << err.str();
    ASSERT_EQ(lines().size(), 40u);
    EXPECT_NE(lines()[0].find("\"mode\": \"recognition\""), std::string::npos) << lines()[0];
    EXPECT_NE(lines()[1].find("\"mode\": \"sampling\""), std::string::npos) << lines()[1];

    // Row 1 (closed) holds "32 1", key down; row 0 (open) "32 2", key up.
    // Each fires on the third frame of its state. The first closed frame (3)
    // still matched row 0, which had not fired yet, and frame 4 only takes
    // the sample, so the count goes on and row 1 fires at frame 5, the third
    // closed frame.
    const std::vector<FrameKeys> expected = {
        {5, 256, 32}, {11, 257, 32}, {18, 256, 32}, {24, 257, 32}, {30, 256, 32}, {36, 257, 32}};
    EXPECT_EQ(keys(), expected) << out.str();
}

// The channel chart's nine means appear right after "stats" in exactly the
// frames whose matching pass found a best cell; the other fields are untouched.
TEST_F(ReplayEndToEnd, ChannelMeansInFramesWithABestCell)
{
    writeFrames(eyeClosed(12, {{3, 8}}));
    writeProfile({{27, "170"}, {50, "3"}, {111, "0 0"}});
    writeText("events.txt", "1 click right 70 80\n2 arm 1\n4 click right 70 80\n5 arm 5\n");
    ASSERT_EQ(run(), 0) << err.str();
    static const QRegularExpression bestRe(QStringLiteral("\"best_cell\": (\\d+)"));
    static const QRegularExpression meansRe(
        QStringLiteral("\"stats\": \"[^\"]*\", \"channel_means\": \\[(\\d+(, \\d+){8})\\]\\}$"));
    int withMeans = 0;
    for (const std::string& line : lines()) {
        const QString l = QString::fromStdString(line);
        const bool scored = !l.contains(QStringLiteral("\"cells\": []"));
        const bool best = bestRe.match(l).captured(1).toInt() >= 1;
        const auto m = meansRe.match(l);
        EXPECT_EQ(l.contains(QStringLiteral("channel_means")), scored && best) << line;
        if (!m.hasMatch())
            continue;
        ++withMeans;
        for (const QString& v : m.captured(1).split(QStringLiteral(", "))) {
            EXPECT_GE(v.toInt(), 0) << line;
            EXPECT_LE(v.toInt(), 255) << line;
        }
    }
    EXPECT_GT(withMeans, 0) << out.str();
}

TEST_F(ReplayEndToEnd, AutomaticCalibrationWithTwoSteps)
{
    // Step 0 (eye finding, no threshold) lasts 7 s = 140 frames of 50 ms;
    // step 1 takes the open sample at 9 s (frame 180) into row 0, step 2 the
    // closed one at 12 s (frame 240) into row 1; the run ends at 13 s and
    // recognition starts on the next image.
    writeFrames(eyeClosed(300, {{220, 259}, {270, 279}, {288, 296}}));
    writeProfile({{27, "170"}, {50, "3"}, {111, "0 0"}, {48, "0"}});
    writeText("Eye_2S1P2M.dat", "5 1 0 1 1 1\r\n5 4 1 1 1 1\r\n");
    writeText("events.txt", "0 idle\n0 calibrate\n");
    ASSERT_EQ(run(), 0) << err.str();
    const auto all = lines();
    ASSERT_EQ(all.size(), 300u);
    EXPECT_NE(all[0].find("\"mode\": \"calibration\""), std::string::npos) << all[0];
    EXPECT_NE(all[0].find("\"step\": 0"), std::string::npos) << all[0];
    EXPECT_NE(all[260].find("\"mode\": \"calibration\""), std::string::npos) << all[260];
    EXPECT_NE(all[261].find("\"mode\": \"recognition\""), std::string::npos) << all[261];
    const std::vector<FrameKeys> expected = {{263, 257, 32}, {272, 256, 32}, {282, 257, 32}, {290, 256, 32}, {299, 257, 32}};
    EXPECT_EQ(keys(), expected) << err.str();
}

// A repeated run plays the frames and the events again, with frame numbers
// counting on; each pass starts the loop as the first one did. With keys only,
// just the frames that sent keys are written.
TEST_F(ReplayEndToEnd, RepeatedPassesSendTheSameKeys)
{
    constexpr int pass = 30;
    writeFrames(eyeClosed(pass, {{3, 8}, {15, 20}}));
    writeProfile({{27, "170"}, {50, "3"}, {111, "0 0"}});
    // Each pass takes its samples again, and stops before the next one.
    writeText("events.txt", "1 click right 70 80\n2 arm 1\n4 click right 70 80\n5 arm 5\n27 startstop\n");
    ASSERT_EQ(run(), 0) << err.str();
    const std::vector<FrameKeys> once = keys();
    ASSERT_FALSE(once.empty()) << out.str();

    ASSERT_EQ(run(3, true), 0) << err.str();
    // Frame numbers within their pass. The first pass is the run above; the
    // later ones start with the samples of the pass before and so are alike.
    std::vector<std::vector<FrameKeys>> passes(3);
    for (const FrameKeys& k : keys())
        passes.at(static_cast<std::size_t>(k.frame / pass)).push_back({k.frame % pass, k.message, k.key});
    EXPECT_EQ(passes[0], once);
    EXPECT_FALSE(passes[1].empty());
    EXPECT_EQ(passes[2], passes[1]);
    for (const std::string& line : lines())
        EXPECT_EQ(line.find("\"keys\": []"), std::string::npos) << line;
}

TEST_F(ReplayEndToEnd, BadEventsLineEndsWithExitTwo)
{
    writeFrames(eyeClosed(2, {}));
    writeProfile({});
    writeText("events.txt", "0 click left 1 2\n1 dance\n");
    EXPECT_EQ(run(), 2);
    EXPECT_EQ(err.str(), "okulon-replay: " + dir.filePath("events.txt").toStdString() + ":2: unknown verb \"dance\"\n");
    EXPECT_TRUE(out.str().empty());
}

// Without events the loop starts at frame 0; an idle as the first event of
// frame 0 keeps it from starting, an idle anywhere else in frame 0 does
// nothing, and an idle at another frame is a bad events line.
TEST_F(ReplayEndToEnd, IdleOnlyCountsAsTheFirstEventOfFrameZero)
{
    struct Case {
        const char* name;
        QByteArray events;
        int exitCode;
        bool frameZeroIdle;
        std::string error;
    } cases[] = {
        {"no events", "", 0, false, ""},
        {"idle first", "0 idle\n0 set 12 a.dat\n", 0, true, ""},
        {"idle second", "0 set 12 a.dat\n0 idle\n", 0, false, ""},
        {"idle at frame 1", "0 idle\n1 idle\n", 2, false, ":2: idle is only for frame 0\n"},
    };
    writeFrames(eyeClosed(2, {}));
    writeProfile({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeText("events.txt", c.events);
        ASSERT_EQ(run(), c.exitCode) << err.str();
        if (c.exitCode != 0) {
            EXPECT_EQ(err.str(), "okulon-replay: " + dir.filePath("events.txt").toStdString() + c.error);
            continue;
        }
        ASSERT_EQ(lines().size(), 2u);
        EXPECT_EQ(lines()[0].find("\"mode\": \"idle\"") != std::string::npos, c.frameZeroIdle) << lines()[0];
    }
}

TEST_F(ReplayEndToEnd, DumpsParameters)
{
    writeFrames(eyeClosed(1, {}));
    writeProfile({{101, "My keyboard"}});
    writeText("events.txt", "0 idle\n0 set 12 other.dat\n");
    ASSERT_EQ(run(), 0) << err.str();
    QFile f(dir.filePath("params.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList dumped = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(dumped.size(), 125);
    EXPECT_EQ(dumped[0], "1=VALUES");
    EXPECT_EQ(dumped[11], "12=other.dat");
    EXPECT_EQ(dumped[100], "101=My keyboard");
    EXPECT_NE(lines()[0].find("\"mode\": \"idle\""), std::string::npos);
}

} // namespace
} // namespace okulon::replay
