// The screen and the keys of the desktop the program runs on, whichever
// window system that is; the build picks the backend.
#pragma once

#include "Ports.h"

#include <memory>

namespace okulon {

class DesktopPorts {
public:
    virtual ~DesktopPorts() = default;
    // Null when the desktop offers none (no window system reached): the
    // screen then reads black and the keys go nowhere.
    virtual IScreenSource* Screen() = 0;
    virtual IKeySink* Keys() = 0;
};

// log (may be null) takes one line per problem the backends meet.
std::unique_ptr<DesktopPorts> OpenDesktopPorts(IEventLog* log);

} // namespace okulon
