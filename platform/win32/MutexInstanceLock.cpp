#include "MutexInstanceLock.h"

#include <windows.h>

namespace okulon {

MutexInstanceLock::MutexInstanceLock(std::string name) : m_name(std::move(name)) { }

MutexInstanceLock::~MutexInstanceLock()
{
    if (m_mutex)
        CloseHandle(m_mutex);
}

bool MutexInstanceLock::Acquire()
{
    if (m_mutex)
        return true;
    // Not owned: only its existence counts. Access denied means a copy of
    // another user or of higher rights made it.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, m_name.c_str());
    if (!mutex)
        return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    m_mutex = mutex;
    return true;
}

std::unique_ptr<IInstanceLock> OpenInstanceLock(const std::string& name)
{
    return std::make_unique<MutexInstanceLock>(name);
}

} // namespace okulon
