// Many requests in one run: how batch lines are read, that every line is carried out through
// the request logic with its refusals reported by number, that the writes of a batch are
// committed and synced every so many requests rather than after each one, and that lines
// whose writes a failure undid are reported as not stored.
#include <gtest/gtest.h>

#include <QMap>
#include <stdexcept>

#include "days/day_lists.h"
#include "platform/text/datetext.h"
#include "requests/request_batch.h"
#include "support/calendar_set.h"
#include "support/forwarding_engine.h"

namespace oravel {
namespace {

namespace code = isam::code;

TEST(RequestBatchLine, ItemThenOneSeparatorThenTheRequest) {
    struct Case {
        QString line;
        bool ok;
        bool skip;
        RequestItem item;
        QString text;  // or a part of the error
    };
    const Case cases[] = {
        {"ADDE\t1|1/5/96|9:00|", true, false, RequestItem::ADDE, "1|1/5/96|9:00|"},
        {"TDDE 1/5/96|Call Bob|A|", true, false, RequestItem::TDDE, "1/5/96|Call Bob|A|"},
        // Only the first separator goes: the rest, blanks and tabs, is the request.
        {"PDDE\t  Smith|\t|", true, false, RequestItem::PDDE, "  Smith|\t|"},
        {"SearchDDE A|0|x|1|1|\r", true, false, RequestItem::SearchDDE, "A|0|x|1|1|"},
        {"", true, true, RequestItem::ADDE, ""},
        {"  \t", true, true, RequestItem::ADDE, ""},
        {"# ADDE\t1|1/5/96|9:00|", true, true, RequestItem::ADDE, ""},
        {"adde\t1|1/5/96|9:00|", false, false, RequestItem::ADDE, "\"adde\" is not an item"},
        {"ADDE|1|1/5/96|", false, false, RequestItem::ADDE, "is not an item"},
        {"ADDE", false, false, RequestItem::ADDE, "The request is empty."},
        {"ADDE\t", false, false, RequestItem::ADDE, "The request is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        RequestItem item = RequestItem::ADDE;
        QString text, error;
        bool skip = false;
        EXPECT_EQ(ParseBatchLine(c.line, item, text, skip, error), c.ok);
        EXPECT_EQ(skip, c.skip);
        if (!c.ok) {
            EXPECT_TRUE(error.contains(c.text)) << error.toStdString();
        } else if (!c.skip) {
            EXPECT_EQ(item, c.item);
            EXPECT_EQ(text, c.text);
        }
    }
}

// Counts what reaches the real engine: its syncs, groups, puts, and batch puts (those that
// sync at once apart). It can also fail the commit of one file set's group, or one of its
// records' puts (a batch put that reaches it fails as a whole), as a full disk would: the real
// group is undone; and it can answer every batch put busy.
class CountingEngine : public test::ForwardingEngine {
  public:
    using ForwardingEngine::ForwardingEngine;
    int VMXFlush(isam::Handle h) override {
        ++flushes;
        return ForwardingEngine::VMXFlush(h);
    }
    int VMXPutMany(isam::Handle h, const QList<isam::PutItem>& items, QList<int>& codes,
                   isam::Durability d) override {
        if (d == isam::Durability::Now) ++syncedPutMany;
        if (busyPutMany) {
            codes.fill(code::Busy, items.size());
            return code::Busy;
        }
        ++putManys;
        putManyItems += int(items.size());
        if (h == failing && putsBeforeFailure >= 0) {
            if (putsBeforeFailure < items.size()) {
                codes.fill(failure, items.size());
                return Fail(h);
            }
            putsBeforeFailure -= int(items.size());
        }
        return ForwardingEngine::VMXPutMany(h, items, codes, d);
    }
    int VMXPut(isam::Handle h, const QString& k, const isam::Fields& r, int m) override {
        ++puts;
        if (h == failing && putsBeforeFailure-- == 0) return Fail(h);
        return ForwardingEngine::VMXPut(h, k, r, m);
    }
    int VMXBeginGroup(isam::Handle h) override {
        ++groups;
        return ForwardingEngine::VMXBeginGroup(h);
    }
    int VMXEndGroup(isam::Handle h, bool commit, isam::Durability d) override {
        if (commit && h == failing && putsBeforeFailure < 0) return Fail(h);
        return ForwardingEngine::VMXEndGroup(h, commit, d);
    }
    int flushes = 0;
    int syncedPutMany = 0;
    int groups = 0;
    int puts = 0;
    int putManys = 0;
    int putManyItems = 0;
    bool busyPutMany = false;
    isam::Handle failing = isam::kNoHandle;  // the file set that fails
    int putsBeforeFailure = -1;              // -1: its commit fails
    int failure = code::IoError;

  private:
    int Fail(isam::Handle h) {
        ForwardingEngine::VMXEndGroup(h, false);
        failing = isam::kNoHandle;
        return failure;
    }
};

class RequestBatchTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        batchFiles.place = files.place;
        batchFiles.appt = files.appt;
        batchFiles.todo = files.todo;
        batchFiles.phone = files.phone;
        request.SetDeferSync(true);
    }

    // A batch committing every `commitEvery` requests; the refusals and results are kept by
    // line.
    RequestBatch MakeBatch(int commitEvery) {
        RequestBatch::Report report;
        report.refused = [this](qint64 line, const QString& message, bool) {
            refusals << QStringLiteral("%1: %2").arg(line).arg(message);
        };
        report.result = [this](qint64 line, const QString& result) {
            results << QStringLiteral("%1: %2").arg(line).arg(result);
        };
        RequestBatch batch(
            [this](RequestItem item, const QString& text) { return requests.Run(item, text); },
            [this] { return request.Sync(); }, commitEvery, report);
        batch.TrackGroups(&request);
        return batch;
    }

    // Runs `lines` as a batch that is expected to succeed.
    RequestBatch RunLines(const QList<QByteArray>& lines, int commitEvery) {
        RequestBatch batch = MakeBatch(commitEvery);
        for (const QByteArray& line : lines) EXPECT_TRUE(batch.Line(line));
        EXPECT_TRUE(batch.Finish());
        return batch;
    }

    // Runs `lines` until the batch stops; how many lines it took.
    int RunUntilStopped(RequestBatch& batch, const QList<QByteArray>& lines) {
        int n = 0;
        for (const QByteArray& line : lines) {
            ++n;
            if (!batch.Line(line)) return n;
        }
        EXPECT_TRUE(batch.Finish());
        return n;
    }

    CountingEngine counting{*engine};
    RequestEngine request{counting, host};
    CalendarFiles batchFiles{request, host};
    int timeStyle = 0;
    RequestLogic requests{batchFiles, &timeStyle, nullptr};
    QStringList refusals;
    QStringList results;
};

TEST_F(RequestBatchTest, EveryLineIsCarriedOutAndRefusalsAreReportedByLine) {
    const RequestBatch batch = RunLines(
        {
            "ADDE\t1|1/5/96|9:00 AM||Stand-up|||||Every Day|1/7/96|1|",
            "ADDE\t1|1/6/96|9:00 AM||Clash|||||||1|",  // taken by the series above
            "TDDE\t1/5/96|Call Bob|A||||||",
            "PDDE\tAcme" + QByteArray(33, '|'),
            "PDDE\tAcme" + QByteArray(33, '|'),  // never overwritten
            "SearchDDE\tA|5|stand|1|2|",
            "",
            "NOPE\tx|",
            "SearchDDE\tW|1|acme|1|1|",
        },
        2);
    EXPECT_EQ(batch.Lines(), 9);
    EXPECT_EQ(batch.Done(), 5);
    EXPECT_EQ(batch.Refused(), 3);
    ASSERT_EQ(refusals.size(), 3);
    EXPECT_EQ(refusals[0], "2: You already have an appointment on: January 06, 1996 at 09:00 AM");
    EXPECT_TRUE(refusals[1].startsWith("5: There is already a listing named \"Acme\""))
        << refusals[1].toStdString();
    EXPECT_TRUE(refusals[2].startsWith("8: \"NOPE\" is not an item")) << refusals[2].toStdString();
    EXPECT_EQ(results,
              (QStringList{"6: |January 05, 1996\r\n|January 06, 1996\r\n|January 07, 1996\r\n",
                           "9: |Acme\r\n"}));
    EXPECT_EQ(RecordCount(files.appt), 3);
    EXPECT_EQ(RecordCount(files.todo), 1);
    EXPECT_EQ(RecordCount(files.phone), 1);
}

TEST_F(RequestBatchTest, WritesAreSyncedEverySoManyRequestsNotAfterEachOne) {
    QList<QByteArray> lines;
    for (int i = 0; i < 10; ++i) {
        lines << "ADDE\t1|1/" + QByteArray::number(i + 1) + "/96|9:00 AM||Meeting|||||||1|";
        lines << "PDDE\tListing " + QByteArray::number(i) + QByteArray(33, '|');
    }
    const RequestBatch batch = RunLines(lines, 8);
    EXPECT_EQ(batch.Done(), 20);
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
    EXPECT_EQ(counting.syncedPutMany, 0);
    // Two file sets written, each in one group per run of lines, committed and synced after
    // lines 8 and 16 and at the end.
    EXPECT_EQ(counting.groups, 3 * 2);
    EXPECT_EQ(counting.flushes, 3 * 2);
    EXPECT_EQ(RecordCount(files.appt), 10);
    EXPECT_EQ(RecordCount(files.phone), 10);
}

// Without a batch every write is synced before the request is answered, as the window does.
TEST_F(RequestBatchTest, ASingleRequestIsSyncedAtOnce) {
    request.SetDeferSync(false);
    const RequestOutcome outcome =
        requests.Run(RequestItem::ADDE, "1|1/5/96|9:00 AM||Single|||||||1|");
    EXPECT_TRUE(outcome.accepted) << outcome.message.toStdString();
    EXPECT_GE(counting.syncedPutMany + counting.flushes, 1);
}

// A commit that fails undoes the lines of its file set since the last commit; those are
// reported as not stored (a line refused already is not told again), and the batch stops.
// Another file set's lines stay stored.
TEST_F(RequestBatchTest, ACommitThatFailsReportsTheLinesOfItsGroupAsNotStored) {
    counting.failing = files.appt;
    counting.failure = code::DiskFull;
    RequestBatch batch = MakeBatch(3);
    const int taken = RunUntilStopped(batch, {
                                                 "ADDE\t1|1/5/96|9:00 AM||First|||||||1|",
                                                 "PDDE\tAcme" + QByteArray(33, '|'),
                                                 "ADDE\t1|1/5/96|9:00 AM||Clash|||||||1|",
                                                 "ADDE\t1|1/6/96|9:00 AM||Never run|||||||1|",
                                             });
    EXPECT_EQ(taken, 3) << "stopped at the failed commit";
    EXPECT_EQ(batch.FailedCode(), code::DiskFull);
    ASSERT_EQ(refusals.size(), 2) << refusals.join('\n').toStdString();
    EXPECT_TRUE(refusals[0].startsWith("3: You already have an appointment"))
        << refusals[0].toStdString();
    EXPECT_EQ(refusals[1], "1: " + UndoneMessage(code::DiskFull));
    EXPECT_TRUE(refusals[1].contains("Not Enough Disk Space")) << refusals[1].toStdString();
    EXPECT_EQ(batch.Done(), 1);
    EXPECT_EQ(batch.Refused(), 2);
    EXPECT_EQ(RecordCount(files.appt), 0);
    EXPECT_EQ(RecordCount(files.phone), 1);
}

// A storage failure inside a group undoes the group's earlier lines at once: they are
// reported, what other file sets hold is committed, and the batch stops. Line 3's and line
// 5's records wait to be written until the searches after them read the file.
TEST_F(RequestBatchTest, AStorageFailureInAGroupReportsItsEarlierLinesAsNotStored) {
    counting.failing = files.appt;
    counting.putsBeforeFailure = 2;
    RequestBatch batch = MakeBatch(100);
    const QList<QByteArray> lines{
        "ADDE\t1|1/5/96|9:00 AM||One|||||||1|",   "PDDE\tAcme" + QByteArray(33, '|'),
        "ADDE\t1|1/6/96|9:00 AM||Two|||||||1|",   "SearchDDE\tA|5|o|1|5|",
        "ADDE\t1|1/7/96|9:00 AM||Three|||||||1|", "SearchDDE\tA|5|o|1|5|",
        "ADDE\t1|1/8/96|9:00 AM||Four|||||||1|",
    };
    EXPECT_EQ(RunUntilStopped(batch, lines), 6);
    EXPECT_EQ(batch.FailedCode(), code::IoError);
    ASSERT_EQ(refusals.size(), 3) << refusals.join('\n').toStdString();
    EXPECT_EQ(refusals[0], "5: " + StorageMessage(code::IoError)) << "the failing line's own";
    EXPECT_EQ(refusals[1], "1: " + UndoneMessage(code::IoError));
    EXPECT_EQ(refusals[2], "3: " + UndoneMessage(code::IoError));
    EXPECT_EQ(batch.Done(), 3) << "the listing and the searches";
    EXPECT_EQ(results, (QStringList{"4: |One\r\n|Two\r\n", "6: 0"}))
        << "the second search reads what is left after the failure";
    EXPECT_EQ(RecordCount(files.appt), 0);
    EXPECT_EQ(RecordCount(files.phone), 1);
    // The set takes writes again afterwards.
    request.SetDeferSync(false);
    EXPECT_TRUE(requests.Run(RequestItem::ADDE, "1|1/9/96|9:00 AM||Later|||||||1|").accepted);
    EXPECT_EQ(RecordCount(files.appt), 1);
}

// Every record of an open file, by key.
QMap<QString, isam::Fields> AllRecords(isam::Engine& engine, isam::Handle handle) {
    QMap<QString, isam::Fields> records;
    if (engine.VmxBof(handle) != code::Ok) return records;
    QString indexKey, key;
    isam::Fields fields;
    while (engine.VMXGet(handle, 0, isam::op::Next, {}, indexKey, key, fields) == code::Ok)
        records.insert(key, fields);
    return records;
}

// The requests of a run of single days wait and are written with one batch put, into the very
// records they would get one by one: the same keys, texts, alarm keys and replacements.
TEST_F(RequestBatchTest, GatheredRequestsStoreWhatSingleRequestsStore) {
    const QList<QByteArray> lines{
        "ADDE\t1|1/5/96|9:00 AM|10:30 AM|Stand-up|Bring the figures|Smith, John|2|00:15|||1|",
        "ADDE\t2|1/6/96|||Holiday|||||||0|",
        "ADDE\t1|1/7/96|2:00 PM||Dentist|||||No Repeat|1/9/96|0|",
        "ADDE\t1|1/8/96|11:59 PM||Late||||1:30|Every Day|1/8/96|1|",
        "ADDE\t1|1/5/96|9:00 AM||Replaces the stand-up|||||||0|",
        "ADDE\t1|12/31/99|12:10 AM|||||1|23:30||||",
    };
    RunLines(lines, 100);
    EXPECT_TRUE(refusals.isEmpty()) << refusals.join('\n').toStdString();
    EXPECT_EQ(counting.puts, 1) << "the first opens the group";
    EXPECT_EQ(counting.putManys, 1);
    EXPECT_EQ(counting.putManyItems, 5);
    const QMap<QString, isam::Fields> gathered = AllRecords(*engine, files.appt);
    ASSERT_EQ(gathered.size(), 5);

    for (const QString& key : gathered.keys()) ASSERT_EQ(engine->VMXDelete(files.appt, key), 0);
    request.SetDeferSync(false);
    for (const QByteArray& line : lines) {
        const RequestOutcome outcome =
            requests.Run(RequestItem::ADDE, QString::fromUtf8(line.mid(line.indexOf('\t') + 1)));
        EXPECT_TRUE(outcome.accepted && !outcome.pending) << outcome.message.toStdString();
    }
    EXPECT_EQ(AllRecords(*engine, files.appt), gathered);
}

// A taken slot refuses its line as it would one by one, whether a stored record or an earlier
// line of the same run took it; refusals are reported in the order of the lines, and later
// lines read what the earlier ones wrote.
TEST_F(RequestBatchTest, ATakenSlotRefusesItsLineWhicheverLineTookIt) {
    const RequestBatch batch = RunLines(
        {
            "ADDE\t1|1/5/96|9:00 AM||First|||||||1|",
            "ADDE\t1|1/6/96|9:00 AM||Second|||||||1|",
            "ADDE\t1|1/6/96|9:00 AM||Clash with a line of the run|||||||1|",
            "ADDE\t1|1/5/96|9:00 AM||Clash with a stored one|||||||1|",
            "ADDE\t1|1/6/96|9:00 AM||Replaces the second|||||||0|",
            "ADDE\t9|1/7/96|||Bad kind||||||||",
            "ADDE\t2|1/6/96|||Title|||||||1|",
            "ADDE\t2|1/6/96|||Second title|||||||1|",
            "SearchDDE\tA|0||1|5|",
        },
        100);
    ASSERT_EQ(refusals.size(), 4) << refusals.join('\n').toStdString();
    EXPECT_EQ(refusals[0], "3: You already have an appointment on: January 06, 1996 at 09:00 AM");
    EXPECT_EQ(refusals[1], "4: You already have an appointment on: January 05, 1996 at 09:00 AM");
    EXPECT_TRUE(refusals[2].startsWith("6: Field 1 (kind)")) << refusals[2].toStdString();
    EXPECT_EQ(refusals[3], "8: You already have a DayTitle on: January 06, 1996");
    EXPECT_EQ(results, QStringList{"9: |First\r\n|Title\r\n|Replaces the second\r\n"});
    EXPECT_EQ(batch.Done(), 5);
    EXPECT_EQ(batch.Refused(), 4);
    EXPECT_EQ(counting.puts, 1);
    EXPECT_EQ(counting.putManys, 2) << "lines 2 to 5 before line 6, then 7 and 8";
    EXPECT_EQ(counting.putManyItems, 6);
}

// Given up waiting while the gathered records are written, their lines are reported as not
// stored before the wait's end is; what was written before stays and is committed.
TEST_F(RequestBatchTest, AWaitGivenUpForGatheredLinesReportsThemNotStored) {
    RequestBatch batch = MakeBatch(100);
    for (const QByteArray& line : {QByteArray("ADDE\t1|1/5/96|9:00 AM||First|||||||1|"),
                                   QByteArray("ADDE\t1|1/6/96|9:00 AM||Second|||||||1|"),
                                   QByteArray("ADDE\t1|1/7/96|9:00 AM||Third|||||||1|")})
        ASSERT_TRUE(batch.Line(line));
    counting.busyPutMany = true;
    host.OnProcessEvents([] { throw std::runtime_error("given up"); });
    EXPECT_THROW(batch.Finish(), std::runtime_error);
    EXPECT_EQ(refusals,
              (QStringList{"2: " + UndoneMessage(code::Busy), "3: " + UndoneMessage(code::Busy)}));
    counting.busyPutMany = false;
    host.OnProcessEvents({});
    EXPECT_FALSE(batch.Finish()) << "the batch failed";
    EXPECT_EQ(batch.Done(), 1);
    EXPECT_EQ(batch.Refused(), 2);
    EXPECT_EQ(RecordCount(files.appt), 1);
}

}  // namespace
}  // namespace oravel
