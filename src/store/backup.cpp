/*
 * Copies a calendar set to a backup directory and back, one file at a time. RunBackup drives a
 * BackupRun: Execute checks the directories and asks for consent, then Backup or Restore closes
 * the data files and passes each listed name to CopyOne. CopyOne copies through a scratch file and
 * lets Handle turn the outcome into going on, trying again or aborting. The flags cancelled_ and
 * aborted_ carry that decision back to the loops. A backup reopens the data files itself, whereas
 * a restore only marks the reopening as pending for FinishRestore.
 */
#include "store/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <vector>

#include "platform/fs/text_files.h"
#include "platform/isam/file_set_files.h"
#include "store/records.h"
#include "store/settings.h"

namespace oravel {

namespace {

// Execute shows these as three message boxes, one after the other.
const QString kGuard[] = {
    QStringLiteral("Oravel has just saved you from a Major Disaster!"),
    QStringLiteral("You are attempting to copy files to the same directory that they are located "
                   "in.  File Copy Aborted."),
    QStringLiteral("Program is now going to close.  Please restart and check the backup and "
                   "restore paths."),
};
const QString kConfirmBackup = QStringLiteral(
    "You are about to copy the Oravel datafiles currently in use TO your backup location.  "
    "ORAVEL FILES LOCATED IN YOUR BACKUP LOCATION WILL BE OVERWRITTEN.  Click 'OK' to confirm");
const QString kConfirmRestore = QStringLiteral(
    "You are about to copy the Oravel datafiles from your backup location.  These files will "
    "OVERWRITE the files in your Oravel Data Directory.  Click 'OK' to confirm.");
const QString kNoDataFiles = QStringLiteral(
    "Oravel cannot locate any datafiles in this location.  Please check your disk or path.");
const QString kCannotClose = QStringLiteral(
    "These Files are unable to be Copied right now.  File may be already in use by another "
    "program..");
const QString kPreparing = QStringLiteral("Preparing Disk for Backup");
const QString kDisketteFull = QStringLiteral(
    "Diskette full ...  Insert next diskette to continue, or Cancel to Abort Operation.");
const QString kNextDiskette =
    QStringLiteral(" was not found on the backup disk. Please insert the next diskette now.");
const QString kInvalidPath =
    QStringLiteral("Your DOS Path is invalid ... Backup cannot be handled!");

// The scratch name a file is copied under before it takes its real name.
const QString kPartSuffix = QStringLiteral(".oravel-part");

// The file sets of a calendar set, then its text files, then the companion's file set.
const char* const kFileSets[] = {kApptSet, kTodoSet, kPhoneSet, kYPhoneSet, kDocSet};
const char* const kTextFiles[] = {"category.lst", "reports.iss", "reports.isr", "options.iss"};
const char kBillingsSet[] = "Billings";

// Billings is not among these sets, so CopyOne copies its database without asking whether it is in
// use.
bool IsOurFileSet(const QString& base) {
    for (const char* set : kFileSets)
        if (base.compare(QLatin1String(set), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The pattern ignores letter case and also matches text files such as "reports.iss", so a
// directory without any database can still count as having data files.
bool HasDataFiles(const QString& dir) {
    return !QDir(dir).entryList({QStringLiteral("*.is*")}, QDir::Files | QDir::Hidden).isEmpty();
}

bool Exists(const QString& dir, const QString& name) {
    return QFileInfo::exists(FindFileNoCase(dir, name));
}

// The grouping decides what Handle offers: a full disk or an exhausted quota asks for the next
// diskette, and a missing path during a backup offers to create the directory. Codes not named
// here end as a device error.
CopyError FromErrno(int e) {
    switch (e) {
        case ENOSPC:
        case EDQUOT:
            return CopyError::DiskFull;
        case EACCES:
        case EPERM:
        case EROFS:
            return CopyError::PathFileAccess;
        case EBUSY:
        case ETXTBSY:
            return CopyError::FileAlreadyOpen;
        case ENAMETOOLONG:
        case EINVAL:
        case EILSEQ:
            return CopyError::BadFileName;
        case EEXIST:
        case EISDIR:
        case ENOTEMPTY:
            return CopyError::FileAlreadyExists;
        case ENXIO:
        case ENODEV:
            return CopyError::DeviceUnavailable;
        case ENOMEDIUM:
            return CopyError::DiskNotReady;
        case EMFILE:
        case ENFILE:
        case EBADF:
            return CopyError::BadFileNameOrNumber;
        case ENOENT:
        case ENOTDIR:
            return CopyError::PathNotFound;
        default:
            return CopyError::DeviceIO;
    }
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// A new or renamed directory entry survives a power failure only once the directory itself is
// flushed. This is a best effort: a directory that cannot be opened is passed over, and the copy
// still counts as done.
void SyncDirectoryOf(const QString& path) {
    const int fd = ::open(Native(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

class SystemCopier : public FileCopier {
  public:
    // A missing source gives FileNotFound, but a missing target directory gives PathNotFound
    // through FromErrno. Handle depends on the difference: the first may simply be skipped, the
    // second may not.
    CopyError Copy(const QString& from, const QString& to,
                   const std::function<void()>& tick) override {
        const int in = ::open(Native(from).constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0) return errno == ENOENT ? CopyError::FileNotFound : FromErrno(errno);
        struct stat st {};
        // A directory can be opened for reading too, so the type is checked before the target is
        // created or truncated.
        if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(in);
            return CopyError::BadFileName;
        }
        const int out =
            ::open(Native(to).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out < 0) {
            // Closing `in` may overwrite errno, so the cause is saved first.
            const int e = errno;
            ::close(in);
            return FromErrno(e);
        }
        CopyError result = CopyError::None;
        std::vector<char> buffer(1 << 20);
        qint64 sinceTick = 0;
        for (;;) {
            const ssize_t got = ::read(in, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                result = errno == EIO ? CopyError::DeviceIO : FromErrno(errno);
                break;
            }
            if (got == 0) break;
            // A write may take less than it was given. If 600000 of 1048576 bytes are written, the
            // next round starts at 600000 with the remaining 448576.
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
                if (put < 0 && errno == EINTR) continue;
                if (put < 0) {
                    result = FromErrno(errno);
                    break;
                }
                done += put;
            }
            // The break in the write loop leaves only that loop; this one ends the copy.
            if (result != CopyError::None) break;
            sinceTick += got;
            // With full reads of 1 MiB the callback runs after every fourth one, so a long copy
            // still lets the caller handle events.
            if (tick && sinceTick >= (qint64(4) << 20)) {
                sinceTick = 0;
                tick();
            }
        }
        // The copy must be on the medium before it takes the real name.
        if (result == CopyError::None && ::fsync(out) != 0) result = FromErrno(errno);
        // Some file systems report a failed write only on closing, so that counts as well, but it
        // never hides an earlier error.
        if (::close(out) != 0 && result == CopyError::None) result = FromErrno(errno);
        ::close(in);
        return result;
    }

    // A rename within one file system replaces the target in a single step, so a reader finds
    // either the old file or the new one, never half of one.
    CopyError Rename(const QString& from, const QString& to) override {
        if (::rename(Native(from).constData(), Native(to).constData()) != 0)
            return FromErrno(errno);
        SyncDirectoryOf(to);
        return CopyError::None;
    }

    // Creates the file or cuts an existing one to nothing, which lets a marker from an earlier
    // backup be written again.
    CopyError WriteEmpty(const QString& path) override {
        const int fd =
            ::open(Native(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) return FromErrno(errno);
        CopyError result = ::fsync(fd) == 0 ? CopyError::None : FromErrno(errno);
        if (::close(fd) != 0 && result == CopyError::None) result = FromErrno(errno);
        if (result == CopyError::None) SyncDirectoryOf(path);
        return result;
    }
};

// Resets the pointer however a run ends.
class PointerReset {
  public:
    explicit PointerReset(Host& host) : host_(host) {}
    ~PointerReset() { host_.SetPointer(Pointer::Default); }

  private:
    Host& host_;
};

}  // namespace

FileCopier& SystemFileCopier() {
    // The copier has no state of its own, so one instance serves every run.
    static SystemCopier copier;
    return copier;
}

// The text is empty for the outcomes that Handle treats in cases of their own, so they must not
// reach its default case, which would show an empty message.
QString CopyErrorText(CopyError error) {
    switch (error) {
        case CopyError::BadFileNameOrNumber:
            return QStringLiteral("Bad file name or number.  Operation Aborted.");
        case CopyError::BadFileMode:
            return QStringLiteral("Bad file mode. Operation Aborted.");
        case CopyError::FileAlreadyOpen:
            return QStringLiteral("Files Already Open.  Operation Aborted.");
        case CopyError::DeviceIO:
            return QStringLiteral("Device I/O error.  Operation Aborted.");
        case CopyError::FileAlreadyExists:
            return QStringLiteral("File already exists. Operation Aborted.");
        case CopyError::BadRecordLength:
            return QStringLiteral("Bad record length. Operation Aborted.");
        case CopyError::InputPastEnd:
            return QStringLiteral("Input past end of file.  Operation Aborted.");
        case CopyError::BadRecordNumber:
            return QStringLiteral("Bad record number.  Operation Aborted");
        case CopyError::BadFileName:
            return QStringLiteral("Bad file name.  Operation Aborted");
        case CopyError::DeviceUnavailable:
            return QStringLiteral("Device Unavailable.  Operation Aborted");
        case CopyError::DiskNotReady:
            return QStringLiteral("Disk not ready. Please Insert a diskette.");
        case CopyError::PathFileAccess:
            return QStringLiteral("Path/File access error.  Operation Aborted");
        case CopyError::None:
        case CopyError::FileNotFound:
        case CopyError::DiskFull:
        case CopyError::PathNotFound:
            break;
    }
    return QString();
}

// The order matters to Handle, which judges a file missing from a medium by whether later names in
// this list are there. Names go in without a check that the file exists; a missing one shows up as
// FileNotFound when it is copied.
QStringList BackupFileList(isam::Engine& engine, const QString& sourceDir) {
    const QString dir = NormalizeDir(sourceDir);
    QStringList list;
    // The engine's own list usually repeats the database, so a name already there in any letter
    // case is dropped and keeps its first place.
    auto add = [&](const QString& name) {
        for (const QString& had : list)
            if (had.compare(name, Qt::CaseInsensitive) == 0) return;
        list << name;
    };
    auto addSet = [&](const QString& set) {
        // The two files every set has, in the spelling found on disk, then whatever else the
        // engine keeps it in now (a log left by a crash travels with its database).
        const isam::FileSetPaths paths = isam::LocateFileSet(dir + set);
        add(QFileInfo(paths.database).fileName());
        add(QFileInfo(paths.lock).fileName());
        for (const QString& file : engine.FileSetFiles(dir + set)) add(QFileInfo(file).fileName());
    };
    for (const char* set : kFileSets) addSet(QLatin1String(set));
    for (const char* text : kTextFiles)
        add(QFileInfo(FindFileNoCase(dir, QLatin1String(text))).fileName());
    addSet(QLatin1String(kBillingsSet));
    return list;
}

// Matches values such as "D:\BACKUP", also after leading blanks. Callers treat these as no usable
// directory.
bool HasDriveLetter(const QString& value) {
    static const QRegularExpression drive(QStringLiteral("^\\s*[A-Za-z]:"));
    return drive.match(value).hasMatch();
}

QString ExpandBackupDir(const QString& typed) {
    QString dir = typed.trimmed();
    // Only the user's own home is expanded: "~/copies" becomes the home path followed by
    // "/copies", while "~other/copies" stays as typed.
    if (dir == u'~' || dir.startsWith(QStringLiteral("~/"))) dir = QDir::homePath() + dir.mid(1);
    return NormalizeDir(dir);
}

// Without a usable setting the directory is named after the data directory: "/srv/office" leads to
// "oravel-backup/office" under the home directory. A data directory that yields no name, such as
// the root, gets "default".
QString BackupDirectoryFor(const SettingsPlace& place) {
    const QString value = ReadSetting(place, Setting::BackupDir);
    if (!value.trimmed().isEmpty() && !HasDriveLetter(value)) return ExpandBackupDir(value);
    QString name = QDir(QDir::cleanPath(place.dataDir)).dirName();
    if (name.isEmpty() || name == u'.' || name == u'/') name = QStringLiteral("default");
    return NormalizeDir(QDir::homePath() + QStringLiteral("/oravel-backup/") + name);
}

// Paths that differ only in letter case count as the same, even where the file system tells them
// apart. The canonical paths then find the same directory behind symbolic links; they are empty
// for a path that does not exist, so two missing directories are not taken for one.
bool IsSameDirectory(const QString& a, const QString& b) {
    const QString na = NormalizeDir(a);
    const QString nb = NormalizeDir(b);
    if (na.isEmpty() || nb.isEmpty()) return false;
    if (na.compare(nb, Qt::CaseInsensitive) == 0) return true;
    const QString ca = QFileInfo(na).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(nb).canonicalFilePath();
}

// The run holds references only, so the files, the link and the copier must outlive it.
BackupRun::BackupRun(CalendarFiles& files, BackupLink& link, FileCopier& copier)
    : files_(files), link_(link), copier_(copier) {}

// The checks come before anything is closed or copied, so an early return leaves the data files as
// they were. Nothing means no copying began, Stopped that it was broken off or could not start,
// and EndProgram is left for the caller to act on.
BackupEnd BackupRun::Execute(BackupRole role, const QString& backupDir, bool silent) {
    Host& host = files_.host;
    const QString dir = ExpandBackupDir(backupDir);
    const QString dataDir = NormalizeDir(files_.place.dataDir);
    if (IsSameDirectory(dir, dataDir)) {
        // The automatic backup at exit never ends the program: it simply does not run.
        if (silent) return BackupEnd::Nothing;
        for (const QString& text : kGuard) host.Message(text, MsgStyle::Critical, QString());
        return BackupEnd::EndProgram;
    }
    // Leftovers of an earlier run would stop the loops at once or reopen the set without need.
    cancelled_ = false;
    aborted_ = false;
    restorePending_ = false;
    if (dir.isEmpty()) return BackupEnd::Nothing;

    QString confirm = kConfirmBackup;
    // A backup the user starts skips this check and goes straight to the question.
    if (role == BackupRole::Restore || silent) {
        // A restore looks for data files where it copies them from: the data directory always
        // has some, so looking there would let an empty or wrong location through.
        if (!HasDataFiles(role == BackupRole::Restore ? dir : dataDir)) {
            if (!silent) host.Message(kNoDataFiles, MsgStyle::Exclamation, QString());
            return BackupEnd::Nothing;
        }
        if (role == BackupRole::Restore) confirm = kConfirmRestore;
    }
    if (!silent) {
        if (host.Message(confirm, MsgStyle::OkCancel + MsgStyle::Question, QString()) != Answer::Ok)
            return BackupEnd::Nothing;
        // The directory is stored as soon as the user agrees, so it is remembered even when the
        // copying fails later.
        WriteSetting(files_.place, Setting::BackupDir, dir);
    } else if (!QFileInfo(dir).isDir()) {
        // A silent run does not create its directory; one that is absent, such as an unmounted
        // drive, just means no backup this time.
        return BackupEnd::Nothing;
    }

    running_ = true;
    role_ = role;
    // It lives until Execute returns, so the hourglass goes away on every path, an exception
    // included.
    PointerReset reset(host);
    const BackupEnd end = role == BackupRole::Backup ? Backup(dir) : Restore(dir);
    running_ = false;
    return end;
}

BackupEnd BackupRun::Backup(const QString& backupDir) {
    Host& host = files_.host;
    const QString dataDir = NormalizeDir(files_.place.dataDir);
    if (!link_.CloseDataFiles()) {
        host.Message(kCannotClose, MsgStyle::Exclamation, QString());
        link_.ReopenDataFiles();
        return BackupEnd::Stopped;
    }
    // The remains of an older backup go before the begin marker is written, so its end marker
    // cannot vouch for the new copy.
    PrepareMedium(backupDir);
    host.SetPointer(Pointer::Hourglass);

    // The marker is the first thing written, so a missing directory is noticed here and Handle
    // offers to create it. The empty list and the index 0 do no harm, as Handle reads them only
    // for a restore.
    auto writeMarker = [&](const QString& marker) {
        for (;;) {
            bool retry = false;
            const CopyError e = copier_.WriteEmpty(backupDir + marker);
            if (Handle(BackupRole::Backup, e, backupDir, marker, {}, 0, retry) == Action::Abort)
                return false;
            if (!retry) return true;
        }
    };
    if (!writeMarker(QLatin1String(kBeginMarker))) return BackupEnd::Stopped;

    const QStringList list = BackupFileList(files_.engine, dataDir);
    if (onFileList) onFileList(list);
    for (int i = 0; i < list.size(); ++i) {
        // The percentage counts the current file as done: of 14 files the first shows 7, the
        // seventh 50 and the last 100.
        if (onProgress) onProgress((i + 1) * 100 / int(list.size()), list[i], i);
        host.ProcessEvents();
        // Checked right after the events, since a cancel can arrive while they are handled. A file
        // already being copied is finished first.
        if (cancelled_) break;
        if (CopyOne(BackupRole::Backup, dataDir, backupDir, list[i], list, i) == Action::Abort)
            break;
    }
    // A cancelled backup gets no end marker, so a later restore does not take it for complete. If
    // writing this marker is aborted, cancelled_ is set and the result below is Stopped.
    if (!cancelled_) writeMarker(QLatin1String(kEndMarker));
    // Every way out opens the data files again; an abort already has.
    if (!aborted_) link_.ReopenDataFiles();
    return cancelled_ ? BackupEnd::Stopped : BackupEnd::Done;
}

BackupEnd BackupRun::Restore(const QString& backupDir) {
    Host& host = files_.host;
    const QString dataDir = NormalizeDir(files_.place.dataDir);
    // Read before the files are replaced, as FinishRestore needs the old name to find out whether
    // the restored set is called something else.
    nameBeforeRestore_ = link_.SetName();
    // An open handle must never have its file replaced under it.
    if (!link_.CloseDataFiles()) {
        host.Message(kCannotClose, MsgStyle::Exclamation, QString());
        link_.ReopenDataFiles();
        return BackupEnd::Stopped;
    }
    host.SetPointer(Pointer::Hourglass);
    // The list comes from the backup, so side files that exist only there are copied as well.
    const QStringList list = BackupFileList(files_.engine, backupDir);
    if (onFileList) onFileList(list);
    for (int i = 0; i < list.size(); ++i) {
        if (onProgress) onProgress((i + 1) * 100 / int(list.size()), list[i], i);
        host.ProcessEvents();
        if (cancelled_) break;
        if (CopyOne(BackupRole::Restore, backupDir, dataDir, list[i], list, i) == Action::Abort)
            break;
    }
    // Part-way or whole, the set is opened again with whatever is there now.
    restorePending_ = true;
    return cancelled_ ? BackupEnd::Stopped : BackupEnd::Done;
}

// The flag is cleared first, so a second call does nothing. The entry is renamed only when the
// names differ in more than letter case.
void BackupRun::FinishRestore() {
    if (!restorePending_) return;
    restorePending_ = false;
    const QString restored = link_.OpenRestoredSet();
    if (restored.compare(nameBeforeRestore_, Qt::CaseInsensitive) != 0)
        link_.RenameSetEntry(nameBeforeRestore_, restored);
}

// Repeats the same file for as long as Handle asks for it, and checks anew each time whether the
// set is in use. The callers compare the result only with Abort, so Skip and Continue both lead to
// the next file.
BackupRun::Action BackupRun::CopyOne(BackupRole role, const QString& fromDir, const QString& toDir,
                                     const QString& name, const QStringList& list, int index) {
    const QString backupDir = role == BackupRole::Backup ? toDir : fromDir;
    for (;;) {
        CopyError error = CopyError::None;
        // Both roles ask about the set in the data directory, which is the source of a backup and
        // the target of a restore.
        const QFileInfo info(name);
        // Before a database is copied, no other program may have its set open: a copy of a
        // set being written is not a database, and a set replaced under a program loses what
        // it writes next.
        if (info.suffix().compare(QStringLiteral("isd"), Qt::CaseInsensitive) == 0 &&
            IsOurFileSet(info.completeBaseName()) &&
            FileSetInUse(role == BackupRole::Backup ? fromDir : toDir, info.completeBaseName()))
            error = CopyError::FileAlreadyOpen;
        else
            error = CopyFile(FindFileNoCase(fromDir, name), toDir, name);
        bool retry = false;
        const Action action = Handle(role, error, backupDir, name, list, index, retry);
        if (!retry) return action;
    }
}

CopyError BackupRun::CopyFile(const QString& from, const QString& toDir, const QString& name) {
    // An existing file is found in any letter case and keeps its spelling, so no second copy
    // appears beside it. The scratch file lies in the same directory, which the rename needs.
    const QString target = FindFileNoCase(toDir, name);
    const QString part = target + kPartSuffix;
    QFile::remove(part);
    CopyError error = copier_.Copy(from, part, [this] { files_.host.ProcessEvents(); });
    if (error == CopyError::None) {
        // A log or journal left beside an older database would be applied to this one.
        if (QFileInfo(name).suffix().compare(QStringLiteral("isd"), Qt::CaseInsensitive) == 0)
            for (const QString& side : isam::SideFiles(target)) QFile::remove(side);
        // Up to here the old file under the real name is untouched, so a failed copy costs only
        // the scratch file removed below.
        error = copier_.Rename(part, target);
    }
    if (error != CopyError::None) QFile::remove(part);
    return error;
}

// Turns an outcome into an action, asking the user where there is a choice. With `retry` set the
// caller must try the same file again, whatever action is returned. A case that leaves the switch
// by `break` ends in Abort.
BackupRun::Action BackupRun::Handle(BackupRole role, CopyError error, const QString& backupDir,
                                    const QString& name, const QStringList& list, int index,
                                    bool& retry) {
    Host& host = files_.host;
    retry = false;
    switch (error) {
        case CopyError::None:
            return Action::Continue;
        case CopyError::FileNotFound: {
            if (role == BackupRole::Backup) return Action::Skip;
            // A set spread over several media: the first ones have "boj.mrk" and no "eoj.mrk".
            // A medium holds a run of the list, so a file missing while a later one is here was
            // missing from the data directory, and the next medium would not have it either.
            if (!Exists(backupDir, QLatin1String(kBeginMarker)) ||
                Exists(backupDir, QLatin1String(kEndMarker)))
                return Action::Skip;
            for (int later = index + 1; later < list.size(); ++later)
                if (Exists(backupDir, list[later])) return Action::Skip;
            // Ok looks for the same file again on the medium now inserted. Cancel gives up this
            // file only, and the restore goes on with the next.
            retry = host.Message(name.toUpper() + kNextDiskette,
                                 MsgStyle::OkCancel + MsgStyle::Question, QString()) == Answer::Ok;
            return Action::Skip;
        }
        case CopyError::DiskFull:
            if (host.Message(kDisketteFull, MsgStyle::OkCancel + MsgStyle::Exclamation,
                             QString()) != Answer::Ok)
                break;
            // A backup clears older data files from the medium before the same file is tried
            // again; a restore writes to the data directory, which must not be cleared.
            if (role == BackupRole::Backup) PrepareMedium(backupDir);
            retry = true;
            return Action::Continue;
        case CopyError::DiskNotReady:
            // Cancel gives a way out to someone without a medium at hand.
            if (host.Message(CopyErrorText(error), MsgStyle::OkCancel + MsgStyle::Exclamation,
                             QString()) != Answer::Ok)
                break;
            retry = true;
            return Action::Continue;
        case CopyError::PathNotFound:
            if (role == BackupRole::Backup) {
                // Trailing slashes are cut for display only, so "/mnt/copies/" is shown as
                // "/mnt/copies", while the root keeps its single slash.
                QString shown = backupDir;
                while (shown.size() > 1 && shown.endsWith(u'/')) shown.chop(1);
                if (host.Message(
                        "The directory ... " + shown + " ... does not exist, should we create it?",
                        MsgStyle::OkCancel + MsgStyle::Question, QString()) != Answer::Ok)
                    break;
                if (QDir().mkpath(backupDir) && QFileInfo(backupDir).isDir()) {
                    retry = true;
                    return Action::Continue;
                }
                host.Message(kInvalidPath, MsgStyle::Exclamation, QString());
                break;
            }
            // PathNotFound has no text of its own in CopyErrorText, so the access text is shown
            // instead.
            host.Message(CopyErrorText(CopyError::PathFileAccess), MsgStyle::Exclamation,
                         QString());
            break;
        default:
            host.Message(CopyErrorText(error), MsgStyle::Exclamation, QString());
            break;
    }
    Abort();
    return Action::Abort;
}

bool BackupRun::FileSetInUse(const QString& dir, const QString& name) {
    // Our own exclusive open is refused while any other handle has the set open; opened and
    // closed again it also leaves the set as one file, its log written back.
    isam::Handle h = isam::kNoHandle;
    const int code = RetryWhileBusy(files_.host, [&] {
        return files_.engine.VMXOpen(dir + name, 0, isam::Read_Write_Exclusive, h);
    });
    if (code == isam::code::Ok) {
        files_.engine.VMXClose(h);
        return false;
    }
    // Only a refusal means that someone has the set open. With another failure, such as a missing
    // set, the copy goes ahead and reports its own error.
    return code == isam::code::AccessRefused;
}

// Does nothing where there are no data files. The scratch pattern is needed for names such as
// "category.lst.oravel-part", which "*.is*" does not match.
void BackupRun::PrepareMedium(const QString& backupDir) {
    if (!HasDataFiles(backupDir)) return;
    files_.host.Message(kPreparing, MsgStyle::Information, QString());
    const QStringList patterns = {QStringLiteral("*.is*"), QStringLiteral("category.lst"),
                                  QLatin1String(kEndMarker), "*" + kPartSuffix};
    for (const QString& pattern : patterns) DeleteMatchingFiles(backupDir, pattern);
}

// Setting aborted_ keeps Backup from opening the data files a second time, and cancelled_ makes
// the run end as Stopped.
void BackupRun::Abort() {
    cancelled_ = true;
    aborted_ = true;
    // A restore opens the set as a whole afterwards, whatever was copied.
    if (role_ == BackupRole::Backup) link_.ReopenDataFiles();
}

// A pending restore is finished here even when it was stopped part-way, because its data files are
// still closed at that point.
BackupEnd RunBackup(CalendarFiles& files, BackupLink& link, BackupRole role,
                    const QString& backupDir, bool silent, FileCopier& copier) {
    BackupRun run(files, link, copier);
    const BackupEnd end = run.Execute(role, backupDir, silent);
    if (end == BackupEnd::EndProgram)
        throw EndProgram(QStringLiteral("backup directory is the data directory"));
    if (run.RestorePending()) run.FinishRestore();
    return end;
}

// Reads the setting directly instead of calling BackupDirectoryFor, so the default directory never
// starts an automatic backup. The answer is true once a run has got under way, even if it was
// stopped.
bool RunAutoBackup(CalendarFiles& files, BackupLink& link, FileCopier& copier) {
    const QString value = ReadSetting(files.place, Setting::BackupDir);
    if (value.trimmed().isEmpty() || HasDriveLetter(value)) return false;
    const QString dir = ExpandBackupDir(value);
    if (!QFileInfo(dir).isDir() || IsSameDirectory(dir, files.place.dataDir)) return false;
    return RunBackup(files, link, BackupRole::Backup, dir, true, copier) != BackupEnd::Nothing;
}

}  // namespace oravel
