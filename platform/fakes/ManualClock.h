// A clock that moves only when told to: time for tests and for replays. Its
// timers fire only when told to as well, at the tick they are due.
#pragma once

#include "Ports.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace okulon {

class ManualClock : public IClock, public ITimers {
public:
    explicit ManualClock(std::uint32_t start = 0)
        : now_(start)
    {
    }
    ~ManualClock() override
    {
        for (Timer* t : timers_)
            t->clock_ = nullptr;
    }
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    std::uint32_t TickCount() override { return now_; }
    // Advances the clock by ms: waiting takes no real time.
    void Sleep(std::uint32_t ms) override { Advance(ms); }

    // Moves the clock forward; the tick count wraps around like a real one.
    // No timer fires: RunDueTimers does that.
    void Advance(std::uint32_t ms) { now_ += ms; }
    void Set(std::uint32_t tick) { now_ = tick; }
    std::uint32_t Now() const { return now_; }

    std::unique_ptr<ITimer> MakeTimer(std::function<void()> onTimeout) override
    {
        return std::make_unique<Timer>(*this, std::move(onTimeout));
    }

    // Fires the timers due by now, the earliest first (in the order they
    // were started when due at the same tick). A timer started by one of them
    // waits for the next call, even when it is due at once, as it would wait
    // for the next turn of an event loop. Returns how many fired.
    int RunDueTimers()
    {
        std::vector<Timer*> due;
        for (Timer* t : timers_)
            if (t->active_ && Remaining(*t) == 0)
                due.push_back(t);
        std::stable_sort(due.begin(), due.end(), [this](const Timer* a, const Timer* b) {
            const std::uint32_t lateA = Late(*a), lateB = Late(*b);
            return lateA != lateB ? lateA > lateB : a->order_ < b->order_;
        });
        const std::uint64_t startedBefore = nextOrder_;
        int fired = 0;
        for (Timer* t : due) {
            // An earlier handler may have stopped, restarted or destroyed it.
            if (std::find(timers_.begin(), timers_.end(), t) == timers_.end() || !t->active_ ||
                t->order_ >= startedBefore || Remaining(*t) != 0)
                continue;
            t->active_ = false;
            ++fired;
            t->onTimeout_();
        }
        return fired;
    }

    // Moves the clock to the earliest active timer (when it is not due yet)
    // and fires the timers due then. False when no timer is active.
    bool RunNextTimer()
    {
        std::uint32_t wait = UINT32_MAX;
        bool any = false;
        for (Timer* t : timers_)
            if (t->active_) {
                wait = std::min(wait, Remaining(*t));
                any = true;
            }
        if (!any)
            return false;
        now_ += wait;
        RunDueTimers();
        return true;
    }

private:
    class Timer : public ITimer {
    public:
        Timer(ManualClock& clock, std::function<void()> onTimeout)
            : clock_(&clock)
            , onTimeout_(std::move(onTimeout))
        {
            clock.timers_.push_back(this);
        }
        ~Timer() override
        {
            if (clock_)
                std::erase(clock_->timers_, this);
        }
        void Start(std::uint32_t ms) override
        {
            if (!clock_)
                return;
            active_ = true;
            startTick_ = clock_->now_;
            ms_ = ms;
            order_ = clock_->nextOrder_++;
        }
        void Stop() override { active_ = false; }
        bool Active() const override { return active_; }

        ManualClock* clock_;
        std::function<void()> onTimeout_;
        bool active_ = false;
        std::uint32_t startTick_ = 0;
        std::uint32_t ms_ = 0;
        std::uint64_t order_ = 0;
    };

    // Milliseconds until t is due; 0 once it is (wrap-safe).
    std::uint32_t Remaining(const Timer& t) const
    {
        const std::uint32_t passed = now_ - t.startTick_;
        return passed >= t.ms_ ? 0 : t.ms_ - passed;
    }

    // Milliseconds since a due timer fell due.
    std::uint32_t Late(const Timer& t) const { return now_ - t.startTick_ - t.ms_; }

    std::uint32_t now_;
    std::vector<Timer*> timers_;
    std::uint64_t nextOrder_ = 0;
};

} // namespace okulon
