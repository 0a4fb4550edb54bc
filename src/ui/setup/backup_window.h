#pragma once
// The backup window (`Backup`): copies the data files of the open set to a backup directory, or
// with the caption "Restore" copies them back. The work is BackupRun's (store/backup_logic.h); the
// window binds its controls to it.
//
// Controls (objectName):
//   Label1        "Copy Files To...." (backup) or "Copy Files From...." (restore)
//   PathInfo      the backup directory (QLineEdit)
//   BrowseButton  "browse": a directory chooser titled "Find Directory"
//   Label2        "Oravel Data Directory:"; DataDir the data directory, read-only
//   Warning       the restore warning, shown for a restore only
//   List1         the files of the run (QListView); during a restore the file being copied is
//                 selected
//   Progress      the progress bar, its text the file being copied; ProgressText the same name
//   OKButton      runs the backup or restore; CancelButton closes, or stops a run after the
//                 file being copied

#include <QDialog>
#include <functional>
#include <memory>

#include "store/backup_logic.h"

class QLabel;
class QLineEdit;
class QListView;
class QProgressBar;
class QPushButton;
class QStringListModel;

namespace oravel {

class BackupWindow : public QDialog {
    Q_OBJECT
  public:
    // Asks for a directory: (parent, title, start directory) → the chosen one, empty when
    // cancelled.
    using DirectoryChooser =
        std::function<QString(QWidget* parent, const QString& title, const QString& start)>;

    BackupWindow(CalendarFiles& files, BackupLink& link, QWidget* parent = nullptr);
    ~BackupWindow() override;

    // The role and the caption, labels and warning that go with it; Backup by default.
    void SetRole(BackupRole role);
    BackupRole role() const { return role_; }
    void SetDirectoryChooser(DirectoryChooser chooser) { chooser_ = std::move(chooser); }
    void SetCopier(FileCopier& copier);

    // Shows the window modally through the host. After it has closed, a restore opens the
    // restored set (which may ask for a password) and the same-directory guard ends the
    // program: both may throw EndProgram, outside the window's own event handling. The caller
    // shows the White Pages first.
    void Run();

    // OK: runs the backup or restore for the directory in PathInfo.
    void Ok();
    // How the last OK ended.
    BackupEnd LastEnd() const { return lastEnd_; }

  protected:
    void reject() override;

  private:
    void Browse();
    void ShowProgress(int percent, const QString& file, int index);
    void NewRun();

    CalendarFiles& files_;
    BackupLink& link_;
    FileCopier* copier_;
    std::unique_ptr<BackupRun> run_;
    BackupRole role_ = BackupRole::Backup;
    DirectoryChooser chooser_;
    BackupEnd lastEnd_ = BackupEnd::Nothing;
    bool endProgram_ = false;

    QLabel* label1_ = nullptr;
    QLineEdit* path_ = nullptr;
    QLabel* warning_ = nullptr;
    QListView* list_ = nullptr;
    QStringListModel* model_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// At shutdown, before the data files are closed (the caller shows the White Pages first):
// `AutoBack` "True" shows the window modally in the backup role; "Auto" backs up silently to
// `Backup Dir` when it names an existing directory other than the data directory (there are no
// drive letters to move the data directory to); anything else does nothing. May throw
// EndProgram (the same-directory guard of the window).
void BackupOnExit(CalendarFiles& files, BackupLink& link, QWidget* parent,
                  FileCopier& copier = SystemFileCopier());

}  // namespace oravel
