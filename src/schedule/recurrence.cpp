#include "schedule/recurrence.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "platform/text/datetext.h"
#include "store/record_ops.h"

namespace oravel {

namespace {

namespace code = isam::code;

bool IsMondayToFriday(const QDate& d) { return d.dayOfWeek() <= 5; }  // Qt: 1 Monday, 7 Sunday

// A date from parts the way date-from-parts arithmetic does it: month 13 is January of the next
// year, a day beyond the month's length runs on into the next month, day 0 is the last day of
// the month before.
QDate DateFromParts(int year, int month, int day) {
    const int months = year * 12 + (month - 1);
    const int y = months >= 0 ? months / 12 : (months - 11) / 12;
    const int m = months - y * 12 + 1;
    return QDate(y, m, 1).addDays(day - 1);
}

QDate SameWeekdayInLaterMonth(const QDate& d) {
    const int ordinal = (d.day() - 1) / 7 + 1;
    // A fifth weekday turns up again within a few months; the bound only guards the loop.
    for (int k = 1; k <= 24; ++k) {
        const QDate first = DateFromParts(d.year(), d.month() + k, 1);
        const int toWeekday = (d.dayOfWeek() - first.dayOfWeek() + 7) % 7;
        const QDate candidate = first.addDays(toWeekday + 7 * (ordinal - 1));
        if (candidate.month() == first.month()) return candidate;
    }
    return {};
}

QString ConflictText(const QDate& d) {
    return QStringLiteral("Schedule Conflict on ") + StoredDate(d);
}

void ShowConflict(Host& host, const QDate& d) {
    host.Message(ConflictText(d), MsgStyle::Ok + MsgStyle::Information);
}

void ShowDbError(Host& host, int result) {
    host.Message(DbErrorText(result), MsgStyle::Ok + MsgStyle::Information);
}

bool AsksForDays(const QString& repeatType, int n) {
    return repeatType == QLatin1String(Repeat::EveryNDays) && n < 1;
}

// The dates of a series: `first`, then each next date while it is not after `through`.
QList<QDate> SeriesDates(const QString& repeatType, int n, const QDate& first,
                         const QDate& through) {
    QList<QDate> dates{first};
    QDate d = first;
    while (d.isValid() && through.isValid() && d < through) {
        if (repeatType == QLatin1String(Repeat::NoRepeat)) break;
        QDate step = d;
        const std::optional<QDate> next = NextRepeatDate(repeatType, step, n);
        // Every rule moves forward; anything else would never end.
        if (!next || !next->isValid() || *next <= d || *next > through) break;
        d = *next;
        dates.push_back(d);
    }
    return dates;
}

// Primary key of an occurrence; a day-notes record keeps the day alone.
QString OccurrenceKey(int type, const QDate& day, const QTime& startTime) {
    if (type == ApptType::DayNotes) return ApptKey(type, StoredDate(day), QString());
    return DateTimeKey(day, type == ApptType::DayTitle ? QTime(0, 0) : startTime);
}

// Stored date texts of a long series: each month's text is made once and only its day is
// put in, which matters for a daily series of many years.
class StoredDateTexts {
  public:
    QString operator()(const QDate& d) {
        Month& m = months_[d.year() * 12 + d.month()];
        if (m.text.isEmpty()) {
            m.text = StoredDate(QDate(d.year(), d.month(), 1));
            m.day = m.text.indexOf(QLatin1String(" 01, ")) + 1;
        }
        if (m.day <= 0) return StoredDate(d);
        QString& day = days_[d.day()];
        if (day.isEmpty()) day = FormatNumber(d.day(), QStringLiteral("00"));
        QString text = m.text;
        text.replace(m.day, 2, day);
        return text;
    }

  private:
    QString days_[32];
    struct Month {
        QString text;
        qsizetype day = 0;  // where the two digits of the day are
    };
    QHash<int, Month> months_;
};

// A date-time key (day number, then the time's fraction) moved by whole days; the day is
// written with `dayFormat`.
QString ShiftedByDays(const QString& key, qint64 days, const char* dayFormat) {
    if (key.isEmpty() || days == 0) return key;
    const qsizetype point = key.indexOf(u'.');
    const QStringView day = point < 0 ? QStringView(key) : QStringView(key).left(point);
    const QStringView fraction = point < 0 ? QStringView() : QStringView(key).mid(point);
    QString shifted = FormatNumber(double(day.toLongLong() + days), QString::fromLatin1(dayFormat));
    shifted.append(fraction);
    return shifted;
}

// Which of `keys` the appointment file holds, by their upper-cased form. A dense series over a
// sparse file is one walk of its key range; where the range holds many more records than the
// series has dates, the walk gives up and the remaining keys are read one by one.
int TakenKeys(CalendarFiles& files, const QStringList& keys, QSet<QByteArray>& taken) {
    taken.clear();
    QList<QByteArray> upper;
    upper.reserve(keys.size());
    for (const QString& k : keys)
        if (!k.isEmpty()) upper.push_back(k.toUpper().toUtf8());
    if (upper.isEmpty()) return code::Ok;
    const auto [low, high] = std::minmax_element(upper.begin(), upper.end());
    const QByteArray lowKey = *low;
    const QByteArray highKey = *high;

    QString indexKey, primaryKey;
    isam::Fields none;
    auto read = [&](int operation, const QByteArray& key) {
        return GetRecord(files, files.appt, 0, operation + isam::op::KeysOnly,
                         QString::fromUtf8(key), indexKey, primaryKey, none);
    };
    QByteArray seenThrough;  // every stored key up to this one has been seen
    int result = read(isam::op::Exact, lowKey);
    if (result == code::Ok) {
        taken.insert(lowKey);
        seenThrough = lowKey;
    } else if (result != code::NoRecord) {
        return result;
    }
    // An exact read that finds nothing stands before the next greater key.
    const qsizetype budget = 8 * upper.size() + 64;
    bool complete = false;
    for (qsizetype walked = 0; walked < budget; ++walked) {
        result = read(isam::op::Next, {});
        if (result == code::NoRecord) {
            complete = true;
            break;
        }
        if (result != code::Ok) return result;
        const QByteArray found = primaryKey.toUpper().toUtf8();
        if (found > highKey) {
            complete = true;
            break;
        }
        taken.insert(found);
        seenThrough = found;
    }
    if (complete) return code::Ok;
    for (const QByteArray& k : upper) {
        if (!seenThrough.isNull() && k <= seenThrough) continue;
        result = read(isam::op::Exact, k);
        if (result == code::Ok)
            taken.insert(k);
        else if (result != code::NoRecord)
            return result;
    }
    return code::Ok;
}

int PutMany(CalendarFiles& files, isam::Handle handle, const QList<isam::PutItem>& items,
            QList<int>& codes) {
    return RetryWhileBusy(files.host,
                          [&] { return files.engine.VMXPutMany(handle, items, codes); });
}

int Delete(CalendarFiles& files, isam::Handle handle, const QString& key) {
    return RetryWhileBusy(files.host, [&] { return files.engine.VMXDelete(handle, key); });
}

bool ConfirmDelete(Host& host, const QString& description) {
    const QString text =
        QStringLiteral("Deleting......'") + description + QStringLiteral("' Are You Sure?");
    return host.Message(text, MsgStyle::YesNo + MsgStyle::Information,
                        QStringLiteral("Vantorix")) == Answer::Yes;
}

// "Every 'n' Days" without a day count is refused: said, and marked in `result`.
bool RefusedForDays(Host& host, const QString& repeatType, int n, SeriesResult& result) {
    if (!AsksForDays(repeatType, n)) return false;
    host.Message(QString::fromLatin1(kBadRepeatDaysMessage), MsgStyle::Ok + MsgStyle::Exclamation);
    result.refused = true;
    return true;
}

// Whether a delete may go on: the day count is needed, and a single item is deleted only on
// the person's yes. `result` says why not.
bool MayDelete(Host& host, const QString& repeatType, int n, const QString& description,
               SeriesResult& result) {
    if (RefusedForDays(host, repeatType, n, result)) return false;
    if (repeatType == QLatin1String(Repeat::NoRepeat) && !ConfirmDelete(host, description)) {
        host.SetPointer(Pointer::Default);
        result.cancelled = true;
        return false;
    }
    return true;
}

}  // namespace

const QStringList& RepeatTypes() {
    static const QStringList types{
        Repeat::NoRepeat,      Repeat::Anniversary, Repeat::EveryDay,  Repeat::EveryWeekday,
        Repeat::EveryWeek,     Repeat::EveryMonth,  Repeat::EveryYear, Repeat::SameWeekDay,
        Repeat::EveryTwoWeeks, Repeat::EveryNDays,  Repeat::LastDate,  Repeat::LastWeekday,
        Repeat::FirstWeekday,
    };
    return types;
}

std::optional<QDate> NextRepeatDate(const QString& repeatType, QDate& d, int n) {
    if (!d.isValid()) return std::nullopt;
    const QString& t = repeatType;
    if (t == QLatin1String(Repeat::EveryDay)) return d.addDays(1);
    if (t == QLatin1String(Repeat::EveryWeekday)) {
        for (int i = 0; i < 10; ++i) {
            d = d.addDays(1);
            if (IsMondayToFriday(d)) return d;
        }
        return std::nullopt;
    }
    if (t == QLatin1String(Repeat::EveryWeek)) return d.addDays(7);
    if (t == QLatin1String(Repeat::EveryTwoWeeks)) return d.addDays(14);
    if (t == QLatin1String(Repeat::EveryNDays)) {
        if (n < 1) return std::nullopt;
        return d.addDays(n);
    }
    if (t == QLatin1String(Repeat::EveryMonth))
        return DateFromParts(d.year(), d.month() + 1, d.day());
    if (t == QLatin1String(Repeat::EveryYear) || t == QLatin1String(Repeat::Anniversary))
        return DateFromParts(d.year() + 1, d.month(), d.day());
    if (t == QLatin1String(Repeat::SameWeekDay)) {
        const QDate next = SameWeekdayInLaterMonth(d);
        return next.isValid() ? std::optional<QDate>(next) : std::nullopt;
    }
    if (t == QLatin1String(Repeat::LastDate)) return DateFromParts(d.year(), d.month() + 2, 0);
    if (t == QLatin1String(Repeat::LastWeekday)) {
        QDate day = DateFromParts(d.year(), d.month() + 2, 0);
        while (!IsMondayToFriday(day)) day = day.addDays(-1);
        return day;
    }
    if (t == QLatin1String(Repeat::FirstWeekday)) {
        QDate day = DateFromParts(d.year(), d.month() + 1, 1);
        while (!IsMondayToFriday(day)) day = day.addDays(1);
        return day;
    }
    return std::nullopt;  // "No Repeat" and anything unknown
}

std::optional<int> RepeatDaysFromText(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1) return std::nullopt;
    return n;
}

bool IsValidTime(const QString& text) {
    const std::optional<ParsedDateTime> parsed = ParseDateTime(text);
    return parsed && parsed->time && !parsed->date;
}

bool IsTimeSlotTaken(CalendarFiles& files, const QDate& day, const QTime& start) {
    // The key exactly as records are stored under it, so a slot test can never miss a record.
    const QString key = DateTimeKey(day, start);
    if (key.isEmpty()) return false;
    QString indexKey, primaryKey;
    isam::Fields none;
    return GetRecord(files, files.appt, 0, isam::op::Exact + isam::op::KeysOnly, key, indexKey,
                     primaryKey, none) == code::Ok;
}

bool IsTimeSlotTaken(CalendarFiles& files, double startMoment) {
    return IsTimeSlotTaken(files, DateFromSerial(startMoment), TimeFromSerial(startMoment));
}

SeriesResult SaveAppointmentSeries(CalendarFiles& files, const ApptRecord& appt,
                                   const QString& repeatType, int n, const QDate& first,
                                   const QDate& through, const QTime& startTime,
                                   int firstWriteMode) {
    SeriesResult result;
    Host& host = files.host;
    const QString type = repeatType == QLatin1String(Repeat::Anniversary)
                             ? QString::fromLatin1(Repeat::EveryYear)
                             : repeatType;
    if (RefusedForDays(host, type, n, result)) return result;
    host.SetPointer(Pointer::Hourglass);

    ApptRecord buffer = appt;
    if (!buffer.Lead_Time.contains(u':')) buffer.Lead_Time = QStringLiteral("00:00");

    const QList<QDate> dates = SeriesDates(type, n, first, through);
    QList<isam::PutItem> items;
    QStringList keys;
    items.reserve(dates.size());
    keys.reserve(dates.size());
    // Every occurrence has the same time of day: its keys are the first one's, moved by whole
    // days (building each from scratch costs more than the write of its record).
    StoredDateTexts dateText;
    const QString firstKey = OccurrenceKey(buffer.Type, first, startTime);
    const QString firstAlarm =
        firstKey.isEmpty() ? QString() : AlarmKey(TextValue(firstKey), buffer.Lead_Time);
    for (qsizetype i = 0; i < dates.size(); ++i) {
        const qint64 offset = first.daysTo(dates[i]);
        buffer.Date = dateText(dates[i]);
        const QString key = ShiftedByDays(firstKey, offset, "0");
        buffer.Alarm_Time = ShiftedByDays(firstAlarm, offset, "00000");
        keys.push_back(key);
        items.push_back({key, ToFields(buffer), i == 0 ? firstWriteMode : isam::put::InsertOnly});
    }

    // Conflicts first, by reads alone, and shown while nothing is locked or half-written.
    QSet<QByteArray> taken;
    if (const int c = TakenKeys(files, keys, taken); c != code::Ok) {
        host.SetPointer(Pointer::Default);
        ShowDbError(host, c);
        result.code = c;
        result.firstCode = c;
        return result;
    }
    QList<isam::PutItem> batch;
    QList<qsizetype> batchIndex;  // position in `dates` of each batch item
    batch.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const bool insertOnly = items[i].putMode == isam::put::InsertOnly;
        if (insertOnly && taken.contains(items[i].key.toUpper().toUtf8())) {
            if (i == 0)
                result.firstCode = code::Duplicate;
            else
                result.conflicts.push_back(dates[i]);
            continue;
        }
        batch.push_back(std::move(items[i]));
        batchIndex.push_back(i);
    }
    QList<QDate> reported;
    if (result.firstCode == code::Duplicate) reported.push_back(dates[0]);
    reported += result.conflicts;
    if (!reported.isEmpty()) {
        host.SetPointer(Pointer::Default);
        for (const QDate& d : reported) ShowConflict(host, d);
        host.SetPointer(Pointer::Hourglass);
    }

    // The rest in one durable step.
    QList<int> codes;
    const int c = batch.isEmpty() ? code::Ok : PutMany(files, files.appt, batch, codes);
    host.SetPointer(Pointer::Default);
    if (c != code::Ok) {
        ShowDbError(host, c);
        result.code = c;
        if (!batch.isEmpty() && batchIndex.first() == 0) result.firstCode = c;
        return result;
    }
    // Slots taken by another program between the check and the write.
    QList<QDate> late;
    int otherFailure = code::Ok;
    for (qsizetype j = 0; j < batch.size(); ++j) {
        const qsizetype i = batchIndex[j];
        if (codes[j] == code::Ok) {
            ++result.written;
            continue;
        }
        if (i == 0) result.firstCode = codes[j];
        if (codes[j] == code::Duplicate) {
            late.push_back(dates[i]);
            if (i > 0) result.conflicts.push_back(dates[i]);
        } else if (otherFailure == code::Ok) {
            otherFailure = codes[j];
        }
    }
    std::sort(result.conflicts.begin(), result.conflicts.end());
    for (const QDate& d : late) ShowConflict(host, d);
    if (otherFailure != code::Ok) ShowDbError(host, otherFailure);
    return result;
}

SeriesResult DeleteAppointmentSeries(CalendarFiles& files, const ApptRecord& appt,
                                     const QString& repeatType, int n, const QDate& first,
                                     const QDate& through, const QTime& startTime) {
    SeriesResult result;
    Host& host = files.host;
    const bool single = repeatType == QLatin1String(Repeat::NoRepeat);
    if (!MayDelete(host, repeatType, n, appt.Description, result)) return result;

    result.firstCode = Delete(files, files.appt, OccurrenceKey(appt.Type, first, startTime));
    if (result.firstCode == code::Ok) {
        ++result.written;
        FlushFile(files, files.appt);
    } else if (result.firstCode == code::NoRecord) {
        host.Message(QStringLiteral("Schedule Conflict"), MsgStyle::Ok + MsgStyle::Information);
    } else {
        ShowDbError(host, result.firstCode);
        result.code = result.firstCode;
        return result;
    }
    if (single) return result;

    const QList<QDate> dates = SeriesDates(repeatType, n, first, through);
    int deletedLater = 0;
    for (qsizetype i = 1; i < dates.size(); ++i) {
        const int c = Delete(files, files.appt, OccurrenceKey(appt.Type, dates[i], startTime));
        if (c == code::Ok) {
            ++deletedLater;
        } else if (c != code::NoRecord) {
            // A missing record is no news; a storage that stopped working is.
            ShowDbError(host, c);
            result.code = c;
            break;
        }
    }
    result.written += deletedLater;
    if (deletedLater > 0) FlushFile(files, files.appt);
    return result;
}

SeriesResult SaveToDoSeries(CalendarFiles& files, const TodoRecord& todo, const QString& repeatType,
                            int n, const QDate& first, const QDate& through, int writeMode) {
    SeriesResult result;
    Host& host = files.host;
    if (RefusedForDays(host, repeatType, n, result)) return result;
    host.SetPointer(Pointer::Hourglass);
    TodoRecord buffer = todo;
    const QList<QDate> dates = SeriesDates(repeatType, n, first, through);
    QList<isam::PutItem> items;
    items.reserve(dates.size());
    for (const QDate& d : dates) {
        buffer.Date = StoredDate(d);
        buffer.Date_Index = IndexDate(d, !buffer.Notes.isEmpty());
        items.push_back({TodoRecordKey(buffer), ToFields(buffer), writeMode});
    }
    QList<int> codes;
    const int c = PutMany(files, files.todo, items, codes);
    host.SetPointer(Pointer::Default);
    if (c != code::Ok) {
        // Refused single writes go unreported; a storage that failed as a whole does not.
        ShowDbError(host, c);
        result.code = c;
        result.firstCode = c;
        return result;
    }
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (codes[i] == code::Ok) ++result.written;
        if (i == 0) result.firstCode = codes[i];
    }
    return result;
}

SeriesResult DeleteToDoSeries(CalendarFiles& files, const TodoRecord& todo,
                              const QString& repeatType, int n, const QDate& first,
                              const QDate& through) {
    SeriesResult result;
    Host& host = files.host;
    const bool single = repeatType == QLatin1String(Repeat::NoRepeat);
    if (!MayDelete(host, repeatType, n, todo.Description, result)) return result;
    result.firstCode = Delete(files, files.todo, TodoRecordKey(todo));
    if (result.firstCode == code::Ok) ++result.written;
    FlushFile(files, files.todo);
    if (single) return result;

    const QList<QDate> dates = SeriesDates(repeatType, n, first, through);
    int deletedLater = 0;
    for (qsizetype i = 1; i < dates.size(); ++i) {
        const int c = Delete(files, files.todo,
                             TodoKey(todo.Priority, todo.Description, StoredDate(dates[i])));
        if (c == code::Ok) ++deletedLater;
    }
    result.written += deletedLater;
    if (deletedLater > 0) FlushFile(files, files.todo);
    return result;
}

}  // namespace oravel
