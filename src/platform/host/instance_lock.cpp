#include "platform/host/instance_lock.h"

#include <QDir>
#include <QStandardPaths>

namespace oravel {

InstanceLock::InstanceLock(const QString& path) {
    QString file = path;
    if (file.isEmpty()) {
        QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (dir.isEmpty()) dir = QDir::tempPath();
        file = dir + "/oravel.lock";
    }
    lock_ = std::make_unique<QLockFile>(file);
    lock_->setStaleLockTime(0);  // only a dead holder's lock is stale, never an old one
    held_ = lock_->tryLock(0);
}

}  // namespace oravel
