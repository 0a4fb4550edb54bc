#pragma once
// Finding and handling the alarms of a minute, without any window: the alarm key of a minute,
// the appointments that ring at it, the alert's text, the sound and the snooze.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

#include "store/access.h"
#include "store/records.h"

namespace oravel {

// One appointment that rings: its primary key (the alert's tag) and the record as read.
struct AlarmItem {
    QString apptKey;
    ApptRecord record;
};

// Shows the alert of one alarm modally and returns when it is closed. The real one is
// AlertWindowShower (shell/alert.h); tests may record instead.
using AlertShower = std::function<void(const QString& text, const QString& apptKey)>;

// Whole minutes of a moment, counted from the start of the date serial (seconds dropped).
qint64 MinuteNumber(const QDateTime& moment);
// The alarm key of minute number `minute`: its serial printed "00000.00000".
QString AlarmKeyOfMinute(qint64 minute);
// The alarm key of the minute of `moment`.
QString AlarmKeyOfMoment(const QDateTime& moment);

// The appointments whose alarm key equals `alarmKey`, in index order, through the alarm-key
// index with the busy retry. Only appointments (type 1) ring; day titles and day notes are
// passed over. Nothing when the file is not open or the lookup fails.
QList<AlarmItem> FindAlarmsAt(CalendarFiles& files, const QString& alarmKey);

// The alert's three lines: `today` "mmmm dd, yyyy", start " - " end, the description,
// separated by line feeds.
QString AlertText(const QDate& today, const ApptRecord& record);

// Plays the wave file `sound`; beeps when the name is empty or it cannot be played.
void RingAlarmSound(Host& host, const QString& sound);

// The alarm key ten minutes after the minute of `now` (carrying into the next day).
QString SnoozedAlarmKey(const QDateTime& now);
// Moves the alarm of the appointment `apptKey` to ten minutes after `now` and writes the
// record back (replace only). Returns the engine's code; a failed read or write leaves the
// record as it was.
int SnoozeAlarm(CalendarFiles& files, const QString& apptKey, const QDateTime& now);

}  // namespace oravel
