// The demo's stand-in for a camera viewer: a window that shows a synthetic
// eye, open or closed, with a little life in it (the picture moves by a pixel
// or two and its noise changes), and a line that tells what the demo does.
#pragma once

#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace okulon {

class DemoViewer : public QWidget {
    Q_OBJECT

public:
    // Picture refreshes a second, as a camera viewer would show them.
    static constexpr int PicturesPerSecond = 10;

    explicit DemoViewer(QWidget* parent = nullptr);

    void SetEyeClosed(bool closed);
    bool EyeClosed() const { return m_closed; }
    void SetStatus(const QString& text);
    // The screen position of the eye picture's top-left pixel.
    QPoint PictureOrigin() const;
    QSize PictureSize() const;

signals:
    // The user closed the viewer: the demo is over.
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void nextPicture();

    std::vector<QImage> m_open;
    std::vector<QImage> m_closedPictures;
    QLabel m_status;
    QTimer m_animation;
    bool m_closed = false;
    std::size_t m_index = 0;
};

} // namespace okulon
