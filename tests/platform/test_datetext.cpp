// Date serials, format strings and the lenient date reader, against the en_US locale that
// test_main pins.
#include <gtest/gtest.h>

#include <cmath>
#include <span>
#include <vector>

#include "platform/text/datetext.h"

namespace oravel {
namespace {

// Runs the conversions in both directions: serials are written through FormatSerial and
// FormatNumber, text is read through ParseDateTime and TextValue, and some tests join the two into
// a round trip. Literal tables fix the expected text or value, while the FastFormats tests take
// the functions in detail as the yardstick and compare over large ranges. The text locale outlives
// a single call, so the order of steps matters in the test that changes it. This fixed day is the
// today handed to the parser, which keeps yearless dates independent of the clock.
const QDate kToday(2024, 6, 15);

TEST(DateSerial, CountsDaysFromTheEpochAndTimeAsFraction) {
    // Day 0 is December 30, 1899, and the time is the fraction of 24 hours: 10:30 is 10.5 / 24 =
    // 0.4375, which a double holds exactly, so these comparisons need no tolerance.
    EXPECT_EQ(SerialFromDate(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(SerialFromDate(QDate(1996, 1, 1)), 35065);
    EXPECT_EQ(SerialFromDateTime(QDate(1996, 1, 1), QTime(10, 30)), 35065.4375);
    EXPECT_EQ(SerialFromTime(QTime(12, 0)), 0.5);
    EXPECT_EQ(DateTimeFromSerial(35069.4375), QDateTime(QDate(1996, 1, 5), QTime(10, 30)));
    // Half a second before midnight rounds into the next day, date and time together.
    const double lateEvening = 35065 + (86400 - 0.4) / 86400;
    // The value lies 0.4 seconds before the end of day 35065. To the nearest second that is
    // 24:00:00, so the date must carry to January 2 while the time wraps to zero; if just one of
    // them rounded, the pair would be a day off.
    EXPECT_EQ(DateFromSerial(lateEvening), QDate(1996, 1, 2));
    EXPECT_EQ(TimeFromSerial(lateEvening), QTime(0, 0));
    // Neither NaN nor 1e300 fits an integer day, and casting them to one would be undefined in
    // C++, so the answers are an invalid date and an empty text.
    EXPECT_FALSE(DateFromSerial(std::nan("")).isValid());
    EXPECT_TRUE(FormatSerial(1e300, "mmmm dd, yyyy").isEmpty());
}

// Shared by the two table tests below; in the FormatNumber table serial is a plain number to
// print, not a day.
struct FormatCase {
    double serial;
    const char* format;
    const char* expected;
};

TEST(FormatSerial, PatternAndNamedFormats) {
    // Serial 35069 is 35065 + 4, a Friday, January 5, 1996. Fractions such as 9.0 / 24 + 5.0 /
    // 1440 are not exact in binary, so the writer has to round: cutting off could print 09:04 for
    // 09:05. General Date leaves out the part that is zero, the time for 35069 and the date for
    // 0.4375. A format without date or time letters, as in the last row, prints the serial as a
    // number.
    const FormatCase cases[] = {
        {35069, "mmmm dd, yyyy", "January 05, 1996"},
        {35069, "mmm dd yyyy", "Jan 05 1996"},
        {35069, "mmm dd/yy", "Jan 05/96"},
        {35069, "m/d/yy dddd ddd", "1/5/96 Friday Fri"},
        {35069.4375, "HH:MM AM/PM", "10:30 AM"},
        {35069.4375 + 0.5, "HH:MM AM/PM", "10:30 PM"},
        {35069, "HH:MM AM/PM", "12:00 AM"},
        {35069.5, "HH:MM AM/PM", "12:00 PM"},
        {35069 + 9.0 / 24 + 5.0 / 1440, "HH:MM AM/PM", "09:05 AM"},
        {35069 + 13.0 / 24 + 5.0 / 1440, "h:mm am/pm", "1:05 pm"},
        {35069 + 22.0 / 24 + 15.0 / 1440 + 30.0 / 86400, "HH:MM:SS", "22:15:30"},
        {35069.4375, "mm:ss", "30:00"},           // m before seconds is minutes
        {35069.4375, "mm \"at\" h", "01 at 10"},  // but a month otherwise
        {35069, "Long Date", "Friday, January 5, 1996"},
        {35069, "Medium Date", "05-Jan-96"},
        {35069, "Short Date", "1/5/1996"},
        {35069.4375, "Long Time", "10:30:00 AM"},
        {35069.4375, "Medium Time", "10:30 AM"},
        {35069 + 21.0 / 24 + 5.0 / 1440, "Medium Time", "09:05 PM"},
        {35069 + 22.0 / 24, "Short Time", "22:00"},
        {35069.4375, "General Date", "1/5/1996 10:30:00 AM"},
        {35069, "General Date", "1/5/1996"},
        {0.4375, "General Date", "10:30:00 AM"},
        {35069.4375, "dddddd @ ttttt", "Friday, January 5, 1996 @ 10:30:00 AM"},
        {35069.4375, "00000.00000", "35069.43750"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatSerial(c.serial, c.format), c.expected) << c.format;
    }
}

TEST(FormatNumber, DigitsDecimalsAndRounding) {
    // A # drops a digit that is not needed, so 0 in "###" is empty and 0.125 in "##.00" has no
    // leading zero, while a 0 pads. Rounding may carry past the places given, 99.999 to 100.00,
    // and a negative number that rounds to zero loses its sign.
    const FormatCase cases[] = {
        {35065, "#####", "35065"},
        {35065.4375, "00000.00000", "35065.43750"},
        {0.4375, ".00000", ".43750"},
        {123, "00000", "00123"},
        {7, "0", "7"},
        {2.5, "0", "3"},  // half away from zero
        {-2.5, "0", "-3"},
        {2.675, "##.00", "2.68"},  // rounds the decimal it reads as, not the binary below it
        {0.125, "##.00", ".13"},
        {12.5, "##", "13"},
        {0, "###", ""},
        {0, "0", "0"},
        {99.999, "##.00", "100.00"},
        {-0.001, "0.00", "0.00"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(FormatNumber(c.serial, c.format), c.expected) << c.serial << " " << c.format;
    }
}

// Every minute of a day, written as a date-time key the way alarms are, must print the exactly
// rounded fraction and read back as the same minute.
TEST(FormatNumber, DateTimeKeysRoundTripEveryMinute) {
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const int hour = minute / 60;
        const double serial = 35065 + hour / 24.0 + (minute % 60) / 1440.0;
        // Integer arithmetic keeps the expected value free of the floating-point rounding under
        // test. A minute is 100000 / 1440 = 200000 / 2880 units of the fifth decimal, and adding
        // 1440, half the divisor, rounds to the nearest: minute 1 gives 201440 / 2880 = 69, minute
        // 630 gives 43750.
        const int fraction = (minute * 200000 + 1440) / 2880;  // 5 decimals, rounded
        const QString expected = QStringLiteral("35065.%1").arg(fraction, 5, 10, QLatin1Char('0'));
        const QString key = FormatNumber(serial, "00000.00000");
        ASSERT_EQ(key, expected) << minute;
        // Five decimals resolve 0.864 seconds, so the key is off by at most 0.432 seconds and
        // rounding to the nearest second finds the minute again. For 00:01 the key ends in .00069,
        // which is 59.6 seconds and becomes 60.
        ASSERT_EQ(TimeFromSerial(TextValue(key)), QTime(hour, minute % 60)) << key.toStdString();
        // The same key put together from the whole day and the fraction. It works because ".00000"
        // writes no leading zero, and because the last minute, .99931, does not round up to 1.
        ASSERT_EQ(QString::number(std::floor(serial)) + FormatNumber(serial - 35065, ".00000"),
                  expected);
    }
}

// The fast paths of FormatSerial and FormatNumber write exactly what the general ones do: every
// second of a day in the time formats, every day of three centuries and a stride through all
// the years in the date formats, and numbers of every size, sign and rounding.
TEST(FastFormats, WriteWhatTheGeneralPathsWrite) {
    // Every second in the 24-hour stored format and the keys, every minute (what the 12-hour
    // one keeps) in the others.
    const char* const timeFormats[] = {"HH:MM:SS", "HH:MM AM/PM", "Medium Time", "Short Time",
                                       "h:mm:ss am/pm"};
    for (int second = 0; second < 86400; ++second) {
        const double serial = 45000 + second / 86400.0;
        // The order of timeFormats matters: its first entry is the one checked at each second, and
        // the other four join in when second is a multiple of 60.
        for (int f = 0; f < (second % 60 == 0 ? 5 : 1); ++f) {
            ASSERT_EQ(FormatSerial(serial, timeFormats[f]),
                      detail::FormatSerialGeneral(serial, timeFormats[f]))
                << timeFormats[f] << " " << second;
        }
        // The fraction of a key, and a key of day and time.
        for (const double value : {serial - 45000, serial}) {
            // The value tells the two kinds of key apart: at noon the pair is 0.5 with ".00000"
            // and 45000.5 with "00000.00000".
            const char* format = value < 1 ? ".00000" : "00000.00000";
            ASSERT_EQ(FormatNumber(value, format), detail::FormatNumberGeneral(value, format))
                << format << " " << second;
        }
    }
    // The stored date and the day key every day of 1900 to 2060, the others every seventh day
    // and through every year at a stride.
    const char* const dateFormats[] = {"mmmm dd, yyyy", "mmm dd yyyy", "mmm dd/yy",
                                       "m/d/yy dddd ddd", "dd-mmm-yyyy hh:nn \"at\" A/P"};
    const char* const dayFormats[] = {"0", "#####", "00000"};
    auto sameDate = [&](double serial) {
        // Multiples of seven take the whole tables, other days just the first entry of each, so a
        // format that needs daily coverage belongs at the front. Negative serials work too, since
        // the remainder of an exact multiple is zero whatever its sign.
        const bool all = int(serial) % 7 == 0;
        for (const char* format : std::span(dateFormats).first(all ? 5 : 1)) {
            ASSERT_EQ(FormatSerial(serial, format), detail::FormatSerialGeneral(serial, format))
                << format << " " << serial;
        }
        for (const char* format : std::span(dayFormats).first(all ? 3 : 1)) {
            ASSERT_EQ(FormatNumber(serial, format), detail::FormatNumberGeneral(serial, format))
                << format << " " << serial;
        }
    };
    // An ASSERT inside the lambda returns from the lambda alone. The wrapper ends the test as
    // well, or one broken format would be reported for day after day.
    for (double serial = 1; serial < 58805; ++serial) ASSERT_NO_FATAL_FAILURE(sameDate(serial));
    // The bounds run from January 1, 100 to December 31, 9999. The stride of 97 shares no factor
    // with 7, so one sample in seven still gets the full tables. The added 0.75 brings in a time
    // of day and gives the whole-number formats something to round.
    for (double serial = -657434; serial < 2958466; serial += 97)
        ASSERT_NO_FATAL_FAILURE(sameDate(serial + 0.75));

    const char* const numberFormats[] = {"0",     "00000", "#####", ".00000", "00000.00000",
                                         "##.00", "0.00",  "#",     "###",    "(000) x",
                                         "0.#",   ".",     "#.##0"};
    // Picked where two ways of rounding could part: signed zero, ties such as -2.5, decimals whose
    // double lies slightly to one side such as 2.675, carries such as 99.999, and sizes around the
    // 15 or 16 digits a double can hold.
    std::vector<double> values = {0,      -0.0,   0.5,    -2.5,    2.675,      0.125,
                                  99.999, -0.001, 1e14,   1e15,    1e16,       123456789.987654,
                                  1e-7,   5e-6,   4.5e-6, 0.00005, 0.99999949, 0.999995};
    for (int e = -60; e <= 60; ++e) {
        const double p = std::ldexp(1.0, e);  // ties in the 15th digit come from these
        // Powers of two and these small multiples are exact in a double, so a tie is a real tie: e
        // = -1 adds 0.5, -0.5, 1.5 and 5.25.
        values.insert(values.end(), {p, -p, p * 3, p * 10.5});
    }
    for (int i = 0; i < 4000; ++i) {
        // A spread of magnitudes and digits, the same every run.
        const double mantissa = std::fmod(i * 0.6180339887498949, 1.0) * 10;
        // The mantissa lies from 0 up to 10, the exponent cycles through -11 to 11, and each third
        // value is negative. For i = 3 that is about -8.54e-8.
        values.push_back(mantissa * std::pow(10.0, i % 23 - 11) * (i % 3 == 0 ? -1 : 1));
    }
    for (const double value : values) {
        for (const char* format : numberFormats) {
            ASSERT_EQ(FormatNumber(value, format), detail::FormatNumberGeneral(value, format))
                << format << " " << value;
        }
    }
}

// TextValue's fast path reads what the general one does, the keys just written included.
TEST(FastFormats, TextValueReadsWhatTheGeneralPathReads) {
    // Signs without digits, exponents without digits and a digit outside ASCII try where reading
    // stops. The long entries try precision: 9007199254740993 is 2^53 + 1, which no double
    // represents, so both paths must round it alike.
    QStringList texts = {"",
                         " ",
                         "-",
                         "+",
                         ".",
                         "-.",
                         "+.5",
                         "-.25x",
                         "5.",
                         "  7",
                         "\t-3.5",
                         "12abc",
                         "1e3",
                         "2East",
                         "1E-2",
                         "1e999",
                         "0",
                         "-0",
                         "00012.5",
                         "1.2.3",
                         "٣",
                         "9007199254740993",
                         "0.1000000000000000055511151231257827",
                         QString(70, u'9'),
                         QString(30, u'1') + "." + QString(40, u'7')};
    // A step of 7 shares no factor with 60, so each second of the minute turns up among the keys,
    // with about 12,000 texts instead of 86,400.
    for (int second = 0; second < 86400; second += 7)
        texts << FormatNumber(45000 + second / 86400.0, "00000.00000");
    for (const QString& text : texts)
        ASSERT_EQ(TextValue(text), detail::TextValueGeneral(text)) << text.toStdString();
}

// ParseDateTime's fast path reads the ISO days and the times it takes as the general reader
// does, the impossible ones included, and leaves everything else to it.
TEST(FastFormats, ParseDateTimeReadsWhatTheGeneralReaderReads) {
    // Many rows sit one character away from an accepted shape, such as "009:00", "9:" or
    // "2024-003-04". The test asks just for agreement of the two readers; what a text means is
    // pinned by the ParseDateTime tests further down.
    QStringList texts = {"9:00 AM",
                         " 9:00am ",
                         "10pm",
                         "12:00 AM",
                         "12:00 pm",
                         "0:30 am",
                         "0:30 pm",
                         "13:00 PM",
                         "00:15",
                         "23:59:59",
                         "24:00",
                         "7:60",
                         "1:02:03 P",
                         "9:00 a.m.",
                         "9:00 AMX",
                         "9:00 A M",
                         "9",
                         "9:",
                         "9:00:",
                         "9:00:00:00",
                         "009:00",
                         "9:000",
                         "\t14:30\t",
                         "9 : 00",
                         "am 9:00",
                         "2024-03-04",
                         "2024-3-4",
                         " 2024-02-30 ",
                         "0099-01-01",
                         "0100-01-01",
                         "9999-12-31",
                         "10000-01-01",
                         "2024-03-04 9:00",
                         "2024-03",
                         "2024-003-04",
                         "2024-03-",
                         "2024--03-04",
                         "",
                         " ",
                         "\t",
                         "9:00\u00a0AM"};
    // Hours 24 and 25 and minute 60 step over the limits on purpose, so that refusals are compared
    // as well as readings.
    for (int hour = 0; hour <= 25; ++hour) {
        for (const int minute : {0, 5, 30, 59, 60}) {
            for (const char* word : {"", " AM", "pm", " a", " P", " Am"}) {
                texts << QStringLiteral("%1:%2%3")
                             .arg(hour)
                             .arg(minute, 2, 10, QLatin1Char('0'))
                             .arg(word);
                // Minutes and seconds are not padded here, unlike above: for hour 9 and minute 5
                // the first text is "9:05 AM" and this one "9:5:5 AM".
                texts << QStringLiteral("%1:%2:%3%4").arg(hour).arg(minute).arg(minute).arg(word);
            }
        }
    }
    // Leap years are covered both ways: 2000 has a February 29, while 1900 and 2100 do not. Months
    // 0 and 13 and days 0 and 32 exist in no year.
    for (int year : {1899, 1900, 1996, 2000, 2029, 2030, 2100}) {
        for (int month = 0; month <= 13; ++month) {
            for (const int day : {0, 1, 9, 28, 29, 30, 31, 32})
                texts << QStringLiteral("%1-%2-%3")
                             .arg(year)
                             .arg(month)
                             .arg(day, 2, 10, QLatin1Char('0'));
        }
    }
    // Two unreadable results count as the same. The test of a comes after has_value was found
    // equal, so neither optional is dereferenced while empty. A missing date or time also differs
    // from one that is present.
    auto same = [](const std::optional<ParsedDateTime>& a, const std::optional<ParsedDateTime>& b) {
        return a.has_value() == b.has_value() && (!a || (a->date == b->date && a->time == b->time));
    };
    for (const QString& text : texts) {
        ASSERT_TRUE(same(ParseDateTime(text, kToday), detail::ParseDateTimeGeneral(text, kToday)))
            << text.toStdString();
    }
}

// The marker works because no row expects a moment before day 0; a negative serial here would be
// taken as unreadable.
struct ParseCase {
    const char* text;
    double serial;  // -1: not readable
};

TEST(ParseDateTime, ReadsWhatUsersAndRecordsWrite) {
    const double jan5 = 35069;
    const double halfTen = 0.4375;
    // A month with a year but no day means the first, hence jan5 - 4. "13/5/96" is refused and not
    // retried with the day first, and a time may stand before or after the date. A bare "January"
    // or "1996" is too little for a date, and anything left over makes the whole text unreadable.
    const ParseCase cases[] = {
        {"January 05, 1996", jan5},
        {"  january 5 1996 ", jan5},
        {"Jan 05/96", jan5},
        {"JAN 5, 1996", jan5},
        {"Jan. 5, 1996", jan5},
        {"1/5/96", jan5},
        {"1/5/1996", jan5},
        {"1-5-96", jan5},
        {"1996-01-05", jan5},
        {"5 January 1996", jan5},
        {"Friday, January 5, 1996", jan5},
        {"05-Jan-96", jan5},
        {"January 1996", jan5 - 4},
        {"10:30 AM", halfTen},
        {"10:30am", halfTen},
        {"10:30 a.m.", halfTen},
        {"10:30:00", halfTen},
        {"10am", 10.0 / 24},
        {"22:15", 22.0 / 24 + 15.0 / 1440},
        {"10:30 PM", halfTen + 0.5},
        {"12:00 AM", 0},
        {"12:00am", 0},
        {"12:00 PM", 0.5},
        {"January 05, 1996 10:30 AM", jan5 + halfTen},
        {"1/5/1996 10:30:00 AM", jan5 + halfTen},
        {"10:30 AM 1/5/96", jan5 + halfTen},
        {"1996-01-05T10:30", jan5 + halfTen},
        {"", -1},
        {"   ", -1},
        {"hello", -1},
        {"January", -1},
        {"1996", -1},
        {"February 30, 1996", -1},
        {"2/30/96", -1},
        {"13/5/96", -1},
        {"25:00", -1},
        {"10:60", -1},
        {"13:00 PM", -1},
        {"10:30 10:45", -1},
        {"Jan 5 1996 foo", -1},
        {"1//5/96", -1},
        {"1/5/96/7", -1},
        {"Jan Feb 5", -1},
        {"1/5/123456", -1},
        {"99999999999999999999", -1},
        {"1/5/96 @", -1},
        {"1996-01-05T", -1},
    };
    for (const ParseCase& c : cases) {
        const std::optional<ParsedDateTime> parsed = ParseDateTime(c.text, kToday);
        if (c.serial < 0) {
            EXPECT_FALSE(parsed) << c.text;
        } else {
            ASSERT_TRUE(parsed) << c.text;
            // The expected sums, such as 22.0 / 24 + 15.0 / 1440, carry rounding errors of their
            // own, so a few units in the last place are allowed.
            EXPECT_DOUBLE_EQ(parsed->serial(), c.serial) << c.text;
        }
    }
}

TEST(ParseDateTime, SaysWhetherDateOrTimeWasGiven) {
    // The part not given stays empty and does not turn into today or midnight, so a caller can
    // tell a missing time from a written "12:00 AM".
    const auto timeOnly = ParseDateTime("10:30 AM", kToday);
    ASSERT_TRUE(timeOnly);
    EXPECT_FALSE(timeOnly->date);
    EXPECT_EQ(timeOnly->time, QTime(10, 30));
    const auto dateOnly = ParseDateTime("Jan 5 1996", kToday);
    ASSERT_TRUE(dateOnly);
    EXPECT_FALSE(dateOnly->time);
    // Without a year the day is in the year of today, and unreadable without a today.
    const auto yearless = ParseDateTime("Jan 5", kToday);
    ASSERT_TRUE(yearless);
    EXPECT_EQ(yearless->date, QDate(2024, 1, 5));
    // Read with the month first, as en_US orders it: March 7, not July 3.
    EXPECT_EQ(ParseDateTime("3/7", kToday)->date, QDate(2024, 3, 7));
    EXPECT_FALSE(ParseDateTime("Jan 5"));
}

TEST(ParseDateTime, TwoDigitYearsPivotAtThirty) {
    // Two digits up to 29 belong to 2000 and from 30 on to 1900. A year of four digits is taken as
    // it stands, so 0029 is refused and not moved to 2029.
    const struct {
        const char* text;
        int year;
    } cases[] = {{"1/5/00", 2000}, {"1/5/29", 2029},   {"1/5/30", 1930},
                 {"1/5/99", 1999}, {"Jan 5 05", 2005}, {"1/5/0029", -1}};
    for (const auto& c : cases) {
        const auto parsed = ParseDateTime(c.text, kToday);
        if (c.year < 0) {
            EXPECT_FALSE(parsed) << c.text;
        } else {
            ASSERT_TRUE(parsed && parsed->date) << c.text;
            EXPECT_EQ(parsed->date->year(), c.year) << c.text;
        }
    }
}

// What the named formats write must read back as the same moment.
TEST(ParseDateTime, ReadsBackEveryFormatWritten) {
    // Day 28 cannot pass for a month, and two seconds before midnight a slip in rounding would
    // show as another second.
    const double serial = SerialFromDateTime(QDate(2031, 11, 28), QTime(23, 59, 58));
    for (const char* format : {"General Date", "Long Date", "Short Date", "mmmm dd, yyyy",
                               "mmm dd yyyy", "Long Time", "HH:MM:SS", "dddddd @ ttttt"}) {
        QString text = FormatSerial(serial, format);
        // The parser refuses a stray @, so the one from "dddddd @ ttttt" goes first. The removal
        // changes text itself, and the failure message shows what was parsed.
        const auto parsed = ParseDateTime(text.remove(QLatin1Char('@')), kToday);
        ASSERT_TRUE(parsed) << format << " " << text.toStdString();
        if (parsed->date) {
            EXPECT_EQ(parsed->date, QDate(2031, 11, 28)) << format;
        }
        if (parsed->time) {
            EXPECT_EQ(parsed->time, QTime(23, 59, 58)) << format;
        }
    }
}

// Named formats and numeric dates follow the text locale; records keep English names.
TEST(TextLocale, NamedFormatsAndNumericOrderFollowIt) {
    SetTextLocale(QLocale(QLocale::German, QLocale::Germany));
    const QString shortDate = FormatSerial(35069, "Short Date");
    const QString longDate = FormatSerial(35069, "Long Date");
    const QString stored = FormatSerial(35069, "mmmm dd, yyyy");
    // "5.1.96" is January 5 in German order; read with the month first it would be May 1.
    const auto dayFirst = ParseDateTime("5.1.96", kToday);
    const auto german = ParseDateTime(longDate, kToday);
    // Put back before the first check, because a failing ASSERT leaves the test at once and later
    // tests would then run in German.
    SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(shortDate, "05.01.1996");
    EXPECT_EQ(longDate, "Freitag, 5. Januar 1996");
    EXPECT_EQ(stored, "January 05, 1996");
    ASSERT_TRUE(dayFirst);
    EXPECT_EQ(dayFirst->date, QDate(1996, 1, 5));
    ASSERT_TRUE(german);
    EXPECT_EQ(german->date, QDate(1996, 1, 5));
}

TEST(NumberText, StrAndValAgree) {
    // A number that is not negative gets a blank where the minus would stand, and a fraction below
    // 1 has no zero before the point. TextValue must accept both forms.
    const struct {
        double value;
        const char* text;
    } cases[] = {{0, " 0"},       {-3, "-3"},        {2.5, " 2.5"},   {0.5, " .5"},
                 {-0.25, "-.25"}, {35065, " 35065"}, {1e16, " 1E+16"}};
    for (const auto& c : cases) {
        EXPECT_EQ(NumberText(c.value), c.text);
        EXPECT_EQ(TextValue(c.text), c.value) << c.text;
    }
    // Reading takes the longest number at the front and ignores the rest. The E of "2East" has no
    // digits after it, so it is no exponent and the value is 2; text without a number, or one too
    // large for a double, gives 0.
    const struct {
        const char* text;
        double value;
    } reads[] = {{"12abc", 12}, {" 3.5", 3.5},  {"", 0},       {"abc", 0},   {"-", 0},
                 {"+7", 7},     {".25x", 0.25}, {"1E3", 1000}, {"2East", 2}, {"1e999", 0}};
    for (const auto& r : reads) EXPECT_EQ(TextValue(r.text), r.value) << r.text;
}

}  // namespace
}  // namespace oravel
