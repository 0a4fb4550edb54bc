#include "platform/isam/file_set_files.h"

#include <sys/vfs.h>

#include <QFileInfo>

#include "platform/fs/text_files.h"

namespace oravel::isam {

FileSetPaths LocateFileSet(const QString& name) {
    const QFileInfo info(name);
    FileSetPaths paths;
    paths.directory = info.path();
    const QString dir = paths.directory + u'/';
    const QString base = info.fileName();
    const QString isd = FindFileNoCase(dir, base + ".isd");
    const QString ism = FindFileNoCase(dir, base + ".ism");
    paths.exists = QFileInfo::exists(isd);
    paths.database = paths.exists ? isd : dir + base.toLower() + ".isd";
    if (QFileInfo::exists(ism)) {
        paths.lock = ism;
    } else {
        // The companion follows the database's spelling so the pair stays recognisable.
        const QString db = QFileInfo(paths.database).fileName();
        paths.lock = dir + db.left(db.size() - 4) + (db.endsWith(".ISD") ? ".ISM" : ".ism");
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
