/*
 * Turns a phone number and the dialing settings into what is dialed, by modem or through the
 * desktop. For the modem, SplitByAreaCode proposes the parts, ComposeDialString joins the ticked
 * ones, NumberToSend adds the billing code and DialBytes makes the bytes to send. TapiDial goes
 * the other way: it builds a tel: URL, hands it to an opener and reports a failure to the user.
 * RedialCount keeps its own count between ticks, and the call log is written one finished line at
 * a time.
 */
#include "phonebook/dialer_logic.h"

#include <QFile>

#include "platform/fs/file_modes.h"
#include "platform/fs/text_files.h"
#include "platform/text/datetext.h"

namespace oravel {

DialSettings ReadDialSettings(const SettingsPlace& place) {
    DialSettings s;
    s.dialPrefix = ReadSetting(place, Setting::DialPrefix);
    s.dialType = ReadSetting(place, Setting::DialType);
    s.comPort = ReadSetting(place, Setting::ComPort);
    s.areaCode = ReadSetting(place, Setting::AreaCode);
    s.ldPrefix = ReadSetting(place, Setting::LDPrefix);
    s.ldSuffix = ReadSetting(place, Setting::LDSuffix);
    s.tapi = ReadSetting(place, Setting::Tapi);
    s.modemInit = ReadSetting(place, Setting::ModemInit);
    s.clientCodes = ReadSetting(place, Setting::ClientCodes);
    return s;
}

ClientCodeMode ClientCodeModeOf(const QString& setting) {
    if (setting == u"True") return ClientCodeMode::True;
    if (setting == u"Front") return ClientCodeMode::Front;
    if (setting == u"Back") return ClientCodeMode::Back;
    return ClientCodeMode::None;
}

bool ClientCodesOn(const QString& setting) { return setting != u"False"; }

SplitNumber SplitByAreaCode(const QString& number, const QString& ownAreaCode) {
    SplitNumber split;
    // With the own area code "212", "4155551234" splits into "415" and "5551234" and ticks the
    // three long-distance boxes, while "2125551234" ticks the local prefix alone. "555-1234" has
    // exactly 8 characters, so it stays whole and takes the local prefix as longer than 5; a short
    // extension such as "1234" ticks nothing.
    if (!ownAreaCode.isEmpty() && number.size() > 8) {
        split.areaPart = number.left(ownAreaCode.size());
        split.root = number.mid(ownAreaCode.size());
        const bool local = split.areaPart == ownAreaCode;
        split.parts.localPrefix = local;
        split.parts.longDistancePrefix = !local;
        split.parts.areaCode = !local;
        split.parts.longDistanceSuffix = !local;
    } else {
        split.root = number;
        split.parts.localPrefix = number.size() > 5;
    }
    return split;
}

// A ticked part is added even when its setting is empty, which leaves its blank behind. With "1"
// as long-distance prefix the result may be " 1 415 5551234"; the blank in front is dropped later
// by NumberToSend and DialBytes.
QString ComposeDialString(const DialParts& ticked, const SplitNumber& split,
                          const DialSettings& settings) {
    QString s;
    if (ticked.localPrefix) s += u' ' + settings.dialPrefix;
    if (ticked.longDistancePrefix) s += u' ' + settings.ldPrefix;
    if (ticked.areaCode) s += u' ' + split.areaPart;
    s += u' ' + split.root;
    if (ticked.longDistanceSuffix) s += u' ' + settings.ldSuffix;
    return s;
}

QString DialCommand(const DialSettings& settings) {
    if (!settings.modemInit.isEmpty()) return settings.modemInit;
    return settings.dialType == u"Pulse" ? QStringLiteral("ATDP") : QStringLiteral("ATDT");
}

QString NumberToSend(const QString& numberBox, const QString& code, ClientCodeMode mode,
                     bool longDistanceTicked, bool billingTicked) {
    QString number = WithoutLeadingBlanks(numberBox);
    const QString c = WithoutLeadingBlanks(code);
    if (c.isEmpty()) return number;
    switch (mode) {
        case ClientCodeMode::True:
            // No blank goes in between here, unlike in the other two modes: code "42" and number
            // "1 415 5551234" give "15421 415 5551234".
            if (longDistanceTicked) number = QStringLiteral("15") + c + number;
            break;
        case ClientCodeMode::Front:
            if (billingTicked) number = c + u' ' + number;
            break;
        case ClientCodeMode::Back:
            if (billingTicked) number = number + u' ' + c;
            break;
        case ClientCodeMode::None:
            break;
    }
    return WithoutLeadingBlanks(number);
}

QByteArray DialBytes(const QString& command, const QString& number) {
    // The number may come straight from ComposeDialString, hence the stripping here too: "ATDT"
    // and " 9 5551234" give "ATDT9 5551234" and CR LF.
    return (command + WithoutLeadingBlanks(number)).toLatin1() + "\r\n";
}

QByteArray TalkBytes() { return QByteArrayLiteral("+++~~~ATH0\r\n"); }

QByteArray HangUpBytes(ClientCodeMode mode) {
    return mode == ClientCodeMode::True ? QByteArrayLiteral("ATHP\r\n") : TalkBytes();
}

QString NumberInDescription(const QString& description) {
    const qsizetype at = description.indexOf(u'@');
    return at < 0 ? QString() : description.mid(at + 1);
}

bool AnswerIsBusy(const QByteArray& received) { return received.contains("BUSY"); }

bool RedialCount::Tick() {
    // After Start(3) the ticks answer false, false, true, and the count stands at 3 again. After
    // Start(0) the first tick takes it to -1, so each tick answers true.
    if (--left > 0) return false;
    left = remembered;
    return true;
}

namespace {

// Line breaks and other control characters would split a call over several lines.
QString OneLine(const QString& text) {
    QString s = text;
    for (QChar& c : s)
        if (c.category() == QChar::Other_Control) c = u' ';
    return s;
}

// Appends `text` so that it starts at column `column` (1-based), or after one blank when the
// line already reaches it.
void AtColumn(QString& line, int column, const QString& text) {
    // For column 12, a line of 10 characters gets one blank and the text starts at 12. A line of
    // 11 also gets one blank, so the text starts at 13 and does not touch what stands before it.
    if (line.size() < column - 1)
        line += QString(column - 1 - line.size(), u' ');
    else
        line += u' ';
    line += text;
}

}  // namespace

QString CallLogLine(const QDateTime& when, const QString& number, const QString& name,
                    bool withCodes, const QString& code) {
    QString out = FormatDate(when.date(), QStringLiteral("Short Date"));
    AtColumn(out, 12, FormatSerial(SerialFromTime(when.time()), QStringLiteral("Medium Time")));
    if (withCodes) {
        AtColumn(out, 25, OneLine(WithoutLeadingBlanks(code)) + u' ' + OneLine(number));
        AtColumn(out, 65, OneLine(name));
    } else {
        AtColumn(out, 25, OneLine(number));
        AtColumn(out, 50, OneLine(name));
    }
    return out;
}

QString CallLogPath(const QString& dataDir) {
    QString dir = dataDir;
    if (!dir.isEmpty() && !dir.endsWith(u'/')) dir += u'/';
    return FindFileNoCase(dir, QString::fromLatin1(kCallLogFile));
}

bool AppendCallLog(const QString& dataDir, const QString& line, QString* error) {
    const QString path = CallLogPath(dataDir);
    // Asked before the open, which creates the file. A link whose target is gone also counts as
    // not existing, and opening it for writing would create a file at that target, hence the check
    // below.
    const bool isNew = !QFile::exists(path);
    QFile file(path);
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    if (isNew && IsDanglingLink(path)) return fail(QStringLiteral("%1 is a broken link").arg(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    // The file must exist before it can be given a mode, so this follows the open; a log that was
    // there before keeps its own.
    if (isNew) GiveNewFileMode(path);
    const QByteArray bytes = (line + u'\n').toUtf8();
    // close() ignores errors of its own flush, so a full disk must be noticed here; the check
    // after close() covers the closing itself.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}

QString TelUrlOf(const QString& number) {
    QString body;
    bool digit = false;
    bool separator = false;
    const QString t = number.trimmed();
    // "+1 (415) 555-1234" becomes "+1-415-555-1234": a run of separators is only remembered, and
    // written as one hyphen before the next kept character, so none stands at the start, right
    // after "+" or at the end.
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == u'+' && body.isEmpty()) {
            body += c;
        } else if (c.isDigit() || c == u'*' || c == u'#') {
            if (separator && !body.isEmpty() && body != u"+") body += u'-';
            separator = false;
            body += c == u'#' ? QStringLiteral("%23")
                              : QString(c.isDigit() ? QChar(c.digitValue() + '0') : c);
            digit = digit || c.isDigit();
        } else if (c.isSpace() || QStringLiteral("-./()").contains(c)) {
            separator = true;
        }
    }
    return digit ? QStringLiteral("tel:") + body : QString();
}

QString DialFailedText(const QString& number, int result) {
    QString why;
    switch (result) {
        case TapiResult::NoRequestRecipient:
            why = QStringLiteral(
                "no Windows Telephony dialing application is running and none could be "
                "started.");
            break;
        case TapiResult::RequestQueueFull:
            why =
                QStringLiteral("the queue of pending Windows Telephony dialing requests is full.");
            break;
        case TapiResult::InvalidDestination:
            why = QStringLiteral("the number you specified is invalid");
            break;
        default:
            why = QStringLiteral("of an unspecified error.  Sorry!");
            break;
    }
    return QStringLiteral("Your request to dial \"") + number +
           QStringLiteral("\" could not be fullfilled because ") + why;
}

int OpenTelWithDesktop(const QString& url) {
    switch (OpenUrlWithDesktop(url)) {
        case UrlOpenResult::Opened:
            return TapiResult::Done;
        case UrlOpenResult::NoHandler:
            return TapiResult::NoRequestRecipient;
        case UrlOpenResult::Failed:
            break;
    }
    return TapiResult::Unspecified;
}

int TapiDial(Host& host, const QString& number, const QString& name, const TelephonyOpener& open) {
    // The handler is given the number alone: a tel: address has no room for the called party.
    (void)name;
    const QString url = TelUrlOf(number);
    // A number without a digit, such as "*#", gives an empty URL and does not reach the opener.
    const int result = url.isEmpty() ? TapiResult::InvalidDestination : open(url);
    if (result == TapiResult::Done) return result;
    host.Beep();
    host.Message(DialFailedText(number, result), MsgStyle::Ok,
                 QString::fromLatin1(kDialFailedTitle));
    return result;
}

}  // namespace oravel
