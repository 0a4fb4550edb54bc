/*
 * Prepares what a time bar chart shows: who can be picked, which appointments they have in a
 * month, and where each one is drawn. User lines become TimeBarUser entries, whose directory leads
 * ReadMonthBars to an appointment file; it walks the month's keys in order and turns them into
 * DayBar values. BarRect then places those bars, and DayAt maps a point back to a day using the
 * same column width. The minute of the start comes from the record's key, while the end comes from
 * its End_Time text.
 */
#include "office/time_bar_logic.h"

#include <cmath>

#include "office/node_messages.h"
#include "platform/text/datetext.h"
#include "store/calendar_sets.h"
#include "store/records.h"

namespace oravel {

namespace {

constexpr int kMinutesPerDay = 24 * 60;

QString ApptPath(const QString& directory) { return NormalizeDir(directory) + kApptSet; }

// The minute of the day a key's fraction names ("35065.43750" is 630), -1 when it names none.
int KeyMinute(QString key) {
    key.replace(u',', u'.');
    const qsizetype point = key.indexOf(u'.');
    if (point < 0) return -1;
    bool ok = false;
    const double fraction = QStringView(key).mid(point).toDouble(&ok);
    if (!ok || fraction < 0 || fraction >= 1) return -1;
    // Rounding matters because five decimals cannot hold every minute exactly: 10:00 is .41667,
    // which times 1440 gives 600.0048. The remainder keeps the result within 0 to 1439, as .99999
    // rounds up to 1440 and becomes 0.
    return int(std::lround(fraction * kMinutesPerDay)) % kMinutesPerDay;
}

int TimeMinute(const QString& text) {
    const auto parsed = ParseDateTime(text);
    // -1 stands for no readable time; ReadMonthBars relies on its being below any start, which
    // makes the bar's length 0.
    if (!parsed || !parsed->time) return -1;
    return parsed->time->hour() * 60 + parsed->time->minute();
}

}  // namespace

int UserColor(int position) {
    if (position < 6) return 9 + position;
    // Position 6 gives 1, position 19 gives 14 and position 20 starts again at 1. Positions count
    // from 0.
    return 1 + (position - 6) % 14;
}

QList<TimeBarUser> TimeBarUsers(isam::Engine& engine, const QStringList& lines) {
    QList<TimeBarUser> users;
    for (const QString& line : lines) {
        const SetLine set = ParseSetLine(line);
        TimeBarUser user;
        user.name = set.name;
        user.isList = set.name.startsWith(u'[');
        // For a list this field holds member text, which must not be treated as a path.
        user.directory = user.isList ? set.directory : NormalizeDir(set.directory);
        user.selectable = !user.isList && engine.FileSetExists(ApptPath(user.directory));
        // The size before the append is this user's position. Lists and unselectable sets take a
        // colour too, so a set's colour depends only on its place in the list.
        user.color = UserColor(int(users.size()));
        users << user;
    }
    return users;
}

QList<int> ListMemberPositions(const QList<TimeBarUser>& users, const QString& listMembers) {
    const QStringList members = ListMembers(listMembers);
    // The results are indexes into `users`, valid only while that list keeps its order.
    QList<int> positions;
    for (int i = 0; i < users.size(); ++i)
        if (!users[i].isList && users[i].selectable &&
            members.contains(users[i].name, Qt::CaseInsensitive))
            positions << i;
    return positions;
}

MonthBars ReadMonthBars(isam::Engine& engine, Host& host, const QString& directory,
                        const QDate& month, isam::Handle ownHandle) {
    MonthBars result;
    isam::Handle handle = ownHandle;
    const QString path = ApptPath(directory);
    // A handle passed in is borrowed: it is used as it is, skipping the check and the open, and is
    // left open at the end.
    if (handle == isam::kNoHandle) {
        if (!engine.FileSetExists(path)) {
            result.code = isam::code::Missing;
            result.problem = QStringLiteral("There is no calendar set in ") + directory +
                             QStringLiteral(" any more.");
            return result;
        }
        result.code = RetryWhileBusy(
            host, [&] { return engine.VMXOpen(path, 0, isam::Read_Only_Shared, handle); });
        if (result.code != isam::code::Ok) {
            result.problem = DbErrorText(result.code);
            return result;
        }
    }

    const QDate first(month.year(), month.month(), 1);
    const int firstSerial = DaySerial(first);
    // Both ends are included: a month of 31 days starting at serial 35065 ends at 35095.
    const int lastSerial = firstSerial + first.daysInMonth() - 1;
    QString indexKey;
    QString key;
    isam::Fields fields;
    // Reads the `key` and `fields` that the last VMXGet filled, so it may run only after a
    // successful read. Records of other types, and keys without a readable time, are passed over.
    auto take = [&] {
        ApptRecord r;
        FromFields(fields, r);
        if (r.Type != ApptType::Appt) return;
        const int start = KeyMinute(key);
        if (start < 0) return;
        const int end = TimeMinute(r.End_Time);
        // With firstSerial 35065, the key "35065.43750" and an end of 11:30 give day 1, start 630
        // and 60 minutes. An end before the start, or an unreadable one, gives 0 instead of a
        // negative length.
        result.bars.push_back({LeadingDay(key) - firstSerial + 1, start, std::max(0, end - start)});
    };
    // The exact read of the first day's key places the position before the month's first key.
    int code = RetryWhileBusy(host, [&] {
        return engine.VMXGet(handle, 0, isam::op::Exact | isam::op::FillRecord, DayKey(firstSerial),
                             indexKey, key, fields);
    });
    // Next moves past a record the exact read has found, so that record has to be taken here or it
    // would be lost.
    if (code == isam::code::Ok) take();
    for (;;) {
        code = RetryWhileBusy(host, [&] {
            return engine.VMXGet(handle, 0, isam::op::Next | isam::op::FillRecord, QString(),
                                 indexKey, key, fields);
        });
        if (code != isam::code::Ok) break;
        const int day = LeadingDay(key);
        // Keys come in day order, so the first one beyond the month ends the walk; `code` is still
        // Ok then.
        if (day > lastSerial) break;
        if (day >= firstSerial) take();
    }
    // NoRecord means the file ended before the month did, which is normal. After any other failure
    // the bars gathered so far are dropped, so that part of a month is not taken for the whole.
    if (code != isam::code::NoRecord && code != isam::code::Ok) {
        result.code = code;
        result.problem = DbErrorText(code);
        result.bars.clear();
    }
    // Closes only a handle opened above; closing the borrowed one would take the open set's file
    // away from its owner.
    if (handle != ownHandle) CloseAfterLooking(engine, handle);
    return result;
}

namespace {

// The primary keys of the records whose `index` key begins with `prefix`.
QStringList KeysBeginningWith(isam::Engine& engine, Host& host, isam::Handle handle, int index,
                              const QString& prefix) {
    QStringList keys;
    QString indexKey;
    QString key;
    isam::Fields fields;
    // KeysOnly asks for no record contents, so `fields` is not read here.
    int operation = isam::op::Exact | isam::op::KeysOnly;
    // The exact read places the position before the first key beginning with the prefix.
    if (RetryWhileBusy(host, [&] {
            return engine.VMXGet(handle, index, operation, prefix, indexKey, key, fields);
        }) == isam::code::Ok)
        keys << key;
    operation = isam::op::Next | isam::op::KeyBeginsWith | isam::op::KeysOnly;
    // Any code but Ok ends the walk, whether the prefix has run out or a read has failed, and the
    // caller cannot tell which.
    while (RetryWhileBusy(host, [&] {
               return engine.VMXGet(handle, index, operation, prefix, indexKey, key, fields);
           }) == isam::code::Ok)
        keys << key;
    return keys;
}

}  // namespace

QStringList DayAppointmentKeys(isam::Engine& engine, Host& host, isam::Handle appt,
                               const QDate& day) {
    const int serial = DaySerial(day);
    QStringList keys = KeysBeginningWith(engine, host, appt, 0, DayKey(serial));
    // The prefix is compared as text, so the day number is checked again and keys of another day
    // are removed.
    keys.removeIf([serial](const QString& key) { return LeadingDay(key) != serial; });
    return keys;
}

QStringList DayToDoKeys(isam::Engine& engine, Host& host, isam::Handle todo, const QDate& day) {
    return KeysBeginningWith(engine, host, todo, kTodoDateIndex, IndexDate(day, false));
}

double DayColumnWidth(const QSizeF& chart, int daysInMonth) {
    // The floor of one day keeps the divisor above the label columns alone. A chart 340 wide with
    // 30 days has 34 columns of 10 each.
    return chart.width() / double(kLabelColumns + std::max(1, daysInMonth));
}

QRectF DayColumn(const QSizeF& chart, int daysInMonth, int day) {
    const double width = DayColumnWidth(chart, daysInMonth);
    // Days count from 1, so with columns 10 wide day 1 starts at 40, directly after the labels.
    return QRectF((kLabelColumns + day - 1) * width, 0, width, chart.height());
}

QRectF BarRect(const QSizeF& chart, int daysInMonth, const DayBar& bar) {
    const QRectF column = DayColumn(chart, daysInMonth, bar.day);
    const double perMinute = chart.height() / kChartMinutes;
    // In a chart 1500 high a minute is one unit, so a bar from minute 630 lasting 60 runs from 660
    // to 720. A bar of 0 minutes has no height.
    return QRectF(column.left(), (bar.startMinute + kChartTopMinutes) * perMinute, column.width(),
                  bar.minutes * perMinute);
}

int DayAt(const QSizeF& chart, int daysInMonth, double x) {
    const double width = DayColumnWidth(chart, daysInMonth);
    // The inverse of DayColumn: with columns 10 wide, x = 40 falls in column 4 and gives day 1,
    // while 39.9 falls in column 3, a label, and gives 0.
    const int column = int(std::floor(x / width));
    const int day = column - kLabelColumns + 1;
    return day >= 1 && day <= daysInMonth ? day : 0;
}

}  // namespace oravel
