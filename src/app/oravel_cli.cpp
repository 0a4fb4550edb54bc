// oravel-cli: sends add and search requests to the running program, or carries them out
// directly on a calendar set without a window. The request texts, the batch form and the exit
// statuses are in docs/scripting.md.
//
//   oravel-cli [--data-dir DIR [--book 1|2] [--password TEXT] [--wait SECONDS]] [--] ITEM REQUEST
//   oravel-cli [--data-dir DIR ...] --batch FILE|- [--commit-every N]
//   oravel-cli --data-dir DIR [--book 1|2] import FILE [--through DATE] [--replace]
//   oravel-cli --data-dir DIR [--book 1|2] export FILE.ics|FILE.vcf [--from DATE] [--through DATE]
//
// ITEM is ADDE, TDDE, PDDE or SearchDDE; REQUEST is the request text, or "-" to read it from
// standard input. A batch has one "ITEM<TAB>REQUEST" (or "ITEM REQUEST") a line. Search
// results go to standard output, messages to standard error.
#include <fcntl.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "app/cli_host.h"
#include "app/cli_interchange.h"
#include "platform/isam/isam.h"
#include "platform/text/datetext.h"
#include "requests/request_batch.h"
#include "requests/request_logic.h"
#include "requests/request_service.h"
#include "store/access.h"
#include "store/calendar_set_open.h"
#include "store/calendar_sets.h"
#include "store/records.h"
#include "store/settings.h"

using namespace oravel;

namespace {

// Exit statuses.
constexpr int kDone = 0;
// In a batch one refused line is enough for this status, though the run goes on to the later
// lines.
constexpr int kRefused = 1;
// Also returned for an empty or overlong request and for a batch file that cannot be opened.
constexpr int kUsage = 2;
constexpr int kUnreachable = 3;  // no running program, the set cannot be opened, a wait given up

// The most bytes a request of kMaxRequestLength characters can take in UTF-8.
constexpr qsizetype kMaxRequestBytes = kMaxRequestLength * 4;

// The running program could not be reached, or stopped answering: ends a run with status 3.
class Unreachable : public std::runtime_error {
  public:
    // The text travels as UTF-8 and is turned back with QString::fromStdString. Sharing
    // std::runtime_error with WaitAbandoned lets one handler serve both.
    explicit Unreachable(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// An empty result still comes out as one blank line. The flush hands each result on at once, which
// keeps it in order with the messages on standard error.
void PrintResult(const QString& result) {
    QByteArray bytes = result.toUtf8();
    if (!bytes.endsWith('\n')) bytes += '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Where the requests go: the running program over the session bus, or a calendar set.
class Target {
  public:
    // main deletes its target through this base, so the destructor must be virtual for CalendarSet
    // to close its files.
    virtual ~Target() = default;
    // Carries one request out; messages about it are printed with `context` before them.
    virtual RequestOutcome Run(RequestItem item, const QString& text, const QString& context) = 0;
    // Makes what was carried out durable; the engine's code.
    virtual int Sync() { return isam::code::Ok; }
    // The engine that groups a batch's writes, if the target has one.
    virtual RequestEngine* Groups() { return nullptr; }
};

// Hands requests to the running program over the session bus. It keeps the defaults of Sync and
// Groups, so syncing a batch does nothing here and always reports Ok.
class RunningProgram : public Target {
  public:
    // Finds out only whether there is a bus; whether the program answers shows at the first Run.
    RunningProgram() : bus_(QDBusConnection::sessionBus()) {
        if (!bus_.isConnected())
            throw Unreachable(QStringLiteral("There is no session bus to reach the program on."));
    }

    RequestOutcome Run(RequestItem item, const QString& text, const QString& context) override {
        const RequestReply reply = SendRequest(bus_, RequestServiceName(), item, text);
        // An undelivered request is thrown, not returned as a refusal: a refusal would let a batch
        // go on to its next line, while this ends the run.
        if (!reply.delivered) throw Unreachable(reply.error);
        for (const QString& message : reply.messages) PrintError(message, context);
        RequestOutcome outcome;
        outcome.accepted = reply.Accepted();
        outcome.result = reply.result;
        outcome.message = outcome.accepted ? QString() : reply.status;
        // True when the refusal text was among the messages just printed, so that the caller need
        // not print it again.
        outcome.shown = reply.messages.contains(reply.status);
        return outcome;
    }

  private:
    QDBusConnection bus_;
};

// Works on the files directly, without the running program. Open must have returned kDone before
// Run or Interchange is called: requests_ stays empty until then, and Run dereferences it
// unchecked.
class CalendarSet : public Target {
  public:
    // Runs on every way out, also after an Open that failed halfway or a wait that was given up,
    // so closing has to cope with a set that is only partly open.
    ~CalendarSet() override { CloseCalendarSet(files_); }

    // Opens the set in `directory`; kDone, or kUnreachable with the reason printed.
    int Open(const QString& directory, int book, const QString& password, int waitSeconds,
             bool batch) {
        // Set before the first access to the files, since opening them can already meet a lock.
        // The name is asked for when a message is built, so it tells which file set is busy at
        // that moment.
        host_.SetWaitLimit(waitSeconds, [this] { return engine_.BusyFileSet(); });
        // Only a batch defers, because RunBatch supplies the calls to Sync. RunOne and Interchange
        // make no such call and must not run with this on.
        engine_.SetDeferSync(batch);
        const QString dir = NormalizeDir(QDir(directory).absolutePath());
        // Never make a new calendar set out of a mistyped directory.
        if (!QFileInfo(dir).isDir() || !engine_.FileSetExists(dir + QLatin1String(kApptSet))) {
            PrintError(directory +
                       QStringLiteral(" is not a calendar set (it has no appointment file)."));
            return kUnreachable;
        }
        files_.place.configDir = ConfigDirectory();
        // The given password answers the first question only. A second question, or a null
        // password, gets the hint and nullopt; without this flag a set that keeps asking would be
        // handed the same password again and again.
        bool asked = false;
        const AskPassword prompt = [&](const QString& caption) -> std::optional<QString> {
            if (password.isNull() || asked) {
                PrintError(caption + QStringLiteral(": give the password with --password or "
                                                    "ORAVEL_PASSWORD."));
                return std::nullopt;
            }
            asked = true;
            return password;
        };
        // Opening can end with a code or with EndProgram, and both become kUnreachable. A
        // WaitAbandoned is not caught here: it goes on to main, which prints its text.
        try {
            const OpenedSet opened = OpenCalendarSet(files_, dir, prompt);
            if (opened.code != isam::code::Ok) return kUnreachable;
        } catch (const EndProgram&) {
            return kUnreachable;
        }
        // Book 0 means that none was asked for, and the set keeps the book it was opened with.
        if (book != 0 && ShowBook(files_, book) != isam::code::Ok) {
            PrintError(QStringLiteral("The telephone book cannot be opened."));
            return kUnreachable;
        }
        // A missing or non-numeric setting becomes 0, as toInt returns 0 on failure.
        timeStyle_ = ReadSetting(files_.place, Setting::TimeStyle).trimmed().toInt();
        // Built last, so that a failed Open leaves requests_ empty. It is given the address of
        // timeStyle_, which is declared before requests_ and so outlives it.
        requests_.emplace(files_, &timeStyle_, nullptr);
        return kDone;
    }

    RequestOutcome Run(RequestItem item, const QString& text, const QString& context) override {
        // Messages raised through the host while the request runs get the same line number as the
        // refusal printed below.
        host_.SetContext(context);
        RequestOutcome outcome = requests_->Run(item, text);
        if (!outcome.accepted && !outcome.shown) {
            PrintError(outcome.message, context);
            // Tells the caller that the text is out; otherwise the refused handler in RunBatch
            // could print it a second time.
            outcome.shown = true;
        }
        return outcome;
    }

    int Sync() override { return engine_.Sync(); }
    RequestEngine* Groups() override { return &engine_; }
    int Interchange(const InterchangeCommand& command) {
        return RunInterchange(files_, timeStyle_, command);
    }

  private:
    // The order of these members matters: engine_ refers to real_ and host_, and files_ to engine_
    // and host_. They are built from the top down and destroyed from the bottom up, so nothing
    // outlives what it refers to.
    CliHost host_;
    std::unique_ptr<isam::Engine> real_ = isam::CreateSqliteEngine();
    RequestEngine engine_{*real_, host_};
    CalendarFiles files_{engine_, host_};
    int timeStyle_ = 0;
    std::optional<RequestLogic> requests_;
};

// The request given on the command line, or read from standard input for "-". An empty
// result, with the reason printed, when it cannot be used.
std::optional<QString> ReadRequest(const QString& argument) {
    // Two limits apply. The byte limit stops reading a huge input early without turning away a
    // permitted request, as UTF-8 takes at most four bytes a character. A text of
    // kMaxRequestLength + 1 ASCII letters passes it and is caught by the character count further
    // down.
    QString text = argument;
    if (argument == QLatin1String("-")) {
        InputReader in(STDIN_FILENO);
        QByteArray bytes;
        const InputReader::Status status = in.ReadAll(kMaxRequestBytes, bytes);
        // errno still holds the reason of the failed read, so no call that could change it may
        // come between ReadAll and strerror.
        if (status == InputReader::Failed) {
            PrintError(QStringLiteral("Standard input cannot be read: ") +
                       QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        if (status == InputReader::TooLong) {
            PrintError(RequestTooLongMessage());
            return std::nullopt;
        }
        // The input is kept whole: a final line break, such as echo adds, stays part of the
        // request. Bytes that are not valid UTF-8 become replacement characters.
        text = QString::fromUtf8(bytes);
    }
    if (text.isEmpty()) {
        PrintError(QStringLiteral("The request is empty."));
        return std::nullopt;
    }
    if (text.size() > kMaxRequestLength) {
        PrintError(RequestTooLongMessage());
        return std::nullopt;
    }
    return text;
}

// Prints a result for searches only; an accepted add is silent on standard output.
int RunOne(Target& target, RequestItem item, const QString& text) {
    const RequestOutcome outcome = target.Run(item, text, QString());
    if (!outcome.accepted) return kRefused;
    if (item == RequestItem::SearchDDE) PrintResult(outcome.result);
    return kDone;
}

QString LineContext(qint64 line) { return QStringLiteral("line %1").arg(line); }

// Carries out every line of `fd`, `commitEvery` requests to a sync.
int RunBatch(Target& target, int fd, int commitEvery) {
    // The line being carried out, kept up to date by report.starting. The lambdas hold it by
    // reference, and it stands outside the try block so that the handler can name the line where
    // an exception came up.
    qint64 current = 0;
    RequestBatch::Report report;
    report.starting = [&](qint64 line) { current = line; };
    report.refused = [](qint64 line, const QString& message, bool shown) {
        if (!shown) PrintError(message, LineContext(line));
    };
    report.result = [](qint64, const QString& result) { PrintResult(result); };
    RequestBatch batch(
        [&](RequestItem item, const QString& text) {
            return target.Run(item, text, LineContext(current));
        },
        [&] { return target.Sync(); }, commitEvery, report);
    // Null for the running program, which has no engine here to group writes with.
    batch.TrackGroups(target.Groups());

    // Names the last line counted, since any request after the previous successful sync may be
    // affected, not just that one.
    auto syncFailed = [&] {
        PrintError(QStringLiteral("The requests up to this line may not be on disk: ") +
                       DbErrorText(batch.FailedCode()),
                   LineContext(batch.Lines()));
        return kUnreachable;
    };
    InputReader in(fd);
    // A line holds an item, its separator and a request.
    constexpr qsizetype kLineLimit = kMaxRequestBytes + 16;
    try {
        for (;;) {
            QByteArray line;
            const InputReader::Status status = in.ReadLine(kLineLimit, line);
            // A last line without a line break has already been returned as Ok by then, so End
            // means that nothing is left over.
            if (status == InputReader::End) break;
            if (status == InputReader::Failed) {
                PrintError(QStringLiteral("The batch cannot be read further: ") +
                               QString::fromLocal8Bit(std::strerror(errno)),
                           LineContext(batch.Lines() + 1));
                // Brings the requests carried out so far to disk before the run is broken off.
                batch.Finish();
                return kUnreachable;
            }
            if (status == InputReader::TooLong) {
                // The reader has already skipped to the end of this line, so the batch only has to
                // take note of it and the next ReadLine starts on the following line.
                batch.LineTooLong();
            } else if (!batch.Line(line)) {
                // A false return means a failed sync, not a refused request. The run stops here,
                // because going on would add more requests that may not reach the disk.
                return syncFailed();
            }
        }
    } catch (const std::runtime_error& e) {  // a wait given up, or the program gone
        PrintError(QString::fromStdString(e.what()), LineContext(current));
        // What was carried out before that line stays, and is made durable.
        if (!batch.Finish()) syncFailed();
        return kUnreachable;
    }
    // Takes care of the requests since the last full group: with a sync after every 100, 250
    // accepted requests leave the last 50 to this call.
    if (!batch.Finish()) return syncFailed();
    return batch.Refused() > 0 ? kRefused : kDone;
}

}  // namespace

// Checks the whole command line first, then reads the request or opens the batch file, and only
// then opens the set or looks for the running program, so that a usage error touches neither.
// Import and export branch off early, because their first argument is not an ITEM and would fail
// the check meant for requests.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("oravel-cli");

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Sends an add or search request to the running Oravel, or carries it out on a calendar "
        "set directly.\nITEM is ADDE (appointment or day title), TDDE (to-do item), PDDE "
        "(telephone listing) or SearchDDE.\nREQUEST is the \"|\"-separated request text, or - to "
        "read it from standard input; put -- before a request that starts with -.");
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
    const QCommandLineOption waitOption(
        "wait",
        QStringLiteral("With --data-dir: how long to wait for a file another program is "
                       "writing before giving up with status 3 (default %1).")
            .arg(kDefaultWaitSeconds),
        "SECONDS");
    const QCommandLineOption batchOption(
        "batch",
        "Carry out one request a line of FILE (- for standard input), each line ITEM, a tab or "
        "a blank, and the request.",
        "FILE");
    const QCommandLineOption commitOption(
        "commit-every",
        QStringLiteral("With --batch and --data-dir: make the records durable on disk after "
                       "every N requests (default %1).")
            .arg(kDefaultCommitEvery),
        "N");
    const QCommandLineOption fromOption(
        "from", "With export: the first day of appointments and to-do items exported.", "DATE");
    const QCommandLineOption throughOption(
        "through",
        "With export: the last day exported; with import: the last day repeating items are "
        "stored through (default two years ahead).",
        "DATE");
    const QCommandLineOption replaceOption(
        "replace", "With import of cards: replace a listing of the same name that differs.");
    parser.addOptions({dataDir, bookOption, passwordOption, waitOption, batchOption, commitOption,
                       fromOption, throughOption, replaceOption});
    parser.addPositionalArgument("ITEM", "ADDE, TDDE, PDDE or SearchDDE");
    parser.addPositionalArgument("REQUEST", "the request text, or - for standard input");
    // parse() is used because process() would end the program itself with its own exit status on a
    // wrong option. The price is that the error text and --help have to be handled here.
    if (!parser.parse(QCoreApplication::arguments())) {
        PrintError(parser.errorText() +
                   QStringLiteral(" (put -- before a request that starts with -)"));
        return kUsage;
    }
    if (parser.isSet("help")) {
        std::fputs(parser.helpText().toUtf8().constData(), stdout);
        return kDone;
    }
    const bool batch = parser.isSet(batchOption);
    const QStringList args = parser.positionalArguments();
    // import and export of iCalendar and vCard files (docs/scripting.md).
    if (!batch && !args.isEmpty() && (args[0] == "import" || args[0] == "export")) {
        InterchangeCommand command;
        command.import = args[0] == "import";
        command.replace = parser.isSet(replaceOption);
        // Gathers every usage error into one message. --data-dir is required because import and
        // export work on the files and have no way through the running program.
        bool ok = args.size() == 2 && parser.isSet(dataDir);
        for (const auto& [option, day] :
             {std::pair{&fromOption, &command.from}, std::pair{&throughOption, &command.through}}) {
            if (!parser.isSet(*option)) continue;
            // The text must yield a date: one that parses to a time alone counts as a usage error.
            // The day goes straight into command.from or command.through, which stay null when
            // their option is absent.
            const auto parsed = ParseDateTime(parser.value(*option));
            if (parsed && parsed->date)
                *day = *parsed->date;
            else
                ok = false;
        }
        if (!ok) {
            PrintError(
                QStringLiteral("Usage: oravel-cli --data-dir DIR import FILE [--through "
                               "DATE] [--replace], or export FILE.ics|FILE.vcf [--from "
                               "DATE] [--through DATE]."));
            return kUsage;
        }
        command.file = args[1];
        int book = 0;
        if (parser.isSet(bookOption)) book = parser.value(bookOption).trimmed().toInt();
        if (book < 0 || book > 2) {
            PrintError(QStringLiteral("--book must be 1 (White Pages) or 2 (Yellow Pages)."));
            return kUsage;
        }
        // The option wins over the environment variable. With neither, the string stays null,
        // which Open takes as no password given.
        const QString password = parser.isSet(passwordOption) ? parser.value(passwordOption)
                                 : qEnvironmentVariableIsSet("ORAVEL_PASSWORD")
                                     ? qEnvironmentVariable("ORAVEL_PASSWORD")
                                     : QString();
        try {
            // Declared inside the try block, so an exception closes the files before the handler
            // prints its message.
            CalendarSet set;
            if (set.Open(parser.value(dataDir), book, password, kDefaultWaitSeconds, false) !=
                kDone)
                return kUnreachable;
            return set.Interchange(command);
        } catch (const std::runtime_error& e) {
            PrintError(QString::fromStdString(e.what()));
            return kUnreachable;
        }
    }
    RequestItem item = RequestItem::ADDE;
    // A batch takes no positional arguments; otherwise there must be exactly two and the first
    // must name an item, which RequestItemFromName stores in `item`. In a batch the starting value
    // of `item` is never used.
    if (batch ? !args.isEmpty() : args.size() != 2 || !RequestItemFromName(args[0], item)) {
        PrintError(
            QStringLiteral("Usage: oravel-cli [--data-dir DIR] ADDE|TDDE|PDDE|SearchDDE "
                           "REQUEST, or --batch FILE (see --help)."));
        return kUsage;
    }
    // Reads a whole number of at least `least`, or takes `fallback` unchecked when the option is
    // absent. So --commit-every 0 is refused, while --wait 0 is accepted and makes CliHost give up
    // at the first busy attempt, where 0 ms waited already reaches the limit.
    auto number = [&](const QCommandLineOption& option, int least, int fallback, int& value) {
        if (!parser.isSet(option)) {
            value = fallback;
            return true;
        }
        bool ok = false;
        value = parser.value(option).trimmed().toInt(&ok);
        if (ok && value >= least) return true;
        // The long name is listed last in each option, so the message says --book and not --b.
        PrintError(QStringLiteral("--%1 takes a whole number of at least %2.")
                       .arg(option.names().constLast())
                       .arg(least));
        return false;
    };
    int book = 0;
    int waitSeconds = 0;
    int commitEvery = 0;
    // The fallback of 0 for the book lies below its least value, so 0 can only mean that the
    // option was not given.
    if (!number(bookOption, 1, 0, book) ||
        !number(waitOption, 0, kDefaultWaitSeconds, waitSeconds) ||
        !number(commitOption, 1, kDefaultCommitEvery, commitEvery))
        return kUsage;
    if (book > 2) {
        PrintError(QStringLiteral("--book must be 1 (White Pages) or 2 (Yellow Pages)."));
        return kUsage;
    }
    // These settings reach only a CalendarSet; refusing them here keeps a user from believing that
    // they had an effect on the running program.
    if (!parser.isSet(dataDir) && (parser.isSet(bookOption) || parser.isSet(passwordOption) ||
                                   parser.isSet(waitOption) || parser.isSet(commitOption))) {
        PrintError(
            QStringLiteral("--book, --password, --wait and --commit-every need --data-dir."));
        return kUsage;
    }
    if (parser.isSet(commitOption) && !batch) {
        PrintError(QStringLiteral("--commit-every goes with --batch."));
        return kUsage;
    }

    // A single request is read in full before the set is opened, so waiting for a slow pipe does
    // not keep the files open meanwhile.
    std::optional<QString> text;
    int batchFd = STDIN_FILENO;
    if (!batch) {
        text = ReadRequest(args[1]);
        if (!text) return kUsage;
    } else if (const QString file = parser.value(batchOption); file != QLatin1String("-")) {
        // Opened before there is a target, so a mistyped file name ends the run without touching
        // the calendar set.
        batchFd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        if (batchFd < 0) {
            PrintError(file + QStringLiteral(" cannot be read: ") +
                       QString::fromLocal8Bit(std::strerror(errno)));
            return kUsage;
        }
    }

    try {
        std::unique_ptr<Target> target;
        if (parser.isSet(dataDir)) {
            QString password;  // null: none given
            if (parser.isSet(passwordOption)) {
                password = parser.value(passwordOption);
            } else if (qEnvironmentVariableIsSet("ORAVEL_PASSWORD")) {
                password = qEnvironmentVariable("ORAVEL_PASSWORD");
            }
            // Held by its own type at first, because Open is not part of Target. It becomes the
            // target only once it is open; on failure it is destroyed on return.
            auto set = std::make_unique<CalendarSet>();
            if (set->Open(parser.value(dataDir), book, password, waitSeconds, batch) != kDone)
                return kUnreachable;
            target = std::move(set);
        } else {
            target = std::make_unique<RunningProgram>();
        }
        // RunBatch handles exceptions raised while it works through the lines, so that they carry
        // a line number. The handler below is left with those from making the target, from a
        // single request and from the closing sync of a batch.
        if (batch) return RunBatch(*target, batchFd, commitEvery);
        return RunOne(*target, item, *text);
    } catch (const std::runtime_error& e) {  // a wait given up, or the program not there
        PrintError(QString::fromStdString(e.what()));
        return kUnreachable;
    }
}
