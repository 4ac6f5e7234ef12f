// The matching pass, production (on each kernel path) against the literal
// pass, at the default settings, at a heavy one and at the slowest valid
// input known.
#include "MatchOracle.h"
#include "TestSupport.h"

#include "MatchKernels.h"
#include "Matching.h"
#include "Sampling.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace okulon {
namespace {

struct Setting {
    int targetW, targetH, maxShift, keyPoint, points; // points 0: the built-in pattern
    std::vector<int> tolerances;                      // of the structure points, in turn
    int sampleSide = 0;                               // 0: the default sample size
};

const Setting Defaults{140, 160, 3, 1, 0, {}};
const Setting Heavy{200, 200, 15, 2, 100, {20}};
// Tolerances far beyond what a 16-bit lane holds, and a large key-point
// block: such a structure once sent every cell to the literal scorer.
const Setting Worst{200, 200, 15, 7, 100, {20000, -2000000000, 20, 12000, -20000}};
// Not a fallback but the largest window: a 3 x 3 sample searched over the
// whole target area, 38809 positions for each of 100 points.
const Setting Widest{200, 200, 100, 2, 100, {20}, 3};

std::unique_ptr<test::Harness> MakeWorld(const Setting& set)
{
    auto h = std::make_unique<test::Harness>();
    h->P.Set(Param::TargetWidth, std::to_string(set.targetW));
    h->P.Set(Param::TargetHeight, std::to_string(set.targetH));
    h->P.Set(Param::MaxTargetShift, std::to_string(set.maxShift));
    h->P.Set(Param::StructurePointWidth, std::to_string(set.keyPoint));
    h->P.Set(Param::StructurePointHeight, std::to_string(set.keyPoint));
    if (set.sampleSide > 0) {
        h->P.Set(Param::SampleWidth, std::to_string(set.sampleSide));
        h->P.Set(Param::SampleHeight, std::to_string(set.sampleSide));
    }
    h->Apply();
    TrackerState& s = h->S;
    std::mt19937 rng(7);
    auto paint = [&](int shift) {
        for (int x = 0; x < PlaneSize; ++x)
            for (int y = 0; y < PlaneSize; ++y) {
                const int dx = x - s.TargetWidth / 2 - shift, dy = y - s.TargetHeight / 2;
                const int base = (dx * dx + 4 * dy * dy) / 20;
                PlaneCell& c = s.Plane(x, y);
                c.R = static_cast<std::int16_t>((base + rng() % 8) % 256);
                c.G = static_cast<std::int16_t>((x + 2 * y + rng() % 8) % 256);
                c.B = static_cast<std::int16_t>((255 - base % 256 + rng() % 8) % 256);
            }
    };
    if (set.points > 0) {
        s.Live.Count = set.points;
        for (int i = 1; i <= set.points; ++i) {
            SamplePoint& e = s.Live.Points[static_cast<std::size_t>(i)];
            e.Dx = static_cast<int>(rng() % 121) - 60;
            e.Dy = static_cast<int>(rng() % 61) - 30;
            if (set.sampleSide > 0) { // inside the sample, so that every point takes part
                e.Dx %= set.sampleSide / 2 + 1;
                e.Dy %= set.sampleSide / 2 + 1;
            }
            e.Tolerance = set.tolerances[static_cast<std::size_t>(i) % set.tolerances.size()];
        }
    }
    for (int k = 1; k <= s.CellCount; ++k) {
        paint(k % 5);
        const int a = s.TargetWidth / 2 + static_cast<int>(rng() % 5) - 2;
        const int b = s.TargetHeight / 2 + static_cast<int>(rng() % 5) - 2;
        if (s.Live.Count == 0)
            SampleDefaultPattern(s, a, b);
        SampleStructure(s, a, b);
        test::FillCellFromLivePoints(s, k);
    }
    paint(2);
    s.TrackX = static_cast<std::int16_t>(s.TargetWidth / 2);
    s.TrackY = static_cast<std::int16_t>(s.TargetHeight / 2);
    s.MinCellScore = 20;
    return h;
}

void Production(benchmark::State& state, const Setting& set, KernelPath path)
{
    if (!KernelPathSupported(path)) {
        state.SkipWithError("the processor lacks this kernel path");
        return;
    }
    ForceKernelPath(path);
    auto h = MakeWorld(set);
    for (auto _ : state) {
        h->S.Decision = 0;
        MatchFrame(h->Ctx);
        benchmark::DoNotOptimize(h->S.BestCell);
    }
    ForceKernelPath(KernelPath::Auto);
    state.counters["points"] = h->S.PointCount;
    state.counters["bestW"] = h->S.BestW;
}

void Oracle(benchmark::State& state, const Setting& set)
{
    auto h = MakeWorld(set);
    for (auto _ : state) {
        h->S.Decision = 0;
        oracle::MatchFrame(h->S, "C");
        benchmark::DoNotOptimize(h->S.BestCell);
    }
    state.counters["points"] = h->S.PointCount;
    state.counters["bestW"] = h->S.BestW;
}

BENCHMARK_CAPTURE(Oracle, Defaults, Defaults)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Production, Defaults/Sse2, Defaults, KernelPath::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Production, Defaults/Avx2, Defaults, KernelPath::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oracle, Heavy, Heavy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Production, Heavy/Sse2, Heavy, KernelPath::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Production, Heavy/Avx2, Heavy, KernelPath::Avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Oracle, Worst, Worst)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Production, Worst/Sse2, Worst, KernelPath::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Production, Worst/Avx2, Worst, KernelPath::Avx2)->Unit(benchmark::kMillisecond);
// The literal pass takes seconds here: production only.
BENCHMARK_CAPTURE(Production, Widest/Sse2, Widest, KernelPath::Sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Production, Widest/Avx2, Widest, KernelPath::Avx2)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace okulon

BENCHMARK_MAIN();
