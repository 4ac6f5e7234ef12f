// The main window: the captured target area, the statistics line, the lists
// of recognised and available samples, and the menu from which every command
// of the program is reached.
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
class QLabel;
class QListWidget;
class QMenu;
class QTimer;

namespace okulon {

class ApplicationCore;
class IDialogs;
class TFormP;
class VideoPicture;
class ViewSignals;

// The other windows, as the main window shows, hides and closes them. A
// window not built yet stays null: its menu item still keeps its check mark
// and parameter.
struct SecondaryWindows {
    TFormP* FormP = nullptr;
    QWidget* fAbout = nullptr;
    QWidget* FormSettings = nullptr;
    QWidget* FormLog = nullptr;
    QWidget* Obr_debug = nullptr;
    QWidget* Form_Pol = nullptr;
    QWidget* Form_sot = nullptr;
    QWidget* Form_Sco9 = nullptr;
};

class TRaspGlaz : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int DefaultWidthPx = 320;
    static constexpr int DefaultHeightPx = 220;
    static constexpr int StatisticsLineHeightPx = 24;
    static constexpr int AvailableListWidthPx = 111;
    static constexpr int VideoWidthPx = 800;
    static constexpr int VideoHeightPx = 600;
    // The components the language texts name beyond the window's own (a
    // third status field before the menu, and the popup menu itself).
    static constexpr int CaptionSectionLines = 73;

    TRaspGlaz(ApplicationCore& core, ViewSignals& views, IDialogs& dialogs, QWidget* parent = nullptr);
    ~TRaspGlaz() override;

    void setSecondaryWindows(const SecondaryWindows& windows);
    // The creation handler: the window shown, its geometry restored from the
    // default profile, the first log line written.
    void FormCreate();
    ICaptioned* captions() { return m_captions.get(); }
    // Called after every language switch: the walk rewrites the Start item.
    void refreshStartStopCaption();

    // Controls, in creation order.
    QLabel* Lab_infoWobr = nullptr;
    VideoPicture* pic2 = nullptr;
    QWidget* Panel1 = nullptr;
    QListWidget* ListBox1 = nullptr; // recognised samples
    QListWidget* ListBox2 = nullptr; // available samples
    QMenu* MainMenu1 = nullptr;      // the one top item "Menu"
    QAction* m_about = nullptr;
    QAction* MenuItem2 = nullptr;
    QAction* m_play0 = nullptr;
    QMenu* MenuItem18 = nullptr;
    QAction* miShowSettingsForm = nullptr;
    QAction* MenuItem25 = nullptr;
    QAction* Menu_LoadKonfig = nullptr;
    QAction* MenuItem16 = nullptr;
    QAction* Menu_defcfg = nullptr;
    QMenu* MenuItem17 = nullptr;
    QAction* Menu_ak = nullptr;
    QAction* Menu_ustv = nullptr;
    QAction* MenuItem9 = nullptr;
    QAction* MenuItem7 = nullptr;
    QAction* MenuItem8 = nullptr;
    QAction* MenuItem6 = nullptr;
    QAction* m_ExportMatrix = nullptr;
    QAction* m_ImportMatrix = nullptr;
    QMenu* MenuItem33 = nullptr;
    QAction* MenuItem5 = nullptr;
    QAction* MenuItem14 = nullptr;
    QAction* MenuItem19 = nullptr;
    QAction* MenuItem3 = nullptr;
    QMenu* MenuItem11 = nullptr;
    QAction* miSetLanguageFile = nullptr;
    QAction* miSetEnglish = nullptr;
    QAction* miSetRussian = nullptr;
    QAction* miDumpCurrentLanguage = nullptr;
    QAction* m_MatrixObr = nullptr;
    QAction* m_log = nullptr;
    QAction* m_poloski = nullptr;
    QAction* m_debugcolor = nullptr;
    QAction* m_sco9 = nullptr;
    QAction* MenuItem10 = nullptr;
    QAction* m_halt = nullptr;
    QMenu* PopupPicMenu = nullptr; // never shown; its items only take captions

    // Handlers other windows reach (their own close runs the toggle).
    void m_aboutClick();
    void m_play0Click();
    void miShowSettingsFormClick();
    void m_MatrixObrClick();
    void m_logClick();
    void m_poloskiClick();
    void m_debugcolorClick();
    void m_sco9Click();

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
    void createControls();
    void createMenu();
    void createPopupPicMenu();
    void buildCaptionTree();
    void connectViews();
    void layOut();

    // A view toggle: the mark inverted, the element shown or hidden, the
    // parameter set; optionally only while this window is visible, and the
    // focus given back to this window (the window the toggle showed, if any,
    // staying in front).
    void toggleView(QAction* item, const std::function<void(bool)>& showElement, Param parameter,
                    bool onlyWhileVisible, bool focusBack, QWidget* window = nullptr);
    void showWindow(QWidget* window, bool show);
    void setRecognitionRunning(bool running, const QString& caption);
    void setCalibrationRunning(bool running);
    void applyViewParameters(const ViewParameters& p);
    void hideForConfiguration();
    void showErrors(const std::vector<std::string>& errors);
    // The statistics line: the last frame's statistics while recognising,
    // otherwise the status ("Status: stopped", "... calibration running").
    void updateStatisticsLine();
    // F11 pressed and released while the calibration runs ends it.
    void calibrationKey(const QKeyEvent* event);
    QString statusText() const;

    void pic2MouseDown(Qt::MouseButton button, int x, int y);
    void MenuItem25Click();
    void Menu_LoadKonfigClick();
    void MenuItem16Click();
    void Menu_defcfgClick();
    void Menu_akClick();
    void Menu_ustvClick();
    void MenuItem9Click();
    void MenuItem7Click();
    void MenuItem8Click();
    void MenuItem6Click();
    void m_ExportMatrixClick();
    void m_ImportMatrixClick();
    void MenuItem5Click();
    void MenuItem14Click();
    void MenuItem19Click();
    void MenuItem3Click();
    void miSetLanguageFileClick();
    void miSetEnglishClick();
    void miSetRussianClick();
    void miDumpCurrentLanguageClick();
    void m_haltClick();

    ApplicationCore& m_core;
    ViewSignals& m_views;
    IDialogs& m_dialogs;
    SecondaryWindows m_windows;
    WidgetGeometry m_geometry;
    std::unique_ptr<CaptionNode> m_captions;
    bool m_closing = false;
    bool m_running = false;
    bool m_calibrating = false;
    QString m_statusCaption;
    bool m_f11PressedDuringCalibration = false;
    // Windows a configuration hides unless its view parameters show them
    // again (see hideForConfiguration).
    QList<QPointer<QWidget>> m_hiddenByConfiguration;
};

} // namespace okulon
