// The main window's telephone list on a book of 100,000 listings. Each comparison prints one line
//     NAME: ours X, baseline Y, ratio R
// (X and Y in one unit, R = X / Y); every other line starts with "info:" or "error:".
//
//   phone_fill_100k      filling the pane (the record count read, model reset, the view laid
//                        out and painted, which reads the keys in view) against a bare
//                        keys-only walk of the same file through the engine into a
//                        QStringList; target 3
//   phone_search_key     one change of the quick-search text (select the first line beginning
//                        with it, scroll it to the top, repaint) against 10 ms; target 1. The
//                        first searches into parts of the book not seen yet walk their keys
//                        once: the slowest keystroke is told in an info line.
//
// Figures are medians over rounds; the fill rounds alternate which side goes first. Run with
// QT_QPA_PLATFORM=offscreen. Options: --size N (listings), --dir DIR (scratch directory, beside
// the program by default), --keep.

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "../bench_support.h"
#include "bench_listings.h"
#include "phonebook/phone_list_model.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/calendar_sets.h"
#include "store/main_state.h"
#include "store/records.h"
#include "ui/main/phone_pane.h"

namespace {

using namespace oravel;
using namespace oravel::bench;

void Report(const char* name, double ours, double baseline, double target) {
    const double ratio = ours / baseline;
    std::printf("%s: ours %.3f ms, baseline %.3f ms, ratio %.2f\n", name, ours, baseline, ratio);
    if (ratio > target) std::printf("info: %s is over its target of %.1f\n", name, target);
    std::fflush(stdout);
}

// What a caller of the engine does at the least to list the keys of a book.
QStringList KeysOnlyWalk(isam::Engine& engine, isam::Handle handle) {
    QStringList keys;
    QString ix, key;
    isam::Fields record;
    engine.VmxBof(handle);
    while (engine.VMXGet(handle, 0, isam::op::Next + isam::op::KeysOnly, QString(), ix, key,
                         record) == isam::code::Ok)
        keys.append(key);
    return keys;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    int size = 100000;
    QString base = QCoreApplication::applicationDirPath();
    bool keep = false;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--size" && i + 1 < args.size())
            size = args[++i].toInt();
        else if (args[i] == "--dir" && i + 1 < args.size())
            base = args[++i];
        else if (args[i] == "--keep")
            keep = true;
        else
            Fail("unknown option " + args[i]);
    }
    if (size < 100) Fail("--size must be at least 100");

    const QString scratch = QDir(base).filePath(
        QString("phone-bench-scratch-%1").arg(QCoreApplication::applicationPid()));
    if (!QDir().mkpath(scratch)) Fail("cannot create " + scratch);

    auto engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    CalendarFiles files(*engine, host);
    files.place.configDir = scratch + "/config";
    files.place.dataDir = NormalizeDir(scratch);
    MainState state(files);

    // The book, written through the engine's batch put (set-up, not measured).
    std::mt19937 rng(4711);
    {
        const auto start = Clock::now();
        isam::Handle handle = isam::kNoHandle;
        if (OpenBookHandle(files, kWhitePages, handle) != 0) Fail("cannot create the book");
        {
            BatchWriter writer(*engine, handle);
            for (int i = 0; i < size; ++i) {
                const PhoneRecord r = MakeListing(i, rng);
                writer.Add(r.Name_as_Listed, ToFields(r));
            }
            writer.Flush();
        }
        engine->VMXFlush(handle);
        engine->VMXClose(handle);
        std::printf("info: %d listings written in %.1f s\n", size, Millis(start) / 1000);
    }

    PhonePane pane(state);
    pane.resize(420, 520);
    pane.show();
    QApplication::processEvents();
    pane.ShowWhitePages();
    QApplication::processEvents();
    if (pane.ListingCount() != size)
        Fail(QString("the list has %1 lines, expected %2").arg(pane.ListingCount()).arg(size));

    // (1) Filling the list against a keys-only walk of the same file.
    {
        std::vector<double> ours, baseline;
        const int rounds = 9;
        for (int round = 0; round <= rounds; ++round) {
            double o = 0, b = 0;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == (round % 2 == 0)) {
                    const auto start = Clock::now();
                    pane.FillPhoneList();
                    QApplication::processEvents();  // the view's delayed layout and paint
                    o = Millis(start);
                } else {
                    const auto start = Clock::now();
                    const QStringList keys = KeysOnlyWalk(*engine, files.phone);
                    b = Millis(start);
                    if (keys.size() != size) Fail("the walk found " + QString::number(keys.size()));
                }
            }
            if (round == 0) continue;  // warm-up
            ours.push_back(o);
            baseline.push_back(b);
        }
        QStringList lines;
        for (int row = 0; row < pane.ListingCount(); ++row) lines << pane.ListingAt(row);
        if (lines != KeysOnlyWalk(*engine, files.phone))
            Fail("the list differs from the book's key order");
        Report("phone_fill_100k", Median(ours), Median(baseline), 3.0);

        // With a filter the categories are needed: whole records are read.
        std::vector<double> filtered;
        state.phoneFilter = CategoryFilter{"100000000000000000", FilterLogic::Any};
        for (int round = 0; round < 4; ++round) {
            const auto start = Clock::now();
            pane.FillPhoneList();
            QApplication::processEvents();
            if (round > 0) filtered.push_back(Millis(start));
        }
        std::printf("info: filling with a filter (%d of %d listed): %.1f ms\n", pane.ListingCount(),
                    size, Median(filtered));
        state.phoneFilter = CategoryFilter();
        pane.FillPhoneList();
        QApplication::processEvents();
    }

    // (2) One quick-search keystroke in the filled list.
    {
        auto* search = pane.findChild<QLineEdit*>("QuickSearch");
        auto* list = pane.findChild<QAbstractItemView*>("PhoneList");
        if (!search || !list) Fail("quick-search box or list not found");
        pane.FillPhoneList();  // nothing of the book seen yet
        QApplication::processEvents();
        const QStringList keys = KeysOnlyWalk(*engine, files.phone);
        std::vector<QString> prefixes;
        for (int i = 0; i < 400; ++i) {
            const QString& k = keys[rng() % keys.size()];
            prefixes.push_back(k.left(1 + rng() % 4));
        }
        pane.StartQuickSearch(prefixes[0][0]);
        QApplication::processEvents();
        std::vector<double> times;
        double worst = 0;
        for (size_t i = 0; i < prefixes.size(); ++i) {
            const auto start = Clock::now();
            search->setText(prefixes[i]);
            list->viewport()->repaint();  // the scrolled list drawn
            QApplication::processEvents();
            const double t = Millis(start);
            const QString shown = pane.CurrentListingText();
            if (!shown.toUpper().startsWith(prefixes[i].toUpper()))
                Fail("search " + prefixes[i] + " selected " + shown);
            if (list->indexAt(QPoint(2, 2)).row() != pane.CurrentListing() &&
                pane.CurrentListing() < keys.size() - 30)
                Fail("search " + prefixes[i] + " did not scroll the line to the top");
            times.push_back(t);
            worst = std::max(worst, t);
        }
        pane.EndQuickSearch();
        Report("phone_search_key", Median(times), 10.0, 1.0);
        std::printf("info: slowest of %zu keystrokes %.3f ms\n", times.size(), worst);
    }

    if (!host.MessageTexts().isEmpty()) Fail("message shown: " + host.MessageTexts().join(" / "));
    engine->VMXClose(files.phone);
    files.phone = isam::kNoHandle;
    if (!keep) QDir(scratch).removeRecursively();
    return 0;
}
