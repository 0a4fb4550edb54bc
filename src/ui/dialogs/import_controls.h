#pragma once
// The working row of an import window: Import and Close, and while an import runs a progress
// bar with Cancel in their place, the hourglass, and the window's controls held still. Escape
// and the close box ask the import to stop rather than closing the window (`StopOnClose`).

#include <QtGlobal>
#include <initializer_list>
#include <optional>

#include "platform/host/host.h"

class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QWidget;

namespace oravel {

class ImportControls {
  public:
    // The controls, children of `window`: "ImportButton", "CloseButton", "ProgressBar1",
    // "CancelButton". Close calls the window's reject().
    ImportControls(Host& host, QWidget* window);

    // The row to place at the foot of the window.
    QHBoxLayout* Row() const { return row_; }
    QPushButton* ImportButton() const { return import_; }

    // Starts or ends the busy state: `others` and both buttons disabled while busy, the
    // progress and Cancel shown, and a new request to stop forgotten.
    void SetBusy(bool busy, std::initializer_list<QWidget*> others);
    bool Busy() const { return busy_; }
    void ShowProgress(qint64 done, qint64 total);
    bool CancelRequested() const { return cancel_; }
    // For reject(): true (and a stop requested) while busy, when the window must stay.
    bool StopOnClose();

  private:
    Host& host_;
    QPushButton* import_;
    QPushButton* close_;
    QProgressBar* progress_;
    QPushButton* cancelButton_;
    QHBoxLayout* row_;
    bool busy_ = false;
    bool cancel_ = false;
    std::optional<BusyPointer> busyPointer_;
};

}  // namespace oravel
