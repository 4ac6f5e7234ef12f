// The replay tool run in-process on synthetic eye frames written for each
// test, with its output taken apart.
#pragma once

#include "ImageFiles.h"
#include "ReplaySession.h"
#include "SyntheticEye.h"

#include "Profiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace okulon::replay {

// One key message as keys() reads it from the output. The defaulted comparison lets a test hold a
// whole vector of these against the expected one, order included.
struct FrameKeys {
    int frame;
    int message;
    int key;
    bool operator==(const FrameKeys&) const = default;
};

// GoogleTest prints a failed comparison through this, as in {frame 2: 256 32}, instead of dumping
// raw bytes.
inline std::ostream& operator<<(std::ostream& os, const FrameKeys& k)
{
    return os << "{frame " << k.frame << ": " << k.message << " " << k.key << "}";
}

// Synthetic camera frames of one eye on a 400 x 300 screen; the eye sits in
// the middle of the default target area (140 x 160 at 170, 75).
class ReplayEndToEnd : public ::testing::Test {
protected:
    // The index in closed is the frame number. The ASSERT macros return only from the function
    // they stand in, so after a failed write the calling test still goes on.
    void writeFrames(const std::vector<bool>& closed)
    {
        QDir().mkpath(dir.filePath("frames"));
        for (std::size_t i = 0; i < closed.size(); ++i) {
            EyeScene scene;
            scene.open = !closed[i];
            // jitterX runs through -2, 0, 2, -1, 1 and starts over. It comes from i alone, so
            // neighbouring frames differ while every run gets the same values.
            scene.jitterX = static_cast<int>(i * 7 % 5) - 2;
            scene.jitterY = static_cast<int>(i * 3 % 3) - 1;
            scene.seed = static_cast<std::uint32_t>(i + 11);
            // Four digits with leading zeros keep the byte order of the names equal to the frame
            // order: f0009 comes before f0010, where f9 would come after f10.
            const QString name = dir.filePath(QStringLiteral("frames/f%1.bmp").arg(i, 4, 10, QLatin1Char('0')));
            ASSERT_FALSE(WriteBmpFile(name.toStdString(), RenderEyeScene(scene), 24));
        }
    }

    // Frame i exactly as given.
    void writeFrame(int i, const Bitmap& picture)
    {
        QDir().mkpath(dir.filePath("frames"));
        const QString name = dir.filePath(QStringLiteral("frames/f%1.bmp").arg(i, 4, 10, QLatin1Char('0')));
        ASSERT_FALSE(WriteBmpFile(name.toStdString(), picture, 24));
    }

    // The default profile with a few values changed, and extra lines (other
    // sections) at its end.
    void writeProfile(const std::map<int, QString>& values, const QString& extra = QString())
    {
        QStringList lines = Profiles::defaultProfileText();
        for (QString& line : lines) {
            // The "=" belongs to the prefix, or parameter 5 would also match ParameterItem50. A
            // number that has no line in the default profile changes nothing.
            for (const auto& [n, v] : values)
                if (line.startsWith(QStringLiteral("ParameterItem%1=").arg(n)))
                    line = QStringLiteral("ParameterItem%1=%2").arg(n).arg(v);
        }
        QFile f(dir.filePath("okulon.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The line break before extra lets a section header in it start on its own line.
        f.write(lines.join("\r\n").toUtf8() + "\r\n" + extra.toUtf8());
    }

    void writeText(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    // Gives back the session's exit code. The profile, the events and the frames are looked for
    // under fixed names in dir, so a test writes them first.
    int run(int repeat = 1, bool keysOnly = false)
    {
        Options o;
        o.repeat = repeat;
        o.keysOnly = keysOnly;
        o.profile = dir.filePath("okulon.ini");
        o.events = dir.filePath("events.txt");
        o.dumpParams = dir.filePath("params.txt");
        o.frameArgs = {dir.filePath("frames")};
        // A test may run several cases; without clearing, keys() and lines() would also return
        // those of the earlier runs.
        out.str({});
        err.str({});
        // Copied before the session starts, so that the kept folder has what this run reads, not
        // what it writes.
        keepScenario(o);
        ReplaySession session(o, out, err);
        return session.Run();
    }

    // With OKULON_KEEP_REPLAY_SCENARIOS set, each run's folder is copied
    // there with the tool's arguments beside it, so that two builds of the
    // tool can be compared on every scenario of these tests.
    void keepScenario(const Options& o)
    {
        const QString keep = qEnvironmentVariable("OKULON_KEEP_REPLAY_SCENARIOS");
        if (keep.isEmpty())
            return;
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        // The counter keeps the runs of one test apart, ending in .1, .2 and so on. QFile::copy
        // does not overwrite, so a second pass needs an empty keep folder.
        const QString target =
            QDir(keep).filePath(QStringLiteral("%1.%2.%3").arg(test->test_suite_name(), test->name()).arg(++runs));
        copyFolder(dir.path(), target);
        QStringList args;
        if (o.repeat != 1)
            args << QStringLiteral("--repeat") << QString::number(o.repeat);
        if (o.keysOnly)
            args << QStringLiteral("--keys-only");
        QFile f(QDir(target).filePath(QStringLiteral("args")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(args.join(u' ').toUtf8() + "\n");
    }

    static void copyFolder(const QString& from, const QString& to)
    {
        QDir().mkpath(to);
        const QDir source(from);
        // Without NoDotAndDotDot the recursion would enter "." and never end.
        for (const QFileInfo& entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString copy = QDir(to).filePath(entry.fileName());
            if (entry.isDir())
                copyFolder(entry.filePath(), copy);
            else
                ASSERT_TRUE(QFile::copy(entry.filePath(), copy)) << copy.toStdString();
        }
    }

    std::vector<FrameKeys> keys() const
    {
        std::vector<FrameKeys> all;
        static const QRegularExpression frameRe(QStringLiteral("\"frame\": (\\d+)"));
        // The match ends at the first "]]", so [[256, 32], [257, 32]] is captured without its
        // outer brackets and the last inner one; pairRe therefore asks for no closing bracket. An
        // empty list captures nothing and gives no pairs.
        static const QRegularExpression keysRe(QStringLiteral("\"keys\": \\[(.*?)\\]\\]|\"keys\": \\[\\]"));
        static const QRegularExpression pairRe(QStringLiteral("\\[(\\d+), (\\d+)"));
        std::istringstream in(out.str());
        std::string line;
        while (std::getline(in, line)) {
            const QString l = QString::fromStdString(line);
            const int frame = frameRe.match(l).captured(1).toInt();
            const auto km = keysRe.match(l);
            auto it = pairRe.globalMatch(km.captured(1));
            while (it.hasNext()) {
                const auto m = it.next();
                all.push_back({frame, m.captured(1).toInt(), m.captured(2).toInt()});
            }
        }
        return all;
    }

    // Tests use the index as the frame number, which holds only while each frame prints exactly
    // one line.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> all;
        std::istringstream in(out.str());
        std::string line;
        while (std::getline(in, line))
            all.push_back(line);
        return all;
    }

    // Deleted with the fixture, which GoogleTest builds anew for each test. Within one test, files
    // of an earlier case stay until the same name is written again.
    QTemporaryDir dir;
    std::ostringstream out;
    std::ostringstream err;
    int runs = 0;
};

// Both ends of a range count as closed: 6 frames with {2, 3} close frames 2 and 3. Ends are not
// checked, so each must lie from 0 to frames - 1.
inline std::vector<bool> eyeClosed(int frames, const std::vector<std::pair<int, int>>& closedRanges)
{
    std::vector<bool> closed(static_cast<std::size_t>(frames), false);
    for (const auto& [from, to] : closedRanges)
        for (int i = from; i <= to; ++i)
            closed[static_cast<std::size_t>(i)] = true;
    return closed;
}

} // namespace okulon::replay
