#pragma once
// F1 in any window of the program opens that window's page of the manual.

#include <QObject>

namespace oravel {

struct MainState;

// Watches the keys of the whole application (install it on the application object) and answers
// F1 with the page of the window that has the keyboard: the first window, from the one pressed
// in outward through its parents, that has a page of its own; the manual's first page when none
// has. The main window's own F1 command runs before it sees the key.
class HelpKey : public QObject {
    Q_OBJECT
  public:
    HelpKey(const MainState& state, QObject* parent = nullptr);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    const MainState& state_;
};

}  // namespace oravel
