#pragma once
// The alert window (`Alert`): the alarm's date, times and description, "OK" and a ten-minute
// "Snooze". Centred on the screen and kept above other windows.

#include <QDialog>

#include "days/alarm_logic.h"

class QLabel;
class QPushButton;

namespace oravel {

class AlarmWindow : public QDialog {
    Q_OBJECT
  public:
    AlarmWindow(CalendarFiles& files, QWidget* parent = nullptr);

    // The three lines of the message panel `AlertMsg`.
    void SetMessage(const QString& text);
    // The appointment key of the alarm's record (the window's tag).
    void SetTag(const QString& apptKey) { tag_ = apptKey; }
    QString Tag() const { return tag_; }

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Snooze();

    CalendarFiles& files_;
    QLabel* message_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* snooze_ = nullptr;
    QString tag_;
};

// Shows each alert in an Alert window through files.host.ShowModal.
AlertShower AlertWindowShower(CalendarFiles& files, QWidget* parent);

}  // namespace oravel
