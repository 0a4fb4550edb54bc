#include "days/recurrence.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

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

// Writes a series: its first record alone and, only once that is stored, the others in one
// batch. The engine decides the first record's slot inside its own write, so a slot taken by
// another program since any check of ours still refuses it, and a refused first record leaves
// everything as it was. Should its flush or the batch then fail as a whole, the first slot is
// put back as it was, so the series is all there or not at all. `codes` gets one code per item
// tried: just the first one's when that was refused, every one the failure's code after a failure.
// The storage failure, or 0.
int PutSeries(CalendarFiles& files, isam::Handle handle, QList<isam::PutItem> items,
              QList<int>& codes) {
    codes.clear();
    if (items.isEmpty()) return code::Ok;
    const isam::PutItem head = items.takeFirst();
    isam::Fields before;  // what the first slot held, for a put that may replace it
    bool held = false;
    if (head.putMode != isam::put::InsertOnly) {
        QString indexKey, primaryKey;
        const int c =
            GetRecord(files, handle, 0, isam::op::Exact, head.key, indexKey, primaryKey, before);
        if (c != code::Ok && c != code::NoRecord) {
            codes.fill(c, items.size() + 1);
            return c;
        }
        held = c == code::Ok;
    }
    const int first = PutRecord(files, handle, head.key, head.record, head.putMode);
    if (first != code::Ok && !isam::RefusesRecord(first)) {
        codes.fill(first, items.size() + 1);
        return first;
    }
    codes.push_back(first);
    if (first != code::Ok) return code::Ok;

    QList<int> rest;
    int c = FlushFile(files, handle);
    if (c == code::Ok && !items.isEmpty()) c = PutMany(files, handle, items, rest);
    if (c != code::Ok) {
        // Undone as well as it goes: the failure `c` is what the caller shows, and a storage
        // that has just failed may refuse the undo too.
        (void)(held ? PutRecord(files, handle, head.key, before, isam::put::Write)
                    : RemoveRecord(files, handle, head.key));
        (void)FlushFile(files, handle);
        codes.fill(c, items.size() + 1);
        return c;
    }
    codes += rest;
    return code::Ok;
}

// Equal times of day, however each was written; texts that are no time must be equal.
bool SameTimeText(const QString& a, const QString& b) {
    if (a == b) return true;
    const std::optional<ParsedDateTime> x = ParseDateTime(a);
    const std::optional<ParsedDateTime> y = ParseDateTime(b);
    return x && y && !x->date && !y->date && x->time && y->time && *x->time == *y->time;
}

// The one test of both kinds: a stored record at a key of the series is its occurrence when
// it has the series' description and end time.
bool IsOccurrence(const QString& description, const QString& endTime,
                  const QString& seriesDescription, const QString& seriesEndTime) {
    return description == seriesDescription && SameTimeText(endTime, seriesEndTime);
}

// Deletes the occurrences of `series` under `keys` (the first key first): counts them, asks
// with the count, then deletes each one still an occurrence when its turn comes, since the
// question may have waited while other programs wrote. `missingFirst` is shown when the first
// key holds no occurrence. `result` tells what was done.
template <typename Record>
void DeleteOccurrences(CalendarFiles& files, isam::Handle handle, const QStringList& keys,
                       const Record& series, const QString& noun, const QString& nouns,
                       const QString& missingFirst, SeriesResult& result) {
    Host& host = files.host;
    QString indexKey, primaryKey;
    isam::Fields fields;
    // Whether the record under `key` is an occurrence; the engine's code of the read, 0 for a
    // missing record.
    auto occurrence = [&](const QString& key, bool& is) {
        is = false;
        const int c =
            GetRecord(files, handle, 0, isam::op::Exact, key, indexKey, primaryKey, fields);
        if (c != code::Ok) return c == code::NoRecord ? code::Ok : c;
        Record stored;
        is = FromFields(fields, stored) && IsOccurrenceOf(stored, series);
        return code::Ok;
    };
    // A storage failure ends the walk; it is shown once the hourglass is gone.
    auto fail = [&](int c) {
        ShowDbError(host, c);
        if (result.code == code::Ok) result.code = c;
    };

    QList<qsizetype> found;
    int failed = code::Ok;
    {
        BusyPointer busy(host);
        for (qsizetype i = 0; i < keys.size() && failed == code::Ok; ++i) {
            bool is = false;
            failed = occurrence(keys[i], is);
            if (is) found.push_back(i);
        }
    }
    if (failed != code::Ok) return fail(failed);
    result.firstCode = found.isEmpty() || found.first() != 0 ? code::NoRecord : code::Ok;
    if (found.isEmpty()) {
        if (!missingFirst.isEmpty())
            host.Message(missingFirst, MsgStyle::Ok + MsgStyle::Information);
        return;
    }
    if (host.Message(GroupDeleteQuestion(found.size(), noun, nouns),
                     MsgStyle::YesNo + MsgStyle::Information,
                     host.MainWindowTitle()) != Answer::Yes) {
        result.cancelled = true;
        return;
    }

    int flushed = code::Ok;
    {
        BusyPointer busy(host);
        for (const qsizetype i : found) {
            bool is = false;
            failed = occurrence(keys[i], is);
            if (failed != code::Ok) break;
            if (!is) {
                if (i == 0) result.firstCode = code::NoRecord;
                continue;
            }
            const int c = RemoveRecord(files, handle, keys[i]);
            if (c == code::Ok) {
                ++result.written;
            } else if (c != code::NoRecord) {
                failed = c;
                break;
            }
            if (i == 0) result.firstCode = c;
        }
        if (result.written > 0) flushed = FlushFile(files, handle);
    }
    if (failed != code::Ok) fail(failed);
    // What was deleted stays deleted, but may come back after a crash: said too.
    if (flushed != code::Ok) fail(flushed);
    if (result.firstCode == code::NoRecord && !missingFirst.isEmpty() && result.code == code::Ok)
        host.Message(missingFirst, MsgStyle::Ok + MsgStyle::Information);
}

// Deletes the one record of a "No Repeat" item and flushes the file. A storage failure, of
// either, is shown and kept in `result`; a missing record (firstCode 1) is left to the caller.
void DeleteSingle(CalendarFiles& files, isam::Handle handle, const QString& key,
                  SeriesResult& result) {
    result.firstCode = RemoveRecord(files, handle, key);
    int failed = result.firstCode;
    if (failed == code::Ok) {
        ++result.written;
        failed = FlushFile(files, handle);
    }
    if (failed == code::Ok || failed == code::NoRecord) return;
    ShowDbError(files.host, failed);
    result.code = failed;
}

// A series over the size limit is refused: said once the hourglass is gone, and marked in
// `result`.
bool RefusedForSize(Host& host, std::optional<BusyPointer>& busy, qint64 occurrences,
                    const QString& key, const isam::Fields& record, SeriesResult& result) {
    const QString text = SeriesSizeRefusal(occurrences, SeriesBytes(occurrences, key, record));
    if (text.isEmpty()) return false;
    busy.reset();
    host.Message(text, MsgStyle::Ok + MsgStyle::Exclamation);
    result.refused = true;
    result.sizeRefusal = text;
    return true;
}

bool ConfirmDelete(Host& host, const QString& description) {
    const QString text =
        QStringLiteral("Deleting......'") + description + QStringLiteral("' Are You Sure?");
    return host.Message(text, MsgStyle::YesNo + MsgStyle::Information, host.MainWindowTitle()) ==
           Answer::Yes;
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

qint64 SeriesBytes(qint64 occurrences, const QString& key, const isam::Fields& record) {
    qint64 bytes = key.toUtf8().size();
    for (const QVariant& field : record)
        bytes += field.typeId() == QMetaType::QString ? field.toString().toUtf8().size()
                                                      : field.toString().size();
    return occurrences * bytes;
}

QString SeriesSizeRefusal(qint64 occurrences, qint64 bytes, qint64 limit) {
    if (bytes <= limit) return {};
    constexpr qint64 kMB = qint64(1) << 20;
    return QStringLiteral(
               "This series is too large to store: its %1 records would write %2 MB, more than "
               "the limit of %3 MB. Choose an earlier Repeat Through date or shorten the notes.")
        .arg(occurrences)
        .arg((bytes + kMB - 1) / kMB)
        .arg(limit / kMB);
}

bool IsOccurrenceOf(const ApptRecord& stored, const ApptRecord& series) {
    return IsOccurrence(stored.Description, stored.End_Time, series.Description, series.End_Time);
}

bool IsOccurrenceOf(const TodoRecord& stored, const TodoRecord& series) {
    return IsOccurrence(stored.Description, {}, series.Description, {});
}

QString GroupDeleteQuestion(qsizetype count, const QString& noun, const QString& nouns) {
    return QStringLiteral(
               "You are attempting a Group Delete!\r\n%1 %2 will be deleted.\r\n"
               "Are You Sure this is what you want to do? ")
        .arg(count)
        .arg(count == 1 ? noun : nouns);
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
    // Reset before every message, so no box is shown under the hourglass.
    std::optional<BusyPointer> busy(std::in_place, host);

    ApptRecord buffer = appt;
    if (!buffer.Lead_Time.contains(u':')) buffer.Lead_Time = QStringLiteral("00:00");

    const QList<QDate> dates = SeriesDates(type, n, first, through);
    // Every occurrence has the same time of day: its keys are the first one's, moved by whole
    // days (building each from scratch costs more than the write of its record).
    StoredDateTexts dateText;
    const QString firstKey = OccurrenceKey(buffer.Type, first, startTime);
    const QString firstAlarm =
        firstKey.isEmpty() ? QString() : AlarmKey(TextValue(firstKey), buffer.Lead_Time);
    buffer.Date = dateText(first);
    buffer.Alarm_Time = firstAlarm;
    if (RefusedForSize(host, busy, dates.size(), firstKey, ToFields(buffer), result)) return result;

    QList<isam::PutItem> items;
    QStringList keys;
    items.reserve(dates.size());
    keys.reserve(dates.size());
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
        busy.reset();
        ShowDbError(host, c);
        result.code = c;
        result.firstCode = c;
        return result;
    }
    auto isTaken = [&](qsizetype i) {
        return items[i].putMode == isam::put::InsertOnly &&
               taken.contains(items[i].key.toUpper().toUtf8());
    };
    // Without its first record there is no series to store: nothing of it is written.
    if (isTaken(0)) {
        busy.reset();
        ShowConflict(host, dates[0]);
        result.firstCode = code::Duplicate;
        return result;
    }
    QList<isam::PutItem> batch;
    QList<qsizetype> batchIndex;  // position in `dates` of each batch item
    batch.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (isTaken(i)) {
            result.conflicts.push_back(dates[i]);
            continue;
        }
        batch.push_back(std::move(items[i]));
        batchIndex.push_back(i);
    }
    if (!result.conflicts.isEmpty()) {
        busy.reset();
        for (const QDate& d : result.conflicts) ShowConflict(host, d);
        busy.emplace(host);
    }

    QList<int> codes;
    const int c = PutSeries(files, files.appt, std::move(batch), codes);
    busy.reset();
    if (c != code::Ok) {
        ShowDbError(host, c);
        result.code = c;
        result.firstCode = c;
        return result;
    }
    // Slots taken by another program between the check and the write.
    QList<QDate> late;
    int otherFailure = code::Ok;
    for (qsizetype j = 0; j < codes.size(); ++j) {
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
    if (!MayDelete(host, repeatType, n, appt.Description, result)) return result;
    const QString conflict = QStringLiteral("Schedule Conflict");

    if (repeatType == QLatin1String(Repeat::NoRepeat)) {
        DeleteSingle(files, files.appt, OccurrenceKey(appt.Type, first, startTime), result);
        if (result.firstCode == code::NoRecord)
            host.Message(conflict, MsgStyle::Ok + MsgStyle::Information);
        return result;
    }
    QStringList keys;
    for (const QDate& d : SeriesDates(repeatType, n, first, through))
        keys.push_back(OccurrenceKey(appt.Type, d, startTime));
    const bool titles = appt.Type == ApptType::DayTitle;
    DeleteOccurrences(files, files.appt, keys, appt,
                      titles ? QStringLiteral("day title") : QStringLiteral("appointment"),
                      titles ? QStringLiteral("day titles") : QStringLiteral("appointments"),
                      conflict, result);
    return result;
}

SeriesResult SaveToDoSeries(CalendarFiles& files, const TodoRecord& todo, const QString& repeatType,
                            int n, const QDate& first, const QDate& through, int writeMode) {
    SeriesResult result;
    Host& host = files.host;
    if (RefusedForDays(host, repeatType, n, result)) return result;
    std::optional<BusyPointer> busy(std::in_place, host);
    TodoRecord buffer = todo;
    const QList<QDate> dates = SeriesDates(repeatType, n, first, through);
    buffer.Date = StoredDate(first);
    buffer.Date_Index = IndexDate(first, !buffer.Notes.isEmpty());
    if (RefusedForSize(host, busy, dates.size(), TodoRecordKey(buffer), ToFields(buffer), result))
        return result;
    QList<isam::PutItem> items;
    items.reserve(dates.size());
    for (const QDate& d : dates) {
        buffer.Date = StoredDate(d);
        buffer.Date_Index = IndexDate(d, !buffer.Notes.isEmpty());
        items.push_back({TodoRecordKey(buffer), ToFields(buffer), writeMode});
    }
    QList<int> codes;
    const int c = PutSeries(files, files.todo, std::move(items), codes);
    busy.reset();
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
    if (!MayDelete(host, repeatType, n, todo.Description, result)) return result;
    if (repeatType == QLatin1String(Repeat::NoRepeat)) {
        // To-do deletions report nothing of a missing record.
        DeleteSingle(files, files.todo, TodoRecordKey(todo), result);
        return result;
    }
    QStringList keys{TodoRecordKey(todo)};
    const QList<QDate> dates = SeriesDates(repeatType, n, first, through);
    for (qsizetype i = 1; i < dates.size(); ++i)
        keys.push_back(TodoKey(todo.Priority, todo.Description, StoredDate(dates[i])));
    // To-do deletions report nothing of a missing record.
    DeleteOccurrences(files, files.todo, keys, todo, QStringLiteral("to-do item"),
                      QStringLiteral("to-do items"), QString(), result);
    return result;
}

}  // namespace oravel
