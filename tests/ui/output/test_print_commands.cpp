// The print commands from the dialog to the paper: a listing printed through the print dialog
// to a PDF file, the telephone book over the letter range the dialog asked for, and the
// message when the file cannot be written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>

#include "output/pdf_pages.h"
#include "store/main_state.h"
#include "support/calendar_set.h"
#include "support/widget_actions.h"
#include "ui/output/print_commands.h"

namespace oravel {
namespace {

using test::Click;
using test::Find;
using test::Type;

class PrintCommandsTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        state.selected = QDate(1996, 1, 5);
        // The preview prints at once, as its Print button would.
        commands.preview = [this](QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
            ++previews;
            paint(printer);
        };
    }
    void Listing(const QString& name) {
        PhoneRecord r;
        r.Name_as_Listed = name;
        r.Business_Phone = "555-0100";
        WritePhone(r);
    }
    // Queues the print dialog's answer: print to `pdf`, letters `from`..`to`.
    void PrintTo(const QString& pdf, const QString& from = "A", const QString& to = "Z") {
        host.QueueDialog([=](QObject& d) {
            Find<QLineEdit>(d, "PdfFile")->setText(pdf);
            Type(d, "LetterFrom", from);
            Type(d, "LetterTo", to);
            Click(d, "PrintButton");
            return 1;
        });
    }

    MainState state{files};
    PrintCommands commands{state, nullptr};
    int previews = 0;
};

TEST_F(PrintCommandsTest, TheTelephoneBookPrintsTheNamesOfTheLetterRangeToThePdfFile) {
    for (const char* name : {"Adams, Ann", "Cole, Carl", "Dunn, Dora", "Fox, Fred", "Gray, Gus"})
        Listing(name);
    const QString pdf = dir.file("book.pdf");
    PrintTo(pdf, "C", "F");
    commands.Print(2);
    EXPECT_EQ(previews, 1);
    ASSERT_TRUE(QFile::exists(pdf)) << host.MessageTexts().join('\n').toStdString();
    QString text;
    for (const test::PdfPage& page : test::ReadPdf(pdf)) text += test::Words(page) + ' ';
    EXPECT_TRUE(text.contains("Telephone Book")) << text.toStdString();
    EXPECT_TRUE(text.contains("Cole,") && text.contains("Dunn,") && text.contains("Fox,"))
        << text.toStdString();
    EXPECT_FALSE(text.contains("Adams,") || text.contains("Gray,")) << text.toStdString();
    EXPECT_LT(text.indexOf("Cole,"), text.indexOf("Fox,"));
}

TEST_F(PrintCommandsTest, NotesPrintUnderTheirCaption) {
    const QString pdf = dir.file("notes.pdf");
    host.QueueDialog([=](QObject& d) {
        Find<QLineEdit>(d, "PdfFile")->setText(pdf);
        Click(d, "PrintButton");
        return 1;
    });
    commands.PrintNotes("Call about the lease\nBring the keys", "Smith, John");
    ASSERT_TRUE(QFile::exists(pdf)) << host.MessageTexts().join('\n').toStdString();
    QString text;
    for (const test::PdfPage& page : test::ReadPdf(pdf)) text += test::Words(page) + ' ';
    EXPECT_TRUE(text.contains("Notes for: Smith, John")) << text.toStdString();
    EXPECT_LT(text.indexOf("lease"), text.indexOf("keys")) << text.toStdString();
}

TEST_F(PrintCommandsTest, APdfFileThatCannotBeWrittenIsSaidAndNothingPrints) {
    Listing("Cole, Carl");
    // The dialog checked the place; by the time the pages are drawn a directory has taken the
    // file's name (a medium swapped, another program).
    const QString pdf = dir.file("taken.pdf");
    commands.preview = [&](QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
        ++previews;
        ASSERT_TRUE(QDir().mkpath(pdf));
        paint(printer);
    };
    PrintTo(pdf);
    commands.Print(2);
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(QFileInfo(pdf).isFile());
    EXPECT_EQ(host.MessageTexts(),
              QStringList{QStringLiteral("The file \"%1\" cannot be written.").arg(pdf)});
}

}  // namespace
}  // namespace oravel
