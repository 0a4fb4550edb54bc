// The recurrence rule and the series walkers: which dates a series has, what each stored
// occurrence holds, how conflicts are reported and how series are deleted.
#include <gtest/gtest.h>

#include <functional>

#include "platform/text/datetext.h"
#include "schedule/recurrence.h"
#include "store/record_ops.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }

// Feeds each rule one date and compares the single step that follows. A row without a next date
// expects std::nullopt, and `n` matters only to EveryNDays.
TEST(NextRepeatDateTest, EveryRuleGivesTheNextDateFromThePreviousOne) {
    struct Case {
        const char* type;
        QDate from;
        int n;
        std::optional<QDate> next;
    };
    // Month steps keep the day number and let it run over. 31 January 1997 becomes "31 February",
    // three days past the 28th, and so 3 March; in the leap year 1996, 30 January runs over by one
    // day to 1 March. SameWeekDay counts weekdays: 31 January 1997 is a fifth Friday, and the next
    // month with five Fridays is May.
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
        // Names the rule and the start date in a failure, as the loop would otherwise hide which
        // row it was.
        SCOPED_TRACE(std::string(c.type) + " from " + c.from.toString(Qt::ISODate).toStdString());
        QDate d = c.from;
        EXPECT_EQ(NextRepeatDate(c.type, d, c.n), c.next);
    }
    // NoRepeat and the twelve rules of the table make 13. A rule added to the list needs rows
    // above as well.
    ASSERT_EQ(RepeatTypes().size(), 13);
    EXPECT_EQ(RepeatTypes().first(), "No Repeat");
    EXPECT_EQ(RepeatTypes().last(), "First Weekday of Every Month");
}

TEST(RecurrenceTextTest, TimesAndDayCounts) {
    for (const char* ok : {"10:30 AM", "9:00am", "22:15", "22:15:30", "12:00 AM"})
        EXPECT_TRUE(IsValidTime(ok)) << ok;
    // Besides empty text and words, an hour or minute out of range is refused, and so is a date,
    // although it could be read as a point in time.
    for (const char* bad : {"", "  ", "lunch", "25:00", "10:61", "January 05, 1996"})
        EXPECT_FALSE(IsValidTime(bad)) << bad;
    // Blanks around the number are ignored. Zero, negative numbers, fractions and words give no
    // count at all, not a rounded or default one.
    EXPECT_EQ(RepeatDaysFromText(" 3 "), 3);
    for (const char* bad : {"", "0", "-4", "two", "2.5"})
        EXPECT_EQ(RepeatDaysFromText(bad), std::nullopt) << bad;
}

// A host that lets a test act at the moment a message box is shown.
class WatchingHost : public ScriptedHost {
  public:
    std::function<void(const QString&)> onMessage;
    Answer Message(const QString& text, int style, const QString& title) override {
        // The hook runs before the box is recorded and answered, so it sees the files exactly as
        // they stand while the user would be looking at the message.
        if (onMessage) onMessage(text);
        return ScriptedHost::Message(text, style, title);
    }
};

class SeriesTest : public test::CalendarSetTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets()); }

    // A meeting of one hour with every copied field filled, so that a field lost on the way to the
    // store shows up. Alarm_Time is left empty on purpose: the save has to work it out.
    static ApptRecord Meeting(const QDate& day, const QTime& start) {
        ApptRecord r;
        r.Type = ApptType::Appt;
        r.Date = StoredDate(day);
        r.Start_Time = StoredTime(start, 0);
        // addSecs wraps at midnight, so a start after 23:00 would give an end time early on the
        // same stored day.
        r.End_Time = StoredTime(start.addSecs(3600), 0);
        r.Description = "Team meeting";
        r.Color = "red";
        r.Notes = "bring the figures";
        r.Linked_Name = "Smith, John";
        r.Linked_Book = kWhitePages;
        // Fifteen minutes ahead, so a 9:00 meeting has its alarm at 8:45; the alarm keys in the
        // tests below depend on this.
        r.Lead_Time = "00:15";
        r.Categories = "010000000000000000";
        return r;
    }

    // Every appointment stored, in key order.
    QList<ApptRecord> Appointments() {
        QList<ApptRecord> all;
        // Sets the cursor before the first record. Next goes on from wherever the last lookup left
        // off, so without this the list could begin in the middle.
        engine->VmxBof(files.appt);
        QString ik, pk;
        isam::Fields f;
        // Any code other than Ok ends the walk, the end of the file as well as an error; callers
        // therefore also compare sizes or contents.
        while (engine->VMXGet(files.appt, 0, isam::op::Next, {}, ik, pk, f) == isam::code::Ok) {
            ApptRecord r;
            FromFields(f, r);
            all.push_back(r);
        }
        return all;
    }
    QList<QDate> StoredDates() {
        QList<QDate> dates;
        // Takes the date from the stored text, not from the key, so it checks what the record
        // itself says. A text without a date would throw here and fail the test.
        for (const ApptRecord& r : Appointments()) dates << ParseDateTime(r.Date)->date.value();
        return dates;
    }
    bool HasTodo(const QString& key) {
        QString ik, pk;
        isam::Fields f;
        return engine->VMXGet(files.todo, 0, isam::op::Exact, key, ik, pk, f) == isam::code::Ok;
    }
};

TEST_F(SeriesTest, SavedSeriesHasTheDatesOfItsRule) {
    // `dates` is the full list expected in the store, the first date included.
    struct Case {
        const char* type;
        int n;
        QDate first;
        QDate through;
        QList<QDate> dates;
    };
    // The first date is kept even when the rule would not produce it: Saturday 4 January in the
    // weekday series, 15 January in the month-end series. The last day counts, as 1 March 1999
    // does. Every 10 days gives 1, 11 and 21 January, since the 31st lies past the 30th. An end
    // before the start still leaves the first date.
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
        // `written` counts the stored records, and the dates read back must match the rule one by
        // one, in order.
        EXPECT_EQ(r.written, c.dates.size());
        EXPECT_EQ(StoredDates(), c.dates);
        EXPECT_TRUE(host.Messages().isEmpty());
        for (const ApptRecord& a : Appointments()) {
            // The alarm has to fit each occurrence's own date, not the one the buffer came with.
            EXPECT_EQ(a.Alarm_Time, ApptAlarmKey(a)) << a.Date.toStdString();
            EXPECT_TRUE(IsTimeSlotTaken(files, *ParseDateTime(a.Date)->date, QTime(9, 0)));
        }
        // Deleting with the same rule removes exactly what the save wrote.
        const SeriesResult d =
            DeleteAppointmentSeries(files, buffer, c.type, c.n, c.first, c.through, QTime(9, 0));
        // For a deletion `written` counts the records removed.
        EXPECT_EQ(d.written, c.dates.size());
        EXPECT_EQ(RecordCount(files.appt), 0);
        // Clears the recorded messages, so that the check for silence in the next row sees only
        // that row.
        host.ClearRecords();
    }
    // An anniversary with its preset span of 20 years is 21 records.
    const SeriesResult r =
        SaveAppointmentSeries(files, Meeting(D(1996, 5, 1), QTime(0, 0)), Repeat::Anniversary, 0,
                              D(1996, 5, 1), D(2016, 5, 1), QTime(0, 0), 1);
    EXPECT_EQ(r.written, 21);
    EXPECT_EQ(RecordCount(files.appt), 21);
}

TEST_F(SeriesTest, EveryOccurrenceIsAFullCopyWithItsOwnKeyDateAndAlarm) {
    ApptRecord buffer = Meeting(D(1996, 1, 1), QTime(9, 0));
    // Two Mondays. 1 January 1996 is day 35065, and 8:45, the start less the lead time, is 525 of
    // 1440 minutes or .36458; a week later only the day number changes, to 35072.
    SaveAppointmentSeries(files, buffer, Repeat::EveryWeek, 0, D(1996, 1, 1), D(1996, 1, 8),
                          QTime(9, 0), isam::put::InsertOnly);
    const QList<ApptRecord> stored = Appointments();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].Alarm_Time, "35065.36458");
    EXPECT_EQ(stored[1].Alarm_Time, "35072.36458");
    EXPECT_EQ(stored[1].Date, "January 08, 1996");
    // Built from the buffer with just the date and alarm exchanged, so a difference in any other
    // field fails the comparison.
    ApptRecord expected = buffer;
    expected.Date = stored[1].Date;
    expected.Alarm_Time = stored[1].Alarm_Time;
    EXPECT_EQ(stored[1], expected);
    QString ik, pk;
    isam::Fields f;
    // The record key holds the start, not the alarm: 9:00 is .37500 of a day.
    EXPECT_EQ(engine->VMXGet(files.appt, 0, isam::op::Exact, "35072.37500", ik, pk, f), 0);

    // An alarm before midnight of the day before, in every occurrence.
    buffer = Meeting(D(1996, 3, 1), QTime(0, 10));
    // 00:10 less 15 minutes is 23:55 of the day before. 1 March 1996 is day 35125, so the alarm is
    // 35124.99653, and the next one lies exactly 7 days later.
    SaveAppointmentSeries(files, buffer, Repeat::EveryWeek, 0, D(1996, 3, 1), D(1996, 3, 8),
                          QTime(0, 10), isam::put::InsertOnly);
    // The two 9:00 meetings from above are still stored, so only records with this start time are
    // collected.
    QStringList alarms;
    for (const ApptRecord& a : Appointments())
        if (a.Start_Time == buffer.Start_Time) alarms << a.Alarm_Time;
    EXPECT_EQ(alarms, QStringList({"35124.99653", "35131.99653"}));

    // A lead time without ":" becomes "00:00": the alarm rings at the start.
    buffer = Meeting(D(1996, 2, 1), QTime(10, 30));
    buffer.Lead_Time = "";
    SaveAppointmentSeries(files, buffer, Repeat::NoRepeat, 0, D(1996, 2, 1), D(1996, 2, 1),
                          QTime(10, 30), isam::put::InsertOnly);
    // 1 February 1996 is day 35096 and 10:30 is .43750. With no lead time the alarm is the same
    // number as the key.
    ASSERT_EQ(engine->VMXGet(files.appt, 0, isam::op::Exact, "35096.43750", ik, pk, f), 0);
    ApptRecord r;
    FromFields(f, r);
    EXPECT_EQ(r.Lead_Time, "00:00");
    EXPECT_EQ(r.Alarm_Time, "35096.43750");
}

TEST_F(SeriesTest, TakenSlotsAreReportedBeforeAnythingIsWrittenAndLeftAlone) {
    ApptRecord other = Meeting(D(1996, 1, 3), QTime(9, 0));
    other.Description = "Dentist";
    // The conflict that exists before the save begins: 3 January, in the middle of the series.
    WriteAppt(other);
    ApptRecord late = other;  // will be written by another program during the first message
    late.Date = StoredDate(D(1996, 1, 5));
    late.Description = "Came in meanwhile";
    // The copy still has the alarm of 3 January, so it is worked out again for the 5th.
    late.Alarm_Time = ApptAlarmKey(late);

    // A second engine with its own handle stands in for another program on the same files.
    auto second = isam::CreateSqliteEngine();
    isam::Handle peer = isam::kNoHandle;
    ASSERT_EQ(second->VMXOpen(files.place.dataDir + kApptSet, 0, isam::Read_Write_Shared, peer), 0);
    WatchingHost watching;
    // Shares the engine and the open appointment handle with the fixture but reports to the
    // watching host, so messages arrive at the hook.
    CalendarFiles mine(*engine, watching);
    mine.appt = files.appt;
    int recordsAtMessage = -1;
    int noteWriteAtMessage = -1;
    watching.onMessage = [&](const QString&) {
        // Acts only on the first message. The count starts at -1, which no real count can be, and
        // so also marks that the hook has not run yet.
        if (recordsAtMessage >= 0) return;
        recordsAtMessage = RecordCount(files.appt);
        // Nobody holds the write lock while the box waits: another program can write.
        noteWriteAtMessage = second->VMXWriteNote(peer, "Probe", "x");
        // Fills 5 January after the series was checked and before it is written. The check could
        // not see this record, so the write itself has to notice the taken slot and report it.
        ASSERT_EQ(second->VMXPut(peer, ApptRecordKey(late), ToFields(late), isam::put::Write), 0);
    };

    const SeriesResult r =
        SaveAppointmentSeries(mine, Meeting(D(1996, 1, 1), QTime(9, 0)), Repeat::EveryDay, 0,
                              D(1996, 1, 1), D(1996, 1, 7), QTime(9, 0), isam::put::InsertOnly);
    second->VMXClose(peer);

    // One record, the dentist: no part of the series was in the store when the first box came up.
    EXPECT_EQ(recordsAtMessage, 1) << "the message came before the series was written";
    EXPECT_EQ(noteWriteAtMessage, 0);
    // The first message comes from the check, the second from the write. Both have the same
    // wording and both dates land in `conflicts`.
    EXPECT_EQ(watching.MessageTexts(), QStringList({"Schedule Conflict on January 03, 1996",
                                                    "Schedule Conflict on January 05, 1996"}));
    EXPECT_EQ(watching.Messages().value(0).style, MsgStyle::Information);
    EXPECT_EQ(watching.Messages().value(0).title, "Oravel");
    EXPECT_EQ(r.conflicts, QList<QDate>({D(1996, 1, 3), D(1996, 1, 5)}));
    // Seven days less the 3rd and the 5th.
    EXPECT_EQ(r.written, 5);
    // 1 January was free, so the first occurrence went in; conflicts further on do not change
    // firstCode.
    EXPECT_EQ(r.firstCode, 0);
    EXPECT_EQ(StoredDates().size(), 7);
    QStringList descriptions;
    for (const ApptRecord& a : Appointments()) descriptions << a.Description;
    EXPECT_EQ(descriptions.filter("Team meeting").size(), 5);
    // The list is in key order and there is one record a day, so index 2 is 3 January and index 4
    // the 5th. Both still hold the other text.
    EXPECT_EQ(descriptions[2], "Dentist");
    EXPECT_EQ(descriptions[4], "Came in meanwhile");
    // The pointer is back to the default once the save returns, conflicts or not.
    EXPECT_EQ(watching.CurrentPointer(), Pointer::Default);
}

TEST_F(SeriesTest, FirstWriteModeReplacesOrReportsTheFirstSlot) {
    ApptRecord old = Meeting(D(1996, 1, 1), QTime(9, 0));
    old.Description = "Old text";
    WriteAppt(old);
    // Insert-only: the first slot is taken; the rest of the series is still written.
    SeriesResult r =
        SaveAppointmentSeries(files, Meeting(D(1996, 1, 1), QTime(9, 0)), Repeat::EveryDay, 0,
                              D(1996, 1, 1), D(1996, 1, 2), QTime(9, 0), isam::put::InsertOnly);
    // Saved() speaks for the first occurrence only: it is false here although 2 January was
    // written, as the count of two below shows.
    EXPECT_EQ(r.firstCode, isam::code::Duplicate);
    EXPECT_FALSE(r.Saved());
    EXPECT_EQ(host.MessageTexts(), QStringList({"Schedule Conflict on January 01, 1996"}));
    EXPECT_EQ(Appointments().value(0).Description, "Old text");
    EXPECT_EQ(Appointments().size(), 2);
    // Insert or replace (an edited item whose old record is gone): the first record is
    // replaced, later taken slots are still conflicts.
    host.ClearRecords();
    // The write mode covers just the first occurrence. 1 January is replaced, while 2 January,
    // written by the call before, is reported as taken.
    r = SaveAppointmentSeries(files, Meeting(D(1996, 1, 1), QTime(9, 0)), Repeat::EveryDay, 0,
                              D(1996, 1, 1), D(1996, 1, 2), QTime(9, 0), isam::put::Write);
    EXPECT_TRUE(r.Saved());
    EXPECT_EQ(Appointments().value(0).Description, "Team meeting");
    EXPECT_EQ(host.MessageTexts(), QStringList({"Schedule Conflict on January 02, 1996"}));
}

TEST_F(SeriesTest, UnusableDayCountAndStorageFailuresWriteNothing) {
    for (int n : {0, -1}) {
        const SeriesResult r =
            SaveAppointmentSeries(files, Meeting(D(1996, 1, 1), QTime(9, 0)), Repeat::EveryNDays, n,
                                  D(1996, 1, 1), D(1996, 12, 31), QTime(9, 0), 1);
        // NextRepeatDate has no next date for 0 or -1. The series is refused as a whole, and not
        // quietly saved as a single item.
        EXPECT_TRUE(r.refused);
        EXPECT_EQ(host.MessageTexts(), QStringList({kBadRepeatDaysMessage}));
        // Cleared after the appointment and again after the to-do save, so the next count starts
        // with no messages.
        host.ClearRecords();
        EXPECT_TRUE(SaveToDoSeries(files, TodoRecord{}, Repeat::EveryNDays, n, D(1996, 1, 1),
                                   D(1996, 12, 31), 0)
                        .refused);
        host.ClearRecords();
    }
    EXPECT_EQ(RecordCount(files.appt), 0);
    EXPECT_EQ(RecordCount(files.todo), 0);

    // A file the user may not write: the failure is shown, never taken for a save.
    CalendarFiles readOnly(*engine, host);
    // A second handle on the same file, open for reading only, makes every write through it fail.
    ASSERT_EQ(
        engine->VMXOpen(files.place.dataDir + kApptSet, 0, isam::Read_Only_Shared, readOnly.appt),
        0);
    const SeriesResult r =
        SaveAppointmentSeries(readOnly, Meeting(D(1996, 1, 1), QTime(9, 0)), Repeat::EveryDay, 0,
                              D(1996, 1, 1), D(1996, 1, 3), QTime(9, 0), 1);
    engine->VMXClose(readOnly.appt);
    // Storage failures are returned in `code`, apart from the conflicts, and Saved() is false for
    // them too.
    EXPECT_EQ(r.code, isam::code::ReadOnly);
    EXPECT_FALSE(r.Saved());
    // One message although the series has three dates: the save stops at the first failure and
    // does not repeat it for each date.
    EXPECT_EQ(host.MessageTexts(), QStringList({DbErrorText(isam::code::ReadOnly)}));
    EXPECT_EQ(RecordCount(files.appt), 0);
}

TEST_F(SeriesTest, TimeSlotTestReadsTheStoredKey) {
    WriteAppt(Meeting(D(1996, 1, 1), QTime(9, 0)));
    WriteAppt(Meeting(D(1920, 6, 1), QTime(9, 0)));  // a day number of four digits
    EXPECT_TRUE(IsTimeSlotTaken(files, D(1996, 1, 1), QTime(9, 0)));
    // 400 milliseconds are about 0.0000046 of a day, so the key still rounds to .37500.
    EXPECT_TRUE(IsTimeSlotTaken(files, D(1996, 1, 1), QTime(9, 0, 0, 400)))
        << "times that differ beyond the fifth decimal share a key";
    // The same slot asked for as a day number with fraction: 35065 is 1 January 1996 and .375 is
    // 9:00.
    EXPECT_TRUE(IsTimeSlotTaken(files, 35065.375));
    // One minute is about .00069 of a day, enough for a different key.
    EXPECT_FALSE(IsTimeSlotTaken(files, D(1996, 1, 1), QTime(9, 1)));
    EXPECT_FALSE(IsTimeSlotTaken(files, D(1996, 1, 2), QTime(9, 0)));
    EXPECT_TRUE(IsTimeSlotTaken(files, D(1920, 6, 1), QTime(9, 0)));
}

TEST_F(SeriesTest, DeletingASeries) {
    const ApptRecord buffer = Meeting(D(1996, 1, 1), QTime(9, 0));
    // Records at the keys of the series go, whoever wrote them; others stay.
    for (int day : {1, 2, 4}) WriteAppt(Meeting(D(1996, 1, day), QTime(9, 0)));
    ApptRecord stranger = Meeting(D(1996, 1, 3), QTime(9, 0));
    stranger.Description = "Someone else";
    WriteAppt(stranger);
    // Same day as the stranger's record but an hour later, so its key is not in the series and it
    // has to survive.
    WriteAppt(Meeting(D(1996, 1, 3), QTime(10, 0)));
    SeriesResult r = DeleteAppointmentSeries(files, buffer, Repeat::EveryDay, 0, D(1996, 1, 2),
                                             D(1996, 1, 3), QTime(9, 0));
    // The 9:00 records of 2 and 3 January, the second one with a different description: only the
    // key decides.
    EXPECT_EQ(r.written, 2);
    EXPECT_TRUE(host.Messages().isEmpty()) << "a series is deleted without asking";
    // The 3 January left here is the 10:00 meeting.
    EXPECT_EQ(StoredDates(), QList<QDate>({D(1996, 1, 1), D(1996, 1, 3), D(1996, 1, 4)}));

    // A missing first record is a conflict; the later ones are deleted without a word.
    r = DeleteAppointmentSeries(files, buffer, Repeat::EveryDay, 0, D(1996, 1, 2), D(1996, 1, 4),
                                QTime(9, 0));
    // Of the three dates 2 and 3 January are already gone at 9:00. Only the missing first one
    // brings the message; the 3rd is passed over in silence and the 4th is deleted.
    EXPECT_EQ(host.MessageTexts(), QStringList({"Schedule Conflict"}));
    EXPECT_EQ(StoredDates(), QList<QDate>({D(1996, 1, 1), D(1996, 1, 3)}));
    host.ClearRecords();

    // A single item is confirmed first; No keeps it, Yes deletes only it, whatever the Repeat
    // Through date says.
    WriteAppt(Meeting(D(1996, 1, 2), QTime(9, 0)));
    // The answer has to be queued before the call, since the box is answered while the deletion
    // runs.
    host.QueueAnswer(Answer::No);
    r = DeleteAppointmentSeries(files, buffer, Repeat::NoRepeat, 0, D(1996, 1, 1), D(1996, 1, 3),
                                QTime(9, 0));
    EXPECT_TRUE(r.cancelled);
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, "Deleting......'Team meeting' Are You Sure?");
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::YesNo + MsgStyle::Information);
    EXPECT_EQ(host.Messages()[0].title, "Vantorix");
    // Nothing has gone: 1 January and the new 2 January at 9:00, and 3 January at 10:00.
    EXPECT_EQ(RecordCount(files.appt), 3);
    host.QueueAnswer(Answer::Yes);
    r = DeleteAppointmentSeries(files, buffer, Repeat::NoRepeat, 0, D(1996, 1, 1), D(1996, 1, 3),
                                QTime(9, 0));
    EXPECT_EQ(r.written, 1);
    // Only 1 January is gone. The record of 2 January lies within the Repeat Through date and
    // stays all the same.
    EXPECT_EQ(StoredDates(), QList<QDate>({D(1996, 1, 2), D(1996, 1, 3)}));
}

TEST_F(SeriesTest, ToDoSeriesWriteAndDelete) {
    TodoRecord todo;
    todo.Priority = "A";
    // The two leading blanks are kept in the record but not in the key: lookups for "Pay rent"
    // find it, while the question further down shows the text with its blanks.
    todo.Description = "  Pay rent";
    todo.Date = StoredDate(D(1996, 1, 31));
    todo.Notes = "by transfer";
    const QString existing = TodoKey("A", "Pay rent", "March 31, 1996");
    TodoRecord kept = todo;
    kept.Date = "March 31, 1996";
    kept.Notes = "already there";
    // Takes the March slot of the series before it is saved.
    WriteTodo(kept);

    SeriesResult r = SaveToDoSeries(files, todo, Repeat::LastDate, 0, D(1996, 1, 31),
                                    D(1996, 4, 30), isam::put::InsertOnly);
    EXPECT_TRUE(host.Messages().isEmpty()) << "to-do writes report nothing";
    // The month ends from January to April are four dates, and March is taken. Unlike
    // appointments, a taken to-do is passed over without a message.
    EXPECT_EQ(r.written, 3);
    for (const char* date : {"January 31, 1996", "February 29, 1996", "April 30, 1996"})
        EXPECT_TRUE(HasTodo(TodoKey("A", "Pay rent", date))) << date;
    QString ik, pk;
    isam::Fields f;
    // Reads the March record back to show that it was left alone and not replaced.
    ASSERT_EQ(engine->VMXGet(files.todo, 0, isam::op::Exact, existing, ik, pk, f), 0);
    TodoRecord read;
    FromFields(f, read);
    EXPECT_EQ(read.Notes, "already there");
    // 29 February 1996 is day 35124, the number the date index key starts with. The lookup gives
    // back the record's primary key in `pk`.
    ASSERT_EQ(engine->VMXGet(files.todo, kTodoDateIndex, isam::op::Exact, "35124n", ik, pk, f), 0);
    EXPECT_EQ(pk, TodoKey("A", "Pay rent", "February 29, 1996"));

    // The first key is the item's own; later ones follow the rule from the first date.
    TodoRecord opened = todo;
    opened.Date = "February 29, 1996";
    r = DeleteToDoSeries(files, opened, Repeat::LastDate, 0, D(1996, 2, 29), D(1996, 3, 31));
    // 29 February and 31 March. The March record goes too, though this series did not write it,
    // because its key matches.
    EXPECT_EQ(r.written, 2);
    // 31 January lies before the first date and 30 April after the last, so both stay.
    EXPECT_EQ(RecordCount(files.todo), 2);
    EXPECT_FALSE(HasTodo(existing));
    host.QueueAnswer(Answer::Yes);
    r = DeleteToDoSeries(files, todo, Repeat::NoRepeat, 0, D(1996, 1, 31), D(1996, 4, 30));
    EXPECT_EQ(host.MessageTexts(), QStringList({"Deleting......'  Pay rent' Are You Sure?"}));
    // Only the item of 31 January is deleted; April stays although the through date covers it.
    EXPECT_EQ(RecordCount(files.todo), 1);
    EXPECT_TRUE(HasTodo(TodoKey("A", "Pay rent", "April 30, 1996")));
}

}  // namespace
}  // namespace oravel
