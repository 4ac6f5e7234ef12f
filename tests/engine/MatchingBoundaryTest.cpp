// The edges of the decision chain: the score cap of a cell and the count of
// the time-frame rule, each on both sides.
#include "TestSupport.h"

#include "Matching.h"
#include "ParameterIds.h"
#include "RecognitionLoop.h"
#include "RecordingKeySink.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace okulon {
namespace {

using test::Harness;

void Set(Harness& h, Param p, const std::string& value)
{
    h.P.Set(static_cast<int>(p), value);
}

// One cell of one structure point on a black 40 x 40 target; the point's
// tolerance alone sets the cell's raw score (32000 div (1 + |tolerance|)).
struct CapCase {
    std::string name;
    int tolerance;
    std::int32_t rawScore;
    int listedW; // the W in the recognised-list line
};

void PrintTo(const CapCase& c, std::ostream* os) { *os << c.name; }

class ScoreCapTest : public ::testing::TestWithParam<CapCase> {};

TEST_P(ScoreCapTest, RecognisedListShowsTheCappedValue)
{
    const CapCase& c = GetParam();
    Harness h;
    Set(h, Param::TargetWidth, "40");
    Set(h, Param::TargetHeight, "40");
    Set(h, Param::SampleWidth, "10");
    Set(h, Param::SampleHeight, "10");
    Set(h, Param::MatrixColumns, "1");
    Set(h, Param::MatrixRows, "1");
    Set(h, Param::MaxTargetShift, "0");
    Set(h, Param::ProximityInfluence, "0");
    Set(h, Param::ChannelFormula, "000000000");
    ASSERT_TRUE(h.Apply().Ok());
    h.S.Live.Count = 1;
    h.S.PointCount = 1;
    h.S.SampleMatrix[1].Filled = true;
    h.S.SampleMatrix[1].Points[1].Tolerance = c.tolerance;
    ASSERT_EQ(RawScore(h.S, 1, 20, 20), c.rawScore);

    MatchFrame(h.Ctx);
    ASSERT_EQ(h.S.RecognisedList.size(), 1u);
    const CellScore& res = h.S.CellResult[1];
    EXPECT_EQ(h.S.RecognisedList[0],
        std::to_string(res.X) + ";" + std::to_string(res.Y) + " T=0 W=" + std::to_string(c.listedW));
    EXPECT_EQ(h.S.BestW, 100); // the rescaled value, after the list was written
}

INSTANTIATE_TEST_SUITE_P(Cases, ScoreCapTest,
    ::testing::Values(
        CapCase{"ExactMatchAboveTheCap", 0, 32000, 20000},
        CapCase{"BelowTheCapUnchanged", -1, 16000, 16000}),
    [](const auto& info) { return info.param.name; });

// The count of a held decision stops one past the time frame, so a time
// frame raised by one while the decision is held does not fire it again.
TEST(TimeFrameCount, RaisingTheTimeFrameByOneWhileHeldSendsNoSecondKey)
{
    Harness h;
    RecordingKeySink keys;
    h.Ctx.Keys = &keys;
    Set(h, Param::TimeFrame, "3");
    Set(h, Param::NoSampleKey, "0");
    Set(h, Param::Row0Key, "65 1");
    ASSERT_TRUE(h.Apply().Ok());
    h.S.NoSampleKey = {};

    h.S.Decision = 10;
    for (int f = 0; f < 5; ++f)
        ApplyTimeFrameRule(h.Ctx);
    ASSERT_EQ(keys.Keys.size(), 1u);
    EXPECT_EQ(h.S.TimeFrameCount, 4);

    Set(h, Param::TimeFrame, "4"); // applied while the decision goes on
    ASSERT_TRUE(h.Apply().Ok());
    ASSERT_EQ(h.S.TimeFrame, 4);
    for (int f = 0; f < 5; ++f)
        ApplyTimeFrameRule(h.Ctx);
    EXPECT_EQ(keys.Keys.size(), 1u);
}

} // namespace
} // namespace okulon
