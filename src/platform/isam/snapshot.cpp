#include "platform/isam/snapshot.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cerrno>

namespace oravel::isam {

namespace {

// Pages copied between two ticks (1 to 2 MiB with the engine's page sizes), and virtual-machine
// steps of the integrity check between two ticks: either keeps the window answering.
constexpr int kPagesPerStep = 256;
constexpr int kStepsPerTick = 1 << 20;

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// 0 when `path` itself is a regular file (a link is not followed), else the errno to report:
// ELOOP for a symbolic link, EINVAL for a directory, a device or a FIFO.
int RegularFileError(const QString& path) {
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) != 0) return errno;
    if (S_ISLNK(st.st_mode)) return ELOOP;
    return S_ISREG(st.st_mode) ? 0 : EINVAL;
}

SnapshotResult Failure(sqlite3* db, int rc) {
    SnapshotResult r;
    r.detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    switch (rc & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            r.busy = true;
            break;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            r.damaged = true;
            break;
        case SQLITE_FULL:
            r.error = ENOSPC;
            break;
        case SQLITE_READONLY:
            r.error = EROFS;
            break;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            r.error = EACCES;
            break;
        case SQLITE_NOMEM:
            r.error = ENOMEM;
            break;
        default: {
            const int e = db ? sqlite3_system_errno(db) : 0;
            r.error = e != 0 ? e : EIO;
        }
    }
    return r;
}

SnapshotResult Errno(int error) {
    SnapshotResult r;
    r.error = error;
    return r;
}

class Connection {
  public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Close(); }
    int Close() {
        const int rc = db ? sqlite3_close(db) : SQLITE_OK;
        db = nullptr;
        return rc;
    }
    int Exec(const char* sql) const { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    sqlite3* db = nullptr;
};

// The first row's text of a one-column statement; rc is SQLITE_ROW when there was one.
int FirstText(sqlite3* db, const char* sql, QString& text, const QString& bound = QString()) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc != SQLITE_OK) return rc;
    if (!bound.isNull()) {
        const QByteArray utf8 = bound.toUtf8();
        sqlite3_bind_text(s, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
    sqlite3_finalize(s);
    return rc;
}

// Opens `path` read-only and starts one read transaction, so every read that follows sees the
// file in one state, however others write it meanwhile. A database with a write-ahead log in a
// directory that cannot be written cannot be read the ordinary way (the log's shared memory
// cannot be made): it is read as it stands, which is safe because no program can be writing it
// there, unless a log with commits in it lies beside it.
int OpenForReading(const QString& path, Connection& c, bool asItStandsFirst = false) {
    int rc = SQLITE_OK;
    for (const bool asItStands : {asItStandsFirst, true}) {
        c.Close();
        if (asItStands) {
            const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
            rc = sqlite3_open_v2(uri.constData(), &c.db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        } else {
            rc = sqlite3_open_v2(Native(path).constData(), &c.db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        }
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(c.db, 1);
            rc = c.Exec("BEGIN");
            QString count;
            if (rc == SQLITE_OK) rc = FirstText(c.db, "SELECT count(*) FROM sqlite_schema", count);
            if (rc == SQLITE_ROW) return SQLITE_OK;
        }
        const bool noSharedMemory =
            (rc & 0xff) == SQLITE_CANTOPEN || rc == SQLITE_READONLY_CANTINIT;
        if (asItStands || !noSharedMemory || QFileInfo(path + "-wal").size() > 0) break;
    }
    return rc;
}

// The integrity check, then what makes the file one of the engine's: its format entry and its
// notes table.
SnapshotResult Check(sqlite3* db, const std::function<void()>& tick,
                     CheckDepth depth = CheckDepth::Full) {
    if (tick) {
        sqlite3_progress_handler(
            db, kStepsPerTick,
            [](void* t) {
                (*static_cast<const std::function<void()>*>(t))();
                return 0;
            },
            const_cast<std::function<void()>*>(&tick));
    }
    QString verdict;
    int rc = FirstText(
        db, depth == CheckDepth::Quick ? "PRAGMA quick_check(1)" : "PRAGMA integrity_check(1)",
        verdict);
    sqlite3_progress_handler(db, 0, nullptr, nullptr);
    if (rc != SQLITE_ROW) return Failure(db, rc);
    SnapshotResult r;
    if (verdict != QLatin1String("ok")) {
        r.damaged = true;
        r.detail = verdict;
        return r;
    }
    QString format;
    rc = FirstText(db, "SELECT value FROM isam_info WHERE name = 'format'", format);
    if (rc == SQLITE_ROW) rc = FirstText(db, "SELECT count(*) FROM notes", format);
    if (rc != SQLITE_ROW) {
        r.damaged = true;
        r.detail = QStringLiteral("not a data file of this program");
    }
    return r;
}

}  // namespace

SnapshotResult SnapshotDatabase(const QString& from, const QString& to, unsigned mode,
                                const std::function<void()>& tick) {
    if (const int e = RegularFileError(from)) return Errno(e);
    Connection source;
    if (const int rc = OpenForReading(from, source); rc != SQLITE_OK) return Failure(source.db, rc);

    // Made here, so it has its permission bits from the start and a link in its place is
    // refused rather than followed.
    const int fd =
        ::open(Native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Errno(errno);
    const bool modeSet = ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
    const int modeError = errno;
    ::close(fd);
    if (!modeSet) return Errno(modeError);

    Connection copy;
    int rc = sqlite3_open_v2(Native(to).constData(), &copy.db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) return Failure(copy.db, rc);
    sqlite3_extended_result_codes(copy.db, 1);
    // A scratch file needs no journal while it is filled: a failed copy is thrown away.
    if ((rc = copy.Exec("PRAGMA journal_mode=OFF")) != SQLITE_OK) return Failure(copy.db, rc);

    sqlite3_backup* backup = sqlite3_backup_init(copy.db, "main", source.db, "main");
    if (!backup) return Failure(copy.db, sqlite3_extended_errcode(copy.db));
    while ((rc = sqlite3_backup_step(backup, kPagesPerStep)) == SQLITE_OK)
        if (tick) tick();
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) return Failure(copy.db, rc);
    if (finished != SQLITE_OK) return Failure(copy.db, finished);
    source.Exec("COMMIT");
    source.Close();

    // The pages carry the source's journal mode; a copy with the rollback journal needs nothing
    // beside it and can be read on a medium that cannot be written.
    QString journal;
    rc = FirstText(copy.db, "PRAGMA journal_mode=DELETE", journal);
    if (rc != SQLITE_ROW) return Failure(copy.db, rc);
    SnapshotResult result = Check(copy.db, tick);
    if (!result.ok()) return result;
    if ((rc = copy.Close()) != SQLITE_OK) return Failure(nullptr, rc);

    // On the medium before it may take the real name.
    const int sync = ::open(Native(to).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (sync < 0) return Errno(errno);
    const bool synced = ::fsync(sync) == 0;
    const int syncError = errno;
    ::close(sync);
    if (!synced) return Errno(syncError);
    return result;
}

SnapshotResult CheckDatabase(const QString& path, const std::function<void()>& tick,
                             CheckDepth depth) {
    if (const int e = RegularFileError(path)) return Errno(e);
    Connection c;
    if (const int rc = OpenForReading(path, c); rc != SQLITE_OK) return Failure(c.db, rc);
    return Check(c.db, tick, depth);
}

std::optional<QString> ReadDatabaseNote(const QString& path, const QString& name) {
    if (RegularFileError(path) != 0) return std::nullopt;
    Connection c;
    // Without a log or journal beside it no program is writing the file: it is read as it
    // stands, which leaves nothing behind in a directory that is only looked at.
    const bool logged = QFileInfo::exists(path + "-wal") || QFileInfo::exists(path + "-journal");
    if (OpenForReading(path, c, !logged) != SQLITE_OK) return std::nullopt;
    QString value;
    if (FirstText(c.db, "SELECT value FROM notes WHERE name = ?1", value, name) != SQLITE_ROW)
        return std::nullopt;
    return value;
}

}  // namespace oravel::isam
