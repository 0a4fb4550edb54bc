/*
 * Wraps a modal QProgressDialog so that a long job can report 64-bit counts and learn from the
 * same call whether to go on.
 */
#include "ui/dialogs/progress_window.h"

#include <algorithm>
#include <limits>

namespace oravel {

ProgressWindow::ProgressWindow(const QString& label, const char* objectName, QWidget* parent,
                               int showAfterMs)
    : dialog_(label, QStringLiteral("Cancel"), 0, 0, parent) {
    dialog_.setObjectName(objectName);
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(showAfterMs);
}

bool ProgressWindow::Continue(qint64 done, qint64 total) {
    constexpr qint64 kMost = std::numeric_limits<int>::max();
    // QProgressDialog counts in int, so both numbers stop at 2147483647. A total below done is
    // raised to it: 5 of 0 shows as 5 of 5.
    dialog_.setMaximum(int(std::min(std::max(total, done), kMost)));
    dialog_.setValue(int(std::min(done, kMost)));
    return !dialog_.wasCanceled();
}

}  // namespace oravel
