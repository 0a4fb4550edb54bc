// The calendar window and the day window: what the week, month and year views and the day
// window read from the appointment file (by key range only), the layout of a month, cell zoom,
// period tabs, the font-size pop-up, and the day window's commands, driven through objectNames
// and the scripted host.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <memory>

#include "days/calendar_logic.h"
#include "days/day_lists.h"
#include "days/item_marks.h"
#include "platform/text/datetext.h"
#include "store/settings.h"
#include "support/calendar_set.h"
#include "support/forwarding_engine.h"
#include "support/widget_actions.h"
#include "ui/views/calendar_window.h"
#include "ui/views/day_view.h"

namespace oravel {
namespace {

using test::ClickAt;
using test::Find;
using test::PressKey;

namespace code = isam::code;

// Category fields are 18 characters long, one position per category. The two constants set
// different positions, so a filter on one never matches a record that carries only the other.
constexpr char kWork[] = "100000000000000000";
constexpr char kHome[] = "010000000000000000";

// The clock and the selected day are both Wednesday, February 14, 1996. That year is a leap year
// and its February starts on a Thursday, which gives the month layout an offset of 4 and 29 days;
// many row and column numbers below follow from this.
class CalendarWindowTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_NO_FATAL_FAILURE(OpenFileSets());
        host.SetNow(QDateTime(QDate(1996, 2, 14), QTime(9, 30)));
        state.selected = QDate(1996, 2, 14);
    }

    // Returns the key the record was stored under. Records are in the work category unless a test
    // says otherwise, so a filter on home hides them by default.
    QString PutAppt(const QDate& day, const QString& start, const QString& description,
                    const QString& categories = kWork) {
        ApptRecord r = Appointment(day, start, description);
        r.Categories = categories;
        return WriteAppt(r);
    }
    // A title is an appointment record of another type, with both times at midnight. Its
    // description appears in the views without a time.
    QString PutTitle(const QDate& day, const QString& description, const QString& color = "red",
                     const QString& categories = kWork) {
        ApptRecord r;
        BlankAppt(r);
        r.Type = ApptType::DayTitle;
        r.Date = StoredDate(day);
        r.Start_Time = "12:00 AM";
        r.End_Time = "12:00 AM";
        r.Description = description;
        r.Color = color;
        r.Categories = categories;
        return WriteAppt(r);
    }
    // Notes share the appointment file but belong in neither the day texts, the year marks nor the
    // day window's rows; tests store one to see that it stays out.
    void PutDayNotes(const QDate& day) {
        ApptRecord r;
        BlankAppt(r);
        r.Type = ApptType::DayNotes;
        r.Date = StoredDate(day);
        r.Description = "Notes for Today";
        r.Notes = "bring the cake";
        WriteAppt(r);
    }
    // A record stored under a key of one day whose date text names another.
    void PutStray(const QDate& keyDay, const QDate& textDay) {
        ApptRecord r;
        BlankAppt(r);
        r.Type = ApptType::Appt;
        r.Date = StoredDate(textDay);
        r.Start_Time = "11:00 AM";
        r.Description = "Stray";
        // The key is built from keyDay and put straight through the engine, so that it can
        // disagree with the Date field, which comes from textDay.
        ASSERT_EQ(engine->VMXPut(files.appt, DateTimeKey(keyDay, QTime(11, 0)), ToFields(r),
                                 isam::put::Write),
                  code::Ok);
    }
    // A February of 1996 with a bit of everything.
    void FillFebruary() {
        // The records of the 14th are written out of time order, so the sorted texts expected
        // later must come from the key order and not from the order of writing.
        PutTitle(QDate(1996, 2, 14), "Valentine");
        PutAppt(QDate(1996, 2, 14), "02:30 PM", "Flowers");
        PutAppt(QDate(1996, 2, 14), "09:00 AM", "Dentist");
        PutAppt(QDate(1996, 2, 14), "10:00 AM", "Gym", kHome);
        PutDayNotes(QDate(1996, 2, 14));
        PutAppt(QDate(1996, 2, 1), "08:00 AM", "First");
        PutAppt(QDate(1996, 2, 29), "05:00 PM", "Leap");
        // January 31 and March 1 lie directly beside the month, where a range that is one day too
        // wide would pick them up.
        PutAppt(QDate(1996, 1, 31), "08:00 AM", "January");
        PutAppt(QDate(1996, 3, 1), "08:00 AM", "March");
        PutStray(QDate(1996, 2, 20), QDate(1996, 2, 21));
    }

    // Goes through the window's own layout, so a test can name a day without working out its cell.
    // The day must belong to the month shown.
    static QTableWidgetItem* CellOfDay(CalendarWindow& cal, int day) {
        return cal.Table()->item(cal.Layout().RowOf(day), cal.Layout().ColumnOf(day));
    }

    MainState state{files};
};

// --- Reads -------------------------------------------------------------------------------------

TEST_F(CalendarWindowTest, DayTextsGiveTheTitleThenTimesOfTheDayWithinTheRangeOnly) {
    FillFebruary();
    QMap<QDate, QString> texts;
    // Both ends of the range are included: the records of the 1st and of the 29th are expected
    // below.
    ReadDayTexts(files, QDate(1996, 2, 1), QDate(1996, 2, 29), {}, 0, texts);
    // Each entry ends in two carriage returns, the last one too. The title comes first and has no
    // time; the notes record adds nothing.
    EXPECT_EQ(texts.value(QDate(1996, 2, 14)),
              "Valentine\r\r09:00 AM Dentist\r\r10:00 AM Gym\r\r02:30 PM Flowers\r\r");
    EXPECT_EQ(texts.value(QDate(1996, 2, 1)), "08:00 AM First\r\r");
    EXPECT_EQ(texts.value(QDate(1996, 2, 29)), "05:00 PM Leap\r\r");
    // Days outside the range, and a record whose date text is not its key's day, stay out.
    EXPECT_EQ(texts.keys(),
              (QList<QDate>{QDate(1996, 2, 1), QDate(1996, 2, 14), QDate(1996, 2, 29)}));

    // The filter covers titles as well as appointments. With home required only Gym remains; with
    // home excluded the work title and the two work appointments remain.
    CategoryFilter home{kHome, FilterLogic::All};
    EXPECT_EQ(DayText(files, QDate(1996, 2, 14), home, 0), "10:00 AM Gym\r\r");
    CategoryFilter notHome{kHome, FilterLogic::None};
    EXPECT_EQ(DayText(files, QDate(1996, 2, 14), notHome, 0),
              "Valentine\r\r09:00 AM Dentist\r\r02:30 PM Flowers\r\r");
    EXPECT_EQ(DayText(files, QDate(1996, 2, 13), {}, 0), "");
    // For display, each pair of carriage returns between entries becomes one line feed and the
    // closing pair is dropped, so a cell has no blank last line.
    EXPECT_EQ(DayTextForDisplay("Valentine\r\r09:00 Dentist\r\r"), "Valentine\n09:00 Dentist");
}

// A set whose clock setting was changed holds times stored in both styles: the views show each
// in the current style, the start from its key.
TEST_F(CalendarWindowTest, TimesAreShownInTheCurrentClockStyleWhicheverStyleStoredThem) {
    const QDate day(1996, 2, 14);
    // One record holds 24-hour times with seconds and the other 12-hour times, as a file would
    // after the clock setting was switched between the two writes.
    ApptRecord early = Appointment(day, "08:00:00", "Stored 24");
    early.End_Time = "09:30:00";
    WriteAppt(early);
    ApptRecord late = Appointment(day, "06:00 PM", "Stored 12");
    late.End_Time = "07:00 PM";
    WriteAppt(late);

    struct Case {
        int timeStyle;
        QString dayText;
        QStringList startsAndEnds;  // of the day window's rows
    };
    const Case cases[] = {
        {0,
         "08:00 AM Stored 24\r\r06:00 PM Stored 12\r\r",
         {"08:00 AM", "09:30 AM", "06:00 PM", "07:00 PM"}},
        {1, "08:00 Stored 24\r\r18:00 Stored 12\r\r", {"08:00", "09:30", "18:00", "19:00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeStyle);
        EXPECT_EQ(DayText(files, day, {}, c.timeStyle), c.dayText);
        DayViewListing listing;
        ReadDayView(files, day, {}, c.timeStyle, listing);
        QStringList times;
        // Start and end are appended in pairs, so row n of the listing has its start at index 2n
        // and its end at 2n + 1.
        for (const DayViewRow& row : listing.rows) times << row.start << row.end;
        EXPECT_EQ(times, c.startsAndEnds);

        // The windows follow the setting the main window read.
        state.timeStyle = c.timeStyle;
        // Both windows are built inside the loop, after timeStyle is set, so each is filled with
        // the style of its case.
        CalendarWindow cal(state);
        EXPECT_EQ(CellOfDay(cal, 14)->text(), DayTextForDisplay(c.dayText));
        DayView view(state, day);
        // Grid row 1 is the evening appointment, whose start is at index 2 of the list: 06:00 PM
        // in style 0 and 18:00 in style 1.
        EXPECT_EQ(Find<QTableWidget>(view, "ApptGrid")->item(1, 0)->text(), c.startsAndEnds[2]);
    }
}

TEST_F(CalendarWindowTest, YearMarksColourTheDaysAsTheMonthGridDoes) {
    PutTitle(QDate(1996, 7, 4), "Fourth", "blue");
    PutAppt(QDate(1996, 7, 4), "09:00 AM", "Parade");
    // Nine appointments, at 1 through 9 AM, fall on one day; the map still holds a single mark for
    // it.
    for (int h = 1; h <= 9; ++h) PutAppt(QDate(1996, 3, 5), QString("0%1:00 AM").arg(h), "Busy");
    PutAppt(QDate(1996, 12, 31), "11:00 PM", "Party", kHome);
    PutDayNotes(QDate(1996, 5, 5));
    PutAppt(QDate(1995, 12, 31), "08:00 AM", "Last year");
    PutAppt(QDate(1997, 1, 1), "08:00 AM", "Next year");

    QMap<QDate, int> marks;
    ReadYearMarks(files, 1996, {}, marks);
    // July 4 has a title and an appointment, and the title's colour wins. May 5 has only notes and
    // gets no mark, and the days on either side of the year, December 31, 1995 and January 1,
    // 1997, are left out.
    EXPECT_EQ(marks, (QMap<QDate, int>{{QDate(1996, 3, 5), kMonthDayApptPalette},
                                       {QDate(1996, 7, 4), MonthDayTitlePalette("blue")},
                                       {QDate(1996, 12, 31), kMonthDayApptPalette}}));
    // The map still holds the marks of the first call. The home-only December 31 must be gone
    // afterwards, so the read has to replace the old content and not just add to it.
    ReadYearMarks(files, 1996, CategoryFilter{kWork, FilterLogic::All}, marks);
    EXPECT_FALSE(marks.contains(QDate(1996, 12, 31)));
    EXPECT_TRUE(marks.contains(QDate(1996, 3, 5)));
}

TEST_F(CalendarWindowTest, DayViewListingHasTheDaysAppointmentsAndTitleOnly) {
    FillFebruary();
    DayViewListing listing;
    ReadDayView(files, QDate(1996, 2, 14), {}, 0, listing);
    // The title and the notes are not rows: of the five records on the 14th, only the three
    // appointments are listed, and the title is reported in its own fields.
    ASSERT_EQ(listing.rows.size(), 3);
    EXPECT_EQ(listing.rows.at(0).description, "Dentist");
    EXPECT_EQ(listing.rows.at(0).start, "09:00 AM");
    EXPECT_EQ(listing.rows.at(2).description, "Flowers");
    EXPECT_EQ(listing.rows.at(2).key, DateTimeKey(QDate(1996, 2, 14), QTime(14, 30)));
    EXPECT_TRUE(listing.hasTitle);
    EXPECT_EQ(listing.title, "Valentine");
    EXPECT_EQ(listing.titlePalette, DayTitlePalette("red"));

    // The same listing is passed again, so the read must clear the earlier rows and reset
    // hasTitle; the title is in the work category and the home filter hides it.
    ReadDayView(files, QDate(1996, 2, 14), CategoryFilter{kHome, FilterLogic::All}, 0, listing);
    ASSERT_EQ(listing.rows.size(), 1);
    EXPECT_FALSE(listing.hasTitle);

    // The stray record is read with the days around the 21st but its key names the 20th.
    ReadDayView(files, QDate(1996, 2, 21), {}, 0, listing);
    ASSERT_EQ(listing.rows.size(), 1);
    EXPECT_EQ(listing.rows.at(0).description, "Stray");
    // The 20th, the day of its key, does not list the stray: here the date text decides.
    // ReadDayTexts is stricter and leaves such a record out on both days.
    ReadDayView(files, QDate(1996, 2, 20), {}, 0, listing);
    EXPECT_TRUE(listing.rows.isEmpty());
}

TEST_F(CalendarWindowTest, ReadsCostTheDaysShownNotTheFile) {
    // Three appointments on every day of 1990 through 1999.
    QList<isam::PutItem> items;
    // Ten years have 3652 days, so the file gets 10956 records. A read that walked the whole file
    // would go far beyond the limits set below.
    for (QDate d(1990, 1, 1); d.year() < 2000; d = d.addDays(1)) {
        for (int h : {8, 12, 16}) {
            ApptRecord r;
            BlankAppt(r);
            r.Type = ApptType::Appt;
            r.Date = StoredDate(d);
            r.Start_Time = StoredTime(QTime(h, 0), 0);
            r.Description = "x";
            items.push_back({ApptRecordKey(r), ToFields(r), isam::put::Write});
        }
    }
    QList<int> codes;
    ASSERT_EQ(engine->VMXPutMany(files.appt, items, codes), code::Ok);

    // The records read are counted, to show a month costs its own records and not the file's.
    test::ReadCountingEngine counting(*engine);
    // A second CalendarFiles uses the counting engine with the handle that is already open, so the
    // reads see the same records and each get passes through the counter.
    CalendarFiles counted(counting, host);
    counted.appt = files.appt;
    QMap<QDate, QString> texts;
    ReadDayTexts(counted, QDate(1996, 2, 1), QDate(1996, 2, 29), {}, 0, texts);
    EXPECT_EQ(texts.size(), 29);
    // February 1996 has 29 days of three records, 87 in all. The 3 spare gets leave room for work
    // at the ends of the range, such as the read that finds its end.
    EXPECT_LE(counting.gets, 29 * 3 + 3);

    counting.gets = 0;
    QMap<QDate, int> marks;
    ReadYearMarks(counted, 1996, {}, marks);
    EXPECT_EQ(marks.size(), 366);
    // The limit is 735 gets, while the year holds 1098 records, so reading each appointment would
    // fail. After finding a day's mark the read has to skip to the next day.
    EXPECT_LE(counting.gets, 366 * 2 + 3);  // one seek per day, however full the day

    counting.gets = 0;
    DayViewListing listing;
    ReadDayView(counted, QDate(1996, 2, 14), {}, 0, listing);
    EXPECT_EQ(listing.rows.size(), 3);
    // Nine records are three days' worth: the day window also reads the days next to the one asked
    // for, which is how it meets a record whose key and date text differ.
    EXPECT_LE(counting.gets, 9 + 3);
}

TEST_F(CalendarWindowTest, MonthLayoutUsesASixthRowOnlyWhenTheMonthNeedsIt) {
    // The offset is the weekday of the 1st, counted from Sunday as 0, and the rows are offset plus
    // days, divided by 7 and rounded up. November 2025 has 6 + 30 = 36 cells and needs 6 rows;
    // February 2025 has 6 + 28 = 34 and needs 5.
    struct Case {
        QDate day;
        int offset, rows;
    } cases[] = {
        {QDate(1996, 2, 14), 4, 5}, {QDate(2025, 11, 20), 6, 6},  // the 1st a Saturday, 30 days
        {QDate(2026, 8, 1), 6, 6},                                // the 1st a Saturday, 31 days
        {QDate(2025, 2, 1), 6, 5},                                // the 1st a Saturday, 28 days
        {QDate(2015, 2, 10), 0, 4}, {QDate(2024, 3, 31), 5, 6},   // the 1st a Friday, 31 days
    };
    for (const Case& c : cases) {
        const MonthLayout m = MonthLayout::Of(c.day);
        EXPECT_EQ(m.offset, c.offset) << qPrintable(c.day.toString());
        EXPECT_EQ(m.Rows(), c.rows) << qPrintable(c.day.toString());
        // The day of a cell is (row - 1) × 7 + column + 1 - (weekday of the 1st - 1), with the
        // heading as row 0 and Sunday as column 0.
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 7; ++column) {
                // Rows count from 0 here, without the heading. In February 1996, row 2 and column
                // 3 give 2 × 7 + 3 + 1 - 4 = 14. Six rows are tried even for shorter months, so
                // cells past the last day must give 0 as well.
                const int expected = row * 7 + column + 1 - c.offset;
                EXPECT_EQ(m.DayAt(row, column), expected >= 1 && expected <= m.days ? expected : 0);
            }
        // RowOf and ColumnOf must undo DayAt; the last day is the one that would fall outside if
        // the row count were too small.
        EXPECT_EQ(m.DayAt(m.RowOf(m.days), m.ColumnOf(m.days)), m.days);
    }
}

TEST_F(CalendarWindowTest, PeriodDatesAndFontSizes) {
    const QDate today(1996, 2, 14), shown(1996, 5, 20);
    // A step by months lands on the 1st, whatever day was shown, so no month can be too short for
    // it. A step of 0 returns today and ignores the day shown.
    EXPECT_EQ(PeriodDate(CalView::Month, -1, shown, today), QDate(1996, 4, 1));
    EXPECT_EQ(PeriodDate(CalView::Month, 1, QDate(1996, 12, 31), today), QDate(1997, 1, 1));
    EXPECT_EQ(PeriodDate(CalView::Month, 0, shown, today), today);
    EXPECT_EQ(PeriodDate(CalView::Year, -1, shown, today), QDate(1995, 5, 20));
    // A step by years keeps month and day, except that February 29 becomes the 28th in a year
    // without that day.
    EXPECT_EQ(PeriodDate(CalView::Year, 1, QDate(1996, 2, 29), today), QDate(1997, 2, 28));
    EXPECT_EQ(PeriodDate(CalView::Year, 0, shown, today), today);

    EXPECT_EQ(CalFontFamily(6.75), "MS Sans Serif");  // rounds to 7
    EXPECT_EQ(CalFontFamily(6.00), "Small Fonts");
    EXPECT_EQ(CalFontFamily(3.75), "Small Fonts");
    EXPECT_EQ(CalFontPointSize("9.75"), 9.75);
    // Text that is not a number, or a size below zero, falls back to 8.25, the size the window
    // also starts with when none was chosen.
    EXPECT_EQ(CalFontPointSize("large"), 8.25);
    EXPECT_EQ(CalFontPointSize("-3"), 8.25);
}

// --- The calendar window -----------------------------------------------------------------------

TEST_F(CalendarWindowTest, MonthViewShowsTheSelectedMonthsDayTexts) {
    FillFebruary();
    CalendarWindow cal(state);
    cal.resize(700, 500);
    cal.show();
    EXPECT_EQ(cal.View(), CalView::Month);
    EXPECT_EQ(cal.windowTitle(), "February 1996 (Right Click-Fontsize)");
    QTableWidget* table = Find<QTableWidget>(cal, "CalGrid");
    ASSERT_NE(table, nullptr);
    // An offset of 4 and 29 days make 33 cells, which fit in five rows.
    EXPECT_EQ(table->rowCount(), 5);
    QStringList headings;
    for (int c = 0; c < 7; ++c) headings << table->horizontalHeaderItem(c)->text();
    EXPECT_EQ(headings, (QStringList{"Sun", "Mon", "Tues", "Weds", "Thurs", "Fri", "Sat"}));
    EXPECT_EQ(CellOfDay(cal, 14)->text(),
              "Valentine\n09:00 AM Dentist\n10:00 AM Gym\n02:30 PM Flowers");
    EXPECT_EQ(CellOfDay(cal, 1)->text(), "08:00 AM First");
    EXPECT_EQ(CellOfDay(cal, 21)->text(), "");
    EXPECT_EQ(table->item(0, 0)->text(), "");  // the Sunday before the 1st
    // The current cell is today.
    EXPECT_EQ(table->currentRow(), cal.Layout().RowOf(14));
    EXPECT_EQ(table->currentColumn(), cal.Layout().ColumnOf(14));
    // Every column a seventh of the table, the rows sharing its height.
    EXPECT_LE(std::abs(table->columnWidth(0) - table->columnWidth(6)), 1);
    const int below = table->viewport()->height();
    // Row heights are whole pixels, so five equal rows can miss the viewport's height by a few
    // pixels.
    EXPECT_NEAR(table->rowHeight(0) * 5, below, 5);

    // The main window's filter applies.
    state.apptFilter = CategoryFilter{kHome, FilterLogic::All};
    // The filter is set before this second window is built, so its first fill already applies it.
    CalendarWindow filtered(state);
    EXPECT_EQ(CellOfDay(filtered, 14)->text(), "10:00 AM Gym");
    EXPECT_EQ(CellOfDay(filtered, 1)->text(), "");
}

TEST_F(CalendarWindowTest, PeriodTabsMoveByMonthsAndYears) {
    PutAppt(QDate(1996, 3, 1), "08:00 AM", "March");
    PutAppt(QDate(1997, 2, 3), "08:00 AM", "Next year");
    CalendarWindow cal(state);
    QTabBar* period = Find<QTabBar>(cal, "PeriodTabs");
    ASSERT_NE(period, nullptr);
    EXPECT_EQ(period->tabText(0), "&Last Month");
    EXPECT_EQ(period->tabText(2), "&Next Month");

    period->setCurrentIndex(2);  // as its mnemonic does
    EXPECT_EQ(cal.Shown(), QDate(1996, 3, 1));
    EXPECT_EQ(cal.windowTitle(), "March 1996 (Right Click-Fontsize)");
    EXPECT_EQ(CellOfDay(cal, 1)->text(), "08:00 AM March");
    EXPECT_EQ(cal.Table()->rowCount(), 6);  // March 1996 starts on a Friday
    // QTabBar sends no change signal when the current index is set again, so the repeated step
    // calls ShowPeriod directly. Each step starts from the month shown: March leads to April 1.
    cal.ShowPeriod(1);                      // the same tab again
    EXPECT_EQ(cal.Shown(), QDate(1996, 4, 1));
    period->setCurrentIndex(0);
    EXPECT_EQ(cal.Shown(), QDate(1996, 3, 1));
    // The middle tab goes back to today, February 14, and not to the 1st of the month.
    period->setCurrentIndex(1);
    EXPECT_EQ(cal.Shown(), QDate(1996, 2, 14));

    QTabBar* views = Find<QTabBar>(cal, "ViewTabs");
    views->setCurrentIndex(2);
    EXPECT_EQ(cal.View(), CalView::Year);
    EXPECT_EQ(period->tabText(1), "&This Year");
    // The middle tab was current until now, so this is a real change of index and sends the
    // signal. The year step keeps February 14, and the marks are read again for 1997.
    period->setCurrentIndex(2);
    EXPECT_EQ(cal.Shown(), QDate(1997, 2, 14));
    EXPECT_TRUE(cal.YearMarks().contains(QDate(1997, 2, 3)));

    views->setCurrentIndex(0);
    EXPECT_EQ(cal.View(), CalView::Week);
    // The window was never shown, so isVisible() would be false for the tabs in any case;
    // isHidden() is true only because the week view hid them.
    EXPECT_TRUE(period->isHidden());
}

TEST_F(CalendarWindowTest, WeekViewGivesEveryWeekTheWholeHeight) {
    FillFebruary();
    CalendarWindow cal(state);
    cal.resize(700, 500);
    cal.show();
    cal.ShowView(CalView::Week);
    QTableWidget* table = cal.Table();
    // The height left for rows is the table's height without its frame, above and below, and
    // without the heading. Each week gets exactly this much, so one week is seen at a time.
    const int available =
        table->height() - 2 * table->frameWidth() - table->horizontalHeader()->height();
    for (int row = 0; row < table->rowCount(); ++row) EXPECT_EQ(table->rowHeight(row), available);
    // Today's week fills the table.
    EXPECT_EQ(table->rowAt(0), cal.Layout().RowOf(14));
    // The first and the last pixel line belong to the same row, so the week of the 14th covers the
    // whole area.
    EXPECT_EQ(table->rowAt(available - 1), cal.Layout().RowOf(14));
    // Zoom is ignored here.
    table->setCurrentCell(cal.Layout().RowOf(20), cal.Layout().ColumnOf(20));
    // A zoom row of -1 means that no cell is enlarged.
    EXPECT_EQ(cal.ZoomRow(), -1);
    EXPECT_EQ(CellOfDay(cal, 14)->text(),
              "Valentine\n09:00 AM Dentist\n10:00 AM Gym\n02:30 PM Flowers");
}

TEST_F(CalendarWindowTest, SelectingACellZoomsItAndTheLastOneShrinksBack) {
    CalendarWindow cal(state);
    cal.resize(700, 500);
    cal.show();
    QTableWidget* table = cal.Table();
    // Making a cell current that already is current would send no change signal, so the later
    // selection of the 14th needs this move first. With an offset of 4 the first cell holds no
    // day.
    table->setCurrentCell(0, 0);  // away from today, which the window opened on
    QList<int> widths, heights;
    for (int c = 0; c < 7; ++c) widths << table->columnWidth(c);
    for (int r = 0; r < table->rowCount(); ++r) heights << table->rowHeight(r);

    const int row = cal.Layout().RowOf(14), column = cal.Layout().ColumnOf(14);  // Wednesday
    table->setCurrentCell(row, column);
    EXPECT_EQ(cal.ZoomRow(), row);
    EXPECT_EQ(cal.ZoomColumn(), column);
    // The zoomed cell's column becomes three times as wide and its row twice as high. The other
    // columns keep their width, so the table outgrows its viewport and has to scroll.
    EXPECT_EQ(table->columnWidth(column), 3 * widths.at(column));
    EXPECT_EQ(table->rowHeight(row), 2 * heights.at(row));
    EXPECT_EQ(table->columnWidth(0), widths.at(0));

    // A cell in the last column: the first zoom returns, the table scrolls to the new one.
    const int lastRow = cal.Layout().RowOf(24), lastColumn = cal.Layout().ColumnOf(24);
    table->setCurrentCell(lastRow, lastColumn);
    EXPECT_EQ(table->columnWidth(column), widths.at(column));
    EXPECT_EQ(table->rowHeight(row), heights.at(row));
    EXPECT_EQ(table->columnWidth(lastColumn), 3 * widths.at(lastColumn));
    EXPECT_EQ(table->rowHeight(lastRow), 2 * heights.at(lastRow));
    // visualItemRect() is in viewport coordinates, so the whole enlarged cell is in view only if
    // the viewport's rectangle contains it.
    const QRect zoomed = table->visualItemRect(table->item(lastRow, lastColumn));
    EXPECT_TRUE(table->viewport()->rect().contains(zoomed)) << zoomed.x() << "," << zoomed.y();

    // A cell without a day changes nothing.
    table->setCurrentCell(0, 0);
    EXPECT_EQ(cal.ZoomRow(), lastRow);
    EXPECT_EQ(cal.ZoomColumn(), lastColumn);
}

TEST_F(CalendarWindowTest, TheFontSizePopUpChecksAndStoresTheSize) {
    CalendarWindow cal(state);
    QMenu* menu = cal.FontMenu();
    EXPECT_EQ(menu->objectName(), "mnuFontSize");
    EXPECT_EQ(menu->title(), "&FontSize");
    QStringList sizes, checked;
    for (QAction* a : menu->actions()) {
        sizes << a->text();
        if (a->isChecked()) checked << a->text();
    }
    EXPECT_EQ(sizes, CalFontSizes());
    // Nothing has been chosen yet in this set, so the default size is the one checked.
    EXPECT_EQ(checked, QStringList{"8.25"});

    menu->actions().at(6)->trigger();  // "12.00"
    // The choice is stored when the menu item is triggered, not when the window closes; that is
    // why the second window below finds it while the first is still open.
    EXPECT_EQ(ReadSetting(files.place, Setting::CalFont), "12.00");
    EXPECT_DOUBLE_EQ(cal.Table()->font().pointSizeF(), 12.0);
    EXPECT_EQ(cal.Table()->font().family(), "MS Sans Serif");

    CalendarWindow again(state);
    EXPECT_EQ(again.FontSize(), "12.00");
    EXPECT_DOUBLE_EQ(again.Table()->font().pointSizeF(), 12.0);
    checked.clear();
    for (QAction* a : again.FontMenu()->actions())
        if (a->isChecked()) checked << a->text();
    EXPECT_EQ(checked, QStringList{"12.00"});
    again.SetFontSize("5.25");
    EXPECT_EQ(again.Table()->font().family(), "Small Fonts");
}

TEST_F(CalendarWindowTest, EscapeClosesTheMonthViewButTheYearViewIgnoresKeys) {
    CalendarWindow cal(state);
    cal.show();
    cal.ShowView(CalView::Year);
    // The key goes to the table and to the window itself, since either may have the focus; in the
    // year view neither may close the window.
    PressKey(cal.Table(), Qt::Key_Escape);
    PressKey(&cal, Qt::Key_Escape);
    EXPECT_TRUE(cal.isVisible());
    cal.ShowView(CalView::Month);
    PressKey(&cal, Qt::Key_Escape);
    EXPECT_FALSE(cal.isVisible());
    EXPECT_EQ(cal.result(), QDialog::Rejected);

    CalendarWindow year(state);
    year.show();
    year.ShowView(CalView::Year);
    // The fourth tab is no view but a command, and it closes the year view, which does not react
    // to Escape.
    Find<QTabBar>(year, "ViewTabs")->setCurrentIndex(3);  // "Close"
    EXPECT_FALSE(year.isVisible());
}

TEST_F(CalendarWindowTest, OpeningADayShowsTheDayWindowAndRebuildsTheCell) {
    int refills = 0;
    QDate shownDay;
    // The add button is disabled while these callbacks are unset, and click() does nothing on a
    // disabled button, so they are set before the day window exists.
    state.schedule.editAppointment = [](const QString&) {};
    // Takes the place of the appointment dialog: the preset from the day window is completed and
    // stored at once, as if the user had confirmed it.
    state.schedule.newAppointment = [&](const ApptRecord& preset) {
        ApptRecord r = preset;
        r.Description = "Added";
        WriteAppt(r);
    };
    CalendarWindow cal(state, [&] { ++refills; });
    cal.resize(700, 500);
    cal.show();
    // The queued callback runs when the double-click opens the day window. The added record is
    // therefore in the file before that window returns and the cell is rebuilt.
    host.QueueDialog([&](QObject& dialog) {
        auto& view = static_cast<DayView&>(dialog);
        shownDay = view.Day();
        Find<QPushButton>(dialog, "cmdAddAppt")->click();
        return 1;
    });
    QTableWidget* table = cal.Table();
    const int row = cal.Layout().RowOf(22), column = cal.Layout().ColumnOf(22);
    emit table->cellDoubleClicked(row, column);
    EXPECT_EQ(host.ShownDialogs(), QStringList{"DayView"});
    EXPECT_EQ(shownDay, QDate(1996, 2, 22));
    // The day's start setting is in minutes: 360 / 60 gives the 06:00 AM that the preset carried
    // into the new record.
    EXPECT_EQ(CellOfDay(cal, 22)->text(), "06:00 AM Added");  // Day Start 360
    EXPECT_EQ(refills, 1);

    // A double-click beside the month's days opens nothing.
    emit table->cellDoubleClicked(0, 0);
    EXPECT_EQ(host.ShownDialogs().size(), 1);
}

TEST_F(CalendarWindowTest, YearViewOpensTheClickedDayAndBeepsBesideTheDays) {
    PutAppt(QDate(1996, 7, 4), "09:00 AM", "Parade");
    CalendarWindow cal(state);
    cal.resize(800, 600);
    cal.show();
    cal.ShowView(CalView::Year);
    auto* july = Find<YearMonth>(cal, "YearMonth7");
    ASSERT_NE(july, nullptr);
    EXPECT_EQ(july->First(), QDate(1996, 7, 1));
    EXPECT_TRUE(cal.YearMarks().contains(QDate(1996, 7, 4)));
    QDate opened;
    host.QueueDialog([&](QObject& dialog) {
        opened = static_cast<DayView&>(dialog).Day();
        return 1;
    });
    ClickAt(july, july->DayRect(4).center().toPoint());
    EXPECT_EQ(opened, QDate(1996, 7, 4));
    // July 1996 starts on a Monday: the Sunday cell before it holds no day.
    const QRectF first = july->DayRect(1);
    // One cell width to the left of the 1st is the empty Sunday cell. The click there beeps, and
    // the count of dialogs stays at the one opened for July 4.
    ClickAt(july, (first.center() - QPointF(first.width(), 0)).toPoint());
    EXPECT_EQ(host.Beeps(), 1);
    EXPECT_EQ(host.ShownDialogs().size(), 1);
    // Narrow months cut the weekday names to two letters.
    july->resize(70, 100);
    EXPECT_EQ(july->HeaderNames().at(3), "We");
}

// --- The day window ----------------------------------------------------------------------------

TEST_F(CalendarWindowTest, DayWindowShowsTheDayAndDeletesWithoutAsking) {
    FillFebruary();
    DayView view(state, QDate(1996, 2, 14));
    EXPECT_EQ(Find<QLabel>(view, "lblHeading")->text(),
              "Appointments For: " + FormatDate(QDate(1996, 2, 14), "Long Date"));
    QLabel* title = Find<QLabel>(view, "lblTitle");
    EXPECT_EQ(title->text(), "Valentine");
    EXPECT_EQ(title->palette().color(QPalette::WindowText), PaletteColor(DayTitlePalette("red")));
    QTableWidget* table = Find<QTableWidget>(view, "ApptGrid");
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(1, 0)->text(), "10:00 AM");
    EXPECT_EQ(table->item(1, 2)->text(), "Gym");

    // The current description cell is light grey, the one it leaves light yellow.
    table->setCurrentCell(0, 2);
    EXPECT_EQ(table->item(0, 2)->background().color(), QColor(224, 224, 224));
    table->setCurrentCell(1, 2);
    EXPECT_EQ(table->item(0, 2)->background().color(), QColor(255, 255, 128));

    // The current row is 1, so this deletes Gym at 10:00 AM. No question is asked, which the empty
    // message list shows.
    Find<QPushButton>(view, "cmdDelete")->click();
    EXPECT_TRUE(host.Messages().isEmpty());
    ApptRecord gone;
    EXPECT_EQ(ReadAppt(files, DateTimeKey(QDate(1996, 2, 14), QTime(10, 0)), gone), code::NoRecord);
    ASSERT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->item(1, 2)->text(), "Flowers");
    // Flowers has moved up into the freed row, and the current row keeps its number, so a further
    // delete would act on that next appointment.
    EXPECT_EQ(table->currentRow(), 1);
}

TEST_F(CalendarWindowTest, DayWindowCommandsOpenTheAppointmentDialog) {
    QStringList edited;
    QList<ApptRecord> presets;
    // Built while the schedule callbacks are still unset; the second window below is built after
    // they are set.
    DayView empty(state, QDate(1996, 2, 20));
    // Without the appointment dialog the add commands are off.
    EXPECT_FALSE(Find<QPushButton>(empty, "cmdAddAppt")->isEnabled());

    state.schedule.editAppointment = [&](const QString& key) { edited << key; };
    state.schedule.newAppointment = [&](const ApptRecord& r) { presets << r; };
    DayView view(state, QDate(1996, 2, 20));
    Find<QPushButton>(view, "cmdAddAppt")->click();
    Find<QPushButton>(view, "cmdAddTitle")->click();
    // The count is asserted before at() is used, which needs a valid index. The first preset is a
    // plain appointment, the second a red day title, both dated with the window's day.
    ASSERT_EQ(presets.size(), 2);
    EXPECT_EQ(presets.at(0).Type, ApptType::Appt);
    EXPECT_EQ(presets.at(0).Date, "February 20, 1996");
    EXPECT_EQ(presets.at(1).Type, ApptType::DayTitle);
    EXPECT_EQ(presets.at(1).Color, "red");
    EXPECT_EQ(presets.at(1).Date, "February 20, 1996");

    // With a title the command edits it, even one the filter hides.
    PutTitle(QDate(1996, 2, 20), "Hidden", "red", kHome);
    const QString appt = PutAppt(QDate(1996, 2, 20), "03:00 PM", "Meeting");
    state.apptFilter = CategoryFilter{kWork, FilterLogic::All};
    // The window is already open, so it must be filled again to take in the new records and the
    // new filter.
    view.Fill();
    EXPECT_EQ(Find<QLabel>(view, "lblTitle")->text(), "");
    Find<QPushButton>(view, "cmdAddTitle")->click();
    // The title is looked up by its key and not in the filtered listing. Relying on the listing
    // would offer a new title although the day already has one, and the presets would grow to
    // three.
    EXPECT_EQ(edited, QStringList{DayTitleKey(QDate(1996, 2, 20))});
    EXPECT_EQ(presets.size(), 2);

    QTableWidget* table = Find<QTableWidget>(view, "ApptGrid");
    // The filter hides the title, and the meeting is the only appointment, so row 0 is the meeting
    // and its key is the one passed on.
    emit table->cellDoubleClicked(0, 1);
    EXPECT_EQ(edited.last(), appt);
}

TEST_F(CalendarWindowTest, ClosingTheDayWindowRefillsTheMainWindow) {
    int refills = 0;
    // ShowDayView returns once this callback has closed the window, and the refill is expected
    // exactly once although nothing was changed.
    host.QueueDialog([&](QObject& dialog) {
        auto* close = Find<QPushButton>(dialog, "cmdClose");
        close->click();
        return static_cast<QDialog&>(dialog).result();
    });
    ShowDayView(
        state, QDate(1996, 2, 14), [&] { ++refills; }, nullptr);
    EXPECT_EQ(refills, 1);
    EXPECT_EQ(host.ShownDialogs(), QStringList{"DayView"});
}

TEST_F(CalendarWindowTest, ReadOnlySetsCannotDeleteFromTheDayWindow) {
    const QString key = PutAppt(QDate(1996, 2, 14), "09:00 AM", "Dentist");
    // Set before the window is built, since the state of the delete button is checked straight
    // after.
    state.readOnly = true;
    DayView view(state, QDate(1996, 2, 14));
    EXPECT_FALSE(Find<QPushButton>(view, "cmdDelete")->isEnabled());
    Find<QTableWidget>(view, "ApptGrid")->setCurrentCell(0, 0);
    // Called directly, because a click on the disabled button would do nothing. With a current row
    // to act on, the method itself must still leave the record in the file.
    view.DeleteCurrent();
    ApptRecord still;
    EXPECT_EQ(ReadAppt(files, key, still), code::Ok);
}

}  // namespace
}  // namespace oravel
