// Executing reports over a real calendar set: the record selection (compared field, date
// range, categories) as a table of cases, the cells of each kind of field, the notes keys, the
// comparison's refusals, and the grid's sorts, moves and clipboard text.
#include <gtest/gtest.h>

#include "output/report_logic.h"
#include "platform/text/datetext.h"
#include "support/calendar_set.h"
#include "support/forwarding_engine.h"

namespace oravel {
namespace {

// Every test starts from the same seven phone records and three appointments. The expected row
// counts and row numbers below depend on this set and on its key order.
class ReportRunTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        // Typed dates such as "3/1/96" and the "General Date" texts depend on the locale, so it is
        // fixed before any record is written.
        SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        const struct {
            const char* last;
            const char* notes;
            const char* mask;
        } people[] = {
            {"Adams", "", "100000000000000000"},
            {"Baker", "likes tea", "110000000000000000"},
            {"Bz", "", "010000000000000000"},
            {"Carter", "", "000000000000000000"},
            {"Dunn", "call back", "100000000000000000"},
            {"Dzz", "", "110000000000000000"},
            {"Evans", "", "000000000000000000"},
        };
        for (const auto& p : people) {
            PhoneRecord r;
            r.Last_Name = p.last;
            r.Name_as_Listed = QString(p.last) + ", Pat";
            r.Notes = p.notes;
            r.Categories = p.mask;
            // Custom2 and Custom3 hold different texts, which lets a test tell which of the two a
            // shared label has picked.
            r.Custom2 = QString("c2 ") + p.last;
            r.Custom3 = QString("c3 ") + p.last;
            WritePhone(r);
        }
        ApptRecord a = Appointment(QDate(1996, 1, 5), "10:00 AM", "Dentist");
        a.Notes = "bring card";
        WriteAppt(a);
        WriteAppt(Appointment(QDate(1996, 2, 1), "09:00 AM", "Budget *.* review"));
        ApptRecord title = Appointment(QDate(1996, 3, 1), "12:00 AM", "Holiday");
        // A day title is stored like an appointment and differs by its type. It is the third row
        // when appointments are listed by date.
        title.Type = ApptType::DayTitle;
        WriteAppt(title);
    }
    // A run that selects everybody: no compared field and no category ticked. Labels 2 and 3 are
    // equal, and the first two categories get fixed names, so that the cells can be predicted.
    ReportRun Phone(QStringList fields = {"Last_Name"}) {
        ReportRun run;
        run.source = ReportSource::White;
        run.fields = fields;
        run.categoryMask = QString(18, u'0');
        run.customLabels = {"L1", "Same", "Same", "L4", "L5", "L6"};
        run.categoryNames = ReportCategoryNames(files, run.source);
        run.categoryNames[0] = "Family";
        run.categoryNames[1] = "Work";
        return run;
    }
    // Runs the report without a notes key file and returns one column from top to bottom. Rows and
    // columns count from 1 here, because column 0 holds the row number.
    QStringList Column(const ReportRun& run, int column = 1) {
        ReportGrid grid;
        const ReportOutcome out = GenerateReport(files, run, grid, nullptr);
        EXPECT_EQ(out.code, 0);
        QStringList cells;
        for (int r = 1; r <= grid.RowCount(); ++r) cells << grid.Cell(r, column);
        return cells;
    }
};

// Each case names the people left after selection, in key order. Cases leave the conditions they
// do not test blank, so a failure points at one rule.
TEST_F(ReportRunTest, SelectionKeepsExactlyTheRecordsThatPass) {
    struct Case {
        const char* what;
        const char* compare;
        const char* from;
        const char* thru;
        const char* equals;
        const char* contains;
        const char* mask;
        bool orLogic;
        QStringList expected;
    };
    const QStringList all{"Adams", "Baker", "Bz", "Carter", "Dunn", "Dzz", "Evans"};
    // In plain text order "Dunn" comes after "D", yet the range B thru D has to keep it, so the
    // upper end covers every name that begins with it. For categories, Baker and Dzz carry both
    // ticked marks and pass AND; OR adds Adams, Bz and Dunn, who carry just one.
    const Case cases[] = {
        {"no compared field ignores the values", "", "X", "", "nobody", "", "", false, all},
        {"range B thru D keeps B, C and D of any length",
         "Last_Name",
         "b",
         "D",
         "",
         "",
         "",
         false,
         {"Baker", "Bz", "Carter", "Dunn", "Dzz"}},
        {"equals ignores case and blanks",
         "Last_Name",
         "",
         "",
         " carter ",
         "",
         "",
         false,
         {"Carter"}},
        {"contains", "Last_Name", "", "", "", "ZZ", "", false, {"Dzz"}},
        {"notes contains *.* keeps the records with notes",
         "Notes",
         "",
         "",
         "",
         "*.*",
         "",
         false,
         {"Baker", "Dunn"}},
        {"notes contains a word", "Notes", "", "", "", "TEA", "", false, {"Baker"}},
        {"*.* is plain text on other fields", "Last_Name", "", "", "", "*.*", "", false, {}},
        {"categories AND", "", "", "", "", "", "110000000000000000", false, {"Baker", "Dzz"}},
        {"categories OR",
         "",
         "",
         "",
         "",
         "",
         "110000000000000000",
         true,
         {"Adams", "Baker", "Bz", "Dunn", "Dzz"}},
        {"a field outside the compare list is ignored", "Categories", "", "", "x", "", "", false,
         all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReportRun run = Phone();
        run.compareField = c.compare;
        run.fromValue = c.from;
        run.thruValue = c.thru;
        run.equalsValue = c.equals;
        run.containsValue = c.contains;
        // An empty mask in the table keeps the 18 zeros set by Phone(), which means no category
        // condition.
        if (*c.mask) run.categoryMask = c.mask;
        run.orLogic = c.orLogic;
        EXPECT_EQ(Column(run), c.expected);
    }
}

// Half a range is refused, and so is a range combined with another test, or EQUALS combined with
// CONTAINS. The last case is a complete range and gives an empty message.
TEST_F(ReportRunTest, ComparisonRefusals) {
    const struct {
        const char *from, *thru, *equals, *contains, *message;
    } cases[] = {
        {"B", "", "", "", "You must supply BOTH From and Thru Strings ..."},
        {"", "D", "", "", "You must supply BOTH From and Thru Strings ..."},
        {"B", "D", "x", "", "You cannot test for EQUALS in this case ..."},
        {"B", "D", "", "x", "You cannot test for CONTAINS in this case ..."},
        {"", "", "x", "y", "You cannot test for EQUALS and CONTAINS at the same time ..."},
        {"B", "D", "", "", ""},
    };
    for (const auto& c : cases) {
        ReportRun run = Phone();
        run.compareField = "Last_Name";
        run.fromValue = c.from;
        run.thruValue = c.thru;
        run.equalsValue = c.equals;
        run.containsValue = c.contains;
        // PlanComparison judges the request alone, so no report has to run to get the message.
        EXPECT_EQ(PlanComparison(run).message, c.message) << c.from << c.thru << c.equals;
    }
}

TEST_F(ReportRunTest, CellsOfEachKindAndTheNotesKeys) {
    ReportRun run = Phone({"Last_Name", "Notes", "Categories", "Same", "L4"});
    NotesKeyFile keys;
    // Begin has to come before the report, which fills the key file while it builds the rows.
    ASSERT_TRUE(keys.Begin(dir.file(kNotesKeyFile)));
    ReportGrid grid;
    ASSERT_EQ(GenerateReport(files, run, grid, &keys).code, 0);
    ASSERT_EQ(grid.RowCount(), 7);
    EXPECT_EQ(grid.header, (QStringList{"", "Last_Name", "Notes", "Categories", "Same", "L4"}));
    // Notes appear in the grid only as "Yes". The category names are joined with a slash before
    // each, and "L4" is blank because no record has a fourth custom text.
    EXPECT_EQ(grid.rows[1], (QStringList{"2", "Baker", "Yes", "/Family/Work", "c2 Baker", ""}));
    EXPECT_EQ(grid.rows[0][2], "");
    // Two equal labels both show the first of their fields.
    EXPECT_EQ(grid.rows[0][4], "c2 Adams");
    // Keys are filed under the row number and hold the listed name, by which the record is found
    // again. Baker is row 2 and Dunn row 5; row 1 has no notes and reads back empty.
    EXPECT_EQ(keys.Read(2), "Baker, Pat");
    EXPECT_EQ(keys.Read(5), "Dunn, Pat");
    EXPECT_EQ(keys.Read(1), "");
    // The way from a "Yes" cell to its text: row number, key, record, notes.
    EXPECT_EQ(ReadRecordNotes(files, run.source, keys.Read(5)), QString("call back"));
    keys.Remove();
    EXPECT_FALSE(QFile::exists(dir.file(kNotesKeyFile)));
}

TEST_F(ReportRunTest, AppointmentsByDateRangeAndType) {
    ReportRun run;
    run.source = ReportSource::Appt;
    run.fields = {"Type", "Date", "Description", "Notes"};
    run.categoryMask = QString(18, u'0');
    ReportGrid grid;
    ASSERT_EQ(GenerateReport(files, run, grid, nullptr).code, 0);
    ASSERT_EQ(grid.RowCount(), 3);
    // Serial 35069 is January 5, 1996.
    EXPECT_EQ(grid.rows[0],
              (QStringList{"1", "Appt", FormatSerial(35069, "General Date"), "Dentist", "Yes"}));
    EXPECT_EQ(grid.rows[2][1], "DayTitle");

    // A start on January 6 drops the dentist of January 5, while the title on March 1 is kept by
    // the end date.
    run.fromDate = "Jan 6 1996";
    run.thruDate = "3/1/96";  // both days included
    EXPECT_EQ(Column(run, 3), (QStringList{"Budget *.* review", "Holiday"}));
    // The end date stays set, but all three records lie on or before it. What narrows the list to
    // one is the comparison of the type, which ignores case.
    run.fromDate.clear();
    run.compareField = "Type";
    run.equalsValue = "daytitle";
    EXPECT_EQ(Column(run, 3), QStringList{"Holiday"});
}

// Reads that answer busy at first, or fail for good after a number of records.
class FlakyReads : public test::ForwardingEngine {
  public:
    using ForwardingEngine::ForwardingEngine;
    int busyAnswers = 0;      // the first reads answer busy this many times
    int failAfterReads = -1;  // reads that succeed before every later one fails
    int VMXGet(isam::Handle h, int index, int op, const QString& key, QString& indexKey,
               QString& primaryKey, isam::Fields& record) override {
        // Busy answers are used up first and do not count as successful reads.
        if (busyAnswers > 0) {
            --busyAnswers;
            return isam::code::Busy;
        }
        // Once the count is down to 0 it stays there, so every later read fails too. The starting
        // value -1 never reaches 0 and means no failure.
        if (failAfterReads == 0) return isam::code::IoError;
        if (failAfterReads > 0) --failAfterReads;
        return ForwardingEngine::VMXGet(h, index, op, key, indexKey, primaryKey, record);
    }
};

TEST_F(ReportRunTest, LockedReadsAreWaitedForAndOtherFailuresKeepTheRowsFound) {
    FlakyReads flaky(*engine);
    // A second set of files over the same data, with its reads passing through the flaky engine.
    CalendarFiles through(flaky, host);
    ShareSet(through);
    ReportRun run = Phone();
    ReportGrid grid;
    // Three busy answers must cost neither a record nor an error: all seven rows are still found.
    flaky.busyAnswers = 3;
    ReportOutcome out = GenerateReport(through, run, grid, nullptr);
    EXPECT_EQ(out.code, 0);
    EXPECT_EQ(grid.RowCount(), 7);

    // Two reads succeed and the third fails, which leaves Adams and Baker. The grid still held
    // seven rows from the run before, so a run has to replace old rows and not add to them.
    flaky.failAfterReads = 2;
    out = GenerateReport(through, run, grid, nullptr);
    EXPECT_EQ(out.code, isam::code::IoError);
    EXPECT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cell(2, 1), "Baker");
}

TEST_F(ReportRunTest, ToDoItemsByPriorityAndDate) {
    // Written as B, A, X, so the A, B, X order of the results can only come from the key.
    for (const auto& [priority, day] :
         {std::pair{"B", 10}, std::pair{"A", 20}, std::pair{"X", 5}}) {
        TodoRecord t;
        t.Priority = priority;
        t.Description = QString("Task ") + priority;
        t.Date = StoredDate(QDate(1996, 4, day));
        t.Categories = QString(18, u'0');
        WriteTodo(t);
    }
    ReportRun run;
    run.source = ReportSource::Todo;
    run.fields = {"Priority", "Date", "Description"};
    run.categoryMask = QString(18, u'0');
    // Task A, due on the 20th, falls outside. Task B is due on the 10th itself and stays.
    run.thruDate = "April 10, 1996";
    EXPECT_EQ(Column(run, 3), (QStringList{"Task B", "Task X"}));  // key order: priority first
    run.thruDate.clear();
    run.compareField = "Priority";
    // Lower case ends match the stored capitals, and X lies beyond "b". Task A is back because the
    // end date was cleared.
    run.fromValue = "a";
    run.thruValue = "b";
    EXPECT_EQ(Column(run, 2),
              (QStringList{FormatSerial(SerialFromDate(QDate(1996, 4, 20)), "General Date"),
                           FormatSerial(SerialFromDate(QDate(1996, 4, 10)), "General Date")}));
}

// Told every 256 records; a false answer stops the run with the rows found so far.
TEST_F(ReportRunTest, CancelKeepsTheRowsRead) {
    // With the seven people of SetUp this makes the 607 records that the progress is told as its
    // total.
    for (int i = 0; i < 600; ++i) {
        PhoneRecord r;
        r.Name_as_Listed = QString("Zed %1").arg(i, 3, 10, QChar('0'));
        WritePhone(r);
    }
    struct StopAtFirst : ReportProgress {
        int calls = 0;
        bool Continue(int, int total) override {
            EXPECT_EQ(total, 607);
            ++calls;
            return false;
        }
    } progress;
    ReportGrid grid;
    const ReportOutcome out = GenerateReport(files, Phone(), grid, nullptr, &progress);
    EXPECT_TRUE(out.cancelled);
    // One call is enough: after a false answer the run must not ask again.
    EXPECT_EQ(progress.calls, 1);
    EXPECT_EQ(out.read, 256);
    // The question comes while record 256 is being handled. That record counts as read but gets no
    // row, hence 255.
    EXPECT_EQ(grid.RowCount(), 255);
}

TEST(ReportGridTest, SortsMovesHidesAndCopies) {
    // WithFields puts an untitled column in front for the row number, so the first field is column
    // 1.
    ReportGrid g = ReportGrid::WithFields({"Date", "Amount #", "Name"});
    g.rows = {{"1", "2/1/1996", "10", "bob"},
              {"2", "1/15/1996", "9", "Al"},
              {"3", "12/1/1995", "100", "carl"}};
    // Sorted as text, "1/15/1996" would come before "12/1/1995".
    g.Sort(1, ReportGrid::SortForField("Date"));
    EXPECT_EQ(g.rows[0][0], "3");  // by day, not by text
    EXPECT_EQ(g.rows[2][0], "1");
    // A numeric sort; as text, "10" and "100" would come before "9".
    g.Sort(2, ReportGrid::SortForField("Amount #"));
    EXPECT_EQ((QStringList{g.rows[0][2], g.rows[1][2], g.rows[2][2]}),
              (QStringList{"9", "10", "100"}));
    g.Sort(3, ColumnSort::AlphaDescending);
    EXPECT_EQ((QStringList{g.rows[0][3], g.rows[1][3], g.rows[2][3]}),
              (QStringList{"carl", "bob", "Al"}));
    EXPECT_FALSE(IsDateColumn("Description"));

    // The name column goes from third to first place and the two before it shift right, cells
    // along with headings. The date cell now reads in the General Date form although it was
    // entered as "12/1/1995", so the date sort has rewritten it.
    g.MoveColumn(3, 1);
    EXPECT_EQ(g.header, (QStringList{"", "Name", "Date", "Amount #"}));
    EXPECT_EQ(g.rows[0], (QStringList{"3", "carl", FormatSerial(35034, "General Date"), "100"}));
    // The row number column cannot be hidden: this call changes nothing, and only column 2 is
    // marked.
    g.HideColumn(0);
    g.HideColumn(2);
    EXPECT_EQ(g.hidden, (QList<bool>{false, false, true, false}));
    // Rows 0 to 1 and columns 1 to 3, with tabs between cells and a carriage return between rows
    // but none at the end. The hidden date column is copied all the same.
    EXPECT_EQ(g.ClipText(0, 1, 1, 3),
              "carl\t" + g.rows[0][2] + "\t100\rbob\t" + g.rows[1][2] + "\t10");
}

TEST(ReportPageTest, ValuesInTheUsersUnit) {
    // 9.75 * 25.4 = 247.65, shown as 248. Going back, 248 / 25.4 = 9.763..., stored as 9.76, so a
    // value that is shown and stored again can shift slightly. With a factor of 1 the text passes
    // through unchanged.
    EXPECT_EQ(ShownPageValue("9.75", 25.4), "248");
    EXPECT_EQ(ShownPageValue(".50", 1), ".50");
    EXPECT_EQ(ShownPageValue("0", 25.4), "");
    EXPECT_EQ(StoredPageValue("248", 25.4), "9.76");
    EXPECT_EQ(StoredPageValue("7.25", 1), "7.25");
}

}  // namespace
}  // namespace oravel
