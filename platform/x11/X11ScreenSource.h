// The screen of an X server as the engine's screen source: copies rectangles
// of the root window, through shared memory where the server allows it.
//
// Pixels outside the root window, and outside every monitor where the server
// reports monitors, come back black. A copy that fails (an X error) or an area
// wholly off every monitor gives no picture (Grab returns false and
// FailureReason says why); the next frame tries again.
#pragma once

#include "Ports.h"
#include "ScreenArea.h"

#include <cstddef>
#include <set>
#include <string>
#include <vector>

typedef struct _XDisplay Display;
struct _XImage;

namespace okulon {

struct X11ScreenOptions {
    // False: never use the MIT-SHM extension (plain XGetImage every frame).
    bool AllowShm = true;
    // The monitors to use instead of those the server reports; empty: ask the
    // server (Xinerama), and take the whole root window when it reports none.
    std::vector<ScreenRect> Monitors;
};

// How the pixels of an image of the server are laid out; taken from the
// visual and the image.
struct X11PixelLayout {
    int BitsPerPixel = 32;  // 8, 16, 24 or 32
    bool MostSignificantFirst = false;
    unsigned long RedMask = 0xFF0000;
    unsigned long GreenMask = 0x00FF00;
    unsigned long BlueMask = 0x0000FF;
};

// Converts count pixels starting at src into colours at dst.
class X11PixelConverter {
public:
    explicit X11PixelConverter(const X11PixelLayout& layout = {});
    void Convert(const unsigned char* src, int count, Color* dst) const;
    const X11PixelLayout& Layout() const { return m_layout; }

private:
    struct Channel {
        int Shift = 0;
        int Bits = 0;
        unsigned long Mask = 0;
        unsigned char Scale[256] = {}; // value of Bits bits (Bits <= 8) to 0..255
    };
    static Channel MakeChannel(unsigned long mask);
    static unsigned ToByte(const Channel& c, unsigned long pixel);

    X11PixelLayout m_layout;
    Channel m_red, m_green, m_blue;
};

class X11ScreenSource : public IScreenSource {
public:
    // display: a connection that stays open while this lives (not owned).
    // log: where problems are written (may be null).
    X11ScreenSource(Display* display, IEventLog* log, X11ScreenOptions options = {});
    ~X11ScreenSource() override;
    X11ScreenSource(const X11ScreenSource&) = delete;
    X11ScreenSource& operator=(const X11ScreenSource&) = delete;

    bool Grab(int left, int top, int width, int height, std::vector<Color>& out) override;
    std::string FailureReason() const override { return m_failure; }

    // Whether the next copy goes through shared memory.
    bool UsingShm() const { return m_shmState == ShmState::Ready || m_shmState == ShmState::Untried; }
    // The root window and the monitors as last read from the server.
    ScreenRect Root() const { return m_root; }
    const std::vector<ScreenRect>& Monitors() const { return m_monitors; }

private:
    enum class ShmState { Untried, Ready, Off };

    void ReadLayout();
    // Copies area (inside the root window) into m_image / m_plainImage; the
    // image to read, or null after a failure (already logged).
    _XImage* Fetch(const ScreenRect& area);
    _XImage* FetchShm(const ScreenRect& area);
    _XImage* FetchPlain(const ScreenRect& area);
    bool EnsureShmSegment(std::size_t bytes);
    void ReleaseShmSegment();
    void ReleaseShmImage();
    // False when the image's pixel format cannot be read.
    bool UseConverterFor(const _XImage* image);
    void ShmFailed(const std::string& problem);
    void LogOnce(const std::string& text);

    Display* m_display;
    IEventLog* m_log;
    X11ScreenOptions m_options;
    unsigned long m_rootWindow = 0;
    void* m_visual = nullptr; // the root's Visual (an anonymous struct of Xlib)
    unsigned long m_redMask = 0, m_greenMask = 0, m_blueMask = 0;
    int m_depth = 0;
    bool m_visualSupported = true;
    // Why the last grab gave no picture.
    std::string m_failure;
    ScreenRect m_root;
    std::vector<ScreenRect> m_monitors;

    ShmState m_shmState = ShmState::Untried;
    int m_shmFailuresInARow = 0;
    _XImage* m_shmImage = nullptr;
    // The segment: id, address, size; attached to the server while m_shmAttached.
    struct Segment;
    Segment* m_segment = nullptr;

    _XImage* m_plainImage = nullptr; // the last XGetImage result, freed on the next one

    X11PixelConverter m_converter;
    bool m_haveConverter = false;
    std::set<std::string> m_logged;
};

} // namespace okulon
