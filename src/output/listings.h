#pragma once
// The nine printed listings: to-do list, telephone book, address book, daily, weekly and
// monthly calendars, day plan, telephone profile and notes, drawn with the shared print
// routines on any paged device (a printer, a PDF file).
//
// Every listing reads only what it prints: the appointments of its days as key ranges, the
// to-do items through their date index, the listings by name. Appointments, day titles and
// to-do items pass the main window's category filter of their kind, except the done items of
// the day plan and the linked items of a telephone profile.

#include <QChar>
#include <QPagedPaintDevice>
#include <QStringList>

#include "output/print_routines.h"
#include "output/print_settings.h"
#include "store/access.h"
#include "store/categories.h"
#include "store/main_state.h"

namespace oravel {

// What the listings read besides the run's own options.
struct ListingSources {
    explicit ListingSources(CalendarFiles& f) : files(f) {}
    // The main window's open files, category filters and settings.
    static ListingSources Of(MainState& state);

    CalendarFiles& files;
    CategoryFilter apptFilter;
    CategoryFilter todoFilter;
    // Telephone and address book: the telephone list's names in its order; telephone profile:
    // the names chosen. They are listings of the open book `book` (files.phone).
    QStringList names;
    int book = kWhitePages;
    int timeStyle = 0;   // 1: 24-hour times
    int dayStart = 360;  // minutes after midnight, where the day plan's grid starts
    PrintProgress* progress = nullptr;
};

// Prints the listing of `run.layout` on `device`, in the run's orientation (the device's own
// is put back afterwards). A failed read is shown through ShowDbError and ends the listing;
// its code is returned, else 0. A device that cannot be painted on (a PDF file that cannot be
// written) is code 20 without a message: the caller knows what it named. Events run between
// pages, and `sources.progress` may stop the run (then 0 too: what was printed is kept).
[[nodiscard]] int PrintListing(const PrintRun& run, ListingSources& sources,
                               QPagedPaintDevice& device, Host& host);

// The names of the open book from letter `from` through `to` (upper-cased first letters
// compared) that pass `filter`, in key order: a key range, never the whole book. The engine's
// code of a failed read, else 0.
[[nodiscard]] int ReadNamesInRange(CalendarFiles& files, const CategoryFilter& filter, QChar from,
                                   QChar to, QStringList& out);

}  // namespace oravel
