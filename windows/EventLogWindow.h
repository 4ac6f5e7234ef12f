// The event log window: the lines of the program's event log, with commands
// to clear and save them, and the log's statistics in the title.
#pragma once

#include "CaptionTree.h"
#include "Dialogs.h"
#include "EventLog.h"
#include "Profiles.h"
#include "StoredGeometry.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QMenu;
class QPlainTextEdit;

namespace okulon {

class EventLogWindow : public QMainWindow {
    Q_OBJECT

public:
    // The window's place and look before a profile moves it.
    static constexpr int DefaultLeftPx = 340;
    static constexpr int DefaultTopPx = 0;
    static constexpr int DefaultWidthPx = 320;
    static constexpr int DefaultHeightPx = 120;
    static constexpr int FontPointSize = 8;
    // The language texts give this window this many caption lines; the
    // components beyond the menu hold the lines nobody sees.
    static constexpr int CaptionLines = 9;

    // The window shows log from now on and registers its geometry with the
    // profiles' storage for this window, restoring it from the default profile.
    // log, profiles and dialogs must outlive the window: its destruction saves
    // the geometry as the storage does for every window.
    EventLogWindow(EventLog& log, IWindowPlaces& places, IDialogs& dialogs, QWidget* parent = nullptr);
    ~EventLogWindow() override;

    // The captioned components, in the order the language texts walk them.
    ICaptioned* captions() const { return m_captions.get(); }

    // The controls.
    QPlainTextEdit* mLog = nullptr;
    QMenu* mLogM = nullptr;
    QAction* mClearLog = nullptr;
    QAction* mSaveLog = nullptr;
    QAction* mClose = nullptr;
    QMenu* mSettings = nullptr;
    QAction* mShowStatInfo = nullptr;

public slots:
    void clearLog();
    void saveLogAs();
    // Same as the title bar's close button, so the main window's menu item
    // and the stored visibility follow the window.
    void closeFromMenu();
    void toggleStatistics();

signals:
    // The window has been shown: the main window records it as visible.
    void shown();
    // The user closed the window: the main window unchecks its log item and
    // records it as hidden. The window hides itself afterwards in any case.
    void closeRequested();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void windowShown();
    void requestClose();
    void storeGeometry();
    void createControls();
    void createCaptions();

    EventLog& m_log;
    IWindowPlaces& m_places;
    IDialogs& m_dialogs;
    WidgetGeometry m_geometry{this};
    std::unique_ptr<CaptionNode> m_captions;
};

} // namespace okulon
