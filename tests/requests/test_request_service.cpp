// The request interface end to end: the D-Bus service on a private session bus of its own, and
// oravel-cli both talking to the running program over that bus and working on a calendar set
// directly.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QUuid>
#include <optional>

#include "days/day_lists.h"
#include "platform/text/datetext.h"
#include "requests/request_logic.h"
#include "requests/request_service.h"
#include "store/passwords.h"
#include "store/records.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

// A session bus of the test's own, ended with the test.
class PrivateBus {
  public:
    // Starts the daemon and keeps the one line it prints, the bus address. If the program cannot
    // be started or prints nothing, address_ stays empty; the constructor does not fail itself, so
    // a user has to check address() first, as SetUp does.
    PrivateBus() {
        daemon_.setProgram("dbus-daemon");
        // --nofork keeps the daemon a direct child of this process, so terminate() in the
        // destructor reaches the daemon itself.
        daemon_.setArguments({"--session", "--nofork", "--print-address"});
        daemon_.start();
        if (!daemon_.waitForStarted(5000)) return;
        // Output can arrive in pieces, so this waits until a whole line is there. A wait that
        // brings nothing within 5 seconds, or a daemon that has ended, stops the loop.
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        // Qt keeps named connections in a registry of the whole process until they are
        // disconnected by name; letting the QDBusConnection objects go is not enough.
        for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) daemon_.kill();
        // Collects the process after kill(); when it has already ended, this returns at once.
        daemon_.waitForFinished(3000);
    }
    const QString& address() const { return address_; }
    // A connection of its own to the bus (a separate client or service).
    QDBusConnection Connect() {
        // The name must be new each time: connectToBus gives back the existing connection for a
        // name it knows, and then service and client would share one connection.
        const QString name = "test-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
        connections_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

  private:
    QProcess daemon_;
    QString address_;
    QStringList connections_;
};

struct ProcessResult {
    // Stays -1 for a program that did not finish or that crashed, so it never equals a status a
    // test expects.
    int exitCode = -1;
    QString out;
    QString err;
};

QString CliPath() {
    const QString fromEnvironment = qEnvironmentVariable("ORAVEL_CLI");
    // The environment variable wins, so the tests can run against a program built elsewhere;
    // otherwise the path is taken relative to the test's own binary.
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QCoreApplication::applicationDirPath() + "/../src/app/oravel-cli";
}

// The second program of the locking tests.
QString PeerPath() {
    const QString fromEnvironment = qEnvironmentVariable("ORAVEL_TEST_HELPER");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QCoreApplication::applicationDirPath() + "/oravel_isam_peer";
}

class RequestServiceTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // An ASSERT in a called function only leaves that function. The wrapper makes SetUp stop
        // too, instead of going on with file sets that are not open.
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        // Counts the calls of the hook, which lets tests see that an accepted appointment was
        // carried out in this process and not by the client.
        hooks.appointmentsChanged = [this] { ++apptRefills; };
        requests = std::make_unique<RequestLogic>(files, &timeStyle, nullptr, hooks);
        service = std::make_unique<RequestService>(*requests);
        QString error;
        // The service gets one connection and the client below another, so a request really passes
        // through the daemon.
        ASSERT_TRUE(service->Register(bus.Connect(), RequestServiceName(), &error))
            << error.toStdString();
        client = bus.Connect();
        ASSERT_TRUE(client.isConnected());
    }

    // Runs a program on the test's bus while this process keeps serving it. `input` goes to
    // its standard input, then after `pauseMs` `later` does, as from a slow pipe.
    ProcessResult Run(const QString& program, const QStringList& arguments,
                      const QByteArray& input = {}, const QByteArray& later = {}, int pauseMs = 0) {
        QProcess process;
        // Starts from the system's environment, so that the search path and the like still work,
        // and then overrides what must belong to the test.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        environment.insert("ORAVEL_CONFIG_DIR", files.place.configDir);
        // A password set in the environment of whoever runs the tests must not reach the program:
        // the protected set test expects a refusal when none is given.
        environment.remove("ORAVEL_PASSWORD");
        // Numeric dates are read in the order of the user's locale.
        environment.insert("LC_ALL", "en_US.UTF-8");
        process.setProcessEnvironment(environment);
        // The child's D-Bus calls are answered by the service in this same process. A blocking
        // waitForFinished() would leave them unanswered, so a nested event loop runs instead.
        QEventLoop loop;
        QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
        // A program that cannot be started never emits finished; without this line the loop would
        // sit until the 30 second limit.
        QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        QTimer::singleShot(30000, &loop, &QEventLoop::quit);
        process.start(program, arguments);
        // Null and empty input differ. Null leaves the child's standard input open with nothing
        // written, while "" is not null and closes it at once, so a reader sees the end of its
        // input.
        if (!input.isNull()) {
            process.write(input);
            if (later.isNull()) {
                // The channel closes only after the data already written has gone out, so the
                // input is not cut off.
                process.closeWriteChannel();
            } else {
                // The process is the timer's context object: should it be destroyed before the
                // pause is over, the lambda does not run and touches no dangling reference.
                // `later` is copied for the same reason.
                QTimer::singleShot(pauseMs, &process, [&process, later] {
                    process.write(later);
                    process.closeWriteChannel();
                });
            }
        }
        loop.exec();
        ProcessResult run;
        // Still running here means the loop ended by the time limit or by an error other than a
        // failed start. The process is killed and the result keeps its exit code of -1.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << program.toStdString() << " did not finish";
            return run;
        }
        // The exit code of a crashed process has no meaning, so a crash is reported as -1.
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    RequestReply Send(RequestItem item, const QString& text) {
        return SendRequest(client, RequestServiceName(), item, text, 20000);
    }

    // Members are destroyed in reverse order, and the tests rely on it: the client and the service
    // go first, then the logic the service was built on, and the bus last of all.
    PrivateBus bus;
    int timeStyle = 0;
    int apptRefills = 0;
    RequestHooks hooks;
    std::unique_ptr<RequestLogic> requests;
    std::unique_ptr<RequestService> service;
    // Only a placeholder without a connection; SetUp assigns the real one.
    QDBusConnection client{QString()};
};

TEST_F(RequestServiceTest, AddsAndSearchesTravelOverTheBus) {
    RequestReply reply = Send(RequestItem::ADDE,
                              "1|1/5/96|10:00 AM|11:00 AM|Budget|Bring figures|||||"
                              "|1|");
    ASSERT_TRUE(reply.delivered) << reply.error.toStdString();
    EXPECT_EQ(reply.status, "OK");
    EXPECT_EQ(apptRefills, 1);
    // Counted in the file set itself, so the reply alone is not taken as proof of a write.
    EXPECT_EQ(RecordCount(files.appt), 1);
    // The item reads empty again once its request is done.
    EXPECT_EQ(service->adde(), "");

    // "budget" finds "Budget", so case does not matter. The closing numbers 2, 3 and 7 choose the
    // columns of the result and their order: date, start time and note, each after a bar, with a
    // line break ending the record.
    reply = Send(RequestItem::SearchDDE, "A|5|budget|1|2|3|7|");
    ASSERT_TRUE(reply.Accepted()) << reply.status.toStdString();
    EXPECT_EQ(reply.result, "|January 05, 1996|10:00 AM|Bring figures\r\n");

    // The same slot again, insert-only: refused with the message the window shows.
    reply = Send(RequestItem::ADDE, "1|1/5/96|10:00 AM|11:00 AM|Other|||||||1|");
    // A refusal is still a delivered reply: `delivered` tells whether the request reached a
    // service and came back, Accepted() whether it was carried out.
    ASSERT_TRUE(reply.delivered);
    EXPECT_FALSE(reply.Accepted());
    EXPECT_EQ(reply.status, "You already have an appointment on: January 05, 1996 at 10:00 AM");
    // The refusal goes to the host as a message and to the client as the status, with the same
    // text.
    EXPECT_EQ(host.MessageTexts(), QStringList{reply.status});
    EXPECT_EQ(RecordCount(files.appt), 1);
}

TEST_F(RequestServiceTest, HostileRequestsGetAnAnswerAndTheServiceGoesOn) {
    // Four kinds of unusable text: nothing but bars, one huge field, control characters where the
    // time belongs, and a wrong first field. The first two are also longer than the 262,144
    // characters a request may hold.
    for (const QString& text :
         {QString(1024 * 1024, u'|'), QString(600 * 1024, u'x') + u'|',
          QString::fromUtf8("1|1/5/96|\x07\x1b[31m|||||||||"), QString("A|0||||||||||||||||||")}) {
        const RequestReply reply = Send(RequestItem::ADDE, text);
        ASSERT_TRUE(reply.delivered) << reply.error.toStdString();
        EXPECT_FALSE(reply.Accepted());
        EXPECT_FALSE(reply.status.isEmpty());
    }
    EXPECT_EQ(RecordCount(files.appt), 0);
    const RequestReply search = Send(RequestItem::SearchDDE, "Z|0|x|1|");
    EXPECT_TRUE(search.status.contains("Field 1")) << search.status.toStdString();
    // A refused search has the result "0", and so does one that finds nothing, so only the status
    // tells them apart.
    EXPECT_EQ(search.result, "0");
    // A well-formed request comes last: the refusals before it must not have left the service
    // stuck or a half-read request behind.
    EXPECT_TRUE(Send(RequestItem::TDDE, "1/5/96|Call Bob|A||||||").Accepted());
}

// The protocol needs no Qt: the bus's own command-line client sets an item and reads it back.
TEST_F(RequestServiceTest, AnyDBusClientSpeaksTheProtocol) {
    const QString properties = "org.freedesktop.DBus.Properties";
    // --print-reply makes dbus-send wait for the answer. Without it the program could end before
    // the item had been handled, and the checks below would race with the service.
    const QStringList call = {"--bus=" + bus.address(), "--print-reply",
                              "--dest=" + RequestServiceName(), "/"};
    // Properties.Set takes the interface, the property and the value in a variant, hence the three
    // arguments after the method.
    ProcessResult run = Run(
        "dbus-send", call + QStringList{properties + ".Set", "string:org.oravel.Oravel",
                                        "string:TDDE", "variant:string:1/5/96|Call Bob|A||||||"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A successful Set says nothing about the outcome, so that is read from the Status property.
    // This dbus-send is a new client, so the status has to outlive the connection that sent the
    // request.
    run = Run("dbus-send",
              call + QStringList{properties + ".Get", "string:org.oravel.Oravel", "string:Status"});
    EXPECT_TRUE(run.out.contains("\"OK\"")) << run.out.toStdString();
    EXPECT_EQ(RecordCount(files.todo), 1);
    run = Run("dbus-send",
              call + QStringList{properties + ".Get", "string:org.oravel.Oravel", "string:TDDE"});
    // The item reads empty again after its request, seen here from outside as well.
    EXPECT_TRUE(run.out.contains("string \"\"")) << run.out.toStdString();
}

TEST_F(RequestServiceTest, NameTakenAndNobodyThere) {
    RequestLogic other(files, &timeStyle, nullptr);
    RequestService second(other);
    QString error;
    // The second service registers over its own connection, as a second copy of the program would.
    // The first one owns the name, so the attempt fails and leaves the second unregistered.
    EXPECT_FALSE(second.Register(bus.Connect(), RequestServiceName(), &error));
    EXPECT_TRUE(error.contains("taken")) << error.toStdString();
    EXPECT_FALSE(second.Registered());

    const RequestReply reply = SendRequest(client, RequestServiceName("Nobody"), RequestItem::ADDE,
                                           "1|1/5/96|9:00||||||||||");
    // With no owner of the name there is no status at all: the reply is not delivered, and the
    // reason stands in `error`.
    EXPECT_FALSE(reply.delivered);
    EXPECT_TRUE(reply.error.contains("not running")) << reply.error.toStdString();
    EXPECT_EQ(RequestServiceName(), "org.oravel.Oravel");
    // A hyphen becomes an underscore in the name: "oravel-cli" gives "oravel_cli".
    EXPECT_EQ(RequestServiceName("oravel-cli"), "org.oravel.oravel_cli");
}

// --- oravel-cli
// ------------------------------------------------------------------------------------

class CliTest : public RequestServiceTest {
  protected:
    ProcessResult Cli(const QStringList& arguments, const QByteArray& input = {},
                      const QByteArray& later = {}, int pauseMs = 0) {
        return Run(CliPath(), arguments, input, later, pauseMs);
    }

    void SetUp() override {
        // The base class comes first, as it brings up the bus, the files and the service. The
        // check below then gives one clear hint in place of a start error in every test.
        ASSERT_NO_FATAL_FAILURE(RequestServiceTest::SetUp());
        ASSERT_TRUE(QFileInfo(CliPath()).isExecutable())
            << "build oravel-cli first: " << CliPath().toStdString();
    }
};

TEST_F(CliTest, SendsRequestsToTheRunningProgram) {
    // Without --data-dir the request goes to the running program. The exit statuses used
    // throughout: 0 carried out, 1 refused, 2 wrong use, 3 program or calendar set not to be had.
    ProcessResult run = Cli({"ADDE", "1|1/5/96|10:00 AM|11:00 AM|Budget|||||||1|"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(RecordCount(files.appt), 1);
    EXPECT_EQ(apptRefills, 1);

    run = Cli({"ADDE", "1|1/5/96|10:00 AM|11:00 AM|Again|||||||1|"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(
        run.err.contains("You already have an appointment on: January 05, 1996 at 10:00 AM"))
        << run.err.toStdString();

    // "-" takes the request from standard input, and the line break at its end is not part of the
    // request.
    run = Cli({"SearchDDE", "-"}, "A|5|budg|1|5|3|\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "|Budget|10:00 AM\r\n");

    run = Cli({"SearchDDE", "A|5|nothing|1|5|"});
    EXPECT_EQ(run.exitCode, 0);
    // A search without hits is a success: status 0 and a plain "0" on standard output.
    EXPECT_EQ(run.out, "0\n");

    service->Unregister();
    run = Cli({"TDDE", "1/5/96|Call Bob|A||||||"});
    // With the service gone there is nobody to ask. The program reports status 3 and does not fall
    // back to working on files.
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("not running")) << run.err.toStdString();
}

TEST_F(CliTest, CarriesRequestsOutOnACalendarSetWithoutAWindow) {
    // With no service on the bus, whatever gets written below must have been written by oravel-cli
    // itself.
    service->Unregister();
    const QString set = dir.path();
    ProcessResult run =
        Cli({"--data-dir", set, "TDDE", "Jan 5 1996|Call Bob|A|lunch|||Every Day|1996-01-06||"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Every Day from 5 to 6 January makes two records. The request gives one date in words and the
    // other in ISO form, and both are understood.
    EXPECT_EQ(RecordCount(files.todo), 2);
    TodoRecord todo;
    EXPECT_EQ(ReadToDo(files, "A - Call Bob\tJanuary 06, 1996", todo), isam::code::Ok);

    // The 1 in the twelfth field asks for insert-only. The same request therefore succeeds once
    // and is refused the second time, where a replacing write would go through.
    run = Cli({"--data-dir", set, "ADDE", "1|1/5/96|9:00|||||||||1|"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Cli({"--data-dir", set, "ADDE", "1|1/5/96|9:00|||||||||1|"});
    EXPECT_EQ(run.exitCode, 1);
    // The message is printed once, on standard error.
    EXPECT_EQ(run.err.count("You already have an appointment on: January 05, 1996 at 09:00 AM"), 1)
        << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());

    run = Cli({"--data-dir", set, "SearchDDE", "T|0|lunch|1|1|"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "|January 05, 1996\r\n|January 06, 1996\r\n");

    run = Cli({"--data-dir", set, "--book", "2", "PDDE", "Acme" + QString(34, u'|')});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    run = Cli({"--data-dir", set, "SearchDDE", "Y|1|acme|1|1|"});
    EXPECT_EQ(run.out, "|Acme\r\n");

    run = Cli({"--data-dir", set, "ADDE", "1|someday|9:00|||||||||"});
    EXPECT_EQ(run.exitCode, 1);
    // Fields are counted from 1 in messages, so the date after the leading "1" is field 2.
    EXPECT_TRUE(run.err.contains("Field 2 (date) is not a date")) << run.err.toStdString();

    const QString empty = set + "/not-a-set";
    ASSERT_TRUE(QDir().mkpath(empty));
    run = Cli({"--data-dir", empty, "ADDE", "1|1/5/96|9:00|||||||||"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("not a calendar set")) << run.err.toStdString();
    // Opening must not create a set where there is none; a mistyped directory would otherwise
    // become an empty calendar.
    EXPECT_FALSE(QFileInfo::exists(empty + "/appt.isd"));

    // The service is unregistered here, so status 2 and not 3 shows that the arguments are checked
    // before anything is contacted.
    EXPECT_EQ(Cli({"BOGUS", "x|"}).exitCode, 2);
    EXPECT_EQ(Cli({"ADDE"}).exitCode, 2);
}

TEST_F(CliTest, AProtectedSetNeedsItsPassword) {
    // The password note lives in the appointment file, yet the to-do requests below are held back
    // as well: it protects the whole set.
    ASSERT_EQ(engine->VMXWriteNote(files.appt, kWritePasswordNote, ProtectPassword("secret")),
              isam::code::Ok);
    const QString set = dir.path();
    ProcessResult run = Cli({"--data-dir", set, "TDDE", "1996-01-05|Call Bob|A||||||"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("--password")) << run.err.toStdString();
    run = Cli({"--data-dir", set, "--password", "wrong", "TDDE", "1996-01-05|Call Bob|A||||||"});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_TRUE(run.err.contains("Invalid Password")) << run.err.toStdString();
    EXPECT_EQ(RecordCount(files.todo), 0);
    // Set as "secret" and given as "SECRET": the case of the password does not matter.
    run = Cli({"--data-dir", set, "--password", "SECRET", "TDDE", "1996-01-05|Call Bob|A||||||"});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(RecordCount(files.todo), 1);
}

// Standard input is read to its end, however slowly it comes: a request cut short at what the
// pipe held first would lose its write mode and replace the meeting.
TEST_F(CliTest, AStandardInputThatComesSlowlyIsReadToItsEnd) {
    service->Unregister();
    ApptRecord meeting = Appointment(QDate(2031, 5, 6), "11:00 AM", "Board meeting");
    const QString key = WriteAppt(meeting);
    const QString set = dir.path();
    // The first part ends after field 5, the description. The write mode, field 12, comes only
    // with the second part half a second later, so the refusal below proves that both parts were
    // read.
    ProcessResult run = Cli({"--data-dir", set, "ADDE", "-"}, "1|2031-05-06|11:00||Dentist|",
                            "Bring the form||||||1|", 500);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("You already have an appointment on: May 06, 2031 at 11:00 AM"))
        << run.err.toStdString();
    ApptRecord stored;
    ASSERT_EQ(ReadAppt(files, key, stored), isam::code::Ok);
    EXPECT_EQ(stored.Description, "Board meeting");

    // A batch line split by the pause is one line too.
    run = Cli({"--data-dir", set, "--batch", "-"}, "TDDE\t2031-05-06|Call", " Bob|A||||||\n", 500);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    TodoRecord todo;
    EXPECT_EQ(ReadToDo(files, "A - Call Bob\tMay 06, 2031", todo), isam::code::Ok);

    // More than a request may hold is wrong use, and nothing is carried out.
    run = Cli({"--data-dir", set, "TDDE", "-"},
              "2031-05-07|" + QByteArray(kMaxRequestLength, 'x') + "|A||||||");
    // The long description alone fills the limit, and the date and bars push the request over it.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("longer than 262,144 characters")) << run.err.toStdString();
    // Still the one to-do from the batch above.
    EXPECT_EQ(RecordCount(files.todo), 1);
}

// Each client gets the answer to its own request, even when another client's request is
// carried out between the request and its answer.
TEST_F(CliTest, EachClientGetsTheAnswerToItsOwnRequest) {
    WriteAppt(Appointment(QDate(1996, 1, 5), "10:00 AM", "Taken"));
    const QString taken = "1|1/5/96|10:00 AM||Mine|||||||1|";
    const QString refusal = "You already have an appointment on: January 05, 1996 at 10:00 AM";
    struct Case {
        QString mine, other;
        int exitCode;
        bool otherAccepted;
    };
    // The two cases mirror each other: first the command's own request is refused and the other
    // one accepted, then the reverse. A mix-up of answers would show in either.
    const Case cases[] = {
        {taken, "1|1/6/96|9:00 AM||Other|||||||1|", 1, true},
        {"1|1/7/96|9:00 AM||Mine|||||||1|", taken, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mine.toStdString());
        QDBusConnection other = bus.Connect();
        std::optional<RequestReply> otherReply;
        // The moment the first request is done, before its client has its answer, another
        // client's request comes in and is carried out.
        const QMetaObject::Connection hook =
            QObject::connect(service.get(), &RequestService::requestDone, [&] {
                // The other client's request ends with requestDone as well and comes back into
                // this lambda. Because otherReply is filled before the request is sent, the inner
                // call returns here; otherwise it would send without end.
                if (otherReply) return;
                otherReply = RequestReply{};
                *otherReply =
                    SendRequest(other, RequestServiceName(), RequestItem::ADDE, c.other, 20000);
            });
        const ProcessResult run = Cli({"ADDE", c.mine});
        // The lambda refers to variables of this pass of the loop, so it has to be disconnected
        // before they go.
        QObject::disconnect(hook);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err.toStdString();
        // The refusal must appear when the command's own request was refused, and must be missing
        // when only the other client's was.
        EXPECT_EQ(run.err.contains(refusal), c.exitCode == 1) << run.err.toStdString();
        ASSERT_TRUE(otherReply && otherReply->delivered);
        EXPECT_EQ(otherReply->Accepted(), c.otherAccepted) << otherReply->status.toStdString();
        EXPECT_EQ(otherReply->messages, c.otherAccepted ? QStringList() : QStringList{refusal});
    }
    // The appointment from the start, Other on 6 January and Mine on 7 January; neither request
    // for the taken slot added one.
    EXPECT_EQ(RecordCount(files.appt), 3);
}

// A file set another program is writing is waited for, said, and given up after --wait.
TEST_F(CliTest, AWriteLockOfAnotherProgramIsWaitedForAndGivenUp) {
    service->Unregister();
    QProcess holder;
    holder.start(PeerPath(), {"hold-write", dir.path() + "/appt"});
    // Waits for the helper's "ready" line; without it oravel-cli could write before the lock is
    // held.
    ASSERT_TRUE(holder.waitForReadyRead(10000));
    ASSERT_TRUE(holder.readLine().startsWith("ready"));
    const QString request = "1|1/5/96|9:00 AM||Waiting|||||||1|";
    ProcessResult run = Cli({"--data-dir", dir.path(), "--wait", "3", "ADDE", request});
    EXPECT_EQ(run.exitCode, 3) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Waiting for another program to finish writing"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("Gave up after 3 seconds")) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("appt.isd")) << run.err.toStdString();
    EXPECT_EQ(RecordCount(files.appt), 0);

    // The end of its standard input makes the helper finish, and its lock goes with it.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(10000));
    run = Cli({"--data-dir", dir.path(), "--wait", "3", "ADDE", request});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(RecordCount(files.appt), 1);
    EXPECT_EQ(Cli({"--wait", "3", "ADDE", request}).exitCode, 2);  // --wait needs --data-dir
}

TEST_F(CliTest, ARequestStartingWithADashFollowsADoubleDash) {
    service->Unregister();
    const QString listing = "-Dash Ltd" + QString(34, u'|');
    ProcessResult run = Cli({"--data-dir", dir.path(), "PDDE", listing});
    // A request that starts with a dash is read as an option, and the error tells the user how to
    // write it.
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("put -- before")) << run.err.toStdString();
    run = Cli({"--data-dir", dir.path(), "PDDE", "--", listing});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    PhoneRecord stored;
    EXPECT_TRUE(GetPhone("-Dash Ltd", stored));
}

TEST_F(CliTest, ABatchCarriesOutOneRequestALine) {
    const QByteArray lines =
        "ADDE\t1|1/5/96|9:00 AM||First|||||||1|\n"
        "# a comment, and a blank line below\n"
        "\n"
        "ADDE 1|1/5/96|9:00 AM||Again|||||||1|\n"
        "TDDE\t1/5/96|Call Bob|A|notes\twith a tab||||||\r\n"
        "BOGUS\tx|\n"
        "SearchDDE\tA|0|first|1|5|\n"
        "SearchDDE A|0|nothing|1|5|";  // the last line needs no line break
    const QString file = dir.path() + "/requests.txt";
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(lines);
    out.close();
    service->Unregister();
    ProcessResult run = Cli({"--data-dir", dir.path(), "--batch", file, "--commit-every", "2"});
    // One refused line makes the status 1, but the lines after it are still carried out.
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(
        "line 4: You already have an appointment on: January 05, 1996 at 09:00 AM"))
        << run.err.toStdString();
    EXPECT_TRUE(run.err.contains("line 6: \"BOGUS\" is not an item")) << run.err.toStdString();
    // Just the two refusals are reported; the search on the last line finds nothing, which is no
    // error.
    EXPECT_EQ(run.err.count("oravel-cli: line "), 2) << run.err.toStdString();
    EXPECT_EQ(run.out, "|First\r\n0\n");
    EXPECT_EQ(RecordCount(files.appt), 1);
    TodoRecord todo;
    ASSERT_EQ(ReadToDo(files, "A - Call Bob\tJanuary 05, 1996", todo), isam::code::Ok);
    EXPECT_EQ(todo.Notes, "notes\twith a tab");

    // The same form to the running program; all carried out is status 0.
    ASSERT_TRUE(service->Register(bus.Connect(), RequestServiceName()));
    run = Cli({"--batch", "-"}, "TDDE\t1/6/96|Call Ann|B||||||\nSearchDDE\tT|2|ann|1|2|\n");
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "|Call Ann\r\n");
    run = Cli({"--batch", "-"}, "TDDE\t1/7/96|Call Max|B||||||\nADDE\t1|someday|9:00|||||||||\n");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("line 2: Field 2 (date) is not a date")) << run.err.toStdString();
    // Call Bob, Call Ann and Call Max: the refused second line of the last batch does not undo the
    // line before it.
    EXPECT_EQ(RecordCount(files.todo), 3);

    // Three kinds of wrong use: a request beside --batch, a commit interval of 0, and a batch file
    // that does not exist.
    for (const QStringList& wrong :
         {QStringList{"--batch", "-", "ADDE", "1|1/5/96|9:00||||||||||"},
          QStringList{"--data-dir", dir.path(), "--batch", "-", "--commit-every", "0"},
          QStringList{"--batch", dir.path() + "/missing.txt"}}) {
        EXPECT_EQ(Cli(wrong, "").exitCode, 2) << wrong.join(' ').toStdString();
    }
}

}  // namespace
}  // namespace oravel
