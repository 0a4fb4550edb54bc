#pragma once
// The shared print routines of the printed listings and the report window: the page state of
// one print run, panels placed on sheets, the frame of a page (rules, footer, title), the test
// for room left on a page and word-wrapped text.
//
// Positions are inches from the top left of the current panel, the way layouts are measured.
// They are turned into device pixels here rather than by scaling the painter: fonts are sized
// for the device's resolution, so a scaled painter would scale the glyphs a second time.

#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QString>
#include <optional>

#include "output/print_settings.h"
#include "platform/host/host.h"

class QPagedPaintDevice;

namespace oravel {

// Told between the pages of a long listing, so the window can show how far it got and offer
// Cancel. A window printing to a printer aborts the printer's job (QPrinter::abort) before it
// answers false.
class PrintProgress {
  public:
    virtual ~PrintProgress() = default;
    // `done` of `total` items (names, days, weeks, months) are printed; false stops the run.
    virtual bool Continue(int done, int total) = 0;
};

// The footer of a page: "Page " + " " + number + " - Printed on: " + the day as "Long Date".
QString PageFooterText(int pageNumber, const QDate& today);

// The title line of a page: the listing's prefix, a space and the header text, with " (...)"
// on the later pages of one period.
QString PageTitleText(const QString& prefix, const QString& header, bool continued);

class PrintJob {
  public:
    // Begins painting on `device` (whose page orientation the caller has set). `settings` are
    // in inches with their defaults applied; `severalPanels` allows several panels a sheet.
    // Pages between the first and the next let events run through `host`.
    PrintJob(QPagedPaintDevice& device, const PrintPageSettings& settings, bool severalPanels,
             Host& host);
    ~PrintJob();
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // False when the device could not be painted on (a PDF file that cannot be written).
    bool IsActive() const { return painter_.isActive(); }
    // Ends the job; the destructor does it otherwise.
    void End();

    // --- Page state --------------------------------------------------------------------------
    // The listing's title line, printed before the header text on every page.
    QString titlePrefix;
    // The printed page number; a listing resets it to 0 at each new period.
    int pageNumber = 0;
    int SheetPage() const { return sheetPages_; }
    double PanelLeft() const { return panelLeft_; }
    double PanelTop() const { return panelTop_; }
    double PanelWidth() const { return width_; }
    double PanelLength() const { return length_; }
    double PrintableWidth() const;
    double PrintableHeight() const;

    // Progress is told, and events run, at every page after the first.
    void SetProgress(PrintProgress* progress, int done, int total) {
        progress_ = progress;
        done_ = done;
        total_ = total;
    }
    // Set once the progress said stop; the listing ends at the next item.
    bool Cancelled() const { return cancelled_; }

    // --- The shared routines -----------------------------------------------------------------
    // Starts the next panel: beside or below the current one on the same sheet when several
    // panels are allowed and there is room, else on a new sheet; draws its rules, footer and
    // title and leaves the position below the title.
    void NewPrintPage();
    // Starts a new panel when `lines` or fewer lines of the current font fit below the current
    // position; true when it did.
    bool EnsurePrintLines(int lines);
    // Prints `text` word-wrapped within `width` inches from `x` (centred in that width when
    // asked), at most `maxLines` lines, each followed by a test for room for 2 more lines when
    // `pageTest`. Returns the text left unprinted.
    QString PrintWrapped(const QString& text, double x, double width, bool centred, int maxLines,
                         bool pageTest);

    // --- Drawing -----------------------------------------------------------------------------
    // Current position, inches from the panel's top left; text is drawn with its top at y.
    double x = 0;
    double y = 0;
    // Draws `text` at (x, y) and moves x past it, staying on the line.
    void PrintInline(const QString& text);
    // Draws `text` at `atX` on the current line and moves to the next line at x 0.
    void PrintLine(const QString& text, double atX = 0);
    // An empty line.
    void NewLine();
    // Draws `text` at (atX, atY) without moving the position.
    void DrawText(double atX, double atY, const QString& text);
    // `text` centred within [left, left + width] at `atY`.
    void DrawCentred(double left, double width, double atY, const QString& text);
    void DrawLine(double x1, double y1, double x2, double y2);
    // A line across the panel at `atY`.
    void Rule(double atY);
    void DrawBox(double left, double top, double width, double height);
    void FillBox(double left, double top, double width, double height, const QColor& color);

    // Width of `text` and height of one line ("T") of the current font, in inches.
    double TextWidth(const QString& text) const;
    double LineHeight() const;
    // The width of `text` as the sum of its letters' advances: TextWidth without kerning,
    // which in Latin text narrows, so a text this says fits does fit. Cheap, as the letters'
    // advances are kept; infinite for text that needs shaping (marks, letters beyond the
    // basic plane).
    double LetterWidth(const QString& text) const;

    // The font: the layout's name, `size` points.
    void SetFontSize(double size);
    double FontSize() const { return font_.pointSizeF(); }
    void SetBold(bool bold);
    void SetItalic(bool italic);
    void SetUnderline(bool underline);
    bool Bold() const { return font_.bold(); }
    bool Italic() const { return font_.italic(); }
    // The listing's own font size from the layout.
    double ListingFontSize() const { return fontSize_; }

  private:
    void ApplyFont();
    QPointF Device(double atX, double atY) const;
    double Baseline() const;
    void DrawFooter();
    void DrawTitle();
    void PrintWrappedLine(const QString& line, double atX, double width, bool centred);

    QPagedPaintDevice& device_;
    Host& host_;
    QPainter painter_;
    QFont font_;
    std::optional<QFontMetricsF> metrics_;      // of font_ on the device, kept with it
    mutable QHash<char16_t, double> advances_;  // of single letters in font_, device pixels
    double dpiX_ = 72;
    double dpiY_ = 72;
    double width_ = 0, length_ = 0, top_ = 0, left_ = 0;
    double fontSize_ = 8, titleSize_ = 12;
    QString header_;
    bool severalPanels_ = false;
    bool started_ = false;
    int sheetPages_ = 0;
    double panelLeft_ = 0, panelTop_ = 0;
    PrintProgress* progress_ = nullptr;
    int done_ = 0, total_ = 0;
    bool cancelled_ = false;
};

}  // namespace oravel
