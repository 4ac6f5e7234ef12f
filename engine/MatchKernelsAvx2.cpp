// The AVX2 row kernels. This file alone is built with -mavx2 and is called
// only when the processor has AVX2; it includes nothing that other files
// could share compiled code with.
#include "MatchKernelsImpl.h"

#include <immintrin.h>

namespace okulon {
namespace {

struct Avx2 {
    using V = __m256i;
    struct W {
        __m256i Lo, Hi; // positions 0..7 and 8..15
    };
    static constexpr int Lanes = 16;

    static V Zero() { return _mm256_setzero_si256(); }
    static V Set(std::int16_t v) { return _mm256_set1_epi16(v); }
    static V Load(const std::int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static V Add(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Sub(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V Abs(V a) { return _mm256_abs_epi16(a); }
    static V Mul(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V Max(V a, V b) { return _mm256_max_epi16(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Greater(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
    static void Store(std::int16_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    static V LaneIndex() { return _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }

    static W ZeroW() { return {_mm256_setzero_si256(), _mm256_setzero_si256()}; }
    static W Widen(W s, V v)
    {
        return {_mm256_add_epi32(s.Lo, _mm256_cvtepu16_epi32(_mm256_castsi256_si128(v))),
                _mm256_add_epi32(s.Hi, _mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1)))};
    }
    static W LoadW(const std::int32_t* p)
    {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 8))};
    }
    static void StoreW(std::int32_t* p, W s)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), s.Lo);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 8), s.Hi);
    }
    // As in the SSE2 path: the single-precision quotient truncates to the integer one.
    static void StoreMean(std::int16_t* p, V sums, int count)
    {
        const __m256 n = _mm256_set1_ps(static_cast<float>(count));
        const __m256i lo = _mm256_cvttps_epi32(
            _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(sums))), n));
        const __m256i hi = _mm256_cvttps_epi32(
            _mm256_div_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(sums, 1))), n));
        // packs works within 128-bit halves: put the four quarters back in order.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(lo, hi), 0xD8);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), packed);
    }
};

// Half-width vectors for rows of up to 8 positions (the usual small search
// window), which would leave most lanes of a full vector idle.
struct Avx2Half {
    using V = __m128i;
    struct W {
        __m128i Lo, Hi;
    };
    static constexpr int Lanes = 8;

    static V Zero() { return _mm_setzero_si128(); }
    static V Set(std::int16_t v) { return _mm_set1_epi16(v); }
    static V Load(const std::int16_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static void Store(std::int16_t* p, V v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
    static V Add(V a, V b) { return _mm_add_epi16(a, b); }
    static V Sub(V a, V b) { return _mm_sub_epi16(a, b); }
    static V Abs(V a) { return _mm_abs_epi16(a); }
    static V Mul(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V Max(V a, V b) { return _mm_max_epi16(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Greater(V a, V b) { return _mm_cmpgt_epi16(a, b); }
    static V LaneIndex() { return _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7); }

    static W ZeroW() { return {_mm_setzero_si128(), _mm_setzero_si128()}; }
    static W Widen(W s, V v)
    {
        return {_mm_add_epi32(s.Lo, _mm_cvtepu16_epi32(v)),
                _mm_add_epi32(s.Hi, _mm_cvtepu16_epi32(_mm_unpackhi_epi64(v, v)))};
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
    // As in the SSE2 path: the single-precision quotient truncates to the integer one.
    static void StoreMean(std::int16_t* p, V sums, int count)
    {
        const __m256 n = _mm256_set1_ps(static_cast<float>(count));
        const __m256i q = _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(sums)), n));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p),
                         _mm_packs_epi32(_mm256_castsi256_si128(q), _mm256_extracti128_si256(q, 1)));
    }
};

} // namespace

void AbsoluteRowsAvx2(const AbsoluteTask& task)
{
    if (task.Len % Avx2::Lanes != 0)
        AbsoluteRowsOn<Avx2Half>(task);
    else
        AbsoluteRowsOn<Avx2>(task);
}

void RelativeRowsAvx2(const RelativeTask& task)
{
    if (task.Len % Avx2::Lanes != 0)
        RelativeRowsOn<Avx2Half>(task);
    else
        RelativeRowsOn<Avx2>(task);
}

} // namespace okulon
