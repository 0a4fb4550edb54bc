#pragma once
// Where the files of a file set live on disk. A file set `name` (a path without extension) is
// the database "<name>.isd" and its lock companion "<name>.ism"; SQLite adds "-wal", "-shm" or
// "-journal" beside the database while it is open. Names are looked up without regard to letter
// case; new files are created in lower case.

#include <QString>
#include <QStringList>

namespace oravel::isam {

struct FileSetPaths {
    QString directory;    // without trailing "/"
    QString database;     // existing "<name>.isd" (any case), or the lower-case name to create
    QString lock;         // existing "<name>.ism" (any case), or the lower-case name to create
    bool exists = false;  // the database file exists
};

FileSetPaths LocateFileSet(const QString& name);

// The database's side files SQLite may leave beside it.
QStringList SideFiles(const QString& database);

// True when `directory` is on a network file system (NFS, SMB/CIFS, FUSE, 9P, AFS, Ceph…),
// where SQLite's shared-memory write-ahead log must not be used.
bool IsNetworkDirectory(const QString& directory);

}  // namespace oravel::isam
