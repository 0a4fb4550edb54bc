/*
 * Converts between serial numbers (whole days from a fixed epoch, with the time of day as the
 * fraction), Qt dates and times, and text, and reads dates, times and numbers as people type them.
 * Formatting runs from FormatSerial through a per-thread cache of compiled formats to a fast
 * writer, and on to a general writer when the fast one declines. Parsing and number reading have
 * the same shape, a narrow fast path backed by a function in detail, so a change of behaviour has
 * to be made on both paths. SplitSerial does the rounding to day and second for the conversions
 * and the formatting alike. Locale names and patterns come through TextLocale, which prefers a
 * process-wide override when one is set.
 */
#include "platform/text/datetext.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace oravel {

namespace {

// Serial 0 is this day, so 31 December 1899 is 1 and 1 January 1900 is 2. Earlier days have
// negative serials.
const QDate kEpoch(1899, 12, 30);
constexpr int kSecondsPerDay = 86400;
// Years 100 to 9999, the range the stored formats can express.
constexpr double kMinSerial = -657434.0;
// Exclusive, unlike the lower bound: the last whole serial accepted is 2958465, which is 31
// December 9999.
constexpr double kMaxSerial = 2958466.0;

// Records hold English names whatever the user's locale.
constexpr std::array<const char*, 12> kMonthNames = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
// Monday comes first because QDate::dayOfWeek() returns 1 for Monday and 7 for Sunday; the code
// indexes this array with that value minus 1.
constexpr std::array<const char*, 7> kDayNames = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                                  "Friday", "Saturday", "Sunday"};

// Holds the override behind a function so that it is constructed on first use, whatever order
// static objects elsewhere are built in. Empty means that TextLocale falls back to the default
// QLocale.
std::optional<QLocale>& LocaleOverride() {
    static std::optional<QLocale> locale;
    return locale;
}

// Splits a serial into its day and the second of that day, rounding to the nearest second; a
// time within half a second of midnight belongs to the next day.
bool SplitSerial(double serial, qint64& day, int& second) {
    // NaN compares false with both bounds, so without the finite test it would pass the range
    // check and reach the integer conversions. On a false return, day and second are left as the
    // caller set them.
    if (!std::isfinite(serial) || serial < kMinSerial || serial >= kMaxSerial) return false;
    // Floor, not truncation, keeps the fraction non-negative for days before the epoch: -1.25
    // becomes day -2 with fraction 0.75, which is 18:00. It matches SerialFromDateTime, which adds
    // the time to the day even when the day is negative.
    const double whole = std::floor(serial);
    qint64 seconds = std::llround((serial - whole) * kSecondsPerDay);
    day = static_cast<qint64>(whole);
    // Rounding can reach a full day: 2.999999 gives 86399.91 seconds, which rounds to 86400, so
    // the result is day 3 at second 0. Without the carry, second could be 86400, which is no time
    // of day.
    if (seconds >= kSecondsPerDay) {
        ++day;
        seconds -= kSecondsPerDay;
    }
    second = static_cast<int>(seconds);
    return true;
}

QString TwoDigits(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }

// Qt's CLDR data may put no-break spaces into times; records and tests expect plain blanks.
QString PlainSpaces(QString text) {
    text.replace(QChar(0x202F), QLatin1Char(' '));
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text;
}

// Locale short date with a four-digit year, so that reading it back never guesses a century.
QString ShortDateText(const QDate& date) {
    const QLocale locale = TextLocale();
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // The test is needed because "yyyy" itself contains "yy": replacing in a pattern that already
    // has four would give eight.
    if (!format.contains(QLatin1String("yyyy"))) {
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    }
    return PlainSpaces(locale.toString(date, format));
}

QString LongDateText(const QDate& date) {
    const QLocale locale = TextLocale();
    return PlainSpaces(locale.toString(date, locale.dateFormat(QLocale::LongFormat)));
}

// Locale long time without its time zone: serials carry none.
QString LongTimeText(const QTime& time) {
    const QLocale locale = TextLocale();
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString stripped;
    bool quoted = false;
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // Text between single quotes in a Qt format is literal, so a "t" inside it is kept. The
        // quote itself is still copied, because toString needs it. "h:mm:ss AP t" comes out as
        // "h:mm:ss AP".
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('t')) {
            while (stripped.endsWith(QLatin1Char(' '))) stripped.chop(1);
            continue;
        }
        stripped += c;
    }
    // A zone at the front of the pattern leaves its following blank behind; trimming removes it.
    return PlainSpaces(locale.toString(time, stripped.trimmed()));
}

QString AmPm(const QTime& time) {
    const QLocale locale = TextLocale();
    return time.hour() < 12 ? locale.amText() : locale.pmText();
}

QString GeneralDateText(double serial, const QDate& date, const QTime& time) {
    // A serial from 0 up to 1 has no day part worth showing, so it reads as a time alone. Negative
    // serials are real dates and fall through to the lines below.
    if (serial < 1 && serial >= 0) return LongTimeText(time);
    // A time that is exactly midnight after rounding is taken as "no time", so 2.0 shows just its
    // date while 2.5 shows date and time.
    if (time == QTime(0, 0)) return ShortDateText(date);
    return ShortDateText(date) + QLatin1Char(' ') + LongTimeText(time);
}

bool IsNumericFormat(const QString& format) {
    // The loop below would accept an empty format; refusing it here makes it an empty pattern,
    // which formats a date as empty text.
    if (format.isEmpty()) return false;
    for (QChar c : format) {
        if (c != QLatin1Char('0') && c != QLatin1Char('#') && c != QLatin1Char('.')) return false;
    }
    return true;
}

// One piece of a date pattern after reading the format string.
struct PatternPart {
    char code = 0;  // d m y h n s w q c t, 'A' for AM/PM, 0 for literal text
    int count = 0;  // run length: "dd" is 2
    QString text;   // literal text, or the AM/PM spelling ("AM/PM", "am/pm", "A/P", "AMPM")
};

std::vector<PatternPart> ReadPattern(const QString& format) {
    std::vector<PatternPart> parts;
    // Joins neighbouring literal pieces into one part, so a quoted text followed by a slash or
    // blank costs one part and not several.
    auto literal = [&parts](const QString& text) {
        if (!parts.empty() && parts.back().code == 0) {
            parts.back().text += text;
        } else {
            parts.push_back({0, 0, text});
        }
    };
    const int n = format.size();
    int i = 0;
    while (i < n) {
        const QChar c = format[i];
        // toLatin1() gives 0 for a character outside Latin-1. No case below matches 0, so such
        // characters become literal text.
        const char lower = c.toLower().toLatin1();
        bool matched = false;
        // These words are tried at each position before single letters; otherwise the "M" in
        // "AM/PM" would be read as a month or minute field. The text is stored as typed, because
        // its upper or lower case is repeated in the output.
        for (const char* ampm : {"AM/PM", "A/P", "AMPM"}) {
            const QLatin1String word(ampm);
            if (QStringView(format).mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
                parts.push_back({'A', 0, format.mid(i, word.size())});
                i += word.size();
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (c == QLatin1Char('"')) {
            const int end = format.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is never closed takes the rest of the format as literal text, and i
            // then lands past the end, which stops the loop.
            const int stop = end < 0 ? n : end;
            literal(format.mid(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        if (c == QLatin1Char('\\')) {
            // The character after a backslash is taken as it is, so "\d" writes a plain "d". A
            // backslash at the very end has nothing to protect and writes nothing.
            if (i + 1 < n) literal(format.mid(i + 1, 1));
            i += 2;
            continue;
        }
        int run = 1;
        while (i + run < n && format[i + run].toLower() == c.toLower()) ++run;
        int longest = 0;
        switch (lower) {
            case 'd':
                longest = 6;
                break;
            case 'm':
                longest = 4;
                break;
            case 'y':
                // A run of three has no year form of its own: "yyy" is taken as "yy" and then a
                // single "y", a two-digit year followed by the day of the year.
                longest = run >= 4 ? 4 : (run >= 2 ? 2 : 1);
                break;
            case 'h':
            case 'n':
            case 's':
            case 'w':
                longest = 2;
                break;
            case 'q':
            case 'c':
                longest = 1;
                break;
            case 't':
                // Just a run of exactly five is the long time. Any other run of "t" is literal
                // text, so ordinary words with a "t" pass through.
                longest = run == 5 ? 5 : 0;
                break;
            default:
                break;
        }
        if (longest == 0) {
            literal(format.mid(i, run));
            i += run;
            continue;
        }
        // Takes no more than the longest known form and leaves the rest for the next round: seven
        // "d" become one part of six and one of a single "d".
        const int take = std::min(run, longest);
        parts.push_back({lower, take, {}});
        i += take;
    }
    // "m" and "mm" mean minutes right after an hour or right before seconds ("HH:MM", "mm:ss").
    char previous = 0;
    for (size_t k = 0; k < parts.size(); ++k) {
        PatternPart& part = parts[k];
        // Literal parts are skipped without touching `previous`, so the colon in "hh:mm" does not
        // hide the hour from the minutes.
        if (part.code == 0) continue;
        if (part.code == 'm' && part.count <= 2) {
            char next = 0;
            // Looks past literals for the next field; it stays 0 when none follows. In "mm/dd/yyyy
            // hh:mm" the first "mm" has no field before it and a day after it, so it stays a
            // month, while the second follows the hour and becomes minutes.
            for (size_t j = k + 1; j < parts.size() && next == 0; ++j) next = parts[j].code;
            if (previous == 'h' || next == 's') part.code = 'n';
        }
        // Stores the code after the change above, so an "m" turned into minutes counts as 'n' for
        // the field after it.
        previous = part.code;
    }
    return parts;
}

QString FormatPattern(double serial, const QString& format, const QDate& date, const QTime& time) {
    // The pattern is read afresh on each call here; the cached parts serve just the fast writer.
    // `serial` is passed along for the "c" field, whose text depends on whether there is a day
    // part.
    const std::vector<PatternPart> parts = ReadPattern(format);
    bool twelveHour = false;
    // The whole pattern is searched before anything is written, since the AM/PM field usually
    // comes after the hour it affects.
    for (const PatternPart& part : parts) twelveHour = twelveHour || part.code == 'A';
    QString out;
    for (const PatternPart& part : parts) {
        switch (part.code) {
            case 0:
                out += part.text;
                break;
            case 'd':
                switch (part.count) {
                    case 1:
                        out += QString::number(date.day());
                        break;
                    case 2:
                        out += TwoDigits(date.day());
                        break;
                    case 3:
                        out += QLatin1String(kDayNames[date.dayOfWeek() - 1]).left(3);
                        break;
                    case 4:
                        out += QLatin1String(kDayNames[date.dayOfWeek() - 1]);
                        break;
                    case 5:
                        out += ShortDateText(date);
                        break;
                    default:
                        out += LongDateText(date);
                        break;
                }
                break;
            case 'm':
                switch (part.count) {
                    case 1:
                        out += QString::number(date.month());
                        break;
                    case 2:
                        out += TwoDigits(date.month());
                        break;
                    case 3:
                        out += QLatin1String(kMonthNames[date.month() - 1]).left(3);
                        break;
                    default:
                        out += QLatin1String(kMonthNames[date.month() - 1]);
                        break;
                }
                break;
            case 'y':
                if (part.count == 1) {
                    out += QString::number(date.dayOfYear());
                } else if (part.count == 2) {
                    out += TwoDigits(date.year() % 100);
                } else {
                    out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
                }
                break;
            case 'h': {
                int hour = time.hour();
                // Both 0 and 12 are written as 12, and 13 to 23 as 1 to 11.
                if (twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
                out += part.count == 1 ? QString::number(hour) : TwoDigits(hour);
                break;
            }
            case 'n':
                out += part.count == 1 ? QString::number(time.minute()) : TwoDigits(time.minute());
                break;
            case 's':
                out += part.count == 1 ? QString::number(time.second()) : TwoDigits(time.second());
                break;
            case 'w':
                if (part.count == 1) {
                    out += QString::number(date.dayOfWeek() % 7 + 1);  // Sunday is 1
                } else {
                    // Week 1 holds 1 January; weeks start on Sunday.
                    const int jan1 = QDate(date.year(), 1, 1).dayOfWeek() % 7;
                    // `jan1` is the number of days from Sunday to 1 January. In 2024 that day is a
                    // Monday, so jan1 is 1: Saturday 6 January gives (5 + 1) / 7 + 1 = 1, and
                    // Sunday 7 January gives (6 + 1) / 7 + 1 = 2.
                    out += QString::number((date.dayOfYear() - 1 + jan1) / 7 + 1);
                }
                break;
            case 'q':
                // Integer division groups the months in threes: March gives 2 / 3 + 1 = 1 and
                // April gives 3 / 3 + 1 = 2.
                out += QString::number((date.month() - 1) / 3 + 1);
                break;
            case 'c':
                out += GeneralDateText(serial, date, time);
                break;
            case 't':
                out += LongTimeText(time);
                break;
            case 'A': {
                const bool am = time.hour() < 12;
                const QString& spelling = part.text;
                // "AMPM" asks for the locale's own words. The spellings with a slash are cut from
                // the format itself, so "am/pm" writes lower case and "AM/PM" upper case.
                if (spelling.compare(QLatin1String("AMPM"), Qt::CaseInsensitive) == 0) {
                    out += AmPm(time);
                } else if (spelling.size() == 3) {  // A/P
                    out += am ? spelling[0] : spelling[2];
                } else {
                    out += am ? spelling.left(2) : spelling.mid(3, 2);
                }
                break;
            }
            default:
                break;
        }
    }
    return out;
}

// ---- The lenient reader ----------------------------------------------------------------------

enum class TokenKind { Number, Word, Separator };

struct Token {
    explicit Token(TokenKind k) : kind(k) {}
    TokenKind kind;
    int value = 0;   // number value
    int digits = 0;  // number of digits as typed ("05" has 2)
    QString word;    // lower-case letters
    QChar separator;
};

constexpr int kMaxTextLength = 100;  // far longer than any date someone types
constexpr int kMaxDigits = 9;        // keeps every number inside an int

bool IsAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Turns the text into numbers, lower-case words and separators, dropping blanks. No value means a
// character or number that cannot belong to a date; an empty text gives an empty list, which the
// caller has to check for.
std::optional<std::vector<Token>> Tokenize(const QString& text) {
    std::vector<Token> tokens;
    tokens.reserve(12);  // a date and a time, without growing
    const int n = text.size();
    int i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c.isSpace()) {
            ++i;
        } else if (IsAsciiDigit(c)) {
            Token token(TokenKind::Number);
            while (i < n && IsAsciiDigit(text[i])) {
                // The count is checked before the digit is added, so `value` never goes past
                // 999999999 and cannot overflow.
                if (++token.digits > kMaxDigits) return std::nullopt;
                token.value = token.value * 10 + (text[i].unicode() - '0');
                ++i;
            }
            tokens.push_back(std::move(token));
        } else if (c.isLetter()) {
            Token token(TokenKind::Word);
            while (i < n && text[i].isLetter()) token.word += text[i++].toLower();
            // "a.m." and "p.m." are one word.
            if ((token.word == QLatin1String("a") || token.word == QLatin1String("p")) &&
                i + 1 < n && text[i] == QLatin1Char('.') && text[i + 1].toLower() == 'm') {
                // The letter loop stopped at the first point with just "a" or "p". Adding the "m"
                // here keeps that point from becoming a separator; the closing point is optional,
                // so "a.m" reads the same.
                token.word += QLatin1Char('m');
                i += 2;
                if (i < n && text[i] == QLatin1Char('.')) ++i;
            }
            tokens.push_back(std::move(token));
        } else if (c == u'/' || c == u'-' || c == u'.' || c == u',' || c == u':') {
            Token token(TokenKind::Separator);
            token.separator = c;
            tokens.push_back(std::move(token));
            ++i;
        } else {
            // One unexpected character, such as a bracket or apostrophe, makes the whole text
            // unreadable; it is not skipped over.
            return std::nullopt;
        }
    }
    return tokens;
}

bool IsSeparator(const Token& token, char c) {
    return token.kind == TokenKind::Separator && token.separator == QLatin1Char(c);
}

// 1 for an AM word, 2 for a PM word, 0 otherwise.
int AmPmWord(const Token& token) {
    if (token.kind != TokenKind::Word) return 0;
    const QLocale locale = TextLocale();
    // The AM words are compared before the PM words, so a word that the locale uses for AM counts
    // as AM even if it is "pm" or "p". FastParseDateTime repeats this order.
    if (token.word == QLatin1String("am") || token.word == QLatin1String("a") ||
        token.word == locale.amText().toLower())
        return 1;
    if (token.word == QLatin1String("pm") || token.word == QLatin1String("p") ||
        token.word == locale.pmText().toLower())
        return 2;
    return 0;
}

bool NameMatches(const QString& word, const QString& name) {
    const QString lower = name.toLower();
    // A word counts when it is the full name or exactly its first three letters: "jan" and
    // "january" match, "janu" does not. An empty locale name matches nothing.
    return !lower.isEmpty() && (word == lower || (word.size() == 3 && lower.startsWith(word)));
}

// Month 1-12 for an English or locale month name, full or in three letters; 0 otherwise.
int MonthWord(const QString& word) {
    const QLocale locale = TextLocale();
    for (int m = 1; m <= 12; ++m) {
        if (NameMatches(word, QLatin1String(kMonthNames[m - 1])) ||
            NameMatches(word, locale.monthName(m, QLocale::LongFormat)) ||
            word == locale.monthName(m, QLocale::ShortFormat).toLower())
            return m;
    }
    // Four letters are outside the three-letter rule of NameMatches, so this common English short
    // form needs its own test.
    return word == QLatin1String("sept") ? 9 : 0;
}

bool IsDayWord(const QString& word) {
    const QLocale locale = TextLocale();
    for (int d = 1; d <= 7; ++d) {
        if (NameMatches(word, QLatin1String(kDayNames[d - 1])) ||
            NameMatches(word, locale.dayName(d, QLocale::LongFormat)) ||
            word == locale.dayName(d, QLocale::ShortFormat).toLower())
            return true;
    }
    return false;
}

// Reads the time that starts at tokens[start], if one does: "10:30", "10:30:15", "10:30 AM",
// "10am". `end` is set past its last token.
std::optional<std::optional<QTime>> ReadTime(const std::vector<Token>& tokens, size_t start,
                                             size_t& end) {
    const size_t n = tokens.size();
    // The outer optional tells whether a time starts here at all; the inner one tells whether it
    // is possible. An empty outer value lets the caller try the next token, while an empty inner
    // one ("25:00") makes the whole text unreadable.
    if (tokens[start].kind != TokenKind::Number) return std::nullopt;
    int parts[3] = {tokens[start].value, 0, 0};
    // Parts that were not typed count as two digits, so the length check below passes them.
    int digits[3] = {tokens[start].digits, 2, 2};
    size_t i = start + 1;
    int count = 1;
    // Takes a colon only together with a number after it. In "10:30:" the last colon therefore
    // stays outside the time, and the caller then rejects it as a stray one.
    while (count < 3 && i + 1 < n && IsSeparator(tokens[i], ':') &&
           tokens[i + 1].kind == TokenKind::Number) {
        parts[count] = tokens[i + 1].value;
        digits[count] = tokens[i + 1].digits;
        ++count;
        i += 2;
    }
    const int ampm = i < n ? AmPmWord(tokens[i]) : 0;
    if (count == 1 && ampm == 0) return std::nullopt;  // a lone number is not a time
    // Steps over the AM or PM word so that it belongs to the time; left behind, the date pass
    // would meet it as an unknown word.
    if (ampm != 0) ++i;
    end = i;
    int hour = parts[0];
    for (int d : digits) {
        // Refuses "010:30" or "10:030", whose values alone would look fine. A single digit is
        // accepted, so "9:5" is five minutes past nine.
        if (d > 2) return std::optional<QTime>();
    }
    if (ampm != 0) {
        if (hour < 1 || hour > 12) {
            // With an AM or PM word the hour must be 1 to 12, except that "0:15 AM" is let through
            // as a quarter past midnight. "13 PM" is impossible.
            if (!(hour == 0 && ampm == 1)) return std::optional<QTime>();
        }
        // The remainder turns 12 into 0 before the half day is added: 12 AM is 0, 12 PM is 12 and
        // 10 PM is 22.
        hour = hour % 12 + (ampm == 2 ? 12 : 0);
    }
    if (hour > 23 || parts[1] > 59 || parts[2] > 59) return std::optional<QTime>();
    return std::optional<QTime>(QTime(hour, parts[1], parts[2]));
}

// ParseDateTime's fast path for the two shapes requests and records use most: an ISO day
// ("2024-03-04") and a time of hours and minutes with maybe seconds and an AM or PM word
// ("9:00 AM", "14:30:15", "10pm"), plain ASCII between blanks. It reads them exactly as the
// general reader does (test_datetext holds them together); false for anything else, which the
// general reader then reads.
bool FastParseDateTime(const QString& text, std::optional<ParsedDateTime>& result) {
    const QChar* s = text.constData();
    qsizetype i = 0;
    qsizetype n = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (i < n && blank(s[i])) ++i;
    while (n > i && blank(s[n - 1])) --n;
    // The digits at i, at most 4 of them read: how many there were.
    const auto number = [&](int& value) {
        int digits = 0;
        value = 0;
        while (i < n && IsAsciiDigit(s[i])) {
            // Digits past the fourth are counted but not added to the value, so a long run cannot
            // overflow and the callers below still see that it was too long.
            if (++digits <= 4) value = value * 10 + (s[i].unicode() - '0');
            ++i;
        }
        return digits;
    };
    int parts[3] = {0, 0, 0};
    const int first = number(parts[0]);
    // From here on, returning true with an empty result is a final answer, "read, but not a
    // possible date or time", and ParseDateTime does not ask the general reader. Returning false
    // leaves the decision to that reader.
    result.reset();
    if (first == 4 && i < n && s[i] == u'-') {  // year-month-day
        ++i;
        int month = 0;
        int day = 0;
        const int monthDigits = number(month);
        if (monthDigits < 1 || monthDigits > 2 || i >= n || s[i] != u'-') return false;
        ++i;
        const int dayDigits = number(day);
        // Anything after the day, such as "T10:30", goes to the general reader; this branch takes
        // a date standing alone.
        if (dayDigits < 1 || dayDigits > 2 || i != n) return false;
        // A year of four digits below 100 reads as none; an impossible day is none.
        if (parts[0] >= 100 && QDate::isValid(parts[0], month, day)) {
            result.emplace();
            result->date = QDate(parts[0], month, day);
        }
        return true;
    }
    if (first < 1 || first > 2) return false;
    int count = 1;
    while (count < 3 && i < n && s[i] == u':') {
        ++i;
        const int digits = number(parts[count]);
        // A missing or over-long part is left to the general reader, which decides whether the
        // text means anything.
        if (digits < 1 || digits > 2) return false;
        ++count;
    }
    while (i < n && blank(s[i])) ++i;
    char word[2] = {0, 0};
    int letters = 0;
    while (i < n && s[i].unicode() < 0x80 && QChar::isLetter(s[i].unicode())) {
        // A third letter means a word other than those covered here, perhaps a month name.
        if (letters == 2) return false;
        word[letters++] = static_cast<char>(s[i].toLower().unicode());
        ++i;
    }
    if (i != n) return false;
    const bool am = word[0] == 'a';
    if (letters > 0 && ((!am && word[0] != 'p') || (letters == 2 && word[1] != 'm'))) return false;
    if (letters == 0 && count == 1) return false;  // a lone number
    int ampm = letters == 0 ? 0 : am ? 1 : 2;
    // The general reader takes a PM word for AM when the locale spells AM so.
    if (ampm == 2 && TextLocale().amText().toLower() == QLatin1String(word, letters)) ampm = 1;
    int hour = parts[0];
    if (ampm != 0) {
        // The same hour rule as in ReadTime. The shape is already certain here, so the answer is a
        // final "unreadable" and not a hand-over.
        if ((hour < 1 || hour > 12) && !(hour == 0 && ampm == 1)) return true;
        hour = hour % 12 + (ampm == 2 ? 12 : 0);
    }
    if (hour > 23 || parts[1] > 59 || parts[2] > 59) return true;
    result.emplace();
    result->time = QTime(hour, parts[1], parts[2]);
    return true;
}

// A number or month name of the date part, in the order typed.
struct DateItem {
    // For a month name, value is the month from 1 to 12 and digits is 0, so the digit-count tests
    // below have to look at this flag as well.
    bool isMonthName = false;
    int value = 0;
    int digits = 0;
};

std::optional<int> YearOf(const DateItem& item) {
    if (item.isMonthName || item.digits > 4) return std::nullopt;
    // Two-digit years turn at 30: "29" is 2029 and "30" is 1930. The test is on digits typed, not
    // on the value, so "0029" is not taken for 2029 but refused below.
    if (item.digits <= 2) return item.value < 30 ? 2000 + item.value : 1900 + item.value;
    if (item.value < 100) return std::nullopt;
    return item.value;
}

std::optional<int> SmallNumber(const DateItem& item) {
    // Three or more digits are never a day or month, even when the value is small: "005" is
    // refused.
    if (item.isMonthName || item.digits > 2) return std::nullopt;
    return item.value;
}

// The order of day, month and year in the locale's numeric dates, e.g. "mdy".
QString NumericDateOrder() {
    // Qt writes the month as a capital "M" in date formats, minutes being the small one. Comparing
    // the first positions is enough to find the order.
    const QString format = TextLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    const qsizetype m = format.indexOf(QLatin1Char('M'));
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    // A pattern that lacks one of the three letters gives no order to follow, so month-day-year is
    // used.
    if (d < 0 || m < 0 || y < 0) return QStringLiteral("mdy");
    if (y < m && m < d) return QStringLiteral("ymd");
    if (d < m) return QStringLiteral("dmy");
    return QStringLiteral("mdy");
}

// Builds the day from what was typed; `today` gives the year when none is typed.
std::optional<QDate> ReadDate(const std::vector<DateItem>& items, const QDate& today) {
    std::optional<int> day, month, year;
    int monthNames = 0;
    size_t monthAt = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].isMonthName) {
            ++monthNames;
            monthAt = i;
        }
    }
    // One item alone is too little for a date and four are too many; two month names contradict
    // each other.
    if (monthNames > 1 || items.size() < 2 || items.size() > 3) return std::nullopt;
    if (monthNames == 1) {
        month = items[monthAt].value;
        if (items.size() == 2) {
            const DateItem& other = items[monthAt == 0 ? 1 : 0];
            // A number from 1 to 31 beside a month name is a day first. Anything else can only be
            // a year, and only after the name: "Jan 96" is 1 January 1996 and "Jan 00" is 1
            // January 2000, while "96 Jan" is refused.
            if (other.digits <= 2 && other.value >= 1 && other.value <= 31) {
                day = other.value;  // "Jan 5", "5 Jan"
            } else if (monthAt == 0) {
                year = YearOf(other);  // "January 1996"
                day = 1;
                if (!year) return std::nullopt;
            } else {
                return std::nullopt;
            }
        } else if (monthAt == 0) {  // "January 05, 1996"
            day = SmallNumber(items[1]);
            year = YearOf(items[2]);
        } else if (monthAt == 1) {
            // Three digits or more before the month name can only be a year. With two digits the
            // first number is the day, so "05 Jan 96" is 5 January 1996.
            if (items[0].digits >= 3) {  // "1996 Jan 05"
                year = YearOf(items[0]);
                day = SmallNumber(items[2]);
            } else {  // "5 January 1996"
                day = SmallNumber(items[0]);
                year = YearOf(items[2]);
            }
        } else {
            return std::nullopt;
        }
        // With three items the year was typed, so an unreadable one fails the date; it must not be
        // replaced by the year of `today` further down.
        if (!day || (items.size() == 3 && !year)) return std::nullopt;
    } else {
        // A long first number overrides the locale: "1996-1-5" is 5 January everywhere, while
        // "1/5/96" follows the locale's order.
        QString order = items[0].digits >= 3 ? QStringLiteral("ymd") : NumericDateOrder();
        // Without a year just the order of day and month counts, "md" or "dm", and the year comes
        // from `today`. It also keeps `order` as long as `items`, which the indexing below relies
        // on.
        if (items.size() == 2) order.remove(QLatin1Char('y'));
        for (size_t i = 0; i < items.size(); ++i) {
            const QChar which = order[static_cast<qsizetype>(i)];
            if (which == QLatin1Char('y')) {
                year = YearOf(items[i]);
                if (!year) return std::nullopt;
            } else {
                const std::optional<int> value = SmallNumber(items[i]);
                if (!value) return std::nullopt;
                (which == QLatin1Char('d') ? day : month) = value;
            }
        }
    }
    if (!year) {
        // A caller that passes an invalid `today` gets no date for texts such as "1/5", not one in
        // an invented year.
        if (!today.isValid()) return std::nullopt;
        year = today.year();
    }
    // The pieces have been checked one by one; this refuses combinations that do not exist, such
    // as 30 February or month 13.
    if (!day || !month || !QDate::isValid(*year, *month, *day)) return std::nullopt;
    return QDate(*year, *month, *day);
}

// Digits of round(|value| * 10^decimals), rounding half away from zero on the value's shortest
// 15-digit decimal form, so that 2.675 rounds up the way it reads.
std::string ScaledDigits(double value, int decimals) {
    char buffer[64];
    // Fifteen significant digits hide the binary error: 2.675 is stored slightly below that value
    // but prints as 2.67500000000000e+00, so it rounds to 2.68 at two places.
    std::snprintf(buffer, sizeof buffer, "%.14e", std::fabs(value));
    std::string mantissa;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p) {
        if (*p != '.') mantissa += *p;
    }
    const int exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    // How many mantissa digits lie before the rounding place. For 2.675 and two decimals it is 0 +
    // 2 + 1 = 3: "267" is kept and the "5" after it rounds up, giving "268".
    const long keep = static_cast<long>(exponent) + decimals + 1;
    // The first significant digit lies more than one place beyond the last decimal, so the value
    // is below a tenth of a unit there and rounds to 0. With keep at 0, as for 0.06 and one
    // decimal, the first digit still decides and gives "1".
    if (keep < 0) return "0";
    std::string kept = mantissa.substr(0, static_cast<size_t>(std::min<long>(keep, 15)));
    if (keep > 15) kept.append(static_cast<size_t>(keep - 15), '0');
    if (keep < 15 && mantissa[static_cast<size_t>(keep)] >= '5') {
        // Carries through trailing nines. 9.99 at one decimal keeps "99", turns it into "00" and
        // runs off the front, so the "1" inserted below makes "100", which reads as 10.0.
        int i = static_cast<int>(kept.size()) - 1;
        while (i >= 0 && kept[static_cast<size_t>(i)] == '9') kept[static_cast<size_t>(i--)] = '0';
        if (i < 0) {
            kept.insert(kept.begin(), '1');
        } else {
            ++kept[static_cast<size_t>(i)];
        }
    }
    const size_t first = kept.find_first_not_of('0');
    return first == std::string::npos ? "0" : kept.substr(first);
}

// ---- Fast paths ------------------------------------------------------------------------------
// Records, keys and lists format the same few formats many thousand times; these write them
// without the general path's copies and printf. Each gives exactly the general path's text
// (test_datetext compares them over every second of a day and a wide range of dates) and hands
// anything it does not cover to the general path.

// What a numeric format asks for, read without copying it.
struct NumberFormat {
    // Both views point into the format string given to ReadNumberFormat, so that string has to
    // outlive this struct.
    QStringView prefix;
    QStringView suffix;
    bool point = false;
    int minWhole = 0;     // zeros before the point
    int decimals = 0;     // places after it
    int minDecimals = 0;  // of those, the ones always written
};

NumberFormat ReadNumberFormat(QStringView format) {
    const auto isPlaceholder = [](QChar c) {
        return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.');
    };
    qsizetype first = 0;
    while (first < format.size() && !isPlaceholder(format[first])) ++first;
    // Text before the first placeholder and after the last one is copied around the number. A
    // format without placeholders becomes all prefix and leaves no suffix, because `last` stops at
    // `first`.
    qsizetype last = format.size();
    while (last > first && !isPlaceholder(format[last - 1])) --last;
    NumberFormat f;
    f.prefix = format.left(first);
    f.suffix = format.mid(last);
    const QStringView digits = format.mid(first, last - first);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    f.point = point >= 0;
    const QStringView whole = f.point ? digits.left(point) : digits;
    const QStringView fraction = f.point ? digits.mid(point + 1) : QStringView();
    f.minWhole = static_cast<int>(whole.count(QLatin1Char('0')));
    f.decimals =
        static_cast<int>(fraction.count(QLatin1Char('0')) + fraction.count(QLatin1Char('#')));
    // Counts the zeros directly after the point; a "#" ends them. "0.0#" gives minWhole 1,
    // decimals 2 and minDecimals 1, so 1.5 is written "1.5" and 1.25 "1.25".
    while (f.minDecimals < fraction.size() && fraction[f.minDecimals] == QLatin1Char('0'))
        ++f.minDecimals;
    return f;
}

// ScaledDigits into `out` (room for kFastDigits), through to_chars, which writes what
// "%.14e" does at a fraction of the cost. Its length, or -1 when it does not fit.
constexpr int kFastDigits = 40;

int FastScaledDigits(double value, int decimals, char* out) {
    // Below 1e15 a whole number has at most 15 digits, so nothing is rounded away and the
    // conversion to text can be skipped.
    if (std::fabs(value) < 1e15 && value == std::floor(value)) {
        // A whole number: "%.14e" holds all its digits, so they are its digits and zeros.
        auto whole = static_cast<unsigned long long>(std::fabs(value));
        if (whole == 0) {
            out[0] = '0';
            return 1;
        }
        char reversed[20];
        int n = 0;
        for (; whole > 0; whole /= 10) reversed[n++] = static_cast<char>('0' + whole % 10);
        // The digits and their zeros have to fit in `out`; a larger request goes to the general
        // path, which works with growing strings.
        if (n + decimals >= kFastDigits) return -1;
        for (int k = 0; k < n; ++k) out[k] = reversed[n - 1 - k];
        std::memset(out + n, '0', static_cast<size_t>(decimals));
        return n + decimals;
    }
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                                 std::chars_format::scientific, 14);
    // Checks the layout the fixed positions below rely on: a digit, the point, 14 digits, then "e"
    // at index 16, the sign at 17 and the exponent from 18.
    if (r.ec != std::errc() || r.ptr - buffer < 19 || buffer[16] != 'e') return -1;
    char mantissa[15];
    mantissa[0] = buffer[0];
    std::memcpy(mantissa + 1, buffer + 2, 14);
    int exponent = 0;
    // from_chars accepts a minus but not a plus, so a plus sign is stepped over.
    std::from_chars(buffer[17] == '+' ? buffer + 18 : buffer + 17, r.ptr, exponent);
    const long keep = static_cast<long>(exponent) + decimals + 1;
    if (keep < 0) {
        out[0] = '0';
        return 1;
    }
    if (keep >= kFastDigits) return -1;
    char kept[kFastDigits + 1];
    const int n = static_cast<int>(keep);
    const int copied = std::min(n, 15);
    std::memcpy(kept + 1, mantissa, static_cast<size_t>(copied));
    for (int i = copied; i < n; ++i) kept[1 + i] = '0';
    int start = 1;  // kept[0] takes a carry out of the first digit
    // The same rounding and carry as in ScaledDigits, with kept[0] in place of an insertion: for
    // 9.99 at one decimal, kept[1] and kept[2] become "0" and kept[0] becomes "1".
    if (n < 15 && mantissa[n] >= '5') {
        int i = n;
        while (i >= 1 && kept[i] == '9') kept[i--] = '0';
        if (i < 1) {
            kept[0] = '1';
            start = 0;
        } else {
            ++kept[i];
        }
    }
    while (start <= n && kept[start] == '0') ++start;
    if (start > n) {
        out[0] = '0';
        return 1;
    }
    const int length = n + 1 - start;
    std::memcpy(out, kept + start, static_cast<size_t>(length));
    return length;
}

// The text of a formatted value, built in place.
class TextBuffer {
  public:
    // The Add methods do not check for room themselves, so a caller has to ask here first for
    // everything it is about to add.
    bool Fits(qsizetype more) const { return size_ + more <= kRoom; }
    void Add(char c) { text_[size_++] = static_cast<char16_t>(c); }
    void Add(QChar c) { text_[size_++] = c.unicode(); }
    void Add(QStringView s) {
        std::memcpy(text_ + size_, s.utf16(), static_cast<size_t>(s.size()) * sizeof(char16_t));
        size_ += s.size();
    }
    void Add(const char* s, qsizetype n) {
        for (qsizetype i = 0; i < n; ++i) text_[size_++] = static_cast<char16_t>(s[i]);
    }
    // A number of at least `width` digits, zero-padded; never negative here.
    void AddNumber(int value, int width) {
        // An int has at most ten decimal digits, so twelve are enough. They are collected from the
        // last to the first and written in reverse.
        char digits[12];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        for (int i = n; i < width; ++i) Add('0');
        while (n > 0) Add(digits[--n]);
    }
    // A day or month: its number in 1 or 2 digits, or its name in 3 letters or in full.
    void AddNumberOrName(int number, int count, const char* name) {
        if (count <= 2)
            AddNumber(number, count);
        else
            Add(name, count == 3 ? 3 : qsizetype(std::strlen(name)));
    }
    QString Text() const { return QString(reinterpret_cast<const QChar*>(text_), size_); }

    static constexpr qsizetype kRoom = 192;

  private:
    char16_t text_[kRoom];
    qsizetype size_ = 0;
};

// FormatNumber's fast path; false when the value or format needs the general one.
bool FastFormatNumber(double value, QStringView format, QString& text) {
    const NumberFormat f = ReadNumberFormat(format);
    char scaled[kFastDigits];
    const int n = FastScaledDigits(value, f.decimals, scaled);
    if (n < 0) return false;
    // A negative value that rounds to nothing loses its sign: -0.001 with "0.00" is "0.00" and not
    // "-0.00".
    const bool negative = value < 0 && !(n == 1 && scaled[0] == '0');
    // The digits padded to one more than the decimals, split at the point.
    const int padding = std::max(0, f.decimals + 1 - n);
    // For 0.05 with "0.00" the scaled digits are "5", n is 1 and padding is 2, which reads as
    // "005": one whole digit "0" and the decimals "05". The padding is not stored; `digit`
    // supplies it.
    const int wholeCount = padding + n - f.decimals;
    auto digit = [&](int i) { return i < padding ? '0' : scaled[i - padding]; };
    int wholeShown = wholeCount;
    // A lone zero before the point is dropped unless the format has a "0" there: "#.##" writes 0.5
    // as ".5".
    if (wholeCount == 1 && digit(0) == '0' && f.minWhole == 0) wholeShown = 0;
    // Trailing zeros go one at a time, but never below the places that the format fixes with "0".
    int fractionShown = f.decimals;
    while (fractionShown > f.minDecimals && digit(wholeCount + fractionShown - 1) == '0')
        --fractionShown;
    TextBuffer out;
    // Reserves the exact length with one place each for sign and point, so none of the Add calls
    // below can run past the buffer.
    if (!out.Fits(1 + f.prefix.size() + std::max(wholeShown, f.minWhole) + 1 + fractionShown +
                  f.suffix.size()))
        return false;
    if (negative) out.Add('-');
    out.Add(f.prefix);
    for (int i = wholeShown; i < f.minWhole; ++i) out.Add('0');
    for (int i = wholeCount - wholeShown; i < wholeCount; ++i) out.Add(digit(i));
    // The point is written whenever the format has one, even if no decimals remain: 3 with "0.##"
    // gives "3.".
    if (f.point) {
        out.Add('.');
        for (int i = 0; i < fractionShown; ++i) out.Add(digit(wholeCount + i));
    }
    out.Add(f.suffix);
    text = out.Text();
    return true;
}

// A format as FormatSerial reads it, kept for its next use.
enum class FormatKind {
    Numeric,
    Pattern,
    GeneralDate,
    LongDate,
    MediumDate,
    ShortDate,
    LongTime,
    MediumTime,
    ShortTime
};

struct CompiledFormat {
    // An unfilled slot has an empty format text; this flag keeps a request for the empty format
    // from matching it.
    bool used = false;
    QString format;
    FormatKind kind = FormatKind::Pattern;
    std::vector<PatternPart> parts;  // of a pattern
    bool twelveHour = false;
    // Stays false for numeric formats and for the named dates and long time, which FormatSerial
    // sends elsewhere.
    bool fast = false;  // every part is one the fast writer covers
};

// Whether the fast writer covers a part: the ones records, keys and lists use.
bool FastPart(const PatternPart& part) {
    switch (part.code) {
        case 0:
        case 'h':
        case 'n':
        case 's':
        case 'A':
            return true;
        case 'd':
            // Five and six "d" are the locale's short and long dates, which need QLocale and have
            // no fixed length.
            return part.count <= 4;
        case 'm':
            return true;
        case 'y':
            // A single "y" is the day of the year, which the fast writer does not handle.
            return part.count >= 2;
        default:
            return false;
    }
}

void Compile(CompiledFormat& c, const QString& format) {
    c.used = true;
    c.format = format;
    c.parts.clear();
    c.kind = FormatKind::Pattern;
    c.fast = false;
    // Checked first, as a format of just "0", "#" and "." describes the serial as a plain number
    // and has no date fields.
    if (IsNumericFormat(format)) {
        c.kind = FormatKind::Numeric;
        return;
    }
    const QString name = format.trimmed();
    static const struct {
        const char* name;
        FormatKind kind;
        const char* pattern;  // what a named time is written as
    } kNamed[] = {{"General Date", FormatKind::GeneralDate, nullptr},
                  {"Long Date", FormatKind::LongDate, nullptr},
                  {"Medium Date", FormatKind::MediumDate, nullptr},
                  {"Short Date", FormatKind::ShortDate, nullptr},
                  {"Long Time", FormatKind::LongTime, nullptr},
                  {"Medium Time", FormatKind::MediumTime, "hh:nn AMPM"},
                  {"Short Time", FormatKind::ShortTime, "HH:nn"}};
    QString pattern = format;
    // Names are looked up before the format is read as a pattern; "Short Date" read letter by
    // letter would yield seconds, hours and a day. Blanks around the name and its case do not
    // matter.
    for (const auto& named : kNamed) {
        if (name.compare(QLatin1String(named.name), Qt::CaseInsensitive) != 0) continue;
        c.kind = named.kind;
        // Without a pattern the kind alone is enough: there are no parts, and the general writer
        // asks the locale for the text at each use.
        if (!named.pattern) return;
        pattern = QString::fromLatin1(named.pattern);
        break;
    }
    c.parts = ReadPattern(pattern);
    c.fast = true;
    for (const PatternPart& part : c.parts) {
        c.twelveHour = c.twelveHour || part.code == 'A';
        c.fast = c.fast && FastPart(part);
    }
}

// The compiled form of `format`, from a small cache per thread.
const CompiledFormat& Compiled(const QString& format) {
    // One cache per thread needs no lock. Nothing taken from the locale is stored, since AM and PM
    // words are fetched while writing, so SetTextLocale does not have to clear it.
    thread_local std::array<CompiledFormat, 8> cache;
    thread_local size_t next = 0;
    for (const CompiledFormat& c : cache)
        if (c.used && c.format == format) return c;
    // Slots are refilled in turn, so a ninth format replaces the oldest one whether or not it is
    // in use often. The returned reference lasts until its slot comes round again; do not keep it
    // across further lookups.
    CompiledFormat& c = cache[next];
    next = (next + 1) % cache.size();
    Compile(c, format);
    return c;
}

// FormatPattern's fast path for a pattern of fast parts; false when the text would not fit.
bool FastFormatPattern(const CompiledFormat& c, const QDate& date, const QTime& time,
                       QString& text) {
    TextBuffer out;
    for (const PatternPart& part : c.parts) {
        // Twelve characters cover the longest field of fixed size; "September" and "Wednesday"
        // have nine. The locale's AM and PM words can be longer and are checked again where they
        // are added.
        if (!out.Fits(part.code == 0 ? part.text.size() : 12)) return false;
        switch (part.code) {
            case 0:
                out.Add(part.text);
                break;
            case 'd':
                out.AddNumberOrName(date.day(), part.count, kDayNames[date.dayOfWeek() - 1]);
                break;
            case 'm':
                out.AddNumberOrName(date.month(), part.count, kMonthNames[date.month() - 1]);
                break;
            case 'y':
                if (part.count == 2) {
                    out.AddNumber(date.year() % 100, 2);
                } else {
                    out.AddNumber(date.year(), 4);
                }
                break;
            case 'h': {
                int hour = time.hour();
                if (c.twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
                out.AddNumber(hour, part.count);
                break;
            }
            case 'n':
                out.AddNumber(time.minute(), part.count);
                break;
            case 's':
                out.AddNumber(time.second(), part.count);
                break;
            case 'A': {
                const bool am = time.hour() < 12;
                const QString& spelling = part.text;
                // The three spellings that ReadPattern stores differ in length, 5, 4 and 3, so the
                // length tells them apart without comparing text.
                if (spelling.size() == 4) {  // AMPM, in the locale's words
                    const QString words = AmPm(time);
                    if (!out.Fits(words.size())) return false;
                    out.Add(words);
                } else if (spelling.size() == 3) {  // A/P
                    out.Add(am ? spelling[0] : spelling[2]);
                } else {
                    out.Add(QStringView(spelling).mid(am ? 0 : 3, 2));
                }
                break;
            }
            default:
                // `text` is assigned only after the loop, so a false return at any point leaves
                // the caller's string untouched.
                return false;
        }
    }
    text = out.Text();
    return true;
}

// A decimal number as TextValue reads it (sign, digits, point, digits; no exponent), through
// from_chars; false when the general path must read it.
bool FastTextValue(const QString& text, double& value) {
    char number[64];
    int n = 0;
    qsizetype i = 0;
    const qsizetype size = text.size();
    const QChar* s = text.constData();
    while (i < size && (s[i] == QLatin1Char(' ') || s[i] == QLatin1Char('\t'))) ++i;
    if (i < size && s[i] == QLatin1Char('-')) {
        number[n++] = '-';
        ++i;
    } else if (i < size && s[i] == QLatin1Char('+')) {
        // The plus is dropped rather than copied, because from_chars does not accept one.
        ++i;
    }
    bool anyDigit = false;
    auto digits = [&] {
        while (i < size && IsAsciiDigit(s[i])) {
            // More characters than the buffer holds is not an error: the general path reads
            // numbers of that length.
            if (n == int(sizeof number)) return false;
            number[n++] = static_cast<char>(s[i++].unicode());
            anyDigit = true;
        }
        return true;
    };
    if (!digits()) return false;
    if (i < size && s[i] == QLatin1Char('.')) {
        if (n == int(sizeof number)) return false;
        number[n++] = '.';
        ++i;
        if (!digits()) return false;
    }
    if (!anyDigit) {
        // Text without a number counts as 0, and that is a complete answer, so the general path is
        // not asked.
        value = 0.0;
        return true;
    }
    // An "e" may start an exponent or just a word, as in "2East"; the general path looks at what
    // follows. Other text after the number is ignored, so "12 apples" is 12.
    if (i < size && (s[i] == QLatin1Char('e') || s[i] == QLatin1Char('E'))) return false;
    const std::from_chars_result r = std::from_chars(number, number + n, value);
    // A number out of range, or one not consumed to its end, is handed on and not reported as a
    // value.
    return r.ec == std::errc() && r.ptr == number + n && std::isfinite(value);
}

}  // namespace

// An invalid date gives 0, the same serial as the epoch day, so a caller that has to tell them
// apart must test the date first.
double SerialFromDate(const QDate& date) {
    return date.isValid() ? static_cast<double>(kEpoch.daysTo(date)) : 0.0;
}

// Divides the milliseconds since midnight by those in a day: 06:00 is 21600000 / 86400000 = 0.25.
// An invalid time counts as midnight.
double SerialFromTime(const QTime& time) {
    return time.isValid() ? time.msecsSinceStartOfDay() / (1000.0 * kSecondsPerDay) : 0.0;
}

// Date and time simply add up: 1 January 1900 at 18:00 is 2 + 0.75 = 2.75.
double SerialFromDateTime(const QDate& date, const QTime& time) {
    return SerialFromDate(date) + SerialFromTime(time);
}

// Takes the date and clock time as the moment shows them in its own time zone; the zone itself is
// not kept in the serial.
double SerialFromDateTime(const QDateTime& moment) {
    return SerialFromDateTime(moment.date(), moment.time());
}

// Gives an invalid date for a serial that SplitSerial refuses. The day already includes the
// rounding, so 2.999999 belongs to day 3, in step with TimeFromSerial returning 00:00 for it.
QDate DateFromSerial(double serial) {
    qint64 day = 0;
    int second = 0;
    if (!SplitSerial(serial, day, second)) return {};
    return kEpoch.addDays(day);
}

QTime TimeFromSerial(double serial) {
    qint64 day = 0;
    int second = 0;
    if (!SplitSerial(serial, day, second)) return {};
    return QTime(0, 0).addSecs(second);
}

QDateTime DateTimeFromSerial(double serial) {
    qint64 day = 0;
    int second = 0;
    if (!SplitSerial(serial, day, second)) return {};
    return QDateTime(kEpoch.addDays(day), QTime(0, 0).addSecs(second));
}

QString FormatSerial(double serial, const QString& format) {
    const CompiledFormat& c = Compiled(format);
    // Comes before SplitSerial so that a number beyond the range of dates can still be written
    // with a numeric format.
    if (c.kind == FormatKind::Numeric) return FormatNumber(serial, format);
    qint64 day = 0;
    int second = 0;
    if (!SplitSerial(serial, day, second)) return {};
    const QDate date = kEpoch.addDays(day);
    const QTime time = QTime(0, 0).addSecs(second);
    QString text;
    switch (c.kind) {
        case FormatKind::Pattern:
        case FormatKind::MediumTime:
        case FormatKind::ShortTime:
            // Both conditions can send the call on: a pattern with a field the fast writer lacks,
            // or a text too long for its buffer. The general path then starts again from the
            // serial.
            if (c.fast && FastFormatPattern(c, date, time, text)) return text;
            break;
        default:
            break;
    }
    return detail::FormatSerialGeneral(serial, format);
}

// Works from the format text alone and without the cache, so it can be called directly and
// compared with the fast path. The order is the same as in Compile: numeric, then the names, then
// a pattern.
QString detail::FormatSerialGeneral(double serial, const QString& format) {
    if (IsNumericFormat(format)) return FormatNumberGeneral(serial, format);
    qint64 day = 0;
    int second = 0;
    if (!SplitSerial(serial, day, second)) return {};
    const QDate date = kEpoch.addDays(day);
    const QTime time = QTime(0, 0).addSecs(second);
    const QString name = format.trimmed();
    auto is = [&name](const char* named) {
        return name.compare(QLatin1String(named), Qt::CaseInsensitive) == 0;
    };
    if (is("General Date")) return GeneralDateText(serial, date, time);
    if (is("Long Date")) return LongDateText(date);
    if (is("Medium Date")) {
        return PlainSpaces(TextLocale().toString(date, QStringLiteral("dd-MMM-yy")));
    }
    if (is("Short Date")) return ShortDateText(date);
    if (is("Long Time")) return LongTimeText(time);
    if (is("Medium Time")) return FormatPattern(serial, QStringLiteral("hh:nn AMPM"), date, time);
    if (is("Short Time")) return FormatPattern(serial, QStringLiteral("HH:nn"), date, time);
    return FormatPattern(serial, format, date, time);
}

QString FormatDate(const QDate& date, const QString& format) {
    if (!date.isValid()) return {};
    // The time part is midnight, so time fields in the format come out as zero and "General Date"
    // shows just the date.
    return FormatSerial(SerialFromDate(date), format);
}

QString ShownTime(const QTime& time, int timeStyle) {
    if (!time.isValid()) return {};
    // Any style other than 1 gives the medium time.
    return FormatSerial(SerialFromTime(time), timeStyle == 1 ? QStringLiteral("Short Time")
                                                             : QStringLiteral("Medium Time"));
}

QString ShownTimeText(const QString& storedTime, int timeStyle) {
    const std::optional<ParsedDateTime> parsed = ParseDateTime(storedTime);
    // Hands back the stored text unchanged when it cannot be read, holds no time, or holds a date
    // too, so nothing the user entered is lost by showing it.
    if (!parsed || !parsed->time || parsed->date) return storedTime;
    return ShownTime(*parsed->time, timeStyle);
}

QString FormatNumber(double value, const QString& format) {
    // The fast path converts the value to an integer or to digits, so infinity and NaN have to be
    // turned away first.
    if (!std::isfinite(value)) return {};
    QString text;
    if (FastFormatNumber(value, format, text)) return text;
    return detail::FormatNumberGeneral(value, format);
}

QString detail::FormatNumberGeneral(double value, const QString& format) {
    if (!std::isfinite(value)) return {};
    const NumberFormat f = ReadNumberFormat(format);
    const int decimals = f.decimals;
    const int minWhole = f.minWhole;
    const int minDecimals = f.minDecimals;

    const std::string scaled = ScaledDigits(value, decimals);
    // The sign is decided after rounding, as in the fast path, and is written before the prefix:
    // -5 with "$0" gives "-$5".
    const bool negative = value < 0 && scaled != "0";
    std::string padded = scaled;
    // At least one digit has to remain before the point when the decimals are cut off: "5" with
    // two decimals is padded to "005" and splits into "0" and "05".
    if (padded.size() < static_cast<size_t>(decimals) + 1) {
        padded.insert(0, static_cast<size_t>(decimals) + 1 - padded.size(), '0');
    }
    std::string wholeDigits = padded.substr(0, padded.size() - static_cast<size_t>(decimals));
    std::string fractionDigits = padded.substr(padded.size() - static_cast<size_t>(decimals));
    if (wholeDigits == "0" && minWhole == 0) wholeDigits.clear();
    if (wholeDigits.size() < static_cast<size_t>(minWhole)) {
        wholeDigits.insert(0, static_cast<size_t>(minWhole) - wholeDigits.size(), '0');
    }
    // 1234.5 with "0.0#" scales to "123450" and splits into "1234" and "50"; one zero goes, the
    // fixed place stays, and the result is "1234.5".
    while (fractionDigits.size() > static_cast<size_t>(minDecimals) &&
           fractionDigits.back() == '0') {
        fractionDigits.pop_back();
    }
    QString out = negative ? QStringLiteral("-") : QString();
    out += f.prefix.toString() + QLatin1String(wholeDigits.c_str());
    if (f.point) out += QLatin1Char('.') + QLatin1String(fractionDigits.c_str());
    return out + f.suffix.toString();
}

// Removes blanks only, not tabs, and returns the text itself when there is nothing to remove.
QString WithoutLeadingBlanks(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    return i ? text.mid(i) : text;
}

QString NumberText(double value) {
    if (!std::isfinite(value)) return {};
    char buffer[64];
    // Negative zero equals 0, so the test replaces it with a plain zero; printf would otherwise
    // write "-0".
    std::snprintf(buffer, sizeof buffer, "%.15G", value == 0 ? 0.0 : value);
    QString text = QLatin1String(buffer);
    // No zero before the point: " .5", "-.25".
    if (text.startsWith(QLatin1String("0."))) text.remove(0, 1);
    if (text.startsWith(QLatin1String("-0."))) text.remove(1, 1);
    // A number that is not negative gets a blank where the minus would stand, so 5 is " 5" and -5
    // is "-5".
    return value < 0 ? text : QLatin1Char(' ') + text;
}

double TextValue(const QString& text) {
    double value = 0.0;
    return FastTextValue(text, value) ? value : detail::TextValueGeneral(text);
}

double detail::TextValueGeneral(const QString& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t'))) ++i;
    QString number;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) number += text[i++];
    bool anyDigit = false;
    while (i < n && IsAsciiDigit(text[i])) {
        number += text[i++];
        anyDigit = true;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        number += text[i++];
        while (i < n && IsAsciiDigit(text[i])) {
            number += text[i++];
            anyDigit = true;
        }
    }
    // A sign or a point without any digit is not a number: "-", "." and "abc" all give 0.
    if (!anyDigit) return 0.0;
    // An exponent counts only when digits follow it ("1E3" is 1000, "2East" is 2).
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        // Looks ahead with its own index and adds the exponent only once a digit has been seen, so
        // "2East" or "1E+" keeps the number read so far.
        qsizetype j = i + 1;
        QString exponent = QStringLiteral("e");
        if (j < n && (text[j] == QLatin1Char('-') || text[j] == QLatin1Char('+'))) {
            exponent += text[j++];
        }
        if (j < n && IsAsciiDigit(text[j])) {
            while (j < n && IsAsciiDigit(text[j])) exponent += text[j++];
            number += exponent;
        }
    }
    bool ok = false;
    // The C locale reads the point as the decimal sign whatever the user's locale is. A number too
    // large to represent gives 0, like text without a number.
    const double value = QLocale::c().toDouble(number, &ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

double ParsedDateTime::serial() const {
    // A missing part counts as 0, so a time alone gives a serial below 1 and a date alone gives a
    // whole number.
    return (date ? SerialFromDate(*date) : 0.0) + (time ? SerialFromTime(*time) : 0.0);
}

std::optional<ParsedDateTime> ParseDateTime(const QString& text, const QDate& today) {
    if (text.size() > kMaxTextLength) return std::nullopt;
    std::optional<ParsedDateTime> fast;
    // `today` is not needed here, because the fast shapes hold either a full date or no date at
    // all. A true return may carry an empty result, which then means that the text is unreadable.
    if (FastParseDateTime(text, fast)) return fast;
    return detail::ParseDateTimeGeneral(text, today);
}

std::optional<ParsedDateTime> detail::ParseDateTimeGeneral(const QString& text,
                                                           const QDate& today) {
    // Repeated because this function can also be called directly.
    if (text.size() > kMaxTextLength) return std::nullopt;
    const std::optional<std::vector<Token>> tokenized = Tokenize(text);
    if (!tokenized || tokenized->empty()) return std::nullopt;
    const std::vector<Token>& tokens = *tokenized;

    // The time: the first run that reads as one; a second one makes the text unreadable.
    ParsedDateTime result;
    // Both marks start past the end, so that without a time no token falls into the skipped range
    // below.
    size_t timeStart = tokens.size();
    size_t timeEnd = tokens.size();
    for (size_t i = 0; i < tokens.size(); ++i) {
        size_t end = i;
        const std::optional<std::optional<QTime>> time = ReadTime(tokens, i, end);
        if (!time) continue;
        // The shape of a time with impossible values, such as "10:75", fails the whole text; its
        // numbers are not tried as a date.
        if (!*time) return std::nullopt;
        result.time = **time;
        timeStart = i;
        timeEnd = end;
        break;
    }

    // The date: numbers and month names, with day names and punctuation between them ignored.
    std::vector<DateItem> items;
    items.reserve(4);
    const Token* previous = nullptr;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i >= timeStart && i < timeEnd) {
            // The time ends the run of tokens, so a comma before it and another after it do not
            // count as doubled punctuation.
            previous = nullptr;
            continue;
        }
        const Token& token = tokens[i];
        switch (token.kind) {
            case TokenKind::Number:
                items.push_back({false, token.value, token.digits});
                break;
            case TokenKind::Word: {
                const int month = MonthWord(token.word);
                if (month != 0) {
                    // Day names are skipped without being compared with the date, so a wrong
                    // weekday does not make the text unreadable.
                    items.push_back({true, month, 0});
                } else if (IsDayWord(token.word)) {
                    // "Friday, January 5, 1996" reads as its date.
                } else if (token.word == QLatin1String("t") && result.time && i + 1 == timeStart) {
                    // ISO "1996-01-05T10:30"
                } else {
                    // Any other word fails the text. This also catches a second time such as
                    // "9pm", whose "pm" is left over here, and endings like the "th" in "5th".
                    return std::nullopt;
                }
                break;
            }
            case TokenKind::Separator:
                // Punctuation only between parts, never doubled, never a stray colon.
                if (token.separator == QLatin1Char(':') || i == 0 ||
                    (previous && previous->kind == TokenKind::Separator)) {
                    return std::nullopt;
                }
                // A closing point is allowed because it may end a shortened month name, as in "5
                // Jan."; other punctuation at the end is not.
                if (i + 1 == tokens.size() && token.separator != QLatin1Char('.')) {
                    return std::nullopt;
                }
                break;
        }
        previous = &token;
    }
    // Once there are numbers or month names they have to form a date. A readable time does not
    // rescue the text, so "10:30 5" gives nothing.
    if (!items.empty()) {
        result.date = ReadDate(items, today);
        if (!result.date) return std::nullopt;
    }
    // Reached with both parts empty by a text like "Friday", which holds just a day name.
    if (!result.date && !result.time) return std::nullopt;
    return result;
}

// Returns the locale by value, so a caller's copy stays the same if the override changes later.
// Without an override, QLocale() is the application's default locale.
QLocale TextLocale() {
    const std::optional<QLocale>& locale = LocaleOverride();
    return locale ? *locale : QLocale();
}

// The override is shared by all threads without a lock, so set it while no other thread is
// formatting or parsing.
void SetTextLocale(const QLocale& locale) { LocaleOverride() = locale; }

}  // namespace oravel
