/*
 * Lays out calendar months and turns a span of appointment records into texts and marks for month,
 * year and day displays. The readers share one pattern: seek to the first key of the span, step
 * through the file in key order, filter by category, and stop at the first key past the end. They
 * keep their place in the file's own read position, so nothing else may move it between a seek and
 * the steps that follow. Their result is the code of the last read, so running off the end of the
 * file gives a code other than Ok although the output is complete.
 */
#include "days/calendar_logic.h"

#include <cmath>

#include "days/day_lists.h"
#include "days/item_marks.h"
#include "platform/text/datetext.h"
#include "store/record_ops.h"
#include "store/records.h"

namespace oravel {

namespace {

namespace code = isam::code;
namespace op = isam::op;

// Whether a key has a time fraction (day notes have none).
bool HasFraction(const QString& key) { return key.contains(u'.'); }
// The point is kept in the parsed text, so "40000.00000" is tested as ".00000" and gives true,
// while "40000" has no point and gives false.
bool IsFractionZero(const QString& key) {
    const qsizetype point = key.indexOf(u'.');
    return point >= 0 && TextValue(key.mid(point)) == 0.0;
}

bool SameDateText(const QString& stored, const QDate& day) {
    return stored.trimmed().compare(StoredDate(day), Qt::CaseInsensitive) == 0;
}

// Positions the appointment file on the first key at or after `fromKey`; the code of that read.
int Seek(CalendarFiles& files, const QString& fromKey, int fill, QString& key,
         isam::Fields& fields) {
    QString indexKey;
    int result = GetAtOrAfter(files, files.appt, 0, fill, fromKey, indexKey, key, fields);
    return result;
}

// Steps from wherever the last read left index 0, so a successful Seek must come first.
int Next(CalendarFiles& files, QString& key, isam::Fields& fields) {
    QString indexKey;
    return GetRecord(files, files.appt, 0, op::Next, {}, indexKey, key, fields);
}

const QString kTwoReturns = QStringLiteral("\r\r");

}  // namespace

// --- Layout of a month -------------------------------------------------------------------------

int MonthLayout::DayAt(int row, int column) const {
    if (row < 0 || column < 0 || column > 6) return 0;
    // With offset 3, row 0 column 3 gives 0 + 3 + 1 - 3 = 1, the first of the month; column 2
    // gives 0, a blank cell.
    const int day = row * 7 + column + 1 - offset;
    return day >= 1 && day <= days ? day : 0;
}

MonthLayout MonthLayout::Of(const QDate& anyDay) {
    MonthLayout m;
    if (!anyDay.isValid()) return m;
    m.first = QDate(anyDay.year(), anyDay.month(), 1);
    // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, so that columns match
    // the Sunday-first headings. A month starting on a Wednesday gets offset 3.
    m.offset = m.first.dayOfWeek() % 7;
    m.days = m.first.daysInMonth();
    return m;
}

const QStringList& CalHeadings() {
    static const QStringList headings = {"Sun", "Mon", "Tues", "Weds", "Thurs", "Fri", "Sat"};
    return headings;
}

// --- Day texts -----------------------------------------------------------------------------------

int ReadDayTexts(CalendarFiles& files, const QDate& first, const QDate& last,
                 const CategoryFilter& filter, int timeStyle, QMap<QDate, QString>& out) {
    out.clear();
    if (files.appt == isam::kNoHandle || !first.isValid() || !last.isValid() || last < first)
        return code::BadHandle;
    const int firstDay = DaySerial(first);
    // The end is exclusive: the key of the day after `last` stops the loop, which lets through
    // every fraction of `last` itself.
    const QString endKey = DayKey(DaySerial(last) + 1);
    const bool filtering = filter.Active();

    QString key;
    isam::Fields fields;
    int result = Seek(files, DayKey(firstDay), op::FillRecord, key, fields);
    while (result == code::Ok && key.compare(endKey) < 0) {
        if (HasFraction(key)) {
            ApptRecord r;
            FromFields(fields, r);
            const QDate day = DateFromSerial(LeadingDay(key));
            if (!filtering || filter.Passes(r.Categories)) {
                if (IsFractionZero(key)) {
                    // The day's title comes first: its key sorts before the day's other times.
                    out[day] += r.Description + kTwoReturns;
                } else if (SameDateText(r.Date, day)) {
                    out[day] += ShownStartTime(key, r.Start_Time, timeStyle) + u' ' +
                                r.Description + kTwoReturns;
                }
            }
        }
        result = Next(files, key, fields);
    }
    return result;
}

QString DayText(CalendarFiles& files, const QDate& day, const CategoryFilter& filter,
                int timeStyle) {
    // The read code is dropped, so a day without entries, an invalid day and a file that is not
    // open all give an empty text.
    QMap<QDate, QString> texts;
    ReadDayTexts(files, day, day, filter, timeStyle, texts);
    return texts.value(day);
}

QString DayTextForDisplay(const QString& dayText) {
    QString text = dayText;
    // The pairs must go first: "A\r\rB\r\r" becomes "A\nB\n" and then "A\nB". Replacing single
    // returns first would leave a blank line between entries.
    text.replace(kTwoReturns, QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    while (text.endsWith(u'\n')) text.chop(1);
    return text;
}

// --- Year view -----------------------------------------------------------------------------------

int ReadYearMarks(CalendarFiles& files, int year, const CategoryFilter& filter,
                  QMap<QDate, int>& out) {
    out.clear();
    const QDate first(year, 1, 1);
    if (files.appt == isam::kNoHandle || !first.isValid()) return code::BadHandle;
    const int firstDay = DaySerial(first);
    const int lastDay = DaySerial(QDate(year, 12, 31));
    const bool filtering = filter.Active();

    QString key;
    isam::Fields fields;
    int result = Seek(files, DayKey(firstDay), op::FillRecord, key, fields);
    while (result == code::Ok) {
        const int day = LeadingDay(key);
        if (day > lastDay) break;
        bool marked = false;
        if (HasFraction(key)) {
            ApptRecord r;
            FromFields(fields, r);
            if (r.Type != ApptType::DayNotes && (!filtering || filter.Passes(r.Categories))) {
                // The first record that passes decides the day's palette. A title with a zero
                // fraction sorts ahead of the timed entries and so wins; if the filter rejects it,
                // a later appointment can still mark the day.
                out.insert(DateFromSerial(day), r.Type == ApptType::DayTitle
                                                    ? MonthDayTitlePalette(r.Color)
                                                    : kMonthDayApptPalette);
                marked = true;
            }
        }
        // A marked day needs nothing more: jump to the next day instead of reading its rest.
        result = marked ? Seek(files, DayKey(day + 1), op::FillRecord, key, fields)
                        : Next(files, key, fields);
    }
    return result;
}

// --- Day window ----------------------------------------------------------------------------------

int ReadDayView(CalendarFiles& files, const QDate& day, const CategoryFilter& filter, int timeStyle,
                DayViewListing& out) {
    out = DayViewListing();
    if (files.appt == isam::kNoHandle || !day.isValid()) return code::BadHandle;
    const int serial = DaySerial(day);
    const QString endKey = DayKey(serial + 2);
    const bool filtering = filter.Active();

    QString key;
    isam::Fields fields;
    // Reads from the day before to the day after, then keeps records by their stored date, so one
    // whose key falls on a neighbouring day is still found. For serial 40000 the keys run from
    // 39999 up to, but not including, 40002.
    int result = Seek(files, DayKey(serial - 1), op::FillRecord, key, fields);
    while (result == code::Ok && key.compare(endKey) < 0) {
        ApptRecord r;
        FromFields(fields, r);
        if ((!filtering || filter.Passes(r.Categories)) && SameDateText(r.Date, day)) {
            if (r.Type == ApptType::Appt) {
                out.rows.append({key, ShownStartTime(key, r.Start_Time, timeStyle),
                                 ShownTimeText(r.End_Time, timeStyle), r.Description});
            } else if (r.Type == ApptType::DayTitle) {
                // If several titles match, the last one in key order is kept.
                out.hasTitle = true;
                out.title = r.Description;
                out.titlePalette = DayTitlePalette(r.Color);
            }
        }
        result = Next(files, key, fields);
    }
    return result;
}

// --- Font sizes ----------------------------------------------------------------------------------

const QStringList& CalFontSizes() {
    static const QStringList sizes = {"3.75", "5.25", "6.00", "6.75", "8.25", "9.75", "12.00"};
    return sizes;
}

double CalFontPointSize(const QString& setting) {
    const double size = TextValue(setting);
    // Zero, negative sizes and sizes above 72 fall back to 8.25.
    return size > 0 && size <= 72 ? size : 8.25;
}

QString CalFontFamily(double pointSize) {
    // The size is rounded before the test: 6.75 becomes 7 and takes the first family, 6.00 takes
    // the second.
    return std::lround(pointSize) >= 7 ? QStringLiteral("MS Sans Serif")
                                       : QStringLiteral("Small Fonts");
}

// --- Period tabs ---------------------------------------------------------------------------------

QDate PeriodDate(CalView view, int step, const QDate& shown, const QDate& today) {
    // Only the sign of `step` counts below; zero returns to today, as does an invalid shown date.
    if (step == 0 || !shown.isValid()) return today;
    if (view == CalView::Year) return shown.addYears(step > 0 ? 1 : -1);
    const QDate first(shown.year(), shown.month(), 1);
    // Moving from the first of the month avoids short-month clamping: 31 January steps forward to
    // 1 February. The year step above keeps the day instead, with 29 February becoming the 28th in
    // a common year.
    return first.addMonths(step > 0 ? 1 : -1);
}

}  // namespace oravel
