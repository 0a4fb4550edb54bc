// The search's logic: the substring test of each mode on one field, all fields and categories,
// the scan of real files in slices, delete, the global edit (with its key move and its failed
// writes) and the comma-separated export read back by Python's csv module.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

#include "output/search_logic.h"
#include "support/calendar_set.h"
#include "support/failing_engine.h"

namespace oravel {
namespace {

const QString kNoCats = QString(18, '0');
// Positions count from 1 and must stay within 1 to 18: Mask({2, 5}) gives a 1 at the indexes 1 and
// 4.
QString Mask(std::initializer_list<int> positions) {
    QString mask = kNoCats;
    for (int p : positions) mask[p - 1] = '1';
    return mask;
}

// The match cases rely on these exact texts. The notes contain "50%", for instance, but nowhere
// "5%", so a percent sign taken as a wildcard would show up as a false hit.
ApptRecord Appt() {
    ApptRecord r;
    r.Type = ApptType::Appt;
    r.Date = "March 04, 1996";
    r.Start_Time = "10:30 AM";
    r.End_Time = "11:00 AM";
    r.Description = "Budget review";
    r.Notes = "Bring 50% of the slides (v1.2)";
    r.Linked_Name = "Smith, Anna";
    r.Categories = Mask({2, 5});
    return r;
}

TodoRecord Todo() {
    TodoRecord r;
    r.Date = "March 04, 1996";
    r.Description = "Call the printer";
    r.Priority = "B";
    r.Notes = "about the [draft] copies";
    r.Linked_Name = "Jones";
    r.Categories = Mask({1});
    return r;
}

// Last and first name follow each other as "Miller" and "Karl", which the case "lerkar" depends
// on. The salutation and the car label hold words found nowhere else in the record.
PhoneRecord Phone() {
    PhoneRecord r;
    r.Name_as_Listed = "Miller, Karl";
    r.Company = "O'Brien & Sons";
    r.Last_Name = "Miller";
    r.First_Name = "Karl";
    r.Custom3 = "Golf_club";
    r.Salutation = "Dear Karl";
    r.Car_Label = "Mobile";
    r.Categories = Mask({3});
    return r;
}

// The last three members have defaults, so a row that tests plain text can stop after the expected
// result.
struct MatchCase {
    const char* name;
    SearchKind kind;
    int field;
    QString text;
    bool expected;
    QString panelMask = {};
    bool panelOr = false;
    CategoryFilter mainFilter = {};
};

// Builds the query from one table row and tries it on the sample record of the same kind.
bool Matches(const MatchCase& c) {
    SearchQuery q;
    q.kind = c.kind;
    q.field = c.field;
    q.text = c.text;
    q.panelMask = c.panelMask;
    q.panelOr = c.panelOr;
    q.mainFilter = c.mainFilter;
    // The matcher takes the whole query at once, so everything has to be set before this line.
    const SearchMatcher m(q);
    switch (c.kind) {
        case SearchKind::Appt:
            return m.Matches(Appt());
        case SearchKind::Todo:
            return m.Matches(Todo());
        case SearchKind::Phone:
            return m.Matches(Phone());
    }
    return false;
}

TEST(SearchMatcherTest, FieldsAllFieldsCategoriesAndPlainText) {
    using K = SearchKind;
    // The position of the categories entry differs by kind and is asked for, not written down as a
    // number.
    const int apptCats = CategoriesFieldPosition(K::Appt);
    const int todoCats = CategoriesFieldPosition(K::Todo);
    const int phoneCats = CategoriesFieldPosition(K::Phone);
    // Field 0 searches all fields, and a higher number picks one entry of the field list. At the
    // categories entry the text is ignored, as "xx" shows, and the ticked boxes decide. The
    // appointment has 2 and 5: asking for 2 and 6 fails with AND, while 6 and 5 pass with OR. With
    // nothing ticked, OR lists no appointments but does list phone records. The main filter
    // applies to text searches; for phones, the categories entry replaces it.
    const MatchCase cases[] = {
        {"appt all fields finds the description", K::Appt, 0, "BUDGET", true},
        {"appt all fields finds the end time", K::Appt, 0, "11:00", true},
        {"appt all fields finds the linked name", K::Appt, 0, "anna", true},
        {"appt all fields misses the categories", K::Appt, 0, "01001", false},
        {"appt description ignores the notes", K::Appt, 1, "slides", false},
        {"appt notes", K::Appt, 2, "SLIDES", true},
        {"percent is plain text", K::Appt, 2, "50%", true},
        {"percent matches no other text", K::Appt, 2, "5%", false},
        {"dot and parens are plain text", K::Appt, 2, "(v1.2)", true},
        {"a regex does not match as one", K::Appt, 2, "v1.*", false},
        {"an underscore is no wildcard", K::Appt, 1, "Budget_review", false},
        {"empty text matches", K::Appt, 1, "", true},
        {"the main filter comes first", K::Appt, 1, "", false, {}, false, {Mask({7}), 0}},
        {"the main filter passes", K::Appt, 1, "budget", true, {}, false, {Mask({5}), 0}},
        {"appt AND of ticked boxes", K::Appt, apptCats, "xx", true, Mask({2, 5})},
        {"appt AND with one missing", K::Appt, apptCats, "xx", false, Mask({2, 6})},
        {"appt AND with nothing ticked lists all", K::Appt, apptCats, "xx", true, kNoCats},
        {"appt OR with one present", K::Appt, apptCats, "xx", true, Mask({6, 5}), true},
        {"appt OR with nothing ticked lists none", K::Appt, apptCats, "xx", false, kNoCats, true},
        {"todo priority", K::Todo, 3, "b", true},
        {"todo priority is not the description", K::Todo, 3, "call", false},
        {"todo all fields finds the date", K::Todo, 0, "march 04", true},
        {"brackets are plain text", K::Todo, 2, "[draft]", true},
        {"brackets are no character class", K::Todo, 2, "[d]raft", false},
        {"todo OR", K::Todo, todoCats, "", true, Mask({1, 9}), true},
        {"phone across the joint of two fields", K::Phone, 0, "lerkar", true},
        {"phone all fields skips the salutation", K::Phone, 0, "dear", false},
        {"phone all fields skips the labels", K::Phone, 0, "mobile", false},
        {"phone custom field by its position", K::Phone, 29, "golf_", true},
        {"phone another custom field", K::Phone, 28, "golf", false},
        {"quote and ampersand are plain text", K::Phone, 2, "o'brien &", true},
        {"phone salutation field", K::Phone, 24, "DEAR", true},
        {"phone filter applies to text searches",
         K::Phone,
         1,
         "",
         false,
         {},
         false,
         {Mask({4}), 0}},
        {"phone categories replace the filter",
         K::Phone,
         phoneCats,
         "xx",
         true,
         Mask({3}),
         false,
         {Mask({4}), 0}},
        {"phone categories AND", K::Phone, phoneCats, "xx", false, Mask({3, 4})},
        {"phone categories OR", K::Phone, phoneCats, "xx", true, Mask({3, 4}), true},
        {"phone nothing ticked passes with OR", K::Phone, phoneCats, "xx", true, kNoCats, true},
    };
    for (const MatchCase& c : cases) EXPECT_EQ(Matches(c), c.expected) << c.name;
}

TEST(SearchListsTest, CustomLabelsTakeTheirPositions) {
    // The first custom label repeats the name of a standard field, so a lookup by text could find
    // the wrong one of the two.
    const QStringList labels = {"Name as Listed", "B", "C", "D", "E", "F"};
    const QStringList entries = SearchFieldEntries(SearchKind::Phone, labels);
    // Index 0 is the entry for all fields, so an index in this list is also the field number of a
    // query. The custom fields start at 27, which makes the third one field 29, as in the match
    // cases.
    ASSERT_EQ(entries.size(), 35);
    // A label equal to another entry still stands at its own position.
    EXPECT_EQ(entries[27], "Name as Listed");
    EXPECT_EQ(entries[22], "Categories");
    EXPECT_EQ(entries[34], "Other_Phone");
    // The rows of the edit grid are a list of their own with 37 places. The values given to
    // ApplyGlobalEdits are read by these positions.
    const QStringList rows = GlobalEditRows(SearchKind::Phone, labels);
    ASSERT_EQ(rows.size(), 37);
    EXPECT_EQ(rows[18], "Car Label");
    EXPECT_EQ(rows[27], "Name as Listed");
    EXPECT_EQ(rows[36], "Other_Phone");
}

TEST(SearchListsTest, ClipboardLinesHaveBlankBeforeEachCell) {
    QList<SearchHit> hits = {{"k1", "Mar 04 1996", "10:30 AM", "Budget", false},
                             {"k2", "Mar 05 1996", "DayTitle", "Holiday", true}};
    // Every cell has one blank before it, the first included, and every line ends with CR LF, the
    // last included. Phone hits give just their first column.
    EXPECT_EQ(ClipboardTextOf(hits, SearchKind::Appt),
              " Mar 04 1996 10:30 AM Budget\r\n Mar 05 1996 DayTitle Holiday\r\n");
    EXPECT_EQ(ClipboardTextOf(hits, SearchKind::Phone), " Mar 04 1996\r\n Mar 05 1996\r\n");
}

// --- Against real files ------------------------------------------------------------------------

class SearchFilesTest : public test::CalendarSetTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets(true)); }

    TodoRecord Item(const QString& priority, const QString& description) {
        TodoRecord r;
        r.Date = "March 04, 1996";
        r.Priority = priority;
        r.Description = description;
        r.Categories = kNoCats;
        return r;
    }
    // Next adds to the list and answers true while there is more to read, so the loop body stays
    // empty. The code is checked at the end because a scan that broke off on an error would
    // otherwise look like a short result.
    QList<SearchHit> Scan(CalendarFiles& f, const SearchQuery& q, int slice) {
        SearchScan scan(f, q);
        QList<SearchHit> hits;
        while (scan.Next(slice, hits)) {
        }
        EXPECT_EQ(scan.Code(), isam::code::Ok);
        return hits;
    }
};

TEST_F(SearchFilesTest, ScanListsHitsInKeyOrderWhateverTheSlice) {
    const QDate day(1996, 3, 4);
    // Written out of order on purpose of the check: the expected order is day first, then time,
    // with the 12:00 AM title ahead of the 2 PM meeting.
    WriteAppt(Appointment(day.addDays(1), "09:00 AM", "Lunch with Sam"));
    WriteAppt(Appointment(day, "02:00 PM", "lunch meeting"));
    WriteAppt(Appointment(day, "08:00 AM", "Breakfast"));
    ApptRecord title = Appointment(day, "12:00 AM", "Lunch day");
    title.Type = ApptType::DayTitle;
    WriteAppt(title);
    SearchQuery q;
    q.kind = SearchKind::Appt;
    q.field = 1;
    q.text = "LUNCH";
    // With a slice of 1 the scan has to pick up its place again after each step; with 1000 it gets
    // through the four records at once. The hits must be the same.
    for (int slice : {1, 2, 1000}) {
        const QList<SearchHit> hits = Scan(files, q, slice);
        ASSERT_EQ(hits.size(), 3) << slice;
        // A day title shows its type in the column where an appointment shows its start time.
        EXPECT_EQ(hits[0].column2, "DayTitle");
        EXPECT_EQ(hits[1].column1, "Mar 04 1996");
        EXPECT_EQ(hits[1].column2, "02:00 PM");
        EXPECT_EQ(hits[1].column3, "lunch meeting");
        EXPECT_EQ(hits[2].column3, "Lunch with Sam");
    }
}

TEST_F(SearchFilesTest, ScanKeepsItsPlaceWhenTheHandleMovesBetweenSlices) {
    for (const char* d : {"A one", "B two", "C three", "D four"}) WriteTodo(Item("A", d));
    SearchQuery q;
    q.kind = SearchKind::Todo;
    SearchScan scan(files, q);
    QList<SearchHit> hits;
    // The first slice yields "A one" and leaves "B two" as the next record.
    ASSERT_TRUE(scan.Next(1, hits));
    // Another window reads through the same handle, and the next record goes meanwhile.
    ASSERT_EQ(engine->VmxEOF(files.todo), isam::code::Ok);
    // With the handle moved and the next record deleted, the scan can continue neither from the
    // handle's position nor from a key noted in advance. It has to go on with whatever now follows
    // "A one".
    ASSERT_EQ(engine->VMXDelete(files.todo, TodoKey("A", "B two", "March 04, 1996")),
              isam::code::Ok);
    while (scan.Next(1, hits)) {
    }
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].column1, "A - A one");
    EXPECT_EQ(hits[1].column1, "A - C three");
    EXPECT_EQ(hits[2].column1, "A - D four");
    EXPECT_EQ(hits[2].column2, "March 04, 1996");
}

// Records the order of the writes and deletions that reach the files.
class JournalEngine : public test::FailingEngine {
  public:
    using FailingEngine::FailingEngine;
    int VMXPut(isam::Handle h, const QString& k, const isam::Fields& r, int m) override {
        // The call is made first and then noted with its result, so a write that fails appears in
        // the journal as well.
        const int code = FailingEngine::VMXPut(h, k, r, m);
        journal << "put " + k + " " + QString::number(code);
        return code;
    }
    int VMXDelete(isam::Handle h, const QString& k) override {
        const int code = FailingEngine::VMXDelete(h, k);
        journal << "delete " + k + " " + QString::number(code);
        return code;
    }
    QStringList journal;
};

TEST_F(SearchFilesTest, EditOfPriorityMovesTheItemWrittenBeforeTheOldKeyGoes) {
    const QString k1 = WriteTodo(Item("A", "Call Sam"));
    const QString k2 = WriteTodo(Item("C", "Write memo"));
    JournalEngine journal(*engine);
    CalendarFiles f(journal, host);
    ShareSet(f);
    // One yes is queued for the whole edit of two items; neither of them had notes before.
    host.QueueAnswer(Answer::Yes);
    //                  Description, Notes, Priority, Categories, Linked Name, Phone Book
    const QStringList values = {"", "see notes", "B", "", "", "Yellow Pages"};
    // An empty value leaves its field alone: the descriptions survive and are part of the new
    // keys.
    const GlobalEditResult r = ApplyGlobalEdits(f, SearchKind::Todo, {k1, k2}, values);
    EXPECT_EQ(r.changed, 2);
    EXPECT_EQ(r.failed, 0);
    const QString n1 = TodoKey("B", "Call Sam", "March 04, 1996");
    const QString n2 = TodoKey("B", "Write memo", "March 04, 1996");
    // The priority is part of the key, so changing it means a new record and the removal of the
    // old one. The new one goes first; if that write fails, the item still exists under its old
    // key. Each item is finished before the next begins.
    EXPECT_EQ(journal.journal, QStringList({"put " + n1 + " 0", "delete " + k1 + " 0",
                                            "put " + n2 + " 0", "delete " + k2 + " 0"}));
    EXPECT_FALSE(IsStored<TodoRecord>(files.todo, k1));
    TodoRecord stored;
    ASSERT_TRUE(ReadStored(files.todo, n1, stored));
    EXPECT_EQ(stored.Notes, "see notes");
    EXPECT_EQ(stored.Linked_Book, kYellowPages);
    // The date index marks the notes it has now.
    EXPECT_TRUE(stored.Date_Index.endsWith('n'));
    // Pairs of old and new key, by which a caller can follow the items that were moved.
    ASSERT_EQ(r.moved.size(), 2);
    EXPECT_EQ(r.moved[0], std::make_pair(k1, n1));
    EXPECT_EQ(host.MessageTexts().last(), kGlobalEditsComplete);
}

TEST_F(SearchFilesTest, EditNeverMovesAnItemOntoAnotherOne) {
    const QString k1 = WriteTodo(Item("A", "Call Sam"));
    TodoRecord other = Item("B", "Call Sam");
    other.Notes = "the other one";
    // Priority B with the same description and date is exactly the key that the edit of k1 would
    // produce.
    const QString k2 = WriteTodo(other);
    host.QueueAnswer(Answer::Yes);
    const GlobalEditResult r =
        ApplyGlobalEdits(files, SearchKind::Todo, {k1}, {"", "", "B", "", "", ""});
    // The edit counts as failed, and both items stay: the first under its old key, the second with
    // its own notes.
    EXPECT_EQ(r.failed, 1);
    EXPECT_TRUE(IsStored<TodoRecord>(files.todo, k1));
    TodoRecord kept;
    ASSERT_TRUE(ReadStored(files.todo, k2, kept));
    EXPECT_EQ(kept.Notes, "the other one");
    EXPECT_NE(host.MessageTexts().last(), kGlobalEditsComplete);
}

TEST_F(SearchFilesTest, FailedWritesAreCountedAndNeverCalledComplete) {
    PhoneRecord a = Phone(), b = Phone(), c = Phone();
    a.Name_as_Listed = "A";
    b.Name_as_Listed = "B";
    c.Name_as_Listed = "C";
    for (const PhoneRecord& r : {a, b, c}) WritePhone(r);
    test::FailingEngine failing(*engine);
    CalendarFiles f(failing, host);
    ShareSet(f);
    // The first write goes through and the later ones report a full disk, so A is changed while B
    // and C fail. The records were written before through the real engine and do not use up that
    // one write.
    failing.Fail(test::FailingEngine::Call::Put, isam::code::DiskFull, 1);
    host.QueueAnswer(Answer::Yes);
    // 37 empty values, one for each row of the phone grid. Only row 0, the company, is filled in.
    QStringList values(37);
    values[0] = "New Co";
    const GlobalEditResult r = ApplyGlobalEdits(f, SearchKind::Phone, {"A", "B", "C"}, values);
    EXPECT_EQ(r.changed, 1);
    EXPECT_EQ(r.failed, 2);
    PhoneRecord stored;
    ASSERT_TRUE(GetPhone("A", stored));
    EXPECT_EQ(stored.Company, "New Co");
    ASSERT_TRUE(GetPhone("B", stored));
    EXPECT_EQ(stored.Company, "O'Brien & Sons");
    const QString last = host.MessageTexts().last();
    // The closing message has to give both the number of failures and the reason.
    EXPECT_TRUE(last.contains("2 of 3")) << last.toStdString();
    EXPECT_TRUE(last.contains(DbErrorText(isam::code::DiskFull))) << last.toStdString();
}

TEST_F(SearchFilesTest, NoToTheNotesQuestionStopsAndKeepsWhatWasWritten) {
    QStringList keys;
    for (int i = 1; i <= 5; ++i)
        keys << WriteAppt(Appointment(QDate(1996, 3, i), "09:00 AM", "Item"));
    // The no comes as the fourth answer, after two of the five items have been written.
    for (Answer a : {Answer::Yes, Answer::Yes, Answer::Yes, Answer::No}) host.QueueAnswer(a);
    const GlobalEditResult r =
        ApplyGlobalEdits(files, SearchKind::Appt, keys, {"", "new notes", Mask({1}), "", ""});
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.changed, 2);
    for (int i = 0; i < 5; ++i) {
        ApptRecord stored;
        ASSERT_TRUE(ReadStored(files.appt, keys[i], stored));
        // Notes and categories are compared separately: the item at which the edit stopped must
        // not have received its new categories without the notes.
        EXPECT_EQ(stored.Notes == "new notes", i < 2) << i;
        EXPECT_EQ(stored.Categories == Mask({1}), i < 2) << i;
    }
}

TEST_F(SearchFilesTest, DeleteStopsAtTheFirstKeyThatIsGone) {
    const QString k1 = WriteTodo(Item("A", "one"));
    const QString k3 = WriteTodo(Item("A", "three"));
    host.QueueAnswer(Answer::Ok);
    // The middle key matches no record. The result lists just the keys that were really deleted,
    // so k3, which comes after the gap, is neither deleted nor listed.
    const QStringList deleted = DeleteHits(files, SearchKind::Todo, {k1, "A - gone\tx", k3});
    EXPECT_EQ(deleted, QStringList{k1});
    EXPECT_EQ(host.MessageTexts().last(), "Cannot Locate Todo Item in DataBase");
    EXPECT_TRUE(IsStored<TodoRecord>(files.todo, k3));
    // Cancel leaves everything in place and gives an empty result, even though the key exists.
    host.QueueAnswer(Answer::Cancel);
    EXPECT_TRUE(DeleteHits(files, SearchKind::Todo, {k3}).isEmpty());
    EXPECT_TRUE(IsStored<TodoRecord>(files.todo, k3));
}

TEST_F(SearchFilesTest, DayNotesAreWrittenUnderTheirKeyOnlyWhenGiven) {
    const QString key = DayKey(DaySerial(QDate(1996, 3, 4)));
    // Empty notes count as success but create no record, so a day without notes leaves nothing in
    // the file.
    EXPECT_TRUE(WriteDayNotes(files, key, ""));
    EXPECT_FALSE(IsStored<ApptRecord>(files.appt, key));
    EXPECT_TRUE(WriteDayNotes(files, key, "remember"));
    ApptRecord stored;
    ASSERT_TRUE(ReadStored(files.appt, key, stored));
    EXPECT_EQ(stored.Type, ApptType::DayNotes);
    // Only the key and the text are passed in, so the date of the record has to come from the key.
    EXPECT_EQ(stored.Date, "March 04, 1996");
    EXPECT_EQ(stored.Description, kDayNotesDescription);
}

TEST_F(SearchFilesTest, ExportReadsBackAsTheSameCellsInPythonCsv) {
    // Quotes and a comma inside one cell: unless the cell is quoted and its inner quotes doubled,
    // the reader would split it or change it.
    PhoneRecord tricky = Phone();
    tricky.Name_as_Listed = "Say \"Hi\", Ltd";
    tricky.Title = "a \"quoted\" title";
    tricky.Other_Phone = "555-0100";
    WritePhone(tricky);
    WritePhone(Phone());
    const QString path = dir.file("out.csv");
    // A missing listing does not fail the export. The file is still written with the other two.
    EXPECT_TRUE(ExportListings(files, {tricky.Name_as_Listed, "Gone", "Miller, Karl"}, path));
    // The listing that is gone is named in the outcome, not hidden behind "Successfully".
    EXPECT_TRUE(host.MessageTexts().last().contains("1 of 3"))
        << host.MessageTexts().last().toStdString();
    QProcess python;
    // The path follows the script and arrives as sys.argv[1]. With newline='' the csv module sees
    // the line ends as they are in the file, and JSON brings the cells back without a second CSV
    // reader on this side.
    python.start("python3",
                 {"-c",
                  "import csv,json,sys\n"
                  "rows=list(csv.reader(open(sys.argv[1],newline='',encoding='utf-8')))\n"
                  "print(json.dumps(rows))",
                  path});
    // This also fails when python3 cannot be started, so the test needs it installed.
    ASSERT_TRUE(python.waitForFinished(30000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    // The heading line and the two listings that exist.
    ASSERT_EQ(rows.size(), 3);
    auto cells = [&](int row) {
        QStringList out;
        for (const auto& v : rows[row].toArray()) out << v.toString();
        return out;
    };
    EXPECT_EQ(cells(0), ExportHeaderNames());
    EXPECT_EQ(cells(1), ExportValues(tricky));
    // Fixed positions are checked besides the full row, because ExportValues alone could not
    // reveal a column that has moved in both places.
    EXPECT_EQ(cells(1)[0], "Say \"Hi\", Ltd");
    EXPECT_EQ(cells(1)[35], "555-0100");
    EXPECT_EQ(cells(2)[19], "Mobile");  // Custom_Label1 is the car label
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Checked on the raw bytes, since the csv module accepts other line ends too.
    EXPECT_TRUE(file.readLine().endsWith("\r\n"));
}

TEST_F(SearchFilesTest, ExportThatCannotWriteSaysSoAndKeepsTheOldFile) {
    WritePhone(Phone());
    // A folder in the file's place cannot be replaced, whoever runs the test.
    const QString taken = dir.path() + "/taken.csv";
    ASSERT_TRUE(QDir().mkpath(taken));
    EXPECT_FALSE(ExportListings(files, {"Miller, Karl"}, taken));
    EXPECT_TRUE(host.MessageTexts().last().contains("could not be written"));
    EXPECT_TRUE(QFileInfo(taken).isDir());

    const QString folder = dir.path() + "/ro";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/out.csv";
    // A first export leaves a good file with a heading and one listing. The second one, with two
    // listings, must not damage it.
    ASSERT_TRUE(ExportListings(files, {"Miller, Karl"}, path));
    // Without the write right on the folder no file can be created or replaced in it, though the
    // old file itself stays writable.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    const bool refused = !ExportListings(files, {"Miller, Karl", "Miller, Karl"}, path);
    // The rights are given back before any check can leave the test; otherwise the temporary
    // folder could not be cleared away.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (!refused) GTEST_SKIP() << "running with rights that ignore folder permissions";
    EXPECT_TRUE(host.MessageTexts().last().contains("could not be written"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Two line ends, the heading and one listing. The refused export would have made three.
    EXPECT_EQ(file.readAll().count('\n'), 2);
}

}  // namespace
}  // namespace oravel
