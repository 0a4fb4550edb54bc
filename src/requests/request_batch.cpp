/*
 * Runs a text of requests line by line and stores their writes in groups, one open group per file
 * set, so that many lines share one commit and one sync. RequestEngine stands between the requests
 * and the real storage engine: it notes which line wrote to which handle, holds gathered puts
 * back, and collects the lines whose group was lost. RequestBatch parses and runs the lines, keeps
 * the done and refused counts, and commits after a set number of lines. The current line number
 * must be set before a request runs, and gathered puts must be settled before groups are committed
 * and file sets flushed.
 */
#include "requests/request_batch.h"

#include <algorithm>
#include <utility>

#include "store/access.h"

namespace oravel {

namespace code = isam::code;

// --- RequestEngine ------------------------------------------------------------------------------

int RequestEngine::Watch(isam::Handle handle, int result) {
    // Remembers which file was busy, for a later message, and passes the result on unchanged. The
    // name given to VMXOpen stands in when the engine can't supply a path.
    if (result == code::Busy) {
        isam::FileInfo info;
        busy_ = inner_.VmxInfo(handle, info) == code::Ok && !info.Path.isEmpty()
                    ? info.Path
                    : names_.value(handle);
    }
    return result;
}

int RequestEngine::Grouping(isam::Handle handle, qint64 line) {
    // RequestBatch sets the line to 0 between requests, so a write made then opens no group and
    // belongs to no line.
    if (!defer_ || line <= 0) return code::Ok;
    auto it = groups_.find(handle);
    if (it == groups_.end()) {
        // Busy while another program writes: the caller's retry comes back here.
        if (const int c = inner_.VMXBeginGroup(handle); c != code::Ok) return c;
        it = groups_.insert(handle, {});
    }
    if (it->isEmpty() || it->constLast() != line) it->push_back(line);
    return code::Ok;
}

// A write's answer that refuses this one write, or asks for it again, rather than telling
// of a failed storage.
static bool StandsAlone(int c) {
    return c == code::Ok || c == code::NoRecord || c == code::Duplicate || c == code::InvalidKey ||
           c == code::Busy;
}

// Call this after a write, with Grouping called before it. Inside a group, a storage failure rolls
// back all the lines in it, while a refusal such as a duplicate leaves the group open. Outside a
// group, a deferred write that succeeded is marked for the next flush.
int RequestEngine::Written(isam::Handle handle, int result) {
    if (groups_.contains(handle)) {
        if (!StandsAlone(result)) {
            // Ends what is left of it; the group is lost whatever this answers.
            (void)inner_.VMXEndGroup(handle, false);
            Undone(handle, result);
        }
    } else if (defer_ && result == code::Ok) {
        unsynced_.insert(handle);
    }
    return Watch(handle, result);
}

// Taking the group out of the table lets the next write to this handle open a fresh one. The first
// failure code stays until TakeUndone collects it, even if further groups fail.
void RequestEngine::Undone(isam::Handle handle, int result) {
    for (const qint64 line : groups_.take(handle))
        if (!undone_.contains(line)) undone_.push_back(line);
    if (undoneCode_ == code::Ok) undoneCode_ = result;
}

// Hands over the lost lines in ascending order together with their code, and resets both, so the
// same loss is not told twice.
QList<qint64> RequestEngine::TakeUndone(int& code) {
    code = undoneCode_;
    undoneCode_ = code::Ok;
    std::sort(undone_.begin(), undone_.end());
    return std::exchange(undone_, {});
}

// Moves a handle out of the open groups in every case: to the unsynced ones when the commit
// succeeds, to the undone lines when it fails or the wait is given up. Success does not yet mean
// synced; a flush has to follow.
int RequestEngine::CommitGroup(isam::Handle handle) {
    int c = code::Ok;
    try {
        // The sync follows with the others', one per file set.
        c = RetryWhileBusy(
            host_, [&] { return inner_.VMXEndGroup(handle, true, isam::Durability::AtFlush); });
    } catch (...) {
        // The wait was given up: nothing of the group is stored.
        (void)inner_.VMXEndGroup(handle, false);
        Undone(handle, code::Busy);
        throw;
    }
    if (c != code::Ok) {
        Undone(handle, c);
        return c;
    }
    groups_.remove(handle);
    unsynced_.insert(handle);
    return c;
}

// Queues a put without writing it. The three lists run in parallel by index, so each must grow on
// every call. The result of a full set's write can be dropped here because SettleSet reports a
// code for each line.
void RequestEngine::Gather(isam::Handle handle, isam::PutItem item, QString duplicate) {
    Gathered& set = gathered_[handle];
    set.items.push_back(std::move(item));
    set.lines.push_back(line_);
    set.duplicates.push_back(std::move(duplicate));
    if (set.items.size() >= kMostGathered) (void)SettleSet(handle);
}

// Results that arrived while nobody listened are delivered at once, in the order they came. An
// empty function detaches the listener, and later results are kept again.
void RequestEngine::SetSettledReport(SettledReport report) {
    settledReport_ = std::move(report);
    if (!settledReport_) return;
    for (const SettledLine& s : std::exchange(unreported_, {}))
        settledReport_(s.line, s.code, s.message);
}

void RequestEngine::Report(qint64 line, int code, const QString& message) {
    if (settledReport_)
        settledReport_(line, code, message);
    else
        unreported_.push_back({line, code, message});
}

int RequestEngine::SettleSet(isam::Handle handle) {
    auto it = gathered_.find(handle);
    if (it == gathered_.end()) return code::Ok;
    // Removed from the table before the write, so the loop in Settle ends even when the write
    // fails or throws.
    const Gathered set = std::move(*it);
    gathered_.erase(it);
    QList<int> codes;
    int result = code::Ok;
    try {
        result = RetryWhileBusy(host_, [&] {
            for (const qint64 line : set.lines) {
                if (const int c = Grouping(handle, line); c != code::Ok) {
                    codes.fill(c, set.items.size());
                    return Watch(handle, c);
                }
            }
            return Written(handle,
                           inner_.VMXPutMany(handle, set.items, codes, isam::Durability::AtFlush));
        });
    } catch (...) {
        // The wait was given up: none of them is stored.
        for (const qint64 line : set.lines)
            if (!undone_.contains(line)) undone_.push_back(line);
        // These lines get no Report. RequestBatch still holds them as pending, and ReportUndone
        // refuses them without lowering the done count.
        if (undoneCode_ == code::Ok) undoneCode_ = code::Busy;
        throw;
    }
    for (qsizetype i = 0; i < set.lines.size(); ++i) {
        // The engine may return fewer codes than items; the overall result then stands for the
        // rest.
        const int c = i < codes.size() ? codes[i] : result;
        Report(set.lines[i], c,
               c == code::Ok          ? QString()
               : c == code::Duplicate ? set.duplicates[i]
                                      : StorageMessage(c));
    }
    return result;
}

// Starts from the first entry each time because SettleSet erases the one it handles. A failed set
// does not keep the others from being written; the first failure is returned.
int RequestEngine::Settle() {
    int first = code::Ok;
    while (!gathered_.isEmpty()) {
        const int c = SettleSet(gathered_.begin().key());
        if (c != code::Ok && first == code::Ok) first = c;
    }
    return first;
}

// The order matters: gathered puts join their groups, the groups are committed, then each touched
// file set is flushed once. Failures do not stop the remaining sets, and the first one is the
// answer.
int RequestEngine::Sync() {
    int first = Settle();
    try {
        // keys() returns a copy, so CommitGroup may remove entries during the loop.
        for (const isam::Handle h : groups_.keys()) {
            const int c = CommitGroup(h);
            if (c != code::Ok && first == code::Ok) first = c;
        }
    } catch (...) {
        // Given up: the groups not yet committed are undone, the caller says why.
        for (const isam::Handle h : groups_.keys()) {
            (void)inner_.VMXEndGroup(h, false);
            Undone(h, code::Busy);
        }
        throw;
    }
    for (const isam::Handle h : std::as_const(unsynced_)) {
        const int c = inner_.VMXFlush(h);
        if (c != code::Ok && first == code::Ok) first = c;
    }
    unsynced_.clear();
    return first;
}

int RequestEngine::VMXCreate(const QString& name, int keySize, int blockSize, int reserved1,
                             int reserved2, const QString& format) {
    return inner_.VMXCreate(name, keySize, blockSize, reserved1, reserved2, format);
}

int RequestEngine::VMXOpen(const QString& name, int reserved, int mode, isam::Handle& handle) {
    const int result = inner_.VMXOpen(name, reserved, mode, handle);
    if (result == code::Ok) names_.insert(handle, name);
    // A failed open leaves no handle to look up, so the name itself is recorded here instead of
    // through Watch.
    if (result == code::Busy) busy_ = name;
    return result;
}

int RequestEngine::VMXClose(isam::Handle handle) {
    // A set closed is committed and synced as it would be without the batch; a failure
    // there is the close's.
    int first = SettleSet(handle);
    const auto keep = [&first](int c) {
        if (c != code::Ok && first == code::Ok) first = c;
    };
    if (groups_.contains(handle)) keep(CommitGroup(handle));
    // CommitGroup has just added the handle here if its commit succeeded, so the flush covers both
    // grouped and ungrouped writes. The close itself follows even when an earlier step failed.
    if (unsynced_.remove(handle)) keep(inner_.VMXFlush(handle));
    names_.remove(handle);
    keep(inner_.VMXClose(handle));
    return first;
}

int RequestEngine::VmxKill(const QString& name) { return inner_.VmxKill(name); }

int RequestEngine::VMXGet(isam::Handle handle, int index, int operation, const QString& searchKey,
                          QString& foundIndexKey, QString& foundPrimaryKey, isam::Fields& record) {
    Before(handle);
    return Watch(handle, inner_.VMXGet(handle, index, operation, searchKey, foundIndexKey,
                                       foundPrimaryKey, record));
}

int RequestEngine::VMXPut(isam::Handle handle, const QString& key, const isam::Fields& record,
                          int putMode) {
    Before(handle);
    // The group must be open before the write. If it can't be opened, the write is not tried and
    // the caller gets that code.
    if (const int c = Grouping(handle, line_); c != code::Ok) return Watch(handle, c);
    return Written(handle, inner_.VMXPut(handle, key, record, putMode));
}

int RequestEngine::VMXPutMany(isam::Handle handle, const QList<isam::PutItem>& items,
                              QList<int>& codes, isam::Durability durability) {
    Before(handle);
    if (const int c = Grouping(handle, line_); c != code::Ok) {
        // Gives the caller a code for each item although no put was attempted.
        codes.fill(c, items.size());
        return Watch(handle, c);
    }
    // Overrides the caller's wish while deferring, since Sync or VMXClose flushes the set once for
    // all its writes.
    if (defer_) durability = isam::Durability::AtFlush;
    return Written(handle, inner_.VMXPutMany(handle, items, codes, durability));
}

int RequestEngine::VMXDelete(isam::Handle handle, const QString& key) {
    Before(handle);
    if (const int c = Grouping(handle, line_); c != code::Ok) return Watch(handle, c);
    return Written(handle, inner_.VMXDelete(handle, key));
}

int RequestEngine::VMXFlush(isam::Handle handle) {
    Before(handle);
    // While deferring, Ok means only that the flush is noted; a failure shows up later, from Sync
    // or VMXClose.
    if (defer_) {
        unsynced_.insert(handle);
        return code::Ok;
    }
    return Watch(handle, inner_.VMXFlush(handle));
}

int RequestEngine::VMXBeginGroup(isam::Handle handle) {
    Before(handle);
    // A group begun by the caller is not entered in groups_, so Sync does not commit it.
    return Watch(handle, inner_.VMXBeginGroup(handle));
}

int RequestEngine::VMXEndGroup(isam::Handle handle, bool commit, isam::Durability durability) {
    Before(handle);
    return Watch(handle, inner_.VMXEndGroup(handle, commit, durability));
}

int RequestEngine::VMXCheckStep(isam::Handle handle, int budgetMs, bool& passDone) {
    Before(handle);
    return Watch(handle, inner_.VMXCheckStep(handle, budgetMs, passDone));
}

int RequestEngine::VmxBof(isam::Handle handle, int reserved) {
    Before(handle);
    return Watch(handle, inner_.VmxBof(handle, reserved));
}

int RequestEngine::VmxEOF(isam::Handle handle, int reserved) {
    Before(handle);
    return Watch(handle, inner_.VmxEOF(handle, reserved));
}

int RequestEngine::VmxInfo(isam::Handle handle, isam::FileInfo& info) {
    Before(handle);
    return inner_.VmxInfo(handle, info);
}

int RequestEngine::VmxCountBelow(isam::Handle handle, const QString& key, qint64& count) {
    Before(handle);
    return Watch(handle, inner_.VmxCountBelow(handle, key, count));
}

int RequestEngine::VmxKeyAt(isam::Handle handle, qint64 row, QString& key) {
    Before(handle);
    return Watch(handle, inner_.VmxKeyAt(handle, row, key));
}

int RequestEngine::VMXReadNote(isam::Handle handle, const QString& name, QString& value) {
    Before(handle);
    return Watch(handle, inner_.VMXReadNote(handle, name, value));
}

int RequestEngine::VMXWriteNote(isam::Handle handle, const QString& name, const QString& value) {
    Before(handle);
    if (const int c = Grouping(handle, line_); c != code::Ok) return Watch(handle, c);
    return Written(handle, inner_.VMXWriteNote(handle, name, value));
}

bool RequestEngine::FileSetExists(const QString& name) { return inner_.FileSetExists(name); }

int RequestEngine::RenameFileSet(const QString& from, const QString& to) {
    return inner_.RenameFileSet(from, to);
}

int RequestEngine::ReplaceFileSet(const QString& from, const QString& to) {
    return inner_.ReplaceFileSet(from, to);
}

QStringList RequestEngine::FileSetFiles(const QString& name) { return inner_.FileSetFiles(name); }

// --- Batch lines --------------------------------------------------------------------------------

bool ParseBatchLine(const QString& line, RequestItem& item, QString& text, bool& skip,
                    QString& error) {
    // A # counts only in the first column; with a blank before it, the line is read as a request
    // with an empty item name.
    skip = line.trimmed().isEmpty() || line.startsWith(u'#');
    if (skip) return true;
    // The item ends at the first tab or blank; everything after that one character is the
    // request, tabs and blanks included.
    qsizetype end = 0;
    while (end < line.size() && line[end] != u'\t' && line[end] != u' ') ++end;
    const QString name = line.left(end);
    if (!RequestItemFromName(name, item)) {
        error = QStringLiteral(
                    "\"%1\" is not an item: a line starts with ADDE, TDDE, PDDE or "
                    "SearchDDE, then a tab or a blank, then the request.")
                    .arg(name.left(40));
        return false;
    }
    // "ADDE", a tab and "  x" give "  x". A bare "ADDE" leaves nothing after position 4 and is
    // refused below as empty.
    text = line.mid(end + 1);
    // Lines of a file written on another system end with CR LF.
    if (text.endsWith(u'\r')) text.chop(1);
    if (text.isEmpty()) {
        error = QStringLiteral("The request is empty.");
        return false;
    }
    return true;
}

// The message spells the limit out by hand, so changing the constant stops the build until the
// text is changed too.
static_assert(kMaxRequestLength == 262144, "the message below names the limit");

QString RequestTooLongMessage() {
    return QStringLiteral("The request is longer than 262,144 characters.");
}

// --- RequestBatch
// -----------------------------------------------------------------------------------

RequestBatch::RequestBatch(Runner run, Committer commit, int commitEvery, Report report)
    : run_(std::move(run)),
      commit_(std::move(commit)),
      commitEvery_(commitEvery < 1 ? 1 : commitEvery),
      report_(std::move(report)) {}

// Hearings nest, as when Line calls Commit. Only the outermost attaches and detaches the listener,
// and it outlives the inner ones, so the captured pointer stays valid.
RequestBatch::Hearing::Hearing(RequestBatch& batch) : batch_(batch) {
    if (batch_.groups_ && batch_.hearing_++ == 0) {
        batch_.groups_->SetSettledReport([this](qint64 line, int code, const QString& message) {
            batch_.Settled(line, code, message);
        });
    }
}

RequestBatch::Hearing::~Hearing() {
    if (batch_.groups_ && --batch_.hearing_ == 0) batch_.groups_->SetSettledReport({});
}

void RequestBatch::Settle() {
    if (!groups_) return;
    try {
        // A failure is the gathered lines' own, reported with them and by ReportUndone.
        (void)groups_->Settle();
    } catch (...) {
        // The lines whose writes waited in vain are told before the wait's end is.
        ReportUndone();
        throw;
    }
}

// Turns a pending line into a done or refused one. Noting the refusal keeps ReportUndone from
// counting the line again if its group is lost.
void RequestBatch::Settled(qint64 line, int code, const QString& message) {
    pending_.remove(line);
    if (code == code::Ok) {
        ++done_;
        return;
    }
    ++refused_;
    refusedSinceCommit_.insert(line);
    if (report_.refused) report_.refused(line, message, false);
}

// Returns false when the batch must stop. Skipped lines are numbered too, so reported numbers
// match the positions in the input.
bool RequestBatch::Line(const QByteArray& bytes) {
    ++line_;
    const Hearing hearing(*this);
    RequestItem item = RequestItem::ADDE;
    QString text, error;
    bool skip = false;
    if (!ParseBatchLine(QString::fromUtf8(bytes), item, text, skip, error)) {
        // Earlier gathered lines are settled first, so their results are told before this refusal.
        Settle();
        ++refused_;
        if (report_.refused) report_.refused(line_, error, false);
        if (!ReportUndone()) {
            Commit();
            return false;
        }
        return true;
    }
    if (skip) return true;
    if (report_.starting) report_.starting(line_);
    // Writes made by the request are booked to this line; the number goes back to 0 afterwards,
    // also when the request throws.
    if (groups_) groups_->SetLine(line_);
    RequestOutcome outcome;
    try {
        outcome = run_(item, text);
    } catch (...) {
        if (groups_) groups_->SetLine(0);
        // Earlier lines whose gathered writes waited in vain are told before the wait's end.
        ReportUndone();
        throw;
    }
    if (groups_) groups_->SetLine(0);
    if (outcome.pending) {
        pending_.insert(line_);  // told when its record is written (Settled)
    } else if (outcome.accepted) {
        ++done_;
        if (item == RequestItem::SearchDDE && report_.result) report_.result(line_, outcome.result);
    } else {
        ++refused_;
        refusedSinceCommit_.insert(line_);
        if (report_.refused) report_.refused(line_, outcome.message, outcome.shown);
    }
    // A storage failure undid a group: what the other file sets hold is committed, and the
    // batch stops as after a failed commit.
    if (!ReportUndone()) {
        Commit();
        return false;
    }
    // Counts lines that ran, accepted or not; skipped and malformed ones return earlier. With a
    // setting of 3, the third such line commits.
    if (++sinceCommit_ >= commitEvery_) return Commit();
    return true;
}

void RequestBatch::LineTooLong() {
    ++line_;
    const Hearing hearing(*this);
    // Lines undone by this step are told at the next ReportUndone, as this method returns no
    // verdict.
    Settle();
    ++refused_;
    if (report_.refused) {
        report_.refused(line_, RequestTooLongMessage(), false);
    }
}

// ReportUndone needs refusedSinceCommit_, so the set is cleared only after it. The result is false
// if the commit failed or any line was undone.
bool RequestBatch::Commit() {
    sinceCommit_ = 0;
    const Hearing hearing(*this);
    Settle();
    const int c = commit_ ? commit_() : code::Ok;
    if (c != code::Ok && failed_ == code::Ok) failed_ = c;
    const bool kept = ReportUndone();
    refusedSinceCommit_.clear();
    return c == code::Ok && kept;
}

bool RequestBatch::ReportUndone() {
    if (!groups_) return true;
    int c = code::Ok;
    const QList<qint64> lines = groups_->TakeUndone(c);
    if (lines.isEmpty()) return true;
    if (failed_ == code::Ok) failed_ = c;
    for (const qint64 line : lines) {
        if (refusedSinceCommit_.contains(line)) continue;
        // A gathered line never written was not counted done.
        if (!pending_.remove(line)) --done_;
        ++refused_;
        refusedSinceCommit_.insert(line);
        if (report_.refused) report_.refused(line, UndoneMessage(c), false);
    }
    return false;
}

QString UndoneMessage(int code) {
    return QStringLiteral("Not stored: the writes since the last commit were undone. ") +
           (code == code::Busy ? QStringLiteral("Another program kept the file busy.")
                               : DbErrorText(code));
}

// The commit has to run first, as it may set failed_. A good last commit does not hide an earlier
// failure.
bool RequestBatch::Finish() { return Commit() && failed_ == code::Ok; }

}  // namespace oravel
