#pragma once
// The day window: one day's appointments in a table under its title line, with buttons to add
// an appointment or the day's title, delete the current appointment and close.

#include <QDate>
#include <QDialog>
#include <functional>

#include "days/calendar_logic.h"
#include "store/main_state.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace oravel {

// Controls: heading "lblHeading", title line "lblTitle", table "ApptGrid" (start, end,
// description), buttons "cmdAddAppt", "cmdAddTitle", "cmdDelete", "cmdClose".
class DayView : public QDialog {
    Q_OBJECT
  public:
    DayView(MainState& state, const QDate& day, QWidget* parent = nullptr);

    QDate Day() const { return day_; }
    const DayViewListing& Listing() const { return listing_; }

    // The table and title line read again from the file.
    void Fill();
    void AddAppointment();
    void AddDayTitle();
    // Deletes the appointment of the current row without asking.
    void DeleteCurrent();
    // Opens the appointment of a row in the appointment dialog.
    void EditRow(int row);

  private:
    void UpdateCommands();
    void OnCurrentCellChanged(int row, int column, int previousRow, int previousColumn);

    MainState& state_;
    QDate day_;
    DayViewListing listing_;
    QLabel* heading_ = nullptr;
    QLabel* title_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* addAppt_ = nullptr;
    QPushButton* addTitle_ = nullptr;
    QPushButton* delete_ = nullptr;
};

// Shows the day window for `day` modally (through the host); when it closes, `refill` refills
// the main window's day lists.
void ShowDayView(MainState& state, const QDate& day, const std::function<void()>& refill,
                 QWidget* parent);

}  // namespace oravel
