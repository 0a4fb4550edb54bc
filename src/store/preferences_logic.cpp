/*
 * Moves the preferences between storage and one Preferences value. Loading replaces values it does
 * not recognise with defaults, so the window starts from usable choices. Applying runs through
 * settings, password check, rollover, name check, hashing, notes, node file and category names; an
 * early return leaves the steps before it in place. The set's name changes only if its owner note
 * could be written, and the caller's old name is updated at the same moment.
 */
#include "store/preferences_logic.h"

#include <QTime>
#include <stdexcept>

#include "platform/text/datetext.h"
#include "store/categories.h"
#include "store/passwords.h"
#include "store/records.h"
#include "store/settings.h"

namespace oravel {

namespace {

constexpr int kMinutesPerDay = 24 * 60;

// A missing handle, a failed read and an empty note all give empty text, so LoadPreferences shows
// a password that could not be read as not set.
QString ReadNote(CalendarFiles& files, const char* name) {
    QString value;
    if (files.appt == isam::kNoHandle) return value;
    if (RetryWhileBusy(files.host, [&] {
            return files.engine.VMXReadNote(files.appt, QString::fromLatin1(name), value);
        }) != isam::code::Ok)
        return QString();
    return value;
}

// False covers both a file that is not open and a failed write; ApplyPreferences uses it to decide
// whether the set's name and the password boxes may move on.
bool WriteNote(CalendarFiles& files, const char* name, const QString& value) {
    if (files.appt == isam::kNoHandle) return false;
    return RetryWhileBusy(files.host, [&] {
               return files.engine.VMXWriteNote(files.appt, QString::fromLatin1(name), value);
           }) == isam::code::Ok;
}

}  // namespace

const QStringList& EarlyRingChoices() {
    static const QStringList choices = {"00:00", "00:05", "00:10", "00:15", "00:20", "00:30",
                                        "00:45", "01:00", "01:15", "01:30", "01:45", "02:00"};
    return choices;
}

const QStringList& ComPortChoices() {
    static const QStringList choices = {"COM1", "COM2", "COM3", "COM4",
                                        "COM5", "COM6", "COM7", "COM8"};
    return choices;
}

Preferences LoadPreferences(CalendarFiles& files) {
    const SettingsPlace& place = files.place;
    auto read = [&](const SettingKey& key) { return ReadSetting(place, key); };
    Preferences p;
    // Only the exact text "False" turns alarms off; an empty or unknown value leaves them on.
    p.alarms = read(Setting::Alarms) != u"False";
    p.earlyRing = read(Setting::EarlyRing);
    p.clock = int(TextValue(read(Setting::Clock))) == 1 ? 1 : 0;
    p.timeStyle = int(TextValue(read(Setting::TimeStyle))) == 1 ? 1 : 0;
    const QString dayStart = read(Setting::DayStart);
    // Blank means 360, which is 06:00, while a stored "0" is kept as midnight. Numbers outside the
    // day are clamped: 1500 becomes 1439, or 23:59.
    p.dayStart = dayStart.trimmed().isEmpty()
                     ? 360
                     : qBound(0, int(TextValue(dayStart)), kMinutesPerDay - 1);
    const int format = int(TextValue(read(Setting::Format)));
    // Unlike the day start, an out-of-range format is not moved to the nearest choice: 7 becomes
    // 0, not 2.
    p.format = format >= 0 && format <= 2 ? format : 0;
    p.pages =
        read(Setting::Pages) == u"Yellow" ? QStringLiteral("Yellow") : QStringLiteral("White");
    const QString autoBack = read(Setting::AutoBack);
    p.autoBack = autoBack == u"Auto" || autoBack == u"True" ? autoBack : QStringLiteral("False");
    p.topDisplay = read(Setting::TopDisplay) == u"True";
    // The exact comparison works because WriteMainSettings stores the text "25.4", which converts
    // to the same double as the literal.
    p.millimeters = TextValue(read(Setting::Measures)) == 25.4;

    p.comPort = read(Setting::ComPort);
    p.dialPrefix = read(Setting::DialPrefix);
    p.dialType =
        read(Setting::DialType) == u"Pulse" ? QStringLiteral("Pulse") : QStringLiteral("Tone");
    p.areaCode = read(Setting::AreaCode);
    p.ldPrefix = read(Setting::LDPrefix);
    p.ldSuffix = read(Setting::LDSuffix);
    p.tapi = read(Setting::Tapi) == u"1";
    p.modemInit = read(Setting::ModemInit);

    p.viewer = read(Setting::Viewer);

    // Only whether the note is filled reaches the box; the stored text itself is dropped here.
    p.writePassword = PasswordBox::Loaded(!ReadNote(files, kWritePasswordNote).isEmpty());
    p.readPassword = PasswordBox::Loaded(!ReadNote(files, kReadPasswordNote).isEmpty());

    p.rollover = read(Setting::Rollover);
    p.setName = ReadNote(files, kOwnerNote);
    p.netRefresh = read(Setting::NetRefresh);
    p.categories = ReadCategoryList(place.dataDir);
    return p;
}

void WriteMainSettings(const SettingsPlace& place, const Preferences& p) {
    auto write = [&](const SettingKey& key, const QString& value) {
        WriteSetting(place, key, value);
    };
    // Off is stored as empty text rather than "0" or "False"; LoadPreferences reads it back as off
    // because only "1" for this key, and "True" for the next, count as on.
    write(Setting::Tapi, p.tapi ? QStringLiteral("1") : QString());
    write(Setting::TopDisplay, p.topDisplay ? QStringLiteral("True") : QString());
    write(Setting::Measures, p.millimeters ? QStringLiteral("25.4") : QStringLiteral("1"));
    write(Setting::NetRefresh, p.netRefresh);
    write(Setting::AreaCode, p.areaCode);
    write(Setting::DialPrefix, p.dialPrefix);
    write(Setting::DialType, p.dialType);
    write(Setting::ComPort, p.comPort);
    write(Setting::EarlyRing, p.earlyRing);
    write(Setting::Format, QString::number(p.format));
    write(Setting::TimeStyle, QString::number(p.timeStyle));
    write(Setting::Viewer, p.viewer);
    write(Setting::Clock, QString::number(p.clock));
    write(Setting::DayStart, QString::number(p.dayStart));
    write(Setting::Pages, p.pages);
    write(Setting::LDPrefix, p.ldPrefix);
    write(Setting::LDSuffix, p.ldSuffix);
    write(Setting::ModemInit, p.modemInit);
    write(Setting::AutoBack, p.autoBack);
    write(Setting::Alarms, p.alarms ? QStringLiteral("True") : QStringLiteral("False"));
}

QString DayStartText(int minutes, int timeStyle) {
    // For example, 390 minutes become 23400 seconds and so 06:30. The clamp matters because
    // addSecs wraps at midnight: 1440 would otherwise show as 00:00 instead of 23:59.
    return StoredTime(QTime(0, 0).addSecs(qBound(0, minutes, kMinutesPerDay - 1) * 60), timeStyle);
}

bool HasAtCommand(const QString& text) { return text.contains(u"AT", Qt::CaseInsensitive); }

QString WithoutAtCommands(const QString& text) {
    QString result = text;
    // Removing one may join two halves into another ("AATT").
    while (HasAtCommand(result)) result.remove(QStringLiteral("AT"), Qt::CaseInsensitive);
    return result;
}

ApplyResult ApplyPreferences(CalendarFiles& files, const QString& nodeDir, Preferences& p,
                             QString& oldName) {
    Host& host = files.host;
    // These settings are written before the first check, so they stay saved even when a check
    // below refuses the rest.
    WriteMainSettings(files.place, p);

    // The two passwords must be both set or both blank. An untouched placeholder counts as set, so
    // emptying just one box of a protected set is refused here.
    if (p.writePassword.IsSet() && !p.readPassword.IsSet()) {
        host.Message("One of your passwords is Blank");
        return {};
    }
    if (p.readPassword.IsSet() && !p.writePassword.IsSet()) {
        host.Message("One of your Passwords if Blank");
        return {};
    }

    WriteSetting(files.place, Setting::Rollover, p.rollover);

    const QString name = WithoutLeadingBlanks(p.setName);
    if (name.isEmpty()) {
        host.Message(
            "Your Calendar Set Name is Blank.  Please Click on 'More Options' and assign your "
            "Calendar set a Name");
        return {};
    }

    // Both hashes are made before any note is written, so a failure changes nothing.
    QString writeForm;
    QString readForm;
    try {
        // An untouched box is skipped so that its placeholder is never hashed as if it were a
        // password. An emptied box gives an empty form, which clears the note below.
        if (!p.writePassword.Unchanged())
            writeForm = ProtectPassword(p.writePassword.text.toUpper());
        if (!p.readPassword.Unchanged()) readForm = ProtectPassword(p.readPassword.text.toUpper());
    } catch (const std::runtime_error&) {
        host.Message("The passwords could not be stored.  Nothing has been changed.",
                     MsgStyle::Ok + MsgStyle::Critical);
        return {};
    }

    const bool ownerWritten = WriteNote(files, kOwnerNote, name);
    // After a successful write the box returns to its loaded state, so applying again leaves the
    // note alone. After a failed write the typed text stays and is tried again next time.
    if (!p.writePassword.Unchanged() && WriteNote(files, kWritePasswordNote, writeForm))
        p.writePassword = PasswordBox::Loaded(!writeForm.isEmpty());
    if (!p.readPassword.Unchanged() && WriteNote(files, kReadPasswordNote, readForm))
        p.readPassword = PasswordBox::Loaded(!readForm.isEmpty());

    QString setName = oldName;
    if (ownerWritten) {
        // An empty node directory means there is no node file to update. The rename still needs
        // the previous name, so oldName may be overwritten only afterwards.
        if (!nodeDir.isEmpty())
            RenameSetInNode({files.engine, host, NormalizeDir(nodeDir), files.place.dataDir},
                            oldName, name);
        oldName = name;
        setName = name;
    }

    if (!WriteCategoryNames(files.place.dataDir, p.categories)) {
        host.Message("The category names could not be saved.",
                     MsgStyle::Ok + MsgStyle::Exclamation);
        // The set may already carry its new name here; the caller learns it through oldName, since
        // this result holds no name.
        return {};
    }
    return {true, setName};
}

}  // namespace oravel
