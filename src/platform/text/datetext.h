#pragma once
// Date serials, the format strings stored in records and shown to users, and the one lenient
// reader of date and time texts. Everything that turns dates or numbers into text, or back,
// goes through here.
//
// A date serial counts whole days since 30 December 1899 (serial 35065 is 1 January 1996); its
// fraction is the time of day (0.5 is noon). Negative serials are not used.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>
#include <optional>

namespace oravel {

// Serial of a calendar day (whole number) and of a day plus a time of day.
double SerialFromDate(const QDate& date);
double SerialFromDateTime(const QDate& date, const QTime& time);
double SerialFromDateTime(const QDateTime& moment);
// Fraction of a day for a time (00:00:00 is 0, 12:00:00 is 0.5).
double SerialFromTime(const QTime& time);

// The day of a serial (its whole part) and the time of its fraction, rounded to the nearest
// second the way the stored keys were written (35065.43750 is 10:30:00).
QDate DateFromSerial(double serial);
QTime TimeFromSerial(double serial);
QDateTime DateTimeFromSerial(double serial);

// Format(serial, fmt) for date and time formats:
//   pattern formats built from d dd ddd dddd m mm mmm mmmm yy yyyy h hh H HH n nn (or MM after
//   an hour) s ss AM/PM am/pm, and literal text; e.g. "mmmm dd, yyyy", "mmm dd yyyy",
//   "mmm dd/yy", "HH:MM AM/PM", "HH:MM:SS", "dddddd @ ttttt";
//   named formats "Long Date", "Medium Date", "Short Date", "General Date", "Long Time",
//   "Medium Time", "Short Time" (and the tokens "dddddd", "ddddd", "ttttt"), which follow the
//   text locale.
// Month and day names in pattern formats are English, as stored in records.
QString FormatSerial(double serial, const QString& format);
QString FormatDate(const QDate& date, const QString& format);

// A time of day as the clock setting (`Time-Style`) shows it: "Short Time" (18:00) for the
// 24-hour style 1, "Medium Time" (06:00 PM) for any other.
QString ShownTime(const QTime& time, int timeStyle);
// A stored time text, whichever style wrote it ("06:00 PM" or "18:00:00"), as ShownTime shows
// it; a text that is no time of day is shown as it stands.
QString ShownTimeText(const QString& storedTime, int timeStyle);

// Format(value, fmt) for the numeric formats: "0" and "00000" (zero-padded digits), "#", "##",
// "###", "#####" (digits without padding), "00000.00000", ".00000", "##.00" (fixed decimals,
// rounded half away from zero). A format with no digit before its point prints no leading zero
// (".00000" of 0.4375 is ".43750").
QString FormatNumber(double value, const QString& format);

// Str(value): a number as decimal text with a leading blank when it is not negative (" 0",
// "-3", " 2.5"), the way numeric settings are written.
QString NumberText(double value);
// Val(text): the leading number of a text ("12abc" is 12, " 3.5" is 3.5); empty or
// non-numeric text is 0.
double TextValue(const QString& text);
// LTrim(text): the text without its leading blanks (tabs and other spaces stay).
QString WithoutLeadingBlanks(const QString& text);

// What the lenient reader found in a text.
struct ParsedDateTime {
    std::optional<QDate> date;  // present when the text names a day
    std::optional<QTime> time;  // present when the text names a time of day
    // Serial of the text: the day's serial (0 when no day is named) plus the time's fraction.
    double serial() const;
};

// Reads any date or time text a user may type or a record may hold: "January 05, 1996",
// "Jan 5 1996", "Jan 05/96", "1/5/96", "1996-01-05", "5 January 1996", "10:30 AM", "10:30am",
// "22:15", "22:15:30", "12:00 AM" (midnight), "January 05, 1996 10:30 AM". Numeric dates are read
// in the order of the text locale (month/day/year for en_US). Two-digit years 00-29 are 20xx,
// 30-99 are 19xx. A date without a year is in the current year of `today`. Returns nothing for
// text that is neither a date nor a time, or names an impossible one (February 30).
std::optional<ParsedDateTime> ParseDateTime(const QString& text, const QDate& today = QDate());

namespace detail {
// FormatSerial, FormatNumber, TextValue and ParseDateTime take a fast path for the formats and
// texts records, keys and requests use most; these are the general paths alone, the measure
// the fast ones are tested against.
QString FormatSerialGeneral(double serial, const QString& format);
QString FormatNumberGeneral(double value, const QString& format);
double TextValueGeneral(const QString& text);
std::optional<ParsedDateTime> ParseDateTimeGeneral(const QString& text, const QDate& today);
}  // namespace detail

// The locale named formats and numeric dates follow. Defaults to the user's locale; tests pin
// en_US.
QLocale TextLocale();
void SetTextLocale(const QLocale& locale);

}  // namespace oravel
