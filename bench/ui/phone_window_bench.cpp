// The main window on a large telephone book: starting the program and adding a listing by a
// request must cost about what they cost with a small book. Each comparison prints one line
//     NAME: ours X, baseline Y, ratio R
// (X and Y in one unit, R = X / Y); every other line starts with "info:" or "error:".
//
//   phone_startup_1M         the start-up of a program to an idle window (this program run
//                            again: the window built, MainWindow::Start on the set, then every
//                            event until none is left), timed from the start of the process, on a
//                            set whose White Pages hold 1,000,000 listings, against the same on a
//                            set with none; target 1.5. An info line gives the window's start-up
//                            alone, inside this process.
//   phone_startup_peak_1M    the peak resident memory of those runs; target 1.5
//   phone_request_add_100k   one listing poked into PDDE of the running window's request service
//                            (what a D-Bus client's Set runs), until no event is left, with
//                            100,000 listings against 1,000; target 2
//
//   phone_window_bench [large listing count] [--keep DIR] [--only TEXT]
//
// The books are written through the engine's batch put; with --keep they stay in DIR and are
// reused by the next run; --only runs just the comparisons whose name holds TEXT. Run with
// QT_QPA_PLATFORM=offscreen; the request service gets a session bus of its own (dbus-daemon).

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "../bench_support.h"
#include "bench_listings.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "requests/request_service.h"
#include "store/access.h"
#include "store/main_state.h"
#include "store/records.h"
#include "ui/main/main_window.h"
#include "ui/main/phone_pane.h"

namespace {

using namespace oravel;
using namespace oravel::bench;

constexpr char kChildOption[] = "--start-once";
const QDateTime kNow(QDate(1996, 2, 15), QTime(10, 0));

void Report(const char* name, double ours, double baseline, const char* unit, double target) {
    const double ratio = ours / baseline;
    std::printf("%s: ours %.3f %s, baseline %.3f %s, ratio %.2f\n", name, ours, unit, baseline,
                unit, ratio);
    if (ratio > target) std::printf("info: %s is over its target of %.1f\n", name, target);
    std::fflush(stdout);
}

// Lets every pending event run: the window is idle when the event dispatcher finds nothing
// more to do.
void RunUntilIdle() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    for (int i = 0; i < 1000 && dispatcher->processEvents(QEventLoop::AllEvents); ++i) {
    }
}

// A running main window on one calendar set, with its own engine and scripted host.
struct Program {
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    CalendarFiles files{*engine, host};
    MainState state{files};
    std::unique_ptr<MainWindow> window;

    Program(const QString& configDir, const QString& programDir) {
        host.SetNow(kNow);
        files.place.configDir = configDir;
        state.programDir = NormalizeDir(programDir);
    }
    ~Program() {
        if (window) window->CloseDataFiles(false);
    }
    // Starts the window on `dataDir` (a new set is described as "Bench set") and runs it to idle.
    void Start(const QString& dataDir) {
        host.QueueInput("Bench set");
        window = std::make_unique<MainWindow>(state);
        window->Start(dataDir, nullptr);
        RunUntilIdle();
    }
};

struct Places {
    QString configDir;
    QString programDir;
};

// The White Pages of the set in `dataDir` hold `count` listings: a kept set of that size is
// used as it is, any other is made anew (the first start creates the set's files).
void PrepareSet(const Places& places, const QString& dataDir, int count) {
    QDir().mkpath(dataDir);
    {
        Program program(places.configDir, places.programDir);
        program.Start(dataDir);
        isam::FileInfo info;
        if (program.engine->VmxInfo(program.files.phone, info) == 0 && info.Record_Count == count)
            return;
    }
    auto engine = isam::CreateSqliteEngine();
    const QString book = NormalizeDir(dataDir) + kPhoneSet;
    if (engine->VmxKill(book) != 0) Fail("cannot clear " + book);
    if (engine->VMXCreate(book, 125, 8192, 0, 0, kPhoneFormat) != 0) Fail("cannot create " + book);
    isam::Handle handle = isam::kNoHandle;
    if (engine->VMXOpen(book, 0, isam::Read_Write_Shared, handle) != 0) Fail("cannot open " + book);
    if (engine->VMXWriteNote(handle, kVersionNote, kDataVersion) != 0) Fail("note of " + book);
    const auto start = Clock::now();
    std::mt19937 rng(4711);
    {
        BatchWriter writer(*engine, handle);
        for (int i = 0; i < count; ++i) {
            const PhoneRecord r = MakeListing(i, rng);
            writer.Add(r.Name_as_Listed, ToFields(r));
        }
        writer.Flush();
    }
    engine->VMXFlush(handle);
    engine->VMXClose(handle);
    std::printf("info: %d listings written in %.1f s\n", count, Seconds(start));
}

// Peak resident memory of this process so far, in KiB.
long PeakKib() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A child run: starts the window once on `dataDir`, says so, tells its peak memory and ends.
int StartOnce(const QString& dataDir, const Places& places) {
    Program program(places.configDir, places.programDir);
    program.Start(dataDir);
    std::printf("idle\npeak %ld\n", PeakKib());
    std::fflush(stdout);
    return 0;
}

struct ChildRun {
    double millis = 0;  // from the start of the process to its idle window
    double peakMib = 0;
};

ChildRun RunChild(const QString& dataDir, const Places& places) {
    QProcess child;
    ChildRun run;
    const auto start = Clock::now();
    child.start(QCoreApplication::applicationFilePath(),
                {kChildOption, dataDir, places.configDir, places.programDir});
    QByteArray out;
    while (!out.contains("idle\n") && child.waitForReadyRead(600000))
        out += child.readAllStandardOutput();
    run.millis = Millis(start);
    if (!child.waitForFinished(600000) || child.exitCode() != 0 || !out.contains("idle\n"))
        Fail("the child run on " + dataDir + " failed: " + child.readAllStandardError());
    out += child.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n'))
        if (line.startsWith("peak ")) run.peakMib = line.mid(5).toDouble() / 1024;
    if (run.peakMib <= 0) Fail("the child run on " + dataDir + " told no peak");
    return run;
}

// A session bus of the benchmark's own, for the request service.
class PrivateBus {
  public:
    PrivateBus() {
        daemon_.setProgram("dbus-daemon");
        daemon_.setArguments({"--session", "--nofork", "--print-address"});
        daemon_.start();
        if (!daemon_.waitForStarted(5000)) Fail("dbus-daemon did not start");
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        if (address_.isEmpty()) Fail("dbus-daemon told no address");
    }
    ~PrivateBus() {
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) daemon_.kill();
    }
    const QString& address() const { return address_; }

  private:
    QProcess daemon_;
    QString address_;
};

// The PDDE text of a listing: its 34 fields, each closed by "|".
QString RequestText(const QString& name) {
    QStringList fields(34);
    fields[0] = name;
    fields[1] = "Request Inc.";
    fields[9] = name.section(' ', 0, 0);
    fields[17] = "(217) 555-0100";
    fields[21] = "000000000000000000";
    return fields.join('|') + '|';
}

// Milliseconds of each of `adds` listings poked into the running window on `dataDir`; the
// listings are deleted again afterwards.
std::vector<double> RequestAdds(const Places& places, const QString& dataDir, int adds, int round) {
    Program program(places.configDir, places.programDir);
    program.Start(dataDir);
    auto* service = program.window->findChild<RequestService*>();
    if (!service || !service->Registered()) Fail("the request service did not start");
    std::vector<double> times;
    QStringList added;
    for (int i = 0; i < adds; ++i) {
        const QString name = QString("Requested %1 %2").arg(round).arg(i, 4, 10, QChar('0'));
        const auto start = Clock::now();
        service->Poke(RequestItem::PDDE, RequestText(name));
        RunUntilIdle();
        times.push_back(Millis(start));
        if (service->status() != kRequestStatusOk) Fail("request refused: " + service->status());
        added << name;
    }
    CalendarFiles& files = program.files;
    for (const QString& name : added)
        if (files.engine.VMXDelete(files.phone, name) != 0) Fail("cannot delete " + name);
    files.engine.VMXFlush(files.phone);
    return times;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 5 && QByteArray(argv[1]) == kChildOption) {
        QApplication app(argc, argv);
        return StartOnce(QString::fromLocal8Bit(argv[2]),
                         {QString::fromLocal8Bit(argv[3]), QString::fromLocal8Bit(argv[4])});
    }
    QString only;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--only" && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]);
        else
            rest.push_back(argv[i]);
    }
    const SetArguments args = ReadSetArguments(int(rest.size()), rest.data(), 1000000, 1000);
    const auto runs = [&](const char* name) { return QString(name).contains(only); };
    // The bus must be known before the first use of the session bus.
    PrivateBus bus;
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    QApplication app(argc, argv);

    QTemporaryDir scratch(
        QDir(QCoreApplication::applicationDirPath()).filePath("phone-window-XXXXXX"));
    const QString root = args.keep.isEmpty() ? scratch.path() : args.keep;
    if (!QDir().mkpath(root)) Fail("cannot create " + root);
    Places places{root + "/config", root + "/program"};
    QDir().mkpath(places.configDir);
    QDir().mkpath(places.programDir);

    const QString empty = root + "/empty", large = root + "/large";
    const QString small = root + "/book-1k", medium = root + "/book-100k";
    PrepareSet(places, empty, 0);
    PrepareSet(places, large, args.large);
    PrepareSet(places, small, 1000);
    PrepareSet(places, medium, 100000);

    // (1) Start-up of a program, rounds alternating which set goes first.
    if (runs("phone_startup")) {
        std::vector<double> ours, baseline, oursPeak, baselinePeak;
        const int rounds = 11;
        for (int round = 0; round <= rounds; ++round) {
            for (int side = 0; side < 2; ++side) {
                const bool largeSide = (side == 0) == (round % 2 == 0);
                const ChildRun run = RunChild(largeSide ? large : empty, places);
                if (round == 0) continue;  // warm-up
                (largeSide ? ours : baseline).push_back(run.millis);
                (largeSide ? oursPeak : baselinePeak).push_back(run.peakMib);
            }
        }
        Report("phone_startup_1M", Median(ours), Median(baseline), "ms", 1.5);
        Report("phone_startup_peak_1M", Median(oursPeak), Median(baselinePeak), "MiB", 1.5);

        // The window alone, in this process.
        std::vector<double> window, windowEmpty;
        for (int round = 0; round <= rounds; ++round) {
            for (int side = 0; side < 2; ++side) {
                const bool largeSide = (side == 0) == (round % 2 == 0);
                const auto start = Clock::now();
                Program program(places.configDir, places.programDir);
                program.Start(largeSide ? large : empty);
                const double t = Millis(start);
                if (round > 0) (largeSide ? window : windowEmpty).push_back(t);
                if (program.window->phonePane()->ListingCount() != (largeSide ? args.large : 0))
                    Fail("the telephone list has the wrong number of lines");
                if (!program.host.MessageTexts().isEmpty())
                    Fail("message shown: " + program.host.MessageTexts().join(" / "));
            }
        }
        std::printf(
            "info: the window's start-up in this process: %.3f ms, %.3f ms on the empty "
            "set\n",
            Median(window), Median(windowEmpty));
    }

    // (3) A listing added by a request, windows on the two books in turn.
    if (runs("phone_request_add_100k")) {
        std::vector<double> ours, baseline;
        const int rounds = 6, adds = 20;
        for (int round = 0; round < rounds; ++round) {
            for (int side = 0; side < 2; ++side) {
                const bool medium_side = (side == 0) == (round % 2 == 0);
                const std::vector<double> t =
                    RequestAdds(places, medium_side ? medium : small, adds, round);
                std::vector<double>& into = medium_side ? ours : baseline;
                into.insert(into.end(), t.begin(), t.end());
            }
        }
        Report("phone_request_add_100k", Median(ours), Median(baseline), "ms", 2.0);
    }
    return ErrorSeen() ? 1 : 0;
}
