#pragma once
// The three day panes of the main window (month grid, appointments, to-do items) and what ties
// them together: navigation refills the lists, a click on a day selects it, drops onto the grid
// move or copy items, and a click on a linked line selects its telephone listing.

#include <QObject>

#include "store/main_state.h"

class QWidget;

namespace oravel {

class AppointmentPane;
class MonthPane;
class ToDoPane;

class DayPanes : public QObject {
    Q_OBJECT
  public:
    // The panes are created as children of `parent`; the main window places them.
    DayPanes(MainState& state, QWidget* parent);

    // The month grid and weekday header of the selected month, its caption, then
    // ShowSelectedDay.
    void ShowMonth();
    // The highlight on the selected day and the "T&oday" button's caption.
    void ShowSelectedDay();
    // The appointment list, title line, day-notes button and the grid's day marks.
    void FillAppointmentList();
    void FillToDoList();
    // As the "T&oday" button: the selected date (set by the caller) shown, both lists refilled
    // unless Ctrl is held, and scrolled to their top.
    void ShowToday();
    // Shift or Ctrl held: both lists take extended multiple selection.
    void SetExtendedSelection(bool extended);
    // Enables the commands that need the scheduling dialogs (after they are filled in) and
    // read/write access.
    void UpdateCommands();

    MonthPane* monthPane() const { return month_; }
    AppointmentPane* appointmentPane() const { return appointments_; }
    ToDoPane* todoPane() const { return todos_; }

  signals:
    // A line linked to a telephone listing was clicked: the telephone pane selects it.
    void linkSelected(const QString& name);

  private:
    void DropOnDay(const DragItem& item, const QDate& target, bool copy);

    MainState& state_;
    MonthPane* month_ = nullptr;
    AppointmentPane* appointments_ = nullptr;
    ToDoPane* todos_ = nullptr;
};

}  // namespace oravel
