// The derived colour channels: hue, saturation and lightness of a pixel or of
// a block average, and the lookup tables that give them fast.
#pragma once

#include <array>
#include <cstdint>

namespace okulon {

struct Hsl {
    int H = 0; // 0..360
    int S = 0; // 0..255
    int L = 0; // 0..255
};

// R, G, B are 0..255.
Hsl DeriveChannels(int r, int g, int b);

// A difference of two hues (0..360) folded so that hues close across the
// red end count as close: above 180 the difference is taken less 180.
constexpr int FoldHue(int h)
{
    return h > 180 ? h - 180 : h;
}

// The table behind FastDeriveChannels: the hue and the saturation are
// rounded quotients of small whole numbers, which the reciprocals of the
// possible divisors give exactly without a division.
struct ChannelTables {
    // Reciprocal[d] = ceil(2^32 / d), d = 1..255.
    std::array<std::uint64_t, 256> Reciprocal{};
    ChannelTables();
};

// The table, made on first use and shared by every caller.
const ChannelTables& SharedChannelTables();

// n / d rounded to the nearest whole number, halves to the even one, for n
// 0..65535 and d 1..255: as RoundHalfEven(n / d) in double precision.
inline int RoundedQuotient(const ChannelTables& t, int n, int d)
{
    // floor(2n / d): 2n * ceil(2^32 / d) / 2^32 exceeds 2n / d by less than
    // 2n / 2^32, far less than the 1 / d to the next whole number.
    const auto twice = static_cast<unsigned>((2ULL * static_cast<unsigned>(n) * t.Reciprocal[static_cast<unsigned>(d)]) >> 32);
    unsigned q = (twice + 1) / 2; // halves up
    const bool half = (twice & 1U) != 0 && twice * static_cast<unsigned>(d) == 2U * static_cast<unsigned>(n);
    if (half && (q & 1U) != 0)
        --q; // a half goes to the even neighbour
    return static_cast<int>(q);
}

// DeriveChannels through the table; inputs outside 0..255 go to DeriveChannels.
// Inline: the matching calls it for every block average it reads.
inline Hsl FastDeriveChannels(const ChannelTables& t, int r, int g, int b)
{
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
        return DeriveChannels(r, g, b);
    Hsl out;
    const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const int delta = mx - mn;
    if (delta != 0) {
        // Blue wins a shared maximum over green, green over red.
        const bool blue = mx == b;
        const bool green = !blue && mx == g;
        const int diff = blue ? r - g : (green ? b - r : g - b);
        const int base = blue ? 240 : (green ? 120 : (g < b ? 360 : 0));
        const int step = RoundedQuotient(t, 60 * (diff < 0 ? -diff : diff), delta);
        out.H = (diff < 0 ? -step : step) + base;
    }
    out.S = mx == 0 ? 0 : 255 - RoundedQuotient(t, mn * 255, mx);
    out.L = (mn + mx) / 2;
    return out;
}

} // namespace okulon
