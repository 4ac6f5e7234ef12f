// The visible shape of the capture frame window. Where window opacity works
// (a compositor runs) the frame is a translucent white box; where it does not,
// a white box would hide the eye, so only the outline is drawn while the whole
// rectangle still takes the mouse.
#pragma once

class QWidget;

namespace okulon {

// True when the window system can show translucent windows.
bool TranslucentWindowsAvailable();

// Makes only a border of borderPx around the window visible, while the whole
// window keeps taking the mouse. Does nothing where the window system has no
// such shapes; call again after every resize.
void ShowOutlineOnly(QWidget* window, int borderPx);

} // namespace okulon
