// A copy that starts while another one runs asks that one to come to the front.
#include "RunningCopy.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace okulon {
namespace {

class RunningCopyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        channel = dir.filePath(QStringLiteral("Okulon.show"));
    }

    int argc = 1;
    char name[8] = "okulon";
    char* argv[1] = {name};
    QCoreApplication app{argc, argv};
    QTemporaryDir dir;
    QString channel;
};

TEST_F(RunningCopyTest, EachLaterCopyBringsTheRunningOneToTheFront)
{
    RunningCopyListener running(channel);
    ASSERT_TRUE(running.listening());
    QSignalSpy shown(&running, &RunningCopyListener::showRequested);
    for (int copy = 1; copy <= 3; ++copy) {
        // The later copy waits for its request to be written, then ends.
        bool asked = false;
        QTimer::singleShot(0, [&] { asked = AskRunningCopyToShow(channel); });
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == copy; }, 5000)) << copy;
        EXPECT_TRUE(asked);
    }
}

TEST_F(RunningCopyTest, NoRunningCopyAnswersAtOnceAndAStaleChannelIsTakenOver)
{
    EXPECT_FALSE(AskRunningCopyToShow(channel, 200));
    // What a copy that crashed leaves behind.
    {
        QFile stale(channel);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    RunningCopyListener running(channel);
    EXPECT_TRUE(running.listening());
}

} // namespace
} // namespace okulon
