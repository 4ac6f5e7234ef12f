// Placing the tracked point: by a press on the video picture or by a step of
// the calibration. A placement while recognising runs one matching pass, so
// this sits above both the screen capture and the matching.
#pragma once

#include "EngineContext.h"

namespace okulon {

// Moves the tracked point to (x, y) (kept inside the target area), samples the
// structure in sampling mode, refreshes the video and sample pictures and runs
// one matching pass when recognising.
void PlaceSample(EngineContext& ctx, int x, int y);

// Keeps (TrackX, TrackY) so that the tracked rectangle lies inside the target area.
void LimitTrackedPoint(TrackerState& s);

enum class MouseButton { Left, Right, Middle };

// A press on the video picture: moves the tracked point; the right button takes
// a sample there, the left button runs a matching pass.
void PlaceTargetByMouse(EngineContext& ctx, MouseButton button, int x, int y);

} // namespace okulon
