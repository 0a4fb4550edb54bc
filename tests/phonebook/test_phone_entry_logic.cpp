// The telephone entry's logic: the Name as Listed rules, saving new, changed and renamed
// entries (a rename carries its links), deleting, and the linked to-do and appointment lines.
#include <gtest/gtest.h>

#include "phonebook/documents.h"
#include "phonebook/phone_entry_logic.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/records.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

namespace code = isam::code;

// Exercises the rules for names and links alone, then saves, renames, deletes and lists entries
// against opened file sets with a scripted host. The fixture's helpers put listings, to-dos and
// appointments in place and hand back the keys of the linked records, by which ReadRecord later
// shows what a save did to them. PhoneEditState connects the steps: it says whether the entry is
// new and under which name it is stored, and a successful save brings it up to date. The host
// records messages, so a refusal is checked by its text as well as by its outcome, and answers to
// questions must be queued before the call that asks them.
TEST(NameRules, FillCompanyAndNamesOfANewEntry) {
    // The first four members go in, the last three are expected. Last and first name are filled as
    // a pair: if either was typed, as with Jones or Jim, the other stays empty. A typed company is
    // kept as well.
    const struct {
        QString name, company, last, first;  // typed
        QString wantCompany, wantLast, wantFirst;
    } cases[] = {
        // A business keeps its whole name as company and no person's names.
        {"Acme Tools, Inc.", "", "", "", "Acme Tools, Inc.", "", ""},
        {"ACME,INC", "", "", "", "ACME,INC", "", ""},
        {"Acme Inc. Holdings, East", "", "", "", "Acme Inc. Holdings, East", "", ""},
        {"Widgets", "", "", "", "Widgets", "", ""},
        {"Widgets", "Other Co", "", "", "Other Co", "", ""},
        {"Smith, John", "", "", "", "", "Smith", "John"},
        {"Smith  ,   John Paul", "", "", "", "", "Smith", "John Paul"},
        {"  Smith, John", "", "", "", "", "Smith", "John"},
        {"Smith, John", "", "Jones", "", "", "Jones", ""},
        {"Smith, John", "", "", "Jim", "", "", "Jim"},
        // A comma in first place is no "Last, First".
        {",John", "", "", "", "", "", ""},
        {"", "", "", "", "", "", ""},
    };
    for (const auto& c : cases) {
        // Copies, because ApplyNewNameRules changes its arguments in place. For "Smith  ,   John
        // Paul" with nothing typed, the text is cut at the comma and both halves are trimmed,
        // giving Smith and John Paul with no company.
        QString company = c.company, last = c.last, first = c.first;
        ApplyNewNameRules(c.name, company, last, first);
        EXPECT_EQ(company, c.wantCompany) << c.name.toStdString();
        EXPECT_EQ(last, c.wantLast) << c.name.toStdString();
        EXPECT_EQ(first, c.wantFirst) << c.name.toStdString();
    }
}

TEST(LinkBelongsTo, ComparesNamesAsKeysAndRespectsAnExplicitOtherBook) {
    EXPECT_TRUE(LinkBelongsTo("Smith, John", kWhitePages, "smith, john", kWhitePages));
    EXPECT_FALSE(LinkBelongsTo("Smith, John", kYellowPages, "Smith, John", kWhitePages));
    // Book 0 in the first pair names no particular book, so the name alone decides, and it matches
    // an entry of the yellow pages too.
    EXPECT_TRUE(LinkBelongsTo("Smith, John", 0, "Smith, John", kYellowPages));
    EXPECT_FALSE(LinkBelongsTo("Smith, Joan", kWhitePages, "Smith, John", kWhitePages));
}

// Opens the file sets before each test and adds short helpers for filling and reading them.
class PhoneEntryLogicTest : public test::CalendarSetTest {
  protected:
    // A fatal failure during SetUp keeps gtest from running the test body, so no test works on
    // sets that failed to open.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets(true)); }

    // Fills several fields besides the name, so that comparing whole records after a save would
    // show a lost one.
    PhoneRecord Entry(const QString& name, const QString& company = "Acme") {
        PhoneRecord r;
        r.Name_as_Listed = name;
        r.Company = company;
        r.Business_Phone = "555-0100";
        r.Dial_Number = 1;
        r.Categories = "100000000000000000";
        return r;
    }
    // Goes through WritePhone and not SavePhoneEntry, so a test's starting state does not depend
    // on the function it tests.
    void Store(const PhoneRecord& r) { WritePhone(r); }
    // Any code other than Ok gives false, so false alone does not tell a missing entry from a
    // failed read.
    bool Read(const QString& name, PhoneRecord& r) {
        return ReadPhoneEntry(files, name, r) == code::Ok;
    }
    int PhoneCount() { return RecordCount(files.phone); }
    // Returns the key of the written record. Tests keep it because the linked name may change,
    // while the key still finds the record.
    QString StoreToDo(const QString& description, const QString& link, int book,
                      const QString& notes = "") {
        TodoRecord r;
        r.Date = "January 05, 1996";
        r.Description = description;
        r.Priority = "A";
        r.Notes = notes;
        r.Linked_Name = link;
        r.Linked_Book = book;
        return WriteTodo(r);
    }
    // Start and end are the same time; the linked lines show just the start. The colour is a
    // parameter because it decides the line's mark.
    QString StoreAppt(const QString& date, const QString& start, const QString& description,
                      const QString& link, int book, const QString& color = "red") {
        ApptRecord r;
        r.Type = ApptType::Appt;
        r.Date = date;
        r.Start_Time = start;
        r.End_Time = start;
        r.Description = description;
        r.Color = color;
        r.Linked_Name = link;
        r.Linked_Book = book;
        r.Lead_Time = "00:00";
        return WriteAppt(r);
    }
    // The caller names the record type and must pass the handle of the matching set, since nothing
    // here checks that the two belong together.
    template <typename Record>
    Record ReadRecord(isam::Handle handle, const QString& key) {
        QString ik, pk;
        isam::Fields fields;
        Record r;
        // EXPECT and not ASSERT, because gtest's fatal checks cannot be used in a function that
        // returns a value. After a failed read the test goes on with a record made from whatever
        // the fields hold.
        EXPECT_EQ(engine->VMXGet(handle, 0, isam::op::Exact, key, ik, pk, fields), 0)
            << key.toStdString();
        FromFields(fields, r);
        return r;
    }
};

TEST_F(PhoneEntryLogicTest, NewEntryIsStoredWithoutLeadingBlanksAndListed) {
    PhoneRecord entry = Entry("   Smith, John");
    // A default state means a new entry with no stored name.
    PhoneEditState state;
    const PhoneSaveResult result = SavePhoneEntry(files, entry, state);
    ASSERT_TRUE(result.Saved());
    EXPECT_EQ(result.addedLine, "Smith, John");
    EXPECT_TRUE(result.removedLine.isEmpty());
    // After the save the state describes a stored entry, so saving again would be a rewrite and
    // not a clash with itself.
    EXPECT_FALSE(state.isNew);
    EXPECT_EQ(state.storedName, "Smith, John");
    PhoneRecord stored;
    ASSERT_TRUE(Read("Smith, John", stored));
    // The entry was passed in with leading blanks, so the two are equal only if the save also
    // trimmed the caller's copy.
    EXPECT_EQ(stored, entry);
    EXPECT_TRUE(host.Messages().isEmpty());
}

TEST_F(PhoneEntryLogicTest, RefusesAnEmptyNameAndADuplicateLeavingTheBookAsItWas) {
    // A name of blanks alone is empty once trimmed and counts as missing.
    PhoneRecord blank = Entry("    ");
    PhoneEditState state;
    EXPECT_EQ(SavePhoneEntry(files, blank, state).outcome, PhoneSaveOutcome::NameMissing);
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, "Name as Listed is a Required Field !");
    EXPECT_EQ(host.Messages()[0].title, "Oravel");
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::Information);
    EXPECT_EQ(PhoneCount(), 0);

    Store(Entry("Smith, John", "First Co"));
    // Clears the messages the host has recorded, not the stored listings, so that the next check
    // sees the duplicate message alone.
    host.ClearRecords();
    // Keys ignore letter case: another letter case is the same name.
    PhoneRecord duplicate = Entry("SMITH, JOHN", "Second Co");
    PhoneEditState fresh;
    EXPECT_EQ(SavePhoneEntry(files, duplicate, fresh).outcome, PhoneSaveOutcome::Duplicate);
    EXPECT_EQ(host.MessageTexts(), QStringList{"Invalid - Duplicate 'Name as Listed'...?"});
    // A refused save leaves the state as new, so the entry can be corrected and saved again.
    EXPECT_TRUE(fresh.isNew);
    PhoneRecord stored;
    ASSERT_TRUE(Read("Smith, John", stored));
    // The company tells the two entries apart: Second Co here would mean that the duplicate had
    // overwritten the first.
    EXPECT_EQ(stored.Company, "First Co");
}

TEST_F(PhoneEntryLogicTest, StoredEntryIsRewrittenUnderItsName) {
    Store(Entry("Smith, John"));
    PhoneRecord entry = Entry("Smith, John", "New Co");
    entry.Notes = "met at the fair";
    // The state holds the name under which the entry is stored. As it equals the entry's name,
    // finding that record is no duplicate.
    PhoneEditState state{false, "Smith, John"};
    const PhoneSaveResult result = SavePhoneEntry(files, entry, state);
    ASSERT_TRUE(result.Saved());
    // Both lines are empty because the listed name did not change. A new entry gives an added
    // line, and a rename gives both.
    EXPECT_TRUE(result.addedLine.isEmpty());
    EXPECT_TRUE(result.removedLine.isEmpty());
    PhoneRecord stored;
    ASSERT_TRUE(Read("Smith, John", stored));
    EXPECT_EQ(stored, entry);
    EXPECT_EQ(PhoneCount(), 1);
}

TEST_F(PhoneEntryLogicTest, RenameMovesDocumentsToDosAndAppointmentsOfThisBookOnly) {
    Store(Entry("Smith, John"));
    const QString todo = StoreToDo("Call John", "Smith, John", kWhitePages);
    const QString otherTodo = StoreToDo("Call Jane", "Smith, Jane", kWhitePages);
    // Same name but another book: this link belongs to a different entry and has to survive the
    // rename unchanged.
    const QString yellowTodo = StoreToDo("Order parts", "Smith, John", kYellowPages);
    const QString appt =
        StoreAppt("January 05, 1996", "10:30 AM", "Lunch", "Smith, John", kWhitePages);
    const QString otherAppt =
        StoreAppt("January 06, 1996", "10:30 AM", "Dentist", "Dr. Who", kWhitePages);
    QString docKey, otherDocKey;
    {
        // The block ends this DocumentFile before the save works on the same documents; another
        // one is opened afterwards to read the result.
        DocumentFile docs(files);
        ASSERT_EQ(docs.Open(), 0);
        ASSERT_TRUE(
            docs.Save("Smith, John", "", DocLink{"", "Contract", "/tmp/c.odt", ""}, docKey));
        ASSERT_TRUE(docs.Save("Jones", "", DocLink{"", "Memo", "/tmp/m.odt", ""}, otherDocKey));
    }

    PhoneRecord entry = Entry("Smythe, John");
    // The state still has the old name while the entry has the new one; the difference between
    // them is what makes this save a rename.
    PhoneEditState state{false, "Smith, John"};
    const PhoneSaveResult result = SavePhoneEntry(files, entry, state);
    ASSERT_TRUE(result.Saved());
    EXPECT_EQ(result.removedLine, "Smith, John");
    EXPECT_EQ(result.addedLine, "Smythe, John");
    EXPECT_EQ(state.storedName, "Smythe, John");

    PhoneRecord r;
    EXPECT_FALSE(Read("Smith, John", r));
    EXPECT_TRUE(Read("Smythe, John", r));
    // One record, with the old name gone, shows that the entry was moved and not copied.
    EXPECT_EQ(PhoneCount(), 1);
    EXPECT_EQ(ReadRecord<TodoRecord>(files.todo, todo).Linked_Name, "Smythe, John");
    EXPECT_EQ(ReadRecord<TodoRecord>(files.todo, otherTodo).Linked_Name, "Smith, Jane");
    EXPECT_EQ(ReadRecord<TodoRecord>(files.todo, yellowTodo).Linked_Name, "Smith, John");
    EXPECT_EQ(ReadRecord<ApptRecord>(files.appt, appt).Linked_Name, "Smythe, John");
    EXPECT_EQ(ReadRecord<ApptRecord>(files.appt, otherAppt).Linked_Name, "Dr. Who");

    DocumentFile docs(files);
    ASSERT_EQ(docs.Open(), 0);
    DocLink doc;
    ASSERT_EQ(docs.Read(docKey, doc), 0);
    EXPECT_EQ(doc.Doc_Listing, "Smythe, John");
    EXPECT_EQ(doc.Doc_Title, "Contract");
    ASSERT_EQ(docs.Read(otherDocKey, doc), 0);
    EXPECT_EQ(doc.Doc_Listing, "Jones");
    EXPECT_TRUE(host.Messages().isEmpty());
}

TEST_F(PhoneEntryLogicTest, RenameInLetterCaseOnlyRewritesTheSameRecord) {
    Store(Entry("smith, john"));
    const QString todo = StoreToDo("Call John", "smith, john", kWhitePages);
    PhoneRecord entry = Entry("Smith, John");
    // As keys the old and new names are equal, so a lookup of the new name finds the entry itself.
    // That must count as its own record, not as a duplicate.
    PhoneEditState state{false, "smith, john"};
    const PhoneSaveResult result = SavePhoneEntry(files, entry, state);
    ASSERT_TRUE(result.Saved());
    EXPECT_EQ(result.removedLine, "smith, john");
    EXPECT_EQ(result.addedLine, "Smith, John");
    EXPECT_EQ(PhoneCount(), 1);
    PhoneRecord stored;
    // This read succeeds with either spelling, so the check of Name_as_Listed below is the one
    // that proves the rewrite.
    ASSERT_TRUE(Read("SMITH, JOHN", stored));
    EXPECT_EQ(stored.Name_as_Listed, "Smith, John");
    // The link follows to the new spelling, although the old one would still match as a key.
    EXPECT_EQ(ReadRecord<TodoRecord>(files.todo, todo).Linked_Name, "Smith, John");
}

TEST_F(PhoneEntryLogicTest, RenameOntoAnotherEntryChangesNothing) {
    Store(Entry("Smith, John", "Mine"));
    Store(Entry("Jones, Ann", "Hers"));
    const QString todo = StoreToDo("Call John", "Smith, John", kWhitePages);
    // Differs from the stored Jones, Ann in letter case alone, which is enough for a clash.
    PhoneRecord entry = Entry("jones, ann", "Mine");
    PhoneEditState state{false, "Smith, John"};
    EXPECT_EQ(SavePhoneEntry(files, entry, state).outcome, PhoneSaveOutcome::Duplicate);
    EXPECT_EQ(host.MessageTexts(), QStringList{"Invalid - Duplicate 'Name as Listed'...?"});
    // The refused rename puts the stored name back into the caller's entry, so entry and state
    // agree again.
    EXPECT_EQ(entry.Name_as_Listed, "Smith, John");
    EXPECT_EQ(state.storedName, "Smith, John");
    PhoneRecord r;
    ASSERT_TRUE(Read("Smith, John", r));
    EXPECT_EQ(r.Company, "Mine");
    ASSERT_TRUE(Read("Jones, Ann", r));
    EXPECT_EQ(r.Company, "Hers");
    // The links keep the old name too: a refused rename must not leave them pointing at the other
    // person's entry.
    EXPECT_EQ(ReadRecord<TodoRecord>(files.todo, todo).Linked_Name, "Smith, John");
}

TEST_F(PhoneEntryLogicTest, AFailedWriteShowsItsOwnTextNotADuplicate) {
    isam::Handle readOnly = isam::kNoHandle;
    ASSERT_EQ(engine->VMXOpen(files.place.dataDir + kPhoneSet, 0, isam::Read_Only_Shared, readOnly),
              0);
    // From here on the phone set is reached through a read-only handle, so the write fails for a
    // reason other than a duplicate key.
    files.phone = readOnly;
    PhoneRecord entry = Entry("Smith, John");
    PhoneEditState state;
    EXPECT_EQ(SavePhoneEntry(files, entry, state).outcome, PhoneSaveOutcome::Failed);
    // The text comes from the database code; a fixed duplicate message for every failed write
    // would mislead the user.
    EXPECT_EQ(host.MessageTexts(), QStringList{DbErrorText(code::ReadOnly)});
    EXPECT_TRUE(state.isNew);
}

TEST_F(PhoneEntryLogicTest, DeleteRefusesANewEntryAsksAndLeavesLinksAlone) {
    // A default state is new, so nothing is stored to delete: the call explains this and asks no
    // question.
    EXPECT_FALSE(DeletePhoneEntry(files, PhoneEditState{}));
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"You have not yet saved this record.  Choose Cancel Instead!"});

    Store(Entry("Smith, John"));
    const QString todo = StoreToDo("Call John", "Smith, John", kWhitePages);
    const PhoneEditState stored{false, "Smith, John"};
    host.ClearRecords();
    // Queued before the call, because the question is asked and answered inside DeletePhoneEntry.
    host.QueueAnswer(Answer::No);
    EXPECT_FALSE(DeletePhoneEntry(files, stored));
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, "Delete Telephone Listing? ... Are You Sure? ");
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::YesNo + MsgStyle::Information);
    EXPECT_EQ(host.Messages()[0].title, "Oravel");
    EXPECT_EQ(PhoneCount(), 1);

    host.QueueAnswer(Answer::Yes);
    EXPECT_TRUE(DeletePhoneEntry(files, stored));
    EXPECT_EQ(PhoneCount(), 0);
    // Unlike a rename, a delete does not touch the links: the to-do still names an entry that no
    // longer exists.
    EXPECT_EQ(ReadRecord<TodoRecord>(files.todo, todo).Linked_Name, "Smith, John");
}

TEST_F(PhoneEntryLogicTest, LinkedLinesShowKeysDatesAndMarksOfThisEntryOnly) {
    // Two names alike in their first 50 characters: the link index cannot tell them apart.
    const QString longName = QString(50, u'x') + " one";
    // Fifty equal characters and then a different ending, so a lookup by the index brings up both
    // names and the full names must be compared to drop the "Not mine" records.
    const QString lookAlike = QString(50, u'x') + " two";
    const QString withNotes = StoreToDo("Call back", longName, kWhitePages, "about the offer");
    const QString plain = StoreToDo("Send fax", longName, kWhitePages);
    StoreToDo("Not mine", lookAlike, kWhitePages);
    StoreToDo("Other book", longName, kYellowPages);
    StoreAppt("January 05, 1996", "10:30 AM", "Lunch", longName, kWhitePages, "green");
    StoreAppt("February 14, 1997", "09:00 AM", "Review", longName, kWhitePages, "phone");
    StoreAppt("January 05, 1996", "11:30 AM", "Not mine", lookAlike, kWhitePages);

    QList<LinkedLine> todos;
    ReadLinkedToDos(files, longName, kWhitePages, todos);
    // Four to-dos were stored; one falls out by its full name and one by its book.
    ASSERT_EQ(todos.size(), 2);
    EXPECT_EQ(todos[0].key, withNotes);
    // A to-do line's text is its key, whereas an appointment line's text is its columns joined by
    // tabs.
    EXPECT_EQ(todos[0].Text(), withNotes);
    EXPECT_EQ(todos[0].columns, (QStringList{"A - Call back", "January 05, 1996"}));
    // The second argument says whether the record has notes, the one thing that sets this mark
    // apart from the next.
    EXPECT_EQ(todos[0].mark, TodoItemMark("A", true));
    EXPECT_EQ(todos[1].key, plain);
    EXPECT_EQ(todos[1].mark, TodoItemMark("A", false));

    QList<LinkedLine> appts;
    ReadLinkedAppointments(files, longName, kWhitePages, 0, appts);
    ASSERT_EQ(appts.size(), 2);
    // The stored January 05, 1996 is shortened to Jan 05/96; the full date stays available as a
    // QDate in the line's date.
    EXPECT_EQ(appts[0].Text(), "Jan 05/96\t10:30 AM\tLunch");
    // The start follows the clock style of the moment, not the style it was stored in.
    QList<LinkedLine> in24;
    // The fourth argument is the clock style: 0 shows 10:30 AM and 1 shows 10:30 for the same
    // stored appointment.
    ReadLinkedAppointments(files, longName, kWhitePages, 1, in24);
    ASSERT_EQ(in24.size(), 2);
    EXPECT_EQ(in24[0].Text(), "Jan 05/96\t10:30\tLunch");
    EXPECT_EQ(appts[0].mark, ApptItemMark("green", false, false));
    EXPECT_EQ(appts[0].date, QDate(1996, 1, 5));
    EXPECT_EQ(appts[1].Text(), "Feb 14/97\t09:00 AM\tReview");
    // The colour value "phone" turns on the mark's telephone flag.
    EXPECT_TRUE(appts[1].mark.telephone);
}

}  // namespace
}  // namespace oravel
