#pragma once
// The page layout of a printed listing, as the print dialog, the listings and the report window
// share it, and the nine kinds of listing with their titles.

#include <QDate>
#include <QString>
#include <array>

namespace oravel {

// One layout: nine texts in the order they are stored in "REPORTS.ISS". Lengths are inches
// with two decimals ("0.50"); the orientation is "1" portrait or "2" landscape.
struct PrintPageSettings {
    QString topMargin;
    QString titleSize;
    QString leftMargin;
    QString headerText;
    QString width;
    QString length;
    QString orientation;
    QString fontName;
    QString fontSize;
};

enum class PeriodUnit { None, Days, Weeks, Months };

// A listing kind: layout number 1..9, the dialog's title and confirmation phrase, which options
// the dialog offers and the unit of its period.
struct ListingKind {
    int layout;
    const char* title;
    const char* phrase;
    bool offersQuantity;
    bool offersLetters;  // letter range and alphabetic page break
    PeriodUnit unit;
};

inline constexpr std::array<ListingKind, 9> kListingKinds{{
    {1, "Current ToDo List", "a ToDo List", true, false, PeriodUnit::Days},
    {2, "Telephone Book", "a Telephone Book", false, true, PeriodUnit::None},
    {3, "Address Book", "an Address Book", false, true, PeriodUnit::None},
    {4, "Daily Calendar", "a Daily Calendar", true, false, PeriodUnit::Days},
    {5, "Weekly Calendar", "a Weekly Calendar", true, false, PeriodUnit::Weeks},
    {6, "Monthly Calendar", "a Monthly Calendar", true, false, PeriodUnit::Months},
    {7, "Calendar/ToDo List", "a Calendar and ToDo List", true, false, PeriodUnit::Days},
    {8, "Telephone Profile", "a Telephone Profile", false, false, PeriodUnit::None},
    {9, "Notes", "these Notes", false, false, PeriodUnit::None},
}};

inline constexpr int kListingCount = int(kListingKinds.size());

// One print run as the print dialog hands it to the listings: the layout after the print-time
// defaults and clamps (inches), the options of the second tab and where the pages go.
struct PrintRun {
    PrintPageSettings settings;
    int layout = 1;
    bool severalPanels = false;    // "Optimize Paper?" Yes: several panels on one sheet
    bool alphabeticBreak = false;  // "Alphabetic Page Break?" True
    QChar from = u'A';             // letter range, upper case
    QChar to = u'Z';
    int quantity = 1;      // periods to print; 0 prints the first period only
    QDate start;           // the main window's selected day
    QString notesText;     // layout 9: the notes editor's text
    QString notesCaption;  // layout 9: the notes editor's caption
    // Destination: a PDF file when `pdfFile` is not empty, else the printer `printerName`
    // (empty: the system's default printer).
    QString printerName;
    QString pdfFile;
};

}  // namespace oravel
