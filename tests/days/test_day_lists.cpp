// What the day panes read and write: the appointment listing of a day with its title, notes and
// the month's day marks; the to-do listing with rollover and filters; Done, priority and notes
// changes; day notes; moves and copies onto other days; the listing dropped onto the to-do list.
#include <gtest/gtest.h>

#include <memory>

#include "days/day_lists.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "platform/text/datetext.h"
#include "store/access.h"
#include "store/records.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

namespace code = isam::code;

// Fixture for the day pane tests. It opens a set of files through CalendarSetTest, and its helpers
// write records directly and reduce listings to plain lists of keys or texts, so that a test can
// compare both content and order in one expectation.
class DayLists : public test::CalendarSetTest {
  protected:
    // Dates are stored and keyed with their month name, as in "February 01, 1996", so the locale
    // is fixed before anything is written. The wrapper is needed because a fatal failure inside
    // OpenFileSets would otherwise only leave that function and let SetUp go on.
    void SetUp() override {
        SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_NO_FATAL_FAILURE(OpenFileSets());
    }

    // Writes an appointment record (kind 1, 2 or 3) and returns its key.
    QString PutAppt(int type, const QDate& day, const QString& start, const QString& end,
                    const QString& description, const QString& color = {},
                    const QString& notes = {}, const QString& categories = {}) {
        ApptRecord r;
        // Starts from a blank record so that the fields not set below are defined. Categories is
        // still overwritten, by default with an empty mask, which the filter tests show to be
        // different from a mask of zeros.
        BlankAppt(r);
        r.Type = type;
        r.Date = StoredDate(day);
        r.Start_Time = start;
        r.End_Time = end;
        r.Description = description;
        r.Color = color;
        r.Notes = notes;
        r.Categories = categories;
        return WriteAppt(r);
    }
    // The key returned is built from priority, description and date, for example "A - Write
    // report", a tab and "February 01, 1996". Changing one of the three therefore gives the item a
    // new key.
    QString PutTodo(const QString& priority, const QString& description, const QDate& day,
                    const QString& notes = {}, const QString& categories = {}) {
        TodoRecord r;
        BlankTodo(r);
        r.Priority = priority;
        r.Description = description;
        r.Date = StoredDate(day);
        r.Notes = notes;
        r.Categories = categories;
        return WriteTodo(r);
    }
    // Any result other than Ok counts as absent, so a read error looks the same as a missing
    // record.
    bool HasAppt(const QString& key) {
        ApptRecord r;
        return ReadAppt(files, key, r) == code::Ok;
    }
    bool HasTodo(const QString& key) {
        TodoRecord r;
        return ReadToDo(files, key, r) == code::Ok;
    }
    QStringList TodoKeys(const QDate& selected, const QDateTime& now, int rollover = 100,
                         const CategoryFilter& filter = {}) {
        QList<TodoLine> lines;
        // The result code is dropped here: a failed read shows up only as an empty list.
        ReadToDoListing(files, selected, now, rollover, filter, lines);
        QStringList keys;
        for (const TodoLine& line : lines) keys << line.key;
        return keys;
    }
    QStringList ApptTexts(const QDate& selected, const CategoryFilter& filter = {},
                          int timeStyle = 0) {
        DayListing listing;
        // Accepts every code up to NoRecord instead of demanding Ok, so a read that ends with
        // NoRecord still has its lines checked.
        EXPECT_LE(ReadDayListing(files, selected, filter, listing, timeStyle), code::NoRecord);
        QStringList texts;
        for (const ApptLine& line : listing.lines) texts << line.text;
        return texts;
    }
};

// Day number 35096 in the keys. The time follows as a fraction of the day: 09:00 is 9/24, which
// gives "35096.37500".
const QDate kFeb1(1996, 2, 1);

// Covers one listing from end to end. Records surround the month on both sides, the two
// appointments of the day are written in reverse order, and the other days each carry a different
// case for the day marks.
TEST_F(DayLists, DayListingHasTheLinesTitleNotesAndDayMarksOfTheMonth) {
    PutAppt(1, QDate(1996, 1, 31), "09:00 AM", "10:00 AM", "Last of January", "red");
    PutAppt(1, kFeb1, "02:00 PM", "03:00 PM", "Review", "phone", "agenda");
    PutAppt(1, kFeb1, "09:00 AM", "10:00 AM", "Dentist", "green");
    PutAppt(2, kFeb1, "12:00 AM", "12:00 AM", "Board day", "blue");
    PutAppt(3, kFeb1, "", "", kDayNotesDescription, "", "bring the slides");
    PutAppt(1, QDate(1996, 2, 2), "08:00 AM", "08:30 AM", "Walk");
    PutAppt(3, QDate(1996, 2, 3), "", "", kDayNotesDescription, "", "only notes");
    PutAppt(2, QDate(1996, 2, 10), "12:00 AM", "12:00 AM", "Party", "purple");
    PutAppt(2, QDate(1996, 2, 11), "12:00 AM", "12:00 AM", "Green day", "green");
    PutAppt(2, QDate(1996, 2, 12), "12:00 AM", "12:00 AM", "Grey day", "grey");
    PutAppt(1, QDate(1996, 3, 1), "09:00 AM", "10:00 AM", "First of March", "red");
    PutAppt(1, QDate(1996, 3, 2), "09:00 AM", "10:00 AM", "Out of range", "red");

    DayListing listing;
    EXPECT_LE(ReadDayListing(files, kFeb1, {}, listing), code::NoRecord);
    ASSERT_EQ(listing.lines.size(), 2);
    EXPECT_EQ(listing.lines[0].text, "09:00 AM - 10:00 AM Dentist");
    // Dentist was written after Review but comes first, because the lines follow the start time
    // and not the order of writing.
    EXPECT_EQ(listing.lines[0].key, "35096.37500");
    EXPECT_EQ(listing.lines[0].mark, (ItemMark{false, 10, 0, false}));
    EXPECT_EQ(listing.lines[1].text, "02:00 PM - 03:00 PM Review");
    EXPECT_TRUE(listing.lines[1].mark.telephone);
    EXPECT_TRUE(listing.lines[1].mark.notes);
    EXPECT_TRUE(listing.hasTitle);
    EXPECT_EQ(listing.title, "Board day");
    EXPECT_EQ(listing.titlePalette, 9);
    EXPECT_TRUE(listing.hasDayNotes);
    EXPECT_EQ(listing.dayNotes, "bring the slides");

    // The first record of a day decides its colour; notes alone and other months mark nothing.
    const QMap<int, int> marks{{1, 9}, {2, 12}, {10, 12}, {11, 10}, {12, 8}};
    // Day 1 takes 9 from its blue title at 12:00 AM, which precedes the green 09:00 appointment.
    // Day 2 has no colour and day 10 an unknown one, so both get 12. Day 3 has only notes and is
    // missing from the map.
    EXPECT_EQ(listing.dayMarks, marks);

    // The title line takes the day-title colours, which differ from the grid's for green.
    EXPECT_LE(ReadDayListing(files, QDate(1996, 2, 11), {}, listing), code::NoRecord);
    // The same green title gives 10 as a day mark above and 2 here, so the two colour lookups must
    // stay separate.
    EXPECT_EQ(listing.titlePalette, 2);
    EXPECT_TRUE(listing.lines.isEmpty());
    EXPECT_FALSE(listing.hasDayNotes);
    EXPECT_LE(ReadDayListing(files, QDate(1996, 2, 10), {}, listing), code::NoRecord);
    EXPECT_EQ(listing.titlePalette, 12) << "an unknown colour is light red";

    // The 1st of the next month and the last day of the previous one are read, not marked.
    EXPECT_LE(ReadDayListing(files, QDate(1996, 3, 1), {}, listing), code::NoRecord);
    ASSERT_EQ(listing.lines.size(), 1);
    EXPECT_EQ(listing.lines[0].text, "09:00 AM - 10:00 AM First of March");
    // Seen from March, the record called "Out of range" lies inside the month and is marked; that
    // name fits only the February listing.
    EXPECT_EQ(listing.dayMarks, (QMap<int, int>{{1, 12}, {2, 12}}));
}

// After a change of the clock setting a day holds times stored in both styles; the list shows
// every one in the current style (the start from the key), and the stored texts stay.
TEST_F(DayLists, TimesAreShownInTheCurrentClockStyleWhicheverStyleStoredThem) {
    // Stored with seconds and without AM or PM, the form that has to be converted when the current
    // style is the 12-hour one.
    const QString key24 = PutAppt(1, kFeb1, "08:00:00", "09:00:00", "Stored 24");
    PutAppt(1, kFeb1, "03:00 PM", "04:00 PM", "Stored 12");
    PutAppt(1, kFeb1, "12:00 PM", "", "Noon without end");
    PutAppt(1, kFeb1, "12:30 AM", "soon", "End no time");
    struct Case {
        int timeStyle;
        QStringList lines;
    };
    // Style 0 shows 12-hour times and style 1 shows 24-hour times. An end that is no time, such as
    // "soon", is shown as stored. An empty end leaves its place in the line blank, hence the two
    // spaces after the dash. The order is the same in both styles, since it does not depend on the
    // text shown.
    const Case cases[] = {
        {0,
         {"12:30 AM - soon End no time", "08:00 AM - 09:00 AM Stored 24",
          "12:00 PM -  Noon without end", "03:00 PM - 04:00 PM Stored 12"}},
        {1,
         {"00:30 - soon End no time", "08:00 - 09:00 Stored 24", "12:00 -  Noon without end",
          "15:00 - 16:00 Stored 12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeStyle);
        EXPECT_EQ(ApptTexts(kFeb1, {}, c.timeStyle), c.lines);
    }
    ApptRecord stored;
    ASSERT_EQ(ReadAppt(files, key24, stored), code::Ok);
    // Showing the day in either style must not rewrite the record, so the text is still the one
    // written at the top.
    EXPECT_EQ(stored.Start_Time, "08:00:00");
}

TEST_F(DayLists, NothingIsReadWhileTheFileIsNotOpen) {
    PutAppt(1, kFeb1, "09:00 AM", "10:00 AM", "Dentist");
    PutTodo("A", "Call", kFeb1);
    // The records are written first and the handles cleared afterwards, so an empty listing proves
    // that nothing was read and not merely that the day was empty.
    files.appt = isam::kNoHandle;
    files.todo = isam::kNoHandle;
    DayListing listing;
    EXPECT_EQ(ReadDayListing(files, kFeb1, {}, listing), code::BadHandle);
    EXPECT_TRUE(listing.lines.isEmpty());
    EXPECT_TRUE(TodoKeys(kFeb1, QDateTime(kFeb1, QTime(9, 0))).isEmpty());
}

// Each record has a different relation to the two chosen categories, the first two positions of
// the 18-character mask: both set, one set, none set, or no mask at all. Each logic is then
// checked against the same six records.
TEST_F(DayLists, AppointmentFilterWithEachLogic) {
    const QString both = "110000000000000000", first = "100000000000000000",
                  second = "010000000000000000", none = "000000000000000000";
    PutAppt(1, kFeb1, "08:00 AM", "09:00 AM", "Both", "", "", both);
    PutAppt(1, kFeb1, "09:00 AM", "10:00 AM", "First", "", "", first);
    PutAppt(1, kFeb1, "10:00 AM", "11:00 AM", "Second", "", "", second);
    PutAppt(1, kFeb1, "11:00 AM", "12:00 PM", "None", "", "", none);
    PutAppt(1, kFeb1, "01:00 PM", "02:00 PM", "Empty", "", "", "");
    PutAppt(3, kFeb1, "", "", kDayNotesDescription, "", "notes stay", none);

    auto line = [](const char* start, const char* end, const char* d) {
        return QString("%1 - %2 %3").arg(start, end, d);
    };
    const QString lBoth = line("08:00 AM", "09:00 AM", "Both");
    const QString lFirst = line("09:00 AM", "10:00 AM", "First");
    const QString lSecond = line("10:00 AM", "11:00 AM", "Second");
    const QString lNone = line("11:00 AM", "12:00 PM", "None");
    const QString lEmpty = line("01:00 PM", "02:00 PM", "Empty");
    const struct {
        int logic;
        QStringList expected;
    } cases[] = {
        {FilterLogic::All, {lBoth}},
        {FilterLogic::Any, {lBoth, lFirst, lSecond}},
        // An empty mask has neither "1" nor "0" at the chosen positions.
        {FilterLogic::None, {lNone}},
        {FilterLogic::NotAll, {lFirst, lSecond, lNone}},
    };
    for (const auto& c : cases) {
        const CategoryFilter filter{both, c.logic};
        EXPECT_EQ(ApptTexts(kFeb1, filter), c.expected) << "logic " << c.logic;
        DayListing listing;
        EXPECT_LE(ReadDayListing(files, kFeb1, filter, listing), code::NoRecord);
        // The notes record carries a mask of zeros, which All and Any would reject if the filter
        // were applied to it.
        EXPECT_TRUE(listing.hasDayNotes) << "day notes are never filtered";
        for (const ApptLine& l : listing.lines)
            EXPECT_EQ(l.mark.swatch, 11) << "uncoloured lines are light cyan under a filter";
    }
    // The five lines include the one with an empty mask, which no logic above lets through. The
    // day notes are a record of the same day but not a line.
    EXPECT_EQ(ApptTexts(kFeb1, {none, FilterLogic::All}).size(), 5) << "all zeros: no filter";
}

// The filter is applied before the first record of a day is chosen. Without a filter the blue
// title marks day 5 with 9; with the work filter the title drops out and the uncoloured
// appointment marks it with 12. The title line of the day itself disappears as well.
TEST_F(DayLists, AFilteredOutTitleLeavesTheDayToItsFirstRemainingRecord) {
    const QString work = "100000000000000000";
    PutAppt(2, QDate(1996, 2, 5), "12:00 AM", "12:00 AM", "Holiday", "blue", "",
            "010000000000000000");
    PutAppt(1, QDate(1996, 2, 5), "09:00 AM", "10:00 AM", "Call", "", "", work);
    DayListing listing;
    EXPECT_LE(ReadDayListing(files, kFeb1, {}, listing), code::NoRecord);
    EXPECT_EQ(listing.dayMarks.value(5), 9);
    EXPECT_LE(ReadDayListing(files, kFeb1, {work, FilterLogic::All}, listing), code::NoRecord);
    EXPECT_EQ(listing.dayMarks.value(5), 12);
    EXPECT_LE(ReadDayListing(files, QDate(1996, 2, 5), {work, FilterLogic::All}, listing),
              code::NoRecord);
    EXPECT_FALSE(listing.hasTitle);
}

// The selected day is also the current day here, which is what brings in older items. Done
// yesterday stays out because it is completed, Tomorrow because it lies ahead, and the item 101
// days old because it is past the limit of 100.
TEST_F(DayLists, RolloverListsUncompletedItemsOfTheLastDaysOnToday) {
    const QDate today(1996, 6, 15);
    const QString day100 = PutTodo("A", "Hundred days", today.addDays(-100));
    const QString day101 = PutTodo("A", "Hundred and one", today.addDays(-101));
    const QString doneYesterday = PutTodo("X", "Done yesterday", today.addDays(-1));
    const QString doneToday = PutTodo("X", "Done today", today);
    const QString openToday = PutTodo("B", "Open today", today, "with notes");
    const QString tomorrow = PutTodo("A", "Tomorrow", today.addDays(1));

    const struct {
        QTime time;
        // The oldest day of the window moves on at noon: at 11:59 the item of exactly 100 days ago
        // is listed, at 12:01 it is gone. Items of today are listed at any of these times.
        QStringList expected;
    } cases[] = {
        {QTime(11, 59), {day100, doneToday, openToday}},
        {QTime(0, 0), {day100, doneToday, openToday}},
        {QTime(12, 1), {doneToday, openToday}},
        {QTime(23, 59), {doneToday, openToday}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TodoKeys(today, QDateTime(today, c.time)), c.expected)
            << c.time.toString().toStdString();

    // Another selected day lists that day alone, done items included.
    EXPECT_EQ(TodoKeys(today.addDays(-1), QDateTime(today, QTime(9, 0))),
              QStringList{doneYesterday});
    EXPECT_EQ(TodoKeys(today.addDays(-100), QDateTime(today, QTime(9, 0))), QStringList{day100});
    // The notes mark comes from the index key.
    QList<TodoLine> lines;
    ReadToDoListing(files, today, QDateTime(today, QTime(13, 0)), 100, {}, lines);
    // At 13:00 the item 100 days old has dropped out, so index 0 is the done item and index 1 the
    // open one. Only the open one was stored with notes, which is the final true in its mark.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1].mark, (ItemMark{false, 10, 0, true}));
    EXPECT_EQ(lines[0].mark, (ItemMark{false, 0, 15, false}));
    // A rollover of 0 (or less) still lists today.
    EXPECT_EQ(TodoKeys(today, QDateTime(today, QTime(9, 0)), 0),
              (QStringList{doneToday, openToday}));
    EXPECT_EQ(TodoKeys(today, QDateTime(today, QTime(9, 0)), -5),
              (QStringList{doneToday, openToday}));
    (void)tomorrow;
}

// The same four rules as for appointments, with the chosen positions moved to the third and fourth
// place of the mask. The selected day is three days before the current one, so rollover plays no
// part in the result.
TEST_F(DayLists, ToDoFilterWithEachLogic) {
    const QString cats = "001100000000000000";
    const QString both = PutTodo("A", "Both", kFeb1, "", cats);
    const QString one = PutTodo("A", "One", kFeb1, "", "001000000000000000");
    const QString none = PutTodo("A", "None", kFeb1, "", "000000000000000000");
    const struct {
        int logic;
        QStringList expected;
    } cases[] = {
        {FilterLogic::All, {both}},
        {FilterLogic::Any, {both, one}},
        {FilterLogic::None, {none}},
        {FilterLogic::NotAll, {none, one}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TodoKeys(kFeb1, QDateTime(kFeb1.addDays(3), QTime(9, 0)), 100, {cats, c.logic}),
                  c.expected)
            << "logic " << c.logic;
}

// Completing an item changes its priority to X and its date to the day shown. Both are part of the
// key, so the item moves to a new record and the old key must be gone, otherwise it would be
// listed on both days.
TEST_F(DayLists, DoneStoresTheItemAsDoneOnTheShownDay) {
    const QString key = PutTodo("A", "Call the bank", QDate(1996, 1, 20), "account 12");
    const QDate shown(1996, 2, 1);
    ASSERT_EQ(MarkToDoDone(files, key, shown), code::Ok);
    EXPECT_FALSE(HasTodo(key));
    const QString done = "X - Call the bank\tFebruary 01, 1996";
    TodoRecord r;
    ASSERT_EQ(ReadToDo(files, done, r), code::Ok);
    EXPECT_EQ(r.Priority, "X");
    EXPECT_EQ(r.Date, "February 01, 1996");
    // The index value is the day number with an "n" behind it when the item has notes, so it must
    // follow the new date and keep the suffix.
    EXPECT_EQ(r.Date_Index, "35096n");
    EXPECT_EQ(r.Notes, "account 12");
    EXPECT_EQ(TodoKeys(shown, QDateTime(shown, QTime(9, 0))), QStringList{done});
    EXPECT_TRUE(TodoKeys(QDate(1996, 1, 20), QDateTime(shown, QTime(9, 0))).isEmpty());
}

TEST_F(DayLists, PriorityChangeRemovesTheOldRecord) {
    const QString key = PutTodo("B", "Write report", kFeb1, "", "100000000000000000");
    ASSERT_EQ(SetToDoPriority(files, key, "A", kFeb1), code::Ok);
    EXPECT_EQ(TodoKeys(kFeb1, QDateTime(kFeb1.addDays(5), QTime(9, 0))),
              QStringList{"A - Write report\tFebruary 01, 1996"});
    TodoRecord r;
    ASSERT_EQ(ReadToDo(files, "A - Write report\tFebruary 01, 1996", r), code::Ok);
    EXPECT_EQ(r.Categories, "100000000000000000") << "the rest of the item is kept";

    // "&Done" from the pop-up dates the item on the day shown.
    ASSERT_EQ(SetToDoPriority(files, "A - Write report\tFebruary 01, 1996", "X", QDate(1996, 2, 3)),
              code::Ok);
    EXPECT_TRUE(HasTodo("X - Write report\tFebruary 03, 1996"));
    EXPECT_FALSE(HasTodo("A - Write report\tFebruary 01, 1996"));
}

// The two items differ in priority only, so raising B to A would give it the key of the other. The
// change must end in Duplicate before the old record is removed, or one of the two items would be
// lost.
TEST_F(DayLists, PriorityChangeOntoAnExistingItemKeepsBoth) {
    const QString a = PutTodo("A", "Pay rent", kFeb1, "the A notes");
    const QString b = PutTodo("B", "Pay rent", kFeb1, "the B notes");
    EXPECT_EQ(SetToDoPriority(files, b, "A", kFeb1), code::Duplicate);
    TodoRecord r;
    ASSERT_EQ(ReadToDo(files, a, r), code::Ok);
    EXPECT_EQ(r.Notes, "the A notes") << "the other item is not overwritten";
    EXPECT_TRUE(HasTodo(b)) << "the changed item stays where it was";
}

TEST_F(DayLists, NotesOfToDoItemsAndAppointmentsAreWrittenBack) {
    const QString key = PutTodo("C", "Read", kFeb1);
    ASSERT_EQ(SetToDoNotes(files, key, "chapter 3"), code::Ok);
    TodoRecord r;
    ASSERT_EQ(ReadToDo(files, key, r), code::Ok);
    EXPECT_EQ(r.Notes, "chapter 3");
    EXPECT_EQ(r.Date_Index, "35096n");
    ASSERT_EQ(SetToDoNotes(files, key, ""), code::Ok);
    ASSERT_EQ(ReadToDo(files, key, r), code::Ok);
    // Clearing the notes must take the "n" off again, since the list reads its notes mark from
    // this index value.
    EXPECT_EQ(r.Date_Index, "35096");

    const QString appt = PutAppt(1, kFeb1, "09:00 AM", "10:00 AM", "Dentist");
    ASSERT_EQ(SetApptNotes(files, appt, "bring the card"), code::Ok);
    DayListing listing;
    EXPECT_LE(ReadDayListing(files, kFeb1, {}, listing), code::NoRecord);
    ASSERT_EQ(listing.lines.size(), 1);
    EXPECT_EQ(listing.lines[0].record.Notes, "bring the card");
    EXPECT_TRUE(listing.lines[0].mark.notes);
    // No appointment has this key. Writing notes to it reports NoRecord and does not create one.
    EXPECT_EQ(SetApptNotes(files, "35096.99999", "lost?"), code::NoRecord);
}

TEST_F(DayLists, DayNotesAreWrittenAndDeletingTheLastCharacterDeletesTheRecord) {
    ASSERT_EQ(WriteDayNotes(files, kFeb1, "pick up the kids", false), code::Ok);
    ApptRecord r;
    // The key of the day notes is the bare day number without a time fraction, so a day has one
    // such record at most.
    ASSERT_EQ(ReadAppt(files, "35096", r), code::Ok);
    EXPECT_EQ(r.Type, ApptType::DayNotes);
    EXPECT_EQ(r.Date, "February 01, 1996");
    EXPECT_EQ(r.Description, "Notes for Today");
    EXPECT_EQ(r.Categories, "000000000000000000");
    EXPECT_EQ(r.Start_Time, "");
    DayListing listing;
    EXPECT_LE(ReadDayListing(files, kFeb1, {}, listing), code::NoRecord);
    EXPECT_TRUE(listing.hasDayNotes);
    EXPECT_TRUE(listing.dayMarks.isEmpty()) << "notes do not mark the day";

    // The last argument is true here, where a notes record exists, and false below, where there is
    // none. Empty text with false is not an error and returns Ok.
    ASSERT_EQ(WriteDayNotes(files, kFeb1, "", true), code::Ok);
    EXPECT_FALSE(HasAppt("35096"));
    EXPECT_LE(ReadDayListing(files, kFeb1, {}, listing), code::NoRecord);
    EXPECT_FALSE(listing.hasDayNotes);
    EXPECT_EQ(listing.dayNotes, "");
    EXPECT_EQ(WriteDayNotes(files, kFeb1, "", false), code::Ok) << "nothing to delete";
}

// The last argument chooses between a copy (true) and a move (false). Either one asks first, and
// the scripted host supplies the queued answer; after Cancel both the source and the target day
// must be unchanged.
TEST_F(DayLists, MoveAndCopyAnAppointmentToAnotherDay) {
    const QString key = PutAppt(1, kFeb1, "09:00 AM", "10:00 AM", "Dentist", "red", "", "");
    const QDate target(1996, 2, 7);
    // February 7 is six days after 35096, and the time fraction of 09:00 stays the same.
    const QString targetKey = "35102.37500";

    host.QueueAnswer(Answer::Cancel);
    EXPECT_FALSE(DropAppointmentOnDay(files, key, target, false));
    EXPECT_EQ(host.MessageTexts(), QStringList{"Moving Dentist to February 07, 1996"});
    EXPECT_EQ(host.Messages().last().style, MsgStyle::OkCancel + MsgStyle::Question);
    EXPECT_TRUE(HasAppt(key));
    EXPECT_FALSE(HasAppt(targetKey));

    // Forgets the messages of the cancelled move, so that the list below can be compared with a
    // single text.
    host.ClearRecords();
    host.QueueAnswer(Answer::Ok);
    EXPECT_TRUE(DropAppointmentOnDay(files, key, target, true));
    EXPECT_EQ(host.MessageTexts(), QStringList{"Copying Dentist to February 07, 1996"});
    EXPECT_TRUE(HasAppt(key));
    ApptRecord r;
    ASSERT_EQ(ReadAppt(files, targetKey, r), code::Ok);
    EXPECT_EQ(r.Date, "February 07, 1996");
    // The alarm time has to follow the appointment to its new day, or it would still point to
    // February 1.
    EXPECT_EQ(r.Alarm_Time, targetKey);
    EXPECT_EQ(r.Color, "red");

    const QDate third(1996, 2, 9);
    host.QueueAnswer(Answer::Ok);
    EXPECT_TRUE(DropAppointmentOnDay(files, key, third, false));
    EXPECT_FALSE(HasAppt(key)) << "a move deletes the dragged record";
    EXPECT_TRUE(HasAppt("35104.37500"));
}

TEST_F(DayLists, ADropOntoAnOccupiedTimeIsRefused) {
    const QString key = PutAppt(1, kFeb1, "09:00 AM", "10:00 AM", "Dentist");
    const QString other = PutAppt(1, QDate(1996, 2, 7), "09:00 AM", "09:30 AM", "Barber");
    // No answer is queued: the occupied time is found before the user is asked, so the refusal is
    // the one message. The end times differ, but only the start time counts for the collision.
    EXPECT_FALSE(DropAppointmentOnDay(files, key, QDate(1996, 2, 7), false));
    ASSERT_EQ(host.MessageTexts().size(), 1);
    EXPECT_EQ(host.MessageTexts()[0],
              "You already have an appointment on: Wednesday, February 7, 1996 at 09:00 AM");
    EXPECT_TRUE(HasAppt(key));
    ApptRecord r;
    ASSERT_EQ(ReadAppt(files, other, r), code::Ok);
    EXPECT_EQ(r.Description, "Barber") << "the occupant is untouched";
}

// Copies the item to February 2, moves the original to February 5 and then tries to move it onto
// the copy. The new index value must carry the day number of the target and keep the "n" of the
// notes.
TEST_F(DayLists, MoveAndCopyAToDoItemToAnotherDay) {
    const QString key = PutTodo("A", "Call Ann", kFeb1, "about Sunday");
    host.QueueAnswer(Answer::Ok);
    EXPECT_TRUE(DropToDoOnDay(files, key, QDate(1996, 2, 2), true));
    EXPECT_EQ(host.MessageTexts(), QStringList{"Copying Call Ann to February 02, 1996"});
    EXPECT_TRUE(HasTodo(key));
    TodoRecord r;
    ASSERT_EQ(ReadToDo(files, "A - Call Ann\tFebruary 02, 1996", r), code::Ok);
    EXPECT_EQ(r.Date_Index, "35097n");

    host.QueueAnswer(Answer::Ok);
    EXPECT_TRUE(DropToDoOnDay(files, key, QDate(1996, 2, 5), false));
    EXPECT_FALSE(HasTodo(key));
    EXPECT_TRUE(HasTodo("A - Call Ann\tFebruary 05, 1996"));

    // Onto a day that already has the same item: refused, nothing lost.
    host.ClearRecords();
    // Unlike an appointment, a to-do item collides only when it is written, after the question has
    // been answered. That is why an answer is queued and the error is looked for in the last
    // message.
    host.QueueAnswer(Answer::Ok);
    EXPECT_FALSE(DropToDoOnDay(files, "A - Call Ann\tFebruary 05, 1996", QDate(1996, 2, 2), false));
    EXPECT_EQ(host.MessageTexts().last(), DbErrorText(code::Duplicate));
    EXPECT_TRUE(HasTodo("A - Call Ann\tFebruary 05, 1996"));
}

TEST_F(DayLists, AListingDroppedOnTheToDoListIsWrittenAtOnce) {
    // Filled in by AddCallToDo with the key of the new item, which joins priority T, the name, the
    // number after "@" and the date.
    QString key;
    ASSERT_EQ(AddCallToDo(files, "Smith, Ann", "555-1234", 2, kFeb1, "000100000000000000", key),
              code::Ok);
    EXPECT_EQ(key, "T - Call Smith, Ann @555-1234\tFebruary 01, 1996");
    TodoRecord r;
    ASSERT_EQ(ReadToDo(files, key, r), code::Ok);
    EXPECT_EQ(r.Priority, "T");
    EXPECT_EQ(r.Linked_Name, "Smith, Ann");
    EXPECT_EQ(r.Linked_Book, 2);
    EXPECT_EQ(r.Categories, "000100000000000000");
    EXPECT_EQ(r.Date_Index, "35096");
    // The categories differ from those of the first call, but they are not part of the key, so the
    // item still counts as the same.
    EXPECT_EQ(AddCallToDo(files, "Smith, Ann", "555-1234", 2, kFeb1, "", key), code::Duplicate)
        << "a second drop does not overwrite the first item";
}

// Covers both ends of the year in a common and a leap year. When no days remain the number is left
// blank instead of 0, which leaves two spaces in the caption. December 30, 1996 is day 365 of 366,
// so 1 remains.
TEST(DayOfYearCaption, CountsTheDayAndTheDaysRemaining) {
    const struct {
        QDate day;
        const char* caption;
    } cases[] = {
        {QDate(1995, 12, 31), "Day 365 with  remaining"},
        {QDate(1996, 12, 31), "Day 366 with  remaining"},
        {QDate(1996, 1, 1), "Day 1 with 365 remaining"},
        {QDate(1996, 12, 30), "Day 365 with 1 remaining"},
    };
    for (const auto& c : cases) EXPECT_EQ(DayOfYearCaption(c.day), c.caption) << c.caption;
}

}  // namespace
}  // namespace oravel
