/*
 * Keeps the return addresses as text files and the area fonts as settings, gathers what one
 * envelope carries, and prints it on a paged device. MakeEnvelope joins a return address handed in
 * by the caller with the entry's address block, the fonts and the offsets into an EnvelopeContent,
 * which PrintEnvelope then draws at fixed inch positions. No state is kept between calls. Failures
 * come back as message texts, and an empty text means success.
 */
#include "output/envelope.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QStringList>

#include "phonebook/address_block.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/text_files.h"
#include "platform/text/datetext.h"

namespace oravel {

namespace {

constexpr double kDefaultFontSize = 10;

// An empty directory stays empty instead of becoming "/", so the name is then looked up without
// any directory.
QString ReturnFilePath(const QString& dataDir, bool primary) {
    QString dir = dataDir;
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    return FindFileNoCase(dir, primary ? kPrimaryReturnFile : kSecondaryReturnFile);
}

QStringList TextLines(const QString& text) {
    QString plain = text;
    // CR LF is replaced before lone CR; the other way round one CR LF would become two line ends.
    // "a\r\nb\rc" gives a, b, c, and an empty text gives one empty line.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    return plain.split(u'\n');
}

}  // namespace

ReturnAddressRead ReadReturnAddress(const QString& dataDir, bool primary) {
    const QString path = ReturnFilePath(dataDir, primary);
    if (!QFileInfo::exists(path)) {
        if (!WriteFileAtomically(path, {}))
            return {{},
                    QStringLiteral("The return address file %1 could not be created.")
                        .arg(QFileInfo(path).fileName())};
        return {};
    }
    // This trial opening serves to get an error text for the message; the lines themselves come
    // from ReadTextLines, which opens the path again.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{},
                QStringLiteral("The return address file %1 cannot be read: %2")
                    .arg(QFileInfo(path).fileName(), file.errorString())};
    file.close();
    return {ReadTextLines(path).join(u'\n'), {}};
}

QString SaveReturnAddress(const QString& dataDir, bool primary, const QString& text) {
    const QString path = ReturnFilePath(dataDir, primary);
    // Splitting and joining gives every line break the same form whatever mix the text came with.
    // The last line gets no line end, so an empty text writes an empty file.
    const QByteArray content = TextLines(text).join(QStringLiteral("\r\n")).toUtf8();
    if (WriteFileAtomically(path, content)) return {};
    return QStringLiteral("The return address could not be saved to %1.")
        .arg(QFileInfo(path).fileName());
}

EnvelopeFont ReadEnvelopeFont(const SettingsPlace& place, EnvelopeArea area) {
    // The enum value is the index into both setting arrays and into EnvelopeContent::fonts, so the
    // order of EnvelopeArea must not change alone.
    const int i = static_cast<int>(area);
    EnvelopeFont font;
    font.name = ReadSetting(place, Setting::EFontName[i]).trimmed();
    // Catches a stored name made of blanks alone, which is empty once trimmed.
    if (font.name.isEmpty()) font.name = QString::fromLatin1(Setting::EFontName[i].fallback);
    const double size = TextValue(ReadSetting(place, Setting::EFontSize[i]));
    font.size = size > 0 ? size : kDefaultFontSize;
    return font;
}

void SaveEnvelopeFont(const SettingsPlace& place, EnvelopeArea area, const EnvelopeFont& font) {
    const int i = static_cast<int>(area);
    WriteSetting(place, Setting::EFontName[i], font.name);
    // QString::number writes a decimal point whatever the locale, so 10.5 is stored as "10.5".
    WriteSetting(place, Setting::EFontSize[i], QString::number(font.size));
}

bool HasAddress(const PhoneRecord& e, bool primary) {
    const QString* parts[] = {
        primary ? &e.Primary_Address1 : &e.Secondary_Address1,
        primary ? &e.Primary_Address2 : &e.Secondary_Address2,
        primary ? &e.Primary_City : &e.Secondary_City,
        primary ? &e.Primary_State : &e.Secondary_State,
        primary ? &e.Primary_Zip : &e.Secondary_Zip,
        primary ? &e.Primary_Country : &e.Secondary_Country,
    };
    // A part made of blanks alone counts as empty.
    for (const QString* part : parts)
        if (!part->trimmed().isEmpty()) return true;
    return false;
}

EnvelopeContent MakeEnvelope(const SettingsPlace& place, const PhoneRecord& entry, bool primary,
                             const QString& returnAddress) {
    EnvelopeContent content;
    content.returnAddress = returnAddress;
    const int format = static_cast<int>(TextValue(ReadSetting(place, Setting::Format)));
    content.recipient = FormatAddressBlock(entry, primary, QStringLiteral("\r\n"), format);
    for (int i = 0; i < 3; ++i)
        content.fonts[i] = ReadEnvelopeFont(place, static_cast<EnvelopeArea>(i));
    content.xOffset = TextValue(ReadSetting(place, Setting::XAxis));
    content.yOffset = TextValue(ReadSetting(place, Setting::YAxis));
    // The comparison is exact, so any text other than "Portrait", even "portrait", gives
    // landscape.
    content.landscape = ReadSetting(place, Setting::Orient) != QStringLiteral("Portrait");
    return content;
}

QString EnvelopeRefusal(const EnvelopeContent& content) {
    if (content.recipient.trimmed().isEmpty())
        return QStringLiteral("This entry has no address to print on an envelope.");
    return {};
}

QString PrintEnvelope(const EnvelopeContent& content, QPagedPaintDevice& device) {
    // Tested before the device is touched, so a refused envelope leaves its layout unchanged and
    // starts no print.
    if (QString refusal = EnvelopeRefusal(content); !refusal.isEmpty()) return refusal;
    const QPageLayout kept = device.pageLayout();
    const QPageSize paper = content.landscape ? QPageSize(QPageSize::Envelope10) : kept.pageSize();
    // The layout has to be set before painting begins to hold for this page. With zero margins the
    // inch positions count from the paper's corner. The device keeps this layout after the call.
    device.setPageLayout(
        QPageLayout(paper, content.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                    QMarginsF(0, 0, 0, 0), QPageLayout::Inch));
    QPainter painter;
    if (!painter.begin(&device))
        return QStringLiteral(
            "The envelope could not be printed: the printer or file could not "
            "be opened.");
    // A resolution of zero would draw everything at the corner, so 72 stands in. At 300 dpi the
    // recipient's 4 inches become 1200 units.
    const double dpiX = device.logicalDpiX() > 0 ? device.logicalDpiX() : 72;
    const double dpiY = device.logicalDpiY() > 0 ? device.logicalDpiY() : 72;

    // Each line is drawn with its top at y, the next one a line height below.
    const auto printLines = [&](EnvelopeArea area, const QStringList& lines, double x, double y) {
        const EnvelopeFont& f = content.fonts[static_cast<int>(area)];
        // A family that is not installed resolves through fontconfig to the nearest face, so
        // the area still prints.
        QFont font(f.name);
        font.setPointSizeF(f.size > 0 ? f.size : kDefaultFontSize);
        painter.setFont(font);
        // Measured for the device, not the screen, so that the heights are in the units the text
        // is drawn in.
        const QFontMetricsF metrics(font, &device);
        for (const QString& line : lines) {
            // drawText takes the baseline, hence the ascent added to the top. Empty lines draw
            // nothing but still move y down.
            if (!line.isEmpty())
                painter.drawText(QPointF(x * dpiX, y * dpiY + metrics.ascent()), line);
            // y stays in inches, so the height in device units is divided back: 50 units at 300
            // dpi are about 0.17 inch.
            y += metrics.height() / dpiY;
        }
    };
    const double dx = content.xOffset, dy = content.yOffset;
    if (!content.returnAddress.isEmpty())
        printLines(EnvelopeArea::ReturnAddress, TextLines(content.returnAddress), dx, dy);
    printLines(EnvelopeArea::Recipient, TextLines(content.recipient), kRecipientX + dx,
               kRecipientY + dy);
    // Just the first line of the extra text is printed, as its area starts only half an inch above
    // the recipient's.
    if (!content.extraLine.isEmpty())
        printLines(EnvelopeArea::Extra, {TextLines(content.extraLine).value(0)}, kExtraX + dx,
                   kExtraY + dy);
    painter.end();
    return {};
}

}  // namespace oravel
