#pragma once
// Writing what an iCalendar or vCard import planned: every record insert-only inside one group
// per file set, so a cancelled or failed import leaves the calendar set as it was; a record
// whose key is already taken is compared with the stored one and left, replaced or skipped as
// the import's rule says. Events run, progress shows and Cancel is looked for as it goes.

#include <QList>
#include <QString>
#include <algorithm>
#include <functional>

#include "platform/isam/isam.h"
#include "store/access.h"

namespace oravel {

// An item that was read but not written, and why.
struct InterchangeSkip {
    QString item;
    QString reason;
};

struct InterchangeProgress {
    std::function<void(qint64 done, qint64 total)> progress;
    std::function<bool()> cancelRequested;
    int eventInterval = 256;  // records between window events, progress and the Cancel test

    // Shows `done` of `total`, lets events run and tells whether Cancel was asked for.
    [[nodiscard]] bool Cancelled(Host& host, qint64 done, qint64 total) const;
};

// Counts the records a long read goes through; every eventInterval of them it shows how far
// it is of `total`, lets events run and looks for Cancel, which it then keeps saying.
class ReadProgress {
  public:
    ReadProgress(Host& host, const InterchangeProgress& progress, qint64 total)
        : host_(host), progress_(progress), total_(total) {}
    // Counts one record read.
    [[nodiscard]] bool Cancelled() {
        if (!cancelled_ && ++read_ % std::max(1, progress_.eventInterval) == 0)
            cancelled_ = progress_.Cancelled(host_, read_, std::max(total_, read_));
        return cancelled_;
    }
    bool WasCancelled() const { return cancelled_; }

  private:
    Host& host_;
    const InterchangeProgress& progress_;
    qint64 total_;
    qint64 read_ = 0;
    bool cancelled_ = false;
};

struct InterchangeOutcome {
    int added = 0;
    int updated = 0;    // a stored item of the same identity, replaced by the file's
    int unchanged = 0;  // already stored exactly as the file has it
    QList<InterchangeSkip> skipped;
    bool cancelled = false;  // nothing was written
    int code = 0;            // a storage failure: nothing was written
    bool Done() const { return !cancelled && code == isam::code::Ok; }
};

// What becomes of a planned record whose key is taken.
struct Resolution {
    enum Kind { Unchanged, Replace, Skip } kind = Skip;
    QString reason;  // for Skip
};

struct PlannedRecord {
    QString key;
    isam::Fields fields;
    QString label;  // names the item in the closing summary
};

struct PlannedFile {
    isam::Handle handle = isam::kNoHandle;
    QList<PlannedRecord> records;
    std::function<Resolution(const isam::Fields& stored, const PlannedRecord& planned)> resolve;
};

// Writes every planned file, all or nothing: each inside a group of its own handle, the groups
// committed (and synced) together at the end. A storage failure or Cancel rolls all back.
InterchangeOutcome WritePlanned(CalendarFiles& files, const QList<PlannedFile>& plan,
                                const InterchangeProgress& progress);

// The closing summary: how many were added, updated and already there, and the items skipped
// with their reasons (the first twenty, then how many more).
QString InterchangeSummaryText(const InterchangeOutcome& outcome);

}  // namespace oravel
