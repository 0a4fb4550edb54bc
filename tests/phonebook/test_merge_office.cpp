// The mail merge against the real LibreOffice, without a window and on a profile of its own:
// a template LibreOffice has saved, three listings merged into it and read back by LibreOffice
// as text and as pages, and the data file read by LibreOffice Calc. Hostile values must come out
// as the text they are.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "phonebook/import_logic.h"
#include "phonebook/merge_logic.h"
#include "platform/odf/odf_merge.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

class MergeOfficeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        office_ = QStandardPaths::findExecutable("soffice");
        if (office_.isEmpty())
            GTEST_SKIP() << "soffice is not installed (scripts/install-deps.sh installs it)";
        QDir().mkpath(dir.file("out"));
    }

    // Runs LibreOffice headless on the test's own profile; fails the test when it does not end
    // well within a minute.
    void RunOffice(const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(office_, HeadlessOfficeArguments(dir.file("profile"), args));
        ASSERT_TRUE(p.waitForFinished(60000)) << "LibreOffice did not finish";
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    }

    static QStringList Lines(const QByteArray& text) {
        QString s = QString::fromUtf8(text);
        if (s.startsWith(QChar(0xFEFF))) s.remove(0, 1);
        s.replace("\r\n", "\n");
        while (s.endsWith('\n')) s.chop(1);
        return s.split('\n');
    }

    test::TempDir dir;
    QString office_;
};

MergeData ThreeListings() {
    MergeData data{MergeFieldNames(), {}};
    auto add = [&](const QString& name, const QString& company, const QString& address,
                   const QString& salutation, const QString& faxLabel) {
        QStringList v(36);
        v[0] = name, v[1] = company, v[3] = address, v[23] = salutation, v[21] = faxLabel;
        data.records.push_back(v);
    };
    add("Smith, John", "Acme \"Best\" & <Sons>", "1 Main St", "Dear John", "Fax");
    add("O'Neil, Ann", "</text:p><text:p>Injected", "Flat 2\nHigh Street", "Dear Ann", "Telefax");
    add("Doe & Roe", "<![CDATA[x]]> &amp; 5 > 3", "", "", "");
    return data;
}

TEST_F(MergeOfficeTest, MergedLettersReadBackAsTextOnePagePerLetter) {
    // A template with a database field and placeholders, saved once more by LibreOffice so the
    // merge works on the XML LibreOffice writes.
    odf::Package made =
        odf::TemplateWithFields({"<Name_as_Listed>", "COMPANY", "<Primary_Address1>",
                                 "<Salutation>:", "Fax label: <Fax Label>"});
    QByteArray& content = made.Find("content.xml")->data;
    content.replace("COMPANY",
                    "<text:database-display text:table-name=\"VP\" text:table-type=\"table\" "
                    "text:column-name=\"Company\" text:database-name=\"Oravel\">"
                    "&lt;Company&gt;</text:database-display>");
    ASSERT_TRUE(odf::WritePackage(dir.file("made.ott"), made));
    RunOffice({"--convert-to", "ott", "--outdir", dir.file("saved"), dir.file("made.ott")});
    const QString templ = dir.file("saved/made.ott");

    const MergeData data = ThreeListings();
    const MergeOutcome outcome = MergeToDocument(templ, data, dir.file("merged.odt"));
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(outcome.letters, 3);

    RunOffice({"--convert-to", "txt:Text (encoded):UTF8", "--outdir", dir.file("out"),
               dir.file("merged.odt")});
    const QStringList expected = {"Smith, John",
                                  "Acme \"Best\" & <Sons>",
                                  "1 Main St",
                                  "Dear John:",
                                  "Fax label: Fax",
                                  "",
                                  "O'Neil, Ann",
                                  "</text:p><text:p>Injected",
                                  "Flat 2",
                                  "High Street",
                                  "Dear Ann:",
                                  "Fax label: Telefax",
                                  "",
                                  "Doe & Roe",
                                  "<![CDATA[x]]> &amp; 5 > 3",
                                  "",
                                  ":",
                                  "Fax label: "};
    EXPECT_EQ(Lines(test::ReadAll(dir.file("out/merged.txt"))), expected);

    RunOffice({"--convert-to", "pdf", "--outdir", dir.file("out"), dir.file("merged.odt")});
    QProcess info;
    info.start("pdfinfo", {dir.file("out/merged.pdf")});
    ASSERT_TRUE(info.waitForFinished(20000));
    EXPECT_TRUE(QString::fromUtf8(info.readAll()).contains(QRegularExpression("Pages:\\s+3\\n")));
}

TEST_F(MergeOfficeTest, CalcReadsTheDataFileValueForValue) {
    const MergeData data = ThreeListings();
    ASSERT_TRUE(WriteMergeDataFile(dir.file("letters.csv"), data));
    // Comma-separated, quoted, UTF-8, quoted fields taken as text; written back tab-separated.
    RunOffice({"--infilter=CSV:44,34,76,1,,0,true", "--convert-to",
               "tsv:Text - txt - csv (StarCalc):9,34,76,1", "--outdir", dir.file("out"),
               dir.file("letters.csv")});
    AsciiReader reader(Delimiter::Tab);
    ASSERT_TRUE(reader.Open(dir.file("out/letters.tsv")));
    QList<QStringList> rows;
    while (reader.Next() == AsciiReader::Status::Record) rows.push_back(reader.Fields());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], MergeFieldNames());
    for (int i = 0; i < 3; ++i) {
        QStringList got = rows[i + 1];
        got.resize(36);
        QStringList want = data.records[i];
        EXPECT_EQ(got, want) << i;
    }
}

}  // namespace
}  // namespace oravel
