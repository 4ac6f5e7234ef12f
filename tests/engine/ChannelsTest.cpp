/*
 * Pins down the conversion from red, green and blue to hue, saturation and lightness in two
 * stages. Hand-worked colours fix the rounding and tie rules of DeriveChannels, which then serves
 * as the reference for the table-driven FastDeriveChannels. A last test covers the folding of hue
 * differences.
 */
#include "Channels.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>

namespace okulon {
namespace {

struct ChannelCase {
    int r, g, b;
    int h, s, l;
};

// Prints only the input colour, which is enough to identify a failing case.
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.r << "," << c.g << "," << c.b; }

class DeriveChannelsTest : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(DeriveChannelsTest, Examples)
{
    const ChannelCase& c = GetParam();
    const Hsl out = DeriveChannels(c.r, c.g, c.b);
    EXPECT_EQ(out.H, c.h);
    EXPECT_EQ(out.S, c.s);
    EXPECT_EQ(out.L, c.l);
}

// For 0, 10, 255 the hue is 240 - 60 x 10 / 255 = 237.6, rounded to 238. Lightness is half the sum
// of the largest and smallest component, cut down: 255 / 2 gives 127.
INSTANTIATE_TEST_SUITE_P(
    Colours, DeriveChannelsTest,
    ::testing::Values(ChannelCase{200, 200, 200, 0, 0, 200}, ChannelCase{255, 0, 0, 0, 255, 127},
                      ChannelCase{0, 0, 255, 240, 255, 127}, ChannelCase{0, 10, 255, 238, 255, 127},
                      ChannelCase{0, 0, 0, 0, 0, 0},
                      // Red maximum with green below blue: the hue wraps by 360.
                      ChannelCase{255, 0, 10, 358, 255, 127},
                      // Shared maxima: blue wins over green, green over red.
                      ChannelCase{0, 255, 255, 180, 255, 127}, ChannelCase{255, 255, 0, 60, 255, 127},
                      // 60 x 1 / 8 = 7.5 rounds to the even 8; 60 x 3 / 8 = 22.5 to 22.
                      ChannelCase{8, 1, 0, 8, 255, 4}, ChannelCase{8, 3, 0, 22, 255, 4},
                      // Saturation 255 - round(100 x 255 / 200) = 255 - 128 (127.5 to even).
                      ChannelCase{200, 100, 100, 0, 127, 150}));

// The tables must give DeriveChannels exactly, for every colour; out of range
// they hand over to it.
TEST(FastDeriveChannelsTest, AgreesWithDeriveChannelsEverywhere)
{
    const ChannelTables& t = SharedChannelTables();
    // This visits 256 x 256 x 256, about 16.8 million colours, so a plain comparison replaces
    // three EXPECT checks per colour, and FAIL leaves the test at the first difference.
    for (int r = 0; r <= 255; ++r)
        for (int g = 0; g <= 255; ++g)
            for (int b = 0; b <= 255; ++b) {
                const Hsl want = DeriveChannels(r, g, b);
                const Hsl got = FastDeriveChannels(t, r, g, b);
                if (got.H != want.H || got.S != want.S || got.L != want.L)
                    FAIL() << "first difference at " << r << "," << g << "," << b << ": " << got.H << " " << got.S
                           << " " << got.L << " instead of " << want.H << " " << want.S << " " << want.L;
            }
    // Each triple has at least one component outside 0..255, so none of them can be looked up
    // directly.
    for (const auto& [r, g, b] : {std::array{-1, 0, 0}, std::array{0, 256, 3}, std::array{300, -40, 32767}}) {
        const Hsl want = DeriveChannels(r, g, b);
        const Hsl got = FastDeriveChannels(t, r, g, b);
        EXPECT_EQ(got.H, want.H);
        EXPECT_EQ(got.S, want.S);
        EXPECT_EQ(got.L, want.L);
    }
}

TEST(FoldHueTest, DifferencesAbove180AreTakenLess180)
{
    // The limit itself is kept: 180 stays 180 while 181 drops to 1. The fold subtracts and does
    // not mirror, so 300 gives 120.
    const std::array<std::array<int, 2>, 6> cases{{{0, 0}, {90, 90}, {180, 180}, {181, 1}, {300, 120}, {360, 180}}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(FoldHue(in), out) << in;
}

} // namespace
} // namespace okulon
