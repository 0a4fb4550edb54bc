// A report of 100,000 telephone listings with ten columns: executed into the grid against a
// raw SQLite select of the same records in key order (turned into the same row texts),
// target 2 (an info line gives the ratio to a select of the ten columns alone);
// and the grid exported to .xlsx against a plain libxlsxwriter loop writing the same cells,
// target 1.5. Each figure is the median of rounds that alternate ours and the baseline.
//
//   report_bench [listing count] [--keep DIR]

#include <sqlite3.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "bench_support.h"
#include "output/export_logic.h"
#include "output/report_logic.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/records.h"

using namespace oravel;
using bench::Clock;
using bench::Median;

namespace {

constexpr int kRounds = 5;
const QStringList kFields{"Name_as_Listed", "Company",       "Title",       "Primary_Address1",
                          "Primary_City",   "Primary_State", "Primary_Zip", "Last_Name",
                          "First_Name",     "Business_Phone"};

PhoneRecord Listing(int n) {
    PhoneRecord r;
    r.Last_Name = QStringLiteral("Surname%1").arg(n % 9973);
    r.First_Name = QStringLiteral("Given%1").arg(n % 211);
    r.Name_as_Listed = r.Last_Name + ", " + r.First_Name + QStringLiteral(" %1").arg(n);
    r.Company = QStringLiteral("Company %1").arg(n % 503);
    r.Title = n % 3 ? "Manager" : "Engineer";
    r.Primary_Address1 = QStringLiteral("%1 Main Street").arg(n % 1000);
    r.Primary_City = QStringLiteral("City%1").arg(n % 97);
    r.Primary_State = "OR";
    r.Primary_Zip = QStringLiteral("%1").arg(97000 + n % 999);
    r.Business_Phone = QStringLiteral("555-%1").arg(n % 10000, 4, 10, QChar('0'));
    r.Categories = QString(18, u'0');
    r.Notes = n % 10 ? QString() : QStringLiteral("a note");
    return r;
}

// The same rows straight from the database file in key order, made into the same row texts:
// the whole records, as the report reads them (it tests notes, categories and dates on
// records whose columns it does not show), or only the ten columns shown.
double RawSelect(const QString& file, bool wholeRecords, int& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
        SQLITE_OK)
        bench::Fail("raw open");
    QByteArray sql = "SELECT key";
    QList<int> shown;  // result columns of the ten fields
    if (wholeRecords) {
        for (int i = 1; i <= kPhoneFieldCount; ++i) sql += ", f" + QByteArray::number(i);
        for (const QString& f : kFields) shown << int(PhoneFieldNames().indexOf(f)) + 1;
    } else {
        for (int i = 0; i < kFields.size(); ++i) {
            sql += ", f" + QByteArray::number(PhoneFieldNames().indexOf(kFields[i]) + 1);
            shown << i + 1;
        }
    }
    sql += " FROM records ORDER BY ukey";
    const auto start = Clock::now();
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) != SQLITE_OK)
        bench::Fail(QString("raw select: ") + sqlite3_errmsg(db));
    QList<QStringList> grid;
    while (sqlite3_step(s) == SQLITE_ROW) {
        QStringList row;
        row.reserve(kFields.size() + 1);
        row << QString::number(grid.size() + 1);
        for (const int c : shown)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c)),
                                     sqlite3_column_bytes(s, c));
        grid << std::move(row);
    }
    sqlite3_finalize(s);
    const double ms = bench::Millis(start);
    sqlite3_close(db);
    rows = int(grid.size());
    return ms;
}

double LoopWorkbook(const QString& path, const ReportGrid& grid) {
    const auto start = Clock::now();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "BOOK1");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    for (int r = 0; r <= grid.RowCount(); ++r)
        for (int c = 1; c < grid.ColumnCount(); ++c)
            worksheet_write_string(sheet, r, c - 1, grid.Cell(r, c).toUtf8().constData(),
                                   r == 0 ? bold : nullptr);
    if (workbook_close(book) != LXW_NO_ERROR) bench::Fail("baseline workbook");
    return bench::Millis(start);
}

}  // namespace

int main(int argc, char** argv) {
    const bench::SetArguments args = bench::ReadSetArguments(argc, argv, 100000, 1000);
    QTemporaryDir scratch;
    const QString dir = args.keep.isEmpty() ? scratch.path() : args.keep;
    QDir().mkpath(dir);
    auto engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    CalendarFiles files(*engine, host);
    files.place.dataDir = NormalizeDir(dir);
    files.place.configDir = dir + "/config";
    const QString set = files.place.dataDir + kPhoneSet;
    const bool fresh = !QFile::exists(set + ".isd");
    if (fresh && engine->VMXCreate(set, 0, 0, 0, 0, kPhoneFormat) != isam::code::Ok)
        bench::Fail("create");
    if (engine->VMXOpen(set, 0, isam::Read_Write_Shared, files.phone) != isam::code::Ok)
        bench::Fail("open");
    if (fresh) {
        bench::BatchWriter writer(*engine, files.phone);
        for (int n = 0; n < args.large; ++n) {
            const PhoneRecord r = Listing(n);
            writer.Add(r.Name_as_Listed, ToFields(r));
        }
        writer.Flush();
    }

    ReportRun run;
    run.source = ReportSource::White;
    run.fields = kFields;
    run.categoryMask = QString(18, u'0');
    std::vector<double> ours, raw, rawShown, xlsxOurs, xlsxLoop;
    ReportGrid grid;
    for (int round = 0; round < kRounds; ++round) {
        int rawRows = 0, shownRows = 0;
        raw.push_back(RawSelect(set + ".isd", true, rawRows));
        rawShown.push_back(RawSelect(set + ".isd", false, shownRows));
        NotesKeyFile keys;
        if (!keys.Begin(dir + "/" + kNotesKeyFile)) bench::Fail("notes keys");
        // The last round's rows are freed before, as the baseline frees its rows after its
        // clock stops.
        grid = ReportGrid{};
        const auto start = Clock::now();
        const ReportOutcome outcome = GenerateReport(files, run, grid, &keys);
        ours.push_back(bench::Millis(start));
        keys.Remove();
        if (outcome.code != 0 || grid.RowCount() != rawRows || rawRows < args.large)
            bench::Fail(QString("report rows %1, raw rows %2").arg(grid.RowCount()).arg(rawRows));

        xlsxLoop.push_back(LoopWorkbook(dir + "/loop.xlsx", grid));
        QString problem;
        const auto exportStart = Clock::now();
        if (!WriteGridWorkbook(dir + "/ours.xlsx", grid, problem)) bench::Fail(problem);
        xlsxOurs.push_back(bench::Millis(exportStart));
    }
    const double o = Median(ours), b = Median(raw);
    std::printf("report_execute: ours %.1f ms, baseline %.1f ms, ratio %.2f\n", o, b, o / b);
    const double xo = Median(xlsxOurs), xb = Median(xlsxLoop);
    std::printf("report_xlsx: ours %.1f ms, baseline %.1f ms, ratio %.2f\n", xo, xb, xo / xb);
    std::printf(
        "info: %d listings, %d columns; against a select of the ten columns only the "
        "execution takes %.2f times as long (%.1f ms)\n",
        grid.RowCount(), int(kFields.size()), o / Median(rawShown), Median(rawShown));
    if (engine->VMXClose(files.phone) != isam::code::Ok) bench::Error("close");
    return bench::ErrorSeen() ? 1 : 0;
}
