#pragma once
// Backup and restore of the open calendar set: its data files are copied to a backup directory
// (spread over several media when one fills up, with "boj.mrk"/"eoj.mrk" marking the first and
// the last) and copied back on restore. Every file is copied under a temporary name in the
// destination and renamed over the real name only when complete and synced, so an interrupted
// run never leaves a torn file under a real name. A database is copied as one consistent
// snapshot and checked before it takes its name, so another program writing it meanwhile cannot
// leave a torn copy, and a restore checks the backup's databases before it overwrites anything.
// Symbolic links are refused on either side; what a backup creates is private to the user.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "store/access.h"

namespace oravel {

enum class BackupRole { Backup, Restore };

// What a backup or restore asks of the main window.
class BackupLink {
  public:
    virtual ~BackupLink() = default;
    // Closes the appointment, to-do and telephone-book files; false when a close failed.
    virtual bool CloseDataFiles() = 0;
    // Opens them again in the current database mode after a backup or an abort: appointments,
    // to-do items and the White Pages (the telephone list marked White Pages, drawn on white).
    virtual void ReopenDataFiles() = 0;
    // After a restore: the selected date becomes today, the set of the data directory is opened
    // (OpenCalendarSet) and the appointment, telephone and to-do lists are refilled. Returns the
    // restored set's name. May throw EndProgram (a cancelled password prompt).
    virtual QString OpenRestoredSet() = 0;
    // The name of the open set.
    virtual QString SetName() const = 0;
    // Renames the set's directory entry in the node file.
    virtual void RenameSetEntry(const QString& oldName, const QString& newName) = 0;
};

// The failures of one file copy, named after the classic file errors they stand for.
enum class CopyError {
    None,
    BadFileNameOrNumber,
    FileNotFound,
    BadFileMode,
    FileAlreadyOpen,  // also: permission denied (another program holds the file set)
    DeviceIO,
    FileAlreadyExists,
    BadRecordLength,
    DiskFull,
    InputPastEnd,
    BadRecordNumber,
    BadFileName,
    DeviceUnavailable,
    DiskNotReady,
    PathFileAccess,
    PathNotFound,
    SymbolicLink,  // a link where a file is read or written: never followed
    Damaged,       // a database, or its copy, fails the database check
    Busy,          // another program holds a database for a moment: try again
};

// Copies one file. The file systems' failures arrive here as CopyError.
class FileCopier {
  public:
    virtual ~FileCopier() = default;
    // Copies the bytes of the regular file `from` to the new file `to` (both full paths; `to` is
    // a scratch name the caller renames) with the permission bits `mode`, syncing it to the
    // medium; `tick` is called now and then during a long copy. A symbolic link at `from` is
    // refused. On a failure `to` may be left partly written: the caller removes it.
    virtual CopyError Copy(const QString& from, const QString& to, unsigned mode,
                           const std::function<void()>& tick) = 0;
    // The same for a file set's database: a consistent snapshot even while other programs
    // write it, checked before this returns; `problem` says what the check found (Damaged).
    virtual CopyError CopyDatabase(const QString& from, const QString& to, unsigned mode,
                                   const std::function<void()>& tick, QString& problem) = 0;
    // Puts `from` in the place of `to` in one step (rename).
    virtual CopyError Rename(const QString& from, const QString& to) = 0;
    // Writes an empty marker file with the permission bits `mode`; a link in its place is
    // refused.
    virtual CopyError WriteEmpty(const QString& path, unsigned mode) = 0;
};

// The copier of the local file systems.
FileCopier& SystemFileCopier();

// The message of a copy error as the table of copy errors gives it; empty for the errors that
// are handled without one (file not found, disk full, path not found, none) or whose message
// names the file (symbolic link, damaged, busy).
QString CopyErrorText(CopyError error);

// Marker files of the backup directory.
inline constexpr char kBeginMarker[] = "boj.mrk";
inline constexpr char kEndMarker[] = "eoj.mrk";

// The files a backup copies, in order, as names relative to `sourceDir`: for each file set of
// the calendar set the database and its lock companion, then the set's text files, then the
// companion time-billing program's file set. A log or journal beside a database is not listed:
// the database's snapshot takes in what it holds. Names found in `sourceDir` keep their
// spelling there; the others are listed as the program would create them (a missing file is
// skipped).
QStringList BackupFileList(const QString& sourceDir);

// The name of the calendar set whose backup `dir` holds (the "Owner" note of its appointment
// file; "Unknown Owner" when it has none) when that is not the set named `setName`; nothing
// when `dir` holds no readable backup or one of that set.
std::optional<QString> BackupOfOtherSet(const QString& dir, const QString& setName);

// The directory `Backup Dir` names, normalised; a value with a drive letter ("A:\", the old
// default) or an empty one means none is set, and the default ~/oravel-backup/<name of the data
// directory>/ is given instead. So is the default when `setName` is given and the directory
// holds the backup of another set (the setting is one for all sets). A leading "~/" stands for
// the home directory.
QString BackupDirectoryFor(const SettingsPlace& place,
                           const std::optional<QString>& setName = std::nullopt);
// True when `value` names a drive ("A:", "c:\data").
bool HasDriveLetter(const QString& value);
// A directory as typed: "~/" expanded, normalised with a trailing "/"; empty stays empty.
QString ExpandBackupDir(const QString& typed);
// True when the two directories are one: equal ignoring letter case, or the same directory on
// disk (a symbolic link, "." or ".." on the way).
bool IsSameDirectory(const QString& a, const QString& b);

// How one run ended.
enum class BackupEnd {
    Nothing,     // ended before any file was closed (empty box, Cancel, nothing to do)
    Done,        // every file copied; the data files are open again
    Stopped,     // aborted or cancelled part-way; the data files are open again
    EndProgram,  // the backup directory is the data directory: the program must end
};

// One backup or restore. The window binds its controls to it; the automatic backup at exit
// runs it without a window.
class BackupRun {
  public:
    BackupRun(CalendarFiles& files, BackupLink& link, FileCopier& copier = SystemFileCopier());

    // Called when the copy loop starts, with the files it goes through.
    std::function<void(const QStringList& list)> onFileList;
    // Called before each file with the percentage, the file's name and its place in the list.
    std::function<void(int percent, const QString& file, int index)> onProgress;
    // Called when the copy loop of a restore is over, before the set is opened again (the window
    // hides itself).
    std::function<void()> onRestoreCopied;

    // Runs OK of the window for `backupDir` as typed. `silent` is the automatic backup at exit:
    // no confirmation, nothing written to the settings, a directory that does not exist ends
    // the run without a word. A restore whose copy loop ran leaves RestorePending() set: call
    // FinishRestore() next, once the window is hidden. Throws nothing.
    BackupEnd Execute(BackupRole role, const QString& backupDir, bool silent = false);
    bool RestorePending() const { return restorePending_; }
    // Opens the restored set through the link and renames its node-file entry; may throw
    // EndProgram.
    void FinishRestore();
    // Stops the copy loop after the file being copied.
    void Cancel() { cancelled_ = true; }
    bool Running() const { return running_; }

  private:
    enum class Action { Continue, Skip, Abort };

    BackupEnd Backup(const QString& backupDir);
    BackupEnd Restore(const QString& backupDir);
    // Copies one file of the list, handling its errors; Abort stops the loop.
    Action CopyOne(BackupRole role, const QString& fromDir, const QString& toDir,
                   const QString& name, const QStringList& list, int index);
    CopyError CopyFile(const QString& from, const QString& toDir, const QString& name);
    Action Handle(BackupRole role, CopyError error, const QString& backupDir, const QString& name,
                  const QStringList& list, int index, bool& retry);
    bool FileSetInUse(const QString& dir, const QString& name);
    // Empties a medium of an earlier backup; false when it holds another set's backup and the
    // person keeps it (`ask`: the question is asked here, else it has been already).
    bool PrepareMedium(const QString& backupDir, bool ask);
    // True when `backupDir` may be emptied: it holds no other set's backup, or the person agrees
    // to replace it (a silent run says why it does not).
    bool MayReplace(const QString& backupDir, bool silent);
    // Whether the files of `list` in `dir` are regular files and sound databases, checked before
    // a restore overwrites the set with them or a backup clears the medium for them; says why
    // not. A file that is not there is passed over.
    bool FilesAreSound(BackupRole role, const QString& dir, const QStringList& list,
                       const QString& backupDir);
    void Abort();

    CalendarFiles& files_;
    BackupLink& link_;
    FileCopier& copier_;
    BackupRole role_ = BackupRole::Backup;
    bool cancelled_ = false;
    bool aborted_ = false;
    bool running_ = false;
    bool restorePending_ = false;
    QString nameBeforeRestore_;
    QString failedPath_;  // the file a refused link or a failed check is about
    QString problem_;     // what the database check found
};

// The whole run of OK with its end: Execute, FinishRestore after a restore, EndProgram thrown
// for the guard. For callers without a window.
BackupEnd RunBackup(CalendarFiles& files, BackupLink& link, BackupRole role,
                    const QString& backupDir, bool silent = false,
                    FileCopier& copier = SystemFileCopier());

// The automatic backup at exit when `AutoBack` is "Auto": silently to `Backup Dir` when it names
// an existing directory (no drive letter) other than the data directory; otherwise nothing.
// Returns true when a backup ran.
bool RunAutoBackup(CalendarFiles& files, BackupLink& link, FileCopier& copier = SystemFileCopier());

}  // namespace oravel
