#pragma once
// The progress window of a long piece of work: window-modal over its parent, with Cancel, and
// shown only once the work has taken a while, so short work never flashes it.

#include <QProgressDialog>
#include <QString>

namespace oravel {

class ProgressWindow {
  public:
    ProgressWindow(const QString& label, const char* objectName, QWidget* parent,
                   int showAfterMs = 700);
    // Shows `done` of `total`; false once Cancel has been pressed.
    bool Continue(qint64 done, qint64 total);
    bool Cancelled() const { return dialog_.wasCanceled(); }

  private:
    QProgressDialog dialog_;
};

}  // namespace oravel
