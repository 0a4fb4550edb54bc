/*
 * Holds a report's table in memory and offers it to Qt's views. The grid keeps a header, a hidden
 * flag for each column and the rows, and changes them in step; the model owns a grid and wraps its
 * changes in the notifications views rely on. Two ways of counting rows meet here: Cell takes 0
 * for the header and 1 for the first data row, while the other row arguments count data rows from
 * 0. Column 0 stands apart: it can be neither moved nor hidden, and searches by name skip it.
 */
#include "output/report_grid.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/text/datetext.h"

namespace oravel {

namespace {
// Cell returns a reference, so a miss needs a string that outlives the call.
const QString kNoCell;
}

ReportGrid ReportGrid::Blank(int rows, int columns) {
    ReportGrid g;
    for (int c = 0; c < columns; ++c) g.header << QString();
    g.hidden = QList<bool>(columns, false);
    // Each row is a copy of the header's empty texts, which gives it the same width.
    for (int r = 0; r < rows; ++r) g.rows << QStringList(g.header);
    return g;
}

// Two fields make three columns, as an untitled column 0 comes first. There are no rows yet.
ReportGrid ReportGrid::WithFields(const QStringList& fields) {
    ReportGrid g;
    g.header << QString() << fields;
    g.hidden = QList<bool>(g.header.size(), false);
    return g;
}

const QString& ReportGrid::Cell(int row, int column) const {
    if (column < 0 || column >= ColumnCount()) return kNoCell;
    if (row == 0) return header[column];
    // A row may be shorter than the header; its missing cells read as kNoCell.
    if (row < 1 || row > RowCount() || column >= rows[row - 1].size()) return kNoCell;
    return rows[row - 1][column];
}

// `to` is the column's final position. Header, flags and rows must move together, or titles and
// flags would end up over other columns' cells.
void ReportGrid::MoveColumn(int from, int to) {
    if (from < 1 || to < 1 || from >= ColumnCount() || to >= ColumnCount() || from == to) return;
    header.move(from, to);
    hidden.move(from, to);
    for (QStringList& row : rows) row.move(from, to);
}

void ReportGrid::HideColumn(int column) {
    if (column >= 1 && column < ColumnCount()) hidden[column] = true;
}

void ReportGrid::RemoveRow(int row) {
    if (row >= 0 && row < RowCount()) rows.removeAt(row);
}

int ReportGrid::ColumnNamed(const QString& name) const {
    for (int c = 1; c < ColumnCount(); ++c)
        if (header[c].compare(name, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

bool IsDateColumn(const QString& header) {
    return header.contains(QLatin1String("date"), Qt::CaseInsensitive);
}

// The date test comes first, so a name with both "date" and "#" sorts as a date.
ColumnSort ReportGrid::SortForField(const QString& name) {
    if (IsDateColumn(name)) return ColumnSort::DateAscending;
    if (name.contains(u'#')) return ColumnSort::NumericAscending;
    return ColumnSort::AlphaAscending;
}

void ReportGrid::Sort(int column, ColumnSort how) {
    if (column < 0 || column >= ColumnCount()) return;
    const bool descending = how == ColumnSort::NumericDescending ||
                            how == ColumnSort::AlphaDescending || how == ColumnSort::DateDescending;
    // Row numbers are sorted rather than rows, so the keys can stay in a separate list. The sort
    // is stable in both directions: rows with equal keys keep their order, and an earlier sort by
    // another column survives among them.
    std::vector<int> order(rows.size());
    for (int i = 0; i < int(order.size()); ++i) order[i] = i;
    if (how == ColumnSort::AlphaAscending || how == ColumnSort::AlphaDescending) {
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = rows[a][column].compare(rows[b][column], Qt::CaseInsensitive);
            return descending ? c > 0 : c < 0;
        });
    } else {
        const bool dates = how == ColumnSort::DateAscending || how == ColumnSort::DateDescending;
        std::vector<double> keys(rows.size());
        for (int i = 0; i < int(rows.size()); ++i) {
            QString& cell = rows[i][column];
            if (!dates) {
                keys[i] = TextValue(cell);
                continue;
            }
            const auto parsed = ParseDateTime(cell);
            // Dropping the fraction makes entries of one day equal, whatever their time: 45000.25
            // and 45000.75 both give 45000. Cells without a date get 0.
            keys[i] = parsed && parsed->date ? std::floor(parsed->serial()) : 0;
            // The cell is rewritten from the full serial, not from the rounded key. Sorting by
            // date therefore changes texts as well as order.
            if (parsed && parsed->date) cell = FormatSerial(parsed->serial(), "General Date");
        }
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return descending ? keys[a] > keys[b] : keys[a] < keys[b];
        });
    }
    QList<QStringList> sorted;
    sorted.reserve(rows.size());
    // Each row number occurs once in the order, so no row is moved from twice.
    for (const int i : order) sorted << std::move(rows[i]);
    rows = std::move(sorted);
}

// Both ends of each range are included, and the part past the last row or column is left out. Rows
// 0 to 1 of columns 1 to 2 give "a", tab, "b", return, "c", tab, "d"; the header is not part of
// it.
QString ReportGrid::ClipText(int r1, int r2, int c1, int c2) const {
    QString text;
    for (int r = std::max(0, r1); r <= r2 && r < RowCount(); ++r) {
        if (r > r1) text += u'\r';
        for (int c = std::max(0, c1); c <= c2 && c < ColumnCount(); ++c) {
            if (c > c1) text += u'\t';
            text += rows[r][c];
        }
    }
    return text;
}

void ReportGridModel::SetGrid(ReportGrid grid) {
    // A reset makes views drop the indexes they hold into the old grid.
    beginResetModel();
    grid_ = std::move(grid);
    endResetModel();
}

void ReportGridModel::MoveColumn(int from, int to) {
    // The grid's own test is repeated because a move must not be announced when none follows.
    if (from < 1 || to < 1 || from >= grid_.ColumnCount() || to >= grid_.ColumnCount() ||
        from == to)
        return;
    // Qt wants the column to insert before, counted before the move. Moving 2 to 4 therefore
    // passes 5, while moving 4 to 2 passes 2.
    beginMoveColumns({}, from, from, {}, to > from ? to + 1 : to);
    grid_.MoveColumn(from, to);
    endMoveColumns();
}

void ReportGridModel::RemoveRow(int row) {
    if (row < 0 || row >= grid_.RowCount()) return;
    beginRemoveRows({}, row, row);
    grid_.RemoveRow(row);
    endRemoveRows();
}

void ReportGridModel::Sort(int column, ColumnSort how) {
    emit layoutAboutToBeChanged();
    grid_.Sort(column, how);
    emit layoutChanged();
    // A date sort may have rewritten cells, so the contents are announced as changed besides the
    // order.
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ReportGridModel::HideColumn(int column) { grid_.HideColumn(column); }

void ReportGridModel::SetCell(int row, int column, const QString& text) {
    if (row < 0 || row >= grid_.RowCount() || column < 0 || column >= grid_.ColumnCount()) return;
    grid_.rows[row][column] = text;
    emit dataChanged(index(row, column), index(row, column));
}

int ReportGridModel::rowCount(const QModelIndex& parent) const {
    // A table has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : grid_.RowCount();
}

int ReportGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : grid_.ColumnCount();
}

QVariant ReportGridModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    // The model's row 0 is the grid's row 1, since Cell counts the header as row 0.
    return grid_.Cell(index.row() + 1, index.column());
}

QVariant ReportGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return grid_.Cell(0, section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

}  // namespace oravel
