#include "DesktopPorts.h"

#include "Win32KeySink.h"
#include "Win32ScreenSource.h"

namespace okulon {

namespace {

// Every Windows session has a desktop to copy and windows to send keys to.
class Win32DesktopPorts : public DesktopPorts {
public:
    explicit Win32DesktopPorts(IEventLog* log) : m_keys(log) { }

    IScreenSource* Screen() override { return &m_screen; }
    IKeySink* Keys() override { return &m_keys; }

private:
    Win32ScreenSource m_screen;
    Win32KeySink m_keys;
};

} // namespace

std::unique_ptr<DesktopPorts> OpenDesktopPorts(IEventLog* log)
{
    return std::make_unique<Win32DesktopPorts>(log);
}

} // namespace okulon
