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

// Most record text one series may write: the key and fields, notes included, of every
// occurrence. A longer series or a larger record is refused before anything is written.
inline constexpr qint64 kMaxSeriesBytes = qint64(64) << 20;

// The record text of `occurrences` records like `record` under keys like `key`.
qint64 SeriesBytes(qint64 occurrences, const QString& key, const isam::Fields& record);
// Why a series of `occurrences` records and `bytes` of record text is refused, naming its size
// and the limit in MB; empty when it is within `limit`.
QString SeriesSizeRefusal(qint64 occurrences, qint64 bytes, qint64 limit = kMaxSeriesBytes);

// Whether `stored`, found at a key of the series being deleted, is one of its occurrences and
// not another item in the same slot: the same description, character for character, and for
// appointments the same end time (read as a time, so the clock style it was written in does
// not matter). Both kinds are judged by the same test.
bool IsOccurrenceOf(const ApptRecord& stored, const ApptRecord& series);
bool IsOccurrenceOf(const TodoRecord& stored, const TodoRecord& series);

// The question before a group delete, saying how many records will go; `noun` and `nouns`
// name one and several of them.
QString GroupDeleteQuestion(qsizetype count, const QString& noun, const QString& nouns);

// What a series walker did.
struct SeriesResult {
    int written = 0;         // records written (or deleted, for the delete walkers)
    int firstCode = 0;       // engine code of the first record's write (or deletion)
    QList<QDate> conflicts;  // later dates whose slot was taken ("Schedule Conflict on ...")
    int code = 0;            // 0, or the code of a storage failure that stopped the walk
    bool refused = false;    // nothing done: "Every 'n' Days" without a usable day count, or
                             // a series over kMaxSeriesBytes
    QString sizeRefusal;     // the message shown when the series was refused for its size
    bool cancelled = false;  // nothing done: the user answered No to the delete question
    // The first record (and every later one not in conflict) is stored.
    bool Saved() const {
        return !refused && !cancelled && code == isam::code::Ok && firstCode == isam::code::Ok;
    }
};

// Writes `appt` at `first` (with `firstWriteMode`, a put mode: 0 insert or replace, 1 insert
// only) and, insert-only, at every further date of the series through `through`. Each
// occurrence is a full copy with its own key, Date and Alarm_Time. Slots already taken are
// reported one message each as "Schedule Conflict on " + date, before anything is written.
// The first record is written alone, and only once it is stored the rest follow in one
// durable step; a first record that cannot be stored (its slot taken, even by another program
// a moment ago: firstCode 2) is reported the same way and nothing at all is written. A storage
// failure is shown with DbErrorText (code) and leaves nothing of the series. "Every 'n' Days"
// with n below 1 shows kBadRepeatDaysMessage, and a series over kMaxSeriesBytes shows
// SeriesSizeRefusal; both write nothing (refused): the dialog should stay open.
SeriesResult SaveAppointmentSeries(CalendarFiles& files, const ApptRecord& appt,
                                   const QString& repeatType, int n, const QDate& first,
                                   const QDate& through, const QTime& startTime,
                                   int firstWriteMode);

// Deletes the appointment series from `first` through `through`. For "No Repeat" it asks with
// the description of `appt` and deletes the record under the first key. For a group it reads
// every key of the series first, counts the records that are occurrences of `appt`
// (IsOccurrenceOf), asks GroupDeleteQuestion with that count and deletes only those: another
// appointment in a slot of the series stays. A first key without an occurrence shows
// "Schedule Conflict".
SeriesResult DeleteAppointmentSeries(CalendarFiles& files, const ApptRecord& appt,
                                     const QString& repeatType, int n, const QDate& first,
                                     const QDate& through, const QTime& startTime);

// Writes `todo` at `first` and every further date of the series through `through`, all with
// `writeMode`: the first record alone, the rest only once it is stored, in one durable step. A
// refused first record (firstCode) or a storage failure (code) leaves nothing of the series;
// refused later records are left out silently. Refused like SaveAppointmentSeries for the
// day count and the size.
SeriesResult SaveToDoSeries(CalendarFiles& files, const TodoRecord& todo, const QString& repeatType,
                            int n, const QDate& first, const QDate& through, int writeMode);

// Deletes the to-do record under the key of `todo` as it is (its own Date), then the records
// of the series at every further date from `first` through `through`; for "No Repeat" it first
// asks with the description. A group is counted, asked about and deleted as in
// DeleteAppointmentSeries, occurrences only.
SeriesResult DeleteToDoSeries(CalendarFiles& files, const TodoRecord& todo,
                              const QString& repeatType, int n, const QDate& first,
                              const QDate& through);

}  // namespace oravel
