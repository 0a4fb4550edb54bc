/*
 * Builds what the main window's day panes show and carries out the changes made there, keeping
 * screen code out. The two listing functions walk a key range in order, decode the records they
 * need, apply the category filter and fill plain structures. Changes read the record by its exact
 * key, alter it, rebuild the keys derived from it and write it back; where the key changes, the
 * new record is stored before the old one is removed. A successful write has to be followed by a
 * flush, which the small helpers at the top add, or which the drop functions do once for both
 * steps. The presets only build records in memory and leave storing to the caller.
 */
#include "days/day_lists.h"

#include <algorithm>
#include <cmath>

#include "platform/text/datetext.h"
#include "store/record_ops.h"

namespace oravel {

namespace {

namespace code = isam::code;
namespace op = isam::op;

// Pads to five digits so that comparing index keys as text gives day order: 9999 becomes "09999"
// and sorts before "10000".
QString IndexKey(int serial) { return FormatNumber(serial, QStringLiteral("00000")); }

// A write flushed at once when it succeeds; the write's code, else the flush's.
int Put(CalendarFiles& files, isam::Handle handle, const QString& key, const isam::Fields& record,
        int mode) {
    return FlushAfterWrite(files, handle, PutRecord(files, handle, key, record, mode));
}

// The flush after a move or copy whose record work is done (and shown): a failure is shown
// too, though the change stands, since it may not survive a crash.
void FlushShown(CalendarFiles& files, isam::Handle handle) {
    if (const int result = FlushFile(files, handle); result != code::Ok)
        ShowDbError(files.host, result);
}

QString StoredTimeFromMinutes(int minutes, int timeStyle) {
    // QTime is invalid from 24:00 on, so a late time stops at 23:59: 1470 minutes becomes 1439.
    minutes = std::clamp(minutes, 0, 24 * 60 - 1);
    return StoredTime(QTime(minutes / 60, minutes % 60), timeStyle);
}

// Start and end of a new appointment: Day Start minutes after midnight ("360" when empty), and
// an hour later.
void PresetTimes(const MainState& state, ApptRecord& r) {
    // A Day Start of spaces alone counts as empty too and gives 6:00 to 7:00. Both times are
    // clamped separately, so a Day Start of "1410" gives 23:30 to 23:59, not an end on the next
    // day.
    const QString setting =
        state.dayStart.trimmed().isEmpty() ? QStringLiteral("360") : state.dayStart;
    const int start = static_cast<int>(TextValue(setting));
    r.Start_Time = StoredTimeFromMinutes(start, state.timeStyle);
    r.End_Time = StoredTimeFromMinutes(start + 60, state.timeStyle);
}

}  // namespace

// --- Appointments of a day -------------------------------------------------------------------

QString ShownStartTime(const QString& key, const QString& storedStart, int timeStyle) {
    // The fraction of the key is the part of the day: a key ending in ".37500" gives 0.375, which
    // is 9:00. `ok` starts as false and stays so when there is no point, so a key without a
    // fraction and one whose fraction does not parse both fall back to the stored text.
    const qsizetype point = key.indexOf(u'.');
    bool ok = false;
    const double fraction = point < 0 ? 0 : key.mid(point).toDouble(&ok);
    if (!ok) return ShownTimeText(storedStart, timeStyle);
    return ShownTime(TimeFromSerial(fraction), timeStyle);
}

QString ApptLineText(const QString& key, const ApptRecord& r, int timeStyle) {
    // Only the start can be taken from the key; the end exists just as stored text and is
    // converted from that.
    return ShownStartTime(key, r.Start_Time, timeStyle) + QStringLiteral(" - ") +
           ShownTimeText(r.End_Time, timeStyle) + u' ' + r.Description;
}

int ReadDayListing(CalendarFiles& files, const QDate& selected, const CategoryFilter& filter,
                   DayListing& out, int timeStyle) {
    // Cleared before the checks, so a refused call leaves an empty listing and not the one of the
    // day shown before.
    out = DayListing();
    if (files.appt == isam::kNoHandle || !selected.isValid()) return code::BadHandle;
    const QDate first(selected.year(), selected.month(), 1);
    const QDate next = first.addMonths(1);
    // The range is one day wider than the month at both ends, with an exclusive end. For March
    // 2024 it starts at 29 February and stops below 2 April, so 1 April is still read.
    const int firstDay = DaySerial(first.addDays(-1));
    const int endDay = DaySerial(next) + 1;  // keys below this day's number
    const int selectedDay = DaySerial(selected);
    const int monthFirst = DaySerial(first), monthLast = DaySerial(next) - 1;
    const QString endKey = DayKey(endDay);
    const bool filtering = filter.Active();

    QString indexKey, key;
    isam::Fields fields;
    int result = GetAtOrAfter(files, files.appt, 0, 0, DayKey(firstDay), indexKey, key, fields);
    int lastMarkedDay = -1;
    // A key at or past the end leaves the loop with the code still Ok; running out of records
    // leaves it with the engine's own code. Callers must accept both as a complete listing.
    while (result == code::Ok && key.compare(endKey) < 0) {
        ApptRecord r;
        FromFields(fields, r);
        const int day = LeadingDay(key);
        // Day notes skip the filter, so the notes pane keeps its text whatever categories are
        // chosen.
        if (r.Type == ApptType::DayNotes || !filtering || filter.Passes(r.Categories)) {
            // Day notes alone do not mark a day, and the two extra days of the range are kept out
            // of the month grid. A title is stored under midnight, ahead of the later
            // appointments, so its colour wins. With a filter on, the first record that passes
            // decides.
            if (r.Type != ApptType::DayNotes && day >= monthFirst && day <= monthLast &&
                day != lastMarkedDay) {
                // Keys come in day order: the first record seen for a day marks it.
                lastMarkedDay = day;
                out.dayMarks.insert(day - monthFirst + 1, r.Type == ApptType::DayTitle
                                                              ? MonthDayTitlePalette(r.Color)
                                                              : kMonthDayApptPalette);
            }
            // Lines are appended in key order, which is time order. Title and notes have one slot
            // each, so a later record of the same kind would replace the earlier one.
            if (day == selectedDay) {
                switch (r.Type) {
                    case ApptType::Appt:
                        out.lines.append({key, ApptLineText(key, r, timeStyle),
                                          ApptItemMark(r.Color, !r.Notes.isEmpty(), filtering), r});
                        break;
                    case ApptType::DayTitle:
                        out.hasTitle = true;
                        out.title = r.Description;
                        out.titlePalette = DayTitlePalette(r.Color);
                        break;
                    case ApptType::DayNotes:
                        out.hasDayNotes = true;
                        out.dayNotes = r.Notes;
                        break;
                    // A record of another type gets no line here, though it has already marked its
                    // day above.
                    default:
                        break;
                }
            }
        }
        result = GetRecord(files, files.appt, 0, op::Next, {}, indexKey, key, fields);
    }
    return result;
}

// Counting from 31 December of the year before makes 1 January day 1. In a leap year 1 March gives
// 61 with 305 remaining. On 31 December the remaining count is 0, which "###" turns into empty
// text.
QString DayOfYearCaption(const QDate& day) {
    const qint64 ofYear = QDate(day.year() - 1, 12, 31).daysTo(day);
    const qint64 remaining = day.daysTo(QDate(day.year() + 1, 1, 1)) - 1;
    return QStringLiteral("Day ") + FormatNumber(ofYear, QStringLiteral("###")) +
           QStringLiteral(" with ") + FormatNumber(remaining, QStringLiteral("###")) +
           QStringLiteral(" remaining");
}

// --- To-do items -------------------------------------------------------------------------------

std::pair<int, int> ToDoDayRange(const QDate& selected, const QDateTime& now, int rollover) {
    const int day = DaySerial(selected);
    if (selected != now.date()) return {day, day};
    // `now` includes the time of day, so the first day moves at noon: with a rollover of 7, a
    // morning reaches back seven days and an afternoon six. With a rollover of 0 an afternoon
    // rounds up to tomorrow, and the minimum below brings that back to today as well.
    const int from = static_cast<int>(std::floor(SerialFromDateTime(now) - rollover + 0.5));
    // A negative rollover still lists today.
    return {std::min(from, day), day};
}

int ReadToDoListing(CalendarFiles& files, const QDate& selected, const QDateTime& now, int rollover,
                    const CategoryFilter& filter, QList<TodoLine>& out) {
    out.clear();
    if (files.todo == isam::kNoHandle || !selected.isValid()) return code::BadHandle;
    const auto [firstDay, lastDay] = ToDoDayRange(selected, now, rollover);
    const bool rollingOver = selected == now.date();
    const int today = DaySerial(now.date());
    const bool filtering = filter.Active();
    // Without a filter the keys and index keys tell everything a line needs.
    const int fill = filtering ? op::FillRecord : op::KeysOnly;
    // The bound is the day after the last one, because index keys may carry a suffix: a key with a
    // trailing "n" sorts after the bare day number and would be lost if the range ended there.
    const QString endKey = IndexKey(lastDay + 1);

    QString indexKey, key;
    isam::Fields fields;
    int result = GetAtOrAfter(files, files.todo, kTodoDateIndex, fill, IndexKey(firstDay), indexKey,
                              key, fields);
    while (result == code::Ok && indexKey.compare(endKey, Qt::CaseInsensitive) < 0) {
        // Priority is the first character of the primary key and the notes mark is the trailing
        // "n" of the index key, so an unfiltered listing never needs the record itself.
        const QString priority = key.left(1).toUpper();
        const bool notes = indexKey.endsWith(u'n', Qt::CaseInsensitive);
        const int day = LeadingDay(indexKey);
        // Applies only while today is selected. With another day selected, its done items are
        // listed.
        bool listed = !(rollingOver && priority == u'X' && day != today);
        if (listed && filtering) {
            TodoRecord r;
            FromFields(fields, r);
            listed = filter.Passes(r.Categories);
        }
        if (listed) out.append({key, TodoItemMark(priority, notes), day});
        // The fill choice must go along with each step: the filter test reads the categories from
        // `fields` for every item.
        result = GetRecord(files, files.todo, kTodoDateIndex, op::Next | fill, {}, indexKey, key,
                           fields);
    }
    return result;
}

// --- Changes -----------------------------------------------------------------------------------

int ReadAppt(CalendarFiles& files, const QString& key, ApptRecord& r) {
    QString indexKey, found;
    isam::Fields fields;
    const int result = GetRecord(files, files.appt, 0, op::Exact, key, indexKey, found, fields);
    // `r` is filled only on success; on any other code it keeps what the caller put in it.
    if (result == code::Ok) FromFields(fields, r);
    return result;
}

int ReadToDo(CalendarFiles& files, const QString& key, TodoRecord& r) {
    QString indexKey, found;
    isam::Fields fields;
    const int result = GetRecord(files, files.todo, 0, op::Exact, key, indexKey, found, fields);
    if (result == code::Ok) FromFields(fields, r);
    return result;
}

int DeleteRecord(CalendarFiles& files, isam::Handle handle, const QString& key) {
    return FlushAfterWrite(files, handle, RemoveRecord(files, handle, key));
}

void DeleteRecords(CalendarFiles& files, isam::Handle handle, const QStringList& keys) {
    // One success is enough to need the flush; when every removal failed, the file is not flushed.
    bool deleted = false;
    for (const QString& key : keys) {
        const int result = RemoveRecord(files, handle, key);
        if (result == code::Ok)
            deleted = true;
        else
            ShowDbError(files.host, result);
    }
    if (deleted) FlushShown(files, handle);
}

int SaveToDoChange(CalendarFiles& files, const QString& oldKey, TodoRecord& r, int writeMode,
                   QString* newKey) {
    // Date_Index is derived from the other fields, so it has to be renewed before the record is
    // turned into fields, or the item would stay listed under its old day. The caller's record is
    // changed even if the write then fails.
    r.Date_Index = TodoIndexDate(r);
    const QString key = TodoRecordKey(r);
    // Set before anything is written, so on failure it names the key that was tried, not one that
    // is stored.
    if (newKey) *newKey = key;
    // A change of letter case alone counts as the same key: the record is rewritten in place, not
    // inserted and then deleted under its old key.
    if (key.compare(oldKey, Qt::CaseInsensitive) == 0)
        return Put(files, files.todo, key, ToFields(r), writeMode);
    // Stored under its new key first, so a refused write leaves the item where it was; one
    // flush once the old key is gone, so a failed one cannot leave the item under both keys.
    const int result = PutRecord(files, files.todo, key, ToFields(r), isam::put::InsertOnly);
    if (result != code::Ok) return result;
    return DeleteRecord(files, files.todo, oldKey);
}

int MarkToDoDone(CalendarFiles& files, const QString& key, const QDate& day) {
    TodoRecord r;
    const int result = ReadToDo(files, key, r);
    if (result != code::Ok) return result;
    // Priority and date are both part of the key, so "T - Pay rent" moves to "X - Pay rent" with
    // the new date. If a done item with the same text and day exists, the insert is refused and
    // this one stays open.
    r.Priority = QStringLiteral("X");
    r.Date = StoredDate(day);
    return SaveToDoChange(files, key, r, isam::put::Write);
}

int SetToDoPriority(CalendarFiles& files, const QString& key, const QString& priority,
                    const QDate& day) {
    TodoRecord r;
    const int result = ReadToDo(files, key, r);
    if (result != code::Ok) return result;
    const TodoRecord before = r;
    r.Priority = priority;
    if (priority == u'X') r.Date = StoredDate(day);
    // The date is compared as well, since setting "X" on an item that is already done may still
    // move it to another day.
    if (r.Priority == before.Priority && r.Date == before.Date) return code::Ok;
    return SaveToDoChange(files, key, r, isam::put::Write);
}

int SetToDoNotes(CalendarFiles& files, const QString& key, const QString& notes) {
    TodoRecord r;
    const int result = ReadToDo(files, key, r);
    if (result != code::Ok) return result;
    if (r.Notes == notes) return code::Ok;
    r.Notes = notes;
    // The key stays the same, but the notes mark that the listing reads is held in Date_Index, so
    // the write goes through SaveToDoChange, which rebuilds it.
    return SaveToDoChange(files, key, r, isam::put::ReplaceOnly);
}

int SetApptNotes(CalendarFiles& files, const QString& key, const QString& notes) {
    ApptRecord r;
    const int result = ReadAppt(files, key, r);
    if (result != code::Ok) return result;
    if (r.Notes == notes) return code::Ok;
    r.Notes = notes;
    // Neither the key nor the alarm depends on the notes, so the record goes straight back under
    // the same key.
    return Put(files, files.appt, key, ToFields(r), isam::put::ReplaceOnly);
}

int WriteDayNotes(CalendarFiles& files, const QDate& day, const QString& text, bool hadNotes) {
    const QString key = DayKey(DaySerial(day));
    // `hadNotes` keeps clearing an already empty pane from trying to delete a record that does not
    // exist.
    if (text.isEmpty()) return hadNotes ? DeleteRecord(files, files.appt, key) : code::Ok;
    ApptRecord r;
    BlankAppt(r);
    r.Type = ApptType::DayNotes;
    r.Date = StoredDate(day);
    r.Description = QString::fromLatin1(kDayNotesDescription);
    r.Notes = text;
    r.Categories = QString::fromLatin1(kNoCategories);
    return Put(files, files.appt, key, ToFields(r), isam::put::Write);
}

int SaveMovedAppointment(CalendarFiles& files, const QString& key, ApptRecord& r) {
    // The lead time must have its "hh:mm" form before the alarm is worked out from it. The alarm
    // is then recomputed from the new key, as the old value belongs to the day the appointment
    // came from.
    if (!r.Lead_Time.contains(u':')) r.Lead_Time = QStringLiteral("00:00");
    r.Alarm_Time = AlarmKey(TextValue(key), r.Lead_Time);
    return PutRecord(files, files.appt, key, ToFields(r), isam::put::InsertOnly);
}

bool DropAppointmentOnDay(CalendarFiles& files, const QString& key, const QDate& target,
                          bool copy) {
    if (files.appt == isam::kNoHandle || !target.isValid()) return false;
    // Only the fraction is carried to the new day, so a key without one, such as that of day
    // notes, cannot be dropped.
    const qsizetype point = key.indexOf(u'.');
    if (point < 0) return false;
    ApptRecord r;
    int result = ReadAppt(files, key, r);
    if (result != code::Ok) {
        ShowDbError(files.host, result);
        return false;
    }
    // Keeps the time and swaps the day: a key "36000.37500" dropped on day 36007 becomes
    // "36007.37500".
    const QString targetKey = DayKey(DaySerial(target)) + key.mid(point);
    ApptRecord existing;
    // Whatever kind of record holds that key blocks the drop. Dropping an appointment on its own
    // day finds the appointment itself and ends here too.
    if (ReadAppt(files, targetKey, existing) == code::Ok) {
        const double moment = TextValue(targetKey);
        files.host.Message(QStringLiteral("You already have an appointment on: ") +
                           FormatSerial(moment, QStringLiteral("Long Date")) +
                           QStringLiteral(" at ") +
                           FormatSerial(moment, QStringLiteral("Medium Time")));
        return false;
    }
    const QString question = (copy ? QStringLiteral("Copying ") : QStringLiteral("Moving ")) +
                             r.Description + QStringLiteral(" to ") + StoredDate(target);
    if (files.host.Message(question, MsgStyle::OkCancel + MsgStyle::Question) != Answer::Ok)
        return false;
    // The stored start and end texts stay as they are, because a drop changes the day and not the
    // time.
    r.Date = StoredDate(target);
    result = SaveMovedAppointment(files, targetKey, r);
    if (result != code::Ok) {
        ShowDbError(files.host, result);
        return false;
    }
    if (!copy) {
        // By now the new record is stored, so a failed removal is shown but the result is still
        // true: the appointment then stands on both days. The single flush below covers the insert
        // and the removal.
        result = RemoveRecord(files, files.appt, key);
        if (result != code::Ok) ShowDbError(files.host, result);
    }
    FlushShown(files, files.appt);
    return true;
}

bool DropToDoOnDay(CalendarFiles& files, const QString& key, const QDate& target, bool copy) {
    if (files.todo == isam::kNoHandle || !target.isValid()) return false;
    TodoRecord r;
    int result = ReadToDo(files, key, r);
    if (result != code::Ok) {
        ShowDbError(files.host, result);
        return false;
    }
    // The new key is worked out on a copy before the question is asked, so a drop that changes
    // nothing ends without bothering the user.
    TodoRecord moved = r;
    moved.Date = StoredDate(target);
    moved.Date_Index = TodoIndexDate(moved);
    const QString newKey = TodoRecordKey(moved);
    if (newKey.compare(key, Qt::CaseInsensitive) == 0) return false;  // dropped on its own day
    const QString question = (copy ? QStringLiteral("Copying ") : QStringLiteral("Moving ")) +
                             r.Description + QStringLiteral(" to ") + moved.Date;
    if (files.host.Message(question, MsgStyle::OkCancel + MsgStyle::Question) != Answer::Ok)
        return false;
    r = moved;
    // There is no check for an existing item beforehand as there is for appointments; insert-only
    // refuses a duplicate, which is reported as a database error.
    result = PutRecord(files, files.todo, newKey, ToFields(r), isam::put::InsertOnly);
    if (result != code::Ok) {
        ShowDbError(files.host, result);
        return false;
    }
    if (!copy) {
        result = RemoveRecord(files, files.todo, key);
        if (result != code::Ok) ShowDbError(files.host, result);
    }
    FlushShown(files, files.todo);
    return true;
}

int AddCallToDo(CalendarFiles& files, const QString& listing, const QString& number, int book,
                const QDate& day, const QString& categories, QString& newKey) {
    if (files.todo == isam::kNoHandle) return code::BadHandle;
    TodoRecord r;
    BlankTodo(r);
    r.Date = StoredDate(day);
    // Gives text such as "Call Dentist @555-0100". As the key is made of priority, text and date,
    // adding the same listing twice on one day has the second insert refused.
    r.Description = QStringLiteral("Call ") + listing + QStringLiteral(" @") + number;
    r.Priority = QStringLiteral("T");
    r.Linked_Name = listing;
    r.Linked_Book = book;
    r.Categories = categories;
    r.Date_Index = TodoIndexDate(r);
    // Filled in before the write, so it is meaningful only when the returned code is Ok.
    newKey = TodoRecordKey(r);
    return Put(files, files.todo, newKey, ToFields(r), isam::put::InsertOnly);
}

// --- Presets -----------------------------------------------------------------------------------

int PreferredBook(const SettingsPlace& place) {
    // Only the exact text "Yellow" selects the yellow pages; any other setting, an empty one
    // included, gives the white pages.
    return ReadSetting(place, Setting::Pages) == QStringLiteral("Yellow") ? kYellowPages
                                                                          : kWhitePages;
}

ApptRecord NewAppointmentPreset(const MainState& state) {
    ApptRecord r;
    r.Categories = state.apptFilter.mask;
    BlankAppt(r);
    r.Type = ApptType::Appt;
    r.Date = StoredDate(state.selected);
    PresetTimes(state, r);
    r.Lead_Time = state.earlyRing;
    r.Linked_Book = PreferredBook(state.files.place);
    return r;
}

ApptRecord NewDayTitlePreset(const MainState& state) {
    // Lead time, categories and preferred book come from the appointment preset; only what makes
    // it a title is replaced. Start and end are both midnight, in line with DayTitleKey.
    ApptRecord r = NewAppointmentPreset(state);
    r.Type = ApptType::DayTitle;
    r.Start_Time = StoredTime(QTime(0, 0), state.timeStyle);
    r.End_Time = r.Start_Time;
    r.Color = QStringLiteral("red");
    return r;
}

namespace {

// What an item gives one of the other kind made from it: its text, notes and telephone link.
template <typename From, typename To>
void CarryOver(const From& from, To& to) {
    // Date, times and categories are not carried over: the new item keeps those of its preset,
    // that is the selected day and the current filter.
    to.Description = from.Description;
    to.Notes = from.Notes;
    to.Linked_Name = from.Linked_Name;
    // Any other book number in the source is ignored, leaving the preferred book that the preset
    // put there.
    if (from.Linked_Book == kWhitePages || from.Linked_Book == kYellowPages)
        to.Linked_Book = from.Linked_Book;
}

}  // namespace

ApptRecord AppointmentFromListing(const MainState& state, const QString& listing,
                                  const QString& number, int book) {
    ApptRecord r = NewAppointmentPreset(state);
    r.Description = QStringLiteral("Meeting with ") + listing + QStringLiteral(" @") + number;
    r.Linked_Name = listing;
    // The listing's own book replaces the preferred one from the preset, so that the link leads to
    // the book it was taken from.
    r.Linked_Book = book;
    return r;
}

ApptRecord AppointmentFromToDo(const MainState& state, const TodoRecord& todo) {
    ApptRecord r = NewAppointmentPreset(state);
    CarryOver(todo, r);
    r.Color = ColorOfPriority(todo.Priority);
    return r;
}

TodoRecord NewToDoPreset(const MainState& state) {
    TodoRecord r;
    r.Categories = state.todoFilter.mask;
    BlankTodo(r);
    r.Date = StoredDate(state.selected);
    r.Linked_Book = PreferredBook(state.files.place);
    return r;
}

TodoRecord ToDoFromAppointment(const MainState& state, const ApptRecord& appt) {
    TodoRecord r = NewToDoPreset(state);
    CarryOver(appt, r);
    r.Priority = PriorityOfColor(appt.Color);
    return r;
}

QString DayTitleKey(const QDate& day) { return DateTimeKey(day, QTime(0, 0)); }

}  // namespace oravel
