// The single-instance lock where the system has flock (Linux and the BSDs).
#pragma once

#include "InstanceLock.h"

#include <QString>

namespace okulon {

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

} // namespace okulon
