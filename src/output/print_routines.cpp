/*
 * Draws listings on a paged device, in inches measured from the top left corner of the current
 * panel. A job opens its painter when it is built and closes it when it ends. Between the two,
 * printing moves x and y along, and a page break moves to another panel or sheet and draws rules,
 * footer and title again. Drawing, measuring and wrapping share one current font, so a change to
 * it must pass through ApplyFont() before text is measured or drawn. PrintWrapped() can start
 * pages by itself unless told not to.
 */
#include "output/print_routines.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <cmath>
#include <limits>

#include "platform/text/datetext.h"

namespace oravel {

namespace {

// In points, unlike the lengths of the layout, which are in inches.
constexpr double kFooterSize = 6;
constexpr int kTitleLines = 2;

// A length of the layout; a text that is no positive number gives `fallback`.
double Inches(const QString& text, double fallback) {
    const double value = TextValue(text);
    return value > 0 ? value : fallback;
}

}  // namespace

QString PageFooterText(int pageNumber, const QDate& today) {
    return QStringLiteral("Page ") + u' ' + QString::number(pageNumber) +
           QStringLiteral(" - Printed on: ") + FormatDate(today, QStringLiteral("Long Date"));
}

QString PageTitleText(const QString& prefix, const QString& header, bool continued) {
    // Trimming comes before the mark is added, so an empty prefix or header leaves no stray blank:
    // "" and "Tasks" give "Tasks", or "Tasks (...)" on a later page.
    QString title = (prefix + u' ' + header).trimmed();
    if (continued) title += QStringLiteral(" (...)");
    return title;
}

PrintJob::PrintJob(QPagedPaintDevice& device, const PrintPageSettings& settings, bool severalPanels,
                   Host& host)
    : device_(device), host_(host), severalPanels_(severalPanels) {
    width_ = Inches(settings.width, 7.25);
    length_ = Inches(settings.length, 9.75);
    // A margin of zero is valid, so margins are only kept from going negative; Inches() would
    // replace a zero by its fallback.
    top_ = std::max(0.0, TextValue(settings.topMargin));
    left_ = std::max(0.0, TextValue(settings.leftMargin));
    // Font sizes are points; Inches() serves here only for its fallback.
    fontSize_ = Inches(settings.fontSize, 8);
    titleSize_ = Inches(settings.titleSize, 12);
    header_ = settings.headerText;
    // A family that is not installed falls back through fontconfig to the nearest face, so the
    // text still prints; nothing here depends on the name being found.
    font_ = QFont(settings.fontName.trimmed());
    font_.setPointSizeF(fontSize_);
    // The resolution is read once the painter is open. It divides pixels in every measurement, so
    // a device that reports none counts as 72 dots per inch.
    if (painter_.begin(&device_)) {
        dpiX_ = device_.logicalDpiX() > 0 ? device_.logicalDpiX() : 72;
        dpiY_ = device_.logicalDpiY() > 0 ? device_.logicalDpiY() : 72;
    }
    // Needed even when the painter did not open: it creates the metrics that the measuring methods
    // use without a test.
    ApplyFont();
}

PrintJob::~PrintJob() { End(); }

void PrintJob::End() {
    // The test lets End() be called early and again by the destructor.
    if (painter_.isActive()) painter_.end();
}

double PrintJob::PrintableWidth() const { return device_.width() / dpiX_; }
double PrintJob::PrintableHeight() const { return device_.height() / dpiY_; }

// Painter, metrics and cached advances must all match `font_`. The cache is keyed by letter alone,
// so widths of the old font would be taken for the new one if it were not cleared.
void PrintJob::ApplyFont() {
    if (painter_.isActive()) painter_.setFont(font_);
    metrics_.emplace(font_, &device_);
    advances_.clear();
}

QPointF PrintJob::Device(double atX, double atY) const { return {atX * dpiX_, atY * dpiY_}; }

// drawText() places text by its baseline, while y is the top of a line; the ascent is the distance
// between them.
double PrintJob::Baseline() const { return metrics_->ascent() / dpiY_; }

void PrintJob::SetFontSize(double size) {
    if (size <= 0) return;
    font_.setPointSizeF(size);
    ApplyFont();
}

void PrintJob::SetBold(bool bold) {
    font_.setBold(bold);
    ApplyFont();
}

void PrintJob::SetItalic(bool italic) {
    font_.setItalic(italic);
    ApplyFont();
}

void PrintJob::SetUnderline(bool underline) {
    font_.setUnderline(underline);
    ApplyFont();
}

double PrintJob::TextWidth(const QString& text) const {
    return metrics_->horizontalAdvance(text) / dpiX_;
}

// Sums single advances without kerning or shaping, as a cheap estimate for PrintWrapped().
// Infinity means the sum cannot be trusted, and makes the caller measure the text as a whole.
double PrintJob::LetterWidth(const QString& text) const {
    double width = 0;
    for (const QChar c : text) {
        // Letters outside the basic plane, and marks that join the letter before, need shaping.
        if (c.isSurrogate() || c.isMark()) return std::numeric_limits<double>::infinity();
        auto it = advances_.constFind(c.unicode());
        if (it == advances_.cend())
            it = advances_.insert(c.unicode(), metrics_->horizontalAdvance(c));
        width += *it;
    }
    return width / dpiX_;
}

// The height the text of "T" takes, which is the font's full line height.
double PrintJob::LineHeight() const { return metrics_->height() / dpiY_; }

// --- Drawing ---------------------------------------------------------------------------------

void PrintJob::DrawText(double atX, double atY, const QString& text) {
    if (!painter_.isActive() || text.isEmpty()) return;
    painter_.drawText(Device(atX, atY + Baseline()), text);
}

void PrintJob::DrawCentred(double left, double width, double atY, const QString& text) {
    // A text wider than `width` gives a negative offset and sticks out equally on both sides.
    DrawText(left + (width - TextWidth(text)) / 2, atY, text);
}

void PrintJob::PrintInline(const QString& text) {
    DrawText(x, y, text);
    x += TextWidth(text);
}

void PrintJob::PrintLine(const QString& text, double atX) {
    DrawText(atX, y, text);
    NewLine();
}

void PrintJob::NewLine() {
    x = 0;
    y += LineHeight();
}

void PrintJob::DrawLine(double x1, double y1, double x2, double y2) {
    if (painter_.isActive()) painter_.drawLine(Device(x1, y1), Device(x2, y2));
}

void PrintJob::Rule(double atY) { DrawLine(0, atY, width_, atY); }

void PrintJob::DrawBox(double left, double top, double width, double height) {
    if (!painter_.isActive()) return;
    // Saving and restoring the painter keeps this brush from affecting later shapes.
    painter_.save();
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(QRectF(Device(left, top), Device(left + width, top + height)));
    painter_.restore();
}

void PrintJob::FillBox(double left, double top, double width, double height, const QColor& color) {
    if (!painter_.isActive()) return;
    painter_.save();
    painter_.setBrush(color);
    painter_.drawRect(QRectF(Device(left, top), Device(left + width, top + height)));
    painter_.restore();
}

// --- Pages -----------------------------------------------------------------------------------

void PrintJob::NewPrintPage() {
    // DrawTitle() ends with italic off, so the style is remembered here and put back at the end.
    // Bold is not: after a page break the text is in the body size and not bold.
    const bool italic = font_.italic();
    SetItalic(false);
    ++sheetPages_;
    ++pageNumber;
    // The open painter already stands on a first page, so newPage() here would leave a blank sheet
    // in front.
    if (!started_) {
        started_ = true;
        panelLeft_ = left_;
        panelTop_ = top_;
    } else {
        bool moved = false;
        if (severalPanels_) {
            // The next panel's right edge, at panelLeft_ + 2 * width_ + left_, must lie inside the
            // paper. With 8 inches, a width of 3.25 and margins of 0.25, 1.0 is left over and the
            // panel moves to 3.75; from there nothing fits.
            if ((PrintableWidth() - panelLeft_) - 2 * width_ - left_ > 0) {
                panelLeft_ += width_ + left_;
                moved = true;
            }
            if ((PrintableHeight() - panelTop_) - 2 * length_ - top_ > 0) {
                panelTop_ += length_ + top_;
                moved = true;
            }
        }
        if (!moved) {
            device_.newPage();
            panelLeft_ = left_;
            panelTop_ = top_;
        }
        // The window stays alive between pages, and the person may stop a long listing.
        host_.ProcessEvents();
        // Events are handled first, so a stop just asked for can be seen. The flag only records
        // it; this page is still drawn, and Continue() is not asked again.
        if (progress_ && !cancelled_ && !progress_->Continue(done_, total_)) cancelled_ = true;
    }
    if (painter_.isActive()) {
        // Without the reset, each panel's offset would add to the one before.
        painter_.resetTransform();
        painter_.translate(Device(panelLeft_, panelTop_));
    }
    Rule(0);
    Rule(length_);
    // The footer goes before the title because DrawTitle() leaves x, y and the font ready for the
    // listing's text.
    DrawFooter();
    DrawTitle();
    SetItalic(italic);
}

void PrintJob::DrawFooter() {
    const QFont kept = font_;
    font_.setPointSizeF(kFooterSize);
    font_.setBold(false);
    font_.setItalic(false);
    ApplyFont();
    // The footer stands just below the rule that closes the panel, outside its length, and does
    // not move x or y.
    DrawText(0, length_ + 0.01, PageFooterText(pageNumber, host_.Now().date()));
    font_ = kept;
    ApplyFont();
}

void PrintJob::DrawTitle() {
    x = 0;
    y = 0;
    SetFontSize(titleSize_);
    // Set on the font directly, since SetItalic() on the next line applies both changes at once.
    font_.setBold(true);
    SetItalic(true);
    NewLine();
    // The page test must be off: a page break from here would call DrawTitle() again. Words beyond
    // two lines are returned and dropped.
    PrintWrapped(PageTitleText(titlePrefix, header_, pageNumber > 1), 0, width_, false, kTitleLines,
                 false);
    font_.setBold(false);
    SetItalic(false);
    // Still in the title size, so a one-line title puts the text three title lines down: a blank
    // one, the title and this one.
    NewLine();
    SetFontSize(fontSize_);
}

bool PrintJob::EnsurePrintLines(int lines) {
    const double height = LineHeight();
    // The room is rounded to whole lines and must exceed `lines`. With 0.25 inch left and lines of
    // 0.125, two fit, so asking for 2 starts a new page. A height of zero counts as no room.
    const long fit = height > 0 ? std::lround((length_ - y) / height) : 0;
    if (fit > lines) return false;
    NewPrintPage();
    return true;
}

// --- Word wrap -------------------------------------------------------------------------------

void PrintJob::PrintWrappedLine(const QString& line, double atX, double width, bool centred) {
    // A wrapped line keeps the blank after its last word, which would shift it off centre.
    const QString shown = centred ? line.trimmed() : line;
    DrawText(centred ? atX + (width - TextWidth(shown)) / 2 : atX, y, shown);
    NewLine();
}

QString PrintJob::PrintWrapped(const QString& text, double atX, double width, bool centred,
                               int maxLines, bool pageTest) {
    // A carriage return ends a line; the line feed of a CR LF pair is dropped, and a line feed
    // alone (text typed on this system) counts as a carriage return.
    QString t = text;
    // The pair must go first; replacing single line feeds before it would turn CR LF into two line
    // ends and print an empty line.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    t.replace(u'\n', u'\r');
    const qsizetype n = t.size();
    // Trailing blanks do not count towards the width. The cheap sum is tried first, and the real
    // measurement decides only when that sum is too wide.
    const auto fits = [&](const QString& candidate) {
        QString measured = candidate;
        while (measured.endsWith(u' ')) measured.chop(1);
        return LetterWidth(measured) <= width || TextWidth(measured) <= width;
    };
    // An empty text prints nothing and does not move y.
    if (n == 0 || maxLines < 1) return t;
    // Most texts (a name, a short line) fit on one line. The advances of their letters, kept
    // per font, mostly show that without shaping the text a second time only to measure it.
    if (!t.contains(u'\r') && fits(t)) {
        PrintWrappedLine(t, atX, width, centred);
        if (pageTest) EnsurePrintLines(2);
        return {};
    }
    int printed = 0;
    QString line;
    const auto flush = [&] {
        PrintWrappedLine(line, atX, width, centred);
        line.clear();
        ++printed;
        if (pageTest) EnsurePrintLines(2);
    };
    qsizetype pos = 0;
    while (pos < n && printed < maxLines) {
        qsizetype end = pos;
        while (end < n && t[end] != u' ' && t[end] != u'\r') ++end;
        const bool space = end < n && t[end] == u' ';
        const bool lineEnd = end < n && t[end] == u'\r';
        // The word takes its blank along, so joining words needs no separator.
        QString word = t.mid(pos, end - pos + (space ? 1 : 0));
        // `pos` stays where it is, so the same word is looked at again with an empty line. If ten
        // letters fit, "alpha beta gamma" prints "alpha beta" and then starts the next line with
        // "gamma".
        if (!line.isEmpty() && !fits(line + word)) {
            flush();
            continue;  // the word starts the next line
        }
        if (line.isEmpty() && !fits(word)) {
            // A word wider than the whole line is cut where it no longer fits.
            qsizetype take = 1;
            while (take < word.size() && fits(word.left(take + 1))) ++take;
            // At least one letter is taken, so the loop moves on even when the width is less than
            // a letter.
            if (take < word.size()) {
                line = word.left(take);
                pos += take;
                flush();
                continue;
            }
        }
        line += word;
        pos = end + (space || lineEnd ? 1 : 0);
        // This also flushes an empty line, so two line ends in a row print a blank line.
        if (lineEnd) flush();
    }
    if (!line.isEmpty() && printed < maxLines) flush();
    // What did not fit into `maxLines`, starting at the first unprinted letter, with line ends as
    // carriage returns; empty when everything was printed.
    return t.mid(pos);
}

}  // namespace oravel
