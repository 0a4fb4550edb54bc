/*
 * Carries out the program's requests to its surroundings through Qt: questions to the user, the
 * pointer, waiting, sound, other programs and the clipboard. Message boxes and input dialogs block
 * the caller in a nested event loop, so other handlers can run before they return. SetPointer and
 * Message share one flag that tells whether an override cursor is in force.
 */
#include "platform/qthost/qt_host.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace oravel {

// `style` packs several choices into one number: bits 4 to 6 pick the icon, bits 0 to 2 the
// buttons, and a further flag the default button. YesNo together with DefaultButton2 shows Yes and
// No with No as the default.
Answer QtHost::Message(const QString& text, int style, const QString& title) {
    // parent_ becomes null by itself when the window is destroyed; the box then simply has no
    // parent.
    QMessageBox box(parent_);
    box.setWindowTitle(title.isEmpty() ? ApplicationTitle() : title);
    box.setText(text);
    switch (style & 0x70) {
        case MsgStyle::Critical:
            box.setIcon(QMessageBox::Critical);
            break;
        case MsgStyle::Question:
            box.setIcon(QMessageBox::Question);
            break;
        case MsgStyle::Exclamation:
            box.setIcon(QMessageBox::Warning);
            break;
        case MsgStyle::Information:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    using B = QMessageBox::StandardButton;
    QList<B> buttons;
    switch (style & 7) {
        case MsgStyle::OkCancel:
            buttons = {B::Ok, B::Cancel};
            break;
        case MsgStyle::AbortRetryIgnore:
            buttons = {B::Abort, B::Retry, B::Ignore};
            break;
        case MsgStyle::YesNoCancel:
            buttons = {B::Yes, B::No, B::Cancel};
            break;
        case MsgStyle::YesNo:
            buttons = {B::Yes, B::No};
            break;
        case MsgStyle::RetryCancel:
            buttons = {B::Retry, B::Cancel};
            break;
        default:
            buttons = {B::Ok};
            break;
    }
    for (B b : buttons) box.addButton(b);
    // The index counts in the order of `buttons` above, not in the order the desktop lays them
    // out. With the single Ok button, index 1 lies outside the list, so no default is set and Qt
    // chooses.
    const int defaultIndex = (style & MsgStyle::DefaultButton2) ? 1 : 0;
    if (defaultIndex < buttons.size()) box.setDefaultButton(buttons[defaultIndex]);
    // The pointer the logic set (hourglass) must not hide the box's buttons.
    const bool hadCursor = cursorOverridden_;
    // Override cursors form a stack: the arrow goes on top, and taking it off brings back the
    // pointer that SetPointer chose.
    if (hadCursor) QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (hadCursor) QApplication::restoreOverrideCursor();
    switch (box.standardButton(box.clickedButton())) {
        case B::Ok:
            return Answer::Ok;
        case B::Cancel:
            return Answer::Cancel;
        case B::Abort:
            return Answer::Abort;
        case B::Retry:
            return Answer::Retry;
        case B::Ignore:
            return Answer::Ignore;
        case B::Yes:
            return Answer::Yes;
        case B::No:
            return Answer::No;
        default:
            // Closed with Escape or the window button: the box's cancelling answer.
            if (buttons.contains(B::Cancel)) return Answer::Cancel;
            if (buttons.contains(B::No)) return Answer::No;
            return Answer::Ok;
    }
}

// Cancelling gives nullopt, while confirming an empty field gives an empty string, so callers can
// tell the two apart.
std::optional<QString> QtHost::Input(const QString& prompt, const QString& title,
                                     const QString& defaultText) {
    bool ok = false;
    QString text = QInputDialog::getText(parent_, title.isEmpty() ? ApplicationTitle() : title,
                                         prompt, QLineEdit::Normal, defaultText, &ok);
    if (!ok) return std::nullopt;
    return text;
}

// Keeps at most one cursor of its own on Qt's stack by taking the old one off first. Without that,
// setting the hourglass twice and then Default once would leave one hourglass behind. Pointers
// other than Default and Hourglass show as the four-way arrow.
void QtHost::SetPointer(Pointer pointer) {
    if (cursorOverridden_) {
        QApplication::restoreOverrideCursor();
        cursorOverridden_ = false;
    }
    if (pointer == Pointer::Default) return;
    QApplication::setOverrideCursor(pointer == Pointer::Hourglass ? Qt::WaitCursor
                                                                  : Qt::SizeAllCursor);
    cursorOverridden_ = true;
}

// Returns as soon as nothing is pending; the 50 ms limit keeps a steady stream of events from
// holding the caller.
void QtHost::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 50); }

// Waits in an event loop of its own, so windows repaint and input is handled meanwhile. Handlers
// may therefore call back into the code that is waiting.
void QtHost::ProcessEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

QDateTime QtHost::Now() const { return QDateTime::currentDateTime(); }

Qt::KeyboardModifiers QtHost::KeyboardModifiers() const {
    return QGuiApplication::keyboardModifiers();
}

void QtHost::Beep() { QApplication::beep(); }

// True means that a player was started, not that the sound was heard: the process is detached and
// its outcome is not looked at.
bool QtHost::PlaySound(const QString& file) {
    if (!QFileInfo::exists(file)) return false;
    // A player process keeps the program free of an audio stack; paplay or aplay is on
    // nearly every desktop.
    for (const char* player : {"paplay", "aplay"}) {
        // The second player is tried only when the first cannot be started.
        if (QProcess::startDetached(QString::fromLatin1(player), {file})) return true;
    }
    return false;
}

// The arguments go to the program as a list without a shell, so blanks in them need no quoting.
bool QtHost::StartProgram(const QString& program, const QStringList& arguments,
                          const QString& workingDirectory) {
    return QProcess::startDetached(program, arguments, workingDirectory);
}

// An existing file is preferred over reading the text as a URL. Otherwise fromUserInput fills in
// what is lacking, such as the scheme before a bare host name.
bool QtHost::OpenDocument(const QString& fileOrUrl) {
    const QUrl url = QFileInfo::exists(fileOrUrl) ? QUrl::fromLocalFile(fileOrUrl)
                                                  : QUrl::fromUserInput(fileOrUrl);
    return QDesktopServices::openUrl(url);
}

QString QtHost::ClipboardText() const { return QGuiApplication::clipboard()->text(); }

void QtHost::SetClipboardText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

}  // namespace oravel
