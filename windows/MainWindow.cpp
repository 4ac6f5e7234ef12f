#include "MainWindow.h"

#include "ApplicationCore.h"
#include "Dialogs.h"
#include "CaptureFrameWindow.h"
#include "MainWindowViews.h"
#include "ProgramInfo.h"
#include "VideoPicture.h"
#include "ViewSignals.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace okulon {

MainWindow::MainWindow(ApplicationCore& core, ViewSignals& viewSignals, IDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent)
    , m_core(core)
    , m_viewSignals(viewSignals)
    , m_dialogs(dialogs)
    , m_geometry(this)
{
    setObjectName(QStringLiteral("RaspGlaz"));
    setWindowTitle(QStringLiteral("Okulon"));
    // The corner is the frame's, as stored places are: the title bar stays on the screen.
    move(0, 0);
    resize(DefaultWidthPx, DefaultHeightPx);

    views = new MainWindowViews(m_core, m_viewSignals, this);
    setCentralWidget(views);
    connect(views->videoPicture, &VideoPicture::pressed, this, &MainWindow::videoPressed);
    createMenu();
    createSamplePopupMenu();
    buildCaptionTree();
    connectViews();
    // The language walk writes the Start item's design text; while recognition
    // runs it must say Stop, whatever switched the language.
    m_core.SetLanguageAppliedHandler([this] { refreshStartStopCaption(); });

    // Where the video picture lies in the window, kept with the geometry.
    auto pictureCoordinate = [this](const char* name, bool horizontal) {
        m_geometry.addValue(
            QString::fromLatin1(name),
            [this, horizontal] {
                const VideoPicture* picture = views->videoPicture;
                return QString::number(horizontal ? picture->x() : picture->y());
            },
            [this, horizontal](const QString& v) {
                bool ok = false;
                const int value = v.toInt(&ok);
                VideoPicture* picture = views->videoPicture;
                if (ok)
                    picture->move(horizontal ? value : picture->x(), horizontal ? picture->y() : value);
            });
    };
    pictureCoordinate("pic2_Left", true);
    pictureCoordinate("pic2_Top", false);
    // Kept in the profile, empty, for the files of older versions.
    m_geometry.addValue(QStringLiteral("sizx"), [] { return QString(); }, nullptr);
    m_geometry.addValue(QStringLiteral("sizy"), [] { return QString(); }, nullptr);
}

MainWindow::~MainWindow()
{
    m_core.SetLanguageAppliedHandler(nullptr);
    m_core.WindowPlaces().detachWindow(Profiles::RaspGlaz, &m_geometry, false);
}

void MainWindow::buildCaptionTree()
{
    m_captions = CaptionNode::ForWindow(this);
    CaptionNode& root = *m_captions;
    // The label's language text is the head of the status shown while the
    // statistics of a frame are not (stopped, calibrating).
    root.add([this] { return views->statusCaption(); }, [this](const QString& caption) { views->setStatusCaption(caption); });
    root.addText(QString()); // the lists panel: a panel without text
    root.addText(QString()); // the third status field the language texts name
    CaptionNode& menu = root.addMenu(mainMenu);
    std::function<void(CaptionNode&, QMenu*)> addItems = [&](CaptionNode& node, QMenu* m) {
        for (QAction* a : m->actions()) {
            if (m_uncaptioned.contains(a))
                continue;
            CaptionNode& child = node.addAction(a);
            if (a->menu())
                addItems(child, a->menu());
        }
    };
    addItems(menu, mainMenu);
    // The popup menu holds no caption of its own but takes the line before its items.
    CaptionNode& popup = root.addText(QString());
    addItems(popup, samplePopupMenu);
    while (CaptionCount(root) < CaptionSectionLines)
        root.addText(QString());
}

void MainWindow::connectViews()
{
    connect(&m_viewSignals, &ViewSignals::startStopChanged, this, &MainWindow::setRecognitionRunning);
    connect(&m_viewSignals, &ViewSignals::calibrationChanged, this, &MainWindow::setCalibrationRunning);
    // A pause made anywhere (the pause key, the eyes, this menu) shows here.
    pauseOutputItem->setChecked(m_core.OutputPaused());
    connect(&m_viewSignals, &ViewSignals::outputPauseChanged, pauseOutputItem, &QAction::setChecked);
    connect(&m_viewSignals, &ViewSignals::viewParametersApplied, this, &MainWindow::applyViewParameters);
    connect(&m_viewSignals, &ViewSignals::hideForConfigurationRequested, this, &MainWindow::hideForConfiguration);
    connect(&m_viewSignals, &ViewSignals::mainWindowShowRequested, this, [this] {
        if (!m_closing)
            show();
    });
}

void MainWindow::setSecondaryWindows(const SecondaryWindows& windows)
{
    m_windows = windows;
    // F11 ends the calibration from every window of ours, as the menu's keys
    // work from every one of them.
    for (QWidget* w : {static_cast<QWidget*>(windows.captureFrame), windows.about, windows.settings, windows.eventLog,
                       windows.matrix, windows.stripes, windows.channels, windows.structures})
        if (w)
            w->installEventFilter(this);
}

void MainWindow::showAtStart()
{
    m_core.WindowPlaces().attachWindow(Profiles::RaspGlaz, &m_geometry);
    show();
    // The first line says what started (no language has been applied yet).
    m_core.LogLine("Okulon " + ProgramVersion().toStdString() + " started", LogCode::Event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched != this
        && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        calibrationKey(static_cast<QKeyEvent*>(event));
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::toggleView(QAction* item, const std::function<void(bool)>& showElement, Param parameter,
                           bool onlyWhileVisible, bool focusBack, QWidget* window)
{
    // A checkable item has already inverted its mark when this runs.
    const bool mark = item->isChecked();
    if (onlyWhileVisible && !isVisible()) {
        item->setChecked(!mark);
    } else {
        if (showElement)
            showElement(mark);
        m_core.SetViewShown(parameter, mark);
    }
    if (focusBack && isVisible()) {
        activateWindow();
        // Activating this window raises it: the window just shown goes back
        // in front of it, where the user looks for it.
        if (window && mark && window->isVisible())
            window->raise();
    }
}

void MainWindow::secondaryWindowClosed(QAction* item)
{
    if (item->isChecked())
        item->trigger();
}

void MainWindow::showWindow(QWidget* window, bool show)
{
    if (!window)
        return;
    m_hiddenByConfiguration.removeAll(window);
    if (!show) {
        window->hide();
        return;
    }
    // Our windows that stay on top would hide it: it opens beside them. One
    // the configuration is about to hide is no longer in the way.
    QList<QRect> onTop;
    for (QWidget* w : {static_cast<QWidget*>(m_windows.captureFrame), m_windows.settings})
        if (w && w != window && w->isVisible() && !m_hiddenByConfiguration.contains(w))
            onTop << w->frameGeometry();
    if (const QScreen* screen = window->screen(); screen && !onTop.isEmpty()) {
        // Not framed yet, it gets a frame like this window's.
        const QRect frame = ExpectedFrame(window, this);
        const QRect placed = PlaceClearOf(frame, onTop, screen->availableGeometry());
        if (placed != frame)
            window->move(placed.topLeft());
    }
    window->show();
    window->raise();
}

void MainWindow::toggleAbout()
{
    if (QWidget* about = m_windows.about)
        showWindow(about, !about->isVisible());
    activateWindow();
}

void MainWindow::startStop()
{
    m_core.StartStop();
}

void MainWindow::toggleOutputPause()
{
    m_core.ToggleOutputPause("the menu");
    // The item's own check already flipped; the core's state is what it shows.
    pauseOutputItem->setChecked(m_core.OutputPaused());
}

void MainWindow::toggleSettingsWindow()
{
    toggleView(settingsWindowItem, [this](bool on) { showWindow(m_windows.settings, on); },
               Param::ShowSettingsWindow, true, true, m_windows.settings);
}

void MainWindow::toggleMatrixWindow()
{
    toggleView(matrixWindowItem, [this](bool on) { showWindow(m_windows.matrix, on); }, Param::ShowMatrixWindow, true,
               true, m_windows.matrix);
}

void MainWindow::toggleEventLog()
{
    toggleView(eventLogItem, [this](bool on) { showWindow(m_windows.eventLog, on); }, Param::ShowEventLog, true, true, m_windows.eventLog);
}

void MainWindow::toggleStripes()
{
    toggleView(stripesItem, [this](bool on) { showWindow(m_windows.stripes, on); }, Param::ShowStripesDiagram, true,
               true, m_windows.stripes);
}

void MainWindow::toggleChannels()
{
    toggleView(channelsItem, [this](bool on) { showWindow(m_windows.channels, on); }, Param::ShowChannelsDiagram,
               true, true, m_windows.channels);
}

void MainWindow::toggleStructures()
{
    toggleView(structuresItem, [this](bool on) { showWindow(m_windows.structures, on); }, Param::ShowStructuresDiagram, true,
               true, m_windows.structures);
}

void MainWindow::toggleVideo()
{
    toggleView(videoItem, [this](bool on) { views->videoPicture->setVisible(on); }, Param::ShowVideo, true, false);
}

void MainWindow::toggleStatistics()
{
    toggleView(statisticsItem, [this](bool on) { views->statisticsLine->setVisible(on); }, Param::ShowStatistics, true, false);
}

void MainWindow::toggleStructureOnVideo()
{
    toggleView(structureOnVideoItem, [this](bool on) { m_core.SetStructureOnVideo(on); }, Param::ShowStructure, false, false);
}

void MainWindow::toggleLists()
{
    toggleView(listsItem, [this](bool on) { views->listsPanel->setVisible(on); }, Param::ShowStatistics, false, false);
}

void MainWindow::hideForConfiguration()
{
    views->listsPanel->hide();
    views->videoPicture->hide();
    views->statisticsLine->hide();
    // The windows are hidden once the view parameters are in force, and only
    // those the parameters do not show: most of them are shown again a moment
    // later, and a window manager may lose a window that is unmapped and
    // mapped again within milliseconds (openbox then leaves it unmapped).
    m_hiddenByConfiguration.clear();
    for (QWidget* w : {m_windows.about, m_windows.settings, m_windows.eventLog, m_windows.channels})
        if (w && w->isVisible())
            m_hiddenByConfiguration.append(w);
}

void MainWindow::applyViewParameters(const ViewParameters& p)
{
    auto set = [this](QAction* item, std::int32_t value, QWidget* window) {
        item->setChecked(value == 1);
        showWindow(window, value == 1);
    };
    structureOnVideoItem->setChecked(p.StructureOnVideo == 1);
    set(structuresItem, p.StructuresDiagram, m_windows.structures);
    set(channelsItem, p.ChannelsDiagram, m_windows.channels);
    set(matrixWindowItem, p.MatrixWindow, m_windows.matrix);
    listsItem->setChecked(p.Lists == 1);
    statisticsItem->setChecked(p.Lists == 1);
    views->listsPanel->setVisible(p.Lists == 1);
    views->statisticsLine->show();
    views->layOut();
    set(stripesItem, p.StripesDiagram, m_windows.stripes);
    videoItem->setChecked(p.VideoImage == 1);
    views->videoPicture->setVisible(p.VideoImage == 1);
    set(settingsWindowItem, p.SettingsWindow, m_windows.settings);
    set(eventLogItem, p.EventLog, m_windows.eventLog);
    for (const QPointer<QWidget>& w : std::exchange(m_hiddenByConfiguration, {}))
        if (w)
            w->hide();
}

void MainWindow::setRecognitionRunning(bool running, const QString& caption)
{
    m_running = running;
    startStopItem->setText(caption);
    views->setRecognitionRunning(running);
    lockMenuForRecognition(running);
}

void MainWindow::refreshStartStopCaption()
{
    startStopItem->setText(m_core.Languages().messageText(MessageNumber(m_running ? Msg::Stop : Msg::Start)));
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    calibrationKey(event);
    QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event)
{
    calibrationKey(event);
    QMainWindow::keyReleaseEvent(event);
}

void MainWindow::calibrationKey(const QKeyEvent* event)
{
    if (event->key() != Qt::Key_F11 || event->isAutoRepeat())
        return;
    // Only a press made while the calibration runs may end it: the release of
    // the press that started it must not.
    if (event->type() == QEvent::KeyPress) {
        if (m_core.Calibration().Running())
            m_f11PressedDuringCalibration = true;
    } else if (event->type() == QEvent::KeyRelease && m_f11PressedDuringCalibration) {
        m_f11PressedDuringCalibration = false;
        if (m_core.Calibration().Running())
            m_core.EndCalibration();
    }
}

void MainWindow::setCalibrationRunning(bool running)
{
    views->setCalibrationRunning(running);
    m_f11PressedDuringCalibration = false;
    lockMenuForCalibration(running);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_closing) {
        event->accept();
        return;
    }
    m_closing = true;
    const QPoint frame = m_windows.captureFrame ? m_windows.captureFrame->framePosition() : QPoint(m_core.State().CaptureOrigin.X,
                                                                           m_core.State().CaptureOrigin.Y);
    if (!m_core.SaveProfileForExit(frame.x(), frame.y()))
        m_dialogs.showError(this, QStringLiteral("The profile could not be written to %1.")
                                      .arg(m_core.ProfileFiles().profileFileName()));
    hide();
    m_core.StopForExit();
    // Their close runs their menu toggle, which does nothing now that this
    // window is hidden: the profile keeps which windows were open.
    for (QWidget* w : {m_windows.settings, m_windows.about})
        if (w)
            w->close();
    if (m_windows.captureFrame)
        m_windows.captureFrame->closeForExit();
    for (QWidget* w : {m_windows.matrix, m_windows.stripes})
        if (w)
            w->close();
    m_core.LogExit();
    if (m_windows.eventLog)
        m_windows.eventLog->close();
    m_core.WindowPlaces().saveWindow(Profiles::RaspGlaz);
    event->accept();
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
}

} // namespace okulon
