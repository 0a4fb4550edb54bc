// The mail merge's data file, its names and the word-processor kinds.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "phonebook/merge_logic.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

// Tests the path from a phone record to a merged letter: the record becomes one row of 36 values
// in header order, rows go into a data file and are read back, and helpers choose the names of
// documents and data files. MergeFieldNames fixes the order that the other tests rely on when they
// address a column by number. The data-file tests need a host for messages, and the fixture test
// also opens the stored listings. The name and word-processor tests are tables of cases run
// through one loop.
TEST(MergeLogic, HeaderHasTheThirtySixNamesAndValuesFollowIt) {
    const QStringList& names = MergeFieldNames();
    ASSERT_EQ(names.size(), 36);
    // Positions count from 0, so this is the 22nd column. It is the one name with a blank in it,
    // which the loop below therefore exempts.
    EXPECT_EQ(names.indexOf("Fax Label"), 21);
    for (const QString& n : names)
        if (n != "Fax Label") {
            EXPECT_FALSE(n.contains(' ')) << n.toStdString();
        }
    // Each field holding its own header name shows that values come in the header's order.
    PhoneRecord entry;
    entry.Name_as_Listed = "Name_as_Listed", entry.Company = "Company", entry.Title = "Title";
    entry.Primary_Address1 = "Primary_Address1", entry.Primary_Address2 = "Primary_Address2";
    entry.Primary_City = "Primary_City", entry.Primary_State = "Primary_State";
    entry.Primary_Zip = "Primary_Zip", entry.Primary_Country = "Primary_Country";
    entry.Last_Name = "Last_Name", entry.First_Name = "First_Name";
    entry.Secondary_Address1 = "Secondary_Address1",
    entry.Secondary_Address2 = "Secondary_Address2";
    entry.Secondary_City = "Secondary_City", entry.Secondary_State = "Secondary_State";
    entry.Secondary_Zip = "Secondary_Zip", entry.Secondary_Country = "Secondary_Country";
    entry.Business_Phone = "Business_Phone", entry.Home_Phone = "Home_Phone";
    // Fax_Label gets the text with a blank, as the header spells it, and not the member's own
    // spelling; with an underscore the comparison with names would fail.
    entry.Car_Label = "Car_Label", entry.Car_Phone = "Car_Phone", entry.Fax_Label = "Fax Label";
    entry.Fax_Phone = "Fax_Phone", entry.Salutation = "Salutation", entry.Birthdate = "Birthdate";
    entry.Spouse = "Spouse", entry.Custom1 = "Custom1", entry.Custom2 = "Custom2";
    entry.Custom3 = "Custom3", entry.Custom4 = "Custom4", entry.Custom5 = "Custom5";
    entry.Custom6 = "Custom6", entry.Pager_Label = "Pager_Label", entry.Pager_Phone = "Pager_Phone";
    entry.Other_Label = "Other_Label", entry.Other_Phone = "Other_Phone";
    // Notes has no column, so this text must not turn up among the 36 values.
    entry.Notes = "not merged";
    EXPECT_EQ(MergeValues(entry), names);
    // A row cannot bring Notes back, so it has to be empty before the whole records are compared.
    entry.Notes.clear();
    EXPECT_EQ(EntryFromValues(names), entry);
}

TEST(MergeLogic, DataFileKeepsEveryValueWhole) {
    ScriptedHost host;
    // Each value upsets a simpler reader or writer: quotes and commas split columns, line breaks
    // split records, trimming loses the outer blanks, and a wrong encoding spoils the last one.
    const QStringList hostile = {"say \"hi\"", "a,b", "two\nlines", "cr\r\nlf", "\"",
                                 "<b>&amp;",   "",    " padded ",   "Zürich ä€"};
    QString path;
    {
        // The file object lives in this inner block so that its end can be observed; the path is
        // copied out for the check that follows the block.
        MergeFile file;
        ASSERT_TRUE(StartMergeFile(host, file));
        path = file.Path();
        EXPECT_TRUE(QFileInfo(path).fileName().startsWith("VP"));
        // The mask keeps the read bits of group and others, so 0 means that neither may read the
        // listings.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
        for (const QString& v : hostile) {
            // The tested value stands in column 1 between plain ones. If "a,b" were split in two,
            // the later columns would shift, which the checks of columns 1 and 35 are there to
            // notice.
            QStringList values(36, "x");
            values[1] = v;
            ASSERT_TRUE(AppendMergeValues(host, file, values));
        }
        const auto data = ReadMergeFile(path);
        ASSERT_TRUE(data);
        EXPECT_EQ(data->fields, MergeFieldNames());
        // Fatal because the loop below indexes the records. A line break that ended a record early
        // would also change this count.
        ASSERT_EQ(data->records.size(), hostile.size());
        for (qsizetype i = 0; i < hostile.size(); ++i) {
            EXPECT_EQ(data->records[i][1], hostile[i]) << i;
            EXPECT_EQ(data->records[i][35], "x") << i;
        }
    }
    EXPECT_FALSE(QFileInfo::exists(path)) << "the data file goes with its owner";
    // Every value is quoted and a quote inside is doubled: say "hi" becomes "say ""hi""", then
    // come the comma, "x" and a line feed.
    EXPECT_EQ(MergeLine({"say \"hi\"", "x"}), "\"say \"\"hi\"\"\",\"x\"\n");
    EXPECT_TRUE(host.Messages().isEmpty());
}

// Adds nothing to the base fixture but a suite name of its own; files, host, OpenFileSets and
// WritePhone are inherited.
class MergeRecordTest : public test::CalendarSetTest {};

TEST_F(MergeRecordTest, AppendsStoredListingsAndTellsOfMissingOnes) {
    // A fatal failure inside a called function leaves just that function; the wrapper ends the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
    PhoneRecord r;
    r.Name_as_Listed = "Smith, John";
    r.Company = "Acme \"Best\" & Co";
    WritePhone(r);
    MergeFile file;
    ASSERT_TRUE(StartMergeFile(host, file));
    // The lookup ignores letter case, and the row carries the stored spelling, not the one asked
    // for.
    EXPECT_TRUE(AppendMergeRecord(files, file, "smith, john"));
    // A missing listing gives false and one message but no row, hence the single record below.
    EXPECT_FALSE(AppendMergeRecord(files, file, "Nobody"));
    EXPECT_EQ(host.MessageTexts(), QStringList{"Cannot Locate Listing in DataBase"});
    // Read while its owner is still alive, so the appended row must already have reached the file.
    const auto data = ReadMergeFile(file.Path());
    ASSERT_TRUE(data);
    ASSERT_EQ(data->records.size(), 1);
    EXPECT_EQ(data->records[0][0], "Smith, John");
    EXPECT_EQ(data->records[0][1], "Acme \"Best\" & Co");
}

TEST(MergeLogic, DocumentNamesAreResolvedAgainstTheFileNameOnly) {
    struct Case {
        QString typed, ext, expected;
    };
    const Case cases[] = {
        {"letter", "ott", "/d/set/letter.ott"},
        {"letter.odt", "ott", "/d/set/letter.odt"},
        {"sub/letter", "ott", "/d/set/sub/letter.ott"},
        {"my.docs/letter", "ott", "/d/set/my.docs/letter.ott"},
        {"../letter", "ott", "/d/letter.ott"},
        {"../../../../etc/x", "odt", "/etc/x.odt"},
        {"/abs/path/letter", "odt", "/abs/path/letter.odt"},
        {"  spaced  ", "odt", "/d/set/spaced.odt"},
        {"", "odt", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveDocumentName(c.typed, c.ext, "/d/set/"), c.expected)
            << c.typed.toStdString();
    // Here an empty name gets a fixed default, unlike in ResolveDocumentName, where it stays
    // empty.
    EXPECT_EQ(MergeOutputName("", "odt", "/d/set/"), "/d/set/MergeTmp.odt");
    EXPECT_EQ(MergeOutputName("out", "odt", "/d/set/"), "/d/set/out.odt");
}

// The candidates are the template's base name, then the same with -data, then with -data2. For
// LETTER.CSV, the first equals the template and LETTER-data.csv equals the output, both ignoring
// case, so LETTER-data2.csv is left.
TEST(MergeLogic, DataFileIsNeverTheTemplateNorTheOutput) {
    struct Case {
        QString templ, output, expected;
    };
    const Case cases[] = {
        {"/d/letter.ott", "", "/d/letter.csv"},
        {"/d/letter.ott", "/d/letter.odt", "/d/letter.csv"},
        {"/d/letter.csv", "", "/d/letter-data.csv"},
        {"/d/LETTER.CSV", "/d/letter-data.csv", "/d/LETTER-data2.csv"},
        {"/d/letter.ott", "/d/Letter.csv", "/d/letter-data.csv"},
        {"/d/my.docs/letter.ott", "", "/d/my.docs/letter.csv"},
        {"/d/v1.2.letter.ott", "", "/d/v1.2.letter.csv"},
    };
    for (const Case& c : cases) {
        const QString data = DataFileFor(c.templ, "csv", c.output);
        EXPECT_EQ(data, c.expected) << c.templ.toStdString();
        // Both sides are lowered because names differing only in case may be one file on some file
        // systems.
        EXPECT_NE(data.toLower(), c.templ.toLower());
        EXPECT_NE(data.toLower(), c.output.toLower());
    }
}

// The program's own name decides, whatever its case, folder or arguments. It must match as a
// whole: rewrite.exe ends in write.exe and is still Other.
TEST(MergeLogic, WordProcessorKindsFromTheViewerSetting) {
    struct Case {
        QString viewer;
        WordProcessorKind kind;
        bool templates;
    };
    const Case cases[] = {
        {"/usr/bin/soffice", WordProcessorKind::LibreOffice, true},
        {"libreoffice --writer", WordProcessorKind::LibreOffice, true},
        {"/usr/bin/LOWRITER", WordProcessorKind::LibreOffice, true},
        {"write.exe", WordProcessorKind::Write, false},
        {"WRITE", WordProcessorKind::Write, false},
        {"/opt/win/write.exe", WordProcessorKind::Write, false},
        {"rewrite.exe", WordProcessorKind::Other, false},
        {"abiword", WordProcessorKind::Other, false},
    };
    for (const Case& c : cases) {
        const WordProcessorInfo info = WordProcessorOf(c.viewer);
        EXPECT_EQ(info.kind, c.kind) << c.viewer.toStdString();
        EXPECT_EQ(info.templates, c.templates) << c.viewer.toStdString();
    }
    EXPECT_EQ(WordProcessorOf("soffice").templateExt, "ott");
    EXPECT_EQ(WordProcessorOf("soffice").documentExt, "odt");
    // The command is split at blanks with the program first, even for a program that is not
    // installed.
    EXPECT_EQ(ViewerCommand("libreoffice-not-here --writer -o"),
              (QStringList{"libreoffice-not-here", "--writer", "-o"}));
}

TEST(MergeLogic, LetterHasDateAddressAndSalutation) {
    PhoneRecord r;
    r.Name_as_Listed = "Smith, John";
    r.Company = "Acme";
    r.Primary_Address1 = "1 Main St";
    r.Primary_City = "Springfield";
    r.Secondary_Address1 = "PO Box 9";
    r.Salutation = "Dear John";
    const QDate day(2026, 3, 4);
    // The flag picks the address: true takes the primary one, false the secondary one.
    const QStringList primary = LetterParagraphs(MergeValues(r), true, 0, day);
    // Guards the indexing below, which reads from both ends of the list.
    ASSERT_GE(primary.size(), 5);
    EXPECT_TRUE(primary[0].contains("2026"));
    EXPECT_EQ(primary[1], "");
    EXPECT_TRUE(primary.contains("1 Main St"));
    EXPECT_FALSE(primary.contains("PO Box 9"));
    EXPECT_EQ(primary.last(), "Dear John:");
    EXPECT_EQ(primary[primary.size() - 2], "");
    EXPECT_TRUE(LetterParagraphs(MergeValues(r), false, 0, day).contains("PO Box 9"));
    r.Salutation.clear();
    // Without a salutation the last paragraph is empty, not a lone colon.
    EXPECT_EQ(LetterParagraphs(MergeValues(r), true, 0, day).last(), "");
}

}  // namespace
}  // namespace oravel
