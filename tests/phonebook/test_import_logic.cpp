// The import of delimited text files: reading awkward files record by record, the column map,
// the rules that name an entry, and whole imports into a real telephone book.
#include <gtest/gtest.h>

#include "phonebook/import_logic.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

// Follows delimited text from bytes to stored telephone entries. AsciiReader splits the bytes into
// records, a ColumnMap says which target each column fills, ImportedEntry() builds a PhoneRecord
// from both, and ImportAsciiFile() writes those records to the book and returns an outcome that
// ImportSummaryText() puts into words. The first tests take these steps one at a time without a
// book. The ImportTest fixture runs them together on a real one, storing entries beforehand where
// existing names matter and reading the book back afterwards.
struct Read {
    AsciiReader::Status status;
    int line;
    QStringList fields;
    // EXPECT_EQ on lists of Read needs this; it compares status, line and fields together.
    bool operator==(const Read&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails. Fields
// are joined with "|", so an empty one or a comma inside one stays visible.
void PrintTo(const Read& r, std::ostream* os) {
    *os << (r.status == AsciiReader::Status::Record ? "Record" : "Unreadable") << " line " << r.line
        << " [" << r.fields.join("|").toStdString() << "]";
}

constexpr auto Rec = AsciiReader::Status::Record;
constexpr auto Bad = AsciiReader::Status::Unreadable;

QList<Read> ReadAllOf(const QByteArray& bytes, Delimiter delimiter = Delimiter::Comma) {
    AsciiReader reader(delimiter);
    reader.SetData(bytes);
    QList<Read> out;
    // The bound turns a reader that stops advancing into a test failure instead of an endless
    // loop.
    for (int guard = 0; guard < 1000; ++guard) {
        const AsciiReader::Status s = reader.Next();
        if (s == AsciiReader::Status::End) {
            // End may be reported just when all bytes are used up, so a reader that gives up early
            // fails even if its records look right.
            EXPECT_EQ(reader.Position(), reader.Size());
            return out;
        }
        // The fields of an unreadable record are left out, so the tables do not depend on what
        // Fields() holds after a failure.
        out.push_back({s, reader.Line(), s == Rec ? reader.Fields() : QStringList()});
    }
    ADD_FAILURE() << "the reader never ended";
    return out;
}

// The input is a QByteArray because some cases hold NUL bytes or are not UTF-8.
struct ReadCase {
    const char* what;
    QByteArray bytes;
    Delimiter delimiter;
    QList<Read> expected;
};

// The cases with NUL bytes pass their length, 14 in both, since a plain literal would end at the
// first NUL. The UTF-16 literal is split before "1" because \0 followed by 1 would be read as a
// single octal escape.
TEST(AsciiReader, ReadsAwkwardFiles) {
    const QList<ReadCase> cases = {
        {"quoted fields with commas and doubled quotes",
         R"("Smith, John","He said ""hi""",  x  ,)"
         "\n",
         Delimiter::Comma,
         {{Rec, 1, {"Smith, John", "He said \"hi\"", "x", ""}}}},
        {"a line break inside quotes; the next record's line counts it",
         "a,\"line 1\nline 2\",b\nnext,1\n",
         Delimiter::Comma,
         {{Rec, 1, {"a", "line 1\nline 2", "b"}}, {Rec, 3, {"next", "1"}}}},
        {"byte-order mark and CRLF; a CRLF inside quotes is kept",
         "\xEF\xBB\xBFName,Phone\r\n\"A\r\nB\",1\r\n",
         Delimiter::Comma,
         {{Rec, 1, {"Name", "Phone"}}, {Rec, 2, {"A\r\nB", "1"}}}},
        {"blank lines are no records but count as lines",
         "a\n\n   \r\nb\n",
         Delimiter::Comma,
         {{Rec, 1, {"a"}}, {Rec, 4, {"b"}}}},
        {"lines ended by CR alone; the last line without an end",
         "a,1\rb,2\rc,3",
         Delimiter::Comma,
         {{Rec, 1, {"a", "1"}}, {Rec, 2, {"b", "2"}}, {Rec, 3, {"c", "3"}}}},
        {"a quote inside an unquoted field is text",
         "Jim \"Bud\" Smith,5'10\"\n",
         Delimiter::Comma,
         {{Rec, 1, {"Jim \"Bud\" Smith", "5'10\""}}}},
        {"text after a closing quote makes the line unreadable, the rest is read",
         "a,1\n\"bad\"x,2\nc,3\n",
         Delimiter::Comma,
         {{Rec, 1, {"a", "1"}}, {Bad, 2, {}}, {Rec, 3, {"c", "3"}}}},
        {"a quote that never closes costs its own line only",
         "a,1\n\"open,2\nc,3\nd,4\n",
         Delimiter::Comma,
         {{Rec, 1, {"a", "1"}}, {Bad, 2, {}}, {Rec, 3, {"c", "3"}}, {Rec, 4, {"d", "4"}}}},
        {"a stray opening quote closed by a later line: reading restarts after it",
         "\"Smith,John\n\"Doe\",\"Jane\"\n",
         Delimiter::Comma,
         {{Bad, 1, {}}, {Rec, 2, {"Doe", "Jane"}}}},
        {"a NUL byte is no text",
         QByteArray("a,1\nb\0c,2\nd,3\n", 14),
         Delimiter::Comma,
         {{Rec, 1, {"a", "1"}}, {Bad, 2, {}}, {Rec, 3, {"d", "3"}}}},
        {"tab files: commas are text, blanks trimmed, quotes honoured",
         "Smith, John\t \"5\"\" disk\" \t555\t\n",
         Delimiter::Tab,
         {{Rec, 1, {"Smith, John", "5\" disk", "555", ""}}}},
        {"a tab inside quotes of a tab file",
         "\"a\tb\"\tc\n",
         Delimiter::Tab,
         {{Rec, 1, {"a\tb", "c"}}}},
        {"the Windows code page when the file is not UTF-8",
         "M\xFCller,\x80 5,\x93q\x94\n",
         Delimiter::Comma,
         {{Rec, 1, {"Müller", "€ 5", "“q”"}}}},
        {"UTF-8 stays UTF-8; only the file's byte-order mark is dropped",
         "\xEF\xBB\xBFMüller,€\n\xEF\xBB\xBFx\n",
         Delimiter::Comma,
         {{Rec, 1, {"Müller", "€"}}, {Rec, 2, {QChar(0xFEFF) + QString("x")}}}},
        {"UTF-16 with its byte-order mark",
         QByteArray("\xFF\xFE"
                    "M\0\xFC\0,\0"
                    "1\0\r\0\n\0",
                    14),
         Delimiter::Comma,
         {{Rec, 1, {"Mü", "1"}}}},
        {"an empty file", "", Delimiter::Comma, {}},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(ReadAllOf(c.bytes, c.delimiter), c.expected) << c.what;
    }
}

TEST(AsciiReader, FirstRecordAndUnreadableFile) {
    test::TempDir dir;
    const QString path = dir.file("list.txt");
    // A blank line and an unreadable one come first, so the first record is the third line. It
    // holds both a tab and a comma, and the delimiter decides which of them splits it.
    ASSERT_NO_FATAL_FAILURE(test::WriteAll(path, "\n\"bad\"x\nName\tCity,State\nB\n"));
    EXPECT_EQ(ReadFirstRecord(path, Delimiter::Comma), (QStringList{"Name\tCity", "State"}));
    EXPECT_EQ(ReadFirstRecord(path, Delimiter::Tab), (QStringList{"Name", "City,State"}));
    // nullopt tells a file that could not be read from a record, which is a list of fields.
    EXPECT_EQ(ReadFirstRecord(dir.file("missing.txt"), Delimiter::Comma), std::nullopt);
}

TEST(ColumnMap, ColumnsFillSeveralTargetsAndShowTheLast) {
    ColumnMap map;
    map.Map(2, 18);  // Business Phone
    map.Map(2, 19);  // Home Phone
    // Disregard does not undo anything: column 2 still fills targets 18 and 19 afterwards.
    map.Map(2, kDisregardTarget);
    map.Map(0, 5);
    // 38 lies just past the last target with an entry field, so the call leaves column 3
    // disregarded.
    map.Map(3, 38);
    EXPECT_EQ(map.ColumnOf(18), 2);
    EXPECT_EQ(map.ColumnOf(19), 2);
    // One column may fill several targets, but just one can be shown for it: the one mapped last.
    EXPECT_EQ(map.TargetOf(2), 19);
    // Fields of a line count from 1, so column 0 is none of them.
    EXPECT_EQ(map.ColumnOf(5), 0);
    EXPECT_EQ(map.TargetOf(3), kDisregardTarget);
    // Neither phone number can name an entry, so an import with this map would have no names to
    // store under.
    EXPECT_FALSE(map.CanName());

    // A target takes the last column mapped onto it.
    map.Map(4, 19);
    // Target 19 has moved to column 4, so column 2 shows the one it still fills, 18.
    EXPECT_EQ(map.TargetOf(2), 18);
    EXPECT_EQ(map.TargetOf(4), 19);
    // Target 2, the company name, is enough to name an entry.
    map.Map(1, 2);
    EXPECT_TRUE(map.CanName());

    // The list of targets and the entry fields they fill line up.
    ASSERT_EQ(ImportTargetNames().size(), kImportTargetCount + 1);
    // Disregard takes index 0, which is why the list is one longer than the number of targets and
    // a target's number is its index.
    EXPECT_EQ(ImportTargetNames().first(), "Disregard Field");
    EXPECT_EQ(ImportTargetMember(24), &PhoneRecord::Notes);
    EXPECT_EQ(ImportTargetMember(34), &PhoneRecord::Pager_Phone);
    EXPECT_EQ(ImportTargetMember(37), &PhoneRecord::Other_Label);
    // 0 and 38 lie just outside the targets that fill a field, and both give a null member
    // pointer.
    EXPECT_EQ(ImportTargetMember(0), nullptr);
    EXPECT_EQ(ImportTargetMember(38), nullptr);
}

TEST(ImportedEntry, NameRules) {
    ColumnMap map;
    map.Map(1, 1);   // Name as Listed
    map.Map(2, 10);  // Last Name
    map.Map(3, 11);  // First Name
    map.Map(4, 2);   // Company Name
    // The listed name comes first, then last and first name joined by ", ", then the company.
    // Blanks at the start are dropped. A last name alone keeps the separator and becomes "Smith,
    // ", while a first name alone does not count and gives way to the company. With none of these
    // the name is empty, as it is for a line without fields.
    struct Case {
        QStringList line;
        QString name;
    } cases[] = {
        {{"  Acme Ltd", "Smith", "John", "Acme"}, "Acme Ltd"},
        {{"", "Smith", "John", "Acme"}, "Smith, John"},
        {{"", " Smith", "John", ""}, "Smith, John"},
        {{"", "Smith", "", ""}, "Smith, "},
        {{"", "", "John", "  Acme Inc."}, "Acme Inc."},
        {{"", "", "John", ""}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImportedEntry(c.line, map, "").Name_as_Listed, c.name)
            << c.line.join(u'|').toStdString();
    }
}

TEST(ImportedEntry, ShortAndLongLinesDialNumberAndCategories) {
    ColumnMap map;
    map.Map(1, 10);
    map.Map(2, 18);
    map.Map(2, 19);
    map.Map(9, 24);  // beyond the line's end
    const QString cats = "010000000000000001";
    // The line has four fields: the second fills two phones, the third and fourth are mapped to
    // nothing, and column 9 does not exist, so Notes stays empty.
    PhoneRecord r = ImportedEntry({"Jones", "555-1234", "ignored", "ignored too"}, map, cats);
    EXPECT_EQ(r.Last_Name, "Jones");
    EXPECT_EQ(r.Business_Phone, "555-1234");
    EXPECT_EQ(r.Home_Phone, "555-1234");
    EXPECT_EQ(r.Notes, "");
    // The dial number is not read from the file; an imported entry starts with 1.
    EXPECT_EQ(r.Dial_Number, 1);
    EXPECT_EQ(r.Categories, cats);

    // Every field not mapped stays empty.
    PhoneRecord expected;
    expected.Name_as_Listed = "Jones, ";
    expected.Last_Name = "Jones";
    expected.Business_Phone = expected.Home_Phone = "555-1234";
    expected.Dial_Number = 1;
    expected.Categories = cats;
    // Comparing the whole record also catches a value that landed in a field not checked above.
    EXPECT_EQ(r, expected);
}

class ImportTest : public test::CalendarSetTest {
  protected:
    // A fatal failure inside a helper ends just the helper. The wrapper ends SetUp() as well, so
    // GoogleTest does not run the test body without its files.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets(true)); }

    // Each call writes to the same path, so a second file replaces the first one in that test.
    QString File(const QByteArray& content) {
        const QString path = dir.file("import.csv");
        test::WriteAll(path, content);
        return path;
    }

    // Column 4 fills both phones, so each import also shows one column reaching two fields.
    ImportOptions Options() const {
        ImportOptions o;
        o.map.Map(1, 1);   // Name as Listed
        o.map.Map(2, 10);  // Last Name
        o.map.Map(3, 11);  // First Name
        o.map.Map(4, 18);  // Business Phone
        o.map.Map(4, 19);  // Home Phone
        o.map.Map(5, 24);  // Notes
        o.categories = "100000000000000000";
        return o;
    }
};

TEST_F(ImportTest, WritesEveryLineReplacesByNameAndReportsTheRest) {
    // Company is not among the mapped columns and the dial number differs from the import's 1, so
    // both reveal whether the old record was kept or replaced.
    PhoneRecord old;
    old.Name_as_Listed = "Smith, John";
    old.Company = "Old Company";
    old.Dial_Number = 3;
    WritePhone(old);

    const QString path = File(
        "\xEF\xBB\xBF,Smith,John,555-0101,\"Met at the fair,\r\nlikes \"\"jazz\"\"\"\r\n"
        "Acme Corp,,,555-0202\r\n"
        "\"bad\"quote,x,y\r\n"
        "\r\n"
        ",,,555-0303,no name here\r\n"
        ",Brown,\r\n"
        ",,,,\r\n");
    const ImportOutcome out = ImportAsciiFile(files, files.phone, path, Options());

    EXPECT_TRUE(out.opened);
    EXPECT_FALSE(out.cancelled);
    // Smith, Acme and Brown. Smith was already listed, so it counts as written and as replaced.
    EXPECT_EQ(out.written, 3);
    EXPECT_EQ(out.replaced, 1);
    EXPECT_EQ(out.unreadable, QList<int>{4});
    ASSERT_EQ(out.notWritten.size(), 1);
    EXPECT_EQ(out.notWritten[0].line, 6);
    EXPECT_EQ(out.notWritten[0].reason, kNoNameReason);
    // Replacing Smith adds no record, so three writes leave three records.
    EXPECT_EQ(RecordCount(files.phone), 3);

    PhoneRecord r;
    ASSERT_TRUE(GetPhone("Smith, John", r));
    EXPECT_EQ(r.Company, "");  // replaced whole (put mode 0)
    EXPECT_EQ(r.Business_Phone, "555-0101");
    EXPECT_EQ(r.Home_Phone, "555-0101");
    EXPECT_EQ(r.Notes, "Met at the fair,\r\nlikes \"jazz\"");
    EXPECT_EQ(r.Dial_Number, 1);
    EXPECT_EQ(r.Categories, "100000000000000000");
    ASSERT_TRUE(GetPhone("Acme Corp", r));
    EXPECT_EQ(r.Home_Phone, "555-0202");
    // The key keeps the comma and blank that follow a last name without a first name.
    ASSERT_TRUE(GetPhone("Brown, ", r));

    EXPECT_EQ(ImportSummaryText(out),
              "Import finished: 3 entries written.\n"
              "1 of them replaced an entry of the same name.\n\n"
              "Lines that could not be read and were not imported: 4.\n\n"
              "1 entry not written:\n"
              "line 6 (no name)");
}

TEST_F(ImportTest, RefusedWritesAreCountedWithTheirReason) {
    // A read-only handle on the same book: the engine refuses every write.
    isam::Handle readOnly = isam::kNoHandle;
    ASSERT_EQ(engine->VMXOpen(files.place.dataDir + kPhoneSet, 0, isam::Read_Only_Shared, readOnly),
              isam::code::Ok);
    QByteArray content;
    for (int i = 1; i <= 5; ++i) content += "Name " + QByteArray::number(i) + "\n";
    ImportOptions options = Options();
    // Five lines in batches of two make 2, 2 and 1, so the line numbers must survive both full
    // batches and a partial one.
    options.batchSize = 2;
    const ImportOutcome out = ImportAsciiFile(files, readOnly, File(content), options);
    EXPECT_EQ(engine->VMXClose(readOnly), isam::code::Ok);

    EXPECT_EQ(out.written, 0);
    // An ASSERT, because the loop below indexes the list and would run past the end of a shorter
    // one.
    ASSERT_EQ(out.notWritten.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(out.notWritten[i].line, i + 1);
        EXPECT_EQ(out.notWritten[i].reason, DbErrorText(isam::code::ReadOnly));
    }
    // Counted through the fixture's own handle, which shows the book itself and not what the
    // read-only handle reports.
    EXPECT_EQ(RecordCount(files.phone), 0);
    EXPECT_EQ(ImportSummaryText(out),
              "Import finished: 0 entries written.\n\n5 entries not written:\nlines 1, 2, 3, 4, 5 "
              "(" +
                  DbErrorText(isam::code::ReadOnly) + ")");
}

TEST_F(ImportTest, CancelStopsAfterWritingWhatWasRead) {
    QByteArray content;
    for (int i = 1; i <= 100; ++i) content += "Name " + QByteArray::number(i) + "\n";
    ImportOptions options = Options();
    // 7 does not divide 30: four full batches hold 28 entries, and the last two are still waiting
    // when the import is cancelled. They must be written as well.
    options.batchSize = 7;
    options.eventInterval = 10;
    QList<qint64> progress;
    options.progress = [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, content.size());
        progress << done;
    };
    int asked = 0;
    options.cancelRequested = [&] { return ++asked == 3; };
    // Taking the difference leaves out calls the host counted before the import.
    const int eventsBefore = host.ProcessEventsCalls();

    const ImportOutcome out = ImportAsciiFile(files, files.phone, File(content), options);
    EXPECT_TRUE(out.cancelled);
    EXPECT_EQ(out.lastLine, 30);
    EXPECT_EQ(out.written, 30);
    EXPECT_EQ(RecordCount(files.phone), 30);
    EXPECT_EQ(host.ProcessEventsCalls() - eventsBefore, 3);
    // At least three, one for each interval; the number of further reports is left open.
    ASSERT_GE(progress.size(), 3);
    EXPECT_LT(progress[0], progress[1]);
    PhoneRecord r;
    EXPECT_TRUE(GetPhone("Name 30", r));
    EXPECT_FALSE(GetPhone("Name 31", r));
    EXPECT_EQ(ImportSummaryText(out), "Import cancelled at line 30: 30 entries written.");
}

TEST_F(ImportTest, TabFileAndMissingFile) {
    ImportOptions options = Options();
    options.delimiter = Delimiter::Tab;
    // The comma in "Lee, Jr." is plain text in a tab file. The empty first field leaves the name
    // to be built from the other two, giving "Lee, Jr., Ann".
    const ImportOutcome out =
        ImportAsciiFile(files, files.phone, File("\tLee, Jr.\tAnn\t555\n"), options);
    EXPECT_EQ(out.written, 1);
    PhoneRecord r;
    ASSERT_TRUE(GetPhone("Lee, Jr., Ann", r));
    EXPECT_EQ(r.Business_Phone, "555");

    const ImportOutcome none =
        ImportAsciiFile(files, files.phone, dir.file("nothing.csv"), Options());
    // This flag is what tells a file that could not be opened from one without entries, as written
    // is 0 for both.
    EXPECT_FALSE(none.opened);
    EXPECT_EQ(none.written, 0);
}

// A stored listing met again by an import: what each choice keeps of it, with the counting
// before the import, a second line of the same name and a new name beside it.
TEST_F(ImportTest, ExistingNamesAreReplacedFilledInOrSkippedAsChosen) {
    // Replace keeps nothing of the stored listing. FillIn overwrites the phones and notes the file
    // supplies, even where they already hold a value, and keeps company, city, categories and dial
    // number. Skip leaves the listing as it was and reports the lines. In the first two cases the
    // second Smith line wins over the first, so the phone ends as 555-0202.
    struct Case {
        ExistingNames existing;
        // The stored listing afterwards.
        QString company, city, businessPhone, homePhone, notes, categories;
        int dial;
        int written, replaced;
        QList<int> skipped;
        QString summary;
    } cases[] = {
        {ExistingNames::Replace,
         "",
         "",
         "555-0202",
         "555-0202",
         "second",
         "100000000000000000",
         1,
         3,
         2,
         {},
         "Import finished: 3 entries written.\n2 of them replaced an entry of the same name."},
        {ExistingNames::FillIn,
         "Old Company",
         "Springfield",
         "555-0202",
         "555-0202",
         "second",
         "010000000000000000",
         3,
         3,
         2,
         {},
         "Import finished: 3 entries written.\n2 of them filled in an entry of the same name."},
        {ExistingNames::Skip,
         "Old Company",
         "Springfield",
         "111",
         "222",
         "old notes",
         "010000000000000000",
         3,
         1,
         0,
         {1, 3},
         "Import finished: 1 entry written.\n\n"
         "Lines skipped because their name is already listed: 1, 3."},
    };
    const QString path = File(
        ",Smith,John,555-0101,first\n"
        ",Lee,Ann,777,\n"
        ",smith,john,555-0202,second\n");
    for (const Case& c : cases) {
        const char* what = c.existing == ExistingNames::Replace  ? "replace"
                           : c.existing == ExistingNames::FillIn ? "fill in"
                                                                 : "skip";
        // The new name of the case before goes; the stored listing is written again.
        ASSERT_LE(engine->VMXDelete(files.phone, "Lee, Ann"), isam::code::NoRecord);
        // Sets each field compared below, so what one case changed cannot carry over into the
        // next.
        PhoneRecord old;
        old.Name_as_Listed = "Smith, John";
        old.Company = "Old Company";
        old.Primary_City = "Springfield";
        old.Business_Phone = "111";
        old.Home_Phone = "222";
        old.Notes = "old notes";
        old.Categories = "010000000000000000";
        old.Dial_Number = 3;
        WritePhone(old);

        ImportOptions options = Options();
        options.existing = c.existing;
        // The count comes before the import, while Smith is the one stored name. It counts lines
        // of the file and not listings, hence 2 for a single entry.
        const ExistingCount count = CountExistingNames(files, files.phone, path, options);
        EXPECT_TRUE(count.opened);
        EXPECT_EQ(count.existing, 2) << what;  // both Smith lines, whatever their letter case

        const ImportOutcome out = ImportAsciiFile(files, files.phone, path, options);
        EXPECT_EQ(out.written, c.written) << what;
        EXPECT_EQ(out.replaced, c.replaced) << what;
        EXPECT_EQ(out.skipped, c.skipped) << what;
        EXPECT_TRUE(out.notWritten.isEmpty()) << what;
        EXPECT_EQ(ImportSummaryText(out), c.summary) << what;
        // Smith and Lee: the line in small letters must not become a third entry.
        EXPECT_EQ(RecordCount(files.phone), 2) << what;

        PhoneRecord r;
        ASSERT_TRUE(GetPhone("Smith, John", r)) << what;
        EXPECT_EQ(r.Company, c.company) << what;
        EXPECT_EQ(r.Primary_City, c.city) << what;
        EXPECT_EQ(r.Business_Phone, c.businessPhone) << what;
        EXPECT_EQ(r.Home_Phone, c.homePhone) << what;
        EXPECT_EQ(r.Notes, c.notes) << what;
        EXPECT_EQ(r.Categories, c.categories) << what;
        EXPECT_EQ(r.Dial_Number, c.dial) << what;
        // A new name is written whole in every case.
        ASSERT_TRUE(GetPhone("Lee, Ann", r)) << what;
        EXPECT_EQ(r.Business_Phone, "777") << what;
        EXPECT_EQ(r.Categories, "100000000000000000") << what;
        EXPECT_EQ(r.Dial_Number, 1) << what;
    }
}

TEST_F(ImportTest, ColumnNamesInTheFirstLineAreNoEntryWhenSaid) {
    // Before the first readable record an unreadable line is still reported.
    const QString path = File("\n\"bad\"x\nName,Last,First,Phone\n,Lee,Ann,777\n");
    struct Case {
        bool firstLineNames;
        int written;
        bool headerStored;
    } cases[] = {{false, 2, true}, {true, 1, false}};
    for (const Case& c : cases) {
        // The first round finds no Lee and gets NoRecord, the second deletes the entry the first
        // one wrote; the comparison accepts both results.
        ASSERT_LE(engine->VMXDelete(files.phone, "Lee, Ann"), isam::code::NoRecord);
        ImportOptions options = Options();
        options.firstLineNames = c.firstLineNames;
        // The stored header line counts as a listed name only while it is imported.
        WritePhone([] {
            PhoneRecord r;
            r.Name_as_Listed = "Name";
            return r;
        }());
        EXPECT_EQ(CountExistingNames(files, files.phone, path, options).existing,
                  c.firstLineNames ? 0 : 1);
        // Removed again, so that finding "Name" after the import proves the import wrote it.
        ASSERT_EQ(engine->VMXDelete(files.phone, "Name"), isam::code::Ok);

        const ImportOutcome out = ImportAsciiFile(files, files.phone, path, options);
        EXPECT_EQ(out.written, c.written) << c.firstLineNames;
        // Leaving out the column names does not hide the unreadable line before them.
        EXPECT_EQ(out.unreadable, QList<int>{2}) << c.firstLineNames;
        PhoneRecord r;
        EXPECT_EQ(GetPhone("Name", r), c.headerStored) << c.firstLineNames;
        EXPECT_TRUE(GetPhone("Lee, Ann", r));
    }
}

TEST_F(ImportTest, CountingReadsNothingOfAnEmptyBookAndStopsOnCancel) {
    QByteArray content;
    for (int i = 1; i <= 100; ++i) content += "Name " + QByteArray::number(i) + "\n";
    const QString path = File(content);
    ImportOptions options = Options();
    options.eventInterval = 10;
    int asked = 0;
    options.cancelRequested = [&] { return ++asked == 2; };
    const int eventsBefore = host.ProcessEventsCalls();
    // With no entries nothing can match, so the count is known without going through the lines: no
    // events are processed and the cancel function is not consulted.
    ExistingCount count = CountExistingNames(files, files.phone, path, options);
    EXPECT_TRUE(count.opened);
    EXPECT_FALSE(count.cancelled);
    EXPECT_EQ(count.existing, 0);
    EXPECT_EQ(host.ProcessEventsCalls(), eventsBefore);

    PhoneRecord r;
    // With a check every 10 lines and Cancel at the second, names 3 and 15 fall before the stop
    // and 99 after it.
    r.Name_as_Listed = "Name 3";
    WritePhone(r);
    r.Name_as_Listed = "Name 15";
    WritePhone(r);
    r.Name_as_Listed = "Name 99";
    WritePhone(r);
    asked = 0;
    count = CountExistingNames(files, files.phone, path, options);
    EXPECT_TRUE(count.cancelled);
    EXPECT_EQ(count.existing, 2);  // Cancel came at line 20
    options.cancelRequested = {};
    EXPECT_EQ(CountExistingNames(files, files.phone, path, options).existing, 3);
    // The book has entries now, so the missing file is noticed and not passed over by the shortcut
    // for an empty book.
    EXPECT_FALSE(CountExistingNames(files, files.phone, dir.file("none.csv"), options).opened);
}

TEST(ImportSummary, ListsTwentyLinesThenCounts) {
    ImportOutcome out;
    out.written = 1;
    // 25 lines from 10 to 250: the summary lists the first twenty, up to 200, and counts the other
    // five.
    for (int i = 1; i <= 25; ++i) out.unreadable << i * 10;
    // Lines are grouped by reason in the order the reasons first appear: 3 and 7 come together
    // although 5 lies between them, and a group of one says "line" instead of "lines".
    out.notWritten = {{3, "no name"}, {5, "disk"}, {7, "no name"}};
    EXPECT_EQ(ImportSummaryText(out),
              "Import finished: 1 entry written.\n\n"
              "Lines that could not be read and were not imported: 10, 20, 30, 40, 50, 60, 70, "
              "80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200 and 5 more.\n\n"
              "3 entries not written:\n"
              "lines 3, 7 (no name)\n"
              "line 5 (disk)");
}

}  // namespace
}  // namespace oravel
