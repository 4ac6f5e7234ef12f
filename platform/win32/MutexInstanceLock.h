// The single-instance lock on Windows: a named mutex. The system closes it
// with the process, however the process ends.
#pragma once

#include "InstanceLock.h"

#include <string>

namespace okulon {

class MutexInstanceLock : public IInstanceLock {
public:
    explicit MutexInstanceLock(std::string name);
    ~MutexInstanceLock() override;
    MutexInstanceLock(const MutexInstanceLock&) = delete;
    MutexInstanceLock& operator=(const MutexInstanceLock&) = delete;

    // Creates the mutex; false when it existed already (another copy made
    // it) or the system refuses it.
    bool Acquire() override;

private:
    std::string m_name;
    void* m_mutex = nullptr; // held while not null
};

} // namespace okulon
