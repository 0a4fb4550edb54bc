#pragma once
// Exporting appointments, day titles, day notes and to-do items to one iCalendar file.
//
// Each record becomes one item (this program stores a series as one record per date): an
// appointment a VEVENT with DTSTART and DTEND in the local zone (TZID, with the zone's
// VTIMEZONE) and a VALARM from its lead time, a day title an all-day VEVENT, day notes a
// VJOURNAL of the day, a to-do item a VTODO dated with DTSTART, PRIORITY and STATUS from its
// priority code. Notes go as DESCRIPTION, categories by name as CATEGORIES; what the standard
// has no property for (colour names, links to listings, priority codes it cannot tell) goes
// as X-ORAVEL- properties. UIDs are made from the record's key and description, so exporting
// the same records again gives the same UIDs.

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>

#include "interchange/interchange_write.h"
#include "store/access.h"

namespace oravel {

struct CalendarExportOptions {
    QDate from, through;       // invalid: no limit on that side
    bool appointments = true;  // and day titles and day notes
    bool todos = true;
    QTimeZone zone = QTimeZone::systemTimeZone();
    QStringList apptCategories, todoCategories;  // the 18 names of each group
    QDateTime now;                               // DTSTAMP
};

struct CalendarExport {
    int code = 0;            // a failed read; the text is then empty and must not be written
    bool cancelled = false;  // and so is it then
    QByteArray text;
    int events = 0, todos = 0, journals = 0;
};

CalendarExport ExportCalendar(CalendarFiles& files, const CalendarExportOptions& options,
                              const InterchangeProgress& progress = {});

}  // namespace oravel
