#pragma once
// What the telephone entry dialog does with records, without any widget: the rules applied
// when the person leaves "Name as Listed", saving a new, changed or renamed entry (a rename
// carries every link to the old name along), deleting an entry, and the appointments and
// to-do items linked to an entry.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include "days/item_marks.h"
#include "store/access.h"
#include "store/records.h"

namespace oravel {

inline constexpr char kNameRequiredText[] = "Name as Listed is a Required Field !";
inline constexpr char kDuplicateNameText[] = "Invalid - Duplicate 'Name as Listed'...?";
inline constexpr char kListingMissingText[] = "Cannot locate listing in Database";
inline constexpr char kNotYetSavedText[] =
    "You have not yet saved this record.  Choose Cancel Instead!";
inline constexpr char kDeleteListingText[] = "Delete Telephone Listing? ... Are You Sure? ";
inline constexpr char kUnsavedChangesText[] =
    "You have made some changes that have not been saved.  Do you want to save your changes?";
inline constexpr char kGlobalLabelText[] =
    "You have just changed a GLOBAL label description! Do you want to save this Change?";

// --- Name as Listed --------------------------------------------------------------------------

// A name that names a business: it contains "inc.", ", inc" or ",inc" (any letter case).
bool IsIncorporatedName(const QString& name);

// What leaving "Name as Listed" of a new entry fills in. An empty company takes the whole name
// when the name is a business name or has no comma; a name with a comma after its first
// character ("Smith, John") gives the last and first name when both are empty. Business names
// are never split into a person's names. Only empty fields change; true when one did.
bool ApplyNewNameRules(const QString& name, QString& company, QString& lastName,
                       QString& firstName);

// The name with its leading blanks removed, as it is stored.
QString ListedName(const QString& typed);

// True when two names differ in more than letter case (the key of a telephone book ignores
// letter case, so such names are two different records).
bool NamesDifferBeyondCase(const QString& a, const QString& b);

// --- Records ---------------------------------------------------------------------------------

// Reads the entry `name` from the open telephone book; the engine's code (0 found).
int ReadPhoneEntry(CalendarFiles& files, const QString& name, PhoneRecord& entry);

// The state of the entry being edited that saving needs and changes.
struct PhoneEditState {
    bool isNew = true;   // never saved (OK reads "OK")
    QString storedName;  // the key it is stored under; empty while new
};

enum class PhoneSaveOutcome {
    Saved,
    NameMissing,  // "Name as Listed is a Required Field !" was shown
    Duplicate,    // "Invalid - Duplicate 'Name as Listed'...?" was shown
    Failed,       // another storage failure, its text shown
};

struct PhoneSaveResult {
    PhoneSaveOutcome outcome = PhoneSaveOutcome::Failed;
    // The lines the list the dialog came from loses and gains (the gained one is selected).
    QString removedLine;
    QString addedLine;
    bool Saved() const { return outcome == PhoneSaveOutcome::Saved; }
};

// Saves `entry` into the open telephone book. The name is stored
// without its leading blanks. A new entry is inserted; a stored one is rewritten; a renamed
// one is written under the new name first and only then are its links (documents, to-do
// items, appointments) moved and its old record deleted, so a refused name changes nothing.
// A rename in letter case only rewrites the same record. On success `state` describes the
// stored entry.
PhoneSaveResult SavePhoneEntry(CalendarFiles& files, PhoneRecord& entry, PhoneEditState& state);

// Counts of the links a rename moved.
struct MovedLinks {
    int documents = 0;
    int todos = 0;
    int appointments = 0;
    int code = 0;  // the engine's code of the first failure (the rest still moved), else 0
};

// Rewrites every link to `oldName` into `newName`: documents of "infodocs" in the data
// directory (when that file exists), and the to-do items and appointments of the open files
// linked to the book `book`. Links that name the other book explicitly are left alone: they
// belong to that book's entry of the same name. Each file is flushed; nothing is shown.
MovedLinks MoveLinks(CalendarFiles& files, const QString& oldName, const QString& newName,
                     int book);

// True when an item linked with (`linkedName`, `linkedBook`) belongs to the entry `name` of
// `book`. Names compare as the books' keys do, without regard to letter case.
bool LinkBelongsTo(const QString& linkedName, int linkedBook, const QString& name, int book);

// "Delete": refuses an entry never saved, asks, and deletes the stored record (waiting out
// locks). True when it is gone: its list line goes and the dialog closes.
bool DeletePhoneEntry(CalendarFiles& files, const PhoneEditState& state);

// --- Linked items ----------------------------------------------------------------------------

struct LinkedLine {
    QString key;          // primary key of the record
    QStringList columns;  // the line's text in columns (joined by TAB, its text)
    ItemMark mark;
    QDate date;  // day of the item
    QString Text() const { return columns.join(u'\t'); }
};

// The to-do items linked to `name` of `book`, in link-index order: each line is the item's key
// (priority " - " description, TAB, date) with its notes mark.
int ReadLinkedToDos(CalendarFiles& files, const QString& name, int book, QList<LinkedLine>& out);
// The appointments linked to `name` of `book`, in link-index order: date "mmm dd/yy", start
// time in the clock style `timeStyle`, description, marked like the day list.
int ReadLinkedAppointments(CalendarFiles& files, const QString& name, int book, int timeStyle,
                           QList<LinkedLine>& out);

}  // namespace oravel
