#pragma once
// One #10 envelope for a telephone entry: the return address kept in the data directory, the
// recipient's address block, an extra line, each in its own font, printed at fixed places
// measured in inches from the top left of the envelope and moved by the user's print offsets.

#include <QPagedPaintDevice>
#include <QString>
#include <array>

#include "store/records.h"
#include "store/settings.h"

namespace oravel {

// The two return addresses, files of the data directory.
inline constexpr char kPrimaryReturnFile[] = "Return.Dat";
inline constexpr char kSecondaryReturnFile[] = "Return2.Dat";

// The three text areas, in the order of their font settings.
enum class EnvelopeArea { ReturnAddress = 0, Recipient = 1, Extra = 2 };

struct ReturnAddressRead {
    QString text;   // lines joined by "\n"
    QString error;  // empty when read (or created empty)
};

// The return address `primary` ("Return.Dat") or secondary ("Return2.Dat") of `dataDir`. A
// missing file is created empty; one that cannot be read is left alone and named in `error`.
ReturnAddressRead ReadReturnAddress(const QString& dataDir, bool primary);
// Replaces the file atomically with `text` (lines ended by CR LF, as the files of the older
// program are); a message when it could not be written, the old file then unchanged.
QString SaveReturnAddress(const QString& dataDir, bool primary, const QString& text);

struct EnvelopeFont {
    QString name;
    double size = 10;  // points
};

// The font of `area` from its name and size settings; an empty name or a size that is no
// positive number gives the defaults.
EnvelopeFont ReadEnvelopeFont(const SettingsPlace& place, EnvelopeArea area);
void SaveEnvelopeFont(const SettingsPlace& place, EnvelopeArea area, const EnvelopeFont& font);

struct EnvelopeContent {
    QString returnAddress;  // lines by "\n" (CR LF also accepted)
    QString recipient;
    QString extraLine;
    std::array<EnvelopeFont, 3> fonts;  // by EnvelopeArea
    double xOffset = 0;                 // inches, right when positive
    double yOffset = 0;                 // inches, down when positive
    bool landscape = true;
};

// True when the primary or secondary address of `entry` has any postal part (street lines,
// city, state, zip or country); a name or company alone cannot be sent.
bool HasAddress(const PhoneRecord& entry, bool primary);

// The content the window starts with: the recipient block of `entry` (lines by CR LF), no extra
// line, fonts, offsets and orientation from the settings of `place`; the return address given.
EnvelopeContent MakeEnvelope(const SettingsPlace& place, const PhoneRecord& entry, bool primary,
                             const QString& returnAddress);

// Where each area starts, inches from the envelope's top left before the offsets.
inline constexpr double kRecipientX = 4;
inline constexpr double kRecipientY = 2;
inline constexpr double kExtraX = 4;
inline constexpr double kExtraY = 1.5;

// The message for an envelope that has nothing in its recipient area, else empty.
QString EnvelopeRefusal(const EnvelopeContent& content);

// Sets `device` to a #10 envelope (9.5 x 4.125 inches) in landscape without margins, or keeps
// its paper in portrait, and prints the three areas. Returns a message when nothing was
// printed (no recipient, or the device could not be painted on), else empty.
QString PrintEnvelope(const EnvelopeContent& content, QPagedPaintDevice& device);

}  // namespace oravel
