#include "Bitmap.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace okulon {

void Bitmap::SetSize(int width, int height, Color fill)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<std::size_t>(width_) * height_, fill);
}

void Bitmap::Fill(Color c)
{
    std::fill(pixels_.begin(), pixels_.end(), c);
}

namespace {

// The box x1..x2-1 by y1..y2-1 with its corners put in order, as the drawing
// calls do with a box given right to left or bottom to top.
void Normalise(int& x1, int& y1, int& x2, int& y2)
{
    if (x2 < x1)
        std::swap(x1, x2);
    if (y2 < y1)
        std::swap(y1, y2);
}

} // namespace

void FillRect(Bitmap& bmp, int x1, int y1, int x2, int y2, Color c)
{
    Normalise(x1, y1, x2, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, bmp.Width());
    y2 = std::min(y2, bmp.Height());
    // Nothing to fill; a picture with no columns has no rows to point into.
    if (x2 <= x1)
        return;
    for (int y = y1; y < y2; ++y) {
        Color* row = bmp.Row(y);
        std::fill(row + x1, row + x2, c);
    }
}

void FrameRect(Bitmap& bmp, int x1, int y1, int x2, int y2, Color pen)
{
    Normalise(x1, y1, x2, y2);
    if (x2 <= x1 || y2 <= y1)
        return;
    FillRect(bmp, x1, y1, x2, y1 + 1, pen);
    FillRect(bmp, x1, y2 - 1, x2, y2, pen);
    FillRect(bmp, x1, y1, x1 + 1, y2, pen);
    FillRect(bmp, x2 - 1, y1, x2, y2, pen);
}

void FilledRectangle(Bitmap& bmp, int x1, int y1, int x2, int y2, Color pen, Color brush)
{
    Normalise(x1, y1, x2, y2);
    FillRect(bmp, x1 + 1, y1 + 1, x2 - 1, y2 - 1, brush);
    FrameRect(bmp, x1, y1, x2, y2, pen);
}

void EllipseOutline(Bitmap& bmp, int x1, int y1, int x2, int y2, Color pen)
{
    Normalise(x1, y1, x2, y2);
    if (x2 <= x1 || y2 <= y1)
        return;
    // Centre and radii of the pixel box; every plotted pixel is rounded onto a
    // pixel of the box, so the outline never leaves it.
    const double cx = (x1 + x2 - 1) / 2.0;
    const double cy = (y1 + y2 - 1) / 2.0;
    const double a = (x2 - x1 - 1) / 2.0;
    const double b = (y2 - y1 - 1) / 2.0;
    auto plot = [&](double px, double py) {
        const int ix = std::clamp(static_cast<int>(std::floor(px + 0.5)), x1, x2 - 1);
        const int iy = std::clamp(static_cast<int>(std::floor(py + 0.5)), y1, y2 - 1);
        bmp.SetPixel(ix, iy, pen);
    };
    // Walk the columns (for the flat parts) and the rows (for the steep parts).
    for (int x = x1; x < x2; ++x) {
        const double t = a > 0 ? (x - cx) / a : 0.0;
        const double h = b * std::sqrt(std::max(0.0, 1.0 - t * t));
        plot(x, cy - h);
        plot(x, cy + h);
    }
    for (int y = y1; y < y2; ++y) {
        const double t = b > 0 ? (y - cy) / b : 0.0;
        const double w = a * std::sqrt(std::max(0.0, 1.0 - t * t));
        plot(cx - w, y);
        plot(cx + w, y);
    }
}

void FilledEllipse(Bitmap& bmp, int x1, int y1, int x2, int y2, Color pen, Color brush)
{
    Normalise(x1, y1, x2, y2);
    if (x2 <= x1 || y2 <= y1)
        return;
    // The pixels whose centres lie inside the ellipse, then the outline over them.
    const double cx = (x1 + x2 - 1) / 2.0;
    const double cy = (y1 + y2 - 1) / 2.0;
    const double a = std::max((x2 - x1 - 1) / 2.0, 0.5);
    const double b = std::max((y2 - y1 - 1) / 2.0, 0.5);
    for (int y = std::max(y1, 0); y < std::min(y2, bmp.Height()); ++y) {
        const double v = (y - cy) / b;
        for (int x = std::max(x1, 0); x < std::min(x2, bmp.Width()); ++x) {
            const double u = (x - cx) / a;
            if (u * u + v * v <= 1.0)
                bmp.SetPixel(x, y, brush);
        }
    }
    EllipseOutline(bmp, x1, y1, x2, y2, pen);
}

void CopyRect(const Bitmap& src, int sx, int sy, int width, int height, Bitmap& dst, int dx, int dy)
{
    // Row by row over the part that lands inside dst; source pixels outside
    // src read as black.
    const int i0 = std::max(0, -dx);
    const int i1 = std::min(width, dst.Width() - dx);
    if (i1 <= i0)
        return;
    // The columns of the source row that exist: i in [s0, s1).
    const int s0 = std::clamp(-sx, i0, i1);
    const int s1 = std::clamp(src.Width() - sx, s0, i1);
    for (int j = std::max(0, -dy); j < height && dy + j < dst.Height(); ++j) {
        Color* out = dst.Row(dy + j);
        const int y = sy + j;
        if (y < 0 || y >= src.Height()) {
            std::fill(out + (dx + i0), out + (dx + i1), Black);
            continue;
        }
        const Color* in = src.Row(y);
        std::fill(out + (dx + i0), out + (dx + s0), Black);
        std::copy(in + (sx + s0), in + (sx + s1), out + (dx + s0));
        std::fill(out + (dx + s1), out + (dx + i1), Black);
    }
}

} // namespace okulon
