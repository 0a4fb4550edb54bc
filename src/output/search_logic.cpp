/*
 * Finds records by text or category in the appointment, to-do or telephone file and applies bulk
 * actions to the hits. A SearchQuery goes into SearchScan, whose SearchMatcher tests the records
 * read and whose HitOf overloads turn matches into grid rows. The keys of those rows then drive
 * deletion, global edit and export, which fetch or remove records by exact key instead of trusting
 * the row text. Field lists and edit rows are positional: the matcher, the category position and
 * the edit code rely on the same numbering, so inserting an entry means changing the constants
 * with it. Engine calls pass codes along, and the Host shows questions and outcomes.
 */
#include "output/search_logic.h"

#include <array>

#include "platform/fs/atomic_file.h"
#include "platform/text/datetext.h"
#include "store/record_ops.h"
#include "store/settings.h"

namespace oravel {

namespace {

// The fields "All Fields" joins for a telephone entry, in order, without separators: the labels,
// the salutation and the categories are left out.
const QList<int>& PhoneAllFields() {
    // The names are looked up once, on the first call, and the positions are kept for the life of
    // the program. The order matters, because the values are joined in this order and a match may
    // run across two neighbours.
    static const QList<int> fields = [] {
        QList<int> indexes;
        for (const QString& name :
             QStringLiteral("Name_as_Listed Company Title Primary_Address1 Primary_Address2 "
                            "Primary_City Primary_State Primary_Zip Primary_Country Last_Name "
                            "First_Name Secondary_Address1 Secondary_Address2 Secondary_City "
                            "Secondary_State Secondary_Zip Secondary_Country Business_Phone "
                            "Home_Phone Car_Phone Fax_Phone Notes Spouse Custom1 Custom2 Custom3 "
                            "Custom4 Custom5 Custom6 Birthdate Pager_Phone Other_Phone")
                 .split(QLatin1Char(' ')))
            indexes << PhoneFieldNames().indexOf(name);
        return indexes;
    }();
    return fields;
}

// The stored field an entry of a field list or a row of the edit grid stands for, by its text
// and position: the text with "_" for blanks, except the six custom labels, "Pager" and
// "Phone Book". -1 for "All Fields" and an unknown text.
int FieldIndexOf(SearchKind kind, const QString& text, int customPosition) {
    // The position is tested before the text because a custom label is free text and could equal a
    // real field name such as "Company". Position 2 gives "Custom3" whatever the label says. A
    // position outside 0 to 5, including the negative ones of earlier rows, falls through to the
    // lookup by name.
    if (kind == SearchKind::Phone && customPosition >= 0 && customPosition < 6)
        return PhoneFieldNames().indexOf(QStringLiteral("Custom%1").arg(customPosition + 1));
    // "Primary Address1" becomes "Primary_Address1", while "Other_Phone" already has the stored
    // form. The two exceptions below are compared after this replacement, which is why "Phone
    // Book" is tested as "Phone_Book".
    QString name = QString(text).replace(QLatin1Char(' '), QLatin1Char('_'));
    if (name == QLatin1String("Pager")) name = QStringLiteral("Pager_Phone");
    if (name == QLatin1String("Phone_Book")) name = QStringLiteral("Linked_Book");
    switch (kind) {
        case SearchKind::Appt:
            return ApptFieldNames().indexOf(name);
        case SearchKind::Todo:
            return TodoFieldNames().indexOf(name);
        case SearchKind::Phone:
            return PhoneFieldNames().indexOf(name);
    }
    return -1;
}

// The custom labels stand at positions 27 to 32 of the telephone field list and rows 27 to 32
// of its edit grid.
constexpr int kFirstCustom = 27;

// These 27 entries fill positions 0 to 26, so the custom labels appended after them start at
// kFirstCustom. Adding or removing one here shifts that start and, if it comes before
// "Categories", the 22 in CategoriesFieldPosition too.
const QStringList& PhoneFieldEntriesBefore() {
    static const QStringList entries = {
        kAllFields,           "Name as Listed",     "Company",        "Title",
        "Primary Address1",   "Primary Address2",   "Primary City",   "Primary State",
        "Primary Zip",        "Primary Country",    "Last Name",      "First Name",
        "Secondary Address1", "Secondary Address2", "Secondary City", "Secondary State",
        "Secondary Zip",      "Secondary Country",  "Business Phone", "Home Phone",
        "Car Phone",          "Fax Phone",          kCategoriesEntry, "Notes",
        "Salutation",         "Birthdate",          "Spouse"};
    return entries;
}

// The grid's date column of an appointment key: its day as "mmm dd yyyy".
QString ApptDateColumn(const QString& key) {
    return FormatSerial(LeadingDay(key), QStringLiteral("mmm dd yyyy"));
}

}  // namespace

QString SearchCode(SearchKind kind) {
    // The switch has no default branch, so a compiler can warn when a new kind is not handled. The
    // return after it serves a value outside the enumeration and gives an empty string.
    switch (kind) {
        case SearchKind::Appt:
            return QStringLiteral("Appt");
        case SearchKind::Todo:
            return QStringLiteral("Todo");
        case SearchKind::Phone:
            return QStringLiteral("Phone");
    }
    return {};
}

std::optional<SearchKind> SearchKindOfCode(const QString& code) {
    // Going through SearchCode keeps both directions in step. The comparison is exact, so "appt"
    // in lower case yields no kind.
    for (SearchKind kind : {SearchKind::Appt, SearchKind::Todo, SearchKind::Phone})
        if (code == SearchCode(kind)) return kind;
    return std::nullopt;
}

QString SearchCaption(SearchKind kind) {
    switch (kind) {
        case SearchKind::Appt:
            return QStringLiteral("Appointment Search");
        case SearchKind::Todo:
            return QStringLiteral("Todo Search");
        case SearchKind::Phone:
            return QStringLiteral("Phone Book Search");
    }
    return {};
}

QString ChangedKindLetter(SearchKind kind) {
    switch (kind) {
        case SearchKind::Appt:
            return QStringLiteral("A");
        case SearchKind::Todo:
            return QStringLiteral("T");
        case SearchKind::Phone:
            return QStringLiteral("P");
    }
    return {};
}

QStringList SearchFieldEntries(SearchKind kind, const QStringList& customLabels) {
    switch (kind) {
        case SearchKind::Appt:
            return {kAllFields, "Description", "Notes", kCategoriesEntry};
        case SearchKind::Todo:
            return {kAllFields, "Description", "Notes", "Priority", kCategoriesEntry};
        case SearchKind::Phone:
            break;
    }
    QStringList entries = PhoneFieldEntriesBefore();
    // A label missing from the list becomes "User Definable", but one that is present and empty
    // stays empty. Six entries are added either way, so "Pager" stays at 33 and "Other_Phone" at
    // 34 even when the caller passes no labels.
    for (int i = 0; i < 6; ++i) entries << customLabels.value(i, QStringLiteral("User Definable"));
    entries << "Pager"
            << "Other_Phone";
    return entries;
}

int CategoriesFieldPosition(SearchKind kind) {
    // These numbers are positions in the lists of SearchFieldEntries, counted from 0 with "All
    // Fields". The matcher compares the query's field with them to choose between the text test
    // and the panel test.
    switch (kind) {
        case SearchKind::Appt:
            return 3;
        case SearchKind::Todo:
            return 4;
        case SearchKind::Phone:
            return 22;
    }
    return -1;
}

QStringList GlobalEditRows(SearchKind kind, const QStringList& customLabels) {
    switch (kind) {
        case SearchKind::Appt:
            return {"Description", "Notes", kCategoriesEntry, "Linked Name", "Phone Book"};
        case SearchKind::Todo:
            return {"Description",    "Notes",       "Priority",
                    kCategoriesEntry, "Linked Name", "Phone Book"};
        case SearchKind::Phone:
            break;
    }
    // The rows differ from the search list: "All Fields" and "Name as Listed" are absent, while
    // "Car Label" and "Fax Label" are added. The two differences cancel out from "Categories" on,
    // so it is row 22, "Notes" is row 23 and the custom rows start at 27, as in the search list.
    QStringList rows = {"Company",
                        "Title",
                        "Primary Address1",
                        "Primary Address2",
                        "Primary City",
                        "Primary State",
                        "Primary Zip",
                        "Primary Country",
                        "Last Name",
                        "First Name",
                        "Secondary Address1",
                        "Secondary Address2",
                        "Secondary City",
                        "Secondary State",
                        "Secondary Zip",
                        "Secondary Country",
                        "Business Phone",
                        "Home Phone",
                        "Car Label",
                        "Car Phone",
                        "Fax Label",
                        "Fax Phone",
                        kCategoriesEntry,
                        "Notes",
                        "Salutation",
                        "Birthdate",
                        "Spouse"};
    for (int i = 0; i < 6; ++i) rows << customLabels.value(i, QStringLiteral("User Definable"));
    rows << "Pager Label"
         << "Pager"
         << "Other Label"
         << "Other_Phone";
    return rows;
}

QStringList ReadCustomLabels(const SettingsPlace& place) {
    QStringList labels;
    // The labels keep the order of the keys, and that order carries meaning: the label at index i
    // is shown at position 27 + i, which FieldIndexOf resolves to the stored field "Custom"
    // followed by i + 1.
    for (const SettingKey& key : Setting::PLabel) labels << ReadSetting(place, key);
    return labels;
}

// --- The test ----------------------------------------------------------------------------------

SearchMatcher::SearchMatcher(const SearchQuery& query)
    : query_(query),
      matcher_(query.text, Qt::CaseInsensitive),
      categories_(query.field == CategoriesFieldPosition(query.kind)) {
    // The stored field is resolved once here, not for every record. Labels are left empty because
    // custom fields are found by position: field 30 gives 30 - 27 = 3, hence "Custom4". For field
    // 0 phoneField_ stays -1, and Matches joins the fields instead.
    if (query.kind == SearchKind::Phone && query.field > 0)
        phoneField_ = FieldIndexOf(SearchKind::Phone,
                                   SearchFieldEntries(SearchKind::Phone, {}).value(query.field),
                                   query.field - kFirstCustom);
}

bool SearchMatcher::Contains(const QString& field) const {
    // An empty search text matches any field, even an empty one, so such a search lists whatever
    // passes the category filter.
    return query_.text.isEmpty() || matcher_.indexIn(field) >= 0;
}

bool SearchMatcher::PanelMatches(const QString& recordMask) const {
    auto ticked = [](const QString& mask, int i) {
        // A mask shorter than the panel counts as unticked from its end on, so an empty or cut-off
        // mask is never read out of bounds.
        return i < mask.size() && mask[i] == QLatin1Char('1');
    };
    // The loop ends at the first box that settles the answer. With the first and third boxes
    // ticked and a record in the first category alone, OR returns true at i = 0, while AND passes
    // i = 0, skips i = 1 and returns false at i = 2. Boxes not ticked in the panel have no
    // influence, so extra categories in the record do not exclude it.
    for (int i = 0; i < kCategoriesPerGroup; ++i) {
        if (!ticked(query_.panelMask, i)) continue;
        const bool member = ticked(recordMask, i);
        if (query_.panelOr && member) return true;
        if (!query_.panelOr && !member) return false;
    }
    // AND with nothing ticked lists everything, OR with nothing ticked nothing.
    return !query_.panelOr;
}

bool SearchMatcher::Matches(const ApptRecord& r) const {
    // The main filter comes first, so a category search narrows what the main window's filter lets
    // through. Telephone entries follow another rule, where the panel replaces that filter.
    if (!query_.mainFilter.Passes(r.Categories)) return false;
    if (categories_) return PanelMatches(r.Categories);
    switch (query_.field) {
        case 0:
            // The fields are tested one by one, so a text that begins in the notes and ends in the
            // description is not found. This differs from the joined test for telephone entries.
            return Contains(r.Notes) || Contains(r.Description) || Contains(r.Date) ||
                   Contains(r.Linked_Name) || Contains(r.Start_Time) || Contains(r.End_Time);
        case 1:
            return Contains(r.Description);
        case 2:
            return Contains(r.Notes);
        default:
            return false;
    }
}

bool SearchMatcher::Matches(const TodoRecord& r) const {
    if (!query_.mainFilter.Passes(r.Categories)) return false;
    if (categories_) return PanelMatches(r.Categories);
    switch (query_.field) {
        case 0:
            return Contains(r.Notes) || Contains(r.Date) || Contains(r.Description) ||
                   Contains(r.Priority) || Contains(r.Linked_Name);
        case 1:
            return Contains(r.Description);
        case 2:
            return Contains(r.Notes);
        case 3:
            return Contains(r.Priority);
        default:
            return false;
    }
}

bool SearchMatcher::Matches(const PhoneRecord& r) const {
    if (categories_) {
        // The panel stands in for the telephone filter: AND or OR over the ticked boxes, and a
        // panel with nothing ticked passes every entry.
        return MatchesCategories(r.Categories, query_.panelMask,
                                 query_.panelOr ? FilterLogic::Any : FilterLogic::All);
    }
    if (!query_.mainFilter.Passes(r.Categories)) return false;
    // This return comes before the field is looked at, so an empty text lists every entry that
    // passes the filter, even when phoneField_ is -1.
    if (query_.text.isEmpty()) return true;
    if (query_.field == 0) {
        QString joined;
        // FieldText is given the list position plus one. Because nothing separates the values, the
        // last name "Smith" followed by the first name "John" reads "SmithJohn", and a search for
        // "thjo" finds it.
        for (int index : PhoneAllFields()) joined += FieldText(r, index + 1);
        return Contains(joined);
    }
    return phoneField_ >= 0 && Contains(FieldText(r, phoneField_ + 1));
}

// --- The grid's rows ---------------------------------------------------------------------------

SearchHit HitOf(const QString& key, const ApptRecord& r) {
    SearchHit hit;
    hit.key = key;
    hit.column1 = ApptDateColumn(key);
    // Day titles and day notes show a word in place of a start time, so the time column also tells
    // the record types apart.
    hit.column2 = r.Type == ApptType::DayTitle   ? QStringLiteral("DayTitle")
                  : r.Type == ApptType::DayNotes ? QStringLiteral("Notes")
                                                 : r.Start_Time;
    hit.column3 = r.Description;
    return hit;
}

SearchHit HitOf(const QString& key, const TodoRecord& r) {
    SearchHit hit;
    hit.key = key;
    // A to-do key is split at its first tab: what stands before it goes to column 1 and what
    // follows, the date, to column 2. Without a tab the whole key fills column 1 and the date
    // comes from the record.
    const qsizetype tab = key.indexOf(QLatin1Char('\t'));
    hit.column1 = tab < 0 ? key : key.left(tab);
    hit.column2 = tab < 0 ? r.Date : key.mid(tab + 1);
    return hit;
}

SearchHit HitOf(const QString& key, const PhoneRecord& r) {
    SearchHit hit;
    hit.key = key;
    // An entry without a listed name falls back to its key, so the row is not blank unless the key
    // is empty too.
    hit.column1 = r.Name_as_Listed.isEmpty() ? key : r.Name_as_Listed;
    return hit;
}

QString SearchGridHeader(SearchKind kind) {
    switch (kind) {
        case SearchKind::Appt:
            // The bars separate the columns, counted from 0, and column 0 has no title. The titles
            // therefore line up with column1 to column3 of SearchHit, and a change here needs the
            // same change in HitOf.
            return QStringLiteral("^|<Date|<Time|<Description");
        case SearchKind::Todo:
            return QStringLiteral("^|<Priority - Description|<Date");
        case SearchKind::Phone:
            return QStringLiteral("^|<Name As Listed");
    }
    return {};
}

// --- The scan ----------------------------------------------------------------------------------

isam::Handle SearchHandle(const CalendarFiles& files, SearchKind kind) {
    switch (kind) {
        case SearchKind::Appt:
            return files.appt;
        case SearchKind::Todo:
            return files.todo;
        case SearchKind::Phone:
            return files.phone;
    }
    return isam::kNoHandle;
}

SearchScan::SearchScan(CalendarFiles& files, const SearchQuery& query)
    : files_(files), handle_(SearchHandle(files, query.kind)), matcher_(query), kind_(query.kind) {
    isam::FileInfo info;
    // The count is taken once, at construction, so records added or removed during the scan do not
    // change it. Next does not use it to decide where the file ends.
    if (files_.engine.VmxInfo(handle_, info) == isam::code::Ok) total_ = info.Record_Count;
}

// With 250 records and slices of 100, the first two calls return true, and the third appends the
// hits among the last 50 and returns false. A caller must therefore take the hits before acting on
// the result. With exactly 200 records the second call still returns true, and the third finds the
// end with nothing to add.
bool SearchScan::Next(int records, QList<SearchHit>& hits) {
    // Once the scan is over, later calls leave the file, the hits and the code as they are.
    if (done_) return false;
    QString indexKey, key;
    isam::Fields fields;
    // Find the place again: before the first record, or at the last key read (or before the
    // one after it, when that record has gone meanwhile).
    int code = started_
                   ? RetryWhileBusy(files_.host,
                                    [&] {
                                        return files_.engine.VMXGet(
                                            handle_, 0, isam::op::Exact | isam::op::KeysOnly,
                                            lastKey_, indexKey, key, fields);
                                    })
                   : RetryWhileBusy(files_.host, [&] { return files_.engine.VmxBof(handle_); });
    started_ = true;
    // NoRecord is accepted here because the last key may have been deleted between slices. If
    // there is nothing further to read, the first Next step below meets NoRecord again and ends
    // the scan normally.
    if (code != isam::code::Ok && code != isam::code::NoRecord) {
        code_ = code;
        done_ = true;
        return false;
    }
    ApptRecord appt;
    TodoRecord todo;
    PhoneRecord phone;
    for (int n = 0; n < records; ++n) {
        code = GetRecord(files_, handle_, 0, isam::op::Next, QString(), indexKey, key, fields);
        if (code != isam::code::Ok) {
            // The end of the file is no failure.
            if (code != isam::code::NoRecord) code_ = code;
            done_ = true;
            return false;
        }
        ++read_;
        // The key is kept before the match is tested, so records that do not match also move the
        // resume point forward. Otherwise the next slice would read again everything since the
        // last hit.
        lastKey_ = key;
        switch (kind_) {
            case SearchKind::Appt:
                FromFields(fields, appt);
                if (matcher_.Matches(appt)) hits.push_back(HitOf(key, appt));
                break;
            case SearchKind::Todo:
                FromFields(fields, todo);
                if (matcher_.Matches(todo)) hits.push_back(HitOf(key, todo));
                break;
            case SearchKind::Phone:
                FromFields(fields, phone);
                if (matcher_.Matches(phone)) hits.push_back(HitOf(key, phone));
                break;
        }
    }
    return true;
}

// --- Delete ------------------------------------------------------------------------------------

QStringList DeleteHits(CalendarFiles& files, SearchKind kind, const QStringList& keys,
                       bool* asked) {
    Host& host = files.host;
    if (asked) *asked = false;
    // Any answer but Ok leaves the file untouched and returns an empty list. The same empty list
    // results when the first deletion fails, so a caller that must tell the two apart needs
    // `asked`.
    if (host.Message(kDeleteQuestion, MsgStyle::OkCancel + MsgStyle::Question) != Answer::Ok)
        return {};
    if (asked) *asked = true;
    const isam::Handle handle = SearchHandle(files, kind);
    QStringList deleted;
    for (const QString& key : keys) {
        // The removal's code goes through the flush, and a key is reported as deleted when the
        // combined result is Ok.
        const int code = FlushAfterWrite(files, handle, RemoveRecord(files, handle, key));
        if (code == isam::code::Ok) {
            deleted << key;
            continue;
        }
        if (code == isam::code::NoRecord) {
            const char* text = kind == SearchKind::Todo   ? "Cannot Locate Todo Item in DataBase"
                               : kind == SearchKind::Appt ? "Cannot Locate Record In Database"
                                                          : "Cannot locate listing in Database";
            host.Message(QString::fromLatin1(text), MsgStyle::Information);
        } else {
            ShowDbError(host, code);
        }
        // Both failure branches arrive here and leave the loop. Keys handled earlier stay deleted
        // and are still returned, while the remaining ones are not tried.
        break;
    }
    return deleted;
}

// --- Global edit -------------------------------------------------------------------------------

namespace {

int BookOfValue(const QString& value) {
    if (value == QLatin1String(kWhitePagesValue)) return kWhitePages;
    if (value == QLatin1String(kYellowPagesValue)) return kYellowPages;
    // Zero stands for a value that names neither book, and SetEditedFields then leaves the stored
    // field as it was.
    return 0;
}

// Sets, in a record's stored fields, those whose edit rows have values.
void SetEditedFields(SearchKind kind, isam::Fields& fields, const QStringList& values) {
    // No labels are needed because the custom rows are resolved by position: row 28 gives 28 - 27
    // = 1, hence "Custom2".
    const QStringList rows = GlobalEditRows(kind, {});
    for (qsizetype row = 0; row < rows.size(); ++row) {
        const QString& value = values.value(row);
        // An empty value means "leave this field alone", and so does a value list shorter than the
        // rows. As a result this function cannot blank a stored field.
        if (value.isEmpty()) continue;
        const int custom = kind == SearchKind::Phone ? int(row) - kFirstCustom : -1;
        const int index = FieldIndexOf(kind, rows[row], custom);
        if (index < 0 || index >= fields.size()) continue;
        if (rows[row] == QLatin1String("Phone Book")) {
            // The book is stored as its number, not as the text shown in the grid.
            if (const int book = BookOfValue(value)) fields[index] = book;
        } else {
            fields[index] = value;
        }
    }
}

// A to-do key as a message shows it: the tab before the date as a blank.
QString Shown(QString key) { return key.replace(QLatin1Char('\t'), QLatin1Char(' ')); }

// The row of "Notes" among the edit rows of a kind.
int NotesRow(SearchKind kind) { return kind == SearchKind::Phone ? 23 : 1; }

}  // namespace

GlobalEditResult ApplyGlobalEdits(CalendarFiles& files, SearchKind kind, const QStringList& keys,
                                  const QStringList& values) {
    Host& host = files.host;
    GlobalEditResult result;
    if (host.Message(kGlobalEditQuestion, MsgStyle::YesNo + MsgStyle::Question) != Answer::Yes)
        return result;
    result.confirmed = true;
    const bool replacesNotes = !values.value(NotesRow(kind)).isEmpty();
    const isam::Handle handle = SearchHandle(files, kind);
    int firstFailure = isam::code::Ok;
    QString firstFailureText;
    // Each failure is counted, but the text is kept for the first one, since the closing message
    // has room for a single cause.
    auto fail = [&](int code, const QString& text = QString()) {
        ++result.failed;
        if (firstFailure == isam::code::Ok && firstFailureText.isEmpty()) {
            firstFailure = code;
            firstFailureText = text.isEmpty() ? DbErrorText(code) : text;
        }
    };
    {
        // The surrounding block ends the busy pointer's life before the closing message is shown.
        BusyPointer busy(host);
        for (const QString& key : keys) {
            QString indexKey, found;
            isam::Fields fields;
            const int read =
                GetRecord(files, handle, 0, isam::op::Exact, key, indexKey, found, fields);
            if (read != isam::code::Ok) {
                fail(read);
                continue;
            }
            // The question follows the read, so it is not asked for a record that could not be
            // fetched. No ends the run before this record is touched; records already changed stay
            // changed, and neither this one nor the rest count as failed.
            if (replacesNotes &&
                host.Message(kReplaceNotesQuestion, MsgStyle::YesNo + MsgStyle::Question) !=
                    Answer::Yes) {
                result.stopped = true;
                break;
            }
            SetEditedFields(kind, fields, values);
            // Appointments and telephone entries keep their key, so they always take the write in
            // place below. The insert and remove path is reached by to-dos alone.
            QString newKey = found;
            if (kind == SearchKind::Todo) {
                // This has to follow SetEditedFields, because the date index and the key are
                // derived from the edited values. The record is turned back into fields so that
                // the new index is stored with it.
                TodoRecord r;
                FromFields(fields, r);
                // The date index tells whether the item has notes.
                r.Date_Index = TodoIndexDate(r);
                fields = ToFields(r);
                newKey = TodoRecordKey(r);
            }
            int code = isam::code::Ok;
            if (newKey == found) {
                code = PutRecord(files, handle, found, fields, isam::put::Write);
            } else {
                // A new key never takes the place of another item stored there, and the new
                // record is on disk before the old one goes.
                code = FlushAfterWrite(
                    files, handle, PutRecord(files, handle, newKey, fields, isam::put::InsertOnly));
                if (code == isam::code::Duplicate) {
                    // Both names are filled in by one call, so a "%2" inside a to-do's own text is
                    // not mistaken for a placeholder. Nothing has been removed at this point, and
                    // the old record keeps its old values.
                    fail(code, QStringLiteral("Another To-Do item is stored as \"%1\"; \"%2\" was "
                                              "left unchanged.")
                                   .arg(Shown(newKey), Shown(found)));
                    continue;
                }
                // An insert that failed for another reason skips the removal, so the old record
                // survives, and the code reaches the common check below.
                if (code == isam::code::Ok) {
                    code = RemoveRecord(files, handle, found);
                    if (code != isam::code::Ok) {
                        // At this point the item exists under both keys. It counts as failed and
                        // is not listed in `moved`.
                        fail(code, QStringLiteral("\"%1\" was stored under its new key, but its "
                                                  "old record could not be removed.\n%2")
                                       .arg(Shown(found), DbErrorText(code)));
                        continue;
                    }
                    result.moved.push_back({found, newKey});
                }
            }
            // This flush covers the write in place or, for a moved to-do, the removal of the old
            // record. The inserted record had its own flush before that.
            code = FlushAfterWrite(files, handle, code);
            if (code == isam::code::Ok)
                ++result.changed;
            else
                fail(code);
        }
    }
    if (result.failed == 0) {
        host.Message(kGlobalEditsComplete, MsgStyle::Information);
    } else {
        // The failure text is inserted last, so percent signs in it, which may come from a to-do's
        // description, are not taken as placeholders.
        host.Message(QStringLiteral("Global Edits not complete: %1 of %2 records could not be "
                                    "changed.\n%3")
                         .arg(result.failed)
                         .arg(keys.size())
                         .arg(firstFailureText),
                     MsgStyle::Exclamation);
    }
    return result;
}

// --- Day notes ---------------------------------------------------------------------------------

QString DayNotesDate(const QString& key) {
    return FormatSerial(LeadingDay(key), QString::fromLatin1(kStoredDateFormat));
}

bool WriteDayNotes(CalendarFiles& files, const QString& key, const QString& notes) {
    // Empty notes count as success without touching the file, so notes stored earlier for that day
    // remain.
    if (notes.isEmpty()) return true;
    ApptRecord r;
    r.Type = ApptType::DayNotes;
    // The date is derived from the key, so the stored date and the day under which the record is
    // filed agree.
    r.Date = DayNotesDate(key);
    r.Notes = notes;
    r.Description = QString::fromLatin1(kDayNotesDescription);
    QString indexKey, found;
    isam::Fields fields;
    // Keep what else the stored record holds (its categories and colour).
    if (GetRecord(files, files.appt, 0, isam::op::Exact, key, indexKey, found, fields) ==
        isam::code::Ok) {
        ApptRecord stored;
        FromFields(fields, stored);
        r.Color = stored.Color;
        r.Categories = stored.Categories;
    }
    // The record is built anew and replaces the stored one. Fields not set or carried over above
    // take the defaults of ApptRecord, so a field that must survive has to be copied from
    // `stored`.
    const int code = FlushAfterWrite(
        files, files.appt, PutRecord(files, files.appt, key, ToFields(r), isam::put::Write));
    if (code == isam::code::Ok) return true;
    ShowDbError(files.host, code);
    return false;
}

// --- Export ------------------------------------------------------------------------------------

const QStringList& ExportHeaderNames() {
    // This list fixes both the header line and the order of the values, since ExportValues walks
    // the same names. Notes and categories are not among the columns.
    static const QStringList names =
        QStringLiteral(
            "Name_as_Listed Company Title Primary_Address1 Primary_Address2 Primary_City "
            "Primary_State Primary_Zip Primary_Country Last_Name First_Name Secondary_Address1 "
            "Secondary_Address2 Secondary_City Secondary_State Secondary_Zip Secondary_Country "
            "Business_Phone Home_Phone Custom_Label1 Car_Phone Custom_Label2 Fax_Phone Salutation "
            "Birthdate Spouse Custom1 Custom2 Custom3 Custom4 Custom5 Custom6 Pager_Label "
            "Pager_Phone Other_Label Other_Phone")
            .split(QLatin1Char(' '));
    return names;
}

QString ExportLine(const QStringList& values) {
    QString line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0) line += QLatin1Char(',');
        line += QLatin1Char('"');
        // The doubling works on a copy and comes before the closing quote is added. The values a"b
        // and an empty one give "a""b","" and then CR LF. Commas and line breaks inside a value
        // need no other treatment because they stand within the quotes.
        line += QString(values[i]).replace(QLatin1String("\""), QLatin1String("\"\""));
        line += QLatin1Char('"');
    }
    return line + QStringLiteral("\r\n");
}

QStringList ExportValues(const PhoneRecord& r) {
    QStringList values;
    // The name is taken by value because two of them are replaced for the lookup, while the shared
    // header list must keep its own spelling.
    for (QString name : ExportHeaderNames()) {
        // The car and fax labels go under the names the older exports gave them.
        if (name == QLatin1String("Custom_Label1")) name = QStringLiteral("Car_Label");
        if (name == QLatin1String("Custom_Label2")) name = QStringLiteral("Fax_Label");
        values << FieldText(r, PhoneFieldNames().indexOf(name) + 1);
    }
    return values;
}

// The whole text is gathered in memory and written once at the end. If no listing can be read, a
// file with just the header line is still written, and the message gives the number left out.
bool ExportListings(CalendarFiles& files, const QStringList& names, const QString& path) {
    Host& host = files.host;
    QString text = ExportLine(ExportHeaderNames());
    int missing = 0;
    int firstFailure = isam::code::Ok;
    bool written = false;
    {
        BusyPointer busy(host);
        for (const QString& name : names) {
            QString indexKey, found;
            isam::Fields fields;
            const int code =
                GetRecord(files, files.phone, 0, isam::op::Exact, name, indexKey, found, fields);
            if (code != isam::code::Ok) {
                ++missing;
                if (firstFailure == isam::code::Ok) firstFailure = code;
                continue;
            }
            PhoneRecord r;
            FromFields(fields, r);
            text += ExportLine(ExportValues(r));
        }
        written = WriteFileAtomically(path, text.toUtf8());
    }
    if (!written) {
        host.Message(QStringLiteral("The file could not be written: %1\nThe disk may be full or "
                                    "the folder read-only; a file there before is unchanged.")
                         .arg(path),
                     MsgStyle::Exclamation);
        return false;
    }
    if (missing > 0) {
        host.Message(QStringLiteral("%1%2\n%3 of %4 listings could not be read and were left "
                                    "out.\n%5")
                         .arg(QString::fromLatin1(kExportedText), path)
                         .arg(missing)
                         .arg(names.size())
                         .arg(DbErrorText(firstFailure)),
                     MsgStyle::Exclamation);
        return true;
    }
    host.Message(QString::fromLatin1(kExportedText) + path, MsgStyle::Information);
    return true;
}

// --- Clipboard ---------------------------------------------------------------------------------

QString ClipboardTextOf(const QList<SearchHit>& hits, SearchKind kind) {
    // The column count follows the mode, so a telephone row gives one cell and the unused columns
    // leave no stray blanks. A hit with column1 "Smith" becomes a blank, "Smith" and CR LF. The
    // `deleted` mark is not looked at here, so the caller decides which rows to pass.
    const int columns = kind == SearchKind::Appt ? 3 : kind == SearchKind::Todo ? 2 : 1;
    QString text;
    for (const SearchHit& hit : hits) {
        const QString cells[3] = {hit.column1, hit.column2, hit.column3};
        for (int c = 0; c < columns; ++c) text += QLatin1Char(' ') + cells[c];
        text += QStringLiteral("\r\n");
    }
    return text;
}

}  // namespace oravel
