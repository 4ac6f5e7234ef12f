/*
 * Keeps the main window's content in step with the core's state. The view signals carry no data
 * used here: each one makes the matching part read the state again, be it the video, the
 * statistics line or one of the two lists. The statistics line also depends on a caption and two
 * running flags held here, whose setters rebuild it at once. Placement is separate: layOut runs
 * after creation and on each resize, and leaves the video picture where createControls put it.
 */
#include "MainWindowViews.h"

#include "ApplicationCore.h"
#include "VideoPicture.h"
#include "ViewSignals.h"

#include <QLabel>
#include <QListWidget>

#include <algorithm>

namespace okulon {

MainWindowViews::MainWindowViews(ApplicationCore& core, ViewSignals& viewSignals, QWidget* parent)
    : QWidget(parent)
    , m_core(core)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);
    createControls();

    // Connected after createControls, because the picture must exist to be a receiver. update()
    // only schedules a repaint, so several changes in quick succession can end in one.
    connect(&viewSignals, &ViewSignals::videoChanged, videoPicture, qOverload<>(&QWidget::update));
    connect(&viewSignals, &ViewSignals::statisticsChanged, this, &MainWindowViews::updateStatisticsLine);
    connect(&viewSignals, &ViewSignals::recognisedListChanged, this, &MainWindowViews::showRecognisedList);
    connect(&viewSignals, &ViewSignals::availableListChanged, this, &MainWindowViews::showAvailableList);
}

void MainWindowViews::createControls()
{
    statisticsLine = new QLabel(this);
    statisticsLine->setObjectName(QStringLiteral("Lab_infoWobr"));
    statisticsLine->setToolTip(QStringLiteral("Совпадение"));
    statisticsLine->setAutoFillBackground(true);
    QPalette lp = statisticsLine->palette();
    lp.setColor(QPalette::Window, Qt::white);
    lp.setColor(QPalette::WindowText, Qt::black);
    statisticsLine->setPalette(lp);

    videoPicture = new VideoPicture(m_core.State().Video, this);
    videoPicture->setObjectName(QStringLiteral("pic2"));
    // Placed once, directly under the statistics line: y from 24 to 624. A resize does not touch
    // it.
    videoPicture->setGeometry(0, StatisticsLineHeightPx, VideoWidthPx, VideoHeightPx);

    listsPanel = new QWidget(this);
    listsPanel->setObjectName(QStringLiteral("Panel1"));
    listsPanel->setAutoFillBackground(true);
    recognisedList = new QListWidget(listsPanel);
    recognisedList->setObjectName(QStringLiteral("ListBox1"));
    recognisedList->setToolTip(QStringLiteral("Распознанные обр."));
    availableList = new QListWidget(listsPanel);
    availableList->setObjectName(QStringLiteral("ListBox2"));
    availableList->setToolTip(QStringLiteral("Доступные обр."));
    for (QListWidget* l : {recognisedList, availableList}) {
        // The lists never take the keyboard focus, so a click on one does not draw the keys away
        // from the window.
        l->setFocusPolicy(Qt::NoFocus);
        l->setUniformItemSizes(true);
    }
    layOut();
}

void MainWindowViews::layOut()
{
    const int w = width();
    statisticsLine->setGeometry(0, 0, w, StatisticsLineHeightPx);
    // A negative parameter counts as 0 and folds the panel away.
    const int panelHeight = std::max(0, m_core.ParameterInt(Param::ListPanelHeight));
    listsPanel->setGeometry(0, height() - panelHeight, w, panelHeight);
    availableList->setGeometry(0, 0, std::min(AvailableListWidthPx, w), panelHeight);
    // At a width of 800 the available list takes 0 to 111 and this one the remaining 689. At 100
    // the first shrinks to 100 and this one gets width 0, never a negative one.
    recognisedList->setGeometry(AvailableListWidthPx, 0, std::max(0, w - AvailableListWidthPx), panelHeight);
    // The panel may overlap the picture: at a height of 650 and a panel of 100 it starts at 550,
    // above the picture's lower edge at 624, and has to lie on top.
    listsPanel->raise();
}

void MainWindowViews::resizeEvent(QResizeEvent* event)
{
    layOut();
    QWidget::resizeEvent(event);
}

void MainWindowViews::showRecognisedList()
{
    // The size is compared first, so with a shorter list neither front() nor lines[shown - 1] is
    // read. With 3 lines shown and 5 in the state, equal first and third lines mean that only
    // indices 3 and 4 are added.
    const auto& lines = m_core.State().RecognisedList;
    const int shown = recognisedList->count();
    // The list mostly grows at its end: add only what is new.
    const bool grows = static_cast<int>(lines.size()) >= shown
        && (shown == 0
            || (recognisedList->item(0)->text() == QString::fromStdString(lines.front())
                && recognisedList->item(shown - 1)->text() == QString::fromStdString(lines[shown - 1])));
    // A shorter list, or a different line at either end, means another list: it is filled anew.
    if (!grows) {
        recognisedList->clear();
        for (const std::string& l : lines)
            recognisedList->addItem(QString::fromStdString(l));
    } else {
        for (std::size_t i = static_cast<std::size_t>(shown); i < lines.size(); ++i)
            recognisedList->addItem(QString::fromStdString(lines[i]));
    }
    recognisedList->scrollToBottom();
}

void MainWindowViews::showAvailableList()
{
    availableList->clear();
    for (const std::string& l : m_core.State().AvailableList)
        availableList->addItem(QString::fromStdString(l));
}

void MainWindowViews::setStatusCaption(const QString& caption)
{
    m_statusCaption = caption;
    updateStatisticsLine();
}

void MainWindowViews::setRecognitionRunning(bool running)
{
    m_running = running;
    updateStatisticsLine();
}

void MainWindowViews::setCalibrationRunning(bool running)
{
    m_calibrating = running;
    updateStatisticsLine();
}

QString MainWindowViews::statusText() const
{
    const TrackerState& s = m_core.State();
    // Calibration is tested first, so it wins if both flags are set; a missing receiver is
    // mentioned only while recognition runs.
    if (m_calibrating)
        return QStringLiteral("calibration running");
    if (!m_running)
        return QStringLiteral("stopped");
    if (s.ReceiverWindow == 0)
        return QStringLiteral("no window titled \"%1\" found").arg(QString::fromStdString(s.ReceiverCaption));
    return QStringLiteral("recognising");
}

void MainWindowViews::updateStatisticsLine()
{
    // The caption is put in front with a space: "Status:" and "stopped" give "Status: stopped".
    // Without a caption the bare status stands alone.
    const QString status = m_statusCaption.isEmpty() ? statusText() : m_statusCaption + u' ' + statusText();
    const TrackerState& s = m_core.State();
    // While recognising, the statistics of the last frame; what else matters
    // (no receiver) follows them.
    const QString statistics = QString::fromStdString(s.StatisticsLine);
    QString line;
    if (m_calibrating) {
        // The calibration reports where it found the eyes there.
        line = statistics.trimmed().isEmpty() ? status : status + QStringLiteral("   ") + statistics;
    } else if (m_running && !statistics.isEmpty()) {
        line = statistics;
        if (s.ReceiverWindow == 0)
            line += QStringLiteral("   ") + status;
    } else {
        // Reached when stopped, and also while recognising before the first statistics have
        // arrived.
        line = status;
    }
    // Called for each change of the statistics, so an unchanged text is not set again and causes
    // no repaint.
    if (statisticsLine->text() != line)
        statisticsLine->setText(line);
}

} // namespace okulon
