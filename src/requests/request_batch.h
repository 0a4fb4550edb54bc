#pragma once
// Many requests in one run (oravel-cli --batch): one request a line, as "ITEM<TAB>REQUEST" or
// "ITEM REQUEST", carried out in order through the same request logic as a single one, with
// the writes of every so many requests committed and made durable together instead of one by
// one. Refusals are reported by line number, and so are the lines whose writes a failed
// commit undid; search results are handed on in order.
//
// Also here: the engine such runs use, which passes every call on to the real one, remembers
// which file set last answered busy (for the message about a wait) and, in a batch, gathers
// the writes of the batch's lines into one group per file set (isam.h: VMXBeginGroup), and
// the one-record writes of a run of lines into one batch put.

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>

#include "platform/host/host.h"
#include "platform/isam/isam.h"
#include "requests/request_logic.h"

namespace oravel {

// Requests carried out between two commits of a batch, unless told otherwise.
inline constexpr int kDefaultCommitEvery = 1000;

class RequestEngine : public isam::Engine {
  public:
    // `host` waits out a busy commit.
    RequestEngine(isam::Engine& inner, Host& host) : inner_(inner), host_(host) {}

    // While deferring, the writes made for a batch line (SetLine) go into one group per file
    // set, opened by the first of them and committed by Sync(): each write still stands or
    // falls alone, but other programs see them only then, and the file sets stay locked for
    // writing until then. Writes made for no line are committed at once and synced by Sync().
    void SetDeferSync(bool defer) { defer_ = defer; }
    // The batch line the writes that follow are made for; 0 for none.
    void SetLine(qint64 line) { line_ = line; }

    // While deferring, the one-record write of a batch line may wait for the ones of the
    // lines after it, to be written with them in one batch put, which costs a fraction of a
    // put each. Gathers says whether a write through `handle` may wait: the file set's group
    // is open already, so its lock is held and the batch put waits for no other program.
    // Gather keeps it. What is gathered for a file set is written (settled) before anything
    // else reads or writes that set, and by Settle, Sync and VMXClose, so nothing ever sees
    // the set without it; a key an earlier line of the same run took is refused as it would
    // be one by one. `duplicate` is the line's refusal when its insert-only key is taken.
    bool Gathers(isam::Handle handle) const {
        return defer_ && line_ > 0 && groups_.contains(handle);
    }
    void Gather(isam::Handle handle, isam::PutItem item, QString duplicate);
    // Writes everything gathered; the first failing code, else 0. Each line is told through
    // the settled report; a storage failure also undoes its group (TakeUndone).
    int Settle();
    // Hears how each gathered line went as it is written: `code` 0 stored, else refused with
    // `message`. Lines settled while no report is set wait for the next one set.
    using SettledReport = std::function<void(qint64 line, int code, const QString& message)>;
    void SetSettledReport(SettledReport report);
    // Commits every open group and syncs every file set written since the last sync; the
    // first failing code, else 0. The lines of a group that could not be committed are
    // undone (TakeUndone).
    int Sync();
    // The lines whose writes were undone with their group since the last call (in order,
    // each once), and the code of the failure that undid them.
    QList<qint64> TakeUndone(int& code);
    // The file set (its database file, or the name of a set being opened) that answered busy
    // last; empty when none has.
    const QString& BusyFileSet() const { return busy_; }

    int VMXCreate(const QString& name, int keySize, int blockSize, int reserved1, int reserved2,
                  const QString& format) override;
    int VMXOpen(const QString& name, int reserved, int mode, isam::Handle& handle) override;
    int VMXClose(isam::Handle handle) override;
    int VmxKill(const QString& name) override;
    int VMXGet(isam::Handle handle, int index, int operation, const QString& searchKey,
               QString& foundIndexKey, QString& foundPrimaryKey, isam::Fields& record) override;
    int VMXPut(isam::Handle handle, const QString& key, const isam::Fields& record,
               int putMode) override;
    int VMXPutMany(isam::Handle handle, const QList<isam::PutItem>& items, QList<int>& codes,
                   isam::Durability durability = isam::Durability::Now) override;
    int VMXDelete(isam::Handle handle, const QString& key) override;
    int VMXFlush(isam::Handle handle) override;
    int VMXBeginGroup(isam::Handle handle) override;
    int VMXEndGroup(isam::Handle handle, bool commit,
                    isam::Durability durability = isam::Durability::Now) override;
    int VMXCheckStep(isam::Handle handle, int budgetMs, bool& passDone) override;
    int VmxBof(isam::Handle handle, int reserved = 0) override;
    int VmxEOF(isam::Handle handle, int reserved = 0) override;
    int VmxInfo(isam::Handle handle, isam::FileInfo& info) override;
    int VmxCountBelow(isam::Handle handle, const QString& key, qint64& count) override;
    int VmxKeyAt(isam::Handle handle, qint64 row, QString& key) override;
    int VMXReadNote(isam::Handle handle, const QString& name, QString& value) override;
    int VMXWriteNote(isam::Handle handle, const QString& name, const QString& value) override;
    bool FileSetExists(const QString& name) override;
    int RenameFileSet(const QString& from, const QString& to) override;
    int ReplaceFileSet(const QString& from, const QString& to) override;
    QStringList FileSetFiles(const QString& name) override;

  private:
    // The records gathered for one file set, with their lines and refusals as duplicates.
    struct Gathered {
        QList<isam::PutItem> items;
        QList<qint64> lines;
        QStringList duplicates;
    };
    // A settled line, waiting for a report to be set.
    struct SettledLine {
        qint64 line = 0;
        int code = 0;
        QString message;
    };

    // Notes a busy answer of `handle` and passes `result` on.
    int Watch(isam::Handle handle, int result);
    // Before a write through `handle` for batch line `line`: opens its group; a failing code.
    int Grouping(isam::Handle handle, qint64 line);
    // Writes what is gathered for `handle`, before a call that reads or writes it; a storage
    // failure is the gathered lines' own, reported with them.
    int SettleSet(isam::Handle handle);
    void Before(isam::Handle handle) {
        if (!gathered_.isEmpty()) (void)SettleSet(handle);
    }
    void Report(qint64 line, int code, const QString& message);
    // A write through `handle` answered `result`: remembered for Sync() while deferring; a
    // storage failure inside a group has undone the group.
    int Written(isam::Handle handle, int result);
    // Commits the group of `handle`, waiting while busy; its lines are undone on a failure.
    int CommitGroup(isam::Handle handle);
    // The group of `handle` is gone with a failure `result`: its lines are undone.
    void Undone(isam::Handle handle, int result);

    isam::Engine& inner_;
    Host& host_;
    bool defer_ = false;
    qint64 line_ = 0;
    QHash<isam::Handle, QList<qint64>> groups_;  // open groups and the lines written in them
    QList<qint64> undone_;
    int undoneCode_ = isam::code::Ok;
    QSet<isam::Handle> unsynced_;
    QHash<isam::Handle, QString> names_;
    QString busy_;
    QHash<isam::Handle, Gathered> gathered_;
    SettledReport settledReport_;
    QList<SettledLine> unreported_;
};

// Gathered writes wait for at most this many lines: a batch put of that many costs little
// more per record than a longer one, and memory stays bounded whatever --commit-every says.
inline constexpr int kMostGathered = 1000;

// The item and request of one batch line. False, with the reason in `error`, for a line that
// names no item; `skip` is set for a blank line or a "#" comment.
bool ParseBatchLine(const QString& line, RequestItem& item, QString& text, bool& skip,
                    QString& error);

// The refusal of a request longer than kMaxRequestLength.
QString RequestTooLongMessage();

class RequestBatch {
  public:
    // Carries out one request; the outcome as RequestLogic::Run gives it.
    using Runner = std::function<RequestOutcome(RequestItem item, const QString& text)>;
    // Makes everything carried out so far durable; the engine's code.
    using Committer = std::function<int()>;
    struct Report {
        std::function<void(qint64 line)> starting;  // before each request is carried out
        // A refused line; `shown` when its message reached the user already.
        std::function<void(qint64 line, const QString& message, bool shown)> refused;
        std::function<void(qint64 line, const QString& result)> result;  // a search's result
    };

    RequestBatch(Runner run, Committer commit, int commitEvery, Report report);

    // Writes go through `engine` in groups: each line is made known to it, the lines whose
    // writes it gathered are reported as they are written, and the lines whose writes a
    // failure undid are reported as refused, after which the batch stops.
    void TrackGroups(RequestEngine* engine) { groups_ = engine; }

    // Carries out the next line (its bytes, UTF-8, without the line break). False when the
    // batch must stop: a commit or sync failed, or a group was undone (see FailedCode()).
    bool Line(const QByteArray& bytes);
    // The next line was longer than any request may be: refused, and skipped.
    void LineTooLong();
    // Commits and syncs what is left. False when it failed, or anything failed before.
    bool Finish();

    qint64 Lines() const { return line_; }
    qint64 Done() const { return done_; }
    qint64 Refused() const { return refused_; }
    // The code of a failed commit or sync, else 0.
    int FailedCode() const { return failed_; }

  private:
    // Hears of gathered lines for as long as it lives.
    class Hearing {
      public:
        explicit Hearing(RequestBatch& batch);
        ~Hearing();
        Hearing(const Hearing&) = delete;
        Hearing& operator=(const Hearing&) = delete;

      private:
        RequestBatch& batch_;
    };

    bool Commit();
    // Writes what the engine gathered for earlier lines, so that they are reported before
    // anything of the line that follows.
    void Settle();
    // A gathered line was written (`code` 0) or refused.
    void Settled(qint64 line, int code, const QString& message);
    // Reports the lines the engine undid; false when there were any.
    bool ReportUndone();

    Runner run_;
    Committer commit_;
    int commitEvery_;
    Report report_;
    qint64 line_ = 0;
    qint64 done_ = 0;
    qint64 refused_ = 0;
    int sinceCommit_ = 0;
    int failed_ = 0;
    RequestEngine* groups_ = nullptr;
    int hearing_ = 0;                  // Hearing objects alive
    QSet<qint64> pending_;             // gathered, not yet told how it went
    QSet<qint64> refusedSinceCommit_;  // their refusal is reported already
};

// What a line whose writes were undone with their group is told.
QString UndoneMessage(int code);

}  // namespace oravel
