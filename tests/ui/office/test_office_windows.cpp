// The office's windows: the Event Notification window in its modes, the user directory sending
// notes and dropped items, and the time bar with several colleagues, printed.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>

#include "days/day_lists.h"
#include "days/item_marks.h"
#include "office/node_messages.h"
#include "platform/text/datetext.h"
#include "store/main_state.h"
#include "store/record_ops.h"
#include "store/settings.h"
#include "support/office_desk.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"
#include "support/widget_actions.h"
#include "ui/office/event_window.h"
#include "ui/office/office_commands.h"
#include "ui/office/time_bar_window.h"
#include "ui/office/user_directory.h"
#include "ui/output/print_commands.h"

namespace oravel {
namespace {

using test::Click;
using test::Desk;
using test::Find;
using test::LabelText;

// Drives the office windows through their own widgets, found by object name, and checks captions,
// stored records and sent messages. The event window tests need no desk: ShowReceived fills the
// window, clicks settle the answer and Choice() reads it back. The remaining tests share three
// desks over one node directory, where one desk's windows send or show items and the others
// collect them by polling. Answers for a desk's host are queued before the action that asks for
// them, and its records are cleared before the action being judged.
QPushButton* Button(EventWindow& w, const char* name) { return Find<QPushButton>(w, name); }

TEST(EventWindowTest, ButtonsOfEachKindReceived) {
    struct Case {
        int kind;
        bool readable;
        QString first, second;
        bool secondShown, firstEnabled;
    };
    // A confirmation still gets the caption "Reject it" on its second button, but the button is
    // hidden. An unreadable item keeps its usual captions and only loses the first button, so it
    // cannot be added.
    for (const Case& c : {Case{MsgKind::Appointment, true, "OK - Add It", "Reject it", true, true},
                          Case{MsgKind::Note, true, "OK", "Reply", true, true},
                          Case{MsgKind::Confirmation, true, "OK", "Reject it", false, true},
                          Case{MsgKind::ToDo, false, "OK - Add It", "Reject it", true, false}}) {
        EventWindow w;
        NetMessage m;
        m.Msg_Kind = c.kind;
        MessageView view;
        view.kind = c.kind;
        view.readable = c.readable;
        w.ShowReceived(view, m);
        EXPECT_EQ(Button(w, "cmdFirst")->text(), c.first) << c.kind;
        EXPECT_EQ(Button(w, "cmdSecond")->text(), c.second) << c.kind;
        // isHidden() tells whether the button itself was hidden; isVisible() would also depend on
        // the window being on screen.
        EXPECT_EQ(!Button(w, "cmdSecond")->isHidden(), c.secondShown) << c.kind;
        EXPECT_EQ(Button(w, "cmdFirst")->isEnabled(), c.firstEnabled) << c.kind;
    }
}

// The sender asked for an acknowledgement: the box is grey, and the choice owes one (3 or 4)
// unless the person clears it.
TEST(EventWindowTest, AcknowledgementAskedForIsOwedByTheChoice) {
    struct Case {
        const char* button;
        Qt::CheckState box;
        int flag;
    };
    // With the box left grey the first button owes 3 and the second 4. Clearing the box turns the
    // first button's 3 into 0, and the third button gives -1 although the box is still grey.
    for (const Case& c :
         {Case{"cmdFirst", Qt::PartiallyChecked, 3}, Case{"cmdSecond", Qt::PartiallyChecked, 4},
          Case{"cmdFirst", Qt::Unchecked, 0}, Case{"cmdThird", Qt::PartiallyChecked, -1}}) {
        EventWindow w;
        NetMessage m;
        m.Msg_Kind = MsgKind::ToDo;
        m.Msg_Flag = 1;
        // The view is left at its defaults, so the grey box can only come from Msg_Flag in the
        // message.
        w.ShowReceived(MessageView{}, m);
        auto* box = Find<QCheckBox>(w, "chkAcknowledge");
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
        // For the grey rows this changes nothing, so they test the state the window chose itself.
        box->setCheckState(c.box);
        Click(w, c.button);
        EXPECT_EQ(w.Choice().flag, c.flag) << c.button;
    }
}

TEST(EventWindowTest, ReplyTurnsTheNoteAroundToItsSender) {
    EventWindow w;
    NetMessage m;
    m.Msg_Kind = MsgKind::Note;
    MessageView view;
    view.kind = MsgKind::Note;
    // Name and time arrive in one string; the reply has to cut it at the "@" part, leaving "Ann"
    // both on the label and in replyTo.
    view.from = "Ann @ 1/5/96 10:30:00 AM";
    view.to = "Bob";
    view.comment = "Lunch?";
    w.ShowReceived(view, m);
    // On a note the second button does not finish the window. It turns it into a reply form, and a
    // later click on the first button gives the choice.
    Click(w, "cmdSecond");
    EXPECT_EQ(LabelText(w, "lblFrom"), "Bob");
    EXPECT_EQ(LabelText(w, "lblTo"), "Ann");
    EXPECT_EQ(Find<QPlainTextEdit>(w, "txtComment")->toPlainText(), "");
    EXPECT_EQ(Button(w, "cmdFirst")->text(), "OK");
    EXPECT_FALSE(Button(w, "cmdSecond")->isEnabled());
    EXPECT_EQ(Button(w, "cmdThird")->text(), "Cancel");
    Find<QPlainTextEdit>(w, "txtComment")->setPlainText("Yes, at one");
    Click(w, "cmdFirst");
    EXPECT_EQ(w.Choice().button, EventChoice::Accept);
    // The kind changes from Note to ReplyInProgress, which lets a caller tell a written reply from
    // a note merely accepted with OK.
    EXPECT_EQ(w.Choice().kind, MsgKind::ReplyInProgress);
    EXPECT_EQ(w.Choice().comment, "Yes, at one");
    EXPECT_EQ(w.Choice().replyTo, "Ann");
}

class OfficeWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        for (Desk* d : {&ann, &bob, &carol}) {
            ASSERT_TRUE(d->Open());
            EXPECT_FALSE(d->poll.Poll());  // registers
        }
        state.owner = "Ann";
        // The time bar opens on this date's month, so a click on day 9 means January 9, 1996.
        state.selected = QDate(1996, 1, 5);
        ASSERT_EQ(MakeDistributionList(ann.Place(), "Team", {"Bob", "Carol"}), 0);
        // Drops whatever the setup recorded, so that the tests count only their own messages.
        ann.host.ClearRecords();
    }
    // Collects what waits for a desk by letting it poll with rejections queued, enough for ten
    // messages. Only kind, comment and description are copied back from the views; the other
    // fields stay at their defaults and are not worth comparing.
    QList<NetMessage> MessagesTo(Desk& d) {
        QList<NetMessage> found;
        for (int i = 0; i < 10; ++i) d.Choose(EventChoice::Reject);  // read, then deleted
        d.poll.CheckNow();
        // Unused rejections are dropped here, or they would answer windows opened later.
        d.choices.clear();
        for (const MessageView& v : d.shown) {
            NetMessage m;
            m.Msg_Kind = v.kind;
            m.Reply_Text = v.comment;
            m.Payload = v.description;
            found << m;
        }
        return found;
    }
    // Gives -1 when no row has exactly this text. Callers that use the item directly rely on the
    // row being there; the scan test uses -1 as proof of removal.
    int Row(QListWidget* list, const QString& text) {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text) return i;
        return -1;
    }

    // Members are built in this order and destroyed in reverse: the desks need nodeDir, nodeDir
    // needs dir, and state needs ann. The directory therefore outlives the desks working in it.
    test::TempDir dir;
    QString nodeDir = NormalizeDir(dir.path());
    Desk ann{nodeDir, "ann", "Ann"};
    Desk bob{nodeDir, "bob", "Bob"};
    Desk carol{nodeDir, "carol", "Carol"};
    MainState state{ann.files};
};

TEST_F(OfficeWindows, DirectoryListSelectsItsMembersAndADropMovesTheItemToThem) {
    UserDirectoryPane pane(state, nodeDir);
    pane.Fill();
    QListWidget* list = pane.list();
    ASSERT_EQ(list->count(), 3);  // Bob, Carol, [Team]; not Ann herself
    // Nothing is selected yet, so the pane must ask for names instead of opening a note.
    pane.SendNote();
    EXPECT_EQ(ann.host.MessageTexts(), QStringList({kSelectNamesFirst}));

    // Selecting a list selects its members and releases the list's own row, so "[Team]" does not
    // end up among the recipients.
    list->item(Row(list, "[Team]"))->setSelected(true);
    EXPECT_EQ(pane.SelectedUsers(), QStringList({"Bob", "Carol"}));
    EXPECT_FALSE(list->item(Row(list, "[Team]"))->isSelected());

    ApptRecord r;
    BlankAppt(r);
    r.Type = ApptType::Appt;
    r.Date = "January 12, 1996";
    r.Start_Time = "10:00 AM";
    r.End_Time = "11:00 AM";
    r.Description = "Review";
    // The alarm key and record key are derived from the record, so they are computed after the
    // fields are filled in.
    r.Alarm_Time = ApptAlarmKey(r);
    const QString key = ApptRecordKey(r);
    ASSERT_EQ(ann.engine->VMXPut(ann.files.appt, key, ToFields(r), 0), 0);
    ann.host.ClearRecords();
    // The answers are queued in the order of the questions: first whether to add a note, then the
    // dialog that takes its text.
    ann.host.QueueAnswer(Answer::Yes);  // add a note
    ann.host.QueueDialog([](QObject& d) {
        Find<QPlainTextEdit>(d, "txtComment")->setPlainText("please come");
        Click(d, "cmdFirst");
        return 1;
    });
    pane.SendItem(DragItem{kApptTag, key, QString()}, /*move=*/true);
    ASSERT_EQ(ann.host.MessageTexts().size(), 2);
    EXPECT_TRUE(ann.host.MessageTexts()[0].startsWith("Moving January 12, 1996 10:00 AM Review"));
    EXPECT_EQ(ann.host.MessageTexts()[1], "Your item has been successfully sent!");
    ApptRecord gone;
    // A move takes the record away from the sender; its old key must no longer be found.
    EXPECT_EQ(ReadAppt(ann.files, key, gone), isam::code::NoRecord);
    for (Desk* d : {&bob, &carol}) {
        const QList<NetMessage> got = MessagesTo(*d);
        ASSERT_EQ(got.size(), 1) << d->name.toStdString();
        EXPECT_EQ(got[0].Msg_Kind, MsgKind::Appointment);
        EXPECT_EQ(got[0].Reply_Text, "please come");
        EXPECT_TRUE(got[0].Payload.endsWith("Review"));
    }
}

TEST_F(OfficeWindows, TimeBarShowsSelectedColleaguesAndSaysWhatCannotBeRead) {
    ApptRecord r;
    BlankAppt(r);
    r.Type = ApptType::Appt;
    r.Date = "January 9, 1996";
    r.Start_Time = "02:00 PM";
    r.End_Time = "03:00 PM";
    ASSERT_EQ(bob.engine->VMXPut(bob.files.appt, ApptRecordKey(r), ToFields(r), 0), 0);
    // Bob's desk is closed before the window opens, so his bar has to come from his stored data
    // and not from a running session.
    bob.Close();
    PrintCommands print(state, nullptr);
    const QString pdf = dir.file("timebar.pdf");
    // Stands in for the preview window: it directs the printer to a PDF and paints at once, with
    // nobody needed to press a button.
    print.preview = [&](QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paint(printer);
    };
    TimeBarWindow bar(state, nodeDir, &print);
    EXPECT_EQ(bar.windowTitle(), "January 1996");
    QListWidget* list = bar.users();
    list->item(Row(list, "[Team]"))->setSelected(true);
    EXPECT_TRUE(list->item(Row(list, "Bob"))->isSelected());
    EXPECT_TRUE(list->item(Row(list, "Carol"))->isSelected());
    EXPECT_FALSE(list->item(Row(list, "Bob"))->icon().isNull());  // its colour as its mark
    EXPECT_EQ(bar.Problems(), "");

    // Carol's desk is closed first so that none of its files are open while her directory is
    // removed. Refresh then reports her by name, while the row stays until the scan.
    carol.Close();
    ASSERT_TRUE(QDir(carol.files.place.dataDir).removeRecursively());
    bar.Refresh();
    EXPECT_TRUE(bar.Problems().startsWith("Carol: ")) << bar.Problems().toStdString();

    // The administration's scan removes the entries whose directories have gone.
    bar.ScanNode();
    EXPECT_EQ(Row(bar.users(), "Carol"), -1);
    EXPECT_NE(Row(bar.users(), "Bob"), -1);
    bar.resize(800, 500);
    bar.PrintChart();
    EXPECT_TRUE(ann.host.MessageTexts().isEmpty());
    EXPECT_GT(QFileInfo(pdf).size(), 1000);
    // Bob's appointment of the 9th, 2 to 3 PM, in Bob's colour (the second user: palette 10).
    const QImage chart = bar.chart()->grab().toImage();
    // BarRect knows nothing of the 18 pixel strip above the bars. The strip is taken off the
    // height before the call, and the result is moved down by the same amount. The bar asked for
    // is day 9 of 31, starting at minute 14 * 60 = 840 and lasting 60.
    const int header = 18;
    const QRectF at = BarRect(QSizeF(chart.width(), chart.height() - header), 31, {9, 14 * 60, 60})
                          .translated(0, header);
    // The centre is sampled to stay clear of the bar's edges. UserColor counts from 0, so 1 is the
    // second user.
    EXPECT_EQ(chart.pixelColor(at.center().toPoint()), PaletteColor(UserColor(1)));
    // The same hour of the 10th is free.
    EXPECT_EQ(chart.pixelColor(at.translated(at.width(), 0).center().toPoint()), QColor(Qt::white));
}

// "Add Group Appt"/"Add Group ToDo": the dialog stores the item in this set for the day clicked,
// and what it stored goes to the other selected users.
TEST_F(OfficeWindows, GroupAddStoresHereAndSendsTheNewItemToTheOthers) {
    state.schedule.editAppointment = [](const QString&) {};
    state.schedule.editToDo = [](const QString&) {};
    // In place of the dialogs: the preset stored as the person would save it.
    state.schedule.newAppointment = [this](ApptRecord r) {
        r.Description = "Planning";
        r.Alarm_Time = ApptAlarmKey(r);
        ASSERT_EQ(PutRecord(ann.files, ann.files.appt, ApptRecordKey(r), ToFields(r), 0), 0);
    };
    state.schedule.newToDo = [this](TodoRecord r) {
        r.Description = "Agenda";
        r.Priority = "A";
        r.Date_Index = TodoIndexDate(r);
        ASSERT_EQ(PutRecord(ann.files, ann.files.todo, TodoRecordKey(r), ToFields(r), 0), 0);
    };
    ApptRecord earlier;  // already there: not sent
    BlankAppt(earlier);
    earlier.Type = ApptType::Appt;
    earlier.Date = "January 9, 1996";
    earlier.Start_Time = "07:00 AM";
    earlier.End_Time = "07:30 AM";
    // This item lies on the same day as the new one, so sending everything on that day would give
    // each colleague a third message.
    ASSERT_EQ(PutRecord(ann.files, ann.files.appt, ApptRecordKey(earlier), ToFields(earlier), 0),
              0);
    TimeBarWindow bar(state, nodeDir, nullptr);
    QListWidget* list = bar.users();
    // Unlike the directory, this window lists Ann too. She is selected here, yet the message names
    // only Bob and Carol, because her copy is already stored.
    list->item(Row(list, "Ann"))->setSelected(true);
    list->item(Row(list, "[Team]"))->setSelected(true);
    EXPECT_EQ(Find<QPushButton>(bar, "cmdAddAppt")->text(), "Add Group Appt");
    EXPECT_EQ(Find<QPushButton>(bar, "cmdAddToDo")->text(), "Add Group ToDo");
    // Sets the day both presets start from; the payloads received below are checked for it.
    emit bar.chart()->dayClicked(9);
    for (const char* button : {"cmdAddAppt", "cmdAddToDo"}) {
        ann.host.ClearRecords();
        Click(bar, button);
        EXPECT_EQ(ann.host.MessageTexts(), QStringList({"Your item has been sent to Bob, Carol."}))
            << button;
    }
    for (Desk* d : {&bob, &carol}) {
        const QList<NetMessage> got = MessagesTo(*d);
        ASSERT_EQ(got.size(), 2) << d->name.toStdString();
        EXPECT_EQ(got[0].Msg_Kind, MsgKind::Appointment);
        EXPECT_TRUE(got[0].Payload.startsWith(FormatDate(QDate(1996, 1, 9), "Medium Date")));
        EXPECT_TRUE(got[0].Payload.endsWith("Planning"));
        EXPECT_EQ(got[1].Msg_Kind, MsgKind::ToDo);
        EXPECT_TRUE(got[1].Payload.endsWith("Agenda"));
    }
}

// The minute tick polls every `Node Check Interval` minutes: 0 every minute, -1 never.
TEST_F(OfficeWindows, TheTickPollsEveryNodeCheckIntervalMinutes) {
    NetMessage note;
    note.Msg_Kind = MsgKind::Note;
    note.Reply_Text = "hello";
    // The note is posted once for all rows. The last two rows both expect to see it, so showing it
    // without a queued answer must leave it waiting.
    ASSERT_EQ(SendToUsers(bob.Place(), "Bob", {"Ann"}, note).posted, 1);
    struct Case {
        const char* interval;
        int ticks;
        int shown;
    };
    // The pair with "3" marks the boundary: two ticks show nothing, the third shows the note.
    for (const Case& c : {Case{"-1", 5, 0}, Case{"3", 2, 0}, Case{"3", 3, 1}, Case{"0", 1, 1}}) {
        WriteSetting(ann.files.place, Setting::NodeCheckInterval, c.interval);
        ann.host.ClearRecords();
        QWidget window;
        // A new object for each row starts its tick count afresh, after the interval has been
        // written. Tick() is called directly, so no real minutes pass.
        OfficeCommands office(state, nodeDir, ann.requests, nullptr, &window);
        for (int i = 0; i < c.ticks; ++i) office.Tick();
        EXPECT_EQ(ann.host.ShownDialogs().count("Event"), c.shown)
            << c.interval << " after " << c.ticks;
    }
}

}  // namespace
}  // namespace oravel
