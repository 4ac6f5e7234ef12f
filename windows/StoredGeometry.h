// A window's geometry as its property storage keeps it, with the checks a
// profile needs before the geometry is used: a size too small to see or grab
// is ignored, and a window that would lie off every screen is brought back
// onto the nearest one.
#pragma once

#include "Profiles.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <map>

class QWidget;

namespace okulon {

// Smallest stored width or height taken from a profile; smaller values
// (the default profile holds 0 x 0 at 0, 0 for some windows) keep the
// window's own place and size.
inline constexpr int MinStoredWindowSizePx = 40;
// How much of a window must stay on a screen so that it can be grabbed.
inline constexpr int MinVisibleWindowPartPx = 40;

// Where a stored rectangle may go given the screens' available areas: a tiny
// size means nothing was stored, and the window keeps fallback (its own place
// and size); a rectangle showing less than MinVisibleWindowPartPx of itself on
// every screen, or whose top edge (where the title bar lies: the rectangle's
// corner is the frame's) is on no screen, is moved onto the screen nearest to it.
QRect KeepOnScreens(QRect stored, const QList<QRect>& screens, QRect fallback);

// The top-left corner that puts a rectangle of the given size whole inside
// screen, as near to topLeft as it can; a rectangle larger than the screen
// keeps its top-left corner (and so its title bar) on it.
QPoint KeepWholeOn(QPoint topLeft, QSize size, const QRect& screen);

// The rectangle a window's frame covers, or will cover once the window
// manager frames it: a window not framed yet gets the frame of framedLike.
QRect ExpectedFrame(const QWidget* window, const QWidget* framedLike);

// Where a window (its frame's rectangle) goes so that none of the obstacles
// (our windows that stay on top) covers any of it: where it is when none does;
// otherwise the nearest place beside an obstacle (right of, below, left of or
// above it) that lies whole on the screen and clear of every obstacle; where
// it is when there is no such place.
QRect PlaceClearOf(const QRect& window, const QList<QRect>& obstacles, const QRect& screen);

class WidgetGeometry : public IStoredWindow {
public:
    explicit WidgetGeometry(QWidget* window) : m_window(window) { }

    WindowGeometry storedGeometry() const override;
    void restoreGeometry(const WindowGeometry& geometry) override;

    // Named values the storage keeps beside the geometry.
    void addValue(const QString& name, std::function<QString()> get, std::function<void(const QString&)> set);
    QString storedValue(const QString& name) const override;
    void restoreValue(const QString& name, const QString& value) override;

private:
    struct Value {
        std::function<QString()> get;
        std::function<void(const QString&)> set;
    };
    QWidget* m_window;
    std::map<QString, Value> m_values;
};

} // namespace okulon
