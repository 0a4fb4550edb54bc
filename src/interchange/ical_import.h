#pragma once
// Importing iCalendar files (.ics) into the appointment and to-do files.
//
// Planning reads the whole file with libical and turns it into records without writing
// anything: a VEVENT with a time becomes one appointment per occurrence, an all-day VEVENT one
// day title per day it covers, a VTODO one to-do item per occurrence, a VJOURNAL of one day
// that day's notes. RRULE, RDATE and EXDATE are expanded by libical into the dates this
// program stores, through a horizon; a series that would give more than kMaxDatesPerSeries
// dates refuses the whole file. Times are converted from their zone into the local one.
// Writing then follows the scripting interface's first-write rule (insert only): a slot that
// holds another item is a conflict and skipped; one that holds the same item (same
// description and end time; for a to-do, the same key) is left when unchanged and updated
// otherwise, so a file imported twice adds nothing the second time.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTimeZone>
#include <functional>

#include "interchange/interchange_write.h"
#include "store/access.h"
#include "store/records.h"

namespace oravel {

inline constexpr int kDefaultHorizonYears = 2;
inline constexpr int kMaxDatesPerSeries = 10000;
inline constexpr qsizetype kMaxCalendarBytes = qsizetype(512) << 20;

struct CalendarImportOptions {
    QDate today;    // the host clock's day
    QDate horizon;  // last day series are expanded through; invalid: kDefaultHorizonYears on
    QTimeZone zone = QTimeZone::systemTimeZone();
    int timeStyle = 0;
    QStringList apptCategories;  // the 18 names of each group, for CATEGORIES
    QStringList todoCategories;
};

struct CalendarPlan {
    QString refusal;         // not empty: the file cannot be imported at all, and why
    bool cancelled = false;  // reading was stopped
    QDate horizon;
    QList<ApptRecord> appts;  // appointments, day titles and day notes
    QList<TodoRecord> todos;
    int events = 0, todoItems = 0, journals = 0;  // the file's items read
    int openEnded = 0;               // series without an end, stored through the horizon
    int cutAtHorizon = 0;            // series ending after the horizon, stored through it
    QStringList warnings;            // read, with something changed or left out: unknown zones, ...
    QList<InterchangeSkip> skipped;  // items of the file that give no record
};

// `keepGoing`, when given, is called now and then while the file is read (the window lets its
// events run in it); false stops reading, and the plan is then refused as cancelled.
CalendarPlan PlanCalendarImport(const QByteArray& bytes, const CalendarImportOptions& options,
                                const std::function<bool()>& keepGoing = {});

// What the preview says before anything is written: how many records of each kind, and
// through which day series are stored.
QString CalendarPlanText(const CalendarPlan& plan);
// One line per record: kind, date, time and description.
QStringList CalendarPreviewLines(const CalendarPlan& plan);

// Writes the plan into the open appointment and to-do files, all or nothing.
InterchangeOutcome ImportCalendarPlan(CalendarFiles& files, const CalendarPlan& plan,
                                      const InterchangeProgress& progress);

}  // namespace oravel
