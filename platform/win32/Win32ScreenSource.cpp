/*
 * Copies a rectangle of the screen into a vector of colours, row by row from the top. Grab cuts
 * the request down to what the monitors show, has EnsureCanvas provide a memory bitmap of at least
 * that size, copies the screen into it with BitBlt and converts the pixels. The canvas is kept
 * between grabs and replaced when it is too small. Each step that fails leaves its reason in
 * m_failure and ends the grab.
 */
#include "Win32ScreenSource.h"

#include "Bitmap.h"
#include "Win32Text.h"

#include <windows.h>

#include <cstdint>
#include <cstring>

namespace okulon {

namespace {

constexpr int CanvasBitsPerPixel = 32;
constexpr int CanvasBytesPerPixel = CanvasBitsPerPixel / 8;
// A DIB pixel is 0x00RRGGBB; the engine's colour is 0x00BBGGRR.
constexpr unsigned RedShift = 16;
constexpr unsigned GreenShift = 8;
constexpr std::uint32_t ByteMask = 0xFF;

// Swaps red and blue and leaves green in place: 0x00112233 becomes 0x00332211. The unused top byte
// comes out as 0.
Color FromDibPixel(std::uint32_t p)
{
    const std::uint32_t red = (p >> RedShift) & ByteMask;
    const std::uint32_t green = (p >> GreenShift) & ByteMask;
    const std::uint32_t blue = p & ByteMask;
    return red | (green << GreenShift) | (blue << RedShift);
}

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM data)
{
    auto* monitors = reinterpret_cast<std::vector<ScreenRect>*>(data);
    // Right and bottom lie just outside the monitor, so the differences are its full size: 1920 to
    // 3840 is 1920 wide. Left and top can be negative beside the primary monitor.
    monitors->push_back({rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top});
    return TRUE;
}

} // namespace

Win32ScreenSource::Win32ScreenSource(Win32ScreenOptions options) : m_options(std::move(options)) { }

Win32ScreenSource::~Win32ScreenSource()
{
    ReleaseCanvas();
}

std::vector<ScreenRect> Win32ScreenSource::SystemMonitors()
{
    std::vector<ScreenRect> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    if (monitors.empty()) {
        // A system that reports no monitor still has the virtual screen.
        monitors.push_back({GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)});
    }
    return monitors;
}

void Win32ScreenSource::ReleaseCanvas()
{
    if (m_canvasDC) {
        // A bitmap cannot be deleted while it is selected into a device context, so the original
        // one goes back in first.
        if (m_previousBitmap)
            SelectObject(m_canvasDC, static_cast<HGDIOBJ>(m_previousBitmap));
        DeleteDC(m_canvasDC);
    }
    if (m_canvas)
        DeleteObject(m_canvas);
    m_canvasDC = nullptr;
    m_canvas = nullptr;
    m_previousBitmap = nullptr;
    m_bits = nullptr;
    m_canvasWidth = 0;
    m_canvasHeight = 0;
}

bool Win32ScreenSource::EnsureCanvas(int width, int height)
{
    // A canvas too small in either direction is replaced by one of exactly the size asked for, not
    // enlarged: after 800 x 600, a request for 1000 x 200 leaves 1000 x 200.
    if (m_canvas && width <= m_canvasWidth && height <= m_canvasHeight)
        return true;
    ReleaseCanvas();
    m_canvasDC = CreateCompatibleDC(nullptr);
    if (!m_canvasDC) {
        m_failure = "no drawing surface for the screen copy could be made (" + Win32ErrorText(GetLastError()) + ")";
        return false;
    }
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down: row 0 first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = CanvasBitsPerPixel;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    m_canvas = CreateDIBSection(m_canvasDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!m_canvas || !bits) {
        // The text is made before ReleaseCanvas, whose calls could change the last error. The
        // release then drops the device context too, so no half-made canvas is taken for a usable
        // one.
        m_failure = "no memory for a screen copy of " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels (" + Win32ErrorText(GetLastError()) + ")";
        ReleaseCanvas();
        return false;
    }
    m_previousBitmap = SelectObject(m_canvasDC, m_canvas);
    // The pixels belong to the bitmap: this pointer is valid only until ReleaseCanvas deletes it.
    m_bits = static_cast<const unsigned char*>(bits);
    m_canvasWidth = width;
    m_canvasHeight = height;
    return true;
}

bool Win32ScreenSource::Grab(int left, int top, int width, int height, std::vector<Color>& out)
{
    if (width <= 0 || height <= 0) {
        out.clear();
        m_failure = EmptyCaptureAreaReason;
        return false;
    }
    // Parts of the request that lie on no monitor stay black. A grab that fails further on also
    // leaves a black picture of full size, whereas a request without area leaves an empty vector.
    out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Black);
    const ScreenRect request{left, top, width, height};
    // Monitors given in the options take the place of the system's; otherwise they are asked for
    // at each grab, so a changed layout is noticed.
    const std::vector<ScreenRect> monitors = m_options.Monitors.empty() ? SystemMonitors() : m_options.Monitors;
    const ScreenRect area = VisibleBounds(request, monitors);
    if (IsEmpty(area)) {
        m_failure = OffEveryScreenReason(request);
        return false;
    }
    if (!EnsureCanvas(area.Width, area.Height))
        return false;

    HDC screen = GetDC(nullptr);
    if (!screen) {
        m_failure = "the screen could not be opened for copying (" + Win32ErrorText(GetLastError()) + ")";
        return false;
    }
    // SRCCOPY without CAPTUREBLT: layered windows stay out of the copy.
    const BOOL copied = BitBlt(m_canvasDC, 0, 0, area.Width, area.Height, screen, area.Left, area.Top, SRCCOPY);
    // Kept before ReleaseDC, which could overwrite it.
    const DWORD error = copied ? 0 : GetLastError();
    ReleaseDC(nullptr, screen);
    if (!copied) {
        m_failure = "copying the screen failed (" + Win32ErrorText(error) + ")";
        return false;
    }
    GdiFlush(); // the copy may still be queued; the pixels are read directly

    // The row length follows the canvas and not the area, since a reused canvas may be wider: on
    // one 800 wide, rows lie 3200 bytes apart even for an area of 100.
    const std::size_t canvasStride = static_cast<std::size_t>(m_canvasWidth) * CanvasBytesPerPixel;
    // Only what lies on a monitor; overlapping monitors just copy a part twice.
    for (const ScreenRect& m : monitors) {
        const ScreenRect part = Intersect(request, m);
        if (IsEmpty(part))
            continue;
        for (int y = part.Top; y < part.Top + part.Height; ++y) {
            const unsigned char* src = m_bits + static_cast<std::size_t>(y - area.Top) * canvasStride +
                                       static_cast<std::size_t>(part.Left - area.Left) * CanvasBytesPerPixel;
            // The source counts from the copied area, the target from the request. With a request
            // from -100 and a monitor from 0, the monitor's first column lands in column 100 of
            // the output.
            Color* dst = out.data() + static_cast<std::size_t>(y - top) * width + (part.Left - left);
            for (int x = 0; x < part.Width; ++x) {
                std::uint32_t p;
                std::memcpy(&p, src + static_cast<std::size_t>(x) * CanvasBytesPerPixel, sizeof p);
                dst[x] = FromDibPixel(p);
            }
        }
    }
    return true;
}

} // namespace okulon
