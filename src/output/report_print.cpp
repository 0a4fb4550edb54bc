/*
 * Lays a report grid out on a paged device in two passes: the first measures every visible cell to
 * place the columns, the second draws row by row. The page settings are worked out after the
 * device has been turned, because the limits come from its printable area. Notes are fetched
 * through NotesAfterRow as each row is printed, and failures are counted without ending the run.
 */
#include "output/report_print.h"

#include <algorithm>

#include "platform/text/datetext.h"

namespace oravel {

PrintPageSettings ReportPrintSettings(const ReportPage& page, double printableWidth,
                                      double printableHeight) {
    PrintPageSettings s;
    const QString fontSize = page.fontSize.trimmed().isEmpty() ? "8" : page.fontSize.trimmed();
    // A size that is not above zero falls back to 8, like an empty one; the title is then 12.
    const double size = TextValue(fontSize) > 0 ? TextValue(fontSize) : 8;
    s.fontName = page.fontName.trimmed().isEmpty() ? "Arial" : page.fontName.trimmed();
    s.fontSize = NumberText(size).trimmed();
    s.titleSize = NumberText(size * 1.5).trimmed();
    s.headerText = page.title;
    s.orientation = page.portrait ? "1" : "2";
    double length = TextValue(page.length), width = TextValue(page.width);
    const double top = TextValue(page.top), left = TextValue(page.left);
    // Cut only when length and margin reach the printable edge: 9.75 plus 0.50 on a height of 10
    // becomes 10 - 0.50 - 0.5 = 9.
    if (length + top >= printableHeight) length = printableHeight - top - 0.5;
    if (width + left >= printableWidth) width = printableWidth - left - 0.25;
    s.length = FormatNumber(length, "0.00");
    s.width = FormatNumber(width, "0.00");
    s.topMargin = FormatNumber(top, "0.00");
    s.leftMargin = FormatNumber(left, "0.00");
    return s;
}

bool PrintReportGrid(const ReportGrid& grid, const ReportPage& page, const RowNotes& notes,
                     QPagedPaintDevice& device, Host& host, PrintProgress* progress,
                     int* unreadNotes) {
    BusyPointer busy(host);
    const QPageLayout deviceLayout = device.pageLayout();
    device.setPageOrientation(page.portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
    const QRectF printable = device.pageLayout().paintRect(QPageLayout::Inch);
    const PrintPageSettings settings =
        ReportPrintSettings(page, printable.width(), printable.height());
    int unread = 0;
    bool active = false;
    {
        // The enclosing block destroys the job before the device's own layout is put back below.
        PrintJob job(device, settings, false, host);
        active = job.IsActive();
        if (active) {
            job.titlePrefix.clear();
            job.pageNumber = 0;
            job.NewPrintPage();
            // Where each column starts: after the widest text of the one before and "xxx".
            const int columns = grid.ColumnCount();
            QList<double> start(columns, 0);
            double at = 0.05;
            const int notesColumn = NotesColumn(grid);
            for (int c = 1; c < columns; ++c) {
                start[c] = at;
                // A hidden column adds no width, so the next one starts at the same place.
                if (grid.hidden.value(c)) continue;
                double widest = 0;
                // Row 0 is the header, so a long caption widens its column too.
                for (int r = 0; r <= grid.RowCount(); ++r)
                    widest = std::max(widest, job.TextWidth(grid.Cell(r, c).trimmed()));
                at += widest + job.TextWidth(QStringLiteral("xxx"));
            }
            const double printableWidth = job.PanelWidth();
            // Column 0, the row number, is not printed. A column that would start at or beyond the
            // right edge is left out.
            auto printRow = [&](int r) {
                for (int c = 1; c < columns; ++c)
                    if (!grid.hidden.value(c) && start[c] < printableWidth)
                        job.DrawText(start[c], job.y, grid.Cell(r, c));
                job.NewLine();
            };
            job.NewLine();
            job.SetUnderline(true);
            printRow(0);
            job.SetUnderline(false);
            job.NewLine();
            // Data rows count from 1 here, as Cell keeps 0 for the header.
            for (int r = 1; r <= grid.RowCount() && !job.Cancelled(); ++r) {
                job.SetProgress(progress, r, grid.RowCount());
                job.EnsurePrintLines(2);
                printRow(r);
                const std::optional<QString> n = NotesAfterRow(grid, notesColumn, r, notes, unread);
                if (!n) continue;
                job.SetItalic(true);
                job.PrintWrapped(*n, 0.25, printableWidth - 0.25, false, 100000, true);
                job.SetItalic(false);
                job.NewLine();
            }
            job.End();
        }
    }
    device.setPageLayout(deviceLayout);
    // Set even when nothing could be printed; the count is then 0.
    if (unreadNotes) *unreadNotes = unread;
    return active;
}

}  // namespace oravel
