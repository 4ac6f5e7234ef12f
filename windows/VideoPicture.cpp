/*
 * Shows the engine's bitmap unscaled from the widget's top-left corner, over black, and reports
 * presses in the same pixel coordinates. The widget only refers to the bitmap, which must
 * therefore outlive it.
 */
#include "VideoPicture.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace okulon {

QImage ToImage(const Bitmap& bitmap)
{
    if (bitmap.Width() <= 0 || bitmap.Height() <= 0)
        return {};
    // The engine's pixels are the bytes red, green, blue, unused: the
    // toolkit's RGBX layout, which ignores the fourth byte.
    const QImage view(reinterpret_cast<const uchar*>(bitmap.Row(0)), bitmap.Width(), bitmap.Height(),
                      static_cast<qsizetype>(bitmap.Width()) * 4, QImage::Format_RGBX8888);
    // The view borrows the bitmap's memory; the deep copy stays valid when the engine redraws or
    // frees it.
    return view.copy();
}

VideoPicture::VideoPicture(const Bitmap& video, QWidget* parent)
    : QWidget(parent)
    , m_video(video)
{
    // Qt no longer clears the background, so paintEvent has to cover the whole exposed area
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize VideoPicture::sizeHint() const
{
    return {m_video.Width(), m_video.Height()};
}

QImage VideoPicture::image() const
{
    return ToImage(m_video);
}

void VideoPicture::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.fillRect(event->rect(), Qt::black);
    if (m_video.Width() <= 0 || m_video.Height() <= 0)
        return;
    // Borrowed pixels suffice here, as the view ends with this call.
    const QImage view(reinterpret_cast<const uchar*>(m_video.Row(0)), m_video.Width(), m_video.Height(),
                      static_cast<qsizetype>(m_video.Width()) * 4, QImage::Format_RGBX8888);
    p.drawImage(QPoint(0, 0), view);
}

void VideoPicture::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit pressed(event->button(), at.x(), at.y());
}

} // namespace okulon
