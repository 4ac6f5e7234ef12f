// Keeps the keys away from the program's own windows.
//
// The receiving program is found by its window caption alone. A caption that
// names one of our own windows would make the recognition loop type into
// itself: F2 in the main window toggles Start/Stop, so one blink could stop
// the tracking or start it again. The guard sits in front of the real key
// sink and refuses such a receiver.
#pragma once

#include "Ports.h"

#include <cstdint>
#include <functional>
#include <string>

namespace okulon {

class OwnWindowGuard : public IKeySink {
public:
    using CaptionTest = std::function<bool(const std::string& caption)>;

    // inner and log may be null: keys then go nowhere, refusals are not logged.
    OwnWindowGuard(IKeySink* inner, IEventLog* log)
        : inner_(inner)
        , log_(log)
    {
    }

    // Tells which captions belong to our own windows; without a test no
    // caption is refused.
    void SetOwnWindowCaptions(CaptionTest isOwnWindowCaption) { isOwn_ = std::move(isOwnWindowCaption); }

    // A caption of one of our windows finds no receiver, and the refusal is
    // logged; the recognition loop looks the receiver up once per Start.
    bool FindReceiver(const std::string& caption) override;
    // Dropped while the receiver is refused.
    void SendKey(int message, std::int32_t keyCode, bool synchronous) override;

    bool Refused() const { return refused_; }

private:
    IKeySink* inner_;
    IEventLog* log_;
    CaptionTest isOwn_;
    bool refused_ = false;
};

} // namespace okulon
