/*
 * Builds made-up phone records from fixed name and company tables and a random generator owned by
 * the caller. Each call advances that generator, so the same seed and the same sequence of calls
 * give the same records again. Adding, removing or reordering a draw changes the rest of that
 * record and those made after it.
 */
#pragma once
// The telephone listings the window benchmarks fill their books with.

#include <QString>
#include <random>

#include "store/records.h"

namespace oravel::bench {

inline const char* const kLast[] = {
    "Smith",     "Johnson",   "Williams",  "Brown",      "Jones",     "Miller",    "Davis",
    "García",    "Rodriguez", "Wilson",    "Martinez",   "Anderson",  "Taylor",    "Thomas",
    "Hernández", "Moore",     "Martin",    "Jackson",    "Thompson",  "White",     "López",
    "Lee",       "Gonzalez",  "Harris",    "Clark",      "Lewis",     "Robinson",  "Walker",
    "Perez",     "Hall",      "Young",     "Allen",      "Sánchez",   "Wright",    "King",
    "Scott",     "Green",     "Baker",     "Adams",      "Nelson",    "Hill",      "Ramirez",
    "Campbell",  "Mitchell",  "Roberts",   "Carter",     "Phillips",  "Evans",     "Turner",
    "Torres",    "Parker",    "Collins",   "Edwards",    "Stewart",   "Flores",    "Morris",
    "Nguyen",    "Murphy",    "Rivera",    "Cook",       "Rogers",    "Morgan",    "Peterson",
    "Cooper",    "Reed",      "Bailey",    "Bell",       "Gomez",     "Kelly",     "Howard",
    "Ward",      "Cox",       "Diaz",      "Richardson", "Wood",      "Watson",    "Brooks",
    "Bennett",   "Gray",      "James",     "Reyes",      "Cruz",      "Hughes",    "Price",
    "Myers",     "Long",      "Foster",    "Sanders",    "Ross",      "Morales",   "Powell",
    "Sullivan",  "Russell",   "Ortiz",     "Jenkins",    "Gutierrez", "Perry",     "Butler",
    "Barnes",    "Fisher",    "Henderson", "Coleman",    "Simmons",   "Patterson", "Jordan",
    "Reynolds",  "Hamilton",  "Graham",    "Kim",        "Gonzales",  "Alexander", "Ramos",
    "Wallace",   "Griffin",   "West",      "Cole",       "Hayes",     "Chavez",    "Gibson",
    "Bryant",    "Ellis",     "Stevens",   "Murray",     "Ford",      "Marshall",  "Owens"};
inline const char* const kFirst[] = {
    "James",  "Mary",    "John",   "Patricia", "Robert",   "Jennifer", "Michael",
    "Linda",  "William", "Élise",  "David",    "Barbara",  "Richard",  "Susan",
    "Joseph", "Jessica", "Thomas", "Sarah",    "Charles",  "Karen",    "Chris",
    "Nancy",  "Daniel",  "Lisa",   "Matthew",  "Betty",    "Anthony",  "Margaret",
    "Mark",   "Sandra",  "Donald", "Ashley",   "Steven",   "Kimberly", "Paul",
    "Emily",  "Andrew",  "Donna",  "Joshua",   "Michelle", "Kenneth",  "Dorothy"};
inline const char* const kCompany[] = {"Acme",    "Globex", "Initech",   "Umbrella",
                                       "Stark",   "Wayne",  "Hooli",     "Vandelay",
                                       "Soylent", "Tyrell", "Cyberdyne", "Wonka"};

// A realistic listing: "Last, First" with a few numbers, an address and categories; a number
// suffix keeps the keys unique.
inline PhoneRecord MakeListing(int i, std::mt19937& rng) {
    // Takes the table by reference, so sizeof sees the whole array and a table can grow without a
    // count to update; a plain pointer would give a wrong length. The entries are decoded as UTF-8
    // because some names carry accents.
    const auto pick = [&](const auto& table) {
        return QString::fromUtf8(table[rng() % (sizeof(table) / sizeof(table[0]))]);
    };
    PhoneRecord r;
    r.Last_Name = pick(kLast);
    r.First_Name = pick(kFirst);
    // A remainder of 0, about one listing in three, leaves the company empty and skips the second
    // draw, so the number of draws differs between listings.
    r.Company = rng() % 3 ? pick(kCompany) + " Inc." : QString();
    // Names repeat across listings, so uniqueness rests on the caller passing a different i each
    // time: 17 might give "Smith, James 17". Lowercasing leaves the digits alone and so cannot
    // make two listings equal.
    r.Name_as_Listed = r.Last_Name + ", " + r.First_Name + " " + QString::number(i);
    if (rng() % 4 == 0) r.Name_as_Listed = r.Name_as_Listed.toLower();  // typed carelessly
    r.Title = rng() % 2 ? "Manager" : "";
    r.Primary_Address1 = QString::number(rng() % 9000 + 100) + " Main Street";
    r.Primary_City = "Springfield";
    r.Primary_State = "IL";
    r.Primary_Zip = QString::number(60000 + rng() % 3000);
    // Padded to four digits with zeros, so a draw of 42 gives "(217) 555-0042".
    r.Business_Phone = QString("(217) 555-%1").arg(rng() % 10000, 4, 10, QChar('0'));
    r.Home_Phone = QString("(217) 555-%1").arg(rng() % 10000, 4, 10, QChar('0'));
    // One '0' or '1' per category, 18 in all. Each is set with a chance of one in six, about three
    // per listing, and a listing may have none.
    QString cats(18, QChar('0'));
    for (int k = 0; k < 18; ++k)
        if (rng() % 6 == 0) cats[k] = QChar('1');
    r.Categories = cats;
    if (rng() % 5 == 0) r.Notes = "Met at the trade fair; call back about the order.";
    // Gives 1 or 2, never 0.
    r.Dial_Number = 1 + rng() % 2;
    return r;
}

}  // namespace oravel::bench
