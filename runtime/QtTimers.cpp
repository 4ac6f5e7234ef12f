/*
 * Adapts QTimer to the ITimer port: each timer made here owns one QTimer and runs its callback
 * from the event loop.
 */
#include "QtTimers.h"

#include <QTimer>

#include <algorithm>
#include <climits>

namespace okulon {

namespace {

class QtTimer : public ITimer {
public:
    explicit QtTimer(std::function<void()> onTimeout)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, std::move(onTimeout));
    }
    // QTimer takes an int, so a longer wait is cut to INT_MAX ms, about 24.8 days, instead of
    // turning negative.
    void Start(std::uint32_t ms) override { timer_.start(static_cast<int>(std::min<std::uint32_t>(ms, INT_MAX))); }
    void Stop() override { timer_.stop(); }
    bool Active() const override { return timer_.isActive(); }

private:
    QTimer timer_;
};

} // namespace

std::unique_ptr<ITimer> QtTimers::MakeTimer(std::function<void()> onTimeout)
{
    return std::make_unique<QtTimer>(std::move(onTimeout));
}

} // namespace okulon
