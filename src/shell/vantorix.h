#pragma once
// The main window of the program. It owns the open calendar set for the whole run.

#include <QMainWindow>

#include "store/access.h"

namespace oravel {

class Vantorix : public QMainWindow {
    Q_OBJECT
  public:
    Vantorix(CalendarFiles& files, QWidget* parent = nullptr);

    // Sets the captions from the set's owner: "Oravel - " and the owner.
    void SetOwner(const QString& owner);

  private:
    CalendarFiles& files_;
};

}  // namespace oravel
