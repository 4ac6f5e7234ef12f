// The calibration sound of this system, whichever the build's system is.
#pragma once

#include "Ports.h"

#include <memory>

namespace okulon {

// log (may be null) takes one line per problem with a sound file or the output.
std::unique_ptr<ISound> OpenSoundOutput(IEventLog* log);

} // namespace okulon
