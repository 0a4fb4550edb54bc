// Backup and restore of a calendar set: byte-identical round trips, the markers, the guard
// against copying a directory onto itself, the copy errors with their messages and actions,
// media that fill up (simulated, and for real on a small tmpfs), and runs that stop part-way.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <functional>
#include <vector>

#include "platform/host/scripted_host.h"
#include "store/backup_logic.h"
#include "store/calendar_set_open.h"
#include "store/records.h"
#include "store/settings.h"
#include "support/calendar_set.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

namespace code = isam::code;

const QString kConfirmBackup =
    "You are about to copy the Oravel datafiles currently in use TO your backup location.  "
    "ORAVEL FILES LOCATED IN YOUR BACKUP LOCATION WILL BE OVERWRITTEN.  Click 'OK' to confirm";
const QString kConfirmRestore =
    "You are about to copy the Oravel datafiles from your backup location.  These files will "
    "OVERWRITE the files in your Oravel Data Directory.  Click 'OK' to confirm.";
const QString kDisketteFull =
    "Diskette full ...  Insert next diskette to continue, or Cancel to Abort Operation.";
const QString kPreparing = "Preparing Disk for Backup";
const QString kMediumEnv = "ORAVEL_BACKUP_MEDIUM";

// The main window as the backup sees it: the handles of the fixture's set.
class SetLink : public BackupLink {
  public:
    explicit SetLink(CalendarFiles& f) : files(f) {}
    bool CloseDataFiles() override {
        ++closes;
        const bool ok = CloseCalendarSet(files).ok();
        return ok && !failClose;
    }
    void ReopenDataFiles() override {
        ++reopens;
        OpenAll();
    }
    QString OpenRestoredSet() override {
        ++restoredOpens;
        const OpenedSet opened = OpenCalendarSet(
            files, files.place.dataDir, [](const QString&) { return std::optional<QString>(); });
        EXPECT_EQ(opened.code, code::Ok);
        owner = opened.owner;
        return owner;
    }
    QString SetName() const override { return owner; }
    void RenameSetEntry(const QString& from, const QString& to) override {
        renames << from + " > " + to;
    }
    void OpenAll() {
        const QString& d = files.place.dataDir;
        EXPECT_EQ(OpenOrCreate(files, d + kApptSet, files.appt, kApptFormat), code::Ok);
        EXPECT_EQ(OpenOrCreate(files, d + kTodoSet, files.todo, kTodoFormat), code::Ok);
        EXPECT_EQ(OpenOrCreate(files, d + kPhoneSet, files.phone, kPhoneFormat), code::Ok);
    }

    CalendarFiles& files;
    QString owner = "Test set";
    bool failClose = false;
    int closes = 0;
    int reopens = 0;
    int restoredOpens = 0;
    QStringList renames;
};

// The regular files of a directory, by name.
QMap<QString, QByteArray> Contents(const QString& dir) {
    QMap<QString, QByteArray> contents;
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        contents[name] = test::ReadAll(dir + "/" + name);
    return contents;
}

// A file's bytes as a copy keeps them. A database is copied page by page as a snapshot: every
// page is the original's but for the header fields SQLite stamps on a database it writes (the
// journal mode, the change counter, the schema cookie and the version that wrote it).
QByteArray Unstamped(QByteArray bytes) {
    if (!bytes.startsWith(QByteArray("SQLite format 3", 16))) return bytes;
    for (const auto& [from, to] :
         {std::pair{18, 20}, std::pair{24, 28}, std::pair{40, 44}, std::pair{92, 100}})
        for (int i = from; i < to && i < bytes.size(); ++i) bytes[i] = 0;
    return bytes;
}

// Moves every file of `from` into `to` (both directories exist).
void MoveFiles(const QString& from, const QString& to) {
    for (const QString& name : QDir(from).entryList(QDir::Files | QDir::Hidden)) {
        QFile::remove(to + "/" + name);
        ASSERT_TRUE(QFile::rename(from + "/" + name, to + "/" + name)) << name.toStdString();
    }
}

// The system's copier, failing the copies of one file a number of times with a given error, or
// (with a capacity) behaving like a medium that holds only so many bytes. `duringCopy` runs at
// the first tick of each file's copy (another program at work meanwhile).
class TestCopier : public FileCopier {
  public:
    CopyError Copy(const QString& from, const QString& to, unsigned mode,
                   const std::function<void()>& tick) override {
        return Inject(from, to, tick, [&](const std::function<void()>& t) {
            return SystemFileCopier().Copy(from, to, mode, t);
        });
    }
    CopyError CopyDatabase(const QString& from, const QString& to, unsigned mode,
                           const std::function<void()>& tick, QString& problem) override {
        return Inject(from, to, tick, [&](const std::function<void()>& t) {
            return SystemFileCopier().CopyDatabase(from, to, mode, t, problem);
        });
    }
    CopyError Rename(const QString& from, const QString& to) override {
        return SystemFileCopier().Rename(from, to);
    }
    CopyError WriteEmpty(const QString& path, unsigned mode) override {
        return SystemFileCopier().WriteEmpty(path, mode);
    }

    QString failName;
    CopyError failWith = CopyError::None;
    int failures = 0;
    qint64 capacity = -1;
    QStringList copied;
    std::function<void(const QString& name)> duringCopy;

  private:
    CopyError Inject(const QString& from, const QString& to, const std::function<void()>& tick,
                     const std::function<CopyError(const std::function<void()>&)>& copy) {
        const QString name = QFileInfo(to).fileName().section(".oravel-part", 0, 0);
        if (name.compare(failName, Qt::CaseInsensitive) == 0 && failures > 0) {
            --failures;
            test::WriteAll(to, "partial");  // a torn copy for the caller to remove
            return failWith;
        }
        if (capacity >= 0) {
            qint64 used = 0;
            for (const QFileInfo& f : QDir(QFileInfo(to).path()).entryInfoList(QDir::Files))
                used += f.size();
            if (used + QFileInfo(from).size() > capacity) {
                test::WriteAll(to, "partial");
                return CopyError::DiskFull;
            }
        }
        bool first = true;
        const CopyError e = copy([&] {
            if (first && duringCopy) duringCopy(name);
            first = false;
            if (tick) tick();
        });
        if (e == CopyError::None) copied << name;
        return e;
    }
};

// A host whose person acts when a given message appears (inserts the next diskette).
class ActingHost : public ScriptedHost {
  public:
    Answer Message(const QString& text, int style, const QString& title) override {
        if (onMessage) onMessage(text);
        return ScriptedHost::Message(text, style, title);
    }
    std::function<void(const QString&)> onMessage;
};

// The fixture's set opened again under an acting host (the fixture's handles are closed).
struct ActingSet {
    ActingSet(isam::Engine& engine, CalendarFiles& fixture) : files(engine, host), link(files) {
        files.place = fixture.place;
        CloseCalendarSet(fixture);
        link.OpenAll();
    }
    ActingHost host;
    CalendarFiles files;
    SetLink link;
};

// Runs the test named `filter` again in a private mount namespace, with a tmpfs mounted with
// `options` at `medium` and named in ORAVEL_BACKUP_MEDIUM. False when no such namespace can be
// had here; a failure of the second run fails the test.
bool RunOnOwnMount(const QString& medium, const QString& options, const QString& filter) {
    const QString script =
        QString(
            "mount -t tmpfs -o %1 tmpfs '%2' || exit 77; exec '%3' "
            "--gtest_filter=%4")
            .arg(options, medium, QCoreApplication::applicationFilePath(), filter);
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kMediumEnv, medium);
    child.setProcessEnvironment(env);
    child.start("unshare", {"-rm", "sh", "-c", script});
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit) return false;
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    // unshare itself refused (no user namespaces): nothing of the test ran.
    if (child.exitCode() == 77 || !out.contains("[==========]")) return false;
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    return true;
}

class BackupTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        ApptRecord a;
        a.Type = 1;
        a.Date = "January 05, 1996";
        a.Start_Time = "10:00 AM";
        a.End_Time = "11:00 AM";
        a.Description = "Dentist";
        WriteAppt(a);
        a.Start_Time = "02:00 PM";
        a.Description = "Board meeting";
        WriteAppt(a);
        TodoRecord t;
        t.Date = "January 05, 1996";
        t.Description = "Call the bank";
        t.Priority = "A";
        WriteTodo(t);
        PhoneRecord p;
        p.Name_as_Listed = "Smith, Ann";
        p.Company = "Acme";
        WritePhone(p);
        test::WriteAll(data("category.lst"), "Work\r\nHome\r\n");
        test::WriteAll(data("OPTIONS.ISS"), "[Oravel]\r\nRollover=100\r\n");
        media = NormalizeDir(mediaDir.path());
    }
    QString data(const QString& name) const { return files.place.dataDir + name; }
    QString Media(const QString& name) const { return media + name; }
    // The data files as they are with the set closed.
    QMap<QString, QByteArray> ClosedData() {
        CloseCalendarSet(files);
        QMap<QString, QByteArray> c = Contents(files.place.dataDir);
        link.OpenAll();
        return c;
    }

    SetLink link{files};
    test::TempDir mediaDir;
    QString media;
};

TEST_F(BackupTest, RoundTripGivesBackTheSameBytes) {
    // An earlier backup on the medium is cleared first, unrelated files stay.
    test::WriteAll(Media("appt.isd-wal"), "an old log");
    test::WriteAll(Media("old.isd"), "stale");
    test::WriteAll(Media(kEndMarker), "");
    test::WriteAll(Media("letter.txt"), "mine");

    BackupRun run(files, link);
    QList<int> percents;
    QStringList shown;
    QStringList list;
    run.onFileList = [&](const QStringList& l) { list = l; };
    run.onProgress = [&](int percent, const QString& file, int) {
        percents << percent;
        shown << file;
    };
    ASSERT_EQ(run.Execute(BackupRole::Backup, media), BackupEnd::Done);
    EXPECT_EQ(host.MessageTexts(), QStringList({kConfirmBackup, kPreparing}));
    EXPECT_EQ(ReadSetting(files.place, Setting::BackupDir), media);
    EXPECT_EQ(link.closes, 1);
    EXPECT_EQ(link.reopens, 1);
    EXPECT_NE(files.appt, isam::kNoHandle);
    EXPECT_EQ(host.CurrentPointer(), Pointer::Default);

    // Every file of the list is named in turn with (index + 1) * 100 / count, and events run
    // between the files.
    // Closed, a set is its two files; the text file keeps the spelling it has on disk.
    EXPECT_EQ(list, QStringList({"appt.isd", "appt.ism", "todolist.isd", "todolist.ism",
                                 "phonebk.isd", "phonebk.ism", "yphonebk.isd", "yphonebk.ism",
                                 "infodocs.isd", "infodocs.ism", "category.lst", "reports.iss",
                                 "reports.isr", "OPTIONS.ISS", "billings.isd", "billings.ism"}));
    EXPECT_EQ(shown, list);
    ASSERT_EQ(percents.size(), list.size());
    for (int i = 0; i < list.size(); ++i) EXPECT_EQ(percents[i], (i + 1) * 100 / list.size());
    EXPECT_EQ(percents.last(), 100);
    EXPECT_GE(host.ProcessEventsCalls(), list.size());

    // The markers, the copied files byte for byte, nothing under a scratch name, the missing
    // files (infodocs, billings, reports) skipped.
    const QMap<QString, QByteArray> saved = ClosedData();
    QMap<QString, QByteArray> copied = Contents(media);
    EXPECT_EQ(copied.take(kBeginMarker), QByteArray());
    EXPECT_EQ(copied.take(kEndMarker), QByteArray());
    EXPECT_EQ(copied.take("letter.txt"), "mine");
    EXPECT_EQ(copied.keys(), QStringList({"OPTIONS.ISS", "appt.isd", "appt.ism", "category.lst",
                                          "phonebk.isd", "phonebk.ism", "todolist.isd",
                                          "todolist.ism", "yphonebk.isd", "yphonebk.ism"}));
    for (auto it = copied.begin(); it != copied.end(); ++it)
        EXPECT_EQ(Unstamped(it.value()), Unstamped(saved.value(it.key())))
            << it.key().toStdString();

    // Changes after the backup are undone by the restore.
    ApptRecord extra;
    extra.Type = 1;
    extra.Date = "January 06, 1996";
    extra.Start_Time = "09:00 AM";
    extra.Description = "Added later";
    WriteAppt(extra);
    test::WriteAll(data("category.lst"), "Changed\r\n");
    link.owner = "Renamed since";
    host.ClearRecords();

    ASSERT_EQ(RunBackup(files, link, BackupRole::Restore, media), BackupEnd::Done);
    EXPECT_EQ(host.MessageTexts(), QStringList({kConfirmRestore}));
    EXPECT_EQ(link.restoredOpens, 1);
    EXPECT_EQ(link.reopens, 1) << "the restored set is opened once, by the main window";
    EXPECT_EQ(link.renames, QStringList({"Renamed since > Test set"}));
    EXPECT_EQ(RecordCount(files.appt), 2);
    const QMap<QString, QByteArray> restored = ClosedData();
    for (auto it = copied.begin(); it != copied.end(); ++it)
        EXPECT_EQ(Unstamped(restored.value(it.key())), Unstamped(it.value()))
            << it.key().toStdString();
    for (const QString& name : restored.keys())
        EXPECT_FALSE(name.endsWith(".oravel-part")) << name.toStdString();
}

TEST_F(BackupTest, BackupDirectoryOnTheDataDirectoryEndsTheProgram) {
    const QString dataDir = files.place.dataDir;
    ASSERT_TRUE(QFile::link(dir.path(), mediaDir.file("alias")));
    const QStringList spellings = {dataDir, dataDir.toUpper(), dir.path(), dir.path() + "/./",
                                   mediaDir.file("alias")};
    for (BackupRole role : {BackupRole::Backup, BackupRole::Restore}) {
        for (const QString& spelling : spellings) {
            SCOPED_TRACE(spelling.toStdString());
            host.ClearRecords();
            EXPECT_THROW(RunBackup(files, link, role, spelling), EndProgram);
            EXPECT_EQ(host.MessageTexts(),
                      QStringList({"Oravel has just saved you from a Major Disaster!",
                                   "You are attempting to copy files to the same directory that "
                                   "they are located in.  File Copy Aborted.",
                                   "Program is now going to close.  Please restart and check the "
                                   "backup and restore paths."}));
        }
    }
    EXPECT_EQ(link.closes, 0) << "nothing was touched";
    EXPECT_FALSE(QFile::exists(data(kBeginMarker)));
    // The automatic backup at exit just does not run.
    WriteSetting(files.place, Setting::BackupDir, dir.path());
    host.ClearRecords();
    EXPECT_FALSE(RunAutoBackup(files, link));
    EXPECT_TRUE(host.Messages().isEmpty());
}

// One failure of the copy of "todolist.isd", with the answers given to what is asked.
struct ErrorCase {
    const char* name;
    BackupRole role;
    CopyError error;
    int failures;
    std::vector<Answer> answers;
    QStringList messages;  // after the confirmation
    bool completes;        // the files after it are copied (and a backup ends with "eoj.mrk")
};

TEST_F(BackupTest, CopyErrorsGiveTheirMessageAndAction) {
    auto aborts = [](const char* name, BackupRole role, CopyError e, const char* text) {
        return ErrorCase{name, role, e, 1, {}, {text}, false};
    };
    const ErrorCase cases[] = {
        aborts("bad name or number", BackupRole::Backup, CopyError::BadFileNameOrNumber,
               "Bad file name or number.  Operation Aborted."),
        aborts("bad file mode", BackupRole::Backup, CopyError::BadFileMode,
               "Bad file mode. Operation Aborted."),
        aborts("already open", BackupRole::Backup, CopyError::FileAlreadyOpen,
               "Files Already Open.  Operation Aborted."),
        aborts("device i/o", BackupRole::Backup, CopyError::DeviceIO,
               "Device I/O error.  Operation Aborted."),
        aborts("exists", BackupRole::Backup, CopyError::FileAlreadyExists,
               "File already exists. Operation Aborted."),
        aborts("record length", BackupRole::Backup, CopyError::BadRecordLength,
               "Bad record length. Operation Aborted."),
        aborts("past end", BackupRole::Backup, CopyError::InputPastEnd,
               "Input past end of file.  Operation Aborted."),
        aborts("record number", BackupRole::Backup, CopyError::BadRecordNumber,
               "Bad record number.  Operation Aborted"),
        aborts("bad name", BackupRole::Backup, CopyError::BadFileName,
               "Bad file name.  Operation Aborted"),
        aborts("unavailable", BackupRole::Backup, CopyError::DeviceUnavailable,
               "Device Unavailable.  Operation Aborted"),
        aborts("access", BackupRole::Backup, CopyError::PathFileAccess,
               "Path/File access error.  Operation Aborted"),
        {"not found is skipped", BackupRole::Backup, CopyError::FileNotFound, 1, {}, {}, true},
        {"full, next diskette",
         BackupRole::Backup,
         CopyError::DiskFull,
         1,
         {Answer::Ok},
         {kDisketteFull, kPreparing},
         true},
        {"full, cancel",
         BackupRole::Backup,
         CopyError::DiskFull,
         1,
         {Answer::Cancel},
         {kDisketteFull},
         false},
        {"not ready, then ready",
         BackupRole::Backup,
         CopyError::DiskNotReady,
         2,
         {Answer::Ok, Answer::Ok},
         {"Disk not ready. Please Insert a diskette.", "Disk not ready. Please Insert a diskette."},
         true},
        {"not ready, cancel",
         BackupRole::Backup,
         CopyError::DiskNotReady,
         1,
         {Answer::Cancel},
         {"Disk not ready. Please Insert a diskette."},
         false},
        {"path not found, create",
         BackupRole::Backup,
         CopyError::PathNotFound,
         1,
         {Answer::Ok},
         {"The directory ... " + mediaDir.path() + " ... does not exist, should we create it?"},
         true},
        {"path not found, cancel",
         BackupRole::Backup,
         CopyError::PathNotFound,
         1,
         {Answer::Cancel},
         {"The directory ... " + mediaDir.path() + " ... does not exist, should we create it?"},
         false},
        aborts("restore: device i/o", BackupRole::Restore, CopyError::DeviceIO,
               "Device I/O error.  Operation Aborted."),
        {"restore: full, retry",
         BackupRole::Restore,
         CopyError::DiskFull,
         1,
         {Answer::Ok},
         {kDisketteFull},
         true},
        {"restore: not found on a finished set",
         BackupRole::Restore,
         CopyError::FileNotFound,
         1,
         {},
         {},
         true},
    };
    // A complete backup to restore from.
    ASSERT_EQ(RunBackup(files, link, BackupRole::Backup, media), BackupEnd::Done);
    const QMap<QString, QByteArray> backup = Contents(media);

    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.ClearRecords();
        link.reopens = link.restoredOpens = 0;
        for (const QString& name : QDir(media).entryList(QDir::Files)) QFile::remove(Media(name));
        if (c.role == BackupRole::Restore)
            for (auto it = backup.begin(); it != backup.end(); ++it)
                test::WriteAll(Media(it.key()), it.value());
        TestCopier copier;
        copier.failName = "todolist.isd";
        copier.failWith = c.error;
        copier.failures = c.failures;
        host.QueueAnswer(Answer::Ok);  // the confirmation
        for (Answer a : c.answers) host.QueueAnswer(a);

        const BackupEnd end = RunBackup(files, link, c.role, media, false, copier);
        EXPECT_EQ(end, c.completes ? BackupEnd::Done : BackupEnd::Stopped);
        QStringList expected = {c.role == BackupRole::Backup ? kConfirmBackup : kConfirmRestore};
        expected += c.messages;
        EXPECT_EQ(host.MessageTexts(), expected);
        EXPECT_EQ(host.UnansweredMessages(), int(c.messages.size() - c.answers.size()));
        EXPECT_TRUE(copier.copied.contains("appt.isd"));
        EXPECT_EQ(copier.copied.contains("todolist.isd"),
                  c.completes && c.error != CopyError::FileNotFound);
        EXPECT_EQ(copier.copied.contains("phonebk.isd"), c.completes);
        EXPECT_EQ(host.CurrentPointer(), Pointer::Default);
        // Every way out leaves the set open again, once.
        EXPECT_EQ(link.reopens + link.restoredOpens, 1);
        EXPECT_NE(files.appt, isam::kNoHandle);
        const QString target = c.role == BackupRole::Backup ? media : files.place.dataDir;
        EXPECT_FALSE(QFile::exists(target + "todolist.isd.oravel-part")) << "torn copy removed";
        if (c.role == BackupRole::Backup) {
            EXPECT_EQ(QFile::exists(Media(kEndMarker)), c.completes);
            EXPECT_TRUE(QFile::exists(Media(kBeginMarker)));
        } else {
            // Whatever happened, no data file is torn: each is the backup's or the old one.
            CloseCalendarSet(files);
            EXPECT_EQ(Unstamped(test::ReadAll(data("todolist.isd"))),
                      Unstamped(backup.value("todolist.isd")));
            link.OpenAll();
        }
    }
}

TEST_F(BackupTest, MissingReadOnlyAndBlockedBackupDirectories) {
    // A directory that does not exist is created on request.
    const QString missing = media + "new/set";
    host.QueueAnswer(Answer::Ok);  // confirmation
    host.QueueAnswer(Answer::Cancel);
    EXPECT_EQ(RunBackup(files, link, BackupRole::Backup, missing), BackupEnd::Stopped);
    EXPECT_EQ(host.MessageTexts().value(1),
              "The directory ... " + media + "new/set ... does not exist, should we create it?");
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_EQ(link.reopens, 1);

    host.ClearRecords();
    ASSERT_EQ(RunBackup(files, link, BackupRole::Backup, missing), BackupEnd::Done);
    EXPECT_EQ(host.Messages().size(), 2);
    EXPECT_TRUE(QFile::exists(missing + "/appt.isd"));
    EXPECT_TRUE(QFile::exists(missing + "/" + kEndMarker));

    // A path that cannot become a directory.
    test::WriteAll(Media("blocker"), "a file");
    host.ClearRecords();
    EXPECT_EQ(RunBackup(files, link, BackupRole::Backup, Media("blocker/sub")), BackupEnd::Stopped);
    EXPECT_EQ(host.MessageTexts().mid(2),
              QStringList({"Your DOS Path is invalid ... Backup cannot be handled!"}));

    // A set another program has open is not copied half-written.
    auto other = isam::CreateSqliteEngine();
    isam::Handle h = isam::kNoHandle;
    ASSERT_EQ(other->VMXOpen(data(kTodoSet), 0, isam::Read_Write_Shared, h), code::Ok);
    host.ClearRecords();
    EXPECT_EQ(RunBackup(files, link, BackupRole::Backup, media), BackupEnd::Stopped);
    EXPECT_EQ(host.MessageTexts().mid(1), QStringList({"Files Already Open.  Operation Aborted."}));
    EXPECT_FALSE(QFile::exists(Media("todolist.isd")));
    EXPECT_EQ(other->VMXClose(h), isam::code::Ok);

    // A main window that cannot close its files copies nothing.
    link.failClose = true;
    host.ClearRecords();
    EXPECT_EQ(RunBackup(files, link, BackupRole::Backup, mediaDir.file("other")),
              BackupEnd::Stopped);
    EXPECT_EQ(host.MessageTexts().mid(1),
              QStringList({"These Files are unable to be Copied right now.  File may be already "
                           "in use by another program.."}));
    EXPECT_FALSE(QFileInfo::exists(mediaDir.file("other")));
    EXPECT_NE(files.appt, isam::kNoHandle);
}

TEST_F(BackupTest, RestoreNeedsDataFilesAndConfirmation) {
    ASSERT_EQ(RunBackup(files, link, BackupRole::Backup, media), BackupEnd::Done);
    const QByteArray before = test::ReadAll(data("category.lst"));
    test::WriteAll(Media("category.lst"), "From the backup\r\n");

    host.ClearRecords();
    host.QueueAnswer(Answer::Cancel);
    EXPECT_EQ(RunBackup(files, link, BackupRole::Restore, media), BackupEnd::Nothing);
    EXPECT_EQ(test::ReadAll(data("category.lst")), before);
    EXPECT_EQ(link.closes, 1);

    // A location without data files is refused, even though the data directory has them.
    host.ClearRecords();
    EXPECT_EQ(RunBackup(files, link, BackupRole::Restore, mediaDir.file("empty")),
              BackupEnd::Nothing);
    EXPECT_EQ(host.MessageTexts(),
              QStringList({"Oravel cannot locate any datafiles in this location.  Please check "
                           "your disk or path."}));
    // An empty box does nothing at all.
    host.ClearRecords();
    EXPECT_EQ(RunBackup(files, link, BackupRole::Restore, "  "), BackupEnd::Nothing);
    EXPECT_TRUE(host.Messages().isEmpty());
    EXPECT_EQ(link.closes, 1);
}

TEST_F(BackupTest, AutomaticBackupRunsSilentlyOrNotAtAll) {
    // The old default names a drive, and a directory that does not exist is left alone.
    for (const QString& value :
         {QString("A:\\"), QString("c:\\backup"), QString(), mediaDir.file("absent")}) {
        WriteSetting(files.place, Setting::BackupDir, value);
        EXPECT_FALSE(RunAutoBackup(files, link)) << value.toStdString();
    }
    EXPECT_TRUE(host.Messages().isEmpty());
    EXPECT_EQ(link.closes, 0);
    EXPECT_FALSE(QFileInfo::exists(mediaDir.file("absent")));

    WriteSetting(files.place, Setting::BackupDir, media);
    EXPECT_TRUE(RunAutoBackup(files, link));
    EXPECT_TRUE(host.Messages().isEmpty()) << host.MessageTexts().join('|').toStdString();
    EXPECT_TRUE(QFile::exists(Media(kEndMarker)));
    EXPECT_EQ(test::ReadAll(Media("category.lst")), test::ReadAll(data("category.lst")));
    EXPECT_EQ(link.reopens, 1);
}

// What SQLite itself says of a copy, and how many records it holds (-1 when it cannot tell).
struct DatabaseState {
    QString integrity;
    int records = -1;
};
DatabaseState StateOf(const QString& path) {
    DatabaseState state;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        auto first = [db](const char* sql) {
            sqlite3_stmt* s = nullptr;
            QString text = "error";
            if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK &&
                sqlite3_step(s) == SQLITE_ROW)
                text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, 0)));
            else
                text = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(s);
            return text;
        };
        state.integrity = first("PRAGMA integrity_check");
        bool ok = false;
        const int n = first("SELECT count(*) FROM records").toInt(&ok);
        if (ok) state.records = n;
    }
    sqlite3_close(db);
    return state;
}

// Another program writes the appointments while their copy is being taken: the copy is the
// set as it was when the copy began, whole, and is checked before the backup says it is done.
TEST_F(BackupTest, DatabaseCopyIsASnapshotWhileAnotherProgramWrites) {
    // Big enough for the copy to take several steps: the writer comes in after the first.
    QList<isam::PutItem> items;
    ApptRecord a;
    a.Type = 1;
    a.Date = "March 01, 1996";
    a.Description = QString(400, u'd');
    for (int i = 0; i < 20000; ++i) {
        a.Start_Time = QString::number(i);
        items.push_back({QString("B%1").arg(i, 6, 10, QChar('0')), ToFields(a), isam::put::Write});
    }
    QList<int> codes;
    ASSERT_EQ(engine->VMXPutMany(files.appt, items, codes), code::Ok);
    const int before = RecordCount(files.appt);
    ASSERT_GT(QFileInfo(data("appt.isd")).size() + QFileInfo(data("appt.isd-wal")).size(),
              qint64(8) << 20);

    TestCopier copier;
    QString written;
    copier.duringCopy = [&](const QString& name) {
        if (name != "appt.isd") return;
        QProcess writer;
        writer.start(qEnvironmentVariable("ORAVEL_TEST_HELPER"),
                     {"put-many", data(kApptSet), "W", "1500"});
        ASSERT_TRUE(writer.waitForFinished(120000));
        written = QString::fromLocal8Bit(writer.readAllStandardOutput()).trimmed();
    };
    host.QueueAnswer(Answer::Ok);
    ASSERT_EQ(RunBackup(files, link, BackupRole::Backup, media, false, copier), BackupEnd::Done)
        << host.MessageTexts().join('|').toStdString();
    EXPECT_EQ(written, "1500") << "the writer wrote while the copy was taken";
    EXPECT_EQ(RecordCount(files.appt), before + 1500);
    const DatabaseState copy = StateOf(Media("appt.isd"));
    EXPECT_EQ(copy.integrity, "ok");
    EXPECT_EQ(copy.records, before) << "the set as it was when its copy began";
    EXPECT_FALSE(QFile::exists(Media("appt.isd-wal"))) << "the copy needs no log";
    EXPECT_TRUE(QFile::exists(Media(kEndMarker)));

    // And it restores into a set that opens with every record of that moment.
    host.ClearRecords();
    ASSERT_EQ(RunBackup(files, link, BackupRole::Restore, media), BackupEnd::Done)
        << host.MessageTexts().join('|').toStdString();
    EXPECT_EQ(RecordCount(files.appt), before);
}

// A backup whose databases fail the check is refused before the restore closes or overwrites
// anything, with a message naming the file.
TEST_F(BackupTest, RestoreRefusesADamagedBackupAndChangesNothing) {
    ASSERT_EQ(RunBackup(files, link, BackupRole::Backup, media), BackupEnd::Done);
    const QByteArray good = test::ReadAll(Media("todolist.isd"));
    const int pageSize = (uchar(good[16]) << 8) | uchar(good[17]);
    ASSERT_GE(good.size(), 3 * pageSize);
    QByteArray flipped = good;
    for (int i = pageSize * 2; i < pageSize * 2 + 64; ++i) flipped[i] = char(~flipped[i]);
    const QString foreign = mediaDir.file("foreign.db");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(foreign).constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE t(a); INSERT INTO t VALUES (1);", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    const struct {
        const char* name;
        QByteArray content;
        const char* problem;
    } cases[] = {
        {"a flipped page", flipped, "fails the database check ("},
        {"cut short", good.left(good.size() - pageSize), "fails the database check ("},
        {"not a database", "root:x:0:0:root:/root:/bin/sh\n", "fails the database check ("},
        {"another program's database", test::ReadAll(foreign),
         "fails the database check (not a data file of this program)"},
    };
    const QMap<QString, QByteArray> before = ClosedData();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::WriteAll(Media("todolist.isd"), c.content);
        host.ClearRecords();
        link.closes = 0;
        EXPECT_EQ(RunBackup(files, link, BackupRole::Restore, media), BackupEnd::Nothing);
        ASSERT_EQ(host.MessageTexts().size(), 2);
        EXPECT_TRUE(host.MessageTexts()[1].startsWith("The backup copy of TODOLIST.ISD " +
                                                      QString(c.problem)))
            << host.MessageTexts()[1].toStdString();
        EXPECT_TRUE(host.MessageTexts()[1].endsWith("Nothing was restored."));
        EXPECT_EQ(link.closes, 0) << "the set stays open";
        EXPECT_EQ(link.restoredOpens, 0);
        EXPECT_EQ(ClosedData(), before);
        EXPECT_EQ(host.CurrentPointer(), Pointer::Default);
    }
}

// A damaged data file is found before the medium is cleared: the last good backup stays whole.
TEST_F(BackupTest, ADamagedDataFileLeavesTheLastBackupAsItIs) {
    // Enough records that a page in the middle holds only records, not what an open reads.
    QList<isam::PutItem> items;
    for (int i = 0; i < 3000; ++i)
        items.push_back({QString("k%1").arg(i, 5, 10, QChar('0')),
                         isam::Fields(8, QString(60, 'x')), isam::put::Write});
    QList<int> codes;
    ASSERT_EQ(engine->VMXPutMany(files.todo, items, codes), code::Ok);
    ASSERT_EQ(RunBackup(files, link, BackupRole::Backup, media), BackupEnd::Done);
    const QMap<QString, QByteArray> lastBackup = Contents(media);
    CloseCalendarSet(files);
    QByteArray damaged = test::ReadAll(data("todolist.isd"));
    const int pageSize = (uchar(damaged[16]) << 8) | uchar(damaged[17]);
    const int middle = int(damaged.size() / pageSize / 2) * pageSize;
    for (int i = middle; i < middle + pageSize; ++i) damaged[i] = '\x7f';
    test::WriteAll(data("todolist.isd"), damaged);
    link.OpenAll();
    host.ClearRecords();

    EXPECT_EQ(RunBackup(files, link, BackupRole::Backup, media), BackupEnd::Stopped);
    ASSERT_FALSE(host.MessageTexts().isEmpty());
    const QString said = host.MessageTexts().last();
    EXPECT_TRUE(said.startsWith("The data file TODOLIST.ISD fails the database check ("))
        << said.toStdString();
    EXPECT_TRUE(said.endsWith("The backup in " + media + " was left as it is."))
        << said.toStdString();
    EXPECT_FALSE(host.MessageTexts().contains("Preparing Disk for Backup"));
    EXPECT_EQ(Contents(media), lastBackup);
    EXPECT_EQ(host.CurrentPointer(), Pointer::Default);
}

// Links in the backup directory and in the data directory are refused, never followed: a
// marker link would truncate its target, a data file link would restore another file as data.
TEST_F(BackupTest, SymbolicLinksAreRefusedOnBothSides) {
    ASSERT_EQ(RunBackup(files, link, BackupRole::Backup, media), BackupEnd::Done);
    const QMap<QString, QByteArray> backup = Contents(media);
    const QString victim = mediaDir.file("victim");
    const QByteArray precious = "root:x:0:0:root:/root:/bin/sh\n";
    const struct {
        const char* name;
        BackupRole role;
        QString link;  // made a symbolic link to the victim
        bool emptyMedium;
    } cases[] = {
        {"begin marker", BackupRole::Backup, Media(kBeginMarker), true},
        {"end marker", BackupRole::Backup, Media(kEndMarker), true},
        {"data file of the set", BackupRole::Backup, data("category.lst"), true},
        {"database in the backup", BackupRole::Restore, Media("todolist.isd"), false},
        {"text file in the backup", BackupRole::Restore, Media("category.lst"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& name : QDir(media).entryList(QDir::Files | QDir::System))
            QFile::remove(Media(name));
        if (!c.emptyMedium)
            for (auto it = backup.begin(); it != backup.end(); ++it)
                test::WriteAll(Media(it.key()), it.value());
        const QByteArray saved = test::ReadAll(c.link);
        QFile::remove(c.link);
        test::WriteAll(victim, precious);
        ASSERT_TRUE(QFile::link(victim, c.link));
        const QMap<QString, QByteArray> dataBefore = ClosedData();
        host.ClearRecords();

        const BackupEnd end = RunBackup(files, link, c.role, media);
        EXPECT_EQ(test::ReadAll(victim), precious) << "the link's target is untouched";
        ASSERT_EQ(host.MessageTexts().size(), 2) << host.MessageTexts().join('|').toStdString();
        // A link among the set's files is found before the medium is cleared.
        const bool dataSide = c.link.startsWith(files.place.dataDir);
        const QString expected = c.link +
                                 " is a symbolic link or not a regular file.  Oravel "
                                 "copies only regular files.  " +
                                 (c.role == BackupRole::Restore ? QString("Nothing was restored.")
                                  : dataSide ? "The backup in " + media + " was left as it is."
                                             : QString("Operation Aborted."));
        EXPECT_EQ(host.MessageTexts()[1], expected);
        if (c.role == BackupRole::Backup) {
            EXPECT_EQ(end, BackupEnd::Stopped);
            EXPECT_FALSE(QFile::exists(Media(kEndMarker)) &&
                         !QFileInfo(Media(kEndMarker)).isSymLink());
        } else {
            EXPECT_EQ(end, BackupEnd::Nothing);
            EXPECT_EQ(ClosedData(), dataBefore) << "nothing restored";
        }
        EXPECT_NE(files.appt, isam::kNoHandle);
        QFile::remove(c.link);
        if (!saved.isEmpty()) test::WriteAll(c.link, saved);
    }

    // A FIFO in the backup is not read (which would hang) but refused as well.
    for (auto it = backup.begin(); it != backup.end(); ++it)
        test::WriteAll(Media(it.key()), it.value());
    QFile::remove(Media("todolist.isd"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Media("todolist.isd")).constData(), 0600), 0);
    host.ClearRecords();
    EXPECT_EQ(RunBackup(files, link, BackupRole::Restore, media), BackupEnd::Nothing);
    EXPECT_EQ(host.MessageTexts().value(1),
              Media("todolist.isd") +
                  " is a symbolic link or not a regular file.  Oravel copies "
                  "only regular files.  Nothing was restored.");
}

// What a backup creates is private under the usual umask: a new backup directory 0700, copies
// and markers 0600, with group access only where the set's own file has it.
TEST_F(BackupTest, BackupsArePrivate) {
    const mode_t umaskBefore = ::umask(022);
    auto modeOf = [](const QString& path) {
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        return st.st_mode & 07777;
    };
    ASSERT_EQ(::chmod(QFile::encodeName(data("category.lst")).constData(), 0664), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(data("todolist.isd")).constData(), 0660), 0);
    const QString target = media + "new/set/";
    host.QueueAnswer(Answer::Ok);  // confirmation
    host.QueueAnswer(Answer::Ok);  // create the directory
    ASSERT_EQ(RunBackup(files, link, BackupRole::Backup, target), BackupEnd::Done)
        << host.MessageTexts().join('|').toStdString();
    EXPECT_EQ(modeOf(media + "new"), 0700u);
    EXPECT_EQ(modeOf(target), 0700u);
    const struct {
        const char* name;
        unsigned mode;
    } cases[] = {
        {"appt.isd", 0600},     {"appt.ism", 0600},   {"todolist.isd", 0660}, {"OPTIONS.ISS", 0600},
        {"category.lst", 0660}, {kBeginMarker, 0600}, {kEndMarker, 0600},
    };
    for (const auto& c : cases) EXPECT_EQ(modeOf(target + c.name), c.mode) << c.name;

    // A restore gives a data file the access the set's own file had.
    ASSERT_EQ(::chmod(QFile::encodeName(data("todolist.isd")).constData(), 0600), 0);
    ASSERT_EQ(RunBackup(files, link, BackupRole::Restore, target), BackupEnd::Done);
    EXPECT_EQ(modeOf(data("todolist.isd")), 0600u);
    EXPECT_EQ(modeOf(data("category.lst")), 0660u);
    ::umask(umaskBefore);
}

// `Backup Dir` is one setting for all sets: a backup over another set's backup asks first,
// naming that set, and the window offers this set's own directory instead.
// Anna's backup in `dir`: her appointment file with its note, her categories, the end marker.
void MakeAnnasBackup(isam::Engine& engine, const QString& dir) {
    isam::Handle h = isam::kNoHandle;
    ASSERT_EQ(engine.VMXCreate(dir + kApptSet, 125, 8192, 0, 0, kApptFormat), code::Ok);
    ASSERT_EQ(engine.VMXOpen(dir + kApptSet, 0, isam::Read_Write_Exclusive, h), code::Ok);
    ASSERT_EQ(engine.VMXWriteNote(h, "Owner", "Anna"), code::Ok);
    ASSERT_EQ(engine.VMXClose(h), code::Ok);
    test::WriteAll(dir + "category.lst", "Anna's categories\r\n");
    test::WriteAll(dir + kEndMarker, "");
}

TEST_F(BackupTest, AnotherSetsBackupIsReplacedOnlyWhenThePersonAgrees) {
    ASSERT_NO_FATAL_FAILURE(MakeAnnasBackup(*engine, media));
    const QMap<QString, QByteArray> annas = Contents(media);
    const QString question =
        "The backup location " + media +
        " holds a backup of the calendar set \"Anna\".  A backup of \"Test set\" there deletes "
        "it.  Click 'OK' to replace it, or 'Cancel' to keep it and choose another location.";
    const QString ownDefault =
        QDir::homePath() + "/oravel-backup/" + QDir(dir.path()).dirName() + "/";
    WriteSetting(files.place, Setting::BackupDir, media);
    EXPECT_EQ(BackupDirectoryFor(files.place, QString("Test set")), ownDefault);
    EXPECT_EQ(BackupDirectoryFor(files.place, QString("  Anna")), media);
    EXPECT_EQ(BackupDirectoryFor(files.place), media);
    WriteSetting(files.place, Setting::BackupDir, "~/elsewhere");

    host.QueueAnswer(Answer::Ok);      // the confirmation
    host.QueueAnswer(Answer::Cancel);  // keep Anna's backup
    EXPECT_EQ(RunBackup(files, link, BackupRole::Backup, media), BackupEnd::Nothing);
    EXPECT_EQ(host.MessageTexts(), QStringList({kConfirmBackup, question}));
    EXPECT_EQ(Contents(media), annas);
    EXPECT_EQ(link.closes, 0);
    EXPECT_EQ(ReadSetting(files.place, Setting::BackupDir), "~/elsewhere");

    // At exit nobody is asked: the backup is not made, and the person is told why.
    WriteSetting(files.place, Setting::BackupDir, media);
    host.ClearRecords();
    EXPECT_FALSE(RunAutoBackup(files, link));
    EXPECT_EQ(host.MessageTexts(),
              QStringList({"No backup was made at exit.  The backup location " + media +
                           " holds a backup of the calendar set \"Anna\"."}));
    EXPECT_EQ(Contents(media), annas);

    host.ClearRecords();
    host.QueueAnswer(Answer::Ok);
    host.QueueAnswer(Answer::Ok);
    EXPECT_EQ(RunBackup(files, link, BackupRole::Backup, media), BackupEnd::Done);
    EXPECT_EQ(host.MessageTexts(), QStringList({kConfirmBackup, question, kPreparing}));
    EXPECT_EQ(test::ReadAll(Media("category.lst")), test::ReadAll(data("category.lst")));
    // Now it is this set's backup: no more questions.
    host.ClearRecords();
    EXPECT_EQ(RunBackup(files, link, BackupRole::Backup, media), BackupEnd::Done);
    EXPECT_EQ(host.MessageTexts(), QStringList({kConfirmBackup, kPreparing}));
}

// The next medium of a backup that filled the first may hold another set's backup too.
TEST_F(BackupTest, NextMediumWithAnotherSetsBackupIsAskedAbout) {
    ActingSet set(*engine, files);
    auto& [acting, f, l] = set;
    const QString next = mediaDir.file("next") + "/";
    ASSERT_TRUE(QDir().mkpath(next));
    ASSERT_NO_FATAL_FAILURE(MakeAnnasBackup(*engine, next));
    const QMap<QString, QByteArray> annas = Contents(next);
    // The medium fills up at the to-do file; the person inserts Anna's medium in its place.
    acting.onMessage = [&](const QString& text) {
        if (text != kDisketteFull) return;
        for (const QString& name : QDir(media).entryList(QDir::Files)) QFile::remove(Media(name));
        for (auto it = annas.begin(); it != annas.end(); ++it)
            test::WriteAll(Media(it.key()), it.value());
    };
    TestCopier copier;
    copier.failName = "todolist.isd";
    copier.failWith = CopyError::DiskFull;
    copier.failures = 1;
    for (Answer a : {Answer::Ok, Answer::Ok, Answer::Cancel}) acting.QueueAnswer(a);
    EXPECT_EQ(RunBackup(f, l, BackupRole::Backup, media, false, copier), BackupEnd::Stopped);
    ASSERT_EQ(acting.MessageTexts().size(), 3);
    EXPECT_EQ(acting.MessageTexts()[1], kDisketteFull);
    EXPECT_TRUE(acting.MessageTexts()[2].startsWith(
        "The backup location " + media + " holds a backup of the calendar set \"Anna\"."));
    EXPECT_EQ(Contents(media), annas) << "Anna's medium is left as it was";
    EXPECT_EQ(l.reopens, 1);
    CloseCalendarSet(f);
    link.OpenAll();
}

TEST(BackupDirectory, DriveLettersMeanNoneIsSet) {
    test::TempDir dir;
    SettingsPlace place;
    place.configDir = dir.path();
    place.dataDir = dir.path() + "/ann/";
    const QString fallback = QDir::homePath() + "/oravel-backup/ann/";
    EXPECT_EQ(BackupDirectoryFor(place), fallback) << "missing key: the old default A:\\";
    const struct {
        QString stored;
        QString shown;
    } cases[] = {
        {"A:\\", fallback},
        {"b:", fallback},
        {"", fallback},
        {"/media/usb", "/media/usb/"},
        {"~/saved", QDir::homePath() + "/saved/"},
    };
    for (const auto& c : cases) {
        WriteSetting(place, Setting::BackupDir, c.stored);
        EXPECT_EQ(BackupDirectoryFor(place), c.shown) << c.stored.toStdString();
    }
}

// A backup that fills its medium: the next medium is emptied of earlier backup files, the copy
// resumes with the file that did not fit, and a restore asks for the media in turn.
class MediumTest : public BackupTest {
  protected:
    void SetUp() override {
        BackupTest::SetUp();
        // A document set after a set that is missing (the Yellow Pages), and a large last file:
        // the first medium ends before it.
        ASSERT_EQ(engine->VMXCreate(data(kDocSet), 125, 8192, 0, 0, kDocFormat), code::Ok);
        test::WriteAll(data("OPTIONS.ISS"), QByteArray(160 * 1024, 'o'));
        ASSERT_TRUE(QDir().mkpath(firstDisk.path()));
    }

    // Runs the backup to `medium`; when the medium is full the person takes the diskette out
    // (its files go to firstDisk) and inserts one with an older backup on it.
    void BackUpOver(const QString& medium, FileCopier& copier) {
        ActingSet set(*engine, files);
        auto& [acting, f, l] = set;
        acting.onMessage = [&](const QString& text) {
            if (text != kDisketteFull) return;
            MoveFiles(medium, firstDisk.path());
            test::WriteAll(medium + "/phonebk.isd", "an older backup");
            test::WriteAll(medium + "/" + kEndMarker, "");
        };
        ASSERT_EQ(RunBackup(f, l, BackupRole::Backup, medium, false, copier), BackupEnd::Done);
        EXPECT_EQ(acting.MessageTexts(), QStringList({kConfirmBackup, kDisketteFull, kPreparing}));
        CloseCalendarSet(f);
        const QMap<QString, QByteArray> saved = Contents(files.place.dataDir);
        const QMap<QString, QByteArray> first = Contents(firstDisk.path());
        const QMap<QString, QByteArray> second = Contents(medium);
        EXPECT_TRUE(first.contains(kBeginMarker));
        EXPECT_FALSE(first.contains(kEndMarker));
        EXPECT_TRUE(first.contains("infodocs.isd"));
        EXPECT_FALSE(first.contains("OPTIONS.ISS"));
        EXPECT_EQ(second.keys(), QStringList({"OPTIONS.ISS", kEndMarker}))
            << "the older backup is gone";
        for (const auto* disk : {&first, &second}) {
            for (auto it = disk->begin(); it != disk->end(); ++it) {
                if (!it.key().endsWith(".mrk")) {
                    EXPECT_EQ(Unstamped(it.value()), Unstamped(saved.value(it.key())))
                        << it.key().toStdString();
                }
            }
        }
        link.OpenAll();
    }

    test::TempDir firstDisk;
};

TEST_F(MediumTest, FullMediumAsksForTheNextAndRestoresFromBoth) {
    TestCopier copier;
    copier.capacity = 200 * 1024;
    const QString medium = mediaDir.file("drive");
    ASSERT_TRUE(QDir().mkpath(medium));
    ASSERT_NO_FATAL_FAILURE(BackUpOver(medium, copier));
    const QMap<QString, QByteArray> second = Contents(medium);
    const QMap<QString, QByteArray> backup = Contents(firstDisk.path());

    // Restore: the first diskette goes in; the person swaps when asked for the next.
    test::WriteAll(data("OPTIONS.ISS"), "changed");
    ActingSet set(*engine, files);
    auto& [acting, f, l] = set;
    for (const QString& name : QDir(medium).entryList(QDir::Files))
        QFile::remove(medium + "/" + name);
    MoveFiles(firstDisk.path(), medium);
    acting.onMessage = [&](const QString& text) {
        if (!text.endsWith(
                "was not found on the backup disk. Please insert the next diskette now."))
            return;
        for (const QString& name : QDir(medium).entryList(QDir::Files))
            QFile::remove(medium + "/" + name);
        for (auto it = second.begin(); it != second.end(); ++it)
            test::WriteAll(medium + "/" + it.key(), it.value());
    };
    ASSERT_EQ(RunBackup(f, l, BackupRole::Restore, medium), BackupEnd::Done);
    // The missing Yellow Pages are skipped without a question: the documents after them are on
    // the first diskette. The missing reports may be on the next one.
    EXPECT_EQ(acting.MessageTexts(),
              QStringList({kConfirmRestore,
                           "REPORTS.ISS was not found on the backup disk. Please "
                           "insert the next diskette now."}));
    CloseCalendarSet(f);
    EXPECT_EQ(test::ReadAll(data("OPTIONS.ISS")), second.value("OPTIONS.ISS"));
    EXPECT_EQ(Unstamped(test::ReadAll(data("infodocs.isd"))),
              Unstamped(backup.value("infodocs.isd")));
    EXPECT_EQ(Unstamped(test::ReadAll(data("appt.isd"))), Unstamped(backup.value("appt.isd")));
}

// The same on a real file system that fills up: a small tmpfs mounted in a private mount
// namespace, where this test runs a second time.
TEST_F(MediumTest, FullMediumOnARealFileSystem) {
    const QString mounted = qEnvironmentVariable(kMediumEnv.toLatin1().constData());
    if (!mounted.isEmpty()) {
        BackUpOver(mounted, SystemFileCopier());
        return;
    }
    const QString medium = mediaDir.file("drive");
    ASSERT_TRUE(QDir().mkpath(medium));
    if (!RunOnOwnMount(medium, "size=200k", "MediumTest.FullMediumOnARealFileSystem"))
        GTEST_SKIP() << "no private mount namespace here";
}

// A read-only medium, for real: a read-only tmpfs in a private mount namespace (permissions
// alone do not stop root).
TEST_F(BackupTest, ReadOnlyBackupDirectory) {
    const QString mounted = qEnvironmentVariable(kMediumEnv.toLatin1().constData());
    const QString medium = mounted.isEmpty() ? mediaDir.file("ro") : mounted;
    if (!mounted.isEmpty() || ::geteuid() != 0) {
        if (mounted.isEmpty()) {
            ASSERT_TRUE(QDir().mkpath(medium));
            QFile::setPermissions(medium, QFile::ReadOwner | QFile::ExeOwner);
        }
        EXPECT_EQ(RunBackup(files, link, BackupRole::Backup, medium), BackupEnd::Stopped);
        EXPECT_EQ(host.MessageTexts().mid(1),
                  QStringList({"Path/File access error.  Operation Aborted"}));
        EXPECT_EQ(link.reopens, 1);
        EXPECT_NE(files.appt, isam::kNoHandle);
        return;
    }
    ASSERT_TRUE(QDir().mkpath(medium));
    if (!RunOnOwnMount(medium, "ro,size=64k", "BackupTest.ReadOnlyBackupDirectory"))
        GTEST_SKIP() << "no private mount namespace here";
}

}  // namespace
}  // namespace oravel
