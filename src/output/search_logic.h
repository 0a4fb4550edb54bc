#pragma once
// What the search window does with records, without any widget: the field lists and edit rows
// of its three modes, the case-insensitive substring test on one field, all fields or
// categories, the scan in slices, and what it does to the hits (delete, global edit, the day
// notes, the comma-separated export, the clipboard text). Questions and messages go through
// the host; every failure reaches the person.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringMatcher>
#include <functional>
#include <optional>

#include "store/access.h"
#include "store/categories.h"
#include "store/records.h"

namespace oravel {

enum class SearchKind { Appt, Todo, Phone };

// The mode codes the main window hands over ("Appt", "Todo", "Phone") and the captions.
QString SearchCode(SearchKind kind);
std::optional<SearchKind> SearchKindOfCode(const QString& code);
QString SearchCaption(SearchKind kind);
// The letter the kind adds to the changed kinds: "A", "T", "P".
QString ChangedKindLetter(SearchKind kind);

inline constexpr char kAllFields[] = "All Fields";
inline constexpr char kCategoriesEntry[] = "Categories";
inline constexpr char kNoMatchesText[] = "No Matches Found";
inline constexpr char kTwoRowsText[] =
    "You must highlight 2 or more records in order to use this function.";
inline constexpr char kDeleteQuestion[] =
    "You are about to permenently DELETE the highlighted record(s) from your database.  Is this "
    "really what you want to do?";
inline constexpr char kGlobalEditQuestion[] =
    "You are about to change these fields for each of the highlighted records.  Are you "
    "sure....?";
inline constexpr char kReplaceNotesQuestion[] =
    "You are about REPLACE ALL NOTES for each of the highlighted records with your new text.  "
    "Are you sure....?";
inline constexpr char kGlobalEditsComplete[] = "Global Edits Complete.";
inline constexpr char kClipboardTooMuch[] =
    "Too Much Data for the Clipboard to hold! Please Make a smaller selection";
inline constexpr char kExportedText[] = "Files have been Successfully Exported to: ";
inline constexpr char kWhitePagesValue[] = "White Pages";
inline constexpr char kYellowPagesValue[] = "Yellow Pages";

// The search field list of a mode; the telephone list takes the six custom labels
// ("PLabel1".."PLabel6") at positions 27 to 32. The position is what the scan receives.
QStringList SearchFieldEntries(SearchKind kind, const QStringList& customLabels);
// The position of "Categories" in the list of the mode.
int CategoriesFieldPosition(SearchKind kind);
// The rows of the global-edit grid of a mode (37 for the telephone books).
QStringList GlobalEditRows(SearchKind kind, const QStringList& customLabels);
// The six custom labels of the open telephone book's options file.
QStringList ReadCustomLabels(const SettingsPlace& place);

// What to look for.
struct SearchQuery {
    SearchKind kind = SearchKind::Appt;
    int field = 0;  // the position in SearchFieldEntries
    QString text;   // plain text: no character has a meaning of its own
    // The category panel, when the field is "Categories": the 18-character mask and the logic.
    QString panelMask;
    bool panelOr = false;
    // The main window's filter of the kind (its telephone filter in telephone mode).
    CategoryFilter mainFilter;
};

// The test of one record against a query.
class SearchMatcher {
  public:
    explicit SearchMatcher(const SearchQuery& query);
    bool Matches(const ApptRecord& r) const;
    bool Matches(const TodoRecord& r) const;
    bool Matches(const PhoneRecord& r) const;

  private:
    bool Contains(const QString& field) const;
    bool PanelMatches(const QString& recordMask) const;

    SearchQuery query_;
    QStringMatcher matcher_;
    bool categories_ = false;
    int phoneField_ = -1;  // the stored field of a one-field telephone search
};

// One line of the results: the record's key and the grid's columns 1 to 3 (as the mode lays
// them out), and whether it has been deleted (its row is hidden then, yet stays).
struct SearchHit {
    QString key;
    QString column1, column2, column3;
    bool deleted = false;
};
// The grid's row of a record.
SearchHit HitOf(const QString& key, const ApptRecord& r);
SearchHit HitOf(const QString& key, const TodoRecord& r);
SearchHit HitOf(const QString& key, const PhoneRecord& r);
// The header of the grid in a mode, as its format string ("^|<Date|<Time|<Description").
QString SearchGridHeader(SearchKind kind);

// A scan of the file of one kind in key order, a slice at a time, so the window can run its
// events and offer Cancel between slices. Each slice finds its place again by the last key
// read, so whatever reads through the same handle meanwhile cannot move the scan.
class SearchScan {
  public:
    SearchScan(CalendarFiles& files, const SearchQuery& query);
    // Reads up to `records` more records and appends the hits; false once the scan is over
    // (the end of the file, or a failed read: then `Code()` is the engine's code).
    bool Next(int records, QList<SearchHit>& hits);
    int Code() const { return code_; }
    qint64 Read() const { return read_; }
    // The number of records in the file, for the progress; 0 when unknown.
    qint64 Total() const { return total_; }

  private:
    CalendarFiles& files_;
    isam::Handle handle_;
    SearchMatcher matcher_;
    SearchKind kind_;
    QString lastKey_;
    bool started_ = false;
    bool done_ = false;
    int code_ = isam::code::Ok;
    qint64 read_ = 0;
    qint64 total_ = 0;
};

// The handle of the file of a kind (files.phone is the telephone book shown).
isam::Handle SearchHandle(const CalendarFiles& files, SearchKind kind);

// Deletes the records `keys` after the question; stops at the first that cannot be deleted
// with the kind's message. Returns the keys deleted (flushed), in order; nothing after No.
// `asked` tells whether the person said yes.
QStringList DeleteHits(CalendarFiles& files, SearchKind kind, const QStringList& keys,
                       bool* asked = nullptr);

// The outcome of a global edit.
struct GlobalEditResult {
    bool confirmed = false;  // the first question was answered Yes
    int changed = 0;         // records written (and flushed)
    int failed = 0;          // records that could not be read, written or moved
    bool stopped = false;    // No to the notes question ended it
    // Where each changed to-do is stored now, by its old key (only keys that moved).
    QList<std::pair<QString, QString>> moved;
};
// Sets, in each record of `keys`, the fields of the rows whose value is not empty (`values`
// holds one value per row of GlobalEditRows). Asks the question first and, when "Notes" has a
// value, before each record. A to-do whose priority or description changes moves to its new
// key: written there first (never over another to-do), then the old key is deleted. Every
// record is flushed after its write. Ends with "Global Edits Complete." when every record was
// written, else with the count of those that were not and the first failure's text.
GlobalEditResult ApplyGlobalEdits(CalendarFiles& files, SearchKind kind, const QStringList& keys,
                                  const QStringList& values);

// Writes the day notes `notes` of the day `key` (kind 3) when they are not empty; false after a
// failure, which is shown.
bool WriteDayNotes(CalendarFiles& files, const QString& key, const QString& notes);
// The date of a day-notes key as "mmmm dd, yyyy".
QString DayNotesDate(const QString& key);

// The 36 columns of the comma-separated export, their header names.
const QStringList& ExportHeaderNames();
// One line of the export: each value in double quotes, a double quote inside doubled (so every
// reader of comma-separated values gets the cells back), separated by commas, ended by CR LF.
QString ExportLine(const QStringList& values);
QStringList ExportValues(const PhoneRecord& r);
// Writes the header and the listings `names` of the book shown into `path` (replaced as a
// whole, never half written). Listings that can no longer be read are left out and counted.
// Shows "Files have been Successfully Exported to: " and the path, or what went wrong; true
// when the file was written.
bool ExportListings(CalendarFiles& files, const QStringList& names, const QString& path);

// The clipboard text of the result rows: for each row, each column from 1 on as a blank and the
// cell's text, then CR LF.
QString ClipboardTextOf(const QList<SearchHit>& hits, SearchKind kind);

}  // namespace oravel
