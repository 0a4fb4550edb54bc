#pragma once
// The preferences of the open calendar set as the Setup window edits them: the program
// settings, the set's name and passwords, and the category names. Loading reads them all;
// applying writes them back in a fixed order, with the checks that can stop it half way.

#include <QString>
#include <QStringList>

#include "store/access.h"
#include "store/node_rename.h"

namespace oravel {

// Choices of the lists.
const QStringList& EarlyRingChoices();  // "00:00" .. "02:00"
const QStringList& ComPortChoices();    // "COM1" .. "COM8"

// What a password box shows while the set's password is set and untouched: the stored
// password (or its hash) is never shown. It holds lower-case letters, which the box turns into
// capitals as they are typed, so no typed password can equal it.
inline constexpr char kPasswordPlaceholder[] = "unchanged";

// A password box: whether the note held a password when the window opened, and the box's text.
struct PasswordBox {
    bool stored = false;
    QString text;

    // A box for a note that is set (placeholder) or empty.
    static PasswordBox Loaded(bool isStored) {
        return {isStored, isStored ? QString(kPasswordPlaceholder) : QString()};
    }
    // Still showing its placeholder: the note stays as it is.
    bool Unchanged() const { return stored && text == QLatin1String(kPasswordPlaceholder); }
    // Counts as a password for the blank-password check.
    bool IsSet() const { return Unchanged() || !text.isEmpty(); }
};

struct Preferences {
    // Main
    bool alarms = true;           // "Alarms"
    QString earlyRing = "00:00";  // "Early Ring"
    int clock = 0;                // "Clock": 1 time, 0 date on the icon
    int timeStyle = 0;            // "Time-Style"
    int dayStart = 360;           // "Day Start", minutes after midnight
    int format = 0;               // "Format": 0 U.S., 1 UK & Canada, 2 Europe
    QString pages = "White";      // "Pages"
    QString autoBack = "False";   // "AutoBack": "False", "True" or "Auto"
    bool topDisplay = false;      // "TopDisplay"
    bool millimeters = false;     // "Measures" 25.4, else 1
    // Modem
    QString comPort = "COM1";   // "Com Port"
    QString dialPrefix;         // "Dial-Prefix"
    QString dialType = "Tone";  // "Dial-Type"
    QString areaCode;           // "AreaCode"
    QString ldPrefix;           // "LDPrefix"
    QString ldSuffix;           // "LDSuffix"
    bool tapi = false;          // "TAPI" "1"
    QString modemInit;          // "Modem Init"
    // Editor
    QString viewer;  // "Viewer"
    // Passwords: notes "WPass" and "RPass" of the appointment file set
    PasswordBox writePassword;
    PasswordBox readPassword;
    // More options
    QString rollover;    // "Rollover" of "OPTIONS.ISS"
    QString setName;     // note "Owner"
    QString netRefresh;  // "Net Refresh"
    // The 54 names of "category.lst": telephone book, to-do, appointments.
    QStringList categories;
};

// Reads every setting, the "Owner" note, whether "WPass" and "RPass" are set, and the
// category names of the open set (its appointment handle in `files.appt`).
Preferences LoadPreferences(CalendarFiles& files);

// The first group of writes, in this order: TAPI, TopDisplay, Measures, Net Refresh, AreaCode,
// Dial-Prefix, Dial-Type, Com Port, Early Ring, Format, Time-Style, Viewer, Clock, Day Start,
// Pages, LDPrefix, LDSuffix, Modem Init, AutoBack, Alarms.
void WriteMainSettings(const SettingsPlace& place, const Preferences& prefs);

// The label beside the day-start bar: the time in the time style's stored format.
QString DayStartText(int minutes, int timeStyle);

// The modem command without the "AT" prefixes the dialer adds itself (any letter case).
QString WithoutAtCommands(const QString& text);
// Whether a text holds an "AT" the user should not type.
bool HasAtCommand(const QString& text);

struct ApplyResult {
    bool done = false;  // everything was written; the window closes
    QString setName;    // the name the set has now (when done)
};

// OK: writes the settings, checks the passwords, writes "Rollover", checks the set's name,
// writes the notes "Owner", "WPass" and "RPass" (changed boxes only; a changed box is stored
// in its protected form, an emptied one as empty), renames the set in the node file from
// `oldName` (which then becomes the new name), and rewrites "category.lst". A refused check
// shows its message and stops with the window open; what was written before stays written.
// Failed note writes are not reported; when "Owner" could not be written (a read-only set) the
// set keeps its old name, in the node file too, so no message addressed to it goes astray.
ApplyResult ApplyPreferences(CalendarFiles& files, const QString& nodeDir, Preferences& prefs,
                             QString& oldName);

}  // namespace oravel
