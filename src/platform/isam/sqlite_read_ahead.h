#pragma once
// The storage engine's read-ahead: the rows a walk fetches before it reads them, where a
// handle stands in an index, and the rows a read returns.

#include <sqlite3.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVarLengthArray>
#include <atomic>
#include <chrono>
#include <cstring>

#include "platform/isam/isam.h"

namespace oravel::isam::detail {

// Read-ahead: a walk fetches the rows it is about to read in batches. A batch is dropped when
// anything in this process writes, and it is trusted only briefly, so a walk sees another
// program's changes as promptly as a walk without read-ahead would in practice.
// Batches grow from 16 rows; beyond 64 only once a walk has shown itself long (a full scan),
// because the rows of a last batch that the caller never asks for are wasted reads. A month's
// listing (up to about 1,000 records) is not long: 256-row batches there read past its end
// by a third.
constexpr int kFirstBatch = 16;
constexpr int kShortWalkBatch = 64;
constexpr int kLongWalk = 1024;
constexpr int kMaxBatch = 256;
constexpr auto kReadAheadLifetime = std::chrono::milliseconds(20);
inline std::atomic<quint64> g_writeStamp{0};

// The rows of one fetch, their columns packed back to back in one buffer and decoded only when
// a read returns them: reading ahead costs a copy of bytes, not strings nobody may ask for.
class RowBatch {
  public:
    // One packed row: a table of column offsets, then per column a type byte and its bytes.
    class View {
      public:
        View(const char* row, qsizetype size, int columns)
            : row_(row), size_(size), columns_(columns) {}
        QByteArrayView Bytes(int column) const {
            const Extent e = Span(column);
            return e.type == SQLITE_NULL || e.type == SQLITE_INTEGER || e.type == SQLITE_FLOAT
                       ? QByteArrayView()
                       : QByteArrayView(row_ + e.begin, e.end - e.begin);
        }
        QString Text(int column) const {
            const QByteArrayView b = Bytes(column);
            return QString::fromUtf8(b.data(), b.size());
        }
        sqlite3_int64 Integer(int column) const {
            const Extent e = Span(column);
            if (e.type == SQLITE_INTEGER) return Read<sqlite3_int64>(e.begin);
            if (e.type == SQLITE_FLOAT) return sqlite3_int64(Read<double>(e.begin));
            return Bytes(column).toLongLong();
        }
        double Real(int column) const {
            const Extent e = Span(column);
            if (e.type == SQLITE_FLOAT) return Read<double>(e.begin);
            if (e.type == SQLITE_INTEGER) return double(Read<sqlite3_int64>(e.begin));
            return Bytes(column).toDouble();
        }

      private:
        struct Extent {
            int type;
            qsizetype begin;
            qsizetype end;
        };
        Extent Span(int column) const {
            if (column >= columns_) return {SQLITE_NULL, 0, 0};
            const quint32 at = Read<quint32>(column * qsizetype(sizeof(quint32)));
            const quint32 next = column + 1 < columns_
                                     ? Read<quint32>((column + 1) * qsizetype(sizeof(quint32)))
                                     : quint32(size_);
            return {int(row_[at]), qsizetype(at) + 1, qsizetype(next)};
        }
        template <typename T>
        T Read(qsizetype at) const {
            T v;
            std::memcpy(&v, row_ + at, sizeof v);
            return v;
        }
        const char* row_;
        qsizetype size_;
        int columns_;
    };

    void Clear(int expectedRows) {
        moreAfterKey = true;
        // Emptied, not freed: a walk refills the same buffers batch after batch.
        data_.resize(0);
        starts_.clear();
        starts_.reserve(expectedRows + 1);
        starts_.push_back(0);
        data_.reserve(qsizetype(expectedRows) * 256);
    }
    // Packs the current row of `s`; `types` gives each column's storage class from the schema,
    // so a column is read with one call.
    void Append(sqlite3_stmt* s, const QVarLengthArray<char, 64>& types) {
        struct Column {
            int type;
            const char* bytes;
            int size;
            char number[8];
        };
        const int n = int(types.size());
        columns_ = n;
        QVarLengthArray<Column, 64> cols(n);
        qsizetype total = qsizetype(n) * qsizetype(sizeof(quint32) + 1);
        for (int i = 0; i < n; ++i) {
            Column& c = cols[i];
            c.type = types[i];
            c.bytes = c.number;
            c.size = 0;
            if (c.type == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(s, i);
                std::memcpy(c.number, &v, sizeof v);
                c.size = sizeof v;
            } else if (c.type == SQLITE_FLOAT) {
                const double v = sqlite3_column_double(s, i);
                std::memcpy(c.number, &v, sizeof v);
                c.size = sizeof v;
            } else {
                c.bytes = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                c.size = c.bytes ? sqlite3_column_bytes(s, i) : 0;
            }
            total += c.size;
        }
        const qsizetype base = data_.size();
        data_.resize(base + total);
        char* out = data_.data() + base;
        quint32 at = quint32(n * sizeof(quint32));
        for (int i = 0; i < n; ++i) {
            std::memcpy(out + i * sizeof(quint32), &at, sizeof at);
            out[at] = char(cols[i].type);
            if (cols[i].size) std::memcpy(out + at + 1, cols[i].bytes, size_t(cols[i].size));
            at += quint32(cols[i].size + 1);
        }
        starts_.push_back(data_.size());
    }
    // Exact index reads: whether the index has records after those of the key.
    bool moreAfterKey = true;
    qsizetype size() const { return starts_.isEmpty() ? 0 : starts_.size() - 1; }
    bool isEmpty() const { return size() == 0; }
    View At(qsizetype i) const {
        return View(data_.constData() + starts_[i], starts_[i + 1] - starts_[i], columns_);
    }

  private:
    QByteArray data_;
    QList<qsizetype> starts_;
    int columns_ = 0;
};

// One row as a read returns it.
struct Row {
    QByteArray ukey;  // upper-cased primary key: order within the index
    QByteArray ix;    // upper-cased index key (secondary indexes only)
    QString key;
    QString indexKey;
    Fields fields;  // empty for keys-only reads
};

// Where a handle stands in the order of one index.
struct Cursor {
    enum State { BeforeFirst, AfterLast, At, Before } state = BeforeFirst;
    int index = 0;
    QByteArray ix;    // At: the record's index key; Before: the search key
    QByteArray ukey;  // At: the record's primary key
    // At a row served from the read-ahead (its keys are taken from there when needed, so a
    // walk does not copy them for every record).
    bool inAhead = false;
};

struct ReadAhead {
    bool valid = false;
    int index = 0;
    bool forward = true;
    bool keysOnly = false;
    quint64 stamp = 0;
    std::chrono::steady_clock::time_point fetched;
    RowBatch rows;
    qsizetype next = 0;
    int batch = kFirstBatch;
    // The rows of an exact index read were all the records of that key: a walk of the key
    // ends when they are used up, without asking the database again.
    bool keyComplete = false;
    bool moreAfterKey = true;  // and the index has records after them
    QByteArray key;
    int walked = 0;  // rows this walk has returned
};

}  // namespace oravel::isam::detail
