// The recognition check on stored frames whose truth is known: the eye closes
// (or does not) at set moments of the check's prompts and rests, and the
// counts must say so, frame by frame on the replay's clock (a frame every
// 50 ms, a time frame of three frames).
#include "ReplayFixture.h"

#include "RecognitionCheck.h"

#include <optional>

namespace okulon::replay {
namespace {

constexpr int FrameMs = 50;
// The samples are taken in frames 0-19; the check starts with frame First.
constexpr int First = 20;
constexpr std::uint32_t Seed = 7;
// The profile's gestures: row 1, the closed eye, shown as both eyes closed.
const std::vector<CheckGesture> Gestures = {{1, 4}};

// A closure of the eye, in milliseconds from the start of the check.
struct Closure {
    std::uint32_t fromMs;
    std::uint32_t lengthMs;
};

class ReplayCheck : public ReplayEndToEnd {
protected:
    void SetUp() override
    {
        plan = PlanRecognitionCheck(Gestures, Seed);
        ASSERT_EQ(plan.prompts.size(), 3u);
    }

    // Frames 3-8 closed for the samples, then the check's time with the
    // closures given, then a little more.
    void writeScene(const std::vector<Closure>& closures)
    {
        const int frames = First + static_cast<int>(plan.lengthMs / FrameMs) + 10;
        std::vector<bool> closed = eyeClosed(frames, {{3, 8}});
        for (int i = First; i < frames; ++i) {
            const std::uint32_t at = msOf(i);
            for (const Closure& c : closures)
                if (at >= c.fromMs && at < c.fromMs + c.lengthMs)
                    closed[static_cast<std::size_t>(i)] = true;
        }
        writeFrames(closed);
        writeProfile({{27, "170"}, {50, "3"}, {111, "0 0"}});
    }

    void writeEvents(const QByteArray& more = {})
    {
        writeText("events.txt", "1 click right 70 80\n2 arm 1\n4 click right 70 80\n5 arm 5\n"
                                + QByteArray::number(First) + " check " + QByteArray::number(Seed) + "\n" + more);
    }

    static std::uint32_t msOf(int frame) { return static_cast<std::uint32_t>((frame - First) * FrameMs); }
    static int frameOf(std::uint32_t ms) { return First + static_cast<int>((ms + FrameMs - 1) / FrameMs); }

    // When the decision of a closure from fromMs is counted, from the start
    // of its prompt: the first frame that shows it, and two more.
    std::uint32_t latencyOf(std::uint32_t fromMs, int prompt) const
    {
        return msOf(frameOf(fromMs) + 2) - plan.prompts[static_cast<std::size_t>(prompt)].startMs;
    }

    // The check's result line, and the frames in which the check ran.
    std::optional<std::string> resultLine() const
    {
        for (const std::string& l : lines()) {
            const std::size_t at = l.find("\"check_result\": ");
            if (at != std::string::npos) {
                const std::size_t from = at + 16;
                return l.substr(from, l.find("]}", from) + 2 - from);
            }
        }
        return std::nullopt;
    }
    std::vector<int> checkingFrames() const
    {
        std::vector<int> out;
        const auto all = lines();
        for (std::size_t i = 0; i < all.size(); ++i)
            if (all[i].find("\"output\": \"checking\"") != std::string::npos)
                out.push_back(static_cast<int>(i));
        return out;
    }

    CheckPlan plan;
};

std::string Row(int asked, int recognised, int missed, int falseDecisions, const std::string& median,
                const std::string& worst)
{
    return "{\"row\": 1, \"asked\": " + std::to_string(asked) + ", \"recognised\": " + std::to_string(recognised)
        + ", \"missed\": " + std::to_string(missed) + ", \"false\": " + std::to_string(falseDecisions)
        + ", \"median_ms\": " + median + ", \"worst_ms\": " + worst + "}";
}

// Prompt 0 answered after 300 ms, prompt 1 not at all, prompt 2 after 500 ms;
// one closure in the rest before prompt 2 is a false decision; no key goes
// while the check runs.
TEST_F(ReplayCheck, TheCountsAreWhatTheEyeDid)
{
    const auto& p = plan.prompts;
    const std::uint32_t restClosure = p[1].endMs + 600;
    ASSERT_LT(restClosure + 600 + 3 * FrameMs, p[2].startMs);
    writeScene({{p[0].startMs + 300, 1000}, {restClosure, 600}, {p[2].startMs + 500, 1500}});
    writeEvents();
    ASSERT_EQ(run(), 0) << err.str();

    const std::uint32_t first = latencyOf(p[0].startMs + 300, 0);
    const std::uint32_t third = latencyOf(p[2].startMs + 500, 2);
    const std::uint32_t median = *MedianMs({first, third});
    const std::optional<std::string> result = resultLine();
    ASSERT_TRUE(result) << out.str();
    EXPECT_EQ(*result, "{\"partial\": false, \"prompts\": [3, 3], \"rows\": ["
                           + Row(3, 2, 1, 1, std::to_string(median), std::to_string(std::max(first, third)))
                           + "]}")
        << out.str();

    // The check ran from frame First to the end of its plan; no key went then.
    const std::vector<int> checking = checkingFrames();
    ASSERT_FALSE(checking.empty());
    EXPECT_EQ(checking.front(), First);
    EXPECT_EQ(checking.back(), frameOf(plan.lengthMs) - 1);
    for (const FrameKeys& k : keys())
        EXPECT_TRUE(k.frame < First || k.frame > checking.back()) << k;
    EXPECT_NE(err.str().find("log: Recognition check started: 3 prompts for 1 gesture"), std::string::npos) << err.str();
    EXPECT_NE(err.str().find("log: Recognition check (complete): row 1 (Close both eyes) 2 of 3 recognised, 1 false"),
              std::string::npos)
        << err.str();
}

// Ended in the middle of prompt 1, which was not answered yet: only prompt 0
// counts, and the result says it is partial.
TEST_F(ReplayCheck, EndedEarlyGivesAPartialResult)
{
    const auto& p = plan.prompts;
    writeScene({{p[0].startMs + 300, 1000}});
    writeEvents(QByteArray::number(frameOf(p[1].startMs + 1000)) + " check-end\n");
    ASSERT_EQ(run(), 0) << err.str();
    const std::uint32_t first = latencyOf(p[0].startMs + 300, 0);
    const std::optional<std::string> result = resultLine();
    ASSERT_TRUE(result) << out.str();
    EXPECT_EQ(*result, "{\"partial\": true, \"prompts\": [1, 3], \"rows\": ["
                           + Row(1, 1, 0, 0, std::to_string(first), std::to_string(first)) + "]}")
        << out.str();
    EXPECT_NE(err.str().find("log: Recognition check (partial (1 of 3 prompts)): "), std::string::npos) << err.str();
}

// What must come first is said, and nothing starts.
TEST_F(ReplayCheck, WithoutGesturesTheCheckSaysWhatToDoFirst)
{
    struct Case {
        const char* name;
        QByteArray events;
        const char* error;
    };
    const Case cases[] = {
        {"an empty matrix", "20 check 7\n", "error: The matrix of samples is empty: take the samples first"},
        {"only the open eye", "1 click right 70 80\n2 arm 1\n20 check 7\n",
         "error: There is nothing to check: no row below the first (the open eyes) holds a sample and has a key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeScene({});
        writeText("events.txt", c.events);
        ASSERT_EQ(run(), 0) << err.str();
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        EXPECT_TRUE(checkingFrames().empty());
        EXPECT_FALSE(resultLine());
    }
}

} // namespace
} // namespace okulon::replay
