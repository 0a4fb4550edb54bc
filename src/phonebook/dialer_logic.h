#pragma once
// What the dialer decides, without any window or port: the dialing settings, the number split
// by the own area code, the dial string and the bytes sent to the modem, client billing codes,
// the busy redial, the call log "PHONE.LOG", and dialing through the desktop's telephony
// handler (`TapiDial`).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <functional>

#include "platform/desktop/url_opener.h"
#include "platform/host/host.h"
#include "store/settings.h"

namespace oravel {

inline constexpr char kCallLogFile[] = "PHONE.LOG";
inline constexpr char kDialFailedTitle[] = "Dial Request Failed";

// The settings read at every dial.
struct DialSettings {
    QString dialPrefix;             // "Dial-Prefix"
    QString dialType = "Tone";      // "Dial-Type"
    QString comPort = "COM1";       // "Com Port"
    QString areaCode;               // "AreaCode"
    QString ldPrefix;               // "LDPrefix"
    QString ldSuffix;               // "LDSuffix"
    QString tapi;                   // "TAPI"
    QString modemInit;              // "Modem Init"
    QString clientCodes = "False";  // "ClientCodes"
};
DialSettings ReadDialSettings(const SettingsPlace& place);

// "ClientCodes": "False" (none), "True" (long-distance billing "15" + code), "Front", "Back".
enum class ClientCodeMode { None, True, Front, Back };
ClientCodeMode ClientCodeModeOf(const QString& setting);
// Whether the "Client Billing Code" box starts ticked: any value but "False".
bool ClientCodesOn(const QString& setting);

// The four boxes that build the dial string.
struct DialParts {
    bool localPrefix = false;         // "Local Dial Prefix"
    bool longDistancePrefix = false;  // "Long Distance Prefix"
    bool areaCode = false;            // "Area Code"
    bool longDistanceSuffix = false;  // "Long Distance Suffix"
    bool operator==(const DialParts&) const = default;
};

// A number split by the own area code, with the boxes it ticks.
struct SplitNumber {
    QString areaPart;  // the first Len(AreaCode) characters; empty when not split
    QString root;      // the rest (or the whole number)
    DialParts parts;
};
// `number` with leading blanks removed. Split only when the own area code is set and the number
// is longer than 8 characters: the same area code is a local call (local prefix alone), another
// is long distance (long-distance prefix, area code and suffix). An unsplit number longer than
// 5 characters takes the local prefix.
SplitNumber SplitByAreaCode(const QString& number, const QString& ownAreaCode);

// The dial string the ticked boxes build: each part after a blank, in the order local prefix,
// long-distance prefix, area code, root number, long-distance suffix.
QString ComposeDialString(const DialParts& ticked, const SplitNumber& split,
                          const DialSettings& settings);

// "Modem Init" when set, else "ATDP" for "Pulse" and "ATDT" for anything else.
QString DialCommand(const DialSettings& settings);

// The number as sent: the number box's text (leading blanks removed) with the client code
// `code` (leading blanks removed; none when empty) added as the mode says: "True" puts "15" +
// code in front when the long-distance prefix is ticked; "Front" code + " " in front and "Back"
// " " + code behind when "Client Billing Code" is ticked. The box itself keeps its text, so a
// redial adds the code once again to the plain number, not to the last dial.
QString NumberToSend(const QString& numberBox, const QString& code, ClientCodeMode mode,
                     bool longDistanceTicked, bool billingTicked);

// Command + number + CR LF.
QByteArray DialBytes(const QString& command, const QString& number);
// "&Talk" leaves the line to the handset: escape to command mode and hang the modem up.
QByteArray TalkBytes();
// "Close" hangs up: "ATHP" in the mode "True", else as "&Talk".
QByteArray HangUpBytes(ClientCodeMode mode);

// The number an appointment or to-do item names: the text after the first "@" of its
// description, "" when it has none.
QString NumberInDescription(const QString& description);

// The modem's answer so far holds "BUSY".
bool AnswerIsBusy(const QByteArray& received);

// The one-second redial count: each tick takes one from the seconds box; at 0 or less the box
// is restored to the remembered value and it is time to dial again.
struct RedialCount {
    int remembered = 0;
    int left = 0;
    void Start(int seconds) { remembered = left = seconds; }
    // One tick; true when it is time to dial (the count is then restored).
    bool Tick();
};

// One line of the call log (without its line end). Without client codes: the date ("Short
// Date") at column 1, the time ("Medium Time") at column 12, the number at column 25, the name
// at column 50; with client codes (`withCodes`): the code, a blank and the number at column 25
// and the name at column 65. A text that runs into the next column is followed by one blank,
// so each call stays on one line; line breaks inside the texts become blanks.
QString CallLogLine(const QDateTime& when, const QString& number, const QString& name,
                    bool withCodes, const QString& code);
// Appends `line` and a line end to "PHONE.LOG" in `dataDir` (created private when new; never
// rewritten). False with `error` telling why.
[[nodiscard]] bool AppendCallLog(const QString& dataDir, const QString& line, QString* error);
// The path of the call log of `dataDir`, as found there in any letter case.
QString CallLogPath(const QString& dataDir);

// --- Dialing through the desktop -----------------------------------------------------------
// The answers of the telephony handler, valued as their classic codes.
namespace TapiResult {
constexpr int Done = 0;
constexpr int NoRequestRecipient = -2;
constexpr int RequestQueueFull = -3;
constexpr int InvalidDestination = -4;
constexpr int Unspecified = -1;
}  // namespace TapiResult

// The tel: URL of `number` (RFC 3966): a leading "+", digits, "*" and "#" (as "%23") kept,
// blanks and the separators "-" "." "/" "(" ")" as one "-", anything else dropped; empty when
// no digit is left.
QString TelUrlOf(const QString& number);
// The text of "Dial Request Failed" for a failure code.
QString DialFailedText(const QString& number, int result);

// Hands a URL to the desktop and answers a TapiResult.
using TelephonyOpener = std::function<int(const QString& url)>;
// The desktop's x-scheme-handler/tel through xdg-open.
int OpenTelWithDesktop(const QString& url);

// `TapiDial`: hands `number` for the called party `name` to the telephony handler; on a failure
// beeps and shows the "Dial Request Failed" text. Returns the TapiResult.
int TapiDial(Host& host, const QString& number, const QString& name,
             const TelephonyOpener& open = OpenTelWithDesktop);

}  // namespace oravel
