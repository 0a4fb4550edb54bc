// The backup window: its two roles, a run driven through its controls with the progress shown
// and events let through between files, Cancel during a run, the restore finished after the
// window has closed, the guard ending the program outside the window, and the backup at exit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

#include "platform/host/scripted_host.h"
#include "store/calendar_set_open.h"
#include "store/records.h"
#include "store/settings.h"
#include "support/calendar_set.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"
#include "support/widget_actions.h"
#include "ui/setup/backup_window.h"

namespace oravel {
namespace {

namespace code = isam::code;

// Runs the backup window on a real calendar set with a scripted host. RunWindow sets the role,
// queues a script that enters the path and clicks OK, and calls Run; the copying happens inside
// that click, with a callback at each event pump. The window closes and opens the data files
// through SetLink, which does so on the fixture's own files and counts the calls. This lets a test
// tell a plain reopening from the opening of a restored set.
class SetLink : public BackupLink {
  public:
    explicit SetLink(CalendarFiles& f) : files(f) {}
    bool CloseDataFiles() override { return CloseCalendarSet(files).ok(); }
    void ReopenDataFiles() override {
        ++reopens;
        const QString& d = files.place.dataDir;
        // EXPECT and not ASSERT, so that one file failing to open does not keep the others closed.
        EXPECT_EQ(OpenOrCreate(files, d + kApptSet, files.appt, kApptFormat), code::Ok);
        EXPECT_EQ(OpenOrCreate(files, d + kTodoSet, files.todo, kTodoFormat), code::Ok);
        EXPECT_EQ(OpenOrCreate(files, d + kPhoneSet, files.phone, kPhoneFormat), code::Ok);
    }
    QString OpenRestoredSet() override {
        ++restoredOpens;
        // The name handed back is the owner that opening the set reports.
        return OpenCalendarSet(files, files.place.dataDir,
                               [](const QString&) { return std::optional<QString>(); })
            .owner;
    }
    QString SetName() const override { return "Test set"; }
    void RenameSetEntry(const QString& from, const QString& to) override {
        renames << from + " > " + to;
    }

    // A reference, so that closing and reopening act on the same handles the window was given.
    CalendarFiles& files;
    int reopens = 0;
    int restoredOpens = 0;
    QStringList renames;
};

using test::Find;

// Gives each test an open set, an empty directory for the backup and one link. The link's counters
// add up over all windows of a test.
class BackupWindowTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        // A plain text file beside the data files, whose contents show whether a restore has
        // really copied.
        test::WriteAll(files.place.dataDir + "category.lst", "Work\r\n");
        // Normalized, so that file names can be appended directly and the path compares equal to
        // what the box and the setting hold.
        media = NormalizeDir(mediaDir.path());
    }
    // Runs the window in `role`: the person types `path` and presses OK; `during` runs at every
    // event pump of the run.
    void RunWindow(BackupWindow& window, BackupRole role, const QString& path,
                   std::function<void(QObject&)> during = {}) {
        window.SetRole(role);
        // Only queued here; the script runs when Run shows the dialog.
        host.QueueDialog([&, during](QObject& dialog) {
            Find<QLineEdit>(dialog, "PathInfo")->setText(path);
            if (during) host.OnProcessEvents([&dialog, during] { during(dialog); });
            // Qt does not support exceptions passing through its signal handling, so a run that
            // ends the program must not throw from the click. The exception comes out of Run
            // below.
            EXPECT_NO_THROW(Find<QPushButton>(dialog, "OKButton")->click());
            // The callback holds a reference to the dialog, so it is taken away before the dialog
            // can go.
            host.OnProcessEvents({});
            // Run opens the restored set only after this script has returned. The count covers the
            // whole test, so a second restore within one test would fail here.
            EXPECT_EQ(link.restoredOpens, 0) << "nothing is opened while the window is up";
            return static_cast<QDialog&>(dialog).result();
        });
        window.Run();
    }

    SetLink link{files};
    test::TempDir mediaDir;
    QString media;
};

TEST_F(BackupWindowTest, TwoRolesAndTheirControls) {
    BackupWindow window(files, link);
    EXPECT_EQ(window.objectName(), "Backup");
    EXPECT_EQ(window.windowTitle(), "Backup");
    EXPECT_EQ(Find<QLabel>(window, "Label1")->text(), "Copy Files To....");
    EXPECT_EQ(Find<QLabel>(window, "Label2")->text(), "Oravel Data Directory:");
    // The window has not been shown, so isVisible would be false for every control; isHidden tells
    // which ones were hidden on purpose.
    EXPECT_TRUE(Find<QLabel>(window, "Warning")->isHidden());
    // "A:\" names a drive, so the box offers a directory of this system.
    EXPECT_EQ(Find<QLineEdit>(window, "PathInfo")->text(),
              QDir::homePath() + "/oravel-backup/" + QDir(dir.path()).dirName() + "/");
    auto* data = Find<QLineEdit>(window, "DataDir");
    EXPECT_EQ(data->text(), files.place.dataDir) << "directories keep their letter case";
    EXPECT_TRUE(data->isReadOnly());
    EXPECT_EQ(Find<QListView>(window, "List1")->model()->index(0, 0).data().toString(), "appt.isd");
    EXPECT_NE(Find<QPushButton>(window, "BrowseButton"), nullptr);

    window.SetRole(BackupRole::Restore);
    EXPECT_EQ(window.windowTitle(), "Restore");
    EXPECT_EQ(Find<QLabel>(window, "Label1")->text(), "Copy Files From....");
    auto* warning = Find<QLabel>(window, "Warning");
    EXPECT_FALSE(warning->isHidden());
    EXPECT_EQ(warning->text(),
              "Restore will copy the files from a backup location and overwrite the files in the "
              "Oravel Data Directory that you are currently using.  PLEASE ENSURE THAT THIS IS "
              "REALLY WHAT YOU WANT TO DO.");

    WriteSetting(files.place, Setting::BackupDir, media);
    // A window takes the setting when it is built, so a new one is needed to see the changed
    // value.
    BackupWindow again(files, link);
    EXPECT_EQ(Find<QLineEdit>(again, "PathInfo")->text(), media);

    // The chooser is titled "Find Directory" and starts at the box; Cancel leaves the box.
    QString asked;
    again.SetDirectoryChooser([&](QWidget*, const QString& title, const QString& start) {
        asked = title + "|" + start;
        // The chosen path has no slash at its end; the window adds it, hence "sub/" in the box.
        return asked.size() > 100 ? QString() : mediaDir.path() + "/sub";
    });
    Find<QPushButton>(again, "BrowseButton")->click();
    EXPECT_EQ(asked, "Find Directory|" + media);
    EXPECT_EQ(Find<QLineEdit>(again, "PathInfo")->text(), media + "sub/");
    // An empty string is what the chooser returns on Cancel.
    again.SetDirectoryChooser([](QWidget*, const QString&, const QString&) { return QString(); });
    Find<QPushButton>(again, "BrowseButton")->click();
    EXPECT_EQ(Find<QLineEdit>(again, "PathInfo")->text(), media + "sub/");
}

// `Backup Dir` is one setting for all sets: when it holds another set's backup, the window
// offers this set's own directory instead of the other set's.
TEST_F(BackupWindowTest, OffersTheSetsOwnDirectoryOverAnotherSetsBackup) {
    isam::Handle h = isam::kNoHandle;
    // Makes a backup of another set by hand: an appointment file whose Owner note is "Anna", while
    // the link calls this set "Test set".
    ASSERT_EQ(engine->VMXCreate(media + kApptSet, 125, 8192, 0, 0, kApptFormat), code::Ok);
    ASSERT_EQ(engine->VMXOpen(media + kApptSet, 0, isam::Read_Write_Exclusive, h), code::Ok);
    ASSERT_EQ(engine->VMXWriteNote(h, "Owner", "Anna"), code::Ok);
    // The file was opened exclusively, so it is closed before the window looks for its owner.
    ASSERT_EQ(engine->VMXClose(h), code::Ok);
    WriteSetting(files.place, Setting::BackupDir, media);
    BackupWindow window(files, link);
    EXPECT_EQ(Find<QLineEdit>(window, "PathInfo")->text(),
              QDir::homePath() + "/oravel-backup/" + QDir(dir.path()).dirName() + "/");

    // The set's own backup there keeps the setting.
    ASSERT_EQ(engine->VMXOpen(media + kApptSet, 0, isam::Read_Write_Exclusive, h), code::Ok);
    // Only the note changes. The same directory is now accepted because its owner matches the
    // link's name.
    ASSERT_EQ(engine->VMXWriteNote(h, "Owner", link.SetName()), code::Ok);
    ASSERT_EQ(engine->VMXClose(h), code::Ok);
    BackupWindow again(files, link);
    EXPECT_EQ(Find<QLineEdit>(again, "PathInfo")->text(), media);
}

TEST_F(BackupWindowTest, BackupShowsEachFileAndLetsEventsRun) {
    BackupWindow window(files, link);
    QList<int> values;
    QStringList names;
    // Notes what the window shows at each pump, while the click on OK is still running.
    RunWindow(window, BackupRole::Backup, media, [&](QObject& dialog) {
        values << Find<QProgressBar>(dialog, "Progress")->value();
        names << Find<QLabel>(dialog, "ProgressText")->text();
    });
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(window.LastEnd(), BackupEnd::Done);
    EXPECT_EQ(host.ShownDialogs(), QStringList({"Backup"}));
    // One pump per file at least (long copies pump too), showing that file.
    ASSERT_GE(values.size(), 16);
    // Sixteen files share the bar, and the whole-number division makes the first step 6.
    EXPECT_EQ(values.first(), 100 / 16);
    EXPECT_EQ(values.last(), 100);
    // A long copy may pump several times for one file, so values can repeat, but they must not
    // fall.
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    EXPECT_EQ(names.first(), "appt.isd");
    EXPECT_EQ(names.last(), "billings.ism");
    EXPECT_TRUE(names.contains("category.lst"));
    // The end marker stands for a finished backup; the stopped run below leaves none.
    EXPECT_TRUE(QFile::exists(media + kEndMarker));
    EXPECT_EQ(ReadSetting(files.place, Setting::BackupDir), media);
    EXPECT_EQ(link.reopens, 1);
}

TEST_F(BackupWindowTest, CancelDuringARunStopsAfterTheFileAndReopens) {
    BackupWindow window(files, link);
    int pumps = 0;
    RunWindow(window, BackupRole::Backup, media, [&](QObject& dialog) {
        // Clicked from inside a pump, so Cancel arrives while the copying is under way.
        if (++pumps == 3) Find<QPushButton>(dialog, "CancelButton")->click();
    });
    EXPECT_EQ(window.LastEnd(), BackupEnd::Stopped);
    EXPECT_TRUE(QFile::exists(media + "appt.ism"));
    // The files finished before the stop stay, the later ones are not begun, and without an end
    // marker the directory does not pass for a complete backup.
    EXPECT_FALSE(QFile::exists(media + "todolist.isd"));
    EXPECT_FALSE(QFile::exists(media + kEndMarker));
    EXPECT_EQ(link.reopens, 1);
    // A stopped run must still give the set back open, or the program would go on without its data
    // files.
    EXPECT_NE(files.appt, isam::kNoHandle);
}

TEST_F(BackupWindowTest, RestoreOpensTheSetAfterTheWindowClosed) {
    {
        // The first window only makes the backup and is gone before the restore starts.
        BackupWindow window(files, link);
        RunWindow(window, BackupRole::Backup, media);
    }
    // Changed after the backup, so that reading "Work" again can only come from the restore.
    test::WriteAll(files.place.dataDir + "category.lst", "Changed\r\n");
    // Drops the records of the backup run, so that message 0 below is the restore's own question.
    host.ClearRecords();
    BackupWindow window(files, link);
    QList<int> rows;
    RunWindow(window, BackupRole::Restore, media, [&](QObject& dialog) {
        rows << Find<QListView>(dialog, "List1")->currentIndex().row();
    });
    // value(0) gives an empty string when there is no message, so a missing question fails the
    // comparison instead of stopping the test program.
    EXPECT_EQ(host.MessageTexts().value(0).left(44),
              "You are about to copy the Oravel datafiles f");
    EXPECT_EQ(link.restoredOpens, 1);
    EXPECT_TRUE(link.renames.isEmpty()) << "same set name";
    EXPECT_EQ(test::ReadAll(files.place.dataDir + "category.lst"), "Work\r\n");
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.mid(0, 2), QList<int>({0, 1})) << "the file being copied is selected";
}

TEST_F(BackupWindowTest, SameDirectoryEndsTheProgramOnceTheWindowIsGone) {
    BackupWindow window(files, link);
    // The path differs from the data directory only in letter case and still counts as the same
    // place. The script has finished by the time the exception leaves Run.
    EXPECT_THROW(RunWindow(window, BackupRole::Backup, files.place.dataDir.toUpper()), EndProgram);
    EXPECT_EQ(host.Messages().size(), 3);
    EXPECT_EQ(host.MessageTexts().first(), "Oravel has just saved you from a Major Disaster!");
    // No begin marker: the guard acts before anything is written to the directory.
    EXPECT_FALSE(QFile::exists(files.place.dataDir + kBeginMarker));
}

TEST_F(BackupWindowTest, BackupAtExitFollowsAutoBack) {
    const struct {
        const char* value;  // nullptr: no key
        bool window;
        // "True" shows the window and "Auto" copies without one. The comparison minds letter case,
        // so "auto" does nothing, just like "False" or a missing key.
        bool silentCopy;
    } cases[] = {
        {"True", true, false},  {"Auto", false, true},   {"False", false, false},
        {"auto", false, false}, {nullptr, false, false},
    };
    WriteSetting(files.place, Setting::BackupDir, media);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "missing");
        // The marker left by the "Auto" case would otherwise make the later cases look like
        // copies.
        QFile::remove(media + kEndMarker);
        host.ClearRecords();
        if (c.value) {
            WriteSetting(files.place, Setting::AutoBack, c.value);
        } else {
            // The value of the case before is still in the file, so the whole file goes to get rid
            // of the key; the backup directory goes with it and is written again.
            QFile::remove(files.place.configDir + "/Oravel.ini");
            WriteSetting(files.place, Setting::BackupDir, media);
        }
        BackupOnExit(files, link, nullptr);
        EXPECT_EQ(host.ShownDialogs(), c.window ? QStringList({"Backup"}) : QStringList());
        // In the "True" case no script presses OK, so the window appears but no marker does.
        EXPECT_EQ(QFile::exists(media + kEndMarker), c.silentCopy);
        EXPECT_TRUE(host.Messages().isEmpty());
    }
}

}  // namespace
}  // namespace oravel
