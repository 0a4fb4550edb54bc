// The appointment dialog driven through its controls and the scripted host, on a real calendar
// set: validation, saving new and stored items, series, day titles, deleting, cancelling and
// the link list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>

#include "platform/text/datetext.h"
#include "store/calendar_sets.h"
#include "store/categories.h"
#include "store/record_ops.h"
#include "support/schedule_dialog_support.h"
#include "support/temp_dir.h"
#include "ui/schedule/appointment_dialog.h"
#include "ui/schedule/date_picker.h"

namespace oravel {
namespace {

using namespace test;  // the widget actions
namespace code = isam::code;

// Drives the appointment dialog through its named controls and checks what ends up in the
// appointment file. The fixture's helpers build a preset or write a stored record, then open the
// dialog on it while a script plays the user. The scripted host supplies queued answers, inputs
// and nested dialogs, which have to be queued before the step that asks for them, and it records
// the messages shown. Tests then compare the finish code, those messages and the stored records. A
// finish code of -1 stands for a dialog that the script left open, as after a refused save.
class AppointmentDialogTest : public test::ScheduleDialogTest {
  protected:
    // Builds the record a new appointment starts from. The date comes from the fixture's selected
    // day at the moment of the call, so a test that changes that day has to do so first.
    // Categories, description and colour are left for the test to set.
    ApptRecord Preset(const QString& start = "09:00 AM", const QString& end = "10:00 AM") {
        ApptRecord r;
        r.Type = ApptType::Appt;
        r.Date = StoredDate(selected);
        r.Start_Time = start;
        r.End_Time = end;
        r.Lead_Time = "00:15";
        r.Linked_Book = kWhitePages;
        return r;
    }
    // Writes a record straight to the file, without the dialog, and returns what WriteAppt gives
    // back, which the tests use as the record's key.
    QString Store(const QString& description, const QString& start, const QDate& day) {
        // Start and end get the same text, so a stored item has no length. Tests that move its
        // start see the end jump to one hour later, not keep a stored duration.
        ApptRecord r = Preset(start, start);
        r.Date = StoredDate(day);
        r.Description = description;
        r.Color = "blue";
        r.Categories = "010000000000000000";
        return WriteAppt(r);
    }
    bool Read(const QString& key, ApptRecord& r) { return ReadStored(files.appt, key, r); }
    bool Exists(const QString& key) { return IsStored<ApptRecord>(files.appt, key); }
    // Computes the key a record should have from its day and start time, so tests can look up a
    // moved or repeated item without writing the number out by hand.
    QString KeyAt(const QDate& day, int hour, int minute = 0) {
        return DateTimeKey(day, QTime(hour, minute));
    }
    // Opens the dialog on a new item with the script ready to act on it, and returns how the
    // dialog finished: Accepted, Rejected, or -1 if it was still open when the script ended.
    int NewAppt(const ApptRecord& preset, const std::function<void(QDialog&)>& script) {
        return RunDialog(host, script, [&] { dialogs.newAppointment(preset); });
    }
    // Same as NewAppt for a stored record. The key passed here stays the identity of the record
    // being edited, whatever the controls are changed to later.
    int EditAppt(const QString& key, const std::function<void(QDialog&)>& script) {
        return RunDialog(host, script, [&] { dialogs.editAppointment(key); });
    }
};

TEST_F(AppointmentDialogTest, HooksAreInstalled) {
    EXPECT_TRUE(dialogs.HasAppointmentDialog());
    EXPECT_TRUE(dialogs.HasToDoDialog());
}

// Follows one item from preset to stored record. The defaults are checked before anything is
// changed, then the edits, then each saved field, so a failure shows whether loading or saving
// went wrong.
TEST_F(AppointmentDialogTest, SavesANewAppointmentWithEveryField) {
    // The names carry their own line number, so a checkbox caption tells which line of the
    // category file it was read from. They have to be written before the dialog opens, because the
    // captions are checked as soon as it is up.
    WriteCategoryNames(files.place.dataDir, [] {
        QStringList names;
        for (int i = 1; i <= kCategoryNameCount; ++i) names << QString("Name%1").arg(i);
        return names;
    }());
    ApptRecord preset = Preset();
    preset.Categories = "";
    // The list's filter is supplied as a callback and is shorter than a full mask. Its third
    // character is 1, which is why Category3 starts out checked below.
    context.apptCategories = [] { return QString("001"); };
    const int finished = NewAppt(preset, [&](QDialog& d) {
        EXPECT_EQ(Find<QPushButton>(d, "OK")->text(), "OK");
        EXPECT_FALSE(Find<QPushButton>(d, "Delete")->isEnabled());
        EXPECT_EQ(d.windowTitle(), "Appointment Entry");
        EXPECT_EQ(LabelText(d, "ApptDate"), "January 05, 1996");
        EXPECT_EQ(LabelText(d, "RepeatThrough"), "January 05, 1996");
        EXPECT_EQ(Find<QLineEdit>(d, "StartTime")->text(), "09:00 AM");
        EXPECT_EQ(Find<QLineEdit>(d, "EndTime")->text(), "10:00 AM");
        EXPECT_EQ(Find<QComboBox>(d, "RepeatList")->currentText(), "No Repeat");
        EXPECT_EQ(Find<QComboBox>(d, "LeadTime")->currentText(), "00:15");
        // The appointment group is lines 37 to 54; an empty mask takes the list's filter.
        EXPECT_EQ(Find<QCheckBox>(d, "Category1")->text(), "Name37");
        EXPECT_EQ(Find<QCheckBox>(d, "Category18")->text(), "Name54");
        EXPECT_TRUE(Find<QCheckBox>(d, "Category3")->isChecked());
        Type(d, "Description", "Dentist");
        Click(d, "ColorGreen");
        EXPECT_EQ(Find<QLabel>(d, "Current")->property("colorName").toString(), "green");
        Find<QCheckBox>(d, "Category5")->click();
        Find<QPlainTextEdit>(d, "Notes")->setPlainText("Bring the card");
        Choose(d, "LeadTime", "01:00");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    EXPECT_TRUE(host.MessageTexts().isEmpty()) << host.MessageTexts().join("|").toStdString();
    ApptRecord r;
    // The key is the day number followed by the start time as a fraction of a day: 09:00 is 9/24,
    // or .37500.
    ASSERT_TRUE(Read("35069.37500", r));
    EXPECT_EQ(r.Type, ApptType::Appt);
    EXPECT_EQ(r.Date, "January 05, 1996");
    EXPECT_EQ(r.Start_Time, "09:00 AM");
    EXPECT_EQ(r.End_Time, "10:00 AM");
    EXPECT_EQ(r.Description, "Dentist");
    EXPECT_EQ(r.Color, "green");
    EXPECT_EQ(r.Notes, "Bring the card");
    EXPECT_EQ(r.Lead_Time, "01:00");
    // The alarm is the start less the lead time. 09:00 less 01:00 is 08:00, and 8/24 gives .33333
    // on the same day number.
    EXPECT_EQ(r.Alarm_Time, "35069.33333");
    // Position n in the mask belongs to checkbox n. Category3 came from the filter and Category5
    // from the click, and the short filter has been padded with zeros to 18 characters.
    EXPECT_EQ(r.Categories, "001010000000000000");
    EXPECT_EQ(r.Linked_Book, kWhitePages);
    EXPECT_EQ(refills, 1);
}

// Each refusal has to show exactly one message, leave the dialog open and leave the file as it
// was, with just the meeting stored here.
TEST_F(AppointmentDialogTest, RefusesWhatCannotBeSaved) {
    Store("Meeting", "09:00 AM", selected);
    struct Case {
        const char* name;
        QString start;
        QString description;
        QString message;
    } cases[] = {
        {"bad start", "25:99", "Lunch", kInvalidTimeText},
        {"blank description", "11:00 AM", "   ", kBlankDescriptionText},
        {"slot taken", "09:00 AM", "Lunch",
         QString(kApptTakenText) + "January 05, 1996 at 09:00 AM"},
    };
    for (const Case& c : cases) {
        // Messages pile up in the host, so they are cleared per case; otherwise the exact
        // comparison below would also see those of earlier cases.
        host.ClearRecords();
        const int finished = NewAppt(Preset("11:00 AM", "12:00 PM"), [&](QDialog& d) {
            Type(d, "Description", c.description);
            QLineEdit* start = Find<QLineEdit>(d, "StartTime");
            // The text is set directly instead of through Type, which would trigger the check made
            // on leaving the field. That way the OK button itself has to read and judge the text.
            start->setText(c.start);
            // QLineEdit::setText clears the modified flag, so it is set again to make the text
            // look typed by the user.
            start->setModified(true);
            Click(d, "OK");
        });
        EXPECT_EQ(finished, -1) << c.name;
        EXPECT_EQ(host.MessageTexts(), QStringList{c.message}) << c.name;
        EXPECT_EQ(RecordCount(files.appt), 1) << c.name;
    }
    EXPECT_EQ(refills, 0);
}

// A time text is checked when the field is left. A bad one gives a message, and a good one is
// rewritten in the standard form and passed on to both start bars and to the end time.
TEST_F(AppointmentDialogTest, LeavingATimeTextChecksItAndMovesTheBars) {
    AppointmentDialog dialog(context);
    dialog.NewItem(Preset());
    Type(dialog, "StartTime", "nine o'clock");
    EXPECT_EQ(host.MessageTexts(), QStringList{kInvalidTimeText});
    Type(dialog, "StartTime", "2:30 pm");
    // Bars count minutes from midnight: 2:30 pm is 14 * 60 + 30 = 870. The end follows at 930,
    // which is 03:30 PM.
    EXPECT_EQ(Find<QScrollBar>(dialog, "StartBar1")->value(), 870);
    EXPECT_EQ(Find<QScrollBar>(dialog, "StartBar2")->value(), 870);
    EXPECT_EQ(Find<QLineEdit>(dialog, "StartTime")->text(), "02:30 PM");
    EXPECT_EQ(Find<QLineEdit>(dialog, "EndTime")->text(), "03:30 PM");
}

// Covers the rule that ties the two times together. Moving the start puts the end 60 minutes
// later, unless that would run past midnight: 1385 + 60 is 1445, beyond the 1440 minutes of a day,
// so the end stays at 600. Moving the end before the start puts the start 60 minutes earlier, but
// not below 0: an end of 30 gives a start of 0, not -30.
TEST_F(AppointmentDialogTest, StartAndEndPullEachOtherAlong) {
    struct Case {
        const char* name;
        const char* bar;
        int value;
        int start;
        int end;
    } cases[] = {
        {"start takes the end along", "StartBar2", 600, 600, 660},
        {"start from 23:00 leaves the end", "StartBar1", 1385, 1385, 600},
        {"end before the start pulls the start", "EndBar1", 480, 420, 480},
        {"end before the first hour", "EndBar2", 30, 0, 30},
        {"end after the start stays alone", "EndBar2", 700, 540, 700},
    };
    for (const Case& c : cases) {
        // A fresh dialog per case makes each one begin at 540 and 600, so no case depends on where
        // the one before left the bars.
        AppointmentDialog dialog(context);
        dialog.NewItem(Preset("09:00 AM", "10:00 AM"));
        // Setting the value from code still emits the bar's change signal, so the dialog reacts as
        // it would to the user dragging the bar.
        Find<QScrollBar>(dialog, c.bar)->setValue(c.value);
        EXPECT_EQ(dialog.Times().start, c.start) << c.name;
        EXPECT_EQ(dialog.Times().end, c.end) << c.name;
        EXPECT_EQ(Find<QLineEdit>(dialog, "StartTime")->text(), TimeTextOfMinutes(c.start, 0))
            << c.name;
        EXPECT_EQ(Find<QLineEdit>(dialog, "EndTime")->text(), TimeTextOfMinutes(c.end, 0))
            << c.name;
        // Both bars of a pair hold the same minute.
        EXPECT_EQ(Find<QScrollBar>(dialog, "StartBar1")->value(), c.start) << c.name;
        EXPECT_EQ(Find<QScrollBar>(dialog, "StartBar2")->value(), c.start) << c.name;
        EXPECT_EQ(Find<QScrollBar>(dialog, "EndBar1")->value(), c.end) << c.name;
    }
}

// Left and right move a time by one minute, up and down by thirty, and the keys also work in the
// text field. The steps build on each other, so their order matters.
TEST_F(AppointmentDialogTest, ArrowKeysAndTheWholeDayButtonSetTheTimes) {
    AppointmentDialog dialog(context);
    dialog.NewItem(Preset("09:00 AM", "10:00 AM"));
    auto press = [&](const QString& name, Qt::Key key) {
        PressKey(Find<QWidget>(dialog, name), key);
    };
    press("StartBar1", Qt::Key_Right);
    EXPECT_EQ(dialog.Times().start, 541);
    press("StartBar2", Qt::Key_Down);
    EXPECT_EQ(dialog.Times().start, 571);
    press("StartTime", Qt::Key_Up);
    EXPECT_EQ(dialog.Times().start, 541);
    press("EndBar1", Qt::Key_Left);
    // The end has been following the start: 541 put it at 601, 571 at 631, and 541 back at 601.
    // One step left then gives 600. Had it stayed at its first value of 600, this would read 599.
    EXPECT_EQ(dialog.Times().end, 600);
    Click(dialog, "WholeDay");
    // The whole day runs from one minute after midnight to one minute before it, which keeps the
    // start off 12:00 AM, the time under which day titles are stored.
    EXPECT_EQ(Find<QLineEdit>(dialog, "StartTime")->text(), "12:01 AM");
    EXPECT_EQ(Find<QLineEdit>(dialog, "EndTime")->text(), "11:59 PM");
    EXPECT_TRUE(dialog.Changed());
}

TEST_F(AppointmentDialogTest, TwentyFourHourTimes) {
    // The time style has to be set before the dialog opens, since the preset's texts are already
    // in the 24-hour form with seconds. The saved record keeps that form, while the key is built
    // from the time itself and does not depend on the style.
    context.timeStyle = 1;
    const int finished = NewAppt(Preset("14:15:00", "15:15:00"), [&](QDialog& d) {
        EXPECT_EQ(Find<QLineEdit>(d, "StartTime")->text(), "14:15:00");
        Type(d, "Description", "Call");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    ApptRecord r;
    ASSERT_TRUE(Read(KeyAt(selected, 14, 15), r));
    EXPECT_EQ(r.Start_Time, "14:15:00");
    EXPECT_EQ(r.End_Time, "15:15:00");
}

// The start time is part of the key, so changing it means writing a new record and removing the
// old one. The checks cover both halves: the old key is gone, the new one exists and the count is
// still one.
TEST_F(AppointmentDialogTest, UpdatingMovesTheStoredRecord) {
    const QString key = Store("Meeting", "09:00 AM", selected);
    const int finished = EditAppt(key, [&](QDialog& d) {
        EXPECT_EQ(Find<QPushButton>(d, "OK")->text(), "Update");
        EXPECT_TRUE(Find<QPushButton>(d, "Delete")->isEnabled());
        EXPECT_EQ(Find<QLineEdit>(d, "Description")->text(), "Meeting");
        EXPECT_EQ(Find<QLabel>(d, "Current")->property("colorName").toString(), "blue");
        // A stored item opens with the slot test off, because the slot it would find taken is its
        // own. Moving the start turns the test on, since the item may now land on another record.
        EXPECT_FALSE(static_cast<AppointmentDialog&>(d).ConflictTest());
        Find<QScrollBar>(d, "StartBar1")->setValue(600);
        EXPECT_TRUE(static_cast<AppointmentDialog&>(d).ConflictTest());
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    EXPECT_FALSE(Exists(key));
    ApptRecord r;
    ASSERT_TRUE(Read(KeyAt(selected, 10), r));
    EXPECT_EQ(r.Description, "Meeting");
    // The stored end was 09:00, equal to the start. Moving the start to 600 set the end to 660,
    // which is 11:00 AM.
    EXPECT_EQ(r.End_Time, "11:00 AM");
    EXPECT_EQ(r.Categories, "010000000000000000");
    EXPECT_EQ(RecordCount(files.appt), 1);
}

// Changing just the description leaves the key alone, so the record is rewritten in place. If the
// slot were tested here, the item would collide with itself and could not be saved.
TEST_F(AppointmentDialogTest, AnUntouchedStoredItemIsSavedWithoutTheSlotTest) {
    const QString key = Store("Meeting", "09:00 AM", selected);
    const int finished = EditAppt(key, [&](QDialog& d) {
        Type(d, "Description", "Board meeting");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    EXPECT_TRUE(host.MessageTexts().isEmpty()) << host.MessageTexts().join("|").toStdString();
    ApptRecord r;
    ASSERT_TRUE(Read(key, r));
    EXPECT_EQ(r.Description, "Board meeting");
    EXPECT_EQ(RecordCount(files.appt), 1);
}

// The slot has to be tested before the old record is removed. Otherwise a refused move would lose
// the meeting or overwrite the lunch.
TEST_F(AppointmentDialogTest, MovingOntoATakenSlotKeepsBothRecords) {
    const QString key = Store("Meeting", "09:00 AM", selected);
    const QString other = Store("Lunch", "12:00 PM", selected);
    const int finished = EditAppt(key, [&](QDialog& d) {
        Type(d, "StartTime", "12:00 PM");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, -1);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{QString(kApptTakenText) + "January 05, 1996 at 12:00 PM"});
    ApptRecord r;
    ASSERT_TRUE(Read(key, r));
    EXPECT_EQ(r.Description, "Meeting");
    ASSERT_TRUE(Read(other, r));
    EXPECT_EQ(r.Description, "Lunch");
}

// Calls the store function directly, without a dialog, to reach a write failure. The old record is
// passed in along with its key, so that it can be written back when the rewrite fails.
TEST_F(AppointmentDialogTest, AFailedRewritePutsTheOldRecordBack) {
    const QString key = Store("Meeting", "09:00 AM", selected);
    ApptRecord old;
    ASSERT_TRUE(Read(key, old));
    ApptRecord changed = old;
    changed.Date = "no date";
    // No day to write it on: the first write fails after the old record was deleted.
    const SeriesResult result = StoreAppointment(files, changed, Repeat::NoRepeat, 0, QDate(),
                                                 QDate(), QTime(9, 0), key, old);
    EXPECT_NE(result.firstCode, code::Ok);
    ApptRecord back;
    ASSERT_TRUE(Read(key, back));
    // Comparing the whole record shows that it was restored with all its fields, not merely that
    // something exists under the key.
    EXPECT_EQ(back, old);
    EXPECT_EQ(RecordCount(files.appt), 1);
}

// Choosing this repeat asks for the number of days at once. A leading number is enough, so "3
// days" gives 3, while "three" and a cancelled prompt both give 0. A zero count is not refused
// until OK is clicked.
TEST_F(AppointmentDialogTest, EveryNDaysAsksForTheCount) {
    struct Case {
        const char* name;
        std::optional<QString> answer;
        int days;
        int records;
    } cases[] = {
        {"number with text", QString("3 days"), 3, 3},
        {"no leading number", QString("three"), 0, 0},
        {"cancelled", std::nullopt, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.ClearRecords();
        host.QueueInput(c.answer);
        // The file is shared by all the cases, and the first leaves three records in it, so each
        // case is measured by what it adds.
        const int before = RecordCount(files.appt);
        int days = -1;
        const int finished = NewAppt(Preset(), [&](QDialog& d) {
            Type(d, "Description", "Run");
            Choose(d, "RepeatList", Repeat::EveryNDays);
            days = static_cast<AppointmentDialog&>(d).RepeatDays();
            Find<QLabel>(d, "RepeatThrough")->setText("January 12, 1996");
            Click(d, "OK");
        });
        ASSERT_EQ(host.Inputs().size(), 1);
        EXPECT_EQ(host.Inputs()[0].prompt, "You Have Selected\nEvery 'n' Days\n\nHow Many Days?");
        EXPECT_EQ(days, c.days);
        // From January 5 through January 12 in steps of 3 gives the 5th, 8th and 11th: three
        // records, with the start day counted.
        EXPECT_EQ(RecordCount(files.appt) - before, c.records);
        if (c.records == 0) {
            EXPECT_EQ(finished, -1);
            // The first case already holds 09:00 on the selected day, yet the bad day count is the
            // one thing reported. The count is thus refused without a slot message beside it.
            EXPECT_EQ(host.MessageTexts(), QStringList{kBadRepeatDaysMessage});
        } else {
            EXPECT_EQ(finished, QDialog::Accepted);
            EXPECT_TRUE(Exists(KeyAt(selected.addDays(3), 9)));
            EXPECT_TRUE(Exists(KeyAt(selected.addDays(6), 9)));
        }
    }
}

// Choosing the anniversary moves the through date twenty years on by itself. Both ends count, so
// 1996 through 2016 makes 21 records.
TEST_F(AppointmentDialogTest, BirthdatePresetsTwentyYears) {
    const int finished = NewAppt(Preset(), [&](QDialog& d) {
        Type(d, "Description", "Birthday");
        Choose(d, "RepeatList", Repeat::Anniversary);
        EXPECT_EQ(LabelText(d, "RepeatThrough"), "January 05, 2016");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    EXPECT_EQ(RecordCount(files.appt), 21);
    EXPECT_TRUE(Exists(KeyAt(QDate(2016, 1, 5), 9)));
}

// Opening a stored item starts the repeat list at "No Repeat", so saving or deleting it affects
// the one record unless the user picks a series again.
TEST_F(AppointmentDialogTest, AReopenedOccurrenceShowsNoRepeat) {
    const QString key = Store("Meeting", "09:00 AM", selected);
    EditAppt(key, [&](QDialog& d) {
        EXPECT_EQ(Find<QComboBox>(d, "RepeatList")->currentText(), "No Repeat");
        EXPECT_EQ(Find<QComboBox>(d, "RepeatList")->count(), 13);
        Click(d, "Cancel");
    });
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

// A day title is stored at midnight of its day, so its key ends in .00000 and a day has room for
// one. The parts of the dialog that make no sense for it are disabled: times, colours and linking.
TEST_F(AppointmentDialogTest, DayTitles) {
    ApptRecord preset = Preset("12:00 AM", "12:00 AM");
    preset.Type = ApptType::DayTitle;
    preset.Color = "red";
    const int finished = NewAppt(preset, [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Day Title");
        EXPECT_EQ(Find<QGroupBox>(d, "DatePanel")->title(), "Day Title Date");
        EXPECT_EQ(Find<QGroupBox>(d, "DescriptionPanel")->title(), "Day Title");
        EXPECT_FALSE(Find<QWidget>(d, "StartPanel")->isEnabled());
        EXPECT_FALSE(Find<QWidget>(d, "EndPanel")->isEnabled());
        EXPECT_FALSE(Find<QWidget>(d, "ColorNone")->isEnabled());
        EXPECT_FALSE(Find<QTabWidget>(d, "tabs")->isTabEnabled(AppointmentDialog::LinkingTab));
        // isHidden tells whether the label itself was hidden. isVisible would also depend on its
        // parents being shown.
        EXPECT_FALSE(Find<QLabel>(d, "DayTitleInfo")->isHidden());
        EXPECT_EQ(Find<QLabel>(d, "DayTitleInfo")->text(), kDayTitleExplanation);
        Type(d, "Description", "Holiday");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    ApptRecord r;
    ASSERT_TRUE(Read("35069.00000", r));
    EXPECT_EQ(r.Type, ApptType::DayTitle);
    EXPECT_EQ(r.Start_Time, "12:00 AM");
    // The preset's end of 12:00 AM is dropped: a title is saved with an empty end time, while its
    // start and colour are kept.
    EXPECT_EQ(r.End_Time, "");
    EXPECT_EQ(r.Color, "red");

    // The same preset again, now with the day's title slot in use. It is refused with the title's
    // own message, and the first title is left as it was.
    host.ClearRecords();
    const int second = NewAppt(preset, [&](QDialog& d) {
        Type(d, "Description", "Another");
        Click(d, "OK");
    });
    EXPECT_EQ(second, -1);
    EXPECT_EQ(host.MessageTexts(), QStringList{QString(kDayTitleTakenText) + "January 05, 1996"});
    ASSERT_TRUE(Read("35069.00000", r));
    EXPECT_EQ(r.Description, "Holiday");
}

// A colour name with no matching button has to survive opening and saving. If the dialog took the
// colour from its buttons alone, such items would lose theirs on the first edit.
TEST_F(AppointmentDialogTest, ColourNamesTheButtonsDoNotOfferAreKept) {
    ApptRecord preset = Preset();
    preset.Color = "phone";
    NewAppt(preset, [&](QDialog& d) {
        Type(d, "Description", "Call back");
        Click(d, "OK");
    });
    ApptRecord r;
    ASSERT_TRUE(Read(KeyAt(selected, 9), r));
    EXPECT_EQ(r.Color, "phone");
}

// Answering No keeps the dialog open and the record stored. Answering Yes deletes it, closes the
// dialog as accepted and refills the list once; the refused attempt causes no refill.
TEST_F(AppointmentDialogTest, DeletingOneOccurrenceAsksFirst) {
    const QString key = Store("Meeting", "09:00 AM", selected);
    host.QueueAnswer(Answer::No);
    int finished = EditAppt(key, [&](QDialog& d) { Click(d, "Delete"); });
    EXPECT_EQ(finished, -1);
    EXPECT_EQ(host.MessageTexts(), QStringList{"Deleting......'Meeting' Are You Sure?"});
    EXPECT_TRUE(Exists(key));

    host.ClearRecords();
    host.QueueAnswer(Answer::Yes);
    finished = EditAppt(key, [&](QDialog& d) {
        // What the controls say meanwhile does not choose the record.
        Find<QScrollBar>(d, "StartBar1")->setValue(720);
        Click(d, "Delete");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    EXPECT_FALSE(Exists(key));
    EXPECT_EQ(refills, 1);
}

// With a repeat chosen, Delete covers the whole series from the item through the date shown, and
// the question names the count. Here that is the selected day, +7 and +14. The other item, one day
// later at the same hour, falls between the weekly steps and has to stay.
TEST_F(AppointmentDialogTest, GroupDeleteAsksTheGroupQuestion) {
    QStringList keys;
    for (int week = 0; week < 3; ++week)
        keys << Store("Staff", "08:00 AM", selected.addDays(7 * week));
    const QString lone = Store("Other", "08:00 AM", selected.addDays(1));
    auto script = [&](QDialog& d) {
        Choose(d, "RepeatList", Repeat::EveryWeek);
        Find<QLabel>(d, "RepeatThrough")->setText(StoredDate(selected.addDays(14)));
        Click(d, "Delete");
    };
    host.QueueAnswer(Answer::No);
    // The script runs twice on the same key. The first run answers No and must leave all four
    // records in place, or the second would have nothing left to count.
    EXPECT_EQ(EditAppt(keys[0], script), -1);
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text,
              "You are attempting a Group Delete!\r\n3 appointments will be deleted.\r\n"
              "Are You Sure this is what you want to do? ");
    EXPECT_EQ(host.Messages()[0].title, "Oravel");
    EXPECT_EQ(RecordCount(files.appt), 4);

    host.ClearRecords();
    host.QueueAnswer(Answer::Yes);
    EXPECT_EQ(EditAppt(keys[0], script), QDialog::Accepted);
    EXPECT_EQ(host.MessageTexts().size(), 1);
    for (const QString& key : keys) EXPECT_FALSE(Exists(key)) << key.toStdString();
    EXPECT_TRUE(Exists(lone));
}

// A series skips a slot that is already taken, and deleting the series must skip it too. Otherwise
// the group delete would remove an appointment that was never part of it.
TEST_F(AppointmentDialogTest, GroupDeleteKeepsAnAppointmentThatHeldASlotOfTheSeries) {
    const QString dentist = Store("Dentist", "09:15 AM", QDate(2027, 1, 6));
    // Preset and the KeyAt call below both read the selected day, so it is moved before either is
    // used.
    selected = QDate(2026, 12, 23);
    const int added = NewAppt(Preset("09:15 AM", "09:45 AM"), [&](QDialog& d) {
        Type(d, "Description", "Weekly standup");
        Choose(d, "RepeatList", Repeat::EveryWeek);
        Find<QLabel>(d, "RepeatThrough")->setText("January 27, 2027");
        Click(d, "OK");
    });
    ASSERT_EQ(added, QDialog::Accepted);
    // A conflict inside a series is reported but does not stop the save, so the dialog still
    // finishes as accepted.
    ASSERT_EQ(host.MessageTexts(), QStringList{"Schedule Conflict on January 06, 2027"});
    // Weekly from December 23 through January 27 gives six days: December 23 and 30, and January
    // 6, 13, 20 and 27. January 6 is taken, so five are added, and with the dentist that makes six
    // records.
    ASSERT_EQ(RecordCount(files.appt), 6);
    host.ClearRecords();

    host.QueueAnswer(Answer::Yes);
    const int deleted = EditAppt(KeyAt(selected, 9, 15), [&](QDialog& d) {
        Choose(d, "RepeatList", Repeat::EveryWeek);
        Find<QLabel>(d, "RepeatThrough")->setText("January 27, 2027");
        Click(d, "Delete");
    });
    EXPECT_EQ(deleted, QDialog::Accepted);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"You are attempting a Group Delete!\r\n5 appointments will be "
                          "deleted.\r\nAre You Sure this is what you want to do? "});
    EXPECT_EQ(RecordCount(files.appt), 1);
    ApptRecord r;
    ASSERT_TRUE(Read(dentist, r));
    EXPECT_EQ(r.Description, "Dentist");
}

// Closing asks about unsaved changes once something was edited. No drops the edits and gives
// Rejected. Yes saves the record first, so the dialog finishes as Accepted even though Cancel was
// clicked.
TEST_F(AppointmentDialogTest, CancelAsksAboutUnsavedChanges) {
    // Nothing typed: no question.
    EXPECT_EQ(NewAppt(Preset(), [&](QDialog& d) { Click(d, "Cancel"); }), QDialog::Rejected);
    EXPECT_TRUE(host.MessageTexts().isEmpty());

    host.QueueAnswer(Answer::No);
    EXPECT_EQ(NewAppt(Preset(),
                      [&](QDialog& d) {
                          Type(d, "Description", "Dentist");
                          // Calling reject directly takes the route that Escape uses in a QDialog,
                          // so the question must not hang on the Cancel button alone.
                          d.reject();
                      }),
              QDialog::Rejected);
    EXPECT_EQ(host.MessageTexts(), QStringList{kUnsavedRecordText});
    EXPECT_EQ(RecordCount(files.appt), 0);

    host.ClearRecords();
    host.QueueAnswer(Answer::Yes);
    EXPECT_EQ(NewAppt(Preset(),
                      [&](QDialog& d) {
                          Type(d, "Description", "Dentist");
                          Click(d, "Cancel");
                      }),
              QDialog::Accepted);
    EXPECT_TRUE(Exists(KeyAt(selected, 9)));
}

// The notes editor opens on top of the appointment dialog. Its text comes back into the notes
// field, turns the button red and counts as a change to the item.
TEST_F(AppointmentDialogTest, NotesEditorSetsTheNotesAndTheButtonColour) {
    NewAppt(Preset(), [&](QDialog& d) {
        Type(d, "Description", "Dentist");
        // Queued from inside the running script, so it is the next dialog the host shows. It has
        // to be in place before the button is clicked.
        host.QueueDialog([](QObject& editor) {
            Find<QPlainTextEdit>(editor, "Text1")->setPlainText("Fillings");
            // The editor's text is taken over even though its script returns 0, the value QDialog
            // uses for Rejected.
            return 0;
        });
        Click(d, "NotesButton");
        EXPECT_EQ(Find<QPlainTextEdit>(d, "Notes")->toPlainText(), "Fillings");
        EXPECT_EQ(Find<QPushButton>(d, "NotesButton")->palette().color(QPalette::ButtonText),
                  QColor(Qt::red));
        EXPECT_TRUE(static_cast<AppointmentDialog&>(d).Changed());
        Click(d, "OK");
    });
    EXPECT_EQ(host.ShownDialogs(), (QStringList{"Entry", "TextEdit"}));
    ApptRecord r;
    ASSERT_TRUE(Read(KeyAt(selected, 9), r));
    EXPECT_EQ(r.Notes, "Fillings");
}

// The stored item would normally be saved without a slot test. Picking another day turns the test
// back on, and it finds the record that holds 09:00 on January 9.
TEST_F(AppointmentDialogTest, ChoosingADateWithThePicker) {
    const QString key = Store("Meeting", "09:00 AM", selected);
    Store("Busy", "09:00 AM", QDate(1996, 1, 9));
    const int finished = EditAppt(key, [&](QDialog& d) {
        host.QueueDialog([](QObject& picker) {
            static_cast<DatePicker&>(picker).SelectDay(9, true);
            return QDialog::Accepted;
        });
        // Double-clicking the date label opens the picker, which runs the queued script before
        // this call returns. The label can therefore be checked on the next line.
        SendMouse(Find<QLabel>(d, "ApptDate"), QEvent::MouseButtonDblClick, QPointF(2, 2));
        EXPECT_EQ(LabelText(d, "ApptDate"), "January 09, 1996");
        // A new date is tested for its slot again.
        Click(d, "OK");
    });
    EXPECT_EQ(finished, -1);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{QString(kApptTakenText) + "January 09, 1996 at 09:00 AM"});
    EXPECT_TRUE(Exists(key));
}

// Calls the hook directly, because no dialog opens that could run a script. The user gets a
// message instead of an empty form.
TEST_F(AppointmentDialogTest, UnknownKeyOpensNothing) {
    dialogs.editAppointment("35069.99999");
    EXPECT_EQ(host.MessageTexts(), QStringList{kApptMissingText});
    EXPECT_TRUE(host.ShownDialogs().isEmpty());
}

// The link list follows the chosen phone book. It starts with just the linked name, is filled on
// request, and is emptied when the book changes, so names of one book are not offered under the
// other.
TEST_F(AppointmentDialogTest, LinkListReadsTheChosenBook) {
    PhoneRecord p;
    for (const char* name : {"Baker, Ann", "Adams, Tom"}) {
        p.Name_as_Listed = name;
        WritePhone(p);
    }
    // The Yellow Pages live in their own directory.
    test::TempDir yellow;
    files.place.yellowDir = NormalizeDir(yellow.path());
    isam::Handle book = isam::kNoHandle;
    ASSERT_EQ(OpenBookHandle(files, kYellowPages, book), code::Ok);
    p.Name_as_Listed = "Plumbers Inc.";
    ASSERT_EQ(engine->VMXPut(book, p.Name_as_Listed, ToFields(p), isam::put::Write), code::Ok);
    // The handle used to prepare the book is closed before the dialog opens the same book itself.
    ASSERT_EQ(engine->VMXClose(book), code::Ok);

    ApptRecord preset = Preset();
    preset.Linked_Name = "Baker, Ann";
    const int finished = NewAppt(preset, [&](QDialog& d) {
        QComboBox* list = Find<QComboBox>(d, "LinkList");
        EXPECT_EQ(list->currentText(), "Baker, Ann");
        EXPECT_TRUE(Find<QRadioButton>(d, "WhitePages")->isChecked());
        Find<LinkTab>(d, "LinkTab")->Fill();
        QStringList lines;
        for (int i = 0; i < list->count(); ++i) lines << list->itemText(i);
        // The names come back in sorted order although Baker was written first. The blank line at
        // the top allows for no link at all.
        EXPECT_EQ(lines, (QStringList{"", "Adams, Tom", "Baker, Ann"}));
        EXPECT_EQ(list->currentText(), "Baker, Ann");

        Find<QRadioButton>(d, "YellowPages")->click();
        EXPECT_EQ(list->count(), 0);
        Find<LinkTab>(d, "LinkTab")->Fill();
        lines.clear();
        for (int i = 0; i < list->count(); ++i) lines << list->itemText(i);
        EXPECT_EQ(lines, (QStringList{"", "Plumbers Inc."}));
        Find<LinkTab>(d, "LinkTab")->ChooseLine(1);
        Type(d, "Description", "Fix the sink");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    EXPECT_TRUE(host.MessageTexts().isEmpty()) << host.MessageTexts().join("|").toStdString();
    ApptRecord r;
    ASSERT_TRUE(Read(KeyAt(selected, 9), r));
    EXPECT_EQ(r.Linked_Name, "Plumbers Inc.");
    EXPECT_EQ(r.Linked_Book, kYellowPages);
    // The main window's book handle is untouched.
    PhoneRecord back;
    EXPECT_TRUE(GetPhone("Adams, Tom", back));
}

// A lead time outside the offered list is added to it. The box is not editable, so it can show
// just the texts it contains, and without the extra line the stored value would be lost.
TEST_F(AppointmentDialogTest, LeadTimesOfferedAndKept) {
    AppointmentDialog dialog(context);
    ApptRecord preset = Preset();
    preset.Lead_Time = "00:07";
    dialog.NewItem(preset);
    QComboBox* lead = Find<QComboBox>(dialog, "LeadTime");
    EXPECT_FALSE(lead->isEditable());
    EXPECT_EQ(lead->currentText(), "00:07");
    EXPECT_EQ(lead->itemText(0), "00:00");
    // 00:07 goes to its sorted place at index 2 and not to the end, which makes 19 lines out of
    // the 18 offered.
    EXPECT_EQ(lead->itemText(2), "00:07");
    EXPECT_EQ(lead->count(), 19);
    EXPECT_EQ(LeadTimes().size(), 18);
    EXPECT_EQ(LeadTimes().last(), "05:00");
}

// Both forms are measured, because a day title has other captions and shows an explanation that
// the ordinary appointment does not.
TEST_F(AppointmentDialogTest, NothingIsClippedAtTheDefaultFont) {
    AppointmentDialog dialog(context);
    dialog.NewItem(Preset());
    ExpectNothingClipped(dialog);
    ApptRecord title = Preset("12:00 AM", "12:00 AM");
    title.Type = ApptType::DayTitle;
    AppointmentDialog titleDialog(context);
    titleDialog.NewItem(title);
    ExpectNothingClipped(titleDialog);
}

}  // namespace
}  // namespace oravel
