/*
 * Plans a check, follows it frame by frame and tallies the outcome. A plan goes to Begin, Frame
 * then places each tick in the plan and records any decision, and End turns the records into
 * per-row results. Each frame's position is worked out afresh from its tick, so uneven or skipped
 * frames do not shift the schedule. The marks and the per-prompt hit times are the state that
 * Frame fills and the tally reads.
 */
#include "RecognitionCheck.h"

#include <algorithm>

namespace okulon {

namespace {

// The row the user rests in: the open eyes.
constexpr int RestRow = 0;
constexpr int EyesOpen = 1;
constexpr int EyesLeftClosed = 2;
constexpr int EyesRightClosed = 3;
constexpr int EyesClosed = 4;
constexpr std::uint32_t MsPerSecond = 1000;

// SplitMix32-style numbers from a seed: small, fast, and the same on every
// machine and library. Not std::mt19937: in the static Windows build our
// instance of it clashed with the Qt library's own, and Qt's random numbers
// (its temporary file names, at start-up) wrote through a wild pointer.
class SeededNumbers {
public:
    explicit SeededNumbers(std::uint32_t seed)
        : m_state(seed)
    {
    }
    std::uint32_t operator()()
    {
        // The increment is odd, so the state passes through all 2^32 values before it repeats.
        std::uint32_t z = (m_state += 0x9E3779B9u);
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        return z ^ (z >> 16);
    }

private:
    std::uint32_t m_state;
};

// Rounds up, so a countdown shows 1 from 1000 ms down to 1 ms and 0 only when the time is up; 1001
// ms gives 2.
std::uint32_t CeilSeconds(std::uint32_t ms)
{
    return (ms + MsPerSecond - 1) / MsPerSecond;
}

} // namespace

CheckPlan PlanRecognitionCheck(const std::vector<CheckGesture>& gestures, std::uint32_t seed, const CheckTiming& timing)
{
    // The ranges are cut from the numbers here rather than by the library's
    // distributions, which differ between libraries.
    SeededNumbers random(seed);
    std::vector<CheckGesture> order;
    for (int n = 0; n < timing.repeats; ++n)
        order.insert(order.end(), gestures.begin(), gestures.end());
    // Fisher-Yates shuffle from the end: each place takes one of the entries not yet placed,
    // itself included. The same gesture may come up twice in a row.
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[random() % i]);

    // A step of 0 would divide by zero below.
    const std::uint32_t step = std::max<std::uint32_t>(timing.restStepMs, 1);
    // The default timing gives (4000 - 2000) / 500 + 1 = 5 choices: 2000, 2500, 3000, 3500 and
    // 4000 ms. A maximum not above the minimum leaves the minimum as the one choice.
    const std::uint32_t restChoices = timing.restMaxMs > timing.restMinMs
                                          ? (timing.restMaxMs - timing.restMinMs) / step + 1
                                          : 1;
    CheckPlan plan;
    std::uint32_t t = 0;
    for (const CheckGesture& g : order) {
        t += timing.restMinMs + static_cast<std::uint32_t>(random() % restChoices) * step;
        plan.prompts.push_back({g, t, t + timing.promptMs});
        t += timing.promptMs;
    }
    plan.lengthMs = t + timing.finalRestMs;
    return plan;
}

std::vector<CheckGesture> CheckGestures(const std::vector<bool>& rowHasSample, const std::vector<bool>& rowHasKey,
                                        const CalibrationStepTable* script, int scriptSteps)
{
    std::vector<CheckGesture> out;
    // The shorter list sets the limit, so both can be indexed by the same row.
    const std::size_t rows = std::min(rowHasSample.size(), rowHasKey.size());
    for (std::size_t r = RestRow + 1; r < rows; ++r) {
        if (!rowHasSample[r] || !rowHasKey[r])
            continue;
        CheckGesture g{static_cast<int>(r), EyesClosed};
        if (script) {
            // Starts at 1 because record 0 is the built-in step. There is no early exit, so a
            // later step for the same row replaces the eyes of an earlier one.
            for (int i = 1; i <= scriptSteps && i < static_cast<int>(script->size()); ++i) {
                const CalibrationStep& step = (*script)[static_cast<std::size_t>(i)];
                if (step.row == static_cast<int>(r) && step.eyes >= EyesOpen && step.eyes <= EyesClosed)
                    g.eyes = step.eyes;
            }
        }
        out.push_back(g);
    }
    return out;
}

std::optional<std::uint32_t> MedianMs(std::vector<std::uint32_t> values)
{
    if (values.empty())
        return std::nullopt;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n % 2 == 1)
        return values[n / 2];
    // Summed in 64 bits because two 32-bit values can overflow.
    const std::uint64_t sum = std::uint64_t(values[n / 2 - 1]) + values[n / 2];
    std::uint64_t half = sum / 2;
    // The values 3 and 4 sum to 7: half is 3, odd, and becomes 4. The values 4 and 5 sum to 9:
    // half is 4, even, and stays.
    if (sum % 2 == 1 && half % 2 == 1)
        ++half; // x.5 goes to the even neighbour
    return static_cast<std::uint32_t>(half);
}

void RecognitionCheck::Begin(CheckPlan plan, std::uint32_t startTick)
{
    plan_ = std::move(plan);
    running_ = true;
    startTick_ = startTick;
    lastMs_ = 0;
    marks_.clear();
    // One entry per prompt, at the same index; Frame and Tally rely on this.
    hitMs_.assign(plan_.prompts.size(), std::nullopt);
    now_ = {};
    // Filled in here so that Current already shows the first gesture and its countdown before any
    // frame arrives.
    now_.prompt = plan_.prompts.empty() ? -1 : 0;
    if (!plan_.prompts.empty()) {
        now_.gesture = plan_.prompts.front().gesture;
        now_.secondsLeft = static_cast<int>(CeilSeconds(plan_.prompts.front().startMs));
    }
}

bool RecognitionCheck::Frame(std::uint32_t tick, std::optional<int> firedRow)
{
    if (!running_)
        return false;
    // Unsigned subtraction stays right when the tick counter wraps: start 0xFFFFFF00 and tick
    // 0x00000100 give 512.
    const std::uint32_t at = tick - startTick_;
    lastMs_ = at;

    // Where the frame falls: in a prompt, or in the rest before the next one.
    now_ = {};
    const auto& prompts = plan_.prompts;
    // Prompts lie in time order, so the first one that has not ended is either running or next. A
    // frame exactly at endMs already belongs to the following rest.
    const auto next = std::find_if(prompts.begin(), prompts.end(), [at](const CheckPrompt& p) { return at < p.endMs; });
    if (next != prompts.end()) {
        now_.prompt = static_cast<int>(next - prompts.begin());
        now_.gesture = next->gesture;
        now_.prompting = at >= next->startMs;
        now_.secondsLeft = static_cast<int>(CeilSeconds((now_.prompting ? next->endMs : next->startMs) - at));
    } else {
        now_.secondsLeft = static_cast<int>(CeilSeconds(plan_.lengthMs > at ? plan_.lengthMs - at : 0));
    }

    if (firedRow) {
        CheckMark mark;
        mark.atMs = at;
        mark.row = *firedRow;
        mark.prompt = now_.prompting ? now_.prompt : -1;
        // Must come before the other cases, or resting between prompts would count as false
        // decisions.
        if (mark.row < 0 || mark.row == RestRow) {
            mark.kind = CheckMark::Kind::Neutral;
        } else if (now_.prompting && mark.row == now_.gesture.row) {
            // Only the first matching decision sets the latency, counted from the prompt's start:
            // a start at 2000 and a decision at 2850 give 850. Later ones in the same prompt are
            // marked Again and leave it alone.
            auto& hit = hitMs_[static_cast<std::size_t>(now_.prompt)];
            mark.kind = hit ? CheckMark::Kind::Again : CheckMark::Kind::Hit;
            if (!hit)
                hit = at - prompts[static_cast<std::size_t>(now_.prompt)].startMs;
        } else {
            // Covers a gesture made during a rest as well as a wrong one made during a prompt.
            mark.kind = CheckMark::Kind::False;
        }
        marks_.push_back(mark);
    }
    // running_ stays set when the plan runs out; End clears it.
    return at < plan_.lengthMs;
}

CheckResult RecognitionCheck::End()
{
    // Judged by the last frame seen, not by the moment End is called.
    const bool partial = lastMs_ < plan_.lengthMs;
    running_ = false;
    return Tally(partial);
}

CheckResult RecognitionCheck::Tally(bool partial) const
{
    CheckResult r;
    r.partial = partial;
    r.promptsPlanned = static_cast<int>(plan_.prompts.size());
    r.lengthMs = partial ? lastMs_ : plan_.lengthMs;
    r.marks = marks_;

    std::vector<CheckGesture> gestures;
    for (const CheckPrompt& p : plan_.prompts)
        if (std::find(gestures.begin(), gestures.end(), p.gesture) == gestures.end())
            gestures.push_back(p.gesture);
    // The prompts are shuffled, so sorting puts the result rows back in matrix order.
    std::sort(gestures.begin(), gestures.end(), [](const CheckGesture& a, const CheckGesture& b) { return a.row < b.row; });

    for (const CheckGesture& g : gestures) {
        CheckRowResult row;
        row.gesture = g;
        std::vector<std::uint32_t> latencies;
        for (std::size_t i = 0; i < plan_.prompts.size(); ++i) {
            const CheckPrompt& p = plan_.prompts[i];
            if (p.gesture.row != g.row)
                continue;
            // A prompt the check ended in counts only when it was recognised.
            if (p.endMs > lastMs_ && !hitMs_[i])
                continue;
            ++row.asked;
            if (hitMs_[i]) {
                ++row.recognised;
                latencies.push_back(*hitMs_[i]);
            }
        }
        // A prompt cut off before it was recognised was skipped above, so it does not count as a
        // miss.
        row.missed = row.asked - row.recognised;
        for (const CheckMark& m : marks_)
            if (m.kind == CheckMark::Kind::False && m.row == g.row)
                ++row.falseDecisions;
        row.medianMs = MedianMs(latencies);
        if (!latencies.empty())
            row.worstMs = *std::max_element(latencies.begin(), latencies.end());
        r.promptsRun += row.asked;
        r.rows.push_back(row);
    }
    // Uses the same start boundary as Frame, so a prompt that was just beginning at the last frame
    // is listed even if it was not counted as run.
    for (const CheckPrompt& p : plan_.prompts)
        if (p.startMs <= lastMs_)
            r.prompts.push_back(p);
    return r;
}

// Codes outside 1 to 3 give the text for both eyes closed, matching the default that CheckGestures
// uses.
std::string GestureText(int eyes)
{
    switch (eyes) {
    case EyesOpen:
        return "Keep both eyes open";
    case EyesLeftClosed:
        return "Close the left eye";
    case EyesRightClosed:
        return "Close the right eye";
    default:
        return "Close both eyes";
    }
}

} // namespace okulon
