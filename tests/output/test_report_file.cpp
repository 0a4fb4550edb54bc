// "Reports.isr": a record byte for byte against one laid out by hand from the published
// offsets, saving in place / in the first free record / at the end, deleting with the later
// records moving down, and damaged or foreign files refused and left as they were.
#include <gtest/gtest.h>

#include <QFile>

#include "output/report_file.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

using test::ReadAll;
using test::WriteAll;

// A record built from the layout table alone: blank, then each field put at its offset.
QByteArray LaidOut() {
    // The record starts as 960 blanks, and put overwrites exactly as many bytes as its text has.
    // The size therefore never changes, and whatever is not set stays blank.
    QByteArray r(960, ' ');
    auto put = [&](int offset, const char* text) {
        const QByteArray t(text);
        r.replace(offset, t.size(), t);
    };
    // Two bytes, low byte first: 2 is stored as 02 00 and -1 as FF FF.
    auto word = [&](int offset, int value) {
        r[offset] = char(value & 0xFF);
        r[offset + 1] = char((value >> 8) & 0xFF);
    };
    put(0, "WP");
    put(4, "Clients by city");
    word(44, 2);
    // Both words at 46 and 48 are -1: Def() has compareField at -1 and portrait at true.
    word(46, -1);
    word(48, -1);
    put(50, "9.75");
    put(60, "7.25");
    put(70, ".50");
    put(80, ".50");
    put(100, "Arial");
    put(130, "8");
    put(140, "1/1/96");
    put(180, "B");
    put(200, "D");
    put(260, "Smith");
    put(320, "Name_as_Listed");  // element 1 of the 33 columns at 300
    put(340, "Primary_City");
    put(360, "Notes");
    put(300 + 31 * 20, "or");
    // The 33 columns end at 300 + 33 * 20 = 960, the end of the record. The mask begins at 940, so
    // its 18 characters leave the last two bytes blank.
    put(300 + 32 * 20, "010000000000000001");
    return r;
}

// The same report as LaidOut(), as a struct. A value changed in one has to be changed in the
// other, since the tests compare them byte for byte.
ReportDef Def() {
    ReportDef d;
    d.kind = "WP";
    d.name = "Clients by city";
    d.sortField = 2;
    d.compareField = -1;
    d.portrait = true;
    d.pageLength = "9.75";
    d.pageWidth = "7.25";
    d.marginTop = ".50";
    d.marginLeft = ".50";
    d.fontName = "Arial";
    d.fontSize = "8";
    d.fromDate = "1/1/96";
    d.fromString = "B";
    d.thruString = "D";
    d.containsValue = "Smith";
    d.fields = {"Name_as_Listed", "Primary_City", "Notes"};
    d.logic = "or";
    d.categoryMask = "010000000000000001";
    return d;
}

ReportDef Named(const QString& kind, const QString& name) {
    ReportDef d = Def();
    d.kind = kind;
    d.name = name;
    return d;
}

// Encoding and decoding are each held against the hand-made bytes. A plain round trip would still
// pass if both used the same wrong offset.
TEST(ReportFile, RecordMatchesTheLayoutByteForByte) {
    EXPECT_EQ(EncodeReportDef(Def()), LaidOut());
    const auto back = DecodeReportDef(LaidOut());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, Def());
}

// Field names sit in elements 1 to 30 of the columns. Element 31, at 920, holds the logic word, so
// a 31st name would overwrite it.
TEST(ReportFile, OnlyThirtyFieldsAreStoredAndLongTextsAreCutAtACharacter) {
    ReportDef d = Def();
    d.fields.clear();
    for (int i = 1; i <= 31; ++i) d.fields << QString("F%1").arg(i);
    // The name runs from offset 4 to 43, which is 40 bytes. A cut at byte 40 would leave half of
    // the two-byte letter, so the whole letter has to go.
    d.name = QString(39, u'a') + QString::fromUtf8("é");  // 41 bytes: "é" does not fit
    const QByteArray bytes = EncodeReportDef(d);
    ASSERT_EQ(bytes.size(), 960);
    const auto back = DecodeReportDef(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fields.size(), 30);
    EXPECT_EQ(back->fields.last(), "F30");
    EXPECT_EQ(back->name, QString(39, u'a'));
}

class ReportFileOnDisk : public ::testing::Test {
  protected:
    QString Path() const { return dir.file("Reports.isr"); }
    QStringList Names() const {
        QStringList names;
        for (const ReportDef& d : ReadReportFile(Path()).records) names << d.kind + ":" + d.name;
        return names;
    }
    void Save(const ReportDef& d) {
        QString problem;
        // A failed ASSERT here ends only this helper; the calling test goes on to its own checks.
        ASSERT_TRUE(SaveReportDef(Path(), d, problem)) << problem.toStdString();
    }
    test::TempDir dir;
};

TEST_F(ReportFileOnDisk, SavesInPlaceThenInTheFirstFreeRecordThenAtTheEnd) {
    for (const char* n : {"one", "two", "three", "four", "five"}) Save(Named("APPT", n));
    ReportDef changed = Named("APPT", "two");
    changed.fields = {"Date"};
    // Kind and name match record 2, so that record is rewritten and the file stays at 5 * 960 =
    // 4800 bytes.
    Save(changed);
    EXPECT_EQ(ReadAll(Path()).size(), 5 * 960);
    EXPECT_EQ(ReadReportFile(Path()).records[1].fields, QStringList{"Date"});

    QString problem;
    // "four" and "five" move down one place and the last record becomes a free one of kind DDDD.
    // The file is not shortened.
    ASSERT_TRUE(DeleteReportDef(Path(), "APPT", "three", problem));
    EXPECT_EQ(ReadAll(Path()).size(), 5 * 960);
    EXPECT_EQ(Names(), (QStringList{"APPT:one", "APPT:two", "APPT:four", "APPT:five", "DDDD:"}));
    EXPECT_EQ(ReadReportFile(Path()).NamesOf("APPT"), (QStringList{"one", "two", "four", "five"}));

    Save(Named("TODO", "six"));  // takes the free record 5
    Save(Named("TODO", "seven"));
    EXPECT_EQ(Names(), (QStringList{"APPT:one", "APPT:two", "APPT:four", "APPT:five", "TODO:six",
                                    "TODO:seven"}));
    // The same name under another source is another report.
    EXPECT_EQ(ReadReportFile(Path()).Find("TODO", " six "), 5);
    // Find counts records from 1 and answers 0 when there is no match. Blanks around the name are
    // ignored, as the search for " six " shows.
    EXPECT_EQ(ReadReportFile(Path()).Find("APPT", "six"), 0);
}

TEST_F(ReportFileOnDisk, DamagedOrForeignFilesAreRefusedAndLeftAsTheyAre) {
    QByteArray usedAfterFree = EncodeReportDef(Named("DDDD", "")) + EncodeReportDef(Def());
    QByteArray controlBytes = LaidOut();
    // Offset 10 lies inside the name and replaces the "s" of "Clients".
    controlBytes[10] = '\0';
    QByteArray badMask = LaidOut();
    badMask[300 + 32 * 20] = 'x';
    QByteArray badSort = LaidOut();
    // This is the high byte of the sort word, so 2 becomes 0x1002, or 4098.
    badSort[45] = 0x10;
    const struct {
        const char* what;
        QByteArray content;
    } cases[] = {
        {"wrong record size", LaidOut().left(959)},
        {"foreign file", QByteArray("PK\x03\x04 not a report file").leftJustified(960, 'z')},
        {"used record after a free one", usedAfterFree},
        {"control bytes in a text", controlBytes},
        {"category mask out of range", badMask},
        {"sort position out of range", badSort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(Path(), c.content);
        const ReportFileContent read = ReadReportFile(Path());
        EXPECT_TRUE(read.Refused());
        EXPECT_TRUE(read.records.isEmpty());
        QString problem;
        // Deleting has to refuse as well, although some of these files still hold a readable
        // "Clients by city" record.
        EXPECT_FALSE(DeleteReportDef(Path(), "WP", "Clients by city", problem));
        EXPECT_FALSE(problem.isEmpty());
        EXPECT_EQ(ReadAll(Path()), c.content);
    }
}

TEST_F(ReportFileOnDisk, SavingOverADamagedFileKeepsItBesideTheNewOne) {
    const QByteArray damaged = LaidOut().left(500);
    WriteAll(Path(), damaged);
    QString problem, kept;
    // The last argument receives the path under which the damaged bytes were kept. The new file
    // holds the saved report alone.
    ASSERT_TRUE(SaveReportDef(Path(), Def(), problem, &kept));
    EXPECT_EQ(ReadAll(kept), damaged);
    EXPECT_EQ(ReadAll(Path()), LaidOut());
}

TEST_F(ReportFileOnDisk, AMissingFileIsEmptyAndAFailedWriteIsReported) {
    // A file that does not exist counts as an empty list, not as a refusal, so a first save can
    // create it.
    EXPECT_FALSE(ReadReportFile(Path()).Refused());
    // A folder that is a file: nothing can be written below it, whoever runs the test.
    WriteAll(dir.file("plain"), "x");
    QString problem;
    EXPECT_FALSE(SaveReportDef(dir.file("plain/Reports.isr"), Def(), problem));
    EXPECT_TRUE(problem.contains("could not be written")) << problem.toStdString();
    EXPECT_EQ(ReadAll(dir.file("plain")), "x");
}

}  // namespace
}  // namespace oravel
