// Packing the items dropped on the user list: what the receiving set reads back with the request
// checks is the item that was sent.
#include <gtest/gtest.h>

#include "days/recurrence.h"
#include "office/node_messages.h"
#include "requests/request_text.h"
#include "support/qt_print.h"

namespace oravel {
namespace {

// Each test fills a record, packs it into request text and hands that text to the request parser,
// so the packer and the parser must agree on field order and separators. The parsers return an
// error message, empty on success, and the tests assert on it before looking at the record.
// Options supplies a constant today and the known repeat types, so the outcome does not depend on
// the day of the run.
RequestParseOptions Options() {
    RequestParseOptions options;
    options.today = QDate(1996, 1, 5);
    options.repeatTypes = RepeatTypes();
    return options;
}

TEST(DropPacking, AppointmentReadsBackAsOneInsertOnlyAppointment) {
    ApptRecord r;
    r.Type = ApptType::Appt;
    r.Date = "February 29, 1996";
    r.Start_Time = "09:30 AM";
    r.End_Time = "11:00 AM";
    r.Description = "Budget | review";  // a "|" would shift every field after it
    // Notes may span lines: the CR LF pair and the tab must survive, while the control character
    // \x01 is dropped.
    r.Notes = "line one\r\nline two\ttabbed\x01";
    r.Linked_Name = "Acme Supplies";
    r.Linked_Book = kYellowPages;
    r.Lead_Time = "00:10";
    ApptRequest read;
    ASSERT_EQ(ParseApptRequest(PackAppointment(r), Options(), read), "");
    EXPECT_EQ(read.first, QDate(1996, 2, 29));
    EXPECT_EQ(read.through, read.first);
    EXPECT_EQ(read.repeatType, "No Repeat");
    EXPECT_EQ(read.writeMode, isam::put::InsertOnly);
    EXPECT_EQ(read.record.Start_Time, "09:30 AM");
    EXPECT_EQ(read.record.End_Time, "11:00 AM");
    EXPECT_EQ(read.record.Description, "Budget / review");
    EXPECT_EQ(read.record.Notes, "line one\r\nline two\ttabbed");
    EXPECT_EQ(read.record.Linked_Name, "Acme Supplies");
    EXPECT_EQ(read.record.Linked_Book, kYellowPages);
    EXPECT_EQ(read.record.Lead_Time, "00:10");
    // The parser builds the key itself; it must equal the key made from the date and start time
    // that were sent.
    EXPECT_EQ(read.key, ApptKey(1, r.Date, r.Start_Time));
}

TEST(DropPacking, ToDoWithoutALinkReadsBack) {
    TodoRecord r;
    r.Date = "December 31, 1999";
    r.Description = "Check the clocks";
    r.Priority = "B";
    r.Notes = "all of them";
    r.Linked_Book = 0;  // no link: sent empty, read as the White Pages
    TodoRequest read;
    ASSERT_EQ(ParseTodoRequest(PackToDo(r), Options(), read), "");
    EXPECT_EQ(read.first, QDate(1999, 12, 31));
    EXPECT_EQ(read.through, read.first);
    EXPECT_EQ(read.record.Description, r.Description);
    EXPECT_EQ(read.record.Priority, "B");
    EXPECT_EQ(read.record.Notes, r.Notes);
    EXPECT_EQ(read.record.Linked_Book, kWhitePages);
    // Unlike the appointment above, which is insert-only, a to-do is read back with the plain
    // write mode.
    EXPECT_EQ(read.writeMode, isam::put::Write);
}

TEST(DropPacking, ListingReadsBackFieldForField) {
    PhoneRecord r;
    r.Name_as_Listed = "Smith, Jo";
    r.Company = "Smith & Co";
    r.Primary_Address1 = "1 Main St";
    r.Primary_Country = "Canada";
    r.Last_Name = "Smith";
    r.First_Name = "Jo";
    r.Secondary_City = "Lyon";
    r.Business_Phone = "555-0100";
    r.Fax_Phone = "555-0101";
    // Ones stand at the first, third and last of 18 positions, so a shifted or shortened string
    // would not compare equal.
    r.Categories = "101000000000000001";
    r.Notes = "met at\r\nthe fair";
    r.Custom6 = "six";
    r.Pager_Phone = "555-0102";
    r.Other_Phone = "555-0103";
    PhoneRecord read;
    ASSERT_EQ(ParsePhoneRequest(PackListing(r), read), "");
    // Only the listed members are compared, and they are the ones set above; a field added there
    // needs an entry here too.
    for (auto member :
         {&PhoneRecord::Name_as_Listed, &PhoneRecord::Company, &PhoneRecord::Primary_Address1,
          &PhoneRecord::Primary_Country, &PhoneRecord::Last_Name, &PhoneRecord::First_Name,
          &PhoneRecord::Secondary_City, &PhoneRecord::Business_Phone, &PhoneRecord::Fax_Phone,
          &PhoneRecord::Categories, &PhoneRecord::Notes, &PhoneRecord::Custom6,
          &PhoneRecord::Pager_Phone, &PhoneRecord::Other_Phone})
        EXPECT_EQ(read.*member, r.*member);
}

TEST(DropPacking, MemberTextKeepsWholeNames) {
    // A name containing the separator is left out whole, as is an empty one, and each remaining
    // name is followed by "|".
    EXPECT_EQ(MemberText({"Ann", "Bob", "bad|name", ""}), "Ann|Bob|");
    // Reading back skips the empty pieces that the doubled and trailing "|" leave.
    EXPECT_EQ(ListMembers("JoAnn|Bob||"), QStringList({"JoAnn", "Bob"}));
}

}  // namespace
}  // namespace oravel
