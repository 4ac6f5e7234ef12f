// What the three diagram windows share: a picture that shows an engine
// bitmap 1:1 with its labels written over it, and a window that keeps its
// geometry in the profile, saves it when it loses the focus and asks its menu
// toggle to close it.
#pragma once

#include "Bitmap.h"
#include "Diagrams.h"
#include "Profiles.h"
#include "StoredGeometry.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

namespace okulon {

class ApplicationCore;

// Shows the engine's picture as it is; the engine owns it and may resize it,
// so the picture is looked up at every paint.
class DiagramPicture : public QWidget {
    Q_OBJECT

public:
    using BitmapSource = std::function<const Bitmap&()>;
    using LabelSource = std::function<const std::vector<DiagramLabel>&()>;

    DiagramPicture(BitmapSource bitmap, LabelSource labels, QColor labelColour, QWidget* parent = nullptr);

    QColor labelColour() const { return m_labelColour; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BitmapSource m_bitmap;
    LabelSource m_labels;
    QColor m_labelColour;
};

class DiagramWindow : public QWidget {
    Q_OBJECT

public:
    // core must outlive the window: its destruction saves the geometry.
    DiagramWindow(ApplicationCore& core, Profiles::Storage storage, QWidget* parent = nullptr);
    ~DiagramWindow() override;

public slots:
    // The window's client size goes to the engine's picture.
    virtual void fitPicture() = 0;
    virtual void windowActivated() { }
    // Saves the window's geometry in the profile.
    void storeGeometry();
    void requestClose();

signals:
    // The user closed the window: the main window unchecks its menu item and
    // records the window as hidden. The window hides itself in any case.
    void closeRequested();

protected:
    // Registers the geometry with the profile and restores it; the derived
    // window calls it once its picture exists, so that the restored size
    // reaches the engine.
    void restoreStoredGeometry();
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // Tells the engine whether the diagram is on the screen.
    virtual void shownChanged(bool shown) = 0;

    ApplicationCore& m_core;

private:
    Profiles::Storage m_storage;
    WidgetGeometry m_geometry{this};
};

} // namespace okulon
