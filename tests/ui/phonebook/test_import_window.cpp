// The import window driven through its controls: choosing the file, the column and target
// lists, the import with its progress, Cancel and closing report.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include "support/calendar_set.h"
#include "support/widget_actions.h"
#include "ui/phonebook/import_window.h"

namespace oravel {
namespace {

// Members are built before SetUp runs, so the window exists before the file sets are open. Tests
// pick a row in list1 for the column of the file and then a row in list2 for its target; a row in
// list2 is also the target's number.
class ImportWindowTest : public test::CalendarSetTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets(true)); }

    // Hides the free test::Find inside the fixture and always searches this one window.
    template <typename T>
    T* Find(const char* name) {
        return test::Find<T>(window, name);
    }
    QStringList Rows(const char* list) {
        QStringList rows;
        QAbstractItemModel* model = Find<QListView>(list)->model();
        for (int i = 0; i < model->rowCount(); ++i) rows << model->index(i, 0).data().toString();
        return rows;
    }
    // Changing the current row is what the window reacts to, so this maps a column just as a click
    // in the list would.
    void Select(const char* list, int row) {
        QListView* view = Find<QListView>(list);
        view->setCurrentIndex(view->model()->index(row, 0));
    }
    int Current(const char* list) { return Find<QListView>(list)->currentIndex().row(); }

    // The name is appended directly, so dataDir has to end with a separator. Files go there so
    // that a bare name typed in the file dialog leads to them.
    QString WriteFile(const QString& name, const QByteArray& content) {
        const QString path = files.place.dataDir + name;
        test::WriteAll(path, content);
        return path;
    }

    // The order of these three matters: the callback in `context` counts in `reloads`, and
    // `window` is built from `context` and destroyed before it.
    int reloads = 0;
    ImportContext context{files, "000000000000000001", [this] { ++reloads; }};
    ImportWindow window{context};
};

TEST_F(ImportWindowTest, ChoosingAFileListsItsFirstLineAndTheDelimiterRereadsIt) {
    EXPECT_EQ(window.windowTitle(), "Import ASCII File");
    EXPECT_EQ(Rows("list2").size(), kImportTargetCount + 1);
    EXPECT_EQ(Rows("list2")[18], "Business Phone");

    // Without a file the delimiter options and Import do nothing.
    Find<QRadioButton>("Option2")->click();
    Find<QPushButton>("ImportButton")->click();
    EXPECT_TRUE(Rows("list1").isEmpty());
    EXPECT_TRUE(host.Messages().isEmpty());

    // The quoted field holds a comma and a line break, and the last field a comma, so commas and
    // tabs as delimiter give clearly different columns.
    const QString path =
        WriteFile("people.txt", "Smith\t\"Notes, with\nbreak\"\t555,1234\nJones\t\t1\n");
    QString title;
    host.QueueDialog([&](QObject& dialog) {
        title = static_cast<QWidget&>(dialog).windowTitle();
        dialog.findChild<QLineEdit*>("Text1")->setText("people.txt");
        dialog.findChild<QPushButton*>("OKButton")->click();
        return 1;
    });
    Find<QPushButton>("FileButton")->click();
    EXPECT_EQ(title, "Find ASCII File");
    EXPECT_EQ(host.ShownDialogs(), QStringList{"FileDialog"});
    // Only "people.txt" was typed; the window must hold the full path in the data directory.
    EXPECT_EQ(window.FilePath(), path);
    EXPECT_EQ(Find<QLabel>("FileName")->text(), path);
    EXPECT_TRUE(Find<QRadioButton>("Option1")->isChecked());
    // Read with commas the quote is no field's first character: the line is read on its own.
    EXPECT_EQ(Rows("list1"), (QStringList{"Smith\t\"Notes", "with"}));

    Find<QRadioButton>("Option2")->click();
    // With tabs the quote does open its field, so the field runs on over the line break, which is
    // shown as a blank. The comma in "555,1234" no longer splits anything.
    EXPECT_EQ(Rows("list1"), (QStringList{"Smith", "Notes, with break", "555,1234"}));

    // Cancel in the file dialog keeps the file.
    host.QueueDialog([](QObject&) { return 0; });
    Find<QPushButton>("FileButton")->click();
    EXPECT_EQ(window.FilePath(), path);
}

TEST_F(ImportWindowTest, ColumnsAreMappedThroughTheTwoLists) {
    window.ChooseFile(WriteFile("a.csv", "Smith,555,x\n"));

    Select("list2", 18);
    // A target chosen while no column is selected is refused with a message, and nothing is
    // mapped.
    EXPECT_EQ(host.MessageTexts(), QStringList{kSelectColumnFirstText});
    EXPECT_EQ(window.Map().ColumnOf(18), 0);

    Select("list1", 1);
    // Selecting a column that has no target yet moves the second list to the disregard row.
    EXPECT_EQ(Current("list2"), kDisregardTarget);
    Select("list2", 18);
    Select("list2", 19);
    Select("list2", kDisregardTarget);  // does not clear
    // Columns count from 1 here, although rows in list1 start at 0: row 1 is column 2, and 0 means
    // that no column is mapped. One column may feed several targets.
    EXPECT_EQ(window.Map().ColumnOf(18), 2);
    EXPECT_EQ(window.Map().ColumnOf(19), 2);

    Select("list1", 0);
    EXPECT_EQ(Current("list2"), kDisregardTarget);
    Select("list2", 10);
    Select("list1", 1);
    EXPECT_EQ(Current("list2"), 19);  // the last target in list order
    Select("list1", 0);
    EXPECT_EQ(Current("list2"), 10);
    // Showing a column's target maps nothing.
    EXPECT_EQ(window.Map().ColumnOf(10), 1);
    EXPECT_EQ(window.Map().TargetOf(3), kDisregardTarget);
    // Still only the message from the beginning: moving between mapped columns asks and reports
    // nothing.
    EXPECT_EQ(host.Messages().size(), 1);
}

TEST_F(ImportWindowTest, ImportWritesEntriesReportsReloadsAndCloses) {
    // The second line has text behind a closing quote and cannot be read, while the lines around
    // it must still be imported.
    window.ChooseFile(WriteFile("a.csv", "Smith,John,555\n\"bad\"x\nLee,Ann,777\n"));
    Select("list1", 0);
    Select("list2", 10);
    Select("list1", 1);
    Select("list2", 11);
    Select("list1", 2);
    Select("list2", 19);
    host.ClearRecords();

    Find<QPushButton>("ImportButton")->click();
    // The final 2 is the number of the unreadable line and not a count, since just one line is
    // bad. The first 2 counts the entries.
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"Import finished: 2 entries written.\n\n"
                          "Lines that could not be read and were not imported: 2."});
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(host.CurrentPointer(), Pointer::Default);
    PhoneRecord r;
    ASSERT_TRUE(GetPhone("Lee, Ann", r));
    EXPECT_EQ(r.Home_Phone, "777");
    // The category flags come from the import context, not from the file.
    EXPECT_EQ(r.Categories, "000000000000000001");
    EXPECT_TRUE(GetPhone("Smith, John", r));
}

// A line whose name is listed is asked about before anything is written; the first line may
// hold the column names.
TEST_F(ImportWindowTest, ListedNamesAreAskedAboutFirstAndTheFirstLineMayNameTheColumns) {
    QCheckBox* header = Find<QCheckBox>("HeaderCheck");
    EXPECT_EQ(header->text(), "First line holds the column names");
    EXPECT_FALSE(header->isChecked());
    window.ChooseFile(WriteFile("a.csv", "Last,First,Phone\nSmith,John,555\nLee,Ann,777\n"));
    // Maps the three columns to targets 10, 11 and 19: last name, first name and home phone.
    for (auto [column, target] : {std::pair{0, 10}, {1, 11}, {2, 19}}) {
        Select("list1", column);
        Select("list2", target);
    }
    header->setChecked(true);

    // What Smith looks like after each button. The file has a phone but no city: FillIn takes the
    // phone and keeps the stored city, Replace also empties the city, and Skip leaves Smith alone
    // but still adds Lee. Cancel writes nothing, so only Smith remains.
    struct Case {
        const char* button;
        QString home;  // of Smith afterwards
        QString city;
        int entries;
    } cases[] = {
        {"Cancel", "111", "Springfield", 1},
        {"Skip", "111", "Springfield", 2},
        {"FillIn", "555", "Springfield", 2},
        {"Replace", "555", "", 2},
    };
    for (const Case& c : cases) {
        // Removes what the round before may have added. The first round finds no such record, so
        // NoRecord is accepted as well as success.
        ASSERT_LE(engine->VMXDelete(files.phone, "Lee, Ann"), isam::code::NoRecord);
        PhoneRecord stored;
        stored.Name_as_Listed = "Smith, John";
        stored.Home_Phone = "111";
        stored.Primary_City = "Springfield";
        WritePhone(stored);
        host.ClearRecords();
        reloads = 0;
        QString question;
        host.QueueDialog([&](QObject& dialog) {
            // The name QMessageBox gives to the label with its text.
            question = dialog.findChild<QLabel*>("qt_msgbox_label")->text();
            dialog.findChild<QPushButton*>(c.button)->click();
            return 0;
        });
        Find<QPushButton>("ImportButton")->click();
        EXPECT_EQ(host.ShownDialogs(), QStringList{"ExistingNames"}) << c.button;
        EXPECT_EQ(question, QString(kExistingNamesText).arg(1)) << c.button;
        PhoneRecord r;
        ASSERT_TRUE(GetPhone("Smith, John", r));
        EXPECT_EQ(r.Home_Phone, c.home) << c.button;
        EXPECT_EQ(r.Primary_City, c.city) << c.button;
        EXPECT_EQ(RecordCount(files.phone), c.entries) << c.button;
        EXPECT_FALSE(GetPhone("Last, First", r)) << c.button;  // the column names
        const bool cancelled = QString(c.button) == "Cancel";
        EXPECT_EQ(reloads, cancelled ? 0 : 1) << c.button;
        EXPECT_EQ(host.Messages().size(), cancelled ? 0 : 1) << c.button;
        // The same window serves all four rounds, so Import must be usable again after each of
        // them.
        EXPECT_TRUE(Find<QPushButton>("ImportButton")->isEnabled()) << c.button;
    }
}

TEST_F(ImportWindowTest, CancelOrEscapeStopsAFileMidwayAndKeepsWhatWasWritten) {
    QByteArray content;
    for (int i = 1; i <= 2000; ++i) content += "Name " + QByteArray::number(i) + ",x\n";
    window.ChooseFile(WriteFile("big.csv", content));
    Select("list1", 0);
    Select("list2", 1);
    host.ClearRecords();

    int calls = 0;
    bool busyLooked = false;
    // The hook runs when the import lets the host handle events, which is the only moment at which
    // a user could press anything. Only the first call acts.
    host.OnProcessEvents([&] {
        if (++calls != 1) return;
        busyLooked = !Find<QProgressBar>("ProgressBar1")->isHidden() &&
                     Find<QProgressBar>("ProgressBar1")->value() > 0 &&
                     !Find<QPushButton>("CancelButton")->isHidden() &&
                     !Find<QPushButton>("ImportButton")->isEnabled() &&
                     !Find<QPushButton>("CloseButton")->isEnabled();
        window.reject();  // Escape: stops the import, not the window
        // Reject only asks the import to stop. It is still running here and ends after control has
        // gone back to it.
        EXPECT_TRUE(window.Importing());
    });
    Find<QPushButton>("ImportButton")->click();
    // Taken out again because the hook refers to local variables of this test.
    host.OnProcessEvents({});

    EXPECT_TRUE(busyLooked);
    ASSERT_EQ(host.Messages().size(), 1);
    // The first pause comes after 256 lines, so the stop takes effect there. These entries stay in
    // the book and the list is reloaded for them.
    EXPECT_TRUE(host.MessageTexts()[0].startsWith("Import cancelled at line 256: 256 entries"))
        << host.MessageTexts()[0].toStdString();
    EXPECT_EQ(RecordCount(files.phone), 256);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(Find<QProgressBar>("ProgressBar1")->isHidden());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(ImportWindowTest, RefusesWithoutANameColumnOrOnAReadOnlyBook) {
    window.ChooseFile(WriteFile("a.csv", "555,x\n"));
    // The only mapped target is the business phone, so no entry could get a name.
    Select("list1", 0);
    Select("list2", 18);
    host.ClearRecords();
    Find<QPushButton>("ImportButton")->click();
    EXPECT_EQ(host.MessageTexts(), QStringList{kImportNeedsNameText});

    // Now there is a name column, so that the second refusal can only come from the book being
    // read-only.
    Select("list2", 2);
    files.dbMode = isam::Read_Only_Shared;
    host.ClearRecords();
    Find<QPushButton>("ImportButton")->click();
    EXPECT_EQ(host.MessageTexts(), QStringList{kImportReadOnlyText});
    EXPECT_EQ(RecordCount(files.phone), 0);
    EXPECT_EQ(reloads, 0);
    // Neither refusal may finish the window, so the result is still the one it started with.
    EXPECT_EQ(window.result(), 0);
}

TEST_F(ImportWindowTest, AFileGoneBeforeTheImportIsReported) {
    const QString path = WriteFile("a.csv", "Smith\n");
    window.ChooseFile(path);
    Select("list1", 0);
    Select("list2", 1);
    // The file goes away after its first line has filled the column list, so the failure shows up
    // only when Import opens it again.
    QFile::remove(path);
    host.ClearRecords();
    Find<QPushButton>("ImportButton")->click();
    EXPECT_EQ(host.MessageTexts(), QStringList{kImportUnreadableFileText + path});
    EXPECT_EQ(reloads, 0);
    EXPECT_TRUE(Find<QPushButton>("ImportButton")->isEnabled());
}

}  // namespace
}  // namespace oravel
