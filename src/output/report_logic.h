#pragma once
// The report builder's logic: the four sources and their field catalogue, the record
// selection (compared field, date range, categories), the execution of a report into a grid
// with the notes keys filed beside it, the page values in the user's unit, and the report
// definition as the window's controls hold it and "Reports.isr" stores it.

#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>

#include "output/report_file.h"
#include "output/report_grid.h"
#include "store/access.h"
#include "store/categories.h"
#include "store/settings.h"

namespace oravel {

enum class ReportSource { Appt = 0, Todo = 1, White = 2, Yellow = 3 };

// "APPT", "TODO", "WP", "YP".
QString SourceCode(ReportSource source);
std::optional<ReportSource> SourceOfCode(const QString& code);
CategoryGroup GroupOf(ReportSource source);
bool IsPhoneSource(ReportSource source);
// The telephone book of a phone source; 0 for the others.
int BookOf(ReportSource source);

// The captions of Custom1..Custom6 ("PLabel1".."PLabel6" of the book's "OPTIONS.ISS").
QStringList ReadCustomLabels(const SettingsPlace& place, ReportSource source);
// The available fields of a source in catalogue order, and those offered for comparison.
QStringList AvailableFields(ReportSource source, const QStringList& customLabels);
QStringList CompareFields(ReportSource source, const QStringList& customLabels);
// The 18 category names of the source's group ("category.lst" of the data directory, or of the
// yellow-pages directory for the Yellow Pages).
QStringList ReportCategoryNames(const CalendarFiles& files, ReportSource source);

// What an execution reads from the window.
struct ReportRun {
    ReportSource source = ReportSource::Appt;
    QStringList fields;    // in column order
    QString compareField;  // empty: none
    QString fromValue, thruValue, equalsValue, containsValue;
    QString fromDate, thruDate;  // as typed; used for "APPT" and "TODO"
    QString categoryMask;        // 18 characters; all "0" selects every record
    bool orLogic = false;
    QStringList customLabels;   // of the book, for the telephone fields
    QStringList categoryNames;  // 18, for the "Categories" cells
};

enum class CompareMode { None, Range, Equals, Contains };

// The comparison a run makes, or the message that stops it (empty when it may run).
struct ComparePlan {
    CompareMode mode = CompareMode::None;
    QString message;
};
ComparePlan PlanComparison(const ReportRun& run);

// The comparison test on one value (texts trimmed and upper-cased, compared by character
// codes). `isNotes` with contains "*.*" passes exactly when the value is not empty.
bool PassesComparison(CompareMode mode, const QString& value, const ReportRun& run, bool isNotes);
// The categories test of a report: with all "0" every record passes; "AND" wants every ticked
// position in the record, "OR" at least one.
bool PassesReportCategories(const QString& recordMask, const QString& mask, bool orLogic);

// The "Categories" cell: "/" and the name of each position that is "1", in position order.
QString CategoriesCell(const QString& recordMask, const QStringList& names);

// "keyvalr.txt": the key of each row with notes, in fixed records of 200 characters at the
// row number's place (record 1 for row 1), so a row found again by its number leads to its
// record however the grid was sorted since.
inline constexpr char kNotesKeyFile[] = "keyvalr.txt";
inline constexpr int kNotesKeyRecordSize = 200;
class NotesKeyFile {
  public:
    // Begins the file `path` empty; false when it cannot be written.
    bool Begin(const QString& path);
    bool Write(int rowNumber, const QString& key);
    // The key filed under `rowNumber`; empty when there is none.
    QString Read(int rowNumber);
    bool Failed() const { return failed_; }
    // Closes and deletes the file.
    void Remove();
    QString Path() const { return file_.fileName(); }

  private:
    QFile file_;
    bool failed_ = false;
};

// Told once in a while during a long execution; false stops it with the rows found so far.
class ReportProgress {
  public:
    virtual ~ReportProgress() = default;
    virtual bool Continue(int read, int total) = 0;
};

struct ReportOutcome {
    int code = 0;  // the engine's code of a read that ended the run, else 0
    int read = 0;  // records read
    bool cancelled = false;
};

// Reads every record of the source from first to last in key order (a busy read is retried)
// and appends a row for each that passes the selection. The telephone sources read
// `files.phone`, which must be the source's book. Keys of rows with notes go to `keys` when
// given.
[[nodiscard]] ReportOutcome GenerateReport(CalendarFiles& files, const ReportRun& run,
                                           ReportGrid& grid, NotesKeyFile* keys,
                                           ReportProgress* progress = nullptr);

// The notes of the record under `key` in the source's file; nothing when it cannot be read
// (the code in `code`).
std::optional<QString> ReadRecordNotes(CalendarFiles& files, ReportSource source,
                                       const QString& key, int* code = nullptr);

// --- Page layout --------------------------------------------------------------------------
// The measurement factor "Measures": 1 inches, 25.4 millimetres.
double MeasureFactor(const SettingsPlace& place);
// A stored inch text as shown: inches "##.00", millimetres "##".
QString ShownPageValue(const QString& inches, double factor);
// A shown text as stored: shown / factor, "##.00".
QString StoredPageValue(const QString& shown, double factor);
// The click defaults of an orientation, in inches.
struct PageValues {
    QString length, width, top, left, fontSize;
};
PageValues PageDefaults(bool portrait);

}  // namespace oravel
