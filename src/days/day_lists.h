#pragma once
// What the day panes of the main window show and change, without any widget: the selected
// day's appointments with its title and notes, the day marks of the month grid, the to-do items
// of the day (or of the rollover days ending today), and the changes the panes make to those
// records from buttons, pop-up menus and drops.
//
// Appointments are read by key range over the days around the selected month, to-do items
// through their Date_Index secondary index: never a scan, so a listing costs the same in a
// file of a thousand records as in one of a million.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include "days/item_marks.h"
#include "store/access.h"
#include "store/categories.h"
#include "store/main_state.h"
#include "store/records.h"

namespace oravel {

// Categories of a new day-notes record.
inline constexpr char kNoCategories[] = "000000000000000000";

// --- Appointments of a day -------------------------------------------------------------------

struct ApptLine {
    QString key;   // primary key of the record
    QString text;  // start + " - " + end + " " + description
    ItemMark mark;
    ApptRecord record;
};

struct DayListing {
    QList<ApptLine> lines;  // kind-1 records of the selected day, in time order
    bool hasTitle = false;
    QString title;  // description of the day title
    int titlePalette = 0;
    bool hasDayNotes = false;
    QString dayNotes;
    // Days of the selected month that carry a record, with the palette index to draw them in.
    QMap<int, int> dayMarks;
};

// The start of the appointment under `key` as the clock setting shows it, from the key's
// fraction: the stored texts keep the style they were written in, which may no longer be the
// current one. A key without a fraction shows `storedStart`.
QString ShownStartTime(const QString& key, const QString& storedStart, int timeStyle);

// The line of an appointment in the day list: start + " - " + end + " " + description, both
// times in `timeStyle`.
QString ApptLineText(const QString& key, const ApptRecord& r, int timeStyle);

// Reads the appointments of `selected`'s month (from the last day of the month before through
// the 1st of the month after) in key order. Records not passing `filter` are left out, day
// notes excepted; times are shown in `timeStyle`. Returns the engine's last code: 0 or 1 when
// the range was read to its end.
[[nodiscard]] int ReadDayListing(CalendarFiles& files, const QDate& selected,
                                 const CategoryFilter& filter, DayListing& out, int timeStyle = 0);

// The held-button caption of the appointment pane: "Day " + day of the year + " with " + days
// remaining + " remaining" (both "###", so 0 remaining is empty).
QString DayOfYearCaption(const QDate& day);

// --- To-do items -------------------------------------------------------------------------------

struct TodoLine {
    QString key;  // priority " - " description TAB date: also the line's text
    ItemMark mark;
    int day = 0;  // day serial of its Date_Index
};

// First and last day serial the to-do list covers: the selected day alone, or when the selected
// day is today the days from (now - rollover days, rounded to the nearest day) through today.
std::pair<int, int> ToDoDayRange(const QDate& selected, const QDateTime& now, int rollover);

// Reads the to-do items of ToDoDayRange in Date_Index order. Done items ("X") of days before
// today are left out of a rollover listing; items not passing `filter` are left out.
int ReadToDoListing(CalendarFiles& files, const QDate& selected, const QDateTime& now, int rollover,
                    const CategoryFilter& filter, QList<TodoLine>& out);

// --- Changes -----------------------------------------------------------------------------------

// Reads the record under `key`; the engine's code.
int ReadAppt(CalendarFiles& files, const QString& key, ApptRecord& r);
int ReadToDo(CalendarFiles& files, const QString& key, TodoRecord& r);

// Deletes the record under `key` from `handle` and flushes the file; the engine's code.
int DeleteRecord(CalendarFiles& files, isam::Handle handle, const QString& key);
// Deletes the records of `keys` one by one, then flushes the file once; each failure is shown
// and the rest still go.
void DeleteRecords(CalendarFiles& files, isam::Handle handle, const QStringList& keys);

// Writes a changed to-do item again: Date_Index and the key are rebuilt from the record. Under
// an unchanged key the record is written with `writeMode`; under a new key it is inserted (an
// item already there is never overwritten) and the record under `oldKey` is deleted only once
// the new one is stored. `newKey` receives the key written. The engine's code of the first
// failure, 0 on success.
int SaveToDoChange(CalendarFiles& files, const QString& oldKey, TodoRecord& r, int writeMode,
                   QString* newKey = nullptr);

// Done: priority "X", dated on `day`, stored under its new key.
int MarkToDoDone(CalendarFiles& files, const QString& key, const QDate& day);
// The pop-up's priority commands; "X" also dates the item on `day`. Nothing is written when
// nothing changes.
int SetToDoPriority(CalendarFiles& files, const QString& key, const QString& priority,
                    const QDate& day);
// New notes of a to-do item (written with replace-only, the key does not change).
int SetToDoNotes(CalendarFiles& files, const QString& key, const QString& notes);
// New notes of an appointment (replace-only).
int SetApptNotes(CalendarFiles& files, const QString& key, const QString& notes);

// Day notes of `day`: an empty text deletes the day's notes record (when `hadNotes`), any other
// text writes it (put mode 0). The engine's code; 0 when there was nothing to do.
int WriteDayNotes(CalendarFiles& files, const QDate& day, const QString& text, bool hadNotes);

// Drops of an appointment (by its key) or a to-do item (by its key) onto another day of the
// month grid: checks, asks "Moving "/"Copying ", writes the copy as a new record and, when
// moving, deletes the old one. Messages go through the files' host. True when a record was
// written.
bool DropAppointmentOnDay(CalendarFiles& files, const QString& key, const QDate& target, bool copy);
bool DropToDoOnDay(CalendarFiles& files, const QString& key, const QDate& target, bool copy);

// Writes the record of a moved or copied appointment on its new day: one record, insert-only,
// left for the caller to flush (with the deletion of the old one, when moving). The series
// walker replaces this once repeats are written from here.
int SaveMovedAppointment(CalendarFiles& files, const QString& key, ApptRecord& r);

// A telephone listing dropped onto the to-do list: "Call " + listing + " @" + number, priority
// "T", written at once (insert-only). `newKey` receives its key.
int AddCallToDo(CalendarFiles& files, const QString& listing, const QString& number, int book,
                const QDate& day, const QString& categories, QString& newKey);

// --- Presets of new items for the scheduling dialogs -------------------------------------------

// Book of new items: 2 when the preferred pages are "Yellow", else 1.
int PreferredBook(const SettingsPlace& place);
// A new appointment of the selected day: kind 1, times from Day Start (+60 minutes), lead time
// Early Ring, categories from the appointment filter.
ApptRecord NewAppointmentPreset(const MainState& state);
// A new day title: kind 2 at midnight, colour "red".
ApptRecord NewDayTitlePreset(const MainState& state);
ApptRecord AppointmentFromListing(const MainState& state, const QString& listing,
                                  const QString& number, int book);
ApptRecord AppointmentFromToDo(const MainState& state, const TodoRecord& todo);
TodoRecord NewToDoPreset(const MainState& state);
TodoRecord ToDoFromAppointment(const MainState& state, const ApptRecord& appt);

// The key of a day's title: the day number with ".00000".
QString DayTitleKey(const QDate& day);

}  // namespace oravel
