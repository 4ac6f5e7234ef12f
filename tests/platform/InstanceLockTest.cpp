#include "InstanceLock.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace okulon {
namespace {

TEST(InstanceLock, OneHolderAtATimeAndNoneLeftStuckByADeadOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto first = std::make_unique<LockFileInstanceLock>(QStringLiteral("Okulon"), dir.path());
    ASSERT_TRUE(first->Acquire());
    EXPECT_TRUE(first->Acquire()); // asking again keeps it

    LockFileInstanceLock second(QStringLiteral("Okulon"), dir.path());
    EXPECT_FALSE(second.Acquire());

    first.reset();
    LockFileInstanceLock third(QStringLiteral("Okulon"), dir.path());
    EXPECT_TRUE(third.Acquire());
}

TEST(InstanceLock, ALockFileOfAProcessThatIsGoneIsTakenOver)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    LockFileInstanceLock lock(QStringLiteral("Okulon"), dir.path());
    // What a copy that crashed leaves behind: its process number, name and host.
    QFile stale(lock.fileName());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    stale.write("2147483646\nokulon\n" + host + "\n");
    stale.close();
    EXPECT_TRUE(lock.Acquire());
}

} // namespace
} // namespace okulon
