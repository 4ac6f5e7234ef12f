/*
 * Checks the sample matrix against the engine's state: storing a sample, clearing, moving the
 * target point by mouse, recomputing a cell, arming a cell and exchanging two. The fixtures apply
 * a matrix size through the parameters; the tests then prepare the state directly where they need
 * to, call the engine, and read back pixels, cell points, the list of available samples and the
 * log. Cells are numbered from 1, row by row. Some tests go on from the state their earlier steps
 * left, so the order of those steps matters.
 */
#include "TestSupport.h"

#include "Capture.h"
#include "TargetPlacement.h"
#include "SampleMatrix.h"

#include <gtest/gtest.h>

namespace okulon {
namespace {

using test::Harness;

class MatrixTest : public ::testing::Test {
protected:
    // Parameters alone do not change the state; Apply carries them over. A failed assertion here
    // ends only this helper, not the test that called it.
    void Configure(int cols, int rows)
    {
        h.P.Set(Param::MatrixColumns, std::to_string(cols));
        h.P.Set(Param::MatrixRows, std::to_string(rows));
        ASSERT_TRUE(h.Apply().Ok());
    }
    Harness h;
};

TEST_F(MatrixTest, AvailableSamplesLinesAndCellPlacement)
{
    Configure(3, 2);
    // Take a sample and store it into cell 4: column 0 of row 1.
    h.S.SamplePicture.Fill(Rgb(1, 2, 3));
    h.S.CellMode = -1;
    // A right click sets CellMode to -1 and drops a pending request, so the cell number and the
    // request can only be set after it.
    PlaceTargetByMouse(h.Ctx, MouseButton::Right, 70, 80);
    FillRect(h.S.SamplePicture, 0, 0, 120, 60, Rgb(1, 2, 3));
    h.S.CellMode = 4;
    h.S.CaptureRequested = true;
    StoreSample(h.Ctx);
    ASSERT_EQ(h.S.AvailableList.size(), 2u);
    // One entry per row, one figure per column: no cell is filled in row 0, and in row 1 only
    // column 0 is, which is 1 * 3 + 0 + 1 = cell 4.
    EXPECT_EQ(h.S.AvailableList[0], "0 0 0 ");
    EXPECT_EQ(h.S.AvailableList[1], "1 0 0 ");
    // The picture replaced the cell's outline too.
    EXPECT_EQ(h.S.MatrixBitmap.Pixel(0, 60), Rgb(1, 2, 3));
    EXPECT_EQ(h.S.MatrixBitmap.Pixel(119, 119), Rgb(1, 2, 3));
    // Cell 4 spans x 0 to 119 and y 60 to 119, so x = 120 is already the untouched grey outline of
    // cell 5.
    EXPECT_EQ(h.S.MatrixBitmap.Pixel(120, 60), Rgb(128, 128, 128));
    EXPECT_TRUE(h.S.SampleMatrix[4].Filled);
    EXPECT_EQ(h.S.CellMode, 4);
}

TEST_F(MatrixTest, ClearMatrixEmptiesCellsAndForgetsTheFile)
{
    Configure(2, 2);
    h.S.SampleMatrix[3].Filled = true;
    h.S.SampleMatrix[3].Points[2].R = 9;
    h.S.SampleMatrix[3].Points[2].S = 44;
    FillRect(h.S.MatrixBitmap, 0, 0, 240, 120, Rgb(5, 5, 5));
    h.S.MatrixFilePath = "m.bmp";
    h.P.Set(Param::SamplesFolder, "m.bmp");
    h.S.CaptureRequested = true;
    h.S.CellMode = 3;

    // With true the file path survives; the second call, without it, empties the path and the
    // parameter.
    ClearMatrix(h.Ctx, true);
    EXPECT_EQ(h.S.MatrixFilePath, "m.bmp");
    ClearMatrix(h.Ctx);
    EXPECT_FALSE(h.S.SampleMatrix[3].Filled);
    EXPECT_EQ(h.S.SampleMatrix[3].Points[2].R, 0);
    EXPECT_EQ(h.S.SampleMatrix[3].Points[2].S, 44); // fields above 10 stay
    EXPECT_FALSE(h.S.CaptureRequested);
    EXPECT_EQ(h.S.CellMode, 0);
    EXPECT_EQ(h.S.MatrixFilePath, "");
    EXPECT_EQ(h.P.Cell(Param::SamplesFolder), "");
    EXPECT_TRUE(h.S.AvailableList.empty());
    EXPECT_EQ(h.S.MatrixBitmap.Pixel(1, 1), White);
    EXPECT_EQ(h.S.MatrixBitmap.Pixel(119, 30), Rgb(128, 128, 128));
}

TEST_F(MatrixTest, MouseButtons)
{
    Configure(4, 4);
    // The target is held so that the 120 x 60 sample stays inside the area, here 140 wide: x is
    // kept within 60 to 140 - 60 = 80, and y is at least 30. So x = 3 becomes 60, x = 139 becomes
    // 80 and y = 0 becomes 30.
    struct {
        MouseButton button;
        int x, y;
        int tx, ty, mode;
    } cases[] = {
        {MouseButton::Right, 3, 80, 60, 80, -1},  // left edge of the sample on the area's edge
        {MouseButton::Right, 139, 80, 80, 80, -1}, // right edge on TargetWidth
        {MouseButton::Left, 70, 0, 70, 30, 0},
    };
    for (const auto& c : cases) {
        h.S.CaptureRequested = true;
        PlaceTargetByMouse(h.Ctx, c.button, c.x, c.y);
        EXPECT_EQ(h.S.TrackX, c.tx);
        EXPECT_EQ(h.S.TrackY, c.ty);
        EXPECT_EQ(h.S.CellMode, c.mode);
        EXPECT_FALSE(h.S.CaptureRequested);
    }
    // The middle button only moves the point and cancels a pending store.
    h.S.CellMode = 5;
    h.S.CaptureRequested = true;
    const int points = h.S.PointCount;
    PlaceTargetByMouse(h.Ctx, MouseButton::Middle, 75, 85);
    EXPECT_EQ(h.S.TrackX, 75);
    EXPECT_EQ(h.S.TrackY, 85);
    EXPECT_EQ(h.S.CellMode, 5);
    EXPECT_FALSE(h.S.CaptureRequested);
    EXPECT_EQ(h.S.PointCount, points);
}

TEST_F(MatrixTest, RecomputeCellReadsOnlyInsideThePicture)
{
    Configure(2, 1);
    // The picture covers cell 2 only up to its middle.
    h.S.MatrixBitmap.SetSize(180, 60, Rgb(10, 20, 30));
    // Painted with 7 beforehand so that plane cells the call leaves unread can be told from those
    // it fills.
    test::PaintPlane(h.S, 0, 0, 200, 200, 7, 7, 7);
    RecomputeCell(h.Ctx, 2, RecomputeMode::DefaultPattern);
    // Cell 2 starts at x = 120 and the picture ends at 180, so plane columns 0 to 59 are read and
    // columns from 60 on keep their 7.
    EXPECT_EQ(h.S.Plane(0, 0).R, 10);
    EXPECT_EQ(h.S.Plane(59, 59).B, 30);
    EXPECT_EQ(h.S.Plane(60, 0).R, 7);
    EXPECT_EQ(h.S.Plane(119, 59).R, 7);
    EXPECT_EQ(h.S.CellMode, 2);
    EXPECT_EQ(h.S.PointCount, 37);
    EXPECT_TRUE(h.S.SampleMatrix[2].Filled);
    const auto& cell = h.S.SampleMatrix[2].Points;
    EXPECT_EQ(cell[1].R, 7); // the centre (60, 30) lies in the unread part
    EXPECT_EQ(cell[4].Dx, -10);
    EXPECT_EQ(cell[4].R, 10); // (50, 10) lies in the read part
}

TEST_F(MatrixTest, RecomputeOfACellThatDoesNotExistDoesNothing)
{
    Configure(1, 1);
    // With a single cell, 2 is just past the end and 0 just before the start; both calls must
    // leave the initial zeros.
    RecomputeCell(h.Ctx, 2, RecomputeMode::DefaultPattern);
    RecomputeCell(h.Ctx, 0, RecomputeMode::Structure);
    EXPECT_EQ(h.S.PointCount, 0);
    EXPECT_EQ(h.S.CellMode, 0);
}

TEST_F(MatrixTest, ArmingChoosesOnlyCellsThatExistWhileSampling)
{
    Configure(2, 2);
    // A 2 x 2 matrix has cells 1 to 4. Mode 0 refuses even an existing cell, without a log line,
    // while a mode of -1 or of another cell allows arming.
    struct {
        int mode, k;
        ArmResult result;
        bool logged;
    } cases[] = {
        {-1, 1, ArmResult::Armed, false},
        {-1, 4, ArmResult::Armed, false},
        {-1, 0, ArmResult::NoSuchCell, true},
        {-1, 5, ArmResult::NoSuchCell, true},
        {-1, -3, ArmResult::NoSuchCell, true},
        {0, 2, ArmResult::NotSampling, false},
        {3, 5, ArmResult::NoSuchCell, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.k);
        h.S.CellMode = static_cast<std::int16_t>(c.mode);
        h.S.CaptureRequested = false;
        h.Log.Lines.clear();
        EXPECT_EQ(ArmCell(h.Ctx, c.k), c.result);
        const bool armed = c.result == ArmResult::Armed;
        EXPECT_EQ(h.S.CaptureRequested, armed);
        // Success moves CellMode to the armed cell; a refusal leaves the mode as it was.
        EXPECT_EQ(h.S.CellMode, armed ? c.k : c.mode);
        ASSERT_EQ(h.Log.Lines.size(), c.logged ? 1u : 0u);
        if (c.logged) {
            EXPECT_NE(h.Log.Lines[0].first.find("No cell " + std::to_string(c.k)), std::string::npos);
            EXPECT_EQ(h.Log.Lines[0].second, LogCode::Event);
        }
    }
}

class ExchangeTest : public MatrixTest {
protected:
    // A 2 x 2 matrix whose cells 1 and 4 hold pictures of their own colour.
    void SetUp() override
    {
        Configure(2, 2);
        FillRect(h.S.MatrixBitmap, 0, 0, 120, 60, Rgb(200, 10, 10));
        FillRect(h.S.MatrixBitmap, 120, 60, 240, 120, Rgb(10, 10, 200));
        for (int k : {1, 4})
            RecomputeCell(h.Ctx, k, RecomputeMode::DefaultPattern);
        ListAvailableSamples(h.Ctx);
        // Drops whatever the set-up logged, so that a test sees only the lines of its own
        // exchanges.
        h.Log.Lines.clear();
    }
};

TEST_F(ExchangeTest, TwoCellsChangePlacesAndAreRetakenFromTheirPictures)
{
    // An empty result means the exchange was done; a refusal carries its text.
    ASSERT_FALSE(ExchangeCells(h.Ctx, 1, 2));
    EXPECT_EQ(h.S.MatrixBitmap.Pixel(60, 30), White);
    EXPECT_EQ(h.S.MatrixBitmap.Pixel(180, 30), Rgb(200, 10, 10));
    EXPECT_FALSE(CellFilled(h.S, 1));
    EXPECT_TRUE(CellFilled(h.S, 2));
    EXPECT_EQ(h.S.SampleMatrix[2].Points[1].R, 200);
    ASSERT_EQ(h.S.AvailableList.size(), 2u);
    // The sample of cell 1 is now in cell 2, so both rows have their filled cell in column 1.
    EXPECT_EQ(h.S.AvailableList[0], "0 1 ");
    EXPECT_EQ(h.S.AvailableList[1], "0 1 ");
    EXPECT_TRUE(h.Log.Lines.empty());

    // Two filled cells: both keep a sample, each the other's.
    ASSERT_FALSE(ExchangeCells(h.Ctx, 4, 2));
    EXPECT_EQ(h.S.SampleMatrix[2].Points[1].B, 200);
    EXPECT_EQ(h.S.SampleMatrix[4].Points[1].R, 200);
    EXPECT_EQ(h.S.CurrentRow, 0);
    EXPECT_EQ(h.S.CurrentCol, 0);
}

TEST_F(ExchangeTest, CellsThatDoNotExistOrTheSameCellAreRefused)
{
    // Copies taken before the first call: every refused pair must leave the picture, the points
    // and the list exactly as they were.
    const Bitmap picture = h.S.MatrixBitmap;
    const auto matrix = h.S.SampleMatrix;
    const auto list = h.S.AvailableList;
    const std::pair<int, int> refused[] = {{1, 1}, {4, 4}, {0, 1}, {1, 5}, {-2, 3}, {5, 6}};
    for (const auto& [a, b] : refused) {
        SCOPED_TRACE(std::to_string(a) + " " + std::to_string(b));
        h.Log.Lines.clear();
        const auto refusal = ExchangeCells(h.Ctx, a, b);
        ASSERT_TRUE(refusal);
        ASSERT_EQ(h.Log.Lines.size(), 1u);
        EXPECT_EQ(h.Log.Lines[0].first, *refusal);
        EXPECT_TRUE(h.S.MatrixBitmap == picture);
        for (std::size_t k = 0; k < matrix.size(); ++k) {
            EXPECT_EQ(h.S.SampleMatrix[k].Filled, matrix[k].Filled) << k;
            for (std::size_t p = 0; p < matrix[k].Points.size(); ++p)
                EXPECT_EQ(h.S.SampleMatrix[k].Points[p], matrix[k].Points[p]) << k << " " << p;
        }
        EXPECT_EQ(h.S.AvailableList, list);
    }
}

} // namespace
} // namespace okulon
