#pragma once
// The Event Notification window (`Event`): a message received from another calendar set, to
// add, reject, answer or leave for later; or a note or item about to be sent, with its comment.
// Centred on the screen.

#include <QDialog>

#include "office/message_poll.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace oravel {

class EventWindow : public QDialog {
    Q_OBJECT
  public:
    explicit EventWindow(QWidget* parent = nullptr);

    // Receive mode: the message's kind, sender, recipient, description and comment; the buttons
    // of its kind; the acknowledgement box grey when the sender asked for one.
    void ShowReceived(const MessageView& view, const NetMessage& message);
    // Send mode: "OK - Send it!", a disabled "Reject it" and "Cancel"; the description box only
    // when `description` is not empty.
    void ShowSending(const QString& kindText, const QString& from, const QString& to,
                     const QString& description);

    // What was chosen, once the window has closed.
    const EventChoice& Choice() const { return choice_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void First();
    void Second();
    void Third();
    void StartReply();
    int Flag(int grey) const;

    QLabel* request_ = nullptr;
    QLabel* from_ = nullptr;
    QLabel* to_ = nullptr;
    QLabel* descriptionLabel_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QPlainTextEdit* comment_ = nullptr;
    QCheckBox* acknowledge_ = nullptr;
    QPushButton* first_ = nullptr;
    QPushButton* second_ = nullptr;
    QPushButton* third_ = nullptr;
    int kind_ = 0;
    bool sending_ = false;
    EventChoice choice_;
};

// Shows received messages in an Event window through files.host.ShowModal.
EventShower EventWindowShower(Host& host, QWidget* parent);
// Shows the send mode through the host; the choice ("Cancel" is EventChoice::Later).
EventChoice AskToSend(Host& host, QWidget* parent, const QString& kindText, const QString& from,
                      const QString& to, const QString& description);

}  // namespace oravel
