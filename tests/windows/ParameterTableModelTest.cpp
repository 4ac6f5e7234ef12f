/*
 * Drives a grid model over a live parameter store and checks both directions of traffic. Edits
 * made through the model leave by two callbacks that write the store, and changes made in the
 * store come back as model signals, which spies count and Qt's model tester inspects. The rest
 * covers layout: row heights that follow the comments, and a comment column computed from the
 * window width and the other columns, with results held inside the int range. The fixture's
 * members depend on one another, so their order of declaration matters.
 */
#include "ParameterTableModel.h"

#include "Localisation.h"
#include "ParameterStore.h"
#include "Profiles.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace okulon::test {
namespace {

constexpr int IntMin = std::numeric_limits<int>::min();
constexpr int IntMax = std::numeric_limits<int>::max();

// The grid of a program whose settings are at their built-in defaults, as at
// start-up, with Qt's own consistency checks watching every model signal.
class ParameterTableModelTest : public ::testing::Test {
protected:
    // The reset runs in the constructor body, when the members already exist. The rows it brings
    // therefore reach a connected model and pass under the tester's eyes.
    ParameterTableModelTest()
    {
        profiles.ResetSettingsToDefaults();
    }

    QString path(const QString& name) const { return dir.path() + "/" + name; }
    // Reads through the model with the display role, as a view does, not from the store. An
    // invalid variant turns into an empty string here.
    QString cell(int row, int column) const { return model.data(model.index(row, column)).toString(); }

    // Members are built in this order and destroyed in reverse: the store comes before the three
    // objects that take a reference to it, and the model before the tester that watches it.
    QTemporaryDir dir;
    ParameterStore store;
    Localisation localisation{store, dir.path()};
    Profiles profiles{store, localisation, dir.path() + "/okulon"};
    // The model gets two callbacks, the first for an edited value and the second for an edited
    // comment. They capture the fixture, so they are valid only as long as it lives.
    ParameterTableModel model{store, {[this](int row, const QString& text) { store.setValue(row, text); },
                                      [this](int row, const QString& text) { store.setComment(row, text); }}};
    // Fatal mode ends the whole test program at the first inconsistent signal or index, instead of
    // marking one test as failed.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(ParameterTableModelTest, ShowsIndexValueAndCommentAndEditsTheStore)
{
    EXPECT_EQ(model.rowCount(), 125);
    EXPECT_EQ(model.columnCount(), 3);
    // Grid rows count from 0 and parameter numbers from 1, so row 4 is the parameter with number
    // 5, FramesPerSecond.
    EXPECT_EQ(cell(4, ParameterTableModel::IndexColumn), "4");
    EXPECT_EQ(cell(4, ParameterTableModel::ValueColumn), "20");
    EXPECT_EQ(cell(4, ParameterTableModel::CommentColumn), "Frames per second 1..60");
    EXPECT_TRUE(model.flags(model.index(4, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.flags(model.index(4, 2)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.flags(model.index(4, 0)) & Qt::ItemIsEditable);

    // Without a role argument setData uses the edit role. The new text goes out through the value
    // callback, so the check that follows asks the store and not the model.
    EXPECT_TRUE(model.setData(model.index(4, 1), "25"));
    EXPECT_EQ(store.GetParamInt(Param::FramesPerSecond), 25);
    EXPECT_TRUE(model.setData(model.index(4, 2), "per second"));
    EXPECT_EQ(store.comment(4), "per second");
    // Two refusals: the index column cannot be edited, and an editable cell accepts nothing under
    // a role other than the edit role.
    EXPECT_FALSE(model.setData(model.index(4, 0), "9"));
    EXPECT_FALSE(model.setData(model.index(4, 1), "9", Qt::DisplayRole));

    // A row colour is given for the index column only. Row 3 is red there, its value cell has no
    // background, and row 2 has no colour in any case.
    EXPECT_EQ(model.data(model.index(3, 0), Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0, 0));
    EXPECT_FALSE(model.data(model.index(2, 0), Qt::BackgroundRole).isValid());
    EXPECT_FALSE(model.data(model.index(3, 1), Qt::BackgroundRole).isValid());
}

TEST_F(ParameterTableModelTest, ShowsEveryChangeTheStoreMakes)
{
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    // A read that repairs a cell changes the grid too.
    store.setParamText(Param::FramesPerSecond, "fast");
    // The read returns 0 for text that is no number and puts 20 back into the cell. That makes two
    // signals in all: one for writing "fast", one for the repair.
    EXPECT_EQ(store.GetParamInt(Param::FramesPerSecond), 0);
    EXPECT_EQ(cell(4, ParameterTableModel::ValueColumn), "20");
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(changed.last().at(0).toModelIndex(), model.index(4, ParameterTableModel::ValueColumn));

    // Loading fewer and then more values removes and inserts rows.
    store.setValues({"VALUES", "Eng", "x"});
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(cell(2, ParameterTableModel::ValueColumn), "x");
    localisation.SetLanguageByName("Rus");
    // The language brings its own comments, so the expected row count is taken from the store
    // instead of being fixed at three.
    EXPECT_EQ(model.rowCount(), store.rows());
    EXPECT_EQ(cell(0, ParameterTableModel::CommentColumn), store.comment(0));
    store.setRowCount(0);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST_F(ParameterTableModelTest, HiddenRowsAreZeroHigh)
{
    QSignalSpy metrics(&model, &ParameterTableModel::layoutMetricsChanged);
    EXPECT_EQ(model.rowHeight(ParamNumber(Param::ShowEventLog) - 1), 0);
    EXPECT_EQ(model.rowHeight(ParamNumber(Param::FramesPerSecond) - 1), ParameterTableModel::DefaultRowHeightPx);
    // The row just past the end is a valid question and gets height 0.
    EXPECT_EQ(model.rowHeight(model.rowCount()), 0);
    // A row is hidden because it has no comment. Giving it one and then applying the visibility
    // shows it, and the two calls together announce new metrics once.
    store.setComment(ParamNumber(Param::ShowEventLog) - 1, "Show the event log");
    store.applyRowVisibility();
    EXPECT_EQ(model.rowHeight(ParamNumber(Param::ShowEventLog) - 1), ParameterTableModel::DefaultRowHeightPx);
    EXPECT_EQ(metrics.size(), 1);
}

TEST_F(ParameterTableModelTest, CommentColumnTakesTheRestOfTheWindow)
{
    EXPECT_EQ(model.columnWidth(ParameterTableModel::IndexColumn), 40);
    // The sum is window 580, less index column 40, value column 40 and margin 50, which leaves
    // 450.
    EXPECT_EQ(model.columnWidth(ParameterTableModel::CommentColumn), 580 - 40 - 40 - 50);
    QSignalSpy metrics(&model, &ParameterTableModel::layoutMetricsChanged);
    store.setValueColumnWidth(100);
    EXPECT_EQ(model.columnWidth(ParameterTableModel::ValueColumn), 100);
    EXPECT_EQ(model.columnWidth(ParameterTableModel::CommentColumn), 580 - 40 - 100 - 50);
    model.setWindowWidth(800);
    EXPECT_EQ(model.columnWidth(ParameterTableModel::CommentColumn), 800 - 40 - 100 - 50);
    // One signal came from the wider value column and one from the wider window.
    EXPECT_EQ(metrics.size(), 2);
    model.setWindowWidth(800);
    EXPECT_EQ(metrics.size(), 2); // nothing changed
}

TEST(CommentColumnWidth, SaturatesInsteadOfOverflowing)
{
    // One call of the width formula: the window and value column widths going in, and the comment
    // width expected out, with the index column fixed at 40.
    struct Case {
        int window;
        int value;
        int comment;
    };
    // With the index column and margin the formula is window - 90 - value. For 580 and IntMin the
    // true result is 490 + 2147483648, above IntMax, so IntMax is expected. For IntMax and -100 it
    // would be IntMax + 10, again cut to IntMax, while -5 gives IntMax - 85 and needs no cut.
    const Case cases[] = {
        {580, 100, 390},
        {580, 1000, -510}, // a value column wider than the window
        {580, IntMax, 580 - 40 - IntMax - 50}, // still fits
        {580, IntMin, IntMax},
        {IntMax, -100, IntMax},
        {IntMax, -5, IntMax - 85}, // still fits
        {IntMin, 100, IntMin},
        {IntMin, IntMax, IntMin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParameterTableModel::CommentColumnWidth(c.window, 40, c.value), c.comment)
            << c.window << " " << c.value;
}

TEST_F(ParameterTableModelTest, ProfileWithTheSmallestValueColumnWidthLoads)
{
    QFile f(path("p.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The width in the file is IntMin. Subtracting such a number in plain int arithmetic would
    // overflow.
    f.write("[TApplication.FormSettings_1]\nSGColumnWidth1=-2147483648\n");
    f.close();
    profiles.LoadSettingsFile(path("p.ini"), true);
    // The width is refused: the value column keeps its own, the comment column the rest.
    EXPECT_EQ(model.columnWidth(ParameterTableModel::ValueColumn), ParameterStore::DefaultValueColumnWidthPx);
    EXPECT_EQ(model.columnWidth(ParameterTableModel::CommentColumn), 580 - 40 - 40 - 50);
    for (int x = 0; x < 3; ++x)
        store.SetParamInt(Param::TargetLeft, x);
    // The widest window tells the two outcomes apart: with the kept width of 40 the result is
    // IntMax - 130, but with IntMin in force it would have been cut to IntMax.
    model.setWindowWidth(IntMax);
    EXPECT_EQ(model.columnWidth(ParameterTableModel::CommentColumn), IntMax - 40 - 40 - 50);
}

} // namespace
} // namespace okulon::test
