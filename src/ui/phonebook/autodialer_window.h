#pragma once
// The dialer window (form `Autodialer`, caption the entry's Name as Listed): dials a number on
// the modem, redials on "BUSY", logs the call in "PHONE.LOG", and hangs up for the handset.
//
// Controls (objectName):
//   Number              the number to dial, built from the boxes below; the user may edit it
//   LocalDialPrefix     "Local Dial Prefix"        LongDistancePrefix  "Long Distance Prefix"
//   AreaCode            "Area Code"                LongDistanceSuffix  "Long Distance Suffix"
//   ClientBillingCode   "Client Billing Code"      LogCall             "Log Call to 'PHONE.LOG'"
//   Redial              "Redial Until Connected every", RedialSeconds the seconds
//   Progress            the progress line: the port's state and what the modem answers
//   DialButton "&Dial", TalkButton "&Talk", CloseButton "Close", NotesButton "Phone &Notes",
//   ViewLogButton "&View Call Log"; RedialTimer (one second), AnswerTimer

#include <QByteArray>
#include <QDialog>
#include <QString>

#include "phonebook/dialer_logic.h"
#include "store/access.h"
#include "store/main_state.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace oravel {

class ModemPort;

// What the dialer uses of the program.
struct DialerContext {
    CalendarFiles& files;  // host, settings place, the book shown
    // The notes editor prints through these when given.
    const PrintHooks* print = nullptr;
    // How a number reaches the desktop's telephony handler.
    TelephonyOpener openTel = OpenTelWithDesktop;
    // How long the modem may stay silent after a dial command before the user is told. A
    // modem echoes the command at once, and even with its echo off reports every dial within
    // its wait for a carrier (register S7, 50 seconds by default).
    int answerTimeoutMs = 60000;
};

class AutodialerWindow : public QDialog {
    Q_OBJECT
  public:
    // Prepares the window for `number` of the listing `name` (whose client billing code is
    // `clientCode`) and opens the port of `settings`.
    AutodialerWindow(DialerContext& context, const QString& number, const QString& name,
                     const DialSettings& settings, const QString& clientCode,
                     QWidget* parent = nullptr);
    ~AutodialerWindow() override;

    bool PortOpen() const;
    bool Listening() const { return listening_; }
    // The number split as the window opened it.
    const SplitNumber& Split() const { return split_; }

    // The window's close button and Escape hang up as "Close" does.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void BuildUi();
    bool OpenPort();
    void ComposeNumber();
    void NumberLeft();
    void DialClicked();
    void TalkClicked();
    void CloseClicked();
    void NotesClicked();
    void ViewLogClicked();
    void Received(const QByteArray& bytes);
    void RedialTick();
    void AnswerTimedOut();
    void StopListening();
    void ClosePort();
    void ShowProgress(const QString& text);
    void AppendProgress(const QString& text);

    DialerContext& context_;
    Host& host_;
    DialSettings settings_;
    ClientCodeMode mode_;
    QString name_;
    QString clientCode_;
    SplitNumber split_;
    ModemPort* port_ = nullptr;
    bool listening_ = false;
    bool closing_ = false;
    QByteArray received_;
    RedialCount redial_;

    QLineEdit* number_ = nullptr;
    QCheckBox* localPrefix_ = nullptr;
    QCheckBox* ldPrefix_ = nullptr;
    QCheckBox* areaCode_ = nullptr;
    QCheckBox* ldSuffix_ = nullptr;
    QCheckBox* billing_ = nullptr;
    QCheckBox* logCall_ = nullptr;
    QCheckBox* redialBox_ = nullptr;
    QSpinBox* seconds_ = nullptr;
    QLabel* progress_ = nullptr;
    QPushButton* dial_ = nullptr;
    QPushButton* talk_ = nullptr;
    QPushButton* close_ = nullptr;
    QPushButton* notes_ = nullptr;
    QPushButton* viewLog_ = nullptr;
    QTimer* redialTimer_ = nullptr;
    QTimer* answerTimer_ = nullptr;
};

// `Dial`: dials `number` (when empty, the number the listing's `Dial_Number` chooses) of the
// listing `name` in book `book` (1 White Pages, 2 Yellow Pages), opening that book for the
// call when another is shown and the shown one again afterwards. "TAPI" "1" hands the number
// to the desktop's telephony handler; otherwise the Autodialer opens modally.
void Dial(DialerContext& context, const QString& number, const QString& name, int book,
          QWidget* parent);

}  // namespace oravel
