// Guards on the keys the recognition sends: a decision must last a while
// before its key goes, key-downs keep a distance, a key is not held for ever,
// a picture that stopped moving sends nothing, and the user can pause the
// output. Every guard is off by default; with all of them off the keys go
// exactly as the time-frame rule says.
#pragma once

#include "KeyAction.h"
#include "Ports.h"

#include <cstdint>
#include <string>
#include <vector>

namespace okulon {

struct EngineContext;
struct TrackerState;

struct OutputGuardSettings {
    // A decision's key goes only once the decision has also lasted this long.
    std::int32_t HoldMs = 0;
    // After a key-down, no further key-down for this long (key-ups still go).
    std::int32_t CooldownMs = 0;
    // A key held down this long is released; 0 = never.
    std::int32_t MaxHoldS = 0;
    // This many captured pictures in a row alike (or all of one colour) stop
    // the output until the picture changes; 0 = never.
    std::int32_t FrozenFrames = 0;
    // The name of the key that pauses and resumes the output from anywhere
    // ("VK_F12"); empty = none.
    std::string PauseKey;
    // A closed-eye decision held this long pauses or resumes the output; 0 = never.
    std::int32_t PauseCloseS = 0;
    // Where the keys go: false, to the receiving program's window found by its
    // title; true, into the system's input, to whatever has the keyboard focus.
    bool GlobalDelivery = false;
    // A key-down and its key-up go at least this far apart; 0 = as they come.
    std::int32_t MinKeyDownMs = 0;

    bool operator==(const OutputGuardSettings&) const = default;
};

// What the guards remember between frames.
struct OutputGuardState {
    // When the decision being counted became it (a frame's start tick).
    std::uint32_t DecisionSinceTick = 0;
    // The decision whose action was delivered last; -1 before any.
    std::int16_t DeliveredDecision = -1;
    // When the last key-down went, if one has.
    bool KeyDownSent = false;
    std::uint32_t LastKeyDownTick = 0;
    // Per key of TrackerState::HeldKeys, when it went down.
    std::vector<std::uint32_t> HeldSince;
    // The last captured picture and how many pictures in a row were alike,
    // and how many in a row were all of one colour.
    std::vector<Color> LastPicture;
    std::int32_t AlikeRun = 0;
    std::int32_t OneColourRun = 0;
    bool Frozen = false;
    // The output is paused: recognition goes on, no key is sent.
    bool Paused = false;
    // The recognition check runs: its decisions are counted, no key is sent.
    bool Checking = false;
    // How many decisions the time-frame rule has counted so far (whether
    // their keys went or not); the last is DeliveredDecision.
    std::uint32_t DecisionsCounted = 0;
    // The pause gesture: a closed-eye decision since this tick, and whether
    // this closure already toggled the pause.
    bool GestureRunning = false;
    std::uint32_t GestureSinceTick = 0;
    bool GestureToggled = false;
};

// Delivers key's action, unless the output is paused, the picture frozen or
// the recognition check running, or the action's key-down falls within the
// cool-down after the last one (the whole action then stays back: a press is
// not split). Keeps the held keys.
void DeliverGuardedAction(EngineContext& ctx, const KeyAction& key);

// Whether the decision being counted has lasted the hold time at the frame
// that is running.
bool HoldTimeReached(const TrackerState& s);

// The decision being counted changed to s.PrevDecision in this frame.
void NoteCountedDecision(TrackerState& s);

// Checks the frame's captured picture (EngineContext::GrabbedPixels) against
// the ones before it. Returns true while the output stands still because the
// picture does; the frame's decision then sends nothing. The start and the end
// of such a stretch are logged, and a held key is released at its start.
bool NoteCapturedPicture(EngineContext& ctx);

// The pause gesture, after the frame's decision.
void FollowPauseGesture(EngineContext& ctx);

// Releases the keys held down for MaxHoldS or longer.
void ReleaseOverlongKeys(EngineContext& ctx);

// Pauses or resumes the output (how: what did it, for the log). Pausing
// releases a held key; both play the calibration sound and are logged.
void SetOutputPaused(EngineContext& ctx, bool paused, const std::string& how);

// Sends the key-up of every key still held down; why completes each log line
// ("Key 32 was still held down: " + why). Nothing is logged when why is empty.
void ReleaseHeldKeys(EngineContext& ctx, const std::string& why);

// What the statistics line starts with while the output is paused or frozen
// (first, so that a narrow window still shows it); "" otherwise.
std::string OutputStatusPrefix(const TrackerState& s);

} // namespace okulon
