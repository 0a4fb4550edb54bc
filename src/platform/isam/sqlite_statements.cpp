/*
 * Turns SQLite result codes into the engine's own and runs one-off queries for a single value.
 * Scalar hands back the raw SQLite code, which MapError can translate.
 */
#include "platform/isam/sqlite_statements.h"

#include <cerrno>

#include "platform/isam/isam.h"

namespace oravel::isam::detail {

int MapError(sqlite3* db, int rc) {
    // The low byte is the primary code, so extended codes share a case: SQLITE_CONSTRAINT_UNIQUE,
    // 2067, becomes 19, SQLITE_CONSTRAINT.
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return code::Ok;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return code::Busy;
        case SQLITE_FULL:
            return code::DiskFull;
        case SQLITE_READONLY:
            return code::ReadOnly;
        case SQLITE_CONSTRAINT:
            return code::Duplicate;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_FORMAT:
            return code::Damaged;
        case SQLITE_CANTOPEN:
            return code::OpenFailed;
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return code::AccessRefused;
        case SQLITE_IOERR: {
            // A full disk or quota can surface as a plain I/O error; only the system error tells
            // them apart.
            const int err = db ? sqlite3_system_errno(db) : 0;
            if (err == ENOSPC || err == EDQUOT || err == EFBIG) return code::DiskFull;
            return code::IoError;
        }
        default:
            return code::IoError;
    }
}

// Success is SQLITE_ROW, not SQLITE_OK; with SQLITE_DONE no row came and the outputs keep their
// values.
int Scalar(sqlite3* db, const char* sql, QByteArray* text, sqlite3_int64* number) {
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) {
            if (text) *text = ColumnBytes(s, 0);
            if (number) *number = sqlite3_column_int64(s, 0);
        }
    }
    sqlite3_finalize(s);
    return rc;
}

}  // namespace oravel::isam::detail
