// 10,000 appointments through the batch form of the requests (oravel-cli --batch: one request
// a line, carried out by the request logic, synced every 1,000 requests), beside the same
// records written by the engine's own batch put (VMXPutMany, 1,000 to a durable batch).
// Lines "NAME: ours X, baseline Y, ratio R"; every other line starts with "info:" or "error:".
//
//   request_batch_10k_<journal>  target 2
//
// Each round starts from an empty appointment file; rounds alternate which side goes first;
// figures are medians. Both journals are measured, the rollback journal (where every commit
// is synced, batch or not) with half the rounds.
//
//   request_batch_bench [--rounds N]

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

#include "../bench_support.h"
#include "days/recurrence.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "platform/text/datetext.h"
#include "requests/request_batch.h"
#include "requests/request_logic.h"
#include "store/records.h"

namespace {

using namespace oravel;
using namespace oravel::bench;

constexpr int kRequests = 10000;
constexpr int kCommitEvery = 1000;

QList<QByteArray> Lines() {
    QList<QByteArray> lines;
    const QDate first(2030, 1, 1);
    for (int i = 0; i < kRequests; ++i) {
        lines << "ADDE\t1|" + first.addDays(i).toString(Qt::ISODate).toLatin1() +
                     "|9:00 AM|10:00 AM|Meeting " + QByteArray::number(i) +
                     "|Agenda: figures of the week.|Smith, John|1|00:15|||1|";
    }
    return lines;
}

// The records the requests store, as the baseline writes them.
QList<isam::PutItem> Items(const QList<QByteArray>& lines) {
    RequestParseOptions options;
    options.today = QDate(2030, 1, 1);
    options.repeatTypes = RepeatTypes();
    QList<isam::PutItem> items;
    for (const QByteArray& line : lines) {
        ApptRequest request;
        const QString error =
            ParseApptRequest(QString::fromUtf8(line.mid(line.indexOf('\t') + 1)), options, request);
        if (!error.isEmpty()) Fail(error);
        items.push_back(
            {ApptRecordKey(request.record), ToFields(request.record), isam::put::InsertOnly});
    }
    return items;
}

class Round {
  public:
    Round(const QString& dir, isam::JournalPolicy journal)
        : engine_(isam::CreateSqliteEngine({journal})), name_(dir + "/appt") {
        (void)engine_->VmxKill(name_);  // a scratch file left over, or none
        if (engine_->VMXCreate(name_, 125, 8192, 0, 0, kApptFormat) != isam::code::Ok ||
            engine_->VMXOpen(name_, 0, isam::Read_Write_Shared, handle_) != isam::code::Ok)
            Fail("cannot make " + name_);
    }
    ~Round() {
        // Scratch files: what is left is removed with the directory at the end.
        (void)engine_->VMXClose(handle_);
        (void)engine_->VmxKill(name_);
    }
    int Count() {
        isam::FileInfo info;
        if (engine_->VmxInfo(handle_, info) != isam::code::Ok) Error("cannot count " + name_);
        return info.Record_Count;
    }

    double Ours(const QList<QByteArray>& lines) {
        ScriptedHost host;
        RequestEngine engine(*engine_, host);
        engine.SetDeferSync(true);
        CalendarFiles files(engine, host);
        files.appt = handle_;
        const int timeStyle = 0;
        RequestLogic requests(files, &timeStyle, nullptr);
        RequestBatch::Report report;
        report.refused = [](qint64 line, const QString& message, bool) {
            Error(QStringLiteral("line %1: %2").arg(line).arg(message));
        };
        const Clock::time_point start = Clock::now();
        RequestBatch batch(
            [&](RequestItem item, const QString& text) { return requests.Run(item, text); },
            [&] { return engine.Sync(); }, kCommitEvery, report);
        batch.TrackGroups(&engine);
        for (const QByteArray& line : lines) batch.Line(line);
        if (!batch.Finish()) Error("the batch's sync failed");
        return Millis(start);
    }

    double Baseline(const QList<isam::PutItem>& items) {
        const Clock::time_point start = Clock::now();
        for (qsizetype i = 0; i < items.size(); i += kCommitEvery) {
            QList<int> codes;
            if (engine_->VMXPutMany(handle_, items.mid(i, kCommitEvery), codes) != isam::code::Ok)
                Fail("batch put failed");
        }
        return Millis(start);
    }

  private:
    std::unique_ptr<isam::Engine> engine_;
    QString name_;
    isam::Handle handle_ = isam::kNoHandle;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    int rounds = 5;
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--rounds") rounds = std::max(1, atoi(argv[++i]));
    // Beside the program, not in /tmp, which may be in memory.
    const QString dir = QCoreApplication::applicationDirPath() + "/request-batch-scratch";
    QDir().mkpath(dir);
    const QList<QByteArray> lines = Lines();
    const QList<isam::PutItem> items = Items(lines);
    const struct {
        isam::JournalPolicy policy;
        const char* name;
    } journals[] = {{isam::JournalPolicy::WriteAhead, "wal"},
                    {isam::JournalPolicy::Rollback, "rollback"}};
    for (const auto& journal : journals) {
        std::vector<double> ours, baseline;
        const int n =
            journal.policy == isam::JournalPolicy::Rollback ? std::max(1, rounds / 2) : rounds;
        for (int r = 0; r < n; ++r) {
            for (int side = 0; side < 2; ++side) {
                Round round(dir, journal.policy);
                const bool oursNow = (side == 0) == (r % 2 == 0);
                if (oursNow)
                    ours.push_back(round.Ours(lines));
                else
                    baseline.push_back(round.Baseline(items));
                if (round.Count() != kRequests)
                    Error(QStringLiteral("%1 records stored, not %2")
                              .arg(round.Count())
                              .arg(kRequests));
            }
        }
        const double o = Median(ours), b = Median(baseline);
        std::printf("request_batch_10k_%s: ours %.1f ms, baseline %.1f ms, ratio %.2f\n",
                    journal.name, o, b, o / b);
        if (o / b > 2)
            std::printf("info: request_batch_10k_%s is over its target of 2\n", journal.name);
        std::fflush(stdout);
    }
    QDir(dir).removeRecursively();
    return ErrorSeen() ? 1 : 0;
}
