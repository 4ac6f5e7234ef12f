// The row kernels written once over a vector type K; MatchKernels.cpp
// instantiates them with SSE2 and MatchKernelsAvx2.cpp with AVX2. Everything
// here has internal linkage, so that no function compiled for AVX2 can stand
// in for the SSE2 one at link time. Include only from those two files.
//
// K provides: V (Lanes 16-bit lanes), W (Lanes 32-bit lanes), and
//   Zero, Set, Load, Add, Sub, Abs, Mul, Max, And, Greater (16-bit lanes),
//   LaneIndex (0, 1, ...), Widen (16-bit lanes taken as unsigned, added to a W),
//   Store (16-bit lanes), LoadW, StoreW, StoreMean (sums of brightness divided
//   by a count, stored as 16-bit lanes).
#pragma once

#include "MatchKernels.h"

namespace okulon {
namespace {

template <class K, bool Weighted>
typename K::V Weigh(typename K::V w, typename K::V d)
{
    if constexpr (Weighted)
        return K::Mul(w, d);
    else
        return d;
}

// The points are taken a few at a time, each group over all rows: the maps
// are then read row after row, and the sums of a window stay in the cache.
constexpr int AbsoluteGroup = 4; // 4 x 13095 fits an unsigned 16-bit lane
constexpr int RelativeGroup = 4; // taken in pairs: 2 x 32767 fits one

// Weighted: whether the weights take part; the usual formula weighs every
// channel 1, and then the products are left out.
template <class K, bool Weighted>
void AbsoluteRowsWith(const AbsoluteTask& t)
{
    using V = typename K::V;
    constexpr int Lanes = K::Lanes;
    const V w1 = K::Set(t.Weights.W1), w2 = K::Set(t.Weights.W2), w3 = K::Set(t.Weights.W3),
            w7 = K::Set(t.Weights.W7), w8 = K::Set(t.Weights.W8), w9 = K::Set(t.Weights.W9);
    const V half = K::Set(180);
    constexpr int Group = AbsoluteGroup;
    for (int g = 0; g < t.Count; g += Group) {
        const int count = t.Count - g < Group ? t.Count - g : Group;
        const AbsolutePoint* points = t.Points + g;
        V c[Group][6];
        for (int p = 0; p < count; ++p) {
            c[p][0] = K::Set(points[p].R);
            c[p][1] = K::Set(points[p].G);
            c[p][2] = K::Set(points[p].B);
            c[p][3] = K::Set(points[p].H);
            c[p][4] = K::Set(points[p].S);
            c[p][5] = K::Set(points[p].L);
        }
        for (int j = 0; j < t.Rows; ++j) {
            const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(j) * t.RowStep;
            for (int x = 0; x < t.Len; x += Lanes) {
                const std::ptrdiff_t out = static_cast<std::ptrdiff_t>(j) * t.Len + x;
                V group = K::Zero();
                // The brightness of up to 128 points fits a signed 16-bit lane.
                V brightness = g == 0 ? K::Zero() : K::Load(t.Mean + out);
                for (int p = 0; p < count; ++p) {
                    const std::ptrdiff_t at = points[p].Offset + row + x;
                    const V* e = c[p];
                    // FoldHue, lane by lane.
                    V h = K::Abs(K::Sub(K::Load(t.H + at), e[3]));
                    h = K::Sub(h, K::And(K::Greater(h, half), half));
                    V d = Weigh<K, Weighted>(w1, K::Abs(K::Sub(K::Load(t.Rb + at), e[0])));
                    d = K::Add(d, Weigh<K, Weighted>(w2, K::Abs(K::Sub(K::Load(t.Gb + at), e[1]))));
                    d = K::Add(d, Weigh<K, Weighted>(w3, K::Abs(K::Sub(K::Load(t.Bb + at), e[2]))));
                    d = K::Add(d, Weigh<K, Weighted>(w8, K::Abs(K::Sub(K::Load(t.S + at), e[4]))));
                    d = K::Add(d, Weigh<K, Weighted>(w7, h));
                    d = K::Add(d, Weigh<K, Weighted>(w9, K::Abs(K::Sub(K::Load(t.L + at), e[5]))));
                    group = K::Add(group, d);
                    brightness = K::Add(brightness, K::Load(t.I + at));
                }
                K::StoreW(t.Sums + out, K::Widen(g == 0 ? K::ZeroW() : K::LoadW(t.Sums + out), group));
                K::Store(t.Mean + out, brightness);
            }
        }
    }
    for (int j = 0; j < t.Rows; ++j)
        for (int x = 0; x < t.Len; x += Lanes) {
            const std::ptrdiff_t out = static_cast<std::ptrdiff_t>(j) * t.Len + x;
            K::StoreMean(t.Mean + out, K::Load(t.Mean + out), t.Count);
        }
}

template <class K, bool Weighted>
void RelativeRowsWith(const RelativeTask& t)
{
    using V = typename K::V;
    constexpr int Lanes = K::Lanes;
    const V w4 = K::Set(t.Weights.W4), w5 = K::Set(t.Weights.W5), w6 = K::Set(t.Weights.W6);
    const V zero = K::Zero();
    const V lane = K::LaneIndex();
    for (int g = 0; g < t.Count; g += RelativeGroup) {
        const int count = t.Count - g < RelativeGroup ? t.Count - g : RelativeGroup;
        const RelativePoint* points = t.Points + g;
        V c[RelativeGroup][4];
        int rowFirst = t.Rows, rowLast = -1;
        for (int p = 0; p < count; ++p) {
            c[p][0] = K::Set(points[p].DR);
            c[p][1] = K::Set(points[p].DG);
            c[p][2] = K::Set(points[p].DB);
            c[p][3] = K::Set(points[p].Tolerance);
            rowFirst = points[p].RowFirst < rowFirst ? points[p].RowFirst : rowFirst;
            rowLast = points[p].RowLast > rowLast ? points[p].RowLast : rowLast;
        }
        rowFirst = rowFirst < 0 ? 0 : rowFirst;
        rowLast = rowLast >= t.Rows ? t.Rows - 1 : rowLast;
        for (int j = rowFirst; j <= rowLast; ++j) {
            for (int x = 0; x < t.Len; x += Lanes) {
                const std::ptrdiff_t out = static_cast<std::ptrdiff_t>(j) * t.Len + x;
                const V m = K::Load(t.Mean + out);
                typename K::W sum = K::LoadW(t.Sums + out);
                V pair = zero;
                for (int p = 0; p < count; ++p) {
                    const RelativePoint& q = points[p];
                    if (j >= q.RowFirst && j <= q.RowLast && x + Lanes - 1 >= q.First && x <= q.Last) {
                        const std::ptrdiff_t at = q.Offset + static_cast<std::ptrdiff_t>(j) * q.RowStep + x;
                        const V* e = c[p];
                        V v = Weigh<K, Weighted>(w4, K::Abs(K::Sub(K::Sub(K::Load(q.R + at), m), e[0])));
                        v = K::Add(v, Weigh<K, Weighted>(w5, K::Abs(K::Sub(K::Sub(K::Load(q.G + at), m), e[1]))));
                        v = K::Add(v, Weigh<K, Weighted>(w6, K::Abs(K::Sub(K::Sub(K::Load(q.B + at), m), e[2]))));
                        v = K::Max(K::Sub(v, e[3]), zero);
                        if (x < q.First || x + Lanes - 1 > q.Last) {
                            const V at16 = K::Add(lane, K::Set(static_cast<std::int16_t>(x)));
                            v = K::And(v, K::And(K::Greater(at16, K::Set(static_cast<std::int16_t>(q.First - 1))),
                                                 K::Greater(K::Set(static_cast<std::int16_t>(q.Last + 1)), at16)));
                        }
                        pair = K::Add(pair, v);
                    }
                    // One point's term is at most RelativeSumBound - LowestKernelTolerance =
                    // 32767: a pair of them is moved to the 32-bit sums.
                    if (p % 2 == 1) {
                        sum = K::Widen(sum, pair);
                        pair = zero;
                    }
                }
                K::StoreW(t.Sums + out, K::Widen(sum, pair));
            }
        }
    }
}

bool UnitWeights(const KernelWeights& w)
{
    return w.W1 == 1 && w.W2 == 1 && w.W3 == 1 && w.W4 == 1 && w.W5 == 1 && w.W6 == 1 && w.W7 == 1 && w.W8 == 1 &&
           w.W9 == 1;
}

template <class K>
void AbsoluteRowsOn(const AbsoluteTask& t)
{
    if (UnitWeights(t.Weights))
        AbsoluteRowsWith<K, false>(t);
    else
        AbsoluteRowsWith<K, true>(t);
}

template <class K>
void RelativeRowsOn(const RelativeTask& t)
{
    if (UnitWeights(t.Weights))
        RelativeRowsWith<K, false>(t);
    else
        RelativeRowsWith<K, true>(t);
}

} // namespace
} // namespace okulon
