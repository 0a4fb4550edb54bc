// The recurrence rule and the series walkers: which dates a series has, what each stored
// occurrence holds, how conflicts are reported and how series are deleted.
#include <gtest/gtest.h>

#include <functional>

#include "days/recurrence.h"
#include "platform/text/datetext.h"
#include "store/record_ops.h"
#include "support/calendar_set.h"
#include "support/forwarding_engine.h"

namespace oravel {
namespace {

// Checks repeating items from the bare date rule up to whole series in real files. The series
// tests save or delete through the code under test, then read the files back through the engine
// and compare them with the returned result and the message boxes the host recorded. Saving and
// deleting walk the same rule, so deleting with the arguments of a save should meet the same
// dates. A host that acts while a message is open and an engine that interferes with writes bring
// in other programs and failures at exact moments. Recorded messages pile up until cleared, so
// tests clear them between steps.
QDate D(int y, int m, int d) { return QDate(y, m, d); }

// The rule sees only the previous date and keeps no memory of the first one. That is why 31
// January gives 3 March (31 February runs three days over) and the next step gives 3 April,
// without going back to the 31st.
TEST(NextRepeatDateTest, EveryRuleGivesTheNextDateFromThePreviousOne) {
    struct Case {
        const char* type;
        QDate from;
        int n;
        std::optional<QDate> next;
    };
    // Month-based rules look at the following month even when the current one still has a matching
    // day: the last date after 15 January is 28 February, not 31 January. Day counts of zero or
    // less give no date, since a series would otherwise stand still or run backwards.
    const Case cases[] = {
        {Repeat::EveryDay, D(1997, 1, 31), 0, D(1997, 2, 1)},
        {Repeat::EveryDay, D(1996, 12, 31), 0, D(1997, 1, 1)},
        {Repeat::EveryWeekday, D(1997, 1, 4), 0, D(1997, 1, 6)},    // Saturday
        {Repeat::EveryWeekday, D(1997, 1, 5), 0, D(1997, 1, 6)},    // Sunday
        {Repeat::EveryWeekday, D(1997, 1, 10), 0, D(1997, 1, 13)},  // Friday
        {Repeat::EveryWeekday, D(1997, 1, 8), 0, D(1997, 1, 9)},
        {Repeat::EveryWeek, D(1997, 2, 25), 0, D(1997, 3, 4)},
        {Repeat::EveryTwoWeeks, D(1997, 12, 24), 0, D(1998, 1, 7)},
        {Repeat::EveryNDays, D(1997, 1, 30), 3, D(1997, 2, 2)},
        {Repeat::EveryNDays, D(1997, 1, 30), 0, std::nullopt},
        {Repeat::EveryNDays, D(1997, 1, 30), -2, std::nullopt},
        // Month ends run on into the next month, and the series goes on from there.
        {Repeat::EveryMonth, D(1997, 1, 31), 0, D(1997, 3, 3)},
        {Repeat::EveryMonth, D(1997, 3, 3), 0, D(1997, 4, 3)},
        {Repeat::EveryMonth, D(1996, 1, 30), 0, D(1996, 3, 1)},
        {Repeat::EveryMonth, D(1997, 12, 15), 0, D(1998, 1, 15)},
        {Repeat::EveryYear, D(1996, 2, 29), 0, D(1997, 3, 1)},
        {Repeat::EveryYear, D(1997, 3, 1), 0, D(1998, 3, 1)},
        {Repeat::Anniversary, D(1996, 2, 29), 0, D(1997, 3, 1)},
        // The 5th Friday skips the months without one; the 2nd Tuesday is in every month.
        {Repeat::SameWeekDay, D(1997, 1, 31), 0, D(1997, 5, 30)},
        {Repeat::SameWeekDay, D(1997, 5, 30), 0, D(1997, 8, 29)},
        {Repeat::SameWeekDay, D(1997, 1, 14), 0, D(1997, 2, 11)},
        {Repeat::SameWeekDay, D(1997, 2, 11), 0, D(1997, 3, 11)},
        {Repeat::SameWeekDay, D(1997, 3, 11), 0, D(1997, 4, 8)},
        {Repeat::SameWeekDay, D(1997, 12, 9), 0, D(1998, 1, 13)},
        {Repeat::LastDate, D(1997, 1, 15), 0, D(1997, 2, 28)},
        {Repeat::LastDate, D(1997, 2, 28), 0, D(1997, 3, 31)},
        {Repeat::LastDate, D(1996, 1, 31), 0, D(1996, 2, 29)},
        {Repeat::LastDate, D(1997, 12, 10), 0, D(1998, 1, 31)},
        {Repeat::LastWeekday, D(1997, 7, 31), 0, D(1997, 8, 29)},  // 31 August is a Sunday
        {Repeat::LastWeekday, D(1997, 4, 30), 0, D(1997, 5, 30)},  // 31 May is a Saturday
        {Repeat::LastWeekday, D(1997, 5, 30), 0, D(1997, 6, 30)},
        {Repeat::FirstWeekday, D(1997, 1, 15), 0, D(1997, 2, 3)},  // 1 February is a Saturday
        {Repeat::FirstWeekday, D(1997, 5, 1), 0, D(1997, 6, 2)},   // 1 June is a Sunday
        {Repeat::FirstWeekday, D(1997, 6, 2), 0, D(1997, 7, 1)},
        {Repeat::NoRepeat, D(1997, 1, 1), 0, std::nullopt},
        {"every day", D(1997, 1, 1), 0, std::nullopt},  // captions are compared exactly
        {"", D(1997, 1, 1), 0, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the case in a failure, which the bare dates would not do.
        SCOPED_TRACE(std::string(c.type) + " from " + c.from.toString(Qt::ISODate).toStdString());
        QDate d = c.from;
        EXPECT_EQ(NextRepeatDate(c.type, d, c.n), c.next);
    }
    // The table above uses each of these 13 captions at least once, so a new caption needs a new
    // case there.
    ASSERT_EQ(RepeatTypes().size(), 13);
    EXPECT_EQ(RepeatTypes().first(), "No Repeat");
    EXPECT_EQ(RepeatTypes().last(), "First Weekday of Every Month");
}

// Times are accepted in both clock styles, with or without seconds or a space before am. A full
// date is not a time, although it can be parsed as a date elsewhere.
TEST(RecurrenceTextTest, TimesAndDayCounts) {
    for (const char* ok : {"10:30 AM", "9:00am", "22:15", "22:15:30", "12:00 AM"})
        EXPECT_TRUE(IsValidTime(ok)) << ok;
    for (const char* bad : {"", "  ", "lunch", "25:00", "10:61", "January 05, 1996"})
        EXPECT_FALSE(IsValidTime(bad)) << bad;
    // Spaces around the number are ignored; anything but a whole number of at least 1 gives no
    // value.
    EXPECT_EQ(RepeatDaysFromText(" 3 "), 3);
    for (const char* bad : {"", "0", "-4", "two", "2.5"})
        EXPECT_EQ(RepeatDaysFromText(bad), std::nullopt) << bad;
}

// A host that lets a test act at the moment a message box is shown.
class WatchingHost : public ScriptedHost {
  public:
    // Runs before the message is recorded and answered, so it sees the files just as they are
    // while the box is open. May be left empty.
    std::function<void(const QString&)> onMessage;
    Answer Message(const QString& text, int style, const QString& title) override {
        if (onMessage) onMessage(text);
        return ScriptedHost::Message(text, style, title);
    }
};

class SeriesTest : public test::CalendarSetTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets()); }

    // The buffer a dialog would hand over: a one-hour meeting whose alarm is due 15 minutes before
    // the start. No alarm key is set, so a stored one must come from the code that writes the
    // record.
    static ApptRecord Meeting(const QDate& day, const QTime& start) {
        ApptRecord r;
        r.Type = ApptType::Appt;
        r.Date = StoredDate(day);
        r.Start_Time = StoredTime(start, 0);
        r.End_Time = StoredTime(start.addSecs(3600), 0);
        r.Description = "Team meeting";
        r.Color = "red";
        r.Notes = "bring the figures";
        r.Linked_Name = "Smith, John";
        r.Linked_Book = kWhitePages;
        r.Lead_Time = "00:15";
        r.Categories = "010000000000000000";
        return r;
    }

    // Every appointment stored, in key order.
    QList<ApptRecord> Appointments() {
        QList<ApptRecord> all;
        // Also moves to the start of the file, from where the loop reads on until the engine
        // returns something other than Ok.
        if (engine->VmxBof(files.appt) != isam::code::Ok) return all;  // empty, or unreadable
        QString ik, pk;
        isam::Fields f;
        while (engine->VMXGet(files.appt, 0, isam::op::Next, {}, ik, pk, f) == isam::code::Ok) {
            ApptRecord r;
            FromFields(f, r);
            all.push_back(r);
        }
        return all;
    }
    QList<QDate> StoredDates() {
        QList<QDate> dates;
        // Expects every stored date to be readable and takes its value without a check.
        for (const ApptRecord& r : Appointments()) dates << ParseDateTime(r.Date)->date.value();
        return dates;
    }
    // Any code but Ok counts as not there, a read failure included.
    bool HasTodo(const QString& key) {
        QString ik, pk;
        isam::Fields f;
        return engine->VMXGet(files.todo, 0, isam::op::Exact, key, ik, pk, f) == isam::code::Ok;
    }
};

// The first date is stored whether or not it fits the rule: a weekday series may begin on Saturday
// 4 January 1997. It is also stored when it lies after the last date, as in the case from 5 to 1
// January. The last date itself is included.
TEST_F(SeriesTest, SavedSeriesHasTheDatesOfItsRule) {
    struct Case {
        const char* type;
        int n;
        QDate first;
        QDate through;
        QList<QDate> dates;
    };
    const Case cases[] = {
        {Repeat::EveryMonth,
         0,
         D(1997, 1, 31),
         D(1997, 6, 30),
         {D(1997, 1, 31), D(1997, 3, 3), D(1997, 4, 3), D(1997, 5, 3), D(1997, 6, 3)}},
        {Repeat::EveryYear,
         0,
         D(1996, 2, 29),
         D(1999, 3, 1),
         {D(1996, 2, 29), D(1997, 3, 1), D(1998, 3, 1), D(1999, 3, 1)}},
        {Repeat::EveryWeekday,
         0,
         D(1997, 1, 4),
         D(1997, 1, 10),
         {D(1997, 1, 4), D(1997, 1, 6), D(1997, 1, 7), D(1997, 1, 8), D(1997, 1, 9),
          D(1997, 1, 10)}},
        {Repeat::LastDate,
         0,
         D(1997, 1, 15),
         D(1997, 4, 30),
         {D(1997, 1, 15), D(1997, 2, 28), D(1997, 3, 31), D(1997, 4, 30)}},
        {Repeat::SameWeekDay,
         0,
         D(1997, 1, 31),
         D(1997, 12, 31),
         {D(1997, 1, 31), D(1997, 5, 30), D(1997, 8, 29), D(1997, 10, 31)}},
        {Repeat::EveryNDays,
         10,
         D(1997, 1, 1),
         D(1997, 1, 30),
         {D(1997, 1, 1), D(1997, 1, 11), D(1997, 1, 21)}},
        {Repeat::EveryDay, 0, D(1997, 1, 1), D(1997, 1, 1), {D(1997, 1, 1)}},
        {Repeat::EveryDay, 0, D(1997, 1, 5), D(1997, 1, 1), {D(1997, 1, 5)}},
        {Repeat::NoRepeat, 0, D(1997, 1, 1), D(1997, 3, 1), {D(1997, 1, 1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const ApptRecord buffer = Meeting(c.first, QTime(9, 0));
        const SeriesResult r = SaveAppointmentSeries(files, buffer, c.type, c.n, c.first, c.through,
                                                     QTime(9, 0), isam::put::InsertOnly);
        EXPECT_TRUE(r.Saved());
        // Counts the first record too, so it equals the number of dates and not the number of
        // repeats.
        EXPECT_EQ(r.written, c.dates.size());
        EXPECT_EQ(StoredDates(), c.dates);
        EXPECT_TRUE(host.Messages().isEmpty());
        for (const ApptRecord& a : Appointments()) {
            // The alarm must be worked out from the occurrence's own date; one copied from the
            // first record would ring on the wrong day.
            EXPECT_EQ(a.Alarm_Time, ApptAlarmKey(a)) << a.Date.toStdString();
            EXPECT_TRUE(IsTimeSlotTaken(files, *ParseDateTime(a.Date)->date, QTime(9, 0)));
        }
        // Deleting with the same rule removes exactly what the save wrote.
        const SeriesResult d =
            DeleteAppointmentSeries(files, buffer, c.type, c.n, c.first, c.through, QTime(9, 0));
        // No answer is queued for the question, and the delete goes ahead with the host's own
        // reply.
        EXPECT_EQ(d.written, c.dates.size());
        EXPECT_EQ(RecordCount(files.appt), 0);
        // Removes the delete question as well, or the next case would not start with an empty
        // message list.
        host.ClearRecords();
    }
    // An anniversary with its preset span of 20 years is 21 records.
    const SeriesResult r =
        SaveAppointmentSeries(files, Meeting(D(1996, 5, 1), QTime(0, 0)), Repeat::Anniversary, 0,
                              D(1996, 5, 1), D(2016, 5, 1), QTime(0, 0), 1);
    // Both ends count: 1996 to 2016 is 20 yearly steps and 21 records.
    EXPECT_EQ(r.written, 21);
    EXPECT_EQ(RecordCount(files.appt), 21);
}

TEST_F(SeriesTest, EveryOccurrenceIsAFullCopyWithItsOwnKeyDateAndAlarm) {
    ApptRecord buffer = Meeting(D(1996, 1, 1), QTime(9, 0));
    SaveAppointmentSeries(files, buffer, Repeat::EveryWeek, 0, D(1996, 1, 1), D(1996, 1, 8),
                          QTime(9, 0), isam::put::InsertOnly);
    const QList<ApptRecord> stored = Appointments();
    ASSERT_EQ(stored.size(), 2);
    // 1 January 1996 is day 35065, and 08:45, a quarter of an hour before the start, is 0.36458 of
    // a day. One week later only the day number changes, to 35072.
    EXPECT_EQ(stored[0].Alarm_Time, "35065.36458");
    EXPECT_EQ(stored[1].Alarm_Time, "35072.36458");
    EXPECT_EQ(stored[1].Date, "January 08, 1996");
    // Everything but date and alarm must equal the buffer, so a field forgotten while copying
    // shows up here.
    ApptRecord expected = buffer;
    expected.Date = stored[1].Date;
    expected.Alarm_Time = stored[1].Alarm_Time;
    EXPECT_EQ(stored[1], expected);
    QString ik, pk;
    isam::Fields f;
    // The record's own key is built from the start, 09:00 or .37500, and not from the alarm.
    EXPECT_EQ(engine->VMXGet(files.appt, 0, isam::op::Exact, "35072.37500", ik, pk, f), 0);

    // An alarm before midnight of the day before, in every occurrence.
    buffer = Meeting(D(1996, 3, 1), QTime(0, 10));
    SaveAppointmentSeries(files, buffer, Repeat::EveryWeek, 0, D(1996, 3, 1), D(1996, 3, 8),
                          QTime(0, 10), isam::put::InsertOnly);
    QStringList alarms;
    for (const ApptRecord& a : Appointments())
        if (a.Start_Time == buffer.Start_Time) alarms << a.Alarm_Time;
    // 00:10 less 15 minutes is 23:55 of the day before. For 1 March 1996 that is 29 February, day
    // 35124, with .99653 for the time.
    EXPECT_EQ(alarms, QStringList({"35124.99653", "35131.99653"}));

    // A lead time without ":" becomes "00:00": the alarm rings at the start.
    buffer = Meeting(D(1996, 2, 1), QTime(10, 30));
    buffer.Lead_Time = "";
    SaveAppointmentSeries(files, buffer, Repeat::NoRepeat, 0, D(1996, 2, 1), D(1996, 2, 1),
                          QTime(10, 30), isam::put::InsertOnly);
    // 10:30 is .43750 of day 35096. With no lead the record's key and its alarm key are the same
    // text.
    ASSERT_EQ(engine->VMXGet(files.appt, 0, isam::op::Exact, "35096.43750", ik, pk, f), 0);
    ApptRecord r;
    FromFields(f, r);
    EXPECT_EQ(r.Lead_Time, "00:00");
    EXPECT_EQ(r.Alarm_Time, "35096.43750");
}

// All conflicts are told first and the writing follows. Checking again after a message matters
// because the box can stay open for long, and other programs may take slots meanwhile.
TEST_F(SeriesTest, TakenSlotsAreReportedBeforeAnythingIsWrittenAndLeftAlone) {
    ApptRecord other = Meeting(D(1996, 1, 3), QTime(9, 0));
    other.Description = "Dentist";
    WriteAppt(other);
    ApptRecord late = other;  // will be written by another program during the first message
    late.Date = StoredDate(D(1996, 1, 5));
    late.Description = "Came in meanwhile";
    // This record goes straight to the engine, so its alarm key has to be filled in here.
    late.Alarm_Time = ApptAlarmKey(late);

    // An engine of its own with its own handle on the same file stands for the other program.
    auto second = isam::CreateSqliteEngine();
    isam::Handle peer = isam::kNoHandle;
    ASSERT_EQ(second->VMXOpen(files.place.dataDir + kApptSet, 0, isam::Read_Write_Shared, peer), 0);
    WatchingHost watching;
    // Shares the open file with the fixture but reports to the watching host.
    CalendarFiles mine(*engine, watching);
    mine.appt = files.appt;
    // Below zero means that no message has been seen yet, so the probe below acts on the first
    // message alone.
    int recordsAtMessage = -1;
    int noteWriteAtMessage = -1;
    watching.onMessage = [&](const QString&) {
        if (recordsAtMessage >= 0) return;
        recordsAtMessage = RecordCount(files.appt);
        // Nobody holds the write lock while the box waits: another program can write.
        noteWriteAtMessage = second->VMXWriteNote(peer, "Probe", "x");
        // Takes 5 January while the message about 3 January is open. That day has to be reported
        // too, which fails if all slots are checked before the first message.
        ASSERT_EQ(second->VMXPut(peer, ApptRecordKey(late), ToFields(late), isam::put::Write), 0);
    };

    const SeriesResult r =
        SaveAppointmentSeries(mine, Meeting(D(1996, 1, 1), QTime(9, 0)), Repeat::EveryDay, 0,
                              D(1996, 1, 1), D(1996, 1, 7), QTime(9, 0), isam::put::InsertOnly);
    EXPECT_EQ(second->VMXClose(peer), isam::code::Ok);

    // The one record is the dentist's; a series written first would have raised the count.
    EXPECT_EQ(recordsAtMessage, 1) << "the message came before the series was written";
    EXPECT_EQ(noteWriteAtMessage, 0);
    EXPECT_EQ(watching.MessageTexts(), QStringList({"Schedule Conflict on January 03, 1996",
                                                    "Schedule Conflict on January 05, 1996"}));
    EXPECT_EQ(watching.Messages().value(0).style, MsgStyle::Information);
    EXPECT_EQ(watching.Messages().value(0).title, "Oravel");
    EXPECT_EQ(r.conflicts, QList<QDate>({D(1996, 1, 3), D(1996, 1, 5)}));
    // Seven days less the two taken ones. A conflict on a later day does not stop the rest, and
    // the first record's code stays 0.
    EXPECT_EQ(r.written, 5);
    EXPECT_EQ(r.firstCode, 0);
    EXPECT_EQ(StoredDates().size(), 7);
    QStringList descriptions;
    for (const ApptRecord& a : Appointments()) descriptions << a.Description;
    EXPECT_EQ(descriptions.filter("Team meeting").size(), 5);
    // In key order index 2 is 3 January and index 4 is 5 January, so both strangers still hold
    // their slots.
    EXPECT_EQ(descriptions[2], "Dentist");
    EXPECT_EQ(descriptions[4], "Came in meanwhile");
    EXPECT_EQ(watching.CurrentPointer(), Pointer::Default);
}

// The write mode applies to the first record. Later occurrences do not overwrite a taken slot in
// either mode.
TEST_F(SeriesTest, FirstWriteModeReplacesOrReportsTheFirstSlot) {
    ApptRecord old = Meeting(D(1996, 1, 1), QTime(9, 0));
    old.Description = "Old text";
    WriteAppt(old);
    // Insert-only: the first slot is taken, so there is no series to store at all.
    SeriesResult r =
        SaveAppointmentSeries(files, Meeting(D(1996, 1, 1), QTime(9, 0)), Repeat::EveryDay, 0,
                              D(1996, 1, 1), D(1996, 1, 3), QTime(9, 0), isam::put::InsertOnly);
    // 2 and 3 January are free, yet nothing is stored there: a refused first record ends the whole
    // save.
    EXPECT_EQ(r.firstCode, isam::code::Duplicate);
    EXPECT_FALSE(r.Saved());
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(host.MessageTexts(), QStringList({"Schedule Conflict on January 01, 1996"}));
    EXPECT_EQ(Appointments().value(0).Description, "Old text");
    EXPECT_EQ(Appointments().size(), 1);
    // Insert or replace (an edited item whose old record is gone): the first record is
    // replaced, later taken slots are still conflicts.
    host.ClearRecords();
    WriteAppt(Meeting(D(1996, 1, 2), QTime(9, 0)));
    r = SaveAppointmentSeries(files, Meeting(D(1996, 1, 1), QTime(9, 0)), Repeat::EveryDay, 0,
                              D(1996, 1, 1), D(1996, 1, 2), QTime(9, 0), isam::put::Write);
    // A conflict on a later day still counts as saved, since the first record went in.
    EXPECT_TRUE(r.Saved());
    EXPECT_EQ(Appointments().value(0).Description, "Team meeting");
    EXPECT_EQ(host.MessageTexts(), QStringList({"Schedule Conflict on January 02, 1996"}));
}

TEST_F(SeriesTest, UnusableDayCountAndStorageFailuresWriteNothing) {
    // Neither count can produce a second date, so the save is refused with a message instead of
    // storing a single record.
    for (int n : {0, -1}) {
        const SeriesResult r =
            SaveAppointmentSeries(files, Meeting(D(1996, 1, 1), QTime(9, 0)), Repeat::EveryNDays, n,
                                  D(1996, 1, 1), D(1996, 12, 31), QTime(9, 0), 1);
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(host.MessageTexts(), QStringList({kBadRepeatDaysMessage}));
        host.ClearRecords();
        // To-do series follow the same rule for the day count.
        EXPECT_TRUE(SaveToDoSeries(files, TodoRecord{}, Repeat::EveryNDays, n, D(1996, 1, 1),
                                   D(1996, 12, 31), 0)
                        .refused);
        host.ClearRecords();
    }
    EXPECT_EQ(RecordCount(files.appt), 0);
    EXPECT_EQ(RecordCount(files.todo), 0);

    // A file the user may not write: the failure is shown, never taken for a save.
    CalendarFiles readOnly(*engine, host);
    // A second handle on the same file, opened for reading only, makes the write itself fail while
    // the conflict check can still read.
    ASSERT_EQ(
        engine->VMXOpen(files.place.dataDir + kApptSet, 0, isam::Read_Only_Shared, readOnly.appt),
        0);
    const SeriesResult r =
        SaveAppointmentSeries(readOnly, Meeting(D(1996, 1, 1), QTime(9, 0)), Repeat::EveryDay, 0,
                              D(1996, 1, 1), D(1996, 1, 3), QTime(9, 0), 1);
    EXPECT_EQ(engine->VMXClose(readOnly.appt), isam::code::Ok);
    EXPECT_EQ(r.code, isam::code::ReadOnly);
    EXPECT_FALSE(r.Saved());
    // A single message for a series of three days: the error is shown once and not per record.
    EXPECT_EQ(host.MessageTexts(), QStringList({DbErrorText(isam::code::ReadOnly)}));
    EXPECT_EQ(RecordCount(files.appt), 0);
}

TEST_F(SeriesTest, TimeSlotTestReadsTheStoredKey) {
    WriteAppt(Meeting(D(1996, 1, 1), QTime(9, 0)));
    // This is day 7458, one digit shorter than the dates of the 1990s, so it would be missed by a
    // lookup that formats its key differently from the stored one.
    WriteAppt(Meeting(D(1920, 6, 1), QTime(9, 0)));  // a day number of four digits
    EXPECT_TRUE(IsTimeSlotTaken(files, D(1996, 1, 1), QTime(9, 0)));
    // 0.4 seconds is about 0.000005 of a day, and 35065.3750046 still rounds to 35065.37500.
    EXPECT_TRUE(IsTimeSlotTaken(files, D(1996, 1, 1), QTime(9, 0, 0, 400)))
        << "times that differ beyond the fifth decimal share a key";
    // The same test with the day number and the time already joined: .375 is 09:00.
    EXPECT_TRUE(IsTimeSlotTaken(files, 35065.375));
    // One minute later is .37569, a different key.
    EXPECT_FALSE(IsTimeSlotTaken(files, D(1996, 1, 1), QTime(9, 1)));
    EXPECT_FALSE(IsTimeSlotTaken(files, D(1996, 1, 2), QTime(9, 0)));
    EXPECT_TRUE(IsTimeSlotTaken(files, D(1920, 6, 1), QTime(9, 0)));
}

TEST_F(SeriesTest, DeletingASeries) {
    const ApptRecord buffer = Meeting(D(1996, 1, 1), QTime(9, 0));
    // Only the series' own records go: another item in one of its slots stays.
    for (int day : {1, 2, 4}) WriteAppt(Meeting(D(1996, 1, day), QTime(9, 0)));
    ApptRecord stranger = Meeting(D(1996, 1, 3), QTime(9, 0));
    stranger.Description = "Someone else";
    WriteAppt(stranger);
    // Has the description of the series but another start, so the walk over the 9:00 slots does
    // not come to it.
    WriteAppt(Meeting(D(1996, 1, 3), QTime(10, 0)));
    SeriesResult r = DeleteAppointmentSeries(files, buffer, Repeat::EveryDay, 0, D(1996, 1, 2),
                                             D(1996, 1, 3), QTime(9, 0));
    // The range covers two days, but on the 3rd it finds the stranger, so one record goes and the
    // question speaks of one appointment.
    EXPECT_EQ(r.written, 1);
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text,
              "You are attempting a Group Delete!\r\n1 appointment will be deleted.\r\n"
              "Are You Sure this is what you want to do? ");
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::YesNo + MsgStyle::Information);
    EXPECT_EQ(host.Messages()[0].title, "Oravel");
    EXPECT_EQ(StoredDates(),
              QList<QDate>({D(1996, 1, 1), D(1996, 1, 3), D(1996, 1, 3), D(1996, 1, 4)}));
    host.ClearRecords();

    // A missing first record is a conflict; the later occurrences are deleted.
    r = DeleteAppointmentSeries(files, buffer, Repeat::EveryDay, 0, D(1996, 1, 2), D(1996, 1, 4),
                                QTime(9, 0));
    EXPECT_EQ(r.written, 1);
    // The question comes first, counting just what is there to delete, and the conflict of the
    // missing first record is reported after it.
    EXPECT_EQ(
        host.MessageTexts(),
        QStringList({GroupDeleteQuestion(1, "appointment", "appointments"), "Schedule Conflict"}));
    EXPECT_EQ(StoredDates(), QList<QDate>({D(1996, 1, 1), D(1996, 1, 3), D(1996, 1, 3)}));
    host.ClearRecords();

    // Nothing of the series left: no question, only the conflict.
    r = DeleteAppointmentSeries(files, buffer, Repeat::EveryDay, 0, D(1996, 1, 2), D(1996, 1, 4),
                                QTime(9, 0));
    EXPECT_EQ(r.written, 0);
    // With a count of zero there is nothing to confirm. The records of 1 and 3 January lie outside
    // the series or belong to someone else.
    EXPECT_EQ(host.MessageTexts(), QStringList({"Schedule Conflict"}));
    EXPECT_EQ(RecordCount(files.appt), 3);
    host.ClearRecords();

    // A single item is confirmed first; No keeps it, Yes deletes only it, whatever the Repeat
    // Through date says.
    WriteAppt(Meeting(D(1996, 1, 2), QTime(9, 0)));
    host.QueueAnswer(Answer::No);
    r = DeleteAppointmentSeries(files, buffer, Repeat::NoRepeat, 0, D(1996, 1, 1), D(1996, 1, 3),
                                QTime(9, 0));
    // No ends the delete before any record is touched: all four are still there.
    EXPECT_TRUE(r.cancelled);
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, "Deleting......'Team meeting' Are You Sure?");
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::YesNo + MsgStyle::Information);
    EXPECT_EQ(host.Messages()[0].title, "Oravel");
    EXPECT_EQ(RecordCount(files.appt), 4);
    host.QueueAnswer(Answer::Yes);
    r = DeleteAppointmentSeries(files, buffer, Repeat::NoRepeat, 0, D(1996, 1, 1), D(1996, 1, 3),
                                QTime(9, 0));
    // With No Repeat the last date is ignored: 1 January goes, while 2 January stays although it
    // lies in the range and matches.
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(StoredDates(), QList<QDate>({D(1996, 1, 2), D(1996, 1, 3), D(1996, 1, 3)}));
}

// Saving leaves out the taken slot, so deleting with the same rule later comes across a record
// that was never part of the series. It is told apart by its content, since the slot alone says
// nothing about whose it is.
TEST_F(SeriesTest, GroupDeleteLeavesAnAppointmentThatTookASlotOfTheSeries) {
    ApptRecord dentist = Meeting(D(2027, 1, 6), QTime(9, 15));
    dentist.Description = "Dentist";
    dentist.Notes.clear();
    const QString dentistKey = WriteAppt(dentist);
    ApptRecord standup = Meeting(D(2026, 12, 23), QTime(9, 15));
    standup.Description = "Weekly standup";
    const SeriesResult saved =
        SaveAppointmentSeries(files, standup, Repeat::EveryWeek, 0, D(2026, 12, 23), D(2027, 1, 27),
                              QTime(9, 15), isam::put::InsertOnly);
    // The rule gives six Wednesdays from 23 December to 27 January. One is taken, so five are
    // written, and the file holds six records with the dentist's.
    ASSERT_EQ(saved.conflicts, QList<QDate>{D(2027, 1, 6)});
    ASSERT_EQ(RecordCount(files.appt), 6);
    host.ClearRecords();

    // The question counts what will go, and No keeps everything.
    host.QueueAnswer(Answer::No);
    SeriesResult r = DeleteAppointmentSeries(files, standup, Repeat::EveryWeek, 0, D(2026, 12, 23),
                                             D(2027, 1, 27), QTime(9, 15));
    EXPECT_TRUE(r.cancelled);
    // The question must say 5 and not 6, so the count is made by looking at the records and not by
    // counting the dates of the rule.
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"You are attempting a Group Delete!\r\n5 appointments will be "
                          "deleted.\r\nAre You Sure this is what you want to do? "});
    EXPECT_EQ(RecordCount(files.appt), 6);

    host.QueueAnswer(Answer::Yes);
    r = DeleteAppointmentSeries(files, standup, Repeat::EveryWeek, 0, D(2026, 12, 23),
                                D(2027, 1, 27), QTime(9, 15));
    EXPECT_EQ(r.written, 5);
    // The series' own first record was found and deleted; the skipped slot in the middle does not
    // count as a failure.
    EXPECT_EQ(r.firstCode, isam::code::Ok);
    const QList<ApptRecord> left = Appointments();
    ASSERT_EQ(left.size(), 1);
    // The stored record carries the alarm key worked out when it was written, so the expected copy
    // needs the same key before the two are compared.
    EXPECT_EQ(left[0], [&] {
        ApptRecord stored = dentist;
        stored.Alarm_Time = ApptAlarmKey(stored);
        return stored;
    }());
    EXPECT_EQ(ApptRecordKey(left[0]), dentistKey);
}

// Decides which records a group delete may take. End times are compared by the time they mean, so
// 10:15 AM, 10:15am and 10:15:00 are equal. Descriptions must match exactly, down to letter case
// and a trailing space.
TEST(OccurrenceTest, SameDescriptionAndEndTimeMakeAnOccurrence) {
    struct Case {
        const char* description;
        const char* end;
        bool occurrence;
    };
    // The series: "Standup" ending 10:15 AM.
    // "10:15:00" is the end written under the other clock style; keys ignore letter case,
    // descriptions do not.
    // clang-format off
    const Case cases[] = {
        {"Standup", "10:15 AM", true},
        {"Standup", "10:15:00", true},
        {"Standup", "10:15am", true},
        {"Standup", "10:16 AM", false},
        {"Standup", "", false},
        {"standup", "10:15 AM", false},
        {"Standup ", "10:15 AM", false},
        {"Dentist", "10:15 AM", false},
    };
    // clang-format on
    ApptRecord series;
    series.Description = "Standup";
    series.End_Time = "10:15 AM";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " / " + c.end);
        // Starts as an exact copy, so the two fields changed below are the only differences the
        // result can come from.
        ApptRecord stored = series;
        stored.Description = c.description;
        stored.End_Time = c.end;
        EXPECT_EQ(IsOccurrenceOf(stored, series), c.occurrence);
    }
    // Day titles have no end time; texts that are no time compare as texts.
    ApptRecord title;
    title.Description = "Holiday";
    // Two empty end times count as equal; otherwise a day title could not be recognized as part of
    // its own series.
    EXPECT_TRUE(IsOccurrenceOf(title, title));
    ApptRecord odd = title;
    odd.End_Time = "later";
    EXPECT_TRUE(IsOccurrenceOf(odd, odd));
    // An unreadable end time is not treated as an empty one.
    EXPECT_FALSE(IsOccurrenceOf(odd, title));

    TodoRecord todo;
    todo.Priority = "A";
    todo.Description = "Pay rent";
    TodoRecord other = todo;
    other.Notes = "changed since";
    // Notes do not count, so an occurrence edited since the save is still deleted with its series.
    EXPECT_TRUE(IsOccurrenceOf(other, todo));
    other.Description = "PAY RENT";
    // Upper and lower case make another item here, even though the two share one key in the file.
    EXPECT_FALSE(IsOccurrenceOf(other, todo));
}

TEST_F(SeriesTest, ToDoSeriesWriteAndDelete) {
    TodoRecord todo;
    todo.Priority = "A";
    // The leading spaces stay in the description but not in the key, as the lookups by "Pay rent"
    // below show.
    todo.Description = "  Pay rent";
    todo.Date = StoredDate(D(1996, 1, 31));
    todo.Notes = "by transfer";
    const QString existing = TodoKey("A", "Pay rent", "March 31, 1996");
    TodoRecord kept = todo;
    // The rule reaches this date as its third, so the series meets a record that is already there.
    kept.Date = "March 31, 1996";
    kept.Notes = "already there";
    WriteTodo(kept);

    SeriesResult r = SaveToDoSeries(files, todo, Repeat::LastDate, 0, D(1996, 1, 31),
                                    D(1996, 4, 30), isam::put::InsertOnly);
    EXPECT_TRUE(host.Messages().isEmpty()) << "to-do writes report nothing";
    // The rule gives the ends of January, February, March and April. March is taken and is skipped
    // without a message.
    EXPECT_EQ(r.written, 3);
    for (const char* date : {"January 31, 1996", "February 29, 1996", "April 30, 1996"})
        EXPECT_TRUE(HasTodo(TodoKey("A", "Pay rent", date))) << date;
    QString ik, pk;
    isam::Fields f;
    ASSERT_EQ(engine->VMXGet(files.todo, 0, isam::op::Exact, existing, ik, pk, f), 0);
    TodoRecord read;
    FromFields(f, read);
    EXPECT_EQ(read.Notes, "already there");
    // The second index leads from the day number, here 35124 for 29 February 1996, back to the
    // record's main key.
    ASSERT_EQ(engine->VMXGet(files.todo, kTodoDateIndex, isam::op::Exact, "35124n", ik, pk, f), 0);
    EXPECT_EQ(pk, TodoKey("A", "Pay rent", "February 29, 1996"));

    // The first key is the item's own; later ones follow the rule from the first date.
    TodoRecord opened = todo;
    opened.Date = "February 29, 1996";
    // Starts in the middle of the series, as when the February item was opened: January lies
    // before the first date and stays.
    r = DeleteToDoSeries(files, opened, Repeat::LastDate, 0, D(1996, 2, 29), D(1996, 3, 31));
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{GroupDeleteQuestion(2, "to-do item", "to-do items")});
    EXPECT_EQ(RecordCount(files.todo), 2);
    // The item of 31 March was written separately, but it has the same description and differs
    // only in its notes, so it goes with the series.
    EXPECT_FALSE(HasTodo(existing));
    host.ClearRecords();
    host.QueueAnswer(Answer::Yes);
    r = DeleteToDoSeries(files, todo, Repeat::NoRepeat, 0, D(1996, 1, 31), D(1996, 4, 30));
    // The question shows the description as typed, with its leading spaces.
    EXPECT_EQ(host.MessageTexts(), QStringList({"Deleting......'  Pay rent' Are You Sure?"}));
    EXPECT_EQ(RecordCount(files.todo), 1);
    // 30 April lies inside the given range and stays, because No Repeat deletes a single item.
    EXPECT_TRUE(HasTodo(TodoKey("A", "Pay rent", "April 30, 1996")));
}

// Keys ignore letter case, so someone's item can take the place of an occurrence under the very
// same key. The delete has to compare the description as well before it removes anything.
TEST_F(SeriesTest, ToDoGroupDeleteLeavesAnItemTypedDifferently) {
    TodoRecord todo;
    todo.Priority = "B";
    todo.Description = "Water plants";
    todo.Date = StoredDate(D(1996, 1, 1));
    ASSERT_EQ(SaveToDoSeries(files, todo, Repeat::EveryWeek, 0, D(1996, 1, 1), D(1996, 1, 22),
                             isam::put::InsertOnly)
                  .written,
              4);
    // Someone's own item under the same key, as keys ignore letter case.
    TodoRecord shouted = todo;
    shouted.Description = "WATER PLANTS";
    shouted.Date = StoredDate(D(1996, 1, 15));
    const QString shoutedKey = WriteTodo(shouted);
    // Still four: the new item replaced the one of 15 January instead of adding a record.
    ASSERT_EQ(RecordCount(files.todo), 4);

    const SeriesResult r =
        DeleteToDoSeries(files, todo, Repeat::EveryWeek, 0, D(1996, 1, 1), D(1996, 1, 22));
    // Of 1, 8, 15 and 22 January the third now holds the other item. It is neither counted in the
    // question nor deleted.
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{GroupDeleteQuestion(3, "to-do item", "to-do items")});
    EXPECT_EQ(RecordCount(files.todo), 1);
    EXPECT_TRUE(HasTodo(shoutedKey));
}

// Lets a test act just before the first write that reaches the engine, or fail every batch.
class MeddlingEngine : public test::ForwardingEngine {
  public:
    using ForwardingEngine::ForwardingEngine;
    // Runs at most once. It lets a test take a slot after the conflict check has passed but before
    // anything is stored.
    std::function<void()> beforeFirstWrite;
    // Any code but Ok makes each batch write fail with it. Single writes still go through, so a
    // first record can be stored before the rest fails.
    int failBatches = isam::code::Ok;

    int VMXPut(isam::Handle h, const QString& k, const isam::Fields& r, int m) override {
        Meddle();
        return ForwardingEngine::VMXPut(h, k, r, m);
    }
    int VMXPutMany(isam::Handle h, const QList<isam::PutItem>& items, QList<int>& codes,
                   isam::Durability d) override {
        if (failBatches != isam::code::Ok) {
            // Fills in a code for each item too, as callers may look at either those or the
            // returned one.
            codes.fill(failBatches, items.size());
            return failBatches;
        }
        Meddle();
        return ForwardingEngine::VMXPutMany(h, items, codes, d);
    }

  private:
    void Meddle() {
        // The function is taken out before it is called, so a write it causes cannot start it
        // again.
        if (auto act = std::exchange(beforeFirstWrite, nullptr)) act();
    }
};

// Both parts reach the same end by different ways: the first record is refused, and the free days
// after it must stay empty. The to-do item is there from the start, while the appointment slot is
// taken between check and write.
TEST_F(SeriesTest, ARefusedFirstRecordStoresNothingOfTheSeries) {
    // A to-do series whose first date already holds the item, written insert-only.
    TodoRecord todo;
    todo.Priority = "A";
    todo.Description = "Water plants";
    todo.Date = StoredDate(D(1996, 1, 1));
    TodoRecord mine = todo;
    mine.Notes = "mine";
    WriteTodo(mine);
    SeriesResult r = SaveToDoSeries(files, todo, Repeat::EveryDay, 0, D(1996, 1, 1), D(1996, 1, 5),
                                    isam::put::InsertOnly);
    EXPECT_EQ(r.firstCode, isam::code::Duplicate);
    // 2 to 5 January are free, so a zero here means the first refusal held the others back.
    EXPECT_EQ(r.written, 0);
    EXPECT_EQ(RecordCount(files.todo), 1);
    QString ik, pk;
    isam::Fields f;
    ASSERT_EQ(engine->VMXGet(files.todo, 0, isam::op::Exact, TodoRecordKey(todo), ik, pk, f), 0);
    TodoRecord read;
    FromFields(f, read);
    // The notes prove that the item in the file is the earlier one and was not overwritten.
    EXPECT_EQ(read.Notes, "mine");

    // An appointment series whose first slot another program takes after the conflict check.
    MeddlingEngine meddling(*engine);
    CalendarFiles racing(meddling, host);
    racing.appt = files.appt;
    ApptRecord single = Meeting(D(1996, 1, 1), QTime(9, 0));
    single.Description = "Came in meanwhile";
    // Writes through the fixture's own engine and so does not pass the meddling one again.
    meddling.beforeFirstWrite = [&] { WriteAppt(single); };
    r = SaveAppointmentSeries(racing, Meeting(D(1996, 1, 1), QTime(9, 0)), Repeat::EveryDay, 0,
                              D(1996, 1, 1), D(1996, 1, 7), QTime(9, 0), isam::put::InsertOnly);
    EXPECT_EQ(r.firstCode, isam::code::Duplicate);
    EXPECT_FALSE(r.Saved());
    EXPECT_EQ(r.written, 0);
    // The slot was free during the check, so this one message comes from the refused write.
    EXPECT_EQ(host.MessageTexts(), QStringList{"Schedule Conflict on January 01, 1996"});
    const QList<ApptRecord> stored = Appointments();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Description, "Came in meanwhile");
}

// A series is stored as a whole or not at all. When the batch fails, a newly inserted first record
// must disappear, and a replaced one must come back with its old content.
TEST_F(SeriesTest, AFailedBatchTakesTheFirstRecordBackOut) {
    MeddlingEngine failing(*engine);
    // Limits the failure to batches, so the first record can reach the file and has to be undone.
    failing.failBatches = isam::code::DiskFull;
    CalendarFiles full(failing, host);
    full.appt = files.appt;
    full.todo = files.todo;
    ApptRecord old = Meeting(D(1996, 1, 1), QTime(9, 0));
    old.Description = "Old text";
    const QString oldKey = WriteAppt(old);
    // The state both rounds must return to: one record, the old text.
    const QList<ApptRecord> before = Appointments();

    for (const int mode : {isam::put::InsertOnly, isam::put::Write}) {
        SCOPED_TRACE(mode);
        // Replacing needs a taken first slot, 1 January. Inserting needs a free one, or the save
        // would end as a duplicate before it got to the batch.
        const QDate first = mode == isam::put::Write ? D(1996, 1, 1) : D(1996, 2, 1);
        const SeriesResult r =
            SaveAppointmentSeries(full, Meeting(first, QTime(9, 0)), Repeat::EveryDay, 0, first,
                                  first.addDays(3), QTime(9, 0), mode);
        EXPECT_EQ(r.code, isam::code::DiskFull);
        EXPECT_FALSE(r.Saved());
        EXPECT_EQ(host.MessageTexts(), QStringList{DbErrorText(isam::code::DiskFull)});
        // Whole records are compared, so an old record restored with a field missing would fail as
        // well.
        EXPECT_EQ(Appointments(), before) << "the replaced first record is back";
        host.ClearRecords();
    }
    TodoRecord todo;
    todo.Priority = "A";
    todo.Description = "Water plants";
    const SeriesResult r = SaveToDoSeries(full, todo, Repeat::EveryDay, 0, D(1996, 1, 1),
                                          D(1996, 1, 5), isam::put::InsertOnly);
    EXPECT_EQ(r.code, isam::code::DiskFull);
    // The to-do save takes its first record back in the same way and leaves an empty file.
    EXPECT_EQ(RecordCount(files.todo), 0);
    EXPECT_EQ(oldKey, ApptRecordKey(before.value(0)));
}

TEST(SeriesSizeTest, TheEstimateAndTheLimit) {
    // Key and every field, texts counted in UTF-8 bytes and numbers as their digits.
    EXPECT_EQ(SeriesBytes(3, "k1", {QString("ab"), 12, QString::fromUtf8("\xc3\xa9")}), 3 * 8);
    EXPECT_EQ(SeriesBytes(0, "k", {QString("ab")}), 0);

    const qint64 mb = qint64(1) << 20;
    struct Case {
        qint64 bytes;
        qint64 limit;
        const char* refusal;
    };
    // A size equal to the limit is allowed. Sizes in the text are rounded up, so one byte over 64
    // MB reads as 65 MB and 2.5 MB as 3 MB; rounding down would claim that 64 MB is more than 64
    // MB.
    const Case cases[] = {
        {kMaxSeriesBytes, kMaxSeriesBytes, ""},
        {kMaxSeriesBytes + 1, kMaxSeriesBytes,
         "This series is too large to store: its 36525 records would write 65 MB, more than the "
         "limit of 64 MB. Choose an earlier Repeat Through date or shorten the notes."},
        {2 * mb, 2 * mb, ""},
        {5 * mb / 2, 2 * mb,
         "This series is too large to store: its 36525 records would write 3 MB, more than the "
         "limit of 2 MB. Choose an earlier Repeat Through date or shorten the notes."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // An empty text means that the series may be stored.
        EXPECT_EQ(SeriesSizeRefusal(36525, c.bytes, c.limit), QString(c.refusal));
    }
}

TEST_F(SeriesTest, ASeriesOverTheSizeLimitIsRefusedBeforeAnythingIsWritten) {
    // A century of days with 2 KB of notes each: over 70 MB of records.
    const QDate first = D(1996, 1, 1);
    // Both ends count, which makes 36526 records. With 2048 bytes of notes in each that is about
    // 71 MB, above the limit of 64 MB before any other field is added.
    const QDate through = first.addYears(100);
    ApptRecord appt = Meeting(first, QTime(9, 0));
    appt.Notes = QString(2048, u'n');
    TodoRecord todo;
    todo.Priority = "A";
    todo.Description = "Water plants";
    todo.Notes = appt.Notes;
    // Appointments and to-do items go through the same checks below, so a limit missing from one
    // of the two saves is noticed.
    const std::function<SeriesResult()> saves[] = {
        [&] {
            return SaveAppointmentSeries(files, appt, Repeat::EveryDay, 0, first, through,
                                         QTime(9, 0), isam::put::InsertOnly);
        },
        [&] {
            return SaveToDoSeries(files, todo, Repeat::EveryDay, 0, first, through,
                                  isam::put::InsertOnly);
        },
    };
    for (const auto& save : saves) {
        const SeriesResult r = save();
        // Marked as refused like an unusable day count, so a caller can tell it from a storage
        // failure.
        EXPECT_TRUE(r.refused);
        EXPECT_FALSE(r.Saved());
        EXPECT_EQ(r.written, 0);
        ASSERT_EQ(host.Messages().size(), 1);
        // The result carries the very text that was shown, and it is the only message: no
        // conflicts are reported for a series that will not be stored.
        EXPECT_EQ(host.Messages()[0].text, r.sizeRefusal);
        EXPECT_TRUE(r.sizeRefusal.contains(
            QStringLiteral(" %1 records would write ").arg(first.daysTo(through) + 1)));
        EXPECT_TRUE(r.sizeRefusal.contains("the limit of 64 MB"));
        // The refusal must also put back the mouse pointer, not just the normal way out.
        EXPECT_EQ(host.CurrentPointer(), Pointer::Default);
        host.ClearRecords();
    }
    EXPECT_EQ(RecordCount(files.appt), 0);
    EXPECT_EQ(RecordCount(files.todo), 0);
}

}  // namespace
}  // namespace oravel
