// The file dialog: calendar-set owners, file types and patterns, results of OK and Cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include "platform/host/scripted_host.h"
#include "store/records.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"
#include "support/widget_actions.h"
#include "ui/dialogs/file_chooser.h"

namespace oravel {
namespace {

// Makes `dir` a calendar set whose appointment set carries `owner` (none when null).
void MakeCalendarSet(isam::Engine& engine, const QString& dir, const char* owner) {
    // A failed ASSERT returns from this helper only; the calling test carries on and is reported
    // as failed.
    ASSERT_TRUE(QDir().mkpath(dir));
    const QString name = dir + "/appt";
    ASSERT_EQ(engine.VMXCreate(name, 0, 0, 0, 0, kApptFormat), 0);
    // Without the note the directory is still a calendar set, which is the "Unknown Owner" case.
    if (owner) {
        isam::Handle h = isam::kNoHandle;
        ASSERT_EQ(engine.VMXOpen(name, 0, isam::Read_Write_Shared, h), 0);
        ASSERT_EQ(engine.VMXWriteNote(h, "Owner", owner), 0);
        // Closed again so that the tests can rename the set's files or open it exclusively.
        ASSERT_EQ(engine.VMXClose(h), 0);
    }
}

// Each test gets an engine and a "docs" directory that is no calendar set. Its files mix letter
// cases and include one without an extension, to exercise the patterns. `root` ends in "/", so
// paths are made by plain concatenation.
class FileChooserTest : public ::testing::Test {
  protected:
    FileChooserTest() : engine(isam::CreateSqliteEngine()) {
        root = dir.path() + "/";
        QDir().mkpath(root + "docs/sub");
        for (const char* file : {"a.TXT", "b.txt", "c.doc", "noext", "Song.Wav"}) {
            test::WriteAll(root + "docs/" + file, "x");
        }
    }

    // The dialog's state for `directory`, read inside the modal script.
    struct Caption {
        // Values copied out of the dialog, so that the checks made after ChooseFile returns need
        // no live widget.
        QString text;
        QColor color;
        double points = 0;
        QString owner;
    };
    Caption CaptionOf(const QString& directory) {
        Caption seen;
        // The script only reads and presses no button; what ChooseFile returns is of no interest
        // here.
        host.QueueDialog([&](QObject& object) {
            auto& dialog = static_cast<FileChooser&>(object);
            auto* label = dialog.findChild<QLabel*>("DirLabel");
            seen = {label->text(), label->palette().color(QPalette::WindowText),
                    label->font().pointSizeF(), dialog.Owner()};
            return 0;
        });
        ChooseFile(host, *engine, "Open", FileType::AllFiles, directory, nullptr);
        return seen;
    }

    test::TempDir dir;
    QString root;
    std::unique_ptr<isam::Engine> engine;
    ScriptedHost host;
};

TEST_F(FileChooserTest, CalendarSetShowsItsOwnerInBlue) {
    MakeCalendarSet(*engine, root + "office", "Sales Team");
    MakeCalendarSet(*engine, root + "anon", nullptr);

    // The three directories cover the three states of the label: owner known, owner missing, and
    // no calendar set at all. Colour and font size tell a set from a plain directory.
    const Caption set = CaptionOf(root + "office");
    EXPECT_EQ(set.text, "Sales Team");
    EXPECT_EQ(set.owner, "Sales Team");
    EXPECT_EQ(set.color, QColor(0, 0, 255));
    EXPECT_DOUBLE_EQ(set.points, 9.75);

    const Caption anon = CaptionOf(root + "anon");
    EXPECT_EQ(anon.text, "Unknown Owner");
    // "Unknown Owner" is text for the label only; Owner() stays empty so that callers cannot take
    // it for a name.
    EXPECT_EQ(anon.owner, "");
    EXPECT_EQ(anon.color, QColor(0, 0, 255));

    const Caption plain = CaptionOf(root + "docs");
    EXPECT_EQ(plain.text, "Directories");
    EXPECT_EQ(plain.owner, "");
    EXPECT_EQ(plain.color, QColor(0, 0, 0));
    EXPECT_DOUBLE_EQ(plain.points, 8.25);
}

TEST_F(FileChooserTest, CalendarSetIsFoundInAnyLetterCaseAndWhileOpenElsewhere) {
    MakeCalendarSet(*engine, root + "upper", "Upper Set");
    // Renames whichever of the two files the engine has made, for example appt.isd to APPT.ISD, so
    // the test does not depend on how a set is stored.
    for (const char* ext : {"isd", "ism"}) {
        const QString from = root + "upper/appt." + ext;
        if (QFile::exists(from)) {
            ASSERT_TRUE(QFile::rename(from, root + "upper/APPT." + QString(ext).toUpper()));
        }
    }
    EXPECT_EQ(CaptionOf(root + "upper").text, "Upper Set");

    // The program keeps its own set open in shared mode while browsing.
    MakeCalendarSet(*engine, root + "mine", "My Set");
    isam::Handle mine = isam::kNoHandle;
    // This handle stays open while the chooser reads the same set through the same engine.
    ASSERT_EQ(engine->VMXOpen(root + "mine/appt", 0, isam::Read_Write_Shared, mine), 0);
    EXPECT_EQ(CaptionOf(root + "mine").text, "My Set");
    // Browsing closed only its own handle.
    QString owner;
    // Reading through the old handle would fail if the chooser had closed it along with its own.
    EXPECT_EQ(engine->VMXReadNote(mine, "Owner", owner), 0);
    EXPECT_EQ(owner, "My Set");
    EXPECT_EQ(engine->VMXClose(mine), 0);
}

TEST_F(FileChooserTest, SetLockedExclusivelyShowsUnknownOwner) {
    MakeCalendarSet(*engine, root + "locked", "Hidden");
    isam::Handle h = isam::kNoHandle;
    ASSERT_EQ(engine->VMXOpen(root + "locked/appt", 0, isam::Read_Write_Exclusive, h), 0);
    const Caption seen = CaptionOf(root + "locked");
    // The chooser cannot read the owner under an exclusive lock, but it still knows the directory
    // for a calendar set: the label is blue and does not say "Directories".
    EXPECT_EQ(seen.text, "Unknown Owner");
    EXPECT_EQ(seen.color, QColor(0, 0, 255));
    EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
}

TEST_F(FileChooserTest, CancelReturnsEmptyResults) {
    MakeCalendarSet(*engine, root + "office", "Sales Team");
    host.QueueDialog([](QObject& dialog) {
        // A typed name and a directory with an owner give each result field something it could
        // wrongly carry out of a cancelled dialog.
        dialog.findChild<QLineEdit*>("Text1")->setText("typed.txt");
        dialog.findChild<QPushButton*>("CancelButton")->click();
        return 0;
    });
    FileDialogResult result =
        ChooseFile(host, *engine, "Open", FileType::AllFiles, root + "office", nullptr);
    EXPECT_TRUE(result.directory.isEmpty());
    EXPECT_TRUE(result.fileName.isEmpty());
    EXPECT_TRUE(result.owner.isEmpty());

    // Closed without any button (window close, Escape).
    result = ChooseFile(host, *engine, "Open", FileType::AllFiles, root + "office", nullptr);
    EXPECT_TRUE(result.fileName.isEmpty());
    EXPECT_TRUE(result.directory.isEmpty());
}

TEST_F(FileChooserTest, OkGivesDirectoryWithSlashAndFileName) {
    MakeCalendarSet(*engine, root + "office", "Sales Team");
    QString title;
    host.QueueDialog([&](QObject& dialog) {
        title = static_cast<QWidget&>(dialog).windowTitle();
        // No such file exists in the set's directory: OK accepts a new name, as saving needs.
        dialog.findChild<QLineEdit*>("Text1")->setText("letter.sam");
        dialog.findChild<QPushButton*>("OKButton")->click();
        return 1;
    });
    const FileDialogResult result =
        ChooseFile(host, *engine, "Choose Set", FileType::AmiPro, root + "office", nullptr);
    EXPECT_EQ(title, "Choose Set");
    // The directory went in without a slash and comes back with one, so the file name is simply
    // the directory followed by the typed name.
    EXPECT_EQ(result.directory, root + "office/");
    EXPECT_EQ(result.fileName, root + "office/letter.sam");
    EXPECT_EQ(result.owner, "Sales Team");
    EXPECT_TRUE(result.calendarSet);
}

TEST_F(FileChooserTest, ANameTypedOverThePatternReplacesIt) {
    host.QueueDialog([&](QObject& object) {
        auto* name = object.findChild<QLineEdit*>("Text1");
        // The keys go in one at a time, so they replace the old text only if it is selected. Were
        // the selection lost after the first Enter, the second name would become
        // "*.docletter.txt".
        test::TypeKeys(name, "*.doc");
        test::PressKey(name, Qt::Key_Return);  // a pattern: it lists, and stays selected
        EXPECT_EQ(static_cast<FileChooser&>(object).Files(), QStringList{"c.doc"});
        test::TypeKeys(name, "letter.txt");
        test::PressKey(name, Qt::Key_Return);
        return 1;
    });
    const FileDialogResult result =
        ChooseFile(host, *engine, "Save", FileType::AllFiles, root + "docs", nullptr);
    EXPECT_EQ(result.fileName, root + "docs/letter.txt");
}

TEST_F(FileChooserTest, FileTypesFilterWithoutRegardToCase) {
    host.QueueDialog([&](QObject& object) {
        auto& dialog = static_cast<FileChooser&>(object);
        auto* types = dialog.findChild<QComboBox*>("Combo1");
        auto* name = dialog.findChild<QLineEdit*>("Text1");
        // The FileType numbers double as rows of the type list, which is why they can be compared
        // with its index and sent through its signal.
        EXPECT_EQ(types->currentIndex(), FileType::Ascii);
        EXPECT_EQ(name->text(), "*.txt");
        EXPECT_EQ(dialog.Files(), (QStringList{"a.TXT", "b.txt"}));

        // activated() stands for a choice by the user and setCurrentIndex() does not send it, so
        // the test emits it itself.
        emit types->activated(FileType::AllFiles);
        EXPECT_EQ(name->text(), "*.*");
        // "*.*" takes in "noext" although it has no dot, and the order ignores case: "Song.Wav"
        // comes last, not first.
        EXPECT_EQ(dialog.Files(), (QStringList{"a.TXT", "b.txt", "c.doc", "noext", "Song.Wav"}));
        emit types->activated(FileType::Wave);
        EXPECT_EQ(dialog.Files(), QStringList{"Song.Wav"});

        // A pattern typed into the name box applies on Enter and does not close.
        name->setText("*.DOC");
        emit name->returnPressed();
        EXPECT_EQ(dialog.Files(), QStringList{"c.doc"});
        // An empty file name here shows that Enter on a pattern did not accept the dialog.
        EXPECT_TRUE(dialog.Result().fileName.isEmpty());
        return 0;
    });
    ChooseFile(host, *engine, "Open", FileType::Ascii, root + "docs", nullptr);
}

TEST_F(FileChooserTest, FileTypeTableAndPatterns) {
    const char* captions[] = {"All Files (*.*)",          "Executables (*.exe)",
                              "Oravel DataFiles (*.isd)", "AmiPro Files (*.sam)",
                              "MS Word Files (*.doc)",    "WordPerfect Files (*.wpd)",
                              "ASCII Files (*.TXT)",      "WAV Files (*.WAV)"};
    // Indexed by file type like the captions. Some captions write the extension in capitals where
    // the pattern is in small letters, as with "*.TXT" and "*.txt".
    const char* patterns[] = {"*.*", "*.exe", "*.isd", "*.sam", "*.doc", "*.wpd", "*.txt", "*.wav"};
    FileChooser dialog(host, *engine);
    auto* types = dialog.findChild<QComboBox*>("Combo1");
    ASSERT_EQ(types->count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(types->itemText(i), captions[i]);
        EXPECT_EQ(FileTypePattern(i), patterns[i]);
    }
    // A number outside the table falls back to all files.
    EXPECT_EQ(FileTypePattern(42), "*.*");

    // A pattern must cover the whole name, so "*.txt" rejects "a.txt.bak". Alternatives are split
    // at ";" with or without a space after it, and "?" stands for exactly one character:
    // "report?.sam" takes report1.sam but not report12.sam.
    struct Match {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"README", "*.*", true},
        {"a.TXT", "*.txt", true},
        {"a.txt.bak", "*.txt", false},
        {"x.Doc", "*.doc;*.wpd", true},
        {"x.wpd", "*.doc; *.wpd", true},
        {"report1.sam", "report?.sam", true},
        {"report12.sam", "report?.sam", false},
    };
    for (const Match& c : cases) {
        EXPECT_EQ(MatchesFilePattern(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
    }
}

TEST_F(FileChooserTest, ClickingAFileFillsTheNameAndActivatingItIsOk) {
    host.QueueDialog([&](QObject& object) {
        auto* files = object.findChild<QListView*>("File1");
        auto* name = object.findChild<QLineEdit*>("Text1");
        // Under the text file type the rows are a.TXT and b.txt, so row 1 is b.txt.
        const QModelIndex second = files->model()->index(1, 0);
        emit files->clicked(second);
        EXPECT_EQ(name->text(), "b.txt");
        // Activates the other row, so the result must come from the activated file and not from
        // the name the click left in the box.
        emit files->activated(files->model()->index(0, 0));
        return static_cast<QDialog&>(object).result();
    });
    const FileDialogResult result =
        ChooseFile(host, *engine, "Open", FileType::Ascii, root + "docs", nullptr);
    EXPECT_EQ(result.fileName, root + "docs/a.TXT");
    EXPECT_FALSE(result.calendarSet);
}

TEST_F(FileChooserTest, DirectoryListMovesUpAndDown) {
    // Turns "sub" into a calendar set, so the label can be seen to change on the way down and back
    // up.
    MakeCalendarSet(*engine, root + "docs/sub", "Sub Owner");
    host.QueueDialog([&](QObject& object) {
        auto& dialog = static_cast<FileChooser&>(object);
        auto* dirs = dialog.findChild<QListView*>("Dir1");
        EXPECT_EQ(dialog.Directories(), (QStringList{"..", "sub"}));
        // Row 0 is ".." and row 1 is "sub", as the check above fixes.
        emit dirs->activated(dirs->model()->index(1, 0));
        EXPECT_EQ(dialog.Directory(), root + "docs/sub/");
        EXPECT_EQ(dialog.findChild<QLabel*>("DirLabel")->text(), "Sub Owner");
        EXPECT_EQ(dialog.Files(), QStringList{"appt.isd"});
        emit dirs->activated(dirs->model()->index(0, 0));  // ".."
        EXPECT_EQ(dialog.Directory(), root + "docs/");
        EXPECT_EQ(dialog.findChild<QLabel*>("DirLabel")->text(), "Directories");

        // A directory typed into the name box is moved to as well.
        auto* name = dialog.findChild<QLineEdit*>("Text1");
        // A bare name is taken relative to the current directory, which is "docs" again at this
        // point.
        name->setText("sub");
        emit name->returnPressed();
        EXPECT_EQ(dialog.Directory(), root + "docs/sub/");
        // After the move the box holds the pattern of the current file type again, not the
        // directory's name.
        EXPECT_EQ(name->text(), "*.isd");
        // The box holds only a pattern now, so the checks below look at the directory and owner
        // and leave the file name alone.
        dialog.findChild<QPushButton*>("OKButton")->click();
        return 1;
    });
    const FileDialogResult result =
        ChooseFile(host, *engine, "Open", FileType::DataFiles, root + "docs", nullptr);
    EXPECT_EQ(result.directory, root + "docs/sub/");
    EXPECT_EQ(result.owner, "Sub Owner");
}

TEST_F(FileChooserTest, DrivesListTheRootAndMissingStartFallsBack) {
    host.QueueDialog([&](QObject& object) {
        auto& dialog = static_cast<FileChooser&>(object);
        auto* drives = dialog.findChild<QComboBox*>("Drive1");
        EXPECT_GE(drives->findText("/"), 0);
        EXPECT_FALSE(drives->currentText().isEmpty());
        // The start directory does not exist. Which one is used instead is left open; it only has
        // to lie on the drive shown and end in a slash.
        EXPECT_TRUE(dialog.Directory().startsWith(drives->currentText()));
        EXPECT_TRUE(dialog.Directory().endsWith("/"));
        // Changing the drive moves the directory list to it.
        emit drives->activated(drives->findText("/"));
        EXPECT_EQ(dialog.Directory(), "/");
        // The root has no parent, so the list offers no way up.
        EXPECT_FALSE(dialog.Directories().contains(".."));
        return 0;
    });
    ChooseFile(host, *engine, "Open", FileType::AllFiles, root + "no/such/dir", nullptr);
}

TEST(AddBackslash, AppendsOnlyWhenMissing) {
    // An empty path stays empty: with a slash added, "no directory" would turn into the root.
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(AddBackslash("/data"), "/data/");
    EXPECT_EQ(AddBackslash("/data/"), "/data/");
    EXPECT_EQ(AddBackslash("/"), "/");
}

}  // namespace
}  // namespace oravel
