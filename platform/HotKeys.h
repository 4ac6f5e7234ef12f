// The global hot key of the desktop the program runs on, whichever window
// system that is; the build picks the backend.
#pragma once

#include "Ports.h"

#include <memory>

namespace okulon {

// Never null. Where the desktop has no global hot keys (no X server reached,
// a build for another window system) every Claim says so and nothing else
// happens. Lives on the thread of the Qt event loop, which must exist before
// the first Claim; the presses arrive through it. log (may be null) takes one
// line per problem met after a claim succeeded (a key lost when the keyboard
// changes).
std::unique_ptr<IHotKeys> OpenHotKeys(IEventLog* log);

} // namespace okulon
