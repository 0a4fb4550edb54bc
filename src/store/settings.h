#pragma once
// Settings: key/value texts in four INI files, chosen by a small selector, read and written on
// every use through ReadSetting and WriteSetting; plus the few values of the stand-ins for the
// system's "win.ini" and "system.ini".
//
//   selector  section    file           directory
//   0         Oravel     Oravel.ini     the configuration directory
//   1         Oravel     OPTIONS.ISS    directory of the telephone book shown: the yellow-pages
//                                       directory while the Yellow Pages are shown, else the
//                                       data directory
//   2         Programs   Programs.ini   data directory; read-only here (the tool editor owns it)
//   3         Network    Network.ini    data directory
//
// Files are found in their directory without regard to letter case; a new one is created
// with the name above. A bare file name of the profile functions lands in the Windows
// directory, so an empty data directory means the configuration directory here too (never the
// current directory, which is the program's own at run time).
//
// All values are texts. Numbers are stored as decimal text and read back with a plain numeric
// conversion; booleans are "True" and "False", compared exactly.

#include <QString>
#include <QStringList>

namespace oravel {

// Where the settings files are; the main window keeps one in its state and updates
// `shownBook` as the telephone list switches books. Directories may be given with or without
// the trailing "/".
struct SettingsPlace {
    QString configDir;  // empty: ConfigDirectory()
    QString dataDir;    // directory of the calendar set
    QString yellowDir;  // yellow-pages directory; empty: the data directory
    int shownBook = 1;  // book the telephone list shows: 1 White Pages, 2 Yellow Pages
};

// Selectors.
namespace SettingsFile {
constexpr int Oravel = 0;    // "Oravel.ini", section "Oravel"
constexpr int Options = 1;   // "OPTIONS.ISS", section "Oravel"
constexpr int Programs = 2;  // "Programs.ini", section "Programs"
constexpr int Network = 3;   // "Network.ini", section "Network"
}  // namespace SettingsFile

inline constexpr char kOravelIniFile[] = "Oravel.ini";
inline constexpr char kOptionsFile[] = "OPTIONS.ISS";
inline constexpr char kProgramsFile[] = "Programs.ini";
inline constexpr char kNetworkFile[] = "Network.ini";
inline constexpr char kWinIniFile[] = "win.ini";
inline constexpr char kSystemIniFile[] = "system.ini";

// Longest value a read returns (the profile buffer holds 80 characters and the terminator).
inline constexpr int kSettingLength = 80;

// The configuration directory, with a trailing "/": $ORAVEL_CONFIG_DIR, else
// $XDG_CONFIG_HOME/oravel, else ~/.config/oravel. It is created by the first write into it.
QString ConfigDirectory();

// The value of `key` in the file of `selector`, or `fallback` when the file or the key is
// missing (or the selector unknown). Either is cut at its first zero character and to 80
// characters; trailing blanks of the fallback are dropped, as the profile functions do. A key
// present with an empty value reads as empty, not as the fallback.
QString ReadSetting(const SettingsPlace& place, const QString& key, const QString& fallback,
                    int selector);
// Writes `key` into the file of `selector` (0, 1 or 3; "Programs.ini" and unknown selectors are
// ignored). Failures are silent: the old file stays as it was.
void WriteSetting(const SettingsPlace& place, const QString& key, const QString& value,
                  int selector);

// --- Keys ------------------------------------------------------------------------------------
// Every key with the default its readers pass and the file it lives in.

struct SettingKey {
    const char* key;
    const char* fallback;
    int selector;
};

QString ReadSetting(const SettingsPlace& place, const SettingKey& setting);
void WriteSetting(const SettingsPlace& place, const SettingKey& setting, const QString& value);

// The whole stored value, without the 80-character cut, for values the program writes itself
// and that are longer (a password hash). The fallback when the key is missing.
QString ReadLongSetting(const SettingsPlace& place, const SettingKey& setting);

namespace Setting {
constexpr int kIni = SettingsFile::Oravel;
constexpr int kOptions = SettingsFile::Options;
constexpr int kNetwork = SettingsFile::Network;

// "Oravel.ini"
// Book shown at start, "White" or "Yellow"; the yellow-pages directory (empty: data directory).
inline constexpr SettingKey Pages{"Pages", "White", kIni};
inline constexpr SettingKey YPhone{"YPHONE", "", kIni};
// Telephone-list filter at start: category mask and logic (0, -1, -2 or 2).
inline constexpr SettingKey StartCats{"Start Cats", "", kIni};
inline constexpr SettingKey StartLogic{"Start Logic", "0", kIni};
// Main window: pane sizes, position and size, in twips.
inline constexpr SettingKey PaneF{"F", "3540", kIni};
inline constexpr SettingKey PaneF2{"F2", "4200", kIni};
inline constexpr SettingKey PaneFH{"FH", "3000", kIni};
inline constexpr SettingKey Left{"Left", "0", kIni};
inline constexpr SettingKey Top{"Top", "0", kIni};
inline constexpr SettingKey WSize{"WSize", "9700", kIni};
inline constexpr SettingKey HSize{"HSize", "6750", kIni};
// Alarm lead time "hh:mm" of a new appointment; "False" switches alarm checking off.
inline constexpr SettingKey EarlyRing{"Early Ring", "00:00", kIni};
inline constexpr SettingKey Alarms{"Alarms", "True", kIni};
// 0 U.S., 1 UK & Canada, 2 Europe; 0 12-hour times, 1 24-hour times.
inline constexpr SettingKey Format{"Format", "0", kIni};
inline constexpr SettingKey TimeStyle{"Time-Style", "0", kIni};
inline constexpr SettingKey Viewer{"Viewer", "write.exe", kIni};
// Minimized main window shows 1 the time, 0 the date.
inline constexpr SettingKey Clock{"Clock", "0", kIni};
// Wave file of the alarm; empty: beep.
inline constexpr SettingKey Sound{"Sound", "", kIni};
// Start of a new appointment, minutes after midnight.
inline constexpr SettingKey DayStart{"Day Start", "360", kIni};
// Minutes between automatic refreshes (0 never); -1: the refresh refills the telephone list.
inline constexpr SettingKey NetRefresh{"Net Refresh", "0", kIni};
inline constexpr SettingKey RefreshPhonebk{"Refresh_Phonebk", "0", kIni};
// Only "True" animates the minimized icon; Preferences writes "True" or an empty value.
inline constexpr SettingKey TopDisplay{"TopDisplay", "False", kIni};
// "True" asks through the backup dialog, "Auto" backs up silently, anything else: no backup.
// The main window reads it with the fallback "false", the backup dialog with "False".
inline constexpr SettingKey AutoBack{"AutoBack", "False", kIni};
inline constexpr SettingKey BackupDir{"Backup Dir", "A:\\", kIni};
// Printer measurement factor: 1 inches, 25.4 millimetres.
inline constexpr SettingKey Measures{"Measures", "1", kIni};
// Dialing: "Tone" or "Pulse"; the modem command without its "AT"; TAPI "1" dials through
// telephony.
inline constexpr SettingKey DialPrefix{"Dial-Prefix", "", kIni};
inline constexpr SettingKey DialType{"Dial-Type", "Tone", kIni};
inline constexpr SettingKey ComPort{"Com Port", "COM1", kIni};
inline constexpr SettingKey AreaCode{"AreaCode", "", kIni};
inline constexpr SettingKey LDPrefix{"LDPrefix", "", kIni};
inline constexpr SettingKey LDSuffix{"LDSuffix", "", kIni};
inline constexpr SettingKey ModemInit{"Modem Init", "", kIni};
inline constexpr SettingKey Tapi{"TAPI", "", kIni};
inline constexpr SettingKey ClientCodes{"ClientCodes", "False", kIni};
// "1": calendar-set and user lists come from "Filters.lst".
inline constexpr SettingKey NodeFilter{"Node Filter", "0", kIni};
// Envelopes: print offsets; fonts 1..3 (return address, address, notes); orientation
// "Landscape" or "Portrait"; paper source.
inline constexpr SettingKey XAxis{"X Axis", "0", kIni};
inline constexpr SettingKey YAxis{"Y Axis", "0", kIni};
inline constexpr SettingKey EFontName[3] = {
    {"EFont1 Name", "Arial", kIni}, {"EFont2 Name", "Arial", kIni}, {"EFont3 Name", "Arial", kIni}};
inline constexpr SettingKey EFontSize[3] = {
    {"EFont1 Size", "10", kIni}, {"EFont2 Size", "10", kIni}, {"EFont3 Size", "10", kIni}};
inline constexpr SettingKey Orient{"Orient", "Landscape", kIni};
inline constexpr SettingKey ETray{"ETray", "5", kIni};
inline constexpr SettingKey EditorFont{"Editor Font", "Arial", kIni};
inline constexpr SettingKey EditorSize{"Editor Size", "8", kIni};
inline constexpr SettingKey Excel{"Excel", "Excel.exe", kIni};
inline constexpr SettingKey CalFont{"CalFont", "8.25", kIni};
inline constexpr SettingKey ReportHeader{"Report Header", "", kIni};
inline constexpr SettingKey ReportHeaderSize{"Report Header Size", "12", kIni};
// Directory of the word-processor documents.
inline constexpr SettingKey Docs{"DOC's", "", kIni};

// "OPTIONS.ISS", one per telephone-book directory: captions of Custom1..Custom6 (printed
// listings read them with an empty fallback instead) and the to-do rollover in days.
inline constexpr SettingKey PLabel[6] = {
    {"PLabel1", "User Definable", kOptions}, {"PLabel2", "User Definable", kOptions},
    {"PLabel3", "User Definable", kOptions}, {"PLabel4", "User Definable", kOptions},
    {"PLabel5", "User Definable", kOptions}, {"PLabel6", "User Definable", kOptions}};
inline constexpr SettingKey Rollover{"Rollover", "100", kOptions};

// "Network.ini": node-file directory; "True" in any letter case shows the time bar's
// administration menu; poll interval (-1 off).
inline constexpr SettingKey LanNodePath{"LAN NODE PATH", "", kNetwork};
inline constexpr SettingKey LanAdmin{"LAN Admin", "True", kNetwork};
inline constexpr SettingKey NodeCheckInterval{"Node Check Interval", "0", kNetwork};
}  // namespace Setting

// "Programs.ini": the user's tools 0..20, keys "<n>Description", "<n>CommandLine" and
// "<n>WorkingDirectory", fallback "".
inline constexpr int kMaxToolNumber = 20;
QString ToolDescriptionKey(int n);
QString ToolCommandLineKey(int n);
QString ToolWorkingDirectoryKey(int n);

// --- Stand-ins for the system's "win.ini" and "system.ini" -----------------------------------
// Both live in the configuration directory (`configDir`, empty: ConfigDirectory()). Reads
// answer "unknown" when the file or key is missing or the value is empty.

// "win.ini": section "windows" key "device" (current printer as name,driver,port) and section
// "devices" (installed printers).
QString ReadWinIni(const QString& section, const QString& key, const QString& configDir = {});
// Keys of a "win.ini" section, e.g. the installed printers of "devices".
QStringList WinIniKeys(const QString& section, const QString& configDir = {});
bool WriteWinIni(const QString& section, const QString& key, const QString& value,
                 const QString& configDir = {});
// "system.ini": section "boot.description", keys "display.drv" and "network.drv".
QString ReadSystemIni(const QString& section, const QString& key, const QString& configDir = {});

}  // namespace oravel
