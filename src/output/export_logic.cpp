/*
 * Turns a ReportGrid into CSV, fixed-column text, a binary worksheet or an xlsx workbook. The
 * first three are built in memory as bytes, which WriteExportFile can put on disk, while
 * WriteGridWorkbook has libxlsxwriter write a temporary file and renames it. Row 0 of Cell() is
 * the header, so exports cover rows 0 to RowCount() inclusive, and columns start at 1. The exports
 * leave the grid unchanged; FillEmptyCells alters it and so has to run before the export that
 * should show the blanks.
 */
#include "output/export_logic.h"

#include <iconv.h>
#include <xlsxwriter.h>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/fs/file_modes.h"

namespace oravel {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A column beyond the end of `hidden` counts as shown, so the list may be shorter than the grid is
// wide or empty.
bool Visible(const ReportGrid& grid, int column) {
    return column < grid.hidden.size() ? !grid.hidden[column] : true;
}

// Writes the low byte first whatever the machine's byte order, and keeps the low 16 bits of
// `value`: 258 (0x0102) gives the bytes 02 01.
void AppendWord(QByteArray& out, int value) {
    const quint16 v = quint16(value);
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// The DOS Latin-1 code page (850) the worksheet readers take labels in: each character of its
// upper half, learnt from the system's converter so no table is copied by hand.
const QHash<char32_t, char>& Cp850Upper() {
    // Built once, on the first call. If the converter is not available the table stays empty, and
    // Cp850 then writes "?" for every character outside plain ASCII.
    static const QHash<char32_t, char> table = [] {
        QHash<char32_t, char> t;
        // Naming the byte order in the target keeps a byte order mark out of the four-byte result.
        iconv_t cd = iconv_open("UTF-32LE", "CP850");
        if (cd == iconv_t(-1)) return t;
        for (int b = 0x80; b <= 0xFF; ++b) {
            char in = char(b);
            char32_t out = 0;
            // iconv moves the pointers and counts down the lengths, so all four are set afresh for
            // each byte.
            char* inp = &in;
            char* outp = reinterpret_cast<char*>(&out);
            size_t inLeft = 1, outLeft = sizeof out;
            if (iconv(cd, &inp, &inLeft, &outp, &outLeft) != size_t(-1)) t.insert(out, in);
        }
        iconv_close(cd);
        return t;
    }();
    return table;
}

QByteArray Cp850(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    // Going through UCS-4 makes a character that takes two QChars count as one and yield one "?".
    // "é" becomes the single byte 0x82; a tab is not in the table and becomes "?".
    for (const char32_t c : text.toUcs4()) {
        if (c >= 0x20 && c < 0x7F)
            out.append(char(c));
        else
            out.append(Cp850Upper().value(c, '?'));
    }
    return out;
}

}  // namespace

QString CsvLine(const QStringList& cells) {
    QString line;
    for (int i = 0; i < cells.size(); ++i) {
        if (i) line += u',';
        QString cell = cells[i];
        // Doubled before the outer quotes are added, which must stay single. The cells a"b and an
        // empty one give "a""b","". As every cell is quoted, commas and line breaks inside need no
        // special case.
        cell.replace(u'"', QLatin1String("\"\""));
        line += u'"' + cell + u'"';
    }
    return line;
}

QByteArray GridCsv(const ReportGrid& grid) {
    QString text;
    // The upper bound is inclusive because row 0 is the header: a grid of 3 rows gives 4 lines.
    for (int r = 0; r <= grid.RowCount(); ++r) {
        QStringList cells;
        for (int c = 1; c < grid.ColumnCount(); ++c)
            if (Visible(grid, c)) cells << grid.Cell(r, c);
        text += CsvLine(cells) + kCrLf;
    }
    return text.toUtf8();
}

// Hidden columns are searched too, so hiding the Notes column does not drop the notes from the
// text file. The match is case-sensitive.
int NotesColumn(const ReportGrid& grid) {
    for (int c = 1; c < grid.ColumnCount(); ++c)
        if (grid.Cell(0, c).trimmed() == QLatin1String("Notes")) return c;
    return -1;
}

std::optional<QString> NotesAfterRow(const ReportGrid& grid, int notesColumn, int row,
                                     const RowNotes& notes, int& unread) {
    // The column is tested first, so that Cell is not asked for column -1.
    if (notesColumn < 0 || grid.Cell(row, notesColumn).trimmed() != QLatin1String("Yes"))
        return std::nullopt;
    // Column 0 holds the number the callback expects; `row` is merely the row's present position.
    // An empty callback counts as notes that could not be read.
    std::optional<QString> n = notes ? notes(grid.Cell(row, 0).toInt()) : std::nullopt;
    // Only added to, so the caller sets the count to zero before the first row.
    if (!n) ++unread;
    return n;
}

QByteArray GridFixedText(const ReportGrid& grid, const RowNotes& notes, int* unreadNotes) {
    const int columns = grid.ColumnCount();
    QList<int> width(columns, 0);
    // The widths need a full pass of their own, since even the header line depends on the longest
    // cell below it.
    for (int r = 0; r <= grid.RowCount(); ++r)
        for (int c = 1; c < columns; ++c)
            width[c] = std::max(width[c], int(grid.Cell(r, c).size()));
    const int notesColumn = NotesColumn(grid);
    int unread = 0;
    QString text;
    auto line = [&](int r) {
        QString out;
        int start = 0;  // 0-based position where column c begins
        for (int c = 1; c < columns; ++c) {
            // With widths 5 and 8, column 1 starts at 0, column 2 at 5 + 2 = 7 and column 3 at 7 +
            // 8 + 3 = 18. No cell is longer than its width, so the padding always reaches `start`.
            if (c > 1) start += width[c - 1] + (c == 2 ? 2 : 3);
            out = out.leftJustified(start, u' ');
            out += grid.Cell(r, c);
        }
        text += out + kCrLf;
    };
    line(0);
    for (int r = 1; r <= grid.RowCount(); ++r) {
        line(r);
        if (const std::optional<QString> n = NotesAfterRow(grid, notesColumn, r, notes, unread))
            text += u'\r' + *n + kCrLf + kCrLf;
    }
    if (unreadNotes) *unreadNotes = unread;
    return text.toUtf8();
}

QByteArray GridWorksheet(const ReportGrid& grid, int* cutCells) {
    QByteArray out;
    // Each record is a type word, a word with the length of its body, and the body. This one has
    // type 0 and a body of two bytes.
    AppendWord(out, 0);
    AppendWord(out, 2);
    AppendWord(out, 0x0404);
    int cut = 0;
    for (int r = 0; r <= grid.RowCount(); ++r) {
        for (int c = 1; c < grid.ColumnCount(); ++c) {
            QByteArray label = Cp850(grid.Cell(r, c));
            // Measured after conversion, when each character is one byte, so the cut cannot split
            // a character.
            if (label.size() > kWorksheetLabelLimit) {
                label.truncate(kWorksheetLabelLimit);
                ++cut;
            }
            AppendWord(out, 15);
            // The 7 bytes beside the text are the format (1), column (2), row (2), prefix (1) and
            // closing zero (1). "Name" gives 11, and the limit of 248 gives 255.
            AppendWord(out, int(label.size()) + 7);
            out.append(char(0xF5));
            // The column number is the grid's own, not lowered by one as in WriteGridWorkbook.
            AppendWord(out, c);
            AppendWord(out, r);
            out.append('\'');
            out.append(label);
            out.append('\0');
        }
    }
    AppendWord(out, 1);
    AppendWord(out, 0);
    if (cutCells) *cutCells = cut;
    return out;
}

int FillEmptyCells(ReportGrid& grid) {
    int filled = 0;
    for (int c = 1; c < grid.ColumnCount(); ++c) {
        if (!Visible(grid, c)) continue;
        // `header` must have an entry for every column up to ColumnCount(), whereas a short row
        // below is left as it is. Cells that already hold blanks are not empty, so a second run
        // returns 0.
        if (grid.header[c].isEmpty()) {
            grid.header[c] = QStringLiteral("  ");
            ++filled;
        }
        for (QStringList& row : grid.rows)
            if (c < row.size() && row[c].isEmpty()) {
                row[c] = QStringLiteral("  ");
                ++filled;
            }
    }
    return filled;
}

bool WriteGridWorkbook(const QString& path, const ReportGrid& grid, QString& problem) {
    const QFileInfo target(path);
    QString temporary;
    {
        // A name beside the target, so the finished workbook is renamed into place.
        QTemporaryFile reserve(target.absolutePath() + "/.oravel-workbook-XXXXXX.xlsx");
        // Opening also proves that the folder can be written, and it is what turns the X's of the
        // pattern into a unique name.
        if (!reserve.open()) {
            problem = QStringLiteral("The folder \"%1\" cannot be written: %2")
                          .arg(target.absolutePath(), reserve.errorString());
            return false;
        }
        // Only the name is kept: the reserved file is deleted when `reserve` goes out of scope,
        // and the library creates it anew.
        temporary = reserve.fileName();
    }
    // Both byte arrays are named variables because the library is handed bare pointers into them.
    const QByteArray tempName = QFile::encodeName(temporary);
    const QByteArray tempDir = QFile::encodeName(target.absolutePath());
    lxw_workbook_options options{};
    // Rows go to disk as the next one begins, which keeps memory small for long reports but
    // requires cells to be written in row order.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char*>(tempDir.constData());
    lxw_workbook* book = workbook_new_opt(tempName.constData(), &options);
    if (!book) {
        problem = QStringLiteral("The workbook \"%1\" could not be begun.").arg(path);
        QFile::remove(temporary);
        return false;
    }
    lxw_worksheet* sheet = workbook_add_worksheet(book, "BOOK1");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    // Printed from the spreadsheet, the table comes out whole across the page, with its lines.
    worksheet_set_landscape(sheet);
    // One page wide; 0 lets the height run over as many pages as needed.
    worksheet_fit_to_pages(sheet, 1, 0);
    worksheet_gridlines(sheet, LXW_SHOW_ALL_GRIDLINES);
    QList<int> width(grid.ColumnCount(), 0);
    lxw_error failed = LXW_NO_ERROR;
    // Column widths must be set before the first row in constant-memory mode.
    for (int r = 0; r <= grid.RowCount(); ++r)
        for (int c = 1; c < grid.ColumnCount(); ++c)
            if (Visible(grid, c)) width[c] = std::max(width[c], int(grid.Cell(r, c).size()));
    // A longest text of 10 characters gives a width of 10 * 1.1 + 1 = 12, and an empty column 2 *
    // 1.1 + 1 = 3.2. The first error ends this loop and the next ones.
    for (int c = 1; c < grid.ColumnCount() && !failed; ++c)
        if (Visible(grid, c))
            failed = worksheet_set_column(sheet, lxw_col_t(c - 1), lxw_col_t(c - 1),
                                          std::max(2, width[c]) * 1.1 + 1, nullptr);
    for (int r = 0; r <= grid.RowCount() && !failed; ++r) {
        for (int c = 1; c < grid.ColumnCount() && !failed; ++c) {
            if (!Visible(grid, c)) continue;
            const QByteArray text = grid.Cell(r, c).toUtf8();
            failed = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c - 1), text.constData(),
                                            r == 0 ? bold : nullptr);
        }
    }
    // Closed even after an error, because closing also frees the workbook; `sheet` and `bold` must
    // not be used afterwards. The earlier error is the one reported, being nearer to the cause.
    const lxw_error closed = workbook_close(book);
    if (!failed) failed = closed;
    if (failed) {
        problem = QStringLiteral("The workbook \"%1\" could not be written: %2")
                      .arg(path, QString::fromUtf8(lxw_strerror(failed)));
        QFile::remove(temporary);
        return false;
    }
    // std::rename replaces an existing target in one step, where QFile::rename would refuse it.
    // Both names lie in one folder, so no copying between file systems arises.
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        problem = QStringLiteral("The workbook \"%1\" could not be put in place: %2")
                      .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        QFile::remove(temporary);
        return false;
    }
    // The workbook is written afresh, so it gets the rights of new files of its folder.
    (void)GiveNewFileMode(path);
    return true;
}

bool WriteExportFile(const QString& path, const QByteArray& content, QString& problem) {
    // Asked before the commit, after which the file exists in either case.
    const bool fresh = !QFileInfo::exists(path);
    QSaveFile file(path);
    // A short write counts as a failure too. Until commit() succeeds the bytes are in a temporary
    // file and the old one is untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() ||
        !file.commit()) {
        problem = QStringLiteral("The file \"%1\" could not be written: %2")
                      .arg(path, file.errorString());
        file.cancelWriting();
        return false;
    }
    // A replaced file keeps its rights; a new one gets those of new files of its folder.
    if (fresh) (void)GiveNewFileMode(path);
    return true;
}

SpreadsheetProgram ReadSpreadsheetProgram(const SettingsPlace& place) {
    const QString command = ReadSetting(place, Setting::Excel).trimmed();
    // An empty command is the mark by which OpenWorkbook later hands the file to the desktop.
    if (command.isEmpty() || command.compare(Setting::Excel.fallback, Qt::CaseInsensitive) == 0)
        return {QString(), QStringLiteral("the spreadsheet program")};
    // The setting is taken whole as the program, with no arguments split off; "/usr/bin/localc" is
    // shown as "localc".
    return {command, QFileInfo(command).fileName()};
}

bool OpenWorkbook(Host& host, const SpreadsheetProgram& program, const QString& workbook) {
    if (program.command.isEmpty()) return host.OpenDocument(workbook);
    return host.StartProgram(program.command, {workbook});
}

}  // namespace oravel
