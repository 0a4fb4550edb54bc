#pragma once
// The grid of an executed report, as the window shows it and the exports and print read it:
// a header row, then the data rows. Column 0 holds the row number each row was generated
// with (which the notes keys are filed under) and has an empty header; columns 1.. hold the
// report's fields in their current order. A column hidden with "Delete Current Column" stays
// in the grid, flagged.

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

namespace oravel {

enum class ColumnSort {
    NumericAscending,
    NumericDescending,
    AlphaAscending,
    AlphaDescending,
    DateAscending,
    DateDescending
};

struct ReportGrid {
    QStringList header;       // header[0] is empty
    QList<QStringList> rows;  // each as wide as the header
    QList<bool> hidden;       // per column

    int ColumnCount() const { return int(header.size()); }
    int RowCount() const { return int(rows.size()); }
    // The grid before the first run: `rows` empty rows of `columns` columns.
    static ReportGrid Blank(int rows, int columns);
    // An empty grid with column 0 and the fields' headers.
    static ReportGrid WithFields(const QStringList& fields);
    // The cell of grid row `row` (0 the header) and `column`.
    const QString& Cell(int row, int column) const;
    // Moves column `from` to position `to` (both 1..); column 0 stays.
    void MoveColumn(int from, int to);
    // Hides a data column; column 0 cannot be hidden.
    void HideColumn(int column);
    void RemoveRow(int row);  // data row, from 0
    // The column whose header equals `name` ignoring case, else -1.
    int ColumnNamed(const QString& name) const;
    // Sorts the data rows by `column`, stably. The date sorts order by day (cells that are no
    // date first) and rewrite the date cells as "General Date".
    void Sort(int column, ColumnSort how);
    // The sort an execution applies to its sort field: by date when the name holds "date",
    // numerically when it holds "#", else alphabetically; ascending.
    static ColumnSort SortForField(const QString& name);
    // The clipboard text of data rows [r1, r2] and columns [c1, c2]: cells separated by tabs,
    // rows by carriage returns.
    QString ClipText(int r1, int r2, int c1, int c2) const;
};

// Is `header` (trimmed, ignoring case) a date column, as the date sorts require.
bool IsDateColumn(const QString& header);

// The grid as a table model: column 0 the row numbers, headers from the grid. Changes go
// through the model so the view follows.
class ReportGridModel : public QAbstractTableModel {
  public:
    explicit ReportGridModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}
    const ReportGrid& Grid() const { return grid_; }
    void SetGrid(ReportGrid grid);
    void MoveColumn(int from, int to);
    void RemoveRow(int row);
    void Sort(int column, ColumnSort how);
    void HideColumn(int column);
    // Sets a cell's text (the spreadsheet export fills empty cells with two blanks).
    void SetCell(int row, int column, const QString& text);
    void SetAll(ReportGrid grid) { SetGrid(std::move(grid)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    ReportGrid grid_;
};

}  // namespace oravel
