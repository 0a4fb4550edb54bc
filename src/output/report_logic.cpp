/*
 * Turns the engine's stored records into report rows, and converts page values between inches and
 * the user's unit. ColumnOf resolves each field name once per run into a cell kind and a stored
 * position, so the record loop in GenerateReport needs no name lookups. That loop tests the date,
 * then the categories, then the compared field, and adds a row when all of them pass. The row
 * number given there is also the record's place in NotesKeyFile, and a key read back from it can
 * be handed to ReadRecordNotes. PlanComparison's message has to be looked at before a run, because
 * GenerateReport makes no comparison when there is one.
 */
#include "output/report_logic.h"

#include <QDir>
#include <cmath>
#include <vector>

#include "platform/text/datetext.h"
#include "store/record_ops.h"
#include "store/records.h"

namespace oravel {
namespace {

using isam::code::Ok;

// The catalogue is in two halves because the six custom captions go between them; AvailableFields
// joins 26 names, 6 captions and 6 names.
const QStringList& PhoneFieldsBeforeLabels() {
    static const QStringList names{
        "Name_as_Listed",     "Company",        "Title",           "Primary_Address1",
        "Primary_Address2",   "Primary_City",   "Primary_State",   "Primary_Zip",
        "Primary_Country",    "Last_Name",      "First_Name",      "Secondary_Address1",
        "Secondary_Address2", "Secondary_City", "Secondary_State", "Secondary_Zip",
        "Secondary_Country",  "Business_Phone", "Home_Phone",      "Car_Label",
        "Car_Phone",          "Fax_Label",      "Fax_Phone",       "Salutation",
        "Birthdate",          "Spouse"};
    return names;
}

const QStringList& PhoneFieldsAfterLabels() {
    static const QStringList names{"Notes",       "Pager_Phone", "Pager_Label",
                                   "Other_Phone", "Other_Label", "Categories"};
    return names;
}

// Where a telephone field of the catalogue is in the stored record.
int PhoneStoredIndex(const QString& name, const QStringList& labels) {
    // Built on the first call and kept, so later lookups need not search the stored names.
    static const QHash<QString, int> byName = [] {
        QHash<QString, int> h;
        const QStringList stored = PhoneFieldNames();
        for (int i = 0; i < stored.size(); ++i) h.insert(stored[i], i);
        return h;
    }();
    // A custom label names its Custom field; of two equal labels the first wins.
    for (int i = 0; i < labels.size() && i < 6; ++i)
        if (labels[i] == name) return PhoneFieldIndex(&PhoneRecord::Custom1) + i;
    // Reached when no caption matched, so a caption spelled like a stored field, say "Title",
    // takes that name over. An unknown name gives -1.
    return byName.value(name, -1);
}

// How one column's cell is made from a stored record.
enum class CellKind { Text, Notes, Categories, Type, Date, Empty };
// The default is what a name without a stored field gets: the column keeps its place in the grid
// and its cells stay empty.
struct Column {
    CellKind kind = CellKind::Empty;
    int index = -1;  // stored field
};

// Stored positions of the fields that get special treatment; -1 means the source has none, for
// which Text returns an empty string.
struct SourceLayout {
    int notes = -1, categories = -1, date = -1;
};

// The values stand in the order notes, categories, date. They must match the stored record order,
// as nothing here checks them against the field names.
SourceLayout LayoutOf(ReportSource source) {
    switch (source) {
        case ReportSource::Appt:
            return {6, 11, 1};
        case ReportSource::Todo:
            return {3, 7, 0};
        default:
            return {PhoneFieldIndex(&PhoneRecord::Notes), PhoneFieldIndex(&PhoneRecord::Categories),
                    -1};
    }
}

int StoredIndex(ReportSource source, const QString& name, const QStringList& labels) {
    if (IsPhoneSource(source)) return PhoneStoredIndex(name, labels);
    const QStringList& stored = source == ReportSource::Appt ? ApptFieldNames() : TodoFieldNames();
    return int(stored.indexOf(name));
}

// The special names are tested before the stored names, or "Notes" would come out as plain text
// instead of "Yes". "Date" is special for appointments and to-dos only; in a telephone book it can
// still be a caption.
Column ColumnOf(ReportSource source, const QString& name, const QStringList& labels) {
    const SourceLayout layout = LayoutOf(source);
    if (name == "Notes") return {CellKind::Notes, layout.notes};
    if (name == "Categories") return {CellKind::Categories, layout.categories};
    if (!IsPhoneSource(source) && name == "Date") return {CellKind::Date, layout.date};
    if (source == ReportSource::Appt && name == "Type") return {CellKind::Type, 0};
    const int index = StoredIndex(source, name, labels);
    return index < 0 ? Column{} : Column{CellKind::Text, index};
}

// An unknown type number gives an empty text, which is then both shown and compared.
QString TypeText(int type) {
    switch (type) {
        case ApptType::Appt:
            return QStringLiteral("Appt");
        case ApptType::DayTitle:
            return QStringLiteral("DayTitle");
        case ApptType::DayNotes:
            return QStringLiteral("DayNotes");
        default:
            return QString();
    }
}

// Tolerates -1 and records with fewer fields than expected; both read as empty.
QString Text(const isam::Fields& fields, int index) {
    return index >= 0 && index < fields.size() ? fields[index].toString() : QString();
}

// Day serials of stored dates, kept for the run: records in key order share their dates.
class DateCache {
  public:
    // The day of a date text, or nothing.
    std::optional<int> Day(const QString& text) {
        // Only the last text is remembered, which is enough when equal dates follow one another:
        // ten records of one day are parsed once.
        if (text != lastText_) {
            lastText_ = text;
            const auto parsed = ParseDateTime(text);
            // The cast to int drops the time of day, so the bounds compare whole days.
            lastDay_ =
                parsed && parsed->date ? std::optional<int>(int(parsed->serial())) : std::nullopt;
            // A text that is no date is shown as it was stored.
            lastShown_ = lastDay_ ? FormatSerial(*lastDay_, "General Date") : text;
        }
        return lastDay_;
    }
    // Day is called for its side effect: it brings lastShown_ in line with this text.
    QString Shown(const QString& text) {
        Day(text);
        return lastShown_;
    }

  private:
    // Differs from the empty string, so an empty date on the first record is parsed and not taken
    // for one already seen.
    QString lastText_ = QStringLiteral("\x01");
    std::optional<int> lastDay_;
    QString lastShown_;
};

// Blank texts, unreadable ones and those with a time but no date all give no day, and
// GenerateReport then leaves that side of the range open.
std::optional<int> BoundDay(const QString& text) {
    if (text.trimmed().isEmpty()) return std::nullopt;
    const auto parsed = ParseDateTime(text.trimmed());
    if (!parsed || !parsed->date) return std::nullopt;
    return int(parsed->serial());
}

// Both telephone sources share one handle, so the right book must be open before the call.
isam::Handle HandleOf(const CalendarFiles& files, ReportSource source) {
    switch (source) {
        case ReportSource::Appt:
            return files.appt;
        case ReportSource::Todo:
            return files.todo;
        default:
            return files.phone;
    }
}

}  // namespace

// The codes are indexed by the enum's value, so their order must follow ReportSource.
QString SourceCode(ReportSource source) {
    static const char* codes[] = {"APPT", "TODO", "WP", "YP"};
    return QString::fromLatin1(codes[int(source)]);
}

// Blanks around the code are ignored but case counts: " WP " is found, "wp" is not.
std::optional<ReportSource> SourceOfCode(const QString& code) {
    for (int i = 0; i < 4; ++i)
        if (SourceCode(ReportSource(i)) == code.trimmed()) return ReportSource(i);
    return std::nullopt;
}

CategoryGroup GroupOf(ReportSource source) {
    switch (source) {
        case ReportSource::Appt:
            return CategoryGroup::Appt;
        case ReportSource::Todo:
            return CategoryGroup::ToDo;
        default:
            return CategoryGroup::Phone;
    }
}

bool IsPhoneSource(ReportSource source) {
    return source == ReportSource::White || source == ReportSource::Yellow;
}

int BookOf(ReportSource source) {
    return source == ReportSource::White    ? kWhitePages
           : source == ReportSource::Yellow ? kYellowPages
                                            : 0;
}

// Works on a copy of the place, so the caller's shown book stays as it was. Any source other than
// Yellow reads the white pages' captions.
QStringList ReadCustomLabels(const SettingsPlace& place, ReportSource source) {
    SettingsPlace book = place;
    book.shownBook = source == ReportSource::Yellow ? kYellowPages : kWhitePages;
    QStringList labels;
    for (const SettingKey& key : Setting::PLabel) labels << ReadSetting(book, key);
    return labels;
}

// The telephone list has six caption places whatever is passed in: missing captions are filled
// with "User Definable" and any beyond the sixth are ignored.
QStringList AvailableFields(ReportSource source, const QStringList& customLabels) {
    switch (source) {
        case ReportSource::Appt:
            return {"Type",        "Date",        "Start_Time", "End_Time",
                    "Description", "Linked_Name", "Notes",      "Categories"};
        case ReportSource::Todo:
            return {"Priority", "Date", "Description", "Linked_Name", "Notes", "Categories"};
        default: {
            QStringList fields = PhoneFieldsBeforeLabels();
            for (int i = 0; i < 6; ++i)
                fields << (i < customLabels.size() ? customLabels[i]
                                                   : QStringLiteral("User Definable"));
            return fields << PhoneFieldsAfterLabels();
        }
    }
}

// GenerateReport compares only fields in this list. Dates and categories are left out for
// appointments and to-dos, as they have selections of their own.
QStringList CompareFields(ReportSource source, const QStringList& customLabels) {
    switch (source) {
        case ReportSource::Appt:
            return {"Type", "Description", "Linked_Name", "Notes"};
        case ReportSource::Todo:
            return {"Priority", "Description", "Linked_Name", "Notes"};
        default: {
            QStringList fields = AvailableFields(source, customLabels);
            fields.removeAll(QStringLiteral("Categories"));
            return fields;
        }
    }
}

// Both books use the Phone group; the directory is what tells their category names apart.
QStringList ReportCategoryNames(const CalendarFiles& files, ReportSource source) {
    const QString dir = source == ReportSource::Yellow ? files.YellowDir() : files.place.dataDir;
    return ReadCategoryNames(dir, GroupOf(source));
}

// Without a compared field the four values are ignored, and blank values count as not given.
ComparePlan PlanComparison(const ReportRun& run) {
    if (run.compareField.trimmed().isEmpty()) return {};
    const bool from = !run.fromValue.trimmed().isEmpty();
    const bool thru = !run.thruValue.trimmed().isEmpty();
    const bool equals = !run.equalsValue.trimmed().isEmpty();
    const bool contains = !run.containsValue.trimmed().isEmpty();
    // The range is checked first, so From with Equals but no Thru reports the missing Thru and not
    // the clash with Equals.
    if (from || thru) {
        if (!from || !thru)
            return {CompareMode::Range, "You must supply BOTH From and Thru Strings ..."};
        if (equals) return {CompareMode::Range, "You cannot test for EQUALS in this case ..."};
        if (contains) return {CompareMode::Range, "You cannot test for CONTAINS in this case ..."};
        return {CompareMode::Range, {}};
    }
    if (equals && contains)
        return {CompareMode::None, "You cannot test for EQUALS and CONTAINS at the same time ..."};
    if (equals) return {CompareMode::Equals, {}};
    if (contains) return {CompareMode::Contains, {}};
    return {};
}

bool PassesComparison(CompareMode mode, const QString& value, const ReportRun& run, bool isNotes) {
    const QString v = value.trimmed().toUpper();
    switch (mode) {
        case CompareMode::None:
            return true;
        case CompareMode::Range: {
            const QString from = run.fromValue.trimmed().toUpper();
            const QString thru = run.thruValue.trimmed().toUpper();
            // The upper end is tested on as many characters as Thru has, so it includes everything
            // that begins with it: from "A" thru "C" takes "CARTER" but not "DAVIS".
            return QString::compare(v, from) >= 0 &&
                   QString::compare(v.left(thru.size()), thru) <= 0;
        }
        case CompareMode::Equals:
            return v == run.equalsValue.trimmed().toUpper();
        case CompareMode::Contains: {
            const QString c = run.containsValue.trimmed().toUpper();
            // Only notes treat "*.*" as "has any text"; in other fields it is searched for
            // literally.
            if (isNotes && c == QLatin1String("*.*")) return !value.trimmed().isEmpty();
            return v.contains(c);
        }
    }
    return true;
}

// For the mask "110" a record "100" passes with OR and fails with AND. Positions past the end of a
// short record mask count as not set.
bool PassesReportCategories(const QString& recordMask, const QString& mask, bool orLogic) {
    bool any = false, ticked = false;
    for (int i = 0; i < mask.size() && i < kCategoriesPerGroup; ++i) {
        if (mask[i] != u'1') continue;
        ticked = true;
        const bool member = i < recordMask.size() && recordMask[i] == u'1';
        if (member) any = true;
        if (!member && !orLogic) return false;
    }
    // An AND run that gets here has met every ticked position, so only OR still needs a match.
    return !ticked || !orLogic || any;
}

// A set position without a name still adds its "/", since value() gives an empty string past the
// end of the list.
QString CategoriesCell(const QString& recordMask, const QStringList& names) {
    QString cell;
    for (int i = 0; i < recordMask.size() && i < kCategoriesPerGroup; ++i)
        if (recordMask[i] == u'1') cell += u'/' + names.value(i);
    return cell;
}

// Closes a file left open by an earlier run, since QFile cannot take a new name or be opened again
// while open. It also clears the failure flag.
bool NotesKeyFile::Begin(const QString& path) {
    file_.close();
    file_.setFileName(path);
    failed_ = !file_.open(QIODevice::ReadWrite | QIODevice::Truncate);
    return !failed_;
}

// Row 3 is written at byte 400. A failed seek or write sets failed_, which stays set until the
// next Begin; a call without an open file or with a row below 1 returns false and leaves the flag
// alone.
bool NotesKeyFile::Write(int rowNumber, const QString& key) {
    if (!file_.isOpen() || rowNumber < 1) return false;
    QByteArray record = key.toUtf8().left(kNotesKeyRecordSize);
    // The cut to 200 bytes above keeps this padding count from going negative.
    record += QByteArray(kNotesKeyRecordSize - record.size(), ' ');
    const bool ok = file_.seek(qint64(rowNumber - 1) * kNotesKeyRecordSize) &&
                    file_.write(record) == kNotesKeyRecordSize;
    if (!ok) failed_ = true;
    return ok;
}

QString NotesKeyFile::Read(int rowNumber) {
    // The flush puts buffered writes into the file before it is read back.
    if (!file_.isOpen() || rowNumber < 1 || !file_.flush() ||
        !file_.seek(qint64(rowNumber - 1) * kNotesKeyRecordSize))
        return {};
    const QByteArray record = file_.read(kNotesKeyRecordSize);
    // A row past the last one written gives a short read, which means no key.
    if (record.size() != kNotesKeyRecordSize) return {};
    QString key = QString::fromUtf8(record);
    while (key.endsWith(u' ')) key.chop(1);
    // Rows without notes are never written and leave gaps before later records; a gap of zero
    // bytes becomes an empty key here.
    key.remove(QChar(0));
    return key;
}

// Closes first because Windows does not delete an open file. An object that never had a path has
// nothing to delete.
void NotesKeyFile::Remove() {
    file_.close();
    if (!file_.fileName().isEmpty()) QFile::remove(file_.fileName());
}

ReportOutcome GenerateReport(CalendarFiles& files, const ReportRun& run, ReportGrid& grid,
                             NotesKeyFile* keys, ReportProgress* progress) {
    ReportOutcome outcome;
    // The grid is replaced before anything can fail, so even a run that ends at once leaves the
    // new headers and no old rows.
    grid = ReportGrid::WithFields(run.fields);
    const isam::Handle handle = HandleOf(files, run.source);
    if (handle == isam::kNoHandle) {
        outcome.code = isam::code::BadHandle;
        return outcome;
    }
    std::vector<Column> columns;
    for (const QString& name : run.fields)
        columns.push_back(ColumnOf(run.source, name, run.customLabels));
    const SourceLayout layout = LayoutOf(run.source);
    const ComparePlan plan = PlanComparison(run);
    const QStringList compareFields = CompareFields(run.source, run.customLabels);
    // A plan with a message, or a field outside the comparable list, turns the comparison off: it
    // then excludes no record.
    const bool comparing = plan.mode != CompareMode::None && plan.message.isEmpty() &&
                           compareFields.contains(run.compareField);
    const Column compared =
        comparing ? ColumnOf(run.source, run.compareField, run.customLabels) : Column{};
    const bool dated = !IsPhoneSource(run.source);
    // The telephone sources have no date field, so typed dates are ignored for them.
    const std::optional<int> fromDay = dated ? BoundDay(run.fromDate) : std::nullopt;
    const std::optional<int> thruDay = dated ? BoundDay(run.thruDate) : std::nullopt;
    const bool byCategory = run.categoryMask.contains(u'1');

    isam::FileInfo info;
    // The total serves the progress display alone; if it cannot be had it is 0 and the run goes
    // on.
    const int total = files.engine.VmxInfo(handle, info) == Ok ? info.Record_Count : 0;
    int code = RetryWhileBusy(files.host, [&] { return files.engine.VmxBof(handle); });
    QString indexKey, key;
    isam::Fields fields;
    DateCache dates;
    if (code == Ok) code = GetRecord(files, handle, 0, isam::op::Next, {}, indexKey, key, fields);
    while (code == Ok) {
        ++outcome.read;
        // Asks every 256 records: a file of 600 reports at 256 and 512, then once more after the
        // loop.
        if (progress && (outcome.read & 255) == 0 && !progress->Continue(outcome.read, total)) {
            outcome.cancelled = true;
            break;
        }
        bool take = true;
        if (fromDay || thruDay) {
            const std::optional<int> day = dates.Day(Text(fields, layout.date));
            // Once either bound is set, a record without a readable date is left out.
            take = day && (!fromDay || *day >= *fromDay) && (!thruDay || *day <= *thruDay);
        }
        if (take && byCategory)
            take = PassesReportCategories(Text(fields, layout.categories), run.categoryMask,
                                          run.orLogic);
        if (take && comparing) {
            // The type is compared by its shown word, such as "DayTitle", and not by the stored
            // number.
            const QString value = compared.kind == CellKind::Type
                                      ? TypeText(fields.value(0).toInt())
                                      : Text(fields, compared.index);
            take = PassesComparison(plan.mode, value, run, compared.kind == CellKind::Notes);
        }
        if (take) {
            // Counts rows taken, not records read, so the numbers run from 1 without gaps.
            const int rowNumber = grid.RowCount() + 1;
            QStringList row;
            row.reserve(qsizetype(columns.size()) + 1);
            row << QString::number(rowNumber);
            for (const Column& column : columns) {
                // Each kind must add exactly one cell, or the row no longer lines up with the
                // header.
                switch (column.kind) {
                    case CellKind::Text:
                        row << Text(fields, column.index);
                        break;
                    case CellKind::Type:
                        row << TypeText(fields.value(0).toInt());
                        break;
                    case CellKind::Date:
                        row << dates.Shown(Text(fields, column.index));
                        break;
                    case CellKind::Categories:
                        row << CategoriesCell(Text(fields, column.index), run.categoryNames);
                        break;
                    case CellKind::Notes: {
                        const bool has = !Text(fields, column.index).isEmpty();
                        row << (has ? QStringLiteral("Yes") : QString());
                        // A failed write does not stop the run; the caller can ask keys->Failed()
                        // afterwards.
                        if (has && keys) (void)keys->Write(rowNumber, key);
                        break;
                    }
                    case CellKind::Empty:
                        row << QString();
                        break;
                }
            }
            grid.rows << std::move(row);
        }
        code = GetRecord(files, handle, 0, isam::op::Next, {}, indexKey, key, fields);
    }
    // NoRecord is the normal end of the file and is not reported; other codes are, including one
    // from the rewind before the loop.
    if (code != Ok && code != isam::code::NoRecord) outcome.code = code;
    if (progress && !outcome.cancelled) (void)progress->Continue(outcome.read, total);
    return outcome;
}

// Empty notes come back as an empty string, so they differ from a failed read, which gives
// nothing. The code is filled in on success too.
std::optional<QString> ReadRecordNotes(CalendarFiles& files, ReportSource source,
                                       const QString& key, int* code) {
    QString indexKey, found;
    isam::Fields fields;
    const int c =
        GetRecord(files, HandleOf(files, source), 0, isam::op::Exact, key, indexKey, found, fields);
    if (code) *code = c;
    if (c != Ok) return std::nullopt;
    return Text(fields, LayoutOf(source).notes);
}

// A setting that is zero or negative counts as 1, that is inches.
double MeasureFactor(const SettingsPlace& place) {
    const double f = TextValue(ReadSetting(place, Setting::Measures));
    return f > 0 ? f : 1;
}

// With factor 25.4 a stored "10.00" becomes 254. Half an inch is 12.7 millimetres but is shown
// without decimals, so converting back need not give the same inches.
QString ShownPageValue(const QString& inches, double factor) {
    const double value = TextValue(inches) * factor;
    return FormatNumber(value, factor == 1 ? "##.00" : "##");
}

// The reverse of ShownPageValue: 254 with factor 25.4 is stored as "10.00". A factor of zero or
// less is taken as 1, which avoids dividing by zero.
QString StoredPageValue(const QString& shown, double factor) {
    return FormatNumber(TextValue(shown) / (factor > 0 ? factor : 1), "##.00");
}

// Turning the page swaps length and width; margins and font size stay the same.
PageValues PageDefaults(bool portrait) {
    return portrait ? PageValues{"9.75", "7.25", ".50", ".50", "8"}
                    : PageValues{"7.25", "9.75", ".50", ".50", "8"};
}

}  // namespace oravel
