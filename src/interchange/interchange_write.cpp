/*
 * Stores planned records in batches and turns the result into a closing text. Groups are opened on
 * the files that have records, then the batches are inserted, taken keys are settled by each
 * file's own rule, and the groups are committed last. Between batches the window's events run and
 * Cancel is looked for. Counts gather in one outcome, which is returned when all commits succeed.
 */
#include "interchange/interchange_write.h"

#include <QLocale>

#include "store/record_ops.h"

namespace oravel {

namespace {

constexpr int kSummaryItems = 20;

void RollBack(CalendarFiles& files, const QList<isam::Handle>& begun) {
    for (isam::Handle h : begun) (void)files.engine.VMXEndGroup(h, false);
}

}  // namespace

// Events run before the Cancel test, so a click waiting in the queue counts in this same call.
// Without a cancelRequested function the answer is false.
bool InterchangeProgress::Cancelled(Host& host, qint64 done, qint64 total) const {
    if (progress) progress(done, total);
    host.ProcessEvents();
    return cancelRequested && cancelRequested();
}

InterchangeOutcome WritePlanned(CalendarFiles& files, const QList<PlannedFile>& plan,
                                const InterchangeProgress& progress) {
    InterchangeOutcome out;
    qint64 total = 0, done = 0;
    for (const PlannedFile& f : plan) total += f.records.size();
    QList<isam::Handle> begun;
    // Returns a fresh outcome, so counts of records just rolled back are not reported as written.
    auto fail = [&](int code) {
        RollBack(files, begun);
        InterchangeOutcome failed;
        failed.code = code;
        return failed;
    };
    for (const PlannedFile& f : plan) {
        // A file without records gets no group, and so nothing to commit or roll back.
        if (f.records.isEmpty()) continue;
        const int c =
            RetryWhileBusy(files.host, [&] { return files.engine.VMXBeginGroup(f.handle); });
        if (c != isam::code::Ok) return fail(c);
        begun.push_back(f.handle);
    }
    // At least 1, since a step of 0 would never advance the loop below. With 600 records and a
    // step of 256 the batches are 0 to 255, 256 to 511 and 512 to 599.
    const int step = std::max(1, progress.eventInterval);
    for (const PlannedFile& f : plan) {
        for (qsizetype from = 0; from < f.records.size(); from += step) {
            const qsizetype to = std::min(f.records.size(), from + step);
            QList<isam::PutItem> items;
            items.reserve(to - from);
            for (qsizetype i = from; i < to; ++i)
                items.push_back({f.records[i].key, f.records[i].fields, isam::put::InsertOnly});
            QList<int> codes;
            // Two levels of result: c tells whether the batch as a whole ran, and a failure there
            // ends the import; codes holds one result per item, in the order of items, hence the
            // index i - from below.
            const int c = RetryWhileBusy(files.host, [&] {
                return files.engine.VMXPutMany(f.handle, items, codes, isam::Durability::AtFlush);
            });
            if (c != isam::code::Ok) return fail(c);
            for (qsizetype i = from; i < to; ++i) {
                const PlannedRecord& r = f.records[i];
                const int code = codes[i - from];
                if (code == isam::code::Ok) {
                    ++out.added;
                } else if (code == isam::code::Duplicate) {
                    QString indexKey, found;
                    isam::Fields stored;
                    const int read = GetRecord(files, f.handle, 0, isam::op::Exact, r.key, indexKey,
                                               found, stored);
                    if (read != isam::code::Ok) return fail(read);
                    const Resolution how = f.resolve(stored, r);
                    if (how.kind == Resolution::Unchanged) {
                        ++out.unchanged;
                    } else if (how.kind == Resolution::Replace) {
                        const int put =
                            PutRecord(files, f.handle, r.key, r.fields, isam::put::Write);
                        if (put != isam::code::Ok) return fail(put);
                        ++out.updated;
                    } else {
                        out.skipped.push_back({r.label, how.reason});
                    }
                } else {
                    // Any other code for a single item skips that item and lets the rest go on.
                    out.skipped.push_back(
                        {r.label,
                         QStringLiteral("it has no date or name it could be stored under")});
                }
            }
            done += to - from;
            // Also asked after the last batch, so Cancel still works until the commits begin.
            if (progress.Cancelled(files.host, done, total)) {
                RollBack(files, begun);
                InterchangeOutcome cancelled;
                cancelled.cancelled = true;
                return cancelled;
            }
        }
    }
    // Commits come after every file's records are in, so a storage failure while writing finds all
    // groups still open to roll back. The batches were put with AtFlush; the commit asks for Now.
    for (qsizetype i = 0; i < begun.size(); ++i) {
        const isam::Handle h = begun[i];
        const int c = RetryWhileBusy(
            files.host, [&] { return files.engine.VMXEndGroup(h, true, isam::Durability::Now); });
        if (c != isam::code::Ok) {
            // The groups not yet committed go too; one committed before stays, which the
            // message says.
            RollBack(files, begun.mid(i + 1));
            InterchangeOutcome failed;
            failed.code = c;
            return failed;
        }
    }
    return out;
}

QString InterchangeSummaryText(const InterchangeOutcome& outcome) {
    // Cancellation is tested first because a cancelled outcome keeps code 0 and would otherwise
    // pass for a finished import with zero counts.
    if (outcome.cancelled) return QStringLiteral("The import was cancelled; nothing was written.");
    if (outcome.code != isam::code::Ok)
        return QStringLiteral("The import failed; nothing was written.\n\n") +
               DbErrorText(outcome.code);
    const QLocale english(QLocale::English);  // as the plan's counts are written
    QString text =
        QStringLiteral("%1 added, %2 updated, %3 already there, %4 skipped.")
            .arg(english.toString(outcome.added), english.toString(outcome.updated),
                 english.toString(outcome.unchanged), english.toString(outcome.skipped.size()));
    // With 25 skipped items, 20 are listed and the last line says 5 more.
    const qsizetype shown = std::min<qsizetype>(outcome.skipped.size(), kSummaryItems);
    if (shown > 0) text += QStringLiteral("\n\nSkipped:");
    for (qsizetype i = 0; i < shown; ++i)
        text += u'\n' + outcome.skipped[i].item + QStringLiteral(": ") + outcome.skipped[i].reason;
    if (outcome.skipped.size() > shown)
        text += QStringLiteral("\n... and %1 more.").arg(outcome.skipped.size() - shown);
    return text;
}

}  // namespace oravel
