/*
 * Stands between the recognised decision and the keys sent, holding keys back or letting them go.
 * DeliverGuardedAction sends nothing while the shared GuardState is paused, frozen or checking;
 * the picture check sets the frozen flag and the closed-eyes gesture toggles the paused one. Both
 * changes also release the keys held down. Times are measured from FrameStartTick, so that must be
 * set for the frame before these functions run. HeldKeys and HeldSince are parallel lists and have
 * to shrink together.
 */
#include "OutputGuards.h"

#include "EngineContext.h"
#include "FrameTiming.h"
#include "RecognitionLoop.h"
#include "Statistics.h"
#include "TrackerState.h"

#include <algorithm>

namespace okulon {

namespace {

bool GoesDown(const KeyAction& key)
{
    return key.Action == ActionKeyDown || key.Action == ActionPress;
}

void PlayGuardSound(EngineContext& ctx)
{
    if (ctx.Sound)
        ctx.Sound->Play(ctx.S.SoundPath);
}

// The row key of a decision (0 for none: the no-sample key is not a closure).
const KeyAction* RowKey(const TrackerState& s, int decision)
{
    // Decide stores a row as row + 10, so decision 12 gives row 2, while decision 0 gives -10 and
    // no key.
    const int row = decision - 10;
    if (row < 0 || row >= static_cast<int>(s.RowKeys.size()))
        return nullptr;
    return &s.RowKeys[static_cast<std::size_t>(row)];
}

// ", key 32 released" for the keys held down now; "" when none is.
std::string HeldKeysText(const TrackerState& s)
{
    std::string text;
    for (std::size_t i = 0; i < s.HeldKeys.size(); ++i)
        text += (i ? ", " : "; key ") + std::to_string(s.HeldKeys[i]);
    return text.empty() ? text : text + " released";
}

void RefreshStatistics(EngineContext& ctx)
{
    ctx.S.StatisticsLine = StatisticsLine(ctx.S);
    ctx.View().StatisticsChanged();
}

} // namespace

void DeliverGuardedAction(EngineContext& ctx, const KeyAction& key)
{
    TrackerState& s = ctx.S;
    OutputGuardState& g = s.GuardState;
    if (g.Paused || g.Frozen || g.Checking)
        return;
    const std::uint32_t now = s.FrameStartTick;
    // LastKeyDownTick means nothing until KeyDownSent is set, hence that test first. With a
    // cooldown of 500, a key-down 499 ms after the last is dropped, not queued, and one at 500 ms
    // goes out; other actions are not delayed.
    if (GoesDown(key) && s.Guards.CooldownMs > 0 && g.KeyDownSent
        && TicksBetween(g.LastKeyDownTick, now) < static_cast<std::uint32_t>(s.Guards.CooldownMs))
        return;
    DeliverAction(ctx, key);
    if (GoesDown(key)) {
        g.KeyDownSent = true;
        g.LastKeyDownTick = now;
    }
}

bool HoldTimeReached(const TrackerState& s)
{
    if (s.Guards.HoldMs <= 0)
        return true;
    return TicksBetween(s.GuardState.DecisionSinceTick, s.FrameStartTick)
           >= static_cast<std::uint32_t>(s.Guards.HoldMs);
}

void NoteCountedDecision(TrackerState& s)
{
    OutputGuardState& g = s.GuardState;
    // Restarts the clock that HoldTimeReached measures.
    g.DecisionSinceTick = s.FrameStartTick;
    // Back to the decision delivered last before the one in between was: the
    // one in between (a blink too short for the hold time) is forgotten, and
    // with it the rest of its count.
    if (s.Guards.HoldMs > 0 && !s.ActionFired && s.PrevDecision == g.DeliveredDecision) {
        s.TimeFrameCount = s.TimeFrame;
        s.ActionFired = true;
    }
}

bool NoteCapturedPicture(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    OutputGuardState& g = s.GuardState;
    const std::int32_t limit = s.Guards.FrozenFrames;
    bool frozen = false;
    if (limit > 0) {
        const std::vector<Color>& picture = ctx.GrabbedPixels;
        // The run counts pictures, not repeats: a new picture starts at 1, so a limit of 3 is
        // reached by the third equal one. The comparison must come before LastPicture is
        // overwritten below.
        g.AlikeRun = picture == g.LastPicture ? g.AlikeRun + 1 : 1;
        const bool oneColour = !picture.empty()
            && std::all_of(picture.begin(), picture.end(), [first = picture.front()](Color c) { return c == first; });
        // Counts single-colour pictures even when the colour differs from one to the next, which
        // AlikeRun would miss; an empty picture ends the run.
        g.OneColourRun = oneColour ? g.OneColourRun + 1 : 0;
        g.LastPicture.assign(picture.begin(), picture.end());
        frozen = g.AlikeRun >= limit || g.OneColourRun >= limit;
    } else {
        // With the guard switched off the history is dropped, and since frozen stays false, a
        // freeze still in force is lifted below.
        g.LastPicture.clear();
        g.AlikeRun = 0;
        g.OneColourRun = 0;
    }
    if (frozen && !g.Frozen) {
        g.Frozen = true;
        // Drops the closure being timed, so FollowPauseGesture starts its clock afresh at the next
        // closed frame it sees.
        g.GestureRunning = false;
        // The text has to be built before ReleaseHeldKeys empties the list it names the keys from.
        ctx.LogEvent("The picture has not changed for " + std::to_string(limit)
                     + " frames: no keys are sent until it moves again" + HeldKeysText(s));
        ReleaseHeldKeys(ctx, {});
    } else if (!frozen && g.Frozen) {
        g.Frozen = false;
        ctx.LogEvent("The picture moves again: keys are sent again");
    }
    return frozen;
}

void FollowPauseGesture(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    OutputGuardState& g = s.GuardState;
    const std::int32_t seconds = s.Guards.PauseCloseS;
    const KeyAction* key = RowKey(s, s.Decision);
    // The check asks for closed eyes itself: its prompts toggle nothing.
    const bool closed = seconds > 0 && !g.Checking && key && key->KeyCode > 0 && GoesDown(*key);
    if (!closed) {
        g.GestureRunning = false;
        g.GestureToggled = false;
        return;
    }
    if (!g.GestureRunning) {
        g.GestureRunning = true;
        g.GestureToggled = false;
        g.GestureSinceTick = s.FrameStartTick;
    }
    // GestureToggled stays set until a frame that is not closed, so one long closure toggles once.
    // With 3 seconds set, the toggle comes at the first frame 3000 ms or more after the closure
    // began.
    if (g.GestureToggled
        || TicksBetween(g.GestureSinceTick, s.FrameStartTick) < static_cast<std::uint32_t>(seconds) * 1000u)
        return;
    g.GestureToggled = true;
    SetOutputPaused(ctx, !g.Paused, "the eyes closed for " + std::to_string(seconds) + " s");
}

void ReleaseOverlongKeys(EngineContext& ctx)
{
    TrackerState& s = ctx.S;
    OutputGuardState& g = s.GuardState;
    const std::int32_t seconds = s.Guards.MaxHoldS;
    if (seconds <= 0)
        return;
    const std::uint32_t limit = static_cast<std::uint32_t>(seconds) * 1000u;
    bool released = false;
    for (std::size_t i = 0; i < s.HeldKeys.size();) {
        // A key without a recorded start counts as pressed in this frame and is kept.
        const std::uint32_t since = i < g.HeldSince.size() ? g.HeldSince[i] : s.FrameStartTick;
        if (TicksBetween(since, s.FrameStartTick) < limit) {
            ++i;
            continue;
        }
        const std::int32_t key = s.HeldKeys[i];
        SendKey(ctx, WmKeyUp, key);
        ctx.LogEvent("Key " + std::to_string(key) + " was held down for " + std::to_string(seconds)
                     + " s: it was released");
        // Erasing moves the next key to index i, so i is not advanced; HeldSince loses the same
        // index to stay aligned.
        s.HeldKeys.erase(s.HeldKeys.begin() + static_cast<std::ptrdiff_t>(i));
        if (i < g.HeldSince.size())
            g.HeldSince.erase(g.HeldSince.begin() + static_cast<std::ptrdiff_t>(i));
        released = true;
    }
    if (released)
        PlayGuardSound(ctx);
}

void SetOutputPaused(EngineContext& ctx, bool paused, const std::string& how)
{
    OutputGuardState& g = ctx.S.GuardState;
    // A request for the state already in force leaves no log line, sound or view update.
    if (g.Paused == paused)
        return;
    g.Paused = paused;
    ctx.LogEvent(paused ? "Output paused (" + how + "): recognition goes on, no key is sent" + HeldKeysText(ctx.S)
                        : "Output resumed (" + how + ")");
    if (paused)
        ReleaseHeldKeys(ctx, {});
    PlayGuardSound(ctx);
    RefreshStatistics(ctx);
    ctx.View().OutputPauseChanged(paused);
}

// Sends key-up directly rather than through DeliverGuardedAction, so it works after the paused or
// frozen flag is set. An empty reason skips the log line for callers that have already written
// their own.
void ReleaseHeldKeys(EngineContext& ctx, const std::string& why)
{
    TrackerState& s = ctx.S;
    for (const std::int32_t key : s.HeldKeys) {
        SendKey(ctx, WmKeyUp, key);
        if (!why.empty())
            ctx.LogEvent("Key " + std::to_string(key) + " was still held down: " + why);
    }
    s.HeldKeys.clear();
    s.GuardState.HeldSince.clear();
}

std::string OutputStatusPrefix(const TrackerState& s)
{
    std::string prefix;
    if (s.GuardState.Paused)
        prefix += "OUTPUT PAUSED   ";
    if (s.GuardState.Frozen)
        prefix += "PICTURE FROZEN: NO KEYS   ";
    if (s.GuardState.Checking)
        prefix += "CHECKING RECOGNITION: NO KEYS   ";
    return prefix;
}

} // namespace okulon
