// What the Windows backend's tests share: a second program to receive keys
// or hold the lock, a window of our own with a known picture, and a log that
// keeps its lines.
#pragma once

#include "Ports.h"

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace okulon::test {

class LinesLog : public IEventLog {
public:
    void WriteLog(const std::string& text, int) override { Lines.push_back(text); }
    std::vector<std::string> Lines;
};

// The folder of this test program, where its helper programs lie.
std::wstring ProgramFolder();
// A caption no other test run uses.
std::string UniqueCaption(const std::string& stem);

// okulon-win32-receiver started with args; ends it when it goes.
class HelperProcess {
public:
    explicit HelperProcess(const std::wstring& args);
    ~HelperProcess();
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool Started() const { return m_process.hProcess != nullptr; }
    // The exit code, or -1 when it has not ended within timeoutMs.
    int Wait(DWORD timeoutMs);
    void Kill();

private:
    PROCESS_INFORMATION m_process{};
};

// A receiver window in another process, titled caption; its keys are read
// back from a file once it has been closed.
class Receiver {
public:
    explicit Receiver(const std::string& caption, DWORD hangMs = 0);
    ~Receiver();

    // The window, once it shows (null when it did not within a few seconds).
    HWND WaitForWindow();
    // Closes the window (after the keys posted before) and returns what it got.
    std::vector<std::string> CloseAndReadKeys();
    void Kill() { m_process.Kill(); }

private:
    std::string m_caption;
    std::wstring m_file;
    HelperProcess m_process;
};

// A borderless topmost window of this process at (left, top), showing
// Picture (row by row from the top, 0x00RRGGBB).
class PaintedWindow {
public:
    PaintedWindow(int left, int top, int width, int height, const std::wstring& caption = L"Okulon test picture");
    ~PaintedWindow();
    PaintedWindow(const PaintedWindow&) = delete;
    PaintedWindow& operator=(const PaintedWindow&) = delete;

    HWND Handle() const { return m_window; }
    // Colour of the picture at (x, y) as the engine stores colours.
    Color At(int x, int y) const;
    // Shows random pixels drawn from seed instead, and lets them paint.
    void ShowNoise(unsigned seed);
    // Lets the window paint itself.
    void Settle() const;

    int Left, Top, Width, Height;
    std::vector<std::uint32_t> Picture;

private:
    HWND m_window = nullptr;
};

// Runs pending window messages of this thread for about ms milliseconds.
void PumpMessages(DWORD ms);

} // namespace okulon::test
