#pragma once
// What the import and export windows and oravel-cli share: telling a calendar file from a
// card file, and the options of both formats filled from the open set's settings (category
// names, custom-field captions, the clock style) and the host's clock.

#include <QByteArray>
#include <QString>

#include "interchange/ical_export.h"
#include "interchange/ical_import.h"
#include "interchange/vcard_phone.h"
#include "store/access.h"

namespace oravel {

enum class InterchangeKind { Calendar, Cards, Unknown };

// By the content's first line (BEGIN:VCALENDAR, BEGIN:VCARD), else by the name's extension
// (.ics, .ical, .ifb; .vcf, .vcard).
InterchangeKind KindOfFile(const QString& path, const QByteArray& content);

// The largest file either import reads.
inline constexpr qint64 kMaxInterchangeFileBytes = kMaxCalendarBytes;

// Reads a file for an import; false, with the reason, when it cannot be read or is too large.
bool ReadInterchangeFile(const QString& path, QByteArray& content, QString& error);

// What an export that wrote `count` items to `path` says: "1,204 items written to PATH."
QString ExportWrittenText(qint64 count, const QString& path);

CalendarImportOptions CalendarImportOptionsOf(CalendarFiles& files, int timeStyle);
CalendarExportOptions CalendarExportOptionsOf(CalendarFiles& files);
// For the book `book` (1 White, 2 Yellow Pages), whose settings are in its own directory.
PhoneCardOptions PhoneCardOptionsOf(CalendarFiles& files, int book,
                                    const QString& defaultCategories = QString());

}  // namespace oravel
