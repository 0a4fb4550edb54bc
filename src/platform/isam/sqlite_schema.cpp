/*
 * Builds, from a file set's field list, the SQL text that creates, checks, reads and writes its
 * records table; nothing here runs a statement. Field i, counted from 1, is column f<i>, and a
 * field with indexWidth of 0 or more also has an index column x<i>. The functions agree only
 * through column order: ReadColumnTypes follows the select list of ReadSql, and PutParams the
 * column list of PutSql. A change to one of a pair needs the same change in the other.
 */
#include "platform/isam/sqlite_schema.h"

#include <sqlite3.h>

namespace oravel::isam::detail {

QByteArray FieldColumns(const QList<FieldFormat>& fields) {
    QByteArray cols;
    for (int i = 1; i <= fields.size(); ++i) cols += ", f" + QByteArray::number(i);
    return cols;
}

// For index 2, kAfter and keys only the result is "SELECT key, ukey, x2, f2 FROM records WHERE
// (x2, ukey) > (:a, :b) ORDER BY x2, ukey LIMIT :n".
QByteArray ReadSql(const QList<FieldFormat>& fields, int index, Kind kind, bool keysOnly) {
    const QByteArray n = QByteArray::number(index);
    const QByteArray x = "x" + n;
    QByteArray sql = "SELECT key, ukey";
    if (index > 0) sql += ", " + x;
    sql += keysOnly ? (index > 0 ? ", f" + n : QByteArray()) : FieldColumns(fields);
    // An exact index read also tells whether records follow the key's, so the walk of the
    // key knows how it ends without another read.
    if (index > 0 && kind == kEqual) sql += ", EXISTS (SELECT 1 FROM records WHERE " + x + " > :a)";
    sql += " FROM records";
    const QByteArray asc = index > 0 ? " ORDER BY " + x + ", ukey" : " ORDER BY ukey";
    const QByteArray desc =
        index > 0 ? " ORDER BY " + x + " DESC, ukey DESC" : " ORDER BY ukey DESC";
    // Several records may share an index key, so a position is the pair with ukey, compared left
    // to right. After ('LEE', 'A') comes ('LEE', 'B'), which a test on x alone would skip.
    const QByteArray pos = index > 0 ? "(" + x + ", ukey)" : "ukey";
    const QByteArray arg = index > 0 ? "(:a, :b)" : ":a";
    // A search key has no ukey, so it is compared with the key column alone and takes in or leaves
    // out records of equal key together.
    const QByteArray col = index > 0 ? x : "ukey";
    switch (kind) {
        case kFirst:
            sql += asc;
            break;
        case kLast:
            sql += desc;
            break;
        case kAfter:
            sql += " WHERE " + pos + " > " + arg + asc;
            break;
        case kAtLeast:
            sql += " WHERE " + col + " >= :a" + asc;
            break;
        case kBelow:
            sql += " WHERE " + pos + " < " + arg + desc;
            break;
        case kBelowKey:
            sql += " WHERE " + col + " < :a" + desc;
            break;
        case kEqual:
            sql += " WHERE " + col + " = :a" + asc;
            break;
        default:
            break;
    }
    sql += " LIMIT :n";
    return sql;
}

// Follows the select list of ReadSql up to the fields; the EXISTS column that ends an exact index
// read has no entry.
QVarLengthArray<char, 64> ReadColumnTypes(const QList<FieldFormat>& fields, int index,
                                          bool keysOnly) {
    auto typeOf = [](const FieldFormat& f) {
        return char(f.type == FieldFormat::Integer  ? SQLITE_INTEGER
                    : f.type == FieldFormat::Double ? SQLITE_FLOAT
                                                    : SQLITE_TEXT);
    };
    QVarLengthArray<char, 64> types{SQLITE_TEXT, SQLITE_TEXT};
    if (index > 0) types.push_back(SQLITE_TEXT);
    if (keysOnly) {
        if (index > 0) types.push_back(typeOf(fields[index - 1]));
    } else {
        for (const FieldFormat& f : fields) types.push_back(typeOf(f));
    }
    return types;
}

QByteArray CreateSql(const QList<FieldFormat>& fields) {
    QByteArray cols;
    QByteArray indexCols;
    QByteArray indexes;
    for (int i = 0; i < fields.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        cols += ", f" + n + " " + ColumnType(fields[i]) + " NOT NULL";
        // Width 0 still counts as indexed; only a negative width means no index column.
        if (fields[i].indexWidth >= 0) {
            indexCols += ", x" + n + " TEXT NOT NULL";
            // With ukey as second column the index already has the order ReadSql asks for, so a
            // walk needs no sort.
            indexes += "CREATE INDEX records_x" + n + " ON records(x" + n + ", ukey);";
        }
    }
    // The journal mode stands before BEGIN because SQLite does not change it inside a transaction.
    // The text opens the transaction without ending it, so the commit is left to the caller.
    return "PRAGMA journal_mode=DELETE; BEGIN;"
           "CREATE TABLE isam_info(name TEXT PRIMARY KEY, value TEXT NOT NULL);"
           "CREATE TABLE notes(name TEXT PRIMARY KEY COLLATE NOCASE, value TEXT NOT NULL);"
           "CREATE TABLE records(ukey TEXT NOT NULL UNIQUE, key TEXT NOT NULL" +
           cols + indexCols + ");" + indexes;
}

QByteArray ShapeSql(const QList<FieldFormat>& fields) {
    QByteArray sql = "SELECT key, ukey" + FieldColumns(fields);
    // Naming an absent column makes the prepare fail, which is the whole test; further columns in
    // the table go unnoticed.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].indexWidth >= 0) sql += ", x" + QByteArray::number(i + 1);
    sql += " FROM records LIMIT 0";
    return sql;
}

QByteArray PutSql(const QList<FieldFormat>& fields, int putMode, quint64 empty, int rows) {
    // The columns in parameter order: the keys, the fields, the index columns.
    QList<QByteArray> columns{"ukey", "key"};
    for (int i = 1; i <= fields.size(); ++i) columns << "f" + QByteArray::number(i);
    for (int i = 1; i <= fields.size(); ++i)
        if (fields[i - 1].indexWidth >= 0) columns << "x" + QByteArray::number(i);
    const int params = int(columns.size());
    // The value of column c (0-based) in the row whose parameters follow `base`.
    auto value = [&](int c, int base) -> QByteArray {
        const int field = c - 2;
        const bool literal = field >= 0 && field < fields.size() && (empty & (quint64(1) << field));
        // Explicit numbers keep a skipped parameter from shifting the others. With three fields
        // and an index on the second there are 6 per row, so f1 of the second row (c = 2, base 6)
        // is ?9.
        return literal ? QByteArray("''") : "?" + QByteArray::number(base + c + 1);
    };
    // `rows` has no effect here. An unknown ukey makes the UPDATE succeed with no row changed.
    if (putMode == put::ReplaceOnly) {
        QByteArray sets = "key = ?2";
        for (int c = 2; c < params; ++c) sets += ", " + columns[c] + " = " + value(c, 0);
        return "UPDATE records SET " + sets + " WHERE ukey = ?1";
    }
    QByteArray values;
    for (int r = 0; r < rows; ++r) {
        QList<QByteArray> row;
        for (int c = 0; c < params; ++c) row << value(c, r * params);
        values += (r ? ", (" : "(") + row.join(", ") + ")";
    }
    QByteArray sql = "INSERT INTO records(" + columns.join(", ") + ") VALUES " + values;
    // Without a conflict clause an existing ukey fails as a constraint error.
    if (putMode == put::InsertOnly) return sql;
    QList<QByteArray> updates;
    // Starts at 1 because ukey is the conflict target and already equal.
    for (int c = 1; c < params; ++c) updates << columns[c] + " = excluded." + columns[c];
    return sql + " ON CONFLICT(ukey) DO UPDATE SET " + updates.join(", ");
}

// Must equal the column count in PutSql, as it gives the distance between the parameters of two
// rows.
int PutParams(const QList<FieldFormat>& fields) {
    int params = 2 + int(fields.size());
    for (const FieldFormat& f : fields) params += f.indexWidth >= 0 ? 1 : 0;
    return params;
}

}  // namespace oravel::isam::detail
