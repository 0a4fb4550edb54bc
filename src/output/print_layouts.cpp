/*
 * Encodes print settings into fixed-size records, reads and replaces them in one small file, and
 * works out the sizes and messages used around printing. Reading and saving share a path: the file
 * is found, ReadContent() loads and judges it, and one record is cut out of its bytes or replaced
 * in them before the whole is written back. Nothing is kept between calls, so a save works on the
 * file's current bytes. The rest is arithmetic on settings held as text in inches, where defaults
 * must be filled in before sizes are clamped, and the area check expects clamped sizes.
 */
#include "output/print_layouts.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringDecoder>
#include <cmath>

#include "platform/fs/atomic_file.h"
#include "platform/fs/text_files.h"
#include "platform/text/datetext.h"

namespace oravel {

namespace {

// Counts the texts in one record, not the records in the file. It sizes the array in Texts(),
// where a missing entry would become a null pointer that the loops over it dereference.
constexpr int kTextCount = 9;
// The smallest ninth record: its nine lengths, all zero.
constexpr int kShortestFile = kLayoutRecordSize * (kListingCount - 1) + 2 * kTextCount;

// The order here is the order of the texts on disk, for writing and reading alike, so moving an
// entry would misread files already saved. The pointers lead into `s` and last only as long as it
// does.
std::array<QString*, kTextCount> Texts(PrintPageSettings& s) {
    return {&s.topMargin, &s.titleSize,   &s.leftMargin, &s.headerText, &s.width,
            &s.length,    &s.orientation, &s.fontName,   &s.fontSize};
}

QString Inches(double value) { return FormatNumber(value, QStringLiteral("##.00")); }

QString Decode(const QByteArray& bytes) {
    // Stateless makes a character cut off at the end of the bytes count as an error, instead of
    // being held back for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The call yields a proxy that decodes when it becomes a QString, so hasError() has a meaning
    // only after `text` is built.
    QString text = utf8(bytes);
    // Texts written by older programs are in the Windows code page; Latin-1 keeps their
    // letters and never fails.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// Record `n` (0-based) of `content`, padded with zeros to its full size; an older file may end
// right after the last record's texts.
QByteArray RecordAt(const QByteArray& content, int n) {
    // mid() gives fewer bytes, or none, when the content ends early. For the ninth record of a
    // 1042-byte file it gives 18 bytes, and 110 zeros follow.
    QByteArray record = content.mid(qsizetype(n) * kLayoutRecordSize, kLayoutRecordSize);
    record.append(kLayoutRecordSize - record.size(), '\0');
    return record;
}

// Why the file at `path` could not be written, as far as can be told afterwards.
QString WriteFailureCause(const QString& path) {
    // The directory comes first because the checks of volume and permission below need it to
    // exist.
    const QFileInfo dir(QFileInfo(path).absolutePath());
    if (!dir.isDir()) return QStringLiteral("its directory does not exist");
    const QStorageInfo volume(dir.absoluteFilePath());
    if (volume.isValid() && volume.isReadOnly()) return QStringLiteral("the disk is read-only");
    if (volume.isValid() && volume.bytesAvailable() < kLayoutFileSize)
        return QStringLiteral("the disk is full");
    if (!dir.isWritable()) return QStringLiteral("the directory may not be written to");
    return QStringLiteral("it could not be written");
}

// At most one of `problem` and `damage` is set. With both empty, empty `bytes` mean a file that is
// missing or has no content, and other bytes have passed LayoutFileDamage().
struct FileContent {
    QByteArray bytes;
    QString problem;  // the file exists but could not be read
    QString damage;   // why it is no layout file
};

// The size is a parameter because ReadContent() takes the real one from the file system, while its
// buffer stops at kLayoutFileSize.
QString TooLong(qint64 size) {
    return QStringLiteral("it is %1 bytes long, longer than the %2 bytes of its %3 layouts")
        .arg(size)
        .arg(kLayoutFileSize)
        .arg(kListingCount);
}

FileContent ReadContent(const QString& path) {
    const QFileInfo info(path);
    // A missing file is no problem but an empty result, which lets the callers create it.
    if (!info.exists()) return {};
    if (!info.isFile()) return {{}, QStringLiteral("it is not a regular file"), {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {{}, file.errorString(), {}};
    FileContent content;
    // A file too long is damaged whatever follows; only its first records are read, for a
    // repair to keep.
    content.bytes = file.read(kLayoutFileSize);
    // A read can fail after some bytes have arrived; they are dropped here rather than judged as a
    // short, damaged file.
    if (file.error() != QFileDevice::NoError) return {{}, file.errorString(), {}};
    // The buffer holds at most 1152 bytes, so LayoutFileDamage() could not see that the file is
    // longer; the size on disk decides that first.
    content.damage =
        info.size() > kLayoutFileSize ? TooLong(info.size()) : LayoutFileDamage(content.bytes);
    return content;
}

QString FileName(const QString& path) { return QStringLiteral("\"%1\"").arg(path); }

}  // namespace

QString LayoutFilePath(const QString& dataDir) {
    return FindFileNoCase(dataDir, QString::fromLatin1(kLayoutFileName));
}

std::optional<QByteArray> EncodeLayoutRecord(const PrintPageSettings& settings) {
    // Texts() hands out pointers that can be written through, so it needs an object that is not
    // const.
    PrintPageSettings copy = settings;
    QByteArray record;
    for (const QString* text : Texts(copy)) {
        const QByteArray bytes = text->toUtf8();
        // Testing before each append keeps the padding count below from going negative. The nine
        // lengths take 18 of the 128 bytes, which leaves 110 for text, counted in UTF-8 bytes: an
        // "é" takes two.
        if (record.size() + 2 + bytes.size() > kLayoutRecordSize) return std::nullopt;
        record.append(char(bytes.size() & 0xff));
        record.append(char(bytes.size() >> 8));
        record.append(bytes);
    }
    record.append(kLayoutRecordSize - record.size(), '\0');
    return record;
}

// Bytes after the ninth text are not looked at, so a record is accepted whatever its padding
// holds.
std::optional<PrintPageSettings> DecodeLayoutRecord(const QByteArray& record) {
    PrintPageSettings settings;
    qsizetype at = 0;
    for (QString* text : Texts(settings)) {
        if (at + 2 > record.size()) return std::nullopt;
        // Going through quint8 keeps bytes from 0x80 up from turning negative where char is
        // signed. The bytes 2C 01 give 44 + 256 = 300, which the test below refuses in a 128-byte
        // record.
        const int length = quint8(record[at]) | quint8(record[at + 1]) << 8;
        at += 2;
        if (at + length > record.size()) return std::nullopt;
        *text = Decode(record.mid(at, length));
        at += length;
    }
    return settings;
}

QString LayoutFileDamage(const QByteArray& content) {
    if (content.isEmpty()) return {};
    // Eight whole records take 1024 bytes and the nine lengths of the last one 18, so 1042 bytes
    // is the least that can hold all layouts.
    if (content.size() < kShortestFile)
        return QStringLiteral("it is %1 bytes long, too short to hold the %2 layouts of %3 bytes")
            .arg(content.size())
            .arg(kListingCount)
            .arg(kLayoutRecordSize);
    if (content.size() > kLayoutFileSize) return TooLong(content.size());
    // The last record is decoded without padding. If it has 18 bytes and its ninth length says 5,
    // that text would end at 23 and is refused; padded by RecordAt(), it would pass as five zero
    // bytes.
    for (int n = 0; n < kListingCount; ++n) {
        // The last record may stop where its texts end; its texts must not run past that.
        const QByteArray record = n + 1 < kListingCount
                                      ? RecordAt(content, n)
                                      : content.mid(qsizetype(n) * kLayoutRecordSize);
        if (!DecodeLayoutRecord(record))
            return QStringLiteral("the texts of layout %1 run past the end of its record")
                .arg(n + 1);
    }
    return {};
}

QByteArray EmptyLayoutFile() { return QByteArray(kLayoutFileSize, '\0'); }

LayoutLoad ReadPageLayout(const QString& dataDir, int layout) {
    LayoutLoad load;
    // An unknown layout number gives empty settings without a message and leaves the file
    // untouched.
    if (layout < 1 || layout > kListingCount) return load;
    const QString path = LayoutFilePath(dataDir);
    const FileContent content = ReadContent(path);
    // An unreadable file is only reported; making an empty one in its place would lose the records
    // it holds.
    if (!content.problem.isEmpty()) {
        load.problem = QStringLiteral(
                           "The page layout file %1 could not be read: %2. Empty "
                           "settings are used for this print.")
                           .arg(FileName(path), content.problem);
        return load;
    }
    // Empty bytes without damage mean a missing or zero-length file. `damage` is tested too so
    // that a file judged damaged is not replaced here.
    if (content.bytes.isEmpty() && content.damage.isEmpty()) {
        // After a successful write the empty settings already in `load` are the answer, so the new
        // file is not read again.
        if (!WriteFileAtomically(path, EmptyLayoutFile()))
            load.problem = QStringLiteral(
                               "The page layout file %1 could not be made: %2. Page "
                               "layouts cannot be saved until it can.")
                               .arg(FileName(path), WriteFailureCause(path));
        return load;
    }
    if (!content.damage.isEmpty()) {
        load.damaged = true;
        load.problem = QStringLiteral(
                           "The page layout file %1 is damaged: %2. Empty settings are used "
                           "for this print, and the file is left as it is until \"Save Page "
                           "Layout\" replaces it.")
                           .arg(FileName(path), content.damage);
        return load;
    }
    // The result is dereferenced unchecked because an empty `damage` means that all records have
    // decoded. Padding the last one only adds bytes after its texts and cannot make it fail.
    load.settings = *DecodeLayoutRecord(RecordAt(content.bytes, layout - 1));
    return load;
}

LayoutSave SavePageLayout(const QString& dataDir, int layout, const PrintPageSettings& settings,
                          bool repair) {
    if (layout < 1 || layout > kListingCount)
        return {QStringLiteral("There is no page layout %1.").arg(layout)};
    // Encoding comes first, so settings that do not fit are refused before the file is opened.
    const std::optional<QByteArray> record = EncodeLayoutRecord(settings);
    if (!record)
        return {QStringLiteral("This page layout is too long to be saved: a layout holds %1 "
                               "bytes of text. Please shorten the header text.")
                    .arg(kLayoutRecordSize - 2 * kTextCount)};
    const QString path = LayoutFilePath(dataDir);
    const FileContent content = ReadContent(path);
    if (!content.problem.isEmpty())
        return {QStringLiteral("The page layout file %1 could not be read: %2. Nothing was saved.")
                    .arg(FileName(path), content.problem)};
    QByteArray bytes = content.bytes;
    if (!content.damage.isEmpty()) {
        // The second member, true, tells the caller that this refusal can be lifted by calling
        // again with `repair` set.
        if (!repair)
            return {QStringLiteral("The page layout file %1 is damaged: %2.")
                        .arg(FileName(path), content.damage),
                    true};
        // The records that still read keep their bytes; the others become empty.
        QByteArray repaired;
        // Each record is judged by itself, after padding. Of a 300-byte file the first two are
        // whole, the third has 44 bytes and 84 added zeros, and the other six come out empty.
        for (int n = 0; n < kListingCount; ++n) {
            const QByteArray old = RecordAt(bytes, n);
            repaired += DecodeLayoutRecord(old) ? old : QByteArray(kLayoutRecordSize, '\0');
        }
        bytes = repaired;
    }
    if (bytes.isEmpty()) bytes = EmptyLayoutFile();
    // A file that ends right after its last texts grows to full size here: 1042 bytes get 110
    // zeros. Without this, replacing layout 9 could leave the file with a different length from
    // the other cases.
    bytes.append(kLayoutFileSize - bytes.size(), '\0');
    // Old and new record have the same length, so the others do not move. Layout 3 goes to offset
    // 2 * 128 = 256.
    bytes.replace(qsizetype(layout - 1) * kLayoutRecordSize, kLayoutRecordSize, *record);
    if (!WriteFileAtomically(path, bytes))
        return {QStringLiteral("The page layout could not be saved in %1: %2.")
                    .arg(FileName(path), WriteFailureCause(path))};
    return {};
}

// The factor turns inches into the shown unit: ShownLength() multiplies by it and StoredLength()
// divides.
Measure MeasureOf(const QString& measuresSetting) {
    return TextValue(measuresSetting) == 25.4 ? Measure{25.4, true} : Measure{1, false};
}

QString MeasureCaption(const Measure& measure) {
    return measure.millimetres ? QStringLiteral("Measurements in Millimeters")
                               : QStringLiteral("Measurements in Inches");
}

QString ShownLength(const QString& inches, const Measure& measure) {
    if (inches.trimmed().isEmpty()) return {};
    // Millimetres are shown whole, so a trip there and back is not exact: ".50" is 12.7 and shows
    // as "13", which StoredLength() turns into ".51".
    return FormatNumber(TextValue(inches) * measure.factor,
                        measure.millimetres ? QStringLiteral("##") : QStringLiteral("##.00"));
}

QString StoredLength(const QString& shown, const Measure& measure) {
    // An empty field must stay empty; formatted as a number it would no longer count as missing in
    // LayoutSaveProblem().
    if (shown.trimmed().isEmpty()) return {};
    return Inches(TextValue(shown) / measure.factor);
}

bool IsNotesHeader(const QString& header) {
    // The prefix counts wherever it stands in the header, not only at its start.
    return header.contains(QLatin1String(kNotesHeaderPrefix));
}

PrintPageSettings WithStandardSize(PrintPageSettings settings, int index) {
    // An index outside the table leaves the settings as they came.
    if (index < 0 || index >= int(kStandardSizes.size())) return settings;
    const StandardSize& size = kStandardSizes[size_t(index)];
    settings.orientation = QString::fromLatin1(size.orientation);
    settings.length = Inches(size.length);
    settings.width = Inches(size.width);
    settings.topMargin = Inches(size.margin);
    settings.leftMargin = Inches(size.margin);
    settings.fontSize = QString::number(size.fontSize);
    settings.titleSize = QString::fromLatin1(size.titleSize);
    settings.fontName = QString::fromLatin1(kStandardFont);
    return settings;
}

QString LayoutSaveProblem(const PrintPageSettings& s) {
    // The order decides which message the user sees first when several values are missing. Title
    // size, orientation and header text may be empty, and a value of blanks counts as present.
    const std::pair<const QString*, const char*> needed[] = {
        {&s.fontName,
         "Please select a Font Name to print with or click on one of the default setting "
         "buttons!"},
        {&s.length, "Please enter a Page Length or click on one of the default setting buttons!"},
        {&s.width, "Please enter a Page Width or click on one of the default setting buttons!"},
        {&s.topMargin, "Please enter a Top Margin or click on one of the default setting buttons!"},
        {&s.leftMargin, "Please enter a Left Margin or on one of the default setting buttons!"},
        {&s.fontSize,
         "Please enter a Font Size to print with or click on one of the default setting "
         "buttons!"},
    };
    for (const auto& [value, message] : needed)
        if (value->isEmpty()) return QString::fromLatin1(message);
    return {};
}

QString ClampedTitleSize(const QString& titleSize) {
    if (titleSize.isEmpty()) return QStringLiteral("12");
    const double size = TextValue(titleSize);
    // A size out of range is replaced by a usual one, not by the nearest limit: "3" becomes "8"
    // and "31" becomes "14", while 4 and 30 themselves are kept.
    if (size < 4) return QStringLiteral("8");
    if (size > 30) return QStringLiteral("14");
    return titleSize;
}

PrintPageSettings WithPrintDefaults(PrintPageSettings s) {
    // These are the same six values that LayoutSaveProblem() asks for. One empty value replaces
    // them all, so a page is not mixed from the user's numbers and the standard ones.
    const bool incomplete = s.fontName.isEmpty() || s.length.isEmpty() || s.width.isEmpty() ||
                            s.topMargin.isEmpty() || s.leftMargin.isEmpty() || s.fontSize.isEmpty();
    if (incomplete) s = WithStandardSize(s, 0);
    s.titleSize = ClampedTitleSize(s.titleSize);
    return s;
}

PrintPageSettings FitToPrintableArea(PrintPageSettings s, const QSizeF& printable) {
    const double top = TextValue(s.topMargin);
    const double left = TextValue(s.leftMargin);
    // Just touching the edge already counts as too long. With 10.5 inches of height, a top margin
    // of 0.5 and a length of 10, the sum is 10.5 and the length becomes 9.75.
    if (TextValue(s.length) + top >= printable.height())
        s.length = Inches(printable.height() - top - 0.25);
    if (TextValue(s.width) + left >= printable.width())
        s.width = Inches(printable.width() - left - 0.25);
    return s;
}

PrintPageSettings PrintTimeSettings(PrintPageSettings s, const QSizeF& printable) {
    // Defaults go first so that the fit also covers them; the other way round, a standard size put
    // in last could reach past the paper.
    return FitToPrintableArea(WithPrintDefaults(std::move(s)), printable);
}

QString PrintableAreaProblem(const PrintPageSettings& s, const QSizeF& printable) {
    const double top = TextValue(s.topMargin);
    const double left = TextValue(s.leftMargin);
    const QString area = QStringLiteral("%1 by %2 inches")
                             .arg(Inches(printable.width()), Inches(printable.height()));
    if (printable.width() <= 0 || printable.height() <= 0)
        return QStringLiteral("The printer reports no printable area on its paper.");
    if (top < 0 || left < 0) return QStringLiteral("The margins may not be negative.");
    // FitToPrintableArea() can leave such a size when a margin is within 0.25 inch of the edge: a
    // height of 10.5 and a top margin of 10.3 give a length of -0.05.
    if (TextValue(s.length) <= 0 || TextValue(s.width) <= 0)
        return QStringLiteral(
                   "The page leaves nothing to print on: with a top margin of %1 and a "
                   "left margin of %2 inches, no page fits the printable area of %3. "
                   "Please choose smaller margins or one of the default settings.")
            .arg(Inches(top), Inches(left), area);
    return {};
}

int PanelQuantity(const PrintPageSettings& s, const QSizeF& printable) {
    // Each panel takes its size plus one margin, and one more margin closes the row. A room of 8
    // inches, a margin of 0.25 and a size of 3.25 give 7.75 / 3.5 = 2.2, so 2 panels. The test
    // keeps the divisor above zero.
    const auto fit = [](double room, double margin, double size) {
        return size + margin > 0 ? int(std::floor((room - margin) / (size + margin))) : 0;
    };
    const int across = fit(printable.width(), TextValue(s.leftMargin), TextValue(s.width));
    // A result of 0 across is returned as it is; the count down the page is made only for exactly
    // one panel across.
    if (across != 1) return across;
    return fit(printable.height(), TextValue(s.topMargin), TextValue(s.length));
}

QString PdfFileProblem(const QString& path) {
    if (path.trimmed().isEmpty()) return QStringLiteral("Please enter the name of the PDF file.");
    const QFileInfo file(path);
    const QString name = FileName(file.absoluteFilePath());
    const QFileInfo dir(file.absolutePath());
    if (!dir.exists())
        return QStringLiteral("The PDF file %1 cannot be written: its directory does not exist.")
            .arg(name);
    if (!dir.isDir())
        return QStringLiteral("The PDF file %1 cannot be written: %2 is not a directory.")
            .arg(name, FileName(dir.absoluteFilePath()));
    if (file.isDir())
        return QStringLiteral("The PDF file %1 cannot be written: it is a directory.").arg(name);
    // Taken before the probe, because opening a new file creates it and exists() would then be
    // true either way.
    const bool existed = file.exists();
    QFile probe(file.absoluteFilePath());
    // An existing file is opened for writing without being cut, so a refusal leaves it whole.
    if (!probe.open(existed ? QIODevice::ReadWrite : QIODevice::WriteOnly)) {
        const QStorageInfo volume(dir.absoluteFilePath());
        const QString cause = volume.isValid() && volume.isReadOnly()
                                  ? QStringLiteral("the disk is read-only")
                              : existed ? QStringLiteral("the file may not be written to")
                                        : QStringLiteral("the directory may not be written to");
        return QStringLiteral("The PDF file %1 cannot be written: %2.").arg(name, cause);
    }
    probe.close();
    // Only a file that the probe itself created is removed; one that was there before stays.
    if (!existed) probe.remove();
    const QStorageInfo volume(dir.absoluteFilePath());
    // This is a floor of 65536 bytes, not an estimate of the PDF's size. A volume that cannot be
    // identified is not held against the path.
    if (volume.isValid() && volume.bytesAvailable() < 64 * 1024)
        return QStringLiteral("The PDF file %1 cannot be written: the disk is full.").arg(name);
    return {};
}

}  // namespace oravel
