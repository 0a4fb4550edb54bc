// iCalendar import and vCard export against the least the same work can cost. Each comparison
// prints one line
//     NAME: ours X, baseline Y, ratio R
// (X and Y the medians in ms, R the median of the rounds' own ratios); every other line starts
// with "info:" or "error:".
//
//   import_ics_<n>   ours: reading an .ics file of n events (each with a TZID, a fifth with a
//                    DESCRIPTION, a tenth with an alarm), planning the records (libical parse,
//                    zones converted, keys made) and writing them all or nothing into an
//                    appointment file, synced once. Baseline: libical parsing the same file
//                    alone, plus one raw SQLite transaction (WAL, synchronous=FULL) inserting the
//                    same records, built beforehand, into a table of the engine's shape with its
//                    two secondary indexes. Target 2.
//   export_vcf_<n>   ours: every listing of a telephone book of n entries read and written as
//                    vCards into a file, atomically. Baseline: the same text, built beforehand,
//                    written with one buffered write and synced. Target 2.
//   export_vcf_<n>_vs_raw_read   ours as above; baseline: a raw SQLite select of the book's
//                    records (each field made a QString) plus that write. For information.
// Options: --events N (default 100000), --listings N (default 100000), --rounds R (default 3),
// --dir DIR (scratch directory, beside the program by default).

#include <libical/ical.h>
#include <sqlite3.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>

#include "bench_support.h"
#include "interchange/ical_import.h"
#include "interchange/vcard_phone.h"
#include "platform/fs/atomic_file.h"
#include "platform/host/scripted_host.h"
#include "store/access.h"
#include "store/records.h"

namespace {

using namespace oravel;
using namespace oravel::bench;

QByteArray MakeCalendar(int events) {
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//EN\r\n";
    ics.reserve(qsizetype(events) * 200);
    const QDate first(2000, 1, 3);
    for (int i = 0; i < events; ++i) {
        const QDate day = first.addDays(i / 10);
        const QByteArray d = day.toString("yyyyMMdd").toLatin1();
        const QByteArray hour = QByteArray::number(8 + i % 10).rightJustified(2, '0');
        const QByteArray n = QByteArray::number(i);
        ics += "BEGIN:VEVENT\r\nUID:bench-" + n + "\r\nDTSTAMP:20260101T000000Z\r\n" +
               "DTSTART;TZID=Europe/Berlin:" + d + "T" + hour + "0000\r\n" +
               "DTEND;TZID=Europe/Berlin:" + d + "T" + hour + "4500\r\nSUMMARY:Meeting " + n +
               "\r\n";
        if (i % 5 == 0) ics += "DESCRIPTION:Agenda\\, notes and a second\\nline\r\n";
        if (i % 10 == 0)
            ics += "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n";
        ics += "END:VEVENT\r\n";
    }
    return ics + "END:VCALENDAR\r\n";
}

CalendarImportOptions ImportOptions() {
    CalendarImportOptions o;
    o.today = QDate(2026, 1, 1);
    o.zone = QTimeZone("Europe/Berlin");
    return o;
}

struct Set {
    explicit Set(const QString& dir) {
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        files.place.dataDir = NormalizeDir(dir);
        for (auto [name, format, handle] : {std::tuple{kApptSet, kApptFormat, &files.appt},
                                            std::tuple{kTodoSet, kTodoFormat, &files.todo},
                                            std::tuple{kPhoneSet, kPhoneFormat, &files.phone}}) {
            const QString path = files.place.dataDir + name;
            if (engine->VMXCreate(path, 0, 0, 0, 0, format) != 0 ||
                engine->VMXOpen(path, 0, isam::Read_Write_Shared, *handle) != 0)
                Fail("cannot create " + path);
        }
    }
    ~Set() {
        (void)engine->VMXClose(files.appt);
        (void)engine->VMXClose(files.todo);
        (void)engine->VMXClose(files.phone);
    }
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    CalendarFiles files{*engine, host};
};

double ImportOurs(const QString& dir, const QString& path, int events) {
    Set set(dir);
    const auto start = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Fail("cannot read " + path);
    const CalendarPlan plan = PlanCalendarImport(file.readAll(), ImportOptions());
    const InterchangeOutcome out = ImportCalendarPlan(set.files, plan, {});
    const double ms = Millis(start);
    if (out.added != events) Fail(QString("ours added %1 of %2").arg(out.added).arg(events));
    return ms;
}

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK)
        Fail(QString("sqlite: %1").arg(error ? error : "?"));
}

double ImportBaseline(const QString& dir, const QString& path, const QList<ApptRecord>& records) {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    sqlite3* db = nullptr;
    if (sqlite3_open((dir + "/raw.db").toUtf8().constData(), &db) != SQLITE_OK)
        Fail("cannot open the raw database");
    Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
    QByteArray cols;
    for (int i = 1; i <= kApptFieldCount; ++i) cols += ", f" + QByteArray::number(i);
    Exec(db, "CREATE TABLE records(ukey TEXT NOT NULL UNIQUE, key TEXT NOT NULL" + cols +
                 ", x8 TEXT NOT NULL, x10 TEXT NOT NULL);"
                 "CREATE INDEX records_x8 ON records(x8, ukey);"
                 "CREATE INDEX records_x10 ON records(x10, ukey);");
    QByteArray marks;
    for (int i = 0; i < kApptFieldCount + 4; ++i) marks += i ? ",?" : "?";
    const auto start = Clock::now();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) Fail("cannot read " + path);
    const QByteArray bytes = file.readAll();
    icalcomponent* root = icalparser_parse_string(bytes.constData());
    if (!root) Fail("libical could not parse the file");
    icalcomponent_free(root);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, ("INSERT INTO records VALUES(" + marks + ")").constData(), -1, &insert,
                       nullptr);
    Exec(db, "BEGIN");
    for (const ApptRecord& r : records) {
        const QByteArray key = ApptRecordKey(r).toUtf8();
        const isam::Fields fields = ToFields(r);
        QList<QByteArray> texts;
        texts.reserve(fields.size() + 2);
        sqlite3_bind_text(insert, 1, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].typeId() == QMetaType::Int) {
                sqlite3_bind_int(insert, i + 3, fields[i].toInt());
            } else {
                texts.push_back(fields[i].toString().toUtf8());
                sqlite3_bind_text(insert, i + 3, texts.back().constData(), int(texts.back().size()),
                                  SQLITE_TRANSIENT);
            }
        }
        const QByteArray x8 = r.Linked_Name.left(50).toUtf8(), x10 = r.Alarm_Time.toUtf8();
        sqlite3_bind_text(insert, kApptFieldCount + 3, x8.constData(), int(x8.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, kApptFieldCount + 4, x10.constData(), int(x10.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) Fail("raw insert failed");
        sqlite3_reset(insert);
    }
    Exec(db, "COMMIT");
    const double ms = Millis(start);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return ms;
}

PhoneRecord Listing(int i) {
    PhoneRecord r;
    const QString n = QString::number(i);
    r.Last_Name = "Last" + n;
    r.First_Name = "First" + n;
    r.Name_as_Listed = r.Last_Name + ", " + r.First_Name;
    r.Company = "Company " + n + ", Inc.";
    r.Primary_Address1 = n + " Main Street";
    r.Primary_City = "Springfield";
    r.Primary_State = "IL";
    r.Primary_Zip = QString::number(10000 + i % 90000);
    r.Business_Phone = "555-" + QString::number(1000 + i % 9000);
    r.Home_Phone = "555-" + QString::number(2000 + i % 7000);
    r.Notes = i % 10 == 0 ? "Met at the fair,\nfollow up" : QString();
    r.Dial_Number = 1;
    return r;
}

double ExportOurs(Set& set, const QString& path, int listings) {
    const auto start = Clock::now();
    const PhoneExport out = ExportPhoneBook(set.files, set.files.phone, PhoneCardOptions{});
    if (out.code != 0 || out.cards != listings) Fail("ours exported " + QString::number(out.cards));
    if (!WriteFileAtomically(path, out.text)) Fail("cannot write " + path);
    return Millis(start);
}

// A raw SQLite select of every listing of the book's file in key order, each field made a
// QString, as the engine delivers them; the least reading the book can cost.
double RawRead(const QString& database, int listings) {
    const auto start = Clock::now();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        Fail("cannot open " + database);
    QByteArray columns;
    for (int i = 1; i <= kPhoneFieldCount; ++i)
        columns += (i > 1 ? ", f" : "f") + QByteArray::number(i);
    sqlite3_stmt* select = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT " + columns + " FROM records ORDER BY ukey", -1, &select,
                           nullptr) != SQLITE_OK)
        Fail(QString("raw select: %1").arg(sqlite3_errmsg(db)));
    int rows = 0;
    qsizetype chars = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int i = 0; i < kPhoneFieldCount; ++i) {
            const QString text =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, i)),
                                  sqlite3_column_bytes(select, i));
            chars += text.size();
        }
        ++rows;
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    if (rows != listings) Fail(QString("the raw select read %1 rows").arg(rows));
    (void)chars;
    return Millis(start);
}

double ExportBaseline(const QString& path, const QByteArray& text) {
    const auto start = Clock::now();
    FILE* f = std::fopen(path.toUtf8().constData(), "wb");
    if (!f || std::fwrite(text.constData(), 1, size_t(text.size()), f) != size_t(text.size()) ||
        std::fflush(f) != 0 || fsync(fileno(f)) != 0)
        Fail("cannot write " + path);
    std::fclose(f);
    return Millis(start);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int events = 100000, listings = 100000, rounds = 3;
    QString dir = QCoreApplication::applicationDirPath() + "/interchange-bench";
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (arg == "--events") events = value.toInt();
        if (arg == "--listings") listings = value.toInt();
        if (arg == "--rounds") rounds = std::max(1, value.toInt());
        if (arg == "--dir") dir = value;
    }
    QDir().mkpath(dir);

    // --- import ---
    const QString icsPath = dir + "/events.ics";
    if (!WriteFileAtomically(icsPath, MakeCalendar(events))) Fail("cannot write " + icsPath);
    const CalendarPlan plan = PlanCalendarImport(MakeCalendar(events), ImportOptions());
    if (plan.appts.size() != events) Fail("the plan has " + QString::number(plan.appts.size()));
    std::vector<double> ours, base, ratios;
    for (int r = 0; r < rounds; ++r) {
        double o, b;
        if (r % 2 == 0) {
            o = ImportOurs(dir + "/ours", icsPath, events);
            b = ImportBaseline(dir + "/raw", icsPath, plan.appts);
        } else {
            b = ImportBaseline(dir + "/raw", icsPath, plan.appts);
            o = ImportOurs(dir + "/ours", icsPath, events);
        }
        ours.push_back(o);
        base.push_back(b);
        ratios.push_back(o / b);
    }
    Report(QString("import_ics_%1").arg(events), Median(ours), Median(base), Median(ratios), 2);

    // --- export ---
    Set set(dir + "/book");
    {
        BatchWriter writer(*set.engine, set.files.phone);
        for (int i = 0; i < listings; ++i) {
            const PhoneRecord r = Listing(i);
            writer.Add(PhoneRecordKey(r), ToFields(r));
        }
        writer.Flush();
    }
    const PhoneExport text = ExportPhoneBook(set.files, set.files.phone, PhoneCardOptions{});
    {
        // Where ours spends its time: reading the book alone, and the cards of records in
        // memory alone.
        auto start = Clock::now();
        QString indexKey, key;
        isam::Fields fields;
        QList<PhoneRecord> records;
        if (set.engine->VmxBof(set.files.phone) != 0) Fail("cannot read the book");
        while (set.engine->VMXGet(set.files.phone, 0, isam::op::Next, {}, indexKey, key, fields) ==
               0) {
            PhoneRecord r;
            FromFields(fields, r);
            records.push_back(r);
        }
        std::printf("info: reading the %lld listings alone %.1f ms\n",
                    static_cast<long long>(records.size()), Millis(start));
        start = Clock::now();
        vcard::Writer cards;
        for (const PhoneRecord& r : records) AppendVCard(r, PhoneCardOptions{}, cards);
        std::printf("info: making their cards alone %.1f ms\n", Millis(start));
    }
    ours.clear();
    base.clear();
    ratios.clear();
    for (int r = 0; r < rounds; ++r) {
        double o, b;
        if (r % 2 == 0) {
            o = ExportOurs(set, dir + "/ours.vcf", listings);
            b = ExportBaseline(dir + "/raw.vcf", text.text);
        } else {
            b = ExportBaseline(dir + "/raw.vcf", text.text);
            o = ExportOurs(set, dir + "/ours.vcf", listings);
        }
        ours.push_back(o);
        base.push_back(b);
        ratios.push_back(o / b);
    }
    Report(QString("export_vcf_%1").arg(listings), Median(ours), Median(base), Median(ratios), 2);
    // For information: against the raw select of the book plus the same write, the least an
    // export that reads the book can cost.
    std::vector<double> withRead, readRatios, readAlone;
    for (size_t r = 0; r < ours.size(); ++r) {
        const double read = RawRead(set.files.place.dataDir + kPhoneSet + ".isd", listings);
        readAlone.push_back(read / base[r]);
        withRead.push_back(read + base[r]);
        readRatios.push_back(ours[r] / withRead.back());
    }
    // Any export that reads the book costs at least this many times the baseline.
    std::printf("info: the raw select alone is %.1f times the baseline write\n", Median(readAlone));
    Report(QString("export_vcf_%1_vs_raw_read").arg(listings), Median(ours), Median(withRead),
           Median(readRatios), 0);
    QDir(dir).removeRecursively();
    return ErrorSeen() ? 1 : 0;
}
