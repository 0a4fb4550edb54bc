/*
 * Runs a cupsd child process for as long as the object lives. The constructor fills the scratch
 * directory, writes both configuration files, starts the daemon and polls it until it answers; a
 * failure along the way is put in error_ and ends the work there. server_ ties the parts together:
 * it is the address cupsd listens on, the value of CUPS_SERVER and the -h argument of the tools.
 * AddQueue works through Run, while WaitForJob polls the queue and the output file itself.
 */
#include "support/private_cups.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace oravel::test {
namespace {

// A port nobody listens on now; cupsd takes it a moment later.
int FreePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    // sin_port is still zero here, so the kernel picks a free port; getsockname then reads back
    // which one. If either call fails the port stays 0.
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    close(s);
    return port;
}

bool WriteText(const QString& path, const QString& text) {
    QFile file(path);
    // write() counts bytes, so the comparison is with the UTF-8 length, not the number of
    // characters: "é" is one character but two bytes.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

const char* const kCupsd = "/usr/sbin/cupsd";

}  // namespace

PrivateCups::PrivateCups() {
    if (!QFileInfo(kCupsd).isExecutable()) {
        error_ = "cupsd is not installed (package cups-daemon)";
        return;
    }
    const QString root = dir_.path();
    // Filters run as the service's own user, which must reach the output files.
    QFile::setPermissions(root, QFile::permissions(root) | QFile::ReadOther | QFile::ExeOther |
                                    QFile::ReadGroup | QFile::ExeGroup);
    for (const char* sub : {"spool", "cache", "state", "log", "tmp", "ppd", "out"})
        QDir(root).mkpath(sub);
    // Qt's permission flags take one hex digit each for owner, user, group and other, so 0x7777 is
    // read, write and execute for all four.
    for (const char* open : {"tmp", "out"})
        QFile::setPermissions(root + '/' + open, QFileDevice::Permissions(0x7777));
    const int port = FreePort();
    server_ = QStringLiteral("127.0.0.1:%1").arg(port);
    // Nothing here carries a Require line, so lpadmin can add queues without a password.
    const QString conf =
        QStringLiteral(
            "Listen %1\nLogLevel warn\nDefaultAuthType None\nWebInterface No\n"
            "Browsing No\nMaxJobsPerPrinter 1\n<Location />\n  Order allow,deny\n  Allow all\n"
            "</Location>\n<Policy default>\n  <Limit All>\n    Order deny,allow\n"
            "  </Limit>\n</Policy>\n")
            .arg(server_);
    // FileDevice Yes is what lets AddQueue use a file: address as a queue's device.
    const QString files = QStringLiteral(
                              "ServerRoot %1\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                              "StateDir %1/state\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                              "AccessLog %1/log/access_log\nPageLog %1/log/page_log\n"
                              "FileDevice Yes\n")
                              .arg(root);
    if (!WriteText(root + "/cupsd.conf", conf) || !WriteText(root + "/cups-files.conf", files)) {
        error_ = "the configuration cannot be written";
        return;
    }
    // Set before any child starts, because cupsd and the tools inherit this process's environment.
    qputenv("CUPS_SERVER", server_.toUtf8());
    // Nobody's own printer choices (~/.cups/lpoptions) take part.
    qputenv("HOME", root.toUtf8());
    cupsd_.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so cupsd_ is the daemon itself and terminate() reaches it.
    cupsd_.start(kCupsd, {"-f", "-c", root + "/cupsd.conf", "-s", root + "/cups-files.conf"});
    if (!cupsd_.waitForStarted(5000)) {
        error_ = "cupsd does not start: " + cupsd_.errorString();
        return;
    }
    // Ready once it answers.
    const QDeadlineTimer deadline(10000);
    // A started process may not be listening yet, so lpstat asks until the scheduler replies.
    // Success returns with error_ still empty.
    while (!deadline.hasExpired()) {
        QProcess probe;
        probe.start("lpstat", {"-h", server_, "-r"});
        if (probe.waitForFinished(3000) && probe.readAllStandardOutput().contains("is running"))
            return;
        if (cupsd_.state() != QProcess::Running) break;
        QThread::msleep(100);
    }
    error_ = "cupsd does not answer: " + QString::fromLocal8Bit(cupsd_.readAll());
}

PrivateCups::~PrivateCups() {
    // This runs before the members are destroyed, so the daemon is stopped while its files in dir_
    // still exist.
    if (cupsd_.state() == QProcess::Running) {
        cupsd_.terminate();
        if (!cupsd_.waitForFinished(5000)) cupsd_.kill();
        cupsd_.waitForFinished(2000);
    }
}

QString PrivateCups::Run(const QString& tool, QStringList arguments) {
    // Prepended in reverse: {"-d", "q"} becomes {"-h", server_, "-d", "q"}.
    arguments.prepend(server_);
    arguments.prepend("-h");
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (!process.waitForFinished(15000)) return tool + " does not finish";
    const QString output = QString::fromLocal8Bit(process.readAll());
    return process.exitCode() == 0 ? QString() : tool + ": " + output;
}

QString PrivateCups::AddQueue(const QString& name, const QString& output, bool makeDefault) {
    // -E must follow -p: there it enables the queue and accepts jobs, while before -p it would ask
    // for encryption.
    QString error = Run("lpadmin", {"-p", name, "-E", "-v", "file://" + output, "-P",
                                    "/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd"});
    if (error.isEmpty() && makeDefault) error = Run("lpadmin", {"-d", name});
    return error;
}

bool PrivateCups::WaitForJob(const QString& queue, const QString& output, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QProcess jobs;
        jobs.start("lpstat", {"-h", server_, "-o", queue});
        // An lpstat that times out does not count as idle. The list is also empty before a job
        // arrives, so the output file must have content too; a missing file has size 0.
        const bool idle = jobs.waitForFinished(3000) && jobs.readAllStandardOutput().isEmpty();
        if (idle && QFileInfo(output).size() > 0) return true;
        QThread::msleep(100);
    }
    return false;
}

}  // namespace oravel::test
