#pragma once
// Importing comma- or tab-delimited text files into a telephone book, without any widget:
// reading the file record by record, the map of the file's columns onto the fields of an
// entry, the rules that name an imported entry, and writing one entry per line.
//
// Reading follows the rules of common comma-separated files: a field may be quoted ("..."),
// and inside quotes the delimiter, line breaks and doubled quotes ("") are text; blanks around
// an unquoted field are dropped. Lines may end in CRLF, LF or CR. A UTF-8 byte-order mark is
// skipped; a UTF-16 one makes the file UTF-16. Otherwise the file is UTF-8 when all of it is
// valid UTF-8, else the Windows code page of the older program (cp1252). Blank lines are no
// entries. A record that breaks the quoting rules is read once more on its own line with quotes
// taken as plain text; when that fails too it is unreadable, reported by the line it starts
// on, and reading goes on with the line after.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "store/access.h"
#include "store/records.h"

namespace oravel {

enum class Delimiter { Comma, Tab };

// --- Target fields and the column map --------------------------------------------------------

// Target 0 means "not imported"; 1..37 are the fields of an entry in list order.
inline constexpr int kDisregardTarget = 0;
inline constexpr int kImportTargetCount = 37;

// The 38 captions of the target list, "Disregard Field" first.
const QStringList& ImportTargetNames();

// The entry field that target 1..37 fills; nullptr for any other number.
QString PhoneRecord::*ImportTargetMember(int target);

// For each target 1..37 the 1-based column of a line that fills it, or 0.
class ColumnMap {
  public:
    // Maps `column` (1-based) onto `target`. A column may fill several targets; target 0
    // ("Disregard Field") and numbers out of range change nothing.
    void Map(int column, int target);
    // The column filling `target`, 0 when none.
    int ColumnOf(int target) const;
    // The target shown for `column`: the last in list order that it fills, 0 when none.
    int TargetOf(int column) const;
    // True when some target can name an entry (Name as Listed, Last Name or Company).
    bool CanName() const;

  private:
    std::array<int, kImportTargetCount + 1> columns_{};
};

// --- Reading ---------------------------------------------------------------------------------

class AsciiReader {
  public:
    explicit AsciiReader(Delimiter delimiter);
    ~AsciiReader();
    AsciiReader(const AsciiReader&) = delete;
    AsciiReader& operator=(const AsciiReader&) = delete;

    // Reads from a file; false when it cannot be read.
    bool Open(const QString& path);
    // Reads from bytes in memory.
    void SetData(const QByteArray& bytes);

    enum class Status { Record, Unreadable, End };
    // Reads the next record. On Record, Fields() holds its fields (at least one); on Record
    // and Unreadable, Line() is the 1-based line it starts on.
    Status Next();
    const QStringList& Fields() const { return fields_; }
    int Line() const { return line_; }

    // Bytes read so far and in all, for progress.
    qint64 Position() const { return pos_; }
    qint64 Size() const { return size_; }

  private:
    struct Parser;
    void Prepare();
    qint64 LineLength(qint64 from) const;
    bool ReadLeniently(qint64 from, qint64 length);
    QString Decode(const char* data, size_t length) const;
    static void OnField(void* data, size_t length, void* self);
    static void OnRow(int terminator, void* self);

    Delimiter delimiter_;
    QByteArray bytes_;  // the data, recoded when it was UTF-16
    const char* data_ = nullptr;
    qint64 size_ = 0;
    qint64 pos_ = 0;
    // The first LF at or after lfFrom_ (size_ when there is none), kept between lines.
    mutable qint64 lfFrom_ = -1;
    mutable qint64 nextLf_ = -1;
    enum class Encoding { Utf8, Cp1252 } encoding_ = Encoding::Utf8;
    std::unique_ptr<Parser> strict_;

    // The record being read: where it starts, its fields so far, whether it is complete.
    int nextLine_ = 1;
    int line_ = 0;
    qint64 recordStart_ = 0;
    qint64 recordFirstLineEnd_ = 0;
    bool inRecord_ = false;
    bool rowDone_ = false;
    bool hasZero_ = false;  // a NUL byte: not text
    QStringList pending_;
    QStringList fields_;
};

// Whether `bytes` are valid UTF-8, and the text of bytes in the Windows code page of the older
// program (cp1252), which files that are not UTF-8 are read in.
bool IsUtf8Text(QByteArrayView bytes);
QString FromCp1252(QByteArrayView bytes);

// The fields of the first readable record of a file, for the column list: empty when it holds
// none, nothing when the file cannot be read.
std::optional<QStringList> ReadFirstRecord(const QString& path, Delimiter delimiter);

// --- Entries ---------------------------------------------------------------------------------

// The entry one line gives: every mapped target takes its column (empty when the line is
// shorter), `Dial_Number` is 1 and `Categories` the default categories. An empty
// `Name_as_Listed` becomes "Last, First" when there is a last name, else the company; leading
// blanks are dropped from the name, which is the entry's key.
PhoneRecord ImportedEntry(const QStringList& fields, const ColumnMap& map,
                          const QString& categories);

// The same entry written straight into the fields of a record, for importing many lines: a
// list it filled before is overwritten in place, so a line costs nothing beyond its texts.
class ImportedFields {
  public:
    ImportedFields(const ColumnMap& map, const QString& categories);
    // Fills `record`, which must be empty or a list this object filled before, with the entry
    // of `fields`, and returns the entry's key; an empty key is an entry without a name.
    QString Fill(const QStringList& fields, isam::Fields& record) const;
    // The key of the entry of `fields`, as Fill gives it, without building the entry.
    QString Name(const QStringList& fields) const;
    // Overwrites the mapped fields of the stored entry `record` with the columns of `fields`;
    // its name, categories, dial choice and every field not mapped stay as they are.
    void FillIn(const QStringList& fields, isam::Fields& record) const;

  private:
    struct Copy {
        int column;  // 0-based in the line
        int field;   // 0-based in the record
    };
    QList<Copy> copies_;  // every mapped target but the name, which the rules make
    int nameColumn_ = -1;
    int lastColumn_ = -1;
    int firstColumn_ = -1;
    int companyColumn_ = -1;
    QString categories_;
};

// --- Importing -------------------------------------------------------------------------------

// What becomes of an imported line whose name is already listed in the book: it takes the
// stored entry's place, it fills in only the mapped fields of the stored entry, or it is not
// imported. The same holds for a name an earlier line of the same import wrote.
enum class ExistingNames { Replace, FillIn, Skip };

struct ImportOptions {
    Delimiter delimiter = Delimiter::Comma;
    ColumnMap map;
    QString categories;  // the default telephone-book categories
    // The first record holds the column names and is no entry (off: every line is one).
    bool firstLineNames = false;
    ExistingNames existing = ExistingNames::Replace;
    // Entries written in one step; the steps are synced to disk together at the end. Events
    // run, progress shows and Cancel is looked for every `eventInterval` records, whatever the
    // batch size.
    int batchSize = 1024;
    int eventInterval = 256;
    std::function<void(qint64 done, qint64 total)> progress;
    std::function<bool()> cancelRequested;
};

struct ImportLineFailure {
    int line = 0;
    QString reason;
};

struct ImportOutcome {
    bool opened = false;  // false: the file could not be read at all
    int written = 0;      // entries written
    // Of those, entries that took the place of one of the same name (or filled it in, as
    // `existing` says).
    int replaced = 0;
    ExistingNames existing = ExistingNames::Replace;
    QList<int> skipped;     // lines not imported because their name was already listed
    QList<int> unreadable;  // lines that could not be read
    QList<ImportLineFailure> notWritten;  // entries that were read and not written
    bool cancelled = false;
    int lastLine = 0;   // the line reading reached
    int flushCode = 0;  // not 0: syncing the written entries to disk failed with this code
};

// Why an entry without a name is not written.
inline constexpr char kNoNameReason[] = "no name";

// How many lines of `path` name an entry that `phone` already holds, counted before an import
// so that the user can choose what becomes of them: one keyed read per line, none at all in an
// empty book. Events run and Cancel is looked for as during the import.
struct ExistingCount {
    bool opened = false;  // false: the file could not be read at all
    bool cancelled = false;
    int existing = 0;
};
ExistingCount CountExistingNames(CalendarFiles& files, isam::Handle phone, const QString& path,
                                 const ImportOptions& options);

// Writes one entry per record of `path` into the telephone book `phone`, a stored entry of the
// same name replaced, filled in or kept as `options.existing` says, each batch committed before
// the next is read and all of them made durable at the end. Records whose every field is empty
// are skipped, and so is the first record when it holds the column names. Nothing read is dropped
// without a trace: an entry the book refuses is listed in `notWritten` with the reason, an
// unreadable record in `unreadable`. After Cancel the entries read so far are written and the
// import stops.
ImportOutcome ImportAsciiFile(CalendarFiles& files, isam::Handle phone, const QString& path,
                              const ImportOptions& options);

// The closing message of an import: how many entries were written, and the lines that were
// not imported and why (the first twenty of each kind, then how many more).
QString ImportSummaryText(const ImportOutcome& outcome);

}  // namespace oravel
