#pragma once
// The storage engine's schema: the version a file set's layout has, and the SQL text of its
// tables and of the statements that read and write its records.

#include <QByteArray>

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

}  // namespace oravel::isam::detail
