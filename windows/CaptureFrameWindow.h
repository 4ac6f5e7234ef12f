// The capture frame: a borderless, always-on-top window with a red outline,
// exactly the size of the target area, that the user drags over the picture
// of the eyes. Its position is where the screen is grabbed.
#pragma once

#include "ParameterIds.h"

#include <QPoint>
#include <QWidget>

class QAction;
class QMenu;

namespace okulon {

class ApplicationCore;
class IDialogs;

class CaptureFrameWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int OutlineWidthPx = 3;
    static constexpr int ResizeStepPx = 10;
    // The frame's commands never make it smaller than this, so that it can
    // always be seen and grabbed again.
    static constexpr int MinSidePx = 30;
    static constexpr double Opacity = 200.0 / 255.0;

    CaptureFrameWindow(ApplicationCore& core, IDialogs& dialogs, QWidget* parent = nullptr);

    // The program's own close (the main window's close sequence); any other
    // close is turned into a request to close the main window.
    void closeForExit();

    // Placed and sized by the configuration, Start, Stop and the calibration.
    void placeFrame(int left, int top, int width, int height);
    void sizeFrame(int width, int height);
    // Where the frame was put (by the program or by a drag). The window
    // system may report another place for a moment after the frame is shown
    // again (a window manager that re-frames it), so the frame keeps its own.
    QPoint framePosition() const { return m_position; }

    QWidget* outline = nullptr;
    QMenu* sizeMenu = nullptr;
    QAction* widerItem = nullptr; // "Width +"
    QAction* narrowerItem = nullptr; // "Width -"
    QAction* tallerItem = nullptr; // "Height +"
    QAction* shorterItem = nullptr; // "Height -"

    bool DragActive = false;
    QPoint DragStart;

signals:
    // Alt+F4 or the window manager closed the frame: the program ends the
    // proper way, through the main window.
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void outlinePressed(Qt::MouseButton button, QPoint pos, QPoint globalPos);
    void outlineDragged(QPoint globalPos);
    void outlineReleased(Qt::MouseButton button, QPoint globalPos);
    void frameActivated();
    void makeWider();
    void makeNarrower();
    void makeTaller();
    void makeShorter();
    void resizeSide(Param side, int newValue);
    void updateShape();

    ApplicationCore& m_core;
    IDialogs& m_dialogs;
    bool m_closingForExit = false;
    QPoint m_position;
    QPoint m_dragStartGlobal;
    QPoint m_dragStartWindow;
};

} // namespace okulon
