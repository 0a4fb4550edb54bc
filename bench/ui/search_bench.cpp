// The search window's scan of all text fields for a substring, over 1,000,000 appointments.
// Prints two lines
//     search_all_fields_1m: ours X ms, baseline Y ms, ratio R
//     search_window_1m_hits: ours X ms, baseline Y ms, ratio R
// The first, ours: SearchScan (every record read through the engine, the all-fields test of the
// search window), in the slices the window uses; baseline: the sqlite3 tool running the same
// test, instr(lower(...)) over the same six columns, on the same file. Target 1.5. Both count
// the same hits, which the benchmark checks.
// The second, a text every record holds, so a million hits: ours, the window's "Find" until
// its grid is painted; baseline, the scan alone collecting the same hits. What the grid adds
// to the scan, so a million hits show at once; target 1.3.
// Figures are medians over rounds that alternate which side goes first; every other line
// starts with "info:" or "error:". Run with QT_QPA_PLATFORM=offscreen (the default here).
//
// Options: N (appointments, 1,000,000 by default), --keep DIR (the set is built there once and
// used again by later runs).

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <cstdio>

#include "../bench_support.h"
#include "bench_appts.h"
#include "output/search_logic.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/main_state.h"
#include "store/records.h"
#include "ui/output/search_window.h"

namespace {

using namespace oravel;
using namespace oravel::bench;

constexpr char kNeedle[] = "Ticket 47";
constexpr int kRounds = 3;

// Appointments on consecutive days, 20 a day, every 97th mentions the needle in its notes.
void BuildSet(isam::Engine& engine, const QString& name, int count) {
    if (engine.VMXCreate(name, 0, 0, 0, 0, kApptFormat) != isam::code::Ok)
        Fail("cannot create " + name);
    isam::Handle handle = isam::kNoHandle;
    if (engine.VMXOpen(name, 0, isam::Read_Write_Exclusive, handle) != isam::code::Ok)
        Fail("cannot open " + name);
    BatchWriter writer(engine, handle);
    const QDate first(1990, 1, 1);
    for (int n = 0; n < count; ++n) {
        ApptRecord r = Appointment(first.addDays(n / 20), 6 * 60 + 30 * (n % 20), n);
        if (n % 97 == 0) r.Notes = QStringLiteral("ticket %1 for the desk").arg(n % 1000);
        r.Alarm_Time = ApptAlarmKey(r);
        writer.Add(ApptRecordKey(r), ToFields(r));
    }
    writer.Flush();
    if (engine.VMXClose(handle) != isam::code::Ok) Fail("cannot close " + name);
}

// A text in every appointment's description.
constexpr char kEveryOne[] = "with a description";

double Ours(CalendarFiles& files, qint64& hits, const char* text = kNeedle) {
    SearchQuery query;
    query.kind = SearchKind::Appt;
    query.field = 0;
    query.text = QString::fromLatin1(text);
    const auto start = Clock::now();
    SearchScan scan(files, query);
    QList<SearchHit> found;
    while (scan.Next(4000, found)) {
    }
    const double ms = Millis(start);
    if (scan.Code() != isam::code::Ok) Fail(QStringLiteral("scan: code %1").arg(scan.Code()));
    hits = found.size();
    return ms;
}

double Baseline(const QString& database, qint64& hits) {
    const QString needle = QString::fromLatin1(kNeedle).toLower();
    QStringList tests;
    // Notes, Description, Date, Linked_Name, Start_Time, End_Time.
    for (int column : {7, 5, 2, 8, 3, 4})
        tests << QStringLiteral("instr(lower(f%1), '%2') > 0").arg(column).arg(needle);
    const QString sql =
        "SELECT count(*) FROM records WHERE " + tests.join(QStringLiteral(" OR ")) + ";\n";
    const auto start = Clock::now();
    QProcess tool;
    tool.start("sqlite3", {"-batch", "-readonly", database, sql});
    if (!tool.waitForFinished(-1) || tool.exitCode() != 0)
        Fail("sqlite3: " + QString::fromUtf8(tool.readAllStandardError()));
    const double ms = Millis(start);
    hits = QString::fromUtf8(tool.readAllStandardOutput()).trimmed().toLongLong();
    return ms;
}

class NoMainWindow : public SearchLink {
  public:
    int ShownBook() const override { return kWhitePages; }
    void ShowBook(int) override {}
    void ShowTransferredListings(const QStringList&) override {}
    void ReloadLists(const QString&) override {}
};

double WindowFind(CalendarFiles& files, qint64& hits) {
    MainState state(files);
    NoMainWindow link;
    SearchWindow window(state, link, QStringLiteral("Appt"));
    window.resize(700, 500);
    window.show();
    window.findChild<QLineEdit*>("SearchText")->setText(QString::fromLatin1(kEveryOne));
    QTableView* grid = window.findChild<QTableView*>("Grid");
    const auto start = Clock::now();
    window.Find();
    grid->viewport()->repaint();
    const double ms = Millis(start);
    hits = window.Hits().size();
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const SetArguments args = ReadSetArguments(argc, argv, 1000000, 1000);
    const QString dir = args.keep.isEmpty() ? QDir::tempPath() + "/oravel_search_bench" : args.keep;
    QDir().mkpath(dir);
    const QString name = dir + QStringLiteral("/appt%1").arg(args.large);
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    if (!QFileInfo::exists(name + ".isd")) {
        const auto start = Clock::now();
        BuildSet(*engine, name, args.large);
        std::printf("info: built %d appointments in %.1f s\n", args.large, Seconds(start));
    }
    ScriptedHost host;
    CalendarFiles files(*engine, host);
    if (engine->VMXOpen(name, 0, isam::Read_Only_Shared, files.appt) != isam::code::Ok)
        Fail("cannot open " + name);

    std::vector<double> ours, baseline;
    qint64 ourHits = 0, toolHits = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            ours.push_back(Ours(files, ourHits));
            baseline.push_back(Baseline(name + ".isd", toolHits));
        } else {
            baseline.push_back(Baseline(name + ".isd", toolHits));
            ours.push_back(Ours(files, ourHits));
        }
    }
    if (ourHits != toolHits || ourHits == 0)
        Error(QStringLiteral("hits differ: ours %1, sqlite3 %2").arg(ourHits).arg(toolHits));
    const double x = Median(ours), y = Median(baseline);
    std::printf("info: %lld hits in %d appointments\n", static_cast<long long>(ourHits),
                args.large);
    std::printf("search_all_fields_1m: ours %.1f ms, baseline %.1f ms, ratio %.2f\n", x, y, x / y);
    if (x / y > 1.5) std::printf("info: search_all_fields_1m is over its target of 1.5\n");

    ours.clear();
    baseline.clear();
    qint64 windowHits = 0, scanHits = 0;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            ours.push_back(WindowFind(files, windowHits));
            baseline.push_back(Ours(files, scanHits, kEveryOne));
        } else {
            baseline.push_back(Ours(files, scanHits, kEveryOne));
            ours.push_back(WindowFind(files, windowHits));
        }
    }
    if (windowHits != scanHits || windowHits != args.large)
        Error(QStringLiteral("hits differ: window %1, scan %2").arg(windowHits).arg(scanHits));
    const double w = Median(ours), s = Median(baseline);
    std::printf("search_window_1m_hits: ours %.1f ms, baseline %.1f ms, ratio %.2f\n", w, s, w / s);
    if (w / s > 1.3) std::printf("info: search_window_1m_hits is over its target of 1.3\n");
    (void)engine->VMXClose(files.appt);
    if (args.keep.isEmpty()) QDir(dir).removeRecursively();
    return ErrorSeen() ? 1 : 0;
}
