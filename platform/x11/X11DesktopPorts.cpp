#include "DesktopPorts.h"

#include "X11KeySink.h"
#include "X11ScreenSource.h"
#include "XConnection.h"

#include <optional>

namespace okulon {

namespace {

// Connections of our own, apart from the toolkit's, which is busy with its
// own events: our requests must not wait behind them. The screen and the keys
// have one each, because X errors are told per connection: a late error for a
// key posted to a window that has just closed must not spoil a screen copy.
class X11DesktopPorts : public DesktopPorts {
public:
    explicit X11DesktopPorts(IEventLog* log)
    {
        if (!m_screenConnection || !m_keyConnection) {
            if (log)
                log->WriteLog("No X server could be reached: the screen reads black and no keys are sent.",
                              LogCode::Event);
            return;
        }
        m_screen.emplace(m_screenConnection.Get(), log);
        m_keys.emplace(m_keyConnection.Get(), log);
    }
    // The sinks go before their connections, which then flush what is still
    // queued (a key release must reach the receiver).
    ~X11DesktopPorts() override
    {
        m_keys.reset();
        m_screen.reset();
    }

    IScreenSource* Screen() override { return m_screen ? &*m_screen : nullptr; }
    IKeySink* Keys() override { return m_keys ? &*m_keys : nullptr; }

private:
    XConnection m_screenConnection;
    XConnection m_keyConnection;
    std::optional<X11ScreenSource> m_screen;
    std::optional<X11KeySink> m_keys;
};

} // namespace

std::unique_ptr<DesktopPorts> OpenDesktopPorts(IEventLog* log)
{
    return std::make_unique<X11DesktopPorts>(log);
}

} // namespace okulon
