#pragma once
// The saved page layouts of the printed listings ("REPORTS.ISS" in the data directory) and the
// rules of the print dialog that need no window: the standard sizes, the measuring unit, the
// checks before a save and the defaults and clamps applied when printing.
//
// The file holds nine records of 128 bytes, record n for layout n. A record is the nine texts
// of PrintPageSettings in their order, each a 16-bit little-endian length and that many bytes
// (UTF-8; a text that is not valid UTF-8 is read as Latin-1), then zero bytes to the end. A
// zero-filled record is an empty layout. docs/storage.md describes it for users.

#include <QByteArray>
#include <QSizeF>
#include <QString>
#include <array>
#include <optional>

#include "output/print_settings.h"

namespace oravel {

inline constexpr char kLayoutFileName[] = "REPORTS.ISS";
inline constexpr int kLayoutRecordSize = 128;
inline constexpr int kLayoutFileSize = kLayoutRecordSize * kListingCount;

// The file of `dataDir` ("" or ending with "/"), found without regard to letter case.
QString LayoutFilePath(const QString& dataDir);

// --- The file's bytes ------------------------------------------------------------------------

// One record's bytes; nothing when the texts do not fit 128 bytes.
std::optional<QByteArray> EncodeLayoutRecord(const PrintPageSettings& settings);
// The texts of one record; nothing when a length points past the record's end.
std::optional<PrintPageSettings> DecodeLayoutRecord(const QByteArray& record);
// Why `content` is no layout file, as a phrase that completes "... is damaged: "; empty when
// it is one. An empty content is a file still to be made, not a damaged one.
QString LayoutFileDamage(const QByteArray& content);
// The bytes of the nine empty records.
QByteArray EmptyLayoutFile();

// --- Reading and saving ------------------------------------------------------------------------

struct LayoutLoad {
    PrintPageSettings settings;  // empty when the file could not be used
    // The message for the user when the file is damaged or could not be read or made; the
    // file is then left as it was and the empty settings serve for this dialog.
    QString problem;
    bool damaged = false;  // the file exists and is no layout file: a save asks first
};

// Reads layout `layout` (1..9). A missing or empty file is made first with nine empty
// records; nothing else is ever written here.
LayoutLoad ReadPageLayout(const QString& dataDir, int layout);

struct LayoutSave {
    QString problem;       // empty when saved
    bool damaged = false;  // refused because the file is damaged: a repair may be asked for
};
// Writes `settings` as layout `layout`, atomically; the other records keep their bytes. With
// `repair` a damaged file is replaced by one holding its readable records (the others empty)
// and this one; without it a damaged file is refused.
LayoutSave SavePageLayout(const QString& dataDir, int layout, const PrintPageSettings& settings,
                          bool repair);

// --- Units ------------------------------------------------------------------------------------

// The unit of the setting "Measures": 25.4 shows millimetres, any other value inches.
struct Measure {
    double factor = 1;
    bool millimetres = false;
};
Measure MeasureOf(const QString& measuresSetting);
// "Measurements in Inches" or "Measurements in Millimeters".
QString MeasureCaption(const Measure& measure);
// A stored length (inches) as the dialog shows it: "##.00" in inches (".50"), "##" in
// millimetres ("13"). An empty text stays empty.
QString ShownLength(const QString& inches, const Measure& measure);
// A shown length back to stored inches ("##.00"); an empty text stays empty.
QString StoredLength(const QString& shown, const Measure& measure);

// --- The standard sizes and the checks ----------------------------------------------------------

struct StandardSize {
    const char* caption;
    const char* orientation;  // "1" portrait, "2" landscape
    double length;
    double width;
    double margin;  // top and left
    int fontSize;
    const char* titleSize;
};
inline constexpr std::array<StandardSize, 4> kStandardSizes{{
    {"Se&nior", "1", 9.75, 7.25, 0.5, 8, "12"},
    {"&Junior", "2", 7.25, 4.25, 0.5, 6, "10"},
    {"&FiloFax", "1", 8.5, 5.5, 0.5, 8, "12"},
    {"&Pocket", "2", 6.25, 3.25, 0.25, 5, "10"},
}};
inline constexpr char kStandardFont[] = "Arial";
inline constexpr char kNotesHeaderPrefix[] = "Notes for: ";

// `settings` (stored inches) with the standard size `index` (0..3) applied: orientation,
// length, width, margins, font size, title size and the font "Arial". The header text stays.
PrintPageSettings WithStandardSize(PrintPageSettings settings, int index);
// A header made from the notes editor's caption is not the user's: it is neither kept by a
// standard size nor saved.
bool IsNotesHeader(const QString& header);

// The first value a save needs that is missing, as its message; empty when all are there.
QString LayoutSaveProblem(const PrintPageSettings& settings);

// A title size as printed: empty "12", below 4 "8", above 30 "14", else as given.
QString ClampedTitleSize(const QString& titleSize);

// The settings the listings print with (stored inches): the "Se&nior" size when any of font
// name, length, width, margins or font size is empty, and the title size clamped.
PrintPageSettings WithPrintDefaults(PrintPageSettings settings);
// The length and width shortened to end 0.25 inch inside `printable` (inches) where they reach
// its edge with their margins.
PrintPageSettings FitToPrintableArea(PrintPageSettings settings, const QSizeF& printable);
// Both of the above, in that order.
PrintPageSettings PrintTimeSettings(PrintPageSettings settings, const QSizeF& printable);
// Whether no panel of `settings` fits on `printable`: a margin at or past the edge, or a length
// or width of 0 or less after the clamps. Empty when printing can go on, else the message.
QString PrintableAreaProblem(const PrintPageSettings& settings, const QSizeF& printable);

// With several panels, a quantity of 1 becomes the number of panels that fit across the
// printable area, or down it when only one fits across (may be 0).
int PanelQuantity(const PrintPageSettings& settings, const QSizeF& printable);

// Why a PDF cannot be written at `path`, as a message; empty when it can. The check makes and
// removes the file when it is new, so a read-only directory or a full disk shows before
// anything is printed.
QString PdfFileProblem(const QString& path);

}  // namespace oravel
