// oravel-cli: sends an add or search request to the running program, or carries it out directly
// on a calendar set without a window. The request texts and the exit statuses are in
// docs/scripting.md.
//
//   oravel-cli [--data-dir DIR [--book 1|2] [--password TEXT]] ITEM REQUEST
//
// ITEM is ADDE, TDDE, PDDE or SearchDDE; REQUEST is the request text, or "-" to read it from
// standard input. A search prints its result on standard output; messages go to standard error.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>

#include "app/cli_host.h"
#include "platform/isam/isam.h"
#include "shell/dde_requests.h"
#include "shell/dde_service.h"
#include "store/access.h"
#include "store/calendar_set_open.h"
#include "store/calendar_sets.h"
#include "store/records.h"
#include "store/settings.h"

using namespace oravel;

namespace {

// Exit statuses.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kUnreachable = 3;  // no running program, or the calendar set cannot be opened

void PrintResult(const QString& result) {
    QByteArray bytes = result.toUtf8();
    if (!bytes.endsWith('\n')) bytes += '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

bool ReadRequest(const QString& argument, QString& text) {
    if (argument != QLatin1String("-")) {
        text = argument;
        return true;
    }
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return false;
    // One character more than a request may have is enough to refuse a longer one.
    text = QString::fromUtf8(in.read(kMaxRequestLength * 4 + 4));
    return true;
}

int SendToRunningProgram(DdeItem item, const QString& text) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        PrintError(QStringLiteral("There is no session bus to reach the program on."));
        return kUnreachable;
    }
    const DdeReply reply = SendDdeRequest(bus, DdeServiceName(), item, text);
    if (!reply.delivered) {
        PrintError(reply.error);
        return kUnreachable;
    }
    if (item == DdeItem::SearchDDE && reply.Accepted()) PrintResult(reply.result);
    if (!reply.Accepted()) {
        PrintError(reply.status);
        return kRefused;
    }
    return kDone;
}

int CarryOutOnSet(const QString& directory, int book, const QString& password, DdeItem item,
                  const QString& text) {
    const QString dir = NormalizeDir(QDir(directory).absolutePath());
    CliHost host;
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    // Never make a new calendar set out of a mistyped directory.
    if (!QFileInfo(dir).isDir() || !engine->FileSetExists(dir + QLatin1String(kApptSet))) {
        PrintError(directory +
                   QStringLiteral(" is not a calendar set (it has no appointment file)."));
        return kUnreachable;
    }
    CalendarFiles files(*engine, host);
    files.place.configDir = ConfigDirectory();
    bool asked = false;
    const PasswordPrompt prompt = [&](const QString& caption) -> std::optional<QString> {
        if (password.isNull() || asked) {
            PrintError(caption + QStringLiteral(": give the password with --password or "
                                                "ORAVEL_PASSWORD."));
            return std::nullopt;
        }
        asked = true;
        return password;
    };
    try {
        const OpenedSet opened = OpenCalendarSet(files, dir, prompt);
        if (opened.code != isam::code::Ok) return kUnreachable;
    } catch (const EndProgram&) {
        CloseCalendarSet(files);
        return kUnreachable;
    }
    int status = kDone;
    if (book != 0 && ShowBook(files, book) != isam::code::Ok) {
        PrintError(QStringLiteral("The telephone book cannot be opened."));
        status = kUnreachable;
    } else {
        const int timeStyle = ReadSetting(files.place, Setting::TimeStyle).trimmed().toInt();
        DdeRequests requests(files, &timeStyle, nullptr);
        const DdeOutcome outcome = requests.Run(item, text);
        if (item == DdeItem::SearchDDE && outcome.accepted) PrintResult(outcome.result);
        if (!outcome.accepted) {
            if (!outcome.shown) PrintError(outcome.message);
            status = kRefused;
        }
    }
    CloseCalendarSet(files);
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("oravel-cli");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Sends an add or search request to the running Oravel, or carries it out on a calendar "
        "set directly.\nITEM is ADDE (appointment or day title), TDDE (to-do item), PDDE "
        "(telephone listing) or SearchDDE.\nREQUEST is the \"|\"-separated request text, or - to "
        "read it from standard input.");
    parser.addHelpOption();
    const QCommandLineOption dataDir(
        {"d", "data-dir"}, "Carry the request out on the calendar set in DIR, without a window.",
        "DIR");
    const QCommandLineOption bookOption(
        {"b", "book"},
        "With --data-dir: the telephone book listings go to and W/Y searches "
        "start from, 1 White Pages or 2 Yellow Pages (default: the Pages setting).",
        "BOOK");
    const QCommandLineOption passwordOption(
        {"p", "password"},
        "With --data-dir: the password of a protected calendar set (ORAVEL_PASSWORD also "
        "gives it, without showing it to other users of this computer).",
        "PASSWORD");
    parser.addOptions({dataDir, bookOption, passwordOption});
    parser.addPositionalArgument("ITEM", "ADDE, TDDE, PDDE or SearchDDE");
    parser.addPositionalArgument("REQUEST", "the request text, or - for standard input");
    if (!parser.parse(QCoreApplication::arguments())) {
        PrintError(parser.errorText());
        return kUsage;
    }
    if (parser.isSet("help")) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return kDone;
    }
    const QStringList args = parser.positionalArguments();
    DdeItem item;
    if (args.size() != 2 || !DdeItemFromName(args[0], item)) {
        PrintError(
            QStringLiteral("Usage: oravel-cli [--data-dir DIR] ADDE|TDDE|PDDE|SearchDDE "
                           "REQUEST (see --help)."));
        return kUsage;
    }
    int book = 0;
    if (parser.isSet(bookOption)) {
        const QString value = parser.value(bookOption).trimmed();
        if (value != QLatin1String("1") && value != QLatin1String("2")) {
            PrintError(QStringLiteral("--book must be 1 (White Pages) or 2 (Yellow Pages)."));
            return kUsage;
        }
        book = value.toInt();
    }
    if (!parser.isSet(dataDir) && (parser.isSet(bookOption) || parser.isSet(passwordOption))) {
        PrintError(QStringLiteral("--book and --password need --data-dir."));
        return kUsage;
    }
    QString text;
    if (!ReadRequest(args[1], text)) {
        PrintError(QStringLiteral("Standard input cannot be read."));
        return kUsage;
    }
    if (text.isEmpty()) {
        PrintError(QStringLiteral("The request is empty."));
        return kUsage;
    }

    if (!parser.isSet(dataDir)) return SendToRunningProgram(item, text);
    QString password;  // null: none given
    if (parser.isSet(passwordOption)) {
        password = parser.value(passwordOption);
    } else if (qEnvironmentVariableIsSet("ORAVEL_PASSWORD")) {
        password = qEnvironmentVariable("ORAVEL_PASSWORD");
    }
    return CarryOutOnSet(parser.value(dataDir), book, password, item, text);
}
