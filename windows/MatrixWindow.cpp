#include "MatrixWindow.h"

#include "ApplicationCore.h"
#include "MessageIds.h"
#include "Numbers.h"
#include "ViewSignals.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <string>

namespace okulon {

namespace {

const char* const WindowTitle = "Matrix of Samples";
// The cell's outline and the one just inside it.
constexpr int ExchangeMarkLines = 2;

// A length in pixels from a scaled value: halves to even, held to what a
// widget can be.
int PixelsOf(double v)
{
    return static_cast<int>(std::clamp(RoundHalfEven(v), 0.0, static_cast<double>(QWIDGETSIZE_MAX)));
}

} // namespace

MatrixShape MatrixShape::Of(const TrackerState& s)
{
    return {s.MatrixCols, s.MatrixRows, s.SampleWidth, s.SampleHeight};
}

int StretchedHeight(const MatrixShape& shape, int width)
{
    if (!shape.HasArea() || width <= 0)
        return 0;
    const double rowsToCols = static_cast<double>(shape.Rows) * shape.SampleHeight /
                              (static_cast<double>(shape.Cols) * shape.SampleWidth);
    return PixelsOf(rowsToCols * width);
}

double ScaleForWidth(const MatrixShape& shape, int width)
{
    if (!shape.HasArea() || width <= 0)
        return 0.0;
    return width / (static_cast<double>(shape.Cols) * shape.SampleWidth);
}

std::optional<MatrixCell> CellAt(const MatrixShape& shape, int panelWidth, int x, int y)
{
    if (!shape.HasArea() || panelWidth <= 0)
        return std::nullopt;
    const double colWidth = static_cast<double>(panelWidth) / shape.Cols;
    const double rowHeight = shape.SampleHeight * static_cast<double>(panelWidth) /
                             (static_cast<double>(shape.Cols) * shape.SampleWidth);
    // Columns are counted from 1 here, rows from 0.
    const int colNum = RoundToInt16(x / colWidth + 0.5);
    const int rowNum = RoundToInt16(y / rowHeight - 0.5);
    if (colNum < 1 || colNum > shape.Cols || rowNum < 0 || rowNum >= shape.Rows)
        return std::nullopt;
    return MatrixCell{colNum - 1, rowNum, shape.Cols * rowNum + colNum};
}

MatrixPicture::MatrixPicture(QWidget* parent)
    : QWidget(parent)
{
    // The painter covers every pixel: white where there is no matrix.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MatrixPicture::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    if (m_painter)
        m_painter(painter);
}

void MatrixPicture::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit pressed(event->button(), at.x(), at.y());
}

MatrixWindow::MatrixWindow(ApplicationCore& core, ViewSignals& views, QWidget* parent)
    : QWidget(parent)
    , m_core(core)
{
    setObjectName(QStringLiteral("Obr_debug"));
    setWindowTitle(QString::fromLatin1(WindowTitle));
    // The main window shows and hides this window; closing it must never end
    // the program.
    setAttribute(Qt::WA_QuitOnClose, false);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    // The corner is the frame's, as stored places are: the title bar stays on the screen.
    move(DefaultLeftPx, DefaultTopPx);
    resize(DefaultWidthPx, DefaultHeightPx);

    matrixPanel = new QWidget(this);
    matrixPanel->setObjectName(QStringLiteral("Panel1"));
    matrixPanel->setAutoFillBackground(true);
    // The picture covers the whole panel, so that a click anywhere in the
    // window is mapped, also below or beside the drawn matrix.
    matrixPicture = new MatrixPicture(matrixPanel);
    matrixPicture->setObjectName(QStringLiteral("Pictot_obr1"));
    matrixPicture->setPainter([this](QPainter& painter) { paintPicture(painter); });
    Img_border = new QLabel(matrixPanel);
    Img_border->setObjectName(QStringLiteral("Img_border"));
    // The frame lies over the best cell; a click on it must reach the cell.
    Img_border->setAttribute(Qt::WA_TransparentForMouseEvents);
    Img_border->hide();

    connect(matrixPicture, &MatrixPicture::pressed, this, &MatrixWindow::matrixPressed);
    connect(&views, &ViewSignals::matrixChanged, this, &MatrixWindow::fitToWindow);
    connect(&views, &ViewSignals::bestCellChanged, this, &MatrixWindow::PlaceBestCellFrame);

    m_captions = CaptionNode::ForWindow(this);
    // The panel has no text of its own; the last line keeps the section's length.
    m_captions->addText(QString());
    while (CaptionCount(*m_captions) < CaptionLines)
        m_captions->addText(QString());

    m_core.WindowPlaces().attachWindow(Profiles::ObrDebug, &m_geometry);
    fitToWindow();
}

MatrixWindow::~MatrixWindow()
{
    m_core.WindowPlaces().detachWindow(Profiles::ObrDebug, &m_geometry, true);
}

QRect MatrixWindow::cellRect(int col, int row) const
{
    const MatrixShape shape = MatrixShape::Of(m_core.State());
    const double w = shape.SampleWidth * m_matrixScale;
    const double h = shape.SampleHeight * m_matrixScale;
    const QPoint topLeft(PixelsOf(col * w), PixelsOf(row * h));
    const QPoint bottomRight(PixelsOf((col + 1) * w), PixelsOf((row + 1) * h));
    return {topLeft, QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y())};
}

void MatrixWindow::fitToWindow()
{
    const TrackerState& s = m_core.State();
    const MatrixShape shape = MatrixShape::Of(s);
    // A hidden window gets its resize events only when shown: the panel
    // follows the window here, so that a redraw while hidden uses its size.
    matrixPanel->setGeometry(rect());
    matrixPicture->setGeometry(matrixPanel->rect());

    m_stretchWidth = matrixPanel->width();
    m_stretchHeight = StretchedHeight(shape, m_stretchWidth);
    m_matrixScale = ScaleForWidth(shape, m_stretchWidth);

    // The window never shows white below the matrix: it shrinks to the drawn
    // matrix, and never grows.
    const double drawnHeight = shape.Rows * shape.SampleHeight * m_matrixScale;
    if (drawnHeight >= 1.0 && matrixPanel->height() > drawnHeight) {
        resize(width(), PixelsOf(drawnHeight));
        matrixPanel->setGeometry(rect());
        matrixPicture->setGeometry(matrixPanel->rect());
    }

    sizeBorder();
    PlaceBestCellFrame(s.BestCell);
    matrixPicture->update();
}

void MatrixWindow::sizeBorder()
{
    const MatrixShape shape = MatrixShape::Of(m_core.State());
    const QSize size(PixelsOf(shape.SampleWidth * m_matrixScale), PixelsOf(shape.SampleHeight * m_matrixScale));
    // The matrix redraws after every matching pass; the frame only changes
    // with the scale.
    if (BorderBitmap.size() == size && Img_border->size() == size)
        return;
    BorderBitmap = QImage(size, QImage::Format_ARGB32_Premultiplied);
    BorderBitmap.fill(FrameColour);
    if (size.width() > 2 * FrameLinePx && size.height() > 2 * FrameLinePx) {
        QPainter painter(&BorderBitmap);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(FrameLinePx, FrameLinePx, size.width() - 2 * FrameLinePx,
                               size.height() - 2 * FrameLinePx),
                         Qt::transparent);
    }
    Img_border->setPixmap(QPixmap::fromImage(BorderBitmap));
    Img_border->resize(size);
}

void MatrixWindow::PlaceBestCellFrame(int cell)
{
    if (cell < 0)
        return;
    const TrackerState& s = m_core.State();
    // A cell the matrix does not have (none at all without columns or rows)
    // is not framed.
    if (cell == 0 || cell > s.CellCount || s.MatrixCols <= 0) {
        Img_border->hide();
        return;
    }
    const int col = (cell - 1) % s.MatrixCols;
    const int row = (cell - 1) / s.MatrixCols;
    Img_border->move(PixelsOf(col * s.SampleWidth * m_matrixScale), PixelsOf(row * s.SampleHeight * m_matrixScale));
    Img_border->show();
}

void MatrixWindow::paintPicture(QPainter& painter) const
{
    painter.fillRect(matrixPicture->rect(), Qt::white);
    const Bitmap& matrix = m_core.State().MatrixBitmap;
    if (m_stretchWidth > 0 && m_stretchHeight > 0 && matrix.Width() > 0 && matrix.Height() > 0) {
        // Drawn from the engine's pixels in place (red, green, blue, unused:
        // the toolkit's RGBX layout), without a copy per redraw.
        const QImage view(reinterpret_cast<const uchar*>(matrix.Row(0)), matrix.Width(), matrix.Height(),
                          static_cast<qsizetype>(matrix.Width()) * 4, QImage::Format_RGBX8888);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(QRect(0, 0, m_stretchWidth, m_stretchHeight), view);
    }
    if (m_swapClicks == 1) {
        // Two outlines one pixel apart, each covering the cell's edge pixels.
        QRect r = cellRect(m_swapFirst.Col, m_swapFirst.Row);
        painter.setPen(QPen(ExchangeMarkColour, 0));
        painter.setBrush(Qt::NoBrush);
        for (int line = 0; line < ExchangeMarkLines; ++line) {
            if (r.width() >= 1 && r.height() >= 1)
                painter.drawRect(r.adjusted(0, 0, -1, -1));
            r.adjust(1, 1, -1, -1);
        }
    }
}

void MatrixWindow::matrixPressed(Qt::MouseButton /*button*/, int x, int y)
{
    const TrackerState& s = m_core.State();
    const std::optional<MatrixCell> cell = CellAt(MatrixShape::Of(s), matrixPanel->width(), x, y);
    if (!cell || cell->Cell > s.CellCount) {
        // Nothing is chosen, and an exchange waiting for its second cell goes on waiting.
        m_core.LogLine("No cell of the matrix of samples at (" + std::to_string(x) + ", " + std::to_string(y) +
                           "): nothing was chosen",
                       LogCode::Event);
        return;
    }
    if (s.CellMode == -1) {
        // While sampling a click chooses the cell for the next sample and
        // nothing else: it does not count as a click of an exchange.
        m_core.ArmCell(cell->Cell);
        return;
    }
    if (s.StopRequested)
        exchangeClick(*cell);
}

void MatrixWindow::exchangeClick(const MatrixCell& cell)
{
    if (m_swapClicks == 0) {
        m_swapClicks = 1;
        m_swapFirst = cell;
        matrixPicture->update();
        return;
    }
    const MatrixCell first = m_swapFirst;
    m_swapClicks = 0;
    m_swapFirst = {};
    // The core exchanges flags and pictures, re-takes both cells from their new
    // pictures and refills the list of samples; its matrix change redraws this
    // window. A refusal (a cell exchanged with itself) is in the event log.
    m_core.ExchangeCells(first.Cell, cell.Cell);
    matrixPicture->update();
}

void MatrixWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitToWindow();
}

void MatrixWindow::closeEvent(QCloseEvent* event)
{
    requestClose();
    // Hidden, never destroyed: accepting the close only hides the window.
    event->accept();
}

void MatrixWindow::requestClose()
{
    emit closeRequested();
}

} // namespace okulon
