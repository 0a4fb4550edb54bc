#pragma once
// Printing a report's grid with the shared print routines: the header row underlined, the
// visible columns side by side as wide as their longest text, and the notes of the rows that
// have them in italics below their row.

#include <QPagedPaintDevice>

#include "output/export_logic.h"
#include "output/print_routines.h"
#include "output/report_grid.h"

namespace oravel {

// The page of a report: inches and points as the window holds them (empty ones take their
// defaults), and the report's name as title.
struct ReportPage {
    bool portrait = false;
    QString length, width, top, left;
    QString fontName, fontSize;
    QString title;
};

// The shared print settings of a report: font "Arial" and size 8 when empty, title 1.5 times
// the font, and the length and width cut to the device's printable area less the margins.
PrintPageSettings ReportPrintSettings(const ReportPage& page, double printableWidth,
                                      double printableHeight);

// Prints the grid on `device` in the page's orientation (the device's own is put back). False
// when the device could not be painted on; events run between pages and `progress` may stop
// the run. `unreadNotes` counts the rows whose notes could not be read.
bool PrintReportGrid(const ReportGrid& grid, const ReportPage& page, const RowNotes& notes,
                     QPagedPaintDevice& device, Host& host, PrintProgress* progress = nullptr,
                     int* unreadNotes = nullptr);

}  // namespace oravel
