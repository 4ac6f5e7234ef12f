// The derived colour channels: hue, saturation and lightness of a pixel or of
// a block average, and the lookup tables that give them fast.
#pragma once

#include <cstdint>
#include <vector>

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

// Tables for the hue and saturation of DeriveChannels over 0..255 inputs, made
// with the same floating-point expressions so that they agree exactly. They
// hold only the pairs that occur, in bytes, so that they stay in the cache.
struct ChannelTables {
    // HueStep[delta * delta + delta + diff] = round(60 * diff / delta), for
    // delta 1..255 and diff -delta..delta (a difference of two channels that
    // lie between the minimum and the maximum); entry 0 (delta 0) is 0.
    std::vector<std::int8_t> HueStep;
    // Saturation[max * (max + 1) / 2 + min] = 255 - round(min * 255 / max), min <= max.
    std::vector<std::uint8_t> Saturation;
    ChannelTables();
};

// The tables, made on first use and shared by every caller.
const ChannelTables& SharedChannelTables();

// DeriveChannels through the tables; inputs outside 0..255 go to DeriveChannels.
// Inline: the matching calls it for every block average it reads.
inline Hsl FastDeriveChannels(const ChannelTables& t, int r, int g, int b)
{
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
        return DeriveChannels(r, g, b);
    Hsl out;
    const int mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const int mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const int delta = mx - mn;
    // Chosen without branches (blue wins a shared maximum over green, green
    // over red): the colours of a picture make these branches unpredictable.
    const bool blue = mx == b;
    const bool green = !blue && mx == g;
    const int diff = blue ? r - g : (green ? b - r : g - b);
    const int base = blue ? 240 : (green ? 120 : (g < b ? 360 : 0));
    const int step = t.HueStep[static_cast<std::size_t>(delta * delta + delta + diff)];
    out.H = delta != 0 ? step + base : 0;
    out.S = mx == 0 ? 0 : t.Saturation[static_cast<std::size_t>(mx * (mx + 1) / 2 + mn)];
    out.L = (mn + mx) / 2;
    return out;
}

} // namespace okulon
