// Saving a long appointment series: "Every Day" for 20 years (7,305 records) through
// SaveAppointmentSeries, beside the same records written
//   (a) one durable put at a time through the storage engine (VMXPut insert-only + VMXFlush
//       each), what the walker did before it had a batch write, and
//   (b) one raw SQLite transaction holding all of them, made durable the way a flush of the
//       engine does it: the limit.
// Lines "NAME: ours X, baseline Y, ratio R"; every other line starts with "info:" or "error:".
//
//   series_every_day_20y_<journal>              ours against (b); target 3
//   series_every_day_20y_single_puts_<journal>  ours against (a); no target (shows the gain)
//
// The file already holds three appointments a day at other times over the whole span (about
// 22,000 records), so the conflict check has real keys to pass. The series' records are removed
// between rounds (not measured); rounds alternate which side goes first; figures are medians.
//
//   series_bench [--rounds N] [--dir DIR] [--keep] [--wal-only]
//
// Both journals are measured (WAL, then the rollback journal with half the rounds); the scratch
// directory is beside the program unless --dir says otherwise (not /tmp, which may be in memory).

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "../bench_support.h"
#include "days/recurrence.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "platform/text/datetext.h"
#include "store/access.h"
#include "store/records.h"

namespace {

using namespace oravel;
using namespace oravel::bench;

const QDate kFirst(1996, 1, 1);
const QDate kThrough = kFirst.addYears(20).addDays(-1);  // 7,305 days
const QTime kStart(9, 0);

void Report(const QString& name, double ours, double baseline, double target) {
    const double ratio = ours / baseline;
    std::printf("%s: ours %.1f ms, baseline %.1f ms, ratio %.2f\n", qPrintable(name), ours,
                baseline, ratio);
    if (target > 0 && ratio > target)
        std::printf("info: %s is over its target of %.1f\n", qPrintable(name), target);
    std::fflush(stdout);
}

ApptRecord Meeting(const QDate& day, const QTime& start, const QString& text) {
    ApptRecord r;
    BlankAppt(r);
    r.Type = ApptType::Appt;
    r.Date = StoredDate(day);
    r.Start_Time = StoredTime(start, 0);
    r.End_Time = StoredTime(start.addSecs(3600), 0);
    r.Description = text;
    r.Color = "blue";
    r.Notes = "Agenda: figures of the week, plans for the next one, anything else.";
    r.Linked_Name = "Smith, John";
    r.Linked_Book = kWhitePages;
    r.Lead_Time = "00:15";
    r.Categories = "010000000000000000";
    r.Alarm_Time = ApptAlarmKey(r);
    return r;
}

// The series as the walker stores it, ready-made for the baselines.
QList<isam::PutItem> SeriesItems() {
    QList<isam::PutItem> items;
    ApptRecord r = Meeting(kFirst, kStart, "Daily stand-up");
    for (QDate d = kFirst; d <= kThrough; d = d.addDays(1)) {
        r.Date = StoredDate(d);
        r.Alarm_Time = ApptAlarmKey(r);
        items.push_back({ApptRecordKey(r), ToFields(r), isam::put::InsertOnly});
    }
    return items;
}

// The same database file through SQLite directly.
class Raw {
  public:
    ~Raw() {
        sqlite3_finalize(insert_);
        sqlite3_finalize(remove_);
        if (db_) sqlite3_close_v2(db_);
    }
    void Open(const QString& path, bool wal) {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE,
                            nullptr) != SQLITE_OK)
            Fail("cannot open " + path);
        wal_ = wal;
        Exec(wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE");
        Exec(wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL");
        QByteArray cols = "ukey, key", params = "?1, ?2";
        for (int i = 1; i <= kApptFieldCount + 2; ++i) {
            if (i <= kApptFieldCount)
                cols += ", f" + QByteArray::number(i);
            else
                cols += i == kApptFieldCount + 1 ? ", x8" : ", x10";
            params += ", ?" + QByteArray::number(i + 2);
        }
        Prepare("INSERT INTO records(" + cols + ") VALUES (" + params + ")", insert_);
        Prepare("DELETE FROM records WHERE ukey = ?1", remove_);
    }
    void Exec(const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail(QString("%1: %2").arg(sql, sqlite3_errmsg(db_)));
    }
    // All records in one transaction, durable when it returns.
    void WriteAll(const QList<isam::PutItem>& items) {
        Exec("BEGIN IMMEDIATE");
        QList<QByteArray> texts;
        for (const isam::PutItem& item : items) {
            texts.clear();
            auto text = [&](int param, const QByteArray& bytes) {
                texts.push_back(bytes);
                sqlite3_bind_text(insert_, param, texts.back().constData(),
                                  int(texts.back().size()), SQLITE_STATIC);
            };
            text(1, item.key.toUpper().toUtf8());
            text(2, item.key.toUtf8());
            for (int i = 0; i < kApptFieldCount; ++i) {
                const QVariant& v = item.record[i];
                if (v.typeId() == QMetaType::Int)
                    sqlite3_bind_int(insert_, i + 3, v.toInt());
                else
                    text(i + 3, v.toString().toUtf8());
            }
            text(kApptFieldCount + 3,
                 item.record[kApptLinkedNameIndex - 1].toString().left(50).toUpper().toUtf8());
            text(kApptFieldCount + 4,
                 item.record[kApptAlarmIndex - 1].toString().left(11).toUpper().toUtf8());
            if (sqlite3_step(insert_) != SQLITE_DONE) Fail("raw insert failed");
            sqlite3_reset(insert_);
        }
        Exec("COMMIT");
        if (wal_) {
            sqlite3_file* log = nullptr;
            if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) !=
                    SQLITE_OK ||
                !log || !log->pMethods || log->pMethods->xSync(log, SQLITE_SYNC_NORMAL))
                Fail("raw log sync failed");
        }
    }
    // Set-up between rounds: the series goes again, the log is folded back.
    void Remove(const QList<isam::PutItem>& items) {
        Exec("BEGIN IMMEDIATE");
        for (const isam::PutItem& item : items) {
            const QByteArray ukey = item.key.toUpper().toUtf8();
            sqlite3_bind_text(remove_, 1, ukey.constData(), int(ukey.size()), SQLITE_STATIC);
            sqlite3_step(remove_);
            sqlite3_reset(remove_);
        }
        Exec("COMMIT");
        if (wal_) Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    }
    int Count() {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, "SELECT count(*) FROM records", -1, &s, nullptr);
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        return n;
    }

  private:
    void Prepare(const QByteArray& sql, sqlite3_stmt*& s) {
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
            Fail(QString::fromUtf8(sql) + ": " + sqlite3_errmsg(db_));
    }
    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    bool wal_ = true;
};

void RunJournal(const QString& scratch, bool wal, int rounds) {
    const QString journal = wal ? "wal" : "rollback";
    const QString dir = NormalizeDir(scratch + "/" + journal);
    QDir().mkpath(dir);
    auto engine = isam::CreateSqliteEngine(
        {wal ? isam::JournalPolicy::WriteAhead : isam::JournalPolicy::Rollback});
    ScriptedHost host;
    CalendarFiles files(*engine, host);
    files.place.configDir = dir + "config";
    files.place.dataDir = dir;
    const QString name = dir + kApptSet;
    if (engine->VMXCreate(name, 125, 8192, 0, 0, kApptFormat) != 0) Fail("create " + name);
    if (engine->VMXOpen(name, 0, isam::Read_Write_Shared, files.appt) != 0) Fail("open " + name);

    // Three appointments a day at other times, written in one batch (set-up).
    QList<isam::PutItem> background;
    for (QDate d = kFirst.addDays(-30); d <= kThrough.addDays(30); d = d.addDays(1)) {
        for (const QTime& t : {QTime(8, 0), QTime(11, 30), QTime(15, 15)}) {
            const ApptRecord r = Meeting(d, t, "Other business");
            background.push_back({ApptRecordKey(r), ToFields(r), isam::put::Write});
        }
    }
    QList<int> codes;
    if (engine->VMXPutMany(files.appt, background, codes) != 0) Fail("background records");

    Raw raw;
    raw.Open(name + ".isd", wal);
    const QList<isam::PutItem> series = SeriesItems();
    const int before = raw.Count();
    std::printf("info: %s: %d records in the file, %lld in the series\n", qPrintable(journal),
                before, static_cast<long long>(series.size()));

    const ApptRecord buffer = Meeting(kFirst, kStart, "Daily stand-up");
    auto ours = [&] {
        host.ClearRecords();
        const auto t = Clock::now();
        const SeriesResult r = SaveAppointmentSeries(files, buffer, Repeat::EveryDay, 0, kFirst,
                                                     kThrough, kStart, isam::put::InsertOnly);
        const double ms = Millis(t);
        if (!r.Saved() || r.written != series.size() || !host.Messages().isEmpty())
            Fail(QString("the walker wrote %1 records, %2 messages")
                     .arg(r.written)
                     .arg(host.Messages().size()));
        return ms;
    };
    auto batch = [&] {
        const auto t = Clock::now();
        raw.WriteAll(series);
        return Millis(t);
    };
    auto single = [&] {
        const auto t = Clock::now();
        for (const isam::PutItem& item : series) {
            if (engine->VMXPut(files.appt, item.key, item.record, item.putMode) != 0 ||
                engine->VMXFlush(files.appt) != 0)
                Fail("single put failed");
        }
        return Millis(t);
    };
    auto measure = [&](const std::function<double()>& f) {
        const double ms = f();
        if (raw.Count() != before + series.size()) Fail("wrong record count after a round");
        raw.Remove(series);
        return ms;
    };

    std::vector<double> o, b, s, o2;
    measure(ours);  // warm-up, not counted
    for (int round = 0; round < rounds; ++round) {
        if (round % 2) {
            o.push_back(measure(ours));
            b.push_back(measure(batch));
        } else {
            b.push_back(measure(batch));
            o.push_back(measure(ours));
        }
    }
    Report("series_every_day_20y_" + journal, Median(o), Median(b), 3);
    const int singleRounds = wal ? 3 : 1;
    for (int round = 0; round < singleRounds; ++round) {
        s.push_back(measure(single));
        o2.push_back(measure(ours));
    }
    Report("series_every_day_20y_single_puts_" + journal, Median(o2), Median(s), 0);
    engine->VMXClose(files.appt);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString base = QCoreApplication::applicationDirPath();
    bool keep = false;
    bool walOnly = false;
    int rounds = 9;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size())
            base = args[++i];
        else if (args[i] == "--rounds" && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == "--keep")
            keep = true;
        else if (args[i] == "--wal-only")
            walOnly = true;
        else
            Fail("unknown option " + args[i]);
    }
    const QString scratch = QDir(base).filePath(
        QString("series-bench-scratch-%1").arg(QCoreApplication::applicationPid()));
    if (!QDir().mkpath(scratch)) Fail("cannot create " + scratch);
    std::printf("info: scratch directory %s\n", qPrintable(scratch));
    const auto t = Clock::now();
    RunJournal(scratch, true, rounds);
    if (!walOnly) RunJournal(scratch, false, std::max(1, rounds / 2));
    std::printf("info: total %.1f s\n", Millis(t) / 1000);
    if (!keep) QDir(scratch).removeRecursively();
    return 0;
}
