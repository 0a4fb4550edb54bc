/*
 * Edits one to-do item on five tabs and hands the result to the series functions that write or
 * delete it. NewItem or LoadItem has to run before the dialog is used: both go through Prepare,
 * which fills the controls while loading_ keeps that from counting as an edit. An empty editedKey_
 * marks a new item, and stored_ keeps the record as loaded for updates and deletions. Later edits
 * raise changed_ or notesChanged_, which Cancel consults; a successful Save or deletion closes the
 * dialog first and then has the context refill the main window's lists.
 */
#include "ui/schedule/todo_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/text/datetext.h"
#include "store/categories.h"
#include "store/record_ops.h"
#include "store/settings.h"
#include "ui/dialogs/category_filter_dialog.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/notes_editor.h"
#include "ui/schedule/appointment_dialog.h"
#include "ui/schedule/date_picker.h"

namespace oravel {

namespace {

namespace code = isam::code;

// Button id of "Custom", one past the last index of PriorityLetters. Ids 0 to 5 double as indexes
// into that list, so a letter added there has to move this value and the captions along with it.
constexpr int kCustomId = 6;

}  // namespace

const QStringList& PriorityLetters() {
    static const QStringList letters{"A", "B", "C", "P", "T", "X"};
    return letters;
}

const QStringList& PriorityCaptions() {
    static const QStringList captions{"A - Critical ", "B - Important", "C - Work it in",
                                      "P - Pending",   "T - Telephone", "X - Done",
                                      "Custom"};
    return captions;
}

ToDoDialog::ToDoDialog(ScheduleContext& context, QWidget* parent)
    : QDialog(parent), context_(context), files_(context.files), host_(context.files.host) {
    setObjectName("ToDo");
    setWindowTitle("ToDo Entry");
    setModal(true);
    BuildUi();
}

void ToDoDialog::BuildUi() {
    auto* outer = new QHBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabs");
    tabs_->setUsesScrollButtons(false);
    // The pages go in in the order of the Tab enum, because Save, Prepare and the handler below
    // address them by its values.
    tabs_->addTab(BuildDescription(), "&Description");
    tabs_->addTab(BuildRepeat(), "&Repeat Options");
    tabs_->addTab(BuildNotes(), "&Notes");
    auto* linkPage = new QWidget;
    auto* linkLayout = new QVBoxLayout(linkPage);
    QGroupBox* linkPanel = BuildLinkPanel(files_, linkPage, link_);
    linkLayout->addWidget(linkPanel);
    linkLayout->addStretch(1);
    connect(link_, &LinkTab::Changed, this, &ToDoDialog::MarkChanged);
    tabs_->addTab(linkPage, "&Linking");
    tabs_->addTab(BuildCategories(), "&Categories");
    outer->addWidget(tabs_, 1);
    // Connected only after the tabs are in: adding the first one already changes the current
    // index, and ok_ is still null at that point and until the buttons are made below.
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { ok_->setDefault(index != NotesTab); });

    auto* buttons = new QVBoxLayout;
    outer->addLayout(buttons);
    const EntryButtons common = AddEntryButtons(this, buttons);
    ok_ = common.ok;
    cancel_ = common.cancel;
    delete_ = common.remove;
    notesButton_ = common.notes;
    buttons->addStretch(1);
    connect(ok_, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel_, &QPushButton::clicked, this, &ToDoDialog::CancelClicked);
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteItem(); });
    connect(notesButton_, &QPushButton::clicked, this, &ToDoDialog::NotesClicked);
    OnF8(this, [this] { F8Pressed(); });
}

QWidget* ToDoDialog::BuildDescription() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);

    auto* status = new QGroupBox("Priority Status", page);
    status->setObjectName("PriorityPanel");
    auto* statusLayout = new QGridLayout(status);
    priorities_ = new QButtonGroup(this);
    // The index serves as button id, grid row and position in both lists. The last caption has no
    // letter beside it, so its object name is written out instead of being built from
    // PriorityLetters.
    for (int i = 0; i < PriorityCaptions().size(); ++i) {
        auto* option = new QRadioButton(PriorityCaptions().at(i), status);
        option->setObjectName(i == kCustomId
                                  ? QStringLiteral("PriorityCustom")
                                  : QStringLiteral("Priority") + PriorityLetters().at(i));
        priorities_->addButton(option, i);
        statusLayout->addWidget(option, i, 0);
        // clicked comes from the user and not from setChecked, so ShowPriority can set a button
        // without marking the item as changed.
        connect(option, &QRadioButton::clicked, this, &ToDoDialog::MarkChanged);
    }
    custom_ = new QLineEdit(status);
    custom_->setObjectName("CustomStatus");
    custom_->setMinimumWidth(custom_->fontMetrics().averageCharWidth() * 10);
    custom_->installEventFilter(this);
    // textEdited is likewise silent when setText fills the box. Typing selects Custom, since
    // Priority() would otherwise return the letter of the checked button and drop the text.
    connect(custom_, &QLineEdit::textEdited, this, [this] {
        priorities_->button(kCustomId)->setChecked(true);
        MarkChanged();
    });
    statusLayout->addWidget(custom_, kCustomId, 1);
    statusLayout->setRowStretch(kCustomId + 1, 1);
    layout->addWidget(status, 0, 0, 3, 1);

    auto* datePanel = new QGroupBox("Date to Begin Displaying", page);
    datePanel->setObjectName("DatePanel");
    auto* dateLayout = new QVBoxLayout(datePanel);
    explanation_ = new QLabel(datePanel);
    explanation_->setObjectName("Explanation");
    explanation_->setWordWrap(true);
    dateLayout->addWidget(explanation_);
    begin_ = new QLabel(datePanel);
    begin_->setObjectName("BeginDate");
    begin_->setToolTip("Double-click to choose another date");
    // A label has no double-click signal, so the dialog watches its events and eventFilter opens
    // the picker.
    begin_->installEventFilter(this);
    dateLayout->addWidget(begin_);
    layout->addWidget(datePanel, 0, 1);

    auto* descPanel = new QGroupBox("Description of ToDo Item", page);
    descPanel->setObjectName("DescriptionPanel");
    auto* descLayout = new QVBoxLayout(descPanel);
    description_ = new QLineEdit(descPanel);
    description_->setObjectName("Description");
    description_->setMinimumWidth(description_->fontMetrics().averageCharWidth() * 40);
    connect(description_, &QLineEdit::textEdited, this, &ToDoDialog::MarkChanged);
    descLayout->addWidget(description_);
    layout->addWidget(descPanel, 1, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(1, 1);
    return page;
}

QWidget* ToDoDialog::BuildRepeat() {
    QWidget* page = BuildRepeatPage(ToDoRepeatTypes(), repeat_, through_, this);
    connect(repeat_, &QComboBox::currentIndexChanged, this, &ToDoDialog::RepeatChosen);
    return page;
}

QWidget* ToDoDialog::BuildNotes() {
    return BuildNotesPage(notes_, this, [this] {
        // While loading, the text is the record's own and not an edit; Prepare sets the button's
        // colour itself once everything is filled in.
        if (loading_) return;
        notesChanged_ = true;
        ShowNotesColour();
    });
}

QWidget* ToDoDialog::BuildCategories() {
    return BuildCategoryPage(categories_, this, [this] { MarkChanged(); });
}

// --- Opening ---------------------------------------------------------------------------------

void ToDoDialog::Prepare(const TodoRecord& r) {
    BusyPointer busy(host_);
    // Until this is cleared at the end, changes to the controls are not taken as edits. Without
    // it, filling them could raise changed_ and make Cancel ask about changes nobody made.
    loading_ = true;
    changed_ = false;
    notesChanged_ = false;
    explanation_->setText(QString(kToDoExplanation) + NumberText(context_.rollover) +
                          QStringLiteral(" days."));
    // A preset or record without a readable date begins on the day the main window shows.
    QDate day = DateOfText(r.Date);
    if (!day.isValid()) day = context_.SelectedDate();
    begin_->setText(StoredDate(day));
    // The repeat controls start afresh even for a stored item: the through date equals the begin
    // date, the list stands on its first entry and the day count is 0. Nothing about an earlier
    // series is taken from the record.
    through_->setText(StoredDate(day));
    repeat_->setCurrentIndex(0);
    repeatDays_ = 0;
    description_->setText(r.Description);
    description_->setCursorPosition(0);
    notes_->setPlainText(r.Notes);
    link_->SetLink(r.Linked_Book, r.Linked_Name);
    ShowPriority(r.Priority);

    ShowCategoryCaptions(categories_, ReadCategoryNames(files_.place.dataDir, CategoryGroup::ToDo));
    // A blank mask takes the main window's current to-do filter, for stored items as well as new
    // ones.
    ShowCategoryMask(categories_,
                     r.Categories.trimmed().isEmpty() ? context_.TodoCategories() : r.Categories);
    tabs_->setCurrentIndex(DescriptionTab);
    ShowNotesColour();
    loading_ = false;
}

void ToDoDialog::ShowPriority(const QString& priority) {
    // A new item without a status starts as the most urgent.
    const QString status =
        priority.isEmpty() && editedKey_.isEmpty() ? QStringLiteral("A") : priority;
    // The match is exact and case-sensitive: "T" is at index 4 and checks that button, while "t"
    // or "Waiting" gives -1 and appears as custom text. A stored item with an empty status also
    // lands on Custom with an empty box, so saving it again leaves the status empty.
    const int letter = PriorityLetters().indexOf(status);
    if (letter >= 0) {
        priorities_->button(letter)->setChecked(true);
        custom_->clear();
    } else {
        priorities_->button(kCustomId)->setChecked(true);
        custom_->setText(status);
    }
}

void ToDoDialog::NewItem(const TodoRecord& preset) {
    // Cleared before Prepare runs, because ShowPriority reads it to decide whether an empty status
    // becomes "A".
    editedKey_.clear();
    stored_ = TodoRecord();
    Prepare(preset);
    ok_->setText("OK");
    delete_->setEnabled(false);
}

bool ToDoDialog::LoadItem(const QString& key) {
    isam::Fields fields;
    QString indexKey, found;
    int result;
    {
        // The inner block ends the busy pointer before the message below can appear.
        BusyPointer busy(host_);
        result = GetRecord(files_, files_.todo, 0, isam::op::Exact, key, indexKey, found, fields);
    }
    if (result != code::Ok) {
        host_.Message(kToDoMissingText, MsgStyle::Ok + MsgStyle::Information);
        return false;
    }
    TodoRecord r;
    FromFields(fields, r);
    // Has to be set before Prepare: with the key still empty, ShowPriority would take the item for
    // a new one and show an "A" where the record has no status.
    editedKey_ = found.isEmpty() ? key : found;
    stored_ = r;
    Prepare(r);
    ok_->setText("Update");
    delete_->setEnabled(true);
    return true;
}

// --- Controls --------------------------------------------------------------------------------

QString ToDoDialog::Priority() const {
    // checkedId is -1 when no button is checked; that case and Custom (6) both fall through to the
    // typed text.
    const int id = priorities_->checkedId();
    if (id >= 0 && id < PriorityLetters().size()) return PriorityLetters().at(id);
    return custom_->text();
}

void ToDoDialog::PickBegin() {
    const std::optional<QDate> picked = PickDate(host_, DateOfText(begin_->text()), begin_);
    if (!picked) return;
    begin_->setText(StoredDate(*picked));
    // The through date follows the new begin date even if it was set later: with 1 May to 31 May,
    // picking 10 May leaves both on 10 May. PickThrough leaves the begin date alone, so a range is
    // set begin first.
    through_->setText(StoredDate(*picked));
    MarkChanged();
}

void ToDoDialog::PickThrough() {
    const std::optional<QDate> picked = PickDate(host_, DateOfText(through_->text()), through_);
    if (!picked) return;
    through_->setText(StoredDate(*picked));
    MarkChanged();
}

void ToDoDialog::RepeatChosen(int index) {
    // currentIndexChanged also fires when code sets the index, so without this test Prepare could
    // bring up the question about the days.
    if (loading_) return;
    MarkChanged();
    // An answer that yields less than 1 is kept here and turned down only in Save. The signal
    // fires on a change of entry, so choosing another one and coming back asks again.
    if (repeat_->itemText(index) == QLatin1String(Repeat::EveryNDays))
        repeatDays_ = RepeatDaysOfAnswer(host_.Input(kRepeatDaysPrompt));
}

void ToDoDialog::NotesClicked() {
    // The flag is only raised here, so closing the editor without a change does not forget an
    // earlier edit of the notes.
    if (EditNotesIn(host_, files_.place, notes_, description_->text(), this, loading_, nullptr,
                    context_.print))
        notesChanged_ = true;
    ShowNotesColour();
}

// The qualification is needed: inside the class the bare name finds this member, which takes no
// arguments, and hides the free function.
void ToDoDialog::ShowNotesColour() { oravel::ShowNotesColour(notesButton_, notes_); }

void ToDoDialog::MarkChanged() {
    if (!loading_) changed_ = true;
}

bool ToDoDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == begin_) {
            PickBegin();
            return true;
        }
        if (watched == through_) {
            PickThrough();
            return true;
        }
    }
    // Stepping into the custom box selects Custom before anything is typed. The event itself is
    // passed on, so the box still gets its focus.
    if (watched == custom_ && event->type() == QEvent::FocusIn && !loading_)
        priorities_->button(kCustomId)->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

// --- Saving, deleting, closing ---------------------------------------------------------------

TodoRecord ToDoDialog::CurrentRecord() const {
    TodoRecord r;
    r.Description = description_->text();
    r.Priority = Priority();
    r.Notes = notes_->toPlainText();
    r.Linked_Name = link_->LinkName().trimmed();
    r.Linked_Book = link_->Book();
    // A done item is completed on the day the main window shows.
    r.Date =
        r.Priority == QLatin1String("X") ? StoredDate(context_.SelectedDate()) : begin_->text();
    // Worked out from the record as filled so far, so it stays below the assignment of Date.
    r.Date_Index = TodoIndexDate(r);
    r.Categories = CategoryMaskOf(categories_);
    return r;
}

bool ToDoDialog::Save() {
    const QString repeatType = repeat_->currentText();
    // The day count matters only for this repeat type; a count left over from an earlier choice is
    // ignored for the others. The Repeat tab is brought up so that the answer can be given again.
    if (repeatType == QLatin1String(Repeat::EveryNDays) && repeatDays_ < 1) {
        host_.Message(kBadRepeatDaysMessage, MsgStyle::Ok + MsgStyle::Exclamation);
        tabs_->setCurrentIndex(RepeatTab);
        return false;
    }
    const TodoRecord r = CurrentRecord();
    const QDate through = DateOfText(through_->text());
    // In this mode nothing is stored: the lists are not refilled, and editedKey_ and stored_ stay
    // as they were.
    if (send_) {
        send_(r, repeatType, through);
        QDialog::done(QDialog::Accepted);
        return true;
    }
    // Read from the record and not from the begin label, because the two differ for a done item:
    // one that begins on 3 March and is marked X while the window shows 9 March starts its series
    // on 9 March.
    const QDate first = DateOfText(r.Date);
    const SeriesResult result =
        StoreToDo(files_, r, repeatType, repeatDays_, first, through, editedKey_, stored_);
    // Here and on a failed first record the dialog stays open with all that was typed.
    if (result.refused) return false;
    if (result.firstCode != code::Ok) {
        // A storage failure as a whole was shown by the walker; a refused record (an item of
        // the same status, text and day) is said here, and what was typed stays.
        if (result.code == code::Ok) ShowDbError(host_, result.firstCode);
        return false;
    }
    // The key is derived from the record's contents, so an update can change it. The new one goes
    // to Refill, which lets the list select the item again.
    editedKey_ = TodoRecordKey(r);
    stored_ = r;
    changed_ = notesChanged_ = false;
    QDialog::done(QDialog::Accepted);
    context_.Refill(editedKey_);
    return true;
}

bool ToDoDialog::DeleteItem() {
    // A new item has no key and so nothing stored to delete.
    if (editedKey_.isEmpty()) return false;
    // The walker asks, for a group once it has counted what will go.
    const QString repeatType = repeat_->currentText();
    // The keys are those of the item as it was loaded, whatever the controls now say.
    const SeriesResult result =
        DeleteToDoSeries(files_, stored_, repeatType, repeatDays_, DateOfText(stored_.Date),
                         DateOfText(through_->text()));
    // When turned down or called off, the dialog stays open. Otherwise Refill gets its default
    // empty key, as there is no item left to select.
    if (result.refused || result.cancelled) return false;
    QDialog::done(QDialog::Accepted);
    context_.Refill();
    return true;
}

void ToDoDialog::CancelClicked() {
    // When both flags are up, the question is the one about the notes. If the helper returns true,
    // nothing more is done here: a successful Save has already closed the dialog as Accepted, and
    // done(Rejected) would overwrite that result.
    if ((notesChanged_ || changed_) &&
        SaveInsteadOfCancel(host_, notesChanged_ ? kUnsavedNotesText : kUnsavedRecordText,
                            MsgStyle::YesNo, [this] { return Save(); }))
        return;
    QDialog::done(QDialog::Rejected);
}

// QDialog sends Escape and the window's close button here, so they ask about unsaved changes as
// Cancel does. CancelClicked ends in done() because calling reject() there would come back here
// without end.
void ToDoDialog::reject() { CancelClicked(); }

void ToDoDialog::F8Pressed() {
    // Alt+D is the main window's "Add To&Do Item".
    SaveThenOpenNext(
        this, !send_, [this] { return Save(); }, Qt::Key_D, "d");
}

// --- Entry points ----------------------------------------------------------------------------

void EditToDo(ScheduleContext& context, const QString& key, QWidget* parent) {
    RunOnStored<ToDoDialog>(context, key, parent);
}

void NewToDo(ScheduleContext& context, const TodoRecord& preset, QWidget* parent) {
    RunOnNew<ToDoDialog>(context, preset, parent);
}

}  // namespace oravel
