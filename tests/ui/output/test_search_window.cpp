// The search window through the scripted host on real files: the modes and their lists, Find
// with its messages and Cancel, the category panel, opening, deleting (hidden rows), global
// edits from the edit grid, the clipboard, the transfer to the main window, envelopes, and the
// reloads asked for on closing.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>

#include "days/item_marks.h"
#include "phonebook/merge_logic.h"
#include "store/calendar_sets.h"
#include "support/calendar_set.h"
#include "support/widget_actions.h"
#include "ui/output/search_window.h"

namespace oravel {
namespace {

using test::Click;
using test::Find;
using test::Type;

// The main window as the search window sees it: the book is really switched in the files.
class FakeMain : public SearchLink {
  public:
    explicit FakeMain(CalendarFiles& files) : files_(files) {}
    int ShownBook() const override { return files_.place.shownBook; }
    // The member function hides the free function of the same name, so the call needs the
    // namespace in front of it.
    void ShowBook(int book) override { EXPECT_EQ(oravel::ShowBook(files_, book), 0); }
    void ShowTransferredListings(const QStringList& names) override { transferred = names; }
    // Every call adds an entry, so comparing the list with a single entry also proves that one
    // reload was asked for.
    void ReloadLists(const QString& changedKinds) override { reloads << changedKinds; }
    QStringList transferred;
    QStringList reloads;

  private:
    // This is a reference to the fixture's own files, so a book switched through the link shows at
    // once in files.place.shownBook.
    CalendarFiles& files_;
};

class SearchWindowTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        // Tests that open the window on the telephone book start from the white pages, whatever
        // book the set was opened with.
        files.place.shownBook = kWhitePages;
    }
    // The caller owns the window. As a local of the test body it is destroyed before the fixture's
    // state and link, which it was given on opening.
    std::unique_ptr<SearchWindow> Open(const QString& code) {
        return std::make_unique<SearchWindow>(state, link, code);
    }
    static QTableView* Grid(SearchWindow& w) { return Find<QTableView>(w, "Grid"); }
    // The text comes from the model and not from the view, so cells in hidden rows and columns can
    // be read too.
    static QString Cell(SearchWindow& w, int row, int column) {
        return Grid(w)->model()->index(row, column).data().toString();
    }
    // Both row numbers are inclusive and count from zero: 0 and 1 highlight two rows. The current
    // cell is set first because moving it can change the selection; ClearAndSelect then leaves
    // just the wanted range, and Rows widens it to full rows. The current cell is in column 1
    // because column 0 can be hidden.
    static void Highlight(SearchWindow& w, int first, int last) {
        QTableView* grid = Grid(w);
        grid->setCurrentIndex(grid->model()->index(first, 1));
        grid->selectionModel()->select(
            QItemSelection(grid->model()->index(first, 0), grid->model()->index(last, 1)),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    static void Search(SearchWindow& w, const QString& field, const QString& text) {
        test::Choose(w, "FieldList", field);
        // QComboBox sends activated for a choice made by the user, not for an index set by code,
        // so the signal is sent by hand to make the window react to the field.
        emit Find<QComboBox>(w, "FieldList")
            ->activated(Find<QComboBox>(w, "FieldList")->currentIndex());
        // The text is set after the field, because changing the field can itself rewrite the box:
        // Categories puts "xx" there, and leaving it empties the box.
        Find<QLineEdit>(w, "SearchText")->setText(text);
        Click(w, "Find");
    }
    // Every item gets the same date, so a test can rebuild its key from priority, description and
    // "March 04, 1996". The eighteen zeros mean that no category is ticked.
    TodoRecord Item(const QString& priority, const QString& description) {
        TodoRecord r;
        r.Date = "March 04, 1996";
        r.Priority = priority;
        r.Description = description;
        r.Categories = QString(18, '0');
        return r;
    }

    MainState state{files};
    FakeMain link{files};
};

TEST_F(SearchWindowTest, ModesSetCaptionListsAndCommands) {
    auto w = Open("Appt");
    EXPECT_EQ(w->objectName(), "ASearch");
    EXPECT_EQ(w->windowTitle(), "Appointment Search");
    auto* fields = Find<QComboBox>(*w, "FieldList");
    EXPECT_EQ(fields->count(), 4);
    EXPECT_EQ(fields->currentText(), "All Fields");
    // The grid already has 40 rows before any search has run, so a row count tells about hits only
    // after Find.
    EXPECT_EQ(Grid(*w)->model()->rowCount(), 40);
    EXPECT_TRUE(Grid(*w)->isColumnHidden(0));
    // These commands work on hits or on telephone listings, and a fresh appointment window has
    // neither.
    for (const char* name : {"DeleteHits", "SelectAll", "Envelope", "MergeLetter"})
        EXPECT_FALSE(Find<QPushButton>(*w, name)->isEnabled()) << name;
    EXPECT_FALSE(Find<QAction>(*w, "mGlobal")->isEnabled());

    Click(*w, "TodoMode");
    EXPECT_EQ(w->windowTitle(), "Todo Search");
    EXPECT_EQ(fields->itemText(3), "Priority");

    // The Yellow Pages button switches the main window's book, and the grid turns yellow.
    Click(*w, "YellowMode");
    EXPECT_EQ(w->windowTitle(), "Phone Book Search");
    // The window changes the book through the link, and the link switches it in the files, so the
    // file set itself is what gets checked here.
    EXPECT_EQ(files.place.shownBook, kYellowPages);
    EXPECT_EQ(fields->count(), 35);
    EXPECT_EQ(Grid(*w)->palette().color(QPalette::Base), PaletteColor(14));
    Click(*w, "WhiteMode");
    EXPECT_EQ(files.place.shownBook, kWhitePages);
    EXPECT_EQ(Grid(*w)->palette().color(QPalette::Base), PaletteColor(15));
}

TEST_F(SearchWindowTest, FindListsHitsOrSaysNoMatches) {
    WriteAppt(Appointment(QDate(1996, 3, 4), "10:30 AM", "Budget (50%) review"));
    WriteAppt(Appointment(QDate(1996, 3, 5), "09:00 AM", "Lunch"));
    auto w = Open("Appt");
    // The brackets and the percent sign have a meaning in many pattern languages; here they are
    // part of the text to be found.
    Search(*w, "Description", "(50%)");
    ASSERT_EQ(Grid(*w)->model()->rowCount(), 1);
    EXPECT_EQ(Cell(*w, 0, 0), "1");
    EXPECT_EQ(Cell(*w, 0, 1), "Mar 04 1996");
    EXPECT_EQ(Cell(*w, 0, 2), "10:30 AM");
    EXPECT_EQ(Cell(*w, 0, 3), "Budget (50%) review");
    EXPECT_EQ(test::LabelText(*w, "Status"), "1 Records");
    EXPECT_TRUE(Find<QPushButton>(*w, "DeleteHits")->isEnabled());
    EXPECT_TRUE(Find<QAction>(*w, "mGlobal")->isEnabled());
    // Envelopes stay disabled although there is a hit, because the hit is an appointment and not a
    // listing.
    EXPECT_FALSE(Find<QPushButton>(*w, "Envelope")->isEnabled());

    // The word is in the description but not in the notes, so a search limited to Notes finds
    // nothing. The global edit enabled by the earlier hit must then be disabled again.
    Search(*w, "Notes", "budget");
    EXPECT_EQ(host.MessageTexts().last(), "No Matches Found");
    EXPECT_FALSE(Find<QAction>(*w, "mGlobal")->isEnabled());
}

TEST_F(SearchWindowTest, CategoriesUseThePanel) {
    ApptRecord a = Appointment(QDate(1996, 3, 4), "10:30 AM", "Tagged");
    // The mask has one digit for each of eighteen categories, counted from the left. The 1 in
    // second place belongs to CatBox2, which is ticked further down.
    a.Categories = "010000000000000000";
    WriteAppt(a);
    WriteAppt(Appointment(QDate(1996, 3, 5), "09:00 AM", "Plain"));
    auto w = Open("Appt");
    test::Choose(*w, "FieldList", "Categories");
    emit Find<QComboBox>(*w, "FieldList")->activated(3);
    auto* text = Find<QLineEdit>(*w, "SearchText");
    // With categories the boxes of the panel decide what is found, so the text box holds a filler
    // and takes no typing.
    EXPECT_EQ(text->text(), "xx");
    EXPECT_FALSE(text->isEnabled());
    EXPECT_FALSE(Find<QGroupBox>(*w, "CatFrame")->isHidden());
    // AND with nothing ticked lists all; the second box lists the tagged one.
    Click(*w, "Find");
    EXPECT_EQ(Grid(*w)->model()->rowCount(), 2);
    Find<QCheckBox>(*w, "CatBox2")->setChecked(true);
    Click(*w, "Find");
    ASSERT_EQ(Grid(*w)->model()->rowCount(), 1);
    EXPECT_EQ(Cell(*w, 0, 3), "Tagged");
    // Going back to a text field must remove the filler as well as the panel, or the next search
    // would look for "xx".
    test::Choose(*w, "FieldList", "Notes");
    emit Find<QComboBox>(*w, "FieldList")->activated(2);
    EXPECT_TRUE(text->text().isEmpty());
    EXPECT_TRUE(Find<QGroupBox>(*w, "CatFrame")->isHidden());
}

TEST_F(SearchWindowTest, CancelStopsALongSearchAndKeepsWhatItFound) {
    QList<isam::PutItem> items;
    for (int i = 0; i < 9000; ++i) {
        // Twenty appointments go on each day, one minute apart from 6:00 to 6:19, so no two share
        // both day and time. Item 45, for example, falls on January 3 (45 / 20 = 2 days on) at
        // 6:05 (45 % 20 = 5).
        ApptRecord r = Appointment(QDate(1996, 1, 1).addDays(i / 20), "09:00 AM", "Item");
        r.Start_Time = StoredTime(QTime(6, 0).addSecs(60 * (i % 20)), 0);
        // The start time was changed after the record was built, so the alarm time is worked out
        // again before the key and the fields are taken from the record.
        r.Alarm_Time = ApptAlarmKey(r);
        items.push_back({ApptRecordKey(r), ToFields(r), isam::put::Write});
    }
    QList<int> codes;
    ASSERT_EQ(engine->VMXPutMany(files.appt, items, codes), 0);
    auto w = Open("Appt");
    int slices = 0;
    // The host runs this whenever the window lets events through during the search. Cancel is
    // therefore pressed in the middle of the run, when Find must be disabled and Cancel enabled.
    host.OnProcessEvents([&] {
        ++slices;
        EXPECT_TRUE(Find<QPushButton>(*w, "CancelSearch")->isEnabled());
        EXPECT_FALSE(Find<QPushButton>(*w, "Find")->isEnabled());
        Click(*w, "CancelSearch");
    });
    Search(*w, "Description", "item");
    // The callback refers to locals of this test and presses Cancel, so it is removed before
    // anything else can trigger it.
    host.OnProcessEvents({});
    // A single slice proves that the search stopped at the first Cancel instead of reading on. The
    // hits found until then stay in the grid, more than none and fewer than 9000.
    EXPECT_EQ(slices, 1);
    const int found = Grid(*w)->model()->rowCount();
    EXPECT_GT(found, 0);
    EXPECT_LT(found, 9000);
    EXPECT_TRUE(test::LabelText(*w, "Status").contains("cancelled"));
    EXPECT_TRUE(Find<QPushButton>(*w, "Find")->isEnabled());
    EXPECT_TRUE(Find<QProgressBar>(*w, "Progress")->isHidden());
}

TEST_F(SearchWindowTest, DeleteHidesRowsThatSelectAllAndTheClipboardStillSee) {
    for (const char* d : {"one", "two", "three"}) WriteTodo(Item("A", d));
    auto w = Open("Todo");
    Search(*w, "All Fields", "");
    ASSERT_EQ(Grid(*w)->model()->rowCount(), 3);
    // The hits are listed as one, three, two, so row 1 is "three" and not the second item written.
    Highlight(*w, 1, 1);
    host.QueueAnswer(Answer::Ok);
    Click(*w, "DeleteHits");
    // The deleted row is hidden and not taken out of the model, so the rows below it keep their
    // numbers.
    EXPECT_TRUE(Grid(*w)->isRowHidden(1));
    EXPECT_EQ(Grid(*w)->model()->rowCount(), 3);
    EXPECT_FALSE(IsStored<TodoRecord>(files.todo, TodoKey("A", "three", "March 04, 1996")));
    EXPECT_EQ(w->ChangedKinds(), "T");

    Click(*w, "SelectAll");
    // The selection counts the hidden row as well, which is why the copied text still has the line
    // for "three".
    EXPECT_EQ(Grid(*w)->selectionModel()->selectedRows().size(), 3);
    Find<QAction>(*w, "mCopy")->trigger();
    EXPECT_EQ(
        host.ClipboardText(),
        " A - one March 04, 1996\r\n A - three March 04, 1996\r\n A - two March 04, 1996\r\n");
    // Deleting everything again passes over the row already gone.
    host.QueueAnswer(Answer::Ok);
    Click(*w, "DeleteHits");
    EXPECT_EQ(RecordCount(files.todo), 0);
    EXPECT_NE(host.MessageTexts().last(), "Cannot Locate Todo Item in DataBase");
}

TEST_F(SearchWindowTest, GlobalEditFromTheGridMovesToDosAndKeepsTheirRows) {
    WriteTodo(Item("A", "Call Sam"));
    WriteTodo(Item("A", "Write memo"));
    auto w = Open("Todo");
    Search(*w, "All Fields", "");
    Highlight(*w, 0, 0);
    Find<QAction>(*w, "mGlobal")->trigger();
    auto* edit = Find<QTableWidget>(*w, "EditGrid");
    // In the edit grid column 0 names the field and column 1 takes the new value. Row 2 is
    // Priority for to-dos; telephone listings have other rows.
    ASSERT_EQ(edit->rowCount(), 6);
    EXPECT_EQ(edit->item(2, 0)->text(), "Priority");
    edit->item(2, 1)->setText("C");
    // One row is refused.
    Click(*w, "DoEdit");
    EXPECT_EQ(host.MessageTexts().last(), kTwoRowsText);
    // The refusal left the edit grid and its "C" in place, so highlighting a second row is enough
    // to try again.
    Highlight(*w, 0, 1);
    host.QueueAnswer(Answer::Yes);
    Click(*w, "DoEdit");
    EXPECT_EQ(host.MessageTexts().last(), kGlobalEditsComplete);
    EXPECT_TRUE(Find<QGroupBox>(*w, "EditFrame")->isHidden());
    EXPECT_EQ(Cell(*w, 0, 1), "C - Call Sam");
    EXPECT_EQ(Cell(*w, 1, 1), "C - Write memo");
    // Priority is part of a to-do's key, so changing it moves the record: it must be found under
    // the C key and be gone from the A key.
    EXPECT_TRUE(IsStored<TodoRecord>(files.todo, TodoKey("C", "Call Sam", "March 04, 1996")));
    EXPECT_FALSE(IsStored<TodoRecord>(files.todo, TodoKey("A", "Call Sam", "March 04, 1996")));
    // The rows now carry the new keys: a delete finds them.
    Highlight(*w, 0, 1);
    host.QueueAnswer(Answer::Ok);
    Click(*w, "DeleteHits");
    EXPECT_EQ(RecordCount(files.todo), 0);
}

TEST_F(SearchWindowTest, OpeningAHitUsesTheDialogsAndClosingReloadsWhatChanged) {
    const QString key = WriteAppt(Appointment(QDate(1996, 3, 4), "10:30 AM", "Budget"));
    QStringList opened;
    // The callback just notes the key it is handed, so the test sees which appointment was opened
    // without showing an editor.
    state.schedule.editAppointment = [&](const QString& k) { opened << k; };
    const int result = test::RunDialog(
        host,
        [&](QDialog& dialog) {
            // The cast holds because the dialog that runs here is the one ShowSearch opens below.
            auto& w = static_cast<SearchWindow&>(dialog);
            Search(w, "All Fields", "budget");
            emit Grid(w)->doubleClicked(Grid(w)->model()->index(0, 1));
            EXPECT_EQ(Find<QPushButton>(w, "Find")->text(), "Refresh");
            Click(w, "CloseButton");
        },
        [&] { ShowSearch(state, link, "Appt", nullptr); });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_EQ(opened, QStringList{key});
    // Opening the hit counts as a change to appointments even though the callback altered nothing,
    // and closing passes that on in a single reload.
    EXPECT_EQ(link.reloads, QStringList{"A"});
}

TEST_F(SearchWindowTest, TelephoneHitsGoToTheMainWindowAndToEnvelopes) {
    PhoneRecord a, b;
    a.Name_as_Listed = "Able, Ann";
    a.Last_Name = "Able";
    b.Name_as_Listed = "Baker, Bob";
    b.Last_Name = "Baker";
    WritePhone(a);
    WritePhone(b);
    auto w = Open("Phone");
    EXPECT_TRUE(Find<QPushButton>(*w, "WhiteMode")->isChecked());
    // An empty search text matches every listing, so both come up.
    Search(*w, "Last Name", "");
    ASSERT_EQ(Grid(*w)->model()->rowCount(), 2);
    EXPECT_TRUE(Find<QPushButton>(*w, "Envelope")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(*w, "ExportAscii")->isHidden());
    EXPECT_TRUE(Find<QPushButton>(*w, "MergeLetter")->isEnabled());

    Highlight(*w, 0, 1);
    QStringList addressed;
    // The envelopes open while the button's click is being handled, so both answers must be queued
    // beforehand, one for each highlighted listing.
    for (int i = 0; i < 2; ++i) {
        host.QueueDialog([&](QObject& envelope) {
            addressed << Find<QObject>(envelope, "Recipient")->property("plainText").toString();
            return 0;
        });
    }
    Click(*w, "Envelope");
    ASSERT_EQ(addressed.size(), 2);
    EXPECT_TRUE(addressed[0].contains("Able")) << addressed[0].toStdString();
    EXPECT_TRUE(addressed[1].contains("Baker"));

    // A hit opens in the telephone entry, which browses along the results.
    QString origin, shownName;
    host.QueueDialog([&](QObject& dialog) {
        origin = static_cast<PhoneEntryDialog&>(dialog).Origin();
        shownName = Find<QLineEdit>(dialog, "Name_as_Listed")->text();
        return 0;
    });
    // Row 1 is the second hit, since rows count from zero; CurrentListing gives the same number
    // afterwards.
    emit Grid(*w)->doubleClicked(Grid(*w)->model()->index(1, 1));
    EXPECT_EQ(origin, kPhoneOriginSearch);
    EXPECT_EQ(shownName, "Baker, Bob");
    EXPECT_EQ(w->ChangedKinds(), "P");
    EXPECT_EQ(w->CurrentListing(), 1);
    EXPECT_EQ(w->ListingAt(0), "Able, Ann");

    // Switching to appointments takes the telephone commands away.
    Click(*w, "ApptMode");
    EXPECT_FALSE(Find<QPushButton>(*w, "Envelope")->isEnabled());
    Click(*w, "WhiteMode");
    // Both names contain an "a" somewhere, so this search brings back the two listings after the
    // change of mode.
    Search(*w, "All Fields", "a");
    Find<QAction>(*w, "mXfer")->trigger();
    EXPECT_EQ(link.transferred, (QStringList{"Able, Ann", "Baker, Bob"}));
    // The transferred list is what the main window shows now: nothing is reloaded over it.
    EXPECT_TRUE(w->ChangedKinds().isEmpty());
}

TEST_F(SearchWindowTest, TheLetterClosesTheSearchAndMergesTheHighlightedListings) {
    for (const char* name : {"Able, Ann", "Baker, Bob", "Cole, Cy"}) {
        PhoneRecord r;
        r.Name_as_Listed = name;
        WritePhone(r);
    }
    state.viewer = "soffice";
    auto w = Open("Phone");
    Search(*w, "All Fields", "");
    ASSERT_EQ(Grid(*w)->model()->rowCount(), 3);
    int closed = 0;
    // The counter is connected before the button is pressed, because the window closes during that
    // click.
    QObject::connect(w.get(), &QDialog::rejected, [&] { ++closed; });
    Highlight(*w, 0, 1);
    QList<QStringList> merged;
    host.QueueDialog([&](QObject& dialog) {
        test::Type(dialog, "DataFileName", "out");
        Click(dialog, "CreateMergeFile");
        // The file is read while the dialog is still running. If it cannot be read, merged stays
        // empty and the size check below stops the test before it indexes into the list.
        if (auto data = ReadMergeFile(files.place.dataDir + "out.csv")) merged = data->records;
        return 0;
    });
    Click(*w, "MergeLetter");
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(host.ShownDialogs(), QStringList{"WordPro"});
    // Three listings were found but two were highlighted, so Cole must not be in the merge file.
    ASSERT_EQ(merged.size(), 2) << host.MessageTexts().join('\n').toStdString();
    EXPECT_EQ(merged[0][0], "Able, Ann");
    EXPECT_EQ(merged[1][0], "Baker, Bob");
}

TEST_F(SearchWindowTest, ExportAndCategoryEditGoThroughTheirDialogs) {
    PhoneRecord a, b;
    a.Name_as_Listed = "Able, Ann";
    // The quotation marks in the name test the export, which has to double them inside a quoted
    // field.
    b.Name_as_Listed = "Baker, \"Bo\"";
    WritePhone(a);
    WritePhone(b);
    auto w = Open("Phone");
    Search(*w, "All Fields", "");
    Highlight(*w, 0, 1);
    QString title;
    host.QueueDialog([&](QObject& chooser) {
        title = static_cast<QWidget&>(chooser).windowTitle();
        Find<QLineEdit>(chooser, "Text1")->setText("out.txt");
        Click(chooser, "OKButton");
        // The value 1 is QDialog::Accepted; the chooser's result is what lets the export go ahead.
        return 1;
    });
    Click(*w, "ExportAscii");
    EXPECT_EQ(title, "Save As ASCII File");
    const QString path = files.place.dataDir + "out.txt";
    EXPECT_EQ(host.MessageTexts().last(), kExportedText + path);
    const QByteArray text = test::ReadAll(path);
    // Two listings give three line ends, so the file has one line besides theirs.
    EXPECT_EQ(text.count("\r\n"), 3);
    EXPECT_TRUE(text.contains("\"Baker, \"\"Bo\"\"\""));

    // The categories of the edit grid come from the chooser, on a filter of its own.
    state.phoneFilter = {"100000000000000000", FilterLogic::All};
    Find<QAction>(*w, "mGlobal")->trigger();
    auto* edit = Find<QTableWidget>(*w, "EditGrid");
    ASSERT_EQ(edit->item(22, 0)->text(), "Categories");
    host.QueueDialog([](QObject& chooser) {
        Find<QCheckBox>(chooser, "Check3")->setChecked(true);
        return 1;
    });
    emit edit->cellClicked(22, 1);
    // The filter has the first category set and the chooser ticked the third. A chooser that
    // started from the filter would give 101 at the front, and one that wrote back to it would
    // change the mask checked next.
    EXPECT_EQ(edit->item(22, 1)->text(), "001000000000000000");
    EXPECT_EQ(state.phoneFilter.mask, "100000000000000000");
    host.QueueAnswer(Answer::Yes);
    // The two rows highlighted before the export are still selected, so the edit is accepted
    // without highlighting them again.
    Click(*w, "DoEdit");
    PhoneRecord stored;
    ASSERT_TRUE(GetPhone("Able, Ann", stored));
    EXPECT_EQ(stored.Categories, "001000000000000000");
}

TEST_F(SearchWindowTest, DayNotesOpenInTheNotesEditorAndAreWrittenBack) {
    ApptRecord notes = Appointment(QDate(1996, 3, 4), "", "Notes for Today");
    // This type marks the record as the notes of a day. It has no start time, and the grid shows
    // "Notes" in the time column instead.
    notes.Type = ApptType::DayNotes;
    notes.Notes = "old words";
    const QString key = WriteAppt(notes);
    auto w = Open("Appt");
    // The stored words are in small letters, so the hit also shows that case does not matter.
    Search(*w, "Notes", "OLD");
    ASSERT_EQ(Cell(*w, 0, 2), "Notes");
    QString caption, shown;
    host.QueueDialog([&](QObject& editor) {
        caption = static_cast<QWidget&>(editor).windowTitle();
        auto* text = Find<QPlainTextEdit>(editor, "Text1");
        shown = text->toPlainText();
        text->setPlainText("new words");
        // Returning 1 accepts the editor, and the new text is then expected in the file.
        return 1;
    });
    emit Grid(*w)->doubleClicked(Grid(*w)->model()->index(0, 1));
    EXPECT_EQ(caption, "Notes for: March 04, 1996");
    EXPECT_EQ(shown, "old words");
    ApptRecord stored;
    // The record is read under its old key: changing the notes must not move it.
    ASSERT_TRUE(ReadStored(files.appt, key, stored));
    EXPECT_EQ(stored.Notes, "new words");
    EXPECT_EQ(w->ChangedKinds(), "A");
}

}  // namespace
}  // namespace oravel
