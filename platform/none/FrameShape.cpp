/*
 * Reports translucent windows as available; a request for an outline does nothing.
 */
#include "FrameShape.h"

namespace okulon {

bool TranslucentWindowsAvailable()
{
    return true;
}

void ShowOutlineOnly(QWidget*, QWidget*, int) { }

} // namespace okulon
