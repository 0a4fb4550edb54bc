// The printed listings into PDF files. Each comparison prints one line
//     NAME: ours X, baseline Y, ratio R
// (X and Y in one unit, R = X / Y); every other line starts with "info:" or "error:".
//
//   print_book_100k    the telephone book of 100,000 listings printed (each listing read by
//                      name, the page frames, titles and footers, the letter rules) against
//                      a loop that draws the same name and number lines with QPainter on a
//                      QPdfWriter from records held in memory; target 2
//   print_month_1M     the monthly calendar of one month on a set of 1,000,000 appointments
//                      against the same month on a set of 1,000 (the month's records are the
//                      same in both); target 2
//
// Figures are medians over rounds that alternate which side goes first. Run with
// QT_QPA_PLATFORM=offscreen. Options: --book N (listings), --size N (appointments of the large
// set), --keep DIR (keep the files in DIR for the next run).

#include <QApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <cstdio>
#include <random>
#include <vector>

#include "../bench_support.h"
#include "bench_appts.h"
#include "bench_listings.h"
#include "output/listings.h"
#include "output/print_layouts.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "platform/text/datetext.h"
#include "store/access.h"
#include "store/records.h"

using namespace oravel;
using bench::Clock;

namespace {

const QDate kMonth(1996, 2, 1);
constexpr int kSmall = 1000;

// The "Se&nior" layout.
PrintPageSettings Senior() { return WithStandardSize(PrintPageSettings(), 0); }

std::unique_ptr<QPdfWriter> Writer(const QString& path) {
    auto writer = std::make_unique<QPdfWriter>(path);
    writer->setResolution(1200);
    writer->setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait,
                                      QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch));
    return writer;
}

void Report(const char* name, double ours, double baseline, double target) {
    const double ratio = baseline > 0 ? ours / baseline : 0;
    std::printf("%s: ours %.1f ms, baseline %.1f ms, ratio %.2f\n", name, ours, baseline, ratio);
    if (ratio > target) std::printf("info: %s is over its target of %.1f\n", name, target);
    std::fflush(stdout);
}

// Opens (creating and filling it when new) the file set `set` of `dir`.
template <typename Fill>
isam::Handle OpenSet(isam::Engine& engine, const QString& dir, const char* set, const char* format,
                     int count, Fill&& fill) {
    QDir().mkpath(dir);
    const QString name = dir + u'/' + set;
    const bool exists = engine.FileSetExists(name);
    if (!exists) engine.VMXCreate(name, 125, 8192, 0, 0, format);
    isam::Handle h = isam::kNoHandle;
    if (engine.VMXOpen(name, 0, isam::Read_Write_Shared, h) != isam::code::Ok)
        bench::Fail("cannot open " + name);
    isam::FileInfo info;
    engine.VmxInfo(h, info);
    if (exists && info.Record_Count == count) {
        std::printf("info: reusing the %d-record file in %s\n", count, qPrintable(dir));
        return h;
    }
    if (exists) bench::Fail(dir + " holds a file of another size; remove it");
    const auto start = Clock::now();
    bench::BatchWriter writer(engine, h);
    fill(writer);
    writer.Flush();
    std::printf("info: wrote %d records into %s in %.1f s\n", count, qPrintable(name),
                bench::Seconds(start));
    return h;
}

// --- The telephone book ----------------------------------------------------------------------

// The lines the listing prints for one entry: the name, then the numbers beside and below it.
struct EntryLines {
    QString name;
    QStringList numbers;
};

// Draws the entries' lines the plain way: same font, same panel, a new page when full.
void DrawBaseline(const QList<EntryLines>& entries, const QString& path) {
    auto writer = Writer(path);
    QPainter painter(writer.get());
    const double dpi = writer->logicalDpiY();
    QFont font("Arial");
    font.setPointSizeF(8);
    painter.setFont(font);
    const QFontMetricsF metrics(font, writer.get());
    const double line = metrics.height(), ascent = metrics.ascent();
    const double left = 0.5 * dpi, middle = left + 7.25 / 2 * dpi;
    const double top = 0.5 * dpi, bottom = top + 9.75 * dpi;
    double y = top;
    for (const EntryLines& e : entries) {
        if (y + 5 * line > bottom) {
            writer->newPage();
            y = top;
        }
        painter.drawText(QPointF(left + 0.1 * dpi, y + ascent), e.name);
        double numbersY = y;
        for (const QString& n : e.numbers) {
            painter.drawText(QPointF(middle, numbersY + ascent), n);
            numbersY += line;
        }
        y = std::max(y + line, numbersY) + line;
    }
}

void BookComparison(isam::Engine& engine, Host& host, const QString& base, int size) {
    std::mt19937 rng(7);
    const isam::Handle book = OpenSet(engine, base + QStringLiteral("/book%1").arg(size), kPhoneSet,
                                      kPhoneFormat, size, [&](bench::BatchWriter& w) {
                                          for (int i = 0; i < size; ++i) {
                                              const PhoneRecord r = bench::MakeListing(i, rng);
                                              w.Add(r.Name_as_Listed, ToFields(r));
                                          }
                                      });
    CalendarFiles files(engine, host);
    files.phone = book;
    ListingSources sources(files);
    if (ReadNamesInRange(files, {}, u'A', u'Z', sources.names) != isam::code::Ok)
        bench::Fail("cannot read the names");
    QList<EntryLines> entries;
    const auto readStart = Clock::now();
    for (const QString& name : sources.names) {
        QString ix, key;
        isam::Fields fields;
        if (engine.VMXGet(book, 0, isam::op::Exact, name, ix, key, fields) != isam::code::Ok)
            bench::Fail("cannot read " + name);
        PhoneRecord r;
        FromFields(fields, r);
        EntryLines e{r.Name_as_Listed, {}};
        if (!r.Business_Phone.isEmpty()) e.numbers << "(B) " + r.Business_Phone;
        if (!r.Home_Phone.isEmpty()) e.numbers << "(R) " + r.Home_Phone;
        entries << e;
    }
    std::printf("info: %lld names in the book, each read by name in %.1f ms\n",
                qlonglong(sources.names.size()), bench::Millis(readStart));

    PrintRun run;
    run.settings = Senior();
    run.layout = 2;
    const QString ours = base + "/book_ours.pdf", baseline = base + "/book_baseline.pdf";
    std::vector<double> o, b;
    for (int round = 0; round < 3; ++round) {
        const auto timeOurs = [&] {
            const auto start = Clock::now();
            auto writer = Writer(ours);
            if (PrintListing(run, sources, *writer, host) != isam::code::Ok)
                bench::Error("the telephone book did not print");
            writer.reset();
            return bench::Millis(start);
        };
        const auto timeBaseline = [&] {
            const auto start = Clock::now();
            DrawBaseline(entries, baseline);
            return bench::Millis(start);
        };
        if (round % 2) {
            o.push_back(timeOurs());
            b.push_back(timeBaseline());
        } else {
            b.push_back(timeBaseline());
            o.push_back(timeOurs());
        }
    }
    std::printf("info: PDF sizes: ours %lld bytes, baseline %lld bytes\n",
                qlonglong(QFileInfo(ours).size()), qlonglong(QFileInfo(baseline).size()));
    Report(size == 100000 ? "print_book_100k" : "print_book", bench::Median(o), bench::Median(b),
           2);
    engine.VMXClose(book);
}

// --- The monthly calendar --------------------------------------------------------------------

// The month's own records (a dozen a day, a title every fifth day) and, for the large set,
// filler spread over the years around it, up to 190 a day.
void FillAppointments(bench::BatchWriter& writer, int count) {
    const QDate first = kMonth, last = kMonth.addMonths(1).addDays(-1);
    int written = 0, n = 0;
    auto add = [&](ApptRecord r) {
        r.Alarm_Time = ApptAlarmKey(r);
        writer.Add(ApptRecordKey(r), ToFields(r));
        ++written;
        ++n;
    };
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        if (d.day() % 5 == 0) {
            ApptRecord t = bench::Appointment(d, 0, n);
            t.Type = ApptType::DayTitle;
            t.Start_Time = t.End_Time = QStringLiteral("12:00 AM");
            t.Description = QStringLiteral("Title %1").arg(n);
            add(t);
        }
        for (int i = 0; i < 12; ++i) add(bench::Appointment(d, 7 * 60 + i * 45, n));
    }
    const int perDay = std::min(190, std::max(1, (count - written) / 20000 + 1));
    const int fillerDays = (count - written) / perDay + 1;
    QDate day = first.addDays(-fillerDays / 2);
    int slot = 0;
    while (written < count) {
        while (day >= first && day <= last) day = day.addDays(1);
        add(bench::Appointment(day, 6 * 60 + slot * 5, n));
        if (++slot == perDay) {
            slot = 0;
            day = day.addDays(1);
        }
    }
}

void MonthComparison(isam::Engine& engine, Host& host, const QString& base, int large) {
    const auto open = [&](const QString& dir, int count) {
        return OpenSet(engine, dir, kApptSet, kApptFormat, count,
                       [&](bench::BatchWriter& w) { FillAppointments(w, count); });
    };
    const isam::Handle smallSet = open(base + "/small", kSmall);
    const isam::Handle largeSet = open(base + QStringLiteral("/large%1").arg(large), large);
    CalendarFiles smallFiles(engine, host), largeFiles(engine, host);
    smallFiles.appt = smallSet;
    largeFiles.appt = largeSet;
    ListingSources smallSources(smallFiles), largeSources(largeFiles);
    PrintRun run;
    run.settings = Senior();
    run.layout = 6;
    run.start = kMonth.addDays(10);
    const auto print = [&](ListingSources& sources, const QString& path) {
        const auto start = Clock::now();
        auto writer = Writer(path);
        if (PrintListing(run, sources, *writer, host) != isam::code::Ok)
            bench::Error("the monthly calendar did not print");
        writer.reset();
        return bench::Millis(start);
    };
    const QString smallPdf = base + "/month_small.pdf", largePdf = base + "/month_large.pdf";
    std::vector<double> o, b;
    for (int round = 0; round <= 21; ++round) {
        double ours, baseline;
        if (round % 2) {
            ours = print(largeSources, largePdf);
            baseline = print(smallSources, smallPdf);
        } else {
            baseline = print(smallSources, smallPdf);
            ours = print(largeSources, largePdf);
        }
        if (round == 0) continue;  // warm-up
        o.push_back(ours);
        b.push_back(baseline);
    }
    Report(large == 1000000 ? "print_month_1M" : "print_month", bench::Median(o), bench::Median(b),
           2);
    engine.VMXClose(smallSet);
    engine.VMXClose(largeSet);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));

    int book = 100000, large = 1000000;
    QString keep;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--book" && i + 1 < args.size())
            book = std::max(100, args[++i].toInt());
        else if (args[i] == "--size" && i + 1 < args.size())
            large = std::max(2 * kSmall, args[++i].toInt());
        else if (args[i] == "--keep" && i + 1 < args.size())
            keep = args[++i];
        else
            bench::Fail("usage: print_bench [--book N] [--size N] [--keep DIR]");
    }
    QTemporaryDir scratch(QCoreApplication::applicationDirPath() + "/print-bench-XXXXXX");
    const QString base = keep.isEmpty() ? scratch.path() : keep;
    auto engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    host.SetNow(QDateTime(kMonth, QTime(10, 0)));
    const auto start = Clock::now();
    BookComparison(*engine, host, base, book);
    MonthComparison(*engine, host, base, large);
    std::printf("info: total %.1f s\n", bench::Seconds(start));
    return bench::ErrorSeen() ? 1 : 0;
}
