/*
 * Renders all pictures of the open and the closed eye once, at construction, and afterwards only
 * chooses among them. The timer advances m_index and SetEyeClosed switches the set; both just
 * request a repaint, and paintEvent draws the chosen picture.
 */
#include "DemoViewer.h"

#include "SyntheticEye.h"

#include <QPainter>
#include <QVBoxLayout>

namespace okulon {

namespace {

// Different pictures of each state, shown in turn.
constexpr int PicturesPerState = 6;
constexpr int StatusHeight = 28;

// Copies channel by channel, so the result does not depend on how Color packs its bits. The image
// owns its pixels and may outlive the bitmap.
QImage ToImage(const Bitmap& b)
{
    QImage image(b.Width(), b.Height(), QImage::Format_RGB32);
    for (int y = 0; y < b.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const Color* row = b.Row(y);
        for (int x = 0; x < b.Width(); ++x)
            line[x] = qRgb(RedOf(row[x]), GreenOf(row[x]), BlueOf(row[x]));
    }
    return image;
}

std::vector<QImage> Pictures(bool open)
{
    std::vector<QImage> pictures;
    for (int i = 0; i < PicturesPerState; ++i) {
        replay::EyeScene scene;
        scene.open = open;
        // For i = 0 to 5 this gives -2, 0, 2, -1, 1, -2.
        scene.jitterX = (i * 7 % 5) - 2;
        scene.jitterY = (i * 3 % 3) - 1;
        // Open pictures take seeds 1 to 6 and closed ones 101 to 106, so no two share a seed.
        scene.seed = static_cast<std::uint32_t>(i + (open ? 1 : 101));
        pictures.push_back(ToImage(replay::RenderEyeScene(scene)));
    }
    return pictures;
}

} // namespace

DemoViewer::DemoViewer(QWidget* parent)
    : QWidget(parent)
    , m_open(Pictures(true))
    , m_closedPictures(Pictures(false))
{
    setWindowTitle(QStringLiteral("Okulon demo: a synthetic eye"));
    const QSize picture = PictureSize();
    // The size is fixed because the picture is drawn unscaled and the target area is laid over it
    // in screen pixels.
    setFixedSize(picture.width(), picture.height() + StatusHeight);
    m_status.setParent(this);
    m_status.setGeometry(4, picture.height(), picture.width() - 8, StatusHeight);
    m_status.setStyleSheet(QStringLiteral("color: white;"));
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    // paintEvent covers only the picture; the strip behind the status text gets its black from
    // this fill.
    setAutoFillBackground(true);
    connect(&m_animation, &QTimer::timeout, this, &DemoViewer::nextPicture);
    // 1000 / 10 = 100 ms a picture, so the six repeat every 600 ms.
    m_animation.start(1000 / PicturesPerSecond);
}

QSize DemoViewer::PictureSize() const
{
    return m_open.front().size();
}

QPoint DemoViewer::PictureOrigin() const
{
    // The picture is drawn at the window's inner corner, so title bar and borders are not counted.
    // The value is dependable only once the window has been shown and placed.
    return mapToGlobal(QPoint(0, 0));
}

void DemoViewer::SetEyeClosed(bool closed)
{
    if (closed == m_closed)
        return;
    m_closed = closed;
    update();
}

void DemoViewer::SetStatus(const QString& text)
{
    m_status.setText(text);
}

void DemoViewer::nextPicture()
{
    // Wraps from 5 to 0, which keeps the index valid for both sets.
    m_index = (m_index + 1) % PicturesPerState;
    update(QRect(QPoint(0, 0), PictureSize()));
}

void DemoViewer::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit closed();
}

void DemoViewer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, (m_closed ? m_closedPictures : m_open)[m_index]);
}

} // namespace okulon
