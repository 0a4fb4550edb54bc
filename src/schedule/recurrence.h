#pragma once
// Repeating appointments and to-do items. A series is not stored as a rule: saving writes one
// complete record for every date the rule produces up to the Repeat Through date, deleting walks
// the same dates again. Everything else reads ordinary records by key.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

#include "store/access.h"
#include "store/records.h"

namespace oravel {

// The repeat-type captions, the texts the dialogs offer and the rule compares against.
namespace Repeat {
inline constexpr char NoRepeat[] = "No Repeat";
inline constexpr char Anniversary[] = "Birthdate/Anniversary";
inline constexpr char EveryDay[] = "Every Day";
inline constexpr char EveryWeekday[] = "Every Weekday";
inline constexpr char EveryWeek[] = "Every Week";
inline constexpr char EveryMonth[] = "Every Month";
inline constexpr char EveryYear[] = "Every Year";
inline constexpr char SameWeekDay[] = "Same WeekDay Each Month";
inline constexpr char EveryTwoWeeks[] = "Every Two Weeks";
inline constexpr char EveryNDays[] = "Every 'n' Days";
inline constexpr char LastDate[] = "Last Date of Every Month";
inline constexpr char LastWeekday[] = "Last Weekday of Every Month";
inline constexpr char FirstWeekday[] = "First Weekday of Every Month";
}  // namespace Repeat

// The 13 repeat types in the order the appointment dialog offers them.
const QStringList& RepeatTypes();

// The next occurrence after `d`, or nothing for "No Repeat", an unknown type, or "Every 'n'
// Days" with `n` below 1 (which would never advance). `n` is used only by "Every 'n' Days".
// "Every Weekday" advances `d` day by day while it searches; callers overwrite it with the
// result.
std::optional<QDate> NextRepeatDate(const QString& repeatType, QDate& d, int n);

// The day count of "Every 'n' Days" as typed: a whole number of at least 1, else nothing.
std::optional<int> RepeatDaysFromText(const QString& text);
// Shown when "Every 'n' Days" has no usable day count.
inline constexpr char kBadRepeatDaysMessage[] =
    "Please enter the number of days between repeats as a whole number of 1 or more.";

// True when `text` reads as a time of day.
bool IsValidTime(const QString& text);

// True when the appointment file holds a record under the key of this day and start time
// (locked records are waited for). `startMoment` is a date serial plus the time's fraction.
bool IsTimeSlotTaken(CalendarFiles& files, const QDate& day, const QTime& start);
bool IsTimeSlotTaken(CalendarFiles& files, double startMoment);

// What a series walker did.
struct SeriesResult {
    int written = 0;         // records written (or deleted, for the delete walkers)
    int firstCode = 0;       // engine code of the first record's write (or deletion)
    QList<QDate> conflicts;  // later dates whose slot was taken ("Schedule Conflict on ...")
    int code = 0;            // 0, or the code of a storage failure that stopped the walk
    bool refused = false;    // nothing done: "Every 'n' Days" without a usable day count
    bool cancelled = false;  // nothing done: the user answered No to the delete question
    // The first record (and every later one not in conflict) is stored.
    bool Saved() const {
        return !refused && !cancelled && code == isam::code::Ok && firstCode == isam::code::Ok;
    }
};

// Writes `appt` at `first` (with `firstWriteMode`, a put mode: 0 insert or replace, 1 insert
// only) and, insert-only, at every further date of the series through `through`. Each
// occurrence is a full copy with its own key, Date and Alarm_Time. Slots already taken are
// reported one message each as "Schedule Conflict on " + date, before anything is written; the
// rest is then written in one durable step, so a series is either all there or not at all.
// A taken first slot is reported the same way (firstCode 2); a storage failure is shown with
// DbErrorText and nothing is written (code). "Every 'n' Days" with n below 1 shows
// kBadRepeatDaysMessage and writes nothing (refused): the dialog should stay open.
SeriesResult SaveAppointmentSeries(CalendarFiles& files, const ApptRecord& appt,
                                   const QString& repeatType, int n, const QDate& first,
                                   const QDate& through, const QTime& startTime,
                                   int firstWriteMode);

// Deletes the records at every key of the series from `first` through `through`; for "No
// Repeat" it first asks with the description of `appt`.
SeriesResult DeleteAppointmentSeries(CalendarFiles& files, const ApptRecord& appt,
                                     const QString& repeatType, int n, const QDate& first,
                                     const QDate& through, const QTime& startTime);

// Writes `todo` at `first` and every further date of the series through `through`, all with
// `writeMode`.
SeriesResult SaveToDoSeries(CalendarFiles& files, const TodoRecord& todo, const QString& repeatType,
                            int n, const QDate& first, const QDate& through, int writeMode);

// Deletes the to-do record under the key of `todo` as it is (its own Date), then the records
// of the series at every further date from `first` through `through`; for "No Repeat" it first
// asks with the description.
SeriesResult DeleteToDoSeries(CalendarFiles& files, const TodoRecord& todo,
                              const QString& repeatType, int n, const QDate& first,
                              const QDate& through);

}  // namespace oravel
