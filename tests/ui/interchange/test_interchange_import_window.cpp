// The interchange import window driven through its controls (preview, horizon, Replace,
// Import with its summary, Cancel), refused files, and the export commands of the File menu.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>

#include "platform/text/datetext.h"
#include "support/calendar_set.h"
#include "support/widget_actions.h"
#include "ui/interchange/interchange_import_window.h"

namespace oravel {
namespace {

// Drives the import of calendar and card files, and the matching exports, through dialogs scripted
// in advance on the host. Weekly builds a calendar of `count` events with the UIDs w0, w1 and so
// on, each repeating weekly without end, so a short file yields many appointments. The fixture
// opens the file sets, sets the clock to January 1, 2026 and counts the calls to the context's
// callback. Tests prepare a file or some records, queue the script, run the window or command, and
// then compare messages, records and written files.
QByteArray Weekly(int count) {
    QByteArray items;
    for (int i = 0; i < count; ++i)
        items += "BEGIN:VEVENT\r\nUID:w" + QByteArray::number(i) +
                 "\r\nDTSTART:20260105T100000\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Weekly " +
                 QByteArray::number(i) + "\r\nEND:VEVENT\r\n";
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + items + "END:VCALENDAR\r\n";
}

class InterchangeWindowTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        // An ASSERT in a called function only leaves that function. This wrapper ends SetUp as
        // well, so the clock is not set up over files that failed to open.
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        host.SetNow(QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
    }

    // Returns the full path, ready to be passed to ShowInterchangeImport.
    QString WriteFile(const QString& name, const QByteArray& content) {
        const QString path = files.place.dataDir + name;
        test::WriteAll(path, content);
        return path;
    }

    // Reads the model and not the painted view, so rows scrolled out of sight are included.
    static QStringList Rows(QObject& dialog) {
        QStringList rows;
        QAbstractItemModel* model = dialog.findChild<QListView*>("PreviewList")->model();
        for (int i = 0; i < model->rowCount(); ++i) rows << model->index(i, 0).data().toString();
        return rows;
    }

    int refills = 0;
    // The callback counts in `refills`: a finished import leaves it at 1, a cancelled one at 0.
    InterchangeContext context{files, 0, QString(), {}, [this] { ++refills; }};
};

TEST_F(InterchangeWindowTest, PreviewFollowsTheHorizonAndImportWritesWhatItShowed) {
    const QString path = WriteFile("weekly.ics", Weekly(1));
    QStringList firstRows, shorterRows;
    QString planText;
    host.QueueDialog([&](QObject& dialog) {
        planText = dialog.findChild<QLabel*>("PlanText")->text();
        // The rows run from January 5, 2026 to 103 weeks later, December 27, 2027, which makes
        // 104. The next Monday, January 3, 2028, lies past the horizon.
        firstRows = Rows(dialog);
        // Through January 31 only the Mondays 5, 12, 19 and 26 remain, and the preview has to
        // follow before Import is clicked.
        dialog.findChild<QDateEdit*>("HorizonDate")->setDate(QDate(2026, 1, 31));
        shorterRows = Rows(dialog);
        dialog.findChild<QPushButton*>("ImportButton")->click();
        return static_cast<QDialog&>(dialog).result();
    });
    ShowInterchangeImport(context, path, nullptr);
    EXPECT_EQ(host.ShownDialogs(), QStringList{"InterchangeImport"});
    // Every Monday through the default horizon, two years from the clock's day.
    EXPECT_EQ(firstRows.size(), 104);
    EXPECT_TRUE(planText.contains("through January 01, 2028")) << planText.toStdString();
    EXPECT_TRUE(planText.contains("repeat without end"));
    EXPECT_EQ(shorterRows, QStringList({"Appointment January 05, 2026 10:00 AM \"Weekly 0\"",
                                        "Appointment January 12, 2026 10:00 AM \"Weekly 0\"",
                                        "Appointment January 19, 2026 10:00 AM \"Weekly 0\"",
                                        "Appointment January 26, 2026 10:00 AM \"Weekly 0\""}));
    // Four records and not 104: the import goes by the horizon as changed in the window.
    EXPECT_EQ(RecordCount(files.appt), 4);
    ASSERT_EQ(host.MessageTexts().size(), 1);
    EXPECT_EQ(host.MessageTexts()[0], "4 added, 0 updated, 0 already there, 0 skipped.");
    EXPECT_EQ(refills, 1);
}

TEST_F(InterchangeWindowTest, CancelWritesNothingAndKeepsTheWindowOpen) {
    // Ten endless weekly series at 104 dates each make 1,040 appointments to write.
    const QString path = WriteFile("many.ics", Weekly(10));
    bool stillOpen = false;
    host.QueueDialog([&](QObject& dialog) {
        // The click on Import returns only when the import has ended, so Cancel must be clicked
        // from within, at a moment when the import lets the host process events.
        host.OnProcessEvents([&] { dialog.findChild<QPushButton*>("CancelButton")->click(); });
        dialog.findChild<QPushButton*>("ImportButton")->click();
        // The hook refers to this dialog, so it is taken away before the script ends and the
        // dialog goes.
        host.OnProcessEvents({});
        // Result 0 means the window was not accepted, and the enabled Import button means another
        // try is possible.
        stillOpen = static_cast<QDialog&>(dialog).result() == 0 &&
                    dialog.findChild<QPushButton*>("ImportButton")->isEnabled();
        return 0;
    });
    ShowInterchangeImport(context, path, nullptr);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(RecordCount(files.appt), 0);
    EXPECT_EQ(host.MessageTexts(), QStringList{"The import was cancelled; nothing was written."});
    EXPECT_EQ(refills, 0);
}

TEST_F(InterchangeWindowTest, CardsReplaceAListedNameOnlyWhenAsked) {
    PhoneRecord stored;
    stored.Name_as_Listed = "Lee, Bob";
    stored.Notes = "old";
    WritePhone(stored);
    // A vCard writes a comma inside a value as "\,", so this FN reads as "Lee, Bob" and meets the
    // stored listing of that name.
    const QString path = WriteFile(
        "bob.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Lee\\, Bob\r\nNOTE:new\r\nEND:VCARD\r\n");
    // The order matters: false must come first, while the stored notes are still "old". After a
    // replacement the refusal could no longer be seen.
    for (bool replace : {false, true}) {
        host.QueueDialog([&](QObject& dialog) {
            dialog.findChild<QCheckBox*>("ReplaceCheck")->setChecked(replace);
            dialog.findChild<QPushButton*>("ImportButton")->click();
            return 1;
        });
        ShowInterchangeImport(context, path, nullptr);
        PhoneRecord r;
        ASSERT_TRUE(GetPhone("Lee, Bob", r));
        EXPECT_EQ(r.Notes, replace ? "new" : "old");
    }
    // The records are not cleared between the rounds, so message 0 belongs to the round without
    // Replace and message 1 to the round with it.
    EXPECT_TRUE(host.MessageTexts()[0].contains(
        "\"Lee, Bob\": a listing of this name is already in the book"));
    EXPECT_EQ(host.MessageTexts()[1], "0 added, 1 updated, 0 already there, 0 skipped.");
}

TEST_F(InterchangeWindowTest, RefusedFilesAreSaidAndNoWindowOpens) {
    // Three grounds for refusal: a format that is not handled, a calendar without its END lines,
    // and a rule with too many dates. A minutely rule gives 1,440 dates a day and passes 10,000 on
    // the seventh.
    struct Case {
        const char* name;
        QByteArray content;
        const char* message;
    } cases[] = {
        {"list.csv", "Name,Phone\r\n", "neither an iCalendar nor a vCard file"},
        {"cut.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n", "cut short"},
        {"tick.ics",
         "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:t\r\nDTSTART:20260101T000000\r\n"
         "RRULE:FREQ=MINUTELY\r\nSUMMARY:Tick\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
         "more than 10,000 dates"},
    };
    for (const Case& c : cases) {
        host.ClearRecords();
        ShowInterchangeImport(context, WriteFile(c.name, c.content), nullptr);
        EXPECT_TRUE(host.ShownDialogs().isEmpty()) << c.name;
        ASSERT_EQ(host.MessageTexts().size(), 1) << c.name;
        EXPECT_TRUE(host.MessageTexts()[0].contains(c.message))
            << host.MessageTexts()[0].toStdString();
    }
    EXPECT_EQ(RecordCount(files.appt), 0);
}

TEST_F(InterchangeWindowTest, ExportCommandsWriteTheChosenFile) {
    WriteAppt(Appointment(QDate(2026, 3, 2), "09:00 AM", "In March"));
    WriteAppt(Appointment(QDate(2026, 4, 2), "09:00 AM", "In April"));
    PhoneRecord listing;
    listing.Name_as_Listed = "Lee, Bob";
    WritePhone(listing);
    // Queues the answer to a file dialog. Scripts are used in queue order, so for the calendar
    // export this must follow the script for the range dialog.
    auto typeName = [&](const char* name) {
        host.QueueDialog([name](QObject& dialog) {
            dialog.findChild<QLineEdit*>("Text1")->setText(name);
            dialog.findChild<QPushButton*>("OKButton")->click();
            return 1;
        });
    };
    TodoRecord todo;
    BlankTodo(todo);
    todo.Date = StoredDate(QDate(2026, 3, 5));
    todo.Description = "Call the bank";
    todo.Priority = "A";
    WriteTodo(todo);
    bool refusedFirst = false;
    host.QueueDialog([&](QObject& object) {
        auto& dialog = static_cast<QDialog&>(object);
        dialog.findChild<QRadioButton*>("RangeOption")->setChecked(true);
        dialog.findChild<QDateEdit*>("FromDate")->setDate(QDate(2026, 3, 31));
        dialog.findChild<QDateEdit*>("ThroughDate")->setDate(QDate(2026, 3, 1));
        dialog.findChild<QPushButton*>("OKButton")->click();  // the wrong way round: stays
        refusedFirst = dialog.result() != QDialog::Accepted;
        dialog.findChild<QDateEdit*>("FromDate")->setDate(QDate(2026, 3, 1));
        dialog.findChild<QDateEdit*>("ThroughDate")->setDate(QDate(2026, 3, 31));
        dialog.findChild<QCheckBox*>("ToDoCheck")->setChecked(false);
        dialog.findChild<QPushButton*>("OKButton")->click();
        return dialog.result();
    });
    typeName("march");
    ExportCalendarCommand(context, nullptr);
    EXPECT_TRUE(refusedFirst);
    EXPECT_TRUE(host.MessageTexts().contains("The first day comes after the last."));
    // "march" was typed without an extension and the file is march.ics; "book.vcf" below already
    // has one and is left as it is.
    const QByteArray ics = test::ReadAll(files.place.dataDir + "march.ics");
    EXPECT_TRUE(ics.contains("SUMMARY:In March"));
    EXPECT_FALSE(ics.contains("In April"));
    EXPECT_FALSE(ics.contains("Call the bank"));
    typeName("book.vcf");
    ExportCardsCommand(context, nullptr);
    EXPECT_TRUE(test::ReadAll(files.place.dataDir + "book.vcf").contains("FN:Lee\\, Bob"));
    // The calendar export has left its own messages in the list, so only the last one belongs to
    // the cards.
    EXPECT_EQ(host.MessageTexts().back(), "1 item written to " + files.place.dataDir + "book.vcf.");
}

}  // namespace
}  // namespace oravel
