/*
 * Shows the to-do lines of the selected day and carries out the commands on them. Fill() reads the
 * listing into lines_ and builds the model's rows from it in the same order, so one row number
 * serves the view, the model and lines_. A command turns the selected row into a record key, hands
 * that key to the store functions, and calls Fill() again to show what is now stored. The open
 * files, the selected date, the filter and the to-do dialog hooks come from the shared MainState,
 * which must outlive the pane.
 */
#include "ui/main/todo_pane.h"

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "platform/text/datetext.h"
#include "ui/dialogs/category_filter_dialog.h"
#include "ui/dialogs/notes_editor.h"
#include "ui/main/pane_parts.h"
#include "ui/phonebook/autodialer_window.h"

namespace oravel {

namespace {
// The pane's caption: the prefix, then the selected date in this format.
constexpr char kTodoCaptionPrefix[] = "ToDo Items for ";
// The pattern is for FormatDate. In Qt's own date formats a small m means minutes, so it cannot be
// handed to QDate::toString.
constexpr char kTodoCaptionDate[] = "mmmm dd, yyyy";
}  // namespace

ToDoPane::ToDoPane(MainState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("ToDoPane");
    caption_ = MakePaneCaption("TodoCaption", this);
    // Prefix and format are the same two constants that Fill() builds the caption from, so the
    // width held here suits the text shown later.
    HoldCaptionWidth(caption_, QString::fromLatin1(kTodoCaptionPrefix),
                     QString::fromLatin1(kTodoCaptionDate));

    list_ = new DayListView(this);
    list_->setObjectName("TodoList");
    model_ = new DayListModel(QString::fromLatin1(kTodoTag), this);
    list_->setModel(model_);
    // The list leaves the decision about a drop to the pane. The second argument of `dropped` is
    // ignored, so a drop is handled the same way whatever it says.
    list_->acceptsDrop = [this](const DragItem& item) { return AcceptsDrop(item); };
    list_->dropped = [this](const DragItem& item, bool) { DropItem(item); };

    done_ = MakePaneButton("Done", "TodoDone", this);
    add_ = MakePaneButton("Add To&Do Item", "Command2", this);
    search_ = MakePaneButton("Search", "TodoSearch", this);
    delete_ = MakePaneButton("Delete", "TodoDelete", this);
    filter_ = MakePaneButton("Filter", "TodoFilter", this);

    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    buttons->addWidget(done_, 0, 0);
    buttons->addWidget(add_, 0, 1);
    buttons->addWidget(search_, 0, 2);
    buttons->addWidget(delete_, 1, 0);
    buttons->addWidget(filter_, 1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(caption_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    popup_ = new QMenu("Todo", this);
    popup_->setObjectName("Todo");
    const struct {
        const char* text;
        const char* name;
        // The letter handed to SetToDoPriority. "&Done" goes this way too, with "X" and for one
        // item, while the Done button calls MarkToDoDone for each selected row.
        const char* priority;
    } priorities[] = {
        {"&A Priority", "TodoA", "A"}, {"&B Priority", "TodoB", "B"}, {"&C Priority", "TodoC", "C"},
        {"&Pending", "TodoP", "P"},    {"&Telephone", "TodoT", "T"},  {"&Done", "TodoX", "X"},
    };
    for (const auto& p : priorities) {
        QAction* action = popup_->addAction(QString::fromLatin1(p.text));
        action->setObjectName(QString::fromLatin1(p.name));
        const QString priority = QString::fromLatin1(p.priority);
        // The letter is captured by value because the loop variable is long gone when the action
        // is triggered.
        connect(action, &QAction::triggered, this,
                [this, priority] { SetSelectedPriority(priority); });
    }
    QAction* notes = popup_->addAction("&Notes");
    notes->setObjectName("TodoNotes");
    connect(notes, &QAction::triggered, this, &ToDoPane::EditSelectedNotes);
    dialAction_ = popup_->addAction("Dia&l");
    dialAction_->setObjectName("TodoDial");
    connect(dialAction_, &QAction::triggered, this, &ToDoPane::DialSelected);

    connect(done_, &QPushButton::clicked, this, &ToDoPane::MarkSelectedDone);
    connect(add_, &QPushButton::clicked, this, &ToDoPane::AddToDo);
    connect(delete_, &QPushButton::clicked, this, &ToDoPane::DeleteSelected);
    connect(filter_, &QPushButton::clicked, this, &ToDoPane::ChooseFilter);
    connect(list_, &DayListView::deletePressed, this, &ToDoPane::DeleteSelected);
    connect(list_, &DayListView::openRequested, this, &ToDoPane::OpenLine);
    connect(list_, &DayListView::popupRequested, this, &ToDoPane::ShowPopup);
    connect(list_, &QListView::clicked, this, &ToDoPane::LineClicked);

    // Signal to signal: the pane does no searching itself, it passes the click on to whoever is
    // connected.
    connect(search_, &QPushButton::clicked, this, &ToDoPane::searchRequested);
    // Comes after the buttons are made, since it uses add_.
    UpdateCommands();
}

// Sets the state of the Add button alone. Within the pane just the constructor calls it, so code
// that changes the read-only state or installs the to-do dialog later has to call it again.
void ToDoPane::UpdateCommands() {
    const bool canWrite = !state_.readOnly && !state_.IsReadOnlyMode();
    add_->setEnabled(state_.schedule.HasToDoDialog() && canWrite);
}

QString ToDoPane::Caption() const { return caption_->text(); }

void ToDoPane::ScrollToTop() { list_->scrollToTop(); }

void ToDoPane::SetExtendedSelection(bool extended) { list_->SetExtendedSelection(extended); }

void ToDoPane::Fill() {
    // Without an open file the old caption and rows stay as they are.
    if (state_.files.todo == isam::kNoHandle) return;
    Host& host = state_.files.host;
    // Row and scroll position are noted before SetRows replaces the rows, and put back by number
    // at the end.
    const int current = list_->currentIndex().row();
    const int top = list_->verticalScrollBar()->value();
    {
        BusyPointer busy(host);
        caption_->setText(QString::fromLatin1(kTodoCaptionPrefix) +
                          FormatDate(state_.selected, QString::fromLatin1(kTodoCaptionDate)));
        ReadToDoListing(state_.files, state_.selected, host.Now(), state_.rollover,
                        state_.todoFilter, lines_);
        QList<DayListRow> rows;
        rows.reserve(lines_.size());
        // One row per line, in the order of lines_. Sorting or skipping here would make the
        // commands act on the wrong record, because they look up lines_ by view row.
        for (const TodoLine& line : lines_) rows.append({line.key, line.key, line.mark});
        model_->SetRows(std::move(rows));
        ShowFilterState(filter_, state_.todoFilter.Active());
    }
    // The row number is restored, not the item. If row 2 of 5 is deleted, the item that moved up
    // into row 2 becomes current; if row 4, the last, is deleted, 4 is no longer below the count
    // of 4 and nothing is restored. With no current row the number is -1.
    if (current >= 0 && current < model_->rowCount()) {
        list_->setCurrentIndex(model_->index(current));
        // Set after the current index, because making an index current can itself scroll the view.
        list_->verticalScrollBar()->setValue(top);
    }
}

// Searches the lines of the last Fill(), ignoring case, and takes the first match. When nothing
// matches, the selection and scroll position are left alone.
bool ToDoPane::SelectKey(const QString& key) {
    for (int row = 0; row < lines_.size(); ++row) {
        if (lines_.at(row).key.compare(key, Qt::CaseInsensitive) != 0) continue;
        const QModelIndex index = model_->index(row);
        list_->setCurrentIndex(index);
        list_->scrollTo(index);
        return true;
    }
    return false;
}

QString ToDoPane::SelectedKey() const {
    const QList<int> rows = list_->SelectedRows();
    // Selected rows go before the current one. With neither, the row is -1 and the key comes back
    // empty, which the callers take as nothing to do.
    const int row = rows.isEmpty() ? list_->currentIndex().row() : rows.first();
    return row >= 0 && row < lines_.size() ? lines_.at(row).key : QString();
}

void ToDoPane::MarkSelectedDone() {
    if (state_.files.todo == isam::kNoHandle) return;
    Host& host = state_.files.host;
    const QList<int> rows = list_->SelectedRows();
    if (rows.isEmpty()) {
        host.Message(QStringLiteral("Select Todo Item - THEN Click Button to mark it DONE"));
        return;
    }
    // The row numbers belong to this listing. Working from a copy keeps each row with its key even
    // if lines_ is refilled during the loop.
    const QList<TodoLine> lines = lines_;
    for (int row : rows) {
        if (row >= lines.size()) continue;
        const int result = MarkToDoDone(state_.files, lines.at(row).key, state_.selected);
        // A failure is reported and the loop goes on with the next row; the Fill() after it shows
        // whatever was stored.
        if (result != isam::code::Ok) ShowDbError(host, result);
    }
    Fill();
}

void ToDoPane::DeleteSelected() {
    if (state_.files.todo == isam::kNoHandle) return;
    Host& host = state_.files.host;
    const QList<int> rows = list_->SelectedRows();
    if (rows.isEmpty()) {
        host.Message(QStringLiteral("Select Todo Item - THEN Click Button to Delete"));
        return;
    }
    // Any answer but Yes leaves records and list untouched.
    if (host.Message(QStringLiteral("Delete Selected ToDo Items?... Are You Sure? "),
                     MsgStyle::YesNo + MsgStyle::Information,
                     host.MainWindowTitle()) != Answer::Yes)
        return;
    DeleteRecords(state_.files, state_.files.todo, model_->KeysOf(rows));
    Fill();
}

// Runs a menu command with state_.busy set until the refill is finished, so code that looks at the
// flag sees the command and the new listing as one step. A `return` inside the command leaves just
// the lambda; Fill() still runs.
void ToDoPane::PopupCommand(const std::function<void()>& command) {
    if (state_.files.todo == isam::kNoHandle) return;
    state_.busy = true;
    command();
    Fill();
    state_.busy = false;
}

void ToDoPane::SetSelectedPriority(const QString& priority) {
    // Taken before the command, as the refill replaces lines_. Capturing by reference below works
    // because PopupCommand calls the lambda before it returns.
    const QString key = SelectedKey();
    if (key.isEmpty()) return;
    PopupCommand([&] {
        const int result = SetToDoPriority(state_.files, key, priority, state_.selected);
        if (result != isam::code::Ok) ShowDbError(state_.files.host, result);
    });
}

void ToDoPane::EditSelectedNotes() {
    const QString key = SelectedKey();
    if (key.isEmpty()) return;
    PopupCommand([&] {
        TodoRecord r;
        int result = ReadToDo(state_.files, key, r);
        if (result != isam::code::Ok) {
            ShowDbError(state_.files.host, result);
            return;
        }
        const QString text = EditNotes(state_.files.host, state_.files.place, r.Notes,
                                       r.Description, window(), nullptr, &state_.print);
        // Unchanged text is not written back.
        if (text == r.Notes) return;
        result = SetToDoNotes(state_.files, key, text);
        if (result != isam::code::Ok) ShowDbError(state_.files.host, result);
    });
}

// Does not go through PopupCommand: it writes no to-do item, so there is nothing to refill.
void ToDoPane::DialSelected() {
    const QString key = SelectedKey();
    if (key.isEmpty()) return;
    TodoRecord r;
    const int result = ReadToDo(state_.files, key, r);
    if (result != isam::code::Ok) {
        ShowDbError(state_.files.host, result);
        return;
    }
    DialerContext dialer{state_.files, &state_.print};
    Dial(dialer, NumberInDescription(r.Description), r.Linked_Name, r.Linked_Book, window());
}

void ToDoPane::AddToDo() {
    // The hook may be unset, so it is tested here as well as in UpdateCommands(), which just greys
    // the button and does not stop a direct call.
    if (!state_.schedule.newToDo || state_.files.todo == isam::kNoHandle) return;
    state_.schedule.newToDo(NewToDoPreset(state_));
    Fill();
}

void ToDoPane::OpenLine(int row) {
    if (!state_.schedule.editToDo || state_.files.todo == isam::kNoHandle) return;
    if (row < 0 || row >= lines_.size()) return;
    state_.schedule.editToDo(lines_.at(row).key);
    Fill();
}

void ToDoPane::ChooseFilter() {
    state_.todoFilter = CategoryFilter();
    ShowCategoryFilter(state_.files.host, state_.files.place, QString::fromLatin1(kTodoFilterKind),
                       state_.todoFilter, window());
    Fill();
}

// Tags "1" and "2" are phone listings and need just the to-do file. An appointment also needs its
// own file open, to read the record, and the to-do dialog. Other tags are refused.
bool ToDoPane::AcceptsDrop(const DragItem& item) const {
    if (state_.files.todo == isam::kNoHandle) return false;
    if (item.tag == QLatin1String("1") || item.tag == QLatin1String("2")) return true;
    return item.tag == QLatin1String(kApptTag) && state_.schedule.newToDo &&
           state_.files.appt != isam::kNoHandle;
}

void ToDoPane::DropItem(const DragItem& item) {
    // Checked again because this method is public and can be called without asking first.
    if (!AcceptsDrop(item)) return;
    Host& host = state_.files.host;
    if (item.tag == QLatin1String(kApptTag)) {
        ApptRecord appt;
        const int result = ReadAppt(state_.files, item.text, appt);
        if (result != isam::code::Ok) {
            ShowDbError(host, result);
            return;
        }
        // Nothing is written here for an appointment; its data is offered to the dialog as a
        // preset.
        state_.schedule.newToDo(ToDoFromAppointment(state_, appt));
        Fill();
        return;
    }
    // AcceptsDrop has let through just "1" and "2" besides appointments, so anything that is not
    // "2" is "1".
    const int book = item.tag == QLatin1String("2") ? kYellowPages : kWhitePages;
    QString key;
    const int result = AddCallToDo(state_.files, item.text, item.preferredNumber, book,
                                   state_.selected, state_.todoFilter.mask, key);
    if (result != isam::code::Ok) ShowDbError(host, result);
    Fill();
    // The new item has a row only after Fill(), so it can't be selected earlier.
    if (result == isam::code::Ok) SelectKey(key);
}

void ToDoPane::LineClicked(const QModelIndex& index) {
    if (!index.isValid() || index.row() >= lines_.size()) return;
    TodoRecord r;
    // A failed read is passed over without a message, unlike in the commands: a plain click just
    // selects no link.
    if (ReadToDo(state_.files, lines_.at(index.row()).key, r) != isam::code::Ok) return;
    if (!r.Linked_Name.isEmpty()) emit linkSelected(r.Linked_Name);
}

// QMenu::popup takes screen coordinates and returns at once; the chosen action arrives through the
// connections made in the constructor.
void ToDoPane::ShowPopup(const QPoint& globalPos) { popup_->popup(globalPos); }

}  // namespace oravel
