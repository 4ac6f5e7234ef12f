// The Windows desktop as the engine's screen source: copies rectangles of the
// screen with GDI (BitBlt from the screen's device context into a 32-bit
// top-down DIB section that is kept from frame to frame).
//
// The copy leaves out layered windows, the translucent capture frame among
// them, so the frame that marks the area never shows up in the picture.
// Pixels outside every monitor come back black. A copy that fails or an area
// wholly off every monitor gives no picture (Grab returns false and
// FailureReason says why); the next frame tries again.
#pragma once

#include "Ports.h"
#include "ScreenArea.h"

#include <string>
#include <vector>

struct HDC__;
struct HBITMAP__;

namespace okulon {

struct Win32ScreenOptions {
    // The monitors to use instead of those the system reports (desktop
    // coordinates); empty: ask the system at every copy.
    std::vector<ScreenRect> Monitors;
};

class Win32ScreenSource : public IScreenSource {
public:
    explicit Win32ScreenSource(Win32ScreenOptions options = {});
    ~Win32ScreenSource() override;
    Win32ScreenSource(const Win32ScreenSource&) = delete;
    Win32ScreenSource& operator=(const Win32ScreenSource&) = delete;

    bool Grab(int left, int top, int width, int height, std::vector<Color>& out) override;
    std::string FailureReason() const override { return m_failure; }

    // The monitors as the system reports them now, in desktop coordinates.
    static std::vector<ScreenRect> SystemMonitors();

private:
    // A canvas of at least width x height pixels; false (and the reason set)
    // when it cannot be made.
    bool EnsureCanvas(int width, int height);
    void ReleaseCanvas();

    Win32ScreenOptions m_options;
    std::string m_failure;
    HDC__* m_canvasDC = nullptr;
    HBITMAP__* m_canvas = nullptr;
    void* m_previousBitmap = nullptr;
    const unsigned char* m_bits = nullptr;
    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
};

} // namespace okulon
