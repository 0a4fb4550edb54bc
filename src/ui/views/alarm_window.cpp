/*
 * Builds the modal alert for an alarm and the function that pops one up for each alert. The text
 * goes to the message panel and the appointment key to the tag, which Snooze hands to SnoozeAlarm,
 * so both are set before the window is shown.
 */
#include "ui/views/alarm_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/dialogs/window_placing.h"

namespace oravel {

AlarmWindow::AlarmWindow(CalendarFiles& files, QWidget* parent) : QDialog(parent), files_(files) {
    setObjectName("Alert");
    setWindowTitle("An Alarm Has Occurred!");
    setModal(true);
    // Topmost, so that an alarm is seen above other programs' windows.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);

    auto* layout = new QVBoxLayout(this);
    message_ = new QLabel(this);
    message_->setObjectName("AlertMsg");
    message_->setFrameShape(QFrame::Panel);
    message_->setFrameShadow(QFrame::Sunken);
    message_->setAlignment(Qt::AlignCenter);
    // Plain text, so that a description containing markup characters appears exactly as typed.
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setMinimumWidth(300);
    message_->setMargin(8);
    layout->addWidget(message_);

    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("Command1");
    ok_->setDefault(true);  // Enter closes the window
    snooze_ = new QPushButton("Snooze", this);
    snooze_->setObjectName("Command2");
    // Dialog buttons are auto-default unless told otherwise: a focused Snooze would take Enter
    // away from OK.
    snooze_->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(snooze_);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(snooze_, &QPushButton::clicked, this, &AlarmWindow::Snooze);
}

void AlarmWindow::SetMessage(const QString& text) { message_->setText(text); }

void AlarmWindow::Snooze() {
    // A failed write leaves the old alarm; the window closes anyway.
    SnoozeAlarm(files_, tag_, files_.host.Now());
    accept();
}

void AlarmWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(this);
    // Staying on top does not bring the keyboard focus, so the window is also activated.
    raise();
    activateWindow();
}

AlertShower AlertWindowShower(CalendarFiles& files, QWidget* parent) {
    // The returned function keeps a reference to files and the bare parent pointer; both must
    // outlive it. Each call builds a fresh window that ends with the call.
    return [&files, parent](const QString& text, const QString& apptKey) {
        AlarmWindow alert(files, parent);
        alert.SetMessage(text);
        alert.SetTag(apptKey);
        files.host.ShowModal(alert, [&alert] { return alert.exec(); });
    };
}

}  // namespace oravel
