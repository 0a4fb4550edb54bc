// The notes editor opened from the appointment and to-do dialogs prints through the main
// window's print hooks, the notes under the item's description.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>

#include "platform/text/datetext.h"
#include "store/main_state.h"
#include "support/schedule_dialog_support.h"

namespace oravel {
namespace {

using namespace test;  // the widget actions

// Prints the notes of two stored items by way of their dialogs. The test writes an appointment and
// a to-do, puts a hook in the context that collects caption and text, and opens each item by its
// key. Inside each dialog a second script presses the editor's print button. The collected list is
// then compared in the order of opening, which proves that each caption is the item's own
// description.
class NotesPrintingTest : public ScheduleDialogTest {};

TEST_F(NotesPrintingTest, TheNotesOfEachDialogPrintUnderItsDescription) {
    ApptRecord appointment = Appointment(selected, "09:00", "Dentist");
    appointment.Notes = "Bring the card";
    const QString apptKey = WriteAppt(appointment);
    TodoRecord todo;
    todo.Priority = "B";
    todo.Description = "Call Bob";
    todo.Date = StoredDate(selected);
    todo.Notes = "About the lease";
    todo.Linked_Book = kWhitePages;
    const QString todoKey = WriteTodo(todo);

    QStringList printed;
    PrintHooks print;
    print.notes = [&](const QString& text, const QString& caption) {
        printed << caption + ": " + text;
    };
    context.print = &print;
    const std::function<void()> opens[] = {[&] { dialogs.editAppointment(apptKey); },
                                           [&] { dialogs.editToDo(todoKey); }};
    for (const auto& open : opens) {
        RunDialog(
            host,
            [&](QDialog& d) {
                // The editor opens from within the click on NotesButton, so its script has to be
                // queued before that click.
                host.QueueDialog([](QObject& editor) {
                    Find<QPushButton>(editor, "PrintButton")->click();
                    return 1;
                });
                Click(d, "NotesButton");
                Click(d, "Cancel");
            },
            open);
    }
    EXPECT_EQ(printed, (QStringList{"Dentist: Bring the card", "Call Bob: About the lease"}));
}

}  // namespace
}  // namespace oravel
