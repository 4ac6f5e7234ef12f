/*
 * Checks how the parameter grid hands out its cells as text and integers, puts defaults into
 * unusable ones, and hides and colours its rows. Each test gets a fresh store from the fixture,
 * already holding the built-in values and English comments. Parameter numbers count from 1 while
 * value, comment and isRowHidden take rows from 0, so parameter n sits in row n - 1.
 */
#include "SettingsFixture.h"

namespace okulon::test {
namespace {

using ParameterStoreTest = SettingsFixture;

TEST_F(ParameterStoreTest, StartsWithBuiltInDefaultsAndEnglishComments)
{
    EXPECT_EQ(store.rows(), 125); // the comment count of the built-in languages
    EXPECT_EQ(store.paramText(Param::ColumnTitles), "VALUES");
    EXPECT_EQ(store.comment(0), "COMMENT");
    EXPECT_EQ(store.GetParamInt(Param::TargetLeft), 170);
    EXPECT_EQ(store.paramText(Param::ReceivingProgram), "Clavirex");
    EXPECT_EQ(store.paramText(Param::Row0Key), "32 2");
}

// An integer read that finds no usable number returns 0 and writes the default into the cell, so
// both the result and the cell left behind are checked. Leading blanks and a plus sign are
// accepted and stay as typed.
TEST_F(ParameterStoreTest, IntegerReadsRepairInvalidCells)
{
    struct Case {
        int n;
        QString cell;
        std::int32_t read;
        QString cellAfter;
    };
    // Both limits of a 32-bit integer are still read; one more, 2147483648, is repaired. The
    // marker is repaired as well, so reading that cell gives 0 and not the answer for a missing
    // row.
    const Case cases[] = {
        {4, "35", 35, "35"},
        {4, "  -7", -7, "  -7"},
        {4, "+12", 12, "+12"},
        {4, "2147483647", 2147483647, "2147483647"},
        {4, "-2147483648", -2147483647 - 1, "-2147483648"},
        {4, "2147483648", 0, "20"}, // out of range
        {4, "12 ", 0, "20"}, // anything after the digits
        {4, "1e3", 0, "20"},
        {4, "", 0, "20"},
        {4, "-", 0, "20"},
        {4, "-189234554", 0, "20"}, // the no-value marker itself
        {2, "Eng", 0, "Eng"}, // a text parameter is repaired to its own default
        {10, "C", 0, "C"},
        {51, "x", 0, ""}, // default is empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell.toStdString());
        store.setParamText(c.n, c.cell);
        EXPECT_EQ(store.GetParamInt(c.n), c.read);
        EXPECT_EQ(store.value(c.n - 1), c.cellAfter);
    }
}

// The 0 belongs to the failing read alone; the second read finds the repaired cell and returns 20.
TEST_F(ParameterStoreTest, RepairedCellReadsAsDefaultNextTime)
{
    store.setParamText(Param::FramesPerSecond, "fast");
    EXPECT_EQ(store.GetParamInt(Param::FramesPerSecond), 0);
    EXPECT_EQ(store.GetParamInt(Param::FramesPerSecond), 20);
}

// Unlike an integer read, a text read returns the default in the same call that finds the cell
// blank.
TEST_F(ParameterStoreTest, TextReadsRepairBlankCellsOnly)
{
    store.setParamText(Param::StructureFile, "   ");
    EXPECT_EQ(store.paramText(Param::StructureFile), "Okulon.dat");
    store.setParamText(Param::StructureFile, "\t\r\n");
    EXPECT_EQ(store.paramText(Param::StructureFile), "Okulon.dat");
    store.setParamText(Param::StructureFile, "  my.dat ");
    EXPECT_EQ(store.paramText(Param::StructureFile), "  my.dat "); // untrimmed
    store.setParamText(RowKey(3), "");
    EXPECT_EQ(store.paramText(RowKey(3)), ""); // its default is empty
}

TEST_F(ParameterStoreTest, ReadsBeyondTheLastRowChangeNothing)
{
    ASSERT_EQ(store.rows(), 125);
    // Number 126 would be row 125, one past the last, and number 0 would be row -1.
    EXPECT_EQ(store.GetParamInt(126), NoIntValue);
    EXPECT_EQ(store.paramText(126), "");
    EXPECT_EQ(store.paramText(0), "");
    EXPECT_EQ(store.GetParamInt(0), NoIntValue);
    EXPECT_EQ(store.GetParamInt(100000), NoIntValue);
    store.setParamText(126, "x"); // no such cell: ignored
    EXPECT_EQ(store.rows(), 125);
}

TEST_F(ParameterStoreTest, StdStringPortSeesTheSameCells)
{
    IParameters& port = store;
    port.SetParamText(101, "Клавиатура");
    EXPECT_EQ(port.GetParamText(101), "Клавиатура");
    port.SetParamInt(27, -15);
    EXPECT_EQ(store.value(26), "-15");
    EXPECT_EQ(port.GetParamInt(27), -15);
}

TEST_F(ParameterStoreTest, RowsWithoutCommentAreHiddenOnceVisibilityIsApplied)
{
    for (int n : {35, 47, 65, 67, 68, 103, 104, 105, 106, 116, 3})
        EXPECT_TRUE(store.isRowHidden(n - 1)) << n;
    for (int n : {1, 2, 4, 101, 115})
        EXPECT_FALSE(store.isRowHidden(n - 1)) << n;
    EXPECT_TRUE(store.isRowHidden(-1));
    EXPECT_TRUE(store.isRowHidden(store.rows()));

    // A row that gets a comment, and a new row without one, show until the
    // visibility is applied again.
    QStringList comments = store.commentList();
    comments[2] = "now visible";
    store.setComments(comments);
    store.setRowCount(130);
    // Row 127 is one of the five added by growing from 125 to 130 rows.
    EXPECT_FALSE(store.isRowHidden(127));
    store.applyRowVisibility();
    EXPECT_FALSE(store.isRowHidden(2));
    EXPECT_TRUE(store.isRowHidden(127));
}

TEST_F(ParameterStoreTest, RowColoursComeFromTheBuiltInList)
{
    EXPECT_EQ(ParameterStore::rowColour(3), Color{0x0000FF}); // red
    EXPECT_EQ(ParameterStore::rowColour(2), std::nullopt);
    EXPECT_EQ(ParameterStore::rowColour(-1), std::nullopt);
    EXPECT_EQ(ParameterStore::rowColour(100000), std::nullopt);
}

} // namespace
} // namespace okulon::test
