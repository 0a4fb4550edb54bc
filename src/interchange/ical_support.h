#pragma once
// What the iCalendar reader and writer share: libical's set-up, the local zone as libical
// knows it, category names and masks, and the to-do priority codes.

#include <libical/ical.h>

#include <QString>
#include <QStringList>
#include <QTimeZone>

namespace oravel::ical {

// Sets libical up once: its errors are never fatal.
void Init();

// libical's zone of a location, a name with a prefix before the location, or a Windows zone
// name; nullptr when it knows none of them.
icaltimezone* ZoneNamed(const QString& name);

// The names of the categories of `mask` (18 positions, empty names left out), and the mask of
// `names` (letter case ignored); names not in `group` are returned in `unknown`.
QStringList CategoryNames(const QString& mask, const QStringList& group);
QString CategoryMask(const QStringList& names, const QStringList& group, QStringList* unknown);

// A mask as the formats carry it: one without any category is empty, however it was stored.
QString CarriedMask(const QString& mask);

// The to-do priority code's PRIORITY (0 none) and STATUS, and back. A code that neither can
// tell (P, T, one typed by the user) also goes as X-ORAVEL-PRIORITY.
struct TodoStatus {
    int priority = 0;
    icalproperty_status status = ICAL_STATUS_NEEDSACTION;
    bool needsOwnCode = false;
};
TodoStatus StatusOfPriority(const QString& code);
QString PriorityOfStatus(int priority, icalproperty_status status);

// The text of the first X- property named `name`, or of COLOR; empty if none.
QString PropertyText(icalcomponent* c, const char* name);
void AddText(icalcomponent* c, const char* xname, const QString& value);

}  // namespace oravel::ical
