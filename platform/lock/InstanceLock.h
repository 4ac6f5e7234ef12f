// Lets only one copy of the program run at a time.
#pragma once

#include <QString>

namespace okulon {

class IInstanceLock {
public:
    virtual ~IInstanceLock() = default;
    // True when this process holds the lock now (it keeps it until it ends);
    // false when another copy holds it.
    virtual bool Acquire() = 0;
};

// An advisory lock (flock) on a file in the user's runtime folder. The system
// drops it with the process, however the process ends, so a copy that crashed
// never leaves it stuck; the file itself stays and means nothing by itself.
class FlockInstanceLock : public IInstanceLock {
public:
    // name: the same for every copy; folder: empty = the user's runtime folder.
    explicit FlockInstanceLock(const QString& name, const QString& folder = QString());
    ~FlockInstanceLock() override;
    FlockInstanceLock(const FlockInstanceLock&) = delete;
    FlockInstanceLock& operator=(const FlockInstanceLock&) = delete;

    bool Acquire() override;
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    int m_fd = -1; // open and locked while held
};

// The name every copy of the program locks.
inline constexpr const char* ProgramLockName = "Okulon";

} // namespace okulon
