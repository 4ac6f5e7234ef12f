#include "MainWindow.h"

#include "AboutWindow.h"
#include "ApplicationCore.h"
#include "Dialogs.h"
#include "CaptureFrameWindow.h"
#include "MatrixFiles.h"
#include "VideoPicture.h"
#include "ViewSignals.h"
#include "WaitCursor.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <utility>

namespace okulon {

namespace {

// Design captions (the language texts replace them at run time).
const char* const SamplePrefixes[] = {"Образец А", "Образец В", "Образец С", "Образец D", "Образец E"};
const char* const AddSampleCaptions[] = {"+ Образец А", "+ Образец В", "+ Образец C", "+ Образец D",
                                         "+ Образец E"};
constexpr int CellsPerPopupSample = 4;

const char* const LanguageFileDialogTitle = "Открыть файл локализации";
const char* const LanguageFileFilter = "Языковой файл|*.lng|все|*";
const char* const StructureFileFilter = "dat|*.dat";
const char* const MatrixFileFilter = "bmp|*.bmp";
const char* const EnglishName = "Eng";
const char* const RussianName = "Rus";

QAction* Separator(QMenu* menu, const char* name)
{
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    a->setText(QStringLiteral("-"));
    return a;
}

QAction* Item(QMenu* menu, const char* name, const char* caption, QKeySequence key = {})
{
    QAction* a = menu->addAction(QString::fromUtf8(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (!key.isEmpty())
        a->setShortcut(key);
    return a;
}

QAction* Toggle(QMenu* menu, const char* name, const char* caption, QKeySequence key = {})
{
    QAction* a = Item(menu, name, caption, key);
    a->setCheckable(true);
    return a;
}

QMenu* Submenu(QMenu* menu, const char* name, const char* caption)
{
    QMenu* m = menu->addMenu(QString::fromUtf8(caption));
    m->setObjectName(QString::fromLatin1(name));
    m->menuAction()->setObjectName(QString::fromLatin1(name));
    return m;
}

std::optional<MouseButton> EngineButton(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return MouseButton::Left;
    case Qt::RightButton:
        return MouseButton::Right;
    case Qt::MiddleButton:
        return MouseButton::Middle;
    default:
        return std::nullopt;
    }
}

} // namespace

MainWindow::MainWindow(ApplicationCore& core, ViewSignals& views, IDialogs& dialogs, QWidget* parent)
    : QMainWindow(parent)
    , m_core(core)
    , m_views(views)
    , m_dialogs(dialogs)
    , m_geometry(this)
{
    setObjectName(QStringLiteral("RaspGlaz"));
    setWindowTitle(QStringLiteral("Okulon"));
    // The corner is the frame's, as stored places are: the title bar stays on the screen.
    move(0, 0);
    resize(DefaultWidthPx, DefaultHeightPx);

    createControls();
    createMenu();
    createPopupPicMenu();
    buildCaptionTree();
    connectViews();
    // The language walk writes the Start item's design text; while recognition
    // runs it must say Stop, whatever switched the language.
    m_core.SetLanguageAppliedHandler([this] { refreshStartStopCaption(); });

    // Where the video picture lies in the window, kept with the geometry.
    auto pictureCoordinate = [this](const char* name, bool horizontal) {
        m_geometry.addValue(
            QString::fromLatin1(name),
            [this, horizontal] { return QString::number(horizontal ? pic2->x() : pic2->y()); },
            [this, horizontal](const QString& v) {
                bool ok = false;
                const int value = v.toInt(&ok);
                if (ok)
                    pic2->move(horizontal ? value : pic2->x(), horizontal ? pic2->y() : value);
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

void MainWindow::createControls()
{
    auto* central = new QWidget(this);
    QPalette pal = central->palette();
    pal.setColor(QPalette::Window, Qt::black);
    central->setPalette(pal);
    central->setAutoFillBackground(true);
    central->installEventFilter(this); // its resizes lay the controls out
    setCentralWidget(central);

    Lab_infoWobr = new QLabel(central);
    Lab_infoWobr->setObjectName(QStringLiteral("Lab_infoWobr"));
    Lab_infoWobr->setToolTip(QStringLiteral("Совпадение"));
    Lab_infoWobr->setAutoFillBackground(true);
    QPalette lp = Lab_infoWobr->palette();
    lp.setColor(QPalette::Window, Qt::white);
    lp.setColor(QPalette::WindowText, Qt::black);
    Lab_infoWobr->setPalette(lp);

    pic2 = new VideoPicture(m_core.State().Video, central);
    pic2->setObjectName(QStringLiteral("pic2"));
    pic2->setGeometry(0, StatisticsLineHeightPx, VideoWidthPx, VideoHeightPx);
    connect(pic2, &VideoPicture::pressed, this, &MainWindow::videoPressed);

    Panel1 = new QWidget(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    ListBox1 = new QListWidget(Panel1);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setToolTip(QStringLiteral("Распознанные обр."));
    ListBox2 = new QListWidget(Panel1);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setToolTip(QStringLiteral("Доступные обр."));
    for (QListWidget* l : {ListBox1, ListBox2}) {
        l->setFocusPolicy(Qt::NoFocus);
        l->setUniformItemSizes(true);
    }
    layOut();
}

void MainWindow::createMenu()
{
    QMenu* menu = menuBar()->addMenu(QStringLiteral("Menu"));
    menu->setObjectName(QStringLiteral("MainMenu1"));
    mainMenu = menu;

    aboutItem = Item(menu, "m_about", "О программе", Qt::Key_F1);
    separatorAfterAbout = Separator(menu, "MenuItem2");
    startStopItem = Item(menu, "m_play0", "Start", Qt::Key_F2);

    settingsMenu = Submenu(menu, "MenuItem18", "Настройки");
    settingsWindowItem = Toggle(settingsMenu, "miShowSettingsForm", "Отобразить форму настроек", Qt::Key_F3);
    setCurrentSettingsItem = Item(settingsMenu, "MenuItem25", "установить текущее");
    loadProfileItem = Item(settingsMenu, "Menu_LoadKonfig", "Загрузить профиль");
    saveProfileItem = Item(settingsMenu, "MenuItem16", "Сохранить профиль");
    resetSettingsItem = Item(settingsMenu, "Menu_defcfg", "Сбросить настройки");

    samplesMenu = Submenu(menu, "MenuItem17", "Образцы");
    calibrationItem = Item(samplesMenu, "Menu_ak", "Автокалибровка", Qt::Key_F11);
    channelWeightsItem = Item(samplesMenu, "Menu_ustv", "Установка весов");
    loadStructureItem = Item(samplesMenu, "MenuItem9", "load structure");
    loadMatrixItem = Item(samplesMenu, "MenuItem7", "load Matrix of Samples");
    saveMatrixItem = Item(samplesMenu, "MenuItem8", "save Matrix of Samples");
    clearMatrixItem = Item(samplesMenu, "MenuItem6", "clear Matrix of Samples");
    exportSamplesItem = Item(samplesMenu, "m_ExportMatrix", "Экспорт образцов");
    importSamplesItem = Item(samplesMenu, "m_ImportMatrix", "Импорт таблицы образцов");
    exportSamplesItem->setVisible(false);
    importSamplesItem->setVisible(false);

    mainWindowMenu = Submenu(menu, "MenuItem33", "главное окно");
    videoItem = Toggle(mainWindowMenu, "MenuItem5", "Видеоокно");
    statisticsItem = Toggle(mainWindowMenu, "MenuItem14", "Статистика");
    structureOnVideoItem = Toggle(mainWindowMenu, "MenuItem19", "Структура на видео");
    listsItem = Toggle(mainWindowMenu, "MenuItem3", "Список распознаных");
    listsItem->setVisible(false);

    languageMenu = Submenu(menu, "MenuItem11", "Язык программы");
    languageFileItem = Item(languageMenu, "miSetLanguageFile", "Загрузить языковой файл...");
    englishItem = Item(languageMenu, "miSetEnglish", "Установить Английский");
    russianItem = Item(languageMenu, "miSetRussian", "Установить Русский");
    dumpLanguageItem = Item(languageMenu, "miDumpCurrentLanguage", "Перезаписать текущий языковой файл");
    dumpLanguageItem->setVisible(false);

    matrixWindowItem = Toggle(menu, "m_MatrixObr", "Таблица образцов", Qt::Key_F5);
    eventLogItem = Toggle(menu, "m_log", "Журнал событий", Qt::Key_F6);
    stripesItem = Toggle(menu, "m_poloski", "Полоски", Qt::Key_F7);
    channelsItem = Toggle(menu, "m_debugcolor", "Диаграмма каналов", Qt::Key_F8);
    structuresItem = Toggle(menu, "m_sco9", "Окно sco_9", Qt::Key_F9);
    separatorBeforeExit = Separator(menu, "MenuItem10");
    exitItem = Item(menu, "m_halt", "Exit (Halt)", Qt::Key_F10);
    // The menu's keys work from every window of ours, not only from this one.
    const QList<QAction*> withKeys = {aboutItem, startStopItem, settingsWindowItem, calibrationItem, matrixWindowItem, eventLogItem,
                                      stripesItem, channelsItem, structuresItem, exitItem};
    for (QAction* a : withKeys)
        a->setShortcutContext(Qt::ApplicationShortcut);

    connect(aboutItem, &QAction::triggered, this, &MainWindow::toggleAbout);
    connect(startStopItem, &QAction::triggered, this, &MainWindow::startStop);
    connect(settingsWindowItem, &QAction::triggered, this, &MainWindow::toggleSettingsWindow);
    connect(setCurrentSettingsItem, &QAction::triggered, this, &MainWindow::setCurrentSettings);
    connect(loadProfileItem, &QAction::triggered, this, &MainWindow::loadProfile);
    connect(saveProfileItem, &QAction::triggered, this, &MainWindow::saveProfile);
    connect(resetSettingsItem, &QAction::triggered, this, &MainWindow::resetSettings);
    connect(calibrationItem, &QAction::triggered, this, &MainWindow::startCalibration);
    connect(channelWeightsItem, &QAction::triggered, this, &MainWindow::setChannelWeights);
    connect(loadStructureItem, &QAction::triggered, this, &MainWindow::loadStructure);
    connect(loadMatrixItem, &QAction::triggered, this, &MainWindow::loadMatrix);
    connect(saveMatrixItem, &QAction::triggered, this, &MainWindow::saveMatrix);
    connect(clearMatrixItem, &QAction::triggered, this, &MainWindow::clearMatrix);
    connect(exportSamplesItem, &QAction::triggered, this, &MainWindow::exportSamples);
    connect(importSamplesItem, &QAction::triggered, this, &MainWindow::importSamples);
    connect(videoItem, &QAction::triggered, this, &MainWindow::toggleVideo);
    connect(statisticsItem, &QAction::triggered, this, &MainWindow::toggleStatistics);
    connect(structureOnVideoItem, &QAction::triggered, this, &MainWindow::toggleStructureOnVideo);
    connect(listsItem, &QAction::triggered, this, &MainWindow::toggleLists);
    connect(languageFileItem, &QAction::triggered, this, &MainWindow::loadLanguageFile);
    connect(englishItem, &QAction::triggered, this, &MainWindow::setEnglish);
    connect(russianItem, &QAction::triggered, this, &MainWindow::setRussian);
    connect(dumpLanguageItem, &QAction::triggered, this, &MainWindow::dumpLanguage);
    connect(matrixWindowItem, &QAction::triggered, this, &MainWindow::toggleMatrixWindow);
    connect(eventLogItem, &QAction::triggered, this, &MainWindow::toggleEventLog);
    connect(stripesItem, &QAction::triggered, this, &MainWindow::toggleStripes);
    connect(channelsItem, &QAction::triggered, this, &MainWindow::toggleChannels);
    connect(structuresItem, &QAction::triggered, this, &MainWindow::toggleStructures);
    connect(exitItem, &QAction::triggered, this, &MainWindow::halt);
}

void MainWindow::createPopupPicMenu()
{
    PopupPicMenu = new QMenu(this);
    PopupPicMenu->setObjectName(QStringLiteral("PopupPicMenu"));
    for (const char* sample : SamplePrefixes) {
        QMenu* sub = PopupPicMenu->addMenu(QString::fromUtf8(sample));
        for (int c = 0; c < CellsPerPopupSample; ++c)
            sub->addAction(QStringLiteral("ячейка %1").arg(c));
    }
    for (const char* add : AddSampleCaptions)
        PopupPicMenu->addAction(QString::fromUtf8(add));
    PopupPicMenu->addAction(QStringLiteral("Нет образца"));
}

void MainWindow::buildCaptionTree()
{
    m_captions = CaptionNode::ForWindow(this);
    CaptionNode& root = *m_captions;
    // The label's language text is the head of the status shown while the
    // statistics of a frame are not (stopped, calibrating).
    root.add([this] { return m_statusCaption; },
             [this](const QString& caption) {
                 m_statusCaption = caption;
                 updateStatisticsLine();
             });
    root.addText(QString()); // Panel1: a panel without text
    root.addText(QString()); // the third status field the language texts name
    CaptionNode& menu = root.addMenu(mainMenu);
    std::function<void(CaptionNode&, QMenu*)> addItems = [&](CaptionNode& node, QMenu* m) {
        for (QAction* a : m->actions()) {
            CaptionNode& child = node.addAction(a);
            if (a->menu())
                addItems(child, a->menu());
        }
    };
    addItems(menu, mainMenu);
    // The popup menu holds no caption of its own but takes the line before its items.
    CaptionNode& popup = root.addText(QString());
    addItems(popup, PopupPicMenu);
    while (CaptionCount(root) < CaptionSectionLines)
        root.addText(QString());
}

void MainWindow::connectViews()
{
    const TrackerState& s = m_core.State();
    connect(&m_views, &ViewSignals::videoChanged, pic2, qOverload<>(&QWidget::update));
    connect(&m_views, &ViewSignals::statisticsChanged, this, &MainWindow::updateStatisticsLine);
    connect(&m_views, &ViewSignals::recognisedListChanged, this, [this, &s] {
        const auto& lines = s.RecognisedList;
        const int shown = ListBox1->count();
        // The list mostly grows at its end: add only what is new.
        const bool grows = static_cast<int>(lines.size()) >= shown
            && (shown == 0
                || (ListBox1->item(0)->text() == QString::fromStdString(lines.front())
                    && ListBox1->item(shown - 1)->text() == QString::fromStdString(lines[shown - 1])));
        if (!grows) {
            ListBox1->clear();
            for (const std::string& l : lines)
                ListBox1->addItem(QString::fromStdString(l));
        } else {
            for (std::size_t i = static_cast<std::size_t>(shown); i < lines.size(); ++i)
                ListBox1->addItem(QString::fromStdString(lines[i]));
        }
        ListBox1->scrollToBottom();
    });
    connect(&m_views, &ViewSignals::availableListChanged, this, [this, &s] {
        ListBox2->clear();
        for (const std::string& l : s.AvailableList)
            ListBox2->addItem(QString::fromStdString(l));
    });
    connect(&m_views, &ViewSignals::startStopChanged, this, &MainWindow::setRecognitionRunning);
    connect(&m_views, &ViewSignals::calibrationChanged, this, &MainWindow::setCalibrationRunning);
    connect(&m_views, &ViewSignals::viewParametersApplied, this, &MainWindow::applyViewParameters);
    connect(&m_views, &ViewSignals::hideForConfigurationRequested, this, &MainWindow::hideForConfiguration);
    connect(&m_views, &ViewSignals::mainWindowShowRequested, this, [this] {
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

void MainWindow::FormCreate()
{
    m_core.WindowPlaces().attachWindow(Profiles::RaspGlaz, &m_geometry);
    show();
    // The first line says what started (no language has been applied yet).
    m_core.LogLine("Okulon " + ProgramVersion().toStdString() + " started", LogCode::Event);
}

void MainWindow::layOut()
{
    QWidget* c = centralWidget();
    if (!c)
        return;
    const int w = c->width();
    Lab_infoWobr->setGeometry(0, 0, w, StatisticsLineHeightPx);
    const int panelHeight = std::max(0, m_core.ParameterInt(Param::ListPanelHeight));
    Panel1->setGeometry(0, c->height() - panelHeight, w, panelHeight);
    ListBox2->setGeometry(0, 0, std::min(AvailableListWidthPx, w), panelHeight);
    ListBox1->setGeometry(AvailableListWidthPx, 0, std::max(0, w - AvailableListWidthPx), panelHeight);
    Panel1->raise();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        layOut();
    else if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) && watched != this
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
    toggleView(videoItem, [this](bool on) { pic2->setVisible(on); }, Param::ShowVideo, true, false);
}

void MainWindow::toggleStatistics()
{
    toggleView(statisticsItem, [this](bool on) { Lab_infoWobr->setVisible(on); }, Param::ShowStatistics, true, false);
}

void MainWindow::toggleStructureOnVideo()
{
    toggleView(structureOnVideoItem, [this](bool on) { m_core.SetStructureOnVideo(on); }, Param::ShowStructure, false, false);
}

void MainWindow::toggleLists()
{
    toggleView(listsItem, [this](bool on) { Panel1->setVisible(on); }, Param::ShowStatistics, false, false);
}

void MainWindow::hideForConfiguration()
{
    Panel1->hide();
    pic2->hide();
    Lab_infoWobr->hide();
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
    Panel1->setVisible(p.Lists == 1);
    Lab_infoWobr->show();
    layOut();
    set(stripesItem, p.StripesDiagram, m_windows.stripes);
    videoItem->setChecked(p.VideoImage == 1);
    pic2->setVisible(p.VideoImage == 1);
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
    updateStatisticsLine();
    for (QAction* a : {aboutItem, separatorAfterAbout, separatorBeforeExit})
        a->setEnabled(!running);
    // A disabled submenu does not stop its items' shortcuts (F3, F11): the
    // items are disabled with it.
    for (QMenu* m : {samplesMenu, settingsMenu, mainWindowMenu, languageMenu}) {
        m->menuAction()->setEnabled(!running);
        for (QAction* a : m->actions())
            a->setEnabled(!running);
    }
}

QString MainWindow::statusText() const
{
    const TrackerState& s = m_core.State();
    if (m_calibrating)
        return QStringLiteral("calibration running");
    if (!m_running)
        return QStringLiteral("stopped");
    if (s.ReceiverWindow == 0)
        return QStringLiteral("no window titled \"%1\" found").arg(QString::fromStdString(s.ReceiverCaption));
    return QStringLiteral("recognising");
}

void MainWindow::updateStatisticsLine()
{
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
        line = status;
    }
    if (Lab_infoWobr->text() != line)
        Lab_infoWobr->setText(line);
}

void MainWindow::refreshStartStopCaption()
{
    startStopItem->setText(m_core.Languages().messageText(MessageNumber(m_running ? Msg::Stop : Msg::Start)));
}

void MainWindow::showErrors(const std::vector<std::string>& errors)
{
    for (const std::string& e : errors)
        m_dialogs.showError(this, QString::fromStdString(e));
}

void MainWindow::videoPressed(Qt::MouseButton button, int x, int y)
{
    if (const auto b = EngineButton(button))
        showErrors(m_core.PressOnVideo(*b, x, y));
}

void MainWindow::setCurrentSettings()
{
    WaitCursor wait;
    showErrors(m_core.ApplyCurrentSettings());
}

void MainWindow::loadProfile()
{
    const auto file = m_dialogs.openFile(this, {});
    if (!file)
        return;
    WaitCursor wait;
    showErrors(m_core.LoadProfile(*file, true));
}

void MainWindow::saveProfile()
{
    FileDialogRequest request;
    request.title = m_core.Languages().messageText(MessageNumber(Msg::SaveFile));
    request.confirmOverwrite = true;
    if (const auto file = m_dialogs.saveFile(this, request)) {
        WaitCursor wait;
        if (!m_core.SaveProfile(*file))
            m_dialogs.showError(this, QStringLiteral("The profile could not be written to %1.").arg(*file));
    }
    m_core.LogLine(m_core.Languages().GetMessageText(Msg::ChooseSamplesFolder) + m_core.State().ConfigurationFile,
                   LogCode::Event);
}

void MainWindow::resetSettings()
{
    m_core.LogLine(m_core.Languages().GetMessageText(Msg::RestoringDefaults), LogCode::Event);
    WaitCursor wait;
    showErrors(m_core.ResetProfile());
}

void MainWindow::startCalibration()
{
    showErrors(m_core.StartCalibration());
}

void MainWindow::setChannelWeights()
{
    showErrors(m_core.SetChannelWeights());
}

void MainWindow::loadStructure()
{
    FileDialogRequest request;
    request.title = m_core.Languages().messageText(MessageNumber(Msg::OpenStructureFile));
    request.filter = QString::fromLatin1(StructureFileFilter);
    if (const auto file = m_dialogs.openFile(this, request))
        showErrors(m_core.LoadStructure(file->toStdString()));
}

void MainWindow::loadMatrix()
{
    FileDialogRequest request;
    request.filter = QString::fromLatin1(MatrixFileFilter);
    if (const auto file = m_dialogs.openFile(this, request)) {
        WaitCursor wait;
        showErrors(m_core.LoadMatrix(file->toStdString()));
    }
}

void MainWindow::saveMatrix()
{
    FileDialogRequest request;
    request.title = m_core.Languages().messageText(MessageNumber(Msg::ChooseSamplesFolder));
    const auto file = m_dialogs.saveFile(this, request);
    if (!file || file->isEmpty())
        return;
    const QString target = QString::fromStdString(MatrixFileNameFor(file->toStdString()));
    if (QFileInfo::exists(target)
        && !m_dialogs.askYesNo(this, m_core.Languages().messageText(MessageNumber(Msg::ChooseSamplesFolder)),
                               QStringLiteral("%1 already exists. Replace it?").arg(target)))
        return;
    WaitCursor wait;
    showErrors(m_core.SaveMatrix(file->toStdString()));
}

void MainWindow::clearMatrix()
{
    showErrors(m_core.ClearMatrix());
}

void MainWindow::exportSamples()
{
    const auto folder = m_dialogs.selectFolder(
        this, m_core.Languages().messageText(MessageNumber(Msg::ChooseSamplesFolder)), QString());
    if (!folder || folder->isEmpty())
        return;
    WaitCursor wait;
    showErrors(m_core.ExportSampleFolder(folder->toStdString()));
}

void MainWindow::importSamples()
{
    const auto folder = m_dialogs.selectFolder(
        this, m_core.Languages().messageText(MessageNumber(Msg::ChooseSamplesFolder)), QString());
    if (!folder || folder->isEmpty())
        return;
    WaitCursor wait;
    showErrors(m_core.ImportSampleFolder(folder->toStdString()));
}

void MainWindow::loadLanguageFile()
{
    FileDialogRequest request;
    request.title = QString::fromUtf8(LanguageFileDialogTitle);
    request.filter = QString::fromUtf8(LanguageFileFilter);
    const auto file = m_dialogs.openFile(this, request);
    if (!file)
        return;
    WaitCursor wait;
    showErrors(m_core.LoadLanguageFile(*file));
}

void MainWindow::setEnglish()
{
    WaitCursor wait;
    showErrors(m_core.SetLanguage(QString::fromLatin1(EnglishName)));
}

void MainWindow::setRussian()
{
    WaitCursor wait;
    showErrors(m_core.SetLanguage(QString::fromLatin1(RussianName)));
}

void MainWindow::dumpLanguage()
{
    WaitCursor wait;
    if (!m_core.DumpCurrentLanguage())
        m_dialogs.showError(this, QStringLiteral("The language file %1 could not be written.")
                                      .arg(m_core.Languages().dumpFileName()));
}

void MainWindow::halt()
{
    close();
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
    m_calibrating = running;
    updateStatisticsLine();
    m_f11PressedDuringCalibration = false;
    // The commands that would disturb the run wait for its end (the core
    // refuses them too).
    for (QAction* a : {startStopItem, setCurrentSettingsItem, loadProfileItem, resetSettingsItem, calibrationItem, channelWeightsItem, loadStructureItem, loadMatrixItem,
                       saveMatrixItem, clearMatrixItem, exportSamplesItem, importSamplesItem})
        a->setEnabled(!running);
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
