/*
 * Runs one dialog in two modes, for a received message or for one about to be sent. ShowReceived()
 * or ShowSending() must fill it before it is run; kind_ and sending_ carry the mode on to the
 * button handlers. These record the answer in choice_ and close the window, and the caller then
 * reads Choice(). Replying to a note is the exception: the same window is turned into a reply form
 * and stays open for a second press.
 */
#include "ui/office/event_window.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "ui/dialogs/window_placing.h"

namespace oravel {

namespace {
constexpr char kCancelled[] = "~~~";
}

EventWindow::EventWindow(QWidget* parent) : QDialog(parent) {
    setObjectName("Event");
    setWindowTitle("Event Notification");
    auto* grid = new QGridLayout(this);
    // Adds one row, caption on the left, and returns the empty value label on the right for the
    // mode methods to fill.
    auto label = [&](const QString& caption, int row) {
        grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignTop);
        auto* value = new QLabel(this);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value->setTextFormat(Qt::PlainText);  // names and texts come from other programs
        grid->addWidget(value, row, 1);
        return value;
    };
    request_ = label("Request:", 0);
    request_->setObjectName("lblRequest");
    from_ = label("From:", 1);
    from_->setObjectName("lblFrom");
    to_ = label("To:", 2);
    to_->setObjectName("lblTo");
    descriptionLabel_ = new QLabel("Description:", this);
    grid->addWidget(descriptionLabel_, 3, 0, Qt::AlignTop);
    description_ = new QPlainTextEdit(this);
    description_->setObjectName("txtDescription");
    description_->setReadOnly(true);
    description_->setMaximumHeight(80);
    grid->addWidget(description_, 3, 1);
    grid->addWidget(new QLabel("Attached Comment:", this), 4, 0, Qt::AlignTop);
    comment_ = new QPlainTextEdit(this);
    comment_->setObjectName("txtComment");
    grid->addWidget(comment_, 4, 1);
    acknowledge_ = new QCheckBox("Send Acknowledgement on receipt", this);
    acknowledge_->setObjectName("chkAcknowledge");
    grid->addWidget(acknowledge_, 5, 1);
    auto* buttons = new QHBoxLayout;
    // The buttons get no text here, because their captions and meaning depend on the mode.
    first_ = new QPushButton(this);
    first_->setObjectName("cmdFirst");
    second_ = new QPushButton(this);
    second_->setObjectName("cmdSecond");
    third_ = new QPushButton(this);
    third_->setObjectName("cmdThird");
    for (QPushButton* b : {first_, second_, third_}) buttons->addWidget(b);
    grid->addLayout(buttons, 6, 0, 1, 2);
    connect(first_, &QPushButton::clicked, this, &EventWindow::First);
    connect(second_, &QPushButton::clicked, this, &EventWindow::Second);
    connect(third_, &QPushButton::clicked, this, &EventWindow::Third);
    resize(480, 340);
}

void EventWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(this);
}

void EventWindow::ShowReceived(const MessageView& view, const NetMessage& message) {
    sending_ = false;
    kind_ = message.Msg_Kind;
    request_->setText(view.kindText);
    from_->setText(view.from);
    to_->setText(view.to);
    description_->setPlainText(view.description);
    // The range test relies on the numeric order of the MsgKind values from Appointment to
    // Listing. A message that could not be read shows the box whatever its kind.
    const bool described =
        !view.readable || (kind_ >= MsgKind::Appointment && kind_ <= MsgKind::Listing);
    description_->setVisible(described);
    descriptionLabel_->setVisible(described);
    comment_->setPlainText(view.comment);
    // The third, grey state means that the sender asked for an acknowledgement and the user has
    // not decided. Flag() keeps it apart from a box the user ticked or cleared.
    acknowledge_->setTristate(true);
    acknowledge_->setCheckState(message.Msg_Flag == 1 ? Qt::PartiallyChecked : Qt::Unchecked);
    // These two kinds are themselves answers, so a readable one leaves just "OK" to press.
    const bool settled = kind_ == MsgKind::Confirmation || kind_ == MsgKind::Rejection;
    acknowledge_->setEnabled(!settled && view.readable);
    if (kind_ == MsgKind::Note && view.readable) {
        first_->setText("OK");
        second_->setText("Reply");
    } else {
        first_->setText(settled ? "OK" : "OK - Add It");
        second_->setText("Reject it");
    }
    third_->setText("Do Not Disturb");
    // An unreadable message cannot be accepted. The other two buttons are then shown even for a
    // settled kind, so the window is not left with a single disabled button.
    first_->setEnabled(view.readable);
    second_->setVisible(!settled || !view.readable);
    third_->setVisible(!settled || !view.readable);
    first_->setDefault(view.readable);
}

void EventWindow::ShowSending(const QString& kindText, const QString& from, const QString& to,
                              const QString& description) {
    // Second() tests this mode flag before it offers a reply.
    sending_ = true;
    kind_ = 0;
    request_->setText(kindText);
    from_->setText(from);
    to_->setText(to);
    description_->setPlainText(description);
    description_->setVisible(!description.isEmpty());
    descriptionLabel_->setVisible(!description.isEmpty());
    comment_->clear();
    // Nobody has asked for anything yet, so there is no grey state: Flag() can give just 0 or 1 in
    // this mode.
    acknowledge_->setTristate(false);
    acknowledge_->setChecked(false);
    acknowledge_->setEnabled(true);
    first_->setText("OK - Send it!");
    second_->setText("Reject it");
    second_->setEnabled(false);
    third_->setText("Cancel");
    comment_->setFocus();
}

// Turns the box into the flag of the choice; `grey` is the caller's value for a box left
// undecided. With the box still grey, First() yields 3 and Second() 4; ticked gives 1 and cleared
// gives 0 for both.
int EventWindow::Flag(int grey) const {
    switch (acknowledge_->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return grey;
        default:
            return 0;
    }
}

// Serves accepting, sending and finishing a reply alike. The caller tells a reply by choice_.kind,
// which StartReply() has changed. choice_ is complete before accept() ends the modal run.
void EventWindow::First() {
    choice_.button = EventChoice::Accept;
    choice_.comment = comment_->toPlainText();
    choice_.flag = Flag(3);
    choice_.kind = kind_;
    accept();
}

void EventWindow::Second() {
    // StartReply() returns without closing the window, so choice_.button is not set on this press.
    if (!sending_ && kind_ == MsgKind::Note) return StartReply();
    choice_.button = EventChoice::Reject;
    choice_.flag = Flag(4);
    choice_.kind = kind_;
    accept();
}

// The typed comment is replaced by the kCancelled mark, and the flag is -1, a value Flag() does
// not give here. Escape and the title bar's close button go to QDialog::reject() without passing
// through this handler.
void EventWindow::Third() {
    choice_.button = EventChoice::Later;
    choice_.comment = QString::fromLatin1(kCancelled);
    choice_.flag = -1;
    choice_.kind = kind_;
    reject();
}

// QString::section gives the whole text when the separator is absent: "Desk 2 @ Front" yields
// "Desk 2", and plain "Desk 2" stays as it is.
void EventWindow::StartReply() {
    // The answer goes back to the sender: the part of "From:" before " @ ".
    choice_.replyTo = from_->text().section(QStringLiteral(" @ "), 0, 0).trimmed();
    // The order matters in this swap: the sender was saved in replyTo above, before from_ is
    // overwritten, and from_ takes the old to_ before that changes.
    from_->setText(to_->text());
    to_->setText(choice_.replyTo);
    comment_->clear();
    comment_->setFocus();
    first_->setText("OK");
    // Keeps a reply from being started twice, which would swap the names back.
    second_->setEnabled(false);
    third_->setText("Cancel");
    acknowledge_->setCheckState(Qt::Unchecked);
    acknowledge_->setEnabled(false);
    kind_ = MsgKind::ReplyInProgress;
}

// The returned function keeps a reference to `host` and the bare parent pointer, so both must
// outlive it. Each message gets a new window, and the choice is returned by value before that
// window is destroyed.
EventShower EventWindowShower(Host& host, QWidget* parent) {
    return [&host, parent](const MessageView& view, const NetMessage& message) {
        EventWindow window(parent);
        window.ShowReceived(view, message);
        host.ShowModal(window, [&window] { return window.exec(); });
        return window.Choice();
    };
}

EventChoice AskToSend(Host& host, QWidget* parent, const QString& kindText, const QString& from,
                      const QString& to, const QString& description) {
    EventWindow window(parent);
    window.ShowSending(kindText, from, to, description);
    host.ShowModal(window, [&window] { return window.exec(); });
    return window.Choice();
}

}  // namespace oravel
