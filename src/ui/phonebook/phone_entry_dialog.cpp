/*
 * Edits one telephone entry in a tabbed modal dialog and keeps the caller's list in step.
 * EditPhone and NewPhone run Prepare, then LoadEntry or NewEntry, before the dialog is shown.
 * ShowRecord and CurrentRecord carry the values between the record and the controls, and Save
 * stores them and passes the changed lines to the list. Three flags steer this: loading_ mutes
 * change tracking while controls are filled, changed_ marks unsaved edits, and browsing_ keeps the
 * dialog open after a save. The attached documents are opened when the Files tab is shown and
 * closed again on a tab change, a save or the close.
 */
#include "ui/phonebook/phone_entry_dialog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "days/item_marks.h"
#include "phonebook/address_block.h"
#include "phonebook/phone_pane_logic.h"
#include "platform/text/datetext.h"
#include "store/categories.h"
#include "store/settings.h"
#include "ui/dialogs/category_filter_dialog.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/file_chooser.h"
#include "ui/dialogs/notes_editor.h"
#include "ui/output/envelope_window.h"
#include "ui/phonebook/autodialer_window.h"
#include "ui/phonebook/word_processor_window.h"

namespace oravel {

namespace {

// Pairs a control's name with a pointer to the record member it edits, so that ShowRecord and
// CurrentRecord can run over one table. A new text field needs a line in that table and a Field()
// call with the same name; both loops use the control without a null check.
struct FieldBinding {
    const char* name;
    QString PhoneRecord::*member;
};

// Every text field of the record with the control that edits it (the control's objectName is
// the field's name).
const FieldBinding kFields[] = {
    {"Name_as_Listed", &PhoneRecord::Name_as_Listed},
    {"Company", &PhoneRecord::Company},
    {"Title", &PhoneRecord::Title},
    {"Primary_Address1", &PhoneRecord::Primary_Address1},
    {"Primary_Address2", &PhoneRecord::Primary_Address2},
    {"Primary_City", &PhoneRecord::Primary_City},
    {"Primary_State", &PhoneRecord::Primary_State},
    {"Primary_Zip", &PhoneRecord::Primary_Zip},
    {"Primary_Country", &PhoneRecord::Primary_Country},
    {"Last_Name", &PhoneRecord::Last_Name},
    {"First_Name", &PhoneRecord::First_Name},
    {"Secondary_Address1", &PhoneRecord::Secondary_Address1},
    {"Secondary_Address2", &PhoneRecord::Secondary_Address2},
    {"Secondary_City", &PhoneRecord::Secondary_City},
    {"Secondary_State", &PhoneRecord::Secondary_State},
    {"Secondary_Zip", &PhoneRecord::Secondary_Zip},
    {"Secondary_Country", &PhoneRecord::Secondary_Country},
    {"Business_Phone", &PhoneRecord::Business_Phone},
    {"Home_Phone", &PhoneRecord::Home_Phone},
    {"Car_Phone", &PhoneRecord::Car_Phone},
    {"Car_Label", &PhoneRecord::Car_Label},
    {"Fax_Phone", &PhoneRecord::Fax_Phone},
    {"Fax_Label", &PhoneRecord::Fax_Label},
    {"Salutation", &PhoneRecord::Salutation},
    {"Birthdate", &PhoneRecord::Birthdate},
    {"Spouse", &PhoneRecord::Spouse},
    {"Custom1", &PhoneRecord::Custom1},
    {"Custom2", &PhoneRecord::Custom2},
    {"Custom3", &PhoneRecord::Custom3},
    {"Custom4", &PhoneRecord::Custom4},
    {"Custom5", &PhoneRecord::Custom5},
    {"Custom6", &PhoneRecord::Custom6},
    {"Pager_Phone", &PhoneRecord::Pager_Phone},
    {"Other_Phone", &PhoneRecord::Other_Phone},
    {"Pager_Label", &PhoneRecord::Pager_Label},
    {"Other_Label", &PhoneRecord::Other_Label},
};

// The editable number labels: an empty stored label leaves the shown text as it is.
bool IsNumberLabel(const QString& name) { return name.endsWith(QLatin1String("_Label")); }

// Serves both as the first text of the custom labels and as the text they are compared with to
// choose their colour, so the two uses must stay the same string.
constexpr char kDefaultLabel[] = "User Definable";

// Travels as a plain int through the button table to Browse, which treats a value other than the
// first three as BrowseLast.
enum BrowseTo { BrowseFirst, BrowsePrevious, BrowseNext, BrowseLast };

// Works on a copy of the widget's own palette, so the roles other than the given one keep their
// colours.
void SetTextColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

}  // namespace

// The linked to-do items or appointments of the entry, one line per item in columns.
class LinkedItemsModel : public QAbstractTableModel {
  public:
    // The number of headers is also the number of columns, so the columns of each LinkedLine have
    // to follow the order of the headers given here.
    LinkedItemsModel(QStringList headers, QObject* parent)
        : QAbstractTableModel(parent), headers_(std::move(headers)) {}

    // The reset makes attached views drop their indexes and read everything again. Pointers handed
    // out earlier by LineAt no longer hold after this call.
    void SetLines(QList<LinkedLine> lines) {
        beginResetModel();
        lines_ = std::move(lines);
        endResetModel();
    }
    // Gives null for a row outside the list, which covers the row -1 of an invalid index. The
    // pointer leads into lines_, so a caller that needs the line beyond the next SetLines must
    // copy it, as ApptActivated does.
    const LinkedLine* LineAt(int row) const {
        return row >= 0 && row < lines_.size() ? &lines_[row] : nullptr;
    }

    // A valid parent is an item, and items have no children here. Without the 0 the tree view
    // would take each line to hold the whole list again.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(lines_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(headers_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const LinkedLine* line = LineAt(index.row());
        if (!line) return {};
        switch (role) {
            case Qt::DisplayRole:
                // value() yields an empty text when a line has fewer columns than there are
                // headers, where at() would assert.
                return line->columns.value(index.column());
            case Qt::DecorationRole:
                // The mark's icon stands in the first column; the other columns return an empty
                // value and so show text alone.
                return index.column() == 0 ? QVariant(ItemMarkIcon(line->mark)) : QVariant();
            case Qt::UserRole:
                return line->key;
            default:
                return {};
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return headers_.value(section);
        return {};
    }

  private:
    QStringList headers_;
    QList<LinkedLine> lines_;
};

// The controls are built here but hold no entry yet. Prepare and then LoadEntry or NewEntry must
// follow before the dialog is shown.
PhoneEntryDialog::PhoneEntryDialog(PhoneContext& context, PhoneListLink& list,
                                   const QString& origin, QWidget* parent)
    : QDialog(parent),
      context_(context),
      files_(context.files),
      host_(context.files.host),
      list_(list),
      origin_(origin),
      documents_(context.files) {
    setObjectName("Phone");
    setWindowTitle("Telephone Entry");
    setModal(true);
    BuildUi();
}

// CloseDialog closes the documents as well; this covers a dialog that is destroyed without having
// been closed through it, as when EditPhone finds no listing.
PhoneEntryDialog::~PhoneEntryDialog() { documents_.Close(); }

// --- Layout ----------------------------------------------------------------------------------

QLineEdit* PhoneEntryDialog::Field(const QString& name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    fields_.insert(name, edit);
    // textEdited is sent for the user's typing but not for setText, so filling a field from code
    // does not mark the entry as changed. Code that alters a field on the user's behalf has to
    // call MarkChanged itself, as NameLeft does.
    connect(edit, &QLineEdit::textEdited, this, [this] { MarkChanged(); });
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 12);
    return edit;
}

// Gives null for a name no Field() call has registered. The callers use the result unchecked, so a
// misspelt name would crash.
QLineEdit* PhoneEntryDialog::FieldNamed(const QString& name) const { return fields_.value(name); }

void PhoneEntryDialog::BuildUi() {
    auto* outer = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    outer->setMenuBar(bar);
    QMenu* edit = bar->addMenu("&Edit");
    edit->setObjectName("EditMenu");
    copyPrimary_ = edit->addAction("Copy Primary Address to Clipboard");
    copyPrimary_->setObjectName("CopyPrimary");
    copySecondary_ = edit->addAction("Copy Secondary Address to Clipboard");
    copySecondary_->setObjectName("CopySecondary");
    clone_ = edit->addAction("Clone this Entry");
    clone_->setObjectName("CloneEntry");
    connect(copyPrimary_, &QAction::triggered, this, [this] { CopyAddress(true); });
    connect(copySecondary_, &QAction::triggered, this, [this] { CopyAddress(false); });
    connect(clone_, &QAction::triggered, this, &PhoneEntryDialog::CloneClicked);

    auto* body = new QHBoxLayout;
    outer->addLayout(body);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabs");
    // Every tab caption stays readable: the dialog grows instead of scrolling its tabs.
    tabs_->setUsesScrollButtons(false);
    // The pages are added in the order of the tab constants, which Prepare, Save and TabChanged
    // use as indexes. Moving a page without its constant would fill or show the wrong tab.
    tabs_->addTab(BuildOverview(), "&Overview");
    tabs_->addTab(BuildNotes(), "&Notes");
    tabs_->addTab(BuildContact(), "&Contact");
    tabs_->addTab(BuildLinked(todoView_, todoModel_, "todoList"), "&ToDo's");
    tabs_->addTab(BuildLinked(apptView_, apptModel_, "apptList"), "Appt'&s");
    tabs_->addTab(BuildFiles(), "Attached &Files");
    tabs_->addTab(BuildCategories(), "Categor&ies");
    body->addWidget(tabs_, 1);
    // Connected after the pages are in place, because adding the first page to an empty tab widget
    // already sends currentChanged.
    connect(tabs_, &QTabWidget::currentChanged, this, &PhoneEntryDialog::TabChanged);

    auto* buttons = new QVBoxLayout;
    body->addLayout(buttons);
    const EntryButtons common = AddEntryButtons(this, buttons);
    ok_ = common.ok;
    cancel_ = common.cancel;
    delete_ = common.remove;
    notesButton_ = common.notes;
    auto button = [&](const QString& name, const QString& text) {
        return AddColumnButton(this, buttons, name, text);
    };
    envelope_ = button("Envelope", "En&velope");
    letter_ = button("Letter", "&Letter");
    profile_ = button("PrintProfile", "Print &Profile");
    dialButton_ = button("Dial", "&Dial");
    // Enabled once an entry is shown, as far as the context allows.
    for (QPushButton* b : {envelope_, letter_, profile_}) b->setEnabled(false);
    connect(dialButton_, &QPushButton::clicked, this, &PhoneEntryDialog::DialClicked);
    connect(profile_, &QPushButton::clicked, this, &PhoneEntryDialog::ProfileClicked);
    connect(envelope_, &QPushButton::clicked, this, &PhoneEntryDialog::EnvelopeClicked);
    connect(letter_, &QPushButton::clicked, this, &PhoneEntryDialog::LetterClicked);
    buttons->addStretch(1);

    auto* browse = new QGridLayout;
    buttons->addLayout(browse);
    const struct {
        const char* name;
        const char* text;
        const char* tip;
        int where;
    } kBrowse[] = {{"BrowseFirst", "|<", "First entry", BrowseFirst},
                   {"BrowsePrevious", "<", "Previous entry", BrowsePrevious},
                   {"BrowseNext", ">", "Next entry", BrowseNext},
                   {"BrowseLast", ">|", "Last entry", BrowseLast}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(kBrowse[i].text, this);
        b->setObjectName(kBrowse[i].name);
        b->setToolTip(kBrowse[i].tip);
        // An auto-default button becomes the dialog's default while it has the focus; switched
        // off, Return is not taken over by a browse button.
        b->setAutoDefault(false);
        // Copied into a local so that the handler captures the value; the table itself is gone
        // once BuildUi returns.
        const int where = kBrowse[i].where;
        connect(b, &QPushButton::clicked, this, [this, where] { Browse(where); });
        // Fills two rows of two: i = 1 goes to row 0, column 1, and i = 2 to row 1, column 0, so
        // First and Previous stand above Next and Last.
        browse->addWidget(b, i / 2, i % 2);
    }

    connect(ok_, &QPushButton::clicked, this, &PhoneEntryDialog::OkClicked);
    connect(cancel_, &QPushButton::clicked, this, &PhoneEntryDialog::CancelClicked);
    connect(delete_, &QPushButton::clicked, this, &PhoneEntryDialog::DeleteClicked);
    connect(notesButton_, &QPushButton::clicked, this, &PhoneEntryDialog::NotesClicked);

    OnF8(this, [this] { F8Pressed(); });
}

QWidget* PhoneEntryDialog::BuildOverview() {
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* grid = new QGridLayout;
    layout->addLayout(grid, 3);
    auto label = [&](const QString& text, QLineEdit* buddy) {
        auto* l = new QLabel(text, page);
        l->setBuddy(buddy);
        return l;
    };
    int row = 0;
    // Adds a line whose field spans the three columns right of the label, and moves the shared row
    // counter on. The hand-built lines with two fields use the same counter and must raise it
    // themselves.
    auto wide = [&](const QString& text, const QString& name) {
        QLineEdit* edit = Field(name, page);
        QLabel* l = label(text, edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1, 1, 3);
        ++row;
        return l;
    };
    wide("Name as Listed", "Name_as_Listed");
    wide("Company:", "Company");
    // This label is kept because ApplyAddressFormat changes its text later.
    titleLabel_ = wide("Title", "Title");
    {
        QLineEdit* last = Field("Last_Name", page);
        QLineEdit* first = Field("First_Name", page);
        grid->addWidget(label("Last Name:", last), row, 0);
        grid->addWidget(last, row, 1);
        grid->addWidget(label("First Name:", first), row, 2);
        grid->addWidget(first, row, 3);
        ++row;
    }
    wide("Address1:", "Primary_Address1");
    wide("Address2:", "Primary_Address2");
    wide("City:", "Primary_City");
    {
        QLineEdit* state = Field("Primary_State", page);
        QLineEdit* zip = Field("Primary_Zip", page);
        // The secondary address adds its labels to the same two lists, so one pass in
        // ApplyAddressFormat renames them on both pages.
        stateLabels_ << label("State:", state);
        zipLabels_ << label("Zip Code:", zip);
        grid->addWidget(stateLabels_.last(), row, 0);
        grid->addWidget(state, row, 1);
        grid->addWidget(zipLabels_.last(), row, 2);
        grid->addWidget(zip, row, 3);
        ++row;
    }
    wide("Country:", "Primary_Country");
    grid->setRowStretch(row, 1);
    connect(FieldNamed("Name_as_Listed"), &QLineEdit::editingFinished, this,
            &PhoneEntryDialog::NameLeft);

    auto* numbers = new QGroupBox("Telephone Numbers", page);
    auto* ngrid = new QGridLayout(numbers);
    layout->addWidget(numbers, 2);
    dialGroup_ = new QButtonGroup(this);
    const struct {
        const char* field;
        const char* caption;  // a fixed caption, or
        const char* label;    // the field of the editable label and its initial text
        const char* initial;
    } kNumbers[] = {{"Business_Phone", "Business", nullptr, nullptr},
                    {"Home_Phone", "Home", nullptr, nullptr},
                    {"Car_Phone", nullptr, "Car_Label", "Car"},
                    {"Fax_Phone", nullptr, "Fax_Label", "Fax"},
                    {"Pager_Phone", nullptr, "Pager_Label", "Pager"},
                    {"Other_Phone", nullptr, "Other_Label", "Other"}};
    for (int i = 0; i < 6; ++i) {
        dial_[i] = new QRadioButton(numbers);
        dial_[i]->setObjectName(QString("Dial%1").arg(i + 1));
        dial_[i]->setToolTip("Number the Dial button uses");
        // The ids run from 1 to 6 and are the values stored in Dial_Number, so the order of
        // kNumbers decides which number a stored value means. The array index is one lower: id 3
        // is dial_[2], the car number.
        dialGroup_->addButton(dial_[i], i + 1);
        // clicked comes from the user alone; setChecked in ShowRecord does not send it.
        connect(dial_[i], &QRadioButton::clicked, this, [this] { MarkChanged(); });
        QLineEdit* number = Field(kNumbers[i].field, numbers);
        QWidget* caption;
        if (kNumbers[i].caption) {
            auto* l = new QLabel(kNumbers[i].caption, numbers);
            l->setBuddy(number);
            caption = l;
        } else {
            // The caption is itself a field of the record here, unlike the two fixed ones.
            // CurrentRecord reads back whatever it shows, so the initial text is stored with the
            // entry if the user leaves it standing.
            QLineEdit* editable = Field(kNumbers[i].label, numbers);
            editable->setText(kNumbers[i].initial);
            editable->setToolTip("Type over the label to rename this number");
            caption = editable;
        }
        ngrid->addWidget(dial_[i], i, 0);
        ngrid->addWidget(caption, i, 1);
        ngrid->addWidget(number, i, 2);
    }
    ngrid->setColumnStretch(1, 1);
    ngrid->setColumnStretch(2, 2);
    ngrid->setRowStretch(6, 1);
    dial_[0]->setChecked(true);
    return page;
}

QWidget* PhoneEntryDialog::BuildNotes() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    notesBox_ = new QPlainTextEdit(page);
    notesBox_->setObjectName("Notes");
    // Lets eventFilter see the focus changes of the notes box.
    notesBox_->installEventFilter(this);
    layout->addWidget(notesBox_, 0, 0);
    // Unlike textEdited of the line edits, textChanged is also sent when code sets the text, so
    // the handler has to leave early while ShowRecord or Save fills the box.
    connect(notesBox_, &QPlainTextEdit::textChanged, this, [this] {
        if (loading_) return;
        MarkChanged();
        ShowNotesColour();
    });
    return page;
}

QWidget* PhoneEntryDialog::BuildContact() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);

    auto* secondary = new QGroupBox("Secondary Address:", page);
    auto* sgrid = new QGridLayout(secondary);
    int row = 0;
    // Takes its row from the counter outside, which is shared by the two groups built with it and
    // therefore has to be set back to 0 before the second one.
    auto line = [&](QGridLayout* grid, QWidget* parent, const QString& text, const QString& name) {
        QLineEdit* edit = Field(name, parent);
        auto* l = new QLabel(text, parent);
        l->setBuddy(edit);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1, 1, 3);
        ++row;
    };
    line(sgrid, secondary, "Address1:", "Secondary_Address1");
    line(sgrid, secondary, "Address2:", "Secondary_Address2");
    line(sgrid, secondary, "City:", "Secondary_City");
    {
        QLineEdit* state = Field("Secondary_State", secondary);
        QLineEdit* zip = Field("Secondary_Zip", secondary);
        stateLabels_ << new QLabel("State:", secondary);
        zipLabels_ << new QLabel("Zip Code:", secondary);
        stateLabels_.last()->setBuddy(state);
        zipLabels_.last()->setBuddy(zip);
        sgrid->addWidget(stateLabels_.last(), row, 0);
        sgrid->addWidget(state, row, 1);
        sgrid->addWidget(zipLabels_.last(), row, 2);
        sgrid->addWidget(zip, row, 3);
        ++row;
    }
    line(sgrid, secondary, "Country:", "Secondary_Country");
    layout->addWidget(secondary, 0, 0);

    auto* personal = new QGroupBox(page);
    auto* pgrid = new QGridLayout(personal);
    row = 0;
    line(pgrid, personal, "Salutation:", "Salutation");
    line(pgrid, personal, "Birthdate:", "Birthdate");
    line(pgrid, personal, "Spouse:", "Spouse");
    layout->addWidget(personal, 1, 0);

    auto* custom = new QGroupBox(page);
    auto* cgrid = new QGridLayout(custom);
    auto* hint = new QLabel("Type over the labels below to customize fields", custom);
    hint->setObjectName("LabelHint");
    hint->setWordWrap(true);
    cgrid->addWidget(hint, 0, 0, 1, 2);
    for (int i = 0; i < 6; ++i) {
        // These captions are settings shared by all entries and not part of the record. They are
        // made without Field(), so typing in one does not mark the entry as changed; labelEdited_
        // tracks it instead.
        labels_[i] = new QLineEdit(kDefaultLabel, custom);
        labels_[i]->setObjectName(QString("PLabel%1").arg(i + 1));
        QLineEdit* field = Field(QString("Custom%1").arg(i + 1), custom);
        field->setPlaceholderText(QString("Custom Field %1").arg(i + 1));
        // Room for the longest caption a label starts with, and for the field's hint.
        const int room =
            labels_[i]->fontMetrics().horizontalAdvance(QStringLiteral("User Definable  ")) + 16;
        labels_[i]->setMinimumWidth(room);
        field->setMinimumWidth(room);
        field->setAccessibleName(QString("Custom Field %1").arg(i + 1));
        cgrid->addWidget(labels_[i], i + 1, 0);
        cgrid->addWidget(field, i + 1, 1);
        connect(labels_[i], &QLineEdit::textEdited, this, [this, i] { labelEdited_[i] = true; });
        // Uses textChanged so that the colour also follows texts set by ReadGlobalLabels, which
        // textEdited would miss.
        connect(labels_[i], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            SetTextColour(labels_[i], QPalette::Text,
                          text == QLatin1String(kDefaultLabel) ? PaletteColor(8) : Qt::black);
        });
        connect(labels_[i], &QLineEdit::editingFinished, this, [this, i] { GlobalLabelLeft(i); });
        // The default text was set in the constructor, before the handler above was connected, so
        // the first colour has to be given by hand.
        SetTextColour(labels_[i], QPalette::Text, PaletteColor(8));
    }
    cgrid->setColumnStretch(1, 1);
    cgrid->setRowStretch(7, 1);
    layout->addWidget(custom, 0, 1, 2, 1);
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    return page;
}

// Builds the to-do page or the appointment page, chosen by the object name alone. The view and
// model come back through the reference parameters, which are the dialog's own members.
QWidget* PhoneEntryDialog::BuildLinked(QTreeView*& view, LinkedItemsModel*& model,
                                       const QString& name) {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    const bool todo = name == QLatin1String("todoList");
    model = new LinkedItemsModel(
        todo ? QStringList{"To-Do Item", "Date"} : QStringList{"Date", "Start", "Description"},
        this);
    view = new QTreeView(page);
    view->setObjectName(name);
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setModel(model);
    view->header()->setStretchLastSection(true);
    // Widths can be set only after setModel, since the header has no sections before that. The
    // last column takes the space that is left.
    view->setColumnWidth(0, todo ? 300 : 110);
    if (!todo) view->setColumnWidth(1, 90);
    layout->addWidget(view, 0, 0);
    if (todo)
        connect(view, &QTreeView::doubleClicked, this, &PhoneEntryDialog::ToDoActivated);
    else
        connect(view, &QTreeView::doubleClicked, this, &PhoneEntryDialog::ApptActivated);
    return page;
}

QWidget* PhoneEntryDialog::BuildFiles() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    docModel_ = new QStringListModel(this);
    docList_ = new QListView(page);
    docList_->setObjectName("docList");
    docList_->setModel(docModel_);
    docList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(docList_, 0, 0, 2, 1);
    // Follows the keyboard as well as the mouse, and also the row that FillDocuments selects. It
    // must come after setModel, which gives the view a new selection model.
    connect(docList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { DocumentClicked(current); });
    // A click on the row that is already current sends no currentChanged. This connection fills
    // the fields again in that case, for instance after NewDocument has emptied them, since
    // clearSelection leaves the current row as it was.
    connect(docList_, &QListView::clicked, this, &PhoneEntryDialog::DocumentClicked);
    connect(docList_, &QListView::doubleClicked, this, &PhoneEntryDialog::DocumentActivated);

    auto* panel = new QGroupBox("Document", page);
    panel->setObjectName("DocPanel");
    auto* pgrid = new QGridLayout(panel);
    // These fields belong to the selected document and not to the telephone entry, so they are
    // made without Field(). Editing them does not set changed_; their text is kept through the
    // Save button of this page.
    auto edit = [&](int row, const QString& text, const QString& name) {
        auto* e = new QLineEdit(panel);
        e->setObjectName(name);
        auto* l = new QLabel(text, panel);
        l->setBuddy(e);
        pgrid->addWidget(l, row, 0);
        pgrid->addWidget(e, row, 1);
        return e;
    };
    docTitle_ = edit(0, "Description:", "DocTitle");
    docFile_ = edit(1, "Data File:", "DocFile");
    docProcessor_ = edit(2, "Command Line:", "DocProcessor");
    auto* findFile = new QPushButton("Browse...", panel);
    findFile->setObjectName("FindDataFile");
    findFile->setAutoDefault(false);
    auto* findProgram = new QPushButton("Browse...", panel);
    findProgram->setObjectName("FindExecutable");
    findProgram->setAutoDefault(false);
    pgrid->addWidget(findFile, 1, 2);
    pgrid->addWidget(findProgram, 2, 2);
    pgrid->setColumnStretch(1, 1);
    connect(findFile, &QPushButton::clicked, this, &PhoneEntryDialog::FindDataFile);
    connect(findProgram, &QPushButton::clicked, this, &PhoneEntryDialog::FindExecutable);
    layout->addWidget(panel, 0, 1);

    auto* row = new QHBoxLayout;
    auto button = [&](const QString& name, const QString& text) {
        auto* b = new QPushButton(text, page);
        b->setObjectName(name);
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    connect(button("NewDocument", "&Add"), &QPushButton::clicked, this,
            &PhoneEntryDialog::NewDocument);
    connect(button("SaveDocument", "Save"), &QPushButton::clicked, this,
            &PhoneEntryDialog::SaveDocument);
    connect(button("DeleteDocument", "Delete"), &QPushButton::clicked, this,
            &PhoneEntryDialog::DeleteDocument);
    row->addStretch(1);
    layout->addLayout(row, 1, 1, Qt::AlignTop);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 2);
    return page;
}

QWidget* PhoneEntryDialog::BuildCategories() {
    // Ticking a category counts as an edit of the entry, which is why MarkChanged is handed over
    // as the callback.
    return BuildCategoryPage(categories_, this, [this] { MarkChanged(); });
}

// --- Showing an entry ------------------------------------------------------------------------

void PhoneEntryDialog::Prepare() {
    changed_ = false;
    cloning_ = false;
    // The format is copied once, so the labels, the copied address and the letter agree for as
    // long as the dialog is open.
    addressFormat_ = context_.addressFormat;
    ApplyAddressFormat();
    ReadGlobalLabels();
    ReadCategoryCaptions();
    tabs_->setCurrentIndex(Overview);
    // Profiles are printed from the main window's entries, not from search results.
    profile_->setEnabled(bool(context_.printProfile) && origin_ != kPhoneOriginSearch);
    envelope_->setEnabled(true);
    // Letters need a word processor.
    letter_->setEnabled(!context_.viewer.isEmpty());
}

void PhoneEntryDialog::LetterClicked() {
    // The letter is addressed from what is stored.
    if (state_.isNew || changed_) {
        host_.Message("You must save this record before you can do a letter.");
        return;
    }
    // With nothing changed, the name shown is also the stored one, so the letter can be given the
    // name in place of the record.
    OpenMailMerge(files_, context_.viewer, addressFormat_, {CurrentRecord().Name_as_Listed}, this);
}

void PhoneEntryDialog::EnvelopeClicked() {
    // The envelope is addressed from what is stored.
    if (state_.isNew || changed_) {
        host_.Message("You must save this record before you can do an envelope.");
        return;
    }
    EnvelopeWindow envelope(host_, files_.place, CurrentRecord(), this);
    host_.ShowModal(envelope, [&envelope] { return envelope.exec(); });
}

void PhoneEntryDialog::DialClicked() {
    // The entry is saved first, and the dialog stays open on it.
    if (changed_ || state_.isNew) {
        // Without browsing_, a successful Save would close the dialog. It is reset straight after
        // the call so that a later OK closes it again.
        browsing_ = true;
        const bool saved = Save();
        browsing_ = false;
        if (!saved) return;
    }
    const QString number = PreferredNumberOf(CurrentRecord());
    // An entry without a number to dial ends here, but its edits have been saved by now.
    if (number.isEmpty()) return;
    DialerContext dialer{files_};
    Dial(dialer, number, state_.storedName, files_.place.shownBook, this);
    // The dialer may have changed the entry's notes.
    LoadEntry(state_.storedName);
}

void PhoneEntryDialog::ProfileClicked() {
    // The profile prints what is stored, so what is shown must be stored first.
    if (state_.isNew || changed_) {
        host_.Message("You must save this record before you can print a profile.");
        return;
    }
    // Prepare enables the button only when this callback is set, so it is called without a check.
    context_.printProfile({state_.storedName});
}

void PhoneEntryDialog::ApplyAddressFormat() {
    // Formats 1 and 2 share one set of captions: Position, Province and Postal. Other values get
    // Title, State and Zip Code.
    const bool alternative = addressFormat_ == 1 || addressFormat_ == 2;
    titleLabel_->setText(alternative ? "Position:" : "Title");
    for (QLabel* l : stateLabels_) l->setText(alternative ? "Province:" : "State:");
    for (QLabel* l : zipLabels_) l->setText(alternative ? "Postal:" : "Zip Code:");
}

void PhoneEntryDialog::ReadGlobalLabels() {
    for (int i = 0; i < 6; ++i) {
        // setText updates the colour through textChanged but does not count as typing. The flag
        // below is cleared too, so leaving a label that was only loaded raises no question.
        labels_[i]->setText(ReadSetting(files_.place, Setting::PLabel[i]));
        labelEdited_[i] = false;
    }
}

void PhoneEntryDialog::ReadCategoryCaptions() {
    // The yellow pages keep their category names in a directory of their own, so the captions
    // depend on which book is shown.
    const QString dir =
        files_.place.shownBook == kYellowPages ? files_.YellowDir() : files_.place.dataDir;
    ShowCategoryCaptions(categories_, ReadCategoryNames(dir, CategoryGroup::Phone));
}

// Reads into a local record, so when the listing is missing the dialog goes on showing what it did
// before. False means the user has already been told.
bool PhoneEntryDialog::LoadEntry(const QString& name) {
    PhoneRecord entry;
    int result;
    {
        // The inner block ends the busy pointer before a message box can appear.
        BusyPointer busy(host_);
        result = ReadPhoneEntry(files_, name, entry);
    }
    if (result != isam::code::Ok) {
        host_.Message(kListingMissingText, MsgStyle::Ok + MsgStyle::Information);
        return false;
    }
    state_.isNew = false;
    // Takes the name from the record that was read and not from the argument. Later saves, deletes
    // and link lookups go by this name.
    state_.storedName = entry.Name_as_Listed;
    ShowRecord(entry);
    ok_->setText("Update");
    // Comes after ShowRecord, so that the entry starts out unchanged whatever filling the controls
    // has set off.
    changed_ = false;
    return true;
}

void PhoneEntryDialog::NewEntry() {
    state_ = PhoneEditState();
    PhoneRecord blank;
    // Selects the first number, Business, as the one the Dial button uses.
    blank.Dial_Number = 1;
    ShowRecord(blank);
    ok_->setText("OK");
    changed_ = false;
}

void PhoneEntryDialog::ShowRecord(const PhoneRecord& entry) {
    // Setting the notes sends textChanged, which would mark a freshly loaded entry as changed. The
    // flag must be taken back before the end, or later edits would go unnoticed.
    loading_ = true;
    for (const FieldBinding& f : kFields) {
        QLineEdit* edit = FieldNamed(f.name);
        const QString& value = entry.*f.member;
        if (IsNumberLabel(f.name) && value.isEmpty()) continue;
        edit->setText(value);
        // Shows a long value from its beginning; setText leaves the cursor, and with it the
        // visible part, at the end.
        edit->setCursorPosition(0);
    }
    notesBox_->setPlainText(entry.Notes);
    // A stored value outside 1 to 6 falls back to the first number: 0 or 9 both select dial_[0],
    // while 4 selects dial_[3]. This also keeps the array index in range.
    const int dial = entry.Dial_Number >= 1 && entry.Dial_Number <= 6 ? entry.Dial_Number : 1;
    dial_[dial - 1]->setChecked(true);
    ShowCategoryMask(categories_, entry.Categories);
    loading_ = false;
    // The notes handler returned early while loading_ was set, so the button's colour is brought
    // up to date here.
    ShowNotesColour();
}

// Builds the record from the controls, so it includes edits that are not saved yet. Actions that
// need the stored entry must check changed_ and isNew first, as the letter, envelope and profile
// handlers do.
PhoneRecord PhoneEntryDialog::CurrentRecord() const {
    PhoneRecord entry;
    for (const FieldBinding& f : kFields) entry.*f.member = FieldNamed(f.name)->text();
    entry.Notes = notesBox_->toPlainText();
    // checkedId is -1 when no button is checked, which the next line turns into 1.
    const int dial = dialGroup_->checkedId();
    entry.Dial_Number = dial >= 1 && dial <= 6 ? dial : 1;
    entry.Categories = CategoryMaskOf(categories_);
    return entry;
}

// The member hides the free function of the same name, so the namespace has to be written out to
// reach it.
void PhoneEntryDialog::ShowNotesColour() { oravel::ShowNotesColour(notesButton_, notesBox_); }

void PhoneEntryDialog::MarkChanged() {
    if (!loading_) changed_ = true;
}

// Gives the name under which to-dos, appointments and documents are looked up. A stored entry
// keeps its stored name even while another one is being typed, because a rename takes effect only
// with Save.
QString PhoneEntryDialog::LinkName() const {
    return state_.isNew ? ListedName(FieldNamed("Name_as_Listed")->text()) : state_.storedName;
}

// --- Editing ---------------------------------------------------------------------------------

void PhoneEntryDialog::NameLeft() {
    // The rules fill in other fields from the name, which must not happen to an entry that is
    // already stored.
    if (!state_.isNew) return;
    QString company = FieldNamed("Company")->text();
    QString last = FieldNamed("Last_Name")->text();
    QString first = FieldNamed("First_Name")->text();
    // Works on local copies, which go back into the fields only when the rules report a change.
    if (!ApplyNewNameRules(FieldNamed("Name_as_Listed")->text(), company, last, first)) return;
    FieldNamed("Company")->setText(company);
    FieldNamed("Last_Name")->setText(last);
    FieldNamed("First_Name")->setText(first);
    // setText does not send textEdited, so the change has to be marked by hand.
    MarkChanged();
}

void PhoneEntryDialog::GlobalLabelLeft(int index) {
    if (!labelEdited_[index]) return;
    // Cleared before the question is asked: the message box takes the focus, which can send
    // editingFinished again and would bring up the same question twice.
    labelEdited_[index] = false;
    if (host_.Message(kGlobalLabelText, MsgStyle::YesNo + MsgStyle::Question) == Answer::Yes)
        WriteSetting(files_.place, Setting::PLabel[index], labels_[index]->text());
}

bool PhoneEntryDialog::eventFilter(QObject* watched, QEvent* event) {
    // Return belongs to the notes text while it has the focus.
    if (watched == notesBox_) {
        if (event->type() == QEvent::FocusIn) ok_->setDefault(false);
        if (event->type() == QEvent::FocusOut) ok_->setDefault(true);
    }
    return QDialog::eventFilter(watched, event);
}

void PhoneEntryDialog::NotesClicked() {
    const QString name = ListedName(FieldNamed("Name_as_Listed")->text());
    bool typed = false;
    if (EditNotesIn(host_, files_.place, notesBox_, name, this, loading_, &typed, context_.print))
        changed_ = true;
    ShowNotesColour();
}

void PhoneEntryDialog::CopyAddress(bool primary) {
    host_.SetClipboardText(QString());
    // Takes what is shown, unsaved edits included, so this works without saving first, unlike the
    // letter and the envelope.
    host_.SetClipboardText(FormatAddressBlock(CurrentRecord(), primary, "\r\n", addressFormat_));
}

// --- Saving, deleting, closing -----------------------------------------------------------------

bool PhoneEntryDialog::Save() {
    documents_.Close();
    PhoneRecord entry = CurrentRecord();
    const PhoneSaveResult result = SavePhoneEntry(files_, entry, state_);
    if (!result.Saved()) {
        // Dropped on failure, or a plain OK after the user has corrected the entry would still
        // make a clone.
        cloning_ = false;
        if (result.outcome == PhoneSaveOutcome::NameMissing) {
            tabs_->setCurrentIndex(Overview);
            FieldNamed("Name_as_Listed")->setFocus();
        }
        return false;
    }
    // The old line goes before the new one comes in. Either text may be empty, and the list is
    // then left alone for that half.
    if (!result.removedLine.isEmpty()) list_.RemoveListing(result.removedLine);
    if (!result.addedLine.isEmpty()) list_.AddListing(result.addedLine);
    loading_ = true;
    // Shows the name as it was stored, which need not be letter for letter what was typed.
    FieldNamed("Name_as_Listed")->setText(state_.storedName);
    loading_ = false;
    ok_->setText("Update");
    changed_ = false;

    if (cloning_) {
        // A new entry of the same company: the person's own data go.
        cloning_ = false;
        loading_ = true;
        for (const char* name : {"Name_as_Listed", "Last_Name", "First_Name", "Salutation", "Title",
                                 "Birthdate", "Spouse"})
            FieldNamed(name)->clear();
        notesBox_->clear();
        loading_ = false;
        ShowNotesColour();
        // The default state makes this a new entry, so the next save adds a listing and leaves the
        // one just stored alone. Company, addresses, numbers, custom fields and categories stay in
        // the controls. changed_ is still false, so Cancel closes without a question until
        // something is typed.
        state_ = PhoneEditState();
        ok_->setText("OK");
        // The link name has changed along with the state, so lists that are showing are read
        // again.
        RefreshTab();
        FieldNamed("Name_as_Listed")->setFocus();
        return true;
    }
    if (!browsing_) CloseDialog(QDialog::Accepted);
    return true;
}

void PhoneEntryDialog::OkClicked() { Save(); }

void PhoneEntryDialog::F8Pressed() {
    QWidget* opener = parentWidget() ? parentWidget()->window() : nullptr;
    if (!Save() || isVisible() || !opener || origin_ != QLatin1String(kPhoneOriginMain)) return;
    // The next entry follows at once: Alt+L is the main window's "Add &Listing".
    PostAltKey(opener, Qt::Key_L, "l");
}

void PhoneEntryDialog::DeleteClicked() {
    documents_.Close();
    // On false the entry is still there, so the list keeps its line and the dialog stays open.
    if (!DeletePhoneEntry(files_, state_)) return;
    list_.RemoveListing(state_.storedName);
    CloseDialog(QDialog::Accepted);
}

void PhoneEntryDialog::CancelClicked() {
    documents_.Close();
    // Nothing more is done here when the helper returns true, because a successful Save closes the
    // dialog itself. An unchanged entry closes without a question.
    if (changed_ &&
        SaveInsteadOfCancel(host_, kUnsavedChangesText, MsgStyle::YesNo + MsgStyle::Question,
                            [this] { return Save(); }))
        return;
    CloseDialog(QDialog::Rejected);
}

// Qt routes Escape and the window's close box through reject, so both ask about unsaved changes
// just as the Cancel button does.
void PhoneEntryDialog::reject() { CancelClicked(); }

void PhoneEntryDialog::CloseDialog(int result) {
    documents_.Close();
    origin_.clear();
    // Calls the base class's done directly. Going through reject would lead back to CancelClicked.
    QDialog::done(result);
}

void PhoneEntryDialog::CloneClicked() {
    cloning_ = true;
    // The entry shown is stored first, and Save then turns the dialog into the clone. If storing
    // fails, no clone is made.
    Save();
}

void PhoneEntryDialog::Browse(int where) {
    // Checks changed_ alone, so a new entry that has not been touched is left behind without being
    // saved.
    if (changed_) {
        browsing_ = true;
        const bool saved = Save();
        browsing_ = false;
        if (!saved) return;
    }
    const int count = list_.ListingCount();
    if (count <= 0) return;
    // Read after the save, since saving can take lines out of the list and add others, which moves
    // the rows.
    int row = list_.CurrentListing();
    switch (where) {
        case BrowseFirst:
            row = 0;
            break;
        case BrowsePrevious:
            // A negative row means that nothing is selected; Previous and Next then both start at
            // the first line.
            row = row < 0 ? 0 : row - 1;
            break;
        case BrowseNext:
            row = row < 0 ? 0 : row + 1;
            break;
        default:
            row = count - 1;
            break;
    }
    // Stops at the ends without wrapping round. With 5 lines, Next on row 4 gives 5 and is brought
    // back to 4; Previous on row 0 gives -1 and becomes 0.
    row = std::clamp(row, 0, count - 1);
    list_.SelectListing(row);
    if (!LoadEntry(list_.ListingAt(row))) return;
    ReadCategoryCaptions();
    RefreshTab();
}

// --- Tabs --------------------------------------------------------------------------------------

void PhoneEntryDialog::RefreshTab() { TabChanged(tabs_->currentIndex()); }

// Also called directly by RefreshTab, because currentChanged is not sent when the entry changes
// under the same tab. The documents are closed first on every call and opened again only for the
// Files tab.
void PhoneEntryDialog::TabChanged(int index) {
    documents_.Close();
    if (index == ToDos || index == Appts) {
        FillLinked();
    } else if (index == Files) {
        const int result = documents_.Open();
        if (result != isam::code::Ok) {
            ShowDbError(host_, result);
            return;
        }
        FillDocuments();
    }
}

// Fills both lists whichever of the two tabs is shown.
void PhoneEntryDialog::FillLinked() {
    QList<LinkedLine> lines;
    ReadLinkedToDos(files_, LinkName(), files_.place.shownBook, lines);
    todoModel_->SetLines(lines);
    ReadLinkedAppointments(files_, LinkName(), files_.place.shownBook, context_.timeStyle, lines);
    apptModel_->SetLines(lines);
}

void PhoneEntryDialog::ToDoActivated(const QModelIndex& index) {
    const LinkedLine* line = todoModel_->LineAt(index.row());
    // The callback may be unset, in which case a double click does nothing.
    if (!line || !context_.schedule.editToDo) return;
    context_.schedule.editToDo(line->key.trimmed());
    // The item may have been changed or deleted in its editor. The refill replaces the lines, so
    // the pointer from LineAt must not be used after it.
    FillLinked();
}

void PhoneEntryDialog::ApptActivated(const QModelIndex& index) {
    const LinkedLine* line = apptModel_->LineAt(index.row());
    if (!line || !context_.schedule.editAppointment) return;
    // A copy, because the pointer leads into the model and would dangle if the lines were replaced
    // while the appointment is being edited.
    const LinkedLine copy = *line;
    const QDate selected = context_.selectedDate;
    // The appointment is edited with its own day selected. A line without a valid date leaves the
    // selected day as it is.
    if (copy.date.isValid()) context_.selectedDate = copy.date;
    context_.schedule.editAppointment(copy.key);
    // The main window goes back to its own day before its lists are refilled.
    context_.selectedDate = selected;
    if (context_.reloadDayLists) context_.reloadDayLists();
    FillLinked();
}

// --- Documents ---------------------------------------------------------------------------------

void PhoneEntryDialog::FillDocuments() {
    QList<DocumentLine> lines;
    documents_.List(LinkName(), lines);
    QStringList texts;
    documentKeys_.clear();
    for (const DocumentLine& line : lines) {
        texts << line.text;
        // Kept parallel to the shown texts, so that the row number in the list finds the key of
        // the document.
        documentKeys_ << line.key;
    }
    docModel_->setStringList(texts);
    const int row = documentKeys_.indexOf(documentKey_);
    // Making the row current sends currentChanged, and through DocumentClicked that fills the
    // three fields.
    if (row >= 0) docList_->setCurrentIndex(docModel_->index(row));
}

void PhoneEntryDialog::DocumentClicked(const QModelIndex& index) {
    // The size check guards against a row that has no key in the parallel list.
    if (!index.isValid() || index.row() >= documentKeys_.size()) return;
    DocLink doc;
    if (documents_.Read(documentKeys_.at(index.row()), doc) != isam::code::Ok) return;
    // Set only after the read has succeeded, so the key and the fields on show belong to the same
    // document.
    documentKey_ = documentKeys_.at(index.row());
    docTitle_->setText(doc.Doc_Title);
    docFile_->setText(doc.Doc_File);
    docProcessor_->setText(doc.Doc_Processor);
}

void PhoneEntryDialog::DocumentActivated(const QModelIndex& index) {
    if (!index.isValid() || index.row() >= documentKeys_.size()) return;
    DocLink doc;
    // Read again from the file, so the stored document is opened even if the fields beside the
    // list have been edited since.
    if (documents_.Read(documentKeys_.at(index.row()), doc) != isam::code::Ok) return;
    OpenAttachedDocument(host_, files_.place, doc.Doc_File, doc.Doc_Processor);
}

// Only empties the fields and the key; nothing is written until SaveDocument.
void PhoneEntryDialog::NewDocument() {
    documentKey_.clear();
    docList_->clearSelection();
    docTitle_->clear();
    docFile_->clear();
    docProcessor_->clear();
    docTitle_->setFocus();
}

void PhoneEntryDialog::SaveDocument() {
    DocLink doc;
    doc.Doc_Title = docTitle_->text();
    doc.Doc_File = docFile_->text();
    doc.Doc_Processor = docProcessor_->text();
    QString key;
    if (!documents_.Save(LinkName(), documentKey_, doc, key)) return;
    // The key that Save hands back becomes the current one, so FillDocuments selects the saved
    // document and a second Save goes to it. A failed save returns above and leaves the old key in
    // place.
    documentKey_ = key;
    FillDocuments();
}

void PhoneEntryDialog::DeleteDocument() {
    if (!documents_.Delete(documentKey_, docTitle_->text())) return;
    // Clears the key before the list is filled, so that the refill does not look for the deleted
    // document.
    NewDocument();
    FillDocuments();
}

void PhoneEntryDialog::FindDataFile() {
    const FileDialogResult chosen =
        ChooseFile(host_, files_.engine, "Find Data File", FileType::AllFiles,
                   AddBackslash(QDir::homePath()), this);
    // An empty name means no file was chosen, and the fields keep what they had.
    if (chosen.fileName.isEmpty()) return;
    docFile_->setText(chosen.fileName);
    // A description the user has typed is kept. An empty one takes the bare file name:
    // "/home/docs/plan.txt" gives "plan.txt".
    if (docTitle_->text().isEmpty()) docTitle_->setText(QFileInfo(chosen.fileName).fileName());
    const Association found = FindAssociation(chosen.fileName);
    const QString problem = AssociationMessage(found.result, chosen.fileName);
    // The message is a notice only; the chosen file stays in its field.
    if (!problem.isEmpty()) host_.Message(problem, MsgStyle::Exclamation);
}

void PhoneEntryDialog::FindExecutable() {
    const FileDialogResult chosen = ChooseFile(host_, files_.engine, "Find Executable",
                                               FileType::Executables, "/usr/bin/", this);
    if (chosen.fileName.isEmpty()) return;
    // The command line is split at blanks: a path with blanks is quoted.
    QString program = chosen.fileName;
    // "/opt/my tools/view" gets quotation marks around it, while "/usr/bin/view" stays as it is.
    if (program.contains(u' ')) program = u'"' + program + u'"';
    // Replaces the whole command line, including arguments typed after an earlier program.
    docProcessor_->setText(program);
}

// --- Entry points ------------------------------------------------------------------------------

void EditPhone(PhoneContext& context, PhoneListLink& list, const QString& origin,
               const QString& name, QWidget* parent) {
    PhoneEntryDialog dialog(context, list, origin, parent);
    dialog.Prepare();
    // LoadEntry has already told the user that the listing is missing, so the dialog is dropped
    // without being shown.
    if (!dialog.LoadEntry(name)) return;
    context.files.host.ShowModal(dialog, [&] { return dialog.exec(); });
}

void NewPhone(PhoneContext& context, PhoneListLink& list, QWidget* parent) {
    // New entries count as coming from the main window, whichever window is given as the parent.
    PhoneEntryDialog dialog(context, list, kPhoneOriginMain, parent);
    dialog.Prepare();
    dialog.NewEntry();
    context.files.host.ShowModal(dialog, [&] { return dialog.exec(); });
}

}  // namespace oravel
