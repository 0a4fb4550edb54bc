#include "platform/fs/atomic_file.h"

#include <sys/stat.h>

#include <QFileInfo>
#include <QSaveFile>

#include "platform/fs/file_modes.h"

namespace oravel {

bool WriteFileAtomically(const QString& path, const QByteArray& content) {
    // QSaveFile carries an existing file's permissions over to its replacement; a new file
    // would get 0666 less the umask, so it gets the mode of a new file of its directory.
    const bool isNew = !QFileInfo::exists(path);
    QSaveFile file(path);
    // Unbuffered, so a short write (disk full) shows in write(): through the buffer, Qt 6.4
    // lets commit() rename a torn temporary file over the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return false;
    if (isNew &&
        ::fchmod(file.handle(), static_cast<mode_t>(NewFileMode(QFileInfo(path).path()))) != 0) {
        file.cancelWriting();
        return false;
    }
    if (file.write(content) != content.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

}  // namespace oravel
