#pragma once
// The host of oravel-cli working on a calendar set without a window: messages are printed on
// standard error, questions get their default answer (the first button, or the second when it
// is the default), input boxes and dialogs are cancelled, and nothing is started or played.
// A wait for a file set another program is writing is said after a few seconds and given up
// after a stated time. Also here: reading standard input or a file to its end.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <stdexcept>

#include "platform/host/host.h"

namespace oravel {

// Thrown between two attempts of a busy retry once the wait has lasted the host's limit: the
// operation then has done nothing. `what()` holds the message.
class WaitAbandoned : public std::runtime_error {
  public:
    explicit WaitAbandoned(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// How long oravel-cli waits for a locked file set unless --wait says otherwise.
inline constexpr int kDefaultWaitSeconds = 30;
// After this long a wait is said on standard error.
inline constexpr int kWaitNoticeMs = 2000;

class CliHost : public Host {
  public:
    // Gives up a wait after `seconds`; `waitedFor` names what is waited for (the file set).
    void SetWaitLimit(int seconds, std::function<QString()> waitedFor);
    // Put before every message printed: the batch line being carried out ("line 17").
    void SetContext(const QString& context) { context_ = context; }

    Answer Message(const QString& text, int style, const QString& title) override;
    std::optional<QString> Input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    int ShowModal(QObject& dialog, const std::function<int()>& exec) override;
    void SetPointer(Pointer) override {}
    void ProcessEvents() override;
    // Called between the attempts of a busy retry: measures the wait, says it and gives it up.
    void ProcessEventsFor(int milliseconds) override;
    QDateTime Now() const override;
    void Beep() override {}
    bool PlaySound(const QString&) override { return false; }
    bool StartProgram(const QString&, const QStringList&, const QString&) override { return false; }
    bool OpenDocument(const QString&) override { return false; }
    QString ClipboardText() const override { return clipboard_; }
    void SetClipboardText(const QString& text) override { clipboard_ = text; }

  private:
    using Clock = std::chrono::steady_clock;
    QString WaitedFor() const;
    void Print(const QString& text) const;

    QString clipboard_;
    QString context_;
    int waitLimitSeconds_ = kDefaultWaitSeconds;
    std::function<QString()> waitedFor_;
    bool waiting_ = false;
    bool told_ = false;
    Clock::time_point waitStart_;
    Clock::time_point lastAttempt_;
};

// Writes one line on standard error: "oravel-cli: " + [context + ": "] + text.
void PrintError(const QString& text, const QString& context = QString());

// Reads a file descriptor to its end, waiting for a pipe's writer however slow it is.
class InputReader {
  public:
    enum Status { Ok, TooLong, End, Failed };
    explicit InputReader(int fd) : fd_(fd) {}
    // Everything up to the end; TooLong when there is more than `limit` bytes.
    Status ReadAll(qsizetype limit, QByteArray& out);
    // The next line without its line break; End when nothing is left. A line of more than
    // `limit` bytes is TooLong and skipped up to its end.
    Status ReadLine(qsizetype limit, QByteArray& line);

  private:
    // Reads more into the buffer: false at the end or on a failure (`failed_`).
    bool Fill();

    int fd_;
    QByteArray buffer_;
    qsizetype start_ = 0;
    bool end_ = false;
    bool failed_ = false;
};

}  // namespace oravel
