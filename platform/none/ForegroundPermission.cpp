#include "ForegroundPermission.h"

namespace okulon {

// The window manager alone decides which window comes forward.
void LetAnotherProcessComeForward() { }

} // namespace okulon
