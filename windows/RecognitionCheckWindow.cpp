/*
 * Shows the prompts of a running recognition check: a picture for each eye, a countdown, an
 * instruction and the progress. CheckProgress refreshes all of it from the check's current state
 * and brings the window up when it is hidden; CheckEnded hides it and passes the result on by
 * signal. Closing by the user goes through the core, which ends the check, so the result takes the
 * same way out. The m_ending flag keeps a close after the end from ending the check again.
 */
#include "RecognitionCheckWindow.h"

#include "CalibrationPromptWindow.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

namespace okulon {

namespace {

constexpr int EyeWidthPx = 147;
constexpr int EyeHeightPx = 100;
constexpr int CountdownFontPx = 32;
constexpr int InstructionFontPx = 22;
constexpr int TopMarginPx = 40;
constexpr int EyesOpen = 1;

} // namespace

RecognitionCheckWindow::RecognitionCheckWindow(ApplicationCore& core, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    , m_core(core)
{
    setObjectName(QStringLiteral("RecognitionCheckWindow"));
    setWindowTitle(QStringLiteral("Check Recognition"));
    // The main window keeps the keyboard, for F2.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::WindowText, Qt::black);
    setPalette(white);
    setAutoFillBackground(true);

    // Both pictures of an eye share one grid cell below, and showEyes leaves just one of the two
    // visible.
    m_leftOpen = new EyePicture(true, true, this);
    m_leftClosed = new EyePicture(true, false, this);
    m_rightOpen = new EyePicture(false, true, this);
    m_rightClosed = new EyePicture(false, false, this);
    for (EyePicture* eye : {m_leftOpen, m_leftClosed, m_rightOpen, m_rightClosed})
        eye->setFixedSize(EyeWidthPx, EyeHeightPx);

    countdown = new QLabel(this);
    countdown->setObjectName(QStringLiteral("lCountdown"));
    countdown->setAlignment(Qt::AlignCenter);
    QFont big(QStringLiteral("Arial"));
    big.setBold(true);
    big.setPixelSize(CountdownFontPx);
    countdown->setFont(big);
    // Twice the font size, 64 pixels, so the column does not narrow when the count drops from two
    // digits to one.
    countdown->setMinimumWidth(CountdownFontPx * 2);

    instruction = new QLabel(this);
    instruction->setObjectName(QStringLiteral("lInstruction"));
    instruction->setAlignment(Qt::AlignCenter);
    QFont words = big;
    words.setPixelSize(InstructionFontPx);
    instruction->setFont(words);

    progress = new QLabel(this);
    progress->setObjectName(QStringLiteral("lProgress"));
    progress->setAlignment(Qt::AlignCenter);

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_leftOpen, 0, 0);
    grid->addWidget(m_leftClosed, 0, 0);
    grid->addWidget(countdown, 0, 1);
    grid->addWidget(m_rightOpen, 0, 2);
    grid->addWidget(m_rightClosed, 0, 2);
    grid->addWidget(instruction, 1, 0, 1, 3);
    grid->addWidget(progress, 2, 0, 1, 3);
    // The window always takes the layout's preferred size, so it follows the length of the
    // instruction and the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    showEyes(EyesOpen);
}

// Code 2 closes the left eye, 3 the right and 4 both; any other code, 1 included, shows both open.
void RecognitionCheckWindow::showEyes(int code)
{
    const bool leftClosed = code == 2 || code == 4;
    const bool rightClosed = code == 3 || code == 4;
    m_leftOpen->setVisible(!leftClosed);
    m_leftClosed->setVisible(leftClosed);
    m_rightOpen->setVisible(!rightClosed);
    m_rightClosed->setVisible(rightClosed);
}

void RecognitionCheckWindow::placeOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QSize size = sizeHint();
    // Centred near the top of the available area. For an area of 1920 by 1040 at the origin and a
    // window 400 wide, the left edge is 959 - 200 = 759 and the top is 40. PlaceBeside then takes
    // the target area into account.
    const QRect wanted(QPoint(area.center().x() - size.width() / 2, area.top() + TopMarginPx), size);
    const QRect target = m_targetArea ? m_targetArea() : QRect();
    move(CalibrationPromptWindow::PlaceBeside(wanted, target, area));
}

void RecognitionCheckWindow::CheckProgress(const RecognitionCheck& check)
{
    const RecognitionCheck::Now now = check.Current();
    if (now.prompting) {
        showEyes(now.gesture.eyes);
        instruction->setText(QString::fromStdString(GestureText(now.gesture.eyes)));
    } else {
        showEyes(EyesOpen);
        instruction->setText(now.prompt < 0 ? QStringLiteral("Rest: the check ends in a moment")
                                            : QStringLiteral("Rest: keep the eyes open"));
    }
    countdown->setText(QString::number(now.secondsLeft));
    // The prompt index counts from zero. Index 2 reads "Prompt 3" while prompting but "Prompt 2"
    // during a rest, when that prompt is not yet counted; a negative index, the closing rest,
    // shows the full count.
    const int shown = now.prompt < 0 ? check.PromptCount() : now.prompt + (now.prompting ? 1 : 0);
    progress->setText(QStringLiteral("Prompt %1 of %2  -  F2 or closing this window ends the check")
                          .arg(shown)
                          .arg(check.PromptCount()));
    // Placed only when it comes up, after the texts are set, so the size hint fits them and the
    // window is not moved at each update. Resetting the flag lets a close end this new check.
    if (!isVisible()) {
        m_ending = false;
        placeOnScreen();
        show();
    }
}

void RecognitionCheckWindow::CheckEnded(const CheckResult& result)
{
    // Set before the signal goes out, so that a close caused by its receivers does not ask the
    // core to end the check again.
    m_ending = true;
    hide();
    emit ended(result);
}

void RecognitionCheckWindow::closeEvent(QCloseEvent* event)
{
    // Closing the window ends the check; its result comes through CheckEnded.
    if (!m_ending && m_core.CheckingRecognition())
        m_core.EndRecognitionCheck();
    event->accept();
}

void RecognitionCheckWindow::keyPressEvent(QKeyEvent* event)
{
    // Escape takes the same path as the window's close button, so it ends the check too; other
    // keys get the default handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace okulon
