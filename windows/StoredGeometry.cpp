#include "StoredGeometry.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <limits>

namespace okulon {

namespace {

int VisibleArea(const QRect& r, const QRect& screen)
{
    const QRect i = r.intersected(screen);
    if (i.isEmpty())
        return 0;
    return std::min(i.width(), MinVisibleWindowPartPx) * std::min(i.height(), MinVisibleWindowPartPx);
}

long long DistanceSquared(const QRect& r, const QRect& screen)
{
    const long long dx = std::max({0LL, static_cast<long long>(screen.left()) - r.right(),
                                   static_cast<long long>(r.left()) - screen.right()});
    const long long dy = std::max({0LL, static_cast<long long>(screen.top()) - r.bottom(),
                                   static_cast<long long>(r.top()) - screen.bottom()});
    return dx * dx + dy * dy;
}

} // namespace

QRect KeepOnScreens(QRect stored, const QList<QRect>& screens, QRect fallback)
{
    if (stored.width() < MinStoredWindowSizePx || stored.height() < MinStoredWindowSizePx)
        stored = fallback;
    if (screens.isEmpty())
        return stored;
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
    if (visible && titleBarVisible)
        return stored;
    const QRect* nearest = &screens.front();
    long long best = std::numeric_limits<long long>::max();
    for (const QRect& s : screens) {
        const long long d = DistanceSquared(stored, s);
        if (d < best) {
            best = d;
            nearest = &s;
        }
    }
    // Inside the screen where it fits; a window larger than the screen keeps
    // its top-left corner on it.
    const int left = std::clamp(stored.left(), nearest->left(),
                                std::max(nearest->left(), nearest->right() + 1 - stored.width()));
    const int top = std::clamp(stored.top(), nearest->top(),
                               std::max(nearest->top(), nearest->bottom() + 1 - stored.height()));
    stored.moveTo(left, top);
    return stored;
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
        const QPoint beside[] = {{o.right() + 1, window.top()},
                                 {window.left(), o.bottom() + 1},
                                 {o.left() - w, window.top()},
                                 {window.left(), o.top() - h}};
        for (QPoint p : beside) {
            // Slid along the obstacle's side to lie on the screen.
            p.setX(std::clamp(p.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - w)));
            p.setY(std::clamp(p.y(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - h)));
            const QRect candidate(p, window.size());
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
    const QRect r = KeepOnScreens(QRect(geometry.left, geometry.top, geometry.width, geometry.height), screens,
                                  QRect(m_window->pos(), m_window->size()));
    m_window->move(r.topLeft());
    m_window->resize(r.size());
}

void WidgetGeometry::addValue(const QString& name, std::function<QString()> get,
                              std::function<void(const QString&)> set)
{
    m_values[name] = Value{std::move(get), std::move(set)};
}

QString WidgetGeometry::storedValue(const QString& name) const
{
    const auto it = m_values.find(name);
    return it == m_values.end() || !it->second.get ? QString() : it->second.get();
}

void WidgetGeometry::restoreValue(const QString& name, const QString& value)
{
    const auto it = m_values.find(name);
    if (it != m_values.end() && it->second.set)
        it->second.set(value);
}

} // namespace okulon
