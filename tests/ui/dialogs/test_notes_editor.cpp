// The notes editor: the text handed back however it closes, the time stamp, fonts, the menus.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/host/scripted_host.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"
#include "support/widget_actions.h"
#include "ui/dialogs/notes_editor.h"

namespace oravel {
namespace {

using test::Find;
using test::PressKey;
using test::TypeKeys;

// Runs the notes editor from opening to closing: a test queues a script for the dialog, calls
// EditNotes, then checks the text handed back, what the host recorded and what reached the
// settings or the disk. The script runs while EditNotes is still in progress, so it has to be
// queued first, and the locals it captures must outlive that call. Expectations inside a script
// see the open window; those after the call see what remains once it is closed. The fixture
// supplies a scripted host with a fixed clock and a temporary directory for settings and files.
class NotesEditorTest : public ::testing::Test {
  protected:
    NotesEditorTest() {
        place.configDir = dir.path() + "/config/";
        // The data directory is the temporary directory itself, so a bare name typed into the file
        // dialog ends up where dir.file() looks for it.
        place.dataDir = dir.path() + "/";
        // The clock stands still at this moment, which gives the time stamp the one value spelled
        // out in `stamp`.
        host.SetNow(QDateTime(QDate(1996, 1, 5), QTime(10, 30)));
    }
    test::TempDir dir;
    ScriptedHost host;
    SettingsPlace place;
    const QString stamp = "** Friday, January 5, 1996 @ 10:30:00 AM";
};

TEST_F(NotesEditorTest, EscapeClosesAndHandsBackTheTypedText) {
    // -1 is neither Rejected (0) nor Accepted (1), so the check at the end cannot pass unless the
    // script ran.
    int dialogResult = -1;
    host.QueueDialog([&](QObject& dialog) {
        auto* edit = Find<QPlainTextEdit>(dialog, "Text1");
        EXPECT_EQ(edit->toPlainText(), "Call back");
        EXPECT_EQ(static_cast<QWidget&>(dialog).windowTitle(), "Miller, Ann");
        // Typed keys go in at the caret. With the caret at the start, the result would be "
        // soonCall back".
        edit->moveCursor(QTextCursor::End);
        TypeKeys(edit, " soon");
        PressKey(edit, Qt::Key_Escape);
        // The dialog is only at hand inside the script, so its result is copied out here for the
        // check after EditNotes.
        dialogResult = static_cast<QDialog&>(dialog).result();
        return dialogResult;
    });
    bool changed = false;
    const QString result = EditNotes(host, place, "Call back", "Miller, Ann", nullptr, &changed);
    EXPECT_EQ(result, "Call back soon");
    EXPECT_TRUE(changed);
    EXPECT_EQ(dialogResult, QDialog::Rejected);  // Escape really closed the window
    EXPECT_EQ(host.ShownDialogs(), QStringList{"TextEdit"});
}

TEST_F(NotesEditorTest, UntouchedNoteComesBackExactlyAndUnchanged) {
    // Qt's text widget hands its lines back with LF alone, so a note with CR LF and a closing line
    // break shows whether the original survives untouched.
    const QString note = "Line one\r\nLine two\r\n";
    // Starts as true, so the check below proves that EditNotes also writes the flag when nothing
    // changed.
    bool changed = true;
    EXPECT_EQ(EditNotes(host, place, note, "x", nullptr, &changed), note);
    EXPECT_FALSE(changed);

    // An edited note written with CR LF keeps them.
    host.QueueDialog([&](QObject& dialog) {
        auto* edit = Find<QPlainTextEdit>(dialog, "Text1");
        edit->moveCursor(QTextCursor::End);
        TypeKeys(edit, "3");
        return 0;
    });
    // The caret was on the empty line after the last CR LF, so the "3" follows it and no line
    // break is added at the end.
    EXPECT_EQ(EditNotes(host, place, note, "x", nullptr, &changed), "Line one\r\nLine two\r\n3");
    EXPECT_TRUE(changed);
}

TEST_F(NotesEditorTest, CtrlDStampsAtTheCaretAndTheButtonAtTheEnd) {
    host.QueueDialog([&](QObject& dialog) {
        auto* edit = Find<QPlainTextEdit>(dialog, "Text1");
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(6);  // after "Start "
        edit->setTextCursor(cursor);
        PressKey(edit, Qt::Key_D, Qt::ControlModifier);
        // The clock moves on between the two stamps to tell them apart. 17:05:09 also shows the
        // format: the hour becomes 5 without a leading zero, minutes and seconds keep theirs.
        host.SetNow(QDateTime(QDate(1996, 2, 29), QTime(17, 5, 9)));
        Find<QPushButton>(dialog, "DateTime")->click();
        return 1;
    });
    const QString result = EditNotes(host, place, "Start end", "x", nullptr);
    // Ctrl+D inserts the bare stamp between "Start " and "end". The button ignores the caret,
    // which is still in the first line, and starts a new line at the end.
    EXPECT_EQ(result, "Start " + stamp + "end\n** Thursday, February 29, 1996 @ 5:05:09 PM");
    EXPECT_EQ(NoteTimeStamp(QDateTime(QDate(1996, 1, 5), QTime(10, 30))), stamp);
}

TEST_F(NotesEditorTest, DateButtonOnAnEmptyNoteAddsNoBlankLine) {
    host.QueueDialog([&](QObject& dialog) {
        Find<QPushButton>(dialog, "DateTime")->click();
        return 1;
    });
    // The line break that the button puts before its stamp is left out when there is no text to
    // separate it from.
    EXPECT_EQ(EditNotes(host, place, "", "x", nullptr), stamp);
}

TEST_F(NotesEditorTest, FontComesFromTheSettingsAndChoicesAreSaved) {
    // The settings have to be written before EditNotes, because the editor takes its font from
    // them as it opens.
    WriteSetting(place, Setting::EditorFont, "Courier");
    WriteSetting(place, Setting::EditorSize, "12");
    host.QueueDialog([&](QObject& dialog) {
        auto* edit = Find<QPlainTextEdit>(dialog, "Text1");
        auto* sizes = Find<QComboBox>(dialog, "SizeList");
        auto* fonts = Find<QComboBox>(dialog, "FontList");
        QStringList offered;
        for (int i = 0; i < sizes->count(); ++i) offered << sizes->itemText(i);
        EXPECT_EQ(offered, (QStringList{"6", "8", "10", "12", "14", "16", "18"}));
        EXPECT_EQ(sizes->currentText(), "12");
        EXPECT_EQ(fonts->currentText(), "Courier");
        EXPECT_EQ(edit->font().family(), "Courier");
        EXPECT_DOUBLE_EQ(edit->font().pointSizeF(), 12);

        // Qt sends activated when a user picks an entry, not when code changes the index, so the
        // test emits it itself.
        emit sizes->activated(sizes->findText("16"));
        EXPECT_DOUBLE_EQ(edit->font().pointSizeF(), 16);
        // The name is added to the list first, so that findText returns a real index whatever
        // fonts the machine has.
        fonts->addItem("Serif Test");
        emit fonts->activated(fonts->findText("Serif Test"));
        EXPECT_EQ(edit->font().family(), "Serif Test");
        return 1;
    });
    EditNotes(host, place, "", "x", nullptr);
    EXPECT_EQ(ReadSetting(place, Setting::EditorSize), "16");
    EXPECT_EQ(ReadSetting(place, Setting::EditorFont), "Serif Test");
}

TEST_F(NotesEditorTest, DefaultFontAndOddSizeStillApply) {
    // 9 is not among the sizes on offer (6, 8, 10 and so on), so the font can only get it from the
    // setting and not from an entry in the list.
    WriteSetting(place, Setting::EditorSize, "9");
    host.QueueDialog([&](QObject& dialog) {
        EXPECT_EQ(Find<QComboBox>(dialog, "FontList")->currentText(), "Arial");
        EXPECT_DOUBLE_EQ(Find<QPlainTextEdit>(dialog, "Text1")->font().pointSizeF(), 9);
        return 1;
    });
    EditNotes(host, place, "", "x", nullptr);
    EXPECT_EQ(ReadSetting(place, Setting::EditorSize), "9");  // opening saves nothing
}

TEST_F(NotesEditorTest, NewAsksBeforeErasing) {
    const QString question =
        "Selecting this option will ERASE ALL of your Note so that you can start over on a NEW "
        "one.  Is that what you want?";
    // Answers are used up in the order they are queued: the first mnuNew gets No and keeps the
    // text, the second gets Yes and empties it.
    host.QueueAnswer(Answer::No);
    host.QueueAnswer(Answer::Yes);
    host.QueueDialog([&](QObject& dialog) {
        auto* newNote = Find<QAction>(dialog, "mnuNew");
        auto* edit = Find<QPlainTextEdit>(dialog, "Text1");
        newNote->trigger();
        EXPECT_EQ(edit->toPlainText(), "Keep me");
        newNote->trigger();
        EXPECT_EQ(edit->toPlainText(), "");
        return 1;
    });
    bool changed = false;
    EXPECT_EQ(EditNotes(host, place, "Keep me", "x", nullptr, &changed), "");
    EXPECT_TRUE(changed);
    ASSERT_EQ(host.Messages().size(), 2);
    EXPECT_EQ(host.Messages()[0].text, question);
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::YesNo + MsgStyle::Question);
}

TEST_F(NotesEditorTest, EditMenuWorksThroughTheClipboard) {
    // Text is already on the clipboard, so reading "alpha" later proves that Copy replaced it.
    host.SetClipboardText("pasted ");
    host.QueueDialog([&](QObject& dialog) {
        auto* edit = Find<QPlainTextEdit>(dialog, "Text1");
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(0);
        cursor.setPosition(5, QTextCursor::KeepAnchor);  // "alpha"
        edit->setTextCursor(cursor);
        Find<QAction>(dialog, "mnuCopy")->trigger();
        EXPECT_EQ(host.ClipboardText(), "alpha");
        // Cut works on the selection that Copy left in place, and it leaves the caret at position
        // 0. Paste therefore puts "alpha" back where it was.
        Find<QAction>(dialog, "mnuCut")->trigger();
        EXPECT_EQ(edit->toPlainText(), " beta\ngamma");
        Find<QAction>(dialog, "mnuPaste")->trigger();
        EXPECT_EQ(edit->toPlainText(), "alpha beta\ngamma");
        Find<QAction>(dialog, "mnuSelectAll")->trigger();
        // Qt marks line ends in selected text with U+2029, so the comparison with "\n" fails if
        // the selection is passed on unconverted.
        Find<QAction>(dialog, "mnuCopy")->trigger();
        EXPECT_EQ(host.ClipboardText(), "alpha beta\ngamma");  // line breaks as typed
        Find<QAction>(dialog, "mnuDelete")->trigger();
        EXPECT_EQ(edit->toPlainText(), "");
        return 1;
    });
    EXPECT_EQ(EditNotes(host, place, "alpha beta\ngamma", "x", nullptr), "");
}

TEST_F(NotesEditorTest, PrintingIsUnavailableWithoutAPrinterHook) {
    host.QueueDialog([&](QObject& dialog) {
        EXPECT_FALSE(Find<QPushButton>(dialog, "PrintButton")->isEnabled());
        EXPECT_FALSE(Find<QAction>(dialog, "mnuPrint")->isEnabled());
        EXPECT_FALSE(Find<QAction>(dialog, "mnuPrinterSetup")->isEnabled());
        // Exit stays enabled, which shows that only the printing commands depend on the hooks.
        EXPECT_TRUE(Find<QAction>(dialog, "mnuExit")->isEnabled());
        return 1;
    });
    EditNotes(host, place, "", "x", nullptr);
}

TEST_F(NotesEditorTest, PrintHandsOnTheTextAsTypedUnderItsCaption) {
    QStringList printed;
    int setups = 0;
    // EditNotes gets the hooks by address and they write to the locals above, so all of these must
    // live until it returns.
    PrintHooks print;
    print.notes = [&](const QString& text, const QString& caption) {
        printed << caption + ": " + text;
    };
    print.printerSetup = [&] { ++setups; };
    host.QueueDialog([&](QObject& dialog) {
        // The note starts empty, so what is printed must come from the edit box as it stands and
        // not from the text passed in.
        TypeKeys(Find<QPlainTextEdit>(dialog, "Text1"), "Call back");
        Find<QPushButton>(dialog, "PrintButton")->click();
        Find<QAction>(dialog, "mnuPrint")->trigger();
        Find<QAction>(dialog, "mnuPrinterSetup")->trigger();
        return 1;
    });
    EXPECT_EQ(EditNotes(host, place, "", "Smith, John", nullptr, nullptr, &print), "Call back");
    EXPECT_EQ(printed, (QStringList{"Smith, John: Call back", "Smith, John: Call back"}));
    EXPECT_EQ(setups, 1);
}

TEST_F(NotesEditorTest, ExitClosesAndHandsBackTheText) {
    host.QueueDialog([&](QObject& dialog) {
        TypeKeys(Find<QPlainTextEdit>(dialog, "Text1"), "abc");
        Find<QAction>(dialog, "mnuExit")->trigger();
        // Exit accepts the dialog where Escape rejects it, yet both hand the text back.
        EXPECT_EQ(static_cast<QDialog&>(dialog).result(), QDialog::Accepted);
        return 1;
    });
    EXPECT_EQ(EditNotes(host, place, "", "x", nullptr), "abc");
}

// Saves through the file dialog, typing `name` into its name box.
void QueueSave(ScriptedHost& host, const QString& name, QString* title = nullptr) {
    // The script runs after QueueSave has returned, so `name` is captured by value. A reference
    // could point to a temporary, such as the one made from "note.txt".
    host.QueueDialog([&host, name, title](QObject& editor) {
        // Queued from inside the editor's script and before the trigger, so that it is waiting
        // when mnuSaveText opens the file dialog.
        host.QueueDialog([name, title](QObject& files) {
            if (title) *title = static_cast<QWidget&>(files).windowTitle();
            files.findChild<QLineEdit*>("Text1")->setText(name);
            files.findChild<QPushButton*>("OKButton")->click();
            return 1;
        });
        editor.findChild<QAction*>("mnuSaveText")->trigger();
        return 1;
    });
}

TEST_F(NotesEditorTest, SaveAsTextFileWritesTheNote) {
    QString title;
    QueueSave(host, "note.txt", &title);
    EditNotes(host, place, "First\nSecond", "x", nullptr);
    EXPECT_EQ(title, "Save As ASCII File");
    EXPECT_EQ(host.ShownDialogs(), (QStringList{"TextEdit", "FileDialog"}));
    EXPECT_EQ(test::ReadAll(dir.file("note.txt")), "First\nSecond");
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(NotesEditorTest, SaveToABadPathShowsInvalidPath) {
    // A folder that does not exist, a wildcard and an empty name: each must give one message and
    // leave the note as it was.
    for (const QString& name : {QString("missing/dir/note.txt"), QString("*.*"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        host.ClearRecords();
        QueueSave(host, name);
        EXPECT_EQ(EditNotes(host, place, "Kept", "x", nullptr), "Kept");
        EXPECT_EQ(host.MessageTexts(), QStringList{"Invalid Path"});
    }
    // Some file systems allow "*" in a name, so a file could really have been created here.
    EXPECT_FALSE(QFile::exists(dir.file("*.*")));
}

TEST_F(NotesEditorTest, CancelledSaveWritesNothing) {
    host.QueueDialog([](QObject& editor) {
        editor.findChild<QAction*>("mnuSaveText")->trigger();  // no script: cancelled
        return 1;
    });
    EditNotes(host, place, "Kept", "x", nullptr);
    EXPECT_TRUE(host.MessageTexts().isEmpty());
    // Only files are listed, so a config folder in the same place would not count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

TEST_F(NotesEditorTest, TakesTheGeometryOfAVisibleParentOnly) {
    QWidget parent;
    parent.setGeometry(120, 80, 640, 420);
    parent.show();
    QRect seen;
    host.QueueDialog([&](QObject& dialog) {
        seen = static_cast<QWidget&>(dialog).geometry();
        return 1;
    });
    EditNotes(host, place, "", "x", &parent);
    EXPECT_EQ(seen, parent.geometry());

    parent.showMinimized();
    // Stops here if the platform did not really minimize the window, since the check below would
    // then mean nothing.
    ASSERT_TRUE(parent.isMinimized());
    host.QueueDialog([&](QObject& dialog) {
        seen = static_cast<QWidget&>(dialog).geometry();
        return 1;
    });
    EditNotes(host, place, "", "x", &parent);
    EXPECT_NE(seen.size(), QSize(640, 420));

    // A hidden parent lends nothing either.
    parent.showNormal();
    // Restored first, so that being hidden is the only reason left for not taking the parent's
    // geometry.
    parent.hide();
    host.QueueDialog([&](QObject& dialog) {
        seen = static_cast<QWidget&>(dialog).geometry();
        return 1;
    });
    EditNotes(host, place, "", "x", &parent);
    EXPECT_NE(seen.size(), QSize(640, 420));
}

}  // namespace
}  // namespace oravel
