// The storage engine beside the same work done directly with SQLite, on appointment files of
// realistic records. Each comparison prints one line
//     NAME: ours X, baseline Y, ratio R
// (X and Y in one unit, R = X / Y); every other line starts with "info:" or "error:".
//
// Both sides run on the same database file with the same journal mode, synchronous setting and
// durability, and deliver the same data (the key and every field as QString/QVariant). Rounds
// alternate which side goes first and the figures are medians, so a noisy machine hits both
// alike. bench/README.md says what each line means.

#include <fcntl.h>
#include <linux/magic.h>
#include <sqlite3.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QString>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "platform/isam/isam.h"

namespace {

using namespace oravel::isam;
using namespace oravel::bench;

// MakeFields must fill the twelve fields this string describes in the same order, and kUpsert must
// have a matching f column for each of them. Fields 8 and 10 also have index columns there, x8 and
// x10, so a change here has to be carried into those places and into BindRecord.
constexpr char kFormat[] = "%$$$$$$X50$%X11$$$";
// Field 10 is the alarm time. The number is one-based, as in IndexValue and in the column name
// x10, while record[9] is the same field counted from zero.
constexpr int kAlarmIndex = 10;
// All serials keep five digits because keys are bound and ordered as text: "100000" would sort
// before "99999".
constexpr int kFirstSerial = 30000;  // 18 February 1982; a million records end before serial 99999

// ---------------------------------------------------------------------------------------------
// Realistic appointment records: every day 3 to 30 appointments on the quarter hours between
// 6 AM and 10 PM, day notes on some days and day titles on a few; a quarter of the
// appointments carry notes, a fifth a linked name; alarm lead times make alarm keys collide.

struct Sample {
    int type = 1;    // 1 appointment, 2 day title, 3 day notes
    int serial = 0;  // date serial
    int minute = 0;  // start, minutes after midnight
    int lead = 0;    // alarm lead time in minutes
    // Seeds the generator in MakeFields, so a record can be rebuilt from its sample at any time
    // and the data set keeps just these few numbers for each record.
    quint32 seed = 0;
};

// Turns a time into the five digits of a day fraction: 540 minutes (9:00) gives 37500, and 15
// gives 1041.67, rounded and padded to "01042". The last minute, 1439, gives 99931, so a sixth
// digit never appears. One minute is about 69 units, so two different minutes of a day never share
// a fraction.
QString Fraction(int minute) {
    return QStringLiteral("%1").arg(std::lround(minute * 100000.0 / 1440.0), 5, 10, QChar(u'0'));
}

// The three forms sort as text in the order notes, title, appointments, since a string sorts
// before a longer one that begins with it. On serial 30000 they are "30000", "30000.00000" and,
// for 9:00, "30000.37500". Appointments start at 6 AM or later and so can't meet the title's
// zeros.
QString KeyOf(const Sample& s) {
    switch (s.type) {
        case 3:
            return QString::number(s.serial);
        case 2:
            return QString::number(s.serial) + QStringLiteral(".00000");
        default:
            return QString::number(s.serial) + u'.' + Fraction(s.minute);
    }
}

QString AlarmOf(const Sample& s) {
    if (s.type != 1) return QString::number(s.serial) + QStringLiteral(".00000");
    // Counting in whole minutes lets a lead time borrow from the day before. For serial 30000 at
    // 9:00 with 15 minutes of lead, t is 43200525, which splits into day 30000 and minute 525,
    // giving "30000.36458". An 8:45 appointment without lead gives the same value, which is how
    // alarm keys come to collide.
    const int t = s.serial * 1440 + s.minute - s.lead;
    return QStringLiteral("%1.%2").arg(t / 1440, 5, 10, QChar(u'0')).arg(Fraction(t % 1440));
}

// QTime wraps round at midnight, so the minute must stay below 1440; MakeFields caps its end times
// for this. 540 gives "09:00 AM".
QString TimeText(int minute) {
    return QTime(0, 0).addSecs(minute * 60).toString(QStringLiteral("hh:mm AP"));
}

const char* const kWords[] = {
    "budget", "review",  "client",     "agenda",   "report", "project", "call",    "back",
    "about",  "the",     "new",        "contract", "bring",  "slides",  "and",     "figures",
    "for",    "second",  "quarter",    "check",    "with",   "office",  "parking", "pass",
    "send",   "minutes", "afterwards", "room",     "booked", "at",      "noon",    "ask",
    "about",  "invoice", "delivery",   "schedule", "plans",  "travel",  "train",   "notes"};
const char* const kSubjects[] = {"Meeting with", "Call",
                                 "Lunch with",   "Review with",
                                 "Interview",    "Dentist",
                                 "Doctor",       "Budget talk with",
                                 "Coffee with",  "Workshop",
                                 "Team meeting", "Pick up",
                                 "Visit",        "Presentation for",
                                 "Dinner with",  "Training with"};
const char* const kNames[] = {"Smith, John",  "Miller, Anne",     "Baker, Tom",    "Garcia, Maria",
                              "Chen, Li",     "Novak, Petra",     "Schmidt, Karl", "Dubois, Claire",
                              "Rossi, Marco", "Khan, Aisha",      "Olsen, Erik",   "Murphy, Sean",
                              "Tanaka, Yuki", "Silva, Ana",       "Kowalski, Jan", "Acme Hardware",
                              "City Library", "Northside Clinic", "Harbor Travel", "Green Garage"};
const char* const kTitles[] = {"Holiday",     "Birthday of Anne", "Trade fair",     "Office closed",
                               "Quarter end", "Conference",       "School holidays"};
const char* const kColors[] = {"", "", "", "red", "green", "blue", "grey", "black", "phone"};

// Each random choice draws from one generator seeded by the sample, so the same sample gives the
// same record in BulkLoad or anywhere else. Adding, removing or moving a draw changes the values
// of the choices after it.
Fields MakeFields(const Sample& s) {
    std::mt19937 rng(s.seed);
    // Taking the list by reference to its array type keeps the length known to std::size; a plain
    // pointer would lose it.
    auto pick = [&](const auto& list) {
        return QString::fromLatin1(list[rng() % std::size(list)]);
    };
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    auto words = [&](int lo, int hi) {
        // Both ends are included: words(5, 60) draws from 56 values and yields 5 to 60 words.
        const int n = lo + int(rng() % unsigned(hi - lo + 1));
        QString text;
        for (int i = 0; i < n; ++i) {
            // Every twelfth word ends a sentence: the words at i = 12, 24 and so on follow a full
            // stop, the others a space, and the first has nothing before it.
            if (i) text += i % 12 == 0 ? QStringLiteral(". ") : QStringLiteral(" ");
            text += pick(kWords);
        }
        return text;
    };

    // Serial 0 is 30 December 1899, so 30000 becomes "February 18, 1982". RandomMonths counts from
    // the same day.
    const QString date =
        QDate(1899, 12, 30).addDays(s.serial).toString(QStringLiteral("MMMM dd, yyyy"));
    QString start, end, description, notes, linked;
    if (s.type == 1) {
        start = TimeText(s.minute);
        // An appointment lasts 30, 60, 90 or 120 minutes. The latest start, 21:59 from NewKeys,
        // plus two hours is exactly 1439, so the cap holds the end on the same day.
        end = TimeText(std::min(s.minute + 30 * (1 + int(rng() % 4)), 1439));
        description = pick(kSubjects) + u' ' + (chance(50) ? pick(kNames) : pick(kWords));
        if (chance(25)) notes = words(5, 60);
        if (chance(20)) linked = pick(kNames);
    } else if (s.type == 2) {
        start = QStringLiteral("12:00 AM");
        description = pick(kTitles);
    } else {
        description = QStringLiteral("Notes for Today");
        notes = words(20, 150);
    }
    // Eighteen flags written as digits; about three records in ten have one of them set, and none
    // has more than one.
    QString categories(18, u'0');
    if (chance(30)) categories[int(rng() % 18)] = u'1';
    // Hours and minutes in two digits each: a lead of 15 gives "00:15" and one of 60 gives
    // "01:00".
    const QString lead = QStringLiteral("%1:%2")
                             .arg(s.lead / 60, 2, 10, QChar(u'0'))
                             .arg(s.lead % 60, 2, 10, QChar(u'0'));
    // The position in this list is the field number, from 1 to 12, and the type must suit kFormat:
    // fields 1 and 9 are integers, the rest text. A braced list is evaluated from left to right,
    // so the colour is drawn before field 9.
    return Fields{s.type,     date,        start,
                  end,        description, pick(kColors),
                  notes,      linked,      1 + int(rng() % 2),
                  AlarmOf(s), lead,        categories};
}

struct DataSet {
    std::vector<Sample> samples;  // in key order
    // Both serials are inclusive, and a non-empty set has at least one record on each of the two
    // days.
    int firstSerial = 0;
    int lastSerial = 0;
};

// Builds day after day until `count` samples exist. The draws don't depend on `count` until the
// end is reached, so with one seed a small set is the beginning of a larger one.
DataSet Generate(int count, quint32 seed) {
    DataSet data;
    data.samples.reserve(size_t(count));
    std::mt19937 rng(seed);
    int serial = kFirstSerial;
    data.firstSerial = serial;
    auto add = [&](Sample s) {
        // Samples beyond the requested count are dropped here, so the day loop needn't check for
        // itself. The last day may therefore be cut short.
        if (int(data.samples.size()) < count) {
            s.serial = serial;
            s.seed = quint32(rng());
            data.samples.push_back(s);
        }
    };
    while (int(data.samples.size()) < count) {
        // Key order within a day: notes "35065", title "35065.00000", then the appointments.
        if (rng() % 100 < 15) add(Sample{3, 0, 0, 0, 0});
        if (rng() % 100 < 5) add(Sample{2, 0, 0, 0, 0});
        int grid[64];
        for (int i = 0; i < 64; ++i) grid[i] = 6 * 60 + 15 * i;
        // Gives 3 to 30 appointments, so no day is empty except through the cut at the end.
        const int n = 3 + int(rng() % 28);
        // A partial shuffle: step i swaps in a slot from positions i to 63, so the first n entries
        // are a random choice without repeats. Distinct slots mean distinct keys within the day,
        // and sorting just those n puts them in key order.
        for (int i = 0; i < n; ++i) std::swap(grid[i], grid[i + int(rng() % unsigned(64 - i))]);
        std::sort(grid, grid + n);
        for (int i = 0; i < n; ++i) {
            // One draw from 0 to 99 sets the lead: 55 in 100 have none, 20 have 15 minutes, 15
            // have 30 and 10 have 60.
            const unsigned r = rng() % 100;
            add(Sample{1, 0, grid[i], r < 55 ? 0 : r < 75 ? 15 : r < 90 ? 30 : 60, 0});
        }
        data.lastSerial = serial++;
    }
    return data;
}

// ---------------------------------------------------------------------------------------------
// Plain SQLite on the engine's schema: what a programmer using SQLite directly would write.

QList<FieldFormat> g_fields;

// ReadRecord relies on this order: the key is column 0 and field n is column n.
const char kColumns[] = "key, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12";
// Parameters 1 and 2 are the folded and the original key, 3 to 14 the twelve fields, 15 and 16 the
// index values; BindRecord fills them by number. A second put whose key differs just in letter
// case meets the same ukey and updates that row in place, taking over the new spelling of the key.
const char kUpsert[] =
    "INSERT INTO records(ukey, key, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, x8, x10) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16) "
    "ON CONFLICT(ukey) DO UPDATE SET key = excluded.key, f1 = excluded.f1, f2 = excluded.f2, "
    "f3 = excluded.f3, f4 = excluded.f4, f5 = excluded.f5, f6 = excluded.f6, f7 = excluded.f7, "
    "f8 = excluded.f8, f9 = excluded.f9, f10 = excluded.f10, f11 = excluded.f11, "
    "f12 = excluded.f12, x8 = excluded.x8, x10 = excluded.x10";

QString ColumnString(sqlite3_stmt* s, int i) {
    // The text has to be fetched before its byte count: sqlite3_column_text may convert the value,
    // and the count must be that of the converted form. SQL NULL yields a null pointer and so a
    // null QString.
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(s, i)) : QString();
}

// The key and the record of the current row, as a caller of the engine receives them.
void ReadRecord(sqlite3_stmt* s, QString& key, Fields& record) {
    key = ColumnString(s, 0);
    // Built afresh for each row and moved out at the end, so the cost of making the values is part
    // of what the baseline is timed for.
    Fields fields;
    fields.reserve(g_fields.size());
    int col = 1;
    // The format decides how each column is read, so g_fields must have been filled by ParseFormat
    // in main before the first row arrives.
    for (const FieldFormat& f : g_fields) {
        switch (f.type) {
            case FieldFormat::Integer:
                fields.push_back(sqlite3_column_int(s, col));
                break;
            case FieldFormat::Double:
                fields.push_back(sqlite3_column_double(s, col));
                break;
            default:
                fields.push_back(ColumnString(s, col));
                break;
        }
        ++col;
    }
    record = std::move(fields);
}

// Makes the value an index column stores; writing in BindRecord and lookup in Raw::Alarm both go
// through here, so they can't disagree. The field number counts from one. The cut comes before the
// folding, because upper-casing can lengthen a text.
QByteArray IndexValue(int field, const QString& value) {
    const int width = g_fields[field - 1].indexWidth;
    return (width > 0 ? value.left(width) : value).toUpper().toUtf8();
}

// Binds an appointment to kUpsert; `texts` owns the bytes until the statement has run.
void BindRecord(sqlite3_stmt* s, const QString& key, const Fields& record,
                std::vector<QByteArray>& texts) {
    // Frees the bytes of the previous record, to which the statement's old parameters still point.
    // The statement must be reset by now, and every parameter is bound again below before it runs.
    texts.clear();
    // Two keys, up to twelve fields and two index values make at most 16 entries, so the vector
    // doesn't grow during the binding.
    texts.reserve(18);
    auto text = [&](int param, QByteArray bytes) {
        texts.push_back(std::move(bytes));
        // SQLITE_STATIC makes SQLite keep this pointer instead of a copy, so the bytes are first
        // moved into `texts` and bound from there, not from the parameter that dies with the call.
        sqlite3_bind_text(s, param, texts.back().constData(), int(texts.back().size()),
                          SQLITE_STATIC);
    };
    text(1, key.toUpper().toUtf8());
    text(2, key.toUtf8());
    for (int i = 0; i < g_fields.size(); ++i) {
        if (g_fields[i].type == FieldFormat::Integer)
            sqlite3_bind_int(s, i + 3, record[i].toInt());
        else
            text(i + 3, record[i].toString().toUtf8());
    }
    // record counts from zero: element 7 is field 8 and element 9 is field 10.
    text(15, IndexValue(8, record[7].toString()));
    text(16, IndexValue(10, record[9].toString()));
}

class Raw {
  public:
    Raw() = default;
    // The destructor finalizes the statements and closes the connection, so a copy would release
    // both twice.
    Raw(const Raw&) = delete;
    Raw& operator=(const Raw&) = delete;
    ~Raw() {
        // Statements go before the connection: with one left, sqlite3_close_v2 would keep the
        // connection alive until it was finalized. An object that was never opened has no
        // statements and a null db_, and nothing is done.
        for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
        if (db_) sqlite3_close_v2(db_);
    }

    // journal "wal" or "delete"; synchronous "NORMAL" or "FULL".
    void Open(const QString& path, const char* journal, const char* synchronous) {
        // Without the create flag a missing file is an error instead of a new empty database.
        // NOMUTEX drops SQLite's own locking, so one object must stay on one thread at a time.
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
            Fail("cannot open " + path);
        Exec(QByteArray("PRAGMA journal_mode=") + journal);
        // The synchronous setting belongs to the connection, not to the file, so every Open has to
        // make it again.
        Exec(QByteArray("PRAGMA synchronous=") + synchronous);
        exact_ = Prepare(QByteArray("SELECT ") + kColumns + " FROM records WHERE ukey = ?1");
        // There is no upper bound in the SQL: Range stops stepping by itself once it has read the
        // first row beyond the end.
        from_ = Prepare(QByteArray("SELECT ") + kColumns +
                        " FROM records WHERE ukey >= ?1 ORDER BY ukey");
        all_ = Prepare(QByteArray("SELECT ") + kColumns + " FROM records ORDER BY ukey");
        alarm_ = Prepare(QByteArray("SELECT ") + kColumns +
                         " FROM records WHERE x10 = ?1 ORDER BY x10, ukey");
        upsert_ = Prepare(kUpsert);
    }

    void Exec(const QByteArray& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The text is copied before sqlite3_free releases the message that SQLite allocated.
            const QString text = QString::fromUtf8(message);
            sqlite3_free(message);
            Fail(QString::fromUtf8(sql) + ": " + text);
        }
    }

    sqlite3_stmt* Prepare(const QByteArray& sql) {
        sqlite3_stmt* s = nullptr;
        // The persistent flag tells SQLite that the statement will be kept and used many times.
        if (sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &s,
                               nullptr) != SQLITE_OK)
            Fail(QString::fromUtf8(sql) + ": " + QString::fromUtf8(sqlite3_errmsg(db_)));
        // Ownership passes to statements_; the pointer returned and the named members such as
        // exact_ are just borrowed.
        statements_.push_back(s);
        return s;
    }

    // Exact read by primary key.
    bool Get(const QString& key, QString& found, Fields& record) {
        // Rows are found by the upper-cased key, the form BindRecord stores in ukey. The bytes are
        // bound without a copy, so this local must live until the step is done.
        const QByteArray ukey = key.toUpper().toUtf8();
        sqlite3_bind_text(exact_, 1, ukey.constData(), int(ukey.size()), SQLITE_STATIC);
        const bool hit = sqlite3_step(exact_) == SQLITE_ROW;
        // On a miss `found` and `record` keep what they held before.
        if (hit) ReadRecord(exact_, found, record);
        // Resetting ends the read that the step began. A statement left on its row would keep its
        // read transaction open, which in rollback mode stands in the way of another connection's
        // commit.
        sqlite3_reset(exact_);
        return hit;
    }

    // The month listing: rows from `from` on while their key is below `end`, the first one
    // beyond included. Returns the number of rows read.
    int Range(const QString& from, double end) {
        const QByteArray ukey = from.toUpper().toUtf8();
        sqlite3_bind_text(from_, 1, ukey.constData(), int(ukey.size()), SQLITE_STATIC);
        QString key;
        Fields record;
        int n = 0;
        while (sqlite3_step(from_) == SQLITE_ROW) {
            ReadRecord(from_, key, record);
            ++n;
            // The test comes after the count, so the row that ends the listing is counted too, as
            // in Ours::Range. For March 1982 the call is Range("30010", 30042): it reads 28
            // February, all of March and the first row of 1 April.
            if (key.toDouble() >= end) break;
        }
        sqlite3_reset(from_);
        return n;
    }

    int Scan() { return Steps(all_); }

    int Alarm(const QString& value) {
        // Cut and folded in the same way as the stored x10, otherwise the equality would miss.
        const QByteArray x = IndexValue(kAlarmIndex, value);
        sqlite3_bind_text(alarm_, 1, x.constData(), int(x.size()), SQLITE_STATIC);
        return Steps(alarm_);
    }

    // An upsert as its own autocommit transaction; with `syncLog` the write-ahead log is synced
    // afterwards exactly as a flush of the engine does it.
    bool Put(const QString& key, const Fields& record, bool syncLog) {
        BindRecord(upsert_, key, record, texts_);
        // With no transaction open, the step that returns SQLITE_DONE has also committed,
        // including whatever syncs the synchronous setting asks for.
        const bool ok = sqlite3_step(upsert_) == SQLITE_DONE;
        sqlite3_reset(upsert_);
        // A failed write returns here, before any sync is tried.
        if (!ok || !syncLog) return ok;
        sqlite3_file* log = nullptr;
        // Asks SQLite for its own file object of the journal, which in WAL mode is the log. A null
        // pMethods means that no such file is open, and there would be nothing to sync.
        if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) != SQLITE_OK ||
            !log || !log->pMethods)
            return false;
        // With synchronous=NORMAL a WAL commit writes the log without syncing it; this call adds
        // the missing sync, so the put is as durable as one followed by a flush.
        return log->pMethods->xSync(log, SQLITE_SYNC_NORMAL) == SQLITE_OK;
    }

    // Removes records in one transaction: setup between measurements, not measured.
    void Remove(const std::vector<QString>& keys) {
        // One transaction for all keys; otherwise every single delete would be a commit with its
        // own syncs.
        Exec("BEGIN");
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db_, "DELETE FROM records WHERE ukey = ?1", -1, &s, nullptr) !=
            SQLITE_OK)
            Fail("prepare delete");
        for (const QString& key : keys) {
            const QByteArray ukey = key.toUpper().toUtf8();
            sqlite3_bind_text(s, 1, ukey.constData(), int(ukey.size()), SQLITE_STATIC);
            // A key with no row still ends in SQLITE_DONE, so it counts as removed. RunMode needs
            // this, since some of the keys it passes were never written.
            if (sqlite3_step(s) != SQLITE_DONE)
                Fail("delete: " + QString::fromUtf8(sqlite3_errmsg(db_)));
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        Exec("COMMIT");
    }

  private:
    // Each row is read in full, not just counted, so that Scan and Alarm deliver the same data as
    // the engine does.
    int Steps(sqlite3_stmt* s) {
        QString key;
        Fields record;
        int n = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ReadRecord(s, key, record);
            ++n;
        }
        sqlite3_reset(s);
        return n;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* exact_ = nullptr;
    sqlite3_stmt* from_ = nullptr;
    sqlite3_stmt* all_ = nullptr;
    sqlite3_stmt* alarm_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::vector<sqlite3_stmt*> statements_;
    // The bytes bound by the last Put. They are a member because upsert_ still points at them
    // after Put returns, and because the vector's storage is then used again.
    std::vector<QByteArray> texts_;
};

// ---------------------------------------------------------------------------------------------
// The same work through the engine.

class Ours {
  public:
    // The engine is borrowed and the handle stays the caller's: both must outlive this object, and
    // the caller closes the handle.
    Ours(Engine& engine, Handle handle) : e_(engine), h_(handle) {}

    bool Get(const QString& key, QString& found, Fields& record) {
        return e_.VMXGet(h_, 0, op::Exact, key, index_, found, record) == code::Ok;
    }

    int Range(const QString& from, double end) {
        QString key;
        Fields record;
        int n = 0;
        // `from` is a bare serial, a key that exists just on days with notes, so a miss is normal.
        // The Next calls below then go on from the place the search left, and RunMode checks that
        // both sides count the same rows.
        if (e_.VMXGet(h_, 0, op::Exact, from, index_, key, record) == code::Ok) {
            ++n;
            // The found record may already lie at or beyond the end; without this test one row too
            // many would be read.
            if (key.toDouble() >= end) return n;
        }
        while (e_.VMXGet(h_, 0, op::Next, {}, index_, key, record) == code::Ok) {
            ++n;
            if (key.toDouble() >= end) break;
        }
        return n;
    }

    int Scan() {
        QString key;
        Fields record;
        int n = 0;
        // Puts the position before the first record, so that the first Next returns it. Without
        // this the scan would start wherever the last read on the handle stopped.
        if (e_.VmxBof(h_) != code::Ok) return 0;
        while (e_.VMXGet(h_, 0, op::Next, {}, index_, key, record) == code::Ok) ++n;
        return n;
    }

    int Alarm(const QString& value) {
        QString key;
        Fields record;
        int n = 0;
        if (e_.VMXGet(h_, kAlarmIndex, op::Exact, value, index_, key, record) != code::Ok) return 0;
        ++n;
        // KeyEquals ends the walk when the alarm value changes; a plain Next would run on through
        // the rest of the index.
        while (e_.VMXGet(h_, kAlarmIndex, op::Next | op::KeyEquals, value, index_, key, record) ==
               code::Ok)
            ++n;
        return n;
    }

    bool Put(const QString& key, const Fields& record) {
        // The flush belongs to the measured work, since the baseline's commit is synced as well.
        // It is skipped if the put fails.
        return e_.VMXPut(h_, key, record, put::Write) == code::Ok && e_.VMXFlush(h_) == code::Ok;
    }

  private:
    Engine& e_;
    Handle h_;
    // Receives the index value that each VMXGet hands back; nothing here reads it.
    QString index_;
};

// ---------------------------------------------------------------------------------------------
// Measuring and reporting.

struct Outcome {
    std::string name;
    double ratio;
    double target;  // 0: informational
};
std::vector<Outcome> g_outcomes;

void Report(const std::string& name, double oursUs, double baseUs, double target) {
    // The larger figure picks one unit for both, so they compare at a glance: 12000 and 9500 us
    // print as 12.0 ms and 9.50 ms, with ratio 1.26.
    const double big = std::max(oursUs, baseUs);
    const char* unit = "us";
    double scale = 1;
    if (big >= 1e6) {
        unit = "s";
        scale = 1e-6;
    } else if (big >= 1e4) {
        unit = "ms";
        scale = 1e-3;
    }
    auto fmt = [&](double us) {
        const double v = us * scale;
        return QString::number(v, 'f', v < 10 ? 2 : v < 100 ? 1 : 0).toStdString();
    };
    // A baseline of zero gives ratio 0 instead of a division by zero, and main never counts that
    // as over target.
    const double ratio = baseUs > 0 ? oursUs / baseUs : 0;
    std::printf("%s: ours %s %s, baseline %s %s, ratio %.2f\n", name.c_str(), fmt(oursUs).c_str(),
                unit, fmt(baseUs).c_str(), unit, ratio);
    // Flushed line by line, so that a reader behind a pipe sees each result as soon as it is
    // measured.
    std::fflush(stdout);
    g_outcomes.push_back({name, ratio, target});
}

void Info(const QString& text) {
    std::printf("info: %s\n", qPrintable(text));
    std::fflush(stdout);
}

// Runs `rounds` rounds of one block of work on each side, alternating which goes first, after
// one unmeasured round each; returns the median time per operation of each side.
template <class OursFn, class BaseFn>
std::pair<double, double> Interleave(int rounds, int opsPerRound, OursFn ours, BaseFn base) {
    // The warm-up repeats the inputs of round 0, which fills the caches. Each side therefore runs
    // rounds + 1 times, and callers that sum rows inside the work must divide by that number.
    ours(0);
    base(0);
    std::vector<double> a, b;
    for (int r = 0; r < rounds; ++r) {
        auto time = [&](auto& fn, std::vector<double>& into) {
            const auto t0 = Clock::now();
            fn(r);
            // One time is taken for the whole block and then shared out, so the cost of reading
            // the clock is spread over all operations of the round.
            into.push_back(Micros(t0) / opsPerRound);
        };
        // Even rounds start with ours and odd ones with the baseline, so what one side leaves
        // behind in caches or on the disk falls on both.
        if (r % 2 == 0) {
            time(ours, a);
            time(base, b);
        } else {
            time(base, b);
            time(ours, a);
        }
    }
    return {Median(a), Median(b)};
}

// One write of a 4 KiB page and its sync, on a scratch file beside the databases.
class PageSync {
  public:
    explicit PageSync(const QString& dir) {
        path_ = QFile::encodeName(dir + "/fsync-probe");
        fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ < 0) Fail("cannot create the fsync probe");
        std::fill(std::begin(page_), std::end(page_), 'x');
    }
    ~PageSync() {
        ::close(fd_);
        ::unlink(path_.constData());
    }
    double Once(bool dataOnly) {
        // Changes one byte each time, so no two writes in a row carry the same page.
        page_[0] = char(page_[0] + 1);
        const auto t0 = Clock::now();
        // Always writes at offset 0: after the first call the file no longer grows, and later data
        // syncs have no new file size to record.
        if (::pwrite(fd_, page_, sizeof page_, 0) != ssize_t(sizeof page_))
            Fail("fsync probe write");
        // fdatasync may leave out metadata that isn't needed to read the data back, such as times;
        // fsync writes that too. The time returned covers the write and the sync.
        if ((dataOnly ? ::fdatasync(fd_) : ::fsync(fd_)) != 0) Fail("fsync probe sync");
        return Micros(t0);
    }

  private:
    QByteArray path_;
    int fd_ = -1;
    char page_[4096];
};

// ---------------------------------------------------------------------------------------------

struct Options {
    std::vector<int> sizes{10000, 1000000};
    QString dir;
    QString only;  // run only comparisons whose name contains this
    bool keep = false;
    double effort = 1.0;
};

// Only whole multiples are shortened: 10000 gives "10k" and 1000000 "1M", but 1500 stays "1500".
// The result is used in the result names and as a directory name.
QString SizeName(int n) {
    if (n >= 1000000 && n % 1000000 == 0) return QString::number(n / 1000000) + "M";
    if (n >= 1000 && n % 1000 == 0) return QString::number(n / 1000) + "k";
    return QString::number(n);
}

// A small effort never brings the count down to zero, which would leave Median without a value.
// With effort 0.5, 21 rounds become 11.
int Scaled(const Options& o, int n) { return std::max(1, int(std::lround(n * o.effort))); }

bool Wanted(const Options& o, const std::string& name) {
    return o.only.isEmpty() || QString::fromStdString(name).contains(o.only);
}

// Fills the empty file set made by VMXCreate with the records in one transaction.
void BulkLoad(const QString& database, const DataSet& data) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE,
                        nullptr) != SQLITE_OK)
        Fail("cannot open " + database);
    auto exec = [&](const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(QString::fromUtf8(sql) + ": " + QString::fromUtf8(sqlite3_errmsg(db)));
    };
    // No syncs, the journal in memory and a cache of 256 MiB (a negative size counts in KiB) make
    // the load fast at the price of crash protection, which a file built anew for each run can do
    // without. The journal mode must be set before BEGIN, as it can't change inside a transaction.
    exec("PRAGMA synchronous=OFF; PRAGMA journal_mode=MEMORY; PRAGMA cache_size=-262144; BEGIN");
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, kUpsert, -1, &s, nullptr) != SQLITE_OK) Fail("bulk insert");
    std::vector<QByteArray> texts;
    for (const Sample& sample : data.samples) {
        BindRecord(s, KeyOf(sample), MakeFields(sample), texts);
        if (sqlite3_step(s) != SQLITE_DONE)
            Fail("bulk insert: " + QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    // The COMMIT at the end closes the transaction begun above, so the records and these two rows
    // become visible together.
    exec("INSERT INTO notes VALUES ('Version', '4.8'), ('Owner', 'Benchmark calendar'); COMMIT");
    sqlite3_close_v2(db);
}

struct Month {
    QString before;  // the serial of the day before the month, "#####"
    double end;      // the serial of the day after the month
};

std::vector<Month> RandomMonths(const DataSet& data, int count, std::mt19937& rng) {
    const QDate epoch(1899, 12, 30);
    // One day is left out at each end, so that the day before a chosen month and a record after it
    // both exist and every listing ends at its bound instead of at the end of the file.
    const QDate first = epoch.addDays(data.firstSerial + 1);
    const QDate last = epoch.addDays(data.lastSerial - 1);
    // Months lying wholly inside the data.
    std::vector<QDate> months;
    for (QDate m(first.year(), first.month(), 1); m <= last; m = m.addMonths(1)) {
        // The data begins on 18 February 1982, so February is rejected and March is the first
        // month to qualify, provided that 31 March is not after `last`.
        if (m >= first && m.addMonths(1).addDays(-1) <= last) months.push_back(m);
    }
    if (months.empty()) Fail("too few records for a whole month");
    std::vector<Month> out;
    for (int i = 0; i < count; ++i) {
        const QDate m = months[rng() % months.size()];
        // Months are drawn with repeats. For March 1982, day 30011, this gives before "30010" and
        // end 30042, which is 1 April.
        out.push_back({QString::number(epoch.daysTo(m) - 1), double(epoch.daysTo(m.addMonths(1)))});
    }
    return out;
}

// New appointment keys: minutes off the quarter-hour grid the data uses, never twice.
class NewKeys {
  public:
    // Keeps a reference to the data set, which must outlive this object.
    NewKeys(const DataSet& data, quint32 seed) : data_(data), rng_(seed) {}
    std::pair<QString, Fields> Next() {
        for (;;) {
            Sample s;
            s.type = 1;
            s.serial = data_.firstSerial +
                       int(rng_() % unsigned(data_.lastSerial - data_.firstSerial + 1));
            s.minute = 6 * 60 + int(rng_() % (16 * 60));
            // All loaded appointments start on a quarter hour and different minutes have different
            // fractions, so a key made here never meets a loaded record: each put is an insert,
            // not an update.
            if (s.minute % 15 == 0) continue;
            s.lead = (rng_() % 2) ? 0 : 15;
            s.seed = quint32(rng_());
            const QString key = KeyOf(s);
            if (used_.contains(key)) continue;
            // Keys stay in this set even after TakeIssued has handed them over for removal, so
            // none comes back in a later journal mode.
            used_.insert(key);
            issued_.push_back(key);
            return {key, MakeFields(s)};
        }
    }
    // The keys handed out since the last call.
    std::vector<QString> TakeIssued() { return std::exchange(issued_, {}); }

  private:
    const DataSet& data_;
    std::mt19937 rng_;
    QSet<QString> used_;
    std::vector<QString> issued_;
};

struct Journal {
    const char* name;  // in the lines' names
    // The policy goes to the engine, the two strings after it to Raw::Open. They must describe the
    // same journal and the same durability, or the ratios compare different work.
    JournalPolicy policy;
    const char* pragma;
    const char* synchronous;
};

void RunMode(const Options& o, const QString& setName, const QString& database, const DataSet& data,
             const Journal& j, NewKeys& newKeys, PageSync& page) {
    const QString size = SizeName(int(data.samples.size()));
    auto name = [&](const char* what) {
        return QStringLiteral("appt_%1_%2_%3").arg(what, size, j.name).toStdString();
    };
    // The engine, and not the baseline, is the first to open the file in the given journal mode,
    // and it stays open until the end of the function.
    std::unique_ptr<Engine> engine = CreateSqliteEngine(EngineOptions{j.policy});
    Handle h = kNoHandle;
    if (int c = engine->VMXOpen(setName, 0, Read_Write_Shared, h); c != code::Ok)
        Fail(QStringLiteral("VMXOpen: code %1").arg(c));
    Ours ours(*engine, h);
    {
        // This inner block ends before VMXClose, so the SQLite connections are closed while the
        // engine still has the set open.
        Raw raw;
        raw.Open(database, j.pragma, j.synchronous);
        // Every comparison draws its own inputs, the same in both journal modes.
        std::mt19937 rng;
        auto reseed = [&](int which) {
            // `which` stays below 16, so sizes and comparisons never share a seed: 10000 records
            // and comparison 1 give 160001. Reseeding for each comparison also keeps its inputs
            // the same when --only skips the others.
            rng.seed(quint32(data.samples.size()) * 16 + quint32(which));
        };
        auto randomSample = [&]() -> const Sample& {
            return data.samples[rng() % data.samples.size()];
        };

        // 2. Exact reads of existing keys.
        if (const std::string n = name("exact_read"); Wanted(o, n)) {
            const int rounds = Scaled(o, 21), per = 1000;
            reseed(1);
            std::vector<QString> keys;
            // The keys are made before the clock starts. Round r uses those from r * per to r *
            // per + per - 1, and both sides read the same ones.
            for (int i = 0; i < rounds * per; ++i) keys.push_back(KeyOf(randomSample()));
            auto [a, b] = Interleave(
                rounds, per,
                [&](int r) {
                    QString found;
                    Fields record;
                    for (int i = 0; i < per; ++i)
                        if (!ours.Get(keys[size_t(r * per + i)], found, record))
                            Fail("ours: exact read missed");
                },
                [&](int r) {
                    QString found;
                    Fields record;
                    for (int i = 0; i < per; ++i)
                        if (!raw.Get(keys[size_t(r * per + i)], found, record))
                            Fail("baseline: exact read missed");
                });
            Report(n, a, b, 1.3);
        }

        // 3. The month listing.
        if (const std::string n = name("month_list"); Wanted(o, n)) {
            const int rounds = Scaled(o, 31), per = 10;
            reseed(2);
            const std::vector<Month> months = RandomMonths(data, rounds * per, rng);
            qint64 rowsOurs = 0, rowsBase = 0;
            auto [a, b] = Interleave(
                rounds, per,
                [&](int r) {
                    for (int i = 0; i < per; ++i) {
                        const Month& m = months[size_t(r * per + i)];
                        rowsOurs += ours.Range(m.before, m.end);
                    }
                },
                [&](int r) {
                    for (int i = 0; i < per; ++i) {
                        const Month& m = months[size_t(r * per + i)];
                        rowsBase += raw.Range(m.before, m.end);
                    }
                });
            // Both sums include the warm-up round. Different counts would mean that the two sides
            // did different work, and the ratio would say nothing.
            if (rowsOurs != rowsBase)
                Fail(QStringLiteral("month listing: ours read %1 rows, baseline %2")
                         .arg(rowsOurs)
                         .arg(rowsBase));
            Info(QStringLiteral("%1: %2 records per month listing")
                     .arg(QString::fromStdString(n))
                     .arg(double(rowsOurs) / ((rounds + 1) * per), 0, 'f', 0));
            Report(n, a, b, 1.3);
        }

        // 5. A walk of one Alarm_Time value.
        if (const std::string n = name("alarm_walk"); Wanted(o, n)) {
            const int rounds = Scaled(o, 21), per = 500;
            reseed(3);
            std::vector<QString> values;
            for (int i = 0; i < rounds * per; ++i) values.push_back(AlarmOf(randomSample()));
            qint64 rowsOurs = 0, rowsBase = 0;
            auto [a, b] = Interleave(
                rounds, per,
                [&](int r) {
                    for (int i = 0; i < per; ++i)
                        rowsOurs += ours.Alarm(values[size_t(r * per + i)]);
                },
                [&](int r) {
                    for (int i = 0; i < per; ++i)
                        rowsBase += raw.Alarm(values[size_t(r * per + i)]);
                });
            if (rowsOurs != rowsBase)
                Fail(QStringLiteral("alarm walk: ours read %1 rows, baseline %2")
                         .arg(rowsOurs)
                         .arg(rowsBase));
            Info(QStringLiteral("%1: %2 records per alarm value")
                     .arg(QString::fromStdString(n))
                     .arg(double(rowsOurs) / ((rounds + 1) * per), 0, 'f', 2));
            Report(n, a, b, 1.3);
        }

        // 4. A full scan.
        if (const std::string n = name("full_scan"); Wanted(o, n)) {
            // A scan of a large file takes long, so from 500000 records on 5 rounds replace 15.
            const int rounds = data.samples.size() >= 500000 ? Scaled(o, 5) : Scaled(o, 15);
            // Set by each scan, not summed: both hold the count of the last scan, which must cover
            // at least all the loaded records.
            int seenOurs = 0, seenBase = 0;
            auto [a, b] = Interleave(
                rounds, 1, [&](int) { seenOurs = ours.Scan(); },
                [&](int) { seenBase = raw.Scan(); });
            if (seenOurs != seenBase || seenOurs < int(data.samples.size()))
                Fail(QStringLiteral("full scan: ours read %1 rows, baseline %2")
                         .arg(seenOurs)
                         .arg(seenBase));
            Report(n, a, b, 1.3);
        }

        // 1 and 6. Put + flush of new keys, beside the same upsert through SQLite and beside
        // one synced page write. In WAL mode a second baseline commits with synchronous=FULL.
        const std::string putName = name("put_flush");
        // The two comparisons share the samples in `a`, so the whole loop runs if either is
        // wanted. The syncfull line is printed only together with putName.
        if (Wanted(o, putName) || Wanted(o, name("put_flush_vs_fsync"))) {
            const bool wal = j.policy == JournalPolicy::WriteAhead;
            const int samples = Scaled(o, wal ? 400 : 200);
            // Stays unopened in rollback mode, where the baseline already runs with FULL and the
            // kFull step isn't in the list.
            Raw full;
            if (wal) full.Open(database, j.pragma, "FULL");
            // Times in microseconds: `a` for the engine, `b` for the baseline, `c` for the FULL
            // baseline, `f` for a page with fdatasync and `fs` for one with fsync.
            std::vector<double> a, b, c, f, fs;
            enum Step { kOurs, kBase, kFull, kPage };
            std::vector<Step> steps{kOurs, kBase, kPage};
            if (wal) steps.push_back(kFull);
            std::mt19937 order(7);
            // The first five turns run all steps but record nothing, so the medians start from a
            // warm state.
            for (int i = 0; i < samples + 5; ++i) {
                const bool measured = i >= 5;
                auto timed = [&](std::vector<double>& into, auto&& work) {
                    const auto t0 = Clock::now();
                    if (!work()) Fail("a put + flush failed");
                    if (measured) into.push_back(Micros(t0));
                };
                // A random order: a commit in rollback mode leaves the removal of its journal
                // for the next sync on the disk to pay, so a fixed order would favour one side.
                std::shuffle(steps.begin(), steps.end(), order);
                for (Step step : steps) {
                    // Every step draws a new key before its clock starts, even kPage, which writes
                    // no record. The list given to Remove later thus contains keys that are not in
                    // the file.
                    auto [key, record] = newKeys.Next();
                    switch (step) {
                        case kOurs:
                            timed(a, [&] { return ours.Put(key, record); });
                            break;
                        case kBase:
                            // In WAL mode the commit leaves the log unsynced and Put has to sync
                            // it; in rollback mode synchronous=FULL has done so within the commit.
                            timed(b, [&] { return raw.Put(key, record, wal); });
                            break;
                        case kFull:
                            // Here the commit itself syncs the log, so asking Put for another sync
                            // would count it twice.
                            timed(c, [&] { return full.Put(key, record, false); });
                            break;
                        case kPage: {
                            // The first sync settles what the step before left to the disk.
                            page.Once(true);
                            const double dataSync = page.Once(true);
                            const double fullSync = page.Once(false);
                            if (measured) {
                                f.push_back(dataSync);
                                fs.push_back(fullSync);
                            }
                            break;
                        }
                    }
                }
            }
            Info(QStringLiteral(
                     "one 4 KiB page write + fdatasync %1 us, + fsync %2 us (median of %3)")
                     .arg(Median(f), 0, 'f', 1)
                     .arg(Median(fs), 0, 'f', 1)
                     .arg(samples));
            if (Wanted(o, putName)) {
                Report(putName, Median(a), Median(b), 1.3);
                if (wal) Report(name("put_flush_syncfull"), Median(a), Median(c), 1.3);
            }
            if (Wanted(o, name("put_flush_vs_fsync")))
                Report(name("put_flush_vs_fsync"), Median(a), Median(f), 0);
            // The later reads see the file as it was built.
            raw.Remove(newKeys.TakeIssued());
        }
    }
    engine->VMXClose(h);
}

struct FileSet {
    DataSet data;
    QString name;      // the file set, as VMXOpen takes it
    QString database;  // its database file
};

// Makes the file set with the engine and fills it through SQLite in one transaction.
std::unique_ptr<FileSet> Build(const QString& scratch, int count) {
    const auto t0 = Clock::now();
    auto set = std::make_unique<FileSet>();
    // The fixed seed gives the same records in every run of the same size.
    set->data = Generate(count, 1996);
    // Each size gets its own directory, so the sets can all use the name "appt".
    set->name = scratch + "/" + SizeName(count) + "/appt";
    QDir().mkpath(QFileInfo(set->name).absolutePath());
    auto engine = CreateSqliteEngine();
    if (int c = engine->VMXCreate(set->name, 0, 0, 0, 0, QString::fromLatin1(kFormat));
        c != code::Ok)
        Fail(QStringLiteral("VMXCreate: code %1").arg(c));
    // This must be the file that VMXCreate has just made, because BulkLoad opens it without the
    // right to create one.
    set->database = QFileInfo(set->name).absolutePath() + "/appt.isd";
    BulkLoad(set->database, set->data);
    // The load's dirty pages must not disturb the syncs measured later.
    const int fd = ::open(QFile::encodeName(scratch).constData(), O_RDONLY | O_CLOEXEC);
    // syncfs takes a descriptor of anything on the file system, so the directory will do. If it
    // can't be opened, the sync is left out and the run goes on.
    if (fd >= 0) {
        ::syncfs(fd);
        ::close(fd);
    }
    Info(QStringLiteral("%1 records over %2 days, %3 MB, built in %4 s")
             .arg(count)
             .arg(set->data.lastSerial - set->data.firstSerial + 1)
             .arg(QFileInfo(set->database).size() / 1e6, 0, 'f', 1)
             .arg(Micros(t0) / 1e6, 0, 'f', 1));
    return set;
}

// The month listing through the engine on the large file against the same on the small one,
// interleaved like every other comparison, so a machine that speeds up or slows down between
// the two sizes does not show as a difference.
void MonthScaling(const Options& o, const FileSet& small, const FileSet& large, const Journal& j) {
    const std::string name = QStringLiteral("appt_month_list_scaling_%1").arg(j.name).toStdString();
    if (!Wanted(o, name)) return;
    std::unique_ptr<Engine> engine = CreateSqliteEngine(EngineOptions{j.policy});
    Handle hs = kNoHandle, hl = kNoHandle;
    if (engine->VMXOpen(small.name, 0, Read_Write_Shared, hs) != code::Ok ||
        engine->VMXOpen(large.name, 0, Read_Write_Shared, hl) != code::Ok)
        Fail("VMXOpen failed");
    // Both files are open in one engine, so the two sides differ in the size of the file and not
    // in the setup.
    Ours onSmall(*engine, hs), onLarge(*engine, hl);
    const int rounds = Scaled(o, 31), per = 10;
    // One generator serves both lists, so the small file's months must be drawn first for the
    // large file's to stay the same from run to run.
    std::mt19937 rng(42);
    const std::vector<Month> smallMonths = RandomMonths(small.data, rounds * per, rng);
    const std::vector<Month> largeMonths = RandomMonths(large.data, rounds * per, rng);
    qint64 rowsSmall = 0, rowsLarge = 0;
    auto [a, b] = Interleave(
        rounds, per,
        [&](int r) {
            for (int i = 0; i < per; ++i) {
                const Month& m = largeMonths[size_t(r * per + i)];
                rowsLarge += onLarge.Range(m.before, m.end);
            }
        },
        [&](int r) {
            for (int i = 0; i < per; ++i) {
                const Month& m = smallMonths[size_t(r * per + i)];
                rowsSmall += onSmall.Range(m.before, m.end);
            }
        });
    Info(QStringLiteral("%1: %2 records per listing on %3, %4 on %5")
             .arg(QString::fromStdString(name))
             .arg(double(rowsLarge) / ((rounds + 1) * per), 0, 'f', 0)
             .arg(SizeName(int(large.data.samples.size())))
             .arg(double(rowsSmall) / ((rounds + 1) * per), 0, 'f', 0)
             .arg(SizeName(int(small.data.samples.size()))));
    // In the printed line "ours" is the large file and "baseline" the small one. A ratio near 1
    // means that the cost of a listing doesn't depend on the file's size; 2.0 is the limit.
    Report(name, a, b, 2.0);
    engine->VMXClose(hs);
    engine->VMXClose(hl);
}

// Start-up: opening the set through the engine, with the checks an open makes (regular files,
// writable media, the header, the key folding), then closing it, against SQLite opening the same
// file with the same journal and preparing its statements. Neither grows with the file: the
// check of the whole file runs later, a slice at a time (VMXCheckStep).
void StartUp(const Options& o, const FileSet& set, const Journal& j) {
    const std::string name = QStringLiteral("appt_open_%1_%2")
                                 .arg(SizeName(int(set.data.samples.size())), j.name)
                                 .toStdString();
    if (!Wanted(o, name)) return;
    // Created once outside the timed work, so just opening and closing are measured.
    std::unique_ptr<Engine> engine = CreateSqliteEngine(EngineOptions{j.policy});
    const int rounds = Scaled(o, 21), per = 20;
    auto [a, b] = Interleave(
        rounds, per,
        [&](int) {
            for (int i = 0; i < per; ++i) {
                Handle h = kNoHandle;
                if (int c = engine->VMXOpen(set.name, 0, Read_Write_Shared, h); c != code::Ok)
                    Fail(QStringLiteral("VMXOpen: code %1").arg(c));
                if (engine->VMXClose(h) != code::Ok) Fail("VMXClose");
            }
        },
        [&](int) {
            for (int i = 0; i < per; ++i) {
                // Declared inside the loop, so each turn also pays for finalizing the statements
                // and closing the connection, as the engine's side pays for VMXClose.
                Raw raw;
                raw.Open(set.database, j.pragma, j.synchronous);
            }
        });
    Report(name, a, b, 1.1);
}

const char* FileSystemName(const QString& dir) {
    struct statfs st {};
    if (statfs(QFile::encodeName(dir).constData(), &st) != 0) return "unknown";
    switch (st.f_type) {
        case EXT4_SUPER_MAGIC:
            // ext2, ext3 and ext4 share one magic number, so they can't be told apart here.
            return "ext2/3/4";
        case XFS_SUPER_MAGIC:
            return "xfs";
        case BTRFS_SUPER_MAGIC:
            return "btrfs";
        case TMPFS_MAGIC:
            return "tmpfs";
        case RAMFS_MAGIC:
            return "ramfs";
        case OVERLAYFS_SUPER_MAGIC:
            return "overlay";
        default:
            return "other";
    }
}

Options ParseArgs(const QStringList& args) {
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Moves `i` on to the value, so the main loop doesn't take it for an option.
        auto value = [&]() -> QString {
            if (i + 1 >= args.size()) Fail(a + " needs a value");
            return args[++i];
        };
        if (a == "--sizes") {
            o.sizes.clear();
            for (const QString& s : value().split(u',')) {
                bool ok = false;
                const int n = s.toInt(&ok);
                // Generate gives about 17 records a day, so 1000 cover some 60 days from 18
                // February 1982. That is enough to hold March whole, which RandomMonths needs.
                if (!ok || n < 1000) Fail("--sizes: whole numbers of at least 1000");
                o.sizes.push_back(n);
            }
        } else if (a == "--dir") {
            o.dir = value();
        } else if (a == "--only") {
            o.only = value();
        } else if (a == "--effort") {
            o.effort = value().toDouble();
            if (o.effort <= 0) Fail("--effort: a positive factor");
        } else if (a == "--keep") {
            o.keep = true;
        } else {
            std::printf(
                "usage: oravel_bench [--sizes 10000,1000000] [--dir DIR] [--only NAME-PART]\n"
                "                    [--effort FACTOR] [--keep]\n");
            std::exit(a == "--help" ? 0 : 2);
        }
    }
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Options o = ParseArgs(app.arguments());
    const auto started = Clock::now();
    // Has to come before Build: BindRecord and ReadRecord both work from g_fields, and the bulk
    // load already binds records.
    if (!ParseFormat(QString::fromLatin1(kFormat), g_fields)) Fail("bad format");

    // Beside the build, not in /tmp, which may be a memory file system with no real syncs.
    const QString root = o.dir.isEmpty() ? QCoreApplication::applicationDirPath() : o.dir;
    // The process number keeps two runs at the same time out of each other's files.
    const QString scratch = root + QStringLiteral("/bench-scratch-%1").arg(::getpid());
    if (!QDir().mkpath(scratch)) Fail("cannot create " + scratch);
    const char* fs = FileSystemName(scratch);
    Info(QStringLiteral("scratch directory %1 (%2); SQLite %3")
             .arg(scratch, QString::fromLatin1(fs), QString::fromLatin1(sqlite3_libversion())));
    if (QByteArray(fs) == "tmpfs" || QByteArray(fs) == "ramfs")
        Info("warning: a memory file system: syncs cost nothing here; pass --dir on a disk");

    // In WAL mode NORMAL leaves the commit unsynced and Raw::Put adds the sync itself; in rollback
    // mode FULL syncs as part of the commit.
    const Journal journals[] = {
        {"wal", JournalPolicy::WriteAhead, "wal", "NORMAL"},
        {"rollback", JournalPolicy::Rollback, "delete", "FULL"},
    };
    // Each set is held by pointer, so references to it stay valid when the vector grows.
    std::vector<std::unique_ptr<FileSet>> sets;
    for (int count : o.sizes) sets.push_back(Build(scratch, count));
    {
        // The block ends before the clean-up below, so the probe file is closed and removed before
        // its directory goes.
        PageSync page(scratch);
        for (const auto& set : sets) {
            // One source for both journal modes, so the second mode writes keys that the first has
            // not used.
            NewKeys newKeys(set->data, quint32(set->data.samples.size()));
            for (const Journal& j : journals) {
                RunMode(o, set->name, set->database, set->data, j, newKeys, page);
                StartUp(o, *set, j);
            }
        }
    }
    if (sets.size() >= 2) {
        auto bySize = [](const auto& a, const auto& b) {
            return a->data.samples.size() < b->data.samples.size();
        };
        const FileSet& small = **std::min_element(sets.begin(), sets.end(), bySize);
        const FileSet& large = **std::max_element(sets.begin(), sets.end(), bySize);
        for (const Journal& j : journals) MonthScaling(o, small, large, j);
    }

    // The engine deletes its own file sets first; removing the directory afterwards takes whatever
    // is left.
    if (!o.keep) {
        auto engine = CreateSqliteEngine();
        for (const auto& set : sets) engine->VmxKill(set->name);
    }
    if (!o.keep) QDir(scratch).removeRecursively();
    QStringList missed;
    for (const Outcome& out : g_outcomes)
        if (out.target > 0 && out.ratio > out.target)
            missed << QStringLiteral("%1 (%2 > %3)")
                          .arg(QString::fromStdString(out.name))
                          .arg(out.ratio, 0, 'f', 2)
                          .arg(out.target, 0, 'f', 1);
    Info(QStringLiteral("over target: %1").arg(missed.isEmpty() ? "none" : missed.join("; ")));
    Info(QStringLiteral("total %1 s").arg(Micros(started) / 1e6, 0, 'f', 0));
    // A missed target is reported in the "over target" line but does not change the exit code, so
    // a script has to read the output.
    return 0;
}
