// Lets only one copy of the program run at a time.
#pragma once

#include <QString>

#include <memory>

class QLockFile;

namespace okulon {

class IInstanceLock {
public:
    virtual ~IInstanceLock() = default;
    // True when this process holds the lock now (it keeps it until it ends);
    // false when another copy holds it.
    virtual bool Acquire() = 0;
};

// A lock file in the user's runtime folder. A copy that crashed leaves the
// file behind, but its process is gone, so the next copy takes the lock over.
class LockFileInstanceLock : public IInstanceLock {
public:
    // name: the same for every copy; folder: empty = the user's runtime folder.
    explicit LockFileInstanceLock(const QString& name, const QString& folder = QString());
    ~LockFileInstanceLock() override;
    bool Acquire() override;
    QString fileName() const { return m_fileName; }

private:
    QString m_fileName;
    std::unique_ptr<QLockFile> m_lock;
};

// The name every copy of the program locks.
inline constexpr const char* ProgramLockName = "Okulon";

} // namespace okulon
