#include "app/cli_host.h"

#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThread>
#include <cerrno>
#include <cstdio>

namespace oravel {

void PrintError(const QString& text, const QString& context) {
    QString line = QStringLiteral("oravel-cli: ");
    if (!context.isEmpty()) line += context + QStringLiteral(": ");
    const QByteArray bytes = (line + text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

void CliHost::SetWaitLimit(int seconds, std::function<QString()> waitedFor) {
    waitLimitSeconds_ = seconds < 0 ? 0 : seconds;
    waitedFor_ = std::move(waitedFor);
}

void CliHost::Print(const QString& text) const { PrintError(text, context_); }

Answer CliHost::Message(const QString& text, int style, const QString& title) {
    (void)title;
    Print(text);
    // No one is there to choose: the box's default button. Retry is never chosen, so nothing
    // waits for an answer that cannot come.
    const bool second = (style & MsgStyle::DefaultButton2) != 0;
    switch (style & 7) {
        case MsgStyle::OkCancel:
            return second ? Answer::Cancel : Answer::Ok;
        case MsgStyle::AbortRetryIgnore:
            return Answer::Abort;
        case MsgStyle::YesNoCancel:
        case MsgStyle::YesNo:
            return second ? Answer::No : Answer::Yes;
        case MsgStyle::RetryCancel:
            return Answer::Cancel;
        default:
            return Answer::Ok;
    }
}

std::optional<QString> CliHost::Input(const QString& prompt, const QString& title,
                                      const QString& defaultText) {
    (void)title;
    (void)defaultText;
    Print(prompt + QStringLiteral(" (no answer without a window)"));
    return std::nullopt;
}

int CliHost::ShowModal(QObject& dialog, const std::function<int()>& exec) {
    (void)dialog;
    (void)exec;
    return 0;  // as by Cancel
}

void CliHost::ProcessEvents() { QCoreApplication::processEvents(); }

QString CliHost::WaitedFor() const {
    const QString what = waitedFor_ ? waitedFor_() : QString();
    return what.isEmpty() ? QStringLiteral("the calendar set") : what;
}

void CliHost::ProcessEventsFor(int milliseconds) {
    // Attempts that follow each other closely are one wait; a pause of a second between them
    // means the lock was let go and this is a new one.
    const Clock::time_point now = Clock::now();
    if (!waiting_ || now - lastAttempt_ > std::chrono::seconds(1)) {
        waiting_ = true;
        told_ = false;
        waitStart_ = now;
    }
    lastAttempt_ = now;
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(now - waitStart_).count();
    if (waited >= qint64(waitLimitSeconds_) * 1000) {
        waiting_ = false;
        throw WaitAbandoned(
            QStringLiteral("Gave up after %1 seconds waiting for another program to finish "
                           "writing %2.")
                .arg(waitLimitSeconds_)
                .arg(WaitedFor()));
    }
    if (!told_ && waited >= kWaitNoticeMs) {
        told_ = true;
        Print(QStringLiteral("Waiting for another program to finish writing %1 (giving up "
                             "after %2 seconds)...")
                  .arg(WaitedFor())
                  .arg(waitLimitSeconds_));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
    // A lock that is not let go at once is rarely let go within milliseconds: past the first
    // tenth of a second the attempts come less often.
    const int pause = waited < 100 ? milliseconds : std::max(milliseconds, 20);
    QThread::msleep(static_cast<unsigned long>(pause));
}

QDateTime CliHost::Now() const { return QDateTime::currentDateTime(); }

// --- InputReader --------------------------------------------------------------------------------

bool InputReader::Fill() {
    if (end_ || failed_) return false;
    if (start_ > 0) {
        buffer_.remove(0, start_);
        start_ = 0;
    }
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd_, chunk, sizeof chunk);
        if (n > 0) {
            buffer_.append(chunk, n);
            return true;
        }
        if (n == 0) {
            end_ = true;
            return false;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Another program made the pipe non-blocking: wait for its writer instead of
            // taking the part that has come so far for the whole.
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
        }
        failed_ = true;
        return false;
    }
}

InputReader::Status InputReader::ReadAll(qsizetype limit, QByteArray& out) {
    while (buffer_.size() - start_ <= limit && Fill()) {
    }
    if (failed_) return Failed;
    if (buffer_.size() - start_ > limit) return TooLong;
    out = buffer_.mid(start_);
    buffer_.clear();
    start_ = 0;
    return Ok;
}

InputReader::Status InputReader::ReadLine(qsizetype limit, QByteArray& line) {
    bool tooLong = false;
    for (;;) {
        const qsizetype newline = buffer_.indexOf('\n', start_);
        if (newline >= 0) {
            const qsizetype length = newline - start_;
            tooLong = tooLong || length > limit;
            if (!tooLong) line = buffer_.mid(start_, length);
            start_ = newline + 1;
            return tooLong ? TooLong : Ok;
        }
        if (buffer_.size() - start_ > limit) {
            // Drop what has come of an overlong line, keep reading to its end.
            tooLong = true;
            buffer_.clear();
            start_ = 0;
        }
        if (!Fill()) {
            if (failed_) return Failed;
            if (tooLong) return TooLong;
            if (buffer_.size() == start_) return End;
            line = buffer_.mid(start_);
            start_ = buffer_.size();
            return Ok;
        }
    }
}

}  // namespace oravel
