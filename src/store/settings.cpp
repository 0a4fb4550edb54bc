/*
 * Turns each settings request into a directory, file name and section and then opens that INI file
 * anew, so a changed SettingsPlace or an edited file counts from the next call on. FileOfSelector
 * does this mapping for the calls that take a selector, and both ReadSetting and WriteSetting with
 * a SettingKey forward to the versions with plain texts. Short reads end in FromProfileBuffer,
 * which applies the length limit. The functions for "win.ini" and "system.ini" use no selector and
 * work straight from the configuration directory.
 */
#include "store/settings.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

#include "platform/fs/file_modes.h"
#include "platform/fs/text_files.h"
#include "platform/ini/ini_file.h"
#include "store/records.h"

namespace oravel {

namespace {

struct SettingsFileAt {
    QString directory;  // with trailing "/"
    QString name;
    QString section;
    // Lets WriteSetting create a missing directory; it does so for the configuration directory but
    // not for a separate data or yellow-pages directory.
    bool inConfigDir = false;
};

QString ConfigDirOf(const QString& configDir) {
    const QString normal = NormalizeDir(configDir);
    return normal.isEmpty() ? ConfigDirectory() : normal;
}

// A bare file name of the profile functions means the Windows directory.
QString DataDirOf(const SettingsPlace& place) {
    // Falls back in two steps: an empty dataDir gives configDir, and an empty configDir gives
    // ConfigDirectory().
    const QString normal = NormalizeDir(place.dataDir);
    return normal.isEmpty() ? ConfigDirOf(place.configDir) : normal;
}

// An unknown selector gives nullopt, which the read functions turn into the fallback and
// WriteSetting into no action.
std::optional<SettingsFileAt> FileOfSelector(const SettingsPlace& place, int selector) {
    const QString oravel = QStringLiteral("Oravel");
    switch (selector) {
        case SettingsFile::Oravel:
            return SettingsFileAt{ConfigDirOf(place.configDir), QString::fromLatin1(kOravelIniFile),
                                  oravel, true};
        case SettingsFile::Options: {
            const QString yellow = NormalizeDir(place.yellowDir);
            // With the Yellow Pages shown but yellowDir empty, the options still come from the
            // data directory.
            const QString dir =
                place.shownBook == kYellowPages && !yellow.isEmpty() ? yellow : DataDirOf(place);
            return SettingsFileAt{dir, QString::fromLatin1(kOptionsFile), oravel,
                                  dir == ConfigDirOf(place.configDir)};
        }
        case SettingsFile::Programs:
            return SettingsFileAt{DataDirOf(place), QString::fromLatin1(kProgramsFile),
                                  QStringLiteral("Programs"), false};
        case SettingsFile::Network: {
            const QString dir = DataDirOf(place);
            // The flag compares the two directory texts, so it also holds when an empty dataDir
            // has fallen back to the configuration directory.
            return SettingsFileAt{dir, QString::fromLatin1(kNetworkFile), QStringLiteral("Network"),
                                  dir == ConfigDirOf(place.configDir)};
        }
        default:
            return std::nullopt;
    }
}

QString FilePath(const QString& dir, const QString& name) { return FindFileNoCase(dir, name); }

// What the profile functions leave in the 81-character buffer the system reads into.
QString FromProfileBuffer(QString text) {
    // The cut at the zero character comes first, so a long text with a zero at index 10 gives 10
    // characters and never reaches the length limit.
    const qsizetype zero = text.indexOf(QChar(0));
    if (zero >= 0) text.truncate(zero);
    if (text.size() > kSettingLength) {
        // A 100-character text is cut to 80, or to 79 when index 79 holds the first half of a
        // surrogate pair.
        qsizetype length = kSettingLength;
        if (text[length - 1].isHighSurrogate()) --length;  // never half a character
        text.truncate(length);
    }
    return text;
}

// Drops spaces only; a trailing tab stays.
QString WithoutTrailingBlanks(QString text) {
    while (text.endsWith(u' ')) text.chop(1);
    return text;
}

QString UnknownIfEmpty(const std::optional<QString>& value) {
    return value && !value->isEmpty() ? *value : QStringLiteral("unknown");
}

}  // namespace

QString ConfigDirectory() {
    // The environment is read on every call. This variable is taken even when it is a relative
    // path, unlike XDG_CONFIG_HOME below.
    QString dir = qEnvironmentVariable("ORAVEL_CONFIG_DIR");
    if (dir.isEmpty()) {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        // The base directory rules ignore a relative XDG_CONFIG_HOME.
        if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg)) {
            dir = xdg + QStringLiteral("/oravel");
        } else {
            dir = QDir::homePath() + QStringLiteral("/.config/oravel");
        }
    }
    return NormalizeDir(dir);
}

QString ReadSetting(const SettingsPlace& place, const QString& key, const QString& fallback,
                    int selector) {
    const std::optional<SettingsFileAt> file = FileOfSelector(place, selector);
    std::optional<QString> value;
    if (file && !key.isEmpty()) {
        value = ini::ReadIniValue(FilePath(file->directory, file->name), file->section, key);
    }
    // The test is whether a value was found, not whether it has text, so a found empty value wins
    // over the fallback. Blanks are dropped from the fallback alone.
    return FromProfileBuffer(value ? *value : WithoutTrailingBlanks(fallback));
}

void WriteSetting(const SettingsPlace& place, const QString& key, const QString& value,
                  int selector) {
    if (selector == SettingsFile::Programs) return;  // owned by the tool editor
    const std::optional<SettingsFileAt> file = FileOfSelector(place, selector);
    if (!file || key.isEmpty()) return;
    // Has to come before the write, since a file cannot be created in a directory that does not
    // exist.
    if (file->inConfigDir) MakeDirectories(file->directory);
    (void)ini::WriteIniValue(FilePath(file->directory, file->name), file->section, key, value);
}

QString ReadSetting(const SettingsPlace& place, const SettingKey& setting) {
    return ReadSetting(place, QString::fromLatin1(setting.key),
                       QString::fromLatin1(setting.fallback), setting.selector);
}

// Bypasses FromProfileBuffer: a stored value of 97 characters comes back whole here, while
// ReadSetting would return its first 80. The fallback keeps its trailing blanks too.
QString ReadLongSetting(const SettingsPlace& place, const SettingKey& setting) {
    const std::optional<SettingsFileAt> file = FileOfSelector(place, setting.selector);
    std::optional<QString> value;
    if (file) {
        value = ini::ReadIniValue(FilePath(file->directory, file->name), file->section,
                                  QString::fromLatin1(setting.key));
    }
    return value.value_or(QString::fromLatin1(setting.fallback));
}

void WriteSetting(const SettingsPlace& place, const SettingKey& setting, const QString& value) {
    WriteSetting(place, QString::fromLatin1(setting.key), value, setting.selector);
}

// The number stands directly before the word, so 3 gives "3Description". The range up to
// kMaxToolNumber is not checked here.
QString ToolDescriptionKey(int n) { return QString::number(n) + QStringLiteral("Description"); }

QString ToolCommandLineKey(int n) { return QString::number(n) + QStringLiteral("CommandLine"); }

QString ToolWorkingDirectoryKey(int n) {
    return QString::number(n) + QStringLiteral("WorkingDirectory");
}

// The value is not cut to 80 characters as in ReadSetting.
QString ReadWinIni(const QString& section, const QString& key, const QString& configDir) {
    const QString path = FilePath(ConfigDirOf(configDir), QString::fromLatin1(kWinIniFile));
    return UnknownIfEmpty(ini::ReadIniValue(path, section, key));
}

QStringList WinIniKeys(const QString& section, const QString& configDir) {
    const QString path = FilePath(ConfigDirOf(configDir), QString::fromLatin1(kWinIniFile));
    return ini::IniFile::Load(path).keys(section);
}

bool WriteWinIni(const QString& section, const QString& key, const QString& value,
                 const QString& configDir) {
    const QString dir = ConfigDirOf(configDir);
    // Needs no test as in WriteSetting, because the target is always in the configuration
    // directory.
    MakeDirectories(dir);
    return ini::WriteIniValue(FilePath(dir, QString::fromLatin1(kWinIniFile)), section, key, value);
}

QString ReadSystemIni(const QString& section, const QString& key, const QString& configDir) {
    const QString path = FilePath(ConfigDirOf(configDir), QString::fromLatin1(kSystemIniFile));
    return UnknownIfEmpty(ini::ReadIniValue(path, section, key));
}

}  // namespace oravel
