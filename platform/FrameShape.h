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
// given to mouseTarget as if they had landed on it. Follows the window as it
// moves, resizes, shows and hides. Does nothing where the window system has
// no such shapes.
void ShowOutlineOnly(QWidget* window, QWidget* mouseTarget, int borderPx);

} // namespace okulon
