/*
 * Turns stored appointments and to-do items into one iCalendar text. ExportCalendar builds a
 * temporary Exporter, whose constructor prepares the calendar component, its time zone and one
 * shared time stamp; Run then walks the appointment file and the to-do file, adding a component
 * for each record that passes the date and type checks. The walks share the calendar tree and a
 * progress counter that also carries the user's cancellation. The tree becomes text only after
 * both walks end without a storage failure or a cancellation.
 */
#include "interchange/ical_export.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <memory>

#include "interchange/ical_support.h"
#include "platform/text/datetext.h"
#include "store/record_ops.h"
#include "store/records.h"

namespace oravel {

namespace {

// Lets unique_ptr release a libical component, which has its own free function and takes its child
// components with it.
struct ComponentFree {
    void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};

// Depends only on its three arguments, so exporting an unchanged record again gives the same UID.
// Replacing characters and cutting the key to 40 can make two keys look alike; the hash is taken
// over the full original key and keeps them apart. Callers that pass a description get a new UID
// when it changes, those that pass an empty one do not.
QString Uid(const QString& kind, const QString& key, const QString& description) {
    const QByteArray hash = QCryptographicHash::hash((kind + key + u'\n' + description).toUtf8(),
                                                     QCryptographicHash::Sha1)
                                .toHex()
                                .left(16);
    QString safeKey = key;
    safeKey.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9.]")), QStringLiteral("_"));
    return QStringLiteral("oravel-%1-%2-%3").arg(kind, safeKey.left(40), QString::fromLatin1(hash));
}

// With is_date set, libical writes a plain date without time or zone, as whole-day entries need.
icaltimetype DateValue(const QDate& d) {
    icaltimetype t = icaltime_null_time();
    t.year = d.year();
    t.month = d.month();
    t.day = d.day();
    t.is_date = 1;
    return t;
}

// Good for one export: components gather in cal_, so a second Run on the same object would add the
// records again.
class Exporter {
  public:
    Exporter(CalendarFiles& files, const CalendarExportOptions& options,
             const InterchangeProgress& progress)
        : files_(files), options_(options), counter_(files.host, progress, RecordCount(files)) {
        ical::Init();
        zone_ = ical::ZoneNamed(QString::fromUtf8(options.zone.id()));
        // UTC is treated like an unknown zone: a null zone_ means no VTIMEZONE is written and
        // Moment gives UTC times.
        if (zone_ == icaltimezone_get_utc_timezone()) zone_ = nullptr;
        cal_.reset(icalcomponent_new_vcalendar());
        icalcomponent_add_property(cal_.get(), icalproperty_new_version("2.0"));
        icalcomponent_add_property(cal_.get(), icalproperty_new_prodid("-//Oravel//Oravel//EN"));
        if (zone_) {
            // Named by its plain location ("Europe/Berlin"), as other programs name zones;
            // libical would put its own prefix before it.
            location_ = QByteArray(icaltimezone_get_location(zone_));
            // The zone's component belongs to libical's own zone data, so a copy is renamed and
            // handed to the calendar, which then owns it.
            icalcomponent* vtz = icalcomponent_new_clone(icaltimezone_get_component(zone_));
            if (icalproperty* id = icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY))
                icalproperty_set_tzid(id, location_.constData());
            icalcomponent_add_component(cal_.get(), vtz);
        }
        // Taken once so that all components carry the same DTSTAMP; a valid options.now replaces
        // the clock and makes the stamp repeatable.
        stamp_ = icaltime_from_timet_with_zone(
            time_t((options.now.isValid() ? options.now : QDateTime::currentDateTimeUtc())
                       .toSecsSinceEpoch()),
            0, icaltimezone_get_utc_timezone());
    }

    // Returns the first storage failure at once. A cancelled walk returns Ok like a finished one,
    // so the counter has to be asked before the to-do walk and again before the text is made.
    int Run(CalendarExport& out) {
        if (options_.appointments && files_.appt != isam::kNoHandle) {
            if (const int c = Appointments(out); c != isam::code::Ok) return c;
        }
        if (options_.todos && files_.todo != isam::kNoHandle && !counter_.WasCancelled()) {
            if (const int c = ToDos(out); c != isam::code::Ok) return c;
        }
        if (counter_.WasCancelled()) {
            out.cancelled = true;
            return isam::code::Ok;
        }
        // The _r variant hands over a buffer the caller must release, so it is copied into the
        // QByteArray before being freed.
        char* text = icalcomponent_as_ical_string_r(cal_.get());
        out.text = QByteArray(text ? text : "");
        icalmemory_free_buffer(text);
        return isam::code::Ok;
    }

  private:
    // The records of both files, for the progress.
    static qint64 RecordCount(CalendarFiles& files) {
        // A file that is not open or whose information cannot be read adds nothing to the total;
        // the export itself goes on.
        qint64 count = 0;
        for (isam::Handle h : {files.appt, files.todo})
            if (isam::FileInfo info;
                h != isam::kNoHandle && files.engine.VmxInfo(h, info) == isam::code::Ok)
                count += info.Record_Count;
        return count;
    }

    // Both limits are inclusive, and an invalid limit leaves that side open.
    bool InRange(const QDate& d) const {
        return d.isValid() && (!options_.from.isValid() || d >= options_.from) &&
               (!options_.through.isValid() || d <= options_.through);
    }

    // With a zone the clock time is kept as it is and TimeProperty names the zone: 09:00 stays
    // 09:00. Without one it is converted: 09:00 at two hours ahead of UTC becomes 07:00 UTC.
    icaltimetype Moment(const QDate& d, const QTime& t) const {
        if (!zone_) {
            // No zone libical knows (or UTC itself): the moment in UTC.
            const QDateTime utc = QDateTime(d, t, options_.zone).toUTC();
            return icaltime_from_timet_with_zone(time_t(utc.toSecsSinceEpoch()), 0,
                                                 icaltimezone_get_utc_timezone());
        }
        icaltimetype v = icaltime_null_time();
        v.year = d.year();
        v.month = d.month();
        v.day = d.day();
        v.hour = t.hour();
        v.minute = t.minute();
        v.second = t.second();
        return v;
    }

    // DTSTART or DTEND of a moment: with the local zone's TZID unless it is in UTC.
    icalproperty* TimeProperty(icalproperty* p, const icaltimetype& v) const {
        if (zone_ && !icaltime_is_utc(v))
            icalproperty_add_parameter(p, icalparameter_new_tzid(location_.constData()));
        return p;
    }

    // Sets what events, journals and to-dos share. Each category gets its own CATEGORIES property,
    // and the linked book number is written only together with a linked name.
    void Common(icalcomponent* c, const QString& uid, const QString& summary, const QString& notes,
                const QString& categoriesMask, const QStringList& group, const QString& linkedName,
                int linkedBook) {
        icalcomponent_set_uid(c, uid.toUtf8().constData());
        icalcomponent_set_dtstamp(c, stamp_);
        icalcomponent_set_summary(c, summary.toUtf8().constData());
        if (!notes.isEmpty()) icalcomponent_set_description(c, notes.toUtf8().constData());
        for (const QString& name : ical::CategoryNames(categoriesMask, group))
            icalcomponent_add_property(c, icalproperty_new_categories(name.toUtf8().constData()));
        if (!linkedName.isEmpty()) {
            ical::AddText(c, "X-ORAVEL-LINKED-NAME", linkedName);
            ical::AddText(c, "X-ORAVEL-LINKED-BOOK", QString::number(linkedBook));
        }
    }

    int Appointments(CalendarExport& out) {
        QString indexKey, key;
        isam::Fields fields;
        int result;
        // Starts at the first day wanted instead of reading the whole file. When no record has
        // exactly that day's key, the following Next read picks up the first record after it.
        if (options_.from.isValid()) {
            result = GetRecord(files_, files_.appt, 0, isam::op::Exact,
                               DayKey(DaySerial(options_.from)), indexKey, key, fields);
            if (result == isam::code::NoRecord)
                result =
                    GetRecord(files_, files_.appt, 0, isam::op::Next, {}, indexKey, key, fields);
        } else {
            result = files_.engine.VmxBof(files_.appt);
            if (result == isam::code::Ok)
                result =
                    GetRecord(files_, files_.appt, 0, isam::op::Next, {}, indexKey, key, fields);
        }
        for (; result == isam::code::Ok; result = GetRecord(files_, files_.appt, 0, isam::op::Next,
                                                            {}, indexKey, key, fields)) {
            if (counter_.Cancelled()) return isam::code::Ok;
            ApptRecord r;
            FromFields(fields, r);
            const auto date = ParseDateTime(r.Date);
            if (!date || !date->date) continue;
            const QDate day = *date->date;
            // Relies on the index running in day order: the first record past the end finishes the
            // walk. The result is still Ok here, so the method reports success.
            if (options_.through.isValid() && day > options_.through) break;
            if (!InRange(day)) continue;
            // A record of another type is passed over and not counted.
            if (r.Type == ApptType::Appt) {
                Appointment(r, key, day);
                ++out.events;
            } else if (r.Type == ApptType::DayTitle) {
                icalcomponent* c = icalcomponent_new_vevent();
                Common(c, Uid(QStringLiteral("T"), key, r.Description), r.Description, r.Notes,
                       r.Categories, options_.apptCategories, r.Linked_Name, r.Linked_Book);
                icalcomponent_set_dtstart(c, DateValue(day));
                // DTEND is exclusive, so a title on 5 March ends on 6 March to cover that one day.
                icalcomponent_set_dtend(c, DateValue(day.addDays(1)));
                Color(c, r.Color);
                icalcomponent_add_component(cal_.get(), c);
                ++out.events;
            } else if (r.Type == ApptType::DayNotes) {
                icalcomponent* c = icalcomponent_new_vjournal();
                // The description is left out of the UID, so editing it keeps the entry's
                // identity.
                Common(c, Uid(QStringLiteral("N"), key, QString()), r.Description, r.Notes,
                       r.Categories, options_.apptCategories, r.Linked_Name, r.Linked_Book);
                icalcomponent_set_dtstart(c, DateValue(day));
                icalcomponent_add_component(cal_.get(), c);
                ++out.journals;
            }
        }
        // NoRecord is the normal end of the file; other codes are real failures and go back to
        // Run.
        return result == isam::code::NoRecord ? isam::code::Ok : result;
    }

    void Color(icalcomponent* c, const QString& color) {
        if (color.isEmpty()) return;
        // The five names are CSS colour names, which COLOR takes; the rest only we know.
        if (ColorPaletteIndex(color) != kDefaultColor)
            icalcomponent_add_property(
                c, icalproperty_new_color(color.toLower().toUtf8().constData()));
        else
            ical::AddText(c, "X-ORAVEL-COLOR", color);
    }

    // An unreadable start counts as midnight and an unreadable end as the start, giving an event
    // of no length. 23:00 to 01:00 on 5 March ends on 6 March; equal times stay on the same day.
    void Appointment(const ApptRecord& r, const QString& key, const QDate& day) {
        const auto start = ParseDateTime(r.Start_Time);
        const auto end = ParseDateTime(r.End_Time);
        const QTime s = start && start->time ? *start->time : QTime(0, 0);
        QTime e = end && end->time ? *end->time : s;
        icalcomponent* c = icalcomponent_new_vevent();
        Common(c, Uid(QStringLiteral("A"), key, r.Description), r.Description, r.Notes,
               r.Categories, options_.apptCategories, r.Linked_Name, r.Linked_Book);
        const icaltimetype begins = Moment(day, s);
        icalcomponent_add_property(c, TimeProperty(icalproperty_new_dtstart(begins), begins));
        // An end before the start runs past midnight.
        const icaltimetype ends = Moment(e < s ? day.addDays(1) : day, e);
        icalcomponent_add_property(c, TimeProperty(icalproperty_new_dtend(ends), ends));
        Color(c, r.Color);
        const auto lead = ParseDateTime(r.Lead_Time);
        // The lead time is stored as a time of day and read as a length: 00:15 gives 900 seconds,
        // so the alarm fires 15 minutes before the start. Zero or unreadable text gives no alarm.
        const int leadSecs = lead && lead->time ? lead->time->msecsSinceStartOfDay() / 1000 : 0;
        if (leadSecs > 0) {
            icalcomponent* alarm = icalcomponent_new_valarm();
            icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
            icaltriggertype trigger;
            // libical writes the trigger as a duration only when its time is null; otherwise it
            // would write the time.
            trigger.time = icaltime_null_time();
            trigger.duration = icaldurationtype_from_int(-leadSecs);
            icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
            icalcomponent_add_property(
                alarm, icalproperty_new_description(r.Description.toUtf8().constData()));
            icalcomponent_add_component(c, alarm);
        }
        icalcomponent_add_component(cal_.get(), c);
    }

    // Reads the file from its beginning and tests every record's date, without stopping early at
    // the last day as Appointments does.
    int ToDos(CalendarExport& out) {
        QString indexKey, key;
        isam::Fields fields;
        int result = files_.engine.VmxBof(files_.todo);
        if (result == isam::code::Ok)
            result = GetRecord(files_, files_.todo, 0, isam::op::Next, {}, indexKey, key, fields);
        for (; result == isam::code::Ok; result = GetRecord(files_, files_.todo, 0, isam::op::Next,
                                                            {}, indexKey, key, fields)) {
            if (counter_.Cancelled()) return isam::code::Ok;
            TodoRecord r;
            FromFields(fields, r);
            const auto date = ParseDateTime(r.Date);
            if (!date || !date->date || !InRange(*date->date)) continue;
            icalcomponent* c = icalcomponent_new_vtodo();
            Common(c, Uid(QStringLiteral("D"), key, QString()), r.Description, r.Notes,
                   r.Categories, options_.todoCategories, r.Linked_Name, r.Linked_Book);
            icalcomponent_set_dtstart(c, DateValue(*date->date));
            const ical::TodoStatus status = ical::StatusOfPriority(r.Priority);
            icalcomponent_add_property(c, icalproperty_new_priority(status.priority));
            icalcomponent_set_status(c, status.status);
            // Keeps the stored priority text next to the standard PRIORITY and STATUS when those
            // alone do not carry it.
            if (status.needsOwnCode) ical::AddText(c, "X-ORAVEL-PRIORITY", r.Priority);
            icalcomponent_add_component(cal_.get(), c);
            ++out.todos;
        }
        return result == isam::code::NoRecord ? isam::code::Ok : result;
    }

    // Files and options are held by reference and must outlive the exporter.
    CalendarFiles& files_;
    const CalendarExportOptions& options_;
    ReadProgress counter_;
    // Owned by libical and not freed here.
    icaltimezone* zone_ = nullptr;
    // Used both for the VTIMEZONE and for the TZID of each time; the two must match or readers
    // cannot find the zone.
    QByteArray location_;
    // Owns the whole tree: a component added to it must not be freed separately.
    std::unique_ptr<icalcomponent, ComponentFree> cal_;
    icaltimetype stamp_{};
};

}  // namespace

CalendarExport ExportCalendar(CalendarFiles& files, const CalendarExportOptions& options,
                              const InterchangeProgress& progress) {
    CalendarExport out;
    out.code = Exporter(files, options, progress).Run(out);
    // Callers never get a partial calendar. Only the text is cleared; the counts keep what was
    // reached.
    if (out.code != isam::code::Ok || out.cancelled) out.text.clear();
    return out;
}

}  // namespace oravel
