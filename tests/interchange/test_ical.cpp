// iCalendar in and out: a table of awkward files read into records, and whole imports and
// exports through a real calendar set (round trips, a second import, conflicts, Cancel).
#include <gtest/gtest.h>

#include "interchange/ical_export.h"
#include "interchange/ical_import.h"
#include "platform/text/datetext.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

// The clock times expected below rest on this zone: one hour ahead of UTC in winter, two in
// summer.
const QTimeZone kBerlin("Europe/Berlin");

// Fixed options for every import here. Both dates are constants, so series without an end stop at
// the same horizon, 31 December 2028, whenever the tests run.
CalendarImportOptions Options() {
    CalendarImportOptions o;
    o.today = QDate(2026, 1, 1);
    o.horizon = QDate(2028, 12, 31);
    o.zone = kBerlin;
    o.timeStyle = 0;
    o.apptCategories = QStringList(18, QString());
    // Index 2 is the third of 18 slots, which is why a record in "Work" is expected to have the
    // mask "001000000000000000".
    o.apptCategories[2] = "Work";
    o.todoCategories = QStringList(18, QString());
    return o;
}

// The items are joined in as they are, so each one must end with its own CRLF or it would run into
// END:VCALENDAR.
QByteArray Calendar(const QByteArray& items) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + items + "END:VCALENDAR\r\n";
}

// The body must be whole lines, each ending in CRLF. Events that leave out the uid share "e1":
// MovedOccurrence needs that, so its second event replaces one date of the first. Unrelated events
// in one calendar need uids of their own, or the later ones are skipped as duplicates.
QByteArray Event(const QByteArray& body, const QByteArray& uid = "e1") {
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nDTSTAMP:20260101T000000Z\r\n" + body +
           "END:VEVENT\r\n";
}

// One input file with its expected result. A case that sets a refusal is checked only for that
// text and an empty plan; its lines and warning are not looked at.
struct AwkwardCase {
    const char* name;
    QByteArray file;
    QStringList lines;    // CalendarPreviewLines, in order
    const char* refusal;  // part of the refusal, or nullptr
    const char* warning;  // part of a warning, or nullptr
};

class AwkwardCalendar : public ::testing::TestWithParam<AwkwardCase> {};

// Takes each case through planning alone, with no calendar set, and compares the preview lines in
// order, so a case also fixes the order in which the dates are listed.
TEST_P(AwkwardCalendar, ReadsAsStored) {
    const AwkwardCase& c = GetParam();
    const CalendarPlan plan = PlanCalendarImport(c.file, Options());
    if (c.refusal) {
        EXPECT_TRUE(plan.refusal.contains(c.refusal)) << plan.refusal.toStdString();
        EXPECT_TRUE(plan.appts.isEmpty() && plan.todos.isEmpty());
        return;
    }
    EXPECT_EQ(plan.refusal, QString());
    EXPECT_EQ(CalendarPreviewLines(plan), c.lines);
    // A case with no warning text does not claim that there are no warnings; extra ones pass
    // unseen.
    if (c.warning) {
        EXPECT_TRUE(plan.warnings.join("\n").contains(c.warning))
            << plan.warnings.join("\n").toStdString();
    }
}

// Some results worked out: 09:00 in New York on 2 March is 14:00 UTC, so 15:00 in Berlin. An
// all-day DTEND is exclusive, so 10 to 13 April gives three titles. 02:30 on 29 March is skipped
// by the Berlin clock change and becomes 03:30. Day 31 has no date in February or April. An EXDATE
// still uses up its COUNT, so four less one gives three. One date a minute through the horizon
// would be 1,096 days of 1,440, over 1.5 million.
const AwkwardCase kAwkward[] = {
    {"OtherZone",
     Calendar(Event("DTSTART;TZID=America/New_York:20260302T090000\r\n"
                    "DTEND;TZID=America/New_York:20260302T100000\r\nSUMMARY:Call NY\r\n")),
     {"Appointment March 02, 2026 03:00 PM \"Call NY\""},
     nullptr,
     nullptr},
    {"Utc",
     Calendar(Event("DTSTART:20260701T120000Z\r\nDTEND:20260701T123000Z\r\nSUMMARY:Noon UTC\r\n")),
     {"Appointment July 01, 2026 02:00 PM \"Noon UTC\""},
     nullptr,
     nullptr},
    {"AllDayOverThreeDays",
     Calendar(
         Event("DTSTART;VALUE=DATE:20260410\r\nDTEND;VALUE=DATE:20260413\r\nSUMMARY:Fair\r\n")),
     {"Day title April 10, 2026 \"Fair\"", "Day title April 11, 2026 \"Fair\"",
      "Day title April 12, 2026 \"Fair\""},
     nullptr,
     nullptr},
    {"DstGapMovesForward",
     Calendar(Event("DTSTART;TZID=Europe/Berlin:20260329T023000\r\nSUMMARY:Gap\r\n")),
     {"Appointment March 29, 2026 03:30 AM \"Gap\""},
     nullptr,
     nullptr},
    {"WeeklyByDayCount",
     Calendar(Event("DTSTART:20260105T100000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE;COUNT=4\r\n"
                    "SUMMARY:Gym\r\n")),
     {"Appointment January 05, 2026 10:00 AM \"Gym\"",
      "Appointment January 07, 2026 10:00 AM \"Gym\"",
      "Appointment January 12, 2026 10:00 AM \"Gym\"",
      "Appointment January 14, 2026 10:00 AM \"Gym\""},
     nullptr,
     nullptr},
    {"MonthlyByMonthDayUntil",
     Calendar(Event(
         "DTSTART:20260131T080000\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=31;UNTIL=20260601T000000\r\n"
         "SUMMARY:Books\r\n")),
     {"Appointment January 31, 2026 08:00 AM \"Books\"",
      "Appointment March 31, 2026 08:00 AM \"Books\"",
      "Appointment May 31, 2026 08:00 AM \"Books\""},
     nullptr,
     nullptr},
    {"DailyWithExdate",
     Calendar(Event("DTSTART;TZID=Europe/Berlin:20260101T090000\r\nRRULE:FREQ=DAILY;COUNT=4\r\n"
                    "EXDATE;TZID=Europe/Berlin:20260103T090000\r\nSUMMARY:Run\r\n")),
     {"Appointment January 01, 2026 09:00 AM \"Run\"",
      "Appointment January 02, 2026 09:00 AM \"Run\"",
      "Appointment January 04, 2026 09:00 AM \"Run\""},
     nullptr,
     nullptr},
    {"MovedOccurrence",
     Calendar(
         Event("DTSTART:20260101T100000\r\nRRULE:FREQ=DAILY;COUNT=3\r\nSUMMARY:Stand-up\r\n") +
         Event("RECURRENCE-ID:20260102T100000\r\nDTSTART:20260102T150000\r\nSUMMARY:Stand-up\r\n")),
     {"Appointment January 01, 2026 10:00 AM \"Stand-up\"",
      "Appointment January 03, 2026 10:00 AM \"Stand-up\"",
      "Appointment January 02, 2026 03:00 PM \"Stand-up\""},
     nullptr,
     nullptr},
    {"FoldedLines",
     Calendar(Event("DTSTART:20260201T110000\r\nSUMMARY:Quarterly re\r\n view\\, part 1\r\n")),
     {"Appointment February 01, 2026 11:00 AM \"Quarterly review, part 1\""},
     nullptr,
     nullptr},
    {"EndlessThroughHorizon",
     Calendar(Event("DTSTART;VALUE=DATE:20270301\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Spring\r\n")),
     {"Day title March 01, 2027 \"Spring\"", "Day title March 01, 2028 \"Spring\""},
     nullptr,
     nullptr},
    {"MillionsRefused",
     Calendar(Event("DTSTART:20260101T000000\r\nRRULE:FREQ=MINUTELY\r\nSUMMARY:Tick\r\n")),
     {},
     "more than 10,000 dates",
     nullptr},
    {"NotACalendar", "Name,Phone\r\nSmith,555\r\n", {}, "not an iCalendar file", nullptr},
    {"CutShort",
     "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART:2026",
     {},
     "cut short",
     nullptr},
    {"UnknownZoneTakenAsLocal",
     Calendar(Event("DTSTART;TZID=Mars/Olympus:20260601T100000\r\nSUMMARY:Rover\r\n")),
     {"Appointment June 01, 2026 10:00 AM \"Rover\""},
     nullptr,
     "\"Mars/Olympus\" is unknown"},
    {"WindowsZoneName",
     Calendar(Event("DTSTART;TZID=\"Eastern Standard Time\":20260302T090000\r\nSUMMARY:Win\r\n")),
     {"Appointment March 02, 2026 03:00 PM \"Win\""},
     nullptr,
     nullptr},
    {"BadUtf8ReadAsWindows1252",
     Calendar(Event("DTSTART:20260601T100000\r\nSUMMARY:Caf\xE9\r\n")),
     {"Appointment June 01, 2026 10:00 AM \"Caf\u00E9\""},
     nullptr,
     "not valid UTF-8"},
    {"DuplicateUidSkipped",
     Calendar(Event("DTSTART:20260601T100000\r\nSUMMARY:First\r\n", "same") +
              Event("DTSTART:20260602T100000\r\nSUMMARY:Second\r\n", "same")),
     {"Appointment June 01, 2026 10:00 AM \"First\""},
     nullptr,
     nullptr},
    {"ToDosByStatusAndPriority",
     Calendar("BEGIN:VTODO\r\nUID:t1\r\nDTSTART;VALUE=DATE:20260105\r\nPRIORITY:1\r\n"
              "SUMMARY:Taxes\r\nEND:VTODO\r\nBEGIN:VTODO\r\nUID:t2\r\nDUE;VALUE=DATE:20260106\r\n"
              "STATUS:COMPLETED\r\nSUMMARY:Tyres\r\nEND:VTODO\r\n"),
     {"To-do January 05, 2026 A \"Taxes\"", "To-do January 06, 2026 X \"Tyres\""},
     nullptr,
     nullptr},
};

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Files, AwkwardCalendar, ::testing::ValuesIn(kAwkward),
                         [](const auto& info) { return std::string(info.param.name); });

// The rule has neither COUNT nor UNTIL, so the horizon is what ends it. The preview has to tell
// the user both that the series was cut and on which day.
TEST(CalendarPlan, EndlessSeriesAreNamedInThePreview) {
    const CalendarPlan plan = PlanCalendarImport(
        Calendar(Event("DTSTART:20270301T090000\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Spring\r\n")),
        Options());
    EXPECT_EQ(plan.openEnded, 1);
    EXPECT_TRUE(CalendarPlanText(plan).contains("through December 31, 2028"))
        << CalendarPlanText(plan).toStdString();
    EXPECT_TRUE(CalendarPlanText(plan).contains("1 of them repeat without end"));
}

// The 1,000 events have different uids so that none is dropped as a duplicate. They fall on
// consecutive days, the last on 26 September 2028, inside the horizon, so the full count can be
// expected.
TEST(CalendarPlan, ReadingLetsEventsRunAndStopsWhenAsked) {
    QByteArray items;
    for (int i = 0; i < 1000; ++i)
        items += Event("DTSTART:" + QDate(2026, 1, 1).addDays(i).toString("yyyyMMdd").toLatin1() +
                           "T100000\r\nSUMMARY:Item\r\n",
                       "u" + QByteArray::number(i));
    int calls = 0;
    // This callback returns true to go on and false to stop, the reverse of cancelRequested in
    // InterchangeProgress, where true stops.
    const CalendarPlan whole = PlanCalendarImport(Calendar(items), Options(), [&] {
        ++calls;
        return true;
    });
    EXPECT_GT(calls, 0);
    EXPECT_EQ(whole.appts.size(), 1000);
    const CalendarPlan stopped =
        PlanCalendarImport(Calendar(items), Options(), [] { return false; });
    EXPECT_TRUE(stopped.cancelled);
    // A stopped plan carries a refusal as well as the cancelled flag and holds no appointments, so
    // half of a file cannot pass for a whole one.
    EXPECT_FALSE(stopped.refusal.isEmpty());
    EXPECT_TRUE(stopped.appts.isEmpty());
}

// One event fills the fields that come from other properties than the start and summary: end,
// alarm, notes and categories.
TEST(CalendarPlan, AlarmCategoriesAndNotesFillTheRecord) {
    const CalendarPlan plan = PlanCalendarImport(
        Calendar(Event("DTSTART:20260601T100000\r\nDTEND:20260601T113000\r\nSUMMARY:Review\r\n"
                       "DESCRIPTION:Bring the figures\\nand coffee\r\nLOCATION:Room 4\r\n"
                       "CATEGORIES:work,Golf\r\n"
                       "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n")),
        Options());
    ASSERT_EQ(plan.appts.size(), 1);
    const ApptRecord& r = plan.appts[0];
    EXPECT_EQ(r.End_Time, "11:30 AM");
    EXPECT_EQ(r.Lead_Time, "00:15");
    // The alarm is checked twice: against the key function applied to the record, and against a
    // key built by hand from 10:00 less 15 minutes, 09:45. The second would catch a wrong lead
    // time that the first agrees with.
    EXPECT_EQ(r.Alarm_Time, ApptAlarmKey(r));
    EXPECT_EQ(r.Alarm_Time, DateTimeKey(QDate(2026, 6, 1), QTime(9, 45)));
    // The escaped \n becomes a real line break, and the location, which has no line of its own in
    // the preview, is added as a last line of the notes.
    EXPECT_EQ(r.Notes, "Bring the figures\nand coffee\nLocation: Room 4");
    // "work" finds "Work" whatever its case. "Golf" has no slot, so it sets no digit and is named
    // in a warning instead.
    EXPECT_EQ(r.Categories, "001000000000000000");
    EXPECT_TRUE(plan.warnings.join(" ").contains("\"Golf\" is not in your category list"));
}

// --- Through a calendar set ----------------------------------------------------------------

class CalendarInterchange : public test::CalendarSetTest {
  protected:
    // A fatal assertion only leaves the function it stands in. The macro makes one inside
    // OpenFileSets end SetUp as well, and the test body is then not run on sets that never opened.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets()); }

    // Zone and category lists match those of Options(), so an exported category name finds the
    // same slot when it is read back.
    CalendarExportOptions ExportOptions() const {
        CalendarExportOptions o;
        o.zone = kBerlin;
        o.apptCategories = Options().apptCategories;
        o.todoCategories = Options().todoCategories;
        // Kept constant because the round-trip test compares the text of two exports for equality,
        // and a running clock could make them differ.
        o.now = QDateTime(QDate(2026, 1, 1), QTime(8, 0), QTimeZone::utc());
        return o;
    }

    // A day's records of every kind the export carries.
    void WriteSample() {
        // The comma and semicolon in the description and the line break in the notes are
        // characters iCalendar has to escape, so the round trip covers escaping too.
        ApptRecord a = Appointment(QDate(2026, 3, 2), "09:30 AM", "Dentist, Dr. Vogel; room 2");
        a.End_Time = "10:15 AM";
        a.Notes = "Bring the card\nand the forms";
        a.Color = "red";
        a.Lead_Time = "00:30";
        a.Linked_Name = "Vogel, Anna";
        a.Linked_Book = 1;
        a.Categories = "001000000000000000";
        WriteAppt(a);
        ApptRecord late = Appointment(QDate(2026, 3, 2), "11:00 PM", "Night train");
        late.End_Time = "01:00 AM";  // runs past midnight
        late.Color = "phone";
        WriteAppt(late);
        // Day titles and day notes are stored as appointment records that differ in Type, so all
        // four records from here up go into the appointment set.
        ApptRecord title;
        BlankAppt(title);
        title.Type = ApptType::DayTitle;
        title.Date = StoredDate(QDate(2026, 3, 3));
        title.Start_Time = title.End_Time = "12:00 AM";
        title.Description = "Trade fair";
        title.Color = "blue";
        WriteAppt(title);
        // Starts as a copy of the title, so it keeps the date, 3 March; what day notes do not
        // share with a title is replaced below.
        ApptRecord notes = title;
        notes.Type = ApptType::DayNotes;
        notes.Description = kDayNotesDescription;
        notes.Notes = "Stand 4B";
        notes.Color.clear();
        // As the day panes write them: no times, and a mask without categories.
        notes.Start_Time = notes.End_Time = QString();
        notes.Categories = "000000000000000000";
        WriteAppt(notes);
        // One to-do for each priority, all on the same day, with the letter in the description to
        // tell them apart.
        for (const char* priority : {"A", "P", "T", "X", "Q"}) {
            TodoRecord t;
            BlankTodo(t);
            t.Date = StoredDate(QDate(2026, 3, 4));
            t.Description = QString("Item ") + priority;
            t.Priority = priority;
            // Wrapping "P" in a QString makes this a comparison of text; two plain char pointers
            // would be compared by address.
            t.Notes = priority == QString("P") ? "waiting for Bob" : "";
            WriteTodo(t);
        }
    }

    // Reads a whole set in the order of index 0: go to the beginning, then take Next until a code
    // other than 0 comes back. If going to the beginning fails, the list is empty. The handle must
    // belong to the fixture's engine.
    template <typename Record>
    QList<Record> All(isam::Handle h) {
        QList<Record> out;
        QString indexKey, key;
        isam::Fields fields;
        if (engine->VmxBof(h) != 0) return out;
        while (engine->VMXGet(h, 0, isam::op::Next, {}, indexKey, key, fields) == 0) {
            Record r;
            FromFields(fields, r);
            out.push_back(r);
        }
        return out;
    }

    // Plans and then writes into the fixture's set. An unexpected refusal is recorded as a failure
    // but does not stop the call, so the outcome checks that follow may fail as well.
    InterchangeOutcome Import(const QByteArray& text, InterchangeProgress progress = {}) {
        const CalendarPlan plan = PlanCalendarImport(text, Options());
        EXPECT_EQ(plan.refusal, QString());
        return ImportCalendarPlan(files, plan, progress);
    }
};

// Exports the sample, imports it into a second, empty set and compares the records, then imports
// it into the set it came from, where nothing may change.
TEST_F(CalendarInterchange, RoundTripKeepsEveryRecordAndASecondImportAddsNothing) {
    WriteSample();
    const CalendarExport out = ExportCalendar(files, ExportOptions());
    ASSERT_EQ(out.code, 0);
    // The two appointments and the day title are events, the day notes are the one journal entry,
    // and the five priorities are the to-dos.
    EXPECT_EQ(out.events, 3);
    EXPECT_EQ(out.journals, 1);
    EXPECT_EQ(out.todos, 5);
    EXPECT_TRUE(out.text.contains("TZID=Europe/Berlin")) << out.text.left(400).toStdString();
    EXPECT_TRUE(out.text.contains("BEGIN:VTIMEZONE"));
    EXPECT_TRUE(out.text.contains("TRIGGER:-PT30M"));

    const QList<ApptRecord> appts = All<ApptRecord>(files.appt);
    const QList<TodoRecord> todos = All<TodoRecord>(files.todo);

    // Into an empty set: the same records, field for field.
    test::TempDir other;
    // The second set has its own engine and directory. The directory object is declared before the
    // engine, so it is destroyed after it and the folder outlives the open files.
    auto engine2 = isam::CreateSqliteEngine();
    CalendarFiles files2(*engine2, host);
    files2.place.dataDir = NormalizeDir(other.path());
    ASSERT_EQ(CreateFileSet(*engine2, files2.place.dataDir + kApptSet, 0, 0, kApptFormat), 0);
    ASSERT_EQ(CreateFileSet(*engine2, files2.place.dataDir + kTodoSet, 0, 0, kTodoFormat), 0);
    ASSERT_EQ(engine2->VMXOpen(files2.place.dataDir + kApptSet, 0, 3, files2.appt), 0);
    ASSERT_EQ(engine2->VMXOpen(files2.place.dataDir + kTodoSet, 0, 3, files2.todo), 0);
    const CalendarPlan plan = PlanCalendarImport(out.text, Options());
    const InterchangeOutcome in = ImportCalendarPlan(files2, plan, {});
    // Nothing is in the way in an empty set, so each record must count as added: four appointment
    // records and five to-dos, nine in all.
    EXPECT_EQ(in.added, appts.size() + todos.size()) << InterchangeSummaryText(in).toStdString();
    // Does the same walk as All(), which cannot be used here because it reads through the
    // fixture's engine and these handles belong to engine2.
    auto read = [&](isam::Handle h) {
        QList<isam::Fields> rows;
        QString indexKey, key;
        isam::Fields fields;
        if (engine2->VmxBof(h) == 0)
            while (engine2->VMXGet(h, 0, isam::op::Next, {}, indexKey, key, fields) == 0)
                rows.push_back(fields);
        return rows;
    };
    QList<ApptRecord> appts2;
    for (const auto& f : read(files2.appt)) {
        ApptRecord r;
        FromFields(f, r);
        appts2.push_back(r);
    }
    QList<TodoRecord> todos2;
    for (const auto& f : read(files2.todo)) {
        TodoRecord r;
        FromFields(f, r);
        todos2.push_back(r);
    }
    // Must be fatal: the loop uses positions from the first list to index the second. Both were
    // read in index order, so equal positions mean the same record.
    ASSERT_EQ(appts2.size(), appts.size());
    // The known differences are put into the expected record; whatever else the round trip changes
    // still fails. The night train, 11:00 PM to 01:00 AM, comes back ending at 11:59 PM.
    for (qsizetype i = 0; i < appts.size(); ++i) {
        ApptRecord expected = appts[i];
        if (expected.End_Time == "01:00 AM") expected.End_Time = "11:59 PM";  // one day only
        // Day notes carry no alarm, and a mask without categories reads back empty.
        if (expected.Type == ApptType::DayNotes) expected.Alarm_Time.clear();
        if (!expected.Categories.contains('1')) expected.Categories.clear();
        EXPECT_EQ(appts2[i], expected) << appts[i].Description.toStdString();
    }
    EXPECT_EQ(todos2, todos);

    // The same export again into the first set: everything is already there.
    const InterchangeOutcome again = Import(out.text);
    // A record that is already stored with the same content counts neither as added nor as
    // updated.
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.updated, 0);
    EXPECT_EQ(RecordCount(files.appt), appts.size());
    EXPECT_EQ(RecordCount(files.todo), todos.size());
    // Beyond the counts, an equal export shows that the second import left the exported content of
    // the stored records alone, the 01:00 AM end included.
    EXPECT_TRUE(ExportCalendar(files, ExportOptions()).text == out.text);
}

// Three events meet three situations: a slot held by another description is left alone and
// reported, a slot with the same description is updated, and a free slot gets a new record.
TEST_F(CalendarInterchange, TakenSlotsFollowTheFirstWriteRule) {
    ApptRecord other = Appointment(QDate(2026, 6, 1), "10:00 AM", "Board meeting");
    WriteAppt(other);
    ApptRecord same = Appointment(QDate(2026, 6, 2), "10:00 AM", "Review");
    WriteAppt(same);
    const InterchangeOutcome out = Import(Calendar(
        Event("DTSTART:20260601T100000\r\nSUMMARY:Lunch\r\n", "a") +
        Event("DTSTART:20260602T100000\r\nSUMMARY:Review\r\nDESCRIPTION:new notes\r\n", "b") +
        Event("DTSTART:20260603T100000\r\nSUMMARY:Walk\r\n", "c")));
    EXPECT_EQ(out.added, 1);
    EXPECT_EQ(out.updated, 1);
    // Fatal, because the next check reads element 0.
    ASSERT_EQ(out.skipped.size(), 1);
    EXPECT_EQ(out.skipped[0].reason,
              "You already have an appointment on: June 01, 2026 at 10:00 AM");
    ApptRecord stored;
    // The key is made from the record as it was first written, so this finds whatever now stands
    // in that slot.
    ASSERT_TRUE(ReadStored(files.appt, ApptRecordKey(other), stored));
    EXPECT_EQ(stored.Description, "Board meeting");
    ASSERT_TRUE(ReadStored(files.appt, ApptRecordKey(same), stored));
    EXPECT_EQ(stored.Notes, "new notes");
}

// A cancelled import has to leave no record behind, including those handled before Cancel was
// seen.
TEST_F(CalendarInterchange, CancelLeavesTheSetAsItWas) {
    QByteArray items;
    for (int i = 0; i < 600; ++i)
        items += Event("DTSTART:" + QDate(2026, 1, 1).addDays(i).toString("yyyyMMdd").toLatin1() +
                           "T090000\r\nSUMMARY:Day " + QByteArray::number(i) + "\r\n",
                       "u" + QByteArray::number(i));
    int rounds = 0;
    InterchangeProgress progress;
    // Says no the first time and yes the second, so the import is already under way when it stops.
    // It says yes just once: code that asked again would be told to go on.
    progress.cancelRequested = [&] { return ++rounds == 2; };
    const InterchangeOutcome out = Import(Calendar(items), progress);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(RecordCount(files.appt), 0);
    EXPECT_TRUE(InterchangeSummaryText(out).contains("nothing was written"));
}

TEST_F(CalendarInterchange, CancelledExportGivesNoText) {
    WriteSample();
    int asked = 0;
    InterchangeProgress progress;
    // Set to the smallest step, so that the few sample records are enough for Cancel to be asked a
    // second time.
    progress.eventInterval = 1;
    progress.cancelRequested = [&] { return ++asked == 2; };
    const CalendarExport out = ExportCalendar(files, ExportOptions(), progress);
    EXPECT_TRUE(out.cancelled);
    EXPECT_TRUE(out.text.isEmpty());
    EXPECT_EQ(asked, 2);  // nothing more is read once Cancel is seen
}

TEST_F(CalendarInterchange, ExportOfARangeLeavesOtherDaysOut) {
    WriteSample();
    WriteAppt(Appointment(QDate(2026, 5, 1), "08:00 AM", "May Day"));
    CalendarExportOptions o = ExportOptions();
    o.from = QDate(2026, 3, 3);
    o.through = QDate(2026, 3, 31);
    o.todos = false;
    const CalendarExport out = ExportCalendar(files, o);
    EXPECT_EQ(out.events, 1);  // the day title
    EXPECT_EQ(out.journals, 1);
    EXPECT_FALSE(out.text.contains("May Day"));
    EXPECT_FALSE(out.text.contains("Dentist"));
}

}  // namespace
}  // namespace oravel
