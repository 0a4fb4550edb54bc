#pragma once
// The calendar export dialog (window `CalendarExport`, caption "Export iCalendar"): which
// days and which kinds of items an iCalendar export takes.
//
// Controls (objectName):
//   AllDaysOption     "&All days" (the default)
//   RangeOption       "&Days from" FromDate "&through" ThroughDate
//   ApptCheck         "A&ppointments, day titles and day notes"
//   ToDoCheck         "&To-do items"
//   OKButton "OK", CancelButton "Cancel"

#include <QDate>
#include <QDialog>

#include "platform/host/host.h"

class QCheckBox;
class QDateEdit;
class QRadioButton;

namespace oravel {

struct CalendarExportChoice {
    QDate from, through;  // invalid: all days
    bool appointments = true;
    bool todos = true;
};

class CalendarExportDialog : public QDialog {
    Q_OBJECT
  public:
    // `today` starts the range the dialog offers.
    CalendarExportDialog(Host& host, const QDate& today, QWidget* parent = nullptr);
    CalendarExportChoice Choice() const;

  protected:
    void accept() override;

  private:
    void UpdateRange();
    Host& host_;
    QRadioButton* allDays_;
    QRadioButton* range_;
    QDateEdit* from_;
    QDateEdit* through_;
    QCheckBox* appts_;
    QCheckBox* todos_;
};

}  // namespace oravel
