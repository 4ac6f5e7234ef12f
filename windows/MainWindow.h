// The main window: the captured target area, the statistics line, the lists
// of recognised and available samples (MainWindowViews), and the menu from
// which every command of the program is reached. The window itself lives in
// MainWindow.cpp, its menu table in MainWindowMenu.cpp, and the commands that
// ask the user for a file or folder in MainWindowCommands.cpp.
#pragma once

#include "CaptionTree.h"
#include "ParameterIds.h"
#include "Ports.h"
#include "StoredGeometry.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace okulon {

class ApplicationCore;
class IDialogs;
class CaptureFrameWindow;
class MainWindowViews;
class ViewSignals;

// The other windows, as the main window shows, hides and closes them. A
// window not built yet stays null: its menu item still keeps its check mark
// and parameter.
struct SecondaryWindows {
    CaptureFrameWindow* captureFrame = nullptr;
    QWidget* about = nullptr;
    QWidget* settings = nullptr;
    QWidget* eventLog = nullptr;
    QWidget* matrix = nullptr;
    QWidget* stripes = nullptr;
    QWidget* channels = nullptr;
    QWidget* structures = nullptr;
};

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int DefaultWidthPx = 320;
    static constexpr int DefaultHeightPx = 220;
    // The components the language texts name beyond the window's own (a
    // third status field before the menu, and the popup menu itself).
    static constexpr int CaptionSectionLines = 73;

    MainWindow(ApplicationCore& core, ViewSignals& viewSignals, IDialogs& dialogs, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setSecondaryWindows(const SecondaryWindows& windows);
    // The window's first showing at start-up: its geometry restored from the
    // default profile, the window shown, the first log line written.
    void showAtStart();
    ICaptioned* captions() { return m_captions.get(); }
    // Called after every language switch: the walk rewrites the Start item.
    void refreshStartStopCaption();

    // The statistics line, the video picture and the lists (the central widget).
    MainWindowViews* views = nullptr;
    // The menu, in its order (the table in MainWindowMenu.cpp). Each item's
    // object name is the one the language files give its caption under.
    QMenu* mainMenu = nullptr; // the one top item "Menu"
    QAction* aboutItem = nullptr;
    QAction* separatorAfterAbout = nullptr;
    QAction* startStopItem = nullptr;
    // Pauses and resumes the key output; checked while it is paused. No
    // language text captions it (see m_uncaptioned).
    QAction* pauseOutputItem = nullptr;
    QMenu* settingsMenu = nullptr;
    QAction* settingsWindowItem = nullptr;
    QAction* setCurrentSettingsItem = nullptr;
    QAction* loadProfileItem = nullptr;
    QAction* saveProfileItem = nullptr;
    QAction* resetSettingsItem = nullptr;
    QMenu* samplesMenu = nullptr;
    QAction* calibrationItem = nullptr;
    // The recognition check (F4); no language text captions it.
    QAction* checkRecognitionItem = nullptr;
    QAction* channelWeightsItem = nullptr;
    QAction* loadStructureItem = nullptr;
    QAction* loadMatrixItem = nullptr;
    QAction* saveMatrixItem = nullptr;
    QAction* clearMatrixItem = nullptr;
    QAction* exportSamplesItem = nullptr;
    QAction* importSamplesItem = nullptr;
    QMenu* mainWindowMenu = nullptr;
    QAction* videoItem = nullptr;
    QAction* statisticsItem = nullptr;
    QAction* structureOnVideoItem = nullptr;
    QAction* listsItem = nullptr;
    QMenu* languageMenu = nullptr;
    QAction* languageFileItem = nullptr;
    QAction* englishItem = nullptr;
    QAction* russianItem = nullptr;
    QAction* dumpLanguageItem = nullptr;
    QAction* matrixWindowItem = nullptr;
    QAction* eventLogItem = nullptr;
    QAction* stripesItem = nullptr;
    QAction* channelsItem = nullptr;
    QAction* structuresItem = nullptr;
    QAction* separatorBeforeExit = nullptr;
    QAction* exitItem = nullptr;
    // The video picture's popup menu of samples and cells ("PopupPicMenu"):
    // never shown; its items only take captions.
    QMenu* samplePopupMenu = nullptr;

    // Handlers other windows reach (their own close runs the toggle).
    void toggleAbout();
    void startStop();
    void toggleOutputPause();
    void toggleSettingsWindow();
    void toggleMatrixWindow();
    void toggleEventLog();
    void toggleStripes();
    void toggleChannels();
    void toggleStructures();

    // A secondary window was closed by the user: its menu toggle runs if its
    // mark is still set.
    void secondaryWindowClosed(QAction* item);

    // True while the close sequence runs or has run.
    bool closing() const { return m_closing; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // MainWindowMenu.cpp: the menu from its table, and what it allows while
    // recognition or calibration runs.
    void createMenu();
    void createSamplePopupMenu();
    void lockMenuForRecognition(bool running);
    void lockMenuForCalibration(bool running);

    void buildCaptionTree();
    void connectViews();

    // A view toggle: the mark inverted, the element shown or hidden, the
    // parameter set; optionally only while this window is visible, and the
    // focus given back to this window (the window the toggle showed, if any,
    // staying in front).
    void toggleView(QAction* item, const std::function<void(bool)>& showElement, Param parameter,
                    bool onlyWhileVisible, bool focusBack, QWidget* window = nullptr);
    void toggleVideo();
    void toggleStatistics();
    void toggleStructureOnVideo();
    void toggleLists();
    void showWindow(QWidget* window, bool show);
    void setRecognitionRunning(bool running, const QString& caption);
    void setCalibrationRunning(bool running);
    void applyViewParameters(const ViewParameters& p);
    void hideForConfiguration();
    // F11 pressed and released while the calibration runs ends it.
    void calibrationKey(const QKeyEvent* event);

    // MainWindowCommands.cpp: the menu's commands that ask the user (files,
    // folders) and hand the answer to the core; errors are shown in boxes.
    void showErrors(const std::vector<std::string>& errors);
    void videoPressed(Qt::MouseButton button, int x, int y);
    void setCurrentSettings();
    void loadProfile();
    void saveProfile();
    void resetSettings();
    void startCalibration();
    void checkRecognition();
    void setChannelWeights();
    void loadStructure();
    void loadMatrix();
    void saveMatrix();
    void clearMatrix();
    void exportSamples();
    void importSamples();
    void loadLanguageFile();
    void setEnglish();
    void setRussian();
    void dumpLanguage();
    void halt();

    ApplicationCore& m_core;
    ViewSignals& m_viewSignals;
    IDialogs& m_dialogs;
    SecondaryWindows m_windows;
    WidgetGeometry m_geometry;
    std::unique_ptr<CaptionNode> m_captions;
    bool m_closing = false;
    bool m_running = false;
    bool m_f11PressedDuringCalibration = false;
    // The menu's entries that wait while recognition or calibration runs
    // (filled from the table).
    QList<QAction*> m_lockedWhileRecognising;
    QList<QAction*> m_lockedWhileCalibrating;
    // Entries that came after the language texts were laid out: the caption
    // walk passes them by, so that every other entry keeps its line.
    QList<QAction*> m_uncaptioned;
    // Windows a configuration hides unless its view parameters show them
    // again (see hideForConfiguration).
    QList<QPointer<QWidget>> m_hiddenByConfiguration;
};

} // namespace okulon
