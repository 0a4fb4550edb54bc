#pragma once
// oravel-cli's import and export of iCalendar and vCard files on a calendar set:
//   oravel-cli --data-dir DIR import FILE [--through DATE] [--replace]
//   oravel-cli --data-dir DIR export FILE.ics|FILE.vcf [--from DATE] [--through DATE]

#include <QDate>
#include <QString>

#include "store/access.h"

namespace oravel {

struct InterchangeCommand {
    bool import = true;
    QString file;
    QDate from, through;   // export: the range; import: `through` is the horizon of series
    bool replace = false;  // import of cards: a listed name with other fields is replaced
};

// Carries the command out; the exit status (0 done, 1 refused or partly refused).
int RunInterchange(CalendarFiles& files, int timeStyle, const InterchangeCommand& command);

}  // namespace oravel
