#pragma once
// The keyed record store every data file of a calendar set lives in. A file set is one logical
// file of records of fixed field layout (its record-format string), found by a unique primary
// key and by optional secondary indexes, with named text notes. The operations, their
// arguments and their return codes are what every caller relies on; the backend behind them
// (SQLite today) is interchangeable.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace oravel::isam {

// A handle of an open file set; valid handles are positive.
using Handle = int;
constexpr Handle kNoHandle = 0;

// Return codes.
namespace code {
constexpr int Ok = 0;
constexpr int NoRecord = 1;       // end of file, or no record satisfies the read
constexpr int Duplicate = 2;      // duplicate key on insert
constexpr int AccessRefused = 3;  // locked by another user in a conflicting mode
constexpr int OpenFailed = 4;     // the file set could not be opened or closed
constexpr int BadHandle = 5;      // the handle is not open
constexpr int InvalidKey = 6;     // empty key, wrong index or operation, or wrong field count
constexpr int ReadOnly = 8;       // a write through a handle opened read-only
constexpr int DiskFull = 11;      // not enough disk space
constexpr int Missing = 13;       // the file set does not exist
constexpr int Damaged = 14;       // corrupt, truncated or foreign: not a file set to write into
constexpr int Busy = 19;          // locked for a moment by another user: retry
constexpr int IoError = 20;       // any other failure of the underlying storage
}  // namespace code

// Database modes (third argument of VMXOpen).
enum DbMode {
    Read_Only_Exclusive = 0,
    Read_Write_Exclusive = 1,
    Read_Only_Shared = 2,
    Read_Write_Shared = 3,
};
[[nodiscard]] inline bool IsReadOnlyMode(int mode) {
    return mode == Read_Only_Exclusive || mode == Read_Only_Shared;
}

// Read operations of VMXGet: one base plus modifiers.
namespace op {
constexpr int Exact = 1;           // the record whose key equals the search key
constexpr int Next = 2;            // the record after the current position
constexpr int Previous = 4;        // the record before the current position
constexpr int KeyEquals = 32;      // with Next: only a record whose key equals the search key
constexpr int KeyBeginsWith = 64;  // with Next/Previous: only a key beginning with the search key
constexpr int KeyAtLeast = 2048;   // with Previous: only a key >= the search key
constexpr int FillRecord = 4096;   // fill the record (the default)
constexpr int KeysOnly = 8192;     // fill the found keys only, leave the record untouched
}  // namespace op

// Put modes of VMXPut.
namespace put {
constexpr int Write = 0;        // insert or replace
constexpr int InsertOnly = 1;   // code 2 when the key exists
constexpr int ReplaceOnly = 2;  // code 1 when the key does not exist
}  // namespace put

// A put's answer that refuses this one record (the key missing for replace-only, taken for
// insert-only, or not valid) rather than telling of a failed storage.
[[nodiscard]] inline bool RefusesRecord(int result) {
    return result == code::NoRecord || result == code::Duplicate || result == code::InvalidKey;
}

// The fields of one record in the order of the format string: QString for text fields,
// int for integer fields, double for double fields.
using Fields = QList<QVariant>;

// When the records of a batch put (VMXPutMany) are on disk: when it returns, or at the next
// VMXFlush of the handle.
enum class Durability { Now, AtFlush };

// One record of a batch put (VMXPutMany).
struct PutItem {
    QString key;
    Fields record;
    int putMode = put::Write;
};

// What VmxInfo tells about an open file set.
struct FileInfo {
    qint32 Record_Count = 0;
    qint16 Field_Count = 0;
    qint16 Index_Count = 0;  // secondary indexes
    qint16 Db_Mode = 0;
    QString Format_Text;  // the record-format string the set was created with
    QString Path;         // the database file
};

// How a file set's journal is kept. Auto uses write-ahead logging on local file systems and the
// rollback journal on network file systems, where shared-memory logging cannot work.
enum class JournalPolicy { Auto, WriteAhead, Rollback };

struct EngineOptions {
    JournalPolicy journal = JournalPolicy::Auto;
};

class Engine {
  public:
    virtual ~Engine() = default;

    // Creates an empty file set `name` (full path without extension) with a record-format
    // string. The size arguments are accepted for compatibility and do not limit anything.
    // An existing file set is code 2.
    [[nodiscard]] virtual int VMXCreate(const QString& name, int keySize, int blockSize,
                                        int reserved1, int reserved2, const QString& format) = 0;
    [[nodiscard]] virtual int VMXOpen(const QString& name, int reserved, int mode,
                                      Handle& handle) = 0;
    [[nodiscard]] virtual int VMXClose(Handle handle) = 0;
    // Deletes a whole file set; it must not be open. Code 13 when there is none.
    [[nodiscard]] virtual int VmxKill(const QString& name) = 0;

    // index 0 reads by primary key, index n > 0 by the secondary index on field n. On code 0
    // the found keys are set (for index 0 both are the primary key) and the record is filled
    // unless KeysOnly is given; otherwise they are left untouched.
    [[nodiscard]] virtual int VMXGet(Handle handle, int index, int operation,
                                     const QString& searchKey, QString& foundIndexKey,
                                     QString& foundPrimaryKey, Fields& record) = 0;
    [[nodiscard]] virtual int VMXPut(Handle handle, const QString& key, const Fields& record,
                                     int putMode) = 0;
    // Puts many records in one transaction. Each item is put as VMXPut would put it and gets
    // its own code in `codes`: 0, 1 (replace-only, key missing), 2 (insert-only, key exists) or
    // 6 (empty key, wrong field count, unknown mode); a refused item does not stop the others.
    // A storage failure (busy, read-only, disk full, ...) writes none of them: it is returned
    // and every code is set to it. On code 0 the records appear to other programs all at once
    // and survive the program's end, however it ends; with Durability::Now they are also on
    // disk, as after VMXFlush, while with AtFlush a power cut before the next VMXFlush may
    // lose them, which spares a long run of batches a disk sync each.
    //
    // This base version, for engines that only wrap another one, puts the items one by one and
    // flushes; it is not all-or-nothing. Every backend overrides it.
    [[nodiscard]] virtual int VMXPutMany(Handle handle, const QList<PutItem>& items,
                                         QList<int>& codes,
                                         Durability durability = Durability::Now) {
        codes.clear();
        for (const PutItem& item : items) {
            const int c = VMXPut(handle, item.key, item.record, item.putMode);
            if (c != code::Ok && !RefusesRecord(c)) {
                while (codes.size() < items.size()) codes.push_back(c);
                return c;
            }
            codes.push_back(c);
        }
        return durability == Durability::Now ? VMXFlush(handle) : code::Ok;
    }
    [[nodiscard]] virtual int VMXDelete(Handle handle, const QString& key) = 0;
    // Makes every record written through this handle durable on disk. Inside a group it syncs
    // what was committed before the group; the group's own writes wait for its end.
    [[nodiscard]] virtual int VMXFlush(Handle handle) = 0;

    // A group gathers the writes through one handle (puts, batch puts, deletes, notes) into
    // one transaction, so a long run of small writes costs one commit and one sync instead
    // of one each. VMXBeginGroup takes the write lock (code 19 when another program holds
    // it: retry; code 6 when a group is open already). Inside it every write still succeeds
    // or fails alone: a refused one (codes 1, 2, 6) undoes only itself, and a busy answer
    // undoes only itself and may be retried. Reads through the handle see the group's
    // writes; other programs and handles see none of them, and cannot write, until the end.
    // A storage failure (read-only, disk full, damage, I/O) undoes the whole group: the write
    // answers it, so does every later write until VMXEndGroup, and VMXEndGroup with commit.
    //
    // VMXEndGroup commits (with Durability::Now also syncs, as VMXFlush does) or rolls back.
    // A busy commit (other programs still reading a file kept with the rollback journal)
    // leaves the group open: retry. Any other failed commit undoes the group. Without an open
    // group it does nothing and answers 0. Closing a handle rolls its open group back.
    //
    // These base versions, for backends without transactions, do nothing: every write there
    // stands alone.
    [[nodiscard]] virtual int VMXBeginGroup(Handle handle) {
        (void)handle;
        return code::Ok;
    }
    [[nodiscard]] virtual int VMXEndGroup(Handle handle, bool commit,
                                          Durability durability = Durability::Now) {
        (void)handle;
        (void)commit;
        (void)durability;
        return code::Ok;
    }
    // Positions before the first record (code 1 when the set is empty) or after the last.
    [[nodiscard]] virtual int VmxBof(Handle handle, int reserved = 0) = 0;
    [[nodiscard]] virtual int VmxEOF(Handle handle, int reserved = 0) = 0;
    [[nodiscard]] virtual int VmxInfo(Handle handle, FileInfo& info) = 0;

    // Reads by position in primary-key order, for a list that shows a large file set a part
    // at a time. VmxCountBelow counts the records whose key comes before `key` (the row `key`
    // has, or would have); VmxKeyAt gives the primary key of the record at `row` (from 0;
    // code 1 past the end). Neither moves the position of the handle. Both cost a walk of
    // the keys' index up to the place (milliseconds for a million records), never of records.
    //
    // These base versions, for backends without such reads, answer code 6: the caller walks.
    [[nodiscard]] virtual int VmxCountBelow(Handle handle, const QString& key, qint64& count) {
        (void)handle;
        (void)key;
        count = 0;
        return code::InvalidKey;
    }
    [[nodiscard]] virtual int VmxKeyAt(Handle handle, qint64 row, QString& key) {
        (void)handle;
        (void)row;
        key.clear();
        return code::InvalidKey;
    }
    // A missing note reads as code 1 with an empty value.
    [[nodiscard]] virtual int VMXReadNote(Handle handle, const QString& name, QString& value) = 0;
    [[nodiscard]] virtual int VMXWriteNote(Handle handle, const QString& name,
                                           const QString& value) = 0;

    // Looks for damage in the next part of an open file set, for about `budgetMs` milliseconds
    // (0 or less: to the end of the pass), so an idle window can check a large file a slice at
    // a time. Code 0: nothing found so far, and `passDone` tells whether the whole file has now
    // been read (the next call starts a new pass). Code 14: the file is damaged; from then on
    // every write into it through this program is refused with code 14, while reads go on.
    // Code 19: another program is writing; try again later.
    //
    // This base version, for backends without checks of their own, finds nothing.
    [[nodiscard]] virtual int VMXCheckStep(Handle handle, int budgetMs, bool& passDone) {
        (void)handle;
        (void)budgetMs;
        passDone = true;
        return code::Ok;
    }

    // File-set housekeeping for conversion and backup; the sets must not be open.
    [[nodiscard]] virtual bool FileSetExists(const QString& name) = 0;
    // Renames file set `from` to `to` (full paths without extension); code 2 if `to` exists.
    [[nodiscard]] virtual int RenameFileSet(const QString& from, const QString& to) = 0;
    // Puts file set `from` in the place of the existing set `to` in one atomic step, so a crash
    // leaves either the old or the new set under that name, never neither.
    [[nodiscard]] virtual int ReplaceFileSet(const QString& from, const QString& to) = 0;
    // The files that make up a closed file set on disk, for copying it whole.
    [[nodiscard]] virtual QStringList FileSetFiles(const QString& name) = 0;
};

// Words for the user on why the last failed operation of this program failed, naming the file
// and the cause ("/home/anna/oravel/appt.isd: the disk is full."), to be shown after the fixed
// text of the code. Empty when the last failure that left words had another code.
[[nodiscard]] QString LastFailureDetail(int code);

// For backends: keeps the words for a failure and returns its code.
[[nodiscard]] int RecordFailure(int code, const QString& file, const QString& cause);

// The SQLite backend.
[[nodiscard]] std::unique_ptr<Engine> CreateSqliteEngine(const EngineOptions& options = {});

// A field of a record-format string.
struct FieldFormat {
    enum Type { Text, Integer, Double, FixedText } type = Text;
    int width = 0;        // FixedText: its width
    int indexWidth = -1;  // -1: not a secondary index; 0: index of the full width; n: first n chars
};

// Parses a record-format string ("%$$X50$", "X$*100,$,$,$"); false when it is malformed.
[[nodiscard]] bool ParseFormat(const QString& format, QList<FieldFormat>& fields);

}  // namespace oravel::isam
