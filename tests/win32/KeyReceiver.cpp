// okulon-win32-receiver: a program for the Windows backend's tests.
//
//   okulon-win32-receiver CAPTION OUTFILE [--hang MS]
//     shows a window titled CAPTION and writes every WM_KEYDOWN / WM_KEYUP it
//     gets to OUTFILE as "message wParam lParam" lines; with --hang it stops
//     answering for MS milliseconds at the first key. Ends on WM_CLOSE.
//   okulon-win32-receiver --lock NAME [--hold]
//     takes the single-instance lock NAME: exit code 0 when it got it, 3 when
//     another holder has it; with --hold it keeps it until it is killed.
#include "MutexInstanceLock.h"

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr int LockRefused = 3;
constexpr int BadArguments = 2;
constexpr int WindowWidth = 240;
constexpr int WindowHeight = 120;

FILE* g_out = nullptr;
DWORD g_hangMs = 0;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
        if (g_hangMs > 0) {
            const DWORD hang = g_hangMs;
            g_hangMs = 0;
            Sleep(hang);
        }
        std::fprintf(g_out, "%u %llu %lld\n", message, static_cast<unsigned long long>(wParam),
                     static_cast<long long>(lParam));
        std::fflush(g_out);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int Lock(const std::string& name, bool hold)
{
    okulon::MutexInstanceLock lock(name);
    if (!lock.Acquire())
        return LockRefused;
    while (hold)
        Sleep(INFINITE);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc >= 3 && std::wcscmp(argv[1], L"--lock") == 0) {
        const std::wstring wide = argv[2];
        return Lock(std::string(wide.begin(), wide.end()), argc >= 4 && std::wcscmp(argv[3], L"--hold") == 0);
    }
    if (argc < 3)
        return BadArguments;
    if (argc >= 5 && std::wcscmp(argv[3], L"--hang") == 0)
        g_hangMs = static_cast<DWORD>(std::wcstoul(argv[4], nullptr, 10));
    g_out = _wfopen(argv[2], L"w");
    if (!g_out)
        return BadArguments;

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = ReceiverProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"OkulonTestReceiver";
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, argv[1], WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CW_USEDEFAULT, CW_USEDEFAULT, WindowWidth, WindowHeight, nullptr, nullptr,
                                  instance, nullptr);
    if (!window)
        return BadArguments;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    std::fclose(g_out);
    return 0;
}
