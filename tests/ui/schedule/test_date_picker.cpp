// The date picker: month lengths and weeks, moving between months, picking by click and drag,
// Escape, and the date text box it drops down under.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include "platform/host/scripted_host.h"
#include "platform/text/datetext.h"
#include "support/widget_actions.h"
#include "ui/schedule/date_picker.h"

namespace oravel {
namespace {

// Checks the date picker in two layers. The PickerMonth tests cover plain calendar arithmetic with
// no widget. The DatePickerTest cases queue a script on the host and then call PickDate or
// PickDateInto, which show the picker. The script acts on the day grid, spin buttons or keys and
// returns the dialog's result, and the call turns this into a date or nothing. The last tests
// build a picker directly to check its state and placement.
TEST(PickerMonthTest, MonthLengthsFollowTheTableAndLeapYears) {
    struct Case {
        int year, month, days;
    } cases[] = {
        {1996, 1, 31}, {1996, 4, 30}, {1996, 12, 31},
        {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28},  // divisible by 100, not by 400
        {2000, 2, 29},                                // divisible by 400
        {2100, 2, 28}, {100, 2, 28},  {9996, 2, 29},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickerMonth::DaysIn(c.year, c.month), c.days) << c.year << "-" << c.month;
        // Qt's own calendar serves as a second opinion, so a wrong number in the table above
        // cannot pass unnoticed.
        EXPECT_EQ(PickerMonth::DaysIn(c.year, c.month), QDate(c.year, c.month, 1).daysInMonth())
            << c.year << "-" << c.month;
    }
}

// Offset is the column of day 1, with Sunday as column 0, and the rows are the weeks needed to
// hold the offset plus the days. March 2024 has 5 + 31 = 36 cells and needs 6 rows, while February
// 2015 has exactly 28 and needs 4. A cell without a day gives 0.
TEST(PickerMonthTest, RowsAndCellsFollowTheFirstWeekday) {
    struct Case {
        int year, month, rows, offset;
    } cases[] = {
        {2015, 2, 4, 0},   // 28 days starting on a Sunday
        {2024, 3, 6, 5},   // 31 days starting on a Friday
        {2025, 11, 6, 6},  // 30 days starting on a Saturday
        {2024, 2, 5, 4},
    };
    for (const Case& c : cases) {
        PickerMonth m{c.year, c.month, 1};
        EXPECT_EQ(m.Rows(), c.rows) << c.year << "-" << c.month;
        EXPECT_EQ(m.Offset(), c.offset) << c.year << "-" << c.month;
        EXPECT_EQ(m.DayAt(0, c.offset), 1);
        // A month that starts in column 0 has no cell before its first day, so there is nothing to
        // ask for.
        if (c.offset > 0) {
            EXPECT_EQ(m.DayAt(0, c.offset - 1), 0);
        }
        const int last = PickerMonth::DaysIn(c.year, c.month);
        // Day d lies at cell d - 1 + offset, counted across the weeks. March 31, 2024 is cell 30 +
        // 5 = 35, which is row 5, column 0.
        EXPECT_EQ(m.DayAt((last - 1 + c.offset) / 7, (last - 1 + c.offset) % 7), last);
        EXPECT_EQ(m.DayAt(c.rows, 0), 0);
    }
}

// Moves may span more than one year: June plus 14 is month 20, which becomes August of the next
// year. A move past December 9999 or before January 100 leaves the date unchanged.
TEST(PickerMonthTest, MovingMonthsWrapsYearsKeepsTheDayInsideAndStopsAtTheLimits) {
    struct Case {
        PickerMonth from;
        int delta;
        int year, month, day;
    } cases[] = {
        {{1996, 12, 15}, 1, 1997, 1, 15},   // month 13 is January of the next year
        {{1996, 1, 15}, -1, 1995, 12, 15},  // month 0 is December of the previous year
        {{2024, 1, 31}, 1, 2024, 2, 29},    // day beyond the month becomes its last day
        {{2023, 3, 31}, -1, 2023, 2, 28},  {{9999, 12, 5}, 1, 9999, 12, 5},
        {{100, 1, 5}, -1, 100, 1, 5},      {{1996, 6, 30}, 14, 1997, 8, 30},
    };
    for (const Case& c : cases) {
        PickerMonth m = c.from;
        m.MoveMonth(c.delta);
        EXPECT_EQ(m.year, c.year);
        EXPECT_EQ(m.month, c.month);
        EXPECT_EQ(m.day, c.day);
    }
}

using test::SendMouse;

class DatePickerTest : public ::testing::Test {
  protected:
    // Fixes the language and the clock. The month names and the reading of 7/4/1997 as July 4
    // depend on the locale, and "today" in the tests is March 14, 1996.
    void SetUp() override {
        SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        host.SetNow(QDateTime(QDate(1996, 3, 14), QTime(10, 0)));
    }

    static QWidget* Grid(QObject& dialog) { return test::Find<QWidget>(dialog, "DayGrid"); }
    // Presses and releases the left button over a day of the shown month.
    static int ClickDay(QObject& dialog, int day) {
        // Asks the picker where the day is drawn instead of computing it, so the tests hold for
        // whatever cell size the font gives. The result is returned so that scripts can hand it
        // straight to the host.
        auto& picker = static_cast<DatePicker&>(dialog);
        const QPoint at = picker.DayCellRect(day).center();
        test::ClickAt(Grid(dialog), at);
        return picker.result();
    }
    static QString Caption(QObject& dialog) { return test::LabelText(dialog, "MonthCaption"); }

    ScriptedHost host;
};

// A single click both selects the day and closes the picker; no further confirmation is needed.
TEST_F(DatePickerTest, AClickedDayIsReturned) {
    QString caption;
    host.QueueDialog([&](QObject& dialog) {
        caption = Caption(dialog);
        return ClickDay(dialog, 20);
    });
    EXPECT_EQ(PickDate(host, QDate(1996, 1, 5), nullptr), QDate(1996, 1, 20));
    EXPECT_EQ(caption, "January 1996");
    EXPECT_EQ(host.ShownDialogs(), QStringList{"frmCalendar"});
}

// Both ways end without a date, but differently: Escape closes the picker, while a click on an
// empty cell is ignored and leaves it open with its selection intact.
TEST_F(DatePickerTest, EscapeOrAClickBesideTheDaysReturnsNothing) {
    host.QueueDialog([&](QObject& dialog) {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &escape);
        return static_cast<DatePicker&>(dialog).result();
    });
    EXPECT_EQ(PickDate(host, QDate(1996, 1, 5), nullptr), std::nullopt);

    // January 1996 starts on a Monday: the first cell of the first week holds no day.
    bool stillOpen = false;
    host.QueueDialog([&](QObject& dialog) {
        auto& picker = static_cast<DatePicker&>(dialog);
        // Day 1 lies in the Monday column, so one cell width to the left is the empty Sunday cell
        // of the same week.
        const QPoint beside =
            picker.DayCellRect(1).center() - QPoint(picker.DayCellRect(1).width(), 0);
        test::ClickAt(Grid(dialog), beside);
        // Looked at while the picker still exists; PickDate's empty result alone could not tell an
        // ignored click from a cancelled dialog.
        stillOpen = !picker.Picked().has_value() && picker.Shown().day == 5;
        return picker.result();
    });
    EXPECT_EQ(PickDate(host, QDate(1996, 1, 5), nullptr), std::nullopt);
    EXPECT_TRUE(stillOpen);
}

// The selection follows the pointer while the button is held, and nothing is picked until it is
// released. Pressing on 3 and moving to 10 therefore gives the 10th.
TEST_F(DatePickerTest, DraggingMovesTheSelectionAndReleasePicksIt) {
    int selectedWhileHeld = 0;
    host.QueueDialog([&](QObject& dialog) {
        auto& picker = static_cast<DatePicker&>(dialog);
        SendMouse(Grid(dialog), QEvent::MouseButtonPress, picker.DayCellRect(3).center());
        SendMouse(Grid(dialog), QEvent::MouseMove, picker.DayCellRect(10).center());
        selectedWhileHeld = picker.Shown().day;
        EXPECT_FALSE(picker.Picked().has_value());
        // Released beside the days: the day last under the pointer is taken.
        SendMouse(Grid(dialog), QEvent::MouseButtonRelease, QPoint(-5, -5));
        return picker.result();
    });
    EXPECT_EQ(PickDate(host, QDate(1996, 1, 5), nullptr), QDate(1996, 1, 10));
    EXPECT_EQ(selectedWhileHeld, 10);
}

// The month wraps in both directions. Two steps forward from December 1999 reach February 2000,
// and three back pass January and December to end at November.
TEST_F(DatePickerTest, SpinButtonsMoveTheMonthAcrossTheYear) {
    QStringList captions;
    host.QueueDialog([&](QObject& dialog) {
        auto* forward = dialog.findChild<QToolButton*>("SpinForward");
        auto* back = dialog.findChild<QToolButton*>("SpinBack");
        forward->click();
        captions << Caption(dialog);
        forward->click();
        captions << Caption(dialog);
        back->click();
        back->click();
        back->click();
        captions << Caption(dialog);
        return ClickDay(dialog, 29);
    });
    EXPECT_EQ(PickDate(host, QDate(1999, 12, 31), nullptr), QDate(1999, 11, 29));
    EXPECT_EQ(captions, (QStringList{"January 2000", "February 2000", "November 1999"}));
}

// PickDateInto reads the box to choose the opening day, and writes to it just when a date was
// picked. Its return value tells the two outcomes apart.
TEST_F(DatePickerTest, ATextBoxGetsThePickedDateAndKeepsItsTextOnEscape) {
    QWidget window;
    QLineEdit box(&window);
    window.show();

    // A box holding no date opens the picker on today.
    box.setText("next tuesday-ish");
    QDate opened;
    host.QueueDialog([&](QObject& dialog) {
        opened = static_cast<DatePicker&>(dialog).Shown().Date();
        return ClickDay(dialog, 2);
    });
    EXPECT_TRUE(PickDateInto(host, box));
    EXPECT_EQ(opened, QDate(1996, 3, 14));
    // The picked date is written in the long form with a two-digit day, replacing whatever stood
    // in the box.
    EXPECT_EQ(box.text(), "March 02, 1996");

    // A box holding a date opens on it; Escape changes nothing the user typed.
    box.setText("7/4/1997");
    host.QueueDialog([&](QObject& dialog) {
        opened = static_cast<DatePicker&>(dialog).Shown().Date();
        static_cast<DatePicker&>(dialog).reject();
        return static_cast<DatePicker&>(dialog).result();
    });
    EXPECT_FALSE(PickDateInto(host, box));
    EXPECT_EQ(opened, QDate(1997, 7, 4));
    EXPECT_EQ(box.text(), "7/4/1997");

    // An editable combo box behaves like the line edit: its text chooses the month, and the picked
    // day replaces the text.
    QComboBox combo(&window);
    combo.setEditable(true);
    combo.setEditText("December 31, 1999");
    host.QueueDialog([&](QObject& dialog) { return ClickDay(dialog, 1); });
    EXPECT_TRUE(PickDateInto(host, combo));
    EXPECT_EQ(combo.currentText(), "December 01, 1999");
}

// The first date is the selection and the second is today. An invalid selection falls back to
// today, as the last picker shows.
TEST_F(DatePickerTest, TodayAndTheSelectionAreKeptWhileTheMonthChanges) {
    DatePicker picker(QDate(1996, 1, 31), QDate(1996, 3, 14));
    EXPECT_EQ(picker.Shown().Date(), QDate(1996, 1, 31));
    picker.MoveMonth(1);
    // January 31 has no match in February, so the selection moves to the month's last day, the
    // 29th in 1996.
    EXPECT_EQ(picker.Shown().Date(), QDate(1996, 2, 29));
    // A day the shown month does not have gets an empty rectangle, so callers can tell that there
    // is nothing to click.
    EXPECT_TRUE(picker.DayCellRect(30).isEmpty());
    EXPECT_FALSE(picker.DayCellRect(29).isEmpty());
    picker.SelectDay(30, true);  // no such day: nothing happens
    EXPECT_FALSE(picker.Picked().has_value());

    DatePicker onToday(QDate(), QDate(1996, 3, 14));
    EXPECT_EQ(onToday.Shown().Date(), QDate(1996, 3, 14));
}

// The picker's top left corner belongs at the box's bottom left corner in screen coordinates. With
// the window at 40, 40 and the box at 20, 30 with a height of 24, that is 60, 94.
TEST_F(DatePickerTest, OpensDirectlyBelowTheBox) {
    QWidget window;
    window.setGeometry(40, 40, 300, 200);
    QLineEdit box(&window);
    box.setGeometry(20, 30, 150, 24);
    window.show();
    DatePicker picker(QDate(1996, 1, 5), QDate(1996, 3, 14), &window);
    picker.PlaceBelow(&box);
    EXPECT_EQ(picker.pos(), box.mapToGlobal(QPoint(0, box.height())));
    // Every day cell is wide enough for two digits.
    const QRect cell = picker.DayCellRect(28);
    EXPECT_GE(cell.width(), picker.fontMetrics().horizontalAdvance("28"));
    EXPECT_GE(cell.height(), picker.fontMetrics().height());
}

}  // namespace
}  // namespace oravel
