// The nine printed listings on a calendar set in a scratch directory, printed to PDF and read
// back: what each prints, in which order, on which page and where, with the category filters,
// the letter range and the page breaks; and that they read only the records they print.
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <algorithm>
#include <cmath>
#include <set>

#include "output/listings.h"
#include "output/pdf_pages.h"
#include "output/print_layouts.h"
#include "platform/text/datetext.h"
#include "store/categories.h"
#include "support/calendar_set.h"
#include "support/forwarding_engine.h"

namespace oravel {
namespace {

using test::PdfPage;
using test::PdfWord;

// Layout measures are in inches and PDF positions in points, so every expected position is worked
// out in inches and multiplied by this. A half-width of 3.625 inches, for example, is 261 points.
constexpr double kPt = 72;
constexpr double kMargin = 0.25;  // of the test paper, around the printable area
// The weekday matters as much as the date: the following day must be a Saturday, and the week
// around it runs from December 31, 1995 to January 6, 1996, across a year's end.
const QDate kFriday(1996, 1, 5);

// The "Se&nior" layout.
PrintPageSettings Senior() { return WithStandardSize(PrintPageSettings(), 0); }

// Counts the reads that reach the storage engine.
class CountingEngine : public test::ForwardingEngine {
  public:
    using ForwardingEngine::ForwardingEngine;
    // Counts each call before forwarding it unchanged, so a read that finds nothing or fails
    // counts too. The bounds in the tests therefore leave room for reads beyond the records
    // listed.
    int VMXGet(isam::Handle h, int i, int o, const QString& s, QString& fi, QString& fp,
               isam::Fields& r) override {
        ++reads;
        return ForwardingEngine::VMXGet(h, i, o, s, fi, fp, r);
    }
    // Public so that a test can set it back to 0 between listings and bound each one separately.
    int reads = 0;
};

// Holds the inputs of one listing as plain fields. A test writes records through the helpers,
// changes the fields it cares about and calls Print, which turns them into a PDF and hands back
// its pages with the position of each word. The fields keep their values between prints, so a loop
// over cases need only change what differs.
class ListingsTest : public test::CalendarSetTest {
  protected:
    // A fatal failure inside OpenFileSets returns from that function alone; the macro makes SetUp
    // stop as well, instead of going on with files that are not open.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        run.settings = Senior();
        run.start = kFriday;
    }

    // Prints `layout` to a PDF file and reads its pages back.
    QList<PdfPage> Print(int layout, ListingSources& sources) {
        // Stays set after the call, like the rest of `run`; each Print sets it anew.
        run.layout = layout;
        {
            // The inner scope destroys the writer before the file is read. QPdfWriter completes
            // the document when it is finished with, so reading while it is alive could meet a
            // partial file.
            auto writer = test::MakePdfWriter(dir.file("out.pdf"), QPageLayout::Portrait, kMargin);
            // EXPECT rather than ASSERT: the ASSERT macros return without a value and so do not
            // compile in a function that returns a list.
            EXPECT_EQ(PrintListing(run, sources, *writer, host), isam::code::Ok);
        }
        return test::ReadPdf(dir.file("out.pdf"));
    }
    // Builds fresh sources from the fixture's fields at each call, so a change to `timeStyle` or a
    // filter takes effect at the next Print. Tests that need other sources, such as a progress
    // object or a counting engine, make their own instead.
    QList<PdfPage> Print(int layout) {
        ListingSources sources(files);
        sources.apptFilter = apptFilter;
        sources.todoFilter = todoFilter;
        sources.names = names;
        sources.timeStyle = timeStyle;
        sources.dayStart = dayStart;
        return Print(layout, sources);
    }

    // Times are given as text in the 12-hour form, "02:00 PM", whatever `timeStyle` the listing is
    // printed with; the listing has to convert them.
    QString Appt(const QDate& day, const QString& start, const QString& end,
                 const QString& description, const QString& categories = {},
                 const QString& notes = {}) {
        ApptRecord r = Appointment(day, start, description);
        r.End_Time = end;
        r.Categories = categories;
        r.Notes = notes;
        return WriteAppt(r);
    }
    // A day's title is an ordinary appointment record at 12:00 AM told apart by its Type, and it
    // carries categories, so the appointment filter applies to it as well.
    void DayTitle(const QDate& day, const QString& text, const QString& categories = {}) {
        ApptRecord r = Appointment(day, "12:00 AM", text);
        r.Type = ApptType::DayTitle;
        r.Categories = categories;
        WriteAppt(r);
    }
    // Priority "X" stands for a finished item in these tests; letters such as "A" and "B" are open
    // ones. The linked book is filled in only along with a linked name, so an item without a link
    // has 0 there.
    void Todo(const QDate& day, const QString& priority, const QString& description,
              const QString& categories = {}, const QString& notes = {},
              const QString& linked = {}) {
        TodoRecord r;
        r.Date = StoredDate(day);
        r.Priority = priority;
        r.Description = description;
        r.Categories = categories;
        r.Notes = notes;
        r.Linked_Name = linked;
        r.Linked_Book = linked.isEmpty() ? 0 : kWhitePages;
        WriteTodo(r);
    }
    // Returns the record without writing it, so that a test can fill in more fields first. The
    // labels matter to the output: the telephone book marks a number with the first letter of its
    // label, "(F)" for "Fax".
    PhoneRecord Listing(const QString& name, const QString& business = {}) {
        PhoneRecord r;
        r.Name_as_Listed = name;
        r.Business_Phone = business;
        r.Car_Label = "Car";
        r.Fax_Label = "Fax";
        r.Pager_Label = "Pager";
        r.Other_Label = "Other";
        return r;
    }

    // Default-constructed, then given the settings and start day in SetUp. What to print and how
    // goes here; where the records come from goes in ListingSources.
    PrintRun run;
    CategoryFilter apptFilter, todoFilter;
    QStringList names;
    // 0 prints times as "02:00 PM", 1 as "14:00".
    int timeStyle = 0;
    // Minutes after midnight at which the day plan's grid begins: 360 is 6:00 AM.
    int dayStart = 360;
};

// The words of every page, each page's joined by blanks.
QStringList PageWords(const QList<PdfPage>& pages) {
    // Gives one string per page, so the size of the result is also the number of pages.
    QStringList out;
    for (const PdfPage& p : pages) out << test::Words(p);
    return out;
}

// Whether `texts` appear in `words` in this order.
bool InOrder(const QString& words, const QStringList& texts) {
    // The search resumes after the end of the last match, so a text listed twice must occur twice.
    // Matches are of substrings: "note1" would also be found in "note10", which is why some
    // callers end a text with a blank.
    qsizetype at = 0;
    for (const QString& t : texts) {
        at = words.indexOf(t, at);
        if (at < 0) return false;
        at += t.size();
    }
    return true;
}

// --- Telephone book ----------------------------------------------------------------------------

TEST_F(ListingsTest, TelephoneBookPrintsTheLetterRangeWithOrWithoutPageBreaks) {
    // The lower-case "clark" sits among capitalised names: it has to sort between Carter and Davis
    // and count as a C, both for the range and for the page breaks.
    for (const char* name :
         {"Adams", "Baker", "Carter", "clark", "Davis", "Evans", "Ewing", "Fisher", "Green"})
        WritePhone(Listing(name, QString("555-01%1").arg(int(std::strlen(name)))));
    // Reads the whole alphabet into `names`, so leaving out Adams, Baker and Green is up to the
    // listing itself, through the run's `from` and `to` set below.
    ASSERT_EQ(ReadNamesInRange(files, {}, u'A', u'Z', names), isam::code::Ok);
    ASSERT_EQ(names.size(), 9);
    run.from = u'C';
    run.to = u'F';

    struct Case {
        bool pageBreak;
        QList<QStringList> pages;
    };
    // C to F holds six of the nine names. Without breaks they share one page; with them each first
    // letter starts a page, which gives four: two names, one, two, one.
    const Case cases[] = {
        {false, {{"Carter", "clark", "Davis", "Evans", "Ewing", "Fisher"}}},
        {true, {{"Carter", "clark"}, {"Davis"}, {"Evans", "Ewing"}, {"Fisher"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pageBreak);
        run.alphabeticBreak = c.pageBreak;
        const QStringList words = PageWords(Print(2));
        ASSERT_EQ(words.size(), c.pages.size());
        for (qsizetype p = 0; p < words.size(); ++p) {
            // Pages after the first carry the continued title, even where a new letter rather than
            // a full page caused the break.
            EXPECT_TRUE(words[p].contains(p == 0 ? "Telephone Book" : "Telephone Book (...)"));
            EXPECT_TRUE(InOrder(words[p], c.pages[p])) << words[p].toStdString();
            for (const char* absent : {"Adams", "Baker", "Green"})
                EXPECT_FALSE(words[p].contains(absent)) << absent;
        }
    }
}

TEST_F(ListingsTest, TelephoneBookPrintsTheNumbersFromTheMiddleBesideAndBelowTheName) {
    // Four of the five kinds of number are filled in, and the fax before the car phone, so the
    // printed order B, R, M, F cannot come from the order of assignment here. Changing the car
    // label to "Mobile" must turn its mark into "(M)".
    PhoneRecord r = Listing("Carter, Ann", "555-0101");
    r.Home_Phone = "555-0102";
    r.Fax_Phone = "555-0104";
    r.Car_Label = "Mobile";
    r.Car_Phone = "555-0103";
    WritePhone(r);
    names = {"Carter, Ann"};
    const QList<PdfPage> pages = Print(2);
    ASSERT_EQ(pages.size(), 1);
    const PdfWord name = pages[0].Find("Carter,").value(0);
    const QStringList labels = {"(B)", "(R)", "(M)", "(F)"};
    const QStringList numbers = {"555-0101", "555-0102", "555-0103", "555-0104"};
    // Positions grow down the page, so each label having a greater yMin than the one before means
    // that the numbers stand below one another. Starting at 0 lets the first label pass.
    double lastY = 0;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const PdfWord label = pages[0].Find(labels[i]).value(0);
        // The middle of the panel: 0.25 + 0.5 + 3.625 = 4.375 inches, or 315 points.
        EXPECT_NEAR(label.xMin, (kMargin + 0.5 + 7.25 / 2) * kPt, 2);
        EXPECT_TRUE(pages[0].Has(numbers[i]));
        // The first number shares the name's line; the others follow on lines of their own.
        if (i == 0) {
            EXPECT_NEAR(label.yMin, name.yMin, 1);
        }
        EXPECT_GT(label.yMin, lastY);
        lastY = label.yMin;
    }
    EXPECT_NEAR(name.xMin, (kMargin + 0.5 + 0.1) * kPt, 2);
    EXPECT_FALSE(pages[0].Has("(P)"));  // no pager number
}

TEST_F(ListingsTest, TelephoneBookOfAListWithGapsPrintsEachNamesOwnNumber) {
    // A filtered list skips listings of the book: each name is still printed with its record.
    for (int i = 0; i < 40; ++i)
        WritePhone(Listing(QString("Name%1").arg(i, 2, 10, QChar('0')),
                           QString("555-%1").arg(i, 4, 10, QChar('0'))));
    // Mixes neighbours (0, 1, 2 and 20 to 23) with jumps (2 to 7, 23 to 39). A listing that
    // stepped through the book beside the list would print the right number for the first three
    // names and a wrong one for Name07.
    for (int i : {0, 1, 2, 7, 8, 20, 21, 22, 23, 39})
        names << QString("Name%1").arg(i, 2, 10, QChar('0'));
    const QList<PdfPage> pages = Print(2);
    ASSERT_EQ(pages.size(), 1);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const PdfWord printed = pages[0].Find(name).value(0);
        // The last two digits tie a name to its number: Name07 must stand beside 555-0007.
        const PdfWord number = pages[0].Find("555-00" + name.right(2)).value(0);
        // value(0) gives a default word when nothing was found; stopping here keeps the position
        // check from comparing against that.
        ASSERT_FALSE(number.text.isEmpty());
        EXPECT_NEAR(printed.yMin, number.yMin, 1);
    }
    // Adds 1 for each word that starts like a number. A total of ten, the size of the list, shows
    // that no number of a skipped listing was printed as well.
    int numbers = 0;
    for (const PdfWord& w : pages[0].words) numbers += w.text.startsWith("555-");
    EXPECT_EQ(numbers, names.size());
}

TEST_F(ListingsTest, ReadNamesInRangeReadsOnlyTheRangeAndHonoursTheFilter) {
    const QString hot = "100000000000000000", cold = "010000000000000000";
    int i = 0;
    for (const char* name : {"Adams", "Baker", "Carter", "clark", "Davis", "Fisher", "Green"}) {
        PhoneRecord r = Listing(name);
        // Categories alternate from cold: Adams, Carter, Davis and Green are cold, while Baker,
        // clark and Fisher are hot. The filtered read below must return exactly the hot ones.
        r.Categories = i++ % 2 ? hot : cold;
        WritePhone(r);
    }
    // A second CalendarFiles over the counting engine borrows the phone handle that the fixture
    // already opened, so the same records are read but the calls are counted.
    CountingEngine counting(*engine);
    CalendarFiles counted(counting, host);
    counted.phone = files.phone;
    QStringList out;
    // The bounds are given in different cases on purpose: 'c' to 'D' must still take in Carter,
    // clark and Davis.
    ASSERT_EQ(ReadNamesInRange(counted, {}, u'c', u'D', out), isam::code::Ok);
    EXPECT_EQ(out, (QStringList{"Carter", "clark", "Davis"}));
    EXPECT_LE(counting.reads, 5);  // the three names, the first read and the one beyond
    // `out` still holds the three names of the first call. The exact comparison below therefore
    // also shows that the list is replaced, not added to.
    ASSERT_EQ(ReadNamesInRange(counted, {hot, FilterLogic::All}, u'A', u'Z', out), isam::code::Ok);
    EXPECT_EQ(out, (QStringList{"Baker", "clark", "Fisher"}));
}

// --- Address book ------------------------------------------------------------------------------

TEST_F(ListingsTest, AddressBookPrintsThreeColumnsAndOnlyRowsWithText) {
    // The second address gets one line and no city, and the second address lines stay empty, so
    // the entry prints in three rows: company, name and business phone; both streets and the home
    // phone; then the locality.
    PhoneRecord r = Listing("Baker, Bea", "555-0201");
    r.Title = "Manager";
    r.Company = "Acme Inc.";
    r.First_Name = "Bea";
    r.Last_Name = "Baker";
    r.Primary_Address1 = "1 Main Street";
    r.Primary_City = "Springfield";
    r.Primary_State = "IL";
    r.Primary_Zip = "62701";
    r.Secondary_Address1 = "9 Lake Road";
    r.Home_Phone = "555-0202";
    WritePhone(r);
    WritePhone(Listing("Cole, Cy", "555-0301"));
    names = {"Baker, Bea", "Cole, Cy"};
    // The two names begin with B and C, so the break falls between them and Cole, Cy lands on a
    // second page.
    run.alphabeticBreak = true;
    const QList<PdfPage> pages = Print(3);
    // A new letter starts a page, but the first name never does.
    ASSERT_EQ(pages.size(), 2);
    const PdfPage& page = pages[0];
    EXPECT_TRUE(
        InOrder(test::Words(page),
                {"Address Book", "Baker, Bea (Manager)", "Acme Inc.", "Bea Baker", "(B) 555-0201",
                 "1 Main Street", "9 Lake Road", "(R) 555-0202", "Springfield, IL 62701"}))
        << test::Words(page).toStdString();
    // The left edge is 54 points and a third of the panel 174, which puts the three columns at 54,
    // 228 and 402.
    const double left = (kMargin + 0.5) * kPt, third = 7.25 / 3 * kPt;
    EXPECT_NEAR(page.Find("Acme").value(0).xMin, left, 2);
    // The second "Bea" is wanted: the first belongs to the heading "Baker, Bea (Manager)", the
    // second to the name in the middle column.
    EXPECT_NEAR(page.Find("Bea").value(1).xMin, left + third, 2);
    EXPECT_NEAR(page.Find("(B)").value(0).xMin, left + 2 * third, 2);
    // No second address lines: the locality row follows the first address row at once.
    const double rowStep = page.Find("1").value(0).yMin - page.Find("Acme").value(0).yMin;
    EXPECT_NEAR(page.Find("Springfield,").value(0).yMin - page.Find("1").value(0).yMin, rowStep, 1);
    EXPECT_TRUE(test::Words(pages[1]).contains("Cole, Cy"));
}

// --- Daily calendar ----------------------------------------------------------------------------

TEST_F(ListingsTest, DailyCalendarPrintsTheDaysTitleAndFilteredAppointmentsInTimeOrder) {
    // A category string has one position per category, with 1 where the record belongs to it. The
    // two strings share no position, so a filter on the first cannot match the second.
    const QString passes = "100000000000000000", fails = "010000000000000000";
    DayTitle(kFriday, "Board day", passes);
    DayTitle(kFriday.addDays(1), "Filtered title", fails);
    // Written before the morning appointment, and "02:00 PM" also comes before "09:00 AM" when
    // compared as text. The expected order can thus come neither from the order of writing nor
    // from sorting the printed times.
    Appt(kFriday, "02:00 PM", "03:00 PM", "Lunch talk", passes);
    Appt(kFriday, "09:00 AM", "09:30 AM", "Dentist", passes, "Bring the forms");
    Appt(kFriday, "11:00 AM", "11:30 AM", "Hidden meeting", fails);
    ApptRecord notes = Appointment(kFriday, "", kDayNotesDescription);
    notes.Type = ApptType::DayNotes;
    notes.Notes = "private day notes";
    WriteAppt(notes);
    Appt(kFriday.addDays(1), "10:00 AM", "11:00 AM", "Saturday errand", passes);
    Appt(kFriday.addDays(2), "10:00 AM", "11:00 AM", "Sunday outing", passes);
    apptFilter = {passes, FilterLogic::All};
    // Two periods are two days here, Friday and Saturday; Sunday's appointment passes the filter
    // but lies beyond them.
    run.quantity = 2;

    // Prints the same records with both clocks; just the way the times are written may differ.
    for (int style : {0, 1}) {
        SCOPED_TRACE(style);
        timeStyle = style;
        const QStringList words = PageWords(Print(4));
        ASSERT_EQ(words.size(), 2);
        const QString nine = style ? "09:00 - 09:30" : "09:00 AM - 09:30 AM";
        const QString two = style ? "14:00 - 15:00" : "02:00 PM - 03:00 PM";
        EXPECT_TRUE(InOrder(
            words[0], {"Appointments for Friday, January 5, 1996", "January 1996", "February 1996",
                       "Board day", nine + " Dentist", "Bring the forms", two + " Lunch talk"}))
            << words[0].toStdString();
        EXPECT_FALSE(words[0].contains("Hidden"));
        EXPECT_FALSE(words[0].contains("private"));
        EXPECT_TRUE(words[1].contains("Appointments for Saturday, January 6, 1996"));
        // A new day is a new beginning: its title has no continuation mark and its page number
        // starts again at 1.
        EXPECT_FALSE(words[1].contains("(...)"));
        EXPECT_TRUE(words[1].contains("Saturday errand"));
        EXPECT_FALSE(words[1].contains("Filtered title"));
        EXPECT_FALSE(words[1].contains("Sunday"));
        EXPECT_TRUE(words[1].contains("Page 1 - Printed on:"));
    }
}

TEST_F(ListingsTest, DailyCalendarContinuesALongDayWithTheTitleContinued) {
    // 150 lines of notes on one appointment are more than a page holds, so the break has to fall
    // inside a single item, not between two.
    QStringList lines;
    for (int i = 1; i <= 150; ++i) lines << QString("note%1").arg(i);
    Appt(kFriday, "09:00 AM", "10:00 AM", "Long one", {}, lines.join("\r\n"));
    Appt(kFriday.addDays(1), "09:00 AM", "10:00 AM", "Next day", {});
    run.quantity = 2;
    const QStringList words = PageWords(Print(4));
    // At least two pages for Friday and one for Saturday.
    ASSERT_GE(words.size(), 3);
    EXPECT_FALSE(words[0].contains("(...)"));
    // Runs over Friday's continuation pages, leaving out the first page and the last, which is
    // Saturday's. With three pages it checks p = 1 alone and expects "Page 2".
    for (qsizetype p = 1; p + 1 < words.size(); ++p) {
        EXPECT_TRUE(words[p].contains("Appointments for Friday, January 5, 1996 (...)"));
        EXPECT_TRUE(words[p].contains(QString("Page %1 - Printed on").arg(p + 1)));
    }
    EXPECT_TRUE(words.last().contains("Appointments for Saturday, January 6, 1996"));
    EXPECT_FALSE(words.last().contains("(...)"));
    EXPECT_TRUE(words.last().contains("Page 1 - Printed on:"));
    EXPECT_TRUE(words.last().contains("Next day"));
    // The pages are joined so that the order is checked across breaks. The blank after "note1"
    // keeps it from matching "note10".
    EXPECT_TRUE(InOrder(words.join(" "), {"note1 ", "note75 ", "note150"}));
}

// --- Monthly calendar --------------------------------------------------------------------------

TEST_F(ListingsTest, MonthlyCalendarOfAThirtyOneDayMonthStartingOnSaturdayUsesSixRows) {
    // With weeks starting on Sunday, six boxes come before the 1st, and 6 + 31 = 37 is more than
    // the 35 of five rows. Day d sits in box d + 5 counted from 0: the 30th in box 35, a Sunday,
    // and the 31st in box 36, a Monday, both in the sixth row.
    const QDate first(2025, 3, 1);  // a Saturday
    ASSERT_EQ(first.dayOfWeek(), 6);
    Appt(first, "09:00 AM", "10:00 AM", "Opening");
    Appt(first.addDays(30), "09:00 AM", "10:00 AM", "Closing");
    DayTitle(first.addDays(30), "Quarter end");
    // The 11th, not the 1st: any day of the month must give the whole month.
    run.start = first.addDays(10);
    const QList<PdfPage> pages = Print(6);
    ASSERT_EQ(pages.size(), 1);
    const PdfPage& page = pages[0];
    EXPECT_TRUE(test::Words(page).contains("March 2025"));
    // The bold day numbers: one word per day, rows from their tops.
    std::set<int> rows;
    QMap<int, PdfWord> numbers;
    // A column is about 74.6 points wide and the first begins at 54, so Saturday's begins near
    // 501.
    const double column = 7.25 / 7 * kPt, left = (kMargin + 0.5) * kPt;
    for (int d = 1; d <= 31; ++d) {
        // The tallest of the words: the footer's page number is smaller.
        const QList<PdfWord> found = page.Find(QString::number(d));
        ASSERT_FALSE(found.isEmpty()) << d;
        numbers[d] = *std::max_element(
            found.begin(), found.end(),
            [](const PdfWord& a, const PdfWord& b) { return a.Height() < b.Height(); });
        // Rounding to whole points makes the numbers of one week fall on one value despite tiny
        // differences, so the size of the set is the number of rows.
        rows.insert(int(std::lround(numbers[d].yMin)));
    }
    EXPECT_EQ(rows.size(), 6u);
    EXPECT_NEAR(numbers[1].xMin, left + 6 * column, column / 2);  // Saturday's column
    EXPECT_NEAR(numbers[30].yMin, numbers[31].yMin, 1);           // the sixth row
    // The 29th is the last box of the fifth row, so the 31st must be clearly lower, by more than
    // 10 points.
    EXPECT_GT(numbers[31].yMin, numbers[29].yMin + 10);
    EXPECT_NEAR(numbers[31].xMin, left + column, column / 2);  // Monday
    // Each day's appointments and title are in its box.
    const PdfWord closing = page.Find("Closing").value(0);
    // Below the number 31 and between the edges of the second column: the text is inside Monday's
    // box and does not run into Tuesday's.
    EXPECT_GT(closing.yMin, numbers[31].yMin);
    EXPECT_GT(closing.xMin, left + column);
    EXPECT_LT(closing.xMax, left + 2 * column);
    EXPECT_TRUE(test::Words(page).contains("Quarter end"));
    EXPECT_TRUE(test::Words(page).contains("09:00 AM Opening"));
}

TEST_F(ListingsTest, MonthlyCalendarShowsMoreWhenABoxIsFullAndShortHeadingsWhenNarrow) {
    // Twelve half-hour items from 8:00 to 19:00, more than a box holds in either case below. Item0
    // is the earliest and must show; Item11 is the latest and must give way to "....more".
    for (int i = 0; i < 12; ++i)
        Appt(kFriday, StoredTime(QTime(8 + i, 0), 0), StoredTime(QTime(8 + i, 30), 0),
             QString("Item%1").arg(i));
    struct Case {
        const char* width;
        const char* wednesday;
    };
    // A seventh of the width is about 0.61 inch in the first case and 1.11 in the second, so the
    // full weekday name is expected in the second alone.
    for (const Case& c : {Case{"4.25", "Weds"}, Case{"7.75", "Wednesday"}}) {
        SCOPED_TRACE(c.width);
        run.settings.width = c.width;
        run.settings.length = "7.00";
        const QList<PdfPage> pages = Print(6);
        ASSERT_EQ(pages.size(), 1);
        const QString words = test::Words(pages[0]);
        EXPECT_TRUE(pages[0].Has(c.wednesday)) << words.toStdString();
        EXPECT_TRUE(words.contains("....more"));
        EXPECT_TRUE(words.contains("Item0"));
        EXPECT_FALSE(words.contains("Item11"));
    }
}

TEST_F(ListingsTest, MonthlyCalendarPrintsOneMonthAPeriod) {
    // For this layout a period is a month, so 3 from January 5 gives January, February and March,
    // each on a page that opens with its own heading.
    run.quantity = 3;
    const QStringList words = PageWords(Print(6));
    ASSERT_EQ(words.size(), 3);
    EXPECT_TRUE(words[0].startsWith("January 1996"));
    EXPECT_TRUE(words[1].startsWith("February 1996"));
    EXPECT_TRUE(words[2].startsWith("March 1996"));
}

// --- Weekly calendar ---------------------------------------------------------------------------

TEST_F(ListingsTest, WeeklyCalendarPrintsSundayToSaturdayInRows) {
    Appt(QDate(1995, 12, 31), "09:00 AM", "10:00 AM", "Sunday brunch");
    Appt(kFriday, "03:00 PM", "04:00 PM", "Friday review");
    DayTitle(kFriday, "Payday");
    Appt(QDate(1996, 1, 7), "09:00 AM", "10:00 AM", "Next week");
    // Fifteen items start three minutes apart, from 7:00 to 7:42. The distinct starts fix their
    // order, so it is clear that Busy0 comes first and Busy14 is the one to be cut off.
    for (int i = 0; i < 15; ++i)
        Appt(QDate(1996, 1, 2), StoredTime(QTime(7, i * 3), 0), StoredTime(QTime(8, 0), 0),
             QString("Busy%1").arg(i));
    // Starting in midweek shows that the listing goes back to the Sunday before, here into the
    // previous year.
    run.start = QDate(1996, 1, 3);  // a Wednesday
    const QList<PdfPage> pages = Print(5);
    ASSERT_EQ(pages.size(), 1);
    const PdfPage& page = pages[0];
    const QString words = test::Words(page);
    EXPECT_TRUE(words.startsWith("December 31, 1995 - January 06, 1996")) << words.toStdString();
    EXPECT_TRUE(words.contains("09:00 AM-10:00 AM Sunday brunch"));
    EXPECT_TRUE(words.contains("03:00 PM-04:00 PM Friday review"));
    EXPECT_FALSE(words.contains("Next week"));
    // Rows of one eighth of the panel: Sunday's is the second, Friday's the seventh.
    const double row = 9.75 / 8 * kPt, top = (kMargin + 0.5) * kPt;
    // Uses the middle of the word, so text that touches a row's edge still counts for the row it
    // mostly lies in. Rows are 87.75 points high and counted from 0: row 0 holds the heading,
    // Sunday is 1, Tuesday 3 and Friday 6.
    const auto rowOf = [&](const QString& word) {
        const PdfWord w = page.Find(word).value(0);
        return int(((w.yMin + w.yMax) / 2 - top) / row);
    };
    EXPECT_EQ(rowOf("Sunday"), 1);
    EXPECT_EQ(rowOf("brunch"), 1);
    EXPECT_EQ(rowOf("Friday"), 6);
    EXPECT_EQ(rowOf("review"), 6);
    EXPECT_EQ(rowOf("Payday"), 6);
    // Tuesday's row is full before its last items.
    EXPECT_TRUE(words.contains("..."));
    EXPECT_FALSE(words.contains("Busy14"));
    EXPECT_EQ(rowOf("Busy0"), 3);
    // The day number in triple size.
    const PdfWord five = page.Find("5").value(0);
    // The limit is 2.5 times, not 3, to leave room for differences in how the heights of digits
    // and of words are measured.
    EXPECT_GT(five.Height(), 2.5 * page.Find("review").value(0).Height());
}

// --- To-do list --------------------------------------------------------------------------------

TEST_F(ListingsTest, ToDoListPrintsOpenItemsUpToTheDayThatPassTheFilter) {
    const QString passes = "100000000000000000", fails = "010000000000000000";
    // Each item tests one rule: an open one from an earlier day is carried forward, today's is
    // listed, a finished one is dropped, tomorrow's is not due yet, and the last fails the filter.
    Todo(kFriday.addDays(-2), "A", "Old open", passes, "Call back first");
    Todo(kFriday, "B", "Today open", passes);
    Todo(kFriday, "X", "Today done", passes);
    Todo(kFriday.addDays(1), "C", "Tomorrow open", passes);
    Todo(kFriday, "A", "Hidden open", fails);
    todoFilter = {passes, FilterLogic::All};
    const QList<PdfPage> pages = Print(1);
    ASSERT_EQ(pages.size(), 1);
    const QString words = test::Words(pages[0]);
    EXPECT_TRUE(InOrder(words, {"ToDo List for Friday, January 5, 1996", "January 1996",
                                "A - Old open", "Call back first", "B - Today open"}))
        << words.toStdString();
    for (const char* absent : {"Today done", "Tomorrow", "Hidden"})
        EXPECT_FALSE(words.contains(absent)) << absent;
    // The notes stand below their item, indented by a quarter inch, 18 points, from the priority
    // letter.
    const PdfWord item = pages[0].Find("Old").value(0), note = pages[0].Find("Call").value(0);
    EXPECT_NEAR(note.xMin - pages[0].Find("A").value(0).xMin, 0.25 * kPt, 2);
    EXPECT_GT(note.yMin, item.yMax);
}

// --- Day plan ----------------------------------------------------------------------------------

TEST_F(ListingsTest, DayPlanDrawsTheGridFromDayStartAndListsTheDaysToDos) {
    const QString passes = "100000000000000000", fails = "010000000000000000";
    Appt(kFriday, "09:00 AM", "10:00 AM", "Standup", passes);
    Appt(kFriday, "07:00 AM", "07:30 AM", "Too early", passes);
    Appt(kFriday, "09:00 PM", "09:30 PM", "At the end", passes);
    Todo(kFriday.addDays(-3), "A", "Open earlier", passes);
    Todo(kFriday, "B", "Open filtered", fails);
    // Fails the filter and is still expected: an item finished on the printed day is listed
    // whatever its categories, while an open one has to pass. Finished items of other days are
    // left out even when they pass.
    Todo(kFriday, "X", "Done today", fails);
    Todo(kFriday.addDays(-1), "X", "Done yesterday", passes);
    apptFilter = todoFilter = {passes, FilterLogic::All};
    // 480 minutes, 8:00 AM. The grid's last label comes 13 hours later at 9:00 PM, so an
    // appointment starting then still shows, while one over by 7:30 AM does not.
    dayStart = 8 * 60;
    const QList<PdfPage> pages = Print(7);
    ASSERT_EQ(pages.size(), 1);
    const PdfPage& page = pages[0];
    const QString words = test::Words(page);
    EXPECT_TRUE(words.contains("Day Plan for: Friday, January 5, 1996"));
    EXPECT_TRUE(words.contains("Standup"));
    EXPECT_TRUE(words.contains("At the end"));
    EXPECT_FALSE(words.contains("Too early"));
    EXPECT_TRUE(words.contains("A - Open earlier"));
    EXPECT_TRUE(words.contains("X - Done today"));
    EXPECT_FALSE(words.contains("Open filtered"));
    EXPECT_FALSE(words.contains("Done yesterday"));
    // Labels every half hour from 8 AM to 9 PM; one minute is the length / 900.
    const QList<PdfWord> eight = page.Find("08:00"), nine = page.Find("09:00");
    ASSERT_FALSE(eight.isEmpty());
    ASSERT_FALSE(nine.isEmpty());
    // A minute is 9.75 x 72 / 900 = 0.78 points, so the labels of 8:00 and 9:00 must be 46.8
    // points apart.
    EXPECT_NEAR(nine[0].yMin - eight[0].yMin, 60 * 9.75 / 900 * kPt, 1);
    EXPECT_TRUE(page.Has("09:00") && words.contains("09:00 PM"));
    // Must lie within the hour after the 9:00 label and left of the middle, at 315 points; the
    // right half belongs to the to-dos.
    const PdfWord standup = page.Find("Standup").value(0);
    EXPECT_GE(standup.yMin, nine[0].yMin - 1);
    EXPECT_LT(standup.yMax, nine[0].yMin + 60 * 9.75 / 900 * kPt);
    EXPECT_LT(standup.xMax, (kMargin + 0.5 + 7.25 / 2) * kPt);
    EXPECT_GT(page.Find("Open").value(0).xMin, (kMargin + 0.5 + 7.25 / 2) * kPt);
}

TEST_F(ListingsTest, DayPlanLabelsFollowTheClockSetting) {
    // From 13:00 the grid's 13 hours run past midnight, so its last label has to wrap round to
    // 02:00 rather than read 26:00.
    dayStart = 13 * 60;
    timeStyle = 1;
    const QString words = test::Words(Print(7).value(0));
    EXPECT_TRUE(InOrder(words, {"13:00", "13:30", "14:00", "02:00"})) << words.toStdString();
    EXPECT_FALSE(words.contains("PM"));
}

// --- Telephone profile -------------------------------------------------------------------------

TEST_F(ListingsTest, TelephoneProfilePrintsOnePagePerNameWithItsLinkedItems) {
    // The name at index i belongs to position i of a category string. The record below has 1 at
    // positions 0 and 9, so Clients and Suppliers print and Family, at index 1, does not.
    QStringList categoryNames(kCategoryNameCount, QString());
    categoryNames[0] = "Clients";
    categoryNames[9] = "Suppliers";
    categoryNames[1] = "Family";
    ASSERT_TRUE(WriteCategoryNames(files.place.dataDir, categoryNames));
    PhoneRecord r = Listing("Adams, Al", "555-0401");
    r.Company = "Acme Inc.";
    r.Title = "Buyer";
    r.Categories = "100000000100000000";
    r.Notes = "Prefers mornings";
    r.Custom1 = "Blue";
    WritePhone(r);
    WritePhone(Listing("Baker, Bo"));
    // Renames the first custom field, so the value in Custom1 must print as "Colour Blue".
    WriteSetting(files.place, Setting::PLabel[0].key, "Colour", Setting::PLabel[0].selector);
    Todo(kFriday, "A", "Send offer", "010000000000000000", {}, "Adams, Al");
    ApptRecord a = Appointment(kFriday, "10:00 AM", "Visit");
    a.End_Time = "11:00 AM";
    a.Linked_Name = "Adams, Al";
    a.Linked_Book = kWhitePages;
    WriteAppt(a);
    names = {"Adams, Al", "Baker, Bo"};
    // The filter asks for the third category, which neither the to-do nor the visit has. Both are
    // still expected, because the link to the name decides here.
    apptFilter = todoFilter = {"001000000000000000", FilterLogic::All};  // linked items pass anyway
    const QStringList words = PageWords(Print(8));
    const QString shortDate = FormatDate(kFriday, "Short Date");
    ASSERT_EQ(words.size(), 2);
    EXPECT_TRUE(InOrder(
        words[0], {"Telephone Profile: Adams, Al", "Primary Address", "Secondary Address",
                   "Acme Inc.", "Misc.", "Title: Buyer", "Telephone Numbers", "Custom Fields",
                   "Business: 555-0401", "Colour Blue", "Categories", "*Clients", "*Suppliers",
                   "ToDo Status", "A - Send offer (" + shortDate + ")", "Appointment History",
                   shortDate + " - (10:00 AM-11:00 AM) Visit", "Notes:", "Prefers mornings"}))
        << words[0].toStdString();
    EXPECT_FALSE(words[0].contains("*Family"));
    // The second name starts afresh: no continuation mark, and nothing left over from the items
    // linked to the first.
    EXPECT_TRUE(words[1].contains("Telephone Profile: Baker, Bo"));
    EXPECT_FALSE(words[1].contains("(...)"));
    EXPECT_FALSE(words[1].contains("Send offer"));
}

// --- Notes -------------------------------------------------------------------------------------

TEST_F(ListingsTest, NotesPrintUnderTheHeaderWrappedFromATenthOfAnInch) {
    // This layout takes its heading from the run's settings, not from a title of its own.
    run.settings.headerText = "Notes for: Call list";
    QStringList text;
    for (int i = 0; i < 60; ++i) text << QString("word%1").arg(i);
    run.notesText = text.join(" ");
    const QList<PdfPage> pages = Print(9);
    ASSERT_EQ(pages.size(), 1);
    const QString words = test::Words(pages[0]);
    EXPECT_TRUE(words.startsWith("Notes for: Call list")) << words.toStdString();
    EXPECT_TRUE(InOrder(words, {"word0 ", "word30 ", "word59"}));
    const double x = pages[0].Find("word0").value(0).xMin;
    EXPECT_NEAR(x, (kMargin + 0.5 + 0.1) * kPt, 2);
    // Counts the words that start within a point of the first word's left edge. Each begins a
    // line, so more than one means that the text was wrapped back to the same indent.
    int lines = 0;
    for (const PdfWord& w : pages[0].words) lines += std::abs(w.xMin - x) < 1;
    EXPECT_GT(lines, 1);  // wrapped within the panel
    for (const PdfWord& w : pages[0].words) EXPECT_LT(w.xMax, (kMargin + 0.5 + 7.25) * kPt + 1);
}

// --- The run -------------------------------------------------------------------------------------

TEST_F(ListingsTest, TheRunsOrientationIsUsedAndTheDevicesOwnPutBack) {
    // "2" asks for landscape while the writer is made in portrait, so the run has to turn the page
    // itself.
    run.settings.orientation = "2";
    run.settings.width = "9.00";
    run.settings.length = "7.00";
    run.layout = 9;
    run.notesText = "Across";
    ListingSources sources(files);
    auto writer = test::MakePdfWriter(dir.file("wide.pdf"), QPageLayout::Portrait, kMargin);
    ASSERT_EQ(PrintListing(run, sources, *writer, host), isam::code::Ok);
    // Checked on the live writer, before it is destroyed: the device's own orientation is back
    // although the page was printed across.
    EXPECT_EQ(writer->pageLayout().orientation(), QPageLayout::Portrait);
    // Ends the writer so that the file is complete before it is read, as the inner scope does in
    // Print.
    writer.reset();
    const QList<PdfPage> pages = test::ReadPdf(dir.file("wide.pdf"));
    ASSERT_EQ(pages.size(), 1);
    // Letter paper on its side: 11 x 72 = 792 points wide and 8.5 x 72 = 612 high.
    EXPECT_DOUBLE_EQ(pages[0].width, 792);
    EXPECT_DOUBLE_EQ(pages[0].height, 612);
    EXPECT_TRUE(pages[0].Has("Across"));
}

TEST_F(ListingsTest, CalendarsReadOnlyTheirOwnDays) {
    // A month of records inside a year of them: the month's listing reads the month.
    const QDate from(1995, 7, 1);
    // Three appointments on each of 366 days, since the year includes February 29, 1996: 1,098
    // records. Reading them all would far exceed every limit below.
    for (QDate d = from; d < from.addYears(1); d = d.addDays(1))
        for (int h = 9; h < 12; ++h)
            Appt(d, StoredTime(QTime(h, 0), 0), StoredTime(QTime(h, 30), 0), "Work");
    CountingEngine counting(*engine);
    CalendarFiles counted(counting, host);
    counted.appt = files.appt;
    counted.todo = files.todo;
    ListingSources sources(counted);
    struct Case {
        int layout;
        int records;  // in the period
    };
    // The records in the period: 93 for January, 3 for the single day and 21 for the week.
    for (const Case& c : {Case{6, 31 * 3}, Case{4, 3}, Case{5, 7 * 3}}) {
        SCOPED_TRACE(c.layout);
        counting.reads = 0;
        run.layout = c.layout;
        auto writer = test::MakePdfWriter(dir.file("count.pdf"));
        ASSERT_EQ(PrintListing(run, sources, *writer, host), isam::code::Ok);
        // The lower bound shows that the listing really went through the counting engine; the
        // upper one allows three extra reads, such as one that meets the end of the range.
        EXPECT_GE(counting.reads, c.records);
        EXPECT_LE(counting.reads, c.records + 3);
    }
}

TEST_F(ListingsTest, CancelBetweenPagesStopsALongListing) {
    // The zero-padded numbers keep the names in numeric order, so Name299 is the last and must be
    // missing once the listing is stopped.
    for (int i = 0; i < 300; ++i) WritePhone(Listing(QString("Name%1").arg(i, 3, 10, QChar('0'))));
    ASSERT_EQ(ReadNamesInRange(files, {}, u'A', u'Z', names), isam::code::Ok);
    struct StopAtSecond : PrintProgress {
        // Notes each call before deciding: after the first, `told` has one entry and printing goes
        // on; after the second it has two and the answer is false.
        bool Continue(int done, int total) override {
            told << std::pair(done, total);
            return told.size() < 2;
        }
        QList<std::pair<int, int>> told;
    } progress;
    ListingSources sources(files);
    sources.names = names;
    sources.progress = &progress;
    const QList<PdfPage> pages = Print(2, sources);
    ASSERT_EQ(progress.told.size(), 2);
    // The total is the number of names, not of pages; the amount done must grow from one call to
    // the next.
    EXPECT_EQ(progress.told[0].second, 300);
    EXPECT_LT(progress.told[0].first, progress.told[1].first);
    EXPECT_EQ(pages.size(), 3);  // the first page, the one after it, and the one Cancel ended
    EXPECT_FALSE(PageWords(pages).join(" ").contains("Name299"));
    // Pending events are processed once for each time the progress object was asked, which is what
    // lets a Cancel click arrive during a long listing.
    EXPECT_EQ(host.ProcessEventsCalls(), 2);
}

TEST_F(ListingsTest, AFailedReadIsShownAndEndsTheListing) {
    // Closing the file behind the listing's back makes its first read fail with BadHandle. The
    // code must come back from PrintListing, be shown once as a message, and leave the pointer as
    // it was.
    engine->VMXClose(files.appt);
    run.layout = 4;
    ListingSources sources(files);
    auto writer = test::MakePdfWriter(dir.file("fail.pdf"));
    EXPECT_EQ(PrintListing(run, sources, *writer, host), isam::code::BadHandle);
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, DbErrorText(isam::code::BadHandle));
    EXPECT_EQ(host.CurrentPointer(), Pointer::Default);
    // The handle was closed above, so it is cleared here to keep later use of `files` from
    // touching it again.
    files.appt = isam::kNoHandle;
}

}  // namespace
}  // namespace oravel
