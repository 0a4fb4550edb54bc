// The import of a comma-separated file into a telephone book, against the sqlite3 tool's own
// `.import` of the same file into a table of the file's ten columns. Each comparison prints
//     NAME: ours X, baseline Y, ratio R
// (X and Y the medians in ms; R the median of the rounds' own ratios, each round timing both
// sides back to back, which a machine that slows down and speeds up disturbs less than a ratio
// of medians); every other line starts with "info:" or "error:".
//
//   import_csv_<n>             ours as the window runs it: the count of names already listed
//                              (none: the book is empty), then one transaction per batch of
//                              1,024 entries, window events every 256 lines; the tool:
//                              `.import`, which wraps the file in one transaction. Ours commits
//                              and syncs a hundred times where the tool does it once, so the
//                              comparison leans against ours. Target 2.
//   import_csv_<n>_one_batch   ours with the whole file as one batch (one transaction, made
//                              durable once), which holds every entry in memory until the batch
//                              is written; the tool as above. For information: the window never
//                              imports this way.
//   import_csv_<n>_fill_in     ours into a book that already lists every name: the count (one
//                              keyed read a line), then filling in the mapped fields of each
//                              stored entry (another keyed read a line); the tool as above,
//                              which only appends. For information: a different job.
//
// Both sides write the same WAL journal and make their commits durable the same way: the
// engine syncs the log after each batch, the tool runs with synchronous=FULL, whose commit syncs
// the log. Ours is timed from opening the file to the last entry durable (reading, decoding,
// building the entries, writing); the tool from its start to its exit, the table made before.
// Figures are medians over rounds that alternate which side goes first, each on new files.
// The info lines before them split ours: reading the file alone, reading and building the
// entries, and the engine alone putting the same entries built beforehand.
// Options: --lines N (default 100000), --rounds R (default 5), --dir DIR (scratch directory,
// beside the program by default), --keep, --ours-only (only ours in one transaction, each
// round, for a profiler, with its processor time), --batch N (with --ours-only: batches of N).

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "../bench_support.h"
#include "phonebook/import_logic.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/records.h"

namespace {

using namespace oravel;
using namespace oravel::bench;

// Ten fields a line, the awkward ones quoted: commas, doubled quotes, a line break now and then.
QByteArray MakeCsv(int lines) {
    static const char* const kCities[] = {"Springfield", "Riverton", "Fairview", "Madison",
                                          "Georgetown"};
    static const char* const kStates[] = {"IL", "OR", "TX", "WI", "KY"};
    QByteArray csv;
    csv.reserve(qsizetype(lines) * 130);
    for (int i = 0; i < lines; ++i) {
        const QByteArray n = QByteArray::number(i);
        csv += "Last" + n + ",First" + n + ",\"Company " + n + ", Inc.\"," + n + " Main Street," +
               kCities[i % 5] + "," + kStates[i % 5] + "," + QByteArray::number(10000 + i % 90000) +
               ",555-" + QByteArray::number(1000 + i % 9000) + ",person" + n + "@example.com,";
        if (i % 10 == 0) {
            csv += "\"Met at the \"\"fair\"\",\nfollow up\"";
        } else {
            csv += "Note " + n;
        }
        csv += "\r\n";
    }
    return csv;
}

ColumnMap TenColumns() {
    ColumnMap map;
    const int targets[10] = {10, 11, 2, 4, 6, 7, 8, 18, 28, 24};
    for (int c = 0; c < 10; ++c) map.Map(c + 1, targets[c]);
    return map;
}

// Processor time of this process, user and system, for telling a slower program from a busier
// machine when profiling.
double ProcessCpuMillis() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double RunOurs(const QString& dir, const QString& csvPath, int lines, int batchSize,
               bool fillIn = false) {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    auto engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    CalendarFiles files(*engine, host);
    files.place.dataDir = NormalizeDir(dir);
    const QString set = files.place.dataDir + kPhoneSet;
    if (engine->VMXCreate(set, 0, 0, 0, 0, kPhoneFormat) != 0) Fail("cannot create " + set);
    if (engine->VMXOpen(set, 0, isam::Read_Write_Shared, files.phone) != 0)
        Fail("cannot open " + set);

    ImportOptions options;
    options.map = TenColumns();
    options.batchSize = batchSize;
    if (fillIn) {
        // Every name listed before the timed import.
        if (ImportAsciiFile(files, files.phone, csvPath, options).written != lines)
            Fail("cannot fill the book");
        options.existing = ExistingNames::FillIn;
    }
    const auto start = Clock::now();
    // As the window does: the names already listed are counted before anything is written.
    const ExistingCount existing = CountExistingNames(files, files.phone, csvPath, options);
    if (existing.existing != (fillIn ? lines : 0))
        Fail(QString("ours counted %1 listed names").arg(existing.existing));
    if (fillIn) std::printf("info: counting the %d listed names %.1f ms\n", lines, Millis(start));
    const ImportOutcome out = ImportAsciiFile(files, files.phone, csvPath, options);
    const double ms = Millis(start);
    if (out.written != lines || !out.unreadable.isEmpty() || !out.notWritten.isEmpty())
        Fail(QString("ours wrote %1 of %2 entries").arg(out.written).arg(lines));
    isam::FileInfo info;
    engine->VmxInfo(files.phone, info);
    if (info.Record_Count != lines) Fail("ours stored " + QString::number(info.Record_Count));
    engine->VMXClose(files.phone);
    return ms;
}

// Where ours spends its time: reading the file alone, then reading and building the entries.
void Breakdown(const QString& csvPath, int lines) {
    const ImportedFields entries(TenColumns(), QString());
    for (int pass = 0; pass < 2; ++pass) {
        const auto start = Clock::now();
        AsciiReader reader(Delimiter::Comma);
        if (!reader.Open(csvPath)) Fail("cannot read " + csvPath);
        int records = 0;
        qsizetype fields = 0;
        isam::Fields record;
        while (reader.Next() == AsciiReader::Status::Record) {
            ++records;
            if (pass == 1) fields += entries.Fill(reader.Fields(), record).size();
        }
        if (records != lines) Fail(QString("read %1 of %2 lines").arg(records).arg(lines));
        std::printf("info: %s %.1f ms\n",
                    pass == 0 ? "reading the file alone" : "reading and building the entries",
                    Millis(start));
        (void)fields;
    }
}

// The engine alone: the same entries, built beforehand, put as one batch.
void EngineAlone(const QString& dir, const QString& csvPath, int lines) {
    QList<isam::PutItem> items;
    AsciiReader reader(Delimiter::Comma);
    if (!reader.Open(csvPath)) Fail("cannot read " + csvPath);
    const ImportedFields entries(TenColumns(), QString());
    while (reader.Next() == AsciiReader::Status::Record) {
        isam::PutItem item;
        item.key = entries.Fill(reader.Fields(), item.record);
        items.push_back(std::move(item));
    }
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    auto engine = isam::CreateSqliteEngine();
    const QString set = dir + "/" + kPhoneSet;
    isam::Handle h = isam::kNoHandle;
    if (engine->VMXCreate(set, 0, 0, 0, 0, kPhoneFormat) != 0 ||
        engine->VMXOpen(set, 0, isam::Read_Write_Shared, h) != 0)
        Fail("cannot create " + set);
    QList<int> codes;
    const auto start = Clock::now();
    if (engine->VMXPutMany(h, items, codes) != 0) Fail("the batch put failed");
    std::printf("info: the engine alone putting the %d entries as one batch %.1f ms\n", lines,
                Millis(start));
    engine->VMXClose(h);
}

QByteArray RunTool(const QString& db, const QByteArray& script) {
    QProcess tool;
    tool.start("sqlite3", {"-batch", "-bail", db});
    if (!tool.waitForStarted()) Fail("cannot start sqlite3");
    tool.write(script);
    tool.closeWriteChannel();
    tool.waitForFinished(-1);
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        Fail("sqlite3: " + QString::fromUtf8(tool.readAllStandardError()));
    return tool.readAllStandardOutput();
}

double RunBaseline(const QString& dir, const QString& csvPath, int lines) {
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString db = dir + "/baseline.db";
    RunTool(db,
            "PRAGMA journal_mode=WAL;\n"
            "CREATE TABLE t(c1 TEXT, c2 TEXT, c3 TEXT, c4 TEXT, c5 TEXT, c6 TEXT, c7 TEXT, "
            "c8 TEXT, c9 TEXT, c10 TEXT);\n");
    const auto start = Clock::now();
    RunTool(db, "PRAGMA synchronous=FULL;\n.import --csv '" + csvPath.toUtf8() + "' t\n");
    const double ms = Millis(start);
    const QByteArray count = RunTool(db, "SELECT count(*) FROM t;\n").trimmed();
    if (count.toInt() != lines) Fail("the tool stored " + QString::fromUtf8(count));
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int lines = 100000;
    int rounds = 5;
    QString base = QCoreApplication::applicationDirPath();
    bool keep = false;
    bool oursOnly = false;
    int batchSize = 0;  // 0: the whole file
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--lines" && i + 1 < args.size())
            lines = args[++i].toInt();
        else if (args[i] == "--rounds" && i + 1 < args.size())
            rounds = args[++i].toInt();
        else if (args[i] == "--dir" && i + 1 < args.size())
            base = args[++i];
        else if (args[i] == "--keep")
            keep = true;
        else if (args[i] == "--ours-only")
            oursOnly = true;
        else if (args[i] == "--batch" && i + 1 < args.size())
            batchSize = args[++i].toInt();
        else
            Fail("unknown option " + args[i]);
    }
    if (lines < 1 || rounds < 1) Fail("--lines and --rounds must be positive");

    const QString scratch = QDir(base).filePath(
        QString("import-bench-scratch-%1").arg(QCoreApplication::applicationPid()));
    if (!QDir().mkpath(scratch)) Fail("cannot create " + scratch);
    const QString csvPath = scratch + "/contacts.csv";
    {
        QFile csv(csvPath);
        const QByteArray content = MakeCsv(lines);
        if (!csv.open(QIODevice::WriteOnly) || csv.write(content) != content.size())
            Fail("cannot write " + csvPath);
        std::printf("info: %d lines of ten fields, %.1f MB, every tenth with a quoted line break\n",
                    lines, content.size() / 1e6);
    }

    const QString size =
        lines % 1000 == 0 ? QString("%1k").arg(lines / 1000) : QString::number(lines);
    const auto total = Clock::now();
    if (oursOnly) {
        // For a profiler: only ours, one transaction (or batches of --batch), every round.
        if (batchSize <= 0) batchSize = lines;
        for (int r = 0; r < rounds; ++r) {
            const double cpuBefore = ProcessCpuMillis();
            const double ms = RunOurs(scratch + "/ours", csvPath, lines, batchSize);
            std::printf("info: ours %.1f ms, %.1f ms of processor time\n", ms,
                        ProcessCpuMillis() - cpuBefore);
        }
        if (!keep) QDir(scratch).removeRecursively();
        return 0;
    }
    Breakdown(csvPath, lines);
    EngineAlone(scratch + "/engine", csvPath, lines);
    struct Mode {
        QString name;
        int batchSize;
        double target;
        bool fillIn;
    };
    const Mode modes[] = {{"import_csv_" + size, ImportOptions().batchSize, 2.0, false},
                          {"import_csv_" + size + "_one_batch", lines, 0, false},
                          {"import_csv_" + size + "_fill_in", ImportOptions().batchSize, 0, true}};
    for (const Mode& mode : modes) {
        std::vector<double> ours, baseline, ratios;
        for (int r = 0; r < rounds; ++r) {
            const bool oursFirst = r % 2 == 0;
            if (!oursFirst) baseline.push_back(RunBaseline(scratch + "/tool", csvPath, lines));
            ours.push_back(RunOurs(scratch + "/ours", csvPath, lines, mode.batchSize, mode.fillIn));
            if (oursFirst) baseline.push_back(RunBaseline(scratch + "/tool", csvPath, lines));
            ratios.push_back(ours.back() / baseline.back());
        }
        Report(mode.name, Median(ours), Median(baseline), Median(ratios), mode.target);
    }
    std::printf("info: total %.1f s\n", Millis(total) / 1000);
    if (!keep) QDir(scratch).removeRecursively();
    return 0;
}
