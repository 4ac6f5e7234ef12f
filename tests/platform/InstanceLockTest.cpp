/*
 * Checks that a lock name in a folder has one holder at a time, between objects of one process and
 * between processes. Each test has its own temporary folder, so no lock file is shared between
 * tests.
 */
#include "FlockInstanceLock.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace okulon {
namespace {

const QString Name = QStringLiteral("Okulon");

TEST(InstanceLock, OneHolderAtATime)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto first = std::make_unique<FlockInstanceLock>(Name, dir.path());
    ASSERT_TRUE(first->Acquire());
    EXPECT_TRUE(first->Acquire()); // asking again keeps it

    FlockInstanceLock second(Name, dir.path());
    EXPECT_FALSE(second.Acquire());

    // Destroying the holder frees the lock; second still exists here but was refused.
    first.reset();
    FlockInstanceLock third(Name, dir.path());
    EXPECT_TRUE(third.Acquire());
}

TEST(InstanceLock, ALeftOverLockFileMeansNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FlockInstanceLock lock(Name, dir.path());
    QFile stale(lock.fileName());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("2147483646\nokulon\nsomehost\n");
    stale.close();
    EXPECT_TRUE(lock.Acquire());
}

// A copy killed while it holds the lock refuses others while it lives and
// leaves nothing stuck behind.
TEST(InstanceLock, AKilledHolderLeavesItFree)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    // The fork comes before any lock object exists, so parent and child share none. The pipes set
    // the order: the parent tries after the child's report, and the child kills itself after the
    // parent's byte.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FlockInstanceLock held(Name, dir.path());
        const char ok = held.Acquire() ? '1' : '0';
        (void)!::write(ready[1], &ok, 1);
        char go;
        (void)!::read(release[0], &go, 1);
        ::raise(SIGKILL);
        ::_exit(0);
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    EXPECT_EQ(ok, '1');
    FlockInstanceLock other(Name, dir.path());
    EXPECT_FALSE(other.Acquire());

    (void)!::write(release[1], "x", 1);
    int status = 0;
    // The child must be gone before the retry; the object refused above then gets the lock.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_TRUE(other.Acquire());
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
}

} // namespace
} // namespace okulon
