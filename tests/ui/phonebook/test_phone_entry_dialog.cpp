// The telephone entry dialog driven as a person would: through its controls, with the host's
// scripted answers and dialogs, on a real calendar set.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeView>

#include "phonebook/address_block.h"
#include "phonebook/documents.h"
#include "phonebook/merge_logic.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/categories.h"
#include "store/records.h"
#include "store/settings.h"
#include "support/calendar_set.h"
#include "support/dialog_checks.h"
#include "support/widget_actions.h"
#include "ui/phonebook/phone_entry_dialog.h"

namespace oravel {
namespace {

namespace code = isam::code;

// The main window's telephone list as the dialog sees it.
class FakeList : public PhoneListLink {
  public:
    // Sorts after adding and then looks the name up again, because sorting moves it; the new line
    // becomes the current one. Adding "Adams" to a list with "Baker" gives row 0.
    void AddListing(const QString& name) override {
        lines << name;
        lines.sort(Qt::CaseInsensitive);
        current = lines.indexOf(name);
    }
    // Leaves no line current, so a rename that removes and adds ends on the added line.
    void RemoveListing(const QString& name) override {
        lines.removeAll(name);
        current = -1;
    }
    int ListingCount() const override { return lines.size(); }
    int CurrentListing() const override { return current; }
    // value() gives an empty string for a row outside the list instead of failing.
    QString ListingAt(int row) const override { return lines.value(row); }
    void SelectListing(int row) override { current = row; }

    QStringList lines;
    int current = -1;
};

using test::Click;
using test::Find;
using test::Type;

QString Text(QObject& dialog, const QString& name) { return Find<QLineEdit>(dialog, name)->text(); }

// Stores entries in a real book, opens the dialog through EditPhone or NewPhone and drives it from
// a script. The script runs while the dialog is up; checks on the book come after it has returned,
// when the save is done.
class PhoneEntryDialogTest : public test::CalendarSetTest {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets(true)); }

    // Only fills a record; Store writes it. The last and first name are the same whatever `name`
    // is. The labels for fax, pager and other stay empty on purpose, and the category flags are
    // one character each, with the third and the eighteenth set.
    PhoneRecord Entry(const QString& name) {
        PhoneRecord r;
        r.Name_as_Listed = name;
        r.Company = "Acme";
        r.Title = "Buyer";
        r.Primary_Address1 = "1 Main St";
        r.Primary_City = "Springfield";
        r.Last_Name = "Smith";
        r.First_Name = "John";
        r.Business_Phone = "555-0100";
        r.Fax_Phone = "555-0199";
        r.Car_Label = "Mobile";
        r.Salutation = "Dear John";
        r.Spouse = "Mary";
        r.Custom2 = "Golf";
        r.Dial_Number = 4;
        r.Categories = "001000000000000001";
        return r;
    }
    // Puts the entry into the book and the list together, as the dialog expects. The entry stored
    // last is the current line afterwards.
    void Store(const PhoneRecord& r) {
        ASSERT_NO_FATAL_FAILURE(WritePhone(r));
        list.AddListing(r.Name_as_Listed);
    }
    bool Read(const QString& name, PhoneRecord& r) { return GetPhone(name, r); }
    // Runs the dialog on a stored entry with `script`; the dialog's `finished` result, or -1
    // when it stayed open.
    int Edit(const QString& name, std::function<void(PhoneEntryDialog&)> script) {
        // The script is handed over first and the dialog opened by the last argument, so the
        // script is in place when EditPhone shows it.
        return test::RunDialog<PhoneEntryDialog>(
            host, script, [&] { EditPhone(context, list, kPhoneOriginMain, name, nullptr); });
    }
    int New(std::function<void(PhoneEntryDialog&)> script) {
        return test::RunDialog<PhoneEntryDialog>(host, script,
                                                 [&] { NewPhone(context, list, nullptr); });
    }
    // Returns the key of the stored record so that a test can recognise the item later.
    QString StoreToDo(const QString& description, const QString& link) {
        TodoRecord r;
        r.Date = "January 05, 1996";
        r.Description = description;
        r.Priority = "B";
        r.Linked_Name = link;
        r.Linked_Book = kWhitePages;
        // Worked out from the record, so it has to follow the date; the key is taken after it,
        // from the complete record.
        r.Date_Index = TodoIndexDate(r);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(engine->VMXPut(files.todo, TodoRecordKey(r), ToFields(r), isam::put::Write), 0);
        return TodoRecordKey(r);
    }
    QString StoreAppt(const QString& description, const QString& link) {
        ApptRecord r;
        r.Type = ApptType::Appt;
        r.Date = "March 07, 1996";
        r.Start_Time = "02:15 PM";
        r.End_Time = "03:00 PM";
        r.Description = description;
        r.Color = "blue";
        r.Linked_Name = link;
        r.Linked_Book = kWhitePages;
        r.Lead_Time = "00:00";
        // The alarm key is derived from the fields above, so it comes last before the record is
        // written.
        r.Alarm_Time = ApptAlarmKey(r);
        EXPECT_EQ(engine->VMXPut(files.appt, ApptRecordKey(r), ToFields(r), isam::put::Write), 0);
        return ApptRecordKey(r);
    }

    // Starts without any functions set, which is how the dialog sees a program without schedule
    // dialogs.
    ScheduleDialogs schedule;
    QDate selected{1996, 1, 5};
    int reloads = 0;
    // `profiles` is declared after this, which is fine since the callback only touches it when a
    // profile is printed.
    PhoneContext context{files,
                         schedule,
                         selected,
                         [this] { ++reloads; },
                         0,
                         0,
                         [this](const QStringList& names) { profiles.push_back(names); },
                         "soffice"};
    QList<QStringList> profiles;
    FakeList list;
};

TEST_F(PhoneEntryDialogTest, AMissingEntryIsReportedAndNoDialogShown) {
    EditPhone(context, list, kPhoneOriginMain, "Nobody", nullptr);
    EXPECT_TRUE(host.ShownDialogs().isEmpty());
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, "Cannot locate listing in Database");
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::Information);
}

TEST_F(PhoneEntryDialogTest, ShowsEveryPartOfAStoredEntry) {
    PhoneRecord stored = Entry("Smith, John");
    stored.Notes = "likes golf";
    Store(stored);
    // Nothing is changed in this script, so every difference would come from loading the entry
    // into the controls and reading it back.
    const int finished = Edit("Smith, John", [&](PhoneEntryDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Telephone Entry");
        // Empty stored labels keep the captions shown.
        PhoneRecord shown = stored;
        shown.Fax_Label = "Fax";
        shown.Pager_Label = "Pager";
        shown.Other_Label = "Other";
        // Compares the whole record, so a field that a control loses or alters on the way shows up
        // here.
        EXPECT_EQ(d.CurrentRecord(), shown);
        EXPECT_EQ(Text(d, "Car_Label"), "Mobile");
        EXPECT_TRUE(Find<QRadioButton>(d, "Dial4")->isChecked());
        // The flags start with "001", so the third box is ticked and the fourth is not.
        EXPECT_TRUE(Find<QCheckBox>(d, "Category3")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(d, "Category4")->isChecked());
        EXPECT_EQ(Find<QPushButton>(d, "OK")->text(), "Update");
        // A red caption tells the user that the entry has notes; an entry without them shows it in
        // black.
        EXPECT_EQ(Find<QPushButton>(d, "NotesButton")->palette().color(QPalette::ButtonText),
                  QColor(Qt::red));
        EXPECT_EQ(Text(d, "PLabel1"), "User Definable");
        QTabWidget* tabs = Find<QTabWidget>(d, "tabs");
        QStringList captions;
        for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
        // The ampersands mark the letters that work with Alt, so they belong to the text that is
        // compared.
        EXPECT_EQ(captions, (QStringList{"&Overview", "&Notes", "&Contact", "&ToDo's", "Appt'&s",
                                         "Attached &Files", "Categor&ies"}));
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_TRUE(Find<QPushButton>(d, "Dial")->isEnabled());
        EXPECT_TRUE(Find<QPushButton>(d, "Letter")->isEnabled());
        Click(d, "Cancel");
    });
    EXPECT_EQ(finished, QDialog::Rejected);
    // Cancel on an unchanged entry closes without asking anything.
    EXPECT_TRUE(host.Messages().isEmpty());
}

TEST_F(PhoneEntryDialogTest, PrintProfilePrintsTheStoredEntryOnlyOnceItIsSaved) {
    Store(Entry("Smith, John"));
    Edit("Smith, John", [&](PhoneEntryDialog& d) {
        ASSERT_TRUE(Find<QPushButton>(d, "PrintProfile")->isEnabled());
        Click(d, "PrintProfile");
        EXPECT_EQ(profiles, QList<QStringList>{{"Smith, John"}});
        Type(d, "Company", "Changed Co");
        // The entry now differs from what is stored, so this click must be refused and add no
        // second profile.
        Click(d, "PrintProfile");
        Click(d, "Cancel");
    });
    // A new entry is refused for the same reason, as nothing of it is in the book yet.
    New([&](PhoneEntryDialog& d) {
        Type(d, "Name_as_Listed", "Jones, Ann");
        Click(d, "PrintProfile");
        d.reject();
    });
    EXPECT_EQ(profiles.size(), 1) << "nothing unsaved is printed";
    const QString refusal = "You must save this record before you can print a profile.";
    // Counts only the refusal, since cancelling with changes brings up a question of its own.
    EXPECT_EQ(host.MessageTexts().count(refusal), 2) << host.MessageTexts().join('|').toStdString();
}

TEST_F(PhoneEntryDialogTest, EnvelopeOpensOnTheStoredEntryOnlyOnceItIsSaved) {
    PhoneRecord stored = Entry("Smith, John");
    stored.Primary_Address1 = "12 Mill Lane";
    Store(stored);
    QStringList envelopes;
    Edit("Smith, John", [&](PhoneEntryDialog& d) {
        // Scripts only the first Envelope click. The second one is to be refused before any dialog
        // opens.
        host.QueueDialog([&](QObject& envelope) {
            envelopes << Find<QPlainTextEdit>(envelope, "Recipient")->toPlainText();
            return 0;
        });
        Click(d, "Envelope");
        Type(d, "Company", "Changed Co");
        Click(d, "Envelope");
        Click(d, "Cancel");
    });
    // One address block from two clicks, taken from the entry as it was stored.
    ASSERT_EQ(envelopes.size(), 1);
    EXPECT_TRUE(envelopes[0].contains("12 Mill Lane")) << envelopes[0].toStdString();
    EXPECT_EQ(host.MessageTexts().count("You must save this record before you can do an envelope."),
              1);
}

TEST_F(PhoneEntryDialogTest, LetterOpensTheMergeWindowOnlyOnceTheEntryIsSaved) {
    PhoneRecord stored = Entry("Smith, John");
    // Quotes and an ampersand check that the company comes through the merge file unchanged.
    stored.Company = "Acme \"Best\" & Co";
    Store(stored);
    QStringList companies;
    Edit("Smith, John", [&](PhoneEntryDialog& d) {
        host.QueueDialog([&](QObject& window) {
            // The name is given without an extension, and the window writes "one.csv".
            Type(window, "DataFileName", dir.file("one"));
            Click(window, "CreateMergeFile");
            // Read while the merge window is still open. The second value of a record is the
            // company.
            if (auto data = ReadMergeFile(dir.file("one.csv")))
                for (const QStringList& r : data->records) companies << r[1];
            return 0;
        });
        Click(d, "Letter");
        Type(d, "Company", "Changed Co");
        Click(d, "Letter");
        Click(d, "Cancel");
    });
    // A single company means that the merge file held this one entry and that the changed name
    // never reached it.
    EXPECT_EQ(companies, QStringList{"Acme \"Best\" & Co"});
    EXPECT_EQ(host.ShownDialogs().count("WordPro"), 1);
    EXPECT_EQ(host.MessageTexts().count("You must save this record before you can do a letter."),
              1);
}

TEST_F(PhoneEntryDialogTest, ANewBusinessEntryFillsItsCompanyAndIsListed) {
    const int finished = New([&](PhoneEntryDialog& d) {
        EXPECT_EQ(Find<QPushButton>(d, "OK")->text(), "OK");
        EXPECT_EQ(Find<QPushButton>(d, "NotesButton")->palette().color(QPalette::ButtonText),
                  QColor(Qt::black));
        // The comma here does not make it a person: the name goes to the company as a whole and
        // the last name stays empty. "Smith, John" in a later test is split instead.
        Type(d, "Name_as_Listed", "Acme Tools, Inc.");
        EXPECT_EQ(Text(d, "Company"), "Acme Tools, Inc.");
        EXPECT_EQ(Text(d, "Last_Name"), "");
        Type(d, "Business_Phone", "555-0123");
        Find<QCheckBox>(d, "Category2")->click();
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    PhoneRecord r;
    ASSERT_TRUE(Read("Acme Tools, Inc.", r));
    EXPECT_EQ(r.Company, "Acme Tools, Inc.");
    EXPECT_EQ(r.Business_Phone, "555-0123");
    // Only the second box was clicked, so only the second character is 1.
    EXPECT_EQ(r.Categories, "010000000000000000");
    // Nothing was chosen for dialing or typed as a label, so the defaults shown by the dialog are
    // what gets stored.
    EXPECT_EQ(r.Dial_Number, 1);
    EXPECT_EQ(r.Car_Label, "Car");
    EXPECT_EQ(list.lines, QStringList{"Acme Tools, Inc."});
    EXPECT_EQ(list.current, 0);
}

TEST_F(PhoneEntryDialogTest, RenamingMovesTheListLineAndTheLinks) {
    Store(Entry("Smith, John"));
    const QString todo = StoreToDo("Call John", "Smith, John");
    const int finished = Edit("Smith, John", [&](PhoneEntryDialog& d) {
        Type(d, "Name_as_Listed", "Smythe, John");
        // A stored entry's names are left as they are.
        EXPECT_EQ(Text(d, "Last_Name"), "Smith");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    // The old line must go as well as the new one come; a list with both names would offer an
    // entry that no longer exists.
    EXPECT_EQ(list.lines, QStringList{"Smythe, John"});
    PhoneRecord r;
    // The name is the key of the record, so a rename has to store it under the new name and remove
    // the old one.
    EXPECT_FALSE(Read("Smith, John", r));
    ASSERT_TRUE(Read("Smythe, John", r));
    EXPECT_EQ(r.Last_Name, "Smith");
    QList<LinkedLine> lines;
    ReadLinkedToDos(files, "Smythe, John", kWhitePages, lines);
    ASSERT_EQ(lines.size(), 1);
    // The same key under the new name shows that the existing item was relinked and not copied.
    EXPECT_EQ(lines[0].key, todo);
}

TEST_F(PhoneEntryDialogTest, CancelAsksAboutChangesAndAFailedSaveKeepsTheDialogOpen) {
    Store(Entry("Smith, John"));
    // Answers are queued ahead, because the question appears inside the click on Cancel.
    host.QueueAnswer(Answer::No);
    int finished = Edit("Smith, John", [&](PhoneEntryDialog& d) {
        Type(d, "Company", "Other Co");
        EXPECT_TRUE(d.Changed());
        Click(d, "Cancel");
    });
    EXPECT_EQ(finished, QDialog::Rejected);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"You have made some changes that have not been saved.  Do you want to "
                          "save your changes?"});
    PhoneRecord r;
    ASSERT_TRUE(Read("Smith, John", r));
    EXPECT_EQ(r.Company, "Acme");

    host.ClearRecords();
    host.QueueAnswer(Answer::Yes);
    finished = Edit("Smith, John", [&](PhoneEntryDialog& d) {
        Type(d, "Company", "Other Co");
        // Goes the same way as the Cancel button, so closing by Escape cannot drop changes without
        // asking.
        d.reject();  // the window's close button or Escape
    });
    // Saving on the way out counts as accepting, although the dialog was closed through reject.
    EXPECT_EQ(finished, QDialog::Accepted);
    ASSERT_TRUE(Read("Smith, John", r));
    EXPECT_EQ(r.Company, "Other Co");

    host.ClearRecords();
    host.QueueAnswer(Answer::Yes);
    // Yes asks for a save, but without a name there is nothing to store it under, so the save
    // fails and the dialog must not close.
    finished = New([&](PhoneEntryDialog& d) {
        Type(d, "Company", "Typed Co");
        Click(d, "Cancel");
        // Nothing typed is lost: the dialog stays with the company.
        EXPECT_EQ(Text(d, "Company"), "Typed Co");
    });
    EXPECT_EQ(finished, -1);
    EXPECT_EQ(host.MessageTexts().last(), "Name as Listed is a Required Field !");
}

TEST_F(PhoneEntryDialogTest, DeleteRefusesANewEntryAndRemovesAStoredOne) {
    // A new entry is not in the book, so Delete only explains itself and leaves the dialog open.
    int finished = New([&](PhoneEntryDialog& d) { Click(d, "Delete"); });
    EXPECT_EQ(finished, -1);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"You have not yet saved this record.  Choose Cancel Instead!"});

    Store(Entry("Smith, John"));
    // The second entry is there to show that only the chosen one is removed.
    Store(Entry("Jones, Ann"));
    host.ClearRecords();
    host.QueueAnswer(Answer::Yes);
    finished = Edit("Smith, John", [&](PhoneEntryDialog& d) { Click(d, "Delete"); });
    // Deleting finishes as accepted, just like a save, and the book and the list both lose the
    // entry.
    EXPECT_EQ(finished, QDialog::Accepted);
    EXPECT_EQ(host.MessageTexts(), QStringList{"Delete Telephone Listing? ... Are You Sure? "});
    PhoneRecord r;
    EXPECT_FALSE(Read("Smith, John", r));
    EXPECT_EQ(list.lines, QStringList{"Jones, Ann"});
}

TEST_F(PhoneEntryDialogTest, CloneSavesAndStartsANewEntryOfTheSameCompany) {
    PhoneRecord stored = Entry("Smith, John");
    stored.Notes = "private";
    Store(stored);
    const int finished = Edit("Smith, John", [&](PhoneEntryDialog& d) {
        // Changed but not saved before cloning, so the number must end up in the original as well
        // as in the copy.
        Type(d, "Home_Phone", "555-7777");
        Find<QAction>(d, "CloneEntry")->trigger();
        EXPECT_TRUE(d.IsNewEntry());
        EXPECT_EQ(Find<QPushButton>(d, "OK")->text(), "OK");
        // These fields belong to the person and start empty again. Company, phones, custom fields
        // and categories are carried over.
        for (const char* gone : {"Name_as_Listed", "Last_Name", "First_Name", "Salutation", "Title",
                                 "Birthdate", "Spouse"})
            EXPECT_EQ(Text(d, gone), "") << gone;
        EXPECT_EQ(Find<QPlainTextEdit>(d, "Notes")->toPlainText(), "");
        EXPECT_EQ(Find<QPushButton>(d, "NotesButton")->palette().color(QPalette::ButtonText),
                  QColor(Qt::black));
        EXPECT_EQ(Text(d, "Company"), "Acme");
        EXPECT_EQ(Text(d, "Custom2"), "Golf");
        Type(d, "Name_as_Listed", "Brown, Bob");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    PhoneRecord original, clone;
    ASSERT_TRUE(Read("Smith, John", original));
    EXPECT_EQ(original.Home_Phone, "555-7777");
    // Clearing the notes for the copy must not reach the stored original.
    EXPECT_EQ(original.Notes, "private");
    ASSERT_TRUE(Read("Brown, Bob", clone));
    EXPECT_EQ(clone.Company, "Acme");
    EXPECT_EQ(clone.Home_Phone, "555-7777");
    EXPECT_EQ(clone.Categories, stored.Categories);
    EXPECT_EQ(clone.Notes, "");
    // The copy is a new entry, so typing its name fills the last and first name again. A stored
    // entry leaves them alone.
    EXPECT_EQ(clone.Last_Name, "Brown");
    EXPECT_EQ(clone.First_Name, "Bob");
    EXPECT_EQ(list.lines, (QStringList{"Brown, Bob", "Smith, John"}));
}

TEST_F(PhoneEntryDialogTest, BrowsingSavesChangesAndMovesAlongTheList) {
    for (const char* name : {"Adams", "Baker", "Clark"}) Store(Entry(name));
    // Storing left Clark current. Browsing moves from the current line, so it has to be set to
    // Baker, the entry being opened.
    list.current = 1;
    const int finished = Edit("Baker", [&](PhoneEntryDialog& d) {
        Type(d, "Home_Phone", "555-2222");
        // Moving on saves the changed phone first and then loads the next entry.
        Click(d, "BrowseNext");
        EXPECT_EQ(Text(d, "Name_as_Listed"), "Clark");
        EXPECT_EQ(d.StoredName(), "Clark");
        // The newly loaded entry starts out as unchanged; otherwise the Cancel at the end would
        // ask about it.
        EXPECT_FALSE(d.Changed());
        EXPECT_EQ(list.current, 2);
        Click(d, "BrowseNext");  // stays on the last line
        EXPECT_EQ(Text(d, "Name_as_Listed"), "Clark");
        Click(d, "BrowseFirst");
        EXPECT_EQ(Text(d, "Name_as_Listed"), "Adams");
        Click(d, "BrowseLast");
        // One step back from Clark, the last line, leads to Baker, read again from the book with
        // its new phone.
        Click(d, "BrowsePrevious");
        EXPECT_EQ(Text(d, "Name_as_Listed"), "Baker");
        EXPECT_EQ(Text(d, "Home_Phone"), "555-2222");
        Click(d, "Cancel");
    });
    EXPECT_EQ(finished, QDialog::Rejected);
    PhoneRecord r;
    ASSERT_TRUE(Read("Baker", r));
    EXPECT_EQ(r.Home_Phone, "555-2222");
    // Browsing saves without asking, unlike Cancel.
    EXPECT_TRUE(host.Messages().isEmpty());
}

TEST_F(PhoneEntryDialogTest, F8Saves) {
    const int finished = New([&](PhoneEntryDialog& d) {
        Type(d, "Name_as_Listed", "Smith, John");
        EXPECT_EQ(Text(d, "Last_Name"), "Smith");
        EXPECT_EQ(Text(d, "First_Name"), "John");
        EXPECT_EQ(Text(d, "Company"), "");
        // Looked up by its key among all shortcuts of the dialog, and the assertion below stops
        // the script if there is none.
        QShortcut* f8 = nullptr;
        for (QShortcut* s : d.findChildren<QShortcut*>())
            if (s->key() == QKeySequence(Qt::Key_F8)) f8 = s;
        ASSERT_NE(f8, nullptr);
        // The signal is sent directly, since a real key press needs an active window with the
        // focus.
        emit f8->activated();
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    PhoneRecord r;
    ASSERT_TRUE(Read("Smith, John", r));
    EXPECT_EQ(r.First_Name, "John");
}

TEST_F(PhoneEntryDialogTest, AnEditedGlobalLabelIsSavedOnlyWhenConfirmed) {
    Store(Entry("Smith, John"));
    // Used in the order of the questions: No for the second label, Yes for the third.
    host.QueueAnswer(Answer::No);
    host.QueueAnswer(Answer::Yes);
    Edit("Smith, John", [&](PhoneEntryDialog& d) {
        Type(d, "PLabel2", "Hobby");
        Type(d, "PLabel3", "Club");
        // Leaving a label that was not typed into asks nothing.
        emit Find<QLineEdit>(d, "PLabel3")->editingFinished();
        // Black again means that the label is no longer marked as edited.
        EXPECT_EQ(Find<QLineEdit>(d, "PLabel3")->palette().color(QPalette::Text),
                  QColor(Qt::black));
        // The labels are shared by all entries, so changing one does not make this entry unsaved,
        // and Cancel asks nothing more.
        EXPECT_FALSE(d.Changed());
        Click(d, "Cancel");
    });
    const QString question =
        "You have just changed a GLOBAL label description! Do you want to save this Change?";
    EXPECT_EQ(host.MessageTexts(), (QStringList{question, question}));
    // The label settings count from 0, so index 1 belongs to PLabel2. It was refused and still has
    // the default text.
    EXPECT_EQ(ReadSetting(files.place, Setting::PLabel[1]), "User Definable");
    EXPECT_EQ(ReadSetting(files.place, Setting::PLabel[2]), "Club");
    // A second dialog on the same entry shows that the label was read from the settings and not
    // left over in a control.
    Edit("Smith, John", [&](PhoneEntryDialog& d) {
        EXPECT_EQ(Text(d, "PLabel3"), "Club");
        Click(d, "Cancel");
    });
}

TEST_F(PhoneEntryDialogTest, CaptionsFollowTheAddressFormatAndTheBooksCategories) {
    context.addressFormat = 1;
    // The first and the last of the names are filled to check both ends of the list against the
    // boxes.
    QStringList names(kCategoryNameCount, QString());
    names[0] = "Family";
    names[17] = "Suppliers";
    ASSERT_TRUE(WriteCategoryNames(files.place.dataDir, names));
    // The yellow pages get a directory of their own with a different first name, so that a mix-up
    // of the books shows.
    test::TempDir yellow;
    names[0] = "Plumbers";
    ASSERT_TRUE(WriteCategoryNames(NormalizeDir(yellow.path()), names));
    files.place.yellowDir = NormalizeDir(yellow.path());

    auto labels = [](PhoneEntryDialog& d) {
        QStringList texts;
        for (QLabel* l : d.findChildren<QLabel*>()) texts << l->text();
        return texts;
    };
    New([&](PhoneEntryDialog& d) {
        const QStringList texts = labels(d);
        EXPECT_TRUE(texts.contains("Position:"));
        // Twice, once for each of the two addresses.
        EXPECT_EQ(texts.count("Province:"), 2);
        EXPECT_EQ(texts.count("Postal:"), 2);
        EXPECT_FALSE(texts.contains("Zip Code:"));
        EXPECT_TRUE(texts.contains("Type over the labels below to customize fields"));
        EXPECT_EQ(Find<QCheckBox>(d, "Category1")->text(), "Family");
        EXPECT_EQ(Find<QCheckBox>(d, "Category18")->text(), "Suppliers");
    });
    context.addressFormat = 0;
    // Only the number of the shown book is changed here; that is enough for the dialog to take its
    // names from the yellow directory.
    files.place.shownBook = kYellowPages;
    New([&](PhoneEntryDialog& d) {
        const QStringList texts = labels(d);
        EXPECT_TRUE(texts.contains("Title"));
        EXPECT_EQ(texts.count("State:"), 2);
        EXPECT_EQ(texts.count("Zip Code:"), 2);
        EXPECT_EQ(Find<QCheckBox>(d, "Category1")->text(), "Plumbers");
    });
}

TEST_F(PhoneEntryDialogTest, CopiesEitherAddressToTheClipboard) {
    PhoneRecord stored = Entry("Smith, John");
    stored.Secondary_Address1 = "PO Box 9";
    stored.Secondary_City = "Shelbyville";
    Store(stored);
    // An old text on the clipboard shows that each copy replaces it.
    host.SetClipboardText("old");
    QString primary, secondary;
    Edit("Smith, John", [&](PhoneEntryDialog& d) {
        Find<QAction>(d, "CopyPrimary")->trigger();
        primary = host.ClipboardText();
        Find<QAction>(d, "CopySecondary")->trigger();
        secondary = host.ClipboardText();
        Click(d, "Cancel");
    });
    // The expected text comes from the same formatter with Windows line ends. The two checks for
    // the streets make sure that it holds the address and that the two are not mixed up.
    EXPECT_EQ(primary, FormatAddressBlock(stored, true, "\r\n", 0));
    EXPECT_EQ(secondary, FormatAddressBlock(stored, false, "\r\n", 0));
    EXPECT_TRUE(primary.contains("1 Main St"));
    EXPECT_TRUE(secondary.contains("PO Box 9"));
}

TEST_F(PhoneEntryDialogTest, NotesComeBackFromTheNotesEditor) {
    Store(Entry("Smith, John"));
    Edit("Smith, John", [&](PhoneEntryDialog& d) {
        // Handles the editor that opens above the entry dialog; its title has to be the name of
        // the entry.
        host.QueueDialog([](QObject& editor) {
            EXPECT_EQ(editor.objectName(), "TextEdit");
            EXPECT_EQ(static_cast<QWidget&>(editor).windowTitle(), "Smith, John");
            editor.findChild<QPlainTextEdit*>()->setPlainText("call after five");
            return 1;
        });
        Click(d, "NotesButton");
        EXPECT_EQ(Find<QPlainTextEdit>(d, "Notes")->toPlainText(), "call after five");
        EXPECT_EQ(Find<QPushButton>(d, "NotesButton")->palette().color(QPalette::ButtonText),
                  QColor(Qt::red));
        // Text that comes back from the editor counts as a change like typing does, so it is
        // stored only with OK.
        EXPECT_TRUE(d.Changed());
        Click(d, "OK");
    });
    PhoneRecord r;
    ASSERT_TRUE(Read("Smith, John", r));
    EXPECT_EQ(r.Notes, "call after five");
}

TEST_F(PhoneEntryDialogTest, LinkedTabsListItemsAndOpenThemThroughTheScheduleDialogs) {
    Store(Entry("Smith, John"));
    const QString todo = StoreToDo("Call John", "Smith, John");
    const QString appt = StoreAppt("Contract review", "Smith, John");
    QStringList openedToDos, openedAppts;
    QDate dateDuringEdit;
    Edit("Smith, John", [&](PhoneEntryDialog& d) {
        Find<QTabWidget>(d, "tabs")->setCurrentIndex(PhoneEntryDialog::ToDos);
        QTreeView* todos = Find<QTreeView>(d, "todoList");
        ASSERT_EQ(todos->model()->rowCount(), 1);
        EXPECT_EQ(todos->model()->index(0, 0).data().toString(), "B - Call John");
        EXPECT_EQ(todos->model()->index(0, 1).data().toString(), "January 05, 1996");
        QTreeView* appts = Find<QTreeView>(d, "apptList");
        ASSERT_EQ(appts->model()->rowCount(), 1);
        // Stored as "March 07, 1996" and shown in the short form.
        EXPECT_EQ(appts->model()->index(0, 0).data().toString(), "Mar 07/96");
        EXPECT_EQ(appts->model()->index(0, 1).data().toString(), "02:15 PM");
        EXPECT_EQ(appts->model()->index(0, 2).data().toString(), "Contract review");

        // Without the schedule dialogs a double-click does nothing.
        emit todos->doubleClicked(todos->model()->index(0, 0));
        emit appts->doubleClicked(appts->model()->index(0, 0));
        EXPECT_EQ(reloads, 0);

        // Set while the dialog is open, so it has to look at the functions at the moment of the
        // double-click and not when it was built.
        schedule.editToDo = [&](const QString& key) { openedToDos << key; };
        schedule.editAppointment = [&](const QString& key) {
            openedAppts << key;
            // Noted during the call, because the dialog moves the selected date to the day of the
            // appointment and puts it back afterwards.
            dateDuringEdit = selected;
        };
        // Another column than before: a double-click anywhere in the row opens the item.
        emit todos->doubleClicked(todos->model()->index(0, 1));
        emit appts->doubleClicked(appts->model()->index(0, 2));
        Click(d, "Cancel");
    });
    EXPECT_EQ(openedToDos, QStringList{todo});
    EXPECT_EQ(openedAppts, QStringList{appt});
    EXPECT_EQ(dateDuringEdit, QDate(1996, 3, 7));
    EXPECT_EQ(selected, QDate(1996, 1, 5));
    // One reload for the two items opened.
    EXPECT_EQ(reloads, 1);
}

TEST_F(PhoneEntryDialogTest, AttachedFilesAreSavedListedOpenedAndDeleted) {
    Store(Entry("Smith, John"));
    const QString file = dir.file("contract.txt");
    test::WriteAll(file, "terms");
    Edit("Smith, John", [&](PhoneEntryDialog& d) {
        Find<QTabWidget>(d, "tabs")->setCurrentIndex(PhoneEntryDialog::Files);
        // Turning to the tab creates the document file set if there is none yet.
        EXPECT_TRUE(engine->FileSetExists(files.place.dataDir + kDocSet));
        QListView* docs = Find<QListView>(d, "docList");
        EXPECT_EQ(docs->model()->rowCount(), 0);

        Click(d, "NewDocument");
        Type(d, "DocTitle", "Contract");
        Type(d, "DocFile", file);
        Click(d, "SaveDocument");
        ASSERT_EQ(docs->model()->rowCount(), 1);
        EXPECT_EQ(docs->model()->index(0, 0).data().toString(), "Contract");
        // Saving the same document again replaces it.
        Type(d, "DocTitle", "Contract 1996");
        Click(d, "SaveDocument");
        // Still one row: the second save changed the title of the record and did not add another.
        ASSERT_EQ(docs->model()->rowCount(), 1);
        EXPECT_EQ(docs->model()->index(0, 0).data().toString(), "Contract 1996");

        // Clears the fields and ends the link to the first document, so the next save adds a
        // record.
        Click(d, "NewDocument");
        EXPECT_EQ(Text(d, "DocTitle"), "");
        Type(d, "DocTitle", "Notes");
        Type(d, "DocFile", dir.file("notes.odt"));
        // A program with an argument; when it runs, the two must be taken apart and the file added
        // behind them.
        Type(d, "DocProcessor", "soffice --writer");
        Click(d, "SaveDocument");
        ASSERT_EQ(docs->model()->rowCount(), 2);

        // Another tab closes the file; coming back lists it again.
        Find<QTabWidget>(d, "tabs")->setCurrentIndex(PhoneEntryDialog::Overview);
        Find<QTabWidget>(d, "tabs")->setCurrentIndex(PhoneEntryDialog::Files);
        ASSERT_EQ(docs->model()->rowCount(), 2);
        // The order of the two rows is not relied on. With the contract in row 0 the notes are in
        // row 1 - 0 = 1, and the other way round.
        int contractRow = docs->model()->index(0, 0).data().toString() == "Contract 1996" ? 0 : 1;
        docs->setCurrentIndex(docs->model()->index(1 - contractRow, 0));
        EXPECT_EQ(Text(d, "DocProcessor"), "soffice --writer");
        // The stored command runs only once this user has said Yes to it; No runs nothing.
        host.QueueAnswer(Answer::No);
        emit docs->doubleClicked(docs->model()->index(1 - contractRow, 0));
        EXPECT_TRUE(host.Programs().isEmpty());
        host.QueueAnswer(Answer::Yes);
        emit docs->doubleClicked(docs->model()->index(1 - contractRow, 0));
        // The same command a second time: it runs without another question, because Yes was
        // already said to it.
        emit docs->doubleClicked(docs->model()->index(1 - contractRow, 0));
        // This document names no program of its own, so it goes to the desktop's own way of
        // opening files and needs no question.
        emit docs->doubleClicked(docs->model()->index(contractRow, 0));

        docs->setCurrentIndex(docs->model()->index(contractRow, 0));
        EXPECT_EQ(Text(d, "DocFile"), file);
        host.QueueAnswer(Answer::Yes);
        Click(d, "DeleteDocument");
        ASSERT_EQ(docs->model()->rowCount(), 1);
        EXPECT_EQ(docs->model()->index(0, 0).data().toString(), "Notes");
        Click(d, "Cancel");
    });
    // Three double-clicks on the notes gave two runs: No ran nothing, Yes ran it once and the
    // repeat ran it again.
    ASSERT_EQ(host.Programs().size(), 2);
    EXPECT_EQ(host.Programs()[0].program, "soffice");
    EXPECT_EQ(host.Programs()[0].arguments, (QStringList{"--writer", dir.file("notes.odt")}));
    EXPECT_EQ(host.OpenedDocuments(), QStringList{file});
    const QString ask =
        QString(kRunDocumentCommandText).arg("soffice --writer " + dir.file("notes.odt"));
    EXPECT_EQ(
        host.MessageTexts(),
        QStringList(
            {ask, ask, "You are about to Delete the Document Record for ... \n\nContract 1996"}));
}

TEST_F(PhoneEntryDialogTest, TheWildcardEntryListsEveryDocumentButSavesNone) {
    Store(Entry("*"));
    {
        // Kept in a block of its own, so that the document file is released before the dialog
        // opens it.
        DocumentFile docs(files);
        ASSERT_EQ(docs.Open(), 0);
        QString key;
        ASSERT_TRUE(docs.Save("Smith, John", "", DocLink{"", "Contract", "/tmp/c", ""}, key));
        ASSERT_TRUE(docs.Save("Jones, Ann", "", DocLink{"", "Memo", "/tmp/m", ""}, key));
    }
    Edit("*", [&](PhoneEntryDialog& d) {
        Find<QTabWidget>(d, "tabs")->setCurrentIndex(PhoneEntryDialog::Files);
        QAbstractItemModel* model = Find<QListView>(d, "docList")->model();
        ASSERT_EQ(model->rowCount(), 2);
        // Titles carry the name of their entry here, and Jones comes first although it was saved
        // second.
        EXPECT_EQ(model->index(0, 0).data().toString(), "Jones, Ann - Memo");
        EXPECT_EQ(model->index(1, 0).data().toString(), "Smith, John - Contract");
        Click(d, "NewDocument");
        Type(d, "DocTitle", "Report");
        Click(d, "SaveDocument");
        // The save is refused with a message, since a document stored under "*" would belong to no
        // real entry.
        EXPECT_EQ(model->rowCount(), 2);
        Click(d, "Cancel");
    });
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"Sorry, you cannot create new entries using the 'WildCard'[*] key"});
}

TEST_F(PhoneEntryDialogTest, FindDataFileFillsTheFileAndDescription) {
    Store(Entry("Smith, John"));
    const QString file = dir.file("budget.txt");
    test::WriteAll(file, "numbers");
    Edit("Smith, John", [&](PhoneEntryDialog& d) {
        Find<QTabWidget>(d, "tabs")->setCurrentIndex(PhoneEntryDialog::Files);
        host.QueueDialog([&](QObject& chooser) {
            // The chooser opens above the entry dialog, and its OK hands the path back to the
            // fields.
            EXPECT_EQ(static_cast<QWidget&>(chooser).windowTitle(), "Find Data File");
            chooser.findChild<QLineEdit*>("Text1")->setText(file);
            chooser.findChild<QPushButton*>("OKButton")->click();
            return 1;
        });
        Click(d, "FindDataFile");
        EXPECT_EQ(Text(d, "DocFile"), file);
        // The description was empty, so it is filled with the file's name without the directory.
        EXPECT_EQ(Text(d, "DocTitle"), "budget.txt");
        Click(d, "Cancel");
    });
    EXPECT_EQ(host.ShownDialogs(), (QStringList{"Phone", "FileDialog"}));
    // The desktop may know no program for text files; then that is all it says.
    for (const QString& text : host.MessageTexts()) {
        // Which programs are known depends on the machine, so either message is accepted, and so
        // is none.
        EXPECT_TRUE(text == AssociationMessage(kAssociationMissing, file) ||
                    text == AssociationMessage(kAssociationFailed, file))
            << text.toStdString();
    }
}

TEST_F(PhoneEntryDialogTest, NothingIsClippedAtTheDefaultFont) {
    Store(Entry("Smith, John"));
    // Built directly and not through EditPhone, because the layout is measured from outside
    // without a script. Prepare and LoadEntry then have to be called by hand, in this order.
    PhoneEntryDialog dialog(context, list, kPhoneOriginMain);
    dialog.Prepare();
    ASSERT_TRUE(dialog.LoadEntry("Smith, John"));
    test::ForEachShownWidget(dialog, [](int tab, QWidget* w) {
        // Measures only labels, buttons and text fields; other widgets, such as lists, may hold
        // more than they show.
        if (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w) &&
            !qobject_cast<QLineEdit*>(w))
            return;
        test::ExpectNotClipped(tab, w);
        // A field is wide enough for what it holds (or, empty, for its hint).
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            const QString shown = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
            // Eight pixels more than the text itself, so a text 100 pixels wide needs a field of
            // at least 108.
            EXPECT_GE(edit->width(), edit->fontMetrics().horizontalAdvance(shown) + 8)
                << edit->objectName().toStdString();
        }
    });
}

}  // namespace
}  // namespace oravel
