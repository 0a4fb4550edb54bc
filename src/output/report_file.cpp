/*
 * Keeps report definitions in one file of fixed-size records. Encoding lays a definition out in a
 * blank record through a shared table of offsets, and decoding reads it through the same table and
 * rejects values outside their ranges. Saving and deleting both read and check the whole file
 * first, change the list of records in memory and then write it all back in one step, so a record
 * is never patched in place. Record numbers passed between these functions count from 1, which
 * leaves 0 to mean "not found".
 */
#include "output/report_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <array>

#include "platform/fs/atomic_file.h"

namespace oravel {
namespace {

struct Span {
    int offset;
    int size;
};

// Each span starts where the one before it ends. Encoder and decoder share them, so changing one
// changes the file format and makes existing files unreadable.
constexpr Span kKind{0, 4}, kName{4, 40}, kSort{44, 2}, kCompare{46, 2}, kPortrait{48, 2},
    kLength{50, 10}, kWidth{60, 10}, kTop{70, 10}, kLeft{80, 10}, kReserved{90, 10}, kFont{100, 30},
    kFontSize{130, 10}, kFromDate{140, 20}, kThruDate{160, 20}, kFromString{180, 20},
    kThruString{200, 20}, kEqual{220, 40}, kContains{260, 40};
constexpr int kColumnsOffset = 300;
constexpr int kColumnWidth = 20;
// Element 0 is never filled, because the report's columns use elements 1 to 30. Element 30 starts
// at 300 + 30 * 20 = 900, the logic word at 920 and the category mask at 940, which ends the
// record at 960.
constexpr int kColumnCount = 33;
constexpr int kLogicElement = 31;
constexpr int kMaskElement = 32;
static_assert(kColumnsOffset + kColumnCount * kColumnWidth == kReportRecordSize);

// The UTF-8 bytes of `text`, cut at a whole character to `size` and padded with blanks.
QByteArray Padded(const QString& text, int size) {
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > size) {
        int cut = size;
        // Step back over continuation bytes so no character is split.
        while (cut > 0 && (quint8(bytes[cut]) & 0xC0) == 0x80) --cut;
        bytes.truncate(cut);
    }
    return bytes + QByteArray(size - bytes.size(), ' ');
}

// Replaces exactly as many bytes as it removes, so the record keeps its length and the later
// offsets stay valid.
void Put(QByteArray& record, Span span, const QString& text) {
    record.replace(span.offset, span.size, Padded(text, span.size));
}

// Low byte first: 300 is stored as 2C 01 and -1 as FF FF. A value beyond 16 bits would lose its
// upper part.
void PutInt(QByteArray& record, Span span, int value) {
    const quint16 v = quint16(qint16(value));
    record[span.offset] = char(v & 0xFF);
    record[span.offset + 1] = char(v >> 8);
}

// The detour through unsigned bytes keeps a low byte of 80 or more from spreading its sign into
// the high byte; the final cast brings negative numbers back, so FF FF reads as -1.
int GetInt(const QByteArray& record, Span span) {
    return qint16(quint16(quint8(record[span.offset])) |
                  quint16(quint8(record[span.offset + 1]) << 8));
}

// A text field without its padding: UTF-8 when it is valid, else Latin-1 (files of the older
// program). Nothing when it holds control bytes, which no text typed into the window has.
std::optional<QString> GetText(const QByteArray& record, Span span) {
    const QByteArray bytes = record.mid(span.offset, span.size);
    // Bytes from 80 up pass this test, as they occur both in UTF-8 and in Latin-1.
    for (const char c : bytes)
        if (quint8(c) < 0x20 || c == 0x7F) return std::nullopt;
    // Stateless decoding counts a sequence broken off at the end of the field as an error instead
    // of waiting for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) text = QString::fromLatin1(bytes);
    // Trimming works on both ends, so blanks typed before a text do not survive a save and a read.
    return text.trimmed();
}

Span ColumnSpan(int element) { return {kColumnsOffset + element * kColumnWidth, kColumnWidth}; }

bool IsKind(const QString& kind) {
    return kind == "APPT" || kind == "TODO" || kind == "WP" || kind == "YP" ||
           kind == QLatin1String(kFreeReportKind);
}

bool Fail(QString* problem, const QString& why) {
    if (problem) *problem = why;
    return false;
}

// The first free name among path + ".damaged", then ".damaged.2", ".damaged.3" and so on, so an
// earlier kept file is not overwritten.
QString UniqueBeside(const QString& path, const QString& suffix) {
    QString candidate = path + suffix;
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QStringLiteral("%1%2.%3").arg(path, suffix).arg(n);
    return candidate;
}

// The content is complete in memory before the file is touched.
bool WriteRecords(const QString& path, const QList<ReportDef>& records, QString& problem) {
    QByteArray content;
    content.reserve(records.size() * kReportRecordSize);
    for (const ReportDef& def : records) content += EncodeReportDef(def);
    if (WriteFileAtomically(path, content)) return true;
    problem = QStringLiteral("The report file \"%1\" could not be written.").arg(path);
    return false;
}

}  // namespace

QByteArray EncodeReportDef(const ReportDef& def) {
    // Starting from blanks matters: elements not written below read back as empty texts.
    QByteArray record(kReportRecordSize, ' ');
    Put(record, kKind, def.kind);
    Put(record, kName, def.name);
    PutInt(record, kSort, def.sortField);
    PutInt(record, kCompare, def.compareField);
    PutInt(record, kPortrait, def.portrait ? -1 : 0);
    Put(record, kLength, def.pageLength);
    Put(record, kWidth, def.pageWidth);
    Put(record, kTop, def.marginTop);
    Put(record, kLeft, def.marginLeft);
    Put(record, kReserved, QString());
    Put(record, kFont, def.fontName);
    Put(record, kFontSize, def.fontSize);
    Put(record, kFromDate, def.fromDate);
    Put(record, kThruDate, def.thruDate);
    Put(record, kFromString, def.fromString);
    Put(record, kThruString, def.thruString);
    Put(record, kEqual, def.equalValue);
    Put(record, kContains, def.containsValue);
    // List index 0 goes to element 1, hence the shift by one.
    for (int i = 0; i < kReportFieldsSaved && i < def.fields.size(); ++i)
        Put(record, ColumnSpan(i + 1), def.fields[i]);
    Put(record, ColumnSpan(kLogicElement), def.logic);
    Put(record, ColumnSpan(kMaskElement), def.categoryMask);
    return record;
}

std::optional<ReportDef> DecodeReportDef(const QByteArray& bytes, QString* problem) {
    if (bytes.size() != kReportRecordSize) {
        Fail(problem, QStringLiteral("a record is not %1 bytes long").arg(kReportRecordSize));
        return std::nullopt;
    }
    ReportDef def;
    bool textsOk = true;
    // Notes a bad text and carries on, so one test after the last field covers them all.
    auto text = [&](Span span) {
        const std::optional<QString> t = GetText(bytes, span);
        if (!t) textsOk = false;
        return t.value_or(QString());
    };
    def.kind = text(kKind);
    // The kind comes first because it decides whether the other bytes mean anything.
    if (!textsOk || !IsKind(def.kind)) {
        Fail(problem, QStringLiteral("a record is of no known kind"));
        return std::nullopt;
    }
    // The rest of a free record is not examined, so leftover bytes there cannot get the file
    // refused; the other members keep their defaults.
    if (def.IsFree()) return def;
    def.name = text(kName);
    def.sortField = GetInt(bytes, kSort);
    def.compareField = GetInt(bytes, kCompare);
    const int portrait = GetInt(bytes, kPortrait);
    // The raw number is kept as well, since the range test below accepts only -1, 0 and 1.
    def.portrait = portrait != 0;
    def.pageLength = text(kLength);
    def.pageWidth = text(kWidth);
    def.marginTop = text(kTop);
    def.marginLeft = text(kLeft);
    def.fontName = text(kFont);
    def.fontSize = text(kFontSize);
    def.fromDate = text(kFromDate);
    def.thruDate = text(kThruDate);
    def.fromString = text(kFromString);
    def.thruString = text(kThruString);
    def.equalValue = text(kEqual);
    def.containsValue = text(kContains);
    for (int i = 1; i <= kReportFieldsSaved; ++i) {
        const QString field = text(ColumnSpan(i));
        // Blank elements are skipped and the gaps close: with elements 1 and 3 filled, the list
        // holds two fields, and the next save writes them to elements 1 and 2.
        if (!field.isEmpty()) def.fields << field;
    }
    def.logic = text(ColumnSpan(kLogicElement));
    def.categoryMask = text(ColumnSpan(kMaskElement));
    if (!textsOk) {
        Fail(problem, QStringLiteral("a text of a record holds control characters"));
        return std::nullopt;
    }
    const bool maskOk =
        def.categoryMask.isEmpty() || (def.categoryMask.size() == 18 &&
                                       std::all_of(def.categoryMask.begin(), def.categoryMask.end(),
                                                   [](QChar c) { return c == u'0' || c == u'1'; }));
    // Lower case serves the comparison only; the definition keeps the spelling of the file.
    const QString logic = def.logic.toLower();
    if (def.sortField < -1 || def.sortField > 40 || def.compareField < -1 ||
        def.compareField > 40 || (portrait != 0 && portrait != -1 && portrait != 1) || !maskOk ||
        (!logic.isEmpty() && logic != "and" && logic != "or")) {
        Fail(problem, QStringLiteral("a record holds values out of range"));
        return std::nullopt;
    }
    return def;
}

int ReportFileContent::Find(const QString& kind, const QString& name) const {
    for (int i = 0; i < records.size(); ++i) {
        // Used records never follow a free one, so the search can stop here.
        if (records[i].IsFree()) break;
        if (records[i].kind == kind.trimmed() && records[i].name == name.trimmed()) return i + 1;
    }
    return 0;
}

QStringList ReportFileContent::NamesOf(const QString& kind) const {
    QStringList names;
    for (const ReportDef& def : records) {
        if (def.IsFree()) break;
        if (def.kind == kind) names << def.name;
    }
    return names;
}

ReportFileContent ReadReportFile(const QString& path) {
    ReportFileContent content;
    QFile file(path);
    if (!file.exists()) return content;
    // Drops the records read so far, so a refused file never yields part of its reports.
    auto refuse = [&](const QString& why) {
        content.records.clear();
        content.problem = QStringLiteral(
                              "The report file \"%1\" is damaged or not a report file (%2). It "
                              "is left as it is; saving a report keeps it beside a new one.")
                              .arg(path, why);
        return content;
    };
    if (!file.open(QIODevice::ReadOnly)) return refuse(QStringLiteral("it cannot be read"));
    const QByteArray bytes = file.readAll();
    // An empty file passes, as 0 is a whole number of records, and gives an empty list.
    if (bytes.size() % kReportRecordSize != 0)
        return refuse(QStringLiteral("its length is no whole number of %1-byte records")
                          .arg(kReportRecordSize));
    bool freeSeen = false;
    for (qsizetype at = 0; at < bytes.size(); at += kReportRecordSize) {
        QString why;
        const std::optional<ReportDef> def =
            DecodeReportDef(bytes.mid(at, kReportRecordSize), &why);
        if (!def)
            return refuse(QStringLiteral("record %1: %2").arg(at / kReportRecordSize + 1).arg(why));
        // Find and NamesOf stop at the first free record and would miss a report behind it, so
        // such a file is refused.
        if (freeSeen && !def->IsFree())
            return refuse(QStringLiteral("record %1 is used after a free one")
                              .arg(at / kReportRecordSize + 1));
        freeSeen = freeSeen || def->IsFree();
        content.records << *def;
    }
    return content;
}

bool SaveReportDef(const QString& path, const ReportDef& def, QString& problem, QString* kept) {
    ReportFileContent content = ReadReportFile(path);
    if (content.Refused()) {
        // The damaged file must be out of the way before the new one is written to the same path.
        // If it cannot be renamed, saving stops and leaves it there.
        const QString aside = UniqueBeside(path, QStringLiteral(".damaged"));
        if (!QFile::rename(path, aside)) {
            problem = content.problem;
            return false;
        }
        if (kept) *kept = aside;
        // Clears the problem along with the records, so the save goes on as with a missing file.
        content = ReportFileContent{};
    }
    ReportDef stored = def;
    while (stored.fields.size() > kReportFieldsSaved) stored.fields.removeLast();
    int target = content.Find(def.kind, def.name);
    // The first free record directly follows the last used one, so filling it keeps the free ones
    // at the end.
    if (target == 0)
        for (int i = 0; i < content.records.size() && target == 0; ++i)
            if (content.records[i].IsFree()) target = i + 1;
    if (target == 0)
        content.records << stored;
    else
        content.records[target - 1] = stored;
    return WriteRecords(path, content.records, problem);
}

bool DeleteReportDef(const QString& path, const QString& kind, const QString& name,
                     QString& problem) {
    ReportFileContent content = ReadReportFile(path);
    // Unlike saving, deleting does not move a refused file aside.
    if (content.Refused()) {
        problem = content.problem;
        return false;
    }
    const int number = content.Find(kind, name);
    if (number == 0) {
        problem = QStringLiteral("The report \"%1\" is not in the report file.").arg(name);
        return false;
    }
    content.records.removeAt(number - 1);
    // Deleting B from A, B, C leaves A, C and a free record: the number of records stays the same
    // and the free one stands last.
    ReportDef free;
    free.kind = QString::fromLatin1(kFreeReportKind);
    content.records << free;
    return WriteRecords(path, content.records, problem);
}

}  // namespace oravel
