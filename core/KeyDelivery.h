// Where the recognition's keys go, and how fast.
//
// Two ways: to the receiving program's window, found by its title (the key
// sink of the window system, behind the guard that keeps our own windows
// out), or typed into the system's input, to whatever has the keyboard focus,
// for receivers that read the keyboard and not the messages sent to them.
// The profile chooses; the choice takes effect at Start, when the receiver is
// looked up. Either way a key-up can be held back until its key has been down
// for a least time, for receivers that miss very short presses.
#pragma once

#include "Ports.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace okulon {

// The keys typed into the system's input. A key-down that would land in one
// of our own windows (one of them has the keyboard focus) is dropped, once
// logged per Start: the keys would work the program's own commands. Key-ups
// always go, so that a key typed before the focus came to us is released.
class GlobalKeys : public IKeySink {
public:
    // injector and log may be null: without an injector no key goes.
    GlobalKeys(IKeyInjector* injector, IEventLog* log)
        : injector_(injector)
        , log_(log)
    {
    }

    // Whether one of our own windows has the keyboard focus now; without a
    // test none ever has.
    void SetOwnWindowFocused(std::function<bool()> test) { ownFocused_ = std::move(test); }

    // The caption names no window here: the keys go wherever the focus is.
    // True when keys can be typed at all.
    bool FindReceiver(const std::string& caption) override;
    void SendKey(int message, std::int32_t keyCode, bool synchronous) override;

private:
    IKeyInjector* injector_;
    IEventLog* log_;
    std::function<bool()> ownFocused_;
    bool dropTold_ = false;
};

// Sends each key to the way in force at the last FindReceiver. A key-up goes
// the way its key-down went, so that a key held across a change is released
// where it was pressed.
class KeyDelivery : public IKeySink {
public:
    // wantGlobal(): whether the profile asks for the system's input now.
    // onChosen (may be null) hears at every lookup which way is in force.
    KeyDelivery(IKeySink& window, IKeySink& global, IEventLog* log, std::function<bool()> wantGlobal)
        : window_(window)
        , global_(global)
        , log_(log)
        , wantGlobal_(std::move(wantGlobal))
    {
    }

    void SetOnChosen(std::function<void(bool global)> onChosen) { onChosen_ = std::move(onChosen); }

    bool FindReceiver(const std::string& caption) override;
    void SendKey(int message, std::int32_t keyCode, bool synchronous) override;

    bool Global() const { return active_ == &global_; }

private:
    IKeySink& window_;
    IKeySink& global_;
    IEventLog* log_;
    std::function<bool()> wantGlobal_;
    std::function<void(bool)> onChosen_;
    IKeySink* active_ = &window_;
    // The way each key held down went.
    std::map<std::int32_t, IKeySink*> downBy_;
};

// Holds a key-up back until its key has been down for minDownMs(), on a
// timer; the keys after it wait with it, so that the order stays as sent.
// The clock counts whole milliseconds, so the key-up waits until the count
// is more than minDownMs(): however the two fell within their milliseconds,
// they are never closer than that.
class KeySpacing : public IKeySink {
public:
    KeySpacing(IKeySink& inner, IClock& clock, ITimers& timers, std::function<std::int32_t()> minDownMs);
    ~KeySpacing() override;

    // Keys still waiting go first, to the receiver they were meant for.
    bool FindReceiver(const std::string& caption) override;
    void SendKey(int message, std::int32_t keyCode, bool synchronous) override;

    // Sends every key still waiting at once (the program is closing).
    void Flush();
    bool Waiting() const { return !queue_.empty(); }

private:
    struct Key {
        int message;
        std::int32_t code;
        bool synchronous;
    };
    void Pass(const Key& key);
    // Sends the keys due; the timer is set for the first one that is not.
    void SendDue();

    IKeySink& inner_;
    IClock& clock_;
    std::function<std::int32_t()> minDownMs_;
    std::unique_ptr<ITimer> timer_;
    std::deque<Key> queue_;
    // When each key held down went down.
    std::map<std::int32_t, std::uint32_t> downAt_;
};

} // namespace okulon
