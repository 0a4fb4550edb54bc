#pragma once
// Carrying a report's grid out of the program: a comma-separated file, a fixed-column text
// file with the records' notes after their rows, a worksheet file in the published WKS record
// layout, and a spreadsheet workbook (.xlsx) opened in the spreadsheet program.
//
// All of them read the grid as it stands (columns in their current order, header row first);
// column 0, the row numbers, is never carried out. Files are written whole to a temporary file
// that replaces the old one only when complete, so a failed or cancelled export leaves any
// earlier file as it was.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "output/report_grid.h"
#include "platform/host/host.h"
#include "store/settings.h"

namespace oravel {

// One line of a comma-separated file without its line end: every cell in double quotes,
// separated by commas, a double quote inside a cell doubled - the form spreadsheet programs
// and the usual CSV readers take back as the same cells.
QString CsvLine(const QStringList& cells);

// The comma-separated file of a grid: the header and every row, the columns 1.. that are not
// hidden, lines ending with carriage return and line feed, UTF-8.
QByteArray GridCsv(const ReportGrid& grid);

// The notes of the row generated as `rowNumber`; nothing when they cannot be read.
using RowNotes = std::function<std::optional<QString>(int rowNumber)>;

// The first column whose header (trimmed) is "Notes", else -1.
int NotesColumn(const ReportGrid& grid);
// The notes to carry after grid row `row` (from 1): nothing when the row's Notes cell is not
// "Yes", or when they cannot be read, which `unread` counts.
std::optional<QString> NotesAfterRow(const ReportGrid& grid, int notesColumn, int row,
                                     const RowNotes& notes, int& unread);

// The fixed-column text file: each column as wide as its longest cell, column 1 at the first
// position, column c after the earlier ones and three blanks each (two before column 2);
// hidden columns included. With a "Notes" column, each row whose cell is "Yes" is followed
// by a carriage return, the notes, a line end and an empty line. `unreadNotes` counts the rows
// whose notes could not be read.
QByteArray GridFixedText(const ReportGrid& grid, const RowNotes& notes, int* unreadNotes = nullptr);

// The worksheet file: the beginning-of-file record, one label (prefix "'", format 0xF5) per
// cell of rows 0.. and columns 1.. (hidden included) at the cell's grid row and column, the
// end-of-file record. Texts are in the DOS Latin-1 code page 850, which worksheet readers take
// labels in ("?" for other characters and for control characters), at most 248 bytes (the length
// must fit one byte): longer cells are cut. `cutCells` counts them.
inline constexpr int kWorksheetLabelLimit = 248;
QByteArray GridWorksheet(const ReportGrid& grid, int* cutCells = nullptr);

// Sets each empty cell of a visible column 1.. (header row included) to two blanks, as the
// spreadsheet export fills them; the number of cells changed.
int FillEmptyCells(ReportGrid& grid);

// Writes the workbook: grid row r to worksheet row r, grid column c to worksheet column c - 1
// (so column 1 is "A"), hidden columns left empty; the header row bold and every column as
// wide as its longest text; printed landscape, one page wide, with grid lines. False with
// the reason in `problem`.
bool WriteGridWorkbook(const QString& path, const ReportGrid& grid, QString& problem);

// Writes `content` to `path` atomically; false with the reason in `problem`.
bool WriteExportFile(const QString& path, const QByteArray& content, QString& problem);

// The spreadsheet program of the setting "Excel": its shown name, and whether it is the
// desktop's own program for the workbook (the setting unset, or its old default).
struct SpreadsheetProgram {
    QString command;  // empty: the desktop's program for .xlsx
    QString name;     // for the question and the messages
};
SpreadsheetProgram ReadSpreadsheetProgram(const SettingsPlace& place);
// Opens `workbook` in the program; false when it could not be started.
bool OpenWorkbook(Host& host, const SpreadsheetProgram& program, const QString& workbook);

}  // namespace oravel
