/*
 * Copies rectangles of an X server's root window into the engine's colours. Grab clips the request
 * to the root window and the monitors, Fetch gets an XImage through shared memory or plain
 * XGetImage, and a converter built for that image's layout turns each row into colours. The shared
 * segment and its image header are kept between frames, while a plain image is freed after use.
 * Repeated failures move the shared memory state to Off, and nothing moves it back. Xlib calls
 * that may fail run under an XErrorTrap, so that an X error becomes a failed frame instead of
 * ending the program.
 */
#include "X11ScreenSource.h"

#include "Bitmap.h"
#include "XConnection.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#ifdef OKULON_HAVE_XINERAMA
#include <X11/extensions/Xinerama.h>
#endif
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace okulon {

namespace {

constexpr int BitsPerByte = 8;
constexpr unsigned MaxByte = 0xFF;
// Where red and green sit in the usual 24-bit pixel (blue at bit 0); the
// engine's colour has them the other way round.
constexpr unsigned RedShift24 = 16;
constexpr unsigned GreenShift24 = 8;
// Only the owner may read or write the segment.
constexpr int SegmentPermissions = 0600;
// An XShm failure in this many frames in a row turns shared memory off for good.
constexpr int ShmFailuresBeforeGivingUp = 2;

template <int Bytes, bool MostSignificantFirst>
std::uint32_t ReadPixel(const unsigned char* p)
{
    if constexpr (Bytes == 4) {
        // One load instead of four: the loop's cost is mostly here.
        std::uint32_t v;
        // memcpy because a pixel pointer need not be aligned for a 32-bit load.
        std::memcpy(&v, p, sizeof v);
        constexpr bool native = MostSignificantFirst == (std::endian::native == std::endian::big);
        return native ? v : __builtin_bswap32(v);
    } else {
        std::uint32_t v = 0;
        for (int i = 0; i < Bytes; ++i) {
            // The byte order decides which byte goes on top: with two bytes F8 00, most
            // significant first shifts F8 by 8 and gives 0xF800, the other order gives 0x00F8.
            const int shift = MostSignificantFirst ? (Bytes - 1 - i) * BitsPerByte : i * BitsPerByte;
            v |= static_cast<std::uint32_t>(p[i]) << shift;
        }
        return v;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Pixel conversion

X11PixelConverter::Channel X11PixelConverter::MakeChannel(unsigned long mask)
{
    // Turns a visual's mask into a shift, a width and, for up to 8 bits, a lookup table. The
    // mask's bits must be contiguous, since the width is just their count. A zero mask returns
    // early with an all-zero table: the channel reads as 0, and the division by top below is never
    // reached with top at 0.
    Channel c;
    c.Mask = mask;
    if (mask == 0)
        return c;
    c.Shift = std::countr_zero(mask);
    c.Bits = std::popcount(mask);
    if (c.Bits <= BitsPerByte) {
        // Stretch a short channel over 0..255 so that its largest value is white.
        const unsigned top = (1u << c.Bits) - 1;
        // Adding top / 2 rounds to nearest. For the 5-bit mask 0xF800 the shift is 11 and top is
        // 31, so 16 becomes (4080 + 15) / 31 = 132 and 31 becomes 255.
        for (unsigned v = 0; v <= top; ++v)
            c.Scale[v] = static_cast<unsigned char>((v * MaxByte + top / 2) / top);
    }
    return c;
}

unsigned X11PixelConverter::ToByte(const Channel& c, unsigned long pixel)
{
    const unsigned long v = (pixel & c.Mask) >> c.Shift;
    if (c.Bits <= BitsPerByte)
        return c.Scale[v];
    // Channels wider than 8 bits have no table and keep their top 8 bits: a 10-bit 1023 is shifted
    // by 2 and gives 255.
    return static_cast<unsigned>(v >> (c.Bits - BitsPerByte));
}

X11PixelConverter::X11PixelConverter(const X11PixelLayout& layout)
    : m_layout(layout)
    , m_red(MakeChannel(layout.RedMask))
    , m_green(MakeChannel(layout.GreenMask))
    , m_blue(MakeChannel(layout.BlueMask))
{
}

void X11PixelConverter::Convert(const unsigned char* src, int count, Color* dst) const
{
    // Locals, so that the compiler keeps them in registers across the stores.
    const Channel& r = m_red;
    const Channel& g = m_green;
    const Channel& b = m_blue;
    const unsigned rs = static_cast<unsigned>(r.Shift), gs = static_cast<unsigned>(g.Shift),
                   bs = static_cast<unsigned>(b.Shift);
    // With exactly 8 bits the scale table would map each value to itself, so the table lookups can
    // be skipped.
    const bool whole = r.Bits == BitsPerByte && g.Bits == BitsPerByte && b.Bits == BitsPerByte;
    // Byte count and byte order are template parameters, so the choice is made once per row in the
    // switch below and not for each pixel.
    auto run = [&]<int Bytes, bool Msb>() {
        if (whole && rs == RedShift24 && gs == GreenShift24 && bs == 0) {
            // Depth 24 and 32 as nearly every server has them: constant shifts.
            for (int i = 0; i < count; ++i) {
                const std::uint32_t p = ReadPixel<Bytes, Msb>(src + static_cast<std::size_t>(i) * Bytes);
                // Swaps red and blue and leaves green where it is: 0x112233 becomes 0x332211. A
                // fourth byte, if there is one, is dropped by the masks.
                dst[i] = static_cast<Color>(((p >> RedShift24) & MaxByte) | (p & (MaxByte << GreenShift24)) |
                                            ((p & MaxByte) << RedShift24));
            }
            return;
        }
        if (whole) {
            // Other 8-bit channels: three shifts, no tables.
            for (int i = 0; i < count; ++i) {
                const std::uint32_t p = ReadPixel<Bytes, Msb>(src + static_cast<std::size_t>(i) * Bytes);
                dst[i] = static_cast<Color>(((p >> rs) & MaxByte) | (((p >> gs) & MaxByte) << 8) |
                                            (((p >> bs) & MaxByte) << 16));
            }
            return;
        }
        for (int i = 0; i < count; ++i) {
            const std::uint32_t p = ReadPixel<Bytes, Msb>(src + static_cast<std::size_t>(i) * Bytes);
            dst[i] = ToByte(r, p) | (ToByte(g, p) << 8) | (ToByte(b, p) << 16);
        }
    };
    const bool msb = m_layout.MostSignificantFirst;
    switch (m_layout.BitsPerPixel) {
    case 32:
        msb ? run.template operator()<4, true>() : run.template operator()<4, false>();
        break;
    case 24:
        msb ? run.template operator()<3, true>() : run.template operator()<3, false>();
        break;
    case 16:
        msb ? run.template operator()<2, true>() : run.template operator()<2, false>();
        break;
    case 8:
        // A single byte has no byte order, so msb does not matter here.
        run.template operator()<1, false>();
        break;
    default:
        // Fills with black so that dst is always written; UseConverterFor refuses such sizes
        // before Grab gets here.
        std::fill_n(dst, count, Black);
        break;
    }
}

// ---------------------------------------------------------------------------
// The screen source

struct X11ScreenSource::Segment {
    XShmSegmentInfo Info{};
    std::size_t Bytes = 0;
    // Set only after the server has confirmed the attach; it decides whether a release has to send
    // a detach.
    bool Attached = false;
};

X11ScreenSource::X11ScreenSource(Display* display, IEventLog* log, X11ScreenOptions options)
    : m_display(display)
    , m_log(log)
    , m_options(std::move(options))
{
    // Without a display, Grab must stop before its first Xlib call; the unsupported flag makes it
    // do so.
    if (!m_display) {
        m_visualSupported = false;
        return;
    }
    const int screen = DefaultScreen(m_display);
    m_rootWindow = RootWindow(m_display, screen);
    Visual* visual = DefaultVisual(m_display, screen);
    m_visual = visual;
    m_depth = DefaultDepth(m_display, screen);
    m_redMask = visual->red_mask;
    m_greenMask = visual->green_mask;
    m_blueMask = visual->blue_mask;
    // Only these two classes describe a pixel by red, green and blue masks; in the others a pixel
    // is an index that the converter cannot resolve.
    if (visual->c_class != TrueColor && visual->c_class != DirectColor)
        m_visualSupported = false;
    // The query tells only that the extension exists. Whether the server can really reach our
    // memory shows at the first attach, so the state stays Untried until then.
    if (!m_options.AllowShm || !XShmQueryExtension(m_display))
        m_shmState = ShmState::Off;
    ReadLayout();
}

X11ScreenSource::~X11ScreenSource()
{
    if (m_plainImage)
        XDestroyImage(m_plainImage);
    if (m_display) {
        // Detaching may raise an X error after the call has returned, so the trap stays until the
        // final sync has brought in what is pending.
        XErrorTrap trap(m_display);
        ReleaseShmImage();
        ReleaseShmSegment();
        trap.SyncAndTake();
    }
}

void X11ScreenSource::LogOnce(const std::string& text)
{
    // The text is remembered even when there is no log. Each distinct text is written at most once
    // in the life of this object.
    if (!m_logged.insert(text).second || !m_log)
        return;
    m_log->WriteLog(text, LogCode::Event);
}

void X11ScreenSource::ReadLayout()
{
    XErrorTrap trap(m_display);
    Window rootReturn = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // XGetGeometry waits for its reply, so an error is already recorded when it returns and Take
    // needs no extra sync. On failure m_root keeps its last value.
    if (XGetGeometry(m_display, m_rootWindow, &rootReturn, &x, &y, &width, &height, &border, &depth))
        m_root = {0, 0, static_cast<int>(width), static_cast<int>(height)};
    trap.Take();

    // Assigning here also drops the monitors of the previous read, so a repeated call does not
    // pile them up. Configured monitors win over those of the server.
    m_monitors = m_options.Monitors;
    if (!m_monitors.empty())
        return;
#ifdef OKULON_HAVE_XINERAMA
    int eventBase = 0, errorBase = 0;
    if (XineramaQueryExtension(m_display, &eventBase, &errorBase) && XineramaIsActive(m_display)) {
        int count = 0;
        if (XineramaScreenInfo* screens = XineramaQueryScreens(m_display, &count)) {
            for (int i = 0; i < count; ++i)
                m_monitors.push_back({screens[i].x_org, screens[i].y_org, screens[i].width, screens[i].height});
            XFree(screens);
        }
    }
    trap.Take();
#endif
    // Grab copies only what lies on a monitor, so the list must not stay empty: the whole root
    // stands in as one monitor.
    if (m_monitors.empty())
        m_monitors.push_back(m_root);
}

bool X11ScreenSource::Grab(int left, int top, int width, int height, std::vector<Color>& out)
{
    if (width <= 0 || height <= 0) {
        out.clear();
        m_failure = EmptyCaptureAreaReason;
        return false;
    }
    // Black first, because the copy below writes only the parts on a monitor. After a later
    // failure the caller still has a buffer of the full size, all black.
    out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Black);
    if (!m_visualSupported) {
        m_failure = "the screen copy needs a true colour display; this X server's screen has a palette (depth " +
                    std::to_string(m_depth) + ")";
        return false;
    }
    const ScreenRect request{left, top, width, height};
    // Asking the server for pixels outside the root window is an X error, so only the clipped area
    // is fetched.
    const ScreenRect area = Intersect(request, m_root);
    // An area inside the root may still lie wholly in a gap between monitors of different sizes;
    // that counts as off screen too.
    bool onSomeMonitor = false;
    if (!IsEmpty(area)) {
        for (const ScreenRect& m : m_monitors)
            onSomeMonitor = onSomeMonitor || !IsEmpty(Intersect(area, m));
    }
    if (!onSomeMonitor) {
        m_failure = OffEveryScreenReason(request);
        return false;
    }

    XImage* image = Fetch(area);
    if (!image)
        return false;
    if (!UseConverterFor(image))
        return false;
    const int bytesPerPixel = image->bits_per_pixel / BitsPerByte;
    // Only what lies on a monitor; overlapping monitors just copy a part twice.
    for (const ScreenRect& m : m_monitors) {
        const ScreenRect part = Intersect(area, m);
        if (IsEmpty(part))
            continue;
        for (int y = part.Top; y < part.Top + part.Height; ++y) {
            // The source is counted from the clipped area, the destination from the request. With
            // a request at left -10 and an area starting at 0, a part at 0 reads from source
            // column 0 and writes to destination column 10. Source rows step by bytes_per_line,
            // which may include padding.
            const unsigned char* src = reinterpret_cast<const unsigned char*>(image->data) +
                                       static_cast<std::size_t>(y - area.Top) * image->bytes_per_line +
                                       static_cast<std::size_t>(part.Left - area.Left) * bytesPerPixel;
            Color* dst = out.data() + static_cast<std::size_t>(y - top) * width + (part.Left - left);
            m_converter.Convert(src, part.Width, dst);
        }
    }
    // Only the plain image is freed here. The shared one belongs to the cached segment and serves
    // the next frame.
    if (m_plainImage) {
        XDestroyImage(m_plainImage);
        m_plainImage = nullptr;
    }
    return true;
}

bool X11ScreenSource::UseConverterFor(const XImage* image)
{
    X11PixelLayout layout;
    layout.BitsPerPixel = image->bits_per_pixel;
    layout.MostSignificantFirst = image->byte_order == MSBFirst;
    layout.RedMask = m_redMask;
    layout.GreenMask = m_greenMask;
    layout.BlueMask = m_blueMask;
    // Building a converter fills up to three tables, so it is replaced only when the layout
    // differs from the one in use.
    const X11PixelLayout& now = m_converter.Layout();
    if (m_haveConverter && now.BitsPerPixel == layout.BitsPerPixel &&
        now.MostSignificantFirst == layout.MostSignificantFirst && now.RedMask == layout.RedMask &&
        now.GreenMask == layout.GreenMask && now.BlueMask == layout.BlueMask)
        return true;
    if (layout.BitsPerPixel != 8 && layout.BitsPerPixel != 16 && layout.BitsPerPixel != 24 &&
        layout.BitsPerPixel != 32) {
        m_failure = "the screen copy cannot read images of " + std::to_string(layout.BitsPerPixel) +
                    " bits per pixel";
        return false;
    }
    m_converter = X11PixelConverter(layout);
    m_haveConverter = true;
    return true;
}

XImage* X11ScreenSource::Fetch(const ScreenRect& area)
{
    // FetchShm returns null in two cases. If shared memory was switched off without a counted
    // failure, the same frame is fetched the plain way. If a failure was counted, the frame is
    // lost, even when that failure has just switched the state to Off; the plain way then starts
    // with the next frame.
    if (m_shmState != ShmState::Off) {
        if (XImage* image = FetchShm(area))
            return image;
        // Shared memory could not be set up at all: this frame goes the plain way.
        if (m_shmState != ShmState::Off || m_shmFailuresInARow > 0)
            return nullptr;
    }
    return FetchPlain(area);
}

XImage* X11ScreenSource::FetchShm(const ScreenRect& area)
{
    XErrorTrap trap(m_display);
    if (!m_shmImage) {
        m_shmImage = XShmCreateImage(m_display, static_cast<Visual*>(m_visual), static_cast<unsigned>(m_depth), ZPixmap, nullptr,
                                     nullptr, static_cast<unsigned>(area.Width),
                                     static_cast<unsigned>(area.Height));
        if (!m_shmImage) {
            LogOnce("The X server's shared memory cannot hold the screen image: copying the screen without it.");
            m_shmState = ShmState::Off;
            return nullptr;
        }
    } else if (m_shmImage->width != area.Width || m_shmImage->height != area.Height) {
        // Same header, other size: the line length follows the server's padding.
        m_shmImage->width = area.Width;
        m_shmImage->height = area.Height;
        // Rounds the row up to whole padding units. For 101 pixels of 24 bits padded to 32: (2424
        // + 31) / 32 = 76 units of 4 bytes, 304 bytes for 303 bytes of pixels.
        m_shmImage->bytes_per_line =
            ((area.Width * m_shmImage->bits_per_pixel + m_shmImage->bitmap_pad - 1) / m_shmImage->bitmap_pad) *
            (m_shmImage->bitmap_pad / BitsPerByte);
    }
    const std::size_t bytes = static_cast<std::size_t>(m_shmImage->bytes_per_line) * area.Height;
    if (!EnsureShmSegment(bytes))
        return nullptr;
    // Set on every frame and only after EnsureShmSegment, which may have replaced the segment and
    // cleared the data pointer. XShmGetImage finds the segment through obdata.
    m_shmImage->data = m_segment->Info.shmaddr;
    m_shmImage->obdata = reinterpret_cast<char*>(&m_segment->Info);

    const Status ok = XShmGetImage(m_display, m_rootWindow, m_shmImage, area.Left, area.Top, AllPlanes);
    // The call above waits for the server's answer, so no sync is needed. The code is taken into a
    // local before ReadLayout, whose own trap clears the same record for this connection.
    const int error = trap.Take();
    if (!ok || error) {
        // The root may have changed size since it was last read; with a fresh layout the next Grab
        // clips to the current one.
        ReadLayout();
        ShmFailed(error ? trap.Describe(error) : "no image came back");
        return nullptr;
    }
    // Only failures in a row count, so one good frame starts the count again.
    m_shmFailuresInARow = 0;
    return m_shmImage;
}

bool X11ScreenSource::EnsureShmSegment(std::size_t bytes)
{
    // A larger segment is kept for smaller areas; only growth costs a new one.
    if (m_segment && m_segment->Bytes >= bytes)
        return true;
    // Read now, because the state leaves Untried once an attach succeeds; it tells a server that
    // cannot share from one that stopped doing so.
    const bool firstSegment = m_shmState == ShmState::Untried;
    ReleaseShmSegment();
    m_segment = new Segment;
    Segment& s = *m_segment;
    s.Info.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | SegmentPermissions);
    if (s.Info.shmid < 0) {
        // The text is taken before the clean-up, whose calls may change errno.
        const std::string why = std::strerror(errno);
        ReleaseShmSegment();
        ShmFailed("no shared memory segment of " + std::to_string(bytes) + " bytes (" + why + ")");
        return false;
    }
    void* address = shmat(s.Info.shmid, nullptr, 0);
    // shmat reports failure as -1, not null. That value is never stored in shmaddr, so the release
    // does not try to unmap it. Nobody is attached yet, so removing the id frees the segment at
    // once.
    if (address == reinterpret_cast<void*>(-1)) {
        const std::string why = std::strerror(errno);
        shmctl(s.Info.shmid, IPC_RMID, nullptr);
        s.Info.shmid = -1;
        ReleaseShmSegment();
        ShmFailed("the shared memory segment cannot be mapped (" + why + ")");
        return false;
    }
    s.Info.shmaddr = static_cast<char*>(address);
    // The server writes the pixels into the segment, so it needs write access.
    s.Info.readOnly = False;
    s.Bytes = bytes;

    XErrorTrap trap(m_display);
    const Status attached = XShmAttach(m_display, &s.Info);
    // XShmAttach only queues the request, and a refusal comes back later as an X error. The sync
    // also makes sure that the server has attached before the id is removed below; otherwise it
    // could no longer find the segment.
    const int error = trap.SyncAndTake();
    // Once both sides are attached the segment can go from the system's
    // list: it lives on until the last detach, even when we crash.
    shmctl(s.Info.shmid, IPC_RMID, nullptr);
    if (!attached || error) {
        // Attached is still false here, so this unmaps our side and sends no detach.
        ReleaseShmSegment();
        const std::string why = error ? trap.Describe(error) : "refused";
        if (firstSegment) {
            // A server on another machine cannot see our memory: not a fault.
            LogOnce("The X server does not share memory with this program (" + why +
                    "): copying the screen without shared memory.");
            ReleaseShmImage();
            m_shmState = ShmState::Off;
        } else {
            ShmFailed("the X server did not attach the shared memory (" + why + ")");
        }
        return false;
    }
    s.Attached = true;
    m_shmState = ShmState::Ready;
    return true;
}

void X11ScreenSource::ReleaseShmSegment()
{
    if (!m_segment)
        return;
    if (m_segment->Attached) {
        XShmDetach(m_display, &m_segment->Info);
        // The server must let go before the memory goes away.
        XSync(m_display, False);
    }
    // Null when mapping failed or was never reached; then only the record itself is deleted.
    if (m_segment->Info.shmaddr)
        shmdt(m_segment->Info.shmaddr);
    // The header outlives the segment and must not keep pointing into unmapped memory.
    if (m_shmImage)
        m_shmImage->data = nullptr;
    delete m_segment;
    m_segment = nullptr;
}

void X11ScreenSource::ReleaseShmImage()
{
    if (!m_shmImage)
        return;
    m_shmImage->data = nullptr; // the segment's memory is not the image's to free
    XDestroyImage(m_shmImage);
    m_shmImage = nullptr;
}

void X11ScreenSource::ShmFailed(const std::string& problem)
{
    // The frame is lost; whoever grabbed tells why.
    m_failure = "the copy through shared memory failed: " + problem;
    // The first failure makes the count 1 and leaves the state alone, so the next frame tries
    // shared memory again; a second in a row reaches 2 and goes on to release everything.
    if (++m_shmFailuresInARow < ShmFailuresBeforeGivingUp)
        return;
    XErrorTrap trap(m_display);
    ReleaseShmImage();
    ReleaseShmSegment();
    trap.SyncAndTake();
    m_shmState = ShmState::Off;
    LogOnce("Shared memory failed again: copying the screen without it from now on.");
}

XImage* X11ScreenSource::FetchPlain(const ScreenRect& area)
{
    // An image can be left over when Grab stopped at an unreadable pixel format.
    if (m_plainImage) {
        XDestroyImage(m_plainImage);
        m_plainImage = nullptr;
    }
    XErrorTrap trap(m_display);
    m_plainImage = XGetImage(m_display, m_rootWindow, area.Left, area.Top, static_cast<unsigned>(area.Width),
                             static_cast<unsigned>(area.Height), AllPlanes, ZPixmap);
    const int error = trap.Take();
    // An image that came with an error is dropped too, so the caller gets either a good image or
    // null. The layout is read again for the next frame, as after a shared memory failure.
    if (!m_plainImage || error) {
        if (m_plainImage) {
            XDestroyImage(m_plainImage);
            m_plainImage = nullptr;
        }
        ReadLayout();
        m_failure = error ? trap.Describe(error) : std::string("no image came back");
        return nullptr;
    }
    return m_plainImage;
}

} // namespace okulon
