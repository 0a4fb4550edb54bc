// The office's two reads that must not grow with the shared files:
//
// - office_poll_empty: one message poll of a set that has no message, on a node file holding
//   10,000 messages for other sets (ours) against a node file of 10 (baseline). The poll reads
//   the set's own entry and the first key after its name, never the file.
// - office_timebar_month: the time bar's month for 10 colleagues, each colleague's appointments
//   read from the colleague's own file, with N appointments each (ours; N = 200,000 by default,
//   1,000,000 with the argument 1000000) against 1,000 each (baseline). Both hold the same 100
//   appointments in the month shown; the others lie on other days.
//
//   office_bench [appointments per colleague] [--keep DIR]
//
// Each line is "NAME: ours X, baseline Y, ratio R", the medians over interleaved rounds;
// target 2 for both. The large files take about 4 s per 200,000 appointments to write in a
// Release build (10 of them); with --keep they are left in DIR and reused by the next run.

#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "bench_support.h"
#include "office/message_poll.h"
#include "office/time_bar_logic.h"
#include "platform/host/scripted_host.h"
#include "platform/text/datetext.h"
#include "requests/request_logic.h"
#include "store/node_rename.h"

using namespace oravel;
using bench::Clock;
using bench::Median;

namespace {

constexpr int kColleagues = 10;
constexpr int kSmallAppointments = 1000;
constexpr int kInMonth = 100;
const QDate kMonth(1996, 2, 1);

// A node directory whose node file holds `messages` messages to other sets, spread around the
// name "Mia" in key order, and Mia's own entry.
void MakeNode(isam::Engine& engine, Host& host, const QString& dir, int messages) {
    QDir().mkpath(dir + "/mia");
    if (engine.FileSetExists(dir + "/" + kNodeSet)) return;
    NodePlace place{engine, host, NormalizeDir(dir), NormalizeDir(dir + "/mia")};
    isam::Handle node = isam::kNoHandle;
    if (OpenNodeFile(place, node) != 0) bench::Fail("node file of " + dir);
    if (RegisterSet(place, node, "Mia") != Registration::Written) bench::Fail("registration");
    bench::BatchWriter writer(engine, node);
    for (int i = 0; i < messages; ++i) {
        NetMessage m;
        m.Msg_Kind = MsgKind::Note;
        m.Msg_Flag = 1;
        m.Sent_At = 35000 + i * 0.001;
        m.Reply_Text = "a note for somebody else";
        m.Sender = "Mia";
        // Names before and after "Mia", one of them a longer name that begins with it.
        m.Recipient = (i % 3 == 0 ? "Miah" : i % 3 == 1 ? "Al" : "Zoe") + QString::number(i % 50);
        writer.Add(NetMessageKey(m), ToFields(m));
    }
    writer.Flush();
    if (engine.VMXClose(node) != 0) bench::Fail("closing the node file");
}

// An appointment file of `count` appointments: kInMonth in kMonth, the rest on other days.
void MakeColleague(isam::Engine& engine, const QString& dir, int count) {
    const QString path = dir + "/" + kApptSet;
    QDir().mkpath(dir);
    if (engine.FileSetExists(path)) return;
    if (engine.VMXCreate(path, 0, 0, 0, 0, kApptFormat) != 0) bench::Fail("create " + path);
    isam::Handle h = isam::kNoHandle;
    if (engine.VMXOpen(path, 0, isam::Read_Write_Exclusive, h) != 0) bench::Fail("open " + path);
    bench::BatchWriter writer(engine, h);
    const int monthFirst = DaySerial(kMonth);
    const int monthDays = kMonth.daysInMonth();
    auto add = [&](int serial, int slot) {
        ApptRecord r;
        BlankAppt(r);
        r.Type = ApptType::Appt;
        const QDate day = DateFromSerial(serial);
        const QTime start = QTime(6, 0).addSecs(slot % 28 * 1800);
        r.Date = StoredDate(day);
        r.Start_Time = StoredTime(start, 0);
        r.End_Time = StoredTime(start.addSecs(1800), 0);
        r.Description = "Meeting";
        r.Alarm_Time = ApptAlarmKey(r);
        writer.Add(ApptRecordKey(r), ToFields(r));
    };
    for (int i = 0; i < kInMonth; ++i) add(monthFirst + i % monthDays, i / monthDays);
    // The others fill the days around the month, 28 a day, never inside it.
    int serial = monthFirst - 1;
    int after = monthFirst + monthDays;
    for (int i = kInMonth; i < count; ++i) {
        const int slot = i / 2 % 28;
        if (i % 2)
            add(serial - i / 56, slot);
        else
            add(after + i / 56, slot);
    }
    writer.Flush();
    if (engine.VMXClose(h) != 0) bench::Fail("closing " + path);
}

struct Office {
    std::vector<QString> directories;
};

double MonthMillis(isam::Engine& engine, Host& host, const Office& office, int& bars) {
    const auto start = Clock::now();
    for (const QString& dir : office.directories) {
        const MonthBars read = ReadMonthBars(engine, host, dir, kMonth);
        if (read.code != 0) bench::Fail("time bar read of " + dir + ": " + read.problem);
        bars += int(read.bars.size());
    }
    return bench::Millis(start);
}

}  // namespace

int main(int argc, char** argv) {
    const auto begin = Clock::now();
    const bench::SetArguments args = bench::ReadSetArguments(argc, argv, 200000, 2000);
    QTemporaryDir scratch;
    const QString root = args.keep.isEmpty() ? scratch.path() : args.keep;
    QDir().mkpath(root);
    auto engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    host.SetNow(QDateTime(QDate(1996, 2, 5), QTime(9, 0)));

    // --- The poll with no message ---------------------------------------------------------
    struct PollSet {
        QString dir;
        std::unique_ptr<CalendarFiles> files;
        std::unique_ptr<RequestLogic> requests;
        std::unique_ptr<MessagePoll> poll;
    };
    int shown = 0;
    auto pollSet = [&](const QString& dir, int messages) {
        MakeNode(*engine, host, dir, messages);
        PollSet set{dir, std::make_unique<CalendarFiles>(*engine, host), nullptr, nullptr};
        set.files->place.dataDir = NormalizeDir(dir + "/mia");
        set.requests = std::make_unique<RequestLogic>(*set.files, nullptr, nullptr);
        set.poll = std::make_unique<MessagePoll>(PollContext{*set.files,
                                                             *set.requests,
                                                             NormalizeDir(dir),
                                                             [] { return QString("Mia"); },
                                                             nullptr,
                                                             {}},
                                                 [&shown](const MessageView&, const NetMessage&) {
                                                     ++shown;
                                                     return EventChoice{};
                                                 });
        return set;
    };
    PollSet small = pollSet(root + "/node10", 10);
    PollSet large = pollSet(root + "/node10k", 10000);
    auto polls = [&](PollSet& set) {
        constexpr int kPolls = 20;
        const auto start = Clock::now();
        for (int i = 0; i < kPolls; ++i)
            if (set.poll->Poll()) bench::Error("a poll found a message that is not Mia's");
        return bench::Micros(start) / kPolls;
    };
    std::vector<double> ours, base;
    for (int round = -1; round < 15; ++round) {
        const bool largeFirst = round % 2;
        const double first = largeFirst ? polls(large) : polls(small);
        const double second = largeFirst ? polls(small) : polls(large);
        if (round < 0) continue;
        ours.push_back(largeFirst ? first : second);
        base.push_back(largeFirst ? second : first);
    }
    if (shown) bench::Error("messages of other sets were shown");
    double o = Median(ours), b = Median(base);
    std::printf("office_poll_empty: ours %.1f us, baseline %.1f us, ratio %.2f\n", o, b, o / b);
    if (o / b > 2.0) std::printf("info: office_poll_empty is over its target of 2\n");

    // --- The time bar's month -------------------------------------------------------------
    const auto building = Clock::now();
    Office smallOffice, largeOffice;
    for (int c = 0; c < kColleagues; ++c) {
        const QString s = root + QStringLiteral("/small/c%1").arg(c);
        const QString l = root + QStringLiteral("/large%1/c%2").arg(args.large).arg(c);
        MakeColleague(*engine, s, kSmallAppointments);
        MakeColleague(*engine, l, args.large);
        smallOffice.directories.push_back(s);
        largeOffice.directories.push_back(l);
    }
    std::printf("info: %d colleagues of %d and of %d appointments ready in %.1f s\n", kColleagues,
                kSmallAppointments, args.large, bench::Seconds(building));
    ours.clear();
    base.clear();
    int smallBars = 0, largeBars = 0;
    for (int round = -1; round < 15; ++round) {
        double lo, sm;
        if (round % 2) {
            lo = MonthMillis(*engine, host, largeOffice, largeBars);
            sm = MonthMillis(*engine, host, smallOffice, smallBars);
        } else {
            sm = MonthMillis(*engine, host, smallOffice, smallBars);
            lo = MonthMillis(*engine, host, largeOffice, largeBars);
        }
        if (round < 0) continue;
        ours.push_back(lo);
        base.push_back(sm);
    }
    if (smallBars != largeBars || smallBars != 16 * kColleagues * kInMonth)
        bench::Error(
            QStringLiteral("the months differ: %1 and %2 bars").arg(smallBars).arg(largeBars));
    o = Median(ours);
    b = Median(base);
    std::printf("office_timebar_month: ours %.2f ms, baseline %.2f ms, ratio %.2f\n", o, b, o / b);
    if (o / b > 2.0) std::printf("info: office_timebar_month is over its target of 2\n");
    std::printf("info: total %.1f s\n", bench::Seconds(begin));
    return bench::ErrorSeen() ? 1 : 0;
}
