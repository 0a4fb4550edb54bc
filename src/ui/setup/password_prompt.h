#pragma once
// The access password prompt (`PassForm`) shown while a protected calendar set is opened.

#include <QDialog>

#include "platform/host/host.h"
#include "store/passwords.h"

class QGroupBox;
class QLineEdit;

namespace oravel {

// A small modal window: a panel whose caption names the set, a password box (`Text1`), "OK"
// (`Command1`) and "Cancel" (`Command2`). "OK" or Enter in the box keeps the typed text in
// capitals and closes the window as accepted; "Cancel" closes it as rejected.
class PasswordPrompt : public QDialog {
    Q_OBJECT
  public:
    explicit PasswordPrompt(QWidget* parent = nullptr);
    ~PasswordPrompt() override;

    // Replaces the panel's caption ("Oravel Access Password").
    void SetCaption(const QString& caption);
    QString Caption() const;
    // The entered password in capitals; empty until "OK".
    QString Password() const { return password_; }

    // Whether a PasswordPrompt is open anywhere in the program (the message poll waits meanwhile).
    static bool IsShown() { return openForms_ > 0; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Confirm();

    QGroupBox* panel_ = nullptr;
    QLineEdit* text_ = nullptr;
    QString password_;
    static int openForms_;
};

// The prompt CheckAccessPassword asks through: shows a PasswordPrompt with the given caption
// through `host`; nothing when it was cancelled (which ends the program).
AskPassword AskThroughPasswordPrompt(Host& host, QWidget* parent = nullptr);

}  // namespace oravel
