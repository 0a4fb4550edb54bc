#pragma once
// A Hayes modem on the far end of a pseudo-terminal pair, for the dialer's tests: the program
// opens Device() as its serial port; the modem records every byte it is sent, echoes each
// command line, answers "OK" to commands and the queued results ("BUSY", "CONNECT", ...) to
// dial commands, or stays silent.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QSocketNotifier;

namespace oravel::test {

class HayesModem : public QObject {
  public:
    HayesModem();
    ~HayesModem() override;

    bool IsReady() const { return master_ >= 0; }
    // The device path the program opens (the pseudo-terminal's far side).
    QString Device() const { return device_; }
    // Everything sent to the modem so far.
    QByteArray Received() const { return received_; }
    // The dial commands received so far, without their line ends.
    QStringList DialCommands() const { return dials_; }
    // Results of the next dial commands, in order; after the last one "NO CARRIER".
    void QueueDialResults(const QStringList& results) { results_ << results; }
    // Sends `bytes` to the program unasked (a late result).
    void Say(const QByteArray& bytes);
    // A silent modem answers nothing at all.
    void SetSilent(bool silent) { silent_ = silent; }

  private:
    void ReadMaster();
    void Answer(const QByteArray& command);

    int master_ = -1;
    int slave_ = -1;  // held so the far side never sees a hang-up between the program's opens
    QString device_;
    QSocketNotifier* notifier_ = nullptr;
    QByteArray received_;
    QByteArray line_;
    QStringList dials_;
    QStringList results_;
    bool silent_ = false;
};

// Lets events run until `done` holds or `milliseconds` have passed; whether it holds.
bool WaitUntil(const std::function<bool()>& done, int milliseconds = 3000);

}  // namespace oravel::test
