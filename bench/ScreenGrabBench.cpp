// Copying a 200 x 200 rectangle of the X screen, through shared memory and
// with plain XGetImage. Needs an X server: run it under
// tests/support/with-xvfb.sh, or on a desktop; without DISPLAY it says so and
// measures nothing.
#include "X11ScreenSource.h"
#include "XConnection.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace okulon {
namespace {

constexpr int GrabSide = 200;
constexpr int GrabLeft = 100;
constexpr int GrabTop = 100;

XConnection* g_connection = nullptr;

void BM_ScreenGrab(benchmark::State& state)
{
    const bool allowShm = state.range(0) != 0;
    X11ScreenOptions options;
    options.AllowShm = allowShm;
    X11ScreenSource source(g_connection->Get(), nullptr, options);
    std::vector<Color> out;
    source.Grab(GrabLeft, GrabTop, GrabSide, GrabSide, out); // sets the buffers up
    if (allowShm && !source.UsingShm()) {
        state.SkipWithError("the X server offers no shared memory");
        return;
    }
    for (auto _ : state) {
        source.Grab(GrabLeft, GrabTop, GrabSide, GrabSide, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(allowShm ? "XShmGetImage" : "XGetImage");
}
BENCHMARK(BM_ScreenGrab)->ArgName("shm")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The conversion alone (depth 24 in 32 bits), without the server.
void BM_ConvertPixels(benchmark::State& state)
{
    const std::vector<unsigned char> image(static_cast<std::size_t>(GrabSide) * GrabSide * 4, 0x5A);
    std::vector<Color> out(static_cast<std::size_t>(GrabSide) * GrabSide);
    const X11PixelConverter converter;
    for (auto _ : state) {
        converter.Convert(image.data(), GrabSide * GrabSide, out.data());
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ConvertPixels)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace okulon

int main(int argc, char** argv)
{
    okulon::XConnection connection;
    if (!connection) {
        std::puts("No X server (DISPLAY): screen copy benchmarks skipped.");
        return 0;
    }
    okulon::g_connection = &connection;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
