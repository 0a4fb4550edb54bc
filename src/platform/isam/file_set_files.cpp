#include "platform/isam/file_set_files.h"

#include <sys/vfs.h>

#include <QDir>
#include <QFileInfo>

namespace oravel::isam {

namespace {

// The entry of `dir` named `fileName` without regard to case; the exact name wins when
// several differ only in case.
QString FindNoCase(const QDir& dir, const QString& fileName) {
    if (dir.exists(fileName)) return fileName;
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0) return entry;
    }
    return QString();
}

}  // namespace

FileSetPaths LocateFileSet(const QString& name) {
    const QFileInfo info(name);
    FileSetPaths paths;
    QString dirPath = info.path();
    paths.directory = dirPath;
    const QDir dir(dirPath);
    const QString base = info.fileName();
    const QString isd = FindNoCase(dir, base + ".isd");
    const QString ism = FindNoCase(dir, base + ".ism");
    paths.exists = !isd.isEmpty();
    paths.database = dir.filePath(isd.isEmpty() ? base.toLower() + ".isd" : isd);
    if (!ism.isEmpty()) {
        paths.lock = dir.filePath(ism);
    } else {
        // The companion follows the database's spelling so the pair stays recognisable.
        const QString db = QFileInfo(paths.database).fileName();
        paths.lock = dir.filePath(db.left(db.size() - 4) + (db.endsWith(".ISD") ? ".ISM" : ".ism"));
    }
    return paths;
}

QStringList SideFiles(const QString& database) {
    return {database + "-wal", database + "-shm", database + "-journal"};
}

bool IsNetworkDirectory(const QString& directory) {
    struct statfs fs {};
    if (statfs(QFile::encodeName(directory).constData(), &fs) != 0) return false;
    switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL:      // NFS
        case 0x517BUL:      // SMB
        case 0xFF534D42UL:  // CIFS
        case 0xFE534D42UL:  // SMB2
        case 0x65735546UL:  // FUSE (sshfs, gvfs and friends)
        case 0x01021997UL:  // 9P
        case 0x5346414FUL:  // AFS
        case 0x00C36400UL:  // Ceph
        case 0x0BD00BD0UL:  // Lustre
        case 0x47504653UL:  // GPFS
        case 0x564C0000UL:  // NCP
        case 0x73757245UL:  // Coda
            return true;
        default:
            return false;
    }
}

}  // namespace oravel::isam
