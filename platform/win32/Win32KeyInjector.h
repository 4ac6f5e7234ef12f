// Keys typed into the system's input on Windows with SendInput, as if on the
// keyboard: they reach whatever window has the focus.
#pragma once

#include "Ports.h"

#include <set>
#include <string>

namespace okulon {

class Win32KeyInjector : public IKeyInjector {
public:
    // log may be null.
    explicit Win32KeyInjector(IEventLog* log = nullptr)
        : m_log(log)
    {
    }
    // Releases a key still held down.
    ~Win32KeyInjector() override;
    Win32KeyInjector(const Win32KeyInjector&) = delete;
    Win32KeyInjector& operator=(const Win32KeyInjector&) = delete;

    void InjectKey(std::int32_t vk, bool down) override;

private:
    bool Send(std::int32_t vk, bool down);

    IEventLog* m_log;
    std::set<std::int32_t> m_held;
    bool m_blockedTold = false;
};

} // namespace okulon
