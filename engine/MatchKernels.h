// The row kernels of the matching pass: for every candidate position of a
// window, the sums of the weighted differences over the structure points.
// Two paths, SSE2 (every x86-64 processor) and AVX2, give the same sums to the
// bit; the widest one the processor runs is chosen at start-up.
#pragma once

#include <cstddef>
#include <cstdint>

namespace okulon {

enum class KernelPath { Auto, Sse2, Avx2 };

// Whether this processor runs the path (Auto and SSE2 always).
bool KernelPathSupported(KernelPath path);

// Selects the kernels: Auto the widest supported path, a path the processor
// lacks SSE2. Returns the path now in use (never Auto).
KernelPath ForceKernelPath(KernelPath path);

// The path in use.
KernelPath ActiveKernelPath();

// Positions per vector of the path in use (8 or 16).
int KernelLanes();

// The length to which the path in use pads a row of positions (a multiple of
// 8; AVX2 takes rows of up to 8 positions in half-width vectors). The padding
// positions are computed from whatever the maps hold there and never used.
int KernelRowLength(int positions);

// The most points one kernel call takes.
inline constexpr int MaxKernelPoints = 128;

// The weights of the nine channels in the formula's order (W1 red .. W9
// lightness), each 0..9: the kernels take them by number.
struct KernelWeights {
    std::int16_t W1, W2, W3, W4, W5, W6, W7, W8, W9;
};

// A structure point as the absolute kernel reads it: where its pixel lies in
// the maps for the window's first position, and the cell's entry (R, G, B
// 0..255, H 0..360, S, L 0..255).
struct AbsolutePoint {
    std::ptrdiff_t Offset = 0;
    std::int16_t R = 0, G = 0, B = 0, H = 0, S = 0, L = 0;
};

// The absolute differences and the mean brightness of every position of a
// window. The maps hold the block averages (Rb, Gb, Bb, 0..255) with their
// hue (0..360), saturation and lightness, and the pixels' brightness I
// (0..255); map element Offset + j * RowStep + x belongs to position x of row j.
struct AbsoluteTask {
    const std::int16_t *Rb = nullptr, *Gb = nullptr, *Bb = nullptr, *H = nullptr, *S = nullptr, *L = nullptr,
                       *I = nullptr;
    std::ptrdiff_t RowStep = 0;
    const AbsolutePoint* Points = nullptr;
    int Count = 0; // 1..MaxKernelPoints
    KernelWeights Weights{};
    int Rows = 0;
    int Len = 0; // positions per row, as KernelRowLength gives it
    // Out, Rows x Len: the sum of the points' weighted differences, and the
    // sum of their brightness divided by Count.
    std::int32_t* Sums = nullptr;
    std::int16_t* Mean = nullptr;
};

// A structure point as the relative kernel reads it. Its pixels R, G, B
// (0..255) for position x of row j lie at Offset + j * RowStep + x; it counts
// only at rows RowFirst..RowLast and positions First..Last. The map elements
// up to one vector before First and after Last must be readable.
struct RelativePoint {
    const std::int16_t *R = nullptr, *G = nullptr, *B = nullptr;
    std::ptrdiff_t Offset = 0;
    std::ptrdiff_t RowStep = 0;
    int RowFirst = 0, RowLast = -1, First = 0, Last = -1;
    // The cell's entry: relative colours -255..255, and a tolerance within
    // LowestKernelTolerance..32767.
    std::int16_t DR = 0, DG = 0, DB = 0, Tolerance = 0;
};

// The largest weighted relative sum of one point: 3 channels x weight 9 x 510.
inline constexpr int RelativeSumBound = 3 * 9 * 510;
// Below this tolerance the point's term no longer fits 16 bits.
inline constexpr int LowestKernelTolerance = RelativeSumBound - 32767;

// Adds the relative differences, max(weighted sum - tolerance, 0), to the sums.
struct RelativeTask {
    const RelativePoint* Points = nullptr;
    int Count = 0; // 0..MaxKernelPoints
    KernelWeights Weights{};
    int Rows = 0;
    int Len = 0;
    const std::int16_t* Mean = nullptr; // Rows x Len, 0..255
    std::int32_t* Sums = nullptr;       // Rows x Len, added to
};

void AbsoluteRows(const AbsoluteTask& task);
void RelativeRows(const RelativeTask& task);

} // namespace okulon
