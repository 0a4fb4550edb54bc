#pragma once
// The Host of the running program: Qt message boxes, input dialogs, override cursors, the
// system clock and the desktop's services.

#include <QPointer>
#include <QWidget>

#include "platform/host/host.h"

namespace oravel {

class QtHost : public Host {
  public:
    // Message boxes are centred on `parent` when it is set.
    void SetParentWindow(QWidget* parent) { parent_ = parent; }

    Answer Message(const QString& text, int style, const QString& title) override;
    std::optional<QString> Input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    int ShowModal(QObject&, const std::function<int()>& exec) override { return exec(); }
    void SetPointer(Pointer pointer) override;
    void ProcessEvents() override;
    void ProcessEventsFor(int milliseconds) override;
    QDateTime Now() const override;
    Qt::KeyboardModifiers KeyboardModifiers() const override;
    void Beep() override;
    bool PlaySound(const QString& file) override;
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) override;
    bool OpenDocument(const QString& fileOrUrl) override;
    QString ClipboardText() const override;
    void SetClipboardText(const QString& text) override;

  private:
    QPointer<QWidget> parent_;
    bool cursorOverridden_ = false;
};

}  // namespace oravel
