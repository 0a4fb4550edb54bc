#pragma once
// The storage engine's statement helpers: prepared statements and their scopes, binding and
// reading text, and SQLite's result codes mapped to the engine's codes.

#include <sqlite3.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

#include "platform/isam/keys.h"

namespace oravel::isam::detail {

inline const QString kDamagedCause =
    QStringLiteral("the file is damaged; restore it from a backup (File > Restore Data)");
inline const QString kForeignCause = QStringLiteral("it is not a data file of Oravel");

// The engine's code for an SQLite result code; `db` gives the system error of an I/O failure.
int MapError(sqlite3* db, int rc);

// A prepared statement that is reset when the scope that used it ends, so no read
// transaction outlives the call.
class Stmt {
  public:
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt() { sqlite3_finalize(stmt_); }
    int Prepare(sqlite3* db, const QByteArray& sql) {
        return sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                  &stmt_, nullptr);
    }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

class Use {
  public:
    // `clear` false leaves the bound values for a caller that binds every parameter again
    // before the next step: clearing a statement of hundreds of parameters costs more than a row.
    explicit Use(sqlite3_stmt* s, bool clear = true) : s_(s), clear_(clear) {}
    ~Use() {
        sqlite3_reset(s_);
        if (clear_) sqlite3_clear_bindings(s_);
    }
    sqlite3_stmt* operator*() const { return s_; }

  private:
    sqlite3_stmt* s_;
    bool clear_;
};

inline void BindText(sqlite3_stmt* s, int i, const QByteArray& utf8) {
    sqlite3_bind_text(s, i, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
}

// The text bound to one put statement, kept until the statement has run.
class PutTexts {
  public:
    // Starts a put. The buffer grows to what the last put needed, so the records of a batch,
    // which are much alike, rarely convert a field on its own.
    void Reset() {
        if (wanted_ > qsizetype(ascii_.size())) ascii_.resize(size_t(wanted_) * 2);
        used_ = 0;
        wanted_ = 0;
        other_.clear();
    }
    // Binds `text` as UTF-8, folded as a key (keys.h) when `upper`.
    void Bind(sqlite3_stmt* s, int i, const QString& text, bool upper,
              KeyFolding folding = KeyFolding::Simple) {
        const qsizetype n = text.size();
        if (n == 0) {
            sqlite3_bind_text(s, i, "", 0, SQLITE_STATIC);
            return;
        }
        wanted_ += n;
        if (n <= qsizetype(ascii_.size()) - used_) {
            const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
            char* out = ascii_.data() + used_;
            char16_t any = 0;
            // Two plain loops rather than one with a test per character: the compiler turns
            // these into vector code.
            for (qsizetype k = 0; k < n; ++k) {
                any |= in[k];
                out[k] = char(in[k]);
            }
            if (upper) {
                for (qsizetype k = 0; k < n; ++k)
                    if (out[k] >= 'a' && out[k] <= 'z') out[k] = char(out[k] - 32);
            }
            // Below 0x80 UTF-8 is the code unit itself, and upper case only changes a-z.
            if (any < 0x80) {
                sqlite3_bind_text(s, i, out, int(n), SQLITE_STATIC);
                used_ += n;
                return;
            }
        }
        BindBytes(s, i, upper ? FoldKey(text, folding) : text.toUtf8());
    }
    void BindBytes(sqlite3_stmt* s, int i, QByteArray&& utf8) {
        other_.push_back(std::move(utf8));
        BindText(s, i, other_.back());
    }

  private:
    std::vector<char> ascii_;
    qsizetype used_ = 0;
    qsizetype wanted_ = 0;
    // A list of arrays moves the arrays' headers, never their bytes, when it grows.
    QList<QByteArray> other_;
};

inline QByteArray ColumnBytes(sqlite3_stmt* s, int i) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? QByteArray(p, sqlite3_column_bytes(s, i)) : QByteArray();
}

inline QString ColumnString(sqlite3_stmt* s, int i) {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, i)) : QString();
}

inline int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs a statement of one row and keeps its first column as text or number; SQLite's code.
int Scalar(sqlite3* db, const char* sql, QByteArray* text = nullptr,
           sqlite3_int64* number = nullptr);

}  // namespace oravel::isam::detail
