// Cost of one key delivered to a window on the X server of DISPLAY: sent
// (XSendEvent and a round trip) and posted (XSendEvent and a flush), and of
// the receiver lookup. Prints a note and runs nothing without an X server.
#include "X11KeySink.h"
#include "XConnection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

using okulon::X11KeySink;
using okulon::XConnection;

constexpr int KeyDown = 256;
constexpr int KeyUp = 257;
constexpr int LetterA = 65;
const char* const Title = "Okulon key benchmark";
constexpr int LookupAttempts = 500; // a window manager takes a moment to manage the window
constexpr auto LookupPause = std::chrono::milliseconds(10);

// The receiver lives on a connection of its own, as another program's window would.
struct Receiver {
    XConnection connection;
    Window window = None;
    Receiver()
    {
        Display* d = connection.Get();
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0);
        XStoreName(d, window, Title);
        XSelectInput(d, window, KeyPressMask | KeyReleaseMask);
        XMapWindow(d, window);
        XSync(d, False);
    }
    // The events are read and thrown away so that the server's queue stays short.
    void Drain()
    {
        Display* d = connection.Get();
        XEvent event;
        while (XPending(d))
            XNextEvent(d, &event);
    }
};

bool FindEventually(X11KeySink& sink)
{
    for (int i = 0; i < LookupAttempts; ++i) {
        if (sink.FindReceiver(Title))
            return true;
        std::this_thread::sleep_for(LookupPause);
    }
    return false;
}

// The benchmark's window and a sink that has found it.
struct Setup {
    Receiver receiver;
    XConnection connection;
    X11KeySink sink{connection.Get(), nullptr};

    // False, with the benchmark skipped, when the window cannot be found.
    bool Ready(benchmark::State& state)
    {
        if (FindEventually(sink))
            return true;
        state.SkipWithError("the benchmark window was not found");
        return false;
    }
};

void SendKeys(benchmark::State& state, bool synchronous)
{
    Setup setup;
    if (!setup.Ready(state))
        return;
    int message = KeyDown;
    for (auto _ : state) {
        setup.sink.SendKey(message, LetterA, synchronous);
        message = message == KeyDown ? KeyUp : KeyDown;
        state.PauseTiming();
        setup.receiver.Drain();
        state.ResumeTiming();
    }
}

void BM_SendKeySent(benchmark::State& state) { SendKeys(state, true); }
void BM_SendKeyPosted(benchmark::State& state) { SendKeys(state, false); }

void BM_FindReceiver(benchmark::State& state)
{
    Setup setup;
    if (!setup.Ready(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(setup.sink.FindReceiver(Title));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Held for the run: the server starts afresh, refusing connections for a
    // moment, whenever its last client leaves.
    const XConnection server;
    if (!server) {
        std::puts("No X server (DISPLAY): the key benchmarks are skipped.");
        return 0;
    }
    benchmark::RegisterBenchmark("BM_SendKeySent", BM_SendKeySent);
    benchmark::RegisterBenchmark("BM_SendKeyPosted", BM_SendKeyPosted);
    benchmark::RegisterBenchmark("BM_FindReceiver", BM_FindReceiver);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
