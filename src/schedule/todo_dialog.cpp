/*
 * Edits one to-do item in a tabbed dialog and writes it back, singly or as a repeating series.
 * EditToDo and NewToDo create the dialog, fill it through LoadItem or NewItem, which both go
 * through Prepare, and then run it modally. Edits raise changed_ or notesChanged_, while loading_
 * keeps the filling code from raising them. Save reads the controls back through CurrentRecord and
 * hands the record to StoreToDo, or to send_ when that is set. editedKey_ and stored_ remember the
 * item as loaded, and deletion works from stored_ rather than from the controls.
 */
#include "schedule/todo_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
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
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "contacts/sub_div.h"
#include "contacts/text_edit.h"
#include "platform/text/datetext.h"
#include "schedule/entry.h"
#include "schedule/frm_calendar.h"
#include "store/categories.h"
#include "store/record_ops.h"
#include "store/settings.h"

namespace oravel {

namespace {

namespace code = isam::code;

// Equals the number of priority letters: ids 0 to 5 index PriorityLetters(), and 6 stands for the
// free text in custom_. Another letter would have to move this id too.
constexpr int kCustomId = 6;

// Gives an invalid QDate both when the text does not parse and when it parses without a date part.
// Prepare relies on that to fall back to the selected day.
QDate DateOfText(const QString& text) {
    const auto parsed = ParseDateTime(text);
    return parsed && parsed->date ? *parsed->date : QDate();
}

}  // namespace

// A letter's position is the id of its radio button. Priority() and ShowPriority() translate by it
// in opposite directions, so the order must match PriorityCaptions().
const QStringList& PriorityLetters() {
    static const QStringList letters{"A", "B", "C", "P", "T", "X"};
    return letters;
}

// One entry longer than the letters: the last caption sits at kCustomId and has no letter.
const QStringList& PriorityCaptions() {
    static const QStringList captions{"A - Critical ", "B - Important", "C - Work it in",
                                      "P - Pending",   "T - Telephone", "X - Done",
                                      "Custom"};
    return captions;
}

// Builds the controls but loads no item, so NewItem or LoadItem has to run before the dialog is
// shown.
ToDo::ToDo(ScheduleContext& context, QWidget* parent)
    : QDialog(parent), context_(context), files_(context.files), host_(context.files.host) {
    setObjectName("ToDo");
    setWindowTitle("ToDo Entry");
    setModal(true);
    BuildUi();
}

void ToDo::BuildUi() {
    auto* outer = new QHBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabs");
    tabs_->setUsesScrollButtons(false);
    // DescriptionTab, RepeatTab and NotesTab are used as indexes into this widget, so the order of
    // the addTab calls must agree with them.
    tabs_->addTab(BuildDescription(), "&Description");
    tabs_->addTab(BuildRepeat(), "&Repeat Options");
    tabs_->addTab(BuildNotes(), "&Notes");
    // Needs no parent, because addTab takes the page over; the same goes for the pages the Build
    // functions return.
    auto* linkPage = new QWidget;
    auto* linkLayout = new QVBoxLayout(linkPage);
    auto* linkPanel = new QGroupBox("Link to Telephone Book", linkPage);
    auto* panelLayout = new QVBoxLayout(linkPanel);
    link_ = new LinkTab(files_, linkPanel);
    link_->setObjectName("LinkTab");
    panelLayout->addWidget(link_);
    linkLayout->addWidget(linkPanel);
    linkLayout->addStretch(1);
    connect(link_, &LinkTab::Changed, this, &ToDo::MarkChanged);
    tabs_->addTab(linkPage, "&Linking");
    tabs_->addTab(BuildCategories(), "&Categories");
    outer->addWidget(tabs_, 1);
    // Connected after the tabs are added: the first addTab already emits currentChanged, and ok_
    // does not exist until further down. OK stops being the default button while the Notes tab is
    // in front.
    connect(tabs_, &QTabWidget::currentChanged, this,
            [this](int index) { ok_->setDefault(index != NotesTab); });

    auto* buttons = new QVBoxLayout;
    outer->addLayout(buttons);
    auto button = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        buttons->addWidget(b);
        return b;
    };
    ok_ = button("OK", "OK");
    ok_->setDefault(true);
    cancel_ = button("Cancel", "Cancel");
    delete_ = button("Delete", "Delete");
    notesButton_ = button("NotesButton", "Notes");
    buttons->addStretch(1);
    connect(ok_, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel_, &QPushButton::clicked, this, &ToDo::CancelClicked);
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteItem(); });
    connect(notesButton_, &QPushButton::clicked, this, &ToDo::NotesClicked);

    // Window scope makes F8 work whichever control in the dialog has the focus.
    auto* f8 = new QShortcut(QKeySequence(Qt::Key_F8), this);
    f8->setContext(Qt::WindowShortcut);
    connect(f8, &QShortcut::activated, this, &ToDo::F8Pressed);
}

QWidget* ToDo::BuildDescription() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);

    auto* status = new QGroupBox("Priority Status", page);
    status->setObjectName("PriorityPanel");
    auto* statusLayout = new QGridLayout(status);
    priorities_ = new QButtonGroup(this);
    for (int i = 0; i < PriorityCaptions().size(); ++i) {
        auto* option = new QRadioButton(PriorityCaptions().at(i), status);
        // The last index has no letter, so asking PriorityLetters() for it would run past the end
        // of the list.
        option->setObjectName(i == kCustomId
                                  ? QStringLiteral("PriorityCustom")
                                  : QStringLiteral("Priority") + PriorityLetters().at(i));
        priorities_->addButton(option, i);
        statusLayout->addWidget(option, i, 0);
        // clicked comes from the user and not from setChecked, so ShowPriority can select a button
        // without marking the item as changed.
        connect(option, &QRadioButton::clicked, this, &ToDo::MarkChanged);
    }
    custom_ = new QLineEdit(status);
    custom_->setObjectName("CustomStatus");
    custom_->setMinimumWidth(custom_->fontMetrics().averageCharWidth() * 10);
    custom_->installEventFilter(this);
    // textEdited reports typing, not setText. The button is checked from code here, which emits no
    // clicked signal, so the change has to be marked separately.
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
    // QLabel has no double-click signal; eventFilter picks the event up for this label and for
    // through_.
    begin_->installEventFilter(this);
    dateLayout->addWidget(begin_);
    layout->addWidget(datePanel, 0, 1);

    auto* descPanel = new QGroupBox("Description of ToDo Item", page);
    descPanel->setObjectName("DescriptionPanel");
    auto* descLayout = new QVBoxLayout(descPanel);
    description_ = new QLineEdit(descPanel);
    description_->setObjectName("Description");
    description_->setMinimumWidth(description_->fontMetrics().averageCharWidth() * 40);
    connect(description_, &QLineEdit::textEdited, this, &ToDo::MarkChanged);
    descLayout->addWidget(description_);
    layout->addWidget(descPanel, 1, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(1, 1);
    return page;
}

QWidget* ToDo::BuildRepeat() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    auto* caption = new QLabel("Repeat:", page);
    repeat_ = new QComboBox(page);
    repeat_->setObjectName("RepeatList");
    repeat_->addItems(ToDoRepeatTypes());
    caption->setBuddy(repeat_);
    layout->addWidget(caption, 0, 0);
    layout->addWidget(repeat_, 0, 1);
    // Connected after addItems, because filling an empty combo box selects its first entry and
    // would already call RepeatChosen.
    connect(repeat_, &QComboBox::currentIndexChanged, this, &ToDo::RepeatChosen);
    auto* throughPanel = new QGroupBox("Repeat Through", page);
    throughPanel->setObjectName("ThroughPanel");
    auto* throughLayout = new QVBoxLayout(throughPanel);
    through_ = new QLabel(throughPanel);
    through_->setObjectName("RepeatThrough");
    through_->setToolTip("Double-click to choose the last date of the series");
    through_->installEventFilter(this);
    throughLayout->addWidget(through_);
    layout->addWidget(throughPanel, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    return page;
}

QWidget* ToDo::BuildNotes() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    notes_ = new QPlainTextEdit(page);
    notes_->setObjectName("Notes");
    layout->addWidget(notes_);
    // Unlike textEdited on a line edit, textChanged also fires for setPlainText, so the loading_
    // test is what tells a load from typing.
    connect(notes_, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_) return;
        notesChanged_ = true;
        ShowNotesColour();
    });
    return page;
}

QWidget* ToDo::BuildCategories() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    for (int i = 0; i < kCategoriesPerGroup; ++i) {
        categories_[i] = new QCheckBox(page);
        categories_[i]->setObjectName(QString("Category%1").arg(i + 1));
        connect(categories_[i], &QCheckBox::clicked, this, &ToDo::MarkChanged);
        // Fills nine rows down before starting the next column: box 10 goes to row 1, column 1.
        layout->addWidget(categories_[i], i % 9, i / 9);
    }
    layout->setRowStretch(9, 1);
    return page;
}

// --- Opening ---------------------------------------------------------------------------------

void ToDo::Prepare(const TodoRecord& r) {
    host_.SetPointer(Pointer::Hourglass);
    // Setting the combo box and the notes below emits their change signals. With loading_ set, the
    // handlers neither mark a change nor ask for a day count.
    loading_ = true;
    changed_ = false;
    notesChanged_ = false;
    const double rollover = TextValue(ReadSetting(files_.place, Setting::Rollover));
    explanation_->setText(QString(kToDoExplanation) + NumberText(rollover) +
                          QStringLiteral(" days."));
    QDate day = DateOfText(r.Date);
    // A preset or stored record without a usable date starts on the day selected in the main
    // window.
    if (!day.isValid()) day = context_.SelectedDate();
    begin_->setText(StoredDate(day));
    // The series starts out ending on its first day, and the repeat type goes back to the first
    // entry. Neither is read from the record, so they are chosen afresh each time an item is
    // opened.
    through_->setText(StoredDate(day));
    repeat_->setCurrentIndex(0);
    repeatDays_ = 0;
    description_->setText(r.Description);
    description_->setCursorPosition(0);
    notes_->setPlainText(r.Notes);
    link_->SetLink(r.Linked_Book, r.Linked_Name);
    // Depends on editedKey_ to tell a new item from a stored one, so NewItem and LoadItem set that
    // key before calling Prepare.
    ShowPriority(r.Priority);

    const QStringList names = ReadCategoryNames(files_.place.dataDir, CategoryGroup::ToDo);
    // A record with a blank mask takes the context's categories instead. Character i belongs to
    // box i: a mask starting "010" ticks the second box and leaves the first and third clear.
    // Positions past the end of a short mask read as empty and stay unticked.
    const QString mask =
        r.Categories.trimmed().isEmpty() ? context_.TodoCategories() : r.Categories;
    for (int i = 0; i < kCategoriesPerGroup; ++i) {
        categories_[i]->setText(CategoryBoxCaption(names, i));
        categories_[i]->setChecked(mask.mid(i, 1) == QLatin1String("1"));
    }
    tabs_->setCurrentIndex(DescriptionTab);
    ShowNotesColour();
    loading_ = false;
    host_.SetPointer(Pointer::Default);
}

void ToDo::ShowPriority(const QString& priority) {
    // A new item without a status starts as the most urgent.
    const QString status =
        priority.isEmpty() && editedKey_.isEmpty() ? QStringLiteral("A") : priority;
    // The whole status is compared, with case: "B" gives button 1, while "b" or "B2" is not found
    // and is shown as custom text.
    const int letter = PriorityLetters().indexOf(status);
    if (letter >= 0) {
        priorities_->button(letter)->setChecked(true);
        custom_->clear();
    } else {
        // A stored item with an empty status also lands here, as Custom with an empty box, so that
        // opening it does not turn it into an A item.
        priorities_->button(kCustomId)->setChecked(true);
        custom_->setText(status);
    }
}

// An empty editedKey_ is what marks the item as new: it makes DeleteItem do nothing and lets
// ShowPriority fall back to "A".
void ToDo::NewItem(const TodoRecord& preset) {
    editedKey_.clear();
    stored_ = TodoRecord();
    Prepare(preset);
    ok_->setText("OK");
    delete_->setEnabled(false);
}

// Reads the item by its primary key. On failure it tells the user and returns false before
// touching any control, and EditToDo then never shows the dialog.
bool ToDo::LoadItem(const QString& key) {
    host_.SetPointer(Pointer::Hourglass);
    isam::Fields fields;
    QString indexKey, found;
    const int result =
        GetRecord(files_, files_.todo, 0, isam::op::Exact, key, indexKey, found, fields);
    host_.SetPointer(Pointer::Default);
    if (result != code::Ok) {
        host_.Message(kToDoMissingText, MsgStyle::Ok + MsgStyle::Information);
        return false;
    }
    TodoRecord r;
    FromFields(fields, r);
    editedKey_ = found.isEmpty() ? key : found;
    // Kept unchanged while the user edits, so that saving and deleting can still refer to the item
    // as it was read.
    stored_ = r;
    Prepare(r);
    ok_->setText("Update");
    delete_->setEnabled(true);
    return true;
}

// --- Controls --------------------------------------------------------------------------------

QString ToDo::Priority() const {
    const int id = priorities_->checkedId();
    // Both kCustomId and -1, which QButtonGroup gives when nothing is checked, fall through to the
    // custom text.
    if (id >= 0 && id < PriorityLetters().size()) return PriorityLetters().at(id);
    return custom_->text();
}

// Choosing a begin date also moves the end of the series to that day, so an end date picked
// earlier has to be picked again. Cancelling the picker changes neither.
void ToDo::PickBegin() {
    const std::optional<QDate> picked = PickDate(host_, DateOfText(begin_->text()), begin_);
    if (!picked) return;
    begin_->setText(StoredDate(*picked));
    through_->setText(StoredDate(*picked));
    MarkChanged();
}

void ToDo::PickThrough() {
    const std::optional<QDate> picked = PickDate(host_, DateOfText(through_->text()), through_);
    if (!picked) return;
    through_->setText(StoredDate(*picked));
    MarkChanged();
}

// Asks for the number of days as soon as "every N days" is chosen. The answer is not judged here;
// Save refuses a count below 1.
void ToDo::RepeatChosen(int index) {
    if (loading_) return;
    MarkChanged();
    if (repeat_->itemText(index) == QLatin1String(Repeat::EveryNDays))
        repeatDays_ = RepeatDaysOfAnswer(host_.Input(kRepeatDaysPrompt));
}

// Opens the notes in the separate editor and takes the text back only if it differs, so closing
// that editor without an edit does not count as a change.
void ToDo::NotesClicked() {
    const QString before = notes_->toPlainText();
    const QString after =
        EditNotes(host_, files_.place, before, description_->text(), this, nullptr);
    if (after != before) {
        // Keeps the textChanged handler quiet during the replacement; the flag and the button
        // colour are then set once, below.
        loading_ = true;
        notes_->setPlainText(after);
        loading_ = false;
        notesChanged_ = true;
    }
    ShowNotesColour();
}

// Red button text shows from any tab that the item has notes. Text consisting of spaces alone
// counts as notes too.
void ToDo::ShowNotesColour() {
    QPalette palette = notesButton_->palette();
    palette.setColor(QPalette::ButtonText,
                     notes_->toPlainText().isEmpty() ? QColor(Qt::black) : QColor(Qt::red));
    notesButton_->setPalette(palette);
}

// Notes have their own flag, so that CancelClicked can ask about them in particular.
void ToDo::MarkChanged() {
    if (!loading_) changed_ = true;
}

// Returning true ends the handling of a double-click here. The focus event goes on to the base
// class, since the line edit still needs it to show its cursor.
bool ToDo::eventFilter(QObject* watched, QEvent* event) {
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
    // Entering the custom box, by mouse or by Tab, selects Custom even before anything is typed.
    if (watched == custom_ && event->type() == QEvent::FocusIn && !loading_)
        priorities_->button(kCustomId)->setChecked(true);
    return QDialog::eventFilter(watched, event);
}

// --- Saving, deleting, closing ---------------------------------------------------------------

TodoRecord ToDo::CurrentRecord() const {
    TodoRecord r;
    r.Description = description_->text();
    r.Priority = Priority();
    r.Notes = notes_->toPlainText();
    r.Linked_Name = link_->LinkName().trimmed();
    r.Linked_Book = link_->Book();
    // A done item is completed on the day the main window shows.
    r.Date =
        r.Priority == QLatin1String("X") ? StoredDate(context_.SelectedDate()) : begin_->text();
    // Computed from the record itself, so it has to come after the priority and date are filled
    // in.
    r.Date_Index = TodoIndexDate(r);
    // Writes one character per box in box order, the form Prepare reads back.
    for (QCheckBox* box : categories_) r.Categories += box->isChecked() ? u'1' : u'0';
    return r;
}

// Returns true only when the record was stored or handed to send_, and the dialog has then been
// closed. Every false return leaves it open with the input in place, which F8Pressed and
// CancelClicked depend on.
bool ToDo::Save() {
    const QString repeatType = repeat_->currentText();
    if (repeatType == QLatin1String(Repeat::EveryNDays) && repeatDays_ < 1) {
        host_.Message(kBadRepeatDaysMessage, MsgStyle::Ok + MsgStyle::Exclamation);
        tabs_->setCurrentIndex(RepeatTab);
        return false;
    }
    const TodoRecord r = CurrentRecord();
    const QDate through = DateOfText(through_->text());
    // With a receiver set, the record goes there instead of into the file, and the main window is
    // not refilled.
    if (send_) {
        send_(r, repeatType, through);
        QDialog::done(QDialog::Accepted);
        return true;
    }
    // Taken from the record and not from the begin label: for a done item, the series therefore
    // starts on the day selected in the main window.
    const QDate first = DateOfText(r.Date);
    const SeriesResult result =
        StoreToDo(files_, r, repeatType, repeatDays_, first, through, editedKey_, stored_);
    if (result.refused) return false;
    if (result.firstCode != code::Ok) {
        // A storage failure as a whole was shown by the walker; a refused record (an item of
        // the same status, text and day) is said here, and what was typed stays.
        if (result.code == code::Ok)
            host_.Message(DbErrorText(result.firstCode), MsgStyle::Ok + MsgStyle::Information);
        return false;
    }
    // The key is rebuilt from the saved record because its fields may have been edited; Refill
    // below receives the new one.
    editedKey_ = TodoRecordKey(r);
    stored_ = r;
    changed_ = notesChanged_ = false;
    // done() hides the dialog and ends its modal loop but does not destroy the object, so
    // editedKey_ can still be read afterwards.
    QDialog::done(QDialog::Accepted);
    context_.Refill(editedKey_);
    return true;
}

bool ToDo::DeleteItem() {
    if (editedKey_.isEmpty()) return false;
    const QString repeatType = repeat_->currentText();
    // A repeat type other than none makes this a group deletion, which must be confirmed first.
    // Without a repeat type, no question is asked here.
    if (repeatType != QLatin1String(Repeat::NoRepeat) &&
        host_.Message(kGroupDeleteText, MsgStyle::YesNo + MsgStyle::Information,
                      kEntryMessageTitle) != Answer::Yes) {
        host_.SetPointer(Pointer::Default);
        return false;
    }
    // The keys are those of the item as it was loaded, whatever the controls now say.
    const SeriesResult result =
        DeleteToDoSeries(files_, stored_, repeatType, repeatDays_, DateOfText(stored_.Date),
                         DateOfText(through_->text()));
    if (result.refused || result.cancelled) return false;
    QDialog::done(QDialog::Accepted);
    context_.Refill();
    return true;
}

void ToDo::CancelClicked() {
    if (notesChanged_ || changed_) {
        // When both flags are set, the question about the notes is the one asked.
        const char* question = notesChanged_ ? kUnsavedNotesText : kUnsavedRecordText;
        if (host_.Message(question, MsgStyle::YesNo) == Answer::Yes) {
            // Saving closes the dialog; a refused save keeps it open with everything typed.
            Save();
            return;
        }
    }
    // Closes through done(), because reject() leads back to this method and would recurse.
    QDialog::done(QDialog::Rejected);
}

// Qt calls this for Escape and for the window's close button, so both ask about unsaved changes
// just as Cancel does.
void ToDo::reject() { CancelClicked(); }

// Saves and then has the main window open the next new item. It stops after the save when send_ is
// set or the dialog has no parent, and a refused save leaves the dialog as it is.
void ToDo::F8Pressed() {
    QWidget* opener = parentWidget() ? parentWidget()->window() : nullptr;
    const bool normal = !send_;
    if (!Save() || !normal || !opener) return;
    // The next item follows at once: Alt+D is the main window's "Add To&Do Item".
    QCoreApplication::postEvent(opener,
                                new QKeyEvent(QEvent::KeyPress, Qt::Key_D, Qt::AltModifier, "d"));
    QCoreApplication::postEvent(opener,
                                new QKeyEvent(QEvent::KeyRelease, Qt::Key_D, Qt::AltModifier, "d"));
}

// --- Entry points ----------------------------------------------------------------------------

void EditToDo(ScheduleContext& context, const QString& key, QWidget* parent) {
    ToDo dialog(context, parent);
    if (!dialog.LoadItem(key)) return;
    context.files.host.ShowModal(dialog, [&] { return dialog.exec(); });
}

// Fields left empty in the preset get Prepare's defaults, such as the selected day and priority
// "A".
void NewToDo(ScheduleContext& context, const TodoRecord& preset, QWidget* parent) {
    ToDo dialog(context, parent);
    dialog.NewItem(preset);
    context.files.host.ShowModal(dialog, [&] { return dialog.exec(); });
}

}  // namespace oravel
