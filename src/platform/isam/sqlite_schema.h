#pragma once
// The storage engine's schema: the version a file set's layout has, and the SQL text of its
// tables and of the statements that read and write its records.

#include <QByteArray>
#include <QList>
#include <QVarLengthArray>

#include "platform/isam/isam.h"

namespace oravel::isam::detail {

// 1: keys folded with the full upper-case mapping; 2: with the simple one (keys.h).
constexpr int kSchemaVersion = 2;
constexpr int kFirstSimpleFoldingSchema = 2;

// Statement kinds per index; order of the index is (ix, ukey) for secondary indexes, ukey for
// the primary key.
enum Kind {
    kFirst,     // from the start
    kLast,      // from the end, backwards
    kAfter,     // after a record
    kAtLeast,   // from the first key >= a search key
    kBelow,     // before a record, backwards
    kBelowKey,  // before the first key >= a search key, backwards
    kEqual,     // the first record of a key
    kKindCount
};

inline QByteArray ColumnType(const FieldFormat& f) {
    switch (f.type) {
        case FieldFormat::Integer:
            return "INTEGER";
        case FieldFormat::Double:
            return "REAL";
        default:
            return "TEXT";
    }
}

// Ids of the statements a set keeps prepared: the read statements from 0 up
// (ReadStatementId), the others below 0.
enum StatementId : int {
    kDeleteRecord = -2,
    kReadNote = -3,
    kWriteNote = -4,
    kCountBelow = -5,
    kKeyAt = -6,
    kPutFirst = -10,  // then one per put mode, downwards
    kBegin = -20,
    kCommit = -21,
    kSavepoint = -22,
    kRelease = -23,
    kRollbackTo = -24,
    kCheckRecords = -30,
    kCheckIndexFirst = -40,  // then two per stage of a check, downwards
};

constexpr int ReadStatementId(int index, Kind kind, bool keysOnly) {
    return (index * kKindCount + kind) * 2 + (keysOnly ? 1 : 0);
}
constexpr int PutStatementId(int putMode) { return kPutFirst - putMode; }
// An index stage of a check (from 1), before and after it has walked its first entry.
constexpr int CheckIndexStatementId(int stage, bool positioned) {
    return kCheckIndexFirst - 2 * stage - (positioned ? 1 : 0);
}

// ", f1, f2, ...": the field columns in order.
QByteArray FieldColumns(const QList<FieldFormat>& fields);

// The tables and indexes of a new file set, in one transaction, with the rollback journal.
QByteArray CreateSql(const QList<FieldFormat>& fields);

// A query that prepares only when the records table has every column the format needs.
QByteArray ShapeSql(const QList<FieldFormat>& fields);

// SELECT for one read kind on one index; keys-only selects only what the keys need. Its
// columns: key, ukey, the index key (index > 0), then the fields, or for keys only the
// indexed field; an exact read of a secondary index adds whether records follow the key.
// Parameters :a and :b are the position, :n the row limit.
QByteArray ReadSql(const QList<FieldFormat>& fields, int index, Kind kind, bool keysOnly);

// Storage classes of the columns a read statement selects (see ReadSql).
QVarLengthArray<char, 64> ReadColumnTypes(const QList<FieldFormat>& fields, int index,
                                          bool keysOnly);

// The parameters of one row of a put: both keys, the fields and the index columns.
int PutParams(const QList<FieldFormat>& fields);

// The put statement of a mode; the fields in `empty` are written as '' instead of bound.
// Each row's parameters keep their numbers either way: from the row's base, +1 the
// upper-cased key, +2 the key, then the fields and the index columns in order. Only
// Write takes several rows.
QByteArray PutSql(const QList<FieldFormat>& fields, int putMode, quint64 empty, int rows);

}  // namespace oravel::isam::detail
