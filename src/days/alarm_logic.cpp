#include "days/alarm_logic.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <cerrno>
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
    return qint64(std::llround(SerialFromDate(moment.date()))) * kMinutesPerDay + time.hour() * 60 +
           time.minute();
}

QString AlarmKeyOfMinute(qint64 minute) {
    // Floor division, so that the key is right for days before the serial's start as well.
    qint64 day = minute / kMinutesPerDay;
    qint64 rest = minute % kMinutesPerDay;
    if (rest < 0) {
        rest += kMinutesPerDay;
        --day;
    }
    // The same sum the appointment dialog stores, so both print the same text.
    const double value = double(day) + int(rest / 60) / 24.0 + int(rest % 60) / 1440.0;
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
        code = GetRecord(files, files.appt, kApptAlarmIndex, isam::op::Next + isam::op::KeyEquals,
                         alarmKey, indexKey, primaryKey, fields);
    }
    return found;
}

QString AlertText(const QDate& today, const ApptRecord& record, int timeStyle) {
    // Times in the clock's current style, whichever style stored them.
    return FormatDate(today, QStringLiteral("mmmm dd, yyyy")) + u'\n' +
           ShownTimeText(record.Start_Time, timeStyle) + QStringLiteral(" - ") +
           ShownTimeText(record.End_Time, timeStyle) + u'\n' + record.Description;
}

void RingAlarmSound(Host& host, const QString& sound) {
    // An alarm must be heard: a file that cannot be played beeps as no file does.
    if (sound.isEmpty() || !host.PlaySound(sound)) host.Beep();
}

QString SnoozedAlarmKey(const QDateTime& now) {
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
    record.Alarm_Time = SnoozedAlarmKey(now);
    return PutRecord(files, files.appt, primaryKey, ToFields(record), isam::put::ReplaceOnly);
}

QString AlarmRuntimeDirectory() {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty()) dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty()) dir = QDir::tempPath();
    return dir;
}

AlarmClaims::AlarmClaims(const QString& dataDir, const QString& runtimeDir) {
    // One file per set, whatever path the set was opened by.
    QString canonical = QFileInfo(dataDir).canonicalFilePath();
    if (canonical.isEmpty()) canonical = QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath());
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    const QString dir = runtimeDir.isEmpty() ? AlarmRuntimeDirectory() : runtimeDir;
    path_ = QDir(dir).filePath(QStringLiteral("oravel-alarms-%1.claims").arg(QLatin1String(hash)));
}

namespace {

// The open claim file, locked until it goes out of scope.
class LockedFile {
  public:
    explicit LockedFile(const QString& path) {
        fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW,
                     0600);
        if (fd_ < 0) return;
        int rc;
        do {
            rc = ::flock(fd_, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LockedFile() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    bool ReadAll(QByteArray& out) const {
        out.clear();
        char buffer[4096];
        for (off_t at = 0;;) {
            const ssize_t n = ::pread(fd_, buffer, sizeof buffer, at);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return false;
            if (n == 0) return true;
            out.append(buffer, n);
            at += n;
        }
    }
    bool WriteAt(off_t at, const QByteArray& bytes) const {
        for (qsizetype done = 0; done < bytes.size();) {
            const ssize_t n =
                ::pwrite(fd_, bytes.constData() + done, bytes.size() - done, at + done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += n;
        }
        return true;
    }
    bool Truncate(off_t size) const { return ::ftruncate(fd_, size) == 0; }

  private:
    int fd_ = -1;
};

}  // namespace

bool AlarmClaims::Claim(const QString& apptKey, qint64 alarmMinute, qint64 nowMinute) {
    LockedFile file(path_);
    QByteArray content;
    if (!file.IsOpen() || !file.ReadAll(content)) return true;
    // Keys are written percent-encoded, so a line holds exactly one claim.
    const QByteArray key = QUrl::toPercentEncoding(apptKey);
    const QByteArray wanted = QByteArray::number(alarmMinute) + ' ' + key;
    QByteArray kept;
    // A last line without its end was cut short: it is dropped and the file written again.
    bool pruned = false;
    if (!content.isEmpty() && !content.endsWith('\n')) {
        content.truncate(content.lastIndexOf('\n') + 1);
        pruned = true;
    }
    for (const QByteArray& line : content.split('\n')) {
        if (line.isEmpty()) continue;
        if (line == wanted) return false;
        bool ok = false;
        const qint64 minute = line.left(line.indexOf(' ')).toLongLong(&ok);
        // A damaged line (a copy killed while writing) or a claim of more than a day ago is
        // dropped: the tick never goes back further than a day.
        if (!ok || minute < nowMinute - kMinutesPerDay) {
            pruned = true;
            continue;
        }
        kept += line + '\n';
    }
    const QByteArray claim = wanted + '\n';
    // Usually the claim is appended; the file is rewritten in place only to drop old claims.
    // Either way the lock is held, and a file left half written costs at most a second ring.
    if (!pruned) {
        file.WriteAt(off_t(content.size()), claim);
        return true;
    }
    kept += claim;
    if (file.WriteAt(0, kept)) file.Truncate(off_t(kept.size()));
    return true;
}

}  // namespace oravel
