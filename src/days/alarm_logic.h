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
// AlertWindowShower (ui/views/alarm_window.h); tests may record instead.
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

// The alert's three lines: `today` "mmmm dd, yyyy", start " - " end in the clock's style
// `timeStyle`, the description, separated by line feeds.
QString AlertText(const QDate& today, const ApptRecord& record, int timeStyle);

// Plays the wave file `sound`; beeps when the name is empty or it cannot be played.
void RingAlarmSound(Host& host, const QString& sound);

// The alarm key ten minutes after the minute of `now` (carrying into the next day).
QString SnoozedAlarmKey(const QDateTime& now);
// Moves the alarm of the appointment `apptKey` to ten minutes after `now` and writes the
// record back (replace only). Returns the engine's code; a failed read or write leaves the
// record as it was.
int SnoozeAlarm(CalendarFiles& files, const QString& apptKey, const QDateTime& now);

// Which alarms of one calendar set have rung in this desktop session, shared by every copy of
// the program on the set, so that each alarm rings once whichever copy comes to it first. The
// claims are lines "<alarm minute> <appointment key>" in a file of the user's runtime
// directory named for the set's canonical path, read and written under an exclusive lock.
// A snoozed alarm rings again: its new minute is a new claim.
class AlarmClaims {
  public:
    // `dataDir` is the set's directory; `runtimeDir` where the claim files are, empty for
    // AlarmRuntimeDirectory().
    explicit AlarmClaims(const QString& dataDir, const QString& runtimeDir = QString());

    // True when the alarm of `apptKey` at minute `alarmMinute` is this caller's to ring; false
    // when it has been claimed already. Claims more than a day older than `nowMinute` are
    // dropped. When the claim file cannot be used the alarm is rung: an alarm rung twice is
    // better than one not rung.
    bool Claim(const QString& apptKey, qint64 alarmMinute, qint64 nowMinute);

    QString FilePath() const { return path_; }

  private:
    QString path_;
};

// The user's runtime directory: $XDG_RUNTIME_DIR, else Qt's runtime location, else the
// temporary directory.
QString AlarmRuntimeDirectory();

}  // namespace oravel
