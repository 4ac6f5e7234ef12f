/*
 * Gives null for both the screen and the keys, so callers must test them before use; a log, when
 * given, is told why.
 */
#include "DesktopPorts.h"

namespace okulon {

namespace {

class NoDesktopPorts : public DesktopPorts {
public:
    IScreenSource* Screen() override { return nullptr; }
    IKeySink* Keys() override { return nullptr; }
};

} // namespace

std::unique_ptr<DesktopPorts> OpenDesktopPorts(IEventLog* log)
{
    if (log)
        log->WriteLog("This build has no screen copy and no key delivery for this desktop.", LogCode::Event);
    return std::make_unique<NoDesktopPorts>();
}

} // namespace okulon
