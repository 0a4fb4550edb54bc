// Address blocks of telephone entries for envelopes, merges and the clipboard.
#include <gtest/gtest.h>

#include <functional>

#include "phonebook/address_block.h"

// Checks the text FormatAddressBlock builds from a telephone entry, for the primary or the
// secondary address and in three country layouts. A table pairs each entry with its expected lines
// joined by "|"; the loop turns the bars into CR LF, passes CR LF as the separator and compares
// whole strings. Most cases start from one fully filled record and blank some of its fields.
// PrintTo turns CR LF back into bars, so a failed comparison reads like the table, and it stands
// outside the namespace because googletest finds it through the namespace of QString.
static void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << QString(text).replace("\r\n", "|").toStdString() << '"';
}

namespace oravel {
namespace {

// No two fields hold the same text, so a primary field printed in the secondary block, or two
// fields swapped, changes the result.
PhoneRecord FullEntry() {
    PhoneRecord r;
    // The listed form puts the last name first, while the expected blocks begin with "Ann Miller":
    // the name line comes from the first and last name instead.
    r.Name_as_Listed = "Miller, Ann";
    r.First_Name = "Ann";
    r.Last_Name = "Miller";
    r.Title = "Buyer";
    r.Company = "Acme Tools";
    r.Primary_Address1 = "12 Main St";
    r.Primary_Address2 = "Suite 4";
    r.Primary_City = "Springfield";
    r.Primary_State = "IL";
    r.Primary_Zip = "62701";
    r.Primary_Country = "USA";
    r.Secondary_Address1 = "7 Elm Rd";
    r.Secondary_Address2 = "Apt 2";
    r.Secondary_City = "Berlin";
    r.Secondary_State = "BE";
    r.Secondary_Zip = "10115";
    r.Secondary_Country = "Germany";
    return r;
}

struct BlockCase {
    const char* what;
    PhoneRecord entry;
    bool primary;
    // A plain int, so that a value outside the named formats can be tried: 7 gives the same block
    // as US.
    int format;
    const char* expected;  // lines joined with "|"
};

// Each call changes a fresh full entry, so what one case clears is still there in the next.
PhoneRecord With(std::function<void(PhoneRecord&)> change) {
    PhoneRecord r = FullEntry();
    change(r);
    return r;
}

TEST(FormatAddressBlock, TableOfEntriesAndFormats) {
    const BlockCase cases[] = {
        {"primary, U.S.", FullEntry(), true, AddressFormat::US,
         "Ann Miller|Buyer|Acme Tools|12 Main St|Suite 4|Springfield, IL 62701|USA"},
        {"primary, UK and Canada", FullEntry(), true, AddressFormat::UkCanada,
         "Ann Miller|Buyer|Acme Tools|12 Main St|Suite 4|Springfield, IL|USA|62701"},
        {"primary, Europe", FullEntry(), true, AddressFormat::Europe,
         "Ann Miller|Buyer|Acme Tools|12 Main St|Suite 4|62701 Springfield IL|USA"},
        {"secondary leaves out title and company", FullEntry(), false, AddressFormat::US,
         "Ann Miller|7 Elm Rd|Apt 2|Berlin, BE 10115|Germany"},
        {"secondary, Europe", FullEntry(), false, AddressFormat::Europe,
         "Ann Miller|7 Elm Rd|Apt 2|10115 Berlin BE|Germany"},
        {"secondary, UK and Canada", FullEntry(), false, AddressFormat::UkCanada,
         "Ann Miller|7 Elm Rd|Apt 2|Berlin, BE|Germany|10115"},
        {"no names: starts with the title", With([](PhoneRecord& r) {
             r.First_Name.clear();
             r.Last_Name.clear();
         }),
         true, AddressFormat::US, "Buyer|Acme Tools|12 Main St|Suite 4|Springfield, IL 62701|USA"},
        {"no names, no title: starts with the company", With([](PhoneRecord& r) {
             r.First_Name.clear();
             r.Last_Name.clear();
             r.Title.clear();
         }),
         true, AddressFormat::UkCanada, "Acme Tools|12 Main St|Suite 4|Springfield, IL|USA|62701"},
        {"no names in the secondary block: starts with the street", With([](PhoneRecord& r) {
             // The secondary block has no title or company to fall back on, so the street comes
             // first.
             r.First_Name.clear();
             r.Last_Name.clear();
         }),
         false, AddressFormat::Europe, "7 Elm Rd|Apt 2|10115 Berlin BE|Germany"},
        {"last name only", With([](PhoneRecord& r) { r.First_Name.clear(); }), true,
         AddressFormat::US, "Miller|Buyer|Acme Tools|12 Main St|Suite 4|Springfield, IL 62701|USA"},
        // A lone first name keeps its blank but never runs into the next line.
        {"first name only", With([](PhoneRecord& r) { r.Last_Name.clear(); }), true,
         AddressFormat::US, "Ann |Buyer|Acme Tools|12 Main St|Suite 4|Springfield, IL 62701|USA"},
        {"company and city only",
         [] {
             // The comma and blank follow the city even when state and zip are empty, hence
             // "Springfield, " at the end.
             PhoneRecord r;
             r.Company = "Acme Tools";
             r.Primary_City = "Springfield";
             return r;
         }(),
         true, AddressFormat::US, "Acme Tools|Springfield, "},
        {"Europe: zip and city, no state",
         [] {
             PhoneRecord r;
             r.Company = "Acme GmbH";
             r.Primary_City = "Berlin";
             r.Primary_Zip = "10115";
             r.Primary_Country = "Germany";
             return r;
         }(),
         true, AddressFormat::Europe, "Acme GmbH|10115 Berlin |Germany"},
        {"U.S.: no zip, country on its own line", With([](PhoneRecord& r) {
             // Clearing the second address line removes its line, and a missing zip leaves
             // "Springfield, IL" without a trailing blank.
             r.Primary_Zip.clear();
             r.Primary_Address2.clear();
         }),
         true, AddressFormat::US, "Ann Miller|Buyer|Acme Tools|12 Main St|Springfield, IL|USA"},
        {"U.S.: zip only",
         [] {
             PhoneRecord r;
             r.Last_Name = "Miller";
             r.Primary_Zip = "62701";
             return r;
         }(),
         true, AddressFormat::US, "Miller|62701"},
        {"UK: no city, no country", With([](PhoneRecord& r) {
             // Without a city the state stands alone, with no comma before it; the zip stays last.
             r.Primary_City.clear();
             r.Primary_Country.clear();
         }),
         true, AddressFormat::UkCanada, "Ann Miller|Buyer|Acme Tools|12 Main St|Suite 4|IL|62701"},
        {"unknown format is laid out as U.S.", FullEntry(), true, 7,
         "Ann Miller|Buyer|Acme Tools|12 Main St|Suite 4|Springfield, IL 62701|USA"},
        {"empty entry", PhoneRecord{}, true, AddressFormat::Europe, ""},
        {"empty secondary address", With([](PhoneRecord& r) {
             // Title and company stay filled here; the empty result shows that the secondary block
             // ignores them.
             r.First_Name.clear();
             r.Last_Name.clear();
             r.Secondary_Address1.clear();
             r.Secondary_Address2.clear();
             r.Secondary_City.clear();
             r.Secondary_State.clear();
             r.Secondary_Zip.clear();
             r.Secondary_Country.clear();
         }),
         false, AddressFormat::US, ""},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        const QString expected = QString::fromUtf8(c.expected).replace("|", "\r\n");
        EXPECT_EQ(FormatAddressBlock(c.entry, c.primary, "\r\n", c.format), expected);
    }
}

TEST(FormatAddressBlock, SeparatorIsUsedBetweenEveryLine) {
    EXPECT_EQ(FormatAddressBlock(FullEntry(), false, ", ", AddressFormat::US),
              "Ann Miller, 7 Elm Rd, Apt 2, Berlin, BE 10115, Germany");
    // Seven lines need six separators, so a count of six also rules out one after the last line.
    EXPECT_EQ(FormatAddressBlock(FullEntry(), true, "\n", AddressFormat::Europe).count('\n'), 6);
}

}  // namespace
}  // namespace oravel
