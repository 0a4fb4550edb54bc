#pragma once
// The mail merge's data and names, without any window: the merge data file (a temporary
// comma-separated file of 36 fields with a header line), the word-processor kinds of the
// "Viewer" setting, the names of templates, documents and data files, the addressed letter,
// and the merge of the data file's records into an OpenDocument template.

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <functional>
#include <memory>
#include <optional>

#include "store/access.h"
#include "store/records.h"
#include "store/settings.h"

namespace oravel {

// Directory of the word-processor documents, where the browse buttons start.
inline constexpr SettingKey DocsDir{"DOC's", "", Setting::kIni};

// The 36 field names of the header line, "Fax Label" with its blank.
const QStringList& MergeFieldNames();
// An entry's 36 values in the header's order.
QStringList MergeValues(const PhoneRecord& entry);
// One line of the data file: every value in double quotes, a double quote within doubled (the
// way our reader and LibreOffice's read them), separated by commas, ended by a line feed. A
// line break within a value stays inside its quotes.
QByteArray MergeLine(const QStringList& values);

// The merge data file: a private temporary file named "VP…" that is deleted with this object.
class MergeFile {
  public:
    MergeFile();
    QString Path() const { return file_.fileName(); }
    bool IsOpen() const { return file_.isOpen(); }

  private:
    friend bool StartMergeFile(Host& host, MergeFile& file);
    friend bool AppendMergeRecord(CalendarFiles& files, MergeFile& file, const QString& name);
    friend bool AppendMergeValues(Host& host, MergeFile& file, const QStringList& values);
    QTemporaryFile file_;
};

inline constexpr char kMergeFileFailedText[] = "The merge data file cannot be written: ";

// Creates the temporary file and writes the header line; false after a failure, which is shown.
[[nodiscard]] bool StartMergeFile(Host& host, MergeFile& file);
// Reads the entry `name` from the book shown and appends its line; false when it is not there
// or the line cannot be written, which is shown.
[[nodiscard]] bool AppendMergeRecord(CalendarFiles& files, MergeFile& file, const QString& name);
// Appends a line of values as they stand (for callers that hold the records already).
[[nodiscard]] bool AppendMergeValues(Host& host, MergeFile& file, const QStringList& values);

struct MergeData {
    QStringList fields;          // the header line
    QList<QStringList> records;  // each with as many values as the header
};
// Reads a data file back: nothing when it cannot be read or has no header.
std::optional<MergeData> ReadMergeFile(const QString& path);

// --- The word processor -----------------------------------------------------------------------

enum class WordProcessorKind { LibreOffice, Write, Other };

struct WordProcessorInfo {
    WordProcessorKind kind = WordProcessorKind::Other;
    QString name;         // "libreoffice", "write", "other"
    QString templateExt;  // without the dot; empty where there are no templates
    QString documentExt;
    QString mergeExt;
    QString browseTitle;     // of the browse buttons
    int fileType = 0;        // of the file dialog
    bool templates = false;  // the template and data-file tabs are available
};

// The kind of the word processor the "Viewer" setting names: a path containing "soffice",
// "libreoffice" or "lowriter" (in any letter case) is LibreOffice Writer; one ending in
// "/write.exe", or equal to "write.exe" or "write", is "write"; anything else "other".
WordProcessorInfo WordProcessorOf(const QString& viewer);

// The program and leading arguments the "Viewer" text names: the text itself when it is a file or
// a program on the path, else split as a command line.
QStringList ViewerCommand(const QString& viewer);

// --- Names ------------------------------------------------------------------------------------

// A file name as typed in one of the window's boxes, as a full path: `ext` (without the dot)
// added when the file's own name has no extension (a "." in a directory name or ".." does not
// count), a name without a directory placed in `dataDir`, a relative one below it.
QString ResolveDocumentName(const QString& typed, const QString& ext, const QString& dataDir);

// The data file that goes with a template: the template's name with the merge-file extension,
// beside it - never the template itself nor `output`, whatever they are called.
QString DataFileFor(const QString& templatePath, const QString& mergeExt,
                    const QString& output = QString());

// The output document of "Merge to Template": the typed name, or "MergeTmp" in the data
// directory, with the document extension when it has none.
QString MergeOutputName(const QString& typed, const QString& documentExt, const QString& dataDir);

// --- Letters and merging ----------------------------------------------------------------------

// The paragraphs of an addressed letter: the date in the long date format, a blank line, the
// primary or secondary address block line by line, a blank line and, when the entry has one,
// the salutation followed by ":".
QStringList LetterParagraphs(const QStringList& values, bool primary, int addressFormat,
                             const QDate& today);
// An entry back from its values in the header's order.
PhoneRecord EntryFromValues(const QStringList& values);

struct MergeOutcome {
    bool ok = false;
    bool cancelled = false;
    QString error;
    int letters = 0;
};

// Merges every record of `data` into the template at `templatePath` and writes the result,
// one letter per record, to `outputPath` atomically (an old file of that name is replaced only
// when the new one is complete). `progress` (done, total) may return false to cancel; nothing
// is written then. The output must not be the template.
MergeOutcome MergeToDocument(const QString& templatePath, const MergeData& data,
                             const QString& outputPath,
                             const std::function<bool(int, int)>& progress = {});

// Writes the data file LibreOffice's own mail merge reads (header and records, UTF-8) to `path`
// atomically; false when it cannot be written.
bool WriteMergeDataFile(const QString& path, const MergeData& data);

// The arguments that run LibreOffice without a window, on a profile of its own in `profileDir`
// (so a LibreOffice the person has open is neither used nor disturbed), followed by `more`.
QStringList HeadlessOfficeArguments(const QString& profileDir, const QStringList& more);

}  // namespace oravel
