// The visible shape of the capture frame window. Where window opacity works
// (a compositor runs) the frame is a translucent white box; where it does not,
// a white box would hide the eye, so only the outline is drawn while the whole
// rectangle still takes the mouse.
#pragma once

class QWidget;

namespace okulon {

// True when the window system can show translucent windows.
bool TranslucentWindowsAvailable();

// Makes only a border of borderPx around window visible. The mouse still
// reaches the whole rectangle: presses, moves and releases inside it are
// given to mouseTarget as if they had landed on it, wherever the window
// system moves, resizes, restacks, hides and shows the window. A press gives
// the window the keyboard; after a release (which hides the window and shows
// it again) the keyboard comes back to it unless the user gave it to another
// window meanwhile. Does nothing where the window system has no such shapes.
void ShowOutlineOnly(QWidget* window, QWidget* mouseTarget, int borderPx);

} // namespace okulon
