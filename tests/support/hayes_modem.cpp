/*
 * Plays the modem's side of a pseudo-terminal from within the test's own event loop. Bytes written
 * to the device wake a notifier on the master end, are gathered into lines, and each finished line
 * is answered on the same descriptor. Nothing is read or answered unless events are processed,
 * which is what the waiting helper at the end does while it polls a condition.
 */
#include "support/hayes_modem.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <cstdlib>

namespace oravel::test {

HayesModem::HayesModem() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
    device_ = QString::fromLocal8Bit(::ptsname(master_));
    slave_ = ::open(device_.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios raw{};
    // Raw mode stops the terminal layer from echoing and translating line ends, so both sides see
    // exactly the bytes that were written.
    if (slave_ >= 0 && ::tcgetattr(slave_, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave_, TCSANOW, &raw);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { ReadMaster(); });
}

HayesModem::~HayesModem() {
    // The notifier goes before its descriptor is closed, so it never watches a closed or reused
    // number.
    delete notifier_;
    if (slave_ >= 0) ::close(slave_);
    if (master_ >= 0) ::close(master_);
}

void HayesModem::ReadMaster() {
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        // The master is non-blocking, so this ends the loop once the waiting bytes are used up; an
        // unfinished line stays in `line_` for the next call.
        if (n <= 0) return;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            received_ += c;
            if (c == '\n') continue;
            if (c != '\r') {
                line_ += c;
                continue;
            }
            const QByteArray command = line_;
            line_.clear();
            Answer(command);
        }
    }
}

void HayesModem::Answer(const QByteArray& command) {
    QByteArray result;
    const qsizetype at = command.indexOf("AT");
    // "ATDT555" has "AT" at 0 and a "D" at 2, so it is a dial; "ATZ" has no "D" and gets "OK".
    if (at >= 0 && command.indexOf('D', at + 2) >= 0) {
        dials_ << QString::fromLatin1(command);
        result = results_.isEmpty() ? QByteArray("NO CARRIER") : results_.takeFirst().toLatin1();
    } else if (at >= 0) {
        result = "OK";
    } else {
        return;
    }
    // Checked only now, so a silent modem still records the dial and uses up a queued result.
    if (silent_) return;
    // The echo comes first: "ATDT5" with "BUSY" queued sends "ATDT5\r\r\nBUSY\r\n".
    Say(command + "\r\r\n" + result + "\r\n");
}

void HayesModem::Say(const QByteArray& bytes) {
    [[maybe_unused]] const ssize_t written = ::write(master_, bytes.constData(), bytes.size());
}

bool WaitUntil(const std::function<bool()>& done, int milliseconds) {
    QDeadlineTimer deadline(milliseconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with 0
    // milliseconds.
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

}  // namespace oravel::test
