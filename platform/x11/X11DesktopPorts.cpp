#include "DesktopPorts.h"

#include "X11KeySink.h"
#include "X11ScreenSource.h"
#include "XConnection.h"

#include <optional>

namespace okulon {

namespace {

// One connection of our own for both: the toolkit's connection is busy with
// its own events, and our requests must not wait behind them.
class X11DesktopPorts : public DesktopPorts {
public:
    explicit X11DesktopPorts(IEventLog* log)
    {
        if (!m_connection) {
            if (log)
                log->WriteLog("No X server could be reached: the screen reads black and no keys are sent.",
                              LogCode::Event);
            return;
        }
        m_screen.emplace(m_connection.Get(), log);
        m_keys.emplace(m_connection.Get(), log);
    }
    // The keys go first: their connection flushes what they still queue.
    ~X11DesktopPorts() override
    {
        m_keys.reset();
        m_screen.reset();
    }

    IScreenSource* Screen() override { return m_screen ? &*m_screen : nullptr; }
    IKeySink* Keys() override { return m_keys ? &*m_keys : nullptr; }

private:
    XConnection m_connection;
    std::optional<X11ScreenSource> m_screen;
    std::optional<X11KeySink> m_keys;
};

} // namespace

std::unique_ptr<DesktopPorts> OpenDesktopPorts(IEventLog* log)
{
    return std::make_unique<X11DesktopPorts>(log);
}

} // namespace okulon
