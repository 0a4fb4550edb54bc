#pragma once
// The host of oravel-cli working on a calendar set without a window: messages are printed on
// standard error, questions get their default answer (the first button, or the second when it
// is the default), input boxes and dialogs are cancelled, and nothing is started or played.

#include <QString>

#include "platform/host/host.h"

namespace oravel {

class CliHost : public Host {
  public:
    Answer Message(const QString& text, int style, const QString& title) override;
    std::optional<QString> Input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    int ShowModal(QObject& dialog, const std::function<int()>& exec) override;
    void SetPointer(Pointer) override {}
    void ProcessEvents() override;
    void ProcessEventsFor(int milliseconds) override;
    QDateTime Now() const override;
    void Beep() override {}
    bool PlaySound(const QString&) override { return false; }
    bool StartProgram(const QString&, const QStringList&, const QString&) override { return false; }
    bool OpenDocument(const QString&) override { return false; }
    QString ClipboardText() const override { return clipboard_; }
    void SetClipboardText(const QString& text) override { clipboard_ = text; }

  private:
    QString clipboard_;
};

// Writes one line on standard error.
void PrintError(const QString& text);

}  // namespace oravel
