// Feeds arbitrary bytes to the INI reader and writer. Input: three length bytes, then the
// section, key and value of one write (as UTF-8), then the file content.
//
// Whatever the content, parsing it and writing it back gives the same bytes; one write to a
// scratch copy succeeds exactly when the names can be stored, the written value reads back as
// the profile functions would read it, and every other value of the file stays as it was.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ini/ini_file.h"
#include "store/settings.h"

namespace {

using oravel::ini::IniFile;

bool IsBlank(QChar c) {
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\r' || u == u'\n' || u == u'\v' || u == u'\f' ||
           u == 0x1A;
}

QString Trimmed(QString text) {
    while (!text.isEmpty() && IsBlank(text.back())) text.chop(1);
    qsizetype begin = 0;
    while (begin < text.size() && IsBlank(text[begin])) ++begin;
    return text.mid(begin);
}

// What a read finds after `value` was written.
QString AsRead(QString value) {
    const qsizetype zero = value.indexOf(QChar(0));
    if (zero >= 0) value.truncate(zero);
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    value = Trimmed(value);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front()) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

bool SameName(const QString& a, const QString& b) {
    return Trimmed(a).compare(Trimmed(b), Qt::CaseInsensitive) == 0;
}

struct Entry {
    QString section;
    QString key;
    std::optional<QString> value;
};

std::vector<Entry> Entries(const IniFile& file) {
    std::vector<Entry> entries;
    const QStringList sections = file.sections();
    for (qsizetype s = 0; s < sections.size() && s < 64; ++s) {
        const QStringList keys = file.keys(sections[s]);
        for (qsizetype k = 0; k < keys.size() && k < 64; ++k) {
            entries.push_back({sections[s], keys[k], file.value(sections[s], keys[k])});
            // Every key the file lists can be read.
            if (!entries.back().value) std::abort();
        }
    }
    return entries;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString& ScratchDir() {
    // tmpfs where there is one: every write syncs the file.
    static QTemporaryDir dir(QDir("/dev/shm").exists()
                                 ? QStringLiteral("/dev/shm/oravel-fuzz-XXXXXX")
                                 : QDir::tempPath() + "/oravel-fuzz-XXXXXX");
    static const QString path = dir.path() + u'/';
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto length = static_cast<qsizetype>(size);
    qsizetype at = 0;
    auto take = [&](qsizetype count) {
        count = std::min(count, length - at);
        QByteArray part(bytes + at, count);
        at += count;
        return part;
    };
    const QByteArray lengths = take(3);
    auto lengthAt = [&](int i) {
        return i < lengths.size() ? static_cast<uint8_t>(lengths[i]) % 32 : 0;
    };
    const QString section = QString::fromUtf8(take(lengthAt(0)));
    const QString key = QString::fromUtf8(take(lengthAt(1)));
    const QString value = QString::fromUtf8(take(lengthAt(2)));
    const QByteArray content = take(length);

    // Parsing keeps every byte.
    const IniFile file = IniFile::FromBytes(content);
    if (file.toBytes() != content) std::abort();
    (void)file.value(QStringLiteral("Oravel"), QStringLiteral("Day Start"));
    (void)file.value(section, key);
    const std::vector<Entry> before = Entries(file);

    // The settings layer on the same bytes: at most 80 characters, no zero character.
    const QString& dir = ScratchDir();
    {
        QFile options(dir + "OPTIONS.ISS");
        if (!options.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();
        options.write(content);
    }
    oravel::SettingsPlace place{dir, dir, {}, 1};
    for (const QString& name : {key, QStringLiteral("Rollover")}) {
        const QString read =
            oravel::ReadSetting(place, name, QStringLiteral("100"), oravel::SettingsFile::Options);
        if (read.size() > oravel::kSettingLength || read.contains(QChar(0))) std::abort();
    }

    // One write to the scratch copy.
    const QString path = dir + "OPTIONS.ISS";
    IniFile copy = file;
    const bool storable = copy.setValue(section, key, value);
    const bool written = oravel::ini::WriteIniValue(path, section, key, value);
    if (written != storable) std::abort();
    if (!written) {
        if (ReadAll(path) != content) std::abort();
        return 0;
    }
    if (ReadAll(path) != copy.toBytes()) std::abort();
    if (oravel::ini::ReadIniValue(path, section, key) != AsRead(value)) std::abort();
    const IniFile after = IniFile::Load(path);
    for (const Entry& entry : before) {
        if (SameName(entry.section, section) && SameName(entry.key, key)) continue;
        if (after.value(entry.section, entry.key) != entry.value) std::abort();
    }
    return 0;
}
