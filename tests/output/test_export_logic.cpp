// The exports read back by real readers: Python's csv module reads the comma-separated file,
// LibreOffice converts the worksheet and the workbook to CSV, and every cell must be the
// grid's - with a hidden column, empty cells, quotes and commas in cells, a column dragged to
// position 1 and a Notes column. The fixed-column file is checked position by position.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include "output/export_logic.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

using test::ReadAll;

// A report over four fields whose "City" was dragged to position 1 and whose "Phone" column
// was hidden.
ReportGrid Grid() {
    ReportGrid g = ReportGrid::WithFields({"Name", "Phone", "Notes", "City"});
    g.rows = {{"1", "Baker, \"Bo\"", "555-1", "Yes", "Rome"},
              {"2", "Carter", "", "", ""},
              {"3", "Dunn", "555-3", "Yes", "Säo, Paulo"}};
    g.MoveColumn(4, 1);
    g.HideColumn(3);
    return g;
}

QList<QStringList> Cells(const QByteArray& json) {
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(json).array()) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray()) cells << cell.toString();
        rows << cells;
    }
    return rows;
}

// The rows Python's csv module reads from `path`.
QList<QStringList> ReadWithPython(const QString& path) {
    QProcess python;
    python.start("python3", {"-c",
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                             "    print(json.dumps(list(csv.reader(f))))\n",
                             path});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return Cells(python.readAllStandardOutput());
}

// The visible or all cells of columns 1.. of each row, header first.
QList<QStringList> Expected(const ReportGrid& g, bool withHidden, QString leading = {}) {
    QList<QStringList> rows;
    for (int r = 0; r <= g.RowCount(); ++r) {
        QStringList cells;
        if (!leading.isNull()) cells << leading;
        for (int c = 1; c < g.ColumnCount(); ++c)
            if (withHidden || !g.hidden[c]) cells << g.Cell(r, c);
        rows << cells;
    }
    return rows;
}

TEST(Export, CsvReadsBackAsTheSameCells) {
    test::TempDir dir;
    const QString path = dir.file("report.csv");
    QString problem;
    ASSERT_TRUE(WriteExportFile(path, GridCsv(Grid()), problem));
    EXPECT_TRUE(ReadAll(path).startsWith("\"City\",\"Name\",\"Notes\"\r\n"));
    EXPECT_EQ(ReadWithPython(path), Expected(Grid(), false));
    EXPECT_EQ(CsvLine({"a\"b", ""}), "\"a\"\"b\",\"\"");
}

TEST(Export, FixedColumnsWithNotesAfterTheirRows) {
    const ReportGrid g = Grid();
    int unread = -1;
    const QByteArray text = GridFixedText(
        g,
        [](int row) -> std::optional<QString> {
            if (row == 3) return std::nullopt;  // a record gone since the run
            return QStringLiteral("notes of %1").arg(row);
        },
        &unread);
    // Widths: City 10 ("Säo, Paulo"), Name 11, Phone 5 (hidden, still written), Notes 5.
    const QByteArray expected = QString(
                                    "City        Name          Phone   Notes\r\n"
                                    "Rome        Baker, \"Bo\"   555-1   Yes\r\n"
                                    "\rnotes of 1\r\n\r\n"
                                    "            Carter                \r\n"
                                    "Säo, Paulo  Dunn          555-3   Yes\r\n")
                                    .toUtf8();
    EXPECT_EQ(QString::fromUtf8(text), QString::fromUtf8(expected));
    EXPECT_EQ(unread, 1);
}

TEST(Export, WorksheetRecordsFollowThePublishedLayout) {
    ReportGrid g = ReportGrid::WithFields({"A"});
    g.rows = {{"1", "xy"}, {"2", QString(300, u'z')}};
    int cut = 0;
    const QByteArray wks = GridWorksheet(g, &cut);
    const QByteArray head("\x00\x00\x02\x00\x04\x04", 6);
    const QByteArray firstLabel("\x0f\x00\x08\x00\xf5\x01\x00\x00\x00'A\x00", 12);
    const QByteArray secondLabel("\x0f\x00\x09\x00\xf5\x01\x00\x01\x00'xy\x00", 13);
    EXPECT_TRUE(wks.startsWith(head + firstLabel + secondLabel));
    EXPECT_TRUE(wks.endsWith(QByteArray("\x01\x00\x00\x00", 4)));
    EXPECT_EQ(wks.size(), 6 + 12 + 13 + (7 + 4 + 248) + 4);
    EXPECT_EQ(cut, 1);
}

TEST(Export, FailedWritesAreReportedAndLeaveTheEarlierFile) {
    test::TempDir dir;
    test::WriteAll(dir.file("plain"), "earlier");
    QString problem;
    EXPECT_FALSE(WriteExportFile(dir.file("plain/out.csv"), "x", problem));
    EXPECT_FALSE(problem.isEmpty());
    problem.clear();
    EXPECT_FALSE(WriteGridWorkbook(dir.file("plain/out.xlsx"), Grid(), problem));
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_EQ(ReadAll(dir.file("plain")), "earlier");
}

// LibreOffice converts the worksheet and the workbook to CSV; both must hold the grid's cells.
TEST(Export, LibreOfficeReadsTheWorksheetAndTheWorkbook) {
    if (QStandardPaths::findExecutable("soffice").isEmpty()) GTEST_SKIP() << "no LibreOffice";
    test::TempDir dir;
    QString problem;
    ReportGrid g = Grid();
    ASSERT_TRUE(WriteExportFile(dir.file("grid.wks"), GridWorksheet(g), problem));
    ReportGrid filled = g;
    EXPECT_EQ(FillEmptyCells(filled), 2);  // Carter's Notes and City; the hidden Phone stays
    EXPECT_EQ(filled.rows[1][1], "  ");
    EXPECT_EQ(filled.rows[1][3], "");
    ASSERT_TRUE(WriteGridWorkbook(dir.file("book.xlsx"), filled, problem)) << problem.toStdString();

    QProcess office;
    office.start("soffice",
                 {"--headless", "-env:UserInstallation=file://" + dir.file("profile"),
                  "--convert-to", "csv:Text - txt - csv (StarCalc):44,34,76,1", "--outdir",
                  dir.file("out"), dir.file("grid.wks"), dir.file("book.xlsx")});
    ASSERT_TRUE(office.waitForFinished(90000));
    ASSERT_EQ(office.exitCode(), 0) << office.readAllStandardError().toStdString();

    // The worksheet: column 0 empty, then every grid column, the hidden one included.
    EXPECT_EQ(ReadWithPython(dir.file("out/grid.csv")), Expected(g, true, ""));
    // The workbook: grid column c in column c - 1, the hidden one left empty, empty cells as
    // two blanks.
    QList<QStringList> book = Expected(filled, true);
    for (QStringList& row : book) row[2].clear();
    EXPECT_EQ(ReadWithPython(dir.file("out/book.csv")), book);
}

}  // namespace
}  // namespace oravel
