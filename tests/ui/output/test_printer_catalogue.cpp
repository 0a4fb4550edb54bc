// The system's printers as the print dialog uses them, on what every machine has: the PDF file,
// a printer name that is not there, and setting the default without the printing system's tool.
#include <gtest/gtest.h>

#include <QPrinter>

#include "support/qt_print.h"
#include "support/temp_dir.h"
#include "ui/output/printer_catalogue.h"

namespace oravel {
namespace {

// One PrintRun is asked for both orientations and then used to set up a real QPrinter, so the
// measured area and the configured printer are checked on the same settings.
TEST(SystemPrinters, APdfFileTakesTheLayoutsOrientationAndOneCopy) {
    test::TempDir dir;
    SystemPrinters printers;
    PrintRun run;
    run.pdfFile = dir.file("out.pdf");
    const std::optional<QSizeF> portrait = printers.PrintableArea(run, false);
    const std::optional<QSizeF> landscape = printers.PrintableArea(run, true);
    ASSERT_TRUE(portrait && landscape);
    EXPECT_GT(portrait->width(), 6.0);
    EXPECT_GT(portrait->height(), portrait->width()) << "portrait paper is taller than wide";
    // Turning the paper swaps its sides, so the landscape width is held against the portrait
    // height and the other way round. The 0.01 leaves room for rounding.
    EXPECT_NEAR(landscape->width(), portrait->height(), 0.01);
    EXPECT_NEAR(landscape->height(), portrait->width(), 0.01);

    QPrinter printer;
    ASSERT_TRUE(printers.Configure(printer, run, true));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), run.pdfFile);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.copyCount(), 1);
    EXPECT_FALSE(QFile::exists(run.pdfFile)) << "setting up writes nothing";
}

TEST(SystemPrinters, APrinterThatIsNotThereHasNoPage) {
    SystemPrinters printers;
    PrintRun run;
    run.printerName = "No such printer 4711";
    // An unknown name has to give an empty optional, not the page of some other printer, and
    // Configure has to refuse the same run.
    EXPECT_FALSE(printers.PrintableArea(run, false).has_value());
    QPrinter printer;
    EXPECT_FALSE(printers.Configure(printer, run, false));
}

TEST(SystemPrinters, WithoutThePrintingToolTheDefaultCannotBeSet) {
    test::TempDir empty;
    // PATH belongs to the whole process. It is saved here and put back before the answer is
    // checked, or later tests would run with the empty folder as their search path.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", empty.path().toLocal8Bit());
    SystemPrinters printers;
    const QString answer = printers.SetDefault("Laser");
    qputenv("PATH", path);
    EXPECT_EQ(answer,
              "The default printer cannot be set here: the printing system's tool "
              "\"lpoptions\" is not installed.");
}

}  // namespace
}  // namespace oravel
