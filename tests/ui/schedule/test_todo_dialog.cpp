// The to-do dialog driven through its controls and the scripted host, on a real calendar set:
// priorities and the custom status, saving, completing with "X", series, deleting and
// cancelling.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include "platform/text/datetext.h"
#include "store/categories.h"
#include "store/settings.h"
#include "support/schedule_dialog_support.h"
#include "ui/schedule/date_picker.h"
#include "ui/schedule/todo_dialog.h"

namespace oravel {
namespace {

using namespace test;  // the widget actions
namespace code = isam::code;

// Drives the to-do dialog by scripted clicks and then looks at the records left in the file. Store
// writes an item and returns its key, while NewItem and EditItem hand a script to RunDialog and
// pass on the dialog's result. The tests expect -1 where a save or delete was turned down and the
// dialog has not finished. Answers, inputs and scripts for nested dialogs are queued on the host
// before the click that needs them.
class ToDoDialogTest : public test::ScheduleDialogTest {
  protected:
    // Leaves the priority and description empty: the dialog then starts on PriorityA, which the
    // series and duplicate tests count on when they look for keys with "A".
    TodoRecord Preset() {
        TodoRecord r;
        r.Date = StoredDate(selected);
        r.Linked_Book = kWhitePages;
        return r;
    }
    QString Store(const QString& priority, const QString& description, const QDate& day,
                  const QString& notes = {}) {
        TodoRecord r;
        r.Priority = priority;
        r.Description = description;
        r.Date = StoredDate(day);
        r.Notes = notes;
        r.Linked_Book = kWhitePages;
        // A flag that no edit here touches, so the completing test can see that the categories
        // survive a move to another key.
        r.Categories = "100000000000000000";
        return WriteTodo(r);
    }
    bool Read(const QString& key, TodoRecord& r) { return ReadStored(files.todo, key, r); }
    bool Exists(const QString& key) { return IsStored<TodoRecord>(files.todo, key); }
    int NewItem(const TodoRecord& preset, const std::function<void(QDialog&)>& script) {
        return RunDialog(host, script, [&] { dialogs.newToDo(preset); });
    }
    int EditItem(const QString& key, const std::function<void(QDialog&)>& script) {
        return RunDialog(host, script, [&] { dialogs.editToDo(key); });
    }
    // Priority, description and day together make the key, as in "W - Wait for parts", a tab and
    // "January 05, 1996". Changing one of them gives the record another key.
    static QString Key(const QString& priority, const QString& description, const QDate& day) {
        return TodoKey(priority, description, StoredDate(day));
    }
};

TEST_F(ToDoDialogTest, SavesANewItem) {
    // Both context values are set before the dialog opens: 30 ends the explanation text, and "01"
    // ticks Category2.
    context.rollover = 30;
    context.todoCategories = [] { return QString("01"); };
    const int finished = NewItem(Preset(), [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "ToDo Entry");
        EXPECT_EQ(Find<QPushButton>(d, "OK")->text(), "OK");
        EXPECT_FALSE(Find<QPushButton>(d, "Delete")->isEnabled());
        EXPECT_EQ(LabelText(d, "BeginDate"), "January 05, 1996");
        EXPECT_EQ(LabelText(d, "Explanation"), QString(kToDoExplanation) + " 30 days.");
        EXPECT_TRUE(Find<QCheckBox>(d, "Category2")->isChecked());
        QComboBox* repeat = Find<QComboBox>(d, "RepeatList");
        EXPECT_EQ(repeat->count(), 12);
        EXPECT_EQ(repeat->itemText(1), "Every Week");
        // findText gives -1 for a text that is not in the list, so an anniversary is not offered
        // for a to-do.
        EXPECT_EQ(repeat->findText(Repeat::Anniversary), -1);
        Find<QRadioButton>(d, "PriorityB")->click();
        Type(d, "Description", "Call Bob");
        Find<QPlainTextEdit>(d, "Notes")->setPlainText("about the lease");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    const QString key = Key("B", "Call Bob", selected);
    TodoRecord r;
    ASSERT_TRUE(Read(key, r));
    EXPECT_EQ(r.Priority, "B");
    EXPECT_EQ(r.Notes, "about the lease");
    EXPECT_EQ(r.Date_Index, "35069n");
    // The short "01" from the context comes back padded with zeros to the full row of flags.
    EXPECT_EQ(r.Categories, "010000000000000000");
    EXPECT_EQ(refills, 1);
    // The refill is told the key of the new record.
    EXPECT_EQ(refillKey, key);
}

TEST_F(ToDoDialogTest, PrioritiesShowAndStoreTheirLetters) {
    struct Case {
        QString stored;
        QString option;
        QString custom;
    } cases[] = {
        {"A", "PriorityA", ""}, {"C", "PriorityC", ""}, {"P", "PriorityP", ""},
        {"T", "PriorityT", ""}, {"X", "PriorityX", ""}, {"Q7", "PriorityCustom", "Q7"},
    };
    for (const Case& c : cases) {
        // The items share a description and a day, but the priority is part of the key, so the
        // cases do not collide in the file.
        const QString key = Store(c.stored, "Item", selected);
        EditItem(key, [&](QDialog& d) {
            EXPECT_TRUE(Find<QRadioButton>(d, c.option)->isChecked()) << c.stored.toStdString();
            // The custom box is filled only for a status without a button of its own: "Q7" shows
            // there, while "A" leaves it empty.
            EXPECT_EQ(Find<QLineEdit>(d, "CustomStatus")->text(), c.custom);
            EXPECT_EQ(static_cast<ToDoDialog&>(d).Priority(), c.stored);
            Click(d, "Cancel");
        });
    }
    EXPECT_EQ(PriorityCaptions().first(), "A - Critical ");
}

TEST_F(ToDoDialogTest, ACustomStatusTakesThePlaceOfTheLetter) {
    const int finished = NewItem(Preset(), [&](QDialog& d) {
        EXPECT_TRUE(Find<QRadioButton>(d, "PriorityA")->isChecked());
        Type(d, "CustomStatus", "W");
        // Typing in the box moves the choice by itself; no button is clicked.
        EXPECT_TRUE(Find<QRadioButton>(d, "PriorityCustom")->isChecked());
        Type(d, "Description", "Wait for parts");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    // The full key is spelled out here instead of being built with Key, which also pins its
    // layout.
    EXPECT_TRUE(Exists("W - Wait for parts\tJanuary 05, 1996"));
}

TEST_F(ToDoDialogTest, CompletingWithXMovesTheItemToTheShownDay) {
    // Stored three days before the selected day, so that completing has to change the date as well
    // as the letter.
    const QString key = Store("B", "Pay rent", QDate(1996, 1, 2), "cheque");
    const int finished = EditItem(key, [&](QDialog& d) {
        EXPECT_EQ(Find<QPushButton>(d, "OK")->text(), "Update");
        EXPECT_EQ(LabelText(d, "BeginDate"), "January 02, 1996");
        // The item has notes, and the red caption of the button tells so.
        EXPECT_EQ(Find<QPushButton>(d, "NotesButton")->palette().color(QPalette::ButtonText),
                  QColor(Qt::red));
        Find<QRadioButton>(d, "PriorityX")->click();
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    EXPECT_FALSE(Exists(key));
    TodoRecord r;
    // The key goes from B on January 2 to X on January 5. With the old key gone and a count of 1,
    // the record was moved and not copied.
    ASSERT_TRUE(Read(Key("X", "Pay rent", selected), r));
    EXPECT_EQ(r.Date, "January 05, 1996");
    EXPECT_EQ(r.Notes, "cheque");
    EXPECT_EQ(r.Categories, "100000000000000000");
    EXPECT_EQ(RecordCount(files.todo), 1);
}

TEST_F(ToDoDialogTest, AWeeklySeriesFromTheBeginDate) {
    const QDate monday(1996, 1, 8);
    const int finished = NewItem(Preset(), [&](QDialog& d) {
        Type(d, "Description", "Report");
        // The picker runs inside the double click below, so its script must already be waiting.
        host.QueueDialog([](QObject& picker) {
            static_cast<DatePicker&>(picker).SelectDay(8, true);
            return QDialog::Accepted;
        });
        SendMouse(Find<QLabel>(d, "BeginDate"), QEvent::MouseButtonDblClick, QPointF(2, 2));
        // The begin date takes Repeat Through along.
        EXPECT_EQ(LabelText(d, "BeginDate"), "January 08, 1996");
        EXPECT_EQ(LabelText(d, "RepeatThrough"), "January 08, 1996");
        Choose(d, "RepeatList", Repeat::EveryWeek);
        // Set after the begin date, which would overwrite it. January 8 plus 28 days is February
        // 5, and the last day counts: January 8, 15, 22, 29 and February 5 make five items.
        Find<QLabel>(d, "RepeatThrough")->setText(StoredDate(monday.addDays(28)));
        Click(d, "OK");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    EXPECT_EQ(RecordCount(files.todo), 5);
    for (int week = 0; week <= 4; ++week)
        EXPECT_TRUE(Exists(Key("A", "Report", monday.addDays(7 * week)))) << week;
}

TEST_F(ToDoDialogTest, EveryNDaysWithoutACountIsRefused) {
    // An answer that is not a number, waiting for the question about the count of days.
    host.QueueInput(QString("none"));
    const int finished = NewItem(Preset(), [&](QDialog& d) {
        Type(d, "Description", "Water plants");
        Choose(d, "RepeatList", Repeat::EveryNDays);
        Click(d, "OK");
    });
    // The refusal does not finish the dialog, and no part of the series has been written.
    EXPECT_EQ(finished, -1);
    EXPECT_EQ(host.MessageTexts(), QStringList{kBadRepeatDaysMessage});
    EXPECT_EQ(RecordCount(files.todo), 0);
}

TEST_F(ToDoDialogTest, ADuplicateNewItemIsSaidAndKeptInTheDialog) {
    // Same letter, text and day as the new item will have, since the dialog starts on A and on the
    // selected day; both therefore get the same key.
    Store("A", "Call Bob", selected);
    const int finished = NewItem(Preset(), [&](QDialog& d) {
        Type(d, "Description", "Call Bob");
        Click(d, "OK");
    });
    EXPECT_EQ(finished, -1);
    EXPECT_EQ(host.MessageTexts(), QStringList{DbErrorText(code::Duplicate)});
    EXPECT_EQ(RecordCount(files.todo), 1);
}

TEST_F(ToDoDialogTest, DeletingUsesTheStoredKeys) {
    const QString key = Store("B", "Call Bob", selected);
    host.QueueAnswer(Answer::Yes);
    const int finished = EditItem(key, [&](QDialog& d) {
        // A changed status or text does not choose another record.
        Find<QRadioButton>(d, "PriorityC")->click();
        // Together with the new status this would make the key of "C - Call Rob". The question
        // must still name 'Call Bob', and the record under the old key must be the one that goes.
        Type(d, "Description", "Call Rob");
        Click(d, "Delete");
    });
    EXPECT_EQ(finished, QDialog::Accepted);
    EXPECT_EQ(host.MessageTexts(), QStringList{"Deleting......'Call Bob' Are You Sure?"});
    EXPECT_FALSE(Exists(key));
    EXPECT_EQ(refills, 1);
}

TEST_F(ToDoDialogTest, GroupDelete) {
    QStringList keys;
    // Items on January 5, 12 and 19; the script below repeats weekly through the 19th, so the
    // question must count 3.
    for (int week = 0; week < 3; ++week) keys << Store("A", "Staff", selected.addDays(7 * week));
    auto script = [&](QDialog& d) {
        Choose(d, "RepeatList", Repeat::EveryWeek);
        Find<QLabel>(d, "RepeatThrough")->setText(StoredDate(selected.addDays(14)));
        Click(d, "Delete");
    };
    // The same script runs twice. After No the dialog is unfinished and all three items remain,
    // which leaves the second run the same group to delete.
    host.QueueAnswer(Answer::No);
    EXPECT_EQ(EditItem(keys[0], script), -1);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"You are attempting a Group Delete!\r\n3 to-do items "
                          "will be deleted.\r\nAre You Sure this is what "
                          "you want to do? "});
    EXPECT_EQ(RecordCount(files.todo), 3);
    host.QueueAnswer(Answer::Yes);
    EXPECT_EQ(EditItem(keys[0], script), QDialog::Accepted);
    EXPECT_EQ(RecordCount(files.todo), 0);
}

TEST_F(ToDoDialogTest, CancelAsksAboutNotesAndOtherChanges) {
    const QString key = Store("B", "Call Bob", selected);
    struct Case {
        const char* name;
        std::function<void(QDialog&)> change;
        QStringList questions;
    } cases[] = {
        {"nothing changed", [](QDialog&) {}, {}},
        {"notes",
         [](QDialog& d) { Find<QPlainTextEdit>(d, "Notes")->setPlainText("x"); },
         {kUnsavedNotesText}},
        {"description",
         [](QDialog& d) { Type(d, "Description", "Call Rob"); },
         {kUnsavedRecordText}},
    };
    for (const Case& c : cases) {
        // Each case compares the whole list of messages, so those of the case before must go
        // first.
        host.ClearRecords();
        // An answer is queued only where a question is expected; one left over could answer a
        // question in a later case.
        if (!c.questions.isEmpty()) host.QueueAnswer(Answer::No);
        const int finished = EditItem(key, [&](QDialog& d) {
            c.change(d);
            Click(d, "Cancel");
        });
        EXPECT_EQ(finished, QDialog::Rejected) << c.name;
        EXPECT_EQ(host.MessageTexts(), c.questions) << c.name;
        TodoRecord r;
        ASSERT_TRUE(Read(key, r)) << c.name;
        // No throws the edit away. The cases share one record, so this also shows that it is
        // unchanged for the next one.
        EXPECT_EQ(r.Notes, "") << c.name;
    }
    // With Yes the same Cancel button saves the notes before the dialog closes.
    host.QueueAnswer(Answer::Yes);
    EditItem(key, [&](QDialog& d) {
        Find<QPlainTextEdit>(d, "Notes")->setPlainText("ring twice");
        Click(d, "Cancel");
    });
    TodoRecord r;
    ASSERT_TRUE(Read(key, r));
    EXPECT_EQ(r.Notes, "ring twice");
}

TEST_F(ToDoDialogTest, UnknownKeyOpensNothing) {
    // The key is well formed but the file is empty, so the message comes without a dialog.
    dialogs.editToDo("A - nothing\tJanuary 05, 1996");
    EXPECT_EQ(host.MessageTexts(), QStringList{kToDoMissingText});
    EXPECT_TRUE(host.ShownDialogs().isEmpty());
}

TEST_F(ToDoDialogTest, NothingIsClippedAtTheDefaultFont) {
    // Built directly and not through the host, since only the layout is measured; the preset fills
    // it as a new item would.
    ToDoDialog dialog(context);
    dialog.NewItem(Preset());
    ExpectNothingClipped(dialog);
}

}  // namespace
}  // namespace oravel
