// The shared print routines drawn into PDF files and read back: where panels go on a sheet,
// the frame of a page (footer, title, " (...)"), the test for room left and word wrapping.
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <cmath>

#include "output/pdf_pages.h"
#include "output/print_layouts.h"
#include "output/print_routines.h"
#include "platform/host/scripted_host.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

using test::PdfPage;
using test::PdfWord;

constexpr double kPt = 72;  // points an inch

// One margin serves for top and left, and the numbers become texts with two decimals, since the
// settings hold text. The orientation stays "1" even for landscape paper, because these tests give
// the paper's direction to the PDF writer.
PrintPageSettings Layout(double width, double length, double margin, const QString& font = "Arial",
                         const QString& titleSize = "10") {
    PrintPageSettings s;
    s.topMargin = s.leftMargin = QString::number(margin, 'f', 2);
    s.width = QString::number(width, 'f', 2);
    s.length = QString::number(length, 'f', 2);
    s.titleSize = titleSize;
    s.fontName = font;
    s.fontSize = "8";
    s.orientation = "1";
    s.headerText = "Smith & Co.";
    return s;
}

// The cases of a test write to the same out.pdf, so each has to read its pages before the next one
// replaces them.
class PrintRoutinesTest : public ::testing::Test {
  protected:
    QString Pdf() const { return dir.file("out.pdf"); }
    test::TempDir dir;
    ScriptedHost host;
};

// --- Panels on sheets ------------------------------------------------------------------------

struct PanelCase {
    const char* name;
    QPageLayout::Orientation paper;  // Letter, margins 0.25: 10.5 x 8 or 8 x 10.5 printable
    double width, length, margin;
    bool severalPanels;
    // The lists run in step, one entry for each panel. The sheet numbers must not fall, because
    // the last one gives the number of pages expected.
    QList<double> lefts, tops;  // of each panel, inches from the printable area's corner
    QList<int> sheets;          // sheet of each panel, from 0
};

TEST_F(PrintRoutinesTest, PanelsGoAcrossThenDownThenOntoANewSheet) {
    // Across, the second pocket panel starts at .25 + 3.25 + .25 = 3.75. In the "down" case a
    // panel takes 3 + .25 inches, so the tops are .25, 3.5 and 6.75; a fourth at 10 would end at
    // 13, past the 10.5 inches, and opens a new sheet.
    const PanelCase cases[] = {
        // Pocket panels: the third does not fit beside the second (the room left is 0).
        {"pocket across",
         QPageLayout::Landscape,
         3.25,
         6.25,
         0.25,
         true,
         {0.25, 3.75, 0.25},
         {0.25, 0.25, 0.25},
         {0, 0, 1}},
        {"one a sheet",
         QPageLayout::Landscape,
         3.25,
         6.25,
         0.25,
         false,
         {0.25, 0.25, 0.25},
         {0.25, 0.25, 0.25},
         {0, 1, 2}},
        {"down",
         QPageLayout::Portrait,
         7,
         3,
         0.25,
         true,
         {0.25, 0.25, 0.25, 0.25},
         {0.25, 3.5, 6.75, 0.25},
         {0, 0, 0, 1}},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Leaving the inner block destroys the job first and then the writer it draws on. Only
            // after that is the PDF complete and ready to be read back.
            auto writer = test::MakePdfWriter(Pdf(), c.paper, 0.25);
            PrintJob job(*writer, Layout(c.width, c.length, c.margin), c.severalPanels, host);
            ASSERT_TRUE(job.IsActive());
            for (qsizetype i = 0; i < c.lefts.size(); ++i) {
                // The first panel needs this call too, and each call moves on by one panel, which
                // starts a new sheet only when the current one has no room.
                job.NewPrintPage();
                EXPECT_DOUBLE_EQ(job.PanelLeft(), c.lefts[i]) << "panel " << i;
                EXPECT_DOUBLE_EQ(job.PanelTop(), c.tops[i]) << "panel " << i;
            }
        }
        const QList<PdfPage> pages = test::ReadPdf(Pdf());
        ASSERT_EQ(pages.size(), c.sheets.last() + 1);
        // Each panel's footer ("Page", at its left, just below its length) on its sheet.
        QList<qsizetype> seen(pages.size(), 0);
        // A sheet can hold several footers. `seen` counts those already matched on each sheet,
        // which relies on Find returning them in the order in which the panels were printed.
        for (qsizetype i = 0; i < c.lefts.size(); ++i) {
            const QList<PdfWord> footers = pages[c.sheets[i]].Find("Page");
            // Stops the test when a footer is missing, before the list is read past its end.
            ASSERT_GT(footers.size(), seen[c.sheets[i]]) << "panel " << i;
            const PdfWord& w = footers[seen[c.sheets[i]]++];
            // The first .25 is the paper's margin, which panel positions leave out. The second
            // pocket panel's footer is expected at (.25 + 3.75) * 72 = 288 points.
            EXPECT_NEAR(w.xMin, (0.25 + c.lefts[i]) * kPt, 2) << "panel " << i;
            EXPECT_NEAR(w.yMin, (0.25 + c.tops[i] + c.length + 0.01) * kPt, 3) << "panel " << i;
        }
    }
}

// --- Frame of a page ---------------------------------------------------------------------------

TEST(PageTexts, FooterAndTitle) {
    // Two spaces stand between "Page" and the number here, while text read back from a PDF is
    // compared with a single one.
    EXPECT_EQ(PageFooterText(3, QDate(1996, 1, 5)),
              "Page  3 - Printed on: Friday, January 5, 1996");
    EXPECT_EQ(PageTitleText("Telephone Book", "Smith", false), "Telephone Book Smith");
    EXPECT_EQ(PageTitleText("Telephone Book", "Smith", true), "Telephone Book Smith (...)");
    // An empty prefix or header must not leave a stray space at either end of the title.
    EXPECT_EQ(PageTitleText("", "Notes for: Call", false), "Notes for: Call");
    EXPECT_EQ(PageTitleText("Address Book", "", false), "Address Book");
}

TEST_F(PrintRoutinesTest, LaterPagesOfAPeriodShowTheTitleContinued) {
    {
        auto writer = test::MakePdfWriter(Pdf());
        PrintJob job(*writer, Layout(7.25, 9.75, 0.5), false, host);
        job.titlePrefix = "Appointments for Monday";
        job.NewPrintPage();
        job.NewPrintPage();
        // NewPrintPage adds one to the number, so 0 makes the next page number 1 and its title
        // loses the " (...)". The prefix has to be changed before that call too, since the title
        // is drawn during it.
        job.pageNumber = 0;  // the next period
        job.titlePrefix = "Appointments for Tuesday";
        job.NewPrintPage();
    }
    const QList<PdfPage> pages = test::ReadPdf(Pdf());
    ASSERT_EQ(pages.size(), 3);
    const QString words[] = {test::Words(pages[0]), test::Words(pages[1]), test::Words(pages[2])};
    EXPECT_TRUE(words[0].contains("Appointments for Monday Smith & Co.")) << words[0].toStdString();
    EXPECT_TRUE(words[0].contains("Page 1 - Printed on: Friday, January 5, 1996"));
    EXPECT_FALSE(words[0].contains("(...)"));
    EXPECT_TRUE(words[1].contains("Appointments for Monday Smith & Co. (...)"));
    EXPECT_TRUE(words[1].contains("Page 2 - Printed on: Friday, January 5, 1996"));
    EXPECT_TRUE(words[2].contains("Appointments for Tuesday Smith & Co."));
    EXPECT_FALSE(words[2].contains("(...)"));
    EXPECT_TRUE(words[2].contains("Page 1 - Printed on:"));
}

TEST_F(PrintRoutinesTest, TitleFooterAndTextInTheirSizes) {
    // The title size as the print-time rules leave it: empty 12, below 4 8, above 30 14.
    const std::pair<QString, double> cases[] = {{"8", 8}, {"14", 14}, {"20", 20},
                                                {"2", 8}, {"40", 14}, {"", 12}};
    for (const auto& [given, printed] : cases) {
        SCOPED_TRACE(given.toStdString());
        {
            auto writer = test::MakePdfWriter(Pdf());
            // The job gets a title size that is already clamped. The page keeps its measures, as
            // .5 + 7.25 = 7.75 lies inside 8 and .5 + 9.75 = 10.25 inside 10.5, so only the title
            // size can change here.
            const PrintPageSettings settings =
                PrintTimeSettings(Layout(7.25, 9.75, 0.5, "Arial", given), QSizeF(8, 10.5));
            PrintJob job(*writer, settings, false, host);
            job.titlePrefix = "Heading";
            job.NewPrintPage();
            job.PrintLine("Body");
        }
        const QList<PdfPage> pages = test::ReadPdf(Pdf());
        ASSERT_EQ(pages.size(), 1);
        const PdfWord title = pages[0].Find("Heading").value(0);
        const PdfWord body = pages[0].Find("Body").value(0);
        const PdfWord footer = pages[0].Find("Page").value(0);
        // The height is a divisor below, and value(0) gives a default word when "Body" was not
        // found, so the test has to stop here if there is no height.
        ASSERT_GT(body.Height(), 0);
        // Word boxes are the font's height, in proportion to the point size.
        EXPECT_NEAR(title.Height() / body.Height(), printed / 8, 0.1);
        // The footer keeps its 6 points whatever the title size; the body has the 8 points that
        // Layout() sets.
        EXPECT_NEAR(footer.Height() / body.Height(), 6.0 / 8, 0.1);
        // The title stands one of its lines below the top rule, the text below the title.
        EXPECT_GT(title.yMin, (0.25 + 0.5) * kPt + title.Height() * 0.8);
        EXPECT_GT(body.yMin, title.yMax);
    }
}

TEST_F(PrintRoutinesTest, AFontThatIsNotInstalledStillPrintsItsText) {
    {
        auto writer = test::MakePdfWriter(Pdf());
        PrintJob job(*writer, Layout(7.25, 9.75, 0.5, "No Such Face Anywhere"), false, host);
        job.titlePrefix = "Heading";
        job.NewPrintPage();
        job.PrintLine("Visible words here");
    }
    const QList<PdfPage> pages = test::ReadPdf(Pdf());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(test::Words(pages[0]).contains("Heading Smith & Co."));
    EXPECT_TRUE(test::Words(pages[0]).contains("Visible words here"));
    // The words could be in the PDF and still be too small to see, so the box must also be higher
    // than 4 points, half the size asked for.
    EXPECT_GT(pages[0].Find("Visible").value(0).Height(), 4);
}

// --- Room left on a page -----------------------------------------------------------------------

TEST_F(PrintRoutinesTest, EnsurePrintLinesStartsAPageWhenTheLinesDoNotFit) {
    auto writer = test::MakePdfWriter(Pdf());
    PrintJob job(*writer, Layout(7.25, 9.75, 0.5), false, host);
    job.NewPrintPage();
    const double height = job.LineHeight();
    ASSERT_GT(height, 0);
    for (int lines : {1, 2, 5}) {
        SCOPED_TRACE(lines);
        // Exactly `lines` lines fit below the position: asking for one fewer keeps the page.
        job.y = job.PanelLength() - lines * height;
        // The result tells whether a new page was started. There is room for `lines` lines, so one
        // fewer keeps the page, but asking for exactly `lines` below already starts one: the room
        // left must be greater than the lines need.
        EXPECT_FALSE(job.EnsurePrintLines(lines - 1));
        // Each pass starts exactly one new page, so the passes for 1, 2 and 5 lines begin on pages
        // 1, 2 and 3.
        EXPECT_EQ(job.pageNumber, lines == 1 ? 1 : lines == 2 ? 2 : 3);
        const int before = job.pageNumber;
        EXPECT_TRUE(job.EnsurePrintLines(lines));
        EXPECT_EQ(job.pageNumber, before + 1);
        EXPECT_LT(job.y, job.PanelLength() / 4);  // below the new page's title
    }
}

// --- Word wrap ---------------------------------------------------------------------------------

// The printed lines of a page between `fromY` and `toY` (points) from the words' boxes: words
// with the same top form a line. `lefts` receives where each line starts.
QStringList PrintedLines(const PdfPage& page, double fromY, double toY, QList<double>* lefts) {
    QStringList lines;
    double lastY = -1;
    // This relies on the words coming line by line and from left to right. An empty line has no
    // words, so it leaves no entry in the result.
    for (const PdfWord& w : page.words) {
        if (w.yMin < fromY || w.yMin > toY) continue;
        // The tops are compared with the first word of the line, within one point, so small
        // differences between words do not split it.
        if (lines.isEmpty() || std::abs(w.yMin - lastY) > 1) {
            lines << w.text;
            if (lefts) *lefts << w.xMin;
            lastY = w.yMin;
        } else {
            lines.last() += u' ' + w.text;
        }
    }
    return lines;
}

TEST_F(PrintRoutinesTest, PrintWrappedBreaksAtWordsAndLineEnds) {
    struct Case {
        const char* name;
        QString text;
        QString fitsWidth;  // the widest text a line may hold
        int maxLines;
        QStringList lines;
        QString rest;
        int advance;  // lines the position moves down
    };
    // "empty line" prints two lines but moves down three, so the advance cannot be taken from the
    // number of lines. "long word" has no blank to break at and is cut where the width ends. CR LF
    // counts as one line end, not two.
    const Case cases[] = {
        {"words", "alpha beta gamma", "alpha beta", 5, {"alpha beta", "gamma"}, "", 2},
        {"max lines", "alpha beta gamma delta", "alpha beta", 1, {"alpha beta"}, "gamma delta", 1},
        {"CR LF", "one two\r\nthree", "one two three four", 5, {"one two", "three"}, "", 2},
        {"LF alone", "one\nthree", "one two three four", 5, {"one", "three"}, "", 2},
        {"empty line", "one\r\n\r\nthree", "one two three four", 5, {"one", "three"}, "", 3},
        {"long word", "abcdefghijkl", "abcdef", 5, {"abcdef", "ghijkl"}, "", 2},
        {"empty", "", "abc", 5, {}, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double startY = 0;
        {
            auto writer = test::MakePdfWriter(Pdf());
            PrintJob job(*writer, Layout(7.25, 9.75, 0.5), false, host);
            job.NewPrintPage();
            job.y = startY = 3;
            // The small extra keeps a rounding difference from pushing the widest text, which
            // should just fit, onto the next line.
            const double width = job.TextWidth(c.fitsWidth) + 0.001;
            // PrintWrapped returns what it did not print. With one line allowed, "gamma delta"
            // comes back without the blank at the break; an empty result means that nothing is
            // left over.
            EXPECT_EQ(job.PrintWrapped(c.text, 1, width, false, c.maxLines, false), c.rest);
            EXPECT_NEAR(job.y, startY + c.advance * job.LineHeight(), 1e-9);
        }
        const QList<PdfPage> pages = test::ReadPdf(Pdf());
        ASSERT_EQ(pages.size(), 1);
        QList<double> lefts;
        // .75 is the paper's margin of .25 and the panel's of .5. Starting at (.75 + 3) * 72 - 1 =
        // 269 points leaves out the title, and stopping at 10.5 * 72 = 756 leaves out the footer
        // below the panel.
        EXPECT_EQ(PrintedLines(pages[0], (0.75 + startY) * kPt - 1, (0.75 + 9.75) * kPt, &lefts),
                  c.lines);
        for (double left : lefts) EXPECT_NEAR(left, (0.75 + 1) * kPt, 1.5);
    }
}

TEST_F(PrintRoutinesTest, PrintWrappedCentresEachLineInItsWidth) {
    {
        auto writer = test::MakePdfWriter(Pdf());
        PrintJob job(*writer, Layout(7.25, 9.75, 0.5), false, host);
        job.NewPrintPage();
        job.y = 3;
        job.PrintWrapped("Middle", 1, 4, true, 1, false);
    }
    const PdfWord w = test::ReadPdf(Pdf()).value(0).Find("Middle").value(0);
    // The text may use 4 inches from 1 inch inside the panel, so its middle belongs at (.75 + 1 +
    // 2) * 72 = 270 points.
    EXPECT_NEAR((w.xMin + w.xMax) / 2, (0.75 + 1 + 2) * kPt, 2);
}

TEST_F(PrintRoutinesTest, PrintWrappedWithThePageTestContinuesOnANewPage) {
    {
        auto writer = test::MakePdfWriter(Pdf());
        // A panel of only 3 inches, or 216 points, cannot take 40 lines of 8-point text, so a page
        // change is certain.
        PrintJob job(*writer, Layout(7.25, 3, 0.5), false, host);
        job.titlePrefix = "Notes";
        job.NewPrintPage();
        QStringList lines;
        for (int i = 1; i <= 40; ++i) lines << QString("line%1").arg(i);
        // The limit of 1000 lines is out of reach and the last argument turns the page test on, so
        // the text has to run on over new pages until nothing is left to return.
        EXPECT_EQ(job.PrintWrapped(lines.join("\r\n"), 0, 7, false, 1000, true), "");
    }
    const QList<PdfPage> pages = test::ReadPdf(Pdf());
    ASSERT_GE(pages.size(), 2);
    QStringList order;
    for (const PdfPage& p : pages)
        for (const PdfWord& w : p.words)
            if (w.text.startsWith("line")) order << w.text;
    // The count has to be right before the loop reads order[i]. Together the two checks show that
    // no line is lost, repeated or moved at a page change.
    ASSERT_EQ(order.size(), 40);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(order[i], QString("line%1").arg(i + 1));
    EXPECT_TRUE(test::Words(pages[1]).contains("Notes Smith & Co. (...)"));
    // Nothing is printed below the panel's bottom rule.
    for (const PdfPage& p : pages) {
        // The panel ends at (.75 + 3) * 72 = 270 points. Only the numbered lines are held to that,
        // because the footer stands below the rule.
        for (const PdfWord& w : p.words) {
            if (w.text.startsWith("line")) {
                EXPECT_LT(w.yMax, (0.75 + 3) * kPt + 1);
            }
        }
    }
}

// --- Events and Cancel between pages -----------------------------------------------------------

class StopAt : public PrintProgress {
  public:
    explicit StopAt(int call) : stopAt_(call) {}
    // The call is recorded first and then counted, so with a stopAt_ of 3 the first two calls
    // return true, and the third and later ones false.
    bool Continue(int done, int total) override {
        told << std::pair(done, total);
        return int(told.size()) < stopAt_;
    }
    QList<std::pair<int, int>> told;

  private:
    int stopAt_;
};

TEST_F(PrintRoutinesTest, EventsRunAndProgressIsToldBetweenPages) {
    auto writer = test::MakePdfWriter(Pdf());
    PrintJob job(*writer, Layout(7.25, 9.75, 0.5), false, host);
    StopAt progress(3);
    for (int i = 0; i < 3; ++i) {
        // SetProgress only sets the numbers; NewPrintPage passes them on. The first page reports
        // nothing, the second gives (1, 10) and the third (2, 10).
        job.SetProgress(&progress, i, 10);
        job.NewPrintPage();
    }
    // Not before the first page; after the second and third, where Cancel was chosen.
    EXPECT_EQ(host.ProcessEventsCalls(), 2);
    EXPECT_EQ(progress.told, (QList<std::pair<int, int>>{{1, 10}, {2, 10}}));
    // Two reports have been made so far, one short of the three at which StopAt answers false.
    EXPECT_FALSE(job.Cancelled());
    job.SetProgress(&progress, 3, 10);
    // The fourth page brings the third report. Its answer of false is what the job must remember
    // as cancelled.
    job.NewPrintPage();
    EXPECT_TRUE(job.Cancelled());
}

}  // namespace
}  // namespace oravel
