#include "platform/fs/file_modes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

namespace oravel {

namespace {

constexpr unsigned kPrivateDir = 0700;
constexpr unsigned kPrivateFile = 0600;

std::optional<unsigned> StatMode(const QString& path, bool followLinks) {
    struct stat st {};
    const QByteArray name = QFile::encodeName(path.isEmpty() ? QStringLiteral(".") : path);
    const int rc = followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st);
    if (rc != 0) return std::nullopt;
    return static_cast<unsigned>(st.st_mode);
}

// A directory shared with a group: group-writable or set-group-ID, and not writable by
// everyone (a world-writable directory such as /tmp is shared with no group in particular).
bool SharedWithGroup(unsigned dirMode) {
    if (dirMode & S_IWOTH) return false;
    return (dirMode & S_IWGRP) || (dirMode & S_ISGID);
}

QString ParentOf(const QString& path) { return QFileInfo(QDir::cleanPath(path)).path(); }

}  // namespace

unsigned NewDirectoryMode(const QString& parent) {
    const std::optional<unsigned> mode = StatMode(parent, true);
    if (!mode || !SharedWithGroup(*mode)) return kPrivateDir;
    return kPrivateDir | (*mode & (S_IRWXG | S_ISGID));
}

unsigned NewFileMode(const QString& directory) {
    const std::optional<unsigned> mode = StatMode(directory, true);
    if (!mode || !SharedWithGroup(*mode)) return kPrivateFile;
    return kPrivateFile | (*mode & (S_IRGRP | S_IWGRP));
}

bool MakeDirectories(const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QFileInfo(clean).isDir()) return true;
    const QString parent = ParentOf(clean);
    if (parent == clean || !MakeDirectories(parent)) return false;
    const unsigned mode = NewDirectoryMode(parent);
    const QByteArray name = QFile::encodeName(clean);
    if (::mkdir(name.constData(), mode) != 0) {
        // Another program may have made it a moment ago; then it stays as that one made it.
        return errno == EEXIST && QFileInfo(clean).isDir();
    }
    // mkdir leaves out what the umask takes away; the group access of a shared parent must
    // stay whole. Should the change fail, mkdir's mode is never more open than the one meant.
    (void)::chmod(name.constData(), mode);
    return true;
}

std::optional<unsigned> FileMode(const QString& path) {
    const std::optional<unsigned> mode = StatMode(path, false);
    if (!mode) return std::nullopt;
    return *mode & 07777u;
}

bool SetFileMode(const QString& path, unsigned mode) {
    // O_NOFOLLOW refuses a link and O_NONBLOCK keeps a FIFO from blocking the open.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A file of ours that we may not read (mode 0200, say) can still be changed by name.
        const int error = errno;
        const std::optional<unsigned> own = StatMode(path, false);
        if (error != EACCES || !own || S_ISLNK(*own)) return false;
        return ::chmod(name.constData(), static_cast<mode_t>(mode)) == 0;
    }
    const bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    ::close(fd);
    return ok;
}

bool GiveNewFileMode(const QString& path) { return SetFileMode(path, NewFileMode(ParentOf(path))); }

bool IsDanglingLink(const QString& path) {
    const std::optional<unsigned> own = StatMode(path, false);
    return own && S_ISLNK(*own) && !StatMode(path, true);
}

}  // namespace oravel
