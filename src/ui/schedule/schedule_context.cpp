/*
 * Answers what the dialogs ask of the main window by calling the hooks it filled in, and falls
 * back to a fixed value when a hook is unset or gives nothing usable. In the other direction it
 * fills the four hooks that open the dialogs, each handing this same context on. Nothing is
 * cached, so every answer reflects the window at the moment of the call.
 */
#include "ui/schedule/schedule_context.h"

#include <QPointer>
#include <QWidget>
#include <algorithm>

#include "days/item_dialog_logic.h"
#include "platform/text/datetext.h"
#include "ui/schedule/appointment_dialog.h"
#include "ui/schedule/todo_dialog.h"

namespace oravel {

QDate ScheduleContext::SelectedDate() const {
    if (selectedDate) {
        const QDate d = selectedDate();
        if (d.isValid()) return d;
    }
    return files.host.Now().date();
}

QString ScheduleContext::ApptCategories() const {
    return CategoryMask(apptCategories ? apptCategories() : QString());
}

QString ScheduleContext::TodoCategories() const {
    return CategoryMask(todoCategories ? todoCategories() : QString());
}

int ScheduleContext::DayStartMinutes() const {
    // Only a blank setting becomes 360 (6:00); "0" is kept and means midnight, while "1500" is cut
    // to 1439, the last minute of the day.
    const QString setting = dayStart.trimmed().isEmpty() ? QStringLiteral("360") : dayStart;
    return std::clamp(static_cast<int>(TextValue(setting)), 0, TimePair::kLastMinute);
}

int ScheduleContext::DefaultBook() const {
    return pages == QLatin1String("Yellow") ? kYellowPages : kWhitePages;
}

void ScheduleContext::Refill(const QString& todoKey) const {
    if (refill) refill(todoKey);
}

void InstallScheduleDialogs(ScheduleDialogs& dialogs, ScheduleContext& context, QWidget* parent) {
    ScheduleContext* c = &context;
    // The dialogs open over the window even if it goes first (they then have no parent).
    const QPointer<QWidget> over(parent);
    dialogs.editAppointment = [c, over](const QString& key) { EditAppointment(*c, key, over); };
    dialogs.newAppointment = [c, over](const ApptRecord& preset) {
        NewAppointment(*c, preset, over);
    };
    dialogs.editToDo = [c, over](const QString& key) { EditToDo(*c, key, over); };
    dialogs.newToDo = [c, over](const TodoRecord& preset) { NewToDo(*c, preset, over); };
}

}  // namespace oravel
