// The recognition check: a short scripted session that asks for each gesture
// of the matrix several times, in a mixed order with rests of varied length
// between, and counts what the recognition made of it: per gesture how often
// it was asked, recognised and missed, how many times it was recognised when
// it was not asked, and how long the recognition took.
//
// A gesture is a row of the matrix of samples; "recognised" is the decision
// that would deliver the row's key (the time-frame rule counted it). The rest
// row (the open eyes) is what the user does between the prompts: its
// decisions, and those of "no sample", are never counted against anything.
//
// Times are milliseconds from the start of the check, taken from the frames'
// start ticks; the check itself keeps no clock.
#pragma once

#include "CalibrationScript.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace okulon {

struct CheckTiming {
    int repeats = 3;                     // prompts per gesture
    std::uint32_t promptMs = 3000;       // how long a prompt asks for its gesture
    std::uint32_t restMinMs = 2000;      // rests before a prompt: from this ...
    std::uint32_t restMaxMs = 4000;      // ... to this
    std::uint32_t restStepMs = 500;      // ... in steps of this
    std::uint32_t finalRestMs = 2000;    // after the last prompt
};

// A gesture to ask for: a row of the matrix and the eyes its prompt shows
// (the calibration prompt's codes: 1 open, 2 left closed, 3 right closed,
// 4 both closed).
struct CheckGesture {
    int row = 0;
    int eyes = 4;
    bool operator==(const CheckGesture&) const = default;
};

struct CheckPrompt {
    CheckGesture gesture;
    std::uint32_t startMs = 0; // from the start of the check
    std::uint32_t endMs = 0;   // the first millisecond after it
    bool operator==(const CheckPrompt&) const = default;
};

struct CheckPlan {
    std::vector<CheckPrompt> prompts;
    std::uint32_t lengthMs = 0;
};

// The prompts: each gesture timing.repeats times, in an order mixed by seed,
// each after a rest of its own length. The same seed gives the same plan on
// every machine.
CheckPlan PlanRecognitionCheck(const std::vector<CheckGesture>& gestures, std::uint32_t seed,
                               const CheckTiming& timing = {});

// The gestures of a matrix: every row but the rest row (0) that holds a sample
// and has a key (rowHasSample and rowHasKey say so per row); the eyes come from
// the calibration script's steps for that row (the last one that names it),
// else both closed.
std::vector<CheckGesture> CheckGestures(const std::vector<bool>& rowHasSample, const std::vector<bool>& rowHasKey,
                                        const CalibrationStepTable* script, int scriptSteps);

// A decision recognised during the check.
struct CheckMark {
    std::uint32_t atMs = 0;
    int row = -1;     // -1: no sample matched
    int prompt = -1;  // the prompt it fell in; -1: a rest
    enum class Kind { Neutral, Hit, False, Again } kind = Kind::Neutral;
    bool operator==(const CheckMark&) const = default;
};

struct CheckRowResult {
    CheckGesture gesture;
    int asked = 0;
    int recognised = 0;
    int missed = 0;
    int falseDecisions = 0; // recognised while not asked for
    std::optional<std::uint32_t> medianMs; // prompt to decision
    std::optional<std::uint32_t> worstMs;
    bool operator==(const CheckRowResult&) const = default;
};

struct CheckResult {
    bool partial = false;
    int promptsRun = 0;    // prompts that ended, or were recognised before the check ended
    int promptsPlanned = 0;
    std::uint32_t lengthMs = 0; // how long the check ran
    std::vector<CheckRowResult> rows;
    std::vector<CheckPrompt> prompts; // those that began
    std::vector<CheckMark> marks;
};

// The middle value; for an even count the mean of the two middle ones,
// rounded half to even. None for no values.
std::optional<std::uint32_t> MedianMs(std::vector<std::uint32_t> values);

class RecognitionCheck {
public:
    void Begin(CheckPlan plan, std::uint32_t startTick);
    bool Running() const { return running_; }

    // A recognition frame that started at tick; firedRow is the row whose
    // decision the time-frame rule counted in it (-1: no sample), if any.
    // Returns false once the plan has run out (the check is then over).
    bool Frame(std::uint32_t tick, std::optional<int> firedRow);

    // Ends the check; partial when the plan had not run out.
    CheckResult End();

    // What the prompt shows now.
    struct Now {
        bool prompting = false;
        int prompt = -1;         // the prompt running or coming next; -1: none left
        CheckGesture gesture;    // the prompt's gesture
        int secondsLeft = 0;     // of the prompt or the rest
    };
    Now Current() const { return now_; }
    int PromptCount() const { return static_cast<int>(plan_.prompts.size()); }
    const CheckPlan& Plan() const { return plan_; }

private:
    CheckResult Tally(bool partial) const;

    CheckPlan plan_;
    bool running_ = false;
    std::uint32_t startTick_ = 0;
    std::uint32_t lastMs_ = 0;
    Now now_;
    std::vector<CheckMark> marks_;
    std::vector<std::optional<std::uint32_t>> hitMs_; // per prompt: when it was recognised
};

// The words for a gesture's eyes: "Close both eyes".
std::string GestureText(int eyes);

} // namespace okulon
