#pragma once
// What the calendar window and the day window show, without any widget: the layout of a month
// in a week table, the day texts of the month and week views, the marked days of the year view
// and the records of one day. Every read is a key range over the days shown, never a scan, so a
// month costs the same in a file of a thousand appointments as in one of a million.

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "store/access.h"
#include "store/categories.h"

namespace oravel {

// --- Layout of a month -------------------------------------------------------------------------

// A month in a table of 7 columns (Sunday first) and one row per week.
struct MonthLayout {
    QDate first;     // the 1st of the month
    int offset = 0;  // column of the 1st, 0 = Sunday
    int days = 0;    // days of the month
    int Rows() const { return (offset + days + 6) / 7; }
    bool NeedsSixthRow() const { return Rows() > 5; }
    // Day in week row `row` (0 = first week) and column `column`; 0 for a cell without one.
    int DayAt(int row, int column) const;
    // Week row and column of a day of the month.
    int RowOf(int day) const { return (day - 1 + offset) / 7; }
    int ColumnOf(int day) const { return (day - 1 + offset) % 7; }
    static MonthLayout Of(const QDate& anyDay);
};

// Weekday headings of the month and week views.
const QStringList& CalHeadings();

// --- Day texts -----------------------------------------------------------------------------------

// Day text of every day from `first` through `last` that has one: the description of the day's
// title (the record under the day's fraction-0 key) and two carriage returns, then for each
// later record of that day whose date text is the day, its start time in `timeStyle`, " ", its
// description and two carriage returns. Records failing `filter` are left out. Read as one key
// range. Returns the engine's last code (0 or 1 when the range was read to its end).
int ReadDayTexts(CalendarFiles& files, const QDate& first, const QDate& last,
                 const CategoryFilter& filter, int timeStyle, QMap<QDate, QString>& out);
// The day text of one day (empty when it has none).
QString DayText(CalendarFiles& files, const QDate& day, const CategoryFilter& filter,
                int timeStyle);
// A day text as a cell shows it: each pair of carriage returns becomes one line break.
QString DayTextForDisplay(const QString& dayText);

// --- Year view -----------------------------------------------------------------------------------

// The days of `year` that carry an appointment or a day title passing `filter`, with the palette
// index the main window's month grid draws them in (the day's first such record decides). Costs
// one short read per marked day, however many records a day holds.
int ReadYearMarks(CalendarFiles& files, int year, const CategoryFilter& filter,
                  QMap<QDate, int>& out);

// --- Day window ----------------------------------------------------------------------------------

struct DayViewRow {
    QString key;    // the record's key
    QString start;  // both times as the clock setting shows them
    QString end;
    QString description;
};

struct DayViewListing {
    QList<DayViewRow> rows;  // appointments of the day in time order
    bool hasTitle = false;
    QString title;
    int titlePalette = 0;
};

// Reads the records from the day before `day` through the day after it in key order; of those
// whose date text is `day` and which pass `filter`, appointments become rows and a day title the
// title line. Times are shown in `timeStyle`.
int ReadDayView(CalendarFiles& files, const QDate& day, const CategoryFilter& filter, int timeStyle,
                DayViewListing& out);

// --- Font sizes ----------------------------------------------------------------------------------

// The sizes of the calendar window's "&FontSize" pop-up.
const QStringList& CalFontSizes();
// Point size of a stored `CalFont` text; the default 8.25 when it is no positive size.
double CalFontPointSize(const QString& setting);
// Sizes that round to 7 or more use "MS Sans Serif", smaller ones "Small Fonts".
QString CalFontFamily(double pointSize);

// --- Period tabs ---------------------------------------------------------------------------------

enum class CalView { Week = 0, Month = 1, Year = 2 };

// The shown date after a period tab: `step` -1 last, 0 this, 1 next month (the 1st of it, or
// today) in the month view; the same month of the last or next year (or today) in the year view.
QDate PeriodDate(CalView view, int step, const QDate& shown, const QDate& today);

}  // namespace oravel
