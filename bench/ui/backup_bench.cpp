// What the backup's copy of a database costs: the snapshot (SQLite's online backup from a
// read-only connection, the integrity check of the copy and its sync) against a plain copy of
// the same file's bytes with its sync, both through the backup's own copier.
//
// The line "backup_copy: ours X, baseline Y, ratio R" gives the median over rounds of each, the
// two alternating which goes first; an info line gives the integrity check alone.
//
//   backup_bench [record count] [--keep DIR]
//
// The appointment file is written through the engine's batch put (VMXPutMany): about 6 s for the
// default 250,000 records (some 90 MB) in a Release build. With --keep it is left in DIR and
// reused by the next run. The file is closed while it is copied, as the backup closes it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "../bench_support.h"
#include "bench_appts.h"
#include "platform/isam/isam.h"
#include "platform/isam/snapshot.h"
#include "platform/text/datetext.h"
#include "store/backup_logic.h"
#include "store/records.h"

using namespace oravel;
using bench::Clock;
using bench::Error;
using bench::Median;
using bench::Millis;
using bench::Seconds;

namespace {

constexpr int kRounds = 5;

// The set's appointment file with `count` records, made when it is not there yet.
bool MakeFile(isam::Engine& engine, const QString& dir, int count) {
    QDir().mkpath(dir);
    const QString appt = dir + "/appt";
    const bool exists = engine.FileSetExists(appt);
    if (!exists && engine.VMXCreate(appt, 125, 8192, 0, 0, kApptFormat) != isam::code::Ok) {
        Error("cannot create the set in " + dir);
        return false;
    }
    isam::Handle handle = isam::kNoHandle;
    if (engine.VMXOpen(appt, 0, isam::Read_Write_Shared, handle) != isam::code::Ok) {
        Error("cannot open the set in " + dir);
        return false;
    }
    isam::FileInfo info;
    engine.VmxInfo(handle, info);
    if (exists && info.Record_Count != count) {
        engine.VMXClose(handle);
        Error(QStringLiteral("%1 holds a file of another size; remove it").arg(dir));
        return false;
    }
    if (!exists) {
        const auto start = Clock::now();
        bench::BatchWriter writer(engine, handle);
        QDate day(1990, 1, 1);
        for (int n = 0; n < count; ++n) {
            if (n % 24 == 0) day = day.addDays(1);
            ApptRecord r = bench::Appointment(day, 6 * 60 + (n % 24) * 30, n);
            r.Alarm_Time = ApptAlarmKey(r);
            writer.Add(ApptRecordKey(r), ToFields(r));
        }
        writer.Flush();
        std::printf("info: wrote %d records through the batch put in %.1f s\n", count,
                    Seconds(start));
    } else {
        std::printf("info: reusing the %d-record file in %s\n", count, qPrintable(dir));
    }
    // Closed, as the backup has the set closed while it copies.
    return engine.VMXClose(handle) == isam::code::Ok;
}

}  // namespace

int main(int argc, char** argv) {
    const auto [count, keep] = bench::ReadSetArguments(argc, argv, 250000, 1000);
    SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto begin = Clock::now();
    QTemporaryDir scratch(QDir::tempPath() + "/oravel-backup-bench-XXXXXX");
    const QString root = keep.isEmpty() ? scratch.path() : keep;
    const QString dir = root + QStringLiteral("/set%1").arg(count);
    const QString copies = scratch.path() + "/copies";
    QDir().mkpath(copies);

    auto engine = isam::CreateSqliteEngine();
    if (!MakeFile(*engine, dir, count)) return 1;
    const QString source = dir + "/appt.isd";
    std::printf("info: %d appointments, %.1f MB\n", count,
                double(QFileInfo(source).size()) / (1 << 20));

    FileCopier& copier = SystemFileCopier();
    const std::function<void()> tick = [] {};
    auto snapshot = [&](int round) {
        const QString to = copies + QStringLiteral("/snapshot%1").arg(round);
        QString problem;
        const auto start = Clock::now();
        const CopyError e = copier.CopyDatabase(source, to, 0600, tick, problem);
        const double ms = Millis(start);
        if (e != CopyError::None) Error("snapshot copy failed: " + problem);
        QFile::remove(to);
        return ms;
    };
    auto plain = [&](int round) {
        const QString to = copies + QStringLiteral("/plain%1").arg(round);
        const auto start = Clock::now();
        const CopyError e = copier.Copy(source, to, 0600, tick);
        const double ms = Millis(start);
        if (e != CopyError::None) Error("plain copy failed");
        QFile::remove(to);
        return ms;
    };

    std::vector<double> ours, base;
    for (int round = -1; round < kRounds; ++round) {  // round -1 is not measured
        double o, b;
        if (round % 2) {
            o = snapshot(round + 1);
            b = plain(round + 1);
        } else {
            b = plain(round + 1);
            o = snapshot(round + 1);
        }
        if (round < 0) continue;
        ours.push_back(o);
        base.push_back(b);
    }
    const double o = Median(ours), b = Median(base);
    std::printf("backup_copy: ours %.0f ms, baseline %.0f ms, ratio %.2f\n", o, b,
                b > 0 ? o / b : 0);

    // The share of the check: the integrity check of the source alone.
    std::vector<double> checks;
    for (int round = 0; round < 3; ++round) {
        const auto start = Clock::now();
        const isam::SnapshotResult r = isam::CheckDatabase(source, tick);
        checks.push_back(Millis(start));
        if (!r.ok()) Error("the check failed: " + r.detail);
    }
    std::printf("info: the integrity check alone: %.0f ms\n", Median(checks));
    std::printf("info: total %.1f s\n", Seconds(begin));
    return bench::ErrorSeen() ? 1 : 0;
}
