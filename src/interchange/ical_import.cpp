/*
 * Turns the bytes of an iCalendar file into records of this program and then stores them, in two
 * separate steps. PlanCalendarImport checks the text, lets libical parse it and runs a Planner
 * over the component tree; the Planner fills a CalendarPlan with records, counts, warnings and
 * skipped items, or with a refusal. CalendarPlanText and CalendarPreviewLines describe that plan
 * without changing it. ImportCalendarPlan hands its records to WritePlanned, with callbacks that
 * decide what happens when a stored record meets a planned one. A refusal stops the whole import
 * and leaves the plan without records, while a skipped item costs only itself.
 */
#include "interchange/ical_import.h"

#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "days/recurrence.h"
#include "interchange/ical_support.h"
#include "phonebook/import_logic.h"
#include "platform/text/datetext.h"

namespace oravel {

namespace {

using ical::PropertyText;

// Freeing a component frees its children too, so one ComponentPtr on the root owns the whole tree.
// The plain icalcomponent pointers used below are borrowed from it and must not outlive it.
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using ComponentPtr = std::unique_ptr<icalcomponent, ComponentFree>;

// A moment as this program stores it: a local day and time of day, or a whole day.
struct LocalMoment {
    QDate date;
    // Stays a null QTime when the moment is a whole day.
    QTime time;
    bool allDay = false;
};

// The first and last non-blank lines, to tell a calendar from other files and a whole file
// from one cut short.
QByteArray FirstLine(const QByteArray& b) {
    // Either line-end character closes a line. The empty piece between the CR and LF of one line
    // end is skipped like any blank line, and a lone CR works as well.
    qsizetype i = 0;
    while (i < b.size()) {
        qsizetype e = i;
        while (e < b.size() && b[e] != '\n' && b[e] != '\r') ++e;
        const QByteArray line = b.mid(i, e - i).trimmed();
        // Upper-cased so that the caller's comparison ignores case.
        if (!line.isEmpty()) return line.toUpper();
        i = e + 1;
    }
    return {};
}

// Walks backwards from the end, so a large file is not scanned to find its last line. With
// "END:VCALENDAR\r\n" the first two rounds see empty pieces after the LF and the CR, and the third
// returns the text. s reaches -1 when the line is the first of the file, hence the s + 1.
QByteArray LastLine(const QByteArray& b) {
    qsizetype e = b.size();
    while (e > 0) {
        qsizetype s = e - 1;
        while (s >= 0 && b[s] != '\n' && b[s] != '\r') --s;
        const QByteArray line = b.mid(s + 1, e - s - 1).trimmed();
        if (!line.isEmpty()) return line.toUpper();
        e = s;
    }
    return {};
}

// Fills one plan from one parsed tree. It keeps references to the options, the plan and the
// callback, so all three must outlive it. The sets of identities and of names already warned about
// last as long as the object, so they span every calendar of the file.
class Planner {
  public:
    Planner(const CalendarImportOptions& options, CalendarPlan& plan,
            const std::function<bool()>& keepGoing)
        : options_(options), plan_(plan), keepGoing_(keepGoing) {
        local_ = ical::ZoneNamed(QString::fromUtf8(options.zone.id()));
    }

    // The items of a calendar, gathered first: libical's lookups of zones walk the
    // calendar's components with the same iterator a loop over them would use.
    static QList<icalcomponent*> Children(icalcomponent* cal) {
        QList<icalcomponent*> items;
        for (icalcomponent* c = icalcomponent_get_first_component(cal, ICAL_ANY_COMPONENT); c;
             c = icalcomponent_get_next_component(cal, ICAL_ANY_COMPONENT))
            items.push_back(c);
        return items;
    }

    // Works in two passes over the same calendars. The first only collects RECURRENCE-IDs, because
    // a changed occurrence may stand after its series in the file, or in another calendar of it;
    // the second makes the records.
    void Run(icalcomponent* root) {
        QList<icalcomponent*> calendars;
        // A file with several calendars comes from the parser under a wrapping root component,
        // while a single calendar is itself the root.
        if (icalcomponent_isa(root) == ICAL_VCALENDAR_COMPONENT) {
            calendars.push_back(root);
        } else {
            for (icalcomponent* c =
                     icalcomponent_get_first_component(root, ICAL_VCALENDAR_COMPONENT);
                 c; c = icalcomponent_get_next_component(root, ICAL_VCALENDAR_COMPONENT))
                calendars.push_back(c);
        }
        // The occurrences that have an item of their own (RECURRENCE-ID) are left out of
        // their series.
        for (icalcomponent* cal : calendars)
            for (icalcomponent* c : Children(cal)) {
                const icaltimetype rid = icalcomponent_get_recurrenceid(c);
                if (!icaltime_is_null_time(rid))
                    overridden_[Uid(c)].insert(
                        Seconds(rid, Zone(c, ICAL_RECURRENCEID_PROPERTY, rid, cal)));
            }
        int items = 0;
        for (icalcomponent* cal : calendars) {
            for (icalcomponent* c : Children(cal)) {
                // The counter goes up for every component, including those passed over below, and
                // the callback is asked at each 1024th. Cancelling sets a refusal too, which makes
                // PlanCalendarImport drop the records planned so far.
                if (++items % 1024 == 0 && keepGoing_ && !keepGoing_()) {
                    plan_.cancelled = true;
                    plan_.refusal = QStringLiteral("Reading the file was cancelled.");
                    return;
                }
                const icalcomponent_kind kind = icalcomponent_isa(c);
                if (kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT &&
                    kind != ICAL_VJOURNAL_COMPONENT)
                    continue;
                // False means that the plan was refused, so the remaining items are not looked at.
                // An item that is merely skipped returns true.
                if (!Item(cal, c, kind)) return;
            }
        }
    }

  private:
    static QString Uid(icalcomponent* c) {
        const char* uid = icalcomponent_get_uid(c);
        return QString::fromUtf8(uid ? uid : "");
    }

    static QString Label(icalcomponent* c) {
        const char* s = icalcomponent_get_summary(c);
        // simplified() folds line breaks and runs of blanks into single spaces, so a label stays
        // on one line. A longer text keeps 57 characters and three dots, 60 in all.
        QString text = QString::fromUtf8(s ? s : "").simplified();
        if (text.size() > 60) text = text.left(57) + QStringLiteral("...");
        return text.isEmpty() ? QStringLiteral("(no summary)") : u'"' + text + u'"';
    }

    // The zone of a time read from property `kind` of `c`: the one libical found, else its
    // TZID looked up by location or Windows name; nullptr for a floating time.
    icaltimezone* Zone(icalcomponent* c, icalproperty_kind kind, const icaltimetype& t,
                       icalcomponent* cal) {
        if (icaltime_is_utc(t)) return icaltimezone_get_utc_timezone();
        if (t.zone) return const_cast<icaltimezone*>(t.zone);
        icalproperty* p = icalcomponent_get_first_property(c, kind);
        icalparameter* tzid =
            p ? icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER) : nullptr;
        // No zone and no TZID is a floating time, which ToLocal takes over as it is written.
        if (!tzid) return nullptr;
        const QString name = QString::fromUtf8(icalparameter_get_tzid(tzid));
        // A definition in the calendar itself goes before a zone found by name, since the file may
        // define its TZID in its own way.
        if (icaltimezone* z = icalcomponent_get_timezone(cal, icalparameter_get_tzid(tzid)))
            return z;
        if (icaltimezone* z = ical::ZoneNamed(name)) return z;
        // One warning for each name, however many times use it.
        if (!unknownZones_.contains(name)) {
            unknownZones_.insert(name);
            plan_.warnings.push_back(
                QStringLiteral("The time zone \"%1\" is unknown; its times were taken as local "
                               "times.")
                    .arg(name));
        }
        return nullptr;
    }

    // Seconds of a time for comparing occurrences: floating times as if they were UTC.
    static qint64 Seconds(icaltimetype t, icaltimezone* zone) {
        // A date counts as midnight UTC whatever zone is passed. Two dates therefore lie a whole
        // multiple of 86400 seconds apart, even across a change to summer time, and Item relies on
        // this when it counts the days of an event. t is a copy, so the caller's value keeps its
        // is_date.
        if (t.is_date) {
            t.is_date = 0;
            t.hour = t.minute = t.second = 0;
            zone = nullptr;
        }
        return qint64(
            icaltime_as_timet_with_zone(t, zone ? zone : icaltimezone_get_utc_timezone()));
    }

    // Three cases: a date stays the same day in any zone, a floating time keeps its wall clock,
    // and the rest is converted to options_.zone. The zone comes from the argument, and t.zone is
    // not looked at, so callers must pass the zone that belongs to t.
    LocalMoment ToLocal(icaltimetype t, icaltimezone* zone) const {
        LocalMoment m;
        if (t.is_date) {
            m.date = QDate(t.year, t.month, t.day);
            m.allDay = true;
            return m;
        }
        if (!zone) {
            m.date = QDate(t.year, t.month, t.day);
            m.time = QTime(t.hour, t.minute, t.second);
            return m;
        }
        // Zones Qt knows by their location are converted by Qt, which moves a time in the gap
        // of a change to summer time forward by the gap, as clocks do; libical moves it back.
        const char* location =
            zone == icaltimezone_get_utc_timezone() ? "UTC" : icaltimezone_get_location(zone);
        // Made once per zone: a QTimeZone reads the zone's data when it is made.
        auto known = qtZones_.find(zone);
        // A zone without a location is stored as an invalid QTimeZone, so it too is made only once
        // and takes the libical branch below each time.
        if (known == qtZones_.end())
            known =
                qtZones_.insert(zone, QTimeZone(location ? QByteArray(location) : QByteArray()));
        const QTimeZone& qtZone = *known;
        QDateTime local;
        if (location && qtZone.isValid()) {
            const QDate day(t.year, t.month, t.day);
            const QTime time(t.hour, t.minute, t.second);
            QDateTime there(day, time, qtZone);
            // Qt reports a wall time that does not exist either as invalid or by moving it, so
            // both signs are checked.
            if (!there.isValid() || there.time() != time) {
                // In the gap: the wall time read with the offset in force a day before.
                const qint64 wall = QDateTime(day, time, QTimeZone::utc()).toSecsSinceEpoch();
                const int before = qtZone.offsetFromUtc(
                    QDateTime::fromSecsSinceEpoch(wall - 86400, QTimeZone::utc()));
                // Example: clocks go from 02:00 at +1 hour to 03:00 at +2, and the item says
                // 02:30. The offset of the day before is 3600, so 02:30 less one hour is 01:30
                // UTC, which reads 03:30 on the new clock.
                there = QDateTime::fromSecsSinceEpoch(wall - before, qtZone);
            }
            local = there.toTimeZone(options_.zone);
        } else {
            // Without a location that Qt knows, libical applies the zone's own rules to get UTC
            // seconds.
            const qint64 secs = qint64(icaltime_as_timet_with_zone(t, zone));
            local = QDateTime::fromSecsSinceEpoch(secs, options_.zone);
        }
        m.date = local.date();
        m.time = local.time();
        return m;
    }

    // The starts of an item's occurrences through the horizon, its own start first; false
    // (and the plan refused) when a series gives too many.
    bool Occurrences(icalcomponent* cal, icalcomponent* c, const icaltimetype& start,
                     icaltimezone* zone, const QString& label, QList<icaltimetype>& out) {
        // Keyed by moment, so a date given by both an RRULE and an RDATE, or by two rules, becomes
        // one occurrence.
        std::set<qint64> seen;
        auto add = [&](icaltimetype t) {
            if (seen.insert(Seconds(t, zone)).second) out.push_back(t);
        };
        // Added without looking at the rule or the horizon: the start counts as an occurrence even
        // when the rule would not produce it.
        add(start);
        bool cut = false, openEnded = false;
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RRULE_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_RRULE_PROPERTY)) {
            const icalrecurrencetype rule = icalproperty_get_rrule(p);
            // The iterator is a raw libical object and has to be freed on each way out of the
            // loop, including the refusal below.
            icalrecur_iterator* it = icalrecur_iterator_new(rule, start);
            if (!it) {
                plan_.warnings.push_back(
                    QStringLiteral("The repeat rule of %1 cannot be read; only its first date "
                                   "was taken.")
                        .arg(label));
                continue;
            }
            for (icaltimetype n = icalrecur_iterator_next(it); !icaltime_is_null_time(n);
                 n = icalrecur_iterator_next(it)) {
                n.zone = start.zone;
                // A rule yields its dates in ascending order, so the first one past the horizon
                // ends it; a rule without an end would otherwise run on until the limit below. The
                // comparison uses local days, and an occurrence on the horizon day itself is still
                // kept.
                if (ToLocal(n, zone).date > plan_.horizon) {
                    cut = true;
                    // Neither COUNT nor UNTIL means the rule has no end. One such rule is enough
                    // to count the whole item as open-ended.
                    openEnded = openEnded || (rule.count == 0 && icaltime_is_null_time(rule.until));
                    break;
                }
                add(n);
                // Tested after adding, so exactly kMaxDatesPerSeries dates are still accepted and
                // one more refuses the plan. The count comes before the exclusions, so dates that
                // EXDATE would take out count as well.
                if (out.size() > kMaxDatesPerSeries) {
                    icalrecur_iterator_free(it);
                    plan_.refusal =
                        QStringLiteral(
                            "The repeating item %1 gives more than %2 dates through "
                            "%3. Nothing was imported; choose an earlier last day "
                            "for repeating items.")
                            .arg(label, QLocale(QLocale::English).toString(kMaxDatesPerSeries),
                                 StoredDate(plan_.horizon));
                    return false;
                }
            }
            icalrecur_iterator_free(it);
        }
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_RDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_RDATE_PROPERTY)) {
            const icaldatetimeperiodtype rd = icalproperty_get_rdate(p);
            // An RDATE may hold a period instead of a time. Only the period's start is used; its
            // length is not.
            icaltimetype t = icaltime_is_null_time(rd.time) ? rd.period.start : rd.time;
            if (icaltime_is_null_time(t)) continue;
            if (!t.zone && !icaltime_is_utc(t)) t.zone = start.zone;
            if (ToLocal(t, t.zone ? const_cast<icaltimezone*>(t.zone) : zone).date <= plan_.horizon)
                add(t);
        }
        // EXDATE: a whole day takes out every occurrence on it.
        std::set<qint64> excluded;
        QSet<QDate> excludedDays;
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_EXDATE_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_EXDATE_PROPERTY)) {
            icaltimetype t = icalproperty_get_datetime_with_component(p, c);
            if (t.is_date) {
                // Matched with the date as written in the occurrence, in the item's own zone, and
                // not with the local day after conversion.
                excludedDays.insert(QDate(t.year, t.month, t.day));
            } else {
                if (!t.zone && !icaltime_is_utc(t)) t.zone = start.zone;
                excluded.insert(Seconds(t, t.zone ? const_cast<icaltimezone*>(t.zone) : zone));
            }
        }
        const auto overridden = overridden_.value(Uid(c));
        // An item with a RECURRENCE-ID must not be filtered by the overridden set. If it only
        // changed the text and kept its time, its own start is in that set and it would remove
        // itself.
        const bool isOverride = !icaltime_is_null_time(icalcomponent_get_recurrenceid(c));
        out.erase(std::remove_if(out.begin(), out.end(),
                                 [&](const icaltimetype& t) {
                                     const qint64 s = Seconds(t, zone);
                                     return excluded.count(s) ||
                                            excludedDays.contains(QDate(t.year, t.month, t.day)) ||
                                            (!isOverride && overridden.count(s));
                                 }),
                  out.end());
        // Several rules and RDATEs are gathered one after the other, so the list is not in order
        // yet. It may also be empty by now, when every occurrence was excluded; the item then adds
        // no records.
        std::sort(out.begin(), out.end(), [&](const icaltimetype& a, const icaltimetype& b) {
            return Seconds(a, zone) < Seconds(b, zone);
        });
        // Counted once for each item, under one of the two headings, even when several of its
        // rules were cut.
        if (cut) ++(openEnded ? plan_.openEnded : plan_.cutAtHorizon);
        (void)cal;
        return true;
    }

    // Gives the lead as "HH:mm", with "00:00" standing for no alarm. Only the first VALARM and its
    // first TRIGGER are read. A relative trigger is negative before the start: -PT15M is -900
    // seconds, so the lead is 900 and the result "00:15".
    QString LeadTime(icalcomponent* c, const icaltimetype& start, icaltimezone* zone) {
        icalcomponent* alarm = icalcomponent_get_first_component(c, ICAL_VALARM_COMPONENT);
        if (!alarm) return QStringLiteral("00:00");
        icalproperty* p = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!p) return QStringLiteral("00:00");
        const icaltriggertype trig = icalproperty_get_trigger(p);
        qint64 lead = 0;
        if (!icaltime_is_null_time(trig.time)) {
            lead = Seconds(start, zone) - Seconds(trig.time, icaltimezone_get_utc_timezone());
        } else {
            icalparameter* rel = icalproperty_get_first_parameter(p, ICAL_RELATED_PARAMETER);
            // A trigger counted from the end says nothing about the time before the start, so it
            // is treated as no alarm.
            if (rel && icalparameter_get_related(rel) == ICAL_RELATED_END)
                return QStringLiteral("00:00");
            lead = -qint64(icaldurationtype_as_int(trig.duration));
        }
        // The program's lead times are times of day: under a day, rounded down to the minute.
        if (lead <= 0 || lead >= 24 * 3600) {
            if (lead >= 24 * 3600)
                plan_.warnings.push_back(QStringLiteral("The alarm of %1 rings more than a day "
                                                        "ahead; it was left out.")
                                             .arg(Label(c)));
            return QStringLiteral("00:00");
        }
        // Seconds are cut off: 90 seconds give "00:01", and 30 seconds give "00:00", the same as
        // no alarm.
        return QTime(0, 0).addSecs(int(lead - lead % 60)).toString(QStringLiteral("HH:mm"));
    }

    // Collects the names from all CATEGORIES lines of the item, splits each value at commas, and
    // turns them into a mask over the names in group.
    QString Categories(icalcomponent* c, const QStringList& group) {
        QStringList names;
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_CATEGORIES_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_CATEGORIES_PROPERTY)) {
            const char* v = icalproperty_get_categories(p);
            for (const QString& n : QString::fromUtf8(v ? v : "").split(u',', Qt::SkipEmptyParts))
                if (!n.trimmed().isEmpty()) names.push_back(n.trimmed());
        }
        QStringList unknown;
        const QString mask = ical::CategoryMask(names, group, &unknown);
        // The set is shared by appointments and to-do items, so a name missing from both lists is
        // reported once.
        for (const QString& name : unknown)
            if (!unknownCategories_.contains(name)) {
                unknownCategories_.insert(name);
                plan_.warnings.push_back(
                    QStringLiteral("The category \"%1\" is not in your category list; it was "
                                   "left out.")
                        .arg(name));
            }
        return mask;
    }

    static QString Text(const char* s) { return QString::fromUtf8(s ? s : ""); }

    // Plans the records of one item. It returns false only when a limit refused the plan;
    // duplicates and items without a usable start are noted as skipped and return true. The
    // counters go up first, so they tell what the file holds and not what will be added.
    bool Item(icalcomponent* cal, icalcomponent* c, icalcomponent_kind kind) {
        const QString label = Label(c);
        if (kind == ICAL_VEVENT_COMPONENT) ++plan_.events;
        if (kind == ICAL_VTODO_COMPONENT) ++plan_.todoItems;
        if (kind == ICAL_VJOURNAL_COMPONENT) ++plan_.journals;
        // libical leaves such a property in place of a line it could not parse. The item is still
        // imported from its other lines.
        for (icalproperty* p = icalcomponent_get_first_property(c, ICAL_XLICERROR_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_XLICERROR_PROPERTY))
            plan_.warnings.push_back(label + QStringLiteral(": a line could not be read (") +
                                     Text(icalproperty_get_xlicerror(p)) + u')');

        const QString uid = Uid(c);
        const icaltimetype rid = icalcomponent_get_recurrenceid(c);
        // A series and its changed occurrences share one UID, so the RECURRENCE-ID is part of the
        // identity and keeps them apart. The kind is part of it as well, so an event and a to-do
        // item with the same UID both pass.
        const QString identity =
            QString::number(int(kind)) + u'|' + uid + u'|' +
            Text(icaltime_is_null_time(rid) ? "" : icaltime_as_ical_string(rid));
        // Items without a UID cannot be compared, so none of them is taken for a duplicate.
        if (!uid.isEmpty()) {
            if (identities_.contains(identity)) {
                plan_.skipped.push_back(
                    {label,
                     QStringLiteral("an earlier item of the file has the same UID (%1)").arg(uid)});
                return true;
            }
            identities_.insert(identity);
        }

        icaltimetype start = icalcomponent_get_dtstart(c);
        icalproperty_kind startKind = ICAL_DTSTART_PROPERTY;
        // A to-do item is dated by DTSTART, else by DUE, else by today as a whole day. startKind
        // follows the choice, because Zone must look for the TZID on the property the time came
        // from.
        if (icaltime_is_null_time(start) && kind == ICAL_VTODO_COMPONENT) {
            start = icalcomponent_get_due(c);
            startKind = ICAL_DUE_PROPERTY;
        }
        if (icaltime_is_null_time(start) && kind == ICAL_VTODO_COMPONENT) {
            start = icaltime_null_time();
            start.year = options_.today.year();
            start.month = options_.today.month();
            start.day = options_.today.day();
            start.is_date = 1;
        }
        // Reached by events and journals without DTSTART, and by any item whose start is not a
        // possible date or time.
        if (icaltime_is_null_time(start) || !icaltime_is_valid_time(start)) {
            plan_.skipped.push_back({label, QStringLiteral("it has no start that can be read")});
            return true;
        }
        icaltimezone* zone = Zone(c, startKind, start, cal);
        QList<icaltimetype> starts;
        if (!Occurrences(cal, c, start, zone, label, starts)) return false;

        const QString summary = Text(icalcomponent_get_summary(c));
        QString notes = Text(icalcomponent_get_description(c));
        // No field of its own: the place goes with the notes rather than being lost.
        if (const QString place = Text(icalcomponent_get_location(c)); !place.isEmpty())
            notes += (notes.isEmpty() ? QString() : QStringLiteral("\n")) +
                     QStringLiteral("Location: ") + place;
        const QString linkedName = PropertyText(c, "X-ORAVEL-LINKED-NAME");
        // Any value other than "2", a missing property included, means the white pages.
        const int linkedBook =
            PropertyText(c, "X-ORAVEL-LINKED-BOOK").trimmed() == u"2" ? kYellowPages : kWhitePages;

        if (kind == ICAL_VTODO_COMPONENT) {
            TodoRecord r;
            BlankTodo(r);
            r.Description = summary.isEmpty() ? QStringLiteral("(no summary)") : summary;
            r.Description.replace(u'\t', u' ');
            r.Notes = notes;
            // The program's own code wins when the file carries one. The standard PRIORITY and
            // STATUS are translated only without it, with 0 passed for a missing PRIORITY.
            const QString own = PropertyText(c, "X-ORAVEL-PRIORITY").trimmed();
            icalproperty* priority = icalcomponent_get_first_property(c, ICAL_PRIORITY_PROPERTY);
            r.Priority = !own.isEmpty() ? own
                                        : ical::PriorityOfStatus(
                                              priority ? icalproperty_get_priority(priority) : 0,
                                              icalcomponent_get_status(c));
            r.Linked_Name = linkedName;
            r.Linked_Book = linkedBook;
            r.Categories = Categories(c, options_.todoCategories);
            for (const icaltimetype& t : starts) {
                r.Date = StoredDate(ToLocal(t, zone).date);
                r.Date_Index = TodoIndexDate(r);
                plan_.todos.push_back(r);
            }
            return true;
        }

        ApptRecord r;
        BlankAppt(r);
        r.Categories.clear();
        r.Notes = notes;
        r.Linked_Name = linkedName;
        r.Linked_Book = linkedBook;
        r.Color = PropertyText(c, "X-ORAVEL-COLOR");
        // The general COLOR property is only a fallback for the program's own, and is lower-cased
        // so that the spelling of a name does not matter.
        if (r.Color.isEmpty()) r.Color = PropertyText(c, "COLOR").trimmed().toLower();
        r.Categories = Categories(c, options_.apptCategories);

        if (kind == ICAL_VJOURNAL_COMPONENT) {
            r.Type = ApptType::DayNotes;
            r.Description = summary.isEmpty() ? QString::fromLatin1(kDayNotesDescription) : summary;
            // As the day panes write day notes: no times and no alarm.
            for (const icaltimetype& t : starts) {
                r.Date = StoredDate(ToLocal(t, zone).date);
                plan_.appts.push_back(r);
            }
            return true;
        }

        r.Description = summary.isEmpty() ? QStringLiteral("(no summary)") : summary;
        const icaltimetype end = icalcomponent_get_dtend(c);
        // The length in elapsed seconds, with start and end each read in its own zone, as the two
        // may differ. It is measured once on the item's own start and applied to every occurrence.
        const qint64 span =
            icaltime_is_null_time(end)
                ? 0
                : Seconds(end, Zone(c, ICAL_DTEND_PROPERTY, end, cal)) - Seconds(start, zone);
        if (start.is_date) {
            // A day title for each day the event covers (DTEND is the day after).
            r.Type = ApptType::DayTitle;
            r.Start_Time = r.End_Time = StoredTime(QTime(0, 0), options_.timeStyle);
            // Example: DTSTART on the 10th and DTEND on the 13th are 259200 seconds apart, which
            // gives 3 titles, on the 10th, 11th and 12th. A missing or equal DTEND gives 0, which
            // is raised to 1 day.
            const qint64 days = std::max<qint64>(1, span / 86400);
            // Checked before any record is made, since a short file can ask for a very long event.
            // The limit applies to the days of all occurrences together.
            if (days * starts.size() > kMaxDatesPerSeries) {
                plan_.refusal = QStringLiteral(
                                    "The all-day item %1 covers more than %2 days. "
                                    "Nothing was imported.")
                                    .arg(label)
                                    .arg(kMaxDatesPerSeries);
                return false;
            }
            for (const icaltimetype& t : starts) {
                // Taken straight from the date: a whole day has no zone and must not shift by
                // conversion.
                const QDate first(t.year, t.month, t.day);
                for (qint64 d = 0; d < days; ++d) {
                    r.Date = StoredDate(first.addDays(d));
                    // Worked out from the record, so it has to follow the change of date.
                    r.Alarm_Time = ApptAlarmKey(r);
                    plan_.appts.push_back(r);
                }
            }
            return true;
        }
        r.Type = ApptType::Appt;
        r.Lead_Time = LeadTime(c, start, zone);
        for (const icaltimetype& t : starts) {
            const LocalMoment s = ToLocal(t, zone);
            // The end on the same day; an item running past midnight ends at its last minute.
            const qint64 startSecs = s.time.msecsSinceStartOfDay() / 1000;
            // Example: 09:00 with 5400 seconds ends at 10:30. 22:00 with 10800 seconds comes to
            // 79200 + 10800 = 90000, which is past 86400, so it ends at 23:59. An end exactly at
            // midnight also becomes 23:59, and an end missing or before the start makes the end
            // equal the start.
            const QTime endTime = span <= 0                       ? s.time
                                  : startSecs + span >= 24 * 3600 ? QTime(23, 59)
                                                                  : s.time.addSecs(int(span));
            r.Date = StoredDate(s.date);
            r.Start_Time = StoredTime(s.time, options_.timeStyle);
            r.End_Time = StoredTime(endTime, options_.timeStyle);
            // Comes after the date, the start time and the lead time, because the key is made from
            // the finished record.
            r.Alarm_Time = ApptAlarmKey(r);
            plan_.appts.push_back(r);
        }
        return true;
    }

    const CalendarImportOptions& options_;
    CalendarPlan& plan_;
    const std::function<bool()>& keepGoing_;
    icaltimezone* local_ = nullptr;
    // For each UID, the moments in Seconds that have an item of their own. Filled completely by
    // the first pass of Run and only read after that.
    QHash<QString, std::set<qint64>> overridden_;
    // Mutable because ToLocal is const but adds to it.
    mutable QHash<const icaltimezone*, QTimeZone> qtZones_;
    QSet<QString> identities_;
    QSet<QString> unknownZones_;
    QSet<QString> unknownCategories_;
};

// What of a record the file carries, to tell an unchanged item from a changed one: no alarm
// for day titles and day notes, no times for day notes, a mask without categories as empty.
ApptRecord Carried(ApptRecord r) {
    // Both the stored and the planned record must go through this before they are compared, or
    // fields that a file cannot carry would make them look different.
    r.Categories = ical::CarriedMask(r.Categories);
    if (r.Type != ApptType::Appt) r.Lead_Time = r.Alarm_Time = QString();
    if (r.Type == ApptType::DayNotes) r.Start_Time = r.End_Time = QString();
    return r;
}

QString KindOf(const ApptRecord& r) {
    return r.Type == ApptType::DayTitle   ? QStringLiteral("Day title")
           : r.Type == ApptType::DayNotes ? QStringLiteral("Day notes")
                                          : QStringLiteral("Appointment");
}

// Names a record for the preview and the write. The start time appears only for appointments, as
// the other two types stand for a whole day.
QString ApptLabel(const ApptRecord& r) {
    return r.Type == ApptType::Appt
               ? QStringLiteral("%1 %2 %3 \"%4\"")
                     .arg(KindOf(r), r.Date, r.Start_Time, r.Description)
               : QStringLiteral("%1 %2 \"%3\"").arg(KindOf(r), r.Date, r.Description);
}

QString TodoLabel(const TodoRecord& r) {
    return QStringLiteral("To-do %1 %2 \"%3\"").arg(r.Date, r.Priority, r.Description);
}

}  // namespace

// Builds the plan without touching the program's files. The checks go from cheap to costly, and
// each failure returns a plan that holds only a refusal. Dates and times come from options, today
// included, so the same input and options lead to the same plan.
CalendarPlan PlanCalendarImport(const QByteArray& input, const CalendarImportOptions& options,
                                const std::function<bool()>& keepGoing) {
    ical::Init();
    CalendarPlan plan;
    plan.horizon =
        options.horizon.isValid() ? options.horizon : options.today.addYears(kDefaultHorizonYears);
    if (input.size() > kMaxCalendarBytes) {
        plan.refusal = QStringLiteral("The file is larger than %1 MB; it was not read.")
                           .arg(kMaxCalendarBytes >> 20);
        return plan;
    }
    // The UTF-8 mark has to go first, or the first line would not equal BEGIN:VCALENDAR.
    QByteArray bytes = input.startsWith("\xEF\xBB\xBF") ? input.mid(3) : input;
    // Lines are passed to libical as C strings, where a NUL would end a line early. This also
    // turns away UTF-16 text, which has NUL bytes in its ASCII characters.
    if (bytes.contains('\0')) {
        plan.refusal = QStringLiteral("This is not an iCalendar file: it is not text.");
        return plan;
    }
    if (FirstLine(bytes) != "BEGIN:VCALENDAR") {
        plan.refusal = QStringLiteral(
            "This is not an iCalendar file: it does not begin with BEGIN:VCALENDAR.");
        return plan;
    }
    // Tested before parsing, so that the first part of a broken download is not imported as if it
    // were the whole calendar.
    if (LastLine(bytes) != "END:VCALENDAR") {
        plan.refusal = QStringLiteral(
            "The file is cut short: it does not end with END:VCALENDAR. "
            "Nothing was imported.");
        return plan;
    }
    // Has to happen before Source is set up, which refers to bytes and does not copy it.
    if (!IsUtf8Text(bytes)) {
        bytes = FromCp1252(bytes).toUtf8();
        plan.warnings.push_back(
            QStringLiteral("The file is not valid UTF-8; it was read as Windows-1252."));
    }
    // Fed line by line, so that the window's events run (and Cancel is seen) while libical
    // reads a large file.
    struct Source {
        const QByteArray& bytes;
        const std::function<bool()>& keepGoing;
        qsizetype pos = 0;
        int lines = 0;
        bool stopped = false;
    } source{bytes, keepGoing};
    // Reader callback for libical: it captures nothing, so it can be passed as a plain function
    // pointer, and its state comes in through d. Returning nullptr ends the input. A size below 2
    // has no room for a character and the closing NUL.
    auto nextLine = [](char* s, size_t size, void* d) -> char* {
        auto* src = static_cast<Source*>(d);
        if (src->stopped || src->pos >= src->bytes.size() || size < 2) return nullptr;
        if (++src->lines % 4096 == 0 && src->keepGoing && !src->keepGoing()) {
            src->stopped = true;
            return nullptr;
        }
        const qsizetype newline = src->bytes.indexOf('\n', src->pos);
        const qsizetype end = newline < 0 ? src->bytes.size() : newline + 1;
        // A line longer than the buffer is handed over in pieces; pos moves only by what was
        // copied, so the next call goes on in the middle of the line.
        const qsizetype n = std::min<qsizetype>(end - src->pos, qsizetype(size) - 1);
        std::memcpy(s, src->bytes.constData() + src->pos, size_t(n));
        s[n] = '\0';
        src->pos += n;
        return s;
    };
    icalparser* parser = icalparser_new();
    icalparser_set_gen_data(parser, &source);
    ComponentPtr root(icalparser_parse(parser, nextLine));
    // The parsed tree does not depend on the parser, which can go at once; root owns the tree from
    // here.
    icalparser_free(parser);
    // Looked at before root, because a stopped read may still have produced a tree from the lines
    // seen so far.
    if (source.stopped) {
        plan.cancelled = true;
        plan.refusal = QStringLiteral("Reading the file was cancelled.");
        return plan;
    }
    if (!root) {
        plan.refusal = QStringLiteral("The file cannot be read as iCalendar.");
        return plan;
    }
    // The Planner lives only for this statement, while root and its zones last to the end of the
    // function. The records it leaves in the plan hold no pointers into the tree.
    Planner(options, plan, keepGoing).Run(root.get());
    // Refusals can come after many items were already planned, so their records are removed here.
    // The counts and warnings remain.
    if (!plan.refusal.isEmpty()) {
        plan.appts.clear();
        plan.todos.clear();
    }
    return plan;
}

// The first four numbers count records and the last three count items of the file, so one weekly
// event can show as 1 event and many appointments.
QString CalendarPlanText(const CalendarPlan& plan) {
    if (!plan.refusal.isEmpty()) return plan.refusal;
    int appts = 0, titles = 0, notes = 0;
    // The nested choice picks one of three counters, and the increment applies to that one.
    for (const ApptRecord& r : plan.appts)
        ++(r.Type == ApptType::DayTitle ? titles : r.Type == ApptType::DayNotes ? notes : appts);
    const QLocale english(QLocale::English);
    QString text =
        QStringLiteral(
            "%1 appointments, %2 day titles, %3 day notes and %4 to-do items "
            "will be added from %5 events, %6 to-do items and %7 journal "
            "entries of the file.")
            .arg(english.toString(appts), english.toString(titles), english.toString(notes),
                 english.toString(plan.todos.size()), english.toString(plan.events),
                 english.toString(plan.todoItems), english.toString(plan.journals));
    text += QStringLiteral(" Repeating items are stored through %1").arg(StoredDate(plan.horizon));
    // Left out when no series was cut at the horizon.
    if (plan.openEnded + plan.cutAtHorizon > 0)
        text += QStringLiteral(
                    "; %1 of them repeat without end and %2 end later, and their later "
                    "dates are not stored")
                    .arg(plan.openEnded)
                    .arg(plan.cutAtHorizon);
    text += u'.';
    if (!plan.skipped.isEmpty())
        text +=
            QStringLiteral(" %1 items of the file give nothing to add.").arg(plan.skipped.size());
    return text;
}

QStringList CalendarPreviewLines(const CalendarPlan& plan) {
    QStringList lines;
    lines.reserve(plan.appts.size() + plan.todos.size());
    for (const ApptRecord& r : plan.appts) lines.push_back(ApptLabel(r));
    for (const TodoRecord& r : plan.todos) lines.push_back(TodoLabel(r));
    return lines;
}

// Writes the appointments and to-do items in a single WritePlanned call. Each planned record
// carries its key, its fields and a label, and resolve answers for a stored record and a planned
// one whether to replace, skip or leave it.
InterchangeOutcome ImportCalendarPlan(CalendarFiles& files, const CalendarPlan& plan,
                                      const InterchangeProgress& progress) {
    PlannedFile appts;
    appts.handle = files.appt;
    appts.records.reserve(plan.appts.size());
    for (const ApptRecord& r : plan.appts)
        appts.records.push_back({ApptRecordKey(r), ToFields(r), ApptLabel(r)});
    appts.resolve = [](const isam::Fields& stored, const PlannedRecord& planned) -> Resolution {
        ApptRecord s, p;
        FromFields(stored, s);
        FromFields(planned.fields, p);
        // Compared first, so importing the same file again finds its records unchanged instead of
        // reporting a clash.
        if (Carried(s) == Carried(p)) return {Resolution::Unchanged, {}};
        // A day's own notes are never overwritten by a file's.
        if (s.Type == p.Type && p.Type != ApptType::DayNotes && IsOccurrenceOf(s, p))
            return {Resolution::Replace, {}};
        // What is left is a clash with something of the user's own, so the stored record stays and
        // the planned one is skipped with a reason worded for its type.
        return {Resolution::Skip, p.Type == ApptType::Appt
                                      ? QStringLiteral("You already have an appointment on: ") +
                                            p.Date + QStringLiteral(" at ") + p.Start_Time
                                  : p.Type == ApptType::DayTitle
                                      ? QStringLiteral("You already have a DayTitle on: ") + p.Date
                                      : QStringLiteral("the day already has notes")};
    };
    PlannedFile todos;
    todos.handle = files.todo;
    todos.records.reserve(plan.todos.size());
    for (const TodoRecord& r : plan.todos)
        todos.records.push_back({TodoRecordKey(r), ToFields(r), TodoLabel(r)});
    // To-do items have no skip case: a stored record that differs is replaced. The masks are
    // normalised on both sides first, so an empty mask and one without categories do not count as
    // a difference.
    todos.resolve = [](const isam::Fields& stored, const PlannedRecord& planned) -> Resolution {
        TodoRecord s, p;
        FromFields(stored, s);
        FromFields(planned.fields, p);
        s.Categories = ical::CarriedMask(s.Categories);
        p.Categories = ical::CarriedMask(p.Categories);
        return s == p ? Resolution{Resolution::Unchanged, {}} : Resolution{Resolution::Replace, {}};
    };
    InterchangeOutcome out = WritePlanned(files, {appts, todos}, progress);
    // The items skipped while planning join those skipped while writing, so the user sees one
    // list. After a write that was not completed they are left out.
    if (out.Done())
        for (const InterchangeSkip& s : plan.skipped) out.skipped.push_back(s);
    return out;
}

}  // namespace oravel
