/*
 * Turns moments into the text keys of the appointment file's alarm index and uses them to find,
 * announce and postpone alarms. Everything goes through a whole minute number: MinuteNumber makes
 * it and AlarmKeyOfMinute prints it, so lookup and snooze produce matching text for the same
 * minute. FindAlarmsAt reads by that key, and SnoozeAlarm writes a later key into the record.
 */
#include "shell/alarms.h"

#include <cmath>

#include "platform/text/datetext.h"
#include "store/record_ops.h"

namespace oravel {

namespace {
constexpr qint64 kMinutesPerDay = 24 * 60;
constexpr qint64 kSnoozeMinutes = 10;
}  // namespace

qint64 MinuteNumber(const QDateTime& moment) {
    const QTime time = moment.time();
    // Day serial 45000 at 08:30 gives 45000 * 1440 + 510 = 64800510.
    return qint64(std::llround(SerialFromDate(moment.date()))) * kMinutesPerDay + time.hour() * 60 +
           time.minute();
}

QString AlarmKeyOfMinute(qint64 minute) {
    // Floor division, so that the key is right for days before the serial's start as well.
    qint64 day = minute / kMinutesPerDay;
    // C++ division rounds toward zero: minute -1 gives day 0 and rest -1, corrected below to day
    // -1 and rest 1439, which is 23:59.
    qint64 rest = minute % kMinutesPerDay;
    if (rest < 0) {
        rest += kMinutesPerDay;
        --day;
    }
    // The same sum the appointment dialog stores, so both print the same text.
    const double value = double(day) + int(rest / 60) / 24.0 + int(rest % 60) / 1440.0;
    // A minute is about 0.00069 of a day, so five decimals keep neighbouring minutes apart.
    return FormatNumber(value, QStringLiteral("00000.00000"));
}

QString AlarmKeyOfMoment(const QDateTime& moment) { return AlarmKeyOfMinute(MinuteNumber(moment)); }

QList<AlarmItem> FindAlarmsAt(CalendarFiles& files, const QString& alarmKey) {
    QList<AlarmItem> found;
    if (files.appt == isam::kNoHandle || alarmKey.isEmpty()) return found;
    QString indexKey;
    QString primaryKey;
    isam::Fields fields;
    int code = GetRecord(files, files.appt, kApptAlarmIndex, isam::op::Exact, alarmKey, indexKey,
                         primaryKey, fields);
    while (code == isam::code::Ok) {
        ApptRecord record;
        FromFields(fields, record);
        if (record.Type == ApptType::Appt) found.push_back({primaryKey, record});
        // Continues from the position the previous read left in indexKey and primaryKey. Any code
        // but Ok ends the loop, and the items found so far are returned.
        code = GetRecord(files, files.appt, kApptAlarmIndex, isam::op::Next + isam::op::KeyEquals,
                         alarmKey, indexKey, primaryKey, fields);
    }
    return found;
}

QString AlertText(const QDate& today, const ApptRecord& record) {
    return FormatDate(today, QStringLiteral("mmmm dd, yyyy")) + u'\n' + record.Start_Time +
           QStringLiteral(" - ") + record.End_Time + u'\n' + record.Description;
}

void RingAlarmSound(Host& host, const QString& sound) {
    // An alarm must be heard: a file that cannot be played beeps as no file does.
    if (sound.isEmpty() || !host.PlaySound(sound)) host.Beep();
}

QString SnoozedAlarmKey(const QDateTime& now) {
    // Adding to the minute number carries over midnight: 23:55 becomes 00:05 on the next day.
    return AlarmKeyOfMinute(MinuteNumber(now) + kSnoozeMinutes);
}

int SnoozeAlarm(CalendarFiles& files, const QString& apptKey, const QDateTime& now) {
    if (files.appt == isam::kNoHandle) return isam::code::BadHandle;
    QString indexKey;
    QString primaryKey;
    isam::Fields fields;
    int code =
        GetRecord(files, files.appt, 0, isam::op::Exact, apptKey, indexKey, primaryKey, fields);
    if (code != isam::code::Ok) return code;
    ApptRecord record;
    if (!FromFields(fields, record)) return isam::code::InvalidKey;
    // Counted from now, not from the old alarm time, so a late snooze still waits the full ten
    // minutes.
    record.Alarm_Time = SnoozedAlarmKey(now);
    return PutRecord(files, files.appt, primaryKey, ToFields(record), isam::put::ReplaceOnly);
}

}  // namespace oravel
