// okulon-win32-figures: how long the Windows backend takes for one frame's
// screen copy (200 x 200, the largest target area) and for one key, sent and
// posted to a window of another program. Prints one line per figure: the
// median and the mean of many runs, in microseconds.
#include "Win32Fixture.h"
#include "Win32KeySink.h"
#include "Win32ScreenSource.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace {

constexpr int AreaSide = 200;
constexpr int Runs = 500;
constexpr int KeyA = 65;

double Microseconds(LARGE_INTEGER from, LARGE_INTEGER to, LARGE_INTEGER frequency)
{
    return 1e6 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

void Report(const char* what, const std::function<void()>& step)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        LARGE_INTEGER from, to;
        QueryPerformanceCounter(&from);
        step();
        QueryPerformanceCounter(&to);
        times.push_back(Microseconds(from, to, frequency));
    }
    const double mean = std::accumulate(times.begin(), times.end(), 0.0) / times.size();
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    std::printf("%-40s median %8.1f us   mean %8.1f us   (%d runs)\n", what, times[times.size() / 2], mean, Runs);
}

} // namespace

int main()
{
    using namespace okulon;
    using namespace okulon::test;

    PaintedWindow picture(0, 0, AreaSide, AreaSide);
    Win32ScreenSource screen;
    std::vector<Color> pixels;
    Report("screen copy 200 x 200", [&] { screen.Grab(0, 0, AreaSide, AreaSide, pixels); });

    const std::string caption = UniqueCaption("Okulon figures receiver");
    Receiver receiver(caption);
    if (!receiver.WaitForWindow()) {
        std::fprintf(stderr, "okulon-win32-figures: the receiver did not start\n");
        return 1;
    }
    LinesLog log;
    Win32KeySink sink(&log);
    sink.FindReceiver(caption);
    Report("key sent (SendMessageTimeout, down)", [&] { sink.SendKey(WM_KEYDOWN, KeyA, true); });
    Report("key posted (PostMessage, down)", [&] { sink.SendKey(WM_KEYDOWN, KeyA, false); });
    for (const std::string& line : log.Lines)
        std::fprintf(stderr, "%s\n", line.c_str());
    return log.Lines.empty() ? 0 : 1;
}
