// Feeds arbitrary bytes to the lenient date reader. Whatever it accepts must print in every
// format without trouble, and what General Date prints must read back as the same moment.
#include <QDate>
#include <QLocale>
#include <QString>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/text/datetext.h"

namespace {

// The day given to the reader is a constant, so the result for an input cannot change with the
// date of the run and a failing input can be replayed.
void Check(const QString& text) {
    const QDate today(2024, 6, 15);
    const std::optional<oravel::ParsedDateTime> parsed = oravel::ParseDateTime(text, today);
    if (!parsed) return;
    const double serial = parsed->serial();
    // The texts are thrown away: only a crash or a sanitizer report can fail here.
    for (const char* format :
         {"mmmm dd, yyyy", "mmm dd/yy", "HH:MM AM/PM", "HH:MM:SS", "General Date", "Long Date",
          "Medium Date", "Short Date", "Long Time", "dddddd @ ttttt", "00000.00000"}) {
        (void)oravel::FormatSerial(serial, QString::fromLatin1(format));
    }
    const QString written = oravel::FormatSerial(serial, QStringLiteral("General Date"));
    const std::optional<oravel::ParsedDateTime> again = oravel::ParseDateTime(written, today);
    if (!again || std::fabs(again->serial() - serial) > 1e-9) std::abort();
    const QString key = oravel::FormatNumber(serial, QStringLiteral("00000.00000"));
    // Five decimals can shift a value by up to half a unit of the last one, 0.000005; 1e-9 absorbs
    // floating-point error.
    if (std::fabs(oravel::TextValue(key) - serial) > 0.000005 + 1e-9) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Runs once, on the first input, before any text is parsed.
    static const bool locale = [] {
        oravel::SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        return true;
    }();
    (void)locale;
    const char* bytes = reinterpret_cast<const char*>(data);
    const auto length = static_cast<qsizetype>(size);
    Check(QString::fromUtf8(bytes, length));
    // Latin-1 turns each byte into one character, so bytes that UTF-8 decoding replaces reach the
    // reader too.
    Check(QString::fromLatin1(bytes, length));
    return 0;
}
