/*
 * Lets the user choose a directory and copies the data files to it or back from it, and decides on
 * exit whether such a backup is made. The window only handles the controls; a BackupRun does the
 * work, reports through two hooks and returns how it ended, which Ok turns into closing or staying
 * open. Copier and role are set before Run, which shows the window and, once it has closed, does
 * what had to wait: ending the program or finishing a restore.
 */
#include "ui/setup/backup_window.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "store/records.h"
#include "store/settings.h"

namespace oravel {

namespace {

const QString kRestoreWarning = QStringLiteral(
    "Restore will copy the files from a backup location and overwrite the files in the Oravel "
    "Data Directory that you are currently using.  PLEASE ENSURE THAT THIS IS REALLY WHAT YOU "
    "WANT TO DO.");

// The initial value of chooser_. It returns an empty string when the user dismisses the dialog,
// and Browse relies on that to keep the old path.
QString ChooseDirectory(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start);
}

}  // namespace

BackupWindow::BackupWindow(CalendarFiles& files, BackupLink& link, QWidget* parent)
    : QDialog(parent),
      files_(files),
      link_(link),
      copier_(&SystemFileCopier()),
      chooser_(ChooseDirectory) {
    setObjectName("Backup");
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    warning_ = new QLabel(kRestoreWarning, this);
    warning_->setObjectName("Warning");
    warning_->setWordWrap(true);
    warning_->setFrameShape(QFrame::Panel);
    warning_->setStyleSheet("color: red;");
    layout->addWidget(warning_);

    label1_ = new QLabel(this);
    label1_->setObjectName("Label1");
    layout->addWidget(label1_);
    auto* pathRow = new QHBoxLayout;
    path_ = new QLineEdit(BackupDirectoryFor(files_.place, link_.SetName()), this);
    path_->setObjectName("PathInfo");
    pathRow->addWidget(path_, 1);
    auto* browse = new QPushButton("browse", this);
    browse->setObjectName("BrowseButton");
    // Push buttons in a QDialog are auto-default and would take the Enter key once focused;
    // turning that off here and on Cancel leaves Enter to OK.
    browse->setAutoDefault(false);
    pathRow->addWidget(browse);
    layout->addLayout(pathRow);

    auto* label2 = new QLabel("Oravel Data Directory:", this);
    label2->setObjectName("Label2");
    layout->addWidget(label2);
    auto* dataDir = new QLineEdit(NormalizeDir(files_.place.dataDir), this);
    dataDir->setObjectName("DataDir");
    dataDir->setReadOnly(true);
    layout->addWidget(dataDir);

    list_ = new QListView(this);
    list_->setObjectName("List1");
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    model_ = new QStringListModel(this);
    list_->setModel(model_);
    layout->addWidget(list_, 1);

    progress_ = new QProgressBar(this);
    progress_->setObjectName("Progress");
    progress_->setRange(0, 100);
    progress_->setValue(0);
    layout->addWidget(progress_);
    progressText_ = new QLabel(this);
    progressText_->setObjectName("ProgressText");
    layout->addWidget(progressText_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new QPushButton("OK", this);
    ok_->setObjectName("OKButton");
    ok_->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("CancelButton");
    cancel->setAutoDefault(false);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(browse, &QPushButton::clicked, this, &BackupWindow::Browse);
    connect(ok_, &QPushButton::clicked, this, &BackupWindow::Ok);
    connect(cancel, &QPushButton::clicked, this, &BackupWindow::reject);

    // Ok and reject use run_ without a test, so it has to exist before the window can be shown.
    NewRun();
    SetRole(BackupRole::Backup);
    // Shown until a run delivers its own list through onFileList.
    model_->setStringList(BackupFileList(files_.place.dataDir));
}

BackupWindow::~BackupWindow() = default;

void BackupWindow::NewRun() {
    // A run takes its copier when it is built, so a change of copier needs a new run, and the
    // hooks have to be attached again each time.
    run_ = std::make_unique<BackupRun>(files_, link_, *copier_);
    run_->onFileList = [this](const QStringList& list) { model_->setStringList(list); };
    run_->onProgress = [this](int percent, const QString& file, int index) {
        ShowProgress(percent, file, index);
    };
}

// Only the address is kept, so the copier must outlive the window's use of it. Not to be called
// during a run, as NewRun destroys the current BackupRun.
void BackupWindow::SetCopier(FileCopier& copier) {
    copier_ = &copier;
    NewRun();
}

void BackupWindow::SetRole(BackupRole role) {
    role_ = role;
    const bool restore = role == BackupRole::Restore;
    setWindowTitle(restore ? QStringLiteral("Restore") : QStringLiteral("Backup"));
    label1_->setText(restore ? QStringLiteral("Copy Files From....")
                             : QStringLiteral("Copy Files To...."));
    warning_->setVisible(restore);
}

void BackupWindow::Run() {
    endProgram_ = false;
    files_.host.ShowModal(*this, [this] { return exec(); });
    // Ok runs inside Qt's event loop, through which an exception must not pass. It therefore only
    // sets the flag, and the throw waits until exec has returned.
    if (endProgram_) throw EndProgram(QStringLiteral("backup directory is the data directory"));
    if (run_->RestorePending()) run_->FinishRestore();
}

void BackupWindow::Ok() {
    // This test and the disabled button keep a second run from starting while Execute is still at
    // work.
    if (run_->Running()) return;
    ok_->setEnabled(false);
    progress_->setValue(0);
    lastEnd_ = run_->Execute(role_, path_->text());
    ok_->setEnabled(true);
    switch (lastEnd_) {
        case BackupEnd::Nothing:
            return;  // the window stays for another try
        // The flag goes up before the window closes, since Run looks at it as soon as exec
        // returns.
        case BackupEnd::EndProgram:
            endProgram_ = true;
            done(QDialog::Rejected);
            return;
        case BackupEnd::Done:
        // A stopped run closes the window just as a finished one does; lastEnd_ keeps the
        // difference.
        case BackupEnd::Stopped:
            done(QDialog::Accepted);
            return;
    }
}

void BackupWindow::reject() {
    // During a run, Cancel and Escape only ask it to stop. The window stays until Execute returns
    // in Ok, which then closes it according to the result.
    if (run_->Running()) {
        run_->Cancel();
        return;
    }
    QDialog::reject();
}

void BackupWindow::Browse() {
    const QString chosen = chooser_(this, QStringLiteral("Find Directory"), path_->text());
    if (!chosen.isEmpty()) path_->setText(NormalizeDir(chosen));
}

void BackupWindow::ShowProgress(int percent, const QString& file, int index) {
    progress_->setValue(percent);
    // QProgressBar replaces %p with the percentage, so "names.dat" at 40 reads "names.dat  40%".
    // With the range 0 to 100, value and percentage are the same.
    progress_->setFormat(file + QStringLiteral("  %p%"));
    progressText_->setText(file);
    // Only a restore moves the list along with the copying; index is the row of the current file,
    // and ClearAndSelect leaves just that row marked.
    if (role_ == BackupRole::Restore) {
        const QModelIndex row = model_->index(index);
        list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        list_->scrollTo(row);
    }
}

void BackupOnExit(CalendarFiles& files, BackupLink& link, QWidget* parent, FileCopier& copier) {
    // The main window's reading: the fallback "false" matches neither value.
    const QString autoBack = ReadSetting(files.place, Setting::AutoBack.key,
                                         QStringLiteral("false"), Setting::AutoBack.selector);
    // The comparison is case-sensitive: "True" opens the window, "Auto" makes the backup without
    // it, and other values do nothing. An EndProgram thrown by window.Run() passes on to the
    // caller.
    if (autoBack == QLatin1String("True")) {
        BackupWindow window(files, link, parent);
        window.SetCopier(copier);
        window.SetRole(BackupRole::Backup);
        window.Run();
    } else if (autoBack == QLatin1String("Auto")) {
        RunAutoBackup(files, link, copier);
    }
}

}  // namespace oravel
