// The alarm lookup of one minute tick (the Alarm_Time index read for the minute's key, op 1
// then op 2 + 32 while it answers 0) must cost the same with 1,000,000 appointments in the file
// as with 1,000.
//
// Both sets hold the same 1,000 appointments on ten shared days, where the looked-up minutes
// are; the large set adds its other records on the days before and after. The line
// "alarm_lookup: ours X, baseline Y, ratio R" gives the large set (ours) against the small one
// (baseline), each the median over rounds of a block of lookups at the same random minutes;
// target 2. An info line gives the catch-up of a tick a whole day late (1,440 lookups).
//
//   alarm_bench [large record count] [--keep DIR]
//
// The files are written through the engine's batch put (VMXPutMany), 10,000 records a batch:
// about 25 s for the default 1,000,000 in a Release build. With --keep they are left in DIR and
// reused by the next run.

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "../bench_support.h"
#include "bench_appts.h"
#include "days/alarm_logic.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "platform/text/datetext.h"
#include "store/access.h"
#include "store/records.h"

using namespace oravel;
using bench::Clock;
using bench::Error;
using bench::Median;
using bench::Seconds;

namespace {

const QDate kFirstShared(1996, 2, 10);
constexpr int kSharedDays = 10;
constexpr int kApptsPerSharedDay = 100;  // every 9 minutes from 06:00
constexpr int kSmallCount = kSharedDays * kApptsPerSharedDay;
constexpr int kFillerPerDay = 190;  // every 5 minutes from 06:00
constexpr int kRounds = 31;
constexpr int kLookupsPerRound = 400;

ApptRecord Appt(const QDate& day, int minutes, int n) {
    static const char* leads[] = {"00:00", "00:15", "00:30", "01:00"};
    ApptRecord r = bench::Appointment(day, minutes, n);
    r.Lead_Time = QString::fromLatin1(leads[n % 4]);
    r.Alarm_Time = ApptAlarmKey(r);
    return r;
}

bool InShared(const QDate& d) { return d >= kFirstShared && d < kFirstShared.addDays(kSharedDays); }

void Fill(isam::Engine& engine, isam::Handle handle, int count) {
    bench::BatchWriter writer(engine, handle);
    auto add = [&](const ApptRecord& r) { writer.Add(ApptRecordKey(r), ToFields(r)); };
    int written = 0, n = 0;
    for (int d = 0; d < kSharedDays; ++d)
        for (int i = 0; i < kApptsPerSharedDay; ++i, ++written, ++n)
            add(Appt(kFirstShared.addDays(d), 6 * 60 + i * 9, n));
    const int fillerDays = (count - written) / kFillerPerDay + 1;
    QDate day = kFirstShared.addDays(-fillerDays / 2);
    int slot = 0;
    for (; written < count; ++written, ++n) {
        while (InShared(day)) day = day.addDays(1);
        add(Appt(day, 6 * 60 + slot * 5, n));
        if (++slot == kFillerPerDay) {
            slot = 0;
            day = day.addDays(1);
        }
    }
    writer.Flush();
}

isam::Handle Open(isam::Engine& engine, const QString& dir, int count) {
    QDir().mkpath(dir);
    const QString appt = dir + "/appt";
    const bool exists = engine.FileSetExists(appt);
    if (!exists) engine.VMXCreate(appt, 125, 8192, 0, 0, kApptFormat);
    isam::Handle handle = isam::kNoHandle;
    if (engine.VMXOpen(appt, 0, isam::Read_Write_Shared, handle) != isam::code::Ok) {
        Error("cannot open the set in " + dir);
        return isam::kNoHandle;
    }
    if (exists) {
        isam::FileInfo info;
        engine.VmxInfo(handle, info);
        if (info.Record_Count == count) {
            std::printf("info: reusing the %d-record file in %s\n", count, qPrintable(dir));
            return handle;
        }
        Error(QStringLiteral("%1 holds a file of another size; remove it").arg(dir));
        return isam::kNoHandle;
    }
    const auto start = Clock::now();
    Fill(engine, handle, count);
    std::printf("info: wrote %d records through the batch put in %.1f s\n", count, Seconds(start));
    return handle;
}

}  // namespace

int main(int argc, char** argv) {
    const auto [large, keep] = bench::ReadSetArguments(argc, argv, 1000000, 2 * kSmallCount);
    SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto begin = Clock::now();
    QTemporaryDir scratch(QDir::tempPath() + "/oravel-alarms-XXXXXX");
    const QString root = keep.isEmpty() ? scratch.path() : keep;
    std::printf("info: large set %d appointments, small set %d\n", large, kSmallCount);

    auto engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    CalendarFiles smallFiles(*engine, host), bigFiles(*engine, host);
    smallFiles.appt = Open(*engine, root + "/small", kSmallCount);
    bigFiles.appt = Open(*engine, root + QStringLiteral("/large%1").arg(large), large);
    if (smallFiles.appt == isam::kNoHandle || bigFiles.appt == isam::kNoHandle) return 1;

    // Random minutes of the shared days, from 05:00 (lead times) to 21:00.
    const qint64 firstMinute = MinuteNumber(QDateTime(kFirstShared, QTime(5, 0)));
    std::mt19937 random(42);
    std::uniform_int_distribution<int> dayOf(0, kSharedDays - 1), minuteOf(0, 16 * 60);
    auto run = [&](CalendarFiles& files, const std::vector<QString>& keys, int& rung) {
        const auto start = Clock::now();
        for (const QString& key : keys) rung += int(FindAlarmsAt(files, key).size());
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
               double(keys.size());
    };

    std::vector<double> ours, base;
    int rungSmall = 0, rungBig = 0;
    for (int round = -1; round < kRounds; ++round) {  // round -1 is not measured
        std::vector<QString> keys;
        for (int i = 0; i < kLookupsPerRound; ++i)
            keys.push_back(AlarmKeyOfMinute(firstMinute + dayOf(random) * 1440 + minuteOf(random)));
        double o, b;
        if (round % 2) {
            o = run(bigFiles, keys, rungBig);
            b = run(smallFiles, keys, rungSmall);
        } else {
            b = run(smallFiles, keys, rungSmall);
            o = run(bigFiles, keys, rungBig);
        }
        if (round < 0) continue;
        ours.push_back(o);
        base.push_back(b);
    }
    if (rungSmall != rungBig) Error("the two sets ring different alarms");
    std::printf("info: %d alarms found over %d lookups a set\n", rungBig,
                (kRounds + 1) * kLookupsPerRound);
    const double o = Median(ours), b = Median(base), ratio = b > 0 ? o / b : 0;
    std::printf("alarm_lookup: ours %.1f us, baseline %.1f us, ratio %.2f\n", o, b, ratio);
    if (ratio > 2.0) std::printf("info: alarm_lookup is over its target of 2\n");

    // A tick a whole day late looks up every minute of the day.
    const auto dayStart = Clock::now();
    int rungDay = 0;
    for (int m = 0; m < 1440; ++m)
        rungDay += int(FindAlarmsAt(bigFiles, AlarmKeyOfMinute(firstMinute + m)).size());
    std::printf("info: a day-late tick on the large set: 1440 lookups, %d alarms, %.1f ms\n",
                rungDay, Seconds(dayStart) * 1000);

    engine->VMXClose(smallFiles.appt);
    engine->VMXClose(bigFiles.appt);
    std::printf("info: total %.1f s\n", Seconds(begin));
    return bench::ErrorSeen() ? 1 : 0;
}
