#include "phonebook/address_block.h"

#include <QStringList>

namespace oravel {

namespace {

// Appends `part` + `suffix` to `line` when `part` is not empty.
void Add(QString& line, const QString& part, const QString& suffix = QString()) {
    if (!part.isEmpty()) line += part + suffix;
}

// The lines of city, state, zip and country in the layout of the address format. Each line is
// kept as the parts make it (a lone city keeps its ", "), so envelopes look as they always did.
QStringList LocalityLines(const QString& city, const QString& state, const QString& zip,
                          const QString& country, int format) {
    QStringList lines;
    QString line;
    switch (format) {
        case AddressFormat::UkCanada:
            Add(line, city, QStringLiteral(", "));
            Add(line, state);
            lines << line << country << zip;
            break;
        case AddressFormat::Europe:
            Add(line, zip, QStringLiteral(" "));
            Add(line, city, QStringLiteral(" "));
            Add(line, state);
            lines << line << country;
            break;
        default:  // U.S., also for unknown formats
            Add(line, city, QStringLiteral(", "));
            Add(line, state);
            if (!state.isEmpty() && !zip.isEmpty()) line += QLatin1Char(' ');
            Add(line, zip);
            lines << line << country;
            break;
    }
    return lines;
}

}  // namespace

QString FormatAddressBlock(const PhoneRecord& entry, bool primary, const QString& separator,
                           int format) {
    QStringList lines;
    QString name;
    Add(name, entry.First_Name, QStringLiteral(" "));
    Add(name, entry.Last_Name);
    lines << name;
    if (primary) {
        lines << entry.Title << entry.Company << entry.Primary_Address1 << entry.Primary_Address2
              << LocalityLines(entry.Primary_City, entry.Primary_State, entry.Primary_Zip,
                               entry.Primary_Country, format);
    } else {
        lines << entry.Secondary_Address1 << entry.Secondary_Address2
              << LocalityLines(entry.Secondary_City, entry.Secondary_State, entry.Secondary_Zip,
                               entry.Secondary_Country, format);
    }
    // Every non-empty line ends with the separator except the last, so no two parts ever run
    // together whichever fields are empty.
    lines.removeAll(QString());
    return lines.join(separator);
}

}  // namespace oravel
