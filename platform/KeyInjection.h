// The system's keyboard input of the desktop the program runs on, whichever
// window system that is; the build picks the backend.
#pragma once

#include "Ports.h"

#include <memory>

namespace okulon {

// Null where the build's window system has no way to type keys. The backend
// reaches the window system only when the first key is typed; what goes
// wrong then is logged (log may be null) once, and the keys are dropped.
std::unique_ptr<IKeyInjector> OpenKeyInjector(IEventLog* log);

} // namespace okulon
