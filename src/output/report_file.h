#pragma once
// Saved report definitions, the file "Reports.isr" in the data directory: records of 960 bytes
// numbered from 1, no header. Texts are padded with blanks, integers are 16-bit little-endian,
// and a record of kind "DDDD" is free; free records only stand at the end of the file.
//
// A file whose length is no whole number of records, or with a record that cannot be one of
// ours (an unknown kind, a used record after a free one, numbers or a category mask out of
// range), is refused whole and left as it is: only saving a report replaces it, and then the
// refused file is kept beside it first.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace oravel {

inline constexpr char kReportFile[] = "Reports.isr";
inline constexpr int kReportRecordSize = 960;
inline constexpr int kReportFieldsSaved = 30;
inline constexpr char kFreeReportKind[] = "DDDD";

struct ReportDef {
    QString kind;  // Rpt_Kind: "APPT", "TODO", "WP", "YP"; "DDDD" free
    QString name;  // Rpt_Name
    int sortField = -1;
    int compareField = -1;
    bool portrait = false;  // stored -1 for portrait, 0 for landscape
    QString pageLength, pageWidth, marginTop, marginLeft;  // inches "##.00"
    QString fontName, fontSize;
    QString fromDate, thruDate;
    QString fromString, thruString, equalValue, containsValue;
    QStringList fields;    // at most 30, in column order
    QString logic;         // "and" or "or"
    QString categoryMask;  // 18 characters "0"/"1"
    bool IsFree() const { return kind == QLatin1String(kFreeReportKind); }
    bool operator==(const ReportDef&) const = default;
};

// The 960 bytes of a record. Texts are written as UTF-8, cut at a whole character to their
// field's width; fields beyond the 30th are not written.
QByteArray EncodeReportDef(const ReportDef& def);
// A record read back, texts trimmed of their padding; nothing when the bytes cannot be a
// record (wrong size, unknown kind, numbers or mask out of range), with the reason in
// `problem`.
std::optional<ReportDef> DecodeReportDef(const QByteArray& bytes, QString* problem = nullptr);

// What reading the file found: its records in order, free ones included.
struct ReportFileContent {
    QList<ReportDef> records;
    QString problem;  // why the file was refused; empty when it was read (or is missing)
    bool Refused() const { return !problem.isEmpty(); }
    // The record number (from 1) of the report `kind`/`name` (both trimmed, exact), else 0.
    int Find(const QString& kind, const QString& name) const;
    // The trimmed names of the used records of `kind`, in file order, up to the first free
    // record.
    QStringList NamesOf(const QString& kind) const;
};

// Reads the whole file at `path`. A missing file is empty and not refused.
ReportFileContent ReadReportFile(const QString& path);

// Saves `def` in the file: over the record of the same kind and name, else in the first free
// record, else at the end; the whole file is rewritten atomically. A refused file is first
// renamed to "Reports.isr.damaged" (a number is added when that exists) and a new file begun,
// and `kept` tells the name. False with the reason in `problem` when nothing was written.
bool SaveReportDef(const QString& path, const ReportDef& def, QString& problem,
                   QString* kept = nullptr);

// Deletes the report `kind`/`name`: the records after it move down by one and the last becomes
// free, so the file keeps its length. False with `problem` when the file is refused, the
// report is not there or the file could not be written.
bool DeleteReportDef(const QString& path, const QString& kind, const QString& name,
                     QString& problem);

}  // namespace oravel
