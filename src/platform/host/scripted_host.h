#pragma once
// A Host for tests: answers come from queues the test fills, every message and pointer change
// is recorded, and the clock stands where the test puts it.

#include <QDateTime>
#include <QList>
#include <deque>
#include <functional>

#include "platform/host/host.h"

namespace oravel {

class ScriptedHost : public Host {
  public:
    struct ShownMessage {
        QString text;
        int style = 0;
        QString title;  // the title as shown (the application title when none was given)
    };
    struct ShownInput {
        QString prompt;
        QString title;
        QString defaultText;
    };
    struct StartedProgram {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    // Answers are used in order. A message box with no queued answer answers Ok (or Yes for a
    // Yes/No box) and is counted in UnansweredMessages(); an input box with no queued answer
    // is cancelled.
    void QueueAnswer(Answer answer) { answers_.push_back(answer); }
    void QueueInput(std::optional<QString> text) { inputs_.push_back(std::move(text)); }
    // The next modal dialog shown runs `script` in place of the person: it finds the dialog's
    // controls by objectName, fills and clicks them, and returns the dialog's result code.
    // A dialog with no queued script is closed at once with result 0 (as by Cancel).
    using DialogScript = std::function<int(QObject& dialog)>;
    void QueueDialog(DialogScript script) { dialogs_.push_back(std::move(script)); }
    // objectNames of the modal dialogs shown so far, in order.
    const QStringList& ShownDialogs() const { return shownDialogs_; }

    const QList<ShownMessage>& Messages() const { return messages_; }
    const QList<ShownInput>& Inputs() const { return shownInputs_; }
    const QList<Pointer>& Pointers() const { return pointers_; }
    const QList<StartedProgram>& Programs() const { return programs_; }
    const QStringList& OpenedDocuments() const { return documents_; }
    int UnansweredMessages() const { return unanswered_; }
    int ProcessEventsCalls() const { return processEventsCalls_; }
    int Beeps() const { return beeps_; }
    const QStringList& PlayedSounds() const { return sounds_; }
    Pointer CurrentPointer() const {
        return pointers_.isEmpty() ? Pointer::Default : pointers_.last();
    }
    // Texts of the messages shown so far, in order.
    QStringList MessageTexts() const;
    void ClearRecords();

    void SetNow(const QDateTime& now) { now_ = now; }
    void AdvanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }
    // Runs on every ProcessEvents(): lets a test act "while the program waits".
    void OnProcessEvents(std::function<void()> action) { onProcessEvents_ = std::move(action); }
    void SetStartProgramResult(bool ok) { startProgramResult_ = ok; }
    // Whether documents open (false: the desktop has no program for them).
    void SetOpenDocumentResult(bool ok) { openDocumentResult_ = ok; }
    // The keys a test holds down (Ctrl to browse or copy).
    void SetKeyboardModifiers(Qt::KeyboardModifiers modifiers) { modifiers_ = modifiers; }

    Answer Message(const QString& text, int style, const QString& title) override;
    std::optional<QString> Input(const QString& prompt, const QString& title,
                                 const QString& defaultText) override;
    int ShowModal(QObject& dialog, const std::function<int()>& exec) override;
    void SetPointer(Pointer pointer) override { pointers_.push_back(pointer); }
    void ProcessEvents() override;
    QDateTime Now() const override { return now_; }
    Qt::KeyboardModifiers KeyboardModifiers() const override { return modifiers_; }
    void Beep() override { ++beeps_; }
    bool PlaySound(const QString& file) override;
    bool StartProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory) override;
    bool OpenDocument(const QString& fileOrUrl) override;
    QString ClipboardText() const override { return clipboard_; }
    void SetClipboardText(const QString& text) override { clipboard_ = text; }

  private:
    std::deque<Answer> answers_;
    std::deque<std::optional<QString>> inputs_;
    std::deque<DialogScript> dialogs_;
    QStringList shownDialogs_;
    QList<ShownMessage> messages_;
    QList<ShownInput> shownInputs_;
    QList<Pointer> pointers_;
    QList<StartedProgram> programs_;
    QStringList documents_;
    QStringList sounds_;
    QString clipboard_;
    QDateTime now_ = QDateTime(QDate(1996, 1, 5), QTime(10, 30));
    std::function<void()> onProcessEvents_;
    Qt::KeyboardModifiers modifiers_ = Qt::NoModifier;
    int unanswered_ = 0;
    int processEventsCalls_ = 0;
    int beeps_ = 0;
    bool startProgramResult_ = true;
    bool openDocumentResult_ = true;
};

}  // namespace oravel
