/*
 * Turns the calendar set's record structs into engine field lists and back, and builds the text
 * keys those records are stored and found by. A layout table for each struct drives the shared
 * templates, and the public overloads only pair a struct with its table. Going out, members are
 * appended in table order; coming in, each position is read into its member, with unusable values
 * replaced by empty text or 0. The key functions read the stored date and time text, turn it into
 * day serials and print those in fixed patterns, so the pattern used decides how keys compare.
 * Nothing is shared between calls except constant tables and name lists built on first use.
 */
#include "store/records.h"

#include <cmath>
#include <iterator>
#include <variant>

#include "platform/text/datetext.h"

namespace oravel {

namespace {

// One field of a layout: its name as reports show it and the member that holds it. The tables
// below are the single description of each layout; conversion and field names follow them.
template <class R>
struct FieldDef {
    const char* name;
    // The variant's alternatives are the field types a layout can have. std::visit compiles its
    // lambda for each of them, so a new type here also needs an AsText and a ReadValue overload.
    std::variant<QString R::*, int R::*, double R::*> member;
};

// The shown name is the member's own spelling, so renaming a struct member also renames the field
// in the name lists.
#define F(R, m) \
    FieldDef<R> { #m, &R::m }

// The order of entries is the stored order. The index constants count positions in it from 1:
// Linked_Name is 8th (kApptLinkedNameIndex) and Alarm_Time 10th (kApptAlarmIndex), so an entry
// moved here must move there and in kApptFormat too.
const FieldDef<ApptRecord> kApptLayout[] = {
    F(ApptRecord, Type),       F(ApptRecord, Date),        F(ApptRecord, Start_Time),
    F(ApptRecord, End_Time),   F(ApptRecord, Description), F(ApptRecord, Color),
    F(ApptRecord, Notes),      F(ApptRecord, Linked_Name), F(ApptRecord, Linked_Book),
    F(ApptRecord, Alarm_Time), F(ApptRecord, Lead_Time),   F(ApptRecord, Categories),
};

// Linked_Name must stay 5th and Date_Index 7th, to agree with kTodoLinkedNameIndex and
// kTodoDateIndex.
const FieldDef<TodoRecord> kTodoLayout[] = {
    F(TodoRecord, Date),       F(TodoRecord, Description), F(TodoRecord, Priority),
    F(TodoRecord, Notes),      F(TodoRecord, Linked_Name), F(TodoRecord, Linked_Book),
    F(TodoRecord, Date_Index), F(TodoRecord, Categories),
};

// Dial_Number is the 35th entry because kPhoneFormat has its one integer after 34 text fields; a
// text field added before it would shift the two apart.
const FieldDef<PhoneRecord> kPhoneLayout[] = {
    F(PhoneRecord, Name_as_Listed),
    F(PhoneRecord, Company),
    F(PhoneRecord, Title),
    F(PhoneRecord, Primary_Address1),
    F(PhoneRecord, Primary_Address2),
    F(PhoneRecord, Primary_City),
    F(PhoneRecord, Primary_State),
    F(PhoneRecord, Primary_Zip),
    F(PhoneRecord, Primary_Country),
    F(PhoneRecord, Last_Name),
    F(PhoneRecord, First_Name),
    F(PhoneRecord, Secondary_Address1),
    F(PhoneRecord, Secondary_Address2),
    F(PhoneRecord, Secondary_City),
    F(PhoneRecord, Secondary_State),
    F(PhoneRecord, Secondary_Zip),
    F(PhoneRecord, Secondary_Country),
    F(PhoneRecord, Business_Phone),
    F(PhoneRecord, Home_Phone),
    F(PhoneRecord, Car_Phone),
    F(PhoneRecord, Car_Label),
    F(PhoneRecord, Fax_Phone),
    F(PhoneRecord, Fax_Label),
    F(PhoneRecord, Categories),
    F(PhoneRecord, Notes),
    F(PhoneRecord, Salutation),
    F(PhoneRecord, Birthdate),
    F(PhoneRecord, Spouse),
    F(PhoneRecord, Custom1),
    F(PhoneRecord, Custom2),
    F(PhoneRecord, Custom3),
    F(PhoneRecord, Custom4),
    F(PhoneRecord, Custom5),
    F(PhoneRecord, Custom6),
    F(PhoneRecord, Dial_Number),
    F(PhoneRecord, Pager_Phone),
    F(PhoneRecord, Other_Phone),
    F(PhoneRecord, Pager_Label),
    F(PhoneRecord, Other_Label),
};

// Without the two country fields the positions differ from kPhoneLayout after Primary_Zip:
// Last_Name is 9th here and 10th there. An old list therefore has to be read with this table and
// copied member by member.
const FieldDef<OldPhoneRecord> kOldPhoneLayout[] = {
    F(OldPhoneRecord, Name_as_Listed),
    F(OldPhoneRecord, Company),
    F(OldPhoneRecord, Title),
    F(OldPhoneRecord, Primary_Address1),
    F(OldPhoneRecord, Primary_Address2),
    F(OldPhoneRecord, Primary_City),
    F(OldPhoneRecord, Primary_State),
    F(OldPhoneRecord, Primary_Zip),
    F(OldPhoneRecord, Last_Name),
    F(OldPhoneRecord, First_Name),
    F(OldPhoneRecord, Secondary_Address1),
    F(OldPhoneRecord, Secondary_Address2),
    F(OldPhoneRecord, Secondary_City),
    F(OldPhoneRecord, Secondary_State),
    F(OldPhoneRecord, Secondary_Zip),
    F(OldPhoneRecord, Business_Phone),
    F(OldPhoneRecord, Home_Phone),
    F(OldPhoneRecord, Car_Phone),
    F(OldPhoneRecord, Car_Label),
    F(OldPhoneRecord, Fax_Phone),
    F(OldPhoneRecord, Fax_Label),
    F(OldPhoneRecord, Notes),
};

// Sent_At is the one double among all the layouts, and the reason the double conversions exist.
const FieldDef<NetMessage> kNodeLayout[] = {
    F(NetMessage, Sent_At),   F(NetMessage, Msg_Flag),   F(NetMessage, Msg_Kind),
    F(NetMessage, Payload),   F(NetMessage, Reply_Text), F(NetMessage, Sender),
    F(NetMessage, Recipient),
};

const FieldDef<DocLink> kDocLayout[] = {
    F(DocLink, Doc_Listing),
    F(DocLink, Doc_Title),
    F(DocLink, Doc_File),
    F(DocLink, Doc_Processor),
};

#undef F

// These checks catch a forgotten or extra entry, but not two entries in the wrong order: swapping
// two text members still compiles and would exchange their stored values.
static_assert(std::size(kApptLayout) == kApptFieldCount);
static_assert(std::size(kTodoLayout) == kTodoFieldCount);
static_assert(std::size(kPhoneLayout) == kPhoneFieldCount);
static_assert(std::size(kOldPhoneLayout) == kOldPhoneFieldCount);
static_assert(std::size(kNodeLayout) == kNodeFieldCount);
static_assert(std::size(kDocLayout) == kDocFieldCount);

// N is deduced from the table, so the list has exactly one value for each entry, each added with
// its member's own type rather than as text.
template <class R, size_t N>
isam::Fields ToFieldsOf(const R& r, const FieldDef<R> (&layout)[N]) {
    isam::Fields fields;
    fields.reserve(static_cast<qsizetype>(N));
    for (const FieldDef<R>& def : layout) {
        std::visit([&](auto member) { fields.emplaceBack(r.*member); }, def.member);
    }
    return fields;
}

QString AsText(const QString& v) { return v; }
QString AsText(int v) { return QString::number(v); }
// Required for std::visit to compile, although none of the three layouts that FieldTextOf is used
// with has a double.
QString AsText(double v) { return QString::number(v); }

// Values read from disk may be of any type or missing; what does not convert reads as
// empty or 0 rather than failing the whole record.
void ReadValue(const QVariant& v, QString& out) {
    // Text fields hold text: shared, not converted.
    if (v.metaType().id() == QMetaType::QString)
        out = *static_cast<const QString*>(v.constData());
    else
        out = v.isValid() ? v.toString() : QString();
}
// A missing field arrives as an invalid QVariant, which toInt reports as not converted, so it
// takes the same path to 0 as unreadable text.
void ReadValue(const QVariant& v, int& out) {
    bool ok = false;
    const int value = v.toInt(&ok);
    out = ok ? value : 0;
}
// Text such as "nan" or "inf" converts successfully, so the finite check is what keeps such values
// out of Sent_At, from which a message key is printed.
void ReadValue(const QVariant& v, double& out) {
    bool ok = false;
    const double value = v.toDouble(&ok);
    out = ok && std::isfinite(value) ? value : 0.0;
}

// The range check comes before the table access because callers count from 1: number 8 of an
// appointment is layout[7], its Linked_Name.
template <class R, size_t N>
QString FieldTextOf(const R& r, const FieldDef<R> (&layout)[N], int number) {
    if (number < 1 || number > static_cast<int>(N)) return {};
    return std::visit([&](auto member) { return AsText(r.*member); }, layout[number - 1].member);
}

// Empty text members still add a part, so their neighbours end up separated by more than one
// blank. In r.**text the first star reads the member pointer out of the table and the second
// applies it to the record.
template <class R, size_t N>
QString JoinedTextFieldsOf(const R& r, const FieldDef<R> (&layout)[N]) {
    QStringList parts;
    for (const FieldDef<R>& def : layout) {
        if (const auto* text = std::get_if<QString R::*>(&def.member)) parts << r.**text;
    }
    return parts.join(u' ');
}

// Every member is overwritten even when the result is false, so nothing of the record's former
// content survives. Surplus fields are ignored but still make the result false: for appointments
// 11 or 13 fields both do, only 12 gives true.
template <class R, size_t N>
bool FromFieldsOf(const isam::Fields& fields, R& r, const FieldDef<R> (&layout)[N]) {
    for (size_t i = 0; i < N; ++i) {
        const qsizetype at = static_cast<qsizetype>(i);
        static const QVariant missing;
        const QVariant& value = at < fields.size() ? fields[at] : missing;
        std::visit([&](auto member) { ReadValue(value, r.*member); }, layout[i].member);
    }
    return fields.size() == static_cast<qsizetype>(N);
}

template <class R, size_t N>
QStringList NamesOf(const FieldDef<R> (&layout)[N]) {
    QStringList names;
    for (const FieldDef<R>& def : layout) names << QString::fromLatin1(def.name);
    return names;
}

// Text that parses but holds only a time counts as unreadable here, so no key is ever built on an
// assumed day.
std::optional<QDate> ReadDate(const QString& text) {
    const std::optional<ParsedDateTime> parsed = ParseDateTime(text);
    if (!parsed || !parsed->date) return std::nullopt;
    return parsed->date;
}

// Text without a time part gives no value rather than midnight, which would otherwise become a
// valid key fraction of .00000.
std::optional<QTime> ReadTime(const QString& text) {
    const std::optional<ParsedDateTime> parsed = ParseDateTime(text);
    if (!parsed || !parsed->time) return std::nullopt;
    return parsed->time;
}

}  // namespace

isam::Fields ToFields(const ApptRecord& r) { return ToFieldsOf(r, kApptLayout); }
isam::Fields ToFields(const TodoRecord& r) { return ToFieldsOf(r, kTodoLayout); }
isam::Fields ToFields(const PhoneRecord& r) { return ToFieldsOf(r, kPhoneLayout); }
QString FieldText(const ApptRecord& r, int number) { return FieldTextOf(r, kApptLayout, number); }
QString FieldText(const TodoRecord& r, int number) { return FieldTextOf(r, kTodoLayout, number); }
QString FieldText(const PhoneRecord& r, int number) { return FieldTextOf(r, kPhoneLayout, number); }
QString JoinedTextFields(const ApptRecord& r) { return JoinedTextFieldsOf(r, kApptLayout); }
QString JoinedTextFields(const TodoRecord& r) { return JoinedTextFieldsOf(r, kTodoLayout); }
QString JoinedTextFields(const PhoneRecord& r) { return JoinedTextFieldsOf(r, kPhoneLayout); }

// Returns a 0-based position, while FieldText counts from 1: Company gives 1 here but is field
// number 2 there.
int PhoneFieldIndex(QString PhoneRecord::*member) {
    for (size_t i = 0; i < std::size(kPhoneLayout); ++i) {
        const auto* text = std::get_if<QString PhoneRecord::*>(&kPhoneLayout[i].member);
        if (text && *text == member) return static_cast<int>(i);
    }
    return -1;
}
// Dial_Number is the only integer in the table, so it is the only member found, at 34.
int PhoneFieldIndex(int PhoneRecord::*member) {
    for (size_t i = 0; i < std::size(kPhoneLayout); ++i) {
        const auto* number = std::get_if<int PhoneRecord::*>(&kPhoneLayout[i].member);
        if (number && *number == member) return static_cast<int>(i);
    }
    return -1;
}
isam::Fields ToFields(const OldPhoneRecord& r) { return ToFieldsOf(r, kOldPhoneLayout); }
isam::Fields ToFields(const NetMessage& r) { return ToFieldsOf(r, kNodeLayout); }
isam::Fields ToFields(const DocLink& r) { return ToFieldsOf(r, kDocLayout); }

bool FromFields(const isam::Fields& fields, ApptRecord& r) {
    return FromFieldsOf(fields, r, kApptLayout);
}
bool FromFields(const isam::Fields& fields, TodoRecord& r) {
    return FromFieldsOf(fields, r, kTodoLayout);
}
bool FromFields(const isam::Fields& fields, PhoneRecord& r) {
    return FromFieldsOf(fields, r, kPhoneLayout);
}
bool FromFields(const isam::Fields& fields, OldPhoneRecord& r) {
    return FromFieldsOf(fields, r, kOldPhoneLayout);
}
bool FromFields(const isam::Fields& fields, NetMessage& r) {
    return FromFieldsOf(fields, r, kNodeLayout);
}
bool FromFields(const isam::Fields& fields, DocLink& r) {
    const bool complete = FromFieldsOf(fields, r, kDocLayout);
    // The fixed-width field comes back blank-padded; callers compare it with Name_as_Listed.
    qsizetype end = r.Doc_Listing.size();
    while (end > 0 && r.Doc_Listing[end - 1] == u' ') --end;
    // Only blanks at the end go: leading ones stay, and a listing of nothing but blanks becomes
    // empty. The completeness result was taken from the field count and is not affected.
    r.Doc_Listing.truncate(end);
    return complete;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QStringList& ApptFieldNames() {
    static const QStringList names = NamesOf(kApptLayout);
    return names;
}
const QStringList& TodoFieldNames() {
    static const QStringList names = NamesOf(kTodoLayout);
    return names;
}
const QStringList& PhoneFieldNames() {
    static const QStringList names = NamesOf(kPhoneLayout);
    return names;
}

void BlankAppt(ApptRecord& r) {
    // Copied out first because the assignment below resets the whole record, Categories included.
    const QString categories = r.Categories;
    r = ApptRecord{};
    r.Type = ApptType::Appt;
    r.Linked_Book = kWhitePages;
    r.Lead_Time = QStringLiteral("00:00");
    r.Categories = categories;
}

void BlankTodo(TodoRecord& r) {
    const QString categories = r.Categories;
    r = TodoRecord{};
    r.Linked_Book = kWhitePages;
    r.Categories = categories;
}

// Blanks are removed before the test for emptiness, so "  data" becomes "data/" while "   " stays
// empty and gets no slash.
QString NormalizeDir(const QString& dir) {
    QString normal = WithoutLeadingBlanks(dir);
    if (normal.isEmpty()) return normal;
    if (!normal.endsWith(u'/')) normal += u'/';
    return normal;
}

QString StoredTimeFormat(int timeStyle) {
    return QString::fromLatin1(timeStyle == 1 ? kStoredTimeFormat24 : kStoredTimeFormat12);
}

QString StoredDate(const QDate& date) {
    if (!date.isValid()) return {};
    return FormatDate(date, QString::fromLatin1(kStoredDateFormat));
}

QString StoredTime(const QTime& time, int timeStyle) {
    if (!time.isValid()) return {};
    return FormatSerial(SerialFromTime(time), StoredTimeFormat(timeStyle));
}

// The day and the fraction are printed separately and joined, so the fraction must stay below 1
// when rounded. The last whole second, 23:59:59, is 0.999988 and prints as .99999. One second is
// about 0.0000116 of a day, more than one step of the fifth decimal, so different seconds get
// different keys.
QString DateTimeKey(const QDate& date, const QTime& time) {
    if (!date.isValid() || !time.isValid()) return {};
    // Whole seconds only: a fraction a hair below the next day would print as "1.00000".
    const QTime whole(time.hour(), time.minute(), time.second());
    return FormatNumber(SerialFromDate(date), QStringLiteral("0")) +
           FormatNumber(SerialFromTime(whole), QStringLiteral(".00000"));
}

int DaySerial(const QDate& date) { return static_cast<int>(SerialFromDate(date)); }

QString DayKey(int serial) { return FormatNumber(serial, QStringLiteral("#####")); }

// Stops at the first character that is no digit, so both "35065.43750" and "35065n" give 35065. A
// key that starts with no digit, or is empty, gives 0.
int LeadingDay(const QString& key) {
    int end = 0;
    while (end < key.size() && key.at(end).isDigit()) ++end;
    return key.left(end).toInt();
}

// In plain text order the keys of one day run from the notes "35065" to the title "35065.00000"
// and on to the appointments, such as "35065.43750". The date is read first because all three
// types need it; the start time matters only for type 1.
QString ApptKey(int type, const QString& date, const QString& startTime) {
    const std::optional<QDate> day = ReadDate(date);
    if (!day) return {};
    switch (type) {
        case ApptType::DayNotes:
            return FormatNumber(SerialFromDate(*day), QStringLiteral("#####"));
        case ApptType::DayTitle:
            return DateTimeKey(*day, QTime(0, 0));
        case ApptType::Appt: {
            const std::optional<QTime> start = ReadTime(startTime);
            return start ? DateTimeKey(*day, *start) : QString();
        }
        default:
            return {};
    }
}

// Blanks are stripped twice for different cases: first from the description, so "A" and "  Call"
// give "A - Call", then from the joined line, which would start with a blank when the priority is
// empty. Priority, description and date are all part of the key, so changing one of them changes
// where the record is stored.
QString TodoKey(const QString& priority, const QString& description, const QString& date) {
    const QString line = priority + QStringLiteral(" - ") + WithoutLeadingBlanks(description);
    return WithoutLeadingBlanks(line) + u'\t' + date;
}

QString AlarmKey(double startMoment, const QString& leadTime) {
    if (!std::isfinite(startMoment)) return {};
    const QString lead = leadTime.trimmed();
    const std::optional<QTime> leadBy = lead.isEmpty() ? std::nullopt : ReadTime(lead);
    // This path keeps the seconds of the start moment. A lead time of "00:00" is a valid time and
    // takes the path below instead, which drops them.
    if (!leadBy) return DateTimeKey(DateFromSerial(startMoment), TimeFromSerial(startMoment));
    // The moment's time is taken to the nearest second before the seconds are dropped, so a
    // minute that is not exact in binary (10:10 is 0.42361...) is not pushed back one minute.
    const double moment = startMoment - SerialFromTime(*leadBy);
    const QDate day = DateFromSerial(moment);
    const QTime time = TimeFromSerial(moment);
    if (!day.isValid() || !time.isValid()) return {};
    // Built from hour and minute alone, which is how the seconds are dropped. A start of
    // 35065.43750 with lead "00:15" gives 10:15 and prints 35065.42708; a start at midnight,
    // 35065, with "00:30" falls on the day before and prints 35064.97917.
    return FormatNumber(SerialFromDate(day) + time.hour() / 24.0 + time.minute() / 1440.0,
                        QStringLiteral("00000.00000"));
}

// As text, "35065n" sorts after "35065" and before "35066", so the mark for notes does not move a
// record out of its day.
QString IndexDate(const QDate& date, bool hasNotes) {
    if (!date.isValid()) return {};
    QString key = FormatNumber(SerialFromDate(date), QStringLiteral("00000"));
    if (hasNotes) key += u'n';
    return key;
}

QString IndexDate(const QString& date, bool hasNotes) {
    const std::optional<QDate> day = ReadDate(date);
    return day ? IndexDate(*day, hasNotes) : QString();
}

QString ApptRecordKey(const ApptRecord& r) { return ApptKey(r.Type, r.Date, r.Start_Time); }

// The moment is taken back from the printed key, which is rounded to five decimals. For 10:10 the
// key's .42361 is 36599.9 seconds, and AlarmKey's rounding to the nearest second restores 10:10:00
// before the seconds are dropped.
QString ApptAlarmKey(const ApptRecord& r) {
    const QString key = ApptRecordKey(r);
    if (key.isEmpty()) return {};
    return AlarmKey(TextValue(key), r.Lead_Time);
}

QString TodoRecordKey(const TodoRecord& r) { return TodoKey(r.Priority, r.Description, r.Date); }

// Any character in Notes counts, even a single blank. The result depends on both Date and Notes,
// so Date_Index has to be rebuilt when either changes.
QString TodoIndexDate(const TodoRecord& r) { return IndexDate(r.Date, !r.Notes.isEmpty()); }

QString PhoneRecordKey(const PhoneRecord& r) { return r.Name_as_Listed; }

// The zero-padded serial makes the messages of one recipient and kind sort by time as text.
// Msg_Flag, Payload and Reply_Text are not in the key, so they can change without moving the
// record.
QString NetMessageKey(const NetMessage& r) {
    return r.Recipient + u'[' + FormatNumber(r.Msg_Kind, QStringLiteral("0")) + u']' +
           FormatNumber(r.Sent_At, QStringLiteral("00000.00000"));
}

QString DirectoryEntryKey(const QString& setName) { return setName; }

// The opening bracket keeps a list apart from a directory entry, whose key is the bare set name.
QString DistributionListKey(const QString& listName) { return u'[' + listName + u']'; }

// Leading zeros make text order follow number order for up to ten digits: 42 becomes "0000000042".
// Numbers of that size pass through double exactly.
QString DocLinkKey(qint64 number) {
    return FormatNumber(static_cast<double>(number), QStringLiteral("0000000000"));
}

// The whole name has to match apart from letter case, so "red " with a trailing blank gives the
// default colour.
int ColorPaletteIndex(const QString& colorName) {
    static const struct {
        const char* name;
        int index;
    } kColors[] = {{"red", 12}, {"green", 10}, {"blue", 9}, {"grey", 8}, {"black", 0}};
    for (const auto& color : kColors) {
        if (colorName.compare(QLatin1String(color.name), Qt::CaseInsensitive) == 0) {
            return color.index;
        }
    }
    return kDefaultColor;
}

bool IsPhoneColor(const QString& colorName) {
    return colorName.compare(QLatin1String("phone"), Qt::CaseInsensitive) == 0;
}

// Each field must be closed by its own bar: "a|b|c" gives "a", "b" and 48 empty fields, and "c" is
// dropped. Two bars in a row give an empty field in between, so later fields keep their numbers.
QStringList SplitTransferText(const QString& text) {
    QStringList fields;
    fields.reserve(kTransferFieldCount);
    qsizetype start = 0;
    while (fields.size() < kTransferFieldCount) {
        const qsizetype bar = text.indexOf(u'|', start);
        if (bar < 0) break;
        fields << text.mid(start, bar - start);
        // After a bar at the very end this equals the text's length; the next search then finds
        // nothing and the loop ends.
        start = bar + 1;
    }
    while (fields.size() < kTransferFieldCount) fields << QString();
    return fields;
}

}  // namespace oravel
