/*
 * Translates between libical's view of a calendar and this program's own values: zone names to
 * libical zones, category names to position masks and back, to-do codes to PRIORITY and STATUS and
 * back, and X- properties to and from text. The one piece of shared state is the flag behind
 * libical's set-up. The zone lookup runs that set-up itself; the other functions work on their
 * arguments without it.
 */
#include "interchange/ical_support.h"

#include <mutex>

#include "store/categories.h"

namespace oravel::ical {

void Init() {
    static std::once_flag once;
    std::call_once(once, [] { icalerror_set_errors_are_fatal(0); });
}

icaltimezone* ZoneNamed(const QString& name) {
    Init();
    if (name.isEmpty()) return nullptr;
    if (name.compare(QLatin1String("UTC"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Etc/UTC"), Qt::CaseInsensitive) == 0)
        return icaltimezone_get_utc_timezone();
    auto builtin = [](const QString& location) -> icaltimezone* {
        if (location.isEmpty()) return nullptr;
        return icaltimezone_get_builtin_timezone(location.toUtf8().constData());
    };
    // The name as given comes first, then ever shorter tails of it. For
    // "/mozilla.org/20050126_1/Europe/Berlin" the loop tries "20050126_1/Europe/Berlin" and then
    // finds "Europe/Berlin".
    if (icaltimezone* z = builtin(name)) return z;
    // "/freeassociation.sourceforge.net/Europe/Berlin", "/mozilla.org/20050126_1/Europe/Berlin".
    const QStringList parts = name.split(u'/', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (icaltimezone* z = builtin(parts.mid(i).join(u'/'))) return z;
    // Qt gives an empty id for a name that is no Windows zone, and builtin turns that into
    // nullptr.
    const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name.toUtf8());
    return builtin(QString::fromUtf8(iana));
}

QStringList CategoryNames(const QString& mask, const QStringList& group) {
    QStringList names;
    // Mask and group are both bounded, since either may be shorter than the full count of
    // positions.
    for (int i = 0; i < kCategoriesPerGroup && i < mask.size(); ++i)
        if (mask[i] == u'1' && i < group.size() && !group[i].trimmed().isEmpty())
            names.push_back(group[i].trimmed());
    return names;
}

// Blank group names never match, so an unused position cannot be set. Unknown names are appended
// to what the list already holds, without repeats, so one list can serve many items. With no match
// the result is an empty string, not a row of zeros.
QString CategoryMask(const QStringList& names, const QStringList& group, QStringList* unknown) {
    QString mask(kCategoriesPerGroup, u'0');
    bool any = false;
    for (const QString& name : names) {
        bool found = false;
        for (int i = 0; i < kCategoriesPerGroup && i < group.size(); ++i)
            if (!group[i].trimmed().isEmpty() &&
                group[i].trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0) {
                mask[i] = u'1';
                found = any = true;
            }
        if (!found && unknown && !unknown->contains(name, Qt::CaseInsensitive))
            unknown->push_back(name);
    }
    return any ? mask : QString();
}

QString CarriedMask(const QString& mask) { return mask.contains(u'1') ? mask : QString(); }

TodoStatus StatusOfPriority(const QString& code) {
    const QString c = code.trimmed().toUpper();
    if (c == u"A") return {1, ICAL_STATUS_NEEDSACTION, false};
    if (c == u"B") return {5, ICAL_STATUS_NEEDSACTION, false};
    if (c == u"C") return {9, ICAL_STATUS_NEEDSACTION, false};
    if (c == u"X") return {0, ICAL_STATUS_COMPLETED, false};
    if (c == u"P") return {0, ICAL_STATUS_INPROCESS, false};
    // Marked as needing its own code, because priority 0 with NEEDS-ACTION reads back as B.
    return {0, ICAL_STATUS_NEEDSACTION, true};
}

// Status outranks priority: a completed item with priority 1 gives X, not A. Priorities 0 and 5,
// and values outside 1 to 9, give B.
QString PriorityOfStatus(int priority, icalproperty_status status) {
    if (status == ICAL_STATUS_COMPLETED || status == ICAL_STATUS_CANCELLED)
        return QStringLiteral("X");
    if (status == ICAL_STATUS_INPROCESS) return QStringLiteral("P");
    if (priority >= 1 && priority <= 4) return QStringLiteral("A");
    if (priority >= 6 && priority <= 9) return QStringLiteral("C");
    return QStringLiteral("B");
}

QString PropertyText(icalcomponent* c, const char* name) {
    // Only X- properties are looked through, by their own name: asking any property for its
    // name makes a copy, which a large file pays for many times over.
    if (qstricmp(name, "COLOR") == 0) {
        icalproperty* p = icalcomponent_get_first_property(c, ICAL_COLOR_PROPERTY);
        const char* text = p ? icalproperty_get_color(p) : nullptr;
        return QString::fromUtf8(text ? text : "");
    }
    for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(c, ICAL_X_PROPERTY)) {
        const char* n = icalproperty_get_x_name(p);
        if (n && qstricmp(n, name) == 0) {
            const char* text = icalproperty_get_x(p);
            return QString::fromUtf8(text ? text : "");
        }
    }
    return {};
}

void AddText(icalcomponent* c, const char* xname, const QString& value) {
    if (value.isEmpty()) return;
    // X- values are written as they stand: a line break would end the line.
    QString line = value;
    line.replace(u'\r', u' ').replace(u'\n', u' ');
    icalproperty* p = icalproperty_new_x(line.toUtf8().constData());
    icalproperty_set_x_name(p, xname);
    // The component owns the property from here on, so it is not freed.
    icalcomponent_add_property(c, p);
}

}  // namespace oravel::ical
