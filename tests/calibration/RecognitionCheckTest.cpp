// The recognition check's plan, its counting of decisions against the
// prompts, and the report made of it.
#include "RecognitionCheck.h"
#include "RecognitionCheckReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

namespace okulon {
namespace {

// Each entry is a row and its eyes code; in the report below, 4 reads as closing both eyes and 2
// as closing the left one.
const std::vector<CheckGesture> TwoGestures = {{1, 4}, {2, 2}};

TEST(RecognitionCheckPlan, EveryGestureIsAskedAsOftenInAMixedOrderWithRestsOfVariedLength)
{
    const CheckTiming timing;
    std::map<std::vector<int>, int> orders;
    std::set<std::uint32_t> rests;
    // Each seed's plan is checked by itself, while the orders and rest lengths are gathered over
    // all fifty to show that they vary.
    for (std::uint32_t seed = 0; seed < 50; ++seed) {
        const CheckPlan plan = PlanRecognitionCheck(TwoGestures, seed, timing);
        ASSERT_EQ(plan.prompts.size(), 6u);
        std::vector<int> order;
        std::uint32_t end = 0;
        for (const CheckPrompt& p : plan.prompts) {
            order.push_back(p.gesture.row);
            // With end starting at 0, the first rest is the time before the first prompt, so a
            // plan has to open with a rest as well.
            const std::uint32_t rest = p.startMs - end;
            EXPECT_GE(rest, timing.restMinMs);
            EXPECT_LE(rest, timing.restMaxMs);
            EXPECT_EQ((rest - timing.restMinMs) % timing.restStepMs, 0u);
            rests.insert(rest);
            EXPECT_EQ(p.endMs - p.startMs, timing.promptMs);
            end = p.endMs;
        }
        EXPECT_EQ(plan.lengthMs, end + timing.finalRestMs);
        EXPECT_EQ(std::count(order.begin(), order.end(), 1), 3);
        EXPECT_EQ(std::count(order.begin(), order.end(), 2), 3);
        ++orders[order];
        // The same seed, the same plan.
        const CheckPlan again = PlanRecognitionCheck(TwoGestures, seed, timing);
        EXPECT_EQ(again.prompts, plan.prompts);
    }
    // Three prompts of each of two rows can be ordered in 20 ways. Asking for more than five shows
    // the mixing without tying the test to the exact orders a seed gives.
    EXPECT_GT(orders.size(), 5u);
    EXPECT_EQ(rests.size(), 5u); // 2000, 2500, ... 4000
}

TEST(RecognitionCheckPlan, TheGesturesAreTheRowsWithASampleAndAKeyBelowTheRestRow)
{
    // The script's steps are matched by their row field, not by their index: step 1 gives row 2
    // the eyes code 3, and step 2 speaks for row 1, whose code stays 4.
    CalibrationStepTable script{};
    script[1].row = 2;
    script[1].eyes = 3;
    script[2].row = 1;
    script[2].eyes = 9; // no picture: the default stays
    struct Case {
        const char* name;
        std::vector<bool> sample;
        std::vector<bool> key;
        bool withScript;
        std::vector<CheckGesture> gestures;
    };
    // A row needs both a sample and a key. In the third case row 1 lacks the key and row 2 the
    // sample, which leaves row 3; row 0 never becomes a gesture.
    const Case cases[] = {
        {"rows 1 and 2", {true, true, true, false}, {true, true, true, true}, false, {{1, 4}, {2, 4}}},
        {"the script's eyes", {true, true, true, false}, {true, true, true, true}, true, {{1, 4}, {2, 3}}},
        {"no key, no sample", {true, true, false, true}, {true, false, true, true}, false, {{3, 4}}},
        {"the rest row alone", {true, false}, {true, true}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CheckGestures(c.sample, c.key, c.withScript ? &script : nullptr, 2), c.gestures);
    }
}

TEST(RecognitionCheckPlan, TheMedianOfAnEvenCountRoundsHalfToEven)
{
    struct Case {
        std::vector<std::uint32_t> values;
        std::optional<std::uint32_t> median;
    };
    // An even count takes the mean of the middle two: 100.5 becomes 100 and 101.5 becomes 102. The
    // pair of largest values shows that their sum must not wrap around at 32 bits.
    const Case cases[] = {
        {{}, std::nullopt},   {{7}, 7u},           {{300, 100, 200}, 200u}, {{100, 200}, 150u},
        {{100, 101}, 100u},   {{101, 102}, 102u}, {{0, 1}, 0u},             {{4294967295u, 4294967295u}, 4294967295u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MedianMs(c.values), c.median);
}

// A plan of two prompts of row 1 (1000-4000 and 7000-10000 ms), then a rest
// to 12000 ms; frames every 50 ms from tick 5000.
class RecognitionCheckCounting : public ::testing::Test {
protected:
    void SetUp() override
    {
        CheckPlan plan;
        plan.prompts = {{{1, 4}, 1000, 4000}, {{1, 4}, 7000, 10000}};
        plan.lengthMs = 12000;
        check.Begin(plan, StartTick);
    }
    // Runs frames up to (not including) ms, with the decisions given fired at
    // their frames. Returns whether the check goes on.
    bool RunTo(std::uint32_t ms, const std::map<std::uint32_t, int>& fired = {})
    {
        bool goesOn = true;
        // The position is kept between calls, so a second call goes on where the first stopped.
        // The times in fired must be multiples of 50, or no frame ever looks them up.
        for (; at < ms; at += 50) {
            const auto f = fired.find(at);
            // No decision is passed as an empty optional, which differs from a decision of -1.
            goesOn = check.Frame(StartTick + at, f == fired.end() ? std::nullopt : std::optional<int>(f->second));
        }
        return goesOn;
    }
    // Frames carry absolute ticks, while plans and marks count from the beginning of the check. A
    // start other than 0 makes a mix-up of the two visible.
    static constexpr std::uint32_t StartTick = 5000;
    RecognitionCheck check;
    std::uint32_t at = 0;
};

TEST_F(RecognitionCheckCounting, DecisionsCountAsHitsFalseOnesOrNothing)
{
    // 1200: prompt 0 answered (200 ms); 1500: again, not counted twice;
    // 5000: row 1 in a rest: false; 6000: the open eyes and no sample: nothing;
    // 7500: row 2 during prompt 1: false for row 2, and prompt 1 goes unanswered.
    EXPECT_TRUE(RunTo(12000, {{1200, 1}, {1500, 1}, {5000, 1}, {6000, 0}, {6050, -1}, {7500, 2}}));
    // The last frame run was at 11950. The one at exactly lengthMs ends the check, and since the
    // plan ran its full length the result is not partial.
    EXPECT_FALSE(check.Frame(StartTick + 12000, std::nullopt));
    const CheckResult r = check.End();
    EXPECT_FALSE(r.partial);
    EXPECT_EQ(r.promptsRun, 2);
    ASSERT_EQ(r.rows.size(), 1u);
    // After the gesture come asked, recognised, missed, false decisions, median and worst time.
    // The false decision for row 2 appears only among the marks, because the plan has no prompt
    // for that row.
    EXPECT_EQ(r.rows[0], (CheckRowResult{{1, 4}, 2, 1, 1, 1, 200u, 200u}));
    using K = CheckMark::Kind;
    // A mark holds the time, the decided row, the index of the prompt then showing (-1 in a rest)
    // and the kind.
    EXPECT_EQ(r.marks, (std::vector<CheckMark>{{1200, 1, 0, K::Hit}, {1500, 1, 0, K::Again}, {5000, 1, -1, K::False},
                                               {6000, 0, -1, K::Neutral}, {6050, -1, -1, K::Neutral},
                                               {7500, 2, 1, K::False}}));
    EXPECT_EQ(r.prompts.size(), 2u);
}

TEST_F(RecognitionCheckCounting, WhatThePromptShowsFollowsTheFrames)
{
    struct Case {
        std::uint32_t ms;
        bool prompting;
        int prompt;
        int secondsLeft;
    };
    // During a rest the prompt is the coming one, or -1 when none is left. Seconds are rounded up:
    // at 1001 ms, 2999 ms remain and 3 is shown. A prompt's end is exclusive, so 4000 already
    // belongs to the rest.
    const Case cases[] = {
        {0, false, 0, 1}, {999, false, 0, 1}, {1000, true, 0, 3}, {1001, true, 0, 3}, {3999, true, 0, 1},
        {4000, false, 1, 3}, {10000, false, -1, 2}, {11999, false, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        // The times jump from 4000 to 10000, past the whole of prompt 1, so the state has to
        // follow from the tick and not from the number of frames.
        check.Frame(StartTick + c.ms, std::nullopt);
        EXPECT_EQ(check.Current().prompting, c.prompting);
        EXPECT_EQ(check.Current().prompt, c.prompt);
        EXPECT_EQ(check.Current().secondsLeft, c.secondsLeft);
    }
}

TEST_F(RecognitionCheckCounting, AnEarlyEndCountsThePromptsThatEndedOrWereAnswered)
{
    struct Case {
        const char* name;
        std::uint32_t endMs;
        std::map<std::uint32_t, int> fired;
        int asked, recognised, run;
    };
    // A prompt cut short counts as asked only if it was answered, so an early stop adds no miss.
    // In the last case the final frame is at 4000, just enough to close prompt 0.
    const Case cases[] = {
        {"in the first rest", 500, {}, 0, 0, 0},
        {"in prompt 0, unanswered", 2000, {}, 0, 0, 0},
        {"in prompt 0, answered", 2000, {{1500, 1}}, 1, 1, 1},
        {"after prompt 0, unanswered", 4050, {}, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the plan afresh on the same object; the frame time has to go back to 0 with it,
        // or the next case would skip its early frames.
        SetUp();
        at = 0;
        EXPECT_TRUE(RunTo(c.endMs, c.fired));
        const CheckResult r = check.End();
        EXPECT_TRUE(r.partial);
        EXPECT_EQ(r.promptsRun, c.run);
        EXPECT_EQ(r.promptsPlanned, 2);
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.rows[0].asked, c.asked);
        EXPECT_EQ(r.rows[0].recognised, c.recognised);
        EXPECT_EQ(r.rows[0].missed, c.asked - c.recognised);
        EXPECT_FALSE(check.Running());
    }
}

TEST(RecognitionCheckReport, TheTableAndTheSummarySayTheSame)
{
    CheckResult r;
    r.promptsRun = 4;
    r.promptsPlanned = 6;
    r.partial = true;
    // Row 2 was never recognised and so has no times: the table leaves those two fields empty, and
    // the summary drops the median and worst for it.
    r.rows = {{{1, 4}, 3, 2, 1, 0, 450u, 500u}, {{2, 2}, 1, 0, 1, 2, std::nullopt, std::nullopt}};
    EXPECT_EQ(CheckResultCsv(r),
              "row,gesture,asked,recognised,missed,false_decisions,median_ms,worst_ms,result\r\n"
              "1,Close both eyes,3,2,1,0,450,500,partial (4 of 6 prompts)\r\n"
              "2,Close the left eye,1,0,1,2,,,partial (4 of 6 prompts)\r\n");
    EXPECT_EQ(CheckSummaryLine(r),
              "Recognition check (partial (4 of 6 prompts)): row 1 (Close both eyes) 2 of 3 recognised, 0 false, "
              "median 450 ms, worst 500 ms; row 2 (Close the left eye) 0 of 1 recognised, 2 false");
    r.partial = false;
    // Without rows the summary says so in words instead of ending after the colon.
    r.rows.clear();
    EXPECT_EQ(CheckSummaryLine(r), "Recognition check (complete): nothing was asked");
}

} // namespace
} // namespace okulon
