// The settings window: the parameter grid with its editors and the "Action"
// menu of profile commands. Closing it only hides it; the main window learns
// of that through closedByUser() and keeps its own menu and parameter 62 in
// step.
#pragma once

#include "ApplicationCore.h"
#include "StoredGeometry.h"

#include <QColor>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QMenu;
class QModelIndex;
class QPainter;
class QTableView;

namespace okulon {

class CaptionNode;
class ICaptioned;
class IDialogs;
class ParameterTableModel;

class SettingsWindow : public QMainWindow {
    Q_OBJECT

public:
    static constexpr int DefaultLeftPx = 340;
    static constexpr int DefaultTopPx = 0;
    static constexpr int DefaultWidthPx = 580;
    static constexpr int DefaultHeightPx = 580; // with the menu bar
    static constexpr int FontPointSize = 8;
    // Where the index text sits inside its cell.
    static constexpr int IndexTextLeftPx = 2;
    static constexpr int IndexTextTopPx = 1;
    // The colour swatch at the right end of a value cell.
    static constexpr int SwatchRightInsetPx = 10;
    // Font size the two-row font editor starts from when its size row is not a number.
    static constexpr int DefaultFontEditorSize = 8;

    SettingsWindow(ApplicationCore& core, IDialogs& dialogs, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // The root of the captioned components, in the order the language texts walk them.
    ICaptioned* captions() const;
    ParameterTableModel* gridModel() const { return m_model; }

    // Editor kind per grid row ("K", "C", "F", "F2", "D", "O", "S", "A" or
    // empty); the built-in list unless replaced.
    QString editorKind(int row) const;
    void setEditorKinds(const QStringList& kinds) { m_editorKinds = kinds; }

    // Where a value cell's colour swatch goes.
    static QRect SwatchRect(const QRect& cell);
    // The colour of the row numbers on a row's colour: white on dark colours.
    static constexpr int DarkBackgroundBelow = 140;
    static QColor ReadableTextColour(const QColor& background);
    // The drawing over the grid's own: the index cell's row colour and text,
    // the swatch of a value holding a colour text.
    void sgDrawCell(QPainter& painter, const QRect& cell, const QModelIndex& index) const;

    // Handlers.
    void editCurrentCell();
    void setCurrentProfile();
    void loadAndApplyProfile();
    void saveProfile();
    void loadSettingsOnly();
    void resetSettingsOnly();
    void resetProfile();
    void editOutputGuards();
    void closeFromMenu();
    void closeByUser();
    void fitColumns();

    // Controls, named as the language texts and profiles know them.
    QFrame* Panel1 = nullptr;
    QTableView* sg = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    QGroupBox* GroupBox4 = nullptr;
    QMenu* miAction = nullptr;
    QAction* miSetCurrentProfile = nullptr;
    QAction* miLoadProfile = nullptr;
    QAction* miSaveProfile = nullptr;
    QAction* miLoadSettingsOnly = nullptr;
    QAction* miResetSettingsOnly = nullptr;
    QAction* miResetProfile = nullptr;
    // The output guards' page; not one of the components the language texts caption.
    QAction* miSafeOutput = nullptr;
    QAction* miBreak1 = nullptr;
    QAction* miChangeFont = nullptr;
    QAction* miAbout = nullptr;
    QAction* miClose = nullptr;

signals:
    // The user closed the window (title bar or menu); it is hidden, not destroyed.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createGrid();
    void createMenu();
    void createCaptions();
    void applyColumnWidths();
    void applyRowHeights();
    void loadProfile(bool apply);
    // Shows the failure of a command and writes it to the event log.
    void reportFailure(const QString& what, const CommandErrors& errors);

    // The editors of the value cells, by kind.
    void editNumber(int row);
    void editColour(int row);
    void editFontName(int row);
    void editFontRows(int row);
    void editPath(int row, const QString& kind);
    void editFolder(int row);
    void editKeyCode(int row);

    ApplicationCore& m_core;
    IDialogs& m_dialogs;
    const ParameterStore& m_store;
    ParameterTableModel* m_model = nullptr;
    WidgetGeometry m_geometry;
    std::unique_ptr<CaptionNode> m_captions;
    QStringList m_editorKinds;
    bool m_applyingWidths = false;
};

} // namespace okulon
