// The sampled points and what is kept with them: the nine channels a point
// is compared on, a sampled point, the live structure the sampling fills and
// one cell of the matrix of samples.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace okulon {

// The channels a sample point is compared on, in the order of the channel
// formula's digits: red, green, blue, their differences from the sampling's
// mean brightness, and hue, saturation, lightness.
enum class Channel { R, G, B, DR, DG, DB, H, S, L };
inline constexpr int ChannelCount = 9;
inline constexpr std::array<Channel, ChannelCount> AllChannels = {
    Channel::R, Channel::G, Channel::B, Channel::DR, Channel::DG, Channel::DB, Channel::H, Channel::S, Channel::L};

// Channel number n = 1..9 as the formula and the log count them.
constexpr Channel ChannelNumbered(int n)
{
    return AllChannels[static_cast<std::size_t>(n - 1)];
}
constexpr int NumberOf(Channel c)
{
    return static_cast<int>(c) + 1;
}

// One value per channel.
template <typename T>
class PerChannel {
public:
    constexpr PerChannel() = default;
    // The values in the order of the channels.
    constexpr explicit PerChannel(const std::array<T, ChannelCount>& values)
        : m_values(values)
    {
    }
    T& operator[](Channel c) { return m_values[static_cast<std::size_t>(c)]; }
    const T& operator[](Channel c) const { return m_values[static_cast<std::size_t>(c)]; }
    void Fill(T value) { m_values.fill(value); }
    bool operator==(const PerChannel&) const = default;

private:
    std::array<T, ChannelCount> m_values{};
};

// The weights of the channel formula, 0..9 each.
using ChannelWeightSet = PerChannel<std::int16_t>;

// One point of a structure as a sampling takes it: its offset from the
// sample's centre, the colours read there and their differences from the
// sampling's mean brightness, its tolerance (ExcludedTolerance leaves it out
// of the matching), and the hue, saturation and lightness of its colour.
struct SamplePoint {
    std::int32_t Dx = 0;
    std::int32_t Dy = 0;
    std::int32_t R = 0;
    std::int32_t G = 0;
    std::int32_t B = 0;
    std::int32_t DR = 0;
    std::int32_t DG = 0;
    std::int32_t DB = 0;
    std::int32_t Tolerance = 0;
    std::int32_t H = 0;
    std::int32_t S = 0;
    std::int32_t L = 0;

    // Clears the offset, the colours, their differences and the tolerance.
    // Hue, saturation and lightness are left as they are: a cleared table
    // still holds those of the last sampling until the next one writes them.
    void ClearAllButHsl() { Dx = Dy = R = G = B = DR = DG = DB = Tolerance = 0; }

    std::int32_t& operator[](Channel c);
    std::int32_t operator[](Channel c) const { return const_cast<SamplePoint&>(*this)[c]; }

    bool operator==(const SamplePoint&) const = default;
};

inline std::int32_t& SamplePoint::operator[](Channel c)
{
    switch (c) {
    case Channel::R: return R;
    case Channel::G: return G;
    case Channel::B: return B;
    case Channel::DR: return DR;
    case Channel::DG: return DG;
    case Channel::DB: return DB;
    case Channel::H: return H;
    case Channel::S: return S;
    case Channel::L: return L;
    }
    return L;
}

// The point tables count their points from 1, like the structure files and
// the matrix cells do: entry 0 of Points is never a point and stays unused.
// The values kept with a table (the structure's point count, a cell's filled
// flag) belong to a table that has entry 0: a table resized to no entries
// loses them, and one grown from no entries starts them at 0.

// The points the sampling fills, with the structure in force.
struct LiveStructure {
    // Points of the structure in force; 0 while none is loaded, then the
    // next sampling lays the built-in pattern and counts its points here.
    // It can differ from TrackerState::PointCount, the points of the last
    // sampling: a loaded structure sets both, but each moves on its own.
    std::int32_t Count = 0;
    // Mean brightness of the last sampling.
    std::int32_t Mean = 0;
    std::vector<SamplePoint> Points; // entries 0..MaxPoints, entry 0 unused

    // Clears every entry (see SamplePoint::ClearAllButHsl) and, with the
    // table holding any entry, the count and the mean.
    void Clear();
    bool operator==(const LiveStructure&) const = default;
};

// One cell of the matrix of samples: the points of the sample stored in it
// and whether it holds one.
struct SampleCell {
    bool Filled = false;
    std::vector<SamplePoint> Points; // entries 0..MaxPoints, entry 0 unused
    bool operator==(const SampleCell&) const = default;
};

// Resizes a table keeping the entries that still fit (and what is kept with
// the table, as said above).
void ResizePoints(LiveStructure& live, int entries);
void ResizePoints(SampleCell& cell, int entries);

} // namespace okulon
