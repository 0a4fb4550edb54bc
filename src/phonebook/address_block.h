#pragma once
// The address of a telephone entry as lines of text, for envelopes and the clipboard.

#include <QString>

#include "store/records.h"

namespace oravel {

// Address formats (setting `Format`).
namespace AddressFormat {
constexpr int US = 0;
constexpr int UkCanada = 1;
constexpr int Europe = 2;
}  // namespace AddressFormat

// The primary or secondary address block of `entry`, its lines joined by `separator`, empty
// parts left out, the locality lines laid out by `format`.
QString FormatAddressBlock(const PhoneRecord& entry, bool primary, const QString& separator,
                           int format);

}  // namespace oravel
