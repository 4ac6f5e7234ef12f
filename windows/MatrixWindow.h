// The matrix of samples window: every cell's sample picture at its place in
// the grid, scaled to the window's width, with a red frame around the cell
// that matched best in the last frame. A click on a cell chooses it for the
// next sample while sampling; while recognition is stopped, two clicks
// exchange two cells.
#pragma once

#include "CaptionTree.h"
#include "StoredGeometry.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPainter;

namespace okulon {

class ApplicationCore;
class ViewSignals;
struct TrackerState;

// The matrix's grid as the window scales it.
struct MatrixShape {
    int Cols = 0;
    int Rows = 0;
    int SampleWidth = 0;
    int SampleHeight = 0;

    static MatrixShape Of(const TrackerState& s);
    // False when the matrix has no cells or its cells no pixels: nothing can
    // be drawn scaled or clicked.
    bool HasArea() const { return Cols > 0 && Rows > 0 && SampleWidth > 0 && SampleHeight > 0; }
};

// A cell of the matrix: its column and row (both from 0) and its number (from 1).
struct MatrixCell {
    int Col = 0;
    int Row = 0;
    int Cell = 0;
    bool operator==(const MatrixCell&) const = default;
};

// Height of the matrix drawn width pixels wide, keeping its proportions
// (halves rounded to even); 0 for a matrix without area.
int StretchedHeight(const MatrixShape& shape, int width);
// Screen pixels per matrix pixel for a matrix drawn width pixels wide; 0 for
// a matrix without area.
double ScaleForWidth(const MatrixShape& shape, int width);
// The cell under the point (x, y) of a matrix drawn panelWidth pixels wide.
// The column is the nearest whole number to x / column width + 0.5 and the
// row the nearest to y / row height - 0.5 (halves to even), so a point on a
// boundary belongs to either neighbour. A point left of the first column,
// beyond the last column or row, or a matrix without area gives no cell.
std::optional<MatrixCell> CellAt(const MatrixShape& shape, int panelWidth, int x, int y);

// The picture that takes the clicks: the matrix drawn by its window.
class MatrixPicture : public QWidget {
    Q_OBJECT

public:
    using Painter = std::function<void(QPainter&)>;

    explicit MatrixPicture(QWidget* parent = nullptr);
    void setPainter(Painter painter) { m_painter = std::move(painter); }

signals:
    void pressed(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    Painter m_painter;
};

class MatrixWindow : public QWidget {
    Q_OBJECT

public:
    // The window's place and size before a profile moves it.
    static constexpr int DefaultLeftPx = 0;
    static constexpr int DefaultTopPx = 420;
    static constexpr int DefaultWidthPx = 320;
    static constexpr int DefaultHeightPx = 160;
    // The language texts give this window its title, the panel's caption and
    // one line nobody sees.
    static constexpr int CaptionLines = 3;
    // The best-cell frame.
    static constexpr int FrameLinePx = 2;
    static inline const QColor FrameColour{255, 0, 0};
    // The outline of the first cell of an exchange still waiting for its second.
    static inline const QColor ExchangeMarkColour{70, 0, 255};

    // The window follows the matrix and the best cell through views, and
    // registers its geometry with the profiles' storage for this window,
    // restoring it from the default profile. core must outlive the window:
    // its destruction saves the geometry.
    MatrixWindow(ApplicationCore& core, ViewSignals& views, QWidget* parent = nullptr);
    ~MatrixWindow() override;

    // The captioned components, in the order the language texts walk them.
    ICaptioned* captions() const { return m_captions.get(); }

    // The controls.
    QWidget* matrixPanel = nullptr;
    MatrixPicture* matrixPicture = nullptr;
    QLabel* Img_border = nullptr;
    // The best-cell frame as Img_border shows it: red lines, transparent inside.
    QImage BorderBitmap;

    // The scaling of the last redraw.
    int stretchWidth() const { return m_stretchWidth; }
    int stretchHeight() const { return m_stretchHeight; }
    double matrixScale() const { return m_matrixScale; }
    // Clicks of an exchange made so far (0 or 1 between clicks) and the first
    // cell, valid while one click has been made.
    int swapClicks() const { return m_swapClicks; }
    MatrixCell swapFirst() const { return m_swapFirst; }
    // Where the cell lies in the drawn matrix.
    QRect cellRect(int col, int row) const;

public slots:
    // Redraws the matrix scaled to the panel's width, shrinks the window to
    // the drawn matrix, and sizes and places the best-cell frame.
    void fitToWindow();
    // 0 hides the frame, a cell shows it around that cell; a negative value
    // leaves it as it is.
    void PlaceBestCellFrame(int cell);
    void matrixPressed(Qt::MouseButton button, int x, int y);

signals:
    // The user closed the window: the main window unchecks its matrix item and
    // records the window as hidden. The window hides itself in any case.
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void requestClose();
    void sizeBorder();
    void paintPicture(QPainter& painter) const;
    void exchangeClick(const MatrixCell& cell);

    ApplicationCore& m_core;
    WidgetGeometry m_geometry{this};
    std::unique_ptr<CaptionNode> m_captions;
    int m_stretchWidth = 0;
    int m_stretchHeight = 0;
    double m_matrixScale = 0.0;
    int m_swapClicks = 0;
    MatrixCell m_swapFirst;
};

} // namespace okulon
