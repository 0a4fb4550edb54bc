/*
 * Runs the button row of an import window and carries the user's wish to stop. Cancel and
 * StopOnClose only set a flag, so the running import has to poll CancelRequested and end itself,
 * then call SetBusy(false) to restore the controls.
 */
#include "ui/dialogs/import_controls.h"

#include <QBoxLayout>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>

namespace oravel {
namespace {

constexpr int kProgressSteps = 1000;

QPushButton* Named(QPushButton* button, const char* name) {
    button->setObjectName(name);
    return button;
}

}  // namespace

ImportControls::ImportControls(Host& host, QWidget* window)
    : host_(host),
      import_(Named(new QPushButton(QObject::tr("&Import"), window), "ImportButton")),
      close_(Named(new QPushButton(QObject::tr("&Close"), window), "CloseButton")),
      progress_(new QProgressBar(window)),
      cancelButton_(Named(new QPushButton(QObject::tr("Cancel"), window), "CancelButton")),
      row_(new QHBoxLayout) {
    progress_->setObjectName("ProgressBar1");
    progress_->setRange(0, kProgressSteps);
    progress_->hide();
    cancelButton_->hide();
    row_->addWidget(progress_, 1);
    row_->addWidget(cancelButton_);
    row_->addStretch();
    row_->addWidget(import_);
    row_->addWidget(close_);
    if (auto* dialog = qobject_cast<QDialog*>(window))
        QObject::connect(close_, &QPushButton::clicked, dialog, &QDialog::reject);
    // The lambda holds `this`, so this object must live as long as the window can deliver clicks.
    QObject::connect(cancelButton_, &QPushButton::clicked, window, [this] { cancel_ = true; });
}

// The stop flag is cleared on both start and end, so read CancelRequested before ending the busy
// state. Null entries in `others` are skipped.
void ImportControls::SetBusy(bool busy, std::initializer_list<QWidget*> others) {
    busy_ = busy;
    cancel_ = false;
    for (QWidget* w : others)
        if (w) w->setEnabled(!busy);
    import_->setEnabled(!busy);
    close_->setEnabled(!busy);
    progress_->setValue(0);
    progress_->setVisible(busy);
    cancelButton_->setVisible(busy);
    if (busy)
        busyPointer_.emplace(host_);
    else
        busyPointer_.reset();
}

// 500 of 2000 gives 500 * 1000 / 2000 = 125 steps. A total of zero shows a full bar and avoids the
// division.
void ImportControls::ShowProgress(qint64 done, qint64 total) {
    progress_->setValue(total > 0 ? int(done * kProgressSteps / total) : kProgressSteps);
}

bool ImportControls::StopOnClose() {
    if (busy_) cancel_ = true;
    return busy_;
}

}  // namespace oravel
