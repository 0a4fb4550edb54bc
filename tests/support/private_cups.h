#pragma once
// A print service of the test's own: cupsd on a free local port, its configuration and spool in
// a scratch directory, and queues whose device is a file. CUPS_SERVER points this process at it,
// so Qt and CUPS' own tools print there and never to the machine's printers. A queue holds
// one job at most, so a stopped queue with a job waiting refuses the next.
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace oravel::test {

class PrivateCups {
  public:
    // Starts the service; Error() says why it could not.
    PrivateCups();
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Empty when the service runs, else what went wrong.
    QString Error() const { return error_; }
    // Adds the queue `name` (the service's default when `makeDefault`), whose jobs go through
    // the generic PDF driver into the file `output`. Empty when done, else the tool's answer.
    QString AddQueue(const QString& name, const QString& output, bool makeDefault);
    // Runs one of CUPS' command-line tools (cupsreject, lpadmin, ...) against the service.
    QString Run(const QString& tool, QStringList arguments);
    // Waits until no job is left on `queue` and `output` holds something; false on timeout.
    bool WaitForJob(const QString& queue, const QString& output, int timeoutMs = 30000);
    QString Dir() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    QProcess cupsd_;
    QString server_;
    QString error_;
};

}  // namespace oravel::test
