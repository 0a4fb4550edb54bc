#include "platform/isam/sqlite_locking.h"

#include <sys/file.h>
#include <unistd.h>

#include <cstring>

#include "platform/isam/sqlite_statements.h"

namespace oravel::isam::detail {

// Takes the advisory lock of a database mode on the set's lock companion: exclusive modes
// lock out everybody, shared modes only exclusive users. flock locks belong to the open file,
// so two handles in one program conflict exactly as two programs do.
int TakeLock(const FileSetPaths& paths, int mode, int& fd) {
    QString cause;
    fd = OpenCompanion(paths.lock, true, cause);
    if (fd < 0) {
        // Read-only media without a companion: nobody can write there anyway.
        return cause.isEmpty() ? code::Ok : RecordFailure(code::OpenFailed, paths.lock, cause);
    }
    const bool exclusive = mode == Read_Only_Exclusive || mode == Read_Write_Exclusive;
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        fd = -1;
        return RecordFailure(code::AccessRefused, paths.database,
                             exclusive ? QStringLiteral("another program or window has it open")
                                       : QStringLiteral("another program has it open for itself"));
    }
    return code::Ok;
}

// Whether the first 100 bytes of a database file, its header, fit a file of `size` bytes;
// otherwise the cause in words. `logged`: a log or journal beside it may still change the
// file, so its size is not held against the header.
QString HeaderProblem(const unsigned char* h, qint64 size, bool logged) {
    static const char kMagic[] = "SQLite format 3";
    if (std::memcmp(h, kMagic, sizeof kMagic) != 0) return QStringLiteral("it is not a database");
    auto u32 = [&](int at) {
        return quint32(h[at]) << 24 | quint32(h[at + 1]) << 16 | quint32(h[at + 2]) << 8 |
               quint32(h[at + 3]);
    };
    qint64 pageSize = quint32(h[16]) << 8 | h[17];
    if (pageSize == 1) pageSize = 65536;
    const bool header = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0 &&
                        h[18] >= 1 && h[18] <= 2 && h[19] >= 1 && h[19] <= 2 && h[21] == 64 &&
                        h[22] == 32 && h[23] == 32 && u32(44) >= 1 && u32(44) <= 4 &&
                        u32(56) == 1 && pageSize - h[20] >= 480;
    if (!header || size % pageSize != 0) return kDamagedCause;
    // The page count in the header is trusted when it was written with the change counter.
    const qint64 pages = u32(92) == u32(24) && u32(28) > 0 ? qint64(u32(28)) : size / pageSize;
    if (!logged && (size < pages * pageSize || u32(32) > pages || u32(36) >= pages))
        return kDamagedCause;
    return QString();
}

bool WantsWriteAhead(JournalPolicy policy, const QString& directory) {
    return policy == JournalPolicy::WriteAhead ||
           (policy == JournalPolicy::Auto && !IsNetworkDirectory(directory));
}

DamageList& DamagedFiles() {
    static DamageList files;
    return files;
}

}  // namespace oravel::isam::detail
