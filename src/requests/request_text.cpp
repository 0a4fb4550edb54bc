/*
 * Turns the "|"-separated text of a request into a record or a search description, and formats
 * lines of search results. Each Parse function splits the text with SplitRequest, resets its
 * output and then reads the fields in order through the small Read helpers. An empty string
 * returned means success, anything else is the message for the first field that failed. After a
 * failure the output may be half filled and must not be used. Nothing is stored here and no state
 * is kept between calls.
 */
#include "requests/request_text.h"

#include <QChar>
#include <algorithm>
#include <optional>

#include "platform/text/datetext.h"
#include "store/categories.h"

namespace oravel {

namespace {

// Given to a request whose repeat field is empty, without being looked up in the list of repeat
// types.
constexpr char kRepeatNone[] = "No Repeat";
// The one repeat type a request cannot carry: it needs a day count, which has no field.
constexpr char kRepeatEveryN[] = "Every 'n' Days";
// These two limit how many fields a search may ask to have returned, not how many records it
// finds.
constexpr int kMaxReturned = 12;      // appointment and to-do searches
constexpr int kMaxBookReturned = 32;  // book searches

// One "0" for each category, so the record belongs to none; add requests for appointments and
// to-do items have no field for them.
QString NoCategories() { return QString(kCategoriesPerGroup, u'0'); }

// A field's text as a message quotes it: short, on one line.
QString Quoted(const QString& value) {
    QString shown = value.left(40);
    for (QChar& c : shown) {
        if (c.category() == QChar::Other_Control) c = u' ';
    }
    // Measured on the whole value, so a text of exactly 40 characters is quoted without dots.
    if (value.size() > 40) shown += QStringLiteral("...");
    return u'"' + shown + u'"';
}

// Numbers count from 1 as the client counts them, so f[0] in the parsers is field 1 in a message.
QString FieldName(int number, const char* name) {
    return QStringLiteral("Field %1 (%2)").arg(number).arg(QLatin1String(name));
}

bool HasControl(const QString& value, bool multiLine) {
    for (const QChar c : value) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) continue;  // printable ASCII
        // This category also covers DEL and the range 0x80 to 0x9f, which a plain test for values
        // below 0x20 would miss.
        if (c.category() != QChar::Other_Control) continue;
        if (multiLine && (c == u'\t' || c == u'\r' || c == u'\n')) continue;
        return true;
    }
    return false;
}

// The fields of a request of `count` fields, or why it cannot be one. `multiLine` lists the
// (1-based) fields that may hold line breaks and tabs: the notes.
QString SplitRequest(const QString& text, const char* item, int count,
                     std::initializer_list<int> multiLine, QStringList& fields) {
    // Checked before any scanning, so the work done on an oversized request stays small.
    if (text.size() > kMaxRequestLength) {
        return QStringLiteral("The request is longer than %1 characters.").arg(kMaxRequestLength);
    }
    // Bars end fields instead of separating them: "a|b|" has two bars and two fields.
    const qsizetype bars = text.count(u'|');
    if (bars == 0) {
        return QStringLiteral("The request has no fields: every field must end with \"|\".");
    }
    if (bars > kTransferFieldCount) {
        return QStringLiteral("The request has more than %1 fields.").arg(kTransferFieldCount);
    }
    // Text after the last bar would be dropped; when it is the write mode, "only when free"
    // silently became "replace". A line end after it is no field and is let through.
    if (const QString tail = text.mid(text.lastIndexOf(u'|') + 1); !tail.trimmed().isEmpty()) {
        return QStringLiteral(
                   "The request ends with %1 after its last \"|\": every field must "
                   "end with \"|\", the last one too.")
            .arg(Quoted(tail));
    }
    // The fields as SplitTransferText reads them, the first `count` of them kept.
    fields.clear();
    fields.reserve(count);
    int last = 0;  // the last field past `count` with anything in it
    qsizetype start = 0;
    // Runs past `count` so that surplus fields with content are noticed, while empty ones are
    // tolerated. With a `count` of 9, twelve bars and text in field 12, `last` ends as 12 and the
    // request is refused; were fields 10 to 12 empty it would pass. The bar limit above ensures
    // that no field lies beyond this loop.
    for (int n = 1; n <= kTransferFieldCount; ++n) {
        const qsizetype bar = text.indexOf(u'|', start);
        if (bar < 0) break;
        if (n <= count)
            fields << text.mid(start, bar - start);
        else if (bar > start)
            last = n;
        start = bar + 1;
    }
    while (fields.size() < count) fields << QString();
    // By now a request with too few fields has been padded with empty ones, so the parsers can
    // index up to `count` - 1 and decide themselves which fields may be empty.
    if (last > 0) {
        return QStringLiteral("The request has %1 fields; %2 takes %3.")
            .arg(last)
            .arg(QLatin1String(item))
            .arg(count);
    }
    // Runs last, when the fields past `count` are known to be empty and need no look.
    for (int i = 1; i <= count; ++i) {
        bool lines = false;
        for (int m : multiLine) lines = lines || m == i;
        if (HasControl(fields[i - 1], lines)) {
            return QStringLiteral("Field %1 holds a control character.").arg(i);
        }
    }
    return {};
}

// A day of the years 1900 to 9999.
QString ReadDate(const QString& value, int number, const char* name, const QDate& today,
                 QDate& date) {
    // `date` is written only on success; the caller's value survives a refusal.
    if (value.trimmed().isEmpty()) return FieldName(number, name) + QStringLiteral(" is empty.");
    const std::optional<ParsedDateTime> parsed = ParseDateTime(value, today);
    // The parser may recognize a text that holds only a time, so the date part is tested
    // separately.
    if (!parsed || !parsed->date) {
        return FieldName(number, name) + QStringLiteral(" is not a date: ") + Quoted(value) + u'.';
    }
    // Both ends are included: 1 January 1900 and 31 December 9999 pass.
    if (*parsed->date < QDate(1900, 1, 1) || parsed->date->year() > 9999) {
        return FieldName(number, name) + QStringLiteral(" is outside the years 1900 to 9999: ") +
               Quoted(value) + u'.';
    }
    date = *parsed->date;
    return {};
}

QString ReadTime(const QString& value, int number, const char* name, QTime& time) {
    // Callers deal with an empty field before coming here, because its meaning differs: an error
    // for a start time, the start itself for an end time, "00:00" for a lead time.
    const std::optional<ParsedDateTime> parsed = ParseDateTime(value);
    if (!parsed || !parsed->time) {
        return FieldName(number, name) + QStringLiteral(" is not a time: ") + Quoted(value) + u'.';
    }
    time = *parsed->time;
    return {};
}

// A time as the records keep it: the 12-hour style shows no seconds, so none are kept, and the
// key matches the text.
QTime StoredPrecision(const QTime& time, int timeStyle) {
    // With style 1, 14:05:30 stays as it is; with other styles it becomes 14:05:00. Milliseconds
    // are dropped either way.
    return timeStyle == 1 ? QTime(time.hour(), time.minute(), time.second())
                          : QTime(time.hour(), time.minute());
}

QString ReadBook(const QString& value, int number, int& book) {
    const QString v = value.trimmed();
    if (v.isEmpty()) {
        book = kWhitePages;
    } else if (v == QLatin1String("1") || v == QLatin1String("2")) {
        // Only the two exact digits get here, so toInt cannot fail, and spellings such as "01" or
        // "+1" are refused.
        book = v.toInt();
    } else {
        return FieldName(number, "book") +
               QStringLiteral(" must be 1 (White Pages) or 2 (Yellow Pages): ") + Quoted(value) +
               u'.';
    }
    return {};
}

// As with the book, the exact digits are compared and an empty field takes the default, here 0
// (write).
QString ReadWriteMode(const QString& value, int number, int& mode) {
    const QString v = value.trimmed();
    if (v.isEmpty()) {
        mode = 0;
    } else if (v == QLatin1String("0") || v == QLatin1String("1")) {
        mode = v.toInt();
    } else {
        return FieldName(number, "write mode") +
               QStringLiteral(" must be 0 (write) or 1 (only when the time is free): ") +
               Quoted(value) + u'.';
    }
    return {};
}

QString ReadRepeat(const QString& value, int number, const QStringList& types, QString& repeat) {
    const QString v = value.trimmed();
    if (v.isEmpty()) {
        repeat = QString::fromLatin1(kRepeatNone);
        return {};
    }
    for (const QString& type : types) {
        // The client may write the type in upper or lower case, but the list's spelling is what
        // gets stored. The test below looks at the list's entry too, so it catches the day-count
        // type in whatever case it was sent.
        if (type.compare(v, Qt::CaseInsensitive) != 0) continue;
        if (type == QLatin1String(kRepeatEveryN)) {
            return QStringLiteral(
                "\"Every 'n' Days\" cannot be requested: a request has no "
                "field for the number of days.");
        }
        repeat = type;
        return {};
    }
    return FieldName(number, "repeat type") + QStringLiteral(" is not a repeat type: ") +
           Quoted(value) + u'.';
}

// The last date of a series: empty means the first date; a series may not run on for more
// than kMaxSeriesYears.
QString ReadThrough(const QString& value, int number, const QDate& first, const QDate& today,
                    QDate& through) {
    if (value.trimmed().isEmpty()) {
        // The series then starts and ends on the same day.
        through = first;
        return {};
    }
    if (QString error = ReadDate(value, number, "repeat through", today, through);
        !error.isEmpty()) {
        return error;
    }
    // The day exactly kMaxSeriesYears after the first is still allowed.
    if (through > first.addYears(kMaxSeriesYears)) {
        return FieldName(number, "repeat through") +
               QStringLiteral(" is more than %1 years after the date.").arg(kMaxSeriesYears);
    }
    return {};
}

// A lead time "hh:mm"; empty is "00:00".
QString ReadLeadTime(const QString& value, int number, QString& lead) {
    if (value.trimmed().isEmpty()) {
        lead = QStringLiteral("00:00");
        return {};
    }
    QTime time;
    if (QString error = ReadTime(value, number, "lead time", time); !error.isEmpty()) {
        return error;
    }
    // Built digit by digit to get two places each: 9:05 gives "09:05", and seconds are dropped.
    // The array has no terminating zero, so its size must be passed along below. As the value was
    // read as a time of day, it cannot exceed 23:59.
    const char text[] = {char('0' + time.hour() / 10), char('0' + time.hour() % 10), ':',
                         char('0' + time.minute() / 10), char('0' + time.minute() % 10)};
    lead = QString::fromLatin1(text, sizeof text);  // "hh:mm"
    return {};
}

QString ReadCategories(const QString& value, int number, QString& mask) {
    const QString v = value.trimmed();
    // A mask that is too long is refused, not cut, so no category is lost unnoticed.
    if (v.size() > kCategoriesPerGroup ||
        std::any_of(v.begin(), v.end(), [](QChar c) { return c != u'0' && c != u'1'; })) {
        return FieldName(number, "Categories") +
               QStringLiteral(" must be up to 18 characters 0 or 1: ") + Quoted(value) + u'.';
    }
    // Missing places on the right count as not set: "101" becomes "101" followed by zeros up to
    // kCategoriesPerGroup, and an empty field becomes all zeros.
    mask = v.leftJustified(kCategoriesPerGroup, u'0');
    return {};
}

}  // namespace

// Names are compared with their case, so "adde" is not found. `item` is left alone when the result
// is false.
bool RequestItemFromName(const QString& name, RequestItem& item) {
    static const struct {
        const char* name;
        RequestItem item;
    } kItems[] = {{"ADDE", RequestItem::ADDE},
                  {"TDDE", RequestItem::TDDE},
                  {"PDDE", RequestItem::PDDE},
                  {"SearchDDE", RequestItem::SearchDDE}};
    for (const auto& entry : kItems) {
        if (name == QLatin1String(entry.name)) {
            item = entry.item;
            return true;
        }
    }
    return false;
}

// The inverse of RequestItemFromName; the empty string at the end is for a value outside the
// enumeration.
QString RequestItemName(RequestItem item) {
    switch (item) {
        case RequestItem::ADDE:
            return QStringLiteral("ADDE");
        case RequestItem::TDDE:
            return QStringLiteral("TDDE");
        case RequestItem::PDDE:
            return QStringLiteral("PDDE");
        case RequestItem::SearchDDE:
            return QStringLiteral("SearchDDE");
    }
    return {};
}

// Later steps build on earlier ones: the end time defaults to the start, the series limit counts
// from the first date, and the alarm needs both the key and the lead time. Moving a field's
// reading up or down can therefore break another.
QString ParseApptRequest(const QString& text, const RequestParseOptions& options,
                         ApptRequest& out) {
    QStringList f;
    // Only field 6, the notes, may hold line breaks and tabs.
    if (QString error = SplitRequest(text, "ADDE", kApptRequestFields, {6}, f); !error.isEmpty())
        return error;
    // Reset after the split, so a request that fails there leaves `out` untouched, while later
    // refusals leave it partly filled.
    out = ApptRequest();
    ApptRecord& r = out.record;
    const QString kind = f[0].trimmed();
    if (kind == QLatin1String("1")) {
        r.Type = ApptType::Appt;
    } else if (kind == QLatin1String("2")) {
        r.Type = ApptType::DayTitle;
    } else {
        return FieldName(1, "kind") +
               QStringLiteral(" must be 1 (appointment) or 2 (day title): ") + Quoted(f[0]) + u'.';
    }
    if (QString e = ReadDate(f[1], 2, "date", options.today, out.first); !e.isEmpty()) return e;

    if (r.Type == ApptType::DayTitle) {
        // A day title starts at midnight, and whatever field 3 holds is ignored.
        out.start = QTime(0, 0);
    } else {
        if (f[2].trimmed().isEmpty()) return FieldName(3, "start time") + " is empty.";
        if (QString e = ReadTime(f[2], 3, "start time", out.start); !e.isEmpty()) return e;
        out.start = StoredPrecision(out.start, options.timeStyle);
    }
    // An empty end time makes the appointment end when it starts, which for a day title is
    // midnight.
    QTime end = out.start;
    if (!f[3].trimmed().isEmpty()) {
        if (QString e = ReadTime(f[3], 4, "end time", end); !e.isEmpty()) return e;
        end = StoredPrecision(end, options.timeStyle);
    }
    // Made from the values already cut to stored precision, so that texts and key agree: with a
    // style without seconds, 14:05:30 has become 14:05:00 before either is built.
    r.Date = StoredDate(out.first);
    r.Start_Time = StoredTime(out.start, options.timeStyle);
    r.End_Time = StoredTime(end, options.timeStyle);
    r.Description = f[4];
    r.Notes = f[5];
    r.Linked_Name = f[6];
    if (QString e = ReadBook(f[7], 8, r.Linked_Book); !e.isEmpty()) return e;
    if (QString e = ReadLeadTime(f[8], 9, r.Lead_Time); !e.isEmpty()) return e;
    if (QString e = ReadRepeat(f[9], 10, options.repeatTypes, out.repeatType); !e.isEmpty())
        return e;
    if (QString e = ReadThrough(f[10], 11, out.first, options.today, out.through); !e.isEmpty())
        return e;
    if (QString e = ReadWriteMode(f[11], 12, out.writeMode); !e.isEmpty()) return e;
    r.Categories = NoCategories();
    // The keys from the day and time just read, as ApptRecordKey and ApptAlarmKey would get
    // them back from the stored texts: reading those texts again cost more than the rest of
    // the request.
    out.key = DateTimeKey(out.first, out.start);
    // Must follow the reading of field 9, since the alarm is worked out from the key and the lead
    // time together.
    r.Alarm_Time = AlarmKey(TextValue(out.key), r.Lead_Time);
    return {};
}

// Works like ParseApptRequest without the times: the date is read first because the series limit
// counts from it.
QString ParseTodoRequest(const QString& text, const RequestParseOptions& options,
                         TodoRequest& out) {
    QStringList f;
    if (QString error = SplitRequest(text, "TDDE", kTodoRequestFields, {4}, f); !error.isEmpty())
        return error;
    out = TodoRequest();
    TodoRecord& r = out.record;
    if (QString e = ReadDate(f[0], 1, "date", options.today, out.first); !e.isEmpty()) return e;
    r.Date = StoredDate(out.first);
    r.Description = f[1];
    // Blanks around the priority are removed, but its text is not checked here.
    r.Priority = f[2].trimmed();
    r.Notes = f[3];
    r.Linked_Name = f[4];
    if (QString e = ReadBook(f[5], 6, r.Linked_Book); !e.isEmpty()) return e;
    if (QString e = ReadRepeat(f[6], 7, options.repeatTypes, out.repeatType); !e.isEmpty())
        return e;
    if (QString e = ReadThrough(f[7], 8, out.first, options.today, out.through); !e.isEmpty())
        return e;
    if (QString e = ReadWriteMode(f[8], 9, out.writeMode); !e.isEmpty()) return e;
    r.Categories = NoCategories();
    // Worked out from the record itself, so it has to come after the date has been filled in.
    r.Date_Index = TodoIndexDate(r);
    return {};
}

QString ParsePhoneRequest(const QString& text, PhoneRecord& out) {
    QStringList f;
    if (QString error = SplitRequest(text, "PDDE", kPhoneRequestFields, {23}, f); !error.isEmpty())
        return error;
    out = PhoneRecord();
    PhoneRecord& r = out;
    // Pointers into `out` in the order of the request's fields: f[0] goes to Name_as_Listed, f[33]
    // to Other_Phone. The position alone decides where a field lands, so an entry added or moved
    // here changes what clients must send. The list must fill all kPhoneRequestFields places,
    // because one left out would be a null pointer in the loop below.
    QString* const kOrder[kPhoneRequestFields] = {&r.Name_as_Listed,
                                                  &r.Company,
                                                  &r.Title,
                                                  &r.Primary_Address1,
                                                  &r.Primary_Address2,
                                                  &r.Primary_City,
                                                  &r.Primary_State,
                                                  &r.Primary_Zip,
                                                  &r.Primary_Country,
                                                  &r.Last_Name,
                                                  &r.First_Name,
                                                  &r.Secondary_Address1,
                                                  &r.Secondary_Address2,
                                                  &r.Secondary_City,
                                                  &r.Secondary_State,
                                                  &r.Secondary_Zip,
                                                  &r.Secondary_Country,
                                                  &r.Business_Phone,
                                                  &r.Home_Phone,
                                                  &r.Car_Phone,
                                                  &r.Fax_Phone,
                                                  &r.Categories,
                                                  &r.Notes,
                                                  &r.Salutation,
                                                  &r.Birthdate,
                                                  &r.Spouse,
                                                  &r.Custom1,
                                                  &r.Custom2,
                                                  &r.Custom3,
                                                  &r.Custom4,
                                                  &r.Custom5,
                                                  &r.Custom6,
                                                  &r.Pager_Phone,
                                                  &r.Other_Phone};
    for (int i = 0; i < kPhoneRequestFields; ++i) *kOrder[i] = f[i];
    // The loop has already copied field 22 as sent; this replaces it with the checked and padded
    // mask.
    if (QString e = ReadCategories(f[21], 22, r.Categories); !e.isEmpty()) return e;

    // Last name "Smith" and first name "Ann" give "Smith, Ann"; without a last name the company
    // becomes the name. A name the client gave is kept.
    if (r.Name_as_Listed.isEmpty()) {
        r.Name_as_Listed =
            !r.Last_Name.isEmpty() ? r.Last_Name + QStringLiteral(", ") + r.First_Name : r.Company;
    }
    // Done before the check for an empty name, and for built names as well as given ones.
    r.Name_as_Listed = WithoutLeadingBlanks(r.Name_as_Listed);
    // A listing under an empty key could never be listed, opened or deleted again.
    if (r.Name_as_Listed.trimmed().isEmpty()) {
        return QStringLiteral(
            "The listing has no name: fields 1 (Name_as_Listed), 10 "
            "(Last_Name) and 2 (Company) are all empty.");
    }
    // What the telephone dialog gives a new listing: the usual number labels, and the first
    // number given as the one to dial.
    r.Car_Label = QStringLiteral("Car");
    r.Fax_Label = QStringLiteral("Fax");
    r.Pager_Label = QStringLiteral("Pager");
    r.Other_Label = QStringLiteral("Other");
    // The order defines the numbering of Dial_Number, 1 for business to 6 for other, and is not
    // that of the request, where the pager and other numbers come last of all fields.
    const QString* const kNumbers[] = {&r.Business_Phone, &r.Home_Phone,  &r.Car_Phone,
                                       &r.Fax_Phone,      &r.Pager_Phone, &r.Other_Phone};
    // Stays 1 when the listing has no number at all. With only a fax number the loop stops at i =
    // 3 and sets 4.
    r.Dial_Number = 1;
    for (int i = 0; i < 6; ++i) {
        if (!kNumbers[i]->trimmed().isEmpty()) {
            r.Dial_Number = i + 1;
            break;
        }
    }
    return {};
}

// Unlike the add requests, this one may use all kTransferFieldCount fields: four fixed ones, then
// the numbers of the fields to return. The text to search for, field 3, may hold line breaks and
// tabs so that notes can be searched.
QString ParseSearchRequest(const QString& text, SearchRequest& out) {
    QStringList f;
    if (QString error = SplitRequest(text, "SearchDDE", kTransferFieldCount, {3}, f);
        !error.isEmpty())
        return error;
    out = SearchRequest();
    const QString what = f[0].trimmed();
    if (what == QLatin1String("A")) {
        out.in = SearchIn::Appointments;
    } else if (what == QLatin1String("T")) {
        out.in = SearchIn::ToDos;
    } else if (what == QLatin1String("W")) {
        out.in = SearchIn::WhitePages;
    } else if (what == QLatin1String("Y")) {
        out.in = SearchIn::YellowPages;
    } else {
        return FieldName(1, "what to search") +
               QStringLiteral(
                   " must be A (appointments), T (to-do items), W (White Pages) or Y "
                   "(Yellow Pages): ") +
               Quoted(f[0]) + u'.';
    }
    // Settled before the other fields, because the range of field numbers, the permitted actions
    // and the limit on returned fields all depend on it.
    const bool book = out.in == SearchIn::WhitePages || out.in == SearchIn::YellowPages;
    const int count = SearchFieldCount(out.in);

    const QString field = f[1].trimmed();
    // Starts as true because an empty field skips toInt and counts as 0.
    bool ok = true;
    out.field = field.isEmpty() ? 0 : field.toInt(&ok);
    // -1 is accepted for appointments and to-do items only; a book search starts at 0.
    if (!ok || out.field < (book ? 0 : -1) || out.field > count) {
        return FieldName(2, "field to compare") +
               (book ? QStringLiteral(" must be a number from 0 to %1: ").arg(count)
                     : QStringLiteral(" must be a number from -1 to %1: ").arg(count)) +
               Quoted(f[1]) + u'.';
    }
    // Not trimmed, so blanks at either end are part of what must match.
    out.text = f[2];
    out.action = f[3].trimmed();
    // Only a book search has its action checked; for appointments and to-do items the trimmed text
    // is passed on as it came.
    if (book && !out.action.isEmpty() && out.action != QLatin1String("1") &&
        out.action != QLatin1String("2")) {
        return FieldName(4, "action") +
               QStringLiteral(" of a book search must be empty (open), 1 (list) or 2 (dial): ") +
               Quoted(f[3]) + u'.';
    }
    const int most = book ? kMaxBookReturned : kMaxReturned;
    // Empty fields between the numbers are skipped, so "3||7|" returns fields 3 and 7. Order and
    // repetitions are kept as the client gave them.
    for (int i = 5; i <= kTransferFieldCount; ++i) {
        const QString value = f[i - 1].trimmed();
        if (value.isEmpty()) continue;
        const int number = value.toInt(&ok);
        if (!ok || number < 1 || number > count) {
            return QStringLiteral("Field %1 (field to return) must be a number from 1 to %2: ")
                       .arg(i)
                       .arg(count) +
                   Quoted(f[i - 1]) + u'.';
        }
        // Tested before appending, so exactly `most` numbers are accepted and the next one is
        // refused.
        if (out.returned.size() == most) {
            return QStringLiteral("A search returns at most %1 fields.").arg(most);
        }
        out.returned << number;
    }
    return {};
}

// Both books share one record layout and so one count. ParseSearchRequest takes this as the upper
// limit for the field to compare and for each field to return.
int SearchFieldCount(SearchIn in) {
    switch (in) {
        case SearchIn::Appointments:
            return kApptFieldCount;
        case SearchIn::ToDos:
            return kTodoFieldCount;
        case SearchIn::WhitePages:
        case SearchIn::YellowPages:
            return kPhoneFieldCount;
    }
    return 0;
}

// Finds `text` anywhere in the value, so "ann" matches "Joanna". An empty text is contained in
// every value and matches them all.
bool SearchMatches(const QString& value, const QString& text) {
    return value.contains(text, Qt::CaseInsensitive);
}

// Here the bar stands before each value, while in a request it stands after: "a" and "b" give
// "|a|b" and a line end. An empty value still gets its bar, so a client can count positions.
QString SearchResultLine(const QStringList& values) {
    QString line;
    for (const QString& v : values) line += u'|' + v;
    return line + QStringLiteral("\r\n");
}

}  // namespace oravel
