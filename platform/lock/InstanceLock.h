// Lets only one copy of the program run at a time.
#pragma once

#include <memory>
#include <string>

namespace okulon {

class IInstanceLock {
public:
    virtual ~IInstanceLock() = default;
    // True when this process holds the lock now (it keeps it until it ends
    // or the lock object goes); false when another copy holds it.
    virtual bool Acquire() = 0;
};

// The name every copy of the program locks.
inline constexpr const char* ProgramLockName = "Okulon";

// The lock of this system named name (not yet acquired).
std::unique_ptr<IInstanceLock> OpenInstanceLock(const std::string& name);

} // namespace okulon
