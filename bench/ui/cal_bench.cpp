// The month view of the calendar window on a small and a large calendar set: filling it (the
// day texts of the month read by key range, the table's cells set) must cost the same with
// 1,000 appointments in the file as with 1,000,000.
//
// Both sets hold the same records in and around the shown month; the rest of the large file is
// spread over the years before and after it. Lines "NAME: ours X, baseline Y, ratio R" give the
// large set (ours) against the small one (baseline); target 2.
//
//   cal_bench [--size N] [--keep DIR]
//
// The files are written with the engine's batch put (VMXPutMany), 10,000 records a batch. With
// --keep they are left in DIR and reused by the next run.

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <vector>

#include "../bench_support.h"
#include "bench_appts.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "platform/text/datetext.h"
#include "store/access.h"
#include "store/main_state.h"
#include "store/records.h"
#include "ui/views/calendar_window.h"

using namespace oravel;
using bench::Clock;

namespace {

const QDate kShown(1996, 2, 15);
const QDate kWindowFirst(1996, 1, 31), kWindowLast(1996, 3, 1);
constexpr int kApptsPerShownDay = 12;
constexpr int kSmall = 1000;
constexpr int kRounds = 41;

ApptRecord Appt(const QDate& day, int minutes, int n) {
    ApptRecord r = bench::Appointment(day, minutes, n);
    r.Color = n % 3 == 0 ? QStringLiteral("red") : QString();
    r.Categories = n % 2 ? QStringLiteral("100000000000000000") : QString();
    r.Alarm_Time = ApptAlarmKey(r);
    return r;
}

ApptRecord Title(const QDate& day, int n) {
    ApptRecord r = Appt(day, 0, n);
    r.Type = ApptType::DayTitle;
    r.Start_Time = r.End_Time = QStringLiteral("12:00 AM");
    r.Description = QStringLiteral("Title %1").arg(n);
    r.Color = QStringLiteral("red");
    return r;
}

bool InWindow(const QDate& d) { return d >= kWindowFirst && d <= kWindowLast; }

// The shared records first (a title every fifth day, a dozen appointments a day), then the
// rest spread over the days around them, up to 190 a day.
void Fill(isam::Engine& engine, isam::Handle appt, int count) {
    bench::BatchWriter writer(engine, appt);
    auto add = [&](const ApptRecord& r) { writer.Add(ApptRecordKey(r), ToFields(r)); };
    int written = 0, n = 0;
    for (QDate d = kWindowFirst; d <= kWindowLast; d = d.addDays(1)) {
        if (d.day() % 5 == 0) {
            add(Title(d, n++));
            ++written;
        }
        for (int i = 0; i < kApptsPerShownDay; ++i, ++n, ++written)
            add(Appt(d, 7 * 60 + i * 45, n));
    }
    const int perDay = std::min(190, std::max(1, (count - written) / 20000 + 1));
    const int fillerDays = (count - written) / perDay + 1;
    QDate day = kWindowFirst.addDays(-fillerDays / 2);
    int slot = 0;
    for (; written < count; ++written, ++n) {
        while (InWindow(day)) day = day.addDays(1);
        add(Appt(day, 6 * 60 + slot * 5, n));
        if (++slot == perDay) {
            slot = 0;
            day = day.addDays(1);
        }
    }
    writer.Flush();
}

isam::Handle OpenSet(isam::Engine& engine, const QString& dir, int count) {
    QDir().mkpath(dir);
    const QString name = dir + "/appt";
    const bool exists = engine.FileSetExists(name);
    if (!exists) engine.VMXCreate(name, 125, 8192, 0, 0, kApptFormat);
    isam::Handle h = isam::kNoHandle;
    if (engine.VMXOpen(name, 0, isam::Read_Write_Shared, h) != isam::code::Ok)
        bench::Fail("cannot open " + name);
    if (exists) {
        isam::FileInfo info;
        engine.VmxInfo(h, info);
        if (info.Record_Count == count) {
            std::printf("info: reusing the %d-record file in %s\n", count, qPrintable(dir));
            return h;
        }
        bench::Fail(QStringLiteral("%1 holds a file of another size; remove it").arg(dir));
    }
    const auto start = Clock::now();
    Fill(engine, h, count);
    std::printf("info: wrote %d records with batch puts in %.1f s\n", count,
                bench::Millis(start) / 1000);
    return h;
}

QStringList CellTexts(const CalendarWindow& cal) {
    QStringList texts;
    const QTableWidget* t = cal.Table();
    for (int r = 0; r < t->rowCount(); ++r)
        for (int c = 0; c < t->columnCount(); ++c) texts << t->item(r, c)->text();
    return texts;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    int large = 1000000;
    QString keep;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            large = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--keep") && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else
            bench::Fail(QStringLiteral("usage: cal_bench [--size N] [--keep DIR]"));
    }
    if (large < 2 * kSmall) bench::Fail("--size must be at least 2000");

    QTemporaryDir scratch;
    const QString base = keep.isEmpty() ? scratch.path() : keep;
    auto engine = isam::CreateSqliteEngine();
    const isam::Handle smallSet = OpenSet(*engine, base + "/small", kSmall);
    const isam::Handle largeSet =
        OpenSet(*engine, base + QStringLiteral("/large%1").arg(large), large);

    ScriptedHost host;
    host.SetNow(QDateTime(kShown, QTime(10, 0)));
    CalendarFiles smallFiles(*engine, host), largeFiles(*engine, host);
    smallFiles.place.configDir = largeFiles.place.configDir = base + "/config";
    smallFiles.appt = smallSet;
    largeFiles.appt = largeSet;
    MainState smallState(smallFiles), largeState(largeFiles);
    smallState.selected = largeState.selected = kShown;

    CalendarWindow smallCal(smallState), largeCal(largeState);
    for (CalendarWindow* cal : {&smallCal, &largeCal}) {
        cal->resize(800, 600);
        cal->show();
    }
    if (CellTexts(smallCal) != CellTexts(largeCal)) bench::Fail("the two month views differ");
    int filled = 0;
    for (const QString& t : CellTexts(largeCal)) filled += !t.isEmpty();
    std::printf("info: %d cells with day texts\n", filled);

    std::vector<double> ours, baseline;
    for (int round = 0; round <= kRounds; ++round) {
        auto time = [](CalendarWindow& cal) {
            const auto start = Clock::now();
            cal.ShowView(CalView::Month);
            return bench::Micros(start);
        };
        double o, b;
        if (round % 2) {
            o = time(largeCal);
            b = time(smallCal);
        } else {
            b = time(smallCal);
            o = time(largeCal);
        }
        if (round == 0) continue;  // warm-up
        ours.push_back(o);
        baseline.push_back(b);
    }
    const double o = bench::Median(ours), b = bench::Median(baseline);
    const double ratio = b > 0 ? o / b : 0;
    const QString name = large == 1000000 ? QStringLiteral("cal_month_fill_1M")
                                          : QStringLiteral("cal_month_fill_%1").arg(large);
    std::printf("%s: ours %.1f us, baseline %.1f us, ratio %.2f\n", qPrintable(name), o, b, ratio);
    if (ratio > 2.0) std::printf("info: %s is over its target of 2\n", qPrintable(name));
    engine->VMXClose(smallSet);
    engine->VMXClose(largeSet);
    return 0;
}
