// Rectangles of the desktop shared by the screen copies of every window
// system: which part of a capture area lies on a monitor, and what to tell
// the user when none does.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

namespace okulon {

// A rectangle in desktop coordinates; right and bottom edges excluded.
struct ScreenRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

inline bool IsEmpty(const ScreenRect& r) { return r.Width <= 0 || r.Height <= 0; }

// The part of a that lies inside b (empty: width or height 0).
inline ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b)
{
    // 64 bits: left + width of a request near INT_MAX must not wrap.
    const long long left = std::max<long long>(a.Left, b.Left);
    const long long top = std::max<long long>(a.Top, b.Top);
    const long long right = std::min<long long>(static_cast<long long>(a.Left) + a.Width,
                                                static_cast<long long>(b.Left) + b.Width);
    const long long bottom = std::min<long long>(static_cast<long long>(a.Top) + a.Height,
                                                 static_cast<long long>(b.Top) + b.Height);
    if (right <= left || bottom <= top)
        return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// The smallest rectangle holding every part of area that lies on a monitor;
// empty when area touches no monitor.
inline ScreenRect VisibleBounds(const ScreenRect& area, const std::vector<ScreenRect>& monitors)
{
    long long left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    for (const ScreenRect& m : monitors) {
        const ScreenRect part = Intersect(area, m);
        if (IsEmpty(part))
            continue;
        const long long r = static_cast<long long>(part.Left) + part.Width;
        const long long b = static_cast<long long>(part.Top) + part.Height;
        left = any ? std::min<long long>(left, part.Left) : part.Left;
        top = any ? std::min<long long>(top, part.Top) : part.Top;
        right = any ? std::max(right, r) : r;
        bottom = any ? std::max(bottom, b) : b;
        any = true;
    }
    if (!any)
        return {};
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

// Why a capture area that touches no monitor gives no picture.
inline std::string OffEveryScreenReason(const ScreenRect& area)
{
    return "the capture area at (" + std::to_string(area.Left) + ", " + std::to_string(area.Top) + "), " +
           std::to_string(area.Width) + " x " + std::to_string(area.Height) +
           ", lies off every screen; move the capture frame back onto a screen";
}

inline constexpr const char* EmptyCaptureAreaReason = "the capture area is empty";

} // namespace okulon
