/*
 * Picks the SSE2 or AVX2 row kernels at run time and forwards the matching calls to them. The Sse2
 * struct supplies vector operations to the shared kernel templates, and a constant KernelSet ties
 * a path to its lane count and its two kernel functions. The dispatching functions read one atomic
 * pointer to the set in use, which ForceKernelPath replaces, so a switch affects later calls and
 * not a kernel already running.
 */
#include "MatchKernels.h"

#include "MatchKernelsImpl.h"

#include <atomic>

#include <emmintrin.h>

namespace okulon {

// The AVX2 kernels, in MatchKernelsAvx2.cpp (built with -mavx2).
void AbsoluteRowsAvx2(const AbsoluteTask& task);
void RelativeRowsAvx2(const RelativeTask& task);

namespace {

struct Sse2 {
    using V = __m128i;
    struct W {
        __m128i Lo, Hi;
    };
    static constexpr int Lanes = 8;

    static V Zero() { return _mm_setzero_si128(); }
    static V Set(std::int16_t v) { return _mm_set1_epi16(v); }
    static V Load(const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static V Add(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
    // SSE2 has no 16-bit absolute value, so the larger of a and -a is taken; -32768 has no
    // positive counterpart and stays as it is.
    static V Abs(V a) { return _mm_max_epi16(a, _mm_sub_epi16(_mm_setzero_si128(), a)); }
    static V Mul(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V Max(V a, V b) { return _mm_max_epi16(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Greater(V a, V b) { return _mm_cmpgt_epi16(a, b); }
    static void Store(std::int16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V LaneIndex() { return _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7); }

    static W ZeroW() { return {_mm_setzero_si128(), _mm_setzero_si128()}; }
    // Interleaving with zeros extends the lanes as unsigned, so a lane with the bits of 40000 adds
    // 40000 rather than -25536. Lo takes positions 0..3 and Hi 4..7.
    static W Widen(W s, V v)
    {
        return {_mm_add_epi32(s.Lo, _mm_unpacklo_epi16(v, _mm_setzero_si128())),
                _mm_add_epi32(s.Hi, _mm_unpackhi_epi16(v, _mm_setzero_si128()))};
    }
    static W LoadW(const std::int32_t* p)
    {
        return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4))};
    }
    static void StoreW(std::int32_t* p, W s)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), s.Lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p + 4), s.Hi);
    }
    // The sums are below 2^15 and the count at most 128: the quotient in
    // single precision is never close enough to an integer to round onto it,
    // so truncating it gives the integer quotient.
    static void StoreMean(std::int16_t* p, V sums, int count)
    {
        const __m128 n = _mm_set1_ps(static_cast<float>(count));
        const __m128i lo = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_unpacklo_epi16(sums, Zero())), n));
        const __m128i hi = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_unpackhi_epi16(sums, Zero())), n));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm_packs_epi32(lo, hi));
    }
};

struct KernelSet {
    KernelPath Path;
    int Lanes;
    void (*Absolute)(const AbsoluteTask&);
    void (*Relative)(const RelativeTask&);
};

const KernelSet Sse2Kernels{KernelPath::Sse2, Sse2::Lanes, AbsoluteRowsOn<Sse2>, RelativeRowsOn<Sse2>};
const KernelSet Avx2Kernels{KernelPath::Avx2, 16, AbsoluteRowsAvx2, RelativeRowsAvx2};

bool ProcessorHasAvx2()
{
    static const bool has = [] {
        __builtin_cpu_init(); // may run before the compiler's own start-up code has
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

const KernelSet* Choose(KernelPath path)
{
    // Auto and Avx2 both take this branch; without processor support they fall through to SSE2, so
    // the result is never null.
    if (path != KernelPath::Sse2 && ProcessorHasAvx2())
        return &Avx2Kernels;
    return &Sse2Kernels;
}

std::atomic<const KernelSet*>& Active()
{
    // Set up on first use, so a call during another file's static initialisation still finds a
    // kernel set.
    static std::atomic<const KernelSet*> active{Choose(KernelPath::Auto)};
    return active;
}

} // namespace

bool KernelPathSupported(KernelPath path)
{
    return path != KernelPath::Avx2 || ProcessorHasAvx2();
}

KernelPath ForceKernelPath(KernelPath path)
{
    const KernelSet* set = Choose(path);
    // Relaxed order is enough because both sets are constant: the pointer is the only data that
    // changes.
    Active().store(set, std::memory_order_relaxed);
    return set->Path;
}

KernelPath ActiveKernelPath()
{
    return Active().load(std::memory_order_relaxed)->Path;
}

int KernelLanes()
{
    return Active().load(std::memory_order_relaxed)->Lanes;
}

int KernelRowLength(int positions)
{
    // Rounds up to whole vectors: 5 positions give 8 and 9 give 16 on either path, while 17 give
    // 24 with SSE2 and 32 with AVX2. Zero positions give 0.
    const int lanes = positions <= 8 ? 8 : KernelLanes();
    return (positions + lanes - 1) / lanes * lanes;
}

void AbsoluteRows(const AbsoluteTask& task)
{
    Active().load(std::memory_order_relaxed)->Absolute(task);
}

void RelativeRows(const RelativeTask& task)
{
    Active().load(std::memory_order_relaxed)->Relative(task);
}

} // namespace okulon
