#pragma once
// Where the files of a file set live on disk. A file set `name` (a path without extension) is
// the database "<name>.isd" and its lock companion "<name>.ism"; SQLite adds "-wal", "-shm" or
// "-journal" beside the database while it is open. Names are looked up without regard to letter
// case; new files are created in lower case.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace oravel::isam {

struct FileSetPaths {
    QString directory;    // without trailing "/"
    QString database;     // existing "<name>.isd" (any case), or the lower-case name to create
    QString lock;         // existing "<name>.ism" (any case), or the lower-case name to create
    bool exists = false;  // something is at the database's path, be it only a dangling link
};

FileSetPaths LocateFileSet(const QString& name);

// The database's side files SQLite may leave beside it.
QStringList SideFiles(const QString& database);

// True when `directory` is on a network file system (NFS, SMB/CIFS, FUSE, 9P, AFS, Ceph…),
// where SQLite's shared-memory write-ahead log must not be used.
bool IsNetworkDirectory(const QString& directory);

// Whether anything is at `path`, a dangling symbolic link included.
bool IsPresent(const QString& path);

// What IsRegularFile found out about a file.
struct FileFacts {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    bool link = false;  // the path is a symbolic link (to a regular file)
};

// Whether `path` is a regular file, itself or through symbolic links; otherwise `cause` says
// what it is instead (a named pipe, a device, a dangling link…). Only file metadata is read:
// opening a named pipe could wait forever.
bool IsRegularFile(const QString& path, QString& cause, FileFacts* facts = nullptr);

// Opens the lock companion `path` for reading and writing, else for reading, without waiting
// on a pipe and without following a dangling link. A missing companion is created when
// `create`, and only as a new file, never through a link. Returns the descriptor, or -1 with
// `cause` set; -1 with an empty cause when it neither exists nor can be made (read-only media).
int OpenCompanion(const QString& path, bool create, QString& cause);

// Renames `from` to `to` unless something is at `to` (a dangling link included); false with
// errno set otherwise (EEXIST when `to` is taken).
bool RenameNoReplace(const QString& from, const QString& to);

// Why a file, or the directory it is in, cannot be written: "" when it can, else the cause in
// words.
struct Writability {
    QString file;
    QString directory;
};
Writability WhyNotWritable(const QString& file);

// A short cause for a system error number ("the disk is full", "permission denied").
QString ErrnoCause(int error);

}  // namespace oravel::isam
