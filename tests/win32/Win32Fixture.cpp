/*
 * Gives the tests windows to type into and windows to look at. A Receiver runs the helper program
 * through HelperProcess; the helper writes its keys to a file in the temporary folder, which is
 * read back once the window has been closed. A PaintedWindow holds a known picture in memory that
 * its window procedure copies to the screen, so grabbed pixels can be compared with At. Its window
 * belongs to the thread that made it, so that thread has to pump messages for it to be painted.
 */
#include "Win32Fixture.h"

#include "Win32Text.h"

#include <filesystem>
#include <fstream>
#include <random>

namespace okulon::test {

namespace {

constexpr DWORD WindowWaitMs = 10000;
constexpr DWORD PollMs = 20;
constexpr DWORD HelperEndMs = 10000;
constexpr int ByteMask = 0xFF;

LRESULT CALLBACK PaintedWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        // Null until the constructor has stored the object, because messages already arrive while
        // the window is being created.
        auto* self = reinterpret_cast<const PaintedWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        PAINTSTRUCT paint;
        // Begun and ended even without an object: this marks the area as painted, and without it
        // Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(window, &paint);
        if (self) {
            BITMAPINFO info = {};
            info.bmiHeader.biSize = sizeof info.bmiHeader;
            info.bmiHeader.biWidth = self->Width;
            // A negative height means that the rows run from the top down, as they do in Picture.
            info.bmiHeader.biHeight = -self->Height;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            SetDIBitsToDevice(dc, 0, 0, self->Width, self->Height, 0, 0, 0, self->Height, self->Picture.data(),
                              &info, DIB_RGB_COLORS);
        }
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

// The result keeps its trailing separator, so a file name can be appended directly. A path without
// any separator gives npos + 1 = 0 and so an empty folder.
std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder = path;
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// The process id keeps test programs running side by side apart, the counter the captions within
// one: "Okulon receiver 1234-1", then "1234-2".
std::string UniqueCaption(const std::string& stem)
{
    static int counter = 0;
    return stem + " " + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

// The queue is emptied at least once, even for 0 ms.
void PumpMessages(DWORD ms)
{
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(1);
    } while (GetTickCount() - start < ms);
}

HelperProcess::HelperProcess(const std::wstring& args)
{
    // Quoted because the folder may contain spaces. CreateProcessW may write into the command
    // line, so it needs this modifiable string.
    std::wstring command = L"\"" + ProgramFolder() + L"okulon-win32-receiver.exe\" " + args;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &m_process))
        m_process = {};
}

HelperProcess::~HelperProcess()
{
    Kill();
}

// Gives -1 both when the process never started and when the time ran out. A timeout leaves the
// process running and its handles open until Kill.
int HelperProcess::Wait(DWORD timeoutMs)
{
    if (!m_process.hProcess || WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return static_cast<int>(code);
}

void HelperProcess::Kill()
{
    if (!m_process.hProcess)
        return;
    // A process that already ended is not terminated again. TerminateProcess only starts the
    // ending, hence the second wait.
    if (WaitForSingleObject(m_process.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(m_process.hProcess, 1);
        WaitForSingleObject(m_process.hProcess, HelperEndMs);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
    // Clearing the handles makes a later Kill, such as the destructor's, do nothing.
    m_process = {};
}

namespace {

// The name comes from the caption, so a caption must not contain characters that file names
// forbid.
std::wstring KeysFileFor(const std::string& caption)
{
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    std::wstring name = Utf8ToWide(caption);
    for (wchar_t& c : name) {
        if (c == L' ')
            c = L'_';
    }
    return std::wstring(folder) + name + L".keys";
}

// The quotes keep a caption with spaces one argument. --hang has to come third, where the helper
// looks for it.
std::wstring ReceiverArgs(const std::string& caption, const std::wstring& file, DWORD hangMs)
{
    std::wstring args = L"\"" + Utf8ToWide(caption) + L"\" \"" + file + L"\"";
    if (hangMs > 0)
        args += L" --hang " + std::to_wstring(hangMs);
    return args;
}

} // namespace

// The process arguments use m_file, so the class has to declare m_file before m_process.
Receiver::Receiver(const std::string& caption, DWORD hangMs)
    : m_caption(caption)
    , m_file(KeysFileFor(caption))
    , m_process(ReceiverArgs(caption, m_file, hangMs))
{
}

Receiver::~Receiver()
{
    // The helper keeps the file open while it runs, so it must end before the file can be deleted.
    m_process.Kill();
    DeleteFileW(m_file.c_str());
}

HWND Receiver::WaitForWindow()
{
    const std::wstring caption = Utf8ToWide(m_caption);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < WindowWaitMs) {
        if (HWND window = FindWindowW(nullptr, caption.c_str()))
            return window;
        Sleep(PollMs);
    }
    return nullptr;
}

std::vector<std::string> Receiver::CloseAndReadKeys()
{
    // Posted rather than sent, so the close queues up behind keys that were posted earlier and
    // they are still written.
    if (HWND window = FindWindowW(nullptr, Utf8ToWide(m_caption).c_str()))
        PostMessageW(window, WM_CLOSE, 0, 0);
    // The file is read after the helper has ended, when all its lines are there.
    m_process.Wait(HelperEndMs);
    std::vector<std::string> lines;
    std::ifstream in{std::filesystem::path(m_file)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

PaintedWindow::PaintedWindow(int left, int top, int width, int height, const std::wstring& caption)
    : Left(left), Top(top), Width(width), Height(height)
{
    // A picture in which every pixel differs from its neighbours in some channel.
    Picture.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels are stored as 0x00RRGGBB, the layout of a 32-bit DIB. At x = 2, y = 3 red is
            // 17, green 21 and blue 17, which gives 0x111511.
            const std::uint32_t red = (x * 7 + y) & ByteMask;
            const std::uint32_t green = (y * 5 + 3 * x) & ByteMask;
            const std::uint32_t blue = (x * y + 11) & ByteMask;
            Picture[static_cast<std::size_t>(y) * width + x] = (red << 16) | (green << 8) | blue;
        }
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    // A static, so the class is registered once however many windows are made; registering the
    // name again would fail.
    static const ATOM windowClass = [instance] {
        WNDCLASSW c = {};
        c.lpfnWndProc = PaintedWindowProc;
        c.hInstance = instance;
        c.lpszClassName = L"OkulonTestPicture";
        return RegisterClassW(&c);
    }();
    (void)windowClass;
    // A borderless popup has its picture start exactly at left, top, and being topmost keeps other
    // ordinary windows from covering it.
    m_window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, L"OkulonTestPicture", caption.c_str(), WS_POPUP,
                               left, top, width, height, nullptr, nullptr, instance, nullptr);
    // The window keeps this address, so the object must not move while the window lives.
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    Settle();
}

PaintedWindow::~PaintedWindow()
{
    if (m_window)
        DestroyWindow(m_window);
    PumpMessages(PollMs);
}

void PaintedWindow::Settle() const
{
    RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // Painting is done by now; the pause gives the desktop time to show it before a test grabs the
    // screen.
    PumpMessages(200);
}

void PaintedWindow::ShowNoise(unsigned seed)
{
    // The generator's sequence is fixed by the C++ standard, so a seed always brings back the same
    // picture.
    std::mt19937 random(seed);
    for (std::uint32_t& p : Picture)
        p = random() & 0xFFFFFF;
    InvalidateRect(m_window, nullptr, FALSE);
    Settle();
}

// Swaps red and blue, because a Color has red in its lowest byte: 0x112233 in Picture becomes
// 0x332211. The position is not checked and must lie inside the picture.
Color PaintedWindow::At(int x, int y) const
{
    const std::uint32_t p = Picture[static_cast<std::size_t>(y) * Width + x];
    return ((p >> 16) & ByteMask) | (((p >> 8) & ByteMask) << 8) | ((p & ByteMask) << 16);
}

} // namespace okulon::test
