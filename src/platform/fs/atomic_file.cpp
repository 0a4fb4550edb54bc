#include "platform/fs/atomic_file.h"

#include <QSaveFile>

namespace oravel {

bool WriteFileAtomically(const QString& path, const QByteArray& content) {
    QSaveFile file(path);
    // Unbuffered, so a short write (disk full) shows in write(): through the buffer, Qt 6.4
    // lets commit() rename a torn temporary file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace oravel
