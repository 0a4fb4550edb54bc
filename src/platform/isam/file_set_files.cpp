/*
 * Turns a file set's name into paths on disk and handles those paths through direct system calls,
 * with outcomes a caller can put into words. Path checks go through lstat, so a symbolic link is
 * seen as itself before it is followed, and a dangling one still counts as occupying its name.
 * Opening the companion builds on that check and then tests the descriptor itself. Causes are
 * short phrases without a full stop, because RecordFailure puts the file name before them and the
 * stop after.
 */
#include "platform/isam/file_set_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "platform/fs/text_files.h"

namespace oravel::isam {

// With "/data/Appt" and only "APPT.ISD" on disk, the database is that file and the lock becomes
// "APPT.ISM"; with neither present they are "appt.isd" and "appt.ism". A name without a directory
// gives ".".
FileSetPaths LocateFileSet(const QString& name) {
    const QFileInfo info(name);
    FileSetPaths paths;
    paths.directory = info.path();
    const QString dir = paths.directory + u'/';
    const QString base = info.fileName();
    const QString isd = FindFileNoCase(dir, base + ".isd");
    const QString ism = FindFileNoCase(dir, base + ".ism");
    paths.exists = IsPresent(isd);
    paths.database = paths.exists ? isd : dir + base.toLower() + ".isd";
    if (IsPresent(ism)) {
        paths.lock = ism;
    } else {
        // The companion follows the database's spelling so the pair stays recognisable.
        const QString db = QFileInfo(paths.database).fileName();
        // Drops the four characters of the extension; only an all-capitals ".ISD" gets ".ISM", so
        // "Appt.Isd" pairs with "Appt.ism".
        paths.lock = dir + db.left(db.size() - 4) + (db.endsWith(".ISD") ? ".ISM" : ".ism");
    }
    return paths;
}

// The suffix follows the whole file name, extension included ("appt.isd-wal"); none of the three
// need exist.
QStringList SideFiles(const QString& database) {
    return {database + "-wal", database + "-shm", database + "-journal"};
}

// A directory that statfs cannot answer for counts as local.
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

// Any lstat failure reads as absent, a directory that may not be searched included.
bool IsPresent(const QString& path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

namespace {

QString KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return QStringLiteral("it is a named pipe, not a file");
    if (S_ISDIR(mode)) return QStringLiteral("it is a directory, not a file");
    if (S_ISSOCK(mode)) return QStringLiteral("it is a socket, not a file");
    if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("it is a device, not a file");
    return QStringLiteral("it is not a regular file");
}

QString DanglingCause(const QByteArray& path) {
    char target[4096];
    // readlink writes no terminating zero, so the name is cut by the returned length; if it fails,
    // the quoted name is empty.
    const ssize_t n = ::readlink(path.constData(), target, sizeof target - 1);
    const QString to = n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString();
    return QStringLiteral(
               "it is a symbolic link to \"%1\", which does not exist (is its disk "
               "mounted?)")
        .arg(to);
}

}  // namespace

bool IsRegularFile(const QString& path, QString& cause, FileFacts* facts) {
    const QByteArray p = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(p.constData(), &st) != 0) {
        cause = ErrnoCause(errno);
        return false;
    }
    // Kept before stat overwrites st with the link's target: from there on the mode, device, inode
    // and size are the target's.
    const bool link = S_ISLNK(st.st_mode);
    if (link && ::stat(p.constData(), &st) != 0) {
        cause = DanglingCause(p);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        cause = KindOf(st.st_mode);
        return false;
    }
    // Filled on success only; a failed check leaves the caller's facts as they were.
    if (facts) *facts = {quint64(st.st_dev), quint64(st.st_ino), qint64(st.st_size), link};
    return true;
}

int OpenCompanion(const QString& path, bool create, QString& cause) {
    const QByteArray p = QFile::encodeName(path);
    // Non-blocking, so a pipe put in its place cannot make the open wait.
    constexpr int kFlags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    QString what;
    // A missing companion also fails the first test, so presence tells it from a wrong kind of
    // file; only the missing one goes on to be opened or created.
    if (!IsRegularFile(path, what) && IsPresent(path)) {
        cause = what;
        return -1;
    }
    int fd = ::open(p.constData(), O_RDWR | kFlags);
    if (fd < 0 && errno == ENOENT && create) {
        // O_EXCL refuses whatever appeared meanwhile, a link included, rather than follow it.
        fd = ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0666);
        if (fd < 0 && errno == EEXIST) {
            // The name was taken between the two opens: a regular file reports EEXIST, anything
            // else what it is.
            cause = IsRegularFile(path, what) ? ErrnoCause(EEXIST) : what;
            return -1;
        }
    }
    // Covers a companion that may be read but not written. After a refused creation this open
    // fails with ENOENT, which replaces the earlier errno.
    if (fd < 0 && errno != ENOENT) fd = ::open(p.constData(), O_RDONLY | kFlags);
    if (fd < 0) {
        // For these three errors cause is not touched, so the caller must pass it in empty to
        // recognise the case. On a read-only mount without a companion the opens give ENOENT,
        // EROFS, ENOENT, and -1 comes back without words.
        if (errno != ENOENT && errno != EROFS && errno != EACCES) cause = ErrnoCause(errno);
        return -1;
    }
    // Asks the descriptor rather than the path, since the path may name something else by now than
    // when it was checked.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        cause = KindOf(st.st_mode);
        ::close(fd);
        return -1;
    }
    return fd;
}

bool RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // These two mean the flag or the call is not supported; any other error is the real answer and
    // stays in errno for the caller.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link never replaces anything either.
    if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return true;
    }
    if (errno == EEXIST) return false;
    if (IsPresent(to)) {
        // Set by hand, because a successful lstat leaves the errno of the failed link, which would
        // not tell that the name is taken.
        errno = EEXIST;
        return false;
    }
    return ::rename(a.constData(), b.constData()) == 0;
}

// Both parts are judged separately because SQLite makes its side files in the directory: a
// writable file in a read-only directory is still a problem.
Writability WhyNotWritable(const QString& file) {
    const QByteArray f = QFile::encodeName(file);
    const QByteArray d = QFile::encodeName(QFileInfo(file).path());
    struct statvfs fs {};
    // A read-only mount explains both parts at once, so permissions are not looked at.
    if (::statvfs(f.constData(), &fs) == 0 && (fs.f_flag & ST_RDONLY)) {
        const QString readOnly = QStringLiteral("the disk or mount is read-only");
        return {readOnly, readOnly};
    }
    Writability w;
    if (::access(f.constData(), W_OK) != 0)
        w.file = errno == EROFS ? QStringLiteral("the disk or mount is read-only")
                                : QStringLiteral("the file is read-only");
    if (::access(d.constData(), W_OK) != 0)
        w.directory = errno == EROFS ? QStringLiteral("the disk or mount is read-only")
                                     : QStringLiteral("its directory is read-only");
    return w;
}

// A used-up quota and the file size limit share the words of a full disk; 0 stands for a failure
// that left no error number, and unlisted numbers get the system's own text.
QString ErrnoCause(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return QStringLiteral("the disk is full");
        case EROFS:
            return QStringLiteral("the disk or mount is read-only");
        case EACCES:
        case EPERM:
            return QStringLiteral("permission denied");
        case ENOENT:
            return QStringLiteral("it does not exist");
        case EEXIST:
            return QStringLiteral("a file of that name is in the way");
        case EIO:
            return QStringLiteral("the disk reported an input/output error");
        case 0:
            return QStringLiteral("the storage failed");
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

}  // namespace oravel::isam
