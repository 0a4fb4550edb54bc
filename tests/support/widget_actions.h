#pragma once
// Acting on a window as a person would: finding its controls by objectName, clicking, typing,
// choosing, keys and the mouse; and running a dialog with a script that acts in it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QString>

#include "platform/host/scripted_host.h"

namespace oravel::test {

// The child `name` of `parent`; a missing one fails the test (and answers nullptr).
template <typename T>
T* Find(QObject& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Clicks the button `name`; a missing one fails the test.
inline void Click(QObject& window, const QString& name) {
    if (auto* button = Find<QAbstractButton>(window, name)) button->click();
}

// Typing into the field `name` and leaving it: the text is marked as changed by the user.
inline void Type(QObject& window, const QString& name, const QString& text) {
    QLineEdit* edit = Find<QLineEdit>(window, name);
    if (!edit) return;
    edit->setText(text);
    edit->setModified(true);
    emit edit->textEdited(text);
    emit edit->editingFinished();
}

inline QString LabelText(QObject& window, const QString& name) {
    QLabel* label = Find<QLabel>(window, name);
    return label ? label->text() : QString();
}

// Picks `item` in the list box `name`; an item it does not offer fails the test.
inline void Choose(QObject& window, const QString& name, const QString& item) {
    QComboBox* box = Find<QComboBox>(window, name);
    ASSERT_NE(box, nullptr);
    const int row = box->findText(item);
    ASSERT_GE(row, 0) << item.toStdString();
    box->setCurrentIndex(row);
}

// Presses and releases `key` over `widget`; a key not taken goes on to its parents.
inline void PressKey(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(widget, &release);
}

// Types `text` into `widget` a key at a time, each with the key code a keyboard gives it.
inline void TypeKeys(QWidget* widget, const QString& text) {
    for (const QChar c : text) PressKey(widget, c.toUpper().unicode(), Qt::NoModifier, QString(c));
}

// One event of the left mouse button at `at` in `widget`'s coordinates; the button is held
// in every event but the release, so a move between press and release drags.
inline void SendMouse(QWidget* widget, QEvent::Type type, const QPointF& at,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Presses and releases the left button at `at` in `widget`'s coordinates.
inline void ClickAt(QWidget* widget, const QPointF& at,
                    Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    SendMouse(widget, QEvent::MouseButtonPress, at, modifiers);
    SendMouse(widget, QEvent::MouseButtonRelease, at, modifiers);
}

// Calls `open`, which shows a dialog through `host`, and runs `script` in that dialog (as a
// `Dialog`); answers the code the dialog finished with, or -1 when the script left it open.
template <typename Dialog = QDialog, typename Script, typename Open>
int RunDialog(ScriptedHost& host, Script&& script, Open&& open) {
    int finished = -1;
    QMetaObject::Connection watch;
    host.QueueDialog([&](QObject& object) {
        auto& dialog = static_cast<Dialog&>(object);
        watch = QObject::connect(&dialog, &QDialog::finished, [&](int r) { finished = r; });
        script(dialog);
        return dialog.result();
    });
    open();
    QObject::disconnect(watch);  // a dialog that outlives this call no longer reports here
    return finished;
}

}  // namespace oravel::test
