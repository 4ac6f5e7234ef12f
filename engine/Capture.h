// Screen capture into the video picture, the capture bitmap and the channel
// planes, and the structure drawn on the video picture.
#pragma once

#include "EngineContext.h"

namespace okulon {

// Copies the target area from the screen source into the video picture and
// CaptureBitmap, reads the bitmap into CaptureBuffer and spreads it into the planes.
// False when the screen gave no picture (the copy failed, the area lies off
// every screen, or there is no screen): nothing is changed then, and the first
// failure after a success is written to the event log.
bool CaptureFrame(EngineContext& ctx);
// One copy of the target area from the screen into dst, mirrored when asked;
// a failed copy leaves dst as it was.
void CopyTargetArea(EngineContext& ctx, Bitmap& dst, bool mirror);

// Puts the last captured target area (CaptureBitmap) into the video
// picture's top-left corner as it is on the screen, whatever the mirroring.
void ShowCaptureUnmirrored(TrackerState& s);

// Spreads CaptureBuffer into the planes' red, green and blue for x = 1..W-1, y = 1..H-1.
void SpreadCaptureBuffer(TrackerState& s);

// Sets the pixels of the structure's points (all but the excluded ones) around
// (cx, cy) of the video picture in the structure colour.
void DrawStructurePoints(TrackerState& s, long long cx, long long cy);

// The structure around the centre of the target area.
void DrawStructureOverlay(EngineContext& ctx);

} // namespace okulon
