// The day lists of the main window on a small and a large calendar set: the appointment listing
// of a day (the month read by key range) and the to-do listing (the rollover days through the
// Date_Index index) must cost the same with 1,000 records in a file as with 1,000,000.
//
// Both sets hold the same records in and around the listed month and rollover days; the rest
// of each file is spread over the years before and after. Lines "NAME: ours X, baseline Y,
// ratio R" give the large set (ours) against the small one (baseline); target 2.
//
//   day_lists_bench [large record count] [--keep DIR]
//
// The files are written through the engine's batch put (VMXPutMany), 10,000 records a batch:
// about a minute for the default large set of 1,000,000 records a file in a Release build.
// With --keep they are left in DIR and reused by the next run.

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../bench_support.h"
#include "bench_appts.h"
#include "days/day_lists.h"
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

const QDate kSelected(1996, 2, 15);
const QDateTime kNow(kSelected, QTime(10, 0));
constexpr int kRollover = 100;
constexpr int kApptsPerListedDay = 12;
constexpr int kTodosPerListedDay = 3;
constexpr int kRounds = 41;

ApptRecord Appt(const QDate& day, int minutes, int n) {
    ApptRecord r = bench::Appointment(day, minutes, n);
    r.Color = n % 3 == 0 ? QStringLiteral("red") : QString();
    r.Linked_Name = n % 5 == 0 ? QStringLiteral("Listing %1").arg(n % 977) : QString();
    r.Categories = n % 2 ? QStringLiteral("100000000000000000") : QString();
    r.Alarm_Time = ApptAlarmKey(r);
    return r;
}

TodoRecord Todo(const QDate& day, int n) {
    TodoRecord r;
    BlankTodo(r);
    static const char* priorities[] = {"A", "B", "C", "P", "T", "X"};
    r.Priority = QString::fromLatin1(priorities[n % 6]);
    r.Date = StoredDate(day);
    r.Description = QStringLiteral("To-do item %1 of the list").arg(n);
    r.Notes = n % 4 == 0 ? QStringLiteral("a note") : QString();
    r.Categories = n % 2 ? QStringLiteral("010000000000000000") : QString();
    r.Date_Index = TodoIndexDate(r);
    return r;
}

struct Sets {
    QString dir;
    isam::Handle appt = isam::kNoHandle;
    isam::Handle todo = isam::kNoHandle;
};

// Days whose records both sets share: the appointment range read for the selected month and
// the rollover days of the to-do list.
bool InApptWindow(const QDate& d) { return d >= QDate(1996, 1, 31) && d <= QDate(1996, 3, 1); }
bool InTodoWindow(const QDate& d) {
    return d >= kSelected.addDays(-kRollover - 1) && d <= kSelected.addDays(1);
}

// Fills `count` records per file: the shared records first, the rest spread over the days
// around them (years of them in the large set), skipping the shared days.
void Fill(isam::Engine& engine, Sets& sets, int count) {
    int written = 0, n = 0;
    bench::BatchWriter appts(engine, sets.appt), todos(engine, sets.todo);
    for (QDate d(1996, 1, 31); d <= QDate(1996, 3, 1); d = d.addDays(1)) {
        for (int i = 0; i < kApptsPerListedDay; ++i, ++n) {
            ApptRecord r = Appt(d, 7 * 60 + i * 45, n);
            appts.Add(ApptRecordKey(r), ToFields(r));
            ++written;
        }
    }
    const int shared = written;
    const int perDay = std::max(1, (count - shared) / 20000 + 1);
    // The listed days in the middle of the others.
    const int fillerDays = (count - shared) / perDay + 1;
    const QDate firstDay = QDate(1996, 1, 31).addDays(-fillerDays / 2);
    QDate day = firstDay;
    int slot = 0;
    for (; written < count; ++written, ++n) {
        while (InApptWindow(day)) day = day.addDays(1);
        ApptRecord r = Appt(day, 6 * 60 + slot * 5, n);
        appts.Add(ApptRecordKey(r), ToFields(r));
        if (++slot == perDay || slot >= 190) {
            slot = 0;
            day = day.addDays(1);
        }
    }

    written = 0;
    for (QDate d = kSelected.addDays(-kRollover - 1); d <= kSelected.addDays(1); d = d.addDays(1)) {
        for (int i = 0; i < kTodosPerListedDay; ++i, ++n) {
            TodoRecord r = Todo(d, n);
            todos.Add(TodoRecordKey(r), ToFields(r));
            ++written;
        }
    }
    day = firstDay;
    slot = 0;
    for (; written < count; ++written, ++n) {
        while (InTodoWindow(day)) day = day.addDays(1);
        TodoRecord r = Todo(day, n);
        todos.Add(TodoRecordKey(r), ToFields(r));
        if (++slot == perDay) {
            slot = 0;
            day = day.addDays(1);
        }
    }
    appts.Flush();
    todos.Flush();
}

bool Open(isam::Engine& engine, const QString& dir, int count, Sets& sets) {
    sets.dir = dir;
    QDir().mkpath(dir);
    const QString appt = dir + "/appt", todo = dir + "/todolist";
    const bool exists = engine.FileSetExists(appt) && engine.FileSetExists(todo);
    if (!exists) {
        engine.VMXCreate(appt, 125, 8192, 0, 0, kApptFormat);
        engine.VMXCreate(todo, 125, 8192, 0, 0, kTodoFormat);
    }
    if (engine.VMXOpen(appt, 0, isam::Read_Write_Shared, sets.appt) != isam::code::Ok ||
        engine.VMXOpen(todo, 0, isam::Read_Write_Shared, sets.todo) != isam::code::Ok) {
        Error("cannot open the sets in " + dir);
        return false;
    }
    if (exists) {
        isam::FileInfo a, t;
        engine.VmxInfo(sets.appt, a);
        engine.VmxInfo(sets.todo, t);
        if (a.Record_Count == count && t.Record_Count == count) {
            std::printf("info: reusing the %d-record files in %s\n", count, qPrintable(dir));
            return true;
        }
        Error(QStringLiteral("%1 holds files of another size; remove it").arg(dir));
        return false;
    }
    const auto start = Clock::now();
    Fill(engine, sets, count);
    std::printf("info: wrote 2 x %d records through the engine in %.1f s\n", count, Seconds(start));
    return true;
}

struct Listing {
    int appts = 0;
    int todos = 0;
    int dayTodos = 0;
};

void Report(const char* name, double ours, double base) {
    const double ratio = base > 0 ? ours / base : 0;
    std::printf("%s: ours %.1f us, baseline %.1f us, ratio %.2f\n", name, ours, base, ratio);
    if (ratio > 2.0) std::printf("info: %s is over its target of 2\n", name);
}

}  // namespace

int main(int argc, char** argv) {
    const auto [large, keep] = bench::ReadSetArguments(argc, argv, 1000000, 2000);
    SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto begin = Clock::now();
    QTemporaryDir scratch(QDir::tempPath() + "/oravel-daylists-XXXXXX");
    const QString root = keep.isEmpty() ? scratch.path() : keep;

    std::printf("info: large set %d records a file, small set 1000\n", large);
    auto engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    Sets small, big;
    if (!Open(*engine, root + "/small", 1000, small) ||
        !Open(*engine, root + QStringLiteral("/large%1").arg(large), large, big))
        return 1;

    CalendarFiles smallFiles(*engine, host), bigFiles(*engine, host);
    smallFiles.appt = small.appt;
    smallFiles.todo = small.todo;
    bigFiles.appt = big.appt;
    bigFiles.todo = big.todo;

    const QDate otherDay = kSelected.addDays(-3);
    auto run = [&](CalendarFiles& files, int what, Listing& seen) {
        const auto start = Clock::now();
        if (what == 0) {
            DayListing listing;
            // A failed read counts no lines, so the comparison of what was seen shows it.
            const bool read = ReadDayListing(files, kSelected, {}, listing) <= isam::code::NoRecord;
            seen.appts = read ? static_cast<int>(listing.lines.size()) : -1;
        } else {
            QList<TodoLine> lines;
            ReadToDoListing(files, what == 1 ? kSelected : otherDay, kNow, kRollover, {}, lines);
            (what == 1 ? seen.todos : seen.dayTodos) = static_cast<int>(lines.size());
        }
        return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    };

    const char* names[] = {"FillAppointmentList", "FillToDoList_rollover", "FillToDoList_day"};
    for (int what = 0; what < 3; ++what) {
        std::vector<double> ours, base;
        Listing seenSmall, seenBig;
        run(smallFiles, what, seenSmall);  // unmeasured rounds
        run(bigFiles, what, seenBig);
        for (int round = 0; round < kRounds; ++round) {
            if (round % 2) {
                ours.push_back(run(bigFiles, what, seenBig));
                base.push_back(run(smallFiles, what, seenSmall));
            } else {
                base.push_back(run(smallFiles, what, seenSmall));
                ours.push_back(run(bigFiles, what, seenBig));
            }
        }
        if (seenSmall.appts != seenBig.appts || seenSmall.todos != seenBig.todos ||
            seenSmall.dayTodos != seenBig.dayTodos)
            Error(QStringLiteral("%1: the two sets list different lines").arg(names[what]));
        const int lines = what == 0 ? seenBig.appts : what == 1 ? seenBig.todos : seenBig.dayTodos;
        std::printf("info: %s lists %d lines\n", names[what], lines);
        Report(names[what], Median(ours), Median(base));
    }
    engine->VMXClose(small.appt);
    engine->VMXClose(small.todo);
    engine->VMXClose(big.appt);
    engine->VMXClose(big.todo);
    std::printf("info: total %.1f s\n", Seconds(begin));
    return bench::ErrorSeen() ? 1 : 0;
}
