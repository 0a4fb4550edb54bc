/*
 * Turns telephone-book entries into comma-separated data for a mail merge, reads that data back,
 * and combines it with a document template to make one letter per record. Two parallel tables, one
 * of entry fields and one of header names, fix the column order, and writing and reading both go
 * through them. A temporary data file must be started, which writes its header, before entries can
 * be appended. The remaining functions recognise the word processor from its command, turn typed
 * names into full paths that do not collide, and build the text of a single letter. Failures come
 * back as false, an empty optional or an outcome with its error text.
 */
#include "phonebook/merge_logic.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "phonebook/address_block.h"
#include "phonebook/import_logic.h"
#include "phonebook/phone_pane_logic.h"
#include "platform/fs/atomic_file.h"
#include "platform/host/host.h"
#include "platform/odf/odf_merge.h"
#include "platform/text/datetext.h"

namespace oravel {

namespace {

// The header's fields as import targets (phonebook/import_logic.h), whose table names every
// field of an entry: the merge puts labels before their numbers and leaves out the notes.
constexpr int kMergeTargets[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                 13, 14, 15, 16, 17, 18, 19, 21, 20, 23, 22, 25,
                                 26, 27, 28, 29, 30, 31, 32, 33, 36, 34, 37, 35};
// MergeFieldNames pairs with this table by position, so the two must change together: position 19
// counted from 0 is target 21 and "Car_Label", position 20 is target 20 and "Car_Phone". Target 24
// is the one left out.
static_assert(std::size(kMergeTargets) == 36);

// The flush hands Qt's buffer to the system, so another program that opens the file by its path
// sees the line at once. A short or failed write counts as failure too.
bool WriteAll(QTemporaryFile& file, const QByteArray& bytes) {
    return file.write(bytes) == bytes.size() && file.flush();
}

// Compares cleaned names without looking at the disk, so it also works for files that do not exist
// yet. Letter case is ignored, and an empty name equals nothing, which lets callers pass no output
// at all.
bool SameFile(const QString& a, const QString& b) {
    return !a.isEmpty() && !b.isEmpty() &&
           QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

const QStringList& MergeFieldNames() {
    static const QStringList names = {"Name_as_Listed",
                                      "Company",
                                      "Title",
                                      "Primary_Address1",
                                      "Primary_Address2",
                                      "Primary_City",
                                      "Primary_State",
                                      "Primary_Zip",
                                      "Primary_Country",
                                      "Last_Name",
                                      "First_Name",
                                      "Secondary_Address1",
                                      "Secondary_Address2",
                                      "Secondary_City",
                                      "Secondary_State",
                                      "Secondary_Zip",
                                      "Secondary_Country",
                                      "Business_Phone",
                                      "Home_Phone",
                                      "Car_Label",
                                      "Car_Phone",
                                      "Fax Label",
                                      "Fax_Phone",
                                      "Salutation",
                                      "Birthdate",
                                      "Spouse",
                                      "Custom1",
                                      "Custom2",
                                      "Custom3",
                                      "Custom4",
                                      "Custom5",
                                      "Custom6",
                                      "Pager_Label",
                                      "Pager_Phone",
                                      "Other_Label",
                                      "Other_Phone"};
    return names;
}

// ImportTargetMember gives nullptr outside 1..37, so the dereference relies on the table holding
// only numbers in that range.
QStringList MergeValues(const PhoneRecord& entry) {
    QStringList values;
    values.reserve(36);
    for (int target : kMergeTargets) values.push_back(entry.*ImportTargetMember(target));
    return values;
}

// The inverse of MergeValues: values are matched by position, surplus ones are ignored, and fields
// beyond a short list, like the one the table leaves out, stay as a new record has them.
PhoneRecord EntryFromValues(const QStringList& values) {
    PhoneRecord entry;
    for (qsizetype i = 0; i < qsizetype(std::size(kMergeTargets)) && i < values.size(); ++i)
        entry.*ImportTargetMember(kMergeTargets[i]) = values[i];
    return entry;
}

QByteArray MergeLine(const QStringList& values) {
    QByteArray line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i) line += ',';
        QString v = values[i];
        // Quotes are doubled before the enclosing pair is added, or that pair would be doubled as
        // well: Bob "Al" Lee becomes "Bob ""Al"" Lee".
        v.replace('"', QLatin1String("\"\""));
        line += '"' + v.toUtf8() + '"';
    }
    return line + '\n';
}

// Only the name pattern is set here; the file comes into being when StartMergeFile opens it and
// the X's are replaced by unique characters.
MergeFile::MergeFile() : file_(QDir::tempPath() + QStringLiteral("/VPXXXXXX.csv")) {}

bool StartMergeFile(Host& host, MergeFile& file) {
    // QTemporaryFile makes the file private to its owner.
    if (!file.file_.open() || !WriteAll(file.file_, MergeLine(MergeFieldNames()))) {
        host.Message(kMergeFileFailedText + file.file_.errorString(), MsgStyle::Exclamation);
        return false;
    }
    return true;
}

bool AppendMergeValues(Host& host, MergeFile& file, const QStringList& values) {
    // A file that StartMergeFile has not opened is refused here, so no line can be written ahead
    // of the header.
    if (!file.file_.isOpen() || !WriteAll(file.file_, MergeLine(values))) {
        host.Message(kMergeFileFailedText + file.file_.errorString(), MsgStyle::Exclamation);
        return false;
    }
    return true;
}

bool AppendMergeRecord(CalendarFiles& files, MergeFile& file, const QString& name) {
    PhoneRecord entry;
    // A name that is not found returns before the file is touched, so no blank line stands in for
    // it.
    if (!ReadListing(files, name, entry, true)) return false;
    return AppendMergeValues(files.host, file, MergeValues(entry));
}

std::optional<MergeData> ReadMergeFile(const QString& path) {
    AsciiReader reader(Delimiter::Comma);
    if (!reader.Open(path)) return std::nullopt;
    MergeData data;
    bool header = true;
    for (;;) {
        const auto status = reader.Next();
        if (status == AsciiReader::Status::End) break;
        // An unreadable record is passed over, even ahead of the header; the first readable one
        // becomes the header.
        if (status != AsciiReader::Status::Record) continue;
        if (header) {
            data.fields = reader.Fields();
            header = false;
            continue;
        }
        QStringList values = reader.Fields();
        // Makes each record as wide as the header: under 36 names, a line of 34 values gains two
        // empty ones and a line of 40 loses its last four.
        values.resize(data.fields.size());
        data.records.push_back(std::move(values));
    }
    // Still waiting for the header means that the file held no readable record. A header alone is
    // valid and gives an empty record list.
    if (header) return std::nullopt;
    return data;
}

bool WriteMergeDataFile(const QString& path, const MergeData& data) {
    QByteArray bytes = MergeLine(data.fields);
    for (const QStringList& r : data.records) bytes += MergeLine(r);
    return WriteFileAtomically(path, bytes);
}

// --- The word processor -----------------------------------------------------------------------

WordProcessorInfo WordProcessorOf(const QString& viewer) {
    const QString v = viewer.toLower();
    WordProcessorInfo info;
    if (v.contains(QLatin1String("soffice")) || v.contains(QLatin1String("libreoffice")) ||
        v.contains(QLatin1String("lowriter"))) {
        // This test comes first, so a path such as "/opt/libreoffice/write.exe" counts as
        // LibreOffice. The values are positional and must follow the field order of
        // WordProcessorInfo.
        info = {WordProcessorKind::LibreOffice,
                "libreoffice",
                "ott",
                "odt",
                "csv",
                "All Files",
                0,
                true};
    } else if (v.endsWith(QLatin1String("/write.exe")) || v == QLatin1String("write.exe") ||
               v == QLatin1String("write")) {
        // The slash belongs to the test for paths, so "/apps/rewrite.exe" does not match. Template
        // and data file share the extension "txt" here, a clash that DataFileFor resolves.
        info = {WordProcessorKind::Write, "write", "txt", "wri", "txt", "All Files", 0, false};
    } else {
        info = {WordProcessorKind::Other, "other", {}, {}, {}, "All Files", 0, false};
    }
    return info;
}

QStringList ViewerCommand(const QString& viewer) {
    const QString v = viewer.trimmed();
    if (v.isEmpty()) return {};
    // The whole text is tried before any splitting, so a program path containing blanks stays in
    // one piece.
    if (QFileInfo(v).isFile() || !QStandardPaths::findExecutable(v).isEmpty()) return {v};
    QStringList parts = QProcess::splitCommand(v);
    // Falls back to the unsplit text, so only a blank setting gives an empty list.
    return parts.isEmpty() ? QStringList{v} : parts;
}

// --- Names ------------------------------------------------------------------------------------

QString ResolveDocumentName(const QString& typed, const QString& ext, const QString& dataDir) {
    QString name = typed.trimmed();
    if (name.isEmpty()) return {};
    // Must come before the relative-path test below, which would otherwise place "~/letter" under
    // the data directory.
    if (name.startsWith(QLatin1String("~/"))) name = QDir::homePath() + name.mid(1);
    // Only the file's own name counts: "../letter" and "my.docs/letter" have no extension.
    const QString fileName = name.section('/', -1);
    if (!ext.isEmpty() && !fileName.contains('.') && !fileName.isEmpty()) name += '.' + ext;
    if (QDir::isRelativePath(name)) name = QDir(dataDir).filePath(name);
    // cleanPath keeps steps that climb above the root: "../../letter.odt" in "/data" becomes
    // "/../letter.odt", and the loop below cuts that to "/letter.odt".
    name = QDir::cleanPath(name);
    // Above the root is the root, as the file system has it.
    while (name.startsWith(QLatin1String("/../"))) name.remove(0, 3);
    // The loop needs a slash after the dots, so a bare "/.." is left for this line.
    return name == QLatin1String("/..") ? QStringLiteral("/") : name;
}

QString DataFileFor(const QString& templatePath, const QString& mergeExt, const QString& output) {
    const QFileInfo info(templatePath);
    // Only the last extension is dropped: "letter.v2.ott" gives "letter.v2". A name such as ".ott"
    // has nothing before its dot and is kept whole.
    const QString base = info.dir().filePath(
        info.completeBaseName().isEmpty() ? info.fileName() : info.completeBaseName());
    const QString ext = mergeExt.isEmpty() ? QStringLiteral("csv") : mergeExt;
    QString candidate = base + '.' + ext;
    // For the template "letter.csv" and extension "csv" the first candidate is the template
    // itself, so "letter-data.csv" is tried, then "letter-data2.csv" if the output has that name.
    // With just two names to avoid, the loop soon ends.
    for (int n = 1; SameFile(candidate, templatePath) || SameFile(candidate, output); ++n)
        candidate =
            base + QStringLiteral("-data") + (n > 1 ? QString::number(n) : QString()) + '.' + ext;
    return candidate;
}

QString MergeOutputName(const QString& typed, const QString& documentExt, const QString& dataDir) {
    // The default is put in before resolving because ResolveDocumentName returns an empty path for
    // blank text.
    return ResolveDocumentName(typed.trimmed().isEmpty() ? QStringLiteral("MergeTmp") : typed,
                               documentExt, dataDir);
}

// --- Letters and merging ----------------------------------------------------------------------

QStringList LetterParagraphs(const QStringList& values, bool primary, int addressFormat,
                             const QDate& today) {
    const PhoneRecord entry = EntryFromValues(values);
    QStringList paragraphs{FormatDate(today, QStringLiteral("Long Date")), QString()};
    const QString block = FormatAddressBlock(entry, primary, QStringLiteral("\n"), addressFormat);
    // Splitting an empty block would add a paragraph of its own, hence the test.
    if (!block.isEmpty()) paragraphs += block.split('\n');
    paragraphs += QString();
    if (!entry.Salutation.isEmpty()) paragraphs += entry.Salutation + ':';
    return paragraphs;
}

// The outcome starts with `ok` false and is set true only after the document is written, so each
// early return reports no success. An empty record list still writes a document.
MergeOutcome MergeToDocument(const QString& templatePath, const MergeData& data,
                             const QString& outputPath,
                             const std::function<bool(int, int)>& progress) {
    MergeOutcome outcome;
    if (SameFile(templatePath, outputPath)) {
        outcome.error = QStringLiteral("The output document cannot be the template itself.");
        return outcome;
    }
    auto loaded = odf::MergeTemplate::Load(templatePath, data.fields);
    if (!loaded.ok) {
        outcome.error = loaded.error;
        return outcome;
    }
    odf::MergeTemplate& merge = loaded.merge;
    merge.Begin();
    const int total = int(data.records.size());
    // With 130 records, progress is asked at 0, 64 and 128, so a merge can be cancelled before its
    // first letter.
    for (int i = 0; i < total; ++i) {
        // Asked every few letters: the question lets window events run.
        if (progress && i % 64 == 0 && !progress(i, total)) {
            // Returning ahead of WritePackage leaves an existing output file as it was; `error`
            // stays empty, which tells a cancel from a failure.
            outcome.cancelled = true;
            return outcome;
        }
        merge.AddLetter(data.records[i]);
    }
    QString error;
    if (!odf::WritePackage(outputPath, merge.Finish(), &error)) {
        outcome.error = error;
        return outcome;
    }
    // The answer is ignored because the document is already written and can no longer be
    // cancelled.
    if (progress) progress(total, total);
    outcome.ok = true;
    outcome.letters = merge.LetterCount();
    return outcome;
}

QStringList HeadlessOfficeArguments(const QString& profileDir, const QStringList& more) {
    QStringList args{QStringLiteral("-env:UserInstallation=") +
                         QUrl::fromLocalFile(profileDir).toString(QUrl::FullyEncoded),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"),
                     QStringLiteral("--nologo")};
    return args + more;
}

}  // namespace oravel
