/*
 * Dials a number through a modem on a serial port and follows what the modem answers, or hands the
 * number to the desktop's telephony handler. Dial picks the book, looks the listing up and runs
 * the window modally; the window builds the number from its check boxes and opens the port at
 * once. DialClicked sends the command and starts listening, Received gathers the answer and looks
 * for a busy line, and RedialTick counts down and calls DialClicked again. The flag listening_
 * decides whether incoming bytes count, so each step that ends a call clears it through
 * StopListening.
 */
#include "ui/phonebook/autodialer_window.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include "phonebook/phone_pane_logic.h"
#include "platform/serial/modem_port.h"
#include "platform/text/datetext.h"
#include "store/calendar_sets.h"
#include "ui/dialogs/notes_editor.h"
#include "ui/dialogs/window_placing.h"

namespace oravel {

namespace {

constexpr int kDefaultRedialSeconds = 30;

// The modem's answer as one line: each run of line ends and other control characters as one
// blank.
QString Printable(const QByteArray& bytes) {
    QString s;
    bool control = false;
    for (const char byte : bytes) {
        const QChar c = QChar::fromLatin1(byte);
        if (c.category() == QChar::Other_Control) {
            // Only the first control character of a run adds a blank: "\r\nBUSY\r\n" becomes "
            // BUSY ". The run is tracked within one call, so a run split over two deliveries is
            // joined later by AppendProgress.
            if (!control) s += u' ';
            control = true;
        } else {
            s += c;
            control = false;
        }
    }
    return s;
}

}  // namespace

// The order of the body matters: BuildUi creates the widgets and timers that all later steps use,
// the boxes are preset from the split number, and the port is opened last because OpenPort writes
// to the progress line.
AutodialerWindow::AutodialerWindow(DialerContext& context, const QString& number,
                                   const QString& name, const DialSettings& settings,
                                   const QString& clientCode, QWidget* parent)
    : QDialog(parent),
      context_(context),
      host_(context.files.host),
      settings_(settings),
      mode_(ClientCodeModeOf(settings.clientCodes)),
      name_(name),
      clientCode_(clientCode),
      port_(new ModemPort(this)) {
    setObjectName("Autodialer");
    setWindowTitle(name);
    BuildUi();
    connect(port_, &ModemPort::received, this, &AutodialerWindow::Received);

    billing_->setChecked(ClientCodesOn(settings_.clientCodes));
    split_ = SplitByAreaCode(WithoutLeadingBlanks(number), settings_.areaCode);
    for (auto [box, on] : {std::pair{localPrefix_, split_.parts.localPrefix},
                           std::pair{ldPrefix_, split_.parts.longDistancePrefix},
                           std::pair{areaCode_, split_.parts.areaCode},
                           std::pair{ldSuffix_, split_.parts.longDistanceSuffix}}) {
        box->setChecked(on);
    }
    // Called by hand because the boxes are not connected yet. Connecting them first would compose
    // the number once for each box that is preset, and not at all if none changed.
    ComposeNumber();
    for (QCheckBox* box : {localPrefix_, ldPrefix_, areaCode_, ldSuffix_})
        connect(box, &QCheckBox::toggled, this, &AutodialerWindow::ComposeNumber);
    OpenPort();
}

AutodialerWindow::~AutodialerWindow() {
    // The children go after this class: a focused number box would still report being left.
    number_->disconnect(this);
    // Once disconnected, nothing the port emits while it closes can reach Received. No hang-up
    // command is sent from here; that is left to reject and TalkClicked.
    port_->disconnect(this);
    port_->Close();
}

void AutodialerWindow::BuildUi() {
    auto* layout = new QVBoxLayout(this);
    auto* numberRow = new QHBoxLayout;
    auto* numberLabel = new QLabel("&Number:", this);
    number_ = new QLineEdit(this);
    number_->setObjectName("Number");
    number_->setMinimumWidth(260);
    numberLabel->setBuddy(number_);
    numberRow->addWidget(numberLabel);
    numberRow->addWidget(number_, 1);
    layout->addLayout(numberRow);
    connect(number_, &QLineEdit::editingFinished, this, &AutodialerWindow::NumberLeft);

    auto box = [this](const char* name, const QString& text) {
        auto* b = new QCheckBox(text, this);
        b->setObjectName(name);
        return b;
    };
    auto* grid = new QGridLayout;
    localPrefix_ = box("LocalDialPrefix", "Local Dial Prefix");
    ldPrefix_ = box("LongDistancePrefix", "Long Distance Prefix");
    areaCode_ = box("AreaCode", "Area Code");
    ldSuffix_ = box("LongDistanceSuffix", "Long Distance Suffix");
    billing_ = box("ClientBillingCode", "Client Billing Code");
    logCall_ = box("LogCall", "Log Call to 'PHONE.LOG'");
    logCall_->setChecked(true);
    grid->addWidget(localPrefix_, 0, 0);
    grid->addWidget(ldPrefix_, 0, 1);
    grid->addWidget(areaCode_, 1, 0);
    grid->addWidget(ldSuffix_, 1, 1);
    grid->addWidget(billing_, 2, 0);
    grid->addWidget(logCall_, 2, 1);
    layout->addLayout(grid);

    auto* redialRow = new QHBoxLayout;
    redialBox_ = box("Redial", "Redial Until Connected every");
    seconds_ = new QSpinBox(this);
    seconds_->setObjectName("RedialSeconds");
    seconds_->setRange(1, 999);
    seconds_->setValue(kDefaultRedialSeconds);
    redialRow->addWidget(redialBox_);
    redialRow->addWidget(seconds_);
    redialRow->addWidget(new QLabel("seconds", this));
    redialRow->addStretch(1);
    layout->addLayout(redialRow);

    progress_ = new QLabel(this);
    progress_->setObjectName("Progress");
    progress_->setFrameShape(QFrame::Panel);
    progress_->setFrameShadow(QFrame::Sunken);
    progress_->setMinimumHeight(progress_->fontMetrics().height() + 8);
    progress_->setTextFormat(Qt::PlainText);
    layout->addWidget(progress_);

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Buttons in a QDialog are auto-default and would take over Enter when focused. With that
        // off, Enter goes to the button chosen by setDefault: "Dial" at first, "Talk" after
        // DialClicked has run.
        b->setAutoDefault(false);
        return b;
    };
    auto* buttons = new QHBoxLayout;
    dial_ = button("DialButton", "&Dial");
    talk_ = button("TalkButton", "&Talk");
    close_ = button("CloseButton", "Close");
    notes_ = button("NotesButton", "Phone &Notes");
    viewLog_ = button("ViewLogButton", "&View Call Log");
    dial_->setDefault(true);
    // The notes are looked up by the listing's name, so a number dialed without a name has none to
    // show.
    notes_->setEnabled(!name_.isEmpty());
    for (QPushButton* b : {dial_, talk_, close_}) buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(notes_);
    buttons->addWidget(viewLog_);
    layout->addLayout(buttons);
    connect(dial_, &QPushButton::clicked, this, &AutodialerWindow::DialClicked);
    connect(talk_, &QPushButton::clicked, this, &AutodialerWindow::TalkClicked);
    connect(close_, &QPushButton::clicked, this, &AutodialerWindow::CloseClicked);
    connect(notes_, &QPushButton::clicked, this, &AutodialerWindow::NotesClicked);
    connect(viewLog_, &QPushButton::clicked, this, &AutodialerWindow::ViewLogClicked);

    redialTimer_ = new QTimer(this);
    redialTimer_->setObjectName("RedialTimer");
    // One tick is one second of the redial count, which RedialTick shows in the seconds box.
    redialTimer_->setInterval(1000);
    connect(redialTimer_, &QTimer::timeout, this, &AutodialerWindow::RedialTick);
    answerTimer_ = new QTimer(this);
    answerTimer_->setObjectName("AnswerTimer");
    // Single shot, so a silent modem is reported once per dial command.
    answerTimer_->setSingleShot(true);
    connect(answerTimer_, &QTimer::timeout, this, &AutodialerWindow::AnswerTimedOut);
}

void AutodialerWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(this);
}

bool AutodialerWindow::PortOpen() const { return port_->IsOpen(); }

bool AutodialerWindow::OpenPort() {
    if (port_->Open(settings_.comPort)) {
        ShowProgress("Comm Port Open");
        return true;
    }
    // Also runs from the constructor, where nothing is being listened to yet. From DialClicked it
    // ends the listening left over from an earlier call.
    StopListening();
    const QString why = PortFailureText(port_->Failure(), port_->Device(), port_->Detail());
    ShowProgress(QStringLiteral("Unable to open %1").arg(port_->Device()));
    // A port that opened but refused its settings gets a fixed text; for the other failures the
    // message carries the reason in `why`. The caller only learns that it failed and need not
    // report it again.
    if (port_->Failure() == PortFailure::Settings)
        host_.Message("Unable to set Comm State", MsgStyle::Critical);
    else
        host_.Message("Unable to Open Comm Device: " + why, MsgStyle::Critical);
    return false;
}

void AutodialerWindow::ComposeNumber() {
    // Built from split_, which stays as the constructor set it, and not from the text shown.
    // Toggling a box therefore replaces whatever the user typed into the number field.
    const DialParts ticked{localPrefix_->isChecked(), ldPrefix_->isChecked(),
                           areaCode_->isChecked(), ldSuffix_->isChecked()};
    number_->setText(ComposeDialString(ticked, split_, settings_));
}

// Setting the text from code does not emit editingFinished, so this does not call itself.
void AutodialerWindow::NumberLeft() { number_->setText(WithoutLeadingBlanks(number_->text())); }

void AutodialerWindow::ShowProgress(const QString& text) { progress_->setText(text); }

void AutodialerWindow::AppendProgress(const QString& text) {
    const QString shown = progress_->text();
    // Drops one blank where two pieces meet: "OK " followed by " BUSY" shows as "OK BUSY".
    const bool joinBlanks = shown.endsWith(u' ') && text.startsWith(u' ');
    progress_->setText(shown + (joinBlanks ? text.mid(1) : text));
}

// Serves both the button and RedialTick, so a redial repeats every step here, including reopening
// a closed port and writing a log line.
void AutodialerWindow::DialClicked() {
    // Dialing by hand during a countdown replaces the waiting redial; otherwise the timer would
    // dial a second time in the middle of the call.
    redialTimer_->stop();
    talk_->setDefault(true);
    // A port closed by "&Talk", or not there when the window opened, is tried again.
    if (!port_->IsOpen() && !OpenPort()) return;
    ShowProgress(QString());
    // The old answer must go before the new command is sent, or a leftover of the last call could
    // be taken for this one's. Listening starts before Send so that an immediate echo already
    // counts.
    received_.clear();
    listening_ = true;
    // Read from the field at this moment, so edits by the user are dialed. The log gets this
    // number, while `sent` is what NumberToSend makes of it with the client code and boxes.
    const QString number = WithoutLeadingBlanks(number_->text());
    const QString sent =
        NumberToSend(number, clientCode_, mode_, ldPrefix_->isChecked(), billing_->isChecked());
    if (!port_->Send(DialBytes(DialCommand(settings_), sent))) {
        StopListening();
        host_.Message(QStringLiteral("Unable to send the dial command to the modem on %1.")
                          .arg(port_->Device()),
                      MsgStyle::Critical);
        return;
    }
    answerTimer_->start(context_.answerTimeoutMs);
    // Reached only after the command went out, so a failed send leaves no log line. A log that
    // cannot be written is reported but does not stop the call.
    if (logCall_->isChecked()) {
        const QString line = CallLogLine(host_.Now(), number, name_,
                                         ClientCodesOn(settings_.clientCodes), clientCode_);
        QString error;
        if (!AppendCallLog(context_.files.place.dataDir, line, &error)) {
            host_.Message(
                "The number is being dialed, but the call could not be written to the "
                "call log: " +
                    error,
                MsgStyle::Exclamation);
        }
    }
}

void AutodialerWindow::Received(const QByteArray& bytes) {
    if (!listening_) return;
    // Any byte at all, even the echo of the command, proves that the modem is there.
    answerTimer_->stop();
    // The answer can arrive in pieces, so the test runs on everything gathered since the dial
    // command: "BU" and then "SY" is still found.
    received_ += bytes;
    AppendProgress(Printable(bytes));
    if (!AnswerIsBusy(received_)) return;
    AppendProgress("...BUSY");
    // Cleared so that the same busy answer is not found again when more bytes follow.
    received_.clear();
    redial_.Start(seconds_->value());
    if (redialBox_->isChecked()) {
        // During the wait the rest of the modem's answer is ignored; DialClicked turns listening
        // on again.
        StopListening();
        redialTimer_->start();
    }
}

void AutodialerWindow::RedialTick() {
    const bool due = redial_.Tick();
    // The countdown uses the box in which the user sets the interval, so a value typed while it
    // runs is overwritten at the next tick. What is left in the box is what Received starts the
    // next count from.
    seconds_->setValue(redial_.left);
    if (!due) return;
    redialTimer_->stop();
    DialClicked();
}

void AutodialerWindow::AnswerTimedOut() {
    // Listening goes on: an answer that comes late still counts (a busy line still redials).
    if (!listening_) return;
    AppendProgress("No answer from the modem");
    host_.Message(QStringLiteral("The modem on %1 does not answer. Check that it is switched on "
                                 "and connected to this port, and that \"Com Port\" names it.")
                      .arg(port_->Device()),
                  MsgStyle::Exclamation);
}

// Leaves the redial timer alone, since Received calls this just before starting it. Callers that
// want to end redialing stop that timer themselves.
void AutodialerWindow::StopListening() {
    listening_ = false;
    if (answerTimer_) answerTimer_->stop();
}

void AutodialerWindow::ClosePort() {
    // Returning early keeps an earlier text, such as a failure to open, on the progress line.
    if (!port_->IsOpen()) return;
    port_->Close();
    ShowProgress("Comm Port Closed");
}

void AutodialerWindow::TalkClicked() {
    redialTimer_->stop();
    // In this mode the port is closed without sending anything and the window ends through accept,
    // which bypasses the hang-up in reject. In the other modes TalkBytes is sent and the window
    // stays open for another call.
    if (mode_ == ClientCodeMode::True) {
        StopListening();
        ClosePort();
        QDialog::accept();
        return;
    }
    if (port_->IsOpen() && !port_->Send(TalkBytes()))
        host_.Message(QStringLiteral("Unable to hang up the modem on %1.").arg(port_->Device()),
                      MsgStyle::Critical);
    StopListening();
    ClosePort();
}

void AutodialerWindow::CloseClicked() { reject(); }

void AutodialerWindow::reject() {
    // The message below can run its own event loop, in which Escape or the close box may call
    // reject again; the flag turns that second call away.
    if (closing_) return;
    closing_ = true;
    redialTimer_->stop();
    // The hang-up must go out before ClosePort, and is skipped when the port never opened or
    // "Talk" has closed it.
    if (port_->IsOpen() && !port_->Send(HangUpBytes(mode_)))
        host_.Message(QStringLiteral("Unable to hang up the modem on %1.").arg(port_->Device()),
                      MsgStyle::Critical);
    StopListening();
    ClosePort();
    QDialog::reject();
    closing_ = false;
}

void AutodialerWindow::NotesClicked() {
    CalendarFiles& files = context_.files;
    PhoneRecord entry;
    if (!ReadListing(files, name_, entry, true)) return;
    const QString text = EditNotes(host_, files.place, entry.Notes, entry.Name_as_Listed, this,
                                   nullptr, context_.print);
    // Written back under the name stored in the record just read, not under name_.
    WriteListingNotes(files, entry.Name_as_Listed, entry, text);
}

void AutodialerWindow::ViewLogClicked() {
    const QString path = CallLogPath(context_.files.place.dataDir);
    if (!QFile::exists(path)) {
        host_.Message(QStringLiteral("No call has been logged yet (%1).").arg(path));
        return;
    }
    if (!host_.OpenDocument(path))
        host_.Message(
            QStringLiteral("No text editor is set up on this desktop to show %1.").arg(path),
            MsgStyle::Exclamation);
}

void Dial(DialerContext& context, const QString& number, const QString& name, int book,
          QWidget* parent) {
    CalendarFiles& files = context.files;
    const DialSettings settings = ReadDialSettings(files.place);
    const int shown = files.place.shownBook;
    // Any value other than kYellowPages means the White Pages, so 0 or 7 opens those too.
    const int wanted = book == kYellowPages ? kYellowPages : kWhitePages;
    const bool switched = wanted != shown;
    // Also called when switching fails, so that the book shown before is asked for again. It does
    // nothing when the wanted book was already shown.
    auto restore = [&] {
        if (!switched) return;
        const int code = ShowBook(files, shown);
        if (code != isam::code::Ok) ShowDbError(files.host, code);
    };
    if (switched) {
        const int code = ShowBook(files, wanted);
        if (code != isam::code::Ok) {
            ShowDbError(files.host, code);
            restore();
            return;
        }
    }
    PhoneRecord entry;
    // The last argument is true only when no number was given, the one case in which dialing
    // depends on the record. With a number, the record just supplies the client code.
    const bool found =
        !name.isEmpty() && ReadListing(files, name, entry, number.trimmed().isEmpty());
    QString toDial = number;
    if (toDial.trimmed().isEmpty() && found) toDial = PreferredNumberOf(entry);
    // With no number given and none found in the listing, nothing opens and the book is simply
    // restored.
    if (!toDial.trimmed().isEmpty()) {
        if (settings.tapi == u"1") {
            TapiDial(files.host, toDial, name, context.openTel);
        } else {
            AutodialerWindow window(context, toDial, name, settings,
                                    found ? entry.Custom1 : QString(), parent);
            // Runs until the window closes, so the notes are read from the book of the call; only
            // then is the former book restored.
            files.host.ShowModal(window, [&window] { return window.exec(); });
        }
    }
    restore();
}

}  // namespace oravel
