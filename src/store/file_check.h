#pragma once
// Looks for damage in the open data files a slice at a time while the window is idle, so a
// damaged file is found before more is written into it without reading a large set at start-up.
#include <QList>

#include "store/access.h"

namespace oravel {

class IdleFileCheck {
  public:
    explicit IdleFileCheck(CalendarFiles& files) : files_(files) {}

    // Checks the next part of the open files for about `budgetMs` milliseconds. A damaged file
    // is named once (the engine refuses writes into it from then on); a file another program
    // is writing is tried again at the next step. True when every open file has been read to
    // its end since the round began, which starts the next round.
    bool Step(int budgetMs);

  private:
    QList<isam::Handle> OpenHandles() const;

    CalendarFiles& files_;
    int next_ = 0;                 // position in OpenHandles() of the file being checked
    QList<isam::Handle> damaged_;  // already named
};

}  // namespace oravel
