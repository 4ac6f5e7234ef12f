/*
 * Passes recognised keys on to a place where they are typed, through sinks that share one
 * interface. KeySpacing queues keys and hands them to its inner sink when due, KeyDelivery chooses
 * one of two sinks at each lookup, and GlobalKeys injects into the system's input. A lookup
 * decides the way of the key-downs after it, while a key-up relies on what was recorded at its
 * key-down.
 */
#include "KeyDelivery.h"

#include "RecognitionLoop.h"

namespace okulon {

namespace {

void Log(IEventLog* log, const std::string& text)
{
    if (log)
        log->WriteLog(text, LogCode::Event);
}

} // namespace

bool GlobalKeys::FindReceiver(const std::string& /*caption*/)
{
    // A new lookup arms the message again, so the first key dropped after it is logged.
    dropTold_ = false;
    return injector_ != nullptr;
}

void GlobalKeys::SendKey(int message, std::int32_t keyCode, bool /*synchronous*/)
{
    if (!injector_ || (message != WmKeyDown && message != WmKeyUp))
        return;
    const bool down = message == WmKeyDown;
    // Only key-downs are tested for the focus; a key-up skips this and always reaches the
    // injector.
    if (down && ownFocused_ && ownFocused_()) {
        if (!dropTold_)
            Log(log_, "A key-down of key " + std::to_string(keyCode) +
                          " was not typed: a window of this program has the keyboard focus, and the keys would "
                          "work its commands. Key-downs are dropped while one has it (Delivery=global)");
        dropTold_ = true;
        return;
    }
    injector_->InjectKey(keyCode, down);
}

bool KeyDelivery::FindReceiver(const std::string& caption)
{
    const bool global = wantGlobal_ && wantGlobal_();
    // The choice stands even when the lookup below fails, so later key-downs still go to this
    // sink.
    active_ = global ? &global_ : &window_;
    const bool found = active_->FindReceiver(caption);
    if (global) {
        Log(log_, found ? "Keys are typed into the system's input, to the window that has the keyboard focus "
                          "(Delivery=global); no window is looked for by its title"
                        : "Keys cannot be typed into the system's input on this desktop (Delivery=global): no "
                          "keys are delivered until the next Start");
    }
    if (onChosen_)
        onChosen_(global);
    return found;
}

void KeyDelivery::SendKey(int message, std::int32_t keyCode, bool synchronous)
{
    IKeySink* way = active_;
    if (message == WmKeyUp) {
        // The entry is used once: a second key-up without a key-down in between goes the way now
        // in force.
        if (const auto held = downBy_.find(keyCode); held != downBy_.end()) {
            way = held->second;
            downBy_.erase(held);
        }
    } else if (message == WmKeyDown) {
        downBy_[keyCode] = active_;
    }
    way->SendKey(message, keyCode, synchronous);
}

KeySpacing::KeySpacing(IKeySink& inner, IClock& clock, ITimers& timers, std::function<std::int32_t()> minDownMs)
    : inner_(inner)
    , clock_(clock)
    , minDownMs_(std::move(minDownMs))
    , timer_(timers.MakeTimer([this] { SendDue(); }))
{
}

KeySpacing::~KeySpacing() = default;

bool KeySpacing::FindReceiver(const std::string& caption)
{
    // Must come before the inner lookup, which may change where the inner sink sends its keys.
    Flush();
    return inner_.FindReceiver(caption);
}

void KeySpacing::SendKey(int message, std::int32_t keyCode, bool synchronous)
{
    queue_.push_back({message, keyCode, synchronous});
    // With more than one key queued, an earlier one is still waiting and this one has to stay
    // behind it.
    if (queue_.size() == 1)
        SendDue();
}

void KeySpacing::Flush()
{
    timer_->Stop();
    while (!queue_.empty()) {
        const Key key = queue_.front();
        // Taken off before it is sent, so that a call coming back in from the inner sink does not
        // find it again.
        queue_.pop_front();
        Pass(key);
    }
}

void KeySpacing::Pass(const Key& key)
{
    inner_.SendKey(key.message, key.code, key.synchronous);
    // Timed from when the key-down has gone: a backend that waits until the
    // window system has it makes that the moment the receiver sees.
    if (key.message == WmKeyDown)
        downAt_[key.code] = clock_.TickCount();
    else if (key.message == WmKeyUp)
        downAt_.erase(key.code);
}

void KeySpacing::SendDue()
{
    while (!queue_.empty()) {
        const Key key = queue_.front();
        if (key.message == WmKeyUp) {
            // Asked anew at each try, so a changed setting also counts for a key already waiting.
            // A key-up without a recorded key-down goes at once.
            const std::int32_t least = minDownMs_ ? minDownMs_() : 0;
            if (const auto down = downAt_.find(key.code); least > 0 && down != downAt_.end()) {
                // Whole milliseconds on both sides: one more than the least,
                // so that the real time between the two is never short of it.
                const std::uint32_t held = clock_.TickCount() - down->second;
                const std::uint32_t wanted = static_cast<std::uint32_t>(least) + 1;
                // With a least time of 50, wanted is 51: a key down at 1000 and released at 1020
                // has held 20, so the timer is set to 31 and the key-up goes at 1051. The unsigned
                // difference stays right when the tick count wraps round. If the timer fires
                // early, the rest is waited for again.
                if (held < wanted) {
                    timer_->Start(wanted - held);
                    return;
                }
            }
        }
        queue_.pop_front();
        Pass(key);
    }
}

} // namespace okulon
