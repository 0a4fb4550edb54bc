/*
 * Creates the month grid, the appointment list and the to-do list and keeps them in step with the
 * selected date in the shared state. The panes do not call each other: their signals come here,
 * and the handlers refill whichever panes a change affects. Where both are refreshed, the month is
 * drawn before the appointments are filled, because filling also hands the grid its day marks.
 */
#include "ui/main/day_panes.h"

#include <QWidget>

#include "days/day_lists.h"
#include "ui/main/appointment_pane.h"
#include "ui/main/month_pane.h"
#include "ui/main/todo_pane.h"

namespace oravel {

DayPanes::DayPanes(MainState& state, QWidget* parent) : QObject(parent), state_(state) {
    setObjectName("DayPanes");
    month_ = new MonthPane(state, parent);
    appointments_ = new AppointmentPane(state, parent);
    todos_ = new ToDoPane(state, parent);

    connect(month_, &MonthPane::navigated, this, [this] {
        if (state_.CtrlHeld()) return;  // Ctrl browses the months without reloading the lists
        FillAppointmentList();
        FillToDoList();
    });
    connect(month_, &MonthPane::todayClicked, this, [this] {
        state_.selected = state_.files.host.Now().date();
        ShowToday();
    });
    // While a day is held, the appointment caption previews it; the fill on release writes the
    // regular caption again.
    connect(month_, &MonthPane::dayHeld, appointments_, &AppointmentPane::SetCaption);
    connect(month_, &MonthPane::dayReleased, this, [this] {
        FillAppointmentList();
        FillToDoList();
        appointments_->ScrollToTop();
        todos_->ScrollToTop();
    });
    connect(month_, &MonthPane::itemDropped, this, &DayPanes::DropOnDay);
    // An edit can change the marks of the month as well as the day's list, so the grid is redrawn
    // too.
    connect(appointments_, &AppointmentPane::listChanged, this, [this] {
        ShowMonth();
        FillAppointmentList();
    });
    connect(appointments_, &AppointmentPane::filterChanged, this, [this] {
        ShowMonth();
        FillAppointmentList();
    });
    connect(appointments_, &AppointmentPane::linkSelected, this, &DayPanes::linkSelected);
    connect(todos_, &ToDoPane::linkSelected, this, &DayPanes::linkSelected);
}

void DayPanes::ShowMonth() { month_->ShowMonth(); }

void DayPanes::ShowSelectedDay() { month_->ShowSelectedDay(); }

void DayPanes::FillAppointmentList() {
    if (state_.files.appt == isam::kNoHandle) return;
    appointments_->Fill();
    // The marks come from the same read as the list, which saves a second pass over the file. They
    // depend on the appointment filter for that reason as well.
    month_->SetDayMarks(appointments_->Listing().dayMarks);
}

void DayPanes::FillToDoList() { todos_->Fill(); }

void DayPanes::ShowToday() {
    ShowMonth();
    if (!state_.CtrlHeld()) {
        FillAppointmentList();
        FillToDoList();
    }
    appointments_->ScrollToTop();
    todos_->ScrollToTop();
    ShowSelectedDay();
}

void DayPanes::SetExtendedSelection(bool extended) {
    appointments_->SetExtendedSelection(extended);
    todos_->SetExtendedSelection(extended);
}

void DayPanes::UpdateCommands() {
    appointments_->UpdateCommands();
    todos_->UpdateCommands();
}

// The item's tag says which file its key belongs to. An item with another tag, such as a telephone
// listing, writes nothing, and the panes are refilled only if a record was written.
void DayPanes::DropOnDay(const DragItem& item, const QDate& target, bool copy) {
    bool written = false;
    if (item.tag == QLatin1String(kApptTag))
        written = DropAppointmentOnDay(state_.files, item.text, target, copy);
    else if (item.tag == QLatin1String(kTodoTag))
        written = DropToDoOnDay(state_.files, item.text, target, copy);
    if (!written) return;
    ShowMonth();
    FillAppointmentList();
    FillToDoList();
}

}  // namespace oravel
