/*
 * Checks the point tables through their public operations: reaching a point's values by channel,
 * clearing, resizing, and storage with one value per channel. The tests share no state; they build
 * their own tables, mostly from one numbered point, so a value that lands in the wrong place shows
 * up in a comparison.
 */
#include "PointTables.h"

#include <gtest/gtest.h>

#include <string>

namespace okulon {
namespace {

// A point whose every value differs from the others and from 0.
SamplePoint Numbered()
{
    return {.Dx = 1, .Dy = 2, .R = 3, .G = 4, .B = 5, .DR = 6, .DG = 7, .DB = 8,
            .Tolerance = 9, .H = 10, .S = 11, .L = 12};
}

TEST(SamplePointTest, ChannelsNameTheirOwnValues)
{
    struct Case {
        Channel channel;
        // The member pointer reaches the field without operator[], so the operator is checked
        // against something independent of it.
        std::int32_t SamplePoint::*field;
        int number;
    };
    const Case cases[] = {
        {Channel::R, &SamplePoint::R, 1},   {Channel::G, &SamplePoint::G, 2},   {Channel::B, &SamplePoint::B, 3},
        {Channel::DR, &SamplePoint::DR, 4}, {Channel::DG, &SamplePoint::DG, 5}, {Channel::DB, &SamplePoint::DB, 6},
        {Channel::H, &SamplePoint::H, 7},   {Channel::S, &SamplePoint::S, 8},   {Channel::L, &SamplePoint::L, 9},
    };
    // A channel added without a row here fails at this line instead of going untested.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(ChannelCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(NumberOf(c.channel), c.number);
        EXPECT_EQ(ChannelNumbered(c.number), c.channel);
        // Channel numbers start at 1 and array positions at 0, so L, number 9, sits at index 8.
        EXPECT_EQ(AllChannels[static_cast<std::size_t>(c.number - 1)], c.channel);
        SamplePoint p = Numbered();
        const SamplePoint& read = p;
        EXPECT_EQ(read[c.channel], p.*c.field);
        p[c.channel] = -77;
        EXPECT_EQ(p.*c.field, -77);
        // Only that value changed.
        p.*c.field = Numbered().*c.field;
        // With the written field restored, a difference here means the write through the channel
        // also touched another field.
        EXPECT_EQ(p, Numbered());
    }
}

TEST(SamplePointTest, ClearingKeepsHueSaturationAndLightness)
{
    SamplePoint p = Numbered();
    p.ClearAllButHsl();
    // Fields not named here take their defaults, so offsets, colours and Tolerance must be cleared
    // too. The extra parentheses stop the macro from splitting at the commas.
    EXPECT_EQ(p, (SamplePoint{.H = 10, .S = 11, .L = 12}));
}

TEST(LiveStructureTest, ClearingEmptiesPointsCountAndMean)
{
    LiveStructure live;
    live.Count = 3;
    live.Mean = 90;
    live.Points.assign(3, Numbered());
    live.Clear();
    EXPECT_EQ(live.Count, 0);
    EXPECT_EQ(live.Mean, 0);
    for (const SamplePoint& p : live.Points)
        EXPECT_EQ(p, (SamplePoint{.H = 10, .S = 11, .L = 12}));
}

// What is kept with a table lives as long as the table has entry 0.
TEST(PointTablesTest, ResizingKeepsEntriesAndWhatIsKeptWithTheTable)
{
    struct Case {
        int from, to;
        bool kept;
    };
    // Entry 0 must exist both before and after: 3 to 1 keeps the count and mean, while 3 to 0 and
    // 0 to 4 reset them.
    const Case cases[] = {{3, 5, true}, {5, 2, true}, {3, 1, true}, {3, 0, false}, {0, 4, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
        LiveStructure live;
        live.Points.assign(static_cast<std::size_t>(c.from), Numbered());
        live.Count = 7;
        live.Mean = 40;
        // Built before either resize, so the cell also starts with the old number of points.
        SampleCell cell{true, live.Points};
        ResizePoints(live, c.to);
        ResizePoints(cell, c.to);
        ASSERT_EQ(live.Points.size(), static_cast<std::size_t>(c.to));
        ASSERT_EQ(cell.Points.size(), static_cast<std::size_t>(c.to));
        for (int p = 0; p < c.to; ++p) {
            // Going from 3 to 5, entries 0 to 2 keep their values and entries 3 and 4 are default
            // points.
            const SamplePoint expected = p < c.from ? Numbered() : SamplePoint{};
            EXPECT_EQ(live.Points[static_cast<std::size_t>(p)], expected) << p;
            EXPECT_EQ(cell.Points[static_cast<std::size_t>(p)], expected) << p;
        }
        EXPECT_EQ(live.Count, c.kept ? 7 : 0);
        EXPECT_EQ(live.Mean, c.kept ? 40 : 0);
        EXPECT_EQ(cell.Filled, c.kept);
    }
}

TEST(PerChannelTest, EachChannelHasItsOwnValue)
{
    PerChannel<int> values;
    for (Channel ch : AllChannels)
        values[ch] = 10 * NumberOf(ch);
    // Reading starts only after all writes, so two channels sharing a slot would show the later
    // value.
    for (Channel ch : AllChannels)
        EXPECT_EQ(values[ch], 10 * NumberOf(ch));
    values.Fill(3);
    for (Channel ch : AllChannels)
        EXPECT_EQ(values[ch], 3);
}

} // namespace
} // namespace okulon
