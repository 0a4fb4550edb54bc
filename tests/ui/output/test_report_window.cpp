// The report window over a real calendar set: building a report field by field, executing it
// into the grid with its name saved (and its 31st field not), reopening it; the exports and
// the print reached through the window, with a dragged and a hidden column, the notes read
// back through the notes keys, and failures reported rather than announced as done.
#include <gtest/gtest.h>

#include <QListWidget>
#include <QPrinter>
#include <QTabWidget>

#include "output/pdf_pages.h"
#include "store/calendar_sets.h"
#include "store/main_state.h"
#include "support/calendar_set.h"
#include "support/widget_actions.h"
#include "ui/output/report_window.h"

namespace oravel {
namespace {

using test::Click;
using test::Find;

class ReportWindowTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        for (const char* name : {"Carter, Al", "Adams, Bo", "Baker, Cy"}) {
            PhoneRecord r;
            r.Name_as_Listed = name;
            r.Last_Name = QString(name).section(',', 0, 0);
            r.Primary_City = r.Last_Name == "Baker" ? "" : "Rome";
            r.Notes = r.Last_Name == "Adams" ? "met at the fair" : "";
            WritePhone(r);
        }
        window = std::make_unique<ReportWindow>(
            state, [this](int book) { return ShowBook(files, book) == 0; });
        window->workbookDir = dir.file("books");
        host.ClearRecords();
    }
    void AddFields(const QStringList& fields) {
        auto* available = Find<QListWidget>(*window, "FieldsList");
        for (const QString& f : fields) {
            const auto found = available->findItems(f, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << f.toStdString();
            available->setCurrentItem(found.first());
            Click(*window, "AddField");
        }
    }
    void RunPhoneReport(const QString& name = {}) {
        Click(*window, "database2");
        ASSERT_NO_FATAL_FAILURE(AddFields({"Last_Name", "Primary_City", "Notes"}));
        Find<QComboBox>(*window, "RptName")->setEditText(name);
        Find<QTabWidget>(*window, "VSIndexTab1")->setCurrentIndex(3);
    }
    QStringList Messages() const {
        QStringList texts;
        for (const auto& m : host.Messages()) texts << m.text;
        return texts;
    }
    MainState state{files};
    std::unique_ptr<ReportWindow> window;
};

TEST_F(ReportWindowTest, ExecutesSavesAndReopensANamedReport) {
    EXPECT_EQ(window->objectName(), "Report");
    EXPECT_EQ(window->windowTitle(), "Oravel Report Writer");
    Find<QTabWidget>(*window, "VSIndexTab1")->setCurrentIndex(3);
    EXPECT_EQ(window->Status(), "You must first 'Select' or 'Create' a Custom Report.");

    Click(*window, "database2");
    Click(*window, "AddAllFields");  // all 38
    Find<QComboBox>(*window, "RptName")->setEditText("Everything");
    Find<QComboBox>(*window, "SortByList")->setCurrentIndex(9);  // Last_Name
    Find<QTabWidget>(*window, "VSIndexTab1")->setCurrentIndex(3);
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("This Report Exceeds 30 Fields."));
    const ReportGrid& grid = window->Grid();
    EXPECT_EQ(grid.ColumnCount(), 39);
    ASSERT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.Cell(1, 10), "Adams");  // sorted by the sort field
    EXPECT_EQ(window->Status(), "Change Column order by Dragging!");

    const ReportFileContent saved = ReadReportFile(files.place.dataDir + kReportFile);
    ASSERT_EQ(saved.records.size(), 1);
    EXPECT_EQ(saved.records[0].fields.size(), 30);
    EXPECT_EQ(saved.records[0].sortField, 9);

    Click(*window, "database0");
    Click(*window, "database2");
    window->LoadReport("Everything");
    EXPECT_EQ(Find<QListWidget>(*window, "SelectedList")->count(), 30);
    EXPECT_EQ(Find<QComboBox>(*window, "SortByList")->currentText(), "Last_Name");
}

TEST_F(ReportWindowTest, ExportsAndPrintFollowTheGridAsItStands) {
    ASSERT_NO_FATAL_FAILURE(RunPhoneReport());
    window->MoveColumn(3, 1);  // Notes first
    window->HideColumn(3);     // Primary_City
    host.ClearRecords();

    window->ExportAscii(dir.file("out.csv"));
    EXPECT_EQ(test::ReadAll(dir.file("out.csv")),
              "\"Notes\",\"Last_Name\"\r\n\"Yes\",\"Adams\"\r\n\"\",\"Baker\"\r\n\"\","
              "\"Carter\"\r\n");
    window->SaveTextFile(dir.file("out.txt"));
    EXPECT_TRUE(test::ReadAll(dir.file("out.txt"))
                    .contains("Yes    Adams       Rome\r\n\rmet at the fair\r\n\r\n"));
    EXPECT_EQ(Messages(),
              (QStringList{"Data has been Successfully EXPORTED to " + dir.file("out.csv"),
                           "Text File Creation Successful."}));
    host.ClearRecords();

    // A folder that is a file: the write fails, is said so, and the earlier file stays.
    test::WriteAll(dir.file("plain"), "earlier");
    window->SaveWorksheet(dir.file("plain/out.wks"));
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains("None of the 4 rows was written"))
        << Messages()[0].toStdString();
    EXPECT_EQ(test::ReadAll(dir.file("plain")), "earlier");
    host.ClearRecords();

    const QString pdf = dir.file("report.pdf");
    window->Printing().preview = [&](QPrinter& printer,
                                     const std::function<void(QPrinter&)>& paint) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        paint(printer);
    };
    window->PrintReport();
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("|").toStdString();
    const QList<test::PdfPage> pages = test::ReadPdf(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].Has("Last_Name"));
    EXPECT_FALSE(pages[0].Has("Primary_City"));  // hidden
    EXPECT_TRUE(pages[0].Has("fair"));           // the notes after their row
}

TEST_F(ReportWindowTest, SpreadsheetExportFillsEmptyCellsAndOpensTheWorkbook) {
    ASSERT_NO_FATAL_FAILURE(RunPhoneReport("Cities"));
    host.ClearRecords();
    host.QueueAnswer(Answer::No);
    window->ExportWorkbook();
    EXPECT_TRUE(host.OpenedDocuments().isEmpty());

    host.QueueAnswer(Answer::Yes);
    window->ExportWorkbook();
    ASSERT_EQ(host.OpenedDocuments().size(), 1);
    EXPECT_TRUE(host.OpenedDocuments()[0].startsWith(dir.file("books/Cities-")));
    EXPECT_TRUE(QFile::exists(host.OpenedDocuments()[0]));
    EXPECT_EQ(window->Grid().Cell(2, 2), "  ");  // Baker's city, as the workbook got it
    EXPECT_EQ(window->Status(), "Done");

    // The program of the setting cannot start: said so, then the person is asked for it.
    WriteSetting(files.place, Setting::Excel, "/nowhere/calc");
    host.SetStartProgramResult(false);
    host.QueueAnswer(Answer::Yes);
    host.QueueDialog([](QObject&) { return int(QDialog::Rejected); });
    host.ClearRecords();
    window->ExportWorkbook();
    EXPECT_TRUE(Messages().contains("calc could not be found."))
        << Messages().join("|").toStdString();
    EXPECT_NE(window->Status(), "Done");
}

TEST_F(ReportWindowTest, RefusalsAndQuestionsOfTheWindow) {
    ASSERT_NO_FATAL_FAILURE(RunPhoneReport("Cities"));
    host.ClearRecords();

    window->SortColumn(1, ColumnSort::DateAscending);  // Last_Name
    test::Type(*window, "FromStringVal", "B");
    Find<QComboBox>(*window, "CompareField")->setCurrentIndex(9);
    window->Execute();
    EXPECT_EQ(Messages(), (QStringList{"This Column is not defined as Date Information",
                                       "You must supply BOTH From and Thru Strings ..."}));
    EXPECT_EQ(window->Grid().RowCount(), 3);  // the last run's rows stay
    host.ClearRecords();

    test::Type(*window, "ThruStringVal", "B");
    window->Execute();
    EXPECT_EQ(window->Grid().RowCount(), 1);  // Baker
    test::Type(*window, "ThruStringVal", "A");
    window->Execute();
    EXPECT_EQ(Messages(), QStringList{"No Records found that match your report criteria."});
    host.ClearRecords();

    // Deleting asks first; No keeps the report.
    host.QueueAnswer(Answer::No);
    window->DeleteReport();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_EQ(Messages()[0],
              "You are about to delete the report \r\n\r\nCities\r\n\r\n ... Please confirm");
    EXPECT_EQ(ReadReportFile(files.place.dataDir + kReportFile).NamesOf("WP"),
              QStringList{"Cities"});
    host.QueueAnswer(Answer::Yes);
    window->DeleteReport();
    EXPECT_TRUE(ReadReportFile(files.place.dataDir + kReportFile).NamesOf("WP").isEmpty());
    host.ClearRecords();

    // The date boxes of a dated source refuse text that is no date.
    Click(*window, "database1");
    test::Type(*window, "FromDate", "someday");
    EXPECT_EQ(Messages(), QStringList{"Invalid Date"});
    host.ClearRecords();
    // A double click opens the date picker on the box.
    QString opened;
    host.QueueDialog([&](QObject& dialog) {
        opened = dialog.objectName();
        return int(QDialog::Rejected);
    });
    test::SendMouse(Find<QLineEdit>(*window, "ThruDate"), QEvent::MouseButtonDblClick, {5, 5});
    EXPECT_EQ(opened, "frmCalendar");

    // Alt+F12 asks before re-indexing the source's file.
    Click(*window, "database2");
    host.QueueAnswer(Answer::No);
    window->Reindex();
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].contains("about to be ReIndexed")) << Messages()[0].toStdString();
    // Yes rebuilds it, and the report reads the rebuilt file.
    host.QueueAnswer(Answer::Yes);
    window->Reindex();
    EXPECT_TRUE(Messages().last().contains("Successful")) << Messages().last().toStdString();
    ASSERT_NO_FATAL_FAILURE(AddFields({"Last_Name"}));
    window->Execute();
    EXPECT_EQ(window->Grid().RowCount(), 3);
}

}  // namespace
}  // namespace oravel
