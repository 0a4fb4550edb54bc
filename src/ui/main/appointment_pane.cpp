/*
 * Shows one day's appointments and carries out the commands on them, on top of a list model and
 * view that know nothing about appointments. Fill reads the selected day into listing_ and copies
 * its lines to the model in the same order, so a row number from the view is also an index into
 * listing_.lines; the commands rely on that. The view turns keys, clicks and drops into signals
 * and callbacks, and the pane answers them by changing the file or opening a dialog. After a
 * change the pane does not refill itself: it emits listChanged and leaves the refill to its owner.
 */
#include "ui/main/appointment_pane.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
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
constexpr char kApptCaptionPrefix[] = "Appointments for ";
constexpr char kApptCaptionDate[] = "dddd mmmm dd, yyyy";
}  // namespace

// --- List model and view ---------------------------------------------------------------------

DayListModel::DayListModel(const QString& dragTag, QObject* parent)
    : QAbstractListModel(parent), tag_(dragTag) {}

// Replaces the whole list through a model reset. A reset makes attached views drop their current
// index and selection, which is why AppointmentPane::Fill puts the current row back afterwards.
void DayListModel::SetRows(QList<DayListRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Negative rows are skipped as well as those past the end, so the result can be shorter than the
// list of rows passed in.
QStringList DayListModel::KeysOf(const QList<int>& rows) const {
    QStringList keys;
    for (int row : rows)
        if (row >= 0 && row < rows_.size()) keys << rows_.at(row).key;
    return keys;
}

// The list is flat: a valid parent means a row is being asked for its children, and rows have
// none.
int DayListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant DayListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rows_.size()) return {};
    const DayListRow& row = rows_.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
            // A to-do line is its key: the date after the TAB is set apart by a few blanks.
            return QString(row.text).replace(u'\t', QStringLiteral("    "));
        case Qt::DecorationRole:
            return ItemMarkIcon(row.mark);
        case KeyRole:
            // The record key travels under its own role, since the displayed text can have its TAB
            // replaced and then no longer match the key.
            return row.key;
        case Qt::ToolTipRole:
            return QString(row.text).replace(u'\t', QStringLiteral("    "));
        default:
            return {};
    }
}

Qt::ItemFlags DayListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

// Drags carry the program's own format. The view's Accepts looks for the same format, so text or
// files dragged in from elsewhere are refused.
QStringList DayListModel::mimeTypes() const { return {QString::fromLatin1(kDragMimeType)}; }

// Packs the first dragged row and ignores further ones. The DragItem carries the list's tag and
// the record key, by which the receiving pane finds the record; the plain text beside it is the
// line as stored in the row, for targets that take ordinary text. A null result means there is
// nothing to drag.
QMimeData* DayListModel::mimeData(const QModelIndexList& indexes) const {
    if (indexes.isEmpty() || !indexes.first().isValid()) return nullptr;
    DragItem item;
    item.tag = tag_;
    item.text = rows_.value(indexes.first().row()).key;
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kDragMimeType), item.Encode());
    data->setText(rows_.value(indexes.first().row()).text);
    return data;
}

Qt::DropActions DayListModel::supportedDragActions() const {
    return Qt::MoveAction | Qt::CopyAction;
}

// The view starts with single selection, and SetExtendedSelection widens it on request. Edit
// triggers are off because a double click or Enter is reported as openRequested instead of
// starting an editor inside the list.
DayListView::DayListView(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(false);
    // Tells Qt that the rows are equally high, so it can measure one of them instead of the whole
    // list.
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QList<int> DayListView::SelectedRows() const {
    QList<int> rows;
    if (!selectionModel()) return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.append(index.row());
    // The selection model gives rows in the order of its selection ranges, not of the list. After
    // clicks on rows 5 and then 2, sorting gives 2, 5.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The current index is taken before the mode changes. On the way back to single selection the
// current line, if selected, becomes the sole selected one, so several lines picked with Shift or
// Ctrl collapse to it.
void DayListView::SetExtendedSelection(bool extended) {
    const QModelIndex current = currentIndex();
    setSelectionMode(extended ? QAbstractItemView::ExtendedSelection
                              : QAbstractItemView::SingleSelection);
    if (!extended && selectionModel() && current.isValid() && selectionModel()->isSelected(current))
        selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
}

void DayListView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Delete:
            // Sent even when nothing is selected; the receiver has to deal with that, as
            // DeleteSelected does with its message.
            emit deletePressed();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter on a list without a current line does nothing, and the key is not passed on to
            // QListView in either case.
            if (currentIndex().isValid()) emit openRequested(currentIndex().row());
            return;
        default:
            QListView::keyPressEvent(event);
    }
}

void DayListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base class goes first, so selection and current index are up to date before a receiver
    // opens a dialog from the signal.
    QListView::mouseDoubleClickEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton) emit openRequested(index.row());
}

void DayListView::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index = indexAt(event->pos());
    // A right click on an unselected line makes it current, because the pop-up commands work on
    // the current or selected line. On a line that is already selected the selection stays, so a
    // multiple selection survives the click. The pop-up is requested over blank space too.
    if (index.isValid() && selectionModel() && !selectionModel()->isSelected(index))
        setCurrentIndex(index);
    emit popupRequested(event->globalPos());
}

// Refuses a drag without the program's format, and also one arriving before a pane has set
// acceptsDrop. The remaining decision belongs to the pane, which judges the decoded item.
bool DayListView::Accepts(const QMimeData* data) const {
    if (!data || !data->hasFormat(QString::fromLatin1(kDragMimeType)) || !acceptsDrop) return false;
    return acceptsDrop(DragItem::Decode(data->data(QString::fromLatin1(kDragMimeType))));
}

void DayListView::dragEnterEvent(QDragEnterEvent* event) {
    AnswerDrag(event, Accepts(event->mimeData()));
}

void DayListView::dragMoveEvent(QDragMoveEvent* event) {
    AnswerDrag(event, Accepts(event->mimeData()));
}

void DayListView::dropEvent(QDropEvent* event) {
    // Checked again at the moment of the drop, since the pane's answer depends on state such as
    // whether the file is open.
    if (!Accepts(event->mimeData())) {
        event->ignore();
        return;
    }
    // Nothing is removed from the source list by the drag itself: the panes refill.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const DragItem item =
        DragItem::Decode(event->mimeData()->data(QString::fromLatin1(kDragMimeType)));
    // The second argument is true while Ctrl is held and means copy instead of move; it is up to
    // the handler whether to use it.
    if (dropped) dropped(item, event->modifiers() & Qt::ControlModifier);
}

void SetButtonTextColor(QPushButton* button, int palette) {
    QPalette p = button->palette();
    p.setColor(QPalette::ButtonText, PaletteColor(palette));
    button->setPalette(p);
}

void ShowFilterState(QPushButton* button, bool active) {
    QPalette p = button->palette();
    // When the filter is off, the colour comes from the application's palette and not from the
    // button's own, because the button's palette may still hold the highlight set by an earlier
    // call.
    p.setColor(QPalette::Button,
               active ? PaletteColor(11) : QApplication::palette(button).color(QPalette::Button));
    button->setPalette(p);
    button->setAutoFillBackground(active);
}

// --- Appointment pane --------------------------------------------------------------------------

AppointmentPane::AppointmentPane(MainState& state, QWidget* parent)
    : QWidget(parent), state_(state) {
    setObjectName("AppointmentPane");
    caption_ = MakePaneCaption("ApptCaption", this);
    HoldCaptionWidth(caption_, QString::fromLatin1(kApptCaptionPrefix),
                     QString::fromLatin1(kApptCaptionDate));

    title_ = new QLabel(this);
    title_->setObjectName("DayTitle");
    title_->setFont(caption_->font());
    // A long title wraps rather than being cut; an empty one keeps its line.
    title_->setWordWrap(true);
    // One line of text is reserved, so the list below does not jump when going from a day with a
    // title to one without.
    title_->setMinimumHeight(title_->fontMetrics().height());

    list_ = new DayListView(this);
    list_->setObjectName("ApptList");
    // The tag marks lines dragged out of this list, and DayPanes::DropOnDay recognises them by it.
    model_ = new DayListModel(QString::fromLatin1(kApptTag), this);
    list_->setModel(model_);
    list_->acceptsDrop = [this](const DragItem& item) { return AcceptsDrop(item); };
    // The copy flag is ignored here: whatever is dropped onto this list becomes a new appointment,
    // so there is no move to tell apart from a copy.
    list_->dropped = [this](const DragItem& item, bool) { DropItem(item); };

    dayNotes_ = MakePaneButton("Day &Notes", "DayNotes", this);
    add_ = MakePaneButton("Add &Appointment", "Command1", this);
    search_ = MakePaneButton("&Search", "ApptSearch", this);
    addTitle_ = MakePaneButton("Add Day &Title", "Command4", this);
    delete_ = MakePaneButton("Delete", "ApptDelete", this);
    filter_ = MakePaneButton("Filter", "ApptFilter", this);

    auto* buttons = new QGridLayout;
    buttons->setSpacing(2);
    buttons->addWidget(dayNotes_, 0, 0);
    buttons->addWidget(add_, 0, 1);
    buttons->addWidget(search_, 0, 2);
    buttons->addWidget(addTitle_, 1, 0);
    buttons->addWidget(delete_, 1, 1);
    buttons->addWidget(filter_, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(caption_);
    layout->addWidget(title_);
    layout->addWidget(list_, 1);
    layout->addLayout(buttons);

    popup_ = new QMenu("Appointments", this);
    popup_->setObjectName("Appointments");
    notesAction_ = popup_->addAction("&Notes");
    notesAction_->setObjectName("ApptNotes");
    dialAction_ = popup_->addAction("Dia&l");
    dialAction_->setObjectName("ApptDial");
    connect(dialAction_, &QAction::triggered, this, &AppointmentPane::DialSelected);

    connect(dayNotes_, &QPushButton::clicked, this, &AppointmentPane::EditDayNotes);
    connect(add_, &QPushButton::clicked, this, &AppointmentPane::AddAppointment);
    connect(addTitle_, &QPushButton::clicked, this, &AppointmentPane::AddDayTitle);
    connect(delete_, &QPushButton::clicked, this, &AppointmentPane::DeleteSelected);
    connect(filter_, &QPushButton::clicked, this, &AppointmentPane::ChooseFilter);
    connect(notesAction_, &QAction::triggered, this, &AppointmentPane::EditSelectedNotes);
    // The Delete key and the Delete button end in the same method, so both ask for confirmation.
    connect(list_, &DayListView::deletePressed, this, &AppointmentPane::DeleteSelected);
    connect(list_, &DayListView::openRequested, this, &AppointmentPane::OpenLine);
    connect(list_, &DayListView::popupRequested, this, &AppointmentPane::ShowPopup);
    connect(list_, &QListView::clicked, this, &AppointmentPane::LineClicked);

    // Passed straight on as a signal, because the search window belongs to the main window.
    connect(search_, &QPushButton::clicked, this, &AppointmentPane::searchRequested);
    // The scheduling dialogs may not be installed yet, in which case both add buttons start
    // disabled. The owner has to call UpdateCommands again once the dialogs or the access rights
    // change.
    UpdateCommands();
}

void AppointmentPane::UpdateCommands() {
    // Two separate things can forbid writing: the read-only flag in the state, set when a set is
    // opened, and a read-only mode. Either one is enough to disable the add buttons.
    const bool canWrite = !state_.readOnly && !state_.IsReadOnlyMode();
    const bool dialog = state_.schedule.HasAppointmentDialog();
    add_->setEnabled(dialog && canWrite);
    addTitle_->setEnabled(dialog && canWrite);
}

QString AppointmentPane::Caption() const { return caption_->text(); }

void AppointmentPane::SetCaption(const QString& caption) { caption_->setText(caption); }

void AppointmentPane::ScrollToTop() { list_->scrollToTop(); }

void AppointmentPane::SetExtendedSelection(bool extended) { list_->SetExtendedSelection(extended); }

// Rereads the selected day and rebuilds what the pane shows, keeping the current row number and
// the scroll position. The row is kept by number and not by record, so after a deletion the line
// that moved up becomes current.
void AppointmentPane::Fill() {
    if (state_.files.appt == isam::kNoHandle) return;
    // Both are read before SetRows, whose model reset would lose them.
    const int current = list_->currentIndex().row();
    const int top = list_->verticalScrollBar()->value();
    {
        BusyPointer busy(state_.files.host);
        // A read that failed part-way still shows what it read, and says why the rest is
        // missing.
        if (const int code = ReadDayListing(state_.files, state_.selected, state_.apptFilter,
                                            listing_, state_.timeStyle);
            code > isam::code::NoRecord)
            ShowDbError(state_.files.host, code);
        // Also undoes a caption set from outside through SetCaption, such as the one shown while a
        // day is held in the month grid.
        SetCaption(QString::fromLatin1(kApptCaptionPrefix) +
                   FormatDate(state_.selected, QString::fromLatin1(kApptCaptionDate)));
        title_->setText(listing_.title);
        QPalette titleColor = title_->palette();
        titleColor.setColor(QPalette::WindowText, PaletteColor(listing_.titlePalette));
        title_->setPalette(titleColor);
        SetButtonTextColor(dayNotes_, listing_.hasDayNotes ? 12 : 0);
        ShowFilterState(filter_, state_.apptFilter.Active());

        QList<DayListRow> rows;
        rows.reserve(listing_.lines.size());
        for (const ApptLine& line : listing_.lines) rows.append({line.text, line.key, line.mark});
        model_->SetRows(std::move(rows));
    }
    // The old row may be gone: with row 4 current and only 4 lines left (0 to 3), no line is made
    // current. A list that had no current line gives -1 and is left that way.
    if (current >= 0 && current < model_->rowCount())
        list_->setCurrentIndex(model_->index(current));
    list_->verticalScrollBar()->setValue(top);
}

// Deletes the selected lines after a Yes/No question. The rows are turned into record keys for
// DeleteRecords, so one deletion cannot shift the row numbers of the others.
void AppointmentPane::DeleteSelected() {
    if (state_.files.appt == isam::kNoHandle) return;
    Host& host = state_.files.host;
    const QList<int> rows = list_->SelectedRows();
    if (rows.isEmpty()) {
        host.Message(QStringLiteral("Select a Appointment - THEN Click Delete Button"));
        return;
    }
    if (host.Message(QStringLiteral("Delete Selected Appointments... Are You Sure? "),
                     MsgStyle::YesNo + MsgStyle::Critical, host.MainWindowTitle()) != Answer::Yes)
        return;
    DeleteRecords(state_.files, state_.files.appt, model_->KeysOf(rows));
    emit listChanged();
}

void AppointmentPane::EditDayNotes() {
    if (state_.files.appt == isam::kNoHandle) return;
    // The busy flag stays set while the editor is open and until listChanged has been handled, so
    // an early return added in between would have to clear it.
    state_.busy = true;
    // Day, flag and old text are copied before the editor opens. A refill or a change of the
    // selected day in the meantime must not send the text to another day's record.
    const QDate day = state_.selected;
    const bool hadNotes = listing_.hasDayNotes;
    const QString before = listing_.dayNotes;
    const QString text = EditNotes(state_.files.host, state_.files.place, before,
                                   FormatDate(day, QStringLiteral("mmmm dd, yyyy")), window(),
                                   nullptr, &state_.print);
    // Only a change is written, so reading the notes of a read-only set shows no error.
    if (!(hadNotes && text == before)) {
        const int result = WriteDayNotes(state_.files, day, text, hadNotes);
        if (result != isam::code::Ok) ShowDbError(state_.files.host, result);
    }
    emit listChanged();
    state_.busy = false;
}

void AppointmentPane::EditSelectedNotes() {
    if (state_.files.appt == isam::kNoHandle) return;
    const QList<int> rows = list_->SelectedRows();
    // The topmost selected line is used; without a selection the current line stands in. If there
    // is none either, the row is -1 and the next check ends the command.
    const int row = rows.isEmpty() ? list_->currentIndex().row() : rows.first();
    if (row < 0 || row >= listing_.lines.size()) return;
    // A copy, not a reference: a Fill while the editor is open replaces listing_.lines, and a
    // reference into it would dangle.
    const ApptLine line = listing_.lines.at(row);
    state_.busy = true;
    const QString text = EditNotes(state_.files.host, state_.files.place, line.record.Notes,
                                   line.record.Description, window(), nullptr, &state_.print);
    // Unchanged text is not written back, so looking at the notes leaves the record alone.
    if (text != line.record.Notes) {
        const int result = SetApptNotes(state_.files, line.key, text);
        if (result != isam::code::Ok) ShowDbError(state_.files.host, result);
    }
    emit listChanged();
    state_.busy = false;
}

// Works on the current line, not on the selection. The record is copied before dialling for the
// same reason as in EditSelectedNotes: the listing may be replaced while the dialler is in use.
void AppointmentPane::DialSelected() {
    const int row = list_->currentIndex().row();
    if (row < 0 || row >= listing_.lines.size()) return;
    const ApptRecord record = listing_.lines.at(row).record;
    DialerContext dialer{state_.files, &state_.print};
    Dial(dialer, NumberInDescription(record.Description), record.Linked_Name, record.Linked_Book,
         window());
}

void AppointmentPane::AddAppointment() {
    // The dialog is an installable hook, and calling an empty std::function would throw, so it is
    // tested first.
    if (!state_.schedule.newAppointment || state_.files.appt == isam::kNoHandle) return;
    state_.schedule.newAppointment(NewAppointmentPreset(state_));
    emit listChanged();
}

void AppointmentPane::AddDayTitle() {
    if (!state_.schedule.HasAppointmentDialog() || state_.files.appt == isam::kNoHandle) return;
    // Whether the day already has a title comes from the last Fill. An existing title is opened by
    // the key built from the date; otherwise a new record is started from a preset.
    if (listing_.hasTitle)
        state_.schedule.editAppointment(DayTitleKey(state_.selected));
    else
        state_.schedule.newAppointment(NewDayTitlePreset(state_));
    emit listChanged();
}

void AppointmentPane::OpenLine(int row) {
    if (!state_.schedule.editAppointment || state_.files.appt == isam::kNoHandle) return;
    // The row comes from the view and is checked against the listing, because the two are separate
    // copies of the same lines.
    if (row < 0 || row >= listing_.lines.size()) return;
    state_.schedule.editAppointment(listing_.lines.at(row).key);
    emit listChanged();
}

void AppointmentPane::ChooseFilter() {
    // The filter is emptied before the window opens, so it starts from no filter, and what it
    // leaves in apptFilter is then in force. filterChanged follows in either case, so that grid
    // and list agree with it.
    state_.apptFilter = CategoryFilter();
    ShowCategoryFilter(state_.files.host, state_.files.place, QString::fromLatin1(kApptFilterKind),
                       state_.apptFilter, window());
    emit filterChanged();
}

bool AppointmentPane::AcceptsDrop(const DragItem& item) const {
    if (state_.files.appt == isam::kNoHandle || !state_.schedule.newAppointment) return false;
    // Telephone listings arrive with tag "1" or "2" and to-do items with their own tag. An
    // appointment line is refused, so a line cannot be dropped back onto its own list.
    return item.tag == QLatin1String("1") || item.tag == QLatin1String("2") ||
           item.tag == QLatin1String(kTodoTag);
}

void AppointmentPane::DropItem(const DragItem& item) {
    if (!AcceptsDrop(item)) return;
    if (item.tag == QLatin1String(kTodoTag)) {
        TodoRecord todo;
        // The drag carries the item's key, and the record is read fresh from the file. If that
        // fails, the error is shown and no appointment is started.
        const int result = ReadToDo(state_.files, item.text, todo);
        if (result != isam::code::Ok) {
            ShowDbError(state_.files.host, result);
            return;
        }
        state_.schedule.newAppointment(AppointmentFromToDo(state_, todo));
    } else {
        // AcceptsDrop has already ruled out other tags, so what is not "2" here is "1", the White
        // Pages.
        const int book = item.tag == QLatin1String("2") ? kYellowPages : kWhitePages;
        state_.schedule.newAppointment(
            AppointmentFromListing(state_, item.text, item.preferredNumber, book));
    }
    emit listChanged();
}

// A click on a line with a linked name asks for that listing to be selected in the telephone pane;
// a line without a link does nothing.
void AppointmentPane::LineClicked(const QModelIndex& index) {
    if (!index.isValid() || index.row() >= listing_.lines.size()) return;
    const QString link = listing_.lines.at(index.row()).record.Linked_Name;
    if (!link.isEmpty()) emit linkSelected(link);
}

void AppointmentPane::ShowPopup(const QPoint& globalPos) {
    // Both commands need a line, so over an empty list the menu opens with them greyed out. The
    // view has already made the clicked line current by the time this runs.
    notesAction_->setEnabled(list_->currentIndex().isValid());
    dialAction_->setEnabled(list_->currentIndex().isValid());
    popup_->popup(globalPos);
}

}  // namespace oravel
