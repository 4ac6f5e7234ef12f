// The matrix of samples window over a real application core, under the
// offscreen platform: the scaling, the click to cell mapping, the choice of
// the cell for the next sample, the exchange of two cells and the best-cell
// frame.
#include "ProgramFixture.h"

#include "CaptionTree.h"
#include "MatrixWindow.h"
#include "SampleMatrix.h"
#include "MainWindowViews.h"
#include "VideoPicture.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace okulon {
namespace {

// The grid most tests use: 4 x 3 cells of 100 x 100, drawn 400 pixels wide
// so that one screen pixel is one matrix pixel.
constexpr int Cols = 4;
constexpr int Rows = 3;
constexpr int Side = 100;
constexpr int PanelWidth = Cols * Side;
constexpr int PanelHeight = Rows * Side;

TEST(MatrixCellAt, MapsPointsToCellsAndRefusesPointsOutsideTheMatrix)
{
    const MatrixShape square{Cols, Rows, Side, Side};
    struct Case {
        MatrixShape shape;
        int width, x, y;
        std::optional<MatrixCell> expected;
    };
    const Case cases[] = {
        {square, PanelWidth, 150, 250, MatrixCell{1, 2, 10}},
        {square, PanelWidth, 1, 0, MatrixCell{0, 0, 1}},
        {square, PanelWidth, 399, 299, MatrixCell{3, 2, 12}},
        // On a boundary the halves go to the even neighbour.
        {square, PanelWidth, 100, 50, MatrixCell{1, 0, 2}},
        {square, PanelWidth, 200, 50, MatrixCell{1, 0, 2}},
        {square, PanelWidth, 50, 100, MatrixCell{0, 0, 1}},
        // Column 0 and rows below the matrix are no cells.
        {square, PanelWidth, 0, 50, std::nullopt},
        {square, PanelWidth, 0, 250, std::nullopt},
        {square, PanelWidth, 150, 350, std::nullopt},
        {square, PanelWidth, 150, -60, std::nullopt},
        // Cells wider than high, drawn smaller than the matrix: 80 x 40 on screen.
        {MatrixShape{4, 4, 120, 60}, 320, 100, 45, MatrixCell{1, 1, 6}},
        // A matrix without area, or drawn without width, has no cells.
        {MatrixShape{0, Rows, Side, Side}, PanelWidth, 150, 50, std::nullopt},
        {MatrixShape{Cols, 0, Side, Side}, PanelWidth, 150, 50, std::nullopt},
        {MatrixShape{Cols, Rows, 0, Side}, PanelWidth, 150, 50, std::nullopt},
        {MatrixShape{Cols, Rows, Side, 0}, PanelWidth, 150, 50, std::nullopt},
        {square, 0, 150, 50, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape.Cols << "x" << c.shape.Rows << " of " << c.shape.SampleWidth
                                        << "x" << c.shape.SampleHeight << ", width " << c.width << ", at " << c.x
                                        << "," << c.y);
        EXPECT_EQ(CellAt(c.shape, c.width, c.x, c.y), c.expected);
    }
}

TEST(MatrixScaling, StretchedHeightRoundsHalvesToEvenAndMatricesWithoutAreaGiveZero)
{
    struct Case {
        MatrixShape shape;
        int width;
        int height;
        double scale;
    };
    const Case cases[] = {
        {{Cols, Rows, Side, Side}, PanelWidth, PanelHeight, 1.0},
        {{4, 4, 120, 60}, 320, 160, 320.0 / 480.0},
        // One row 10 high under four columns 100 wide: a fortieth of the width.
        {{4, 1, 100, 10}, 100, 2, 0.25},  // 2.5
        {{4, 1, 100, 10}, 140, 4, 0.35},  // 3.5
        {{4, 1, 100, 10}, 180, 4, 0.45},  // 4.5
        {{0, Rows, Side, Side}, PanelWidth, 0, 0.0},
        {{Cols, 0, Side, Side}, PanelWidth, 0, 0.0},
        {{Cols, Rows, 0, Side}, PanelWidth, 0, 0.0},
        {{Cols, Rows, Side, Side}, 0, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.shape.Cols << "x" << c.shape.Rows << " of " << c.shape.SampleWidth
                                        << "x" << c.shape.SampleHeight << ", width " << c.width);
        EXPECT_EQ(StretchedHeight(c.shape, c.width), c.height);
        EXPECT_DOUBLE_EQ(ScaleForWidth(c.shape, c.width), c.scale);
    }
}

class MatrixWindowTest : public test::ProgramFixture {
protected:
    MatrixWindow& matrix() { return windows->Matrix(); }

    // The grid of the given shape in cells big enough to hold the samples,
    // drawn width pixels wide.
    void configure(int cols, int rows, int width = PanelWidth, int height = PanelHeight)
    {
        struct Setting {
            Param parameter;
            int value;
        };
        for (const Setting& s : {Setting{Param::MatrixColumns, cols}, Setting{Param::MatrixRows, rows},
                                 Setting{Param::SampleWidth, Side}, Setting{Param::SampleHeight, Side},
                                 Setting{Param::TargetWidth, 2 * Side}, Setting{Param::TargetHeight, 2 * Side}})
            core->EditableParameters().SetParamInt(s.parameter, s.value);
        core->ApplyCurrentSettings();
        matrix().resize(width, height);
    }

    // A matrix file of the standard grid whose cells 1 and 2 have the given
    // colours (white: an empty cell), the rest white, loaded.
    void loadMatrix(QColor first, QColor second)
    {
        QImage picture(PanelWidth, PanelHeight, QImage::Format_RGB32);
        picture.fill(Qt::white);
        QPainter painter(&picture);
        painter.fillRect(0, 0, Side, Side, first);
        painter.fillRect(Side, 0, Side, Side, second);
        painter.end();
        const QString file = dir.filePath(QStringLiteral("cells.bmp"));
        ASSERT_TRUE(picture.save(file, "BMP"));
        ASSERT_TRUE(core->LoadMatrix(file.toStdString()).empty());
    }

    Color matrixPixel(int x, int y) const { return state().MatrixBitmap.Pixel(x, y); }
    void click(int x, int y) { QTest::mousePress(matrix().matrixPicture, Qt::LeftButton, {}, QPoint(x, y)); }
    // The centre of cell k of the standard grid.
    static QPoint centreOf(int k) { return {((k - 1) % Cols) * Side + Side / 2, ((k - 1) / Cols) * Side + Side / 2}; }
    void clickCell(int k) { click(centreOf(k).x(), centreOf(k).y()); }
    // A right click on the main window's video: sampling, the live sample taken there.
    void startSampling() { QTest::mousePress(main().views->videoPicture, Qt::RightButton, {}, QPoint(100, 100)); }
};

TEST_F(MatrixWindowTest, StartsWhiteAtItsStoredPlaceWithItsCaptions)
{
    // The built-in profile shows the window, and its 4 x 4 cells of 120 x 60
    // fill the window exactly.
    // (Where it lands depends on the platform's window frame.)
    EXPECT_TRUE(matrix().isVisible());
    EXPECT_EQ(matrix().size(), QSize(MatrixWindow::DefaultWidthPx, MatrixWindow::DefaultHeightPx));
    const IStoredWindow* stored = core->ProfileFiles().storage(Profiles::ObrDebug).window();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->storedGeometry().width, MatrixWindow::DefaultWidthPx);
    EXPECT_EQ(matrix().stretchHeight(), MatrixWindow::DefaultHeightPx);
    EXPECT_EQ(matrix().palette().color(QPalette::Window), QColor(Qt::white));
    EXPECT_EQ(CaptionCount(*matrix().captions()), MatrixWindow::CaptionLines);
    EXPECT_EQ(matrix().windowTitle(), QStringLiteral("Matrix of Samples"));
    ASSERT_TRUE(core->SetLanguage(QStringLiteral("Rus")).empty());
    EXPECT_EQ(matrix().windowTitle(), QStringLiteral("Матрица образцов"));
    EXPECT_FALSE(matrix().Img_border->isVisibleTo(&matrix()));
}

TEST_F(MatrixWindowTest, DrawsTheMatrixAcrossTheWidthAndShrinksButNeverGrows)
{
    configure(Cols, Rows);
    loadMatrix(QColor(200, 30, 30), QColor(30, 200, 30));
    struct Case {
        QSize requested;
        QSize result;
        double scale;
    };
    const Case cases[] = {
        {{PanelWidth, 500}, {PanelWidth, PanelHeight}, 1.0},
        {{PanelWidth, 200}, {PanelWidth, 200}, 1.0},
        {{200, 400}, {200, 150}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.requested.width() << "x" << c.requested.height());
        matrix().resize(c.requested);
        EXPECT_EQ(matrix().size(), c.result);
        EXPECT_EQ(matrix().matrixPanel->size(), c.result);
        EXPECT_EQ(matrix().stretchWidth(), c.result.width());
        EXPECT_EQ(matrix().stretchHeight(), static_cast<int>(Rows * Side * c.scale));
        EXPECT_DOUBLE_EQ(matrix().matrixScale(), c.scale);
        // Cell 1 red and cell 2 green, scaled; white beyond the matrix.
        const QImage drawn = matrix().matrixPicture->grab().toImage();
        const int cell = static_cast<int>(Side * c.scale);
        EXPECT_EQ(drawn.pixelColor(cell / 2, cell / 2), QColor(200, 30, 30));
        EXPECT_EQ(drawn.pixelColor(cell + cell / 2, cell / 2), QColor(30, 200, 30));
        if (drawn.height() > matrix().stretchHeight()) {
            EXPECT_EQ(drawn.pixelColor(1, drawn.height() - 1), QColor(Qt::white));
        }
    }
}

TEST_F(MatrixWindowTest, BestCellFrameFollowsTheBestCell)
{
    configure(Cols, Rows);
    struct Case {
        int width;
        int cellBefore;
        int cell;
        bool visible;
        QPoint at;
        int side;
    };
    const Case cases[] = {
        {PanelWidth, 0, 10, true, {100, 200}, Side},
        {PanelWidth, 0, 1, true, {0, 0}, Side},
        {200, 0, 10, true, {50, 100}, Side / 2},
        {PanelWidth, 10, 0, false, {}, Side},
        // A negative cell changes nothing, shown or hidden.
        {PanelWidth, 10, -1, true, {100, 200}, Side},
        {PanelWidth, 0, -1, false, {}, Side},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width << ", " << c.cellBefore << " then " << c.cell);
        matrix().resize(c.width, PanelHeight);
        views.HighlightBestCell(c.cellBefore);
        views.HighlightBestCell(c.cell);
        QLabel* frame = matrix().Img_border;
        EXPECT_EQ(frame->isVisibleTo(&matrix()), c.visible);
        EXPECT_EQ(frame->size(), QSize(c.side, c.side));
        if (c.visible) {
            EXPECT_EQ(frame->pos(), c.at);
        }
        // Red lines two pixels wide, transparent inside.
        const QImage& border = matrix().BorderBitmap;
        ASSERT_EQ(border.size(), QSize(c.side, c.side));
        for (const QPoint p :
             {QPoint(0, 0), QPoint(1, 1), QPoint(c.side - 2, c.side / 2), QPoint(c.side / 2, c.side - 1)})
            EXPECT_EQ(border.pixelColor(p), MatrixWindow::FrameColour) << p.x() << "," << p.y();
        for (const QPoint p : {QPoint(2, 2), QPoint(c.side - 3, c.side - 3), QPoint(c.side / 2, c.side / 2)})
            EXPECT_EQ(border.pixelColor(p).alpha(), 0) << p.x() << "," << p.y();
    }
}

TEST_F(MatrixWindowTest, AClickOnTheFramedCellReachesThePicture)
{
    configure(Cols, Rows);
    matrix().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&matrix()));
    views.HighlightBestCell(10);
    ASSERT_TRUE(matrix().Img_border->isVisible());
    // Through the window, so that the widget under the pointer takes the click.
    QTest::mousePress(matrix().windowHandle(), Qt::LeftButton, {}, QPoint(150, 250));
    EXPECT_EQ(matrix().swapClicks(), 1);
    EXPECT_EQ(matrix().swapFirst(), (MatrixCell{1, 2, 10}));
}

TEST_F(MatrixWindowTest, AClickWhileSamplingChoosesTheCellForTheNextSampleOnly)
{
    configure(Cols, Rows);
    main().show();
    startSampling();
    ASSERT_EQ(state().CellMode, -1);

    QTest::mousePress(matrix().matrixPicture, Qt::RightButton, {}, QPoint(150, 250));
    EXPECT_EQ(state().CellMode, 10);
    EXPECT_TRUE(state().CaptureRequested);
    // Recognition is stopped, yet the click is no click of an exchange.
    EXPECT_EQ(matrix().swapClicks(), 0);

    // The next matching pass stores the sample in that cell and in no other.
    ASSERT_TRUE(core->StartStop()); // its first frame runs at once
    for (int k = 1; k <= state().CellCount; ++k)
        EXPECT_EQ(CellFilled(state(), k), k == 10) << "cell " << k;
    EXPECT_FALSE(core->StartStop());
    ASSERT_TRUE(waitUntil([&] { return !core->Recognising(); }));

    // The next click is the first of an exchange.
    clickCell(3);
    EXPECT_EQ(matrix().swapClicks(), 1);
}

TEST_F(MatrixWindowTest, AClickBesideTheMatrixChoosesNothingAndLeavesAnExchangeWaiting)
{
    configure(Cols, Rows);
    main().show();
    const QPoint beside[] = {{0, 50}, {0, 250}, {150, 350}, {150, 1000}};

    startSampling();
    for (const QPoint p : beside) {
        click(p.x(), p.y());
        EXPECT_EQ(state().CellMode, -1) << p.x() << "," << p.y();
        EXPECT_FALSE(state().CaptureRequested) << p.x() << "," << p.y();
    }
    EXPECT_TRUE(logText().contains(QStringLiteral("No cell of the matrix of samples at (0, 50)")));

    // Not sampling: no exchange starts, and a waiting one keeps its first cell.
    QTest::mousePress(main().views->videoPicture, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_EQ(state().CellMode, 0);
    for (const QPoint p : beside)
        click(p.x(), p.y());
    EXPECT_EQ(matrix().swapClicks(), 0);
    clickCell(6);
    for (const QPoint p : beside)
        click(p.x(), p.y());
    EXPECT_EQ(matrix().swapClicks(), 1);
    EXPECT_EQ(matrix().swapFirst(), (MatrixCell{1, 1, 6}));
}

TEST_F(MatrixWindowTest, TheFirstCellOfAnExchangeIsMarkedWithTwoOutlines)
{
    configure(Cols, Rows);
    click(150, 250);
    ASSERT_EQ(matrix().swapClicks(), 1);
    EXPECT_EQ(matrix().swapFirst(), (MatrixCell{1, 2, 10}));
    // Cell 10 covers 100..199 x 200..299: its edge and the line inside it.
    const QImage drawn = matrix().matrixPicture->grab().toImage();
    for (const QPoint p : {QPoint(100, 200), QPoint(199, 299), QPoint(150, 200), QPoint(101, 201), QPoint(198, 298),
                           QPoint(101, 250)})
        EXPECT_EQ(drawn.pixelColor(p), MatrixWindow::ExchangeMarkColour) << p.x() << "," << p.y();
    for (const QPoint p : {QPoint(102, 202), QPoint(150, 250), QPoint(99, 199), QPoint(200, 250)})
        EXPECT_NE(drawn.pixelColor(p), MatrixWindow::ExchangeMarkColour) << p.x() << "," << p.y();
}

TEST_F(MatrixWindowTest, TwoClicksWhileStoppedExchangeTwoCells)
{
    const QColor red(200, 30, 30);
    const QColor green(30, 200, 30);
    struct Case {
        const char* name;
        QColor secondColour;
        int secondCell;
        bool exchanged;
    };
    const Case cases[] = {
        {"two filled cells", green, 2, true},
        {"a filled and an empty cell", Qt::white, 2, true},
        {"a cell with itself", green, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        configure(Cols, Rows);
        loadMatrix(red, c.secondColour);
        const bool secondFilled = c.secondColour != QColor(Qt::white);
        ASSERT_TRUE(CellFilled(state(), 1));
        ASSERT_EQ(CellFilled(state(), 2), secondFilled);
        const Color first = matrixPixel(centreOf(1).x(), centreOf(1).y());
        const Color second = matrixPixel(centreOf(2).x(), centreOf(2).y());

        clickCell(1);
        clickCell(c.secondCell);
        EXPECT_EQ(matrix().swapClicks(), 0);
        const bool swapped = c.exchanged;
        EXPECT_EQ(matrixPixel(centreOf(1).x(), centreOf(1).y()), swapped ? second : first);
        EXPECT_EQ(matrixPixel(centreOf(2).x(), centreOf(2).y()), swapped ? first : second);
        EXPECT_EQ(CellFilled(state(), 1), swapped ? secondFilled : true);
        EXPECT_EQ(CellFilled(state(), 2), swapped ? true : secondFilled);
        ASSERT_FALSE(state().AvailableList.empty());
        EXPECT_EQ(state().AvailableList[0].substr(0, 4),
                  std::string(CellFilled(state(), 1) ? "1 " : "0 ") + (CellFilled(state(), 2) ? "1 " : "0 "));
        // The window shows the exchanged pictures, and no mark is left.
        const QImage drawn = matrix().matrixPicture->grab().toImage();
        EXPECT_EQ(drawn.pixelColor(centreOf(2)).red(), RedOf(swapped ? first : second));
        EXPECT_NE(drawn.pixelColor(0, 0), MatrixWindow::ExchangeMarkColour);
    }
}

TEST_F(MatrixWindowTest, ClicksWhileRecognitionRunsExchangeNothing)
{
    configure(Cols, Rows);
    loadMatrix(QColor(200, 30, 30), QColor(30, 200, 30));

    // A first click made while stopped waits through the run.
    clickCell(1);
    ASSERT_TRUE(core->StartStop()); // its first frame draws the matrix's grid
    const Bitmap before = state().MatrixBitmap;
    clickCell(2);
    clickCell(3);
    EXPECT_EQ(matrix().swapClicks(), 1);
    EXPECT_EQ(state().MatrixBitmap, before);
    EXPECT_FALSE(core->StartStop());
    ASSERT_TRUE(waitUntil([&] { return !core->Recognising(); }));

    clickCell(2);
    EXPECT_EQ(matrix().swapClicks(), 0);
    EXPECT_NE(state().MatrixBitmap, before);
    EXPECT_EQ(matrixPixel(centreOf(2).x(), centreOf(2).y()), before.Pixel(centreOf(1).x(), centreOf(1).y()));
}

TEST_F(MatrixWindowTest, AMatrixWithoutCellsIsSafeToDrawAndClick)
{
    struct Case {
        int cols;
        int rows;
    };
    for (const Case& c : {Case{0, Rows}, Case{Cols, 0}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << c.cols << "x" << c.rows);
        configure(c.cols, c.rows, PanelWidth, PanelHeight);
        matrix().show();
        EXPECT_EQ(matrix().stretchHeight(), 0);
        EXPECT_EQ(matrix().matrixScale(), 0.0);
        // Nothing to shrink to: the window keeps its height.
        EXPECT_EQ(matrix().height(), PanelHeight);
        views.HighlightBestCell(3);
        EXPECT_FALSE(matrix().Img_border->isVisibleTo(&matrix()));
        click(150, 50);
        click(150, 50);
        EXPECT_EQ(matrix().swapClicks(), 0);
        EXPECT_FALSE(matrix().matrixPicture->grab().isNull());
    }
}

TEST_F(MatrixWindowTest, ClosingTheWindowUnchecksItsMenuItemAndHidesIt)
{
    main().show();
    ASSERT_TRUE(main().matrixWindowItem->isChecked());
    ASSERT_TRUE(matrix().isVisible());
    ASSERT_EQ(core->EditableParameters().GetParamInt(Param::ShowMatrixWindow), 1);

    QSignalSpy closed(&matrix(), &MatrixWindow::closeRequested);
    matrix().close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(matrix().isVisible());
    EXPECT_FALSE(main().matrixWindowItem->isChecked());
    EXPECT_EQ(core->EditableParameters().GetParamInt(Param::ShowMatrixWindow), 0);
}

} // namespace
} // namespace okulon
