// Printing through the system's print service: a private cupsd whose queue writes each job to a
// file. A listing printed to it arrives as pages with its names; a queue that rejects jobs, or
// that is gone by the time the pages are drawn, is said, and nothing is claimed printed.
#include <gtest/gtest.h>

#include <QFile>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTabWidget>

#include "output/pdf_pages.h"
#include "store/main_state.h"
#include "support/calendar_set.h"
#include "support/private_cups.h"
#include "support/widget_actions.h"
#include "ui/output/print_commands.h"
#include "ui/output/printer_catalogue.h"

namespace oravel {
namespace {

class PrintServiceTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(cups.Error().isEmpty()) << cups.Error().toStdString();
        output = cups.Dir() + "/out/job.pdf";
        ASSERT_EQ(cups.AddQueue(kQueue, output, true), QString());
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        for (const char* name : {"Cole, Carl", "Dunn, Dora", "Fox, Fred"}) {
            PhoneRecord r;
            r.Name_as_Listed = name;
            r.Business_Phone = "555-0100";
            WritePhone(r);
        }
        // The preview prints at once, as its Print button would, after `beforePaint`.
        commands.preview = [this](QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
            if (beforePaint) beforePaint();
            paint(printer);
        };
    }

    // The print dialog's answer: print to the test's queue, chosen on the printer tab.
    void PrintTheBook() {
        host.QueueDialog([](QObject& d) {
            test::Find<QTabWidget>(d, "tabs")->setCurrentIndex(2);
            auto* list = test::Find<QListWidget>(d, "PrinterList");
            const QList<QListWidgetItem*> rows = list->findItems(kQueue, Qt::MatchStartsWith);
            EXPECT_EQ(rows.size(), 1);
            if (!rows.isEmpty()) list->setCurrentItem(rows.first());
            test::Click(d, "PrintButton");
            return 1;
        });
        commands.Print(2);
    }

    static constexpr const char* kQueue = "oravel-test";
    test::PrivateCups cups;
    QString output;
    MainState state{files};
    PrintCommands commands{state, nullptr};
    std::function<void()> beforePaint;
};

TEST_F(PrintServiceTest, TheTelephoneBookArrivesAtTheQueueAsPagesWithItsNames) {
    SystemPrinters printers;
    bool listed = false;
    for (const PrinterEntry& p : printers.Printers()) listed = listed || p.name == kQueue;
    EXPECT_TRUE(listed);
    EXPECT_EQ(printers.DefaultPrinter(), kQueue);

    PrintTheBook();
    EXPECT_EQ(host.MessageTexts(), QStringList());
    ASSERT_TRUE(cups.WaitForJob(kQueue, output)) << "no job arrived";
    QString text;
    for (const test::PdfPage& page : test::ReadPdf(output)) text += test::Words(page) + ' ';
    EXPECT_TRUE(text.contains("Telephone Book")) << text.toStdString();
    EXPECT_LT(text.indexOf("Cole,"), text.indexOf("Dunn,")) << text.toStdString();
    EXPECT_LT(text.indexOf("Dunn,"), text.indexOf("Fox,")) << text.toStdString();
}

TEST_F(PrintServiceTest, AJobTheServiceWillNotTakeIsSaidAndNothingPrints) {
    const QString waiting = cups.Dir() + "/waiting.pdf";
    {
        QPdfWriter pdf(waiting);
        QPainter painter(&pdf);
        painter.drawText(100, 100, "waiting");
    }
    const struct {
        const char* what;
        std::function<QString()> make;
        const char* says;
    } cases[] = {
        {"rejecting", [&] { return cups.Run("cupsreject", {kQueue}); },
         "the printer does not accept jobs now"},
        {"removed",
         [&] {
             return cups.Run("lpadmin", {"-x", kQueue});
         },
         "the print service does not know this printer"},
        // Takes jobs, but is stopped with one waiting: the service refuses this one only when
        // it is handed over.
        {"full",
         [&] {
             QString error = cups.Run("cupsdisable", {kQueue});
             if (error.isEmpty()) error = cups.Run("lp", {"-d", kQueue, waiting});
             return error;
         },
         "Quota limit reached"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.ClearRecords();
        // After the dialog found the printer, before the pages go out.
        beforePaint = [&] { ASSERT_EQ(c.make(), QString()); };
        PrintTheBook();
        ASSERT_EQ(host.MessageTexts().size(), 1)
            << host.MessageTexts().join('|').toStdString()
            << " shown: " << host.ShownDialogs().join('|').toStdString();
        EXPECT_TRUE(host.MessageTexts()[0].startsWith(
            QStringLiteral("The printer \"%1\" did not take the job: %2").arg(kQueue, c.says)))
            << host.MessageTexts()[0].toStdString();
        EXPECT_FALSE(QFile::exists(output));
        // A fresh queue for the next case; one case has removed it already.
        (void)cups.Run("lpadmin", {"-x", kQueue});
        ASSERT_EQ(cups.AddQueue(kQueue, output, true), QString());
    }
}

}  // namespace
}  // namespace oravel
