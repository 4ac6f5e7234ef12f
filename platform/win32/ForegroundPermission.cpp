#include "ForegroundPermission.h"

#include <windows.h>

namespace okulon {

// Without it the running copy's window could only flash in the taskbar.
void LetAnotherProcessComeForward()
{
    AllowSetForegroundWindow(ASFW_ANY);
}

} // namespace okulon
