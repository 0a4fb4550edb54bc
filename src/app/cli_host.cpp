#include "app/cli_host.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

namespace oravel {

void PrintError(const QString& text) {
    const QByteArray line = (QStringLiteral("oravel-cli: ") + text).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
    std::fflush(stderr);
}

Answer CliHost::Message(const QString& text, int style, const QString& title) {
    (void)title;
    PrintError(text);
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
    PrintError(prompt + QStringLiteral(" (no answer without a window)"));
    return std::nullopt;
}

int CliHost::ShowModal(QObject& dialog, const std::function<int()>& exec) {
    (void)dialog;
    (void)exec;
    return 0;  // as by Cancel
}

void CliHost::ProcessEvents() { QCoreApplication::processEvents(); }

void CliHost::ProcessEventsFor(int milliseconds) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, milliseconds);
    QThread::msleep(static_cast<unsigned long>(milliseconds));
}

QDateTime CliHost::Now() const { return QDateTime::currentDateTime(); }

}  // namespace oravel
