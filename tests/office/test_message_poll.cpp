// Messages between the calendar sets of one node directory: each kind sent, received, accepted,
// rejected and answered, with the acknowledgement back at the sender; what stays in the node
// file; unreadable messages; and several programs polling one node file at once.
#include <gtest/gtest.h>
#include <signal.h>

#include <QCoreApplication>
#include <QProcess>

#include "days/day_lists.h"
#include "office/node_messages.h"
#include "phonebook/phone_pane_logic.h"
#include "platform/text/datetext.h"
#include "store/calendar_sets.h"
#include "store/node_rename.h"
#include "store/record_ops.h"
#include "store/settings.h"
#include "support/failing_engine.h"
#include "support/office_desk.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

using test::Desk;
namespace code = isam::code;

int RecordCount(CalendarFiles& files, isam::Handle handle) {
    isam::FileInfo info;
    EXPECT_EQ(files.engine.VmxInfo(handle, info), code::Ok);
    return info.Record_Count;
}

class Office : public ::testing::Test {
  protected:
    void SetUp() override {
        for (Desk* desk : {&ann, &bob, &carol})
            ASSERT_TRUE(desk->Open()) << desk->name.toStdString();
        // Each set registers at its first poll.
        for (Desk* desk : {&ann, &bob, &carol}) EXPECT_FALSE(desk->poll.Poll());
    }

    // Every message in the node file, by key (directory entries and lists left out).
    QMap<QString, NetMessage> Messages() {
        QMap<QString, NetMessage> messages;
        isam::Handle node = isam::kNoHandle;
        if (engine->VMXOpen(nodeDir + kNodeSet, 0, isam::Read_Only_Shared, node) != code::Ok)
            return messages;
        (void)engine->VmxBof(node);
        QString indexKey, key;
        isam::Fields fields;
        while (engine->VMXGet(node, 0, isam::op::Next, QString(), indexKey, key, fields) == 0) {
            NetMessage m;
            FromFields(fields, m);
            if (m.Msg_Kind != MsgKind::DirectoryEntry) messages.insert(key, m);
        }
        EXPECT_EQ(engine->VMXClose(node), code::Ok);
        return messages;
    }

    // Posts `payload` of `kind` from `from` to `to`, asking for an acknowledgement.
    void Send(Desk& from, const QStringList& to, int kind, const QString& payload,
              const QString& text = QString()) {
        NetMessage m;
        m.Msg_Flag = 1;
        m.Msg_Kind = kind;
        m.Payload = payload;
        m.Reply_Text = text;
        const SendResult sent = SendToUsers(from.Place(), from.name, to, m);
        ASSERT_EQ(sent.code, code::Ok);
    }

    static ApptRecord Lunch() {
        ApptRecord r;
        BlankAppt(r);
        r.Type = ApptType::Appt;
        r.Date = "January 12, 1996";
        r.Start_Time = "12:00 PM";
        r.End_Time = "01:30 PM";
        r.Description = "Lunch | planning";
        r.Notes = "Bring the\r\nfigures";
        r.Lead_Time = "00:15";
        return r;
    }
    static TodoRecord Report() {
        TodoRecord r;
        r.Date = "January 15, 1996";
        r.Description = "Quarterly report";
        r.Priority = "A";
        r.Notes = "two pages";
        return r;
    }
    static PhoneRecord Supplier() {
        PhoneRecord r;
        r.Name_as_Listed = "Acme Supplies";
        r.Company = "Acme";
        r.Primary_City = "Springfield";
        r.Business_Phone = "555-0100";
        r.Notes = "ask for Dee";
        return r;
    }

    test::TempDir dir;
    QString nodeDir = NormalizeDir(dir.path());
    Desk ann{nodeDir, "ann", "Ann"};
    Desk bob{nodeDir, "bob", "Bob"};
    Desk carol{nodeDir, "team/carol", "Carol"};  // not directly below the node directory
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
};

TEST_F(Office, UsersOfTheNodeWithDirectoriesAndLists) {
    EXPECT_EQ(MakeDistributionList(ann.Place(), "Team", {"Bob", "Carol"}), code::Ok);
    const QStringList lines = UserLines(ann.files, nodeDir, "Ann", true);
    EXPECT_EQ(lines, QStringList({"Bob\t" + bob.files.place.dataDir,
                                  "Carol\t" + carol.files.place.dataDir, "[Team]\tBob|Carol|"}));
    // With `Node Filter` "1" the lines of "Filters.lst" are the list instead.
    WriteSetting(ann.files.place, Setting::NodeFilter, "1");
    ASSERT_TRUE(WriteFilterList(ann.files.place.configDir, {"Dave\t/elsewhere/dave/"}));
    EXPECT_EQ(UserLines(ann.files, nodeDir, "Ann", true), QStringList({"Dave\t/elsewhere/dave/"}));
    WriteSetting(ann.files.place, Setting::NodeFilter, "0");
    EXPECT_EQ(DeleteDirectoryEntries(ann.Place(), {"Carol", "[Team]", "Nobody"}), code::Ok);
    EXPECT_EQ(UserLines(ann.files, nodeDir, "Ann", false),
              QStringList({"Ann\t" + ann.files.place.dataDir, "Bob\t" + bob.files.place.dataDir}));
}

// Each item kind: sent, accepted with the acknowledgement, stored at the receiver, the
// confirmation read back by the sender; or rejected, stored nowhere, the rejection back.
TEST_F(Office, EachKindAcceptedOrRejectedWithTheAcknowledgementBack) {
    struct Case {
        int kind;
        QString payload;
        std::function<bool(Desk&)> stored;
        QString description;
        std::function<int(Desk&)> undo;
    };
    const QList<Case> cases = {
        {MsgKind::Appointment, PackAppointment(Lunch()),
         [](Desk& d) {
             ApptRecord r;
             if (ReadAppt(d.files, ApptRecordKey(Lunch()), r) != code::Ok) return false;
             return r.Description == "Lunch / planning" && r.End_Time == "01:30 PM" &&
                    r.Notes == Lunch().Notes && r.Lead_Time == "00:15";
         },
         FormatDate(QDate(1996, 1, 12), "Medium Date") +
             " from 12:00 PM to 01:30 PM\r\nLunch / planning",
         [](Desk& d) { return DeleteRecord(d.files, d.files.appt, ApptRecordKey(Lunch())); }},
        {MsgKind::ToDo, PackToDo(Report()),
         [](Desk& d) {
             TodoRecord r;
             return ReadToDo(d.files, TodoRecordKey(Report()), r) == code::Ok &&
                    r.Notes == "two pages";
         },
         FormatDate(QDate(1996, 1, 15), "Medium Date") + " Priority A\r\nQuarterly report",
         [](Desk& d) { return DeleteRecord(d.files, d.files.todo, TodoRecordKey(Report())); }},
        {MsgKind::Listing, PackListing(Supplier()),
         [](Desk& d) {
             PhoneRecord r;
             return ReadListing(d.files, "Acme Supplies", r, false) &&
                    r.Business_Phone == "555-0100" && r.Notes == "ask for Dee";
         },
         "Acme Supplies",
         [](Desk& d) { return DeleteRecord(d.files, d.files.phone, "Acme Supplies"); }},
    };
    for (const Case& c : cases) {
        for (const bool accept : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "kind " << c.kind << (accept ? " accepted" : " rejected"));
            Send(ann, {"Bob"}, c.kind, c.payload, "see you");
            bob.Choose(accept ? EventChoice::Accept : EventChoice::Reject, accept ? 3 : 4);
            EXPECT_TRUE(bob.poll.Poll());
            ASSERT_FALSE(bob.shown.isEmpty());
            EXPECT_EQ(bob.shown.last().description, c.description);
            EXPECT_EQ(bob.shown.last().comment, "see you");
            EXPECT_EQ(bob.shown.last().from.section(" @ ", 0, 0), "Ann");
            EXPECT_EQ(c.stored(bob), accept);

            const auto left = Messages();
            ASSERT_EQ(left.size(), 1);
            const NetMessage ack = left.first();
            EXPECT_EQ(ack.Recipient, "Ann");
            EXPECT_EQ(ack.Sender, "Bob");
            EXPECT_EQ(ack.Msg_Kind, accept ? MsgKind::Confirmation : MsgKind::Rejection);
            EXPECT_EQ(ack.Reply_Text, c.description + "\r\n\r\n" + MessageKindText(c.kind) +
                                          (accept ? " was Confirmed!" : " was Rejected!"));
            ann.Choose(EventChoice::Accept);
            EXPECT_TRUE(ann.poll.Poll());
            EXPECT_TRUE(Messages().isEmpty());
            // Undo the accepted item, so the rejection round starts from the same set.
            if (accept) {
                ASSERT_EQ(c.undo(bob), code::Ok);
            }
        }
    }
}

TEST_F(Office, NoAcknowledgementUnlessOwed) {
    Send(ann, {"Bob"}, MsgKind::ToDo, PackToDo(Report()));
    bob.Choose(EventChoice::Accept, 0);  // the box cleared
    EXPECT_TRUE(bob.poll.Poll());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(Office, NoteSavedInEnotesAndAnsweredToItsSender) {
    Send(ann, {"Bob", "Carol"}, MsgKind::Note, QString(), "Meeting moved to 3");
    bob.Reply("Fine by me");
    EXPECT_TRUE(bob.poll.Poll());
    carol.Choose(EventChoice::Accept);
    EXPECT_TRUE(carol.poll.Poll());
    const QByteArray header =
        "Note from: Ann - " +
        FormatSerial(SerialFromDateTime(ann.host.Now()), "General Date").toUtf8();
    for (Desk* d : {&bob, &carol}) {
        const QByteArray notes = test::ReadAll(d->files.place.dataDir + "enotes.txt");
        EXPECT_EQ(notes, header + "\r\nMeeting moved to 3\r\n") << d->name.toStdString();
    }
    const auto left = Messages();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().Recipient, "Ann");
    EXPECT_EQ(left.first().Sender, "Bob");
    EXPECT_EQ(left.first().Msg_Kind, MsgKind::Note);
    EXPECT_EQ(left.first().Msg_Flag, -1);
    EXPECT_EQ(left.first().Reply_Text, "Fine by me");
    // A cancelled answer still settles the note read.
    ann.Reply("never mind", false);
    EXPECT_TRUE(ann.poll.Poll());
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(Office, SendingToOneselfOrToAListLinePostsNothing) {
    Send(ann, {"ann", "[Team]"}, MsgKind::Note, QString(), "me");
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(Office, MessageToAnotherNameThatMerelyBeginsAlikeIsNeverShown) {
    Desk anne{nodeDir, "anne", "Anne"};
    ASSERT_TRUE(anne.Open());
    Send(bob, {"Anne"}, MsgKind::Note, QString(), "for Anne");
    EXPECT_FALSE(ann.poll.Poll());
    EXPECT_TRUE(ann.shown.isEmpty());
    anne.Choose(EventChoice::Accept);
    EXPECT_TRUE(anne.poll.Poll());
}

TEST_F(Office, DoNotDisturbKeepsTheMessageAndPausesHalfAnHour) {
    Send(ann, {"Bob"}, MsgKind::Note, QString(), "later");
    bob.Choose(EventChoice::Later);
    EXPECT_TRUE(bob.poll.Poll());
    EXPECT_EQ(Messages().size(), 1);
    bob.host.AdvanceSeconds(29 * 60);
    EXPECT_FALSE(bob.poll.Poll());
    bob.host.AdvanceSeconds(60);
    bob.Choose(EventChoice::Accept);
    EXPECT_TRUE(bob.poll.Poll());
    EXPECT_EQ(bob.shown.size(), 2);
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(Office, AppointmentInATakenSlotStaysAndDoesNotHoldUpTheRest) {
    ApptRecord mine = Lunch();
    mine.Description = "Dentist";
    mine.Alarm_Time = ApptAlarmKey(mine);
    ASSERT_EQ(PutRecord(bob.files, bob.files.appt, ApptRecordKey(mine), ToFields(mine), 0),
              code::Ok);
    Send(ann, {"Bob"}, MsgKind::Appointment, PackAppointment(Lunch()));
    Send(ann, {"Bob"}, MsgKind::Note, QString(), "behind it");
    bob.Choose(EventChoice::Accept, 3);
    bob.Choose(EventChoice::Accept, 0);
    bob.poll.CheckNow();
    ASSERT_EQ(bob.shown.size(), 2);
    EXPECT_EQ(bob.shown[1].kindText, "An uNote");
    EXPECT_TRUE(bob.host.MessageTexts().join("").contains("You already have an appointment on"));
    ApptRecord there;
    ASSERT_EQ(ReadAppt(bob.files, ApptRecordKey(mine), there), code::Ok);
    EXPECT_EQ(there.Description, "Dentist");
    const auto left = Messages();
    ASSERT_EQ(left.size(), 1);  // the appointment; no confirmation was sent for it
    EXPECT_EQ(left.first().Msg_Kind, MsgKind::Appointment);
}

// Anyone who can write the node directory can write a message: what cannot be read is shown as
// unreadable, adds nothing, can be deleted, and the messages behind it are still shown.
TEST_F(Office, UnreadableMessagesAreShownAsSuchAndNeverStopThePoll) {
    const QList<std::pair<int, QString>> bad = {
        {MsgKind::Appointment, "1|January 12, 1996|12:00 PM|1:00 PM|x|$(rm -rf ~)"},  // unclosed
        {MsgKind::Appointment,
         "1|January 12, 1996|12:00 PM|1:00 PM|x||||00:00|Every Day|"
         "January 12, 2090|1|"},  // a series
        {MsgKind::ToDo, "not a date|x|A|"},
        {MsgKind::Listing, QString(kMaxMessageText + 1, u'a') + "|"},
        {9, "whatever|"},
    };
    for (const auto& [kind, payload] : bad) Send(ann, {"Bob"}, kind, payload);
    Send(ann, {"Bob"}, MsgKind::Note, QString(), "the last one");
    // The person tries to add each: nothing is added and each stays; then the note is shown.
    for (int i = 0; i < bad.size() + 1; ++i) bob.Choose(EventChoice::Accept, 0);
    bob.poll.CheckNow();
    ASSERT_EQ(bob.shown.size(), bad.size() + 1);
    int unreadable = 0;
    for (const MessageView& view : bob.shown) {
        EXPECT_EQ(view.readable, view.problem.isEmpty());
        if (view.readable)
            EXPECT_EQ(view.comment, "the last one");
        else
            ++unreadable;
    }
    EXPECT_EQ(unreadable, bad.size());
    EXPECT_EQ(RecordCount(bob.files, bob.files.appt), 0);
    EXPECT_EQ(Messages().size(), bad.size());
    // "Reject it" deletes them, without a rejection for a message that was never read.
    for (int i = 0; i < bad.size(); ++i) bob.Choose(EventChoice::Reject, 4);
    bob.poll.CheckNow();
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(Office, RenameKeepsTheWaitingMessages) {
    Send(ann, {"Bob"}, MsgKind::Note, QString(), "still yours");
    ASSERT_TRUE(RenameSetInNode(bob.Place(), "Bob", "Robert"));
    bob.name = "Robert";
    bob.Choose(EventChoice::Accept);
    EXPECT_TRUE(bob.poll.Poll());
    ASSERT_EQ(bob.shown.size(), 1);
    EXPECT_EQ(bob.shown[0].to, "Robert");
    EXPECT_EQ(bob.shown[0].comment, "still yours");
}

TEST_F(Office, AnItemStoredAlreadyIsNotAddedTwice) {
    // As after a program was stopped between storing the item and deleting its message.
    Send(ann, {"Bob"}, MsgKind::Appointment, PackAppointment(Lunch()));
    bob.Choose(EventChoice::Accept, 3);
    bob.poll.afterStored = [&] {
        bob.poll.afterStored = nullptr;
        throw std::runtime_error("killed");
    };
    EXPECT_THROW(bob.poll.Poll(), std::runtime_error);
    EXPECT_EQ(Messages().size(), 1);
    bob.Choose(EventChoice::Accept, 3);
    EXPECT_TRUE(bob.poll.Poll());
    EXPECT_TRUE(bob.host.MessageTexts().isEmpty())
        << bob.host.MessageTexts().join("|").toStdString();
    EXPECT_EQ(RecordCount(bob.files, bob.files.appt), 1);
    const auto left = Messages();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().Msg_Kind, MsgKind::Confirmation);
}

// The second program, built beside the tests.
// Storage failures on the node file reach the person: a node file that takes no writes is said
// once rather than at every poll, and a message whose delete failed stays, with its item stored
// once.
TEST_F(Office, NodeFailuresAreShownOnceAndLoseNothing) {
    Send(ann, {"Bob"}, MsgKind::ToDo, PackToDo(Report()));
    bob.Close();
    test::FailingEngine failing(*bob.engine);
    ScriptedHost host;
    CalendarFiles files(failing, host);
    files.place = bob.files.place;
    host.QueueInput("unused");
    ASSERT_EQ(OpenOrCreate(files, files.place.dataDir + kTodoSet, files.todo, kTodoFormat), 0);
    ASSERT_EQ(OpenOrCreate(files, files.place.dataDir + kApptSet, files.appt, kApptFormat), 0);
    int timeStyle = 0;
    RequestLogic requests(files, &timeStyle, nullptr);
    int shown = 0;
    MessagePoll poll(
        PollContext{files, requests, nodeDir, [] { return QString("Bob"); }, &timeStyle, {}},
        [&](const MessageView&, const NetMessage&) {
            ++shown;
            return EventChoice{EventChoice::Accept, {}, 0, 0, {}};
        });

    failing.Fail(test::FailingEngine::Call::Delete, code::DiskFull);
    host.ClearRecords();
    EXPECT_TRUE(poll.Poll());
    EXPECT_EQ(host.Messages().size(), 1);  // the failed delete
    EXPECT_EQ(Messages().size(), 1);       // the message stays
    failing.Fail(test::FailingEngine::Call::None, 0);
    EXPECT_TRUE(poll.Poll() || poll.Poll());  // the next round shows it again
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(RecordCount(files, files.todo), 1);

    failing.Fail(test::FailingEngine::Call::Put, code::DiskFull);
    host.ClearRecords();
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(poll.Poll());
    EXPECT_EQ(host.Messages().size(), 1) << host.MessageTexts().join("|").toStdString();
    failing.Fail(test::FailingEngine::Call::None, 0);
    EXPECT_FALSE(poll.Poll());
    failing.Fail(test::FailingEngine::Call::Put, code::DiskFull);
    EXPECT_FALSE(poll.Poll());
    EXPECT_EQ(host.Messages().size(), 2);  // failing again after it worked is said again
    EXPECT_EQ(shown, 2);
    for (isam::Handle h : {files.todo, files.appt}) EXPECT_EQ(failing.VMXClose(h), 0);
}

QString PeerProgram() {
    const QString set = QString::fromLocal8Bit(qgetenv("ORAVEL_OFFICE_PEER"));
    return set.isEmpty() ? QCoreApplication::applicationDirPath() + "/oravel_office_peer" : set;
}

// Two programs of the same set poll one node file at the same moment: every appointment is
// added once, and every message confirmed once.
TEST_F(Office, TwoProgramsPollingAtOnceAddEachMessageOnce) {
    bob.Close();
    constexpr int kCount = 30;
    for (int i = 0; i < kCount; ++i) {
        ApptRecord r = Lunch();
        r.Start_Time = QTime(8, 0).addSecs(i * 600).toString("hh:mm AP");
        r.End_Time = r.Start_Time;
        Send(ann, {"Bob"}, MsgKind::Appointment, PackAppointment(r));
    }
    QProcess first, second;
    for (QProcess* p : {&first, &second})
        p->start(PeerProgram(), {"poll", nodeDir, "bob", "Bob", "3"});
    for (QProcess* p : {&first, &second}) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    ASSERT_TRUE(bob.Open());
    EXPECT_EQ(RecordCount(bob.files, bob.files.appt), kCount);
    const auto left = Messages();
    EXPECT_EQ(left.size(), kCount);
    for (const NetMessage& m : left) EXPECT_EQ(m.Msg_Kind, MsgKind::Confirmation);
}

// The program is killed between storing an accepted item and deleting its message: the next
// poll finds the item stored and adds it no second time.
TEST_F(Office, KilledBetweenStoringAndDeletingAddsTheItemOnce) {
    bob.Close();
    Send(ann, {"Bob"}, MsgKind::Appointment, PackAppointment(Lunch()));
    QProcess peer;
    peer.start(PeerProgram(), {"stop-after-store", nodeDir, "bob", "Bob"});
    ASSERT_TRUE(peer.waitForStarted());
    while (!peer.canReadLine() && peer.state() == QProcess::Running) peer.waitForReadyRead(10000);
    ASSERT_EQ(peer.readLine().trimmed(), "stored");
    ::kill(pid_t(peer.processId()), SIGKILL);
    peer.waitForFinished();
    EXPECT_EQ(Messages().size(), 1);

    ASSERT_TRUE(bob.Open());
    bob.Choose(EventChoice::Accept, 3);
    EXPECT_TRUE(bob.poll.Poll());
    EXPECT_EQ(RecordCount(bob.files, bob.files.appt), 1);
    const auto left = Messages();
    ASSERT_EQ(left.size(), 1);
    EXPECT_EQ(left.first().Msg_Kind, MsgKind::Confirmation);
}

}  // namespace
}  // namespace oravel
