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
    for (const QRect& s : screens)
        if (VisibleArea(stored, s) >= wanted)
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
