/*
 * Shows the calibration prompt as four drawn eye pictures and a number on a white window. The
 * calibration drives it through ICalibrationPrompt: the overrides that take a value pass it to the
 * base class and then change the widgets to match. The open and closed picture of each side lie in
 * the same place, and EyeAction chooses which of them is visible. A move first goes through
 * PlaceBeside, which looks for a spot clear of the target area.
 */
#include "CalibrationPromptWindow.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <array>
#include <limits>

namespace okulon {

EyePicture::EyePicture(bool leftEye, bool open, QWidget* parent)
    : QWidget(parent), m_left(leftEye), m_open(open)
{
    // Mouse events pass to the widget under the picture.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EyePicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Every measure follows from the widget's size. At 147 by 100 the eye gets about 112 by 60,
    // and the margins leave room for the brow above and the lashes below.
    const QRectF r = QRectF(rect()).adjusted(width() * 0.12, height() * 0.2, -width() * 0.12, -height() * 0.2);
    // A hundredth-scale example: height 100 gives a line of 4 pixels. The lower limit keeps small
    // pictures from fading to hairlines.
    const qreal line = std::max<qreal>(1.5, height() / 25.0);
    // The brow, slanting the same way on both sides of the face.
    QPen brow(QColor(70, 45, 30), line * 1.6, Qt::SolidLine, Qt::RoundCap);
    p.setPen(brow);
    const qreal browY = r.top() - height() * 0.08;
    // y grows downwards, so the end that gets the extra line width is the lower one: the left end
    // for the left eye, the right end for the other.
    p.drawLine(QPointF(r.left(), browY + (m_left ? line : 0)), QPointF(r.right(), browY + (m_left ? 0 : line)));
    QPen lid(Qt::black, line, Qt::SolidLine, Qt::RoundCap);
    if (m_open) {
        QPainterPath eye;
        eye.moveTo(r.left(), r.center().y());
        // A quadratic curve rises only halfway to its control point. With an eye height of 60 the
        // control point is 51 above the centre and the lid peaks at 25.5, just enough for the iris
        // radius of 25.2.
        eye.quadTo(r.center().x(), r.top() - r.height() * 0.35, r.right(), r.center().y());
        eye.quadTo(r.center().x(), r.bottom() + r.height() * 0.35, r.left(), r.center().y());
        p.setPen(lid);
        p.setBrush(Qt::white);
        p.drawPath(eye);
        const qreal iris = r.height() * 0.42;
        p.setBrush(QColor(60, 110, 70));
        p.drawEllipse(r.center(), iris, iris);
        p.setBrush(Qt::black);
        p.drawEllipse(r.center(), iris * 0.45, iris * 0.45);
    } else {
        // A closed lid with its lashes.
        p.setPen(lid);
        p.setBrush(Qt::NoBrush);
        QPainterPath closed;
        closed.moveTo(r.left(), r.center().y());
        closed.quadTo(r.center().x(), r.bottom(), r.right(), r.center().y());
        p.drawPath(closed);
        // Five lashes at sixths of the curve, leaving out both corners. The factor t - 0.5 makes
        // the outer ones lean away from the middle, while the third hangs straight down.
        for (int i = 1; i <= 5; ++i) {
            const qreal t = i / 6.0;
            const QPointF base = closed.pointAtPercent(t);
            p.drawLine(base, base + QPointF((t - 0.5) * line * 4, line * 3));
        }
    }
}

CalibrationPromptWindow::CalibrationPromptWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("Form_PAK"));
    setWindowTitle(QStringLiteral("Form_PAK"));
    // Works with the window flag and the focus policy: this stops activation on showing, the flag
    // stops the window from accepting focus later, and the policy keeps the keyboard off the
    // widget itself.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    Eye = new QWidget(this);
    Eye->setObjectName(QStringLiteral("Eye"));
    ELO = new EyePicture(true, true, Eye);
    ELC = new EyePicture(true, false, Eye);
    ERO = new EyePicture(false, true, Eye);
    ERC = new EyePicture(false, false, Eye);
    ELO->setObjectName(QStringLiteral("ELO"));
    ELC->setObjectName(QStringLiteral("ELC"));
    ERO->setObjectName(QStringLiteral("ERO"));
    ERC->setObjectName(QStringLiteral("ERC"));
    for (QWidget* w : {static_cast<QWidget*>(ELO), static_cast<QWidget*>(ELC), static_cast<QWidget*>(ERO),
                       static_cast<QWidget*>(ERC)})
        w->hide();
    Lab_tak = new QLabel(QStringLiteral("4"), Eye);
    Lab_tak->setObjectName(QStringLiteral("Lab_tak"));
    Lab_tak->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    // In pixels, so the number does not follow the screen's font scaling. EyeResize leaves this
    // size as it is.
    font.setPixelSize(CountdownFontPx);
    Lab_tak->setFont(font);
    QPalette black = Lab_tak->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    Lab_tak->setPalette(black);

    Eye->setGeometry(0, 0, DesignWidthPx, DesignHeightPx);
    resize(DesignWidthPx, DesignHeightPx);
    layOutEye();
    hide();
}

// Lays the pictures out in proportion to the design width. At 354 the pictures are 147 wide and
// the right ones start at 207, which leaves 60 pixels in the middle for the number. The label
// spans the whole area to centre its text, and is lowered so that it lies behind the pictures.
void CalibrationPromptWindow::layOutEye()
{
    const int w = Eye->width();
    const int h = Eye->height();
    const int pw = PictureWidthPx * w / DesignWidthPx;
    ELO->setGeometry(0, 0, pw, h);
    ELC->setGeometry(0, 0, pw, h);
    ERO->setGeometry(w - pw, 0, pw, h);
    ERC->setGeometry(w - pw, 0, pw, h);
    Lab_tak->setGeometry(0, 0, w, h);
    Lab_tak->lower();
}

void CalibrationPromptWindow::EyeAction(int code)
{
    ICalibrationPrompt::EyeAction(code);
    // Hiding all four first means that no picture of the previous code stays behind.
    for (QWidget* w : {static_cast<QWidget*>(ELO), static_cast<QWidget*>(ELC), static_cast<QWidget*>(ERO),
                       static_cast<QWidget*>(ERC)})
        w->hide();
    // 1 is both eyes open, 2 the left closed, 3 the right closed, 4 both closed. With any other
    // code only the number remains.
    switch (code) {
    case 1:
        ELO->show();
        ERO->show();
        break;
    case 2:
        ELC->show();
        ERO->show();
        break;
    case 3:
        ELO->show();
        ERC->show();
        break;
    case 4:
        ELC->show();
        ERC->show();
        break;
    default:
        break;
    }
}

// Scales from the design size, not from the current one, so repeated calls do not add up rounding.
// 50 percent gives a window of 177 by 50 with pictures 73 wide. The limits of 1 keep the sizes
// from becoming empty at zero or below.
void CalibrationPromptWindow::EyeResize(int percent)
{
    ICalibrationPrompt::EyeResize(percent);
    const int h = percent * DesignHeightPx / 100;
    const int w = percent * DesignWidthPx / 100;
    Eye->setGeometry(0, 0, std::max(1, w), std::max(1, h));
    resize(Eye->size());
    const int pw = std::max(1, percent * PictureWidthPx / 100);
    ELO->setGeometry(0, 0, pw, Eye->height());
    ELC->setGeometry(0, 0, pw, Eye->height());
    ERO->setGeometry(Eye->width() - pw, 0, pw, Eye->height());
    ERC->setGeometry(Eye->width() - pw, 0, pw, Eye->height());
    Lab_tak->setGeometry(Eye->rect());
}

void CalibrationPromptWindow::SetNumberText(const std::string& text)
{
    ICalibrationPrompt::SetNumberText(text);
    Lab_tak->setText(QString::fromStdString(text));
}

QPoint CalibrationPromptWindow::PlaceBeside(QRect wanted, QRect target, QRect screen)
{
    // An empty target area, as when none is set, never displaces the prompt.
    if (!wanted.intersects(target) || target.isEmpty())
        return wanted.topLeft();
    const int gap = 1;
    // Each candidate changes one coordinate and keeps the other. QRect's bottom and right are the
    // last pixels inside, hence the + 1. For a target with rows 100 to 199, the place below starts
    // at 201 and leaves row 200 free.
    const std::array<QPoint, 4> candidates{
        QPoint(wanted.left(), target.bottom() + 1 + gap),            // below
        QPoint(wanted.left(), target.top() - wanted.height() - gap), // above
        QPoint(target.right() + 1 + gap, wanted.top()),              // right
        QPoint(target.left() - wanted.width() - gap, wanted.top()),  // left
    };
    // Stays the answer when none of the candidates fits on the screen.
    QPoint best = wanted.topLeft();
    long long bestDistance = std::numeric_limits<long long>::max();
    for (const QPoint& c : candidates) {
        const QRect r(c, wanted.size());
        // An empty screen rectangle means that its size is unknown; then every candidate counts as
        // fitting.
        if (!screen.isEmpty() && !screen.contains(r))
            continue;
        const long long dx = c.x() - wanted.left();
        const long long dy = c.y() - wanted.top();
        // Squared distances are enough for comparing. The strict comparison lets the earlier
        // candidate win a tie: below, above, right, left.
        if (dx * dx + dy * dy < bestDistance) {
            bestDistance = dx * dx + dy * dy;
            best = c;
        }
    }
    return best;
}

// Asks for the target area anew at each move, since it may have moved meanwhile. The test uses the
// window's present size, so a resize belongs before the move. The base class gets the place really
// taken, not the wanted one.
void CalibrationPromptWindow::MoveTo(int left, int top)
{
    const QRect target = m_targetArea ? m_targetArea() : QRect();
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint at = PlaceBeside(QRect(QPoint(left, top), size()), target, screen ? screen->geometry() : QRect());
    ICalibrationPrompt::MoveTo(at.x(), at.y());
    move(at);
}

void CalibrationPromptWindow::SetVisible(bool visible)
{
    ICalibrationPrompt::SetVisible(visible);
    setVisible(visible);
}

void CalibrationPromptWindow::Repaint()
{
    // Paints at once, where update() would wait for the event loop; a caller that does not return
    // there still gets its change drawn.
    repaint();
}

void CalibrationPromptWindow::ScreenSize(int& width, int& height) const
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        width = screen->geometry().width();
        height = screen->geometry().height();
        return;
    }
    // Without a screen the base class supplies the answer.
    ICalibrationPrompt::ScreenSize(width, height);
}

} // namespace okulon
