/*
 * Asks for an access password in a small modal window and hands it back in capitals.
 * AskThroughPasswordPrompt wraps the window in a function, which builds a new prompt for each
 * question, shows it through the host and reads the password after it has closed.
 */
#include "ui/setup/password_prompt.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/window_placing.h"

namespace oravel {

int PasswordPrompt::openForms_ = 0;

PasswordPrompt::PasswordPrompt(QWidget* parent) : QDialog(parent) {
    // Counts prompts that exist, from constructor to destructor, so IsShown is already true
    // shortly before the window appears.
    ++openForms_;
    setObjectName("PassForm");
    setWindowTitle("Oravel");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    panel_ = new QGroupBox("Oravel Access Password", this);
    panel_->setObjectName("Panel3D1");
    auto* panelLayout = new QVBoxLayout(panel_);
    text_ = new QLineEdit(panel_);
    text_->setObjectName("Text1");
    text_->setEchoMode(QLineEdit::Password);
    panelLayout->addWidget(text_);
    layout->addWidget(panel_);

    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("Command1");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Command2");
    cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &PasswordPrompt::Confirm);
    connect(text_, &QLineEdit::returnPressed, this, &PasswordPrompt::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    text_->setFocus();
}

PasswordPrompt::~PasswordPrompt() { --openForms_; }

void PasswordPrompt::SetCaption(const QString& caption) { panel_->setTitle(caption); }

QString PasswordPrompt::Caption() const { return panel_->title(); }

void PasswordPrompt::Confirm() {
    // The password is copied before accept, because the caller reads it as soon as the modal call
    // returns.
    password_ = text_->text().toUpper();
    accept();
}

void PasswordPrompt::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(this);
    text_->setFocus();
}

AskPassword AskThroughPasswordPrompt(Host& host, QWidget* parent) {
    // The returned function keeps a reference to the host and the bare parent pointer, so both
    // must outlive it.
    return [&host, parent](const QString& caption) -> std::optional<QString> {
        PasswordPrompt form(parent);
        form.SetCaption(caption);
        const int result = host.ShowModal(form, [&form] { return form.exec(); });
        // Cancelling gives no value, whereas "OK" on an empty box gives an empty string; callers
        // can tell the two apart.
        if (result != QDialog::Accepted) return std::nullopt;
        return form.Password();
    };
}

}  // namespace oravel
