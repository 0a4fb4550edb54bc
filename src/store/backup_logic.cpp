#include "store/backup_logic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/fs/file_modes.h"
#include "platform/fs/text_files.h"
#include "platform/isam/file_set_files.h"
#include "platform/isam/snapshot.h"
#include "store/records.h"
#include "store/settings.h"

namespace oravel {

namespace {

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
const QString kUnknownOwner = QStringLiteral("Unknown Owner");
const QString kOnlyRegularFiles =
    QStringLiteral(" is a symbolic link or not a regular file.  Oravel copies only regular files.");
const QString kAborted = QStringLiteral("  Operation Aborted.");
const QString kNothingRestored = QStringLiteral("  Nothing was restored.");
const QString kBackupLeftAlone = QStringLiteral("  The backup in %1 was left as it is.");

// What the backup creates is the user's alone: files 0600, and group access only where the
// set's own file is shared with its group.
constexpr unsigned kPrivateFile = 0600;
constexpr unsigned kGroupReadWrite = S_IRGRP | S_IWGRP;

// The scratch name a file is copied under before it takes its real name.
const QString kPartSuffix = QStringLiteral(".oravel-part");

// The file sets of a calendar set, then its text files, then the companion's file set.
const char* const kFileSets[] = {kApptSet, kTodoSet, kPhoneSet, kYPhoneSet, kDocSet};
const char* const kTextFiles[] = {"category.lst", "reports.iss", "reports.isr", "options.iss"};
const char kBillingsSet[] = "Billings";

bool IsOurFileSet(const QString& base) {
    for (const char* set : kFileSets)
        if (base.compare(QLatin1String(set), Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool HasDataFiles(const QString& dir) {
    return !QDir(dir).entryList({QStringLiteral("*.is*")}, QDir::Files | QDir::Hidden).isEmpty();
}

bool Exists(const QString& dir, const QString& name) {
    return QFileInfo::exists(FindFileNoCase(dir, name));
}

bool IsDatabaseName(const QString& name) {
    return QFileInfo(name).suffix().compare(QStringLiteral("isd"), Qt::CaseInsensitive) == 0;
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// The mode of `path` itself (a link not followed); nothing when it does not exist.
std::optional<mode_t> OwnMode(const QString& path) {
    struct stat st {};
    if (::lstat(Native(path).constData(), &st) != 0) return std::nullopt;
    return st.st_mode;
}

// The permission bits of a copy: private, with the group access of `reference` (the set's own
// file) when the group may write it, as in a set shared with colleagues. Group read alone is
// what the usual umask leaves on any file, not a sign that the set is shared.
unsigned CopyMode(const QString& reference) {
    const std::optional<mode_t> mode = OwnMode(reference);
    const bool shared = mode && S_ISREG(*mode) && (*mode & S_IWGRP);
    return kPrivateFile | (shared ? unsigned(*mode) & kGroupReadWrite : 0u);
}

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
        case ELOOP:
            return CopyError::SymbolicLink;
        default:
            return CopyError::DeviceIO;
    }
}

void SyncDirectoryOf(const QString& path) {
    const int fd = ::open(Native(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A source that is missing is "file not found"; any other failure is the file systems'.
CopyError SourceError(int e) { return e == ENOENT ? CopyError::FileNotFound : FromErrno(e); }

class SystemCopier : public FileCopier {
  public:
    CopyError Copy(const QString& from, const QString& to, unsigned mode,
                   const std::function<void()>& tick) override {
        // O_NONBLOCK: a FIFO in the file's place must not hang the open.
        const int in =
            ::open(Native(from).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (in < 0) return SourceError(errno);
        struct stat st {};
        if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(in);
            return CopyError::BadFileName;
        }
        const int out = CreatePrivate(to, mode);
        if (out < 0) {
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
            for (ssize_t done = 0; done < got;) {
                const ssize_t put = ::write(out, buffer.data() + done, size_t(got - done));
                if (put < 0 && errno == EINTR) continue;
                if (put < 0) {
                    result = FromErrno(errno);
                    break;
                }
                done += put;
            }
            if (result != CopyError::None) break;
            sinceTick += got;
            if (tick && sinceTick >= (qint64(4) << 20)) {
                sinceTick = 0;
                tick();
            }
        }
        // The copy must be on the medium before it takes the real name.
        if (result == CopyError::None && ::fsync(out) != 0) result = FromErrno(errno);
        if (::close(out) != 0 && result == CopyError::None) result = FromErrno(errno);
        ::close(in);
        return result;
    }

    CopyError CopyDatabase(const QString& from, const QString& to, unsigned mode,
                           const std::function<void()>& tick, QString& problem) override {
        // Told apart here: after this, a missing name is the destination's directory.
        if (!OwnMode(from)) return SourceError(errno);
        const isam::SnapshotResult r = isam::SnapshotDatabase(from, to, mode, tick);
        problem = r.detail;
        if (r.busy) return CopyError::Busy;
        if (r.damaged) return CopyError::Damaged;
        if (r.error == EINVAL) return CopyError::BadFileName;
        return r.error == 0 ? CopyError::None : FromErrno(r.error);
    }

    CopyError Rename(const QString& from, const QString& to) override {
        if (::rename(Native(from).constData(), Native(to).constData()) != 0)
            return FromErrno(errno);
        SyncDirectoryOf(to);
        return CopyError::None;
    }

    CopyError WriteEmpty(const QString& path, unsigned mode) override {
        const int fd = ::open(Native(path).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, kPrivateFile);
        if (fd < 0) return FromErrno(errno);
        CopyError result =
            ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0 ? CopyError::None : FromErrno(errno);
        if (::close(fd) != 0 && result == CopyError::None) result = FromErrno(errno);
        if (result == CopyError::None) SyncDirectoryOf(path);
        return result;
    }

  private:
    // A new file with exactly the bits `mode` (the umask would take group bits away); a link or
    // a file in its place is refused.
    static int CreatePrivate(const QString& path, unsigned mode) {
        const int fd = ::open(Native(path).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFile);
        if (fd >= 0 && ::fchmod(fd, mode) != 0) {
            const int e = errno;
            ::close(fd);
            errno = e;
            return -1;
        }
        return fd;
    }
};

// What a failed database check says: on a backup the data file is damaged (its snapshot is
// consistent by construction), on a restore the backup's copy is.
QString DamagedText(BackupRole role, const QString& name, const QString& problem) {
    const QString found = problem.isEmpty() ? QString() : " (" + problem + ")";
    if (role == BackupRole::Backup)
        return "The data file " + name.toUpper() + " fails the database check" + found +
               " and was not backed up.";
    return "The backup copy of " + name.toUpper() + " fails the database check" + found + ".";
}

}  // namespace

FileCopier& SystemFileCopier() {
    static SystemCopier copier;
    return copier;
}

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
        case CopyError::SymbolicLink:
        case CopyError::Damaged:
        case CopyError::Busy:
            break;
    }
    return QString();
}

QStringList BackupFileList(const QString& sourceDir) {
    const QString dir = NormalizeDir(sourceDir);
    QStringList list;
    auto add = [&](const QString& name) {
        for (const QString& had : list)
            if (had.compare(name, Qt::CaseInsensitive) == 0) return;
        list << name;
    };
    auto addSet = [&](const QString& set) {
        // The two files every set has, in the spelling found on disk.
        const isam::FileSetPaths paths = isam::LocateFileSet(dir + set);
        add(QFileInfo(paths.database).fileName());
        add(QFileInfo(paths.lock).fileName());
    };
    for (const char* set : kFileSets) addSet(QLatin1String(set));
    for (const char* text : kTextFiles)
        add(QFileInfo(FindFileNoCase(dir, QLatin1String(text))).fileName());
    addSet(QLatin1String(kBillingsSet));
    return list;
}

bool HasDriveLetter(const QString& value) {
    static const QRegularExpression drive(QStringLiteral("^\\s*[A-Za-z]:"));
    return drive.match(value).hasMatch();
}

QString ExpandBackupDir(const QString& typed) {
    QString dir = typed.trimmed();
    if (dir == u'~' || dir.startsWith(QStringLiteral("~/"))) dir = QDir::homePath() + dir.mid(1);
    return NormalizeDir(dir);
}

std::optional<QString> BackupOfOtherSet(const QString& dir, const QString& setName) {
    const QString appt = FindFileNoCase(dir, QLatin1String(kApptSet) + QStringLiteral(".isd"));
    const std::optional<QString> owner = isam::ReadDatabaseNote(appt, QStringLiteral("Owner"));
    if (!owner) return std::nullopt;
    // Set names are compared as the caption shows them: leading blanks removed.
    static const QRegularExpression leading(QStringLiteral("^\\s+"));
    QString other = *owner;
    other.remove(leading);
    QString own = setName;
    own.remove(leading);
    if (other == own) return std::nullopt;
    return other.isEmpty() ? kUnknownOwner : other;
}

QString BackupDirectoryFor(const SettingsPlace& place, const std::optional<QString>& setName) {
    const QString value = ReadSetting(place, Setting::BackupDir);
    if (!value.trimmed().isEmpty() && !HasDriveLetter(value)) {
        const QString dir = ExpandBackupDir(value);
        if (!setName || !BackupOfOtherSet(dir, *setName)) return dir;
    }
    QString name = QDir(QDir::cleanPath(place.dataDir)).dirName();
    if (name.isEmpty() || name == u'.' || name == u'/') name = QStringLiteral("default");
    return NormalizeDir(QDir::homePath() + QStringLiteral("/oravel-backup/") + name);
}

bool IsSameDirectory(const QString& a, const QString& b) {
    const QString na = NormalizeDir(a);
    const QString nb = NormalizeDir(b);
    if (na.isEmpty() || nb.isEmpty()) return false;
    if (na.compare(nb, Qt::CaseInsensitive) == 0) return true;
    const QString ca = QFileInfo(na).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(nb).canonicalFilePath();
}

BackupRun::BackupRun(CalendarFiles& files, BackupLink& link, FileCopier& copier)
    : files_(files), link_(link), copier_(copier) {}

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
    cancelled_ = false;
    aborted_ = false;
    restorePending_ = false;
    if (dir.isEmpty()) return BackupEnd::Nothing;

    QString confirm = kConfirmBackup;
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
    } else if (!QFileInfo(dir).isDir()) {
        return BackupEnd::Nothing;
    }
    // `Backup Dir` is one setting for every set: the directory may hold another set's backup.
    if (role == BackupRole::Backup && !MayReplace(dir, silent)) return BackupEnd::Nothing;
    if (!silent) WriteSetting(files_.place, Setting::BackupDir, dir);

    running_ = true;
    role_ = role;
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
    const QStringList list = BackupFileList(dataDir);
    // A damaged data file is found before the medium is cleared, so the last good backup on it
    // is kept.
    if (!FilesAreSound(BackupRole::Backup, dataDir, list, backupDir)) {
        link_.ReopenDataFiles();
        return BackupEnd::Stopped;
    }
    PrepareMedium(backupDir, false);
    BusyPointer busy(host);

    auto writeMarker = [&](const QString& marker) {
        for (;;) {
            bool retry = false;
            failedPath_ = backupDir + marker;
            const CopyError e = copier_.WriteEmpty(failedPath_, kPrivateFile);
            if (Handle(BackupRole::Backup, e, backupDir, marker, {}, 0, retry) == Action::Abort)
                return false;
            if (!retry) return true;
        }
    };
    if (!writeMarker(QLatin1String(kBeginMarker))) return BackupEnd::Stopped;

    if (onFileList) onFileList(list);
    for (int i = 0; i < list.size(); ++i) {
        if (onProgress) onProgress((i + 1) * 100 / int(list.size()), list[i], i);
        host.ProcessEvents();
        if (cancelled_) break;
        if (CopyOne(BackupRole::Backup, dataDir, backupDir, list[i], list, i) == Action::Abort)
            break;
    }
    if (!cancelled_) writeMarker(QLatin1String(kEndMarker));
    // Every way out opens the data files again; an abort already has.
    if (!aborted_) link_.ReopenDataFiles();
    return cancelled_ ? BackupEnd::Stopped : BackupEnd::Done;
}

BackupEnd BackupRun::Restore(const QString& backupDir) {
    Host& host = files_.host;
    const QString dataDir = NormalizeDir(files_.place.dataDir);
    nameBeforeRestore_ = link_.SetName();
    BusyPointer busy(host);
    const QStringList list = BackupFileList(backupDir);
    // A damaged or foreign backup is found before anything is closed or overwritten.
    if (!FilesAreSound(BackupRole::Restore, backupDir, list, backupDir)) return BackupEnd::Nothing;
    // An open handle must never have its file replaced under it.
    if (!link_.CloseDataFiles()) {
        host.Message(kCannotClose, MsgStyle::Exclamation, QString());
        link_.ReopenDataFiles();
        return BackupEnd::Stopped;
    }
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

void BackupRun::FinishRestore() {
    if (!restorePending_) return;
    restorePending_ = false;
    const QString restored = link_.OpenRestoredSet();
    if (restored.compare(nameBeforeRestore_, Qt::CaseInsensitive) != 0)
        link_.RenameSetEntry(nameBeforeRestore_, restored);
}

BackupRun::Action BackupRun::CopyOne(BackupRole role, const QString& fromDir, const QString& toDir,
                                     const QString& name, const QStringList& list, int index) {
    const QString backupDir = role == BackupRole::Backup ? toDir : fromDir;
    for (;;) {
        CopyError error = CopyError::None;
        const QFileInfo info(name);
        // Before a database is copied, no other program may have its set open: a set replaced
        // under a program loses what it writes next, and on a backup it keeps the rule that a
        // set in use is not copied (the snapshot would be sound even so).
        if (IsDatabaseName(name) && IsOurFileSet(info.completeBaseName()) &&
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
    const QString target = FindFileNoCase(toDir, name);
    const QString part = target + kPartSuffix;
    // The set's own file gives the copy its group access: on a backup the data file, on a
    // restore the data file it replaces (or, for a new one, the backup's).
    const bool backup = role_ == BackupRole::Backup;
    const unsigned mode = CopyMode(backup || !OwnMode(target) ? from : target);
    const auto tick = [this] { files_.host.ProcessEvents(); };
    failedPath_ = from;
    CopyError error = CopyError::None;
    if (IsDatabaseName(name)) {
        // The data files of this process are closed (CloseDataFiles): the snapshot's own
        // connection to them cannot drop the engine's locks when it closes. The outcome is in
        // `error`; the code only tells the retry whether to go on.
        (void)RetryWhileBusy(files_.host, [&] {
            QFile::remove(part);
            error = copier_.CopyDatabase(from, part, mode, tick, problem_);
            return error == CopyError::Busy ? isam::code::Busy : isam::code::Ok;
        });
    } else {
        QFile::remove(part);
        error = copier_.Copy(from, part, mode, tick);
    }
    if (error == CopyError::None) {
        // A log or journal left beside an older database would be applied to this one.
        if (IsDatabaseName(name))
            for (const QString& side : isam::SideFiles(target)) QFile::remove(side);
        error = copier_.Rename(part, target);
    }
    if (error != CopyError::None)
        for (const QString& scratch : QStringList{part} + isam::SideFiles(part))
            QFile::remove(scratch);
    return error;
}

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
            retry = host.Message(name.toUpper() + kNextDiskette,
                                 MsgStyle::OkCancel + MsgStyle::Question, QString()) == Answer::Ok;
            return Action::Skip;
        }
        case CopyError::DiskFull:
            if (host.Message(kDisketteFull, MsgStyle::OkCancel + MsgStyle::Exclamation,
                             QString()) != Answer::Ok)
                break;
            if (role == BackupRole::Backup && !PrepareMedium(backupDir, true)) break;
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
                QString shown = backupDir;
                while (shown.size() > 1 && shown.endsWith(u'/')) shown.chop(1);
                if (host.Message(
                        "The directory ... " + shown + " ... does not exist, should we create it?",
                        MsgStyle::OkCancel + MsgStyle::Question, QString()) != Answer::Ok)
                    break;
                // Private (0700) whatever the umask, as every directory the program makes.
                if (MakeDirectories(backupDir)) {
                    retry = true;
                    return Action::Continue;
                }
                host.Message(kInvalidPath, MsgStyle::Exclamation, QString());
                break;
            }
            host.Message(CopyErrorText(CopyError::PathFileAccess), MsgStyle::Exclamation,
                         QString());
            break;
        case CopyError::SymbolicLink:
            host.Message(failedPath_ + kOnlyRegularFiles + kAborted, MsgStyle::Exclamation,
                         QString());
            break;
        case CopyError::Damaged:
            host.Message(DamagedText(role, name, problem_) + kAborted, MsgStyle::Exclamation,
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
        CloseAfterLooking(files_.engine, h);
        return false;
    }
    return code == isam::code::AccessRefused;
}

bool BackupRun::PrepareMedium(const QString& backupDir, bool ask) {
    if (!HasDataFiles(backupDir)) return true;
    if (ask && !MayReplace(backupDir, false)) return false;
    files_.host.Message(kPreparing, MsgStyle::Information, QString());
    const QStringList patterns = {QStringLiteral("*.is*"), QStringLiteral("category.lst"),
                                  QLatin1String(kEndMarker), "*" + kPartSuffix};
    for (const QString& pattern : patterns) DeleteMatchingFiles(backupDir, pattern);
    return true;
}

bool BackupRun::MayReplace(const QString& backupDir, bool silent) {
    const std::optional<QString> other = BackupOfOtherSet(backupDir, link_.SetName());
    if (!other) return true;
    Host& host = files_.host;
    const QString held = "The backup location " + backupDir +
                         " holds a backup of the calendar set \"" + *other + "\".";
    if (silent) {
        host.Message("No backup was made at exit.  " + held, MsgStyle::Exclamation, QString());
        return false;
    }
    return host.Message(held + "  A backup of \"" + link_.SetName() +
                            "\" there deletes it.  Click 'OK' to replace it, or 'Cancel' to "
                            "keep it and choose another location.",
                        MsgStyle::OkCancel + MsgStyle::Question, QString()) == Answer::Ok;
}

bool BackupRun::FilesAreSound(BackupRole role, const QString& dir, const QStringList& list,
                              const QString& backupDir) {
    Host& host = files_.host;
    const bool restore = role == BackupRole::Restore;
    for (const QString& name : list) {
        const QString path = FindFileNoCase(dir, name);
        const std::optional<mode_t> mode = OwnMode(path);
        if (!mode) continue;  // on another medium, or not backed up
        QString text;
        if (!S_ISREG(*mode)) {
            text = path + kOnlyRegularFiles;
        } else if (IsDatabaseName(name)) {
            isam::SnapshotResult r;
            // The outcome is in `r`; the code only tells the retry whether to go on.
            (void)RetryWhileBusy(host, [&] {
                // The backup's copies are read whole; the data files quickly, since their
                // snapshots get the whole check again as they are written.
                r = isam::CheckDatabase(
                    path, [&host] { host.ProcessEvents(); },
                    restore ? isam::CheckDepth::Full : isam::CheckDepth::Quick);
                return r.busy ? isam::code::Busy : isam::code::Ok;
            });
            if (r.damaged)
                text = DamagedText(role, name, r.detail);
            else if (r.error != 0)
                text = (restore ? "The backup copy of " : "The data file ") + name.toUpper() +
                       " cannot be read (" + QString::fromLocal8Bit(std::strerror(r.error)) + ").";
        }
        if (!text.isEmpty()) {
            host.Message(text + (restore ? kNothingRestored : kBackupLeftAlone.arg(backupDir)),
                         MsgStyle::Exclamation, QString());
            return false;
        }
    }
    return true;
}

void BackupRun::Abort() {
    cancelled_ = true;
    aborted_ = true;
    // A restore opens the set as a whole afterwards, whatever was copied.
    if (role_ == BackupRole::Backup) link_.ReopenDataFiles();
}

BackupEnd RunBackup(CalendarFiles& files, BackupLink& link, BackupRole role,
                    const QString& backupDir, bool silent, FileCopier& copier) {
    BackupRun run(files, link, copier);
    const BackupEnd end = run.Execute(role, backupDir, silent);
    if (end == BackupEnd::EndProgram)
        throw EndProgram(QStringLiteral("backup directory is the data directory"));
    if (run.RestorePending()) run.FinishRestore();
    return end;
}

bool RunAutoBackup(CalendarFiles& files, BackupLink& link, FileCopier& copier) {
    const QString value = ReadSetting(files.place, Setting::BackupDir);
    if (value.trimmed().isEmpty() || HasDriveLetter(value)) return false;
    const QString dir = ExpandBackupDir(value);
    if (!QFileInfo(dir).isDir() || IsSameDirectory(dir, files.place.dataDir)) return false;
    return RunBackup(files, link, BackupRole::Backup, dir, true, copier) != BackupEnd::Nothing;
}

}  // namespace oravel
