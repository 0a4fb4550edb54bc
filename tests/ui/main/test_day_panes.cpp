// The day panes as widgets: the month grid's cells, clicks, held caption and navigation; the
// list panes' buttons, messages, pop-up commands and drops, driven through objectNames and the
// scripted host.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>

#include "days/day_lists.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "platform/text/datetext.h"
#include "store/access.h"
#include "store/records.h"
#include "store/settings.h"
#include "support/calendar_set.h"
#include "support/hayes_modem.h"
#include "support/widget_actions.h"
#include "ui/main/appointment_pane.h"
#include "ui/main/day_panes.h"
#include "ui/main/month_pane.h"
#include "ui/main/todo_pane.h"

namespace oravel {
namespace {

namespace code = isam::code;

// Puts the day panes into a real window over an open calendar set and works them as a user would:
// widgets are found by objectName and clicked, pop-up actions triggered, and dialogs and questions
// answered by what was queued on the host beforehand. The fixture and the panes share one
// MainState. Tests change its selected day, flags or callbacks directly and then call ShowToday,
// ShowMonth or UpdateCommands, so that the widgets catch up. Results are read from captions, list
// models, the grid's day marks and the stored records.
class DayPanesTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        // Captions and keys are compared as English text with AM and PM, so the locale must not
        // depend on the machine.
        SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_NO_FATAL_FAILURE(OpenFileSets());
        host.SetNow(QDateTime(QDate(1996, 2, 1), QTime(9, 30)));
        host.SetApplicationTitle("Oravel - Test set");  // as start-up names it
        state.selected = QDate(1996, 2, 1);
        // Created only now, when the files are open and the clock, title and selected day are in
        // place.
        panes = std::make_unique<DayPanes>(state, &window);
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(panes->monthPane());
        layout->addWidget(panes->appointmentPane());
        layout->addWidget(panes->todoPane());
        window.resize(1000, 420);
        window.show();
    }

    // Returns the record's key, which is the day number plus the time as a fraction of a day: 8:00
    // AM on February 1, 1996 gives 35096.33333, since 8/24 is 0.33333.
    QString PutAppt(const QDate& day, const QString& start, const QString& description,
                    const QString& notes = {}) {
        ApptRecord r = Appointment(day, start, description);
        r.Notes = notes;
        return WriteAppt(r);
    }
    // Returns the key, which is made up of priority, description and date, as in "A -
    // Call\tFebruary 01, 1996". Changing the priority or the date therefore changes the key.
    QString PutTodo(const QString& priority, const QString& description, const QDate& day,
                    const QString& link = {}) {
        TodoRecord r;
        BlankTodo(r);
        r.Priority = priority;
        r.Description = description;
        r.Date = StoredDate(day);
        r.Linked_Name = link;
        return WriteTodo(r);
    }

    // Searches from the window, so a name is found whichever pane holds the widget.
    template <typename T>
    T* Find(const char* name) {
        return test::Find<T>(window, name);
    }
    MonthGrid* Grid() { return panes->monthPane()->grid(); }
    // Cells count from 1 at the top left, with Sunday as the first column. The event goes to the
    // middle of the cell, clear of its borders.
    void Mouse(QEvent::Type type, int cell) {
        test::SendMouse(Grid(), type, Grid()->CellRect(cell).center());
    }
    // Collects the keys and not the displayed text, so the result can be compared directly with
    // what PutAppt and PutTodo return.
    QStringList Lines(QListView* list) {
        QStringList lines;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            lines << list->model()->index(row, 0).data(DayListModel::KeyRole).toString();
        return lines;
    }
    // The selected day is set from the host's clock first, since tests may have moved either of
    // them.
    void ShowToday() {
        state.selected = host.Now().date();
        panes->ShowToday();
    }

    MainState state{files};
    QWidget window;
    // Declared last and so destroyed first, while the window and the state it was given still
    // exist.
    std::unique_ptr<DayPanes> panes;
};

TEST_F(DayPanesTest, AMonthStartingOnSaturdayUsesTheSixthRowAndAnEmptyCellBeeps) {
    // With the 1st on a Saturday, day d sits in cell d + 6: the 1st in 7, the 30th in 36, the 31st
    // in 37. Cell 38 is in the grid but has no day, which DayOfCell reports as 0.
    state.selected = QDate(1997, 3, 15);  // March 1997: 31 days from a Saturday
    panes->ShowMonth();
    MonthPane* month = panes->monthPane();
    EXPECT_EQ(month->Caption(), "March 1997");
    EXPECT_EQ(month->CellOfDay(1), 7);
    EXPECT_EQ(month->CellOfDay(30), 36) << "first cell of the sixth row";
    EXPECT_EQ(month->CellOfDay(31), 37);
    EXPECT_EQ(month->DayOfCell(37), 31);
    EXPECT_EQ(month->DayOfCell(38), 0);
    EXPECT_EQ(month->HighlightedDay(), 15);

    // The press and the release together give one beep, so only one of the two events may sound
    // it.
    Mouse(QEvent::MouseButtonPress, 38);
    Mouse(QEvent::MouseButtonRelease, 38);
    EXPECT_EQ(host.Beeps(), 1);
    EXPECT_EQ(state.selected, QDate(1997, 3, 15)) << "an empty cell selects nothing";
    // ShowMonth fills the grid only, so this caption stays empty until something fills the lists.
    EXPECT_EQ(panes->appointmentPane()->Caption(), "") << "nor refills the lists";
    Mouse(QEvent::MouseButtonPress, 6);
    EXPECT_EQ(host.Beeps(), 2) << "cells before the 1st are empty too";

    Mouse(QEvent::MouseButtonPress, 37);
    Mouse(QEvent::MouseButtonRelease, 37);
    EXPECT_EQ(host.Beeps(), 2);
    EXPECT_EQ(state.selected, QDate(1997, 3, 31));
    EXPECT_EQ(panes->appointmentPane()->Caption(), "Appointments for Monday March 31, 1997");
    EXPECT_EQ(month->HighlightedDay(), 31);
}

TEST_F(DayPanesTest, HoldingTheButtonOnADayShowsItsPlaceInTheYear) {
    // 10:00 PM is 22/24 of a day, or 0.91667, which gives this record the key 35064.91667 expected
    // below.
    PutAppt(QDate(1995, 12, 31), "10:00 PM", "Party");
    PutAppt(QDate(1995, 12, 20), "10:00 PM", "Other day");
    state.selected = QDate(1995, 12, 5);
    panes->ShowMonth();
    panes->FillAppointmentList();
    const int cell = panes->monthPane()->CellOfDay(31);
    Mouse(QEvent::MouseButtonPress, cell);
    // 1995 has 365 days, so nothing is left after December 31. The count is then blank and not
    // "0", which leaves the two spaces.
    EXPECT_EQ(panes->appointmentPane()->Caption(), "Day 365 with  remaining");
    EXPECT_EQ(state.selected, QDate(1995, 12, 31));
    // The place in the year shows only while the button is held. The release brings back the usual
    // caption and fills both lists for the new day.
    Mouse(QEvent::MouseButtonRelease, cell);
    EXPECT_EQ(panes->appointmentPane()->Caption(), "Appointments for Sunday December 31, 1995");
    EXPECT_EQ(panes->todoPane()->Caption(), "ToDo Items for December 31, 1995");
    EXPECT_EQ(Lines(Find<QListView>("ApptList")), QStringList{"35064.91667"});
    // The marks are keyed by day of the month and cover both appointments, although the list shows
    // only the one on the selected day.
    EXPECT_EQ(panes->monthPane()->DayMarks(), (QMap<int, int>{{20, 12}, {31, 12}}));
}

TEST_F(DayPanesTest, CtrlWithNextMonthRedrawsTheGridButLeavesTheLists) {
    PutAppt(QDate(1996, 2, 1), "09:00 AM", "Dentist");
    PutAppt(QDate(1996, 3, 10), "09:00 AM", "March item");
    ShowToday();
    // Makes sure there is a line to keep, or the later check that the list was left alone would
    // prove nothing.
    ASSERT_EQ(Lines(Find<QListView>("ApptList")).size(), 1);
    EXPECT_EQ(Find<QPushButton>("TodayButton")->text(), "09:30 AM") << "today shows the time";

    // The panes ask the host for the modifier keys, so Ctrl stays held for every click until it is
    // reset below.
    host.SetKeyboardModifiers(Qt::ControlModifier);
    Find<QPushButton>("NextMonth")->click();
    EXPECT_EQ(panes->monthPane()->Caption(), "March 1996");
    EXPECT_EQ(state.selected, QDate(1996, 3, 1));
    EXPECT_EQ(Find<QPushButton>("TodayButton")->text(), "T&oday");
    // The selected day is already March 1, but the list and its caption still show February 1:
    // with Ctrl, only the grid follows.
    EXPECT_EQ(panes->appointmentPane()->Caption(), "Appointments for Thursday February 01, 1996");
    EXPECT_EQ(Lines(Find<QListView>("ApptList")).size(), 1);

    host.SetKeyboardModifiers(Qt::NoModifier);
    // Without Ctrl the lists catch up too, and March 1, 1997 has no appointments.
    Find<QPushButton>("NextYear")->click();
    EXPECT_EQ(state.selected, QDate(1997, 3, 1));
    EXPECT_EQ(panes->appointmentPane()->Caption(), "Appointments for Saturday March 01, 1997");
    EXPECT_TRUE(Lines(Find<QListView>("ApptList")).isEmpty());
    // Goes back to March 1996, where the 10th carries the only mark, before PrevMonth and
    // TodayButton return to the starting day.
    Find<QPushButton>("PrevYear")->click();
    EXPECT_EQ(panes->monthPane()->DayMarks(), (QMap<int, int>{{10, 12}}));
    Find<QPushButton>("PrevMonth")->click();
    EXPECT_EQ(panes->monthPane()->Caption(), "February 1996");
    Find<QPushButton>("TodayButton")->click();
    EXPECT_EQ(state.selected, QDate(1996, 2, 1));
    EXPECT_EQ(Lines(Find<QListView>("ApptList")).size(), 1);
}

TEST_F(DayPanesTest, HeaderNamesAreCutWhenWedDoesNotFit) {
    panes->ShowMonth();
    EXPECT_EQ(Grid()->HeaderNames().first(), "Sun");
    // The minimum size has to go first, or Qt would hold the following resize at it.
    Grid()->setMinimumSize(0, 0);
    // Seven times the width of "Wed" less 7 makes each of the seven columns one pixel too narrow
    // for it. All names are then cut to two letters, including those that would still fit.
    Grid()->resize(Grid()->fontMetrics().horizontalAdvance("Wed") * 7 - 7, Grid()->height());
    EXPECT_EQ(Grid()->HeaderNames(), (QStringList{"Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"}));
}

TEST_F(DayPanesTest, DeleteAskAndDeleteTheSelectedAppointments) {
    const QString dentist = PutAppt(QDate(1996, 2, 1), "09:00 AM", "Dentist");
    const QString lunch = PutAppt(QDate(1996, 2, 1), "12:00 PM", "Lunch");
    ShowToday();
    auto* list = Find<QListView>("ApptList");
    auto* del = Find<QPushButton>("ApptDelete");

    // Nothing is selected yet, so the click gives a hint and asks no question.
    del->click();
    EXPECT_EQ(host.MessageTexts(), QStringList{"Select a Appointment - THEN Click Delete Button"});

    // Clears the hint, so that the count of one message below refers to the question alone.
    host.ClearRecords();
    // The list runs by time, so row 1 is Lunch.
    list->setCurrentIndex(list->model()->index(1, 0));
    host.QueueAnswer(Answer::No);
    del->click();
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, "Delete Selected Appointments... Are You Sure? ");
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::YesNo + MsgStyle::Critical);
    EXPECT_EQ(host.Messages()[0].title, "Oravel - Test set") << "the main window's caption";
    EXPECT_EQ(Lines(list), (QStringList{dentist, lunch}));

    host.QueueAnswer(Answer::Yes);
    // The selection has survived the refusal, so the same line is deleted without being selected
    // again.
    del->click();
    EXPECT_EQ(Lines(list), QStringList{dentist});
    // The 1st keeps its mark because Dentist is still there.
    EXPECT_EQ(panes->monthPane()->DayMarks(), (QMap<int, int>{{1, 12}}));
}

TEST_F(DayPanesTest, DeleteAndDoneOfToDoItems) {
    const QString call = PutTodo("A", "Call", QDate(1996, 2, 1));
    const QString write = PutTodo("B", "Write", QDate(1996, 2, 1));
    ShowToday();
    auto* list = Find<QListView>("TodoList");
    ASSERT_EQ(Lines(list), (QStringList{call, write}));

    // Neither button has a selected item to work on, so each shows its own hint and the list stays
    // as it is.
    Find<QPushButton>("TodoDelete")->click();
    Find<QPushButton>("TodoDone")->click();
    EXPECT_EQ(host.MessageTexts(),
              (QStringList{"Select Todo Item - THEN Click Button to Delete",
                           "Select Todo Item - THEN Click Button to mark it DONE"}));

    host.ClearRecords();
    list->setCurrentIndex(list->model()->index(0, 0));
    host.QueueAnswer(Answer::Yes);
    Find<QPushButton>("TodoDelete")->click();
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, "Delete Selected ToDo Items?... Are You Sure? ");
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::YesNo + MsgStyle::Information);
    EXPECT_EQ(host.Messages()[0].title, "Oravel - Test set") << "the main window's caption";
    EXPECT_EQ(Lines(list), QStringList{write});

    // With Call deleted, Write has moved up to row 0.
    list->setCurrentIndex(list->model()->index(0, 0));
    Find<QPushButton>("TodoDone")->click();
    // Done turns the priority into X. As the priority is part of the key, the line comes back
    // under a new key.
    EXPECT_EQ(Lines(list), QStringList{"X - Write\tFebruary 01, 1996"});
}

TEST_F(DayPanesTest, PopupPriorityLeavesOnlyTheNewLine) {
    const QString key = PutTodo("B", "Plan", QDate(1996, 2, 1));
    ShowToday();
    auto* list = Find<QListView>("TodoList");
    list->setCurrentIndex(list->model()->index(0, 0));
    // The menu exists before it is ever popped up, so its actions can be triggered without showing
    // it.
    QMenu* menu = panes->todoPane()->popupMenu();
    EXPECT_EQ(menu->objectName(), "Todo");
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{"&A Priority", "&B Priority", "&C Priority", "&Pending",
                                  "&Telephone", "&Done", "&Notes", "Dia&l"}));
    menu->findChild<QAction*>("TodoA")->trigger();
    // The new priority means a new key. A single line in the list proves that the record under the
    // old key is gone and not just joined by a second one.
    EXPECT_EQ(Lines(list), QStringList{"A - Plan\tFebruary 01, 1996"});
    EXPECT_FALSE(state.busy);
    // Triggered without selecting again, so the rewritten line must have become the current one
    // after the refill.
    menu->findChild<QAction*>("TodoT")->trigger();
    EXPECT_EQ(Lines(list), QStringList{"T - Plan\tFebruary 01, 1996"});
    // A telephone item carries an icon in the list.
    EXPECT_TRUE(list->model()->index(0, 0).data(Qt::DecorationRole).isValid());
    (void)key;
}

TEST_F(DayPanesTest, PopupNotesAreEditedUnderTheItemsDescription) {
    const QString appt = PutAppt(QDate(1996, 2, 1), "09:00 AM", "Dentist", "old notes");
    const QString todo = PutTodo("A", "Call", QDate(1996, 2, 1));
    ShowToday();
    auto* list = Find<QListView>("ApptList");
    list->setCurrentIndex(list->model()->index(0, 0));
    // The busy flag has to be up for as long as the editor is open and down again once the command
    // returns.
    host.QueueDialog([this](QObject& dialog) {
        EXPECT_TRUE(state.busy);
        EXPECT_EQ(qobject_cast<QWidget*>(&dialog)->windowTitle(), "Dentist");
        auto* text = dialog.findChild<QPlainTextEdit*>("Text1");
        EXPECT_EQ(text->toPlainText(), "old notes");
        // The script returns 0, yet the text is saved: notes are kept however the editor closes.
        text->setPlainText("new notes");
        return 0;
    });
    panes->appointmentPane()->popupMenu()->findChild<QAction*>("ApptNotes")->trigger();
    EXPECT_FALSE(state.busy);
    ApptRecord a;
    // The old key still finds the record, because notes are not part of it.
    ASSERT_EQ(ReadAppt(files, appt, a), code::Ok);
    EXPECT_EQ(a.Notes, "new notes");

    auto* todos = Find<QListView>("TodoList");
    todos->setCurrentIndex(todos->model()->index(0, 0));
    host.QueueDialog([](QObject& dialog) {
        dialog.findChild<QPlainTextEdit*>("Text1")->setPlainText("ask about Friday");
        return 0;
    });
    panes->todoPane()->popupMenu()->findChild<QAction*>("TodoNotes")->trigger();
    TodoRecord t;
    ASSERT_EQ(ReadToDo(files, todo, t), code::Ok);
    EXPECT_EQ(t.Notes, "ask about Friday");
    ASSERT_EQ(panes->todoPane()->Lines().size(), 1);
    // The line learns that its item has notes only when the list is filled again.
    EXPECT_TRUE(panes->todoPane()->Lines()[0].mark.notes) << "the list was refilled";
}

// "Dia&l" on an appointment or a to-do item dials the text after the first "@" of its
// description.
TEST_F(DayPanesTest, PopupDialDialsTheNumberAfterTheAt) {
    // One description has a space after the "@" and the other has none. Both must dial the bare
    // number, so leading blanks are dropped while the space inside the number stays.
    PutAppt(QDate(1996, 2, 1), "09:00 AM", "Call Bob @ 555 0199");
    PutTodo("T", "Call Ann @555 0142", QDate(1996, 2, 1), "Ann");
    test::HayesModem modem;
    // The dialer finds its device through this setting, so it must be written before the dial
    // window opens.
    WriteSetting(files.place, Setting::ComPort, modem.Device());
    ShowToday();
    auto dialInWindow = [&] {
        host.QueueDialog([&](QObject& dialog) {
            // The count is taken before the click. The command reaches the modem some time later,
            // so the script waits for exactly one more before it closes the window.
            const qsizetype before = modem.DialCommands().size();
            test::Click(dialog, "DialButton");
            EXPECT_TRUE(test::WaitUntil([&] { return modem.DialCommands().size() == before + 1; }));
            test::Click(dialog, "CloseButton");
            return 0;
        });
    };
    auto* appts = Find<QListView>("ApptList");
    appts->setCurrentIndex(appts->model()->index(0, 0));
    // Queued before the trigger, because the dialog opens while the menu command is still running.
    dialInWindow();
    QMenu* menu = panes->appointmentPane()->popupMenu();
    menu->findChild<QAction*>("ApptDial")->trigger();

    auto* todos = Find<QListView>("TodoList");
    todos->setCurrentIndex(todos->model()->index(0, 0));
    dialInWindow();
    panes->todoPane()->popupMenu()->findChild<QAction*>("TodoDial")->trigger();
    EXPECT_EQ(host.ShownDialogs(), (QStringList{"Autodialer", "Autodialer"}));
    EXPECT_EQ(modem.DialCommands(), (QStringList{"ATDT555 0199", "ATDT555 0142"}));
}

TEST_F(DayPanesTest, DayNotesButtonEditsTheNotesAndTurnsBlackWhenTheyAreEmptied) {
    ShowToday();
    auto* button = Find<QPushButton>("DayNotes");
    // Color 0 stands for a day without notes; the button changes to 12 as soon as there are some.
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), PaletteColor(0));

    host.QueueDialog([this](QObject& dialog) {
        EXPECT_TRUE(state.busy) << "the busy flag holds off the refresh";
        EXPECT_EQ(qobject_cast<QWidget*>(&dialog)->windowTitle(), "February 01, 1996");
        dialog.findChild<QPlainTextEdit*>("Text1")->setPlainText("pick up the kids");
        return 0;
    });
    button->click();
    EXPECT_FALSE(state.busy);
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), PaletteColor(12));
    // The text is also in the pane's listing, so the list was filled again after the edit.
    EXPECT_EQ(panes->appointmentPane()->Listing().dayNotes, "pick up the kids");

    host.QueueDialog([](QObject& dialog) {
        auto* text = dialog.findChild<QPlainTextEdit*>("Text1");
        EXPECT_EQ(text->toPlainText(), "pick up the kids");
        text->setPlainText("");
        return 0;
    });
    button->click();
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), PaletteColor(0));
    ApptRecord r;
    // Day notes are stored under the plain day number, without a time fraction. Emptying them
    // removes the record and does not leave a blank one behind.
    EXPECT_EQ(ReadAppt(files, "35096", r), code::NoRecord);
}

TEST_F(DayPanesTest, FilterButtonFiltersTheListAndShowsLightCyan) {
    // Built and written by hand, because PutAppt has no parameter for the categories.
    ApptRecord r;
    BlankAppt(r);
    r.Type = ApptType::Appt;
    r.Date = StoredDate(QDate(1996, 2, 1));
    r.Start_Time = "08:00 AM";
    r.Description = "Work";
    // One character for each category, with "1" for those that apply. The first place belongs to
    // Check1, as the mask below shows.
    r.Categories = "100000000000000000";
    ASSERT_EQ(engine->VMXPut(files.appt, ApptRecordKey(r), ToFields(r), isam::put::Write),
              code::Ok);
    PutAppt(QDate(1996, 2, 1), "09:00 AM", "Private");
    ShowToday();
    auto* filter = Find<QPushButton>("ApptFilter");
    // Remembered before filtering, so that the test can tell whether the button returns to its own
    // color.
    const QColor normal = filter->palette().color(QPalette::Button);
    host.QueueDialog([](QObject& dialog) {
        dialog.findChild<QCheckBox*>("Check1")->setChecked(true);
        return 1;
    });
    filter->click();
    EXPECT_EQ(host.ShownDialogs(), QStringList{"SubDiv"});
    EXPECT_EQ(state.apptFilter.mask, "100000000000000000");
    // Only Work at 8:00 AM carries the chosen category. Private has none and drops out.
    EXPECT_EQ(Lines(Find<QListView>("ApptList")), QStringList{"35096.33333"});
    EXPECT_EQ(filter->palette().color(QPalette::Button), PaletteColor(11));

    // Confirming the dialog without ticking a box lifts the filter, so the dialog does not carry
    // over the earlier choice.
    host.QueueDialog([](QObject&) { return 1; });
    filter->click();
    EXPECT_EQ(Lines(Find<QListView>("ApptList")).size(), 2);
    EXPECT_EQ(filter->palette().color(QPalette::Button), normal);
}

TEST_F(DayPanesTest, CommandsNeedingTheSchedulingDialogsWaitForThem) {
    const QString key = PutAppt(QDate(1996, 2, 1), "09:00 AM", "Dentist");
    ShowToday();
    // These buttons depend on callbacks in state.schedule, and none is set yet.
    for (const char* name : {"Command1", "Command4", "Command2"})
        EXPECT_FALSE(Find<QPushButton>(name)->isEnabled()) << name;
    // The searches need no scheduling dialog: their hits open once the dialogs are there.
    int searches = 0;
    QObject::connect(panes->appointmentPane(), &AppointmentPane::searchRequested,
                     [&] { ++searches; });
    // This signal counts 10 and the other 1, so a sum of 11 shows that each search fired once.
    QObject::connect(panes->todoPane(), &ToDoPane::searchRequested, [&] { searches += 10; });
    Find<QPushButton>("ApptSearch")->click();
    Find<QPushButton>("TodoSearch")->click();
    EXPECT_EQ(searches, 11);
    // A drop that would need a scheduling dialog is refused while there is none. A listing dropped
    // on the to-do list becomes an item directly, so that one is accepted.
    EXPECT_FALSE(panes->appointmentPane()->AcceptsDrop({"1", "Smith", "555"}));
    EXPECT_FALSE(panes->todoPane()->AcceptsDrop({kApptTag, key, ""}));
    EXPECT_TRUE(panes->todoPane()->AcceptsDrop({"2", "Acme", "555"}));
    EXPECT_FALSE(panes->todoPane()->AcceptsDrop({kTodoTag, "x", ""})) << "not onto itself";

    QStringList opened;
    ApptRecord preset;
    state.schedule.editAppointment = [&](const QString& k) { opened << k; };
    state.schedule.newAppointment = [&](const ApptRecord& r) { preset = r; };
    // Minutes since midnight: 480 / 60 is 8, so a new appointment starts at 08:00 AM and, at one
    // hour long, ends at 09:00 AM.
    state.dayStart = "480";
    // Setting the callbacks alone does not reach the buttons; this call makes them look at the
    // state again.
    panes->UpdateCommands();
    EXPECT_TRUE(Find<QPushButton>("Command1")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("Command4")->isEnabled());
    // Command2 stays off, since neither of the two callbacks set above is the one it waits for.
    EXPECT_FALSE(Find<QPushButton>("Command2")->isEnabled());
    // Opening a line hands its key to editAppointment, while the buttons below hand a filled-in
    // record to newAppointment.
    panes->appointmentPane()->OpenLine(0);
    EXPECT_EQ(opened, QStringList{key});
    Find<QPushButton>("Command1")->click();
    EXPECT_EQ(preset.Type, ApptType::Appt);
    EXPECT_EQ(preset.Start_Time, "08:00 AM");
    EXPECT_EQ(preset.End_Time, "09:00 AM");
    EXPECT_EQ(preset.Date, "February 01, 1996");
    Find<QPushButton>("Command4")->click();
    EXPECT_EQ(preset.Type, ApptType::DayTitle) << "no title yet: a new one";
    EXPECT_EQ(preset.Color, "red");

    // Read-only overrides the callbacks, which are still set at this point.
    state.readOnly = true;
    panes->UpdateCommands();
    EXPECT_FALSE(Find<QPushButton>("Command1")->isEnabled());
}

TEST_F(DayPanesTest, AListingDroppedOnTheToDoListIsAddedAndSelected) {
    // A second item is in the list, so selecting the new line is more than landing on the only
    // row.
    PutTodo("A", "Another", QDate(1996, 2, 1));
    ShowToday();
    // The dropped strings are a tag, a name and a number. They become a telephone item with the
    // number after "@", which is where the dial command looks for it.
    panes->todoPane()->DropItem({"1", "Smith, Ann", "555-1234"});
    auto* list = Find<QListView>("TodoList");
    const QString key = "T - Call Smith, Ann @555-1234\tFebruary 01, 1996";
    ASSERT_TRUE(Lines(list).contains(key));
    EXPECT_EQ(list->currentIndex().data(DayListModel::KeyRole).toString(), key);
}

TEST_F(DayPanesTest, LinkedLinesSelectTheirListing) {
    PutTodo("T", "Call Bob", QDate(1996, 2, 1), "Bob Jones");
    PutTodo("A", "Unlinked", QDate(1996, 2, 1));
    ShowToday();
    QStringList links;
    QObject::connect(panes.get(), &DayPanes::linkSelected,
                     [&](const QString& name) { links << name; });
    auto* list = Find<QListView>("TodoList");
    // Both lines are clicked, but only the one with a linked name may send the signal. The
    // unlinked line must not send an empty name.
    for (int row = 0; row < 2; ++row)
        test::ClickAt(list->viewport(), list->visualRect(list->model()->index(row, 0)).center());
    EXPECT_EQ(links, QStringList{"Bob Jones"});
}

TEST_F(DayPanesTest, DropsOntoTheGridMoveOrRefuse) {
    const QString key = PutAppt(QDate(1996, 2, 1), "09:00 AM", "Dentist");
    ShowToday();
    MonthPane* month = panes->monthPane();
    // The cell has no day, so the drop gives a beep and the appointment stays where it is.
    month->DropOnCell({kApptTag, key, ""}, 1, false);  // 1 February 1996 is a Thursday: cell 5
    EXPECT_EQ(host.Beeps(), 1);

    // The move waits for this answer to a message that names the item and the new day.
    host.QueueAnswer(Answer::Ok);
    month->DropOnCell({kApptTag, key, ""}, month->CellOfDay(9), false);
    EXPECT_EQ(host.MessageTexts(), QStringList{"Moving Dentist to February 09, 1996"});
    // The list still shows February 1, which the appointment has left.
    EXPECT_TRUE(Lines(Find<QListView>("ApptList")).isEmpty());
    EXPECT_EQ(month->DayMarks(), (QMap<int, int>{{9, 12}}));

    const QString todo = PutTodo("A", "Call", QDate(1996, 2, 1));
    host.QueueAnswer(Answer::Ok);
    // The last argument asks for a copy; with false, as above, the item is moved.
    month->DropOnCell({kTodoTag, todo, ""}, month->CellOfDay(2), true);
    TodoRecord r;
    EXPECT_EQ(ReadToDo(files, todo, r), code::Ok) << "a copy keeps the original";
    // The date is part of the key, so the copy has a key of its own and both records can stand
    // side by side.
    EXPECT_EQ(ReadToDo(files, "A - Call\tFebruary 02, 1996", r), code::Ok);
}

TEST_F(DayPanesTest, AtTheirSmallestThePanesClipNothing) {
    state.selected = QDate(1996, 9, 25);  // the longest weekday and month names
    panes->ShowMonth();
    panes->FillAppointmentList();
    panes->FillToDoList();
    // The minimum size must be worked out from the new captions before the window is shrunk
    // against it.
    window.layout()->activate();
    window.resize(10, 10);  // held at the layout's minimum
    // Lets the pending resize and layout events run, so the widths measured below are the final
    // ones.
    QCoreApplication::processEvents();
    const QList<QWidget*> all = {panes->monthPane(), panes->appointmentPane(), panes->todoPane()};
    for (QWidget* pane : all) {
        // The "&" only marks the shortcut letter and is not drawn, so it is taken out before
        // measuring. The 8 pixels leave room for the button's edges.
        for (auto* button : pane->findChildren<QPushButton*>())
            EXPECT_GE(
                button->width(),
                button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&')) + 8)
                << button->objectName().toStdString();
        for (auto* label : pane->findChildren<QLabel*>()) {
            // A label that wraps may be narrower than its text, so measuring it on one line would
            // say nothing.
            if (label->wordWrap()) continue;
            EXPECT_GE(label->contentsRect().width(),
                      label->fontMetrics().horizontalAdvance(label->text()))
                << label->objectName().toStdString();
        }
    }
    const QRectF cell = Grid()->CellRect(1);
    // A day number has at most two digits, so a cell must be able to hold text like "30".
    EXPECT_GE(cell.width(), Grid()->fontMetrics().horizontalAdvance("30"));
    EXPECT_GE(cell.height(), Grid()->fontMetrics().height());
    EXPECT_GE(Find<QListView>("ApptList")->height(), Grid()->fontMetrics().height() * 2);
}

TEST_F(DayPanesTest, NothingHappensWhileTheFilesAreClosed) {
    // Closed after SetUp, so the panes already exist and meet the missing handles only when they
    // are asked to fill.
    files.appt = isam::kNoHandle;
    files.todo = isam::kNoHandle;
    ShowToday();
    EXPECT_EQ(panes->appointmentPane()->Caption(), "");
    EXPECT_EQ(panes->todoPane()->Caption(), "");
    // With open files and nothing selected, these clicks would show a hint. With closed files they
    // must stay silent.
    Find<QPushButton>("ApptDelete")->click();
    Find<QPushButton>("TodoDone")->click();
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

}  // namespace
}  // namespace oravel
