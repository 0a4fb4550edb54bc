// The access password prompt: the typed text comes back in capitals; Cancel ends the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "platform/host/scripted_host.h"
#include "store/passwords.h"
#include "support/temp_dir.h"
#include "ui/setup/password_prompt.h"

namespace oravel {
namespace {

TEST(PasswordPrompt, OkOrEnterKeepsTheTextInCapitals) {
    // The form is built anew for each way, so the second round can't pass on the first one's
    // result.
    for (const bool byEnter : {false, true}) {
        SCOPED_TRACE(byEnter ? "Enter" : "OK");
        PasswordPrompt form;
        auto* text = form.findChild<QLineEdit*>("Text1");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->echoMode(), QLineEdit::Password);
        EXPECT_EQ(form.Caption(), "Oravel Access Password");
        text->setText("Secret 1");
        if (byEnter) {
            // Sent to the text box, where the user would press it. sendEvent returns after the
            // event is handled, so the result can be read at once.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(text, &enter);
        } else {
            form.findChild<QPushButton*>("Command1")->click();
        }
        EXPECT_EQ(form.result(), QDialog::Accepted);
        // Only letters change: the blank and the digit of "Secret 1" stay.
        EXPECT_EQ(form.Password(), "SECRET 1");
    }
}

TEST(PasswordPrompt, ShownWithTheFocusInThePasswordBox) {
    PasswordPrompt form;
    // The focus starts on the other button, so showing the form has to move it for the test to
    // pass.
    form.findChild<QPushButton*>("Command2")->setFocus();
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.focusWidget(), form.findChild<QLineEdit*>("Text1"));
    form.hide();
}

TEST(AskThroughPasswordPrompt, ShowsTheCaptionAndGivesTheAnswerOrNothing) {
    ScriptedHost host;
    const AskPassword prompt = AskThroughPasswordPrompt(host, nullptr);
    bool shownWhileOpen = false;
    host.QueueDialog([&](QObject& dialog) {
        // Sampled inside the script, the only time the prompt is open; after the call IsShown must
        // be false again.
        shownWhileOpen = PasswordPrompt::IsShown();
        EXPECT_EQ(dialog.findChild<QGroupBox*>("Panel3D1")->title(), "Access Password for: Ann");
        dialog.findChild<QLineEdit*>("Text1")->setText("quill");
        dialog.findChild<QPushButton*>("Command1")->click();
        return static_cast<QDialog&>(dialog).result();
    });
    // The argument becomes the title of the group box, and "quill" comes back as "QUILL".
    EXPECT_EQ(prompt("Access Password for: Ann"), QString("QUILL"));
    EXPECT_TRUE(shownWhileOpen);
    EXPECT_FALSE(PasswordPrompt::IsShown());
    EXPECT_EQ(host.ShownDialogs(), QStringList{"PassForm"});

    host.QueueDialog([](QObject& dialog) {
        dialog.findChild<QLineEdit*>("Text1")->setText("quill");  // typed, then cancelled
        dialog.findChild<QPushButton*>("Command2")->click();
        return static_cast<QDialog&>(dialog).result();
    });
    // The typed text is dropped. Cancel gives no value at all, which the caller can tell from an
    // empty password.
    EXPECT_EQ(prompt("x"), std::nullopt);
}

TEST(AskThroughPasswordPrompt, CancelEndsTheAccessCheck) {
    test::TempDir dir;
    SettingsPlace place;
    place.configDir = dir.path();
    ScriptedHost host;
    host.QueueDialog([](QObject& dialog) {
        dialog.findChild<QPushButton*>("Command2")->click();
        return static_cast<QDialog&>(dialog).result();
    });
    // The missing value from the prompt becomes an EndProgram exception, so the caller doesn't
    // have to test for a cancelled prompt.
    EXPECT_THROW(CheckAccessPassword(host, place, "Ann", "QUILL", "GLANCE",
                                     AskThroughPasswordPrompt(host, nullptr)),
                 EndProgram);
}

}  // namespace
}  // namespace oravel
