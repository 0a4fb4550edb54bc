/*
 * Converts dialog texts to dates, minutes, category masks and day counts, lists a telephone book's
 * keys, and swaps an edited item for its new version. StoreAppointment and StoreToDo follow one
 * path: for a stored item the old record is removed, the series is saved, and the old record goes
 * back if the first new one was not written. Removing comes first because, done after the save, it
 * would delete the new record whenever the key is unchanged.
 */
#include "days/item_dialog_logic.h"

#include <algorithm>

#include "platform/text/datetext.h"
#include "store/calendar_sets.h"
#include "store/categories.h"
#include "store/record_ops.h"

namespace oravel {

namespace code = isam::code;

const QStringList& ApptColorNames() {
    static const QStringList names{"red", "green", "blue", "grey", "black", "none"};
    return names;
}

const QStringList& LeadTimes() {
    static const QStringList times{"00:00", "00:05", "00:10", "00:15", "00:20", "00:30",
                                   "00:45", "01:00", "01:15", "01:30", "01:45", "02:00",
                                   "02:30", "03:00", "03:30", "04:00", "04:30", "05:00"};
    return times;
}

const QStringList& ToDoRepeatTypes() {
    static const QStringList types{Repeat::NoRepeat,     Repeat::EveryWeek,   Repeat::EveryMonth,
                                   Repeat::EveryYear,    Repeat::SameWeekDay, Repeat::EveryTwoWeeks,
                                   Repeat::EveryNDays,   Repeat::LastDate,    Repeat::LastWeekday,
                                   Repeat::FirstWeekday, Repeat::EveryDay,    Repeat::EveryWeekday};
    return types;
}

QString TimeTextOfMinutes(int minutes, int timeStyle) {
    // 1500 becomes 1439 and gives 23:59; unclamped, QTime would get an hour of 25 and be invalid.
    const int m = std::clamp(minutes, 0, TimePair::kLastMinute);
    return StoredTime(QTime(m / 60, m % 60), timeStyle);
}

QDate DateOfText(const QString& text) {
    const std::optional<ParsedDateTime> parsed = ParseDateTime(text);
    return parsed && parsed->date ? *parsed->date : QDate();
}

std::optional<int> MinutesOfTimeText(const QString& text) {
    if (!IsValidTime(text)) return std::nullopt;
    const std::optional<ParsedDateTime> parsed = ParseDateTime(text);
    if (!parsed || !parsed->time) return std::nullopt;
    return parsed->time->hour() * 60 + parsed->time->minute();
}

void TimePair::SetStart(int minutes) {
    start = std::clamp(minutes, 0, kLastMinute);
    // Below 23:00 the added hour fits: a start of 1379 gives an end of 1439, the day's last
    // minute.
    if (start < kLateStart) end = start + 60;
}

void TimePair::SetEnd(int minutes) {
    end = std::clamp(minutes, 0, kLastMinute);
    // An end equal to the start moves nothing. With the start at 360, an end of 30 pulls it to 0,
    // not -30.
    if (end < start) start = std::max(0, end - 60);
}

int RepeatDaysOfAnswer(const std::optional<QString>& answer) {
    if (!answer) return 0;
    const double value = TextValue(*answer);
    // A day count beyond any sensible series still has to fit an int.
    if (!(value >= 1)) return 0;
    // The cap must come before the cast, because converting a double outside int's range is
    // undefined. The cast drops the fraction, so 2.9 gives 2.
    return static_cast<int>(std::min(value, 1.0e6));
}

QString CategoryMask(const QString& stored) {
    QString mask;
    // Past the end of the text mid() gives an empty string, which counts as "0"; "1x1" becomes 101
    // followed by zeros.
    for (int i = 0; i < kCategoriesPerGroup; ++i)
        mask += stored.mid(i, 1) == QLatin1String("1") ? u'1' : u'0';
    return mask;
}

int ReadBookKeys(CalendarFiles& files, int book, QStringList& keys) {
    keys.clear();
    const int shown = files.place.shownBook == kYellowPages ? kYellowPages : kWhitePages;
    isam::Handle handle = isam::kNoHandle;
    bool own = false;
    if (book == shown && files.phone != isam::kNoHandle) {
        handle = files.phone;
    } else {
        const QString path = BookPath(files, book);
        if (!files.engine.FileSetExists(path)) return code::Ok;
        const int opened = RetryWhileBusy(files.host, [&] {
            return files.engine.VMXOpen(path, 0, isam::Read_Only_Shared, handle);
        });
        if (opened != code::Ok) return opened;
        // Only a handle opened here is closed below; files.phone stays open.
        own = true;
    }
    int result = RetryWhileBusy(files.host, [&] { return files.engine.VmxBof(handle); });
    if (result == code::Ok) {
        isam::Fields unused;
        QString indexKey, key;
        // NoRecord is the normal end and is returned as Ok below. On another code the keys
        // gathered so far stay in the list.
        while ((result = GetRecord(files, handle, 0, isam::op::Next + isam::op::KeysOnly, QString(),
                                   indexKey, key, unused)) == code::Ok)
            keys << key;
    }
    if (own) CloseAfterLooking(files.engine, handle);
    return result == code::NoRecord ? code::Ok : result;
}

namespace {

// Puts a deleted record back under its key, insert-only so nothing written since is replaced.
// A failure is shown: the item is gone until the person writes it again.
void Restore(CalendarFiles& files, isam::Handle handle, const QString& key,
             const isam::Fields& fields) {
    const int result = FlushAfterWrite(
        files, handle, PutRecord(files, handle, key, fields, isam::put::InsertOnly));
    if (result != code::Ok) ShowDbError(files.host, result);
}

// A refusal returns before firstCode is set, so both are tested. Later occurrences do not count:
// once the first is stored, the old record stays deleted.
bool FirstWritten(const SeriesResult& r) { return !r.refused && r.firstCode == code::Ok; }

}  // namespace

SeriesResult StoreAppointment(CalendarFiles& files, const ApptRecord& appt,
                              const QString& repeatType, int n, const QDate& first,
                              const QDate& through, const QTime& start, const QString& oldKey,
                              const ApptRecord& old) {
    const bool update = !oldKey.isEmpty();
    // Stays NoRecord for a new item, so the restore below cannot run for it.
    int deleted = code::NoRecord;
    // The old record's deletion is flushed with the series written next, or with the record
    // put back when the series is not.
    if (update) deleted = RemoveRecord(files, files.appt, oldKey);
    // In Write mode the first record skips the conflict check and may replace what its slot holds;
    // the later ones are insert-only either way.
    SeriesResult result = SaveAppointmentSeries(files, appt, repeatType, n, first, through, start,
                                                update ? isam::put::Write : isam::put::InsertOnly);
    // Only a record removed here is put back, so one already gone is not revived. `old` must hold
    // the stored fields.
    if (update && deleted == code::Ok && !FirstWritten(result))
        Restore(files, files.appt, oldKey, ToFields(old));
    return result;
}

SeriesResult StoreToDo(CalendarFiles& files, const TodoRecord& todo, const QString& repeatType,
                       int n, const QDate& first, const QDate& through, const QString& oldKey,
                       const TodoRecord& old) {
    const bool update = !oldKey.isEmpty();
    int deleted = code::NoRecord;
    if (update) {
        deleted = RemoveRecord(files, files.todo, oldKey);
        if (deleted != code::Ok) ShowDbError(files.host, deleted);
    }
    // The mode goes to each record of the series, while an appointment series applies it to the
    // first alone.
    SeriesResult result = SaveToDoSeries(files, todo, repeatType, n, first, through,
                                         update ? isam::put::Write : isam::put::InsertOnly);
    if (update && deleted == code::Ok && !FirstWritten(result))
        Restore(files, files.todo, oldKey, ToFields(old));
    return result;
}

}  // namespace oravel
