#pragma once
// What the listings' own files share: the state of one listing being printed and the reads
// of appointments and to-do items by key range.

#include <QDate>
#include <QList>
#include <QString>

#include "output/listings.h"
#include "output/print_routines.h"
#include "store/records.h"

namespace oravel::listing {

struct Context {
    const PrintRun& run;
    ListingSources& sources;
    PrintJob& job;
    Host& host;
    CalendarFiles& files() { return sources.files; }
    // Periods of a run: its quantity, at least one (0 prints the first period only).
    int Periods() const { return std::max(1, run.quantity); }
    // Starts the first page of period `index` of `total`: page numbers count from 1 again.
    void StartPeriod(const QString& prefix, int index, int total);
};

// One appointment or day title, from its key.
struct DayRecord {
    QString key;
    int day = 0;  // day serial of the key
    ApptRecord record;
};

// Appointments and day titles (not day notes) of the days `firstDay` through `lastDay` that
// pass `filter`, in key order: one key range. 0 when the range was read to its end, else the
// engine's code.
int ReadDayRecords(CalendarFiles& files, int firstDay, int lastDay, const CategoryFilter& filter,
                   QList<DayRecord>& out);

// To-do items in date-index order: the open ones (priority not "X") dated on or before
// `lastDay` that pass `filter`, and, when `doneDay` is given, the done ones dated on that day
// whatever their categories. 0 when read to the end, else the engine's code.
int ReadToDos(CalendarFiles& files, int lastDay, const CategoryFilter& filter, int doneDay,
              QList<TodoRecord>& out);

// A to-do item's line: priority, " - ", description.
QString ToDoLine(const TodoRecord& r);

// The two small month calendars across the top of a day's page: `day`'s month and the next.
void DrawSmallMonths(PrintJob& job, const QDate& day);

// A date as "Long Date".
QString LongDate(const QDate& day);

// The layouts of the calendars and of the telephone listings.
int PrintToDoList(Context& c);
int PrintDailyCalendar(Context& c);
int PrintWeeklyCalendar(Context& c);
int PrintMonthlyCalendar(Context& c);
int PrintDayPlan(Context& c);
int PrintTelephoneBook(Context& c);
int PrintAddressBook(Context& c);
int PrintTelephoneProfile(Context& c);
int PrintNotes(Context& c);

}  // namespace oravel::listing
