#pragma once
// What the main window offers of the office: the user directory in place of the month grid,
// the message poll of the minute tick and "Check Now", and the time bar. The main window owns
// one and wires its commands to it.

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

#include "office/message_poll.h"
#include "store/main_state.h"

class QStackedWidget;
class QWidget;

namespace oravel {

class PrintCommands;
class RequestLogic;
class TimeBarWindow;
class UserDirectoryPane;

class OfficeCommands : public QObject {
    Q_OBJECT
  public:
    // `window` is the main window; the user directory is made its child, for it to place.
    OfficeCommands(MainState& state, QString nodeDir, RequestLogic& requests, PrintCommands* print,
                   QWidget* window);
    ~OfficeCommands() override;

    UserDirectoryPane* Directory() const { return directory_; }
    // "User Directory Toggle": `place` (which holds the month pane and, added by the main
    // window, the directory) shows the directory instead of `monthPane`, or the month pane
    // again; the directory is not shown in a read-only database mode.
    void ToggleDirectory(QStackedWidget* place, QWidget* monthPane);
    // The minute tick's step: a poll every `Node Check Interval` minutes (0 every minute, a
    // negative value never), not while a modal window (the password prompt among them) is up.
    void Tick();
    // Polls until no message is left.
    void CheckNow();
    // "Time&Bar!".
    void ShowTimeBar();

    MessagePoll& Poll() { return *poll_; }

    // After an item was moved away, or messages added items: the lists refilled.
    std::function<void()> itemsChanged;

  private:
    MainState& state_;
    QString nodeDir_;
    PrintCommands* print_;
    QWidget* window_;
    std::unique_ptr<MessagePoll> poll_;
    UserDirectoryPane* directory_ = nullptr;
    QPointer<QStackedWidget> place_;
    QPointer<QWidget> monthPane_;
    QPointer<TimeBarWindow> timeBar_;
    int minutesSincePoll_ = 0;
};

}  // namespace oravel
