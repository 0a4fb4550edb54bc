/*
 * Plays the person and the desktop for a test. Message, input and dialog calls note the request
 * first, then take the front of their own queue, or give a fixed answer when it is empty, so none
 * of them waits.
 */
#include "platform/host/scripted_host.h"

#include <QObject>

namespace oravel {

QStringList ScriptedHost::MessageTexts() const {
    QStringList texts;
    for (const auto& m : messages_) texts << m.text;
    return texts;
}

// Queued answers, inputs and scripts survive, as do the clock, the clipboard and the preset
// results. CurrentPointer() reads as Default afterwards, even inside a BusyPointer.
void ScriptedHost::ClearRecords() {
    messages_.clear();
    shownInputs_.clear();
    pointers_.clear();
    programs_.clear();
    documents_.clear();
    sounds_.clear();
    shownDialogs_.clear();
    unanswered_ = 0;
    processEventsCalls_ = 0;
    beeps_ = 0;
}

Answer ScriptedHost::Message(const QString& text, int style, const QString& title) {
    messages_.push_back({text, style, title.isEmpty() ? ApplicationTitle() : title});
    if (!answers_.empty()) {
        Answer a = answers_.front();
        answers_.pop_front();
        return a;
    }
    ++unanswered_;
    // The low three bits hold the button set: YesNo + Question is 4 + 32 = 36, and 36 & 7 gives 4,
    // hence Yes.
    const int buttons = style & 7;
    return (buttons == MsgStyle::YesNo || buttons == MsgStyle::YesNoCancel) ? Answer::Yes
                                                                            : Answer::Ok;
}

std::optional<QString> ScriptedHost::Input(const QString& prompt, const QString& title,
                                           const QString& defaultText) {
    shownInputs_.push_back({prompt, title.isEmpty() ? ApplicationTitle() : title, defaultText});
    if (inputs_.empty()) return std::nullopt;
    // A queued nullopt is used up as a cancel; a queued empty text still counts as an answer.
    const bool answered = inputs_.front().has_value();
    const QString text = answered ? *inputs_.front() : QString();
    inputs_.pop_front();
    if (!answered) return std::nullopt;
    return text;
}

int ScriptedHost::ShowModal(QObject& dialog, const std::function<int()>& exec) {
    (void)exec;
    shownDialogs_ << dialog.objectName();
    if (dialogs_.empty()) return 0;
    // Taken off the queue before it runs, so a dialog opened from within the script meets the next
    // one.
    DialogScript script = std::move(dialogs_.front());
    dialogs_.pop_front();
    return script(dialog);
}

void ScriptedHost::ProcessEvents() {
    ++processEventsCalls_;
    if (onProcessEvents_) onProcessEvents_();
}

bool ScriptedHost::PlaySound(const QString& file) {
    sounds_ << file;
    return true;
}

bool ScriptedHost::StartProgram(const QString& program, const QStringList& arguments,
                                const QString& workingDirectory) {
    programs_.push_back({program, arguments, workingDirectory});
    return startProgramResult_;
}

bool ScriptedHost::OpenDocument(const QString& fileOrUrl) {
    documents_ << fileOrUrl;
    return openDocumentResult_;
}

}  // namespace oravel
