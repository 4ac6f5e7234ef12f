/*
 * Works out where windows may be placed and carries their geometry to and from storage. The free
 * functions are plain rectangle arithmetic: they pull a stored rectangle back onto a screen,
 * estimate a frame and move a window off obstacles. WidgetGeometry applies the first of these when
 * it restores a widget, and also keeps a table of named getters and setters for further values.
 * QRect's right() and bottom() are inclusive, which explains the + 1 terms throughout.
 */
#include "StoredGeometry.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace okulon {

namespace {

// Each side is capped before multiplying, so a long thin strip cannot pass for a usable part. With
// a cap of 50, an overlap of 10 by 400 counts as 10 * 50 = 500, short of the 2500 a large window
// needs.
int VisibleArea(const QRect& r, const QRect& screen)
{
    const QRect i = r.intersected(screen);
    if (i.isEmpty())
        return 0;
    return std::min(i.width(), MinVisibleWindowPartPx) * std::min(i.height(), MinVisibleWindowPartPx);
}

long long DistanceSquared(const QRect& r, const QRect& screen)
{
    // An axis on which the two overlap adds 0. For a screen ending at x 1919 and a window starting
    // at 2000, dx is 81. Widening before the subtraction keeps far-off stored coordinates from
    // overflowing int.
    const long long dx = std::max({0LL, static_cast<long long>(screen.left()) - r.right(),
                                   static_cast<long long>(r.left()) - screen.right()});
    const long long dy = std::max({0LL, static_cast<long long>(screen.top()) - r.bottom(),
                                   static_cast<long long>(r.top()) - screen.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QRect KeepOnScreens(QRect stored, const QList<QRect>& screens, QRect fallback)
{
    // A size too small in either direction discards the stored position as well; the whole
    // fallback rectangle takes over.
    if (stored.width() < MinStoredWindowSizePx || stored.height() < MinStoredWindowSizePx)
        stored = fallback;
    if (screens.isEmpty())
        return stored;
    // A window smaller than the required part needs only its own full area to be visible.
    const int wanted = std::min(stored.width(), MinVisibleWindowPartPx) * std::min(stored.height(), MinVisibleWindowPartPx);
    // The stored top-left corner is the frame's: the title bar runs along the
    // top edge, and its buttons must be reachable.
    auto titleBarOn = [&stored](const QRect& s) {
        const int overlap = std::min(stored.right(), s.right()) - std::max(stored.left(), s.left()) + 1;
        return stored.top() >= s.top() && stored.top() <= s.bottom()
            && overlap >= std::min(stored.width(), MinVisibleWindowPartPx);
    };
    const bool visible = std::any_of(screens.begin(), screens.end(),
                                     [&](const QRect& s) { return VisibleArea(stored, s) >= wanted; });
    const bool titleBarVisible = std::any_of(screens.begin(), screens.end(), titleBarOn);
    // The two tests may be met by different screens, so a window spanning two of them can stay
    // where it is.
    if (visible && titleBarVisible)
        return stored;
    const QRect* nearest = &screens.front();
    long long best = std::numeric_limits<long long>::max();
    for (const QRect& s : screens) {
        const long long d = DistanceSquared(stored, s);
        // The strict comparison keeps the earlier screen on a tie. Screens that the window
        // overlaps are all at distance 0, so the first of them in the list wins.
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    stored.moveTo(KeepWholeOn(stored.topLeft(), stored.size(), *nearest));
    return stored;
}

QPoint KeepWholeOn(QPoint topLeft, QSize size, const QRect& screen)
{
    // On a screen from 0 to 1919, a window 600 wide at x 1500 moves to 1320. If it is wider than
    // the screen, the inner max keeps the clamp range valid and pins the left edge; the vertical
    // axis works likewise.
    return {std::clamp(topLeft.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - size.width())),
            std::clamp(topLeft.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()))};
}

QRect ExpectedFrame(const QWidget* window, const QWidget* framedLike)
{
    const QRect frame = window->frameGeometry();
    // Equal rectangles mean that no frame is known, as before a window is first shown. The margins
    // are then borrowed from framedLike, if given.
    if (frame != window->geometry() || !framedLike)
        return frame;
    const QRect outer = framedLike->frameGeometry();
    const QRect inner = framedLike->geometry();
    const QMargins margins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                           outer.bottom() - inner.bottom());
    return QRect(frame.topLeft(), window->size().grownBy(margins));
}

QRect PlaceClearOf(const QRect& window, const QList<QRect>& obstacles, const QRect& screen)
{
    auto clear = [&obstacles](const QRect& r) {
        return std::none_of(obstacles.begin(), obstacles.end(), [&r](const QRect& o) { return o.intersects(r); });
    };
    if (clear(window))
        return window;
    const int w = window.width();
    const int h = window.height();
    QRect best = window;
    long long bestDistance = std::numeric_limits<long long>::max();
    for (const QRect& o : obstacles) {
        // Right, below, left, above, each touching the obstacle without overlap: for an obstacle
        // from 500 to 799 and a width of 200, the left place starts at 300 and ends at 499.
        const QPoint beside[] = {{o.right() + 1, window.top()},
                                 {window.left(), o.bottom() + 1},
                                 {o.left() - w, window.top()},
                                 {window.left(), o.top() - h}};
        for (const QPoint& side : beside) {
            // Slid along the obstacle's side to lie on the screen.
            const QPoint p = KeepWholeOn(side, window.size(), screen);
            const QRect candidate(p, window.size());
            // Sliding onto the screen can push the window back over this obstacle or another, so
            // it is tested again. A window larger than the screen fails for every place.
            if (!screen.contains(candidate) || !clear(candidate))
                continue;
            const long long dx = p.x() - window.left();
            const long long dy = p.y() - window.top();
            if (dx * dx + dy * dy < bestDistance) {
                bestDistance = dx * dx + dy * dy;
                best = candidate;
            }
        }
    }
    // Still the original rectangle if no place qualified, so the result can overlap an obstacle.
    return best;
}

WindowGeometry WidgetGeometry::storedGeometry() const
{
    // The position of the frame and the size of the client area: the pair
    // that move() and resize() take back without drifting by the frame.
    const QPoint p = m_window->pos();
    const QSize s = m_window->size();
    return {p.x(), p.y(), s.width(), s.height()};
}

void WidgetGeometry::restoreGeometry(const WindowGeometry& geometry)
{
    QList<QRect> screens;
    for (const QScreen* s : QGuiApplication::screens())
        screens << s->availableGeometry();
    // Available areas leave out taskbars and docks. The widget's present place is the fallback for
    // an unusably small stored size.
    const QRect r = KeepOnScreens(QRect(geometry.left, geometry.top, geometry.width, geometry.height), screens,
                                  QRect(m_window->pos(), m_window->size()));
    m_window->move(r.topLeft());
    m_window->resize(r.size());
}

void WidgetGeometry::addValue(const QString& name, std::function<QString()> get,
                              std::function<void(const QString&)> set)
{
    // Adding a name again replaces its earlier pair.
    m_values[name] = Value{std::move(get), std::move(set)};
}

QString WidgetGeometry::storedValue(const QString& name) const
{
    const auto it = m_values.find(name);
    // An unknown name and an entry without a getter both give a null string.
    return it == m_values.end() || !it->second.get ? QString() : it->second.get();
}

void WidgetGeometry::restoreValue(const QString& name, const QString& value)
{
    const auto it = m_values.find(name);
    // Unknown names and entries without a setter are passed over silently.
    if (it != m_values.end() && it->second.set)
        it->second.set(value);
}

} // namespace okulon
