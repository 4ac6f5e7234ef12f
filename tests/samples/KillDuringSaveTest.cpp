// A program killed in the middle of saving its profile or its matrix of
// samples must leave either the old file or the new one, whole: never a torn
// file. A child process saves two versions of each in turn as fast as it can
// and is killed with SIGKILL at random moments, many times.
#include "ImageFiles.h"
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace okulon {
namespace {

constexpr int Kills = 200;
// A child is killed after up to this many times the length of one pair of
// saves: some kills land in its first save, most in later ones.
constexpr int PairsBeforeKill = 3;

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void FillProfile(IniDocument& ini, int version)
{
    // Big enough that a save takes more than one write.
    for (int n = 1; n <= 2000; ++n)
        ini.setValue(QStringLiteral("TApplication.FormSettings_1"), QStringLiteral("ParameterItem%1").arg(n),
                     QStringLiteral("value %1 of version %2").arg(n).arg(version));
}

Bitmap Matrix(int version)
{
    Bitmap b(480, 240, version == 0 ? 0x102030u : 0x605040u);
    b.SetPixel(version, version, 0xFFFFFFu);
    return b;
}

TEST(KillDuringSave, TheOldOrTheNewFileSurvivesWhole)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString profile = dir.filePath(QStringLiteral("okulon.ini"));
    const QString matrix = dir.filePath(QStringLiteral("samples.bmp"));
    IniDocument profiles[2];
    FillProfile(profiles[0], 0);
    FillProfile(profiles[1], 1);
    const Bitmap matrices[2] = {Matrix(0), Matrix(1)};

    // What each version looks like on disk.
    QByteArray profileBytes[2];
    QByteArray matrixBytes[2];
    for (int v = 0; v < 2; ++v) {
        ASSERT_TRUE(profiles[v].save(profile));
        profileBytes[v] = Read(profile);
        ASSERT_FALSE(WriteBmpFile(matrix.toStdString(), matrices[v], 24).has_value());
        matrixBytes[v] = Read(matrix);
    }
    ASSERT_NE(profileBytes[0], profileBytes[1]);
    ASSERT_NE(matrixBytes[0], matrixBytes[1]);

    // The child does nothing but save, so a kill lands inside a save; the
    // moments are spread over a few saves, however fast this machine is.
    const auto start = std::chrono::steady_clock::now();
    constexpr int TimedPairs = 10;
    for (int i = 0; i < TimedPairs; ++i) {
        profiles[i % 2].save(profile);
        WriteBmpFile(matrix.toStdString(), matrices[i % 2], 24);
    }
    const auto pairMicroseconds =
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count() /
        TimedPairs;
    std::cout << "one profile and one matrix save take " << pairMicroseconds << " us\n";

    std::mt19937 random(20261212);
    std::uniform_int_distribution<long long> runFor(0, PairsBeforeKill * pairMicroseconds);
    int torn = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int v = 0;; v ^= 1) {
                profiles[v].save(profile);
                WriteBmpFile(matrix.toStdString(), matrices[v], 24);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(runFor(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const QByteArray p = Read(profile);
        const QByteArray m = Read(matrix);
        if (p != profileBytes[0] && p != profileBytes[1]) {
            ++torn;
            ADD_FAILURE() << "kill " << kill << ": the profile is torn (" << p.size() << " bytes)";
        }
        if (m != matrixBytes[0] && m != matrixBytes[1]) {
            ++torn;
            ADD_FAILURE() << "kill " << kill << ": the matrix file is torn (" << m.size() << " bytes)";
        }
    }
    EXPECT_EQ(torn, 0);
}

} // namespace
} // namespace okulon
