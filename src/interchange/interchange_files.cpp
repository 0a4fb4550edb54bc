/*
 * Prepares imports and exports: decides which format a file has, loads its bytes within a size
 * limit, and fills each format's options from the settings and clock of the open calendar set. It
 * keeps no state of its own. Failures to read come back as a finished sentence in the caller's
 * error string.
 */
#include "interchange/interchange_files.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include "store/categories.h"
#include "store/settings.h"

namespace oravel {

QString ExportWrittenText(qint64 count, const QString& path) {
    return (count == 1 ? QStringLiteral("1 item")
                       : QLocale(QLocale::English).toString(count) + QStringLiteral(" items")) +
           QStringLiteral(" written to ") + path + u'.';
}

InterchangeKind KindOfFile(const QString& path, const QByteArray& content) {
    QByteArray head = content.left(4096);
    // The byte order mark goes before the trim, which would not remove it and would leave the
    // BEGIN tests failing.
    if (head.startsWith("\xEF\xBB\xBF")) head = head.mid(3);
    head = head.trimmed().toUpper();
    if (head.startsWith("BEGIN:VCALENDAR")) return InterchangeKind::Calendar;
    if (head.startsWith("BEGIN:VCARD")) return InterchangeKind::Cards;
    // Reached when the content tells nothing, so a card file misnamed .ics is still taken as
    // cards.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == u"ics" || suffix == u"ical" || suffix == u"ifb") return InterchangeKind::Calendar;
    if (suffix == u"vcf" || suffix == u"vcard") return InterchangeKind::Cards;
    return InterchangeKind::Unknown;
}

bool ReadInterchangeFile(const QString& path, QByteArray& content, QString& error) {
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    // Tested before reading, so an oversized file is never loaded into memory. A file of exactly
    // the limit passes; the shift by 20 turns the limit's bytes into 512 for the message.
    if (file.size() > kMaxInterchangeFileBytes) {
        error = QStringLiteral("%1 is larger than %2 MB; it was not read.")
                    .arg(path)
                    .arg(kMaxInterchangeFileBytes >> 20);
        return false;
    }
    content = file.readAll();
    // readAll has no way to report an error itself, so the file's state is asked afterwards. On
    // this failure content may already hold part of the file.
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Horizon and zone keep their defaults: an invalid date and the system's zone.
CalendarImportOptions CalendarImportOptionsOf(CalendarFiles& files, int timeStyle) {
    CalendarImportOptions o;
    o.today = files.host.Now().date();
    o.timeStyle = timeStyle;
    o.apptCategories = ReadCategoryNames(files.place.dataDir, CategoryGroup::Appt);
    o.todoCategories = ReadCategoryNames(files.place.dataDir, CategoryGroup::ToDo);
    return o;
}

CalendarExportOptions CalendarExportOptionsOf(CalendarFiles& files) {
    CalendarExportOptions o;
    o.apptCategories = ReadCategoryNames(files.place.dataDir, CategoryGroup::Appt);
    o.todoCategories = ReadCategoryNames(files.place.dataDir, CategoryGroup::ToDo);
    o.now = files.host.Now();
    return o;
}

PhoneCardOptions PhoneCardOptionsOf(CalendarFiles& files, int book,
                                    const QString& defaultCategories) {
    PhoneCardOptions o;
    o.book = book;
    o.categories = ReadCategoryNames(files.place.dataDir, CategoryGroup::Phone);
    o.defaultCategories = defaultCategories;
    // A copy, so choosing the book whose settings are read leaves the open set's shown book alone.
    SettingsPlace place = files.place;
    place.shownBook = book;
    for (const SettingKey& key : Setting::PLabel) {
        const QString label = ReadSetting(place, key).trimmed();
        // The caption of a field nobody named is no caption worth carrying.
        o.customLabels.push_back(label == QLatin1String(key.fallback) ? QString() : label);
    }
    return o;
}

}  // namespace oravel
