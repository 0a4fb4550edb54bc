// The storage engine on SQLite: one database file per file set. The schema (see
// docs/storage.md) keeps every field in a column of its own, the primary key twice (as written,
// and folded to upper case for order and uniqueness) and one folded column per secondary index.
//
// Reads never hold a transaction between calls: each call is its own statement, so no handle
// blocks another program's writes while the caller works through a list.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QUrl>
#include <QVarLengthArray>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include "platform/isam/file_set_files.h"
#include "platform/isam/isam.h"
#include "platform/isam/keys.h"
#include "platform/isam/sqlite_locking.h"
#include "platform/isam/sqlite_read_ahead.h"
#include "platform/isam/sqlite_schema.h"
#include "platform/isam/sqlite_statements.h"

namespace oravel::isam {

namespace {

using namespace detail;

// Where a check of a file set stands (VMXCheckStep): walking the records by rowid, then each
// index in its order, then the small tables. The record walk sums what every index must hold,
// the index walks what they do hold; when nothing was written during the pass the sums agree.
struct Check {
    bool begun = false;
    int stage = 0;  // 0 the records, 1 .. n the indexes (the primary key first), n + 1 the rest
    sqlite3_int64 lastRowid = 0;
    bool positioned = false;  // an index stage has walked an entry: the last one
    QByteArray lastA, lastB;
    QByteArray uniqueIndex;  // the name SQLite gave the index of the primary key
    qint64 rows = 0;
    std::vector<quint64> expected;  // per index: the sum of what the record walk says it holds
    std::vector<quint64> found;     // per index: the sum of what its walk found
    std::vector<qint64> entries;    // per index: its entries
    sqlite3_int64 dataVersion = 0;  // other connections' commits (PRAGMA data_version)
    quint64 writes = 0;             // this handle's commits
};

class OpenSet {
  public:
    sqlite3* db = nullptr;
    int lockFd = -1;
    int mode = 0;
    bool wal = false;
    bool dirty = false;
    QString path;
    QString realPath;       // the database file, a link resolved
    FileId file;            // its device and inode
    qint64 size = 0;        // its size when opened
    QString readOnlyCause;  // why writes are refused by SQLite; empty when they are not
    KeyFolding folding = KeyFolding::Simple;
    bool damaged = false;
    quint64 damageStampSeen = 0;
    quint64 writes = 0;  // commits through this handle
    // A group of writes (VMXBeginGroup): its transaction is open, or a storage failure has
    // undone it and every write answers `groupLost` until VMXEndGroup.
    enum class Group { None, Open, Lost } group = Group::None;
    int groupLost = code::Ok;
    Check check;
    QString format;
    QList<FieldFormat> fields;
    Cursor cursor;
    ReadAhead ahead;
    std::map<int, std::unique_ptr<Stmt>> statements;
    // Batch puts by the pattern of empty text fields (see EmptyTextFields) and by the put
    // mode and the number of rows they write.
    std::map<std::pair<quint64, int>, std::unique_ptr<Stmt>> patternPuts;

    ~OpenSet() {
        statements.clear();
        patternPuts.clear();
        if (db) sqlite3_close_v2(db);
        if (lockFd >= 0) ::close(lockFd);  // releases the advisory lock
    }

    bool IsIndex(int index) const {
        return index == 0 ||
               (index > 0 && index <= fields.size() && fields[index - 1].indexWidth >= 0);
    }

    // The key a secondary index holds for a field value: its first n characters, folded as a
    // key; fixed-width fields without their padding.
    QByteArray IndexKey(int index, const QString& value) const {
        const FieldFormat& f = fields[index - 1];
        QString cut = f.indexWidth > 0 ? value.left(f.indexWidth) : value;
        if (f.type == FieldFormat::FixedText) {
            qsizetype end = cut.size();
            while (end > 0 && cut[end - 1] == u' ') --end;
            cut.truncate(end);
        }
        return FoldKey(cut, folding);
    }
    QString FoundIndexKey(int index, const QString& value) const {
        const FieldFormat& f = fields[index - 1];
        return f.indexWidth > 0 ? value.left(f.indexWidth) : value;
    }
    QByteArray SearchKey(int index, const QString& key) const {
        return index == 0 ? FoldKey(key, folding) : IndexKey(index, key);
    }

    // Whether this file was found damaged, here or through another handle of it.
    bool IsDamaged() {
        const quint64 stamp = g_damageStamp.load(std::memory_order_relaxed);
        if (!damaged && stamp != damageStampSeen) {
            damageStampSeen = stamp;
            damaged = DamagedFiles().Has(file);
        }
        return damaged;
    }
    int MarkDamaged(const QString& cause = kDamagedCause) {
        damaged = true;
        if (DamagedFiles().Add(file)) g_damageStamp.fetch_add(1, std::memory_order_relaxed);
        return RecordFailure(code::Damaged, path, cause);
    }

    // The code of an SQLite failure, with its words kept for the user. Damage found by any
    // read or write marks the file so that nothing more is written into it.
    int Fail(int rc) {
        const int c = MapError(db, rc);
        switch (c) {
            case code::Ok:
            case code::Busy:
            case code::Duplicate:
                return c;
            case code::Damaged:
                return MarkDamaged();
            case code::ReadOnly:
                return RecordFailure(c, path,
                                     readOnlyCause.isEmpty()
                                         ? QStringLiteral("it cannot be written")
                                         : readOnlyCause);
            case code::DiskFull:
                return RecordFailure(c, path, ErrnoCause(ENOSPC));
            default: {
                const int err = sqlite3_system_errno(db);
                return RecordFailure(c, path,
                                     err ? ErrnoCause(err) : QString::fromUtf8(sqlite3_errmsg(db)));
            }
        }
    }

    sqlite3_stmt* Statement(int id, const QByteArray& sql, int& rc) {
        auto& slot = statements[id];
        if (!slot) {
            auto stmt = std::make_unique<Stmt>();
            rc = stmt->Prepare(db, sql);
            if (rc != SQLITE_OK) return nullptr;
            slot = std::move(stmt);
        }
        rc = SQLITE_OK;
        return slot->get();
    }

    QByteArray FieldColumns() const { return detail::FieldColumns(fields); }

    // SELECT for one read kind on one index (ReadSql).
    sqlite3_stmt* ReadStatement(int index, Kind kind, bool keysOnly, int& rc) {
        const int id = ReadStatementId(index, kind, keysOnly);
        if (auto it = statements.find(id); it != statements.end()) {
            rc = SQLITE_OK;
            return it->second->get();
        }
        return Statement(id, ReadSql(fields, index, kind, keysOnly), rc);
    }

    // The column that orders a row in an index: ukey, or the index key.
    static int OrderColumn(int index) { return index > 0 ? 2 : 1; }

    // Fills `row` in place: its field list keeps its room, so a walk allocates no list per
    // record.
    void Unpack(const RowBatch::View& p, int index, bool keysOnly, Row& row,
                bool withOrder = true) const {
        row.key = p.Text(0);
        row.ukey = withOrder ? p.Bytes(1).toByteArray() : QByteArray();
        row.ix = withOrder && index > 0 ? p.Bytes(2).toByteArray() : QByteArray();
        row.indexKey.clear();
        row.fields.clear();
        int col = index > 0 ? 3 : 2;
        if (keysOnly) {
            if (index > 0) row.indexKey = FoundIndexKey(index, p.Text(col));
            return;
        }
        row.fields.reserve(fields.size());
        for (const FieldFormat& f : fields) {
            switch (f.type) {
                case FieldFormat::Integer:
                    row.fields.push_back(int(p.Integer(col)));
                    break;
                case FieldFormat::Double:
                    row.fields.push_back(p.Real(col));
                    break;
                default:
                    row.fields.push_back(p.Text(col));
                    break;
            }
            ++col;
        }
        if (index > 0) row.indexKey = FoundIndexKey(index, row.fields[index - 1].toString());
    }

    // Runs a read kind and collects up to `limit` rows.
    int Fetch(int index, Kind kind, bool keysOnly, const QByteArray& a, const QByteArray& b,
              int limit, RowBatch& rows) {
        int rc = SQLITE_OK;
        sqlite3_stmt* s = ReadStatement(index, kind, keysOnly, rc);
        if (!s) return Fail(rc);
        Use use(s);
        if (int i = sqlite3_bind_parameter_index(s, ":a")) BindText(s, i, a);
        if (int i = sqlite3_bind_parameter_index(s, ":b")) BindText(s, i, b);
        sqlite3_bind_int(s, sqlite3_bind_parameter_index(s, ":n"), limit);
        rows.Clear(limit);
        const QVarLengthArray<char, 64> types = ReadColumnTypes(fields, index, keysOnly);
        const bool flagged = sqlite3_column_count(s) > int(types.size());
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            rows.Append(s, types);
            if (flagged) rows.moreAfterKey = sqlite3_column_int(s, int(types.size())) != 0;
        }
        return rc == SQLITE_DONE ? code::Ok : Fail(rc);
    }

    int Scalar(const char* sql, QByteArray* text = nullptr, sqlite3_int64* number = nullptr) {
        return detail::Scalar(db, sql, text, number);
    }
};

// A large batch gets a larger page cache while it runs: its index entries land all over the
// index, and with the default cache pages would be spilled to the log and read back again
// within the one transaction. Only memory changes; the size is put back afterwards.
class BatchCache {
  public:
    BatchCache(OpenSet& set, qsizetype items) : db_(set.db) {
        if (items < kLargeBatch || set.Scalar("PRAGMA cache_size", nullptr, &before_) != SQLITE_ROW)
            return;
        const QByteArray size = QByteArray::number(-kBatchCacheKiB);
        raised_ = Exec(db_, ("PRAGMA cache_size=" + size).constData()) == SQLITE_OK;
    }
    ~BatchCache() {
        if (raised_) Exec(db_, ("PRAGMA cache_size=" + QByteArray::number(before_)).constData());
    }
    BatchCache(const BatchCache&) = delete;
    BatchCache& operator=(const BatchCache&) = delete;

  private:
    static constexpr qsizetype kLargeBatch = 2048;
    static constexpr int kBatchCacheKiB = 64 * 1024;
    sqlite3* db_;
    sqlite3_int64 before_ = 0;
    bool raised_ = false;
};

class SqliteEngine : public Engine {
  public:
    explicit SqliteEngine(const EngineOptions& options) : options_(options) {}

    int VMXCreate(const QString& name, int, int, int, int, const QString& format) override {
        QList<FieldFormat> fields;
        if (!ParseFormat(format, fields)) return code::InvalidKey;
        const FileSetPaths paths = LocateFileSet(name);
        QString cause;
        if (paths.exists) {
            // Whatever is in the way is left alone: a dangling link is never replaced.
            if (!IsRegularFile(paths.database, cause))
                return RecordFailure(code::OpenFailed, paths.database, cause);
            return code::Duplicate;
        }
        if (!QFileInfo(paths.directory).isDir())
            return RecordFailure(code::OpenFailed, paths.directory,
                                 QStringLiteral("the directory does not exist"));

        // Built under a scratch name and renamed into place, so a crash never leaves a
        // half-made file set that would later open as damaged.
        const QString scratch = paths.database + "-new";
        QFile::remove(scratch);
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(scratch).constData(), &db,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray sql = CreateSql(fields);
            rc = Exec(db, sql.constData());
            if (rc == SQLITE_OK) {
                sqlite3_stmt* s = nullptr;
                rc = sqlite3_prepare_v2(
                    db, "INSERT INTO isam_info VALUES ('format', ?1), ('schema', ?2)", -1, &s,
                    nullptr);
                if (rc == SQLITE_OK) {
                    const QByteArray f = format.toUtf8();
                    BindText(s, 1, f);
                    sqlite3_bind_int(s, 2, kSchemaVersion);
                    rc = sqlite3_step(s) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
                }
                sqlite3_finalize(s);
            }
            if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
        }
        const int result = MapError(db, rc);
        const int err = db ? sqlite3_system_errno(db) : 0;
        sqlite3_close_v2(db);
        if (result != code::Ok) {
            QFile::remove(scratch);
            QFile::remove(scratch + "-journal");
            const QString why = WhyNotWritable(paths.database).directory;
            return RecordFailure(result, paths.database,
                                 err              ? ErrnoCause(err)
                                 : !why.isEmpty() ? why
                                                  : ErrnoCause(0));
        }
        // Never over anything that appeared meanwhile, a link included.
        if (!RenameNoReplace(scratch, paths.database)) {
            const int error = errno;
            QFile::remove(scratch);
            if (error == EEXIST) return code::Duplicate;
            return RecordFailure(error == ENOSPC ? code::DiskFull : code::IoError, paths.database,
                                 ErrnoCause(error));
        }
        // The lock companion belongs to the set; an old stray one is reused.
        const int fd = OpenCompanion(paths.lock, true, cause);
        if (fd >= 0) ::close(fd);
        return code::Ok;
    }

    int VMXOpen(const QString& name, int, int mode, Handle& handle) override {
        handle = kNoHandle;
        if (mode < 0 || mode > 3)
            return RecordFailure(code::OpenFailed, name, QStringLiteral("no such database mode"));
        const FileSetPaths paths = LocateFileSet(name);
        if (!paths.exists) return code::Missing;
        // Only a regular file is opened, itself or through links: reading a named pipe would
        // wait forever, and a dangling link must never be followed to create a file.
        QString cause;
        FileFacts facts;
        if (!IsRegularFile(paths.database, cause, &facts))
            return RecordFailure(code::OpenFailed, paths.database, cause);
        // SQLite keeps its side files beside the file a link leads to.
        const QString real =
            facts.link ? QFileInfo(paths.database).canonicalFilePath() : paths.database;
        bool logged = false;
        for (const QString& side : SideFiles(real)) {
            if (!IsPresent(side)) continue;
            if (!IsRegularFile(side, cause)) return RecordFailure(code::OpenFailed, side, cause);
            logged = logged || !side.endsWith("-shm");
        }

        auto set = std::make_unique<OpenSet>();
        set->mode = mode;
        set->path = paths.database;
        set->realPath = real;
        set->file = {facts.device, facts.inode};
        set->size = facts.size;
        if (int c = TakeLock(paths, mode, set->lockFd); c != code::Ok) return c;

        // Read-only media, directories and files are opened for reading whatever the mode
        // asks, so they can at least be searched; writes then answer code 8 with the cause.
        const Writability writable = WhyNotWritable(real);
        set->readOnlyCause = IsReadOnlyMode(mode)       ? QStringLiteral("it was opened read-only")
                             : !writable.file.isEmpty() ? writable.file
                                                        : writable.directory;
        if (int c = OpenDatabase(*set, writable.directory.isEmpty(), logged); c != code::Ok)
            return c;

        // Read what the file says it is before anything could write to it: a file that is not
        // one of ours is refused untouched.
        QByteArray format, schema;
        if (int c = ReadInfo(*set, format, schema); c != code::Ok) return c;
        set->format = QString::fromUtf8(format);
        if (!ParseFormat(set->format, set->fields))
            return RecordFailure(code::Damaged, set->path, kForeignCause);
        if (schema.toLongLong() > kSchemaVersion)
            return RecordFailure(code::Damaged, set->path,
                                 QStringLiteral("it was written by a newer version of Oravel"));
        set->folding = schema.toLongLong() >= kFirstSimpleFoldingSchema ? KeyFolding::Simple
                                                                        : KeyFolding::Full;
        if (int c = CheckShape(*set); c != code::Ok) return c;
        if (int c = ChooseJournal(*set, paths); c != code::Ok) return c;
        if (set->folding == KeyFolding::Full && set->readOnlyCause.isEmpty()) {
            if (int c = Rekey(*set); c != code::Ok) return c;
        }
        // Every page is checked as it is read, so damage is found before a write builds on it.
        Exec(set->db, "PRAGMA cell_size_check=ON");

        // Damage found through a handle that is gone is looked for again by this one: the
        // file may have been restored since.
        if (std::none_of(sets_.begin(), sets_.end(),
                         [&](const auto& open) { return open.second->file == set->file; }))
            DamagedFiles().Remove(set->file);
        handle = NewHandle();
        sets_[handle] = std::move(set);
        return code::Ok;
    }

    int VMXClose(Handle handle) override {
        auto it = sets_.find(handle);
        if (it == sets_.end()) return code::BadHandle;
        // A group left open is undone, never committed by accident.
        if (it->second->group == OpenSet::Group::Open) LoseGroup(*it->second, code::Ok);
        sets_.erase(it);
        return code::Ok;
    }

    int VmxKill(const QString& name) override {
        const FileSetPaths paths = LocateFileSet(name);
        if (!paths.exists) return code::Missing;
        if (IsOpenHere(paths.database)) return InUseHere(paths.database);
        int fd = -1;
        if (int c = TakeLock(paths, Read_Write_Exclusive, fd); c != code::Ok) return c;
        for (const QString& side : SideFiles(paths.database)) QFile::remove(side);
        const bool removed = QFile::remove(paths.database);
        const int error = errno;
        QFile::remove(paths.lock);
        if (fd >= 0) ::close(fd);
        return removed ? code::Ok
                       : RecordFailure(code::OpenFailed, paths.database, ErrnoCause(error));
    }

    int VMXGet(Handle handle, int index, int operation, const QString& searchKey,
               QString& foundIndexKey, QString& foundPrimaryKey, Fields& record) override {
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        if (!set->IsIndex(index)) return code::InvalidKey;
        const bool keysOnly = (operation & op::KeysOnly) && !(operation & op::FillRecord);
        const int base = operation & 7;

        Row row;
        // The caller's list lends its room to the read, and has it back either way.
        if (!keysOnly) row.fields.swap(record);
        int result = code::NoRecord;
        if (base == op::Exact) {
            result = ReadExact(*set, index, set->SearchKey(index, searchKey), keysOnly, row);
        } else if (base == op::Next || base == op::Previous) {
            const QByteArray key =
                (operation & (op::KeyEquals | op::KeyBeginsWith | op::KeyAtLeast))
                    ? set->SearchKey(index, searchKey)
                    : QByteArray();
            result = ReadStep(*set, index, base == op::Next, operation, key, keysOnly, row);
        } else {
            result = code::InvalidKey;
        }
        if (!keysOnly) row.fields.swap(record);
        if (result != code::Ok) return result;
        foundPrimaryKey = row.key;
        foundIndexKey = index == 0 ? row.key : row.indexKey;
        return code::Ok;
    }

    int VMXPut(Handle handle, const QString& key, const Fields& record, int putMode) override {
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        if (!PutAcceptable(*set, key, record, putMode)) return code::InvalidKey;

        int rc = SQLITE_OK;
        sqlite3_stmt* s = PutStatement(*set, putMode, rc);
        if (!s) return set->Fail(rc);
        PutTexts texts;  // owns the bytes bound as static text until the step ends
        Use use(s);
        texts.Reset();
        BindPut(*set, s, key, record, texts);
        return WriteStep(*set, s, putMode == put::ReplaceOnly);
    }

    int VMXPutMany(Handle handle, const QList<PutItem>& items, QList<int>& codes,
                   Durability durability = Durability::Now) override {
        codes.clear();
        OpenSet* set = Find(handle);
        if (!set) {
            codes.fill(code::BadHandle, items.size());
            return code::BadHandle;
        }
        auto fail = [&](int c) {
            codes.fill(c, items.size());
            return c;
        };
        if (set->group == OpenSet::Group::Lost) return fail(set->groupLost);
        if (set->IsDamaged()) return fail(BeginWrite(*set));  // refused as any write is
        codes.reserve(items.size());
        bool any = false;
        for (const PutItem& item : items) {
            const bool ok = PutAcceptable(*set, item.key, item.record, item.putMode);
            codes.push_back(ok ? code::Ok : code::InvalidKey);
            any = any || ok;
        }
        if (!any) return code::Ok;

        int rc = SQLITE_OK;
        BatchCache cache(*set, items.size());
        if (const int c = BeginWrite(*set); c != code::Ok) return fail(c);

        // Runs of alike records that are simply written share a statement of several rows:
        // a statement's start and end cost more than one row's insert.
        QList<quint64> empties(items.size());
        for (qsizetype i = 0; i < items.size(); ++i)
            if (codes[i] == code::Ok) empties[i] = EmptyTextFields(*set, items[i].record);
        auto alike = [&](qsizetype i, qsizetype j) {
            return codes[j] == code::Ok && items[j].putMode == put::Write &&
                   empties[j] == empties[i];
        };
        const int params = PutParams(set->fields);
        PutTexts texts;
        for (qsizetype i = 0; i < items.size();) {
            if (codes[i] != code::Ok) {
                ++i;
                continue;
            }
            const PutItem& item = items[i];
            int rows = 1;
            if (item.putMode == put::Write && i + kRowsPerPut <= items.size()) {
                while (rows < kRowsPerPut && alike(i, i + rows)) ++rows;
                if (rows < kRowsPerPut) rows = 1;
            }
            sqlite3_stmt* s = PutStatement(*set, item.putMode, rc, empties[i], rows);
            if (!s) return fail(EndWrite(*set, set->Fail(rc)));
            Use use(s, false);  // BindPut binds every parameter of the statement
            texts.Reset();
            for (int r = 0; r < rows; ++r)
                BindPut(*set, s, items[i + r].key, items[i + r].record, texts, empties[i],
                        r * params);
            rc = sqlite3_step(s);
            if (rc == SQLITE_DONE) {
                if (item.putMode == put::ReplaceOnly && sqlite3_changes(set->db) == 0)
                    codes[i] = code::NoRecord;
            } else if ((rc & 0xff) == SQLITE_CONSTRAINT && item.putMode == put::InsertOnly) {
                // Only this statement is undone; the transaction goes on.
                codes[i] = code::Duplicate;
            } else {
                const int c = set->Fail(rc);
                sqlite3_reset(s);
                return fail(EndWrite(*set, c));
            }
            i += rows;
        }
        if (const int c = EndWrite(*set, code::Ok); c != code::Ok) return fail(c);
        // Durable before the caller is told, unless asked to wait for VMXFlush or the end of
        // the group: the whole batch, never a part of it.
        return durability == Durability::Now && set->group == OpenSet::Group::None ? Sync(*set)
                                                                                   : code::Ok;
    }

    int VMXDelete(Handle handle, const QString& key) override {
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        int rc = SQLITE_OK;
        sqlite3_stmt* s = set->Statement(kDeleteRecord, "DELETE FROM records WHERE ukey = ?1", rc);
        if (!s) return set->Fail(rc);
        const QByteArray ukey = set->SearchKey(0, key);
        Use use(s);
        BindText(s, 1, ukey);
        return WriteStep(*set, s, true);
    }

    int VMXFlush(Handle handle) override {
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        return Sync(*set);
    }

    int VMXBeginGroup(Handle handle) override {
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        if (set->group != OpenSet::Group::None) return code::InvalidKey;
        // Refused as its first write would be, before any lock is taken.
        if (!set->readOnlyCause.isEmpty()) return set->Fail(SQLITE_READONLY);
        if (set->IsDamaged()) return set->MarkDamaged();
        if (const int c = Step(*set, kBegin, "BEGIN IMMEDIATE"); c != code::Ok) return c;
        set->group = OpenSet::Group::Open;
        return code::Ok;
    }

    int VMXEndGroup(Handle handle, bool commit, Durability durability) override {
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        switch (set->group) {
            case OpenSet::Group::None:
                return code::Ok;
            case OpenSet::Group::Lost:
                return Ungroup(*set, commit ? set->groupLost : code::Ok);
            case OpenSet::Group::Open:
                break;
        }
        if (!commit) {
            LoseGroup(*set, code::Ok);
            return Ungroup(*set, code::Ok);
        }
        // Committing is writing: not into a file found damaged meanwhile.
        if (set->IsDamaged()) return Ungroup(*set, LoseGroup(*set, set->MarkDamaged()));
        const int c = Step(*set, kCommit, "COMMIT");
        // Readers of a file with the rollback journal hold the commit off for a moment; the
        // transaction stays open for another try.
        if (c == code::Busy && !sqlite3_get_autocommit(set->db)) return c;
        if (c != code::Ok) return Ungroup(*set, LoseGroup(*set, c));
        set->dirty = true;
        Ungroup(*set, code::Ok);
        return durability == Durability::Now ? Sync(*set) : code::Ok;
    }

    int VmxBof(Handle handle, int) override { return Position(handle, Cursor::BeforeFirst); }
    int VmxEOF(Handle handle, int) override { return Position(handle, Cursor::AfterLast); }

    int VmxInfo(Handle handle, FileInfo& info) override {
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        sqlite3_int64 count = 0;
        const int rc = set->Scalar("SELECT count(*) FROM records", nullptr, &count);
        if (rc != SQLITE_ROW) return set->Fail(rc);
        info.Record_Count = qint32(count);
        info.Field_Count = qint16(set->fields.size());
        info.Index_Count = 0;
        for (const auto& f : set->fields) info.Index_Count += f.indexWidth >= 0 ? 1 : 0;
        info.Db_Mode = qint16(set->mode);
        info.Format_Text = set->format;
        info.Path = set->path;
        return code::Ok;
    }

    int VmxCountBelow(Handle handle, const QString& key, qint64& count) override {
        count = 0;
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        int rc = SQLITE_OK;
        sqlite3_stmt* s =
            set->Statement(kCountBelow, "SELECT count(*) FROM records WHERE ukey < ?1", rc);
        if (!s) return set->Fail(rc);
        const QByteArray ukey = set->SearchKey(0, key);
        Use use(s);
        BindText(s, 1, ukey);
        rc = sqlite3_step(s);
        if (rc != SQLITE_ROW) return set->Fail(rc);
        count = sqlite3_column_int64(s, 0);
        return code::Ok;
    }

    int VmxKeyAt(Handle handle, qint64 row, QString& key) override {
        key.clear();
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        if (row < 0) return code::NoRecord;
        int rc = SQLITE_OK;
        sqlite3_stmt* s =
            set->Statement(kKeyAt, "SELECT key FROM records ORDER BY ukey LIMIT 1 OFFSET ?1", rc);
        if (!s) return set->Fail(rc);
        Use use(s);
        sqlite3_bind_int64(s, 1, row);
        rc = sqlite3_step(s);
        if (rc == SQLITE_DONE) return code::NoRecord;
        if (rc != SQLITE_ROW) return set->Fail(rc);
        key = ColumnString(s, 0);
        return code::Ok;
    }

    int VMXReadNote(Handle handle, const QString& name, QString& value) override {
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        int rc = SQLITE_OK;
        sqlite3_stmt* s = set->Statement(kReadNote, "SELECT value FROM notes WHERE name = ?1", rc);
        if (!s) return set->Fail(rc);
        const QByteArray n = name.toUtf8();
        Use use(s);
        BindText(s, 1, n);
        rc = sqlite3_step(s);
        value.clear();
        if (rc == SQLITE_ROW) {
            value = ColumnString(s, 0);
            return code::Ok;
        }
        return rc == SQLITE_DONE ? code::NoRecord : set->Fail(rc);
    }

    int VMXWriteNote(Handle handle, const QString& name, const QString& value) override {
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        if (name.isEmpty()) return code::InvalidKey;
        int rc = SQLITE_OK;
        sqlite3_stmt* s = set->Statement(kWriteNote,
                                         "INSERT INTO notes(name, value) VALUES (?1, ?2) "
                                         "ON CONFLICT(name) DO UPDATE SET value = excluded.value",
                                         rc);
        if (!s) return set->Fail(rc);
        const QByteArray n = name.toUtf8();
        const QByteArray v = value.toUtf8();
        Use use(s);
        BindText(s, 1, n);
        BindText(s, 2, v);
        return WriteStep(*set, s, false);
    }

    int VMXCheckStep(Handle handle, int budgetMs, bool& passDone) override {
        passDone = false;
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        if (set->IsDamaged()) return set->MarkDamaged();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
        do {
            const int c = CheckSlice(*set, passDone);
            if (c == code::Busy) return c;  // the slice is read again next time
            if (c != code::Ok || passDone) {
                set->check = Check{};
                return c;
            }
        } while (budgetMs <= 0 || std::chrono::steady_clock::now() < until);
        return code::Ok;
    }

    bool FileSetExists(const QString& name) override { return LocateFileSet(name).exists; }

    int RenameFileSet(const QString& from, const QString& to) override {
        const FileSetPaths src = LocateFileSet(from);
        if (!src.exists) return code::Missing;
        if (IsOpenHere(src.database)) return InUseHere(src.database);
        const FileSetPaths dst = LocateFileSet(to);
        if (dst.exists) return code::Duplicate;
        int fd = -1;
        if (int c = TakeLock(src, Read_Write_Exclusive, fd); c != code::Ok) return c;
        auto move = [](const QString& a, const QString& b) {
            return ::rename(QFile::encodeName(a).constData(), QFile::encodeName(b).constData()) ==
                   0;
        };
        // Side files first: a log left by a crash must travel with its database.
        const QStringList srcSides = SideFiles(src.database);
        const QStringList dstSides = SideFiles(dst.database);
        bool ok = true;
        for (int i = 0; i < srcSides.size(); ++i) {
            if (QFile::exists(srcSides[i])) ok = move(srcSides[i], dstSides[i]) && ok;
        }
        ok = ok && move(src.database, dst.database);
        const int error = errno;
        if (fd >= 0) ::close(fd);
        if (QFile::exists(src.lock)) move(src.lock, dst.lock);
        return ok ? code::Ok : RecordFailure(code::OpenFailed, src.database, ErrnoCause(error));
    }

    int ReplaceFileSet(const QString& from, const QString& to) override {
        const FileSetPaths src = LocateFileSet(from);
        const FileSetPaths dst = LocateFileSet(to);
        if (!src.exists || !dst.exists) return code::Missing;
        if (IsOpenHere(src.database) || IsOpenHere(dst.database))
            return InUseHere(IsOpenHere(src.database) ? src.database : dst.database);
        int srcFd = -1, dstFd = -1;
        if (int c = TakeLock(src, Read_Write_Exclusive, srcFd); c != code::Ok) return c;
        if (int c = TakeLock(dst, Read_Write_Exclusive, dstFd); c != code::Ok) {
            if (srcFd >= 0) ::close(srcFd);
            return c;
        }
        // A log or journal of the old set would be applied to the new one: it goes first. The
        // new set was closed cleanly by its builder, so it has none of its own.
        for (const QString& side : SideFiles(dst.database)) QFile::remove(side);
        const bool ok = ::rename(QFile::encodeName(src.database).constData(),
                                 QFile::encodeName(dst.database).constData()) == 0;
        const int error = errno;
        if (ok) QFile::remove(src.lock);
        if (srcFd >= 0) ::close(srcFd);
        if (dstFd >= 0) ::close(dstFd);
        return ok ? code::Ok : RecordFailure(code::OpenFailed, src.database, ErrnoCause(error));
    }

    QStringList FileSetFiles(const QString& name) override {
        const FileSetPaths paths = LocateFileSet(name);
        QStringList files;
        for (const QString& f :
             QStringList{paths.database, paths.lock} + SideFiles(paths.database)) {
            if (QFile::exists(f)) files << f;
        }
        return files;
    }

  private:
    // Makes every commit of the set durable.
    int Sync(OpenSet& set) {
        if (!set.dirty) return code::Ok;
        if (set.wal) {
            // Commits in the log are written but not synced (synchronous=NORMAL); syncing the
            // log makes every one of them durable without a checkpoint.
            sqlite3_file* log = nullptr;
            if (sqlite3_file_control(set.db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) ==
                    SQLITE_OK &&
                log && log->pMethods) {
                const int rc = log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
                if (rc != SQLITE_OK) return set.Fail(rc);
            }
        }
        // With the rollback journal every commit is already synced (synchronous=FULL).
        set.dirty = false;
        return code::Ok;
    }

    static constexpr int kCheckRows = 256;
    // Files up to this size also get SQLite's own check of the whole file at the end of a pass,
    // which also accounts for free pages; it reads some 800 MB a second, 10 ms for this size.
    static constexpr qint64 kWholeCheckBytes = qint64(8) << 20;

    // One entry of an index as a number: the sums of these over the records and over the index
    // agree exactly when the index holds every record once.
    static quint64 EntryHash(QByteArrayView a, QByteArrayView b, sqlite3_int64 rowid) {
        size_t h = qHash(a, size_t(0x9E3779B97F4A7C15ull));
        h = qHash(b, h);
        return quint64(qHash(qint64(rowid), h));
    }

    static bool IsAscii(QByteArrayView bytes) {
        unsigned char any = 0;
        for (char c : bytes) any |= static_cast<unsigned char>(c);
        return any < 0x80;
    }

    static sqlite3_int64 DataVersion(OpenSet& set) {
        sqlite3_int64 v = 0;
        set.Scalar("PRAGMA data_version", nullptr, &v);
        return v;
    }

    // The primary key (0) and the fields with a secondary index, in the order they are checked.
    static std::vector<int> CheckedIndexes(const OpenSet& set) {
        std::vector<int> order{0};
        for (int i = 0; i < set.fields.size(); ++i)
            if (set.fields[i].indexWidth >= 0) order.push_back(i + 1);
        return order;
    }

    // Checks the next slice of a pass of VMXCheckStep; `passDone` once the pass has ended.
    int CheckSlice(OpenSet& set, bool& passDone) {
        Check& k = set.check;
        const std::vector<int> order = CheckedIndexes(set);
        if (!k.begun) {
            k = Check{};
            k.begun = true;
            k.expected.assign(order.size(), 0);
            k.found.assign(order.size(), 0);
            k.entries.assign(order.size(), 0);
            k.dataVersion = DataVersion(set);
            k.writes = set.writes;
            const int rc = set.Scalar(
                "SELECT name FROM pragma_index_list('records') WHERE origin = 'u'", &k.uniqueIndex);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) return set.Fail(rc);
            if (k.uniqueIndex.isEmpty())
                return set.MarkDamaged(QStringLiteral("its index of keys is missing; ") +
                                       kDamagedCause.section(u';', 1).trimmed());
        }
        if (k.stage == 0) return CheckRecords(set, order);
        if (k.stage <= int(order.size())) return CheckIndex(set, order);

        for (const char* sql : {"PRAGMA quick_check(notes)", "PRAGMA quick_check(isam_info)"}) {
            QByteArray verdict;
            const int rc = set.Scalar(sql, &verdict);
            if (rc != SQLITE_ROW) return set.Fail(rc);
            if (verdict != "ok") return set.MarkDamaged();
        }
        if (QFileInfo(set.realPath).size() <= kWholeCheckBytes) {
            QByteArray verdict;
            const int rc = set.Scalar("PRAGMA quick_check", &verdict);
            if (rc != SQLITE_ROW) return set.Fail(rc);
            if (verdict != "ok") return set.MarkDamaged();
        }
        // The sums only when nothing was written while the pass went through the file.
        if (k.writes == set.writes && k.dataVersion == DataVersion(set)) {
            for (size_t i = 0; i < order.size(); ++i)
                if (k.entries[i] != k.rows || k.found[i] != k.expected[i]) return set.MarkDamaged();
        }
        passDone = true;
        return code::Ok;
    }

    // The next records by rowid: each of them read whole, its columns of the types the layout
    // gives, its keys folded from its fields as a put folds them.
    int CheckRecords(OpenSet& set, const std::vector<int>& order) {
        Check& k = set.check;
        int rc = SQLITE_OK;
        QByteArray sql = "SELECT rowid, key, ukey" + set.FieldColumns();
        for (size_t i = 1; i < order.size(); ++i) sql += ", x" + QByteArray::number(order[i]);
        sql += " FROM records WHERE rowid > ?1 ORDER BY rowid LIMIT ?2";
        sqlite3_stmt* s = set.Statement(kCheckRecords, sql, rc);
        if (!s) return set.Fail(rc);
        Use use(s);
        sqlite3_bind_int64(s, 1, k.lastRowid);
        sqlite3_bind_int(s, 2, kCheckRows);
        const int fieldCol = 3;
        const int indexCol = fieldCol + int(set.fields.size());
        int n = 0;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ++n;
            const sqlite3_int64 rowid = sqlite3_column_int64(s, 0);
            if (rowid <= k.lastRowid) return set.MarkDamaged();
            k.lastRowid = rowid;
            bool fits = sqlite3_column_type(s, 1) == SQLITE_TEXT &&
                        sqlite3_column_type(s, 2) == SQLITE_TEXT;
            for (int i = 0; i < set.fields.size(); ++i) {
                const int type = sqlite3_column_type(s, fieldCol + i);
                switch (set.fields[i].type) {
                    case FieldFormat::Integer:
                        fits = fits && type == SQLITE_INTEGER;
                        break;
                    case FieldFormat::Double:
                        fits = fits && type == SQLITE_FLOAT;
                        break;
                    default:
                        fits = fits && type == SQLITE_TEXT;
                        break;
                }
            }
            for (size_t i = 1; i < order.size(); ++i)
                fits = fits && sqlite3_column_type(s, indexCol + int(i) - 1) == SQLITE_TEXT;
            if (!fits) return set.MarkDamaged();
            // Folding is fixed for plain ASCII; other text is compared only by later passes
            // of this same program, never held against a file another version wrote.
            const QByteArray key = ColumnBytes(s, 1);
            const QByteArray ukey = ColumnBytes(s, 2);
            if (IsAscii(key) && FoldKey(QString::fromLatin1(key)) != ukey) return set.MarkDamaged();
            k.expected[0] += EntryHash(ukey, {}, rowid);
            for (size_t i = 1; i < order.size(); ++i) {
                const QByteArray value = ColumnBytes(s, fieldCol + order[i] - 1);
                const QByteArray ix = ColumnBytes(s, indexCol + int(i) - 1);
                if (IsAscii(value) && set.IndexKey(order[i], QString::fromLatin1(value)) != ix)
                    return set.MarkDamaged();
                k.expected[i] += EntryHash(ix, ukey, rowid);
            }
            ++k.rows;
        }
        if (rc != SQLITE_DONE) return set.Fail(rc);
        if (n < kCheckRows) k.stage = 1;
        return code::Ok;
    }

    // The next entries of one index in its order: strictly ascending, and summed.
    int CheckIndex(OpenSet& set, const std::vector<int>& order) {
        Check& k = set.check;
        const size_t i = size_t(k.stage - 1);
        const bool primary = order[i] == 0;
        const QByteArray x = "x" + QByteArray::number(order[i]);
        const QByteArray columns = primary ? "ukey, '', rowid" : x + ", ukey, rowid";
        const QByteArray byIndex = primary ? k.uniqueIndex : "records_" + x;
        const QByteArray after = primary ? "ukey > ?1" : "(" + x + ", ukey) > (?1, ?2)";
        const QByteArray sorted = primary ? "ukey" : x + ", ukey";
        const QByteArray sql = "SELECT " + columns + " FROM records INDEXED BY \"" + byIndex +
                               "\"" + (k.positioned ? " WHERE " + after : QByteArray()) +
                               " ORDER BY " + sorted + " LIMIT ?3";
        int rc = SQLITE_OK;
        sqlite3_stmt* s = set.Statement(CheckIndexStatementId(k.stage, k.positioned), sql, rc);
        if (!s) {
            if ((rc & 0xff) != SQLITE_ERROR) return set.Fail(rc);
            return set.MarkDamaged(QStringLiteral("an index of it is missing; ") +
                                   kDamagedCause.section(u';', 1).trimmed());
        }
        // Bound as they are now: the walk moves them on while the statement runs.
        const QByteArray fromA = k.lastA, fromB = k.lastB;
        Use use(s);
        if (k.positioned) {
            BindText(s, 1, fromA);
            BindText(s, 2, fromB);
        }
        sqlite3_bind_int(s, 3, kCheckRows);
        int n = 0;
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            ++n;
            const QByteArray a = ColumnBytes(s, 0);
            const QByteArray b = ColumnBytes(s, 1);
            if (k.positioned && (a < k.lastA || (a == k.lastA && b <= k.lastB)))
                return set.MarkDamaged();
            k.found[i] += primary ? EntryHash(a, {}, sqlite3_column_int64(s, 2))
                                  : EntryHash(a, b, sqlite3_column_int64(s, 2));
            ++k.entries[i];
            k.lastA = a;
            k.lastB = b;
            k.positioned = true;
        }
        if (rc != SQLITE_DONE) return set.Fail(rc);
        if (n < kCheckRows) {
            ++k.stage;
            k.positioned = false;
        }
        return code::Ok;
    }

    static bool PutAcceptable(const OpenSet& set, const QString& key, const Fields& record,
                              int putMode) {
        return !key.isEmpty() && record.size() == set.fields.size() && putMode >= 0 && putMode <= 2;
    }

    // Binds key, fields and index columns of one row of a put, its parameters numbered from
    // base + 1; `texts` owns the bytes bound as static text until the statement has run. The
    // fields in `empty` are written by the statement itself and not bound.
    static void BindPut(const OpenSet& set, sqlite3_stmt* s, const QString& key,
                        const Fields& record, PutTexts& texts, quint64 empty = 0, int base = 0) {
        texts.Bind(s, base + 1, key, true, set.folding);
        texts.Bind(s, base + 2, key, false);
        int param = base + 3;
        for (int i = 0; i < set.fields.size(); ++i, ++param) {
            if (empty & (quint64(1) << i)) continue;
            const FieldFormat& f = set.fields[i];
            const QVariant& v = record[i];
            switch (f.type) {
                case FieldFormat::Integer:
                    sqlite3_bind_int(s, param,
                                     v.typeId() == QMetaType::Int
                                         ? *static_cast<const int*>(v.constData())
                                         : v.toInt());
                    break;
                case FieldFormat::Double:
                    sqlite3_bind_double(s, param, v.toDouble());
                    break;
                case FieldFormat::FixedText:
                    texts.BindBytes(s, param,
                                    v.toString().leftJustified(f.width, u' ', true).toUtf8());
                    break;
                case FieldFormat::Text:
                    if (const QString* text = TextOf(v))
                        texts.Bind(s, param, *text, false);
                    else
                        texts.BindBytes(s, param, v.toString().toUtf8());
                    break;
            }
        }
        for (int i = 0; i < set.fields.size(); ++i) {
            if (set.fields[i].indexWidth < 0) continue;
            QString value = record[i].toString();
            if (set.fields[i].type == FieldFormat::FixedText)
                value = value.leftJustified(set.fields[i].width, u' ', true);
            texts.BindBytes(s, param++, set.IndexKey(i + 1, value));
        }
    }

    // The string a field holds, without copying it; nullptr when it holds anything else.
    static const QString* TextOf(const QVariant& v) {
        return v.typeId() == QMetaType::QString ? static_cast<const QString*>(v.constData())
                                                : nullptr;
    }

    // The text fields of a record that are empty, one bit per field. Binding a parameter costs
    // more than the insert of its value, and most fields of a typical record are empty, so a
    // batch writes them as literals in a statement made for the pattern. Sets of more fields
    // than the mask holds are always bound.
    static quint64 EmptyTextFields(const OpenSet& set, const Fields& record) {
        if (set.fields.size() > 64) return 0;
        quint64 empty = 0;
        for (int i = 0; i < set.fields.size(); ++i) {
            if (set.fields[i].type != FieldFormat::Text) continue;
            const QString* text = TextOf(record[i]);
            if (text ? text->isEmpty() : !record[i].isValid()) empty |= quint64(1) << i;
        }
        return empty;
    }

    OpenSet* Find(Handle handle) {
        auto it = sets_.find(handle);
        return it == sets_.end() ? nullptr : it->second.get();
    }

    static int InUseHere(const QString& database) {
        return RecordFailure(code::AccessRefused, database,
                             QStringLiteral("this program has it open"));
    }

    bool IsOpenHere(const QString& database) const {
        const QString canonical = QFileInfo(database).canonicalFilePath();
        for (const auto& [h, set] : sets_) {
            if (QFileInfo(set->path).canonicalFilePath() == canonical) return true;
        }
        return false;
    }

    Handle NewHandle() {
        do {
            next_ = next_ >= 32767 ? 1 : next_ + 1;
        } while (sets_.count(next_));
        return next_;
    }

    // Opens the database of `set` for reading and writing, or for reading only when it has a
    // read-only cause, and checks its header. A file in write-ahead mode in a directory that
    // cannot be written has no place for the log's shared index: without a log to apply it is
    // opened as immutable, which needs none.
    int OpenDatabase(OpenSet& set, bool directoryWritable, bool logged) {
        const bool readOnly = !set.readOnlyCause.isEmpty();
        const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) |
                          SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI;
        const QByteArray uri = "file:" + QUrl::toPercentEncoding(set.realPath, "/");
        int rc = sqlite3_open_v2(uri.constData(), &set.db, flags, nullptr);
        if (rc != SQLITE_OK) return OpenFailure(set, rc);
        sqlite3_extended_result_codes(set.db, 1);

        // The header through SQLite's own descriptor: closing one of ours would drop the
        // locks SQLite holds on the file in this program.
        unsigned char header[100] = {};
        sqlite3_file* file = nullptr;
        if (sqlite3_file_control(set.db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK &&
            file && file->pMethods) {
            rc = file->pMethods->xRead(file, header, sizeof header, 0);
            if (rc != SQLITE_OK && rc != SQLITE_IOERR_SHORT_READ) return set.Fail(rc);
        }
        const QString problem = HeaderProblem(header, set.size, logged);
        if (problem == kDamagedCause) return set.MarkDamaged();
        if (!problem.isEmpty()) return RecordFailure(code::Damaged, set.path, problem);

        const bool walFile = header[18] == 2 && header[19] == 2;
        if (!walFile || directoryWritable) return code::Ok;
        if (IsPresent(set.realPath + "-wal")) {
            if (IsPresent(set.realPath + "-shm")) return code::Ok;
            return RecordFailure(code::OpenFailed, set.path,
                                 QStringLiteral("its log cannot be read while its directory is "
                                                "read-only"));
        }
        sqlite3_close_v2(set.db);
        set.db = nullptr;
        rc = sqlite3_open_v2((uri + "?immutable=1").constData(), &set.db,
                             SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        if (rc != SQLITE_OK) return OpenFailure(set, rc);
        sqlite3_extended_result_codes(set.db, 1);
        return code::Ok;
    }

    // The record-format string and the schema version in the set's isam_info.
    static int ReadInfo(OpenSet& set, QByteArray& format, QByteArray& schema) {
        Stmt s;
        int rc = s.Prepare(set.db,
                           "SELECT name, value FROM isam_info WHERE name IN ('format', "
                           "'schema')");
        if (rc != SQLITE_OK) return OpenFailure(set, rc);
        bool any = false;
        while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
            (ColumnBytes(s.get(), 0) == "format" ? format : schema) = ColumnBytes(s.get(), 1);
            any = any || !format.isNull();
        }
        if (rc != SQLITE_DONE) return OpenFailure(set, rc);
        return any ? code::Ok : RecordFailure(code::Damaged, set.path, kForeignCause);
    }

    // The code and words of a failure to open or recognise a database.
    static int OpenFailure(OpenSet& set, int rc) {
        switch (rc & 0xff) {
            case SQLITE_NOTADB:
                return RecordFailure(code::Damaged, set.path,
                                     QStringLiteral("it is not a database"));
            case SQLITE_ERROR:  // no such table or column: somebody else's database
                return RecordFailure(code::Damaged, set.path, kForeignCause);
            case SQLITE_CANTOPEN: {
                const int err = set.db ? sqlite3_system_errno(set.db) : 0;
                return RecordFailure(code::OpenFailed, set.path,
                                     err ? ErrnoCause(err) : QStringLiteral("it cannot be opened"));
            }
            default:
                return set.Fail(rc);
        }
    }

    // The tables and columns a file of this format must have.
    int CheckShape(OpenSet& set) {
        for (const QByteArray& query :
             {ShapeSql(set.fields), QByteArray("SELECT value FROM notes LIMIT 0")}) {
            sqlite3_stmt* s = nullptr;
            const int rc = sqlite3_prepare_v2(set.db, query.constData(), -1, &s, nullptr);
            sqlite3_finalize(s);
            if (rc != SQLITE_OK) return OpenFailure(set, rc);
        }
        return code::Ok;
    }

    // A file written when keys were folded with the full upper-case mapping gets the folding
    // of today: the keys and index columns of the records whose characters the two foldings
    // treat differently are folded anew, in one transaction, and the schema says so. Only
    // while no other program has the file open, since they would go on folding the old way;
    // until then the file is used with its own folding.
    int Rekey(OpenSet& set) {
        const bool exclusive = set.mode == Read_Write_Exclusive;
        if (set.lockFd < 0) return code::Ok;
        if (!exclusive && ::flock(set.lockFd, LOCK_EX | LOCK_NB) != 0) {
            // A failed change of lock may have dropped the shared one.
            return ::flock(set.lockFd, LOCK_SH | LOCK_NB) == 0
                       ? code::Ok
                       : RecordFailure(code::AccessRefused, set.path,
                                       QStringLiteral("another program has it open for itself"));
        }
        if (Exec(set.db, "BEGIN IMMEDIATE") == SQLITE_OK) {
            if (RekeyRecords(set) && Exec(set.db, "COMMIT") == SQLITE_OK)
                set.folding = KeyFolding::Simple;
            if (!sqlite3_get_autocommit(set.db)) Exec(set.db, "ROLLBACK");
        }
        if (!exclusive && ::flock(set.lockFd, LOCK_SH | LOCK_NB) != 0)
            return RecordFailure(code::AccessRefused, set.path,
                                 QStringLiteral("another program has it open for itself"));
        return code::Ok;
    }

    static bool RekeyRecords(OpenSet& set) {
        // Only text beyond ASCII can fold differently: its length in bytes and characters differ.
        auto beyondAscii = [](const QByteArray& column) {
            return "length(CAST(" + column + " AS BLOB)) != length(" + column + ")";
        };
        QList<int> indexed;
        QByteArray select = "SELECT rowid, key";
        QByteArray where = " WHERE " + beyondAscii("key");
        QByteArray update = "UPDATE records SET ukey = ?1";
        for (int i = 1; i <= set.fields.size(); ++i) {
            if (set.fields[i - 1].indexWidth < 0) continue;
            const QByteArray n = QByteArray::number(i);
            indexed << i;
            select += ", f" + n;
            where += " OR " + beyondAscii("f" + n);
            update += ", x" + n + " = ?" + QByteArray::number(indexed.size() + 1);
        }
        update += " WHERE rowid = ?" + QByteArray::number(indexed.size() + 2);
        Stmt read, write;
        if (read.Prepare(set.db, select + " FROM records" + where) != SQLITE_OK ||
            write.Prepare(set.db, update) != SQLITE_OK)
            return false;
        const KeyFolding before = set.folding;
        set.folding = KeyFolding::Simple;
        int rc;
        while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            Use use(write.get());
            QList<QByteArray> texts{FoldKey(ColumnString(read.get(), 1))};
            for (int j = 0; j < indexed.size(); ++j) {
                QString value = ColumnString(read.get(), 2 + j);
                const FieldFormat& f = set.fields[indexed[j] - 1];
                if (f.type == FieldFormat::FixedText)
                    value = value.leftJustified(f.width, u' ', true);
                texts << set.IndexKey(indexed[j], value);
            }
            for (int j = 0; j < texts.size(); ++j) BindText(write.get(), j + 1, texts[j]);
            sqlite3_bind_int64(write.get(), int(texts.size()) + 1,
                               sqlite3_column_int64(read.get(), 0));
            if (sqlite3_step(write.get()) != SQLITE_DONE) break;  // two records would be one
        }
        set.folding = before;
        if (rc != SQLITE_DONE) return false;
        const QByteArray schema = QByteArray::number(kFirstSimpleFoldingSchema);
        return Exec(set.db, "INSERT INTO isam_info(name, value) VALUES ('schema', '" + schema +
                                "') ON CONFLICT(name) DO UPDATE SET value = excluded.value") ==
               SQLITE_OK;
    }

    // Write-ahead logging on local disks; the rollback journal where other machines may share
    // the file, because the log's shared memory index cannot work across a network.
    int ChooseJournal(OpenSet& set, const FileSetPaths& paths) {
        const bool wantWal = WantsWriteAhead(options_.journal, paths.directory);
        QByteArray current;
        set.Scalar("PRAGMA journal_mode", &current);
        if (set.readOnlyCause.isEmpty()) {
            QByteArray now;
            // Changing the mode needs the file to itself; when others have it open it stays
            // as it is, which is safe on a local disk.
            set.Scalar(wantWal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", &now);
            if (!now.isEmpty()) current = now;
        }
        set.wal = current.compare("wal", Qt::CaseInsensitive) == 0;
        if (set.wal && !wantWal && options_.journal == JournalPolicy::Auto)
            return RecordFailure(code::AccessRefused, set.path,
                                 QStringLiteral("another program keeps its log in a way that "
                                                "does not work over the network"));
        Exec(set.db, set.wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
        return code::Ok;
    }

    int Position(Handle handle, Cursor::State state) {
        OpenSet* set = Find(handle);
        if (!set) return code::BadHandle;
        set->cursor = Cursor{state, 0, {}, {}};
        set->ahead.valid = false;
        RowBatch rows;
        const int c = set->Fetch(0, kFirst, true, {}, {}, 1, rows);
        if (c != code::Ok) return c;
        return rows.isEmpty() ? code::NoRecord : code::Ok;
    }

    int ReadExact(OpenSet& set, int index, const QByteArray& key, bool keysOnly, Row& row) {
        set.ahead.valid = false;
        // A lookup by primary key is usually a single read: fetch just the record. An index
        // lookup usually starts a walk of that key: the other records of the key come along.
        const int limit = index == 0 ? 1 : kFirstBatch;
        RowBatch rows;
        const int c = set.Fetch(index, kEqual, keysOnly, key, {}, limit, rows);
        if (c != code::Ok) return c;
        if (rows.isEmpty()) {
            set.cursor = Cursor{Cursor::Before, index, key, {}};
            return code::NoRecord;
        }
        set.Unpack(rows.At(0), index, keysOnly, row);
        set.cursor = Cursor{Cursor::At, index, row.ix, row.ukey};
        if (index > 0) {
            const bool complete = rows.size() < limit;
            const bool more = rows.moreAfterKey;
            Keep(set, index, true, keysOnly, std::move(rows), 1);
            set.ahead.keyComplete = complete;
            set.ahead.moreAfterKey = more;
            set.ahead.key = key;
        }
        return code::Ok;
    }

    void Keep(OpenSet& set, int index, bool forward, bool keysOnly, RowBatch&& rows,
              qsizetype next) {
        ReadAhead& a = set.ahead;
        a.valid = true;
        a.index = index;
        a.forward = forward;
        a.keysOnly = keysOnly;
        a.stamp = g_writeStamp.load(std::memory_order_relaxed);
        a.fetched = std::chrono::steady_clock::now();
        a.rows = std::move(rows);
        a.next = next;
        a.batch = kFirstBatch;
        a.keyComplete = false;
        a.walked = 0;
    }

    bool AheadUsable(const OpenSet& set, int index, bool forward, bool keysOnly) const {
        const ReadAhead& a = set.ahead;
        return a.valid && a.index == index && a.forward == forward && (!a.keysOnly || keysOnly) &&
               a.stamp == g_writeStamp.load(std::memory_order_relaxed) &&
               std::chrono::steady_clock::now() - a.fetched < kReadAheadLifetime;
    }

    // The cursor expressed in the order of another index.
    void Reorder(OpenSet& set, int index, bool forward) {
        Cursor& c = set.cursor;
        if (c.index == index || c.state == Cursor::BeforeFirst || c.state == Cursor::AfterLast) {
            c.index = index;
            return;
        }
        if (c.state == Cursor::At) {
            if (index == 0) {
                c = Cursor{Cursor::At, 0, {}, c.ukey};
                return;
            }
            // Find the record's place in the other index, if it is still there.
            RowBatch rows;
            if (set.Fetch(0, kEqual, false, c.ukey, {}, 1, rows) == code::Ok && !rows.isEmpty()) {
                Row r;
                set.Unpack(rows.At(0), 0, false, r);
                c = Cursor{Cursor::At, index, set.IndexKey(index, r.fields[index - 1].toString()),
                           c.ukey};
                return;
            }
        }
        c = Cursor{forward ? Cursor::BeforeFirst : Cursor::AfterLast, index, {}, {}};
    }

    int ReadStep(OpenSet& set, int index, bool forward, int operation, const QByteArray& key,
                 bool keysOnly, Row& row) {
        Cursor& c = set.cursor;
        ReadAhead& a = set.ahead;
        // Decided once: the read-ahead must not expire between serving from it and not.
        const bool usable = c.index == index && AheadUsable(set, index, forward, keysOnly);
        if (c.inAhead) {
            // Leaving the read-ahead or switching index: the position needs its own keys.
            if (!usable || a.next >= a.rows.size()) {
                const RowBatch::View at = a.rows.At(a.next - 1);
                c.ukey = at.Bytes(1).toByteArray();
                c.ix = c.index > 0 ? at.Bytes(2).toByteArray() : QByteArray();
                c.inAhead = false;
            }
        }
        if (c.index != index) {
            a.valid = false;
            Reorder(set, index, forward);
        }
        if (usable && a.next >= a.rows.size() && a.keyComplete && (operation & op::KeyEquals) &&
            forward && key == a.key) {
            // Every record of the key has been read. With none after them the position passes
            // the end, as the read of the next record would have found.
            if (!a.moreAfterKey) {
                c = Cursor{Cursor::AfterLast, index, {}, {}};
                a.valid = false;
            }
            return code::NoRecord;
        }
        if (!usable || a.next >= a.rows.size()) {
            if ((forward && c.state == Cursor::AfterLast) ||
                (!forward && c.state == Cursor::BeforeFirst))
                return code::NoRecord;
            Kind kind;
            switch (c.state) {
                case Cursor::BeforeFirst:
                    kind = kFirst;
                    break;
                case Cursor::AfterLast:
                    kind = kLast;
                    break;
                case Cursor::At:
                    kind = forward ? kAfter : kBelow;
                    break;
                default:
                    kind = forward ? kAtLeast : kBelowKey;
                    break;
            }
            const bool continuing = a.valid && a.index == index && a.forward == forward;
            const int walked = continuing ? a.walked : 0;
            const int batch =
                continuing
                    ? std::min(a.batch * 2, walked >= kLongWalk ? kMaxBatch : kShortWalkBatch)
                    : kFirstBatch;
            // The used batch's buffers take the next one; its keys were copied out above.
            RowBatch rows = std::move(a.rows);
            a.valid = false;
            const QByteArray& first = index > 0 ? c.ix : (c.state == Cursor::At ? c.ukey : c.ix);
            const int result = set.Fetch(index, kind, keysOnly, first, c.ukey, batch, rows);
            if (result != code::Ok) return result;
            Keep(set, index, forward, keysOnly, std::move(rows), 0);
            a.batch = batch;
            a.walked = walked;
        }
        if (a.next >= a.rows.size()) {
            c = Cursor{forward ? Cursor::AfterLast : Cursor::BeforeFirst, index, {}, {}};
            a.valid = false;
            return code::NoRecord;
        }
        const QByteArrayView order = a.rows.At(a.next).Bytes(OpenSet::OrderColumn(index));
        // A restricted walk ends at the first record outside the restriction; the position
        // stays on the last record returned.
        if ((operation & op::KeyEquals) && order != key) return code::NoRecord;
        if ((operation & op::KeyBeginsWith) && !order.startsWith(key)) return code::NoRecord;
        if ((operation & op::KeyAtLeast) && order < QByteArrayView(key)) return code::NoRecord;
        // A keys-only read may be served whole records: unpack them as they were fetched.
        set.Unpack(a.rows.At(a.next++), index, a.keysOnly, row, false);
        ++a.walked;
        c.state = Cursor::At;
        c.index = index;
        c.inAhead = true;
        return code::Ok;
    }

    sqlite3_stmt* PutStatement(OpenSet& set, int putMode, int& rc, quint64 empty = 0,
                               int rows = 1) {
        // Prepared once per mode, pattern and row count: the text is only built the first
        // time. Patterns are few within a batch; the cache is emptied before it grows large.
        const int id = PutStatementId(putMode);
        if (empty == 0 && rows == 1) {
            if (auto it = set.statements.find(id); it != set.statements.end()) {
                rc = SQLITE_OK;
                return it->second->get();
            }
            return set.Statement(id, PutSql(set.fields, putMode, 0, 1), rc);
        }
        const std::pair<quint64, int> pattern{empty, putMode * 2 + (rows > 1 ? 1 : 0)};
        if (auto it = set.patternPuts.find(pattern); it != set.patternPuts.end()) {
            rc = SQLITE_OK;
            return it->second->get();
        }
        if (set.patternPuts.size() >= kMaxPatternPuts) set.patternPuts.clear();
        auto stmt = std::make_unique<Stmt>();
        rc = stmt->Prepare(set.db, PutSql(set.fields, putMode, empty, rows));
        if (rc != SQLITE_OK) return nullptr;
        return (set.patternPuts[pattern] = std::move(stmt))->get();
    }

    // Runs one write statement as one write (BeginWrite .. EndWrite).
    int WriteStep(OpenSet& set, sqlite3_stmt* s, bool mustChange) {
        if (const int c = BeginWrite(set); c != code::Ok) return c;
        const int rc = sqlite3_step(s);
        int result = rc == SQLITE_DONE ? code::Ok : set.Fail(rc);
        if (result == code::Ok && mustChange && sqlite3_changes(set.db) == 0)
            result = code::NoRecord;
        sqlite3_reset(s);
        return EndWrite(set, result);
    }

    // Runs a statement without rows kept among the set's statements; its code.
    static int Step(OpenSet& set, StatementId id, const char* sql) {
        int rc = SQLITE_OK;
        sqlite3_stmt* s = set.Statement(id, sql, rc);
        if (!s) return set.Fail(rc);
        rc = sqlite3_step(s);
        sqlite3_reset(s);
        return rc == SQLITE_DONE ? code::Ok : set.Fail(rc);
    }

    // Starts one write: a transaction of its own, or inside a group a savepoint of the
    // group's. BEGIN IMMEDIATE takes the write lock first, so a write never starts as a read
    // that later cannot be upgraded. Nothing is written into a file found damaged.
    static int BeginWrite(OpenSet& set) {
        if (set.group == OpenSet::Group::Lost) return set.groupLost;
        const bool grouped = set.group == OpenSet::Group::Open;
        if (set.IsDamaged()) {
            const int c = set.MarkDamaged();
            return grouped ? LoseGroup(set, c) : c;
        }
        if (!grouped) return Step(set, kBegin, "BEGIN IMMEDIATE");
        const int c = Step(set, kSavepoint, "SAVEPOINT isam_write");
        return c == code::Ok ? c : LoseGroup(set, c);
    }

    // Ends a write begun by BeginWrite that answered `result`: commits it, or keeps it in the
    // group, or undoes it. A refused or busy write inside a group undoes only itself; any
    // other failure undoes the group. The write's final code.
    static int EndWrite(OpenSet& set, int result) {
        if (set.group == OpenSet::Group::Open) {
            if (sqlite3_get_autocommit(set.db)) {
                // SQLite ended the group's transaction itself.
                return LoseGroup(set, result == code::Ok ? TransactionEnded(set) : result);
            }
            if (result == code::Ok) {
                const int c = Step(set, kRelease, "RELEASE isam_write");
                if (c != code::Ok) return LoseGroup(set, c);
                ++set.writes;
                g_writeStamp.fetch_add(1, std::memory_order_relaxed);
                return c;
            }
            if (result != code::NoRecord && result != code::Duplicate &&
                result != code::InvalidKey && result != code::Busy)
                return LoseGroup(set, result);
            if (Step(set, kRollbackTo, "ROLLBACK TO isam_write") != code::Ok ||
                Step(set, kRelease, "RELEASE isam_write") != code::Ok)
                return LoseGroup(set, RecordFailure(code::IoError, set.path,
                                                    QStringLiteral("a write cannot be undone")));
            return result;
        }
        if (result == code::Ok) result = Step(set, kCommit, "COMMIT");
        if (result != code::Ok && !sqlite3_get_autocommit(set.db)) Exec(set.db, "ROLLBACK");
        if (result == code::Ok) {
            set.dirty = true;
            ++set.writes;
            g_writeStamp.fetch_add(1, std::memory_order_relaxed);
        }
        return result;
    }

    // Undoes an open group after a failure `result` (0: asked to); later writes answer the
    // failure until VMXEndGroup. What reads had seen of the group is gone.
    static int LoseGroup(OpenSet& set, int result) {
        if (!sqlite3_get_autocommit(set.db)) Exec(set.db, "ROLLBACK");
        // Busy must not be retried: the group is gone.
        set.groupLost = result == code::Busy ? TransactionEnded(set) : result;
        set.group = OpenSet::Group::Lost;
        ++set.writes;
        g_writeStamp.fetch_add(1, std::memory_order_relaxed);
        return set.groupLost;
    }

    static int TransactionEnded(const OpenSet& set) {
        return RecordFailure(code::IoError, set.path,
                             QStringLiteral("its open transaction was ended by the database"));
    }

    // Ends the group state of `set` and passes `result` on.
    static int Ungroup(OpenSet& set, int result) {
        set.group = OpenSet::Group::None;
        set.groupLost = code::Ok;
        return result;
    }

    static constexpr size_t kMaxPatternPuts = 64;
    static constexpr int kRowsPerPut = 16;
    EngineOptions options_;
    std::map<Handle, std::unique_ptr<OpenSet>> sets_;
    Handle next_ = 0;
};

}  // namespace

std::unique_ptr<Engine> CreateSqliteEngine(const EngineOptions& options) {
    return std::make_unique<SqliteEngine>(options);
}

}  // namespace oravel::isam
