#pragma once
// The one seam through which logic talks to the person at the screen and to the desktop:
// message boxes, input boxes, the mouse pointer, the event pump, the clock, sound, starting
// programs and the clipboard. Production uses QtHost; tests use ScriptedHost.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <optional>
#include <stdexcept>

class QObject;

namespace oravel {

// Thrown where the program must end at once (a cancelled password prompt, a refused
// conversion). main() catches it, closes the open files and exits.
class EndProgram : public std::runtime_error {
  public:
    explicit EndProgram(const QString& reason = QString())
        : std::runtime_error(reason.toStdString()) {}
};

// Buttons and icons of a message box, valued as the classic message-box style numbers so a
// style can be written as a sum (Buttons::YesNo + Icon::Question).
namespace MsgStyle {
constexpr int Ok = 0;
constexpr int OkCancel = 1;
constexpr int AbortRetryIgnore = 2;
constexpr int YesNoCancel = 3;
constexpr int YesNo = 4;
constexpr int RetryCancel = 5;
constexpr int Critical = 16;
constexpr int Question = 32;
constexpr int Exclamation = 48;
constexpr int Information = 64;
constexpr int DefaultButton2 = 256;
}  // namespace MsgStyle

// Answers of a message box.
enum class Answer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Mouse pointers the logic asks for.
enum class Pointer { Default = 0, FourArrow = 5, Hourglass = 11 };

class BusyPointer;

class Host {
  public:
    virtual ~Host() = default;

    // Shows a message box; `style` is a sum of MsgStyle values. An empty title shows the
    // application title.
    virtual Answer Message(const QString& text, int style = MsgStyle::Ok,
                           const QString& title = QString()) = 0;
    // Shows an input box; nothing when cancelled.
    virtual std::optional<QString> Input(const QString& prompt, const QString& title = QString(),
                                         const QString& defaultText = QString()) = 0;

    // Shows a dialog modally and returns its result code. `exec` runs the dialog's own modal
    // loop; a scripted host runs the test's script on `dialog` instead.
    virtual int ShowModal(QObject& dialog, const std::function<int()>& exec) = 0;

    virtual void SetPointer(Pointer pointer) = 0;
    // Lets pending window and timer events run (the busy retry calls it between attempts).
    virtual void ProcessEvents() = 0;
    // Lets events run for up to `milliseconds`, waiting for them instead of spinning; used
    // between attempts of a busy retry.
    virtual void ProcessEventsFor(int milliseconds) {
        (void)milliseconds;
        ProcessEvents();
    }

    virtual QDateTime Now() const = 0;
    // The modifier keys held at this moment. Read where they matter, never kept from key
    // events: a dialog can swallow a key's release. None where there is no keyboard.
    virtual Qt::KeyboardModifiers KeyboardModifiers() const { return Qt::NoModifier; }
    virtual void Beep() = 0;
    // Plays a wave file; false when it cannot be played.
    virtual bool PlaySound(const QString& file) = 0;
    // Starts a program detached; false when it could not start.
    virtual bool StartProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory = QString()) = 0;
    // Opens a document or address with the desktop's default application.
    virtual bool OpenDocument(const QString& fileOrUrl) = 0;
    virtual QString ClipboardText() const = 0;
    virtual void SetClipboardText(const QString& text) = 0;

    // Title of message boxes that give none: "Oravel" until start-up names the set owner.
    QString ApplicationTitle() const { return title_; }
    // Title of the boxes that speak for the main window (its questions, its refusals): the
    // caption users know it by, never its form name.
    QString MainWindowTitle() const { return title_; }
    void SetApplicationTitle(const QString& title) { title_ = title; }

  private:
    QString title_ = QStringLiteral("Oravel");
    friend class BusyPointer;
    int busyDepth_ = 0;
};

// Shows the hourglass while it lives and the default pointer once the outermost one is gone,
// so every way out of a long piece of work (a return, an error, EndProgram) resets it.
class BusyPointer {
  public:
    explicit BusyPointer(Host& host) : host_(host) {
        if (host_.busyDepth_++ == 0) host_.SetPointer(Pointer::Hourglass);
    }
    ~BusyPointer() {
        if (--host_.busyDepth_ == 0) host_.SetPointer(Pointer::Default);
    }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

  private:
    Host& host_;
};

}  // namespace oravel
