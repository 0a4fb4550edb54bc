/*
 * Turns edits of telephone listings into record changes and keeps the items that link to a listing
 * by name in step with it. Saving strips leading blanks from the name, then takes one of three
 * paths: insert, rewrite in place, or rename. A rename stores the new name, moves the links of
 * documents, to-do items and appointments, and only then removes the old record. One indexed walk,
 * filtered by name and book, serves both the moving of links and the lists of linked items. The
 * edit state passed in carries the stored key from one save to the next and to deletion, so it
 * must match the book.
 */
#include "phonebook/phone_entry_logic.h"

#include "phonebook/documents.h"
#include "platform/text/datetext.h"
#include "store/record_ops.h"

namespace oravel {

namespace {

namespace code = isam::code;
namespace op = isam::op;

// The records of `handle` whose link-name index holds `name`, with their primary keys. The
// whole walk is read before anything is changed: rewriting a record moves it in the index.
template <typename Record>
int ReadLinked(CalendarFiles& files, isam::Handle handle, int index, const QString& name, int book,
               QList<std::pair<QString, Record>>& out) {
    // The result is never code::Ok: the loop runs on while reads succeed, so a walk that simply
    // reaches its end reports the code that stopped it, normally NoRecord. Judge by `out` whether
    // anything was linked. After another failure `out` still holds the records read before it.
    out.clear();
    if (handle == isam::kNoHandle) return code::BadHandle;
    if (name.isEmpty()) return code::NoRecord;
    QString indexKey, key;
    isam::Fields fields;
    int result = GetRecord(files, handle, index, op::Exact, name, indexKey, key, fields);
    while (result == code::Ok) {
        Record r;
        FromFields(fields, r);
        // The index holds only the first characters of the name: the full name decides.
        if (LinkBelongsTo(r.Linked_Name, r.Linked_Book, name, book)) out.append({key, r});
        // KeyEquals ends the walk at the first record whose index key no longer matches; names
        // sharing the same indexed beginning are still visited and are dropped by the test above.
        result =
            GetRecord(files, handle, index, op::Next | op::KeyEquals, name, indexKey, key, fields);
    }
    return result;
}

// Relinks the records of `handle` linked to `oldName` and flushes; `moved` counts them. The
// engine's code of the first failure (the others are still relinked), else 0.
template <typename Record>
int MoveLinked(CalendarFiles& files, isam::Handle handle, int index, const QString& oldName,
               const QString& newName, int book, int& moved) {
    moved = 0;
    if (handle == isam::kNoHandle) return code::Ok;
    QList<std::pair<QString, Record>> linked;
    const int read = ReadLinked(files, handle, index, oldName, book, linked);
    // NoRecord is the normal end of the walk, or an empty old name, so it does not count as a
    // failure. Any other code is kept, yet the records already read are still relinked below.
    int failed = read == code::NoRecord ? code::Ok : read;
    for (auto& [key, record] : linked) {
        record.Linked_Name = newName;
        const int result = PutRecord(files, handle, key, ToFields(record), isam::put::Write);
        if (result == code::Ok)
            ++moved;
        else if (failed == code::Ok)
            failed = result;
    }
    // Flushed even when some rewrites failed, so that those that succeeded are written out; an
    // earlier failure takes precedence over the flush's code.
    const int flushed = moved > 0 ? FlushFile(files, handle) : code::Ok;
    return failed != code::Ok ? failed : flushed;
}

PhoneSaveResult Outcome(PhoneSaveOutcome outcome, const QString& removed = QString(),
                        const QString& added = QString()) {
    PhoneSaveResult result;
    result.outcome = outcome;
    result.removedLine = removed;
    result.addedLine = added;
    return result;
}

void ShowFailure(CalendarFiles& files, int result) { ShowDbError(files.host, result); }

// A failure after the record itself is stored: shown, and the save still counts.
void ShowIfFailed(CalendarFiles& files, int result) {
    if (result != code::Ok) ShowFailure(files, result);
}

}  // namespace

// --- Name as Listed --------------------------------------------------------------------------

bool IsIncorporatedName(const QString& name) {
    // Plain substring tests, so "Acme, Inc" and "Acme Inc." match but "Acme Inc" does not.
    // ApplyNewNameRules still files that last one as a company, because it has no comma.
    const QString lower = name.toLower();
    return lower.contains(QLatin1String("inc.")) || lower.contains(QLatin1String(", inc")) ||
           lower.contains(QLatin1String(",inc"));
}

bool ApplyNewNameRules(const QString& typed, QString& company, QString& lastName,
                       QString& firstName) {
    const QString name = ListedName(typed);
    if (name.isEmpty()) return false;
    bool changed = false;
    const bool business = IsIncorporatedName(name);
    const qsizetype comma = name.indexOf(u',');
    // "Acme, Inc." goes whole into the company despite its comma. A name such as "Smith, John" is
    // not a business and has a comma, so it leaves the company alone.
    if (company.isEmpty() && (business || comma < 0)) {
        company = name;
        changed = true;
    }
    // Both name fields must be empty, so a half-filled person is never mixed with a split name.
    // For "Smith , John" the comma is at 6: left(6) gives "Smith ", trimmed to "Smith", and mid(7)
    // gives " John", trimmed to "John". With the comma at 0 there is no last name and nothing is
    // split.
    if (!business && comma >= 1 && lastName.isEmpty() && firstName.isEmpty()) {
        QString last = name.left(comma);
        while (!last.isEmpty() && last.back() == u' ') last.chop(1);
        QString first = name.mid(comma + 1);
        while (!first.isEmpty() && first.front() == u' ') first.remove(0, 1);
        lastName = last;
        firstName = first;
        changed = true;
    }
    return changed;
}

QString ListedName(const QString& typed) {
    // Only the space character is skipped; tabs and trailing blanks stay. A name made of spaces
    // alone becomes empty, which SavePhoneEntry refuses as missing.
    qsizetype start = 0;
    while (start < typed.size() && typed.at(start) == u' ') ++start;
    return typed.mid(start);
}

bool NamesDifferBeyondCase(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) != 0;
}

// --- Records ---------------------------------------------------------------------------------

int ReadPhoneEntry(CalendarFiles& files, const QString& name, PhoneRecord& entry) {
    if (files.phone == isam::kNoHandle) return code::BadHandle;
    if (name.isEmpty()) return code::NoRecord;
    QString indexKey, key;
    isam::Fields fields;
    // Index 0 is searched by the name itself, the primary key. `entry` is left untouched unless
    // the record is found.
    const int result = GetRecord(files, files.phone, 0, op::Exact, name, indexKey, key, fields);
    if (result == code::Ok) {
        FromFields(fields, entry);
        // The key is the name as stored.
        entry.Name_as_Listed = key;
    }
    return result;
}

bool LinkBelongsTo(const QString& linkedName, int linkedBook, const QString& name, int book) {
    if (linkedName.compare(name, Qt::CaseInsensitive) != 0) return false;
    // A link whose book is neither of the two known values names no book and so belongs to the
    // entry of this name in either one. A link marked kYellowPages is rejected when `book` is
    // kWhitePages.
    const bool namesBook = linkedBook == kWhitePages || linkedBook == kYellowPages;
    return !namesBook || linkedBook == book;
}

MovedLinks MoveLinks(CalendarFiles& files, const QString& oldName, const QString& newName,
                     int book) {
    MovedLinks moved;
    // Keeps the first code that is not Ok. The three moves do not depend on one another, so a
    // failure in one does not stop the next.
    auto note = [&](int result) {
        if (moved.code == code::Ok) moved.code = result;
    };
    const QString docSet = files.place.dataDir + kDocSet;
    if (files.engine.FileSetExists(docSet)) {
        DocumentFile documents(files);
        const int opened = documents.Open();
        note(opened == code::Ok ? documents.MoveListing(oldName, newName, moved.documents)
                                : opened);
    }
    note(MoveLinked<TodoRecord>(files, files.todo, kTodoLinkedNameIndex, oldName, newName, book,
                                moved.todos));
    note(MoveLinked<ApptRecord>(files, files.appt, kApptLinkedNameIndex, oldName, newName, book,
                                moved.appointments));
    return moved;
}

PhoneSaveResult SavePhoneEntry(CalendarFiles& files, PhoneRecord& entry, PhoneEditState& state) {
    Host& host = files.host;
    const QString name = ListedName(entry.Name_as_Listed);
    if (name.isEmpty()) {
        host.Message(kNameRequiredText, MsgStyle::Information, host.MainWindowTitle());
        return Outcome(PhoneSaveOutcome::NameMissing);
    }
    entry.Name_as_Listed = name;
    // Built after the trimmed name is put into `entry`, so the stored fields and the key passed to
    // PutRecord agree.
    const isam::Fields fields = ToFields(entry);

    if (state.isNew) {
        // InsertOnly makes the engine refuse a name already in the book instead of overwriting
        // that listing.
        const int result = PutRecord(files, files.phone, name, fields, isam::put::InsertOnly);
        if (result == code::Duplicate) {
            host.Message(kDuplicateNameText, MsgStyle::Ok);
            return Outcome(PhoneSaveOutcome::Duplicate);
        }
        if (result != code::Ok) {
            ShowFailure(files, result);
            return Outcome(PhoneSaveOutcome::Failed);
        }
        ShowIfFailed(files, FlushFile(files, files.phone));
        // From here on the entry counts as stored. Without this, a second save from the same
        // dialog would insert again and be refused as a duplicate of itself.
        state.isNew = false;
        state.storedName = name;
        return Outcome(PhoneSaveOutcome::Saved, QString(), name);
    }

    const QString oldName = state.storedName;
    // An exact comparison, letter case included: "smith" changed to "Smith" goes on to the rename
    // path. Here the list line stays the same, so the outcome carries no removed or added line.
    if (name == oldName) {
        const int result = PutRecord(files, files.phone, name, fields, isam::put::Write);
        if (result != code::Ok) {
            ShowFailure(files, result);
            return Outcome(PhoneSaveOutcome::Failed);
        }
        ShowIfFailed(files, FlushFile(files, files.phone));
        return Outcome(PhoneSaveOutcome::Saved);
    }

    // Renamed. A change of letter case only is the same key: rewrite it in place.
    const bool otherRecord = NamesDifferBeyondCase(name, oldName);
    // A different key must not overwrite another listing, hence InsertOnly. For a change of case
    // only, InsertOnly would collide with the entry's own record, so Write is used.
    const int result = PutRecord(files, files.phone, name, fields,
                                 otherRecord ? isam::put::InsertOnly : isam::put::Write);
    if (result != code::Ok) {
        if (result == code::Duplicate)
            host.Message(kDuplicateNameText, MsgStyle::Ok);
        else
            ShowFailure(files, result);
        // Gives the caller's entry its stored name back; `state` has not been changed, so the two
        // still agree after a refusal.
        entry.Name_as_Listed = oldName;
        return Outcome(result == code::Duplicate ? PhoneSaveOutcome::Duplicate
                                                 : PhoneSaveOutcome::Failed);
    }
    // The links follow only once the new name is stored, so a refused or cancelled rename
    // never leaves them pointing at a name nobody has.
    ShowIfFailed(files, MoveLinks(files, oldName, name, files.place.shownBook).code);
    // With a change of case only, the old name is the key of the record just rewritten, and
    // removing it would delete the entry. NoRecord is ignored because the old record being gone is
    // the result wanted.
    if (otherRecord) {
        const int removed = RemoveRecord(files, files.phone, oldName);
        if (removed != code::NoRecord) ShowIfFailed(files, removed);
    }
    ShowIfFailed(files, FlushFile(files, files.phone));
    state.storedName = name;
    return Outcome(PhoneSaveOutcome::Saved, oldName, name);
}

bool DeletePhoneEntry(CalendarFiles& files, const PhoneEditState& state) {
    Host& host = files.host;
    if (state.isNew) {
        host.Message(kNotYetSavedText, MsgStyle::Ok);
        return false;
    }
    if (host.Message(kDeleteListingText, MsgStyle::YesNo + MsgStyle::Information,
                     host.MainWindowTitle()) != Answer::Yes)
        return false;
    // Deletes by the stored key, not by whatever name is now typed in the dialog.
    const int result =
        RetryWhileBusy(host, [&] { return files.engine.VMXDelete(files.phone, state.storedName); });
    // Someone else may have deleted it already: the line goes either way.
    if (result != code::Ok && result != code::NoRecord) {
        ShowFailure(files, result);
        return false;
    }
    ShowIfFailed(files, FlushFile(files, files.phone));
    return true;
}

// --- Linked items ----------------------------------------------------------------------------

int ReadLinkedToDos(CalendarFiles& files, const QString& name, int book, QList<LinkedLine>& out) {
    out.clear();
    QList<std::pair<QString, TodoRecord>> linked;
    const int result = ReadLinked(files, files.todo, kTodoLinkedNameIndex, name, book, linked);
    for (const auto& [key, r] : linked) {
        LinkedLine line;
        line.key = key;
        // The TAB inside the key separates the columns, so Text() joins them back into the key
        // itself.
        line.columns = key.split(u'\t');
        line.mark = TodoItemMark(key.left(1), !r.Notes.isEmpty());
        // A date that cannot be parsed leaves `date` invalid; the line is listed all the same.
        if (const auto parsed = ParseDateTime(r.Date); parsed && parsed->date)
            line.date = *parsed->date;
        out.append(line);
    }
    return result;
}

int ReadLinkedAppointments(CalendarFiles& files, const QString& name, int book, int timeStyle,
                           QList<LinkedLine>& out) {
    out.clear();
    QList<std::pair<QString, ApptRecord>> linked;
    const int result = ReadLinked(files, files.appt, kApptLinkedNameIndex, name, book, linked);
    for (const auto& [key, r] : linked) {
        LinkedLine line;
        line.key = key;
        if (const auto parsed = ParseDateTime(r.Date); parsed && parsed->date)
            line.date = *parsed->date;
        // Falls back to the date text as stored when it could not be parsed, so the column still
        // shows what the record holds.
        const QString day =
            line.date.isValid() ? FormatDate(line.date, QStringLiteral("mmm dd/yy")) : r.Date;
        line.columns = {day, ShownTimeText(r.Start_Time, timeStyle), r.Description};
        line.mark = ApptItemMark(r.Color, !r.Notes.isEmpty(), false);
        out.append(line);
    }
    return result;
}

}  // namespace oravel
