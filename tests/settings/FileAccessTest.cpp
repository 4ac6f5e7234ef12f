// Reading files whose size cannot be trusted, and copying files atomically.
#include "AtomicFile.h"
#include "BoundedFile.h"
#include "SettingsFixture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace okulon {
namespace {

// Static helpers of the fixture under short names, so these plain tests need no fixture object.
constexpr auto WriteBytes = &test::SettingsFixture::writeFile;
constexpr auto ReadBytes = &test::SettingsFixture::readFile;

TEST(ReadFileAtMost, RefusesWhatIsLargerThanTheCapWhateverItClaims)
{
    QTemporaryDir dir;
    constexpr qint64 cap = 16;
    WriteBytes(dir.filePath("small"), "12345");
    // These two files pin the limit: 16 bytes are still read, 17 are refused.
    WriteBytes(dir.filePath("exact"), QByteArray(cap, 'x'));
    WriteBytes(dir.filePath("over"), QByteArray(cap + 1, 'x'));
    WriteBytes(dir.filePath("empty"), "");
    struct Case {
        QString path;
        BoundedRead result;
        qsizetype bytes;
    } cases[] = {
        {dir.filePath("small"), BoundedRead::Read, 5},
        {dir.filePath("exact"), BoundedRead::Read, cap},
        {dir.filePath("empty"), BoundedRead::Read, 0},
        {dir.filePath("over"), BoundedRead::TooLarge, 0},
        {dir.filePath("missing"), BoundedRead::CannotOpen, 0},
        // Says it holds nothing and never ends: reading must stop at the cap.
        {QStringLiteral("/dev/zero"), BoundedRead::TooLarge, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Filled beforehand, so that a refused read which left old bytes behind would show a size
        // of 5 and not 0.
        QByteArray bytes("stale");
        EXPECT_EQ(ReadFileAtMost(c.path, cap, bytes), c.result);
        EXPECT_EQ(bytes.size(), c.bytes);
    }
}

TEST(CopyFileAtomically, CopiesLargeFilesWholeAndLeavesTheTargetOnFailure)
{
    QTemporaryDir dir;
    // Larger than one piece of the copy, and not a multiple of it.
    QByteArray large(3 * 1024 * 1024 + 17, '\0');
    // The pattern repeats every 251 bytes, which divides no power of two. Pieces of such a size
    // that were swapped or written twice would therefore change the content.
    for (qsizetype i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>(i * 31 % 251);
    WriteBytes(dir.filePath("large"), large);
    WriteBytes(dir.filePath("target"), "old");

    EXPECT_TRUE(CopyFileAtomically(dir.filePath("large"), dir.filePath("target")));
    EXPECT_EQ(ReadBytes(dir.filePath("target")), large);

    // The copy above replaced the target, so it is reset to prove that a missing source leaves it
    // as it was.
    WriteBytes(dir.filePath("target"), "old");
    EXPECT_FALSE(CopyFileAtomically(dir.filePath("missing"), dir.filePath("target")));
    EXPECT_EQ(ReadBytes(dir.filePath("target")), "old");
    // A missing target folder is not created; the copy fails.
    EXPECT_FALSE(CopyFileAtomically(dir.filePath("large"), dir.filePath("no folder/target")));
}

} // namespace
} // namespace okulon
