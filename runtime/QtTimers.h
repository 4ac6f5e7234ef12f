// The frame scheduler's timers on the Qt event loop: precise single-shot
// QTimers, so that a frame is not put off by the coarse timers' slack.
#pragma once

#include "Ports.h"

namespace okulon {

class QtTimers : public ITimers {
public:
    std::unique_ptr<ITimer> MakeTimer(std::function<void()> onTimeout) override;
};

} // namespace okulon
