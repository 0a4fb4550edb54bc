/*
 * Ties the office features to the main window: it owns the message poll, swaps the user directory
 * with the month pane, counts minute ticks and opens the time bar. Changes reported by the
 * directory or the time bar go up through itemsChanged.
 */
#include "ui/office/office_commands.h"

#include <QApplication>
#include <QStackedWidget>

#include "platform/text/datetext.h"
#include "store/settings.h"
#include "ui/office/event_window.h"
#include "ui/office/time_bar_window.h"
#include "ui/office/user_directory.h"

namespace oravel {

OfficeCommands::OfficeCommands(MainState& state, QString nodeDir, RequestLogic& requests,
                               PrintCommands* print, QWidget* window)
    : QObject(window), state_(state), nodeDir_(std::move(nodeDir)), print_(print), window_(window) {
    // Owner and sound are read from state_ at each call, so later changes count. nodeDir_ is used
    // because the parameter has been moved from.
    PollContext context{state_.files,      requests,
                        nodeDir_,          [this] { return state_.owner; },
                        &state_.timeStyle, [this] { return state_.sound; }};
    poll_ = std::make_unique<MessagePoll>(std::move(context),
                                          EventWindowShower(state_.files.host, window_));
    directory_ = new UserDirectoryPane(state_, nodeDir_, window_);
    directory_->checkNow = [this] { CheckNow(); };
    directory_->done = [this] {
        if (place_) ToggleDirectory(place_, monthPane_);
    };
    directory_->itemsChanged = [this] {
        if (itemsChanged) itemsChanged();
    };
}

OfficeCommands::~OfficeCommands() = default;

void OfficeCommands::ToggleDirectory(QStackedWidget* place, QWidget* monthPane) {
    place_ = place;
    monthPane_ = monthPane;
    if (!place) return;
    if (place->currentWidget() == directory_) {
        place->setCurrentWidget(monthPane);
        return;
    }
    // Tested after the way back, so an open directory can still be closed in read-only mode.
    if (state_.IsReadOnlyMode()) return;
    directory_->Fill();
    place->setCurrentWidget(directory_);
}

void OfficeCommands::Tick() {
    const int interval =
        int(TextValue(ReadSetting(state_.files.place, Setting::NodeCheckInterval)));
    if (interval < 0) return;
    // With interval 5, four ticks return here and the fifth polls; 0 is raised to 1.
    if (++minutesSincePoll_ < std::max(1, interval)) return;
    // The count is not reset here, so the poll follows on the first tick after the modal window
    // closes.
    if (QApplication::activeModalWidget()) return;  // e.g. the password prompt
    minutesSincePoll_ = 0;
    poll_->Poll();
}

void OfficeCommands::CheckNow() { poll_->CheckNow(); }

void OfficeCommands::ShowTimeBar() {
    // Closing deletes the window and clears this QPointer, so the next call builds a new one.
    if (!timeBar_) {
        timeBar_ = new TimeBarWindow(state_, nodeDir_, print_, window_);
        timeBar_->setAttribute(Qt::WA_DeleteOnClose);
        timeBar_->dayListsChanged = [this] {
            if (itemsChanged) itemsChanged();
        };
    } else {
        timeBar_->FillUsers();
    }
    timeBar_->show();
    timeBar_->raise();
}

}  // namespace oravel
