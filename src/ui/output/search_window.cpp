/*
 * Runs a modal search dialog over appointments, to-dos or a telephone book. SetMode prepares the
 * controls for one kind, Find turns them into a query and scans the files in slices, and the hits
 * land in a table model behind the grid. The commands then turn highlighted rows back into record
 * keys and hand these to the store or to other windows. The dialog is also the listing list that
 * the phone editor works on while it is open. Kinds that may have changed gather in changed_, and
 * ShowSearch has the main window reload them once the dialog has gone.
 */
#include "ui/output/search_window.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "days/item_marks.h"
#include "phonebook/phone_pane_logic.h"
#include "store/calendar_sets.h"
#include "store/record_ops.h"
#include "ui/dialogs/category_filter_dialog.h"
#include "ui/dialogs/file_chooser.h"
#include "ui/dialogs/notes_editor.h"
#include "ui/output/envelope_window.h"
#include "ui/phonebook/word_processor_window.h"

namespace oravel {

namespace {

constexpr int kBlankRows = 40;
// Records a scan reads between two looks at the window's events.
constexpr int kScanSlice = 4000;
constexpr int kWhitePalette = 15;
constexpr int kYellowPalette = 14;
constexpr int kTransferredPalette = 11;

// Counts column 0, the row number, which the window keeps hidden: appointments show three columns,
// to-dos two and listings one.
int ColumnCount(SearchKind kind) {
    return kind == SearchKind::Appt ? 4 : kind == SearchKind::Todo ? 3 : 2;
}

// The category chooser's kind of a search mode.
const char* FilterKindOf(SearchKind kind) {
    return kind == SearchKind::Appt   ? kApptFilterKind
           : kind == SearchKind::Todo ? kTodoFilterKind
                                      : kPhoneFilterKind;
}

}  // namespace

// The rows of the grid: the hits, or 40 blank rows before the first search of a mode.
class SearchResultModel : public QAbstractTableModel {
  public:
    explicit SearchResultModel(QObject* parent) : QAbstractTableModel(parent) {}

    // Swaps kind, hits and headers inside one model reset, because the column count depends on the
    // kind and the view must not see the two out of step. Callers that show the result hide column
    // 0 again afterwards.
    void Reset(SearchKind kind, QList<SearchHit> hits, bool blank) {
        beginResetModel();
        kind_ = kind;
        hits_ = std::move(hits);
        blank_ = blank;
        // The header text holds one part per column, split at '|', and the first character of a
        // part is its alignment mark. A part "^Time" would give a centred "Time"; with another
        // mark the text is left-aligned. The mark is cut off in both cases, so a part without one
        // would lose its first letter.
        const QStringList parts = SearchGridHeader(kind).split(QLatin1Char('|'));
        headers_.clear();
        alignments_.clear();
        for (const QString& part : parts) {
            alignments_ << (part.startsWith(QLatin1Char('^')) ? Qt::AlignCenter
                                                              : Qt::AlignLeft | Qt::AlignVCenter);
            headers_ << part.mid(1);
        }
        endResetModel();
    }
    const QList<SearchHit>& Hits() const { return hits_; }
    // Ask this before indexing Hits() with a grid row: while the grid is blank, rowCount() says 40
    // but the list behind it is empty.
    bool HasHits() const { return !blank_ && !hits_.isEmpty(); }
    // The hit stays in the list, so the row numbers of the hits below it remain valid; the caller
    // hides the grid row.
    void MarkDeleted(int row) { hits_[row].deleted = true; }
    // Builds the hit anew from the key and an empty to-do record, so it suits to-dos only. The
    // deleted mark is the one thing carried over from the old hit.
    void Rekey(int row, const QString& key) {
        const SearchHit old = hits_[row];
        hits_[row] = HitOf(key, TodoRecord{});
        hits_[row].deleted = old.deleted;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    // Leaving the blank state needs a reset first: the view still counts 40 rows then, and
    // announcing an insert at row 0 of an empty list would contradict that.
    void Append(const SearchHit& hit) {
        if (blank_) Reset(kind_, {}, false);
        beginInsertRows({}, int(hits_.size()), int(hits_.size()));
        hits_.push_back(hit);
        endInsertRows();
    }
    // Unlike MarkDeleted, this moves the rows below up by one, so row numbers taken earlier no
    // longer fit.
    void RemoveRow(int row) {
        beginRemoveRows({}, row, row);
        hits_.removeAt(row);
        endRemoveRows();
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        if (parent.isValid()) return 0;
        return blank_ ? kBlankRows : int(hits_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : ColumnCount(kind_);
    }
    // Blank rows answer every role with an empty value. A deleted hit still gives its text, since
    // hiding it is the view's business.
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || blank_ || index.row() >= hits_.size()) return {};
        if (role == Qt::TextAlignmentRole) return int(alignments_.value(index.column()));
        if (role != Qt::DisplayRole) return {};
        const SearchHit& hit = hits_[index.row()];
        switch (index.column()) {
            // The number follows the position in the grid, not the record: row 0 shows 1, and the
            // numbers close up after RemoveRow.
            case 0:
                return index.row() + 1;
            case 1:
                return hit.column1;
            case 2:
                return hit.column2;
            case 3:
                return hit.column3;
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal) return {};
        // value() yields an empty text, not a failure, when the header has fewer parts than the
        // kind has columns.
        if (role == Qt::DisplayRole) return headers_.value(section);
        if (role == Qt::TextAlignmentRole) return int(alignments_.value(section));
        return {};
    }

  private:
    SearchKind kind_ = SearchKind::Appt;
    QList<SearchHit> hits_;
    // Tells a mode not yet searched, shown as blank rows, from a search that found nothing, shown
    // as no rows.
    bool blank_ = true;
    QStringList headers_;
    QList<Qt::Alignment> alignments_;
};

// The controls have to exist before SetMode fills them. A code that SearchKindOfCode does not know
// opens the appointment mode.
SearchWindow::SearchWindow(MainState& state, SearchLink& link, const QString& code, QWidget* parent)
    : QDialog(parent), state_(state), link_(link) {
    setObjectName("ASearch");
    setModal(true);
    BuildUi();
    // The first activation takes the mode the main window asked for.
    const SearchKind kind = SearchKindOfCode(code).value_or(SearchKind::Appt);
    // A telephone search starts in the book the main window shows; for the other kinds the book
    // has no effect on the mode.
    SetMode(kind, kind == SearchKind::Phone ? link_.ShownBook() : kWhitePages);
}

SearchWindow::~SearchWindow() = default;

const QList<SearchHit>& SearchWindow::Hits() const { return model_->Hits(); }

// Whatever Find must lock during a scan sits under controls_, which it disables as a whole. The
// progress bar and Cancel are children of the dialog itself, so they stay usable then; a new
// control belongs on one side or the other by that rule.
void SearchWindow::BuildUi() {
    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Without this each button would become the dialog's default on gaining focus, and Enter
        // would press it instead of Find.
        b->setAutoDefault(false);
        return b;
    };

    auto* menuBar = new QMenuBar(this);
    QMenu* options = menuBar->addMenu("Options");
    options->setObjectName("MMPrint");
    copy_ = options->addAction(" Copy Search Results to Clipboard");
    copy_->setObjectName("mCopy");
    transfer_ = options->addAction("&Transfer Search Results to Main Screen");
    transfer_->setObjectName("mXfer");
    global_ = options->addAction("Global Edits");
    global_->setObjectName("mGlobal");
    connect(copy_, &QAction::triggered, this, &SearchWindow::CopyToClipboard);
    connect(transfer_, &QAction::triggered, this, &SearchWindow::TransferToMain);
    connect(global_, &QAction::triggered, this, &SearchWindow::ShowEditPanel);

    controls_ = new QWidget(this);
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    const struct {
        const char* text;
        const char* name;
    } modes[] = {{"&Appointment", "ApptMode"},
                 {"&ToDo List", "TodoMode"},
                 {"&White Pages", "WhiteMode"},
                 {"&Yellow Pages", "YellowMode"}};
    auto* modeRow = new QHBoxLayout;
    // The index doubles as the button id, which the click handler below and SetMode both rely on:
    // 0 appointments, 1 to-dos, 2 white pages, 3 yellow pages. Reordering the table means changing
    // both.
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = button(modes[i].text, modes[i].name);
        b->setParent(controls_);
        b->setCheckable(true);
        modes_->addButton(b, i);
        modeRow->addWidget(b);
    }
    // idClicked comes from a click only, so the setChecked() in SetMode does not lead back here.
    // Clicking the mode already shown starts it afresh and drops its hits.
    connect(modes_, &QButtonGroup::idClicked, this, [this](int id) {
        if (id == 0) SetMode(SearchKind::Appt, book_);
        if (id == 1) SetMode(SearchKind::Todo, book_);
        if (id >= 2) {
            const int book = id == 2 ? kWhitePages : kYellowPages;
            // The main window owns the switch of its book.
            if (link_.ShownBook() != book) link_.ShowBook(book);
            // The book is asked for again rather than taken from the button. If the main window
            // stayed with the white pages after a click on Yellow Pages, the mode becomes white
            // pages and its button is checked again.
            SetMode(SearchKind::Phone, link_.ShownBook());
        }
    });

    text_ = new QLineEdit(controls_);
    text_->setObjectName("SearchText");
    fields_ = new QComboBox(controls_);
    fields_->setObjectName("FieldList");
    // activated fires for the user's choice only, so filling the list in SetMode does not trigger
    // FieldPicked; SetMode calls it itself.
    connect(fields_, &QComboBox::activated, this, &SearchWindow::FieldPicked);
    find_ = button("Find", "Find");
    find_->setParent(controls_);
    find_->setDefault(true);
    connect(find_, &QPushButton::clicked, this, &SearchWindow::Find);
    connect(text_, &QLineEdit::returnPressed, this, &SearchWindow::Find);
    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(text_, 1);
    searchRow->addWidget(fields_);
    searchRow->addWidget(find_);

    model_ = new SearchResultModel(this);
    grid_ = new QTableView(controls_);
    grid_->setObjectName("Grid");
    grid_->setModel(model_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    // Fixed row heights keep a grid of a million hits as quick as one of ten.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 4);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setAutoFillBackground(true);
    grid_->setMinimumSize(420, 300);
    connect(grid_, &QAbstractItemView::clicked, this,
            [this](const QModelIndex& index) { RowClicked(index.row()); });
    connect(grid_, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { OpenRow(index.row()); });

    status_ = new QLabel(controls_);
    status_->setObjectName("Status");
    progress_ = new QProgressBar(this);
    progress_->setObjectName("Progress");
    progress_->hide();
    cancel_ = button("Cancel", "CancelSearch");
    cancel_->hide();
    // Only raises a flag. The click is handled when Find lets events through between two slices,
    // and the loop then ends before reading another one.
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelled_ = true; });

    selectAll_ = button("&Select All", "SelectAll");
    delete_ = button("&Delete", "DeleteHits");
    envelope_ = button("&Envelope", "Envelope");
    merge_ = button("&Mail Merge Letter", "MergeLetter");
    export_ = button("&Export Ascii", "ExportAscii");
    QPushButton* close = button("Close", "CloseButton");
    for (QPushButton* b : {selectAll_, delete_, envelope_, merge_, export_, close})
        b->setParent(controls_);
    connect(selectAll_, &QPushButton::clicked, this, [this] { grid_->selectAll(); });
    connect(delete_, &QPushButton::clicked, this, &SearchWindow::DeleteHighlighted);
    connect(envelope_, &QPushButton::clicked, this, &SearchWindow::PrintEnvelopes);
    connect(export_, &QPushButton::clicked, this, &SearchWindow::ExportAscii);
    connect(merge_, &QPushButton::clicked, this, &SearchWindow::MergeLetter);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* commandRow = new QHBoxLayout;
    for (QPushButton* b : {selectAll_, delete_, envelope_, merge_, export_})
        commandRow->addWidget(b);
    commandRow->addStretch();
    commandRow->addWidget(close);

    catFrame_ = new QGroupBox("Category Logic", controls_);
    catFrame_->setObjectName("CatFrame");
    auto* catLayout = new QVBoxLayout(catFrame_);
    // The order of the boxes is the order of the characters in the mask that Find builds.
    for (int i = 0; i < kCategoriesPerGroup; ++i) {
        auto* box = new QCheckBox(catFrame_);
        box->setObjectName(QString("CatBox%1").arg(i + 1));
        catBoxes_ << box;
        catLayout->addWidget(box);
    }
    catAnd_ = new QRadioButton("AND", catFrame_);
    catAnd_->setObjectName("CatAnd");
    catAnd_->setChecked(true);
    catOr_ = new QRadioButton("OR", catFrame_);
    catOr_->setObjectName("CatOr");
    auto* logicRow = new QHBoxLayout;
    logicRow->addWidget(catAnd_);
    logicRow->addWidget(catOr_);
    catLayout->addLayout(logicRow);
    catFrame_->hide();

    editFrame_ = new QGroupBox(controls_);
    editFrame_->setObjectName("EditFrame");
    editGrid_ = new QTableWidget(editFrame_);
    editGrid_->setObjectName("EditGrid");
    editGrid_->setColumnCount(2);
    editGrid_->horizontalHeader()->hide();
    editGrid_->verticalHeader()->hide();
    editGrid_->setWordWrap(false);
    editGrid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    editGrid_->verticalHeader()->setDefaultSectionSize(editGrid_->fontMetrics().height() + 6);
    editGrid_->horizontalHeader()->setStretchLastSection(true);
    // One click on a value opens it for typing. The label cells stay read-only through their item
    // flags, not through these triggers.
    editGrid_->setEditTriggers(QAbstractItemView::CurrentChanged |
                               QAbstractItemView::SelectedClicked |
                               QAbstractItemView::DoubleClicked);
    connect(editGrid_, &QTableWidget::cellClicked, this, &SearchWindow::EditCellClicked);
    QPushButton* apply = button("Apply Global Edits", "DoEdit");
    apply->setParent(editFrame_);
    connect(apply, &QPushButton::clicked, this, &SearchWindow::ApplyEdits);
    auto* editLayout = new QVBoxLayout(editFrame_);
    editLayout->addWidget(editGrid_, 1);
    editLayout->addWidget(apply);
    editFrame_->setMinimumWidth(300);
    editFrame_->hide();

    auto* left = new QVBoxLayout;
    left->addLayout(modeRow);
    left->addLayout(searchRow);
    left->addWidget(grid_, 1);
    left->addWidget(status_);
    left->addLayout(commandRow);
    auto* body = new QHBoxLayout(controls_);
    body->setContentsMargins(0, 0, 0, 0);
    body->addLayout(left, 1);
    body->addWidget(catFrame_);
    body->addWidget(editFrame_);

    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(progress_, 1);
    progressRow->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(controls_, 1);
    layout->addLayout(progressRow);
}

// Built on first use and kept for the life of the window. The reload callback has to be assigned
// before the context is built from it, and the values are positional, so their order must follow
// the fields of PhoneContext.
PhoneContext& SearchWindow::Phone() {
    if (!phone_) {
        reloadDayLists_ = [this] { link_.ReloadLists(QStringLiteral("AT")); };
        phone_ = std::make_unique<PhoneContext>(PhoneContext{state_.files,
                                                             state_.schedule,
                                                             state_.selected,
                                                             reloadDayLists_,
                                                             state_.addressFormat,
                                                             state_.timeStyle,
                                                             {},
                                                             state_.viewer,
                                                             &state_.print});
    }
    return *phone_;
}

// --- Modes -------------------------------------------------------------------------------------

void SearchWindow::SetMode(SearchKind kind, int book) {
    // A mode starts empty: earlier hits are dropped, the result commands go off until a search
    // finds something, and the edit panel closes. A book value other than yellow counts as white.
    kind_ = kind;
    book_ = book == kYellowPages ? kYellowPages : kWhitePages;
    const int id = kind == SearchKind::Appt   ? 0
                   : kind == SearchKind::Todo ? 1
                   : book_ == kYellowPages    ? 3
                                              : 2;
    modes_->button(id)->setChecked(true);
    setWindowTitle(SearchCaption(kind));
    model_->Reset(kind, {}, true);
    grid_->setColumnHidden(0, true);
    if (kind == SearchKind::Appt) {
        const QFontMetrics metrics = grid_->fontMetrics();
        // Measured from a sample text in the grid's own font, so the column fits at other font
        // sizes too; the 12 pixels are margin.
        grid_->setColumnWidth(1, metrics.horizontalAdvance("XXXX XX, YYYY") + 12);
        grid_->setColumnWidth(2, metrics.horizontalAdvance("XX:XX:XX") + 12);
    } else if (kind == SearchKind::Todo) {
        // The text column gets what the date column leaves over, but at least 100 pixels. With a
        // viewport of 420 and a sample 130 wide it is 420 - 130 - 12 = 278; with a viewport of 200
        // the rest would be 58, so 100 is used.
        grid_->setColumnWidth(
            1,
            std::max(100, grid_->viewport()->width() -
                              grid_->fontMetrics().horizontalAdvance("XXXXXXXXXX XX, XXXX") - 12));
    }
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Base, PaletteColor(kind == SearchKind::Phone && book_ == kYellowPages
                                                      ? kYellowPalette
                                                      : kWhitePalette));
    grid_->setPalette(palette);

    // Read anew on each change of mode. The field list and the edit panel both use this copy, so
    // their labels agree.
    customLabels_ = ReadCustomLabels(state_.files.place);
    fields_->clear();
    fields_->addItems(SearchFieldEntries(kind, customLabels_));
    // findText gives -1 when the entry is missing, and the first field is taken then.
    fields_->setCurrentIndex(std::max(0, fields_->findText(kAllFields)));
    // Setting the index in code does not emit activated, so the panel and the text box have to be
    // matched to the field by hand.
    FieldPicked(fields_->currentIndex());

    for (QWidget* w : std::initializer_list<QWidget*>{delete_, selectAll_, merge_, envelope_})
        w->setEnabled(false);
    global_->setEnabled(false);
    transfer_->setEnabled(false);
    export_->hide();
    find_->setText("Find");
    status_->clear();
    editFrame_->hide();
    text_->setFocus();
}

void SearchWindow::FieldPicked(int position) {
    // "xx" is the filler put into the locked text box while the categories are chosen below; both
    // places must use the same text, or the filler would remain as a search text.
    if (text_->text() == QLatin1String("xx")) text_->clear();
    const bool categories = position == CategoriesFieldPosition(kind_);
    ShowCategoryPanel(categories);
    if (categories) {
        editFrame_->hide();
        text_->setEnabled(false);
        text_->setText("xx");
    } else {
        text_->setEnabled(true);
        text_->setFocus();
    }
}

void SearchWindow::ShowCategoryPanel(bool shown) {
    // The boxes are cleared and relabelled on each showing, since names belong to the kind and
    // book. Hiding leaves the ticks alone until the panel is shown again.
    if (shown) {
        const char* filterKind = FilterKindOf(kind_);
        const CategoryGroup group = kind_ == SearchKind::Appt   ? CategoryGroup::Appt
                                    : kind_ == SearchKind::Todo ? CategoryGroup::ToDo
                                                                : CategoryGroup::Phone;
        // A copy, so that pointing it at the searched book leaves the shared settings untouched.
        SettingsPlace place = state_.files.place;
        place.shownBook = book_;
        const QStringList names = ReadCategoryNames(CategoryDirectory(place, filterKind), group);
        for (int i = 0; i < catBoxes_.size(); ++i) {
            catBoxes_[i]->setChecked(false);
            catBoxes_[i]->setText(CategoryBoxCaption(names, i));
        }
    }
    catFrame_->setVisible(shown);
    adjustSize();
}

// Lays out one row per editable field in the order GlobalEditRows gives. ApplyEdits passes the
// values on by row position, without labels, so the order here is part of what ApplyGlobalEdits
// receives.
void SearchWindow::ShowEditPanel() {
    catFrame_->hide();
    const QStringList rows = GlobalEditRows(kind_, customLabels_);
    editGrid_->clearContents();
    editGrid_->setRowCount(int(rows.size()));
    // Stays null for a kind whose rows have no "Phone Book"; ApplyEdits tests it before reading
    // the choice.
    bookChoice_ = nullptr;
    for (int row = 0; row < rows.size(); ++row) {
        auto* label = new QTableWidgetItem(rows[row]);
        label->setFlags(Qt::ItemIsEnabled);
        editGrid_->setItem(row, 0, label);
        auto* value = new QTableWidgetItem;
        // The categories come from the chooser only.
        if (rows[row] == QLatin1String(kCategoriesEntry)) value->setFlags(Qt::ItemIsEnabled);
        editGrid_->setItem(row, 1, value);
        if (rows[row] == QLatin1String("Phone Book")) {
            // The box covers the cell, and choosing in it does not change the item beneath. That
            // is why ApplyEdits takes this value from the box.
            bookChoice_ = new QComboBox(editGrid_);
            bookChoice_->setObjectName("BookChoice");
            bookChoice_->addItems({"", kWhitePagesValue, kYellowPagesValue});
            editGrid_->setCellWidget(row, 1, bookChoice_);
        }
    }
    int labelWidth = 0;
    for (const QString& row : rows)
        labelWidth = std::max(labelWidth, editGrid_->fontMetrics().horizontalAdvance(row));
    editGrid_->setColumnWidth(0, labelWidth + 16);
    editFrame_->show();
    adjustSize();
}

void SearchWindow::EditCellClicked(int row, int column) {
    if (column != 1) return;
    QTableWidgetItem* label = editGrid_->item(row, 0);
    if (!label || label->text() != QLatin1String(kCategoriesEntry)) return;
    // The chooser works on a filter of its own, so the main window's stays as it is.
    const char* filterKind = FilterKindOf(kind_);
    CategoryFilter chosen;
    ShowCategoryFilter(state_.files.host, state_.files.place, filterKind, chosen, this);
    // An empty mask leaves the earlier value of the cell in place.
    if (!chosen.mask.isEmpty()) editGrid_->item(row, 1)->setText(chosen.mask);
}

// --- Find --------------------------------------------------------------------------------------

void SearchWindow::Find() {
    // The loop below lets events through, so a second call could arrive before the first has
    // finished.
    if (scanning_) return;
    Host& host = state_.files.host;
    SearchQuery query;
    query.kind = kind_;
    query.field = fields_->currentIndex();
    // In the categories field the text box holds only the filler, so an empty text is sent.
    query.text = query.field == CategoriesFieldPosition(kind_) ? QString() : text_->text();
    // One character per box: with only the first and third ticked the mask begins "101" and goes
    // on with zeros.
    for (QCheckBox* box : catBoxes_) query.panelMask += box->isChecked() ? '1' : '0';
    query.panelOr = catOr_->isChecked();
    query.mainFilter = kind_ == SearchKind::Appt   ? state_.apptFilter
                       : kind_ == SearchKind::Todo ? state_.todoFilter
                                                   : state_.phoneFilter;

    status_->clear();
    transfer_->setEnabled(false);
    // Empties the grid for the duration of the scan. The hits gather in a local list and reach the
    // model in one reset at the end, so the view is not updated hit by hit.
    model_->Reset(kind_, {}, false);
    QList<SearchHit> hits;
    int code = isam::code::Ok;
    {
        // The enclosing block ends the busy pointer and the scan before a message box can open.
        BusyPointer busy(host);
        SearchScan scan(state_.files, query);
        scanning_ = true;
        cancelled_ = false;
        controls_->setEnabled(false);
        // The bar counts in int while the total has 64 bits. A total of 3,000,000,000 gives a
        // maximum of 2,147,483,647, and the bar stays full for the rest. A total of 0 makes the
        // range 0 to 0, which Qt draws as a busy bar.
        progress_->setRange(0, int(std::min<qint64>(scan.Total(), INT_MAX)));
        progress_->setValue(0);
        progress_->show();
        cancel_->show();
        // The window stays live between slices; only Cancel is offered meanwhile.
        while (!cancelled_ && scan.Next(kScanSlice, hits)) {
            progress_->setValue(int(std::min<qint64>(scan.Read(), progress_->maximum())));
            host.ProcessEvents();
        }
        // Taken while the scan still exists. Hits found before an error are shown all the same,
        // and the error is reported after them.
        code = scan.Code();
        progress_->hide();
        cancel_->hide();
        controls_->setEnabled(true);
        scanning_ = false;
        model_->Reset(kind_, std::move(hits), false);
        grid_->setColumnHidden(0, true);
    }
    if (code != isam::code::Ok) ShowDbError(host, code);
    const bool haveHits = model_->HasHits();
    UpdateResultCommands(haveHits);
    if (!haveHits) {
        host.Message(kNoMatchesText, MsgStyle::Information);
        text_->setFocus();
        return;
    }
    // Column 1, because column 0 is hidden. This also gives the commands a current row to start
    // from.
    grid_->setCurrentIndex(model_->index(0, 1));
    status_->setText(QString::number(model_->rowCount()) + " Records" +
                     (cancelled_ ? QStringLiteral(" (search cancelled)") : QString()));
}

// Deleting, selecting and global edits serve all three kinds; envelopes, letters, transfer and
// export work on telephone listings only.
void SearchWindow::UpdateResultCommands(bool haveHits) {
    global_->setEnabled(haveHits);
    delete_->setEnabled(haveHits);
    selectAll_->setEnabled(haveHits);
    const bool phone = haveHits && kind_ == SearchKind::Phone;
    envelope_->setEnabled(phone);
    // Letters need a word processor.
    merge_->setEnabled(phone && !state_.viewer.isEmpty());
    transfer_->setEnabled(phone);
    export_->setVisible(phone);
    export_->setEnabled(phone);
}

void SearchWindow::RowClicked(int row) {
    if (!model_->HasHits()) {
        status_->clear();
        return;
    }
    // Rows count from 0 and the text from 1, so the first of 12 hits reads "Record Number 1 of
    // 12". Rows deleted since the search are still in the total.
    status_->setText(QString(" Record Number %1 of %2").arg(row + 1).arg(model_->rowCount()));
}

// --- Opening a hit -----------------------------------------------------------------------------

void SearchWindow::AddChanged(SearchKind kind) { changed_ += ChangedKindLetter(kind); }

void SearchWindow::OpenRow(int row) {
    // An edit can make the hits out of date, so the button now offers to run the search again;
    // SetMode puts "Find" back.
    find_->setText("Refresh");
    if (!model_->HasHits() || row < 0 || row >= model_->rowCount()) return;
    // A copy, not a reference: the phone editor can add or remove hits through this window while
    // it is open, which would leave a reference dangling.
    const SearchHit hit = model_->Hits()[row];
    if (hit.deleted) return;
    switch (kind_) {
        case SearchKind::Todo:
            // Noted before the editor opens, so the lists are reloaded even if the user changes
            // nothing in it.
            AddChanged(kind_);
            if (state_.schedule.editToDo) state_.schedule.editToDo(hit.key);
            break;
        case SearchKind::Appt:
            AddChanged(kind_);
            // Day notes and appointments come from the same file; a hit is told apart by this text
            // in its second column and goes to the notes editor.
            if (hit.column2 == QLatin1String("Notes"))
                OpenDayNotes(hit.key);
            else if (state_.schedule.editAppointment)
                state_.schedule.editAppointment(hit.key);
            break;
        case SearchKind::Phone:
            AddChanged(kind_);
            grid_->setCurrentIndex(model_->index(row, 1));
            // The window passes itself as the list to work on, so the row opened is made current
            // first for CurrentListing() to report it.
            EditPhone(Phone(), *this, kPhoneOriginSearch, hit.key, this);
            break;
    }
}

void SearchWindow::OpenDayNotes(const QString& key) {
    CalendarFiles& files = state_.files;
    QString indexKey, found;
    isam::Fields fields;
    const int code = GetRecord(files, files.appt, 0, isam::op::Exact, key, indexKey, found, fields);
    // A day without a record is no error: the editor opens for it too. Other codes end here,
    // before anything is written.
    if (code != isam::code::Ok && code != isam::code::NoRecord) {
        ShowDbError(files.host, code);
        return;
    }
    ApptRecord stored;
    FromFields(fields, stored);
    const QString notes =
        EditNotes(files.host, files.place, stored.Notes, "Notes for: " + DayNotesDate(key), this,
                  nullptr, &state_.print);
    // Unchanged text writes nothing, so looking at the notes of a day does not create a record for
    // it.
    if (notes != stored.Notes) (void)WriteDayNotes(files, key, notes);
}

// --- The highlighted rows ----------------------------------------------------------------------

QList<int> SearchWindow::HighlightedRows() const {
    QList<int> rows;
    if (!model_->HasHits()) return rows;
    for (const QModelIndex& index : grid_->selectionModel()->selectedRows()) rows << index.row();
    std::sort(rows.begin(), rows.end());
    // With rows 2, 3 and 4 highlighted and 4 current the result is 4, 3, 2; with 2 or 3 current it
    // stays 2, 3, 4.
    const int current = grid_->currentIndex().row();
    // From the current row to the end of the highlight, upwards when that lies above.
    if (rows.size() > 1 && current == rows.last()) std::reverse(rows.begin(), rows.end());
    return rows;
}

// Gives the keys in highlight order, and in keyRows the matching rows, so that entry i of both
// lists means the same hit. `least` is compared with the rows before deleted ones are dropped: two
// rows, one of them deleted, pass a least of 2 and give one key. Callers therefore test for an
// empty list.
QStringList SearchWindow::HighlightedKeys(int least, QList<int>* keyRows) {
    const QList<int> rows = HighlightedRows();
    if (rows.size() < least) {
        state_.files.host.Message(kTwoRowsText, MsgStyle::Information);
        return {};
    }
    QStringList keys;
    // A deleted row stays in the grid, but its record is gone.
    for (int row : rows) {
        if (model_->Hits()[row].deleted) continue;
        keys << model_->Hits()[row].key;
        if (keyRows) keyRows->push_back(row);
    }
    return keys;
}

void SearchWindow::DeleteHighlighted() {
    QList<int> rows;
    const QStringList keys = HighlightedKeys(1, &rows);
    if (keys.isEmpty()) return;
    bool asked = false;
    // The deletion goes in the order of the keys and stops at the first failure: the keys
    // deleted are the first ones.
    const qsizetype deleted = DeleteHits(state_.files, kind_, keys, &asked).size();
    if (asked) AddChanged(kind_);
    // If two of three keys were deleted, the first two rows are hidden and the third stays. Hiding
    // instead of removing keeps the later entries of `rows` pointing at the right hits.
    for (qsizetype i = 0; i < deleted; ++i) {
        model_->MarkDeleted(rows[i]);
        grid_->setRowHidden(rows[i], true);
    }
}

void SearchWindow::ApplyEdits() {
    QList<int> rows;
    const QStringList keys = HighlightedKeys(2, &rows);
    if (keys.isEmpty()) return;
    QStringList values;
    // One value per row, from top to bottom; a row without an item still adds an empty one, so the
    // positions do not shift.
    for (int row = 0; row < editGrid_->rowCount(); ++row) {
        QTableWidgetItem* item = editGrid_->item(row, 1);
        values << (item ? item->text() : QString());
    }
    if (bookChoice_) {
        for (int row = 0; row < editGrid_->rowCount(); ++row)
            if (editGrid_->cellWidget(row, 1) == bookChoice_)
                values[row] = bookChoice_->currentText();
    }
    const GlobalEditResult result = ApplyGlobalEdits(state_.files, kind_, keys, values);
    // Without confirmation the panel stays open with the values typed, and nothing is marked as
    // changed.
    if (!result.confirmed) return;
    AddChanged(kind_);
    // Moved to-dos keep their rows, under their new keys.
    QHash<QString, int> rowOfKey;
    for (qsizetype i = 0; i < keys.size(); ++i) rowOfKey.insert(keys[i], rows[i]);
    // value() answers 0 for an unknown key, so this relies on `moved` naming only keys that were
    // passed in.
    for (const auto& [oldKey, newKey] : result.moved) model_->Rekey(rowOfKey.value(oldKey), newKey);
    editFrame_->hide();
    adjustSize();
}

// --- Copy, transfer, envelopes, export ---------------------------------------------------------

void SearchWindow::CopyToClipboard() {
    Host& host = state_.files.host;
    QString text;
    {
        BusyPointer busy(host);
        text = model_->HasHits() ? ClipboardTextOf(model_->Hits(), kind_) : QString();
        host.SetClipboardText(text);
    }
    // The clipboard is read back because that shows whether it took the whole text; any difference
    // brings the message.
    if (host.ClipboardText() != text) host.Message(kClipboardTooMuch, MsgStyle::Information);
}

void SearchWindow::TransferToMain() {
    if (kind_ != SearchKind::Phone || !model_->HasHits()) return;
    // Forgetting the changes keeps ShowSearch from reloading the lists after the transferred
    // listings have been put on the main screen.
    changed_.clear();
    QStringList names;
    // The whole search result goes over, not just the highlighted rows.
    for (const SearchHit& hit : model_->Hits()) names << hit.column1;
    link_.ShowTransferredListings(names);
    accept();
}

void SearchWindow::PrintEnvelopes() {
    Host& host = state_.files.host;
    // One envelope window after another, in highlight order; a listing that cannot be read is
    // passed over and the rest go on.
    for (const QString& name : HighlightedKeys(1)) {
        PhoneRecord record;
        if (!ReadListing(state_.files, name, record, true)) continue;
        EnvelopeWindow envelope(host, state_.files.place, record, this);
        host.ShowModal(envelope, [&envelope] { return envelope.exec(); });
    }
}

void SearchWindow::MergeLetter() {
    // The keys are collected before the dialog closes, and the letter window gets this dialog's
    // parent, since the dialog itself is on its way out.
    const QStringList names = HighlightedKeys(2);
    if (names.isEmpty()) return;
    // The letter takes the place of the search.
    reject();
    OpenMailMerge(state_.files, state_.viewer, state_.addressFormat, names, parentWidget());
}

void SearchWindow::ExportAscii() {
    const QStringList names = HighlightedKeys(2);
    if (names.isEmpty()) return;
    CalendarFiles& files = state_.files;
    const FileDialogResult chosen =
        ChooseFile(files.host, files.engine, "Save As ASCII File", 0, files.place.dataDir, this);
    // An empty name means that no file was chosen, and nothing is exported.
    if (chosen.fileName.isEmpty()) return;
    (void)ExportListings(files, names, chosen.fileName);
}

// --- PhoneListLink -----------------------------------------------------------------------------

void SearchWindow::AddListing(const QString& name) {
    // A listing already in the grid is selected instead of being added twice. HasHits() is tested
    // before the hit is read because a blank grid reports 40 rows with no hits behind them.
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->HasHits() && model_->Hits()[row].key == name) {
            SelectListing(row);
            return;
        }
    }
    model_->Append(HitOf(name, PhoneRecord{}));
    // Needed again here because adding to a blank grid resets the model.
    grid_->setColumnHidden(0, true);
    SelectListing(model_->rowCount() - 1);
}

void SearchWindow::RemoveListing(const QString& name) {
    if (!model_->HasHits()) return;
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->Hits()[row].key == name) {
            // Takes the row out altogether. The loop must end here, as the rows below have moved
            // up.
            model_->RemoveRow(row);
            return;
        }
    }
}

// Returns 0 for a blank grid, where rowCount() would say 40.
int SearchWindow::ListingCount() const { return model_->HasHits() ? model_->rowCount() : 0; }

// -1 stands for no hits as well as for no current row, since an invalid index has row -1.
int SearchWindow::CurrentListing() const {
    return model_->HasHits() ? grid_->currentIndex().row() : -1;
}

QString SearchWindow::ListingAt(int row) const {
    if (!model_->HasHits() || row < 0 || row >= model_->rowCount()) return {};
    return model_->Hits()[row].key;
}

void SearchWindow::SelectListing(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    grid_->setCurrentIndex(model_->index(row, 1));
    grid_->selectRow(row);
}

// --- Closing -----------------------------------------------------------------------------------

void SearchWindow::done(int result) {
    // Close, Esc, accept() and reject() all arrive here. During a scan Find is still on the call
    // stack, waiting in its event call, so the dialog must not end yet.
    if (scanning_) {
        // Esc during a search stops the search; the window stays open with what was found.
        cancelled_ = true;
        return;
    }
    state_.files.host.SetPointer(Pointer::Default);
    QDialog::done(result);
}

void ShowSearch(MainState& state, SearchLink& link, const QString& code, QWidget* parent) {
    QString changed;
    {
        SearchWindow window(state, link, code, parent);
        state.files.host.ShowModal(window, [&window] { return window.exec(); });
        // Copied out while the window still exists; the reload waits until the window is
        // destroyed, so the main window's lists are not rebuilt underneath an open search.
        changed = window.ChangedKinds();
    }
    if (!changed.isEmpty()) link.ReloadLists(changed);
}

}  // namespace oravel
