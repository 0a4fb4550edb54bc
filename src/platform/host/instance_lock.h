#pragma once
// Tells whether another copy of the program is running for this user: the first copy holds a
// lock file in the user's runtime directory for as long as it runs. A copy that crashed leaves
// a stale lock, which the next start recognises and takes over.

#include <QLockFile>
#include <QString>
#include <memory>

namespace oravel {

class InstanceLock {
  public:
    // `path` is the lock file; empty: "oravel.lock" in the runtime (or temporary) directory.
    explicit InstanceLock(const QString& path = QString());
    // True when another running copy holds the lock; this copy then does not hold it.
    bool OtherInstanceRunning() const { return !held_; }

  private:
    std::unique_ptr<QLockFile> lock_;
    bool held_ = false;
};

}  // namespace oravel
