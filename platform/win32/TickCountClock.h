// The Windows millisecond clock: GetTickCount, the milliseconds since the
// system started, which wraps after 49.7 days as the engine expects.
#pragma once

#include "Ports.h"

namespace okulon {

class TickCountClock : public IClock {
public:
    std::uint32_t TickCount() override;
    void Sleep(std::uint32_t ms) override;
};

} // namespace okulon
