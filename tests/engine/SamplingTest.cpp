/*
 * Checks how points around a centre are read from the colour plane into the live structure, both
 * with the built-in pattern and with a structure that is already there. The tests apply a
 * configuration to a fresh harness, paint the plane where colours matter, sample, and compare the
 * live points by index. Points count from 1: in the full pattern the centre is 1, the lines take 2
 * to 31, and the ring follows as far as it fits the sample.
 */
#include "TestSupport.h"

#include "Sampling.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>

namespace okulon {
namespace {

using test::Harness;

struct PatternCase {
    int sampleW, sampleH;
    int points;
    int excluded; // points marked 999
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PatternCase.
void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.sampleW << "x" << c.sampleH; }

class PatternTest : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternTest, PointCountsAndExclusions)
{
    const PatternCase& c = GetParam();
    Harness h;
    h.P.Set(Param::SampleWidth, std::to_string(c.sampleW));
    h.P.Set(Param::SampleHeight, std::to_string(c.sampleH));
    h.Apply();
    SampleDefaultPattern(h.S, 70, 80);
    ASSERT_EQ(h.S.PointCount, c.points);
    EXPECT_EQ(h.S.Live.Count, c.points);
    int excluded = 0;
    for (int i = 1; i <= c.points; ++i) {
        const auto& e = h.S.Live.Points[static_cast<std::size_t>(i)];
        // Doubling the offset avoids halving an odd size, and a point right on the edge still
        // counts as inside: for height 40, dy = 20 gives 40 > 40, false, while dy = 24 gives 48 >
        // 40, true.
        const bool outside = 2 * std::abs(e.Dx) > c.sampleW || 2 * std::abs(e.Dy) > c.sampleH;
        EXPECT_EQ(e.Tolerance == 999, outside) << i;
        excluded += e.Tolerance == 999;
    }
    EXPECT_EQ(excluded, c.excluded);
}

// The 31 centre and line points are the same for each size; the ring adds those that fit. At 120 x
// 80 all 8 fit (39). At 120 x 60 the two at dy 39 exceed 30 and drop out (37). At 60 x 40 none fit
// (31).
INSTANTIATE_TEST_SUITE_P(Samples, PatternTest,
                         ::testing::Values(PatternCase{120, 60, 37, 0}, PatternCase{120, 80, 39, 0},
                                           // Line points with |dy| above 20: -24, 24 and 30 on the
                                           // centre line and 25 on both side lines.
                                           PatternCase{60, 40, 31, 5}));

TEST(PatternTest, LayoutAndTolerances)
{
    Harness h;
    h.Apply();
    SampleDefaultPattern(h.S, 70, 80);
    auto at = [&](int i) { return h.S.Live.Points[static_cast<std::size_t>(i)]; };
    EXPECT_EQ(at(1).Dx, 0);
    EXPECT_EQ(at(1).Tolerance, 10);
    // k = -4: centre line, right line, left line.
    EXPECT_EQ(at(2).Dy, -24);
    EXPECT_EQ(at(2).Tolerance, 20);
    EXPECT_EQ(at(3).Dx, 10);
    EXPECT_EQ(at(3).Dy, -20);
    EXPECT_EQ(at(3).Tolerance, 40);
    EXPECT_EQ(at(4).Dx, -10);
    EXPECT_EQ(at(29).Dy, 30);
    // Ring, with (0, 39) and (0, -39) skipped: (28, 28), (-28, 28), (-39, 0), (-28, -28), (28, -28), (39, 0).
    const int ring[][2] = {{28, 28}, {-28, 28}, {-39, 0}, {-28, -28}, {28, -28}, {39, 0}};
    for (int r = 0; r < 6; ++r) {
        EXPECT_EQ(at(32 + r).Dx, ring[r][0]);
        EXPECT_EQ(at(32 + r).Dy, ring[r][1]);
        EXPECT_EQ(at(32 + r).Tolerance, 50);
    }
}

TEST(PatternTest, UniformColourGivesRelativeChannels)
{
    Harness h;
    h.Apply();
    test::PaintPlane(h.S, 0, 0, 200, 200, 100, 150, 200);
    SampleDefaultPattern(h.S, 70, 80);
    // (100 + 150 + 200) / 3 = 150, and the relative channels are the differences from it, such as
    // 100 - 150 = -50.
    EXPECT_EQ(h.S.Live.Mean, 150);
    for (int i = 1; i <= h.S.PointCount; ++i) {
        const auto& e = h.S.Live.Points[static_cast<std::size_t>(i)];
        EXPECT_EQ(e.DR, -50);
        EXPECT_EQ(e.DG, 0);
        EXPECT_EQ(e.DB, 50);
        EXPECT_EQ(e.H, 210);
    }
}

TEST(PatternTest, SmallCapacityCutsThePatternShort)
{
    Harness h;
    h.P.Set(Param::MaxStructurePoints, "10");
    h.Apply();
    SampleDefaultPattern(h.S, 70, 80);
    EXPECT_EQ(h.S.PointCount, 10);
    // One entry more than the capacity, because index 0 is not used for a point.
    EXPECT_EQ(h.S.Live.Points.size(), 11u);
}

TEST(PatternTest, CentreNearThePlaneEdgeReadsBlackOutside)
{
    Harness h;
    h.Apply();
    test::PaintPlane(h.S, 0, 0, 200, 200, 90, 90, 90);
    // Point 2 is read at y = 200 - 24 = 176, within the painted rows; point 29 falls at y = 200 +
    // 30 = 230, beyond them.
    SampleDefaultPattern(h.S, 0, 200);
    // (0, 176) is inside, (0, 206) is outside the plane.
    EXPECT_EQ(h.S.Live.Points[2].R, 90);
    EXPECT_EQ(h.S.Live.Points[29].R, 0);
    EXPECT_EQ(h.S.Live.Points[29].Dy, 30);
}

TEST(StructureSamplingTest, PointOutsideTheSampleIsTakenAtTheCentre)
{
    Harness h;
    h.Apply();
    test::PaintPlane(h.S, 0, 0, 200, 200, 10, 10, 10);
    test::PaintPlane(h.S, 70, 80, 70, 80, 200, 0, 0);
    auto& lp = h.S.Live.Points;
    h.S.Live.Count = 2;
    lp[1].Dx = 5;
    lp[1].Tolerance = 20;
    // 2 * 70 = 140 exceeds the sample width of 120, so this point is read at the centre, the one
    // red cell painted above.
    lp[2].Dx = 70;
    lp[2].Tolerance = 30;
    SampleStructure(h.S, 70, 80);
    EXPECT_EQ(h.S.PointCount, 2);
    EXPECT_EQ(lp[1].R, 10);
    EXPECT_EQ(lp[1].Tolerance, 20);
    EXPECT_EQ(lp[2].R, 200);
    EXPECT_EQ(lp[2].Tolerance, 999);
    EXPECT_EQ(lp[2].Dx, 70); // offsets stay
    EXPECT_EQ(h.S.Live.Mean, 38); // (210 + 10 + 10) div 3 div 2
    EXPECT_EQ(h.S.Live.Count, 2);
}

TEST(StructureSamplingTest, NoStructureDoesNothing)
{
    Harness h;
    h.Apply();
    // An arbitrary count that would change if sampling ran although Live.Count is 0.
    h.S.PointCount = 7;
    SampleStructure(h.S, 70, 80);
    EXPECT_EQ(h.S.PointCount, 7);
}

} // namespace
} // namespace okulon
