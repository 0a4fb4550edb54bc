#pragma once
// How the main window, the telephone dialog and the panes open the appointment and to-do
// dialogs. The scheduling dialogs fill these in; while one is empty, the commands that need it
// are disabled.

#include <QString>
#include <functional>

#include "store/records.h"

namespace oravel {

struct ScheduleDialogs {
    // Opens the appointment dialog on a stored key ("Cannot Locate Record in Database" when
    // there is none); returns after the dialog closes.
    std::function<void(const QString& key)> editAppointment;
    // Opens the appointment dialog on a new item preset with these fields.
    std::function<void(const ApptRecord& preset)> newAppointment;
    std::function<void(const QString& key)> editToDo;
    std::function<void(const TodoRecord& preset)> newToDo;

    bool HasAppointmentDialog() const { return editAppointment && newAppointment; }
    bool HasToDoDialog() const { return editToDo && newToDo; }
};

}  // namespace oravel
