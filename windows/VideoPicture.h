// The main window's video picture: the engine's 800 x 600 video bitmap drawn
// 1:1, so that a press lands on the target pixel under the pointer.
#pragma once

#include "Bitmap.h"

#include <QWidget>

namespace okulon {

class VideoPicture : public QWidget {
    Q_OBJECT

public:
    VideoPicture(const Bitmap& video, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The picture as it is drawn (for tests and screenshots).
    QImage image() const;

signals:
    void pressed(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const Bitmap& m_video;
};

// A bitmap of the engine (red in the low byte) as a picture of the toolkit.
QImage ToImage(const Bitmap& bitmap);

} // namespace okulon
