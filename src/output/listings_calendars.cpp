// The calendar listings: to-do list, daily, weekly and monthly calendars and the day plan.
// Each period's records are one key range of the appointment file (or of the to-do items'
// date index), read when the period is printed.

#include <QColor>
#include <QTime>
#include <cmath>

#include "days/calendar_logic.h"
#include "days/day_lists.h"
#include "output/listings_parts.h"
#include "platform/text/datetext.h"

namespace oravel::listing {

namespace {

namespace code = isam::code;

// These caps count the appointments of one day. Day titles are filtered out before counting, so a
// title never uses up a place.
constexpr int kMaxDailyAppointments = 100;
constexpr int kMaxWeeklyAppointments = 15;
constexpr int kMaxMonthlyAppointments = 10;
constexpr int kNotesLines = 1000;
// Thirteen hours: with the default dayStart of 360 the grid runs from 06:00 (360) to 19:00 (1140).
constexpr int kDayPlanMinutes = 780;
// Dividing by 900 while the grid spans 780 minutes makes the grid 780/900 of the panel's length,
// which leaves 120/900 for the page heading and the day title above it.
constexpr double kDayPlanScale = 900;  // one minute is the panel's length divided by this

QString StartText(const DayRecord& d, int timeStyle) {
    return ShownStartTime(d.key, d.record.Start_Time, timeStyle);
}

QString EndText(const DayRecord& d, int timeStyle) {
    return ShownTimeText(d.record.End_Time, timeStyle);
}

// The records of one day out of a range read in key order.
QList<const DayRecord*> OfDay(const QList<DayRecord>& records, int day) {
    // The result points into `records`, so that list must outlive it and stay unchanged while it
    // is used. Key order is kept, and a day without records gives an empty list.
    QList<const DayRecord*> out;
    for (const DayRecord& d : records)
        if (d.day == day) out << &d;
    return out;
}

const DayRecord* TitleOf(const QList<const DayRecord*>& day) {
    // The first title in key order wins; callers test for nullptr and leave the title out when the
    // day has none.
    for (const DayRecord* d : day)
        if (d->record.Type == ApptType::DayTitle) return d;
    return nullptr;
}

// Runs `print` for each day of the run's days, the records of all of them read at once when
// `withRecords`.
template <typename Print>
int ForEachDay(Context& c, const QString& prefix, Print&& print) {
    // `print` does its own reading and returns the engine's code. The first code other than Ok
    // ends the run and is handed on; a stop by the user is noticed only between days and ends with
    // Ok.
    const QDate first = c.run.start;
    const int periods = c.Periods();
    for (int i = 0; i < periods && !c.job.Cancelled(); ++i) {
        const QDate day = first.addDays(i);
        // The page must be started before `print` runs, because the layouts draw from the cursor
        // position they find.
        c.StartPeriod(prefix + LongDate(day), i, periods);
        const int result = print(day);
        if (result != code::Ok) return result;
    }
    return code::Ok;
}

}  // namespace

void DrawSmallMonths(PrintJob& job, const QDate& day) {
    const double width = job.PanelWidth();
    // The width is split into sevenths: one of margin, two for the first month, one of gap, two
    // for the second, one of margin. On a width of 7 the months cover 1 to 3 and 4 to 6.
    const double boxWidth = 2 * width / 7, boxHeight = width / 7;
    const double top = job.y;
    const double lh = job.LineHeight();
    double bottom = top + boxHeight;
    // Stepping a month from the 1st avoids clamped days and carries over the year: any day in
    // December gives January of the next year.
    const QDate months[] = {QDate(day.year(), day.month(), 1),
                            QDate(day.year(), day.month(), 1).addMonths(1)};
    static const char* const kInitials[] = {"S", "M", "T", "W", "T", "F", "S"};
    for (int m = 0; m < 2; ++m) {
        const double left = (m == 0 ? 1 : 4) * width / 7;
        const double column = boxWidth / 7;
        job.DrawCentred(left, boxWidth, top + lh,
                        FormatDate(months[m], QStringLiteral("mmmm yyyy")));
        for (int k = 0; k < 7; ++k)
            job.DrawCentred(left + k * column, column, top + 3 * lh,
                            QString::fromLatin1(kInitials[k]));
        const MonthLayout layout = MonthLayout::Of(months[m]);
        for (int d = 1; d <= layout.days; ++d) {
            // The month name and the initials take the space above, so the day rows begin four
            // lines below the top. Rows are spaced by the box height, not by the font.
            const double rowY = top + 4 * lh + layout.RowOf(d) * boxHeight / 6;
            job.DrawCentred(left + layout.ColumnOf(d) * column, column, rowY,
                            FormatNumber(d, QStringLiteral("##")));
            // Because the rows start below the headings, a long month can reach past the box
            // height. Keeping the lowest edge of both months stops the text that follows from
            // overprinting them.
            bottom = std::max(bottom, rowY + lh);
        }
    }
    // Callers print straight from the cursor after this, so it is put at the left edge below the
    // deeper of the two months.
    job.x = 0;
    job.y = bottom;
    job.NewLine();
}

// --- To-do list ----------------------------------------------------------------------------------

int PrintToDoList(Context& c) {
    PrintJob& job = c.job;
    return ForEachDay(c, QStringLiteral("ToDo List for "), [&](const QDate& day) {
        DrawSmallMonths(job, day);
        QList<TodoRecord> todos;
        // A `doneDay` of 0 leaves done items out. Open ones are taken up to and including this
        // day, so an item dated the 1st and still open is printed again on the pages of the 2nd
        // and 3rd.
        const int result = ReadToDos(c.files(), DaySerial(day), c.sources.todoFilter, 0, todos);
        if (result != code::Ok) return result;
        for (const TodoRecord& r : todos) {
            job.PrintWrapped(ToDoLine(r), 0, job.PanelWidth(), false, 1, true);
            if (r.Notes.isEmpty()) continue;
            job.NewLine();
            job.SetItalic(true);
            job.PrintWrapped(r.Notes, 0.25, job.PanelWidth() - 0.25, false, kNotesLines, true);
            job.SetItalic(false);
            job.NewLine();
        }
        return int(code::Ok);
    });
}

// --- Daily calendar
// --------------------------------------------------------------------------------

int PrintDailyCalendar(Context& c) {
    PrintJob& job = c.job;
    const int timeStyle = c.sources.timeStyle;
    return ForEachDay(c, QStringLiteral("Appointments for "), [&](const QDate& day) {
        DrawSmallMonths(job, day);
        QList<DayRecord> records;
        // One serial serves as both ends of the key range, so exactly this day is read.
        const int serial = DaySerial(day);
        const int result = ReadDayRecords(c.files(), serial, serial, c.sources.apptFilter, records);
        if (result != code::Ok) return result;
        const QList<const DayRecord*> ofDay = OfDay(records, serial);
        // PrintWrapped moves the cursor down, so the two Rule calls land above and below the title
        // although both pass job.y.
        if (const DayRecord* title = TitleOf(ofDay)) {
            job.Rule(job.y);
            job.SetBold(true);
            job.PrintWrapped(title->record.Description, 0, job.PanelWidth(), true, 1, false);
            job.SetBold(false);
            job.Rule(job.y);
            job.NewLine();
        }
        int printed = 0;
        for (const DayRecord* d : ofDay) {
            if (d->record.Type != ApptType::Appt) continue;
            // The counter is raised before the test: the 100th appointment is still printed and
            // the 101st ends the loop.
            if (++printed > kMaxDailyAppointments) break;
            job.PrintWrapped(StartText(*d, timeStyle) + QStringLiteral(" - ") +
                                 EndText(*d, timeStyle) + u' ' + d->record.Description,
                             0.1, job.PanelWidth() - 0.1, false, 2, true);
            if (!d->record.Notes.isEmpty()) {
                job.SetItalic(true);
                const double indent = job.TextWidth(d->record.Start_Time);
                job.PrintWrapped(d->record.Notes, indent, job.PanelWidth() - indent, false,
                                 kNotesLines, true);
                job.SetItalic(false);
            }
            job.NewLine();
        }
        return int(code::Ok);
    });
}

// --- Weekly calendar
// -------------------------------------------------------------------------------

int PrintWeeklyCalendar(Context& c) {
    PrintJob& job = c.job;
    const int timeStyle = c.sources.timeStyle;
    const int periods = c.Periods();
    // Qt numbers Monday 1 to Sunday 7, and the remainder by 7 turns Sunday into 0. A Wednesday
    // start (3) goes back three days; a Sunday start stays where it is.
    const QDate firstSunday = c.run.start.addDays(-(c.run.start.dayOfWeek() % 7));
    const QString dateFormat = QStringLiteral("mmmm dd, yyyy");
    for (int i = 0; i < periods && !job.Cancelled(); ++i) {
        const QDate sunday = firstSunday.addDays(7 * i), saturday = sunday.addDays(6);
        c.StartPeriod(FormatDate(sunday, dateFormat) + QStringLiteral(" - ") +
                          FormatDate(saturday, dateFormat),
                      i, periods);
        QList<DayRecord> records;
        // The whole week is one key range; OfDay then splits it up by day without further reads.
        const int result = ReadDayRecords(c.files(), DaySerial(sunday), DaySerial(saturday),
                                          c.sources.apptFilter, records);
        if (result != code::Ok) return result;
        // Eight parts for seven days: the first is left for the page heading. Sunday's row starts
        // at 1/8 of the length and Saturday's ends at 8/8.
        const double width = job.PanelWidth(), rowHeight = job.PanelLength() / 8;
        const double leftColumn = width / 7;
        const double size = job.ListingFontSize();
        for (int k = 0; k < 7; ++k) {
            const QDate day = sunday.addDays(k);
            const double top = rowHeight * (k + 1);
            job.DrawBox(0, top, width, rowHeight);
            job.DrawLine(leftColumn, top, leftColumn, top + rowHeight);
            job.SetBold(true);
            job.DrawCentred(0, leftColumn, top + 0.2 * rowHeight,
                            FormatDate(day, QStringLiteral("dddd")));
            // Taken while the listing's own font size is set. After the size is tripled below,
            // LineHeight would no longer be the height of the weekday name.
            const double nameBottom = top + 0.2 * rowHeight + job.LineHeight();
            job.SetFontSize(3 * size);
            job.DrawCentred(0, leftColumn, nameBottom, QString::number(day.day()));
            job.SetFontSize(size);
            const QList<const DayRecord*> ofDay = OfDay(records, DaySerial(day));
            job.y = top;
            if (const DayRecord* title = TitleOf(ofDay))
                job.PrintWrapped(title->record.Description, leftColumn, width - leftColumn, true, 1,
                                 false);
            // Bold was switched on for the weekday name and covers the number and the title too,
            // so it has to end here whether or not the day has a title.
            job.SetBold(false);
            // The cursor is set again rather than carried on from the title, so appointments start
            // one line below the top in each row, with or without a title.
            job.y = top + job.LineHeight();
            int printed = 0;
            for (int a = 0; a < ofDay.size(); ++a) {
                const DayRecord& d = *ofDay[a];
                if (d.record.Type != ApptType::Appt) continue;
                if (++printed > kMaxWeeklyAppointments) break;
                job.PrintWrapped(StartText(d, timeStyle) + u'-' + EndText(d, timeStyle) + u' ' +
                                     d.record.Description,
                                 leftColumn + 0.05, width - leftColumn - 0.1, false, 1, false);
                const bool more = a + 1 < ofDay.size();
                // Once the cursor is in the last fifth of the row and records remain, "..." takes
                // the place of the rest so that text does not run into the next day. After the
                // day's last record no mark is needed.
                if (more && job.y >= top + 0.8 * rowHeight) {
                    job.SetBold(true);
                    job.DrawText(leftColumn + 0.05, job.y, QStringLiteral("..."));
                    job.SetBold(false);
                    break;
                }
            }
        }
    }
    return code::Ok;
}

// --- Monthly calendar
// ------------------------------------------------------------------------------

int PrintMonthlyCalendar(Context& c) {
    PrintJob& job = c.job;
    const int timeStyle = c.sources.timeStyle;
    const int periods = c.Periods();
    // Counting from the 1st keeps addMonths from clamping: a run started on 31 January prints
    // January, then February, each from its first day.
    const QDate firstMonth(c.run.start.year(), c.run.start.month(), 1);
    static const char* const kLongNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                             "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < periods && !job.Cancelled(); ++i) {
        const MonthLayout month = MonthLayout::Of(firstMonth.addMonths(i));
        c.StartPeriod(FormatDate(month.first, QStringLiteral("mmmm yyyy")), i, periods);
        QList<DayRecord> records;
        const int firstDay = DaySerial(month.first);
        // Both ends are included, hence the minus one: a month of 31 days ends at firstDay + 30.
        const int result = ReadDayRecords(c.files(), firstDay, firstDay + month.days - 1,
                                          c.sources.apptFilter, records);
        if (result != code::Ok) return result;

        const double width = job.PanelWidth(), column = width / 7;
        const double size = job.ListingFontSize();
        job.SetFontSize(1.5 * size);
        // Measured at the enlarged heading size, with the longest name deciding for the whole row,
        // so full and short weekday names are never mixed.
        const bool longNames = job.TextWidth(QStringLiteral("Wednesday")) <= column;
        for (int k = 0; k < 7; ++k)
            job.DrawCentred(k * column, column, job.y,
                            longNames ? QString::fromLatin1(kLongNames[k]) : CalHeadings()[k]);
        job.NewLine();
        const double gridTop = job.y;
        // Six rows are the most a month can need: 31 days beginning on a Saturday fill 1, 7, 7, 7,
        // 7 and 2 boxes. Shorter months leave empty boxes, and the grid keeps its size.
        const double rowHeight = (job.PanelLength() - gridTop) / 6;
        for (int row = 0; row < 6; ++row)
            for (int k = 0; k < 7; ++k)
                job.DrawBox(k * column, gridTop + row * rowHeight, column, rowHeight);

        for (int d = 1; d <= month.days; ++d) {
            const double left = month.ColumnOf(d) * column;
            const double top = gridTop + month.RowOf(d) * rowHeight;
            const double bottom = top + rowHeight;
            const QList<const DayRecord*> ofDay = OfDay(records, firstDay + d - 1);
            job.SetFontSize(1.5 * size);
            job.SetBold(true);
            const QString number = u' ' + QString::number(d);
            job.DrawText(left, top, number);
            // Must be measured before the font size is put back, since the number is drawn large
            // and bold. The title starts to the right of this width.
            const double numberWidth = job.TextWidth(number + u' ');
            double below = top + job.LineHeight();
            job.SetFontSize(size);
            job.y = top;
            if (const DayRecord* title = TitleOf(ofDay)) {
                job.PrintWrapped(title->record.Description, left + numberWidth,
                                 column - numberWidth, true, 2, false);
                // Appointments begin under whichever reaches lower, the large day number or a
                // title wrapped onto a second line.
                below = std::max(below, job.y);
            }
            job.SetBold(false);
            job.y = below;
            // Read only after size and weight are back to those of the appointment text, because
            // the count of lines left in the box is based on it.
            const double lh = job.LineHeight();
            int printed = 0;
            QList<const DayRecord*> appointments;
            // Titles are dropped first so that the test for the last entry below looks at
            // appointments alone.
            for (const DayRecord* r : ofDay)
                if (r->record.Type == ApptType::Appt) appointments << r;
            for (int a = 0; a < appointments.size() && printed < kMaxMonthlyAppointments; ++a) {
                // Lines left in the box, keeping one for "....more" while more are to come.
                const bool last =
                    a + 1 == appointments.size() || printed + 1 == kMaxMonthlyAppointments;
                // The small addend absorbs rounding: 0.6 left at a line height of 0.2 divides to
                // just under 3 and would otherwise floor to 2. That gives 3 lines for the last
                // appointment, and 2 when one is held back for the mark.
                const int room = int(std::floor((bottom - job.y) / lh + 1e-9)) - (last ? 0 : 1);
                // With one line left and more than one appointment to come, room is 0 and the mark
                // takes that line; a single remaining appointment gets room 1 and is printed
                // instead.
                if (room < 1) {
                    job.DrawText(left + 0.03, job.y, QStringLiteral("....more"));
                    break;
                }
                const DayRecord& r = *appointments[a];
                job.PrintWrapped(StartText(r, timeStyle) + u' ' + r.record.Description, left + 0.03,
                                 column - 0.06, false, room, false);
                ++printed;
            }
        }
    }
    return code::Ok;
}

// --- Day plan
// --------------------------------------------------------------------------------------

int PrintDayPlan(Context& c) {
    PrintJob& job = c.job;
    const int dayStart = c.sources.dayStart;
    const bool hours24 = c.sources.timeStyle == 1;
    return ForEachDay(c, QStringLiteral("Day Plan for: "), [&](const QDate& day) {
        const int serial = DaySerial(day);
        QList<DayRecord> records;
        int result = ReadDayRecords(c.files(), serial, serial, c.sources.apptFilter, records);
        if (result != code::Ok) return result;
        QList<TodoRecord> todos;
        // Passing the day as `doneDay` as well adds the items done on it to the open ones. Both
        // reads come before the drawing, so a failure returns before the plan's content is begun.
        result = ReadToDos(c.files(), serial, c.sources.todoFilter, serial, todos);
        if (result != code::Ok) return result;

        const double width = job.PanelWidth(), half = width / 2;
        // Remembered before the title moves the cursor: the dividing line and the to-do column
        // start here, level with the title, not with the grid.
        const double contentTop = job.y;
        const QList<const DayRecord*> ofDay = OfDay(records, serial);
        if (const DayRecord* title = TitleOf(ofDay)) {
            job.SetBold(true);
            job.PrintWrapped(title->record.Description, 0, half, true, 1, false);
            job.SetBold(false);
        }
        const double gridTop = job.y;
        const double minute = job.PanelLength() / kDayPlanScale;
        const QString labelFormat =
            hours24 ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm AM/PM");
        // The AM/PM sample is measured for 24-hour labels too, so the column has the same width in
        // both styles.
        const double labelWidth = job.TextWidth(QStringLiteral("00:00 AM")) + 0.06;

        for (const DayRecord* d : ofDay) {
            if (d->record.Type != ApptType::Appt) continue;
            // The start is taken from the key, not from the record's text: the part from the point
            // on is a time serial, a fraction of a day, so .375 is 09:00.
            const QTime start = TimeFromSerial(TextValue(d->key.mid(d->key.indexOf(u'.'))));
            if (start.second() != 0) continue;
            const int from = start.hour() * 60 + start.minute();
            // Starts outside the grid are not drawn. The closing minute still counts as inside: at
            // a dayStart of 360, a 19:00 start gets its text but a box of no height.
            if (from < dayStart || from > dayStart + kDayPlanMinutes) continue;
            int to = from;
            // An end that cannot be parsed or has no time leaves `to` at the start, and an end
            // earlier than the start is raised to it, so the height is never negative.
            if (const auto end = ParseDateTime(d->record.End_Time); end && end->time)
                to = std::max(from, end->time->hour() * 60 + end->time->minute());
            // Cuts the box at the grid's end: with a dayStart of 360, 18:00 to 20:30 is drawn as
            // 18:00 to 19:00, 60 minutes high.
            to = std::min(to, dayStart + kDayPlanMinutes);
            // On a panel of length 9 a minute is 0.01, so with a dayStart of 360 a 09:30 start
            // (570) lies 210 minutes or 2.1 below the grid's top.
            const double top = gridTop + (from - dayStart) * minute;
            job.FillBox(labelWidth, top, half - labelWidth, (to - from) * minute,
                        QColor(245, 245, 245));
            job.y = top;
            job.PrintWrapped(d->record.Description, labelWidth, half - labelWidth, true, 2, false);
        }
        // Drawn after the filled boxes so that the lines stay visible across them. Both ends are
        // included, which makes 27 lines for 780 minutes.
        for (int m = 0; m <= kDayPlanMinutes; m += 30) {
            const double lineY = gridTop + m * minute;
            job.DrawLine(0, lineY, half, lineY);
            // QTime accepts hours 0 to 23 only, so labels wrap at midnight: a dayStart of 840 ends
            // at 1620, which becomes 180 and is shown as 03:00.
            const int at = (dayStart + m) % (24 * 60);
            job.DrawText(0.02, lineY,
                         FormatSerial(SerialFromTime(QTime(at / 60, at % 60)), labelFormat));
        }
        job.DrawLine(labelWidth, gridTop, labelWidth, gridTop + kDayPlanMinutes * minute);
        job.DrawLine(half, contentTop, half, job.PanelLength());

        // The left half has moved the cursor down; the to-do items go back to the top of the
        // content and run down the right half.
        job.y = contentTop;
        for (const TodoRecord& r : todos)
            job.PrintWrapped(ToDoLine(r), half + 0.1, half - 0.1, false, 2, false);
        return int(code::Ok);
    });
}

}  // namespace oravel::listing
