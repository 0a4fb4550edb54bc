#include "ui/main/phone_pane.h"

#include <QAbstractItemView>
#include <QAction>
#include <QDrag>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "days/item_marks.h"
#include "phonebook/phone_list_model.h"
#include "phonebook/phone_pane_logic.h"
#include "store/access.h"
#include "store/calendar_sets.h"
#include "ui/dialogs/category_filter_dialog.h"
#include "ui/dialogs/notes_editor.h"
#include "ui/main/pane_parts.h"
#include "ui/output/envelope_window.h"
#include "ui/phonebook/autodialer_window.h"
#include "ui/phonebook/word_processor_window.h"

namespace oravel {

namespace {

constexpr char kCaption[] = "Telephone Book";
constexpr char kMessageTitle[] = "Vantorix";

constexpr int kWhitePalette = 15;
constexpr int kYellowPalette = 14;
constexpr int kFilterPalette = 11;
constexpr int kTransferredPalette = 11;  // a list of search results

}  // namespace

// The list itself. Every line is one row of the same height, so the view finds any row by
// arithmetic and lays nothing out per row: showing, adding or removing a line costs the same
// in a book of a million listings as in one of ten (a list view that positions every row
// would go through all of them on each change). Drags carry the listing as a DragItem of the
// book shown.
class PhoneListView : public QAbstractItemView {
  public:
    explicit PhoneListView(QWidget* parent) : QAbstractItemView(parent) {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    std::function<QMimeData*()> dragData;

    void setModel(QAbstractItemModel* model) override {
        QAbstractItemView::setModel(model);
        const auto relayout = [this] {
            updateGeometries();
            viewport()->update();
        };
        connect(model, &QAbstractItemModel::rowsInserted, this, relayout);
        connect(model, &QAbstractItemModel::rowsRemoved, this, relayout);
        connect(model, &QAbstractItemModel::modelReset, this, relayout);
    }

    // A new listing starts at its top: the scroll bar goes there before its range shrinks, so
    // that no end of the list is reached on the way (which would list the rest of a book).
    void reset() override {
        verticalScrollBar()->setValue(0);
        QAbstractItemView::reset();
    }

    QRect visualRect(const QModelIndex& index) const override {
        if (!index.isValid()) return {};
        return QRect(0, (index.row() - TopRow()) * RowHeight(), viewport()->width(), RowHeight());
    }

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override {
        if (!index.isValid()) return;
        const int row = index.row(), top = TopRow(), shown = FullRows();
        int wanted = top;
        switch (hint) {
            case PositionAtTop:
                wanted = row;
                break;
            case PositionAtBottom:
                wanted = row - shown + 1;
                break;
            case PositionAtCenter:
                wanted = row - shown / 2;
                break;
            default:
                if (row < top)
                    wanted = row;
                else if (row >= top + shown)
                    wanted = row - shown + 1;
                break;
        }
        verticalScrollBar()->setValue(wanted);
    }

    QModelIndex indexAt(const QPoint& point) const override {
        if (!model() || point.y() < 0) return {};
        const int row = TopRow() + point.y() / RowHeight();
        return row < Rows() ? model()->index(row, 0, rootIndex()) : QModelIndex();
    }

  protected:
    void startDrag(Qt::DropActions) override {
        if (!dragData) return;
        QMimeData* data = dragData();
        if (!data) return;
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    }

    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers) override {
        int rows = Rows();
        if (rows == 0) return {};
        const QModelIndex current = currentIndex();
        int row = current.isValid() ? current.row() : 0;
        switch (action) {
            case MoveUp:
            case MovePrevious:
                --row;
                break;
            case MoveDown:
            case MoveNext:
                ++row;
                break;
            case MovePageUp:
                row -= std::max(1, FullRows() - 1);
                break;
            case MovePageDown:
                row += std::max(1, FullRows() - 1);
                break;
            case MoveHome:
                row = 0;
                break;
            case MoveEnd:
                row = rows - 1;
                break;
            default:
                break;
        }
        // Moving past the rows listed so far lists the rest first.
        if ((row >= rows || action == MoveEnd) && model()->canFetchMore(rootIndex())) {
            model()->fetchMore(rootIndex());
            rows = Rows();
            if (action == MoveEnd) row = rows - 1;
        }
        return model()->index(std::clamp(row, 0, rows - 1), 0, rootIndex());
    }

    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override { return TopRow() * RowHeight(); }
    bool isIndexHidden(const QModelIndex&) const override { return false; }

    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override {
        const int rows = Rows();
        if (rows == 0) return;
        const auto rowAt = [&](int y) {
            const int h = RowHeight();
            return std::clamp(TopRow() + (y >= 0 ? y / h : (y - h + 1) / h), 0, rows - 1);
        };
        const QRect r = rect.normalized();
        selectionModel()->select(QItemSelection(model()->index(rowAt(r.top()), 0, rootIndex()),
                                                model()->index(rowAt(r.bottom()), 0, rootIndex())),
                                 command);
    }

    QRegion visualRegionForSelection(const QItemSelection& selection) const override {
        QRegion region;
        const int first = TopRow(), last = first + viewport()->height() / RowHeight() + 1;
        for (const QItemSelectionRange& range : selection) {
            const int top = std::max(range.top(), first), bottom = std::min(range.bottom(), last);
            if (top <= bottom)
                region += QRect(0, (top - first) * RowHeight(), viewport()->width(),
                                (bottom - top + 1) * RowHeight());
        }
        return region;
    }

    void updateGeometries() override {
        const int shown = FullRows();
        verticalScrollBar()->setRange(0, std::max(0, Rows() - shown));
        verticalScrollBar()->setPageStep(shown);
        verticalScrollBar()->setSingleStep(1);
        QAbstractItemView::updateGeometries();
    }

    void scrollContentsBy(int, int) override { viewport()->update(); }

    void paintEvent(QPaintEvent* event) override {
        QPainter painter(viewport());
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QStyle::State base = option.state;
        const int first = TopRow();
        const int last = std::min(Rows() - 1, first + viewport()->height() / RowHeight() + 1);
        const QModelIndex current = currentIndex();
        for (int row = first; row <= last; ++row) {
            const QModelIndex index = model()->index(row, 0, rootIndex());
            option.rect = visualRect(index);
            if (!event->rect().intersects(option.rect)) continue;
            option.state = base;
            if (selectionModel()->isSelected(index)) option.state |= QStyle::State_Selected;
            if (index == current && hasFocus()) option.state |= QStyle::State_HasFocus;
            itemDelegateForIndex(index)->paint(&painter, option, index);
        }
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            rowHeight_ = 0;
        QAbstractItemView::changeEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QAbstractItemView::resizeEvent(event);
        updateGeometries();
    }

  private:
    int Rows() const { return model() ? model()->rowCount(rootIndex()) : 0; }
    int TopRow() const { return verticalScrollBar()->value(); }
    int FullRows() const { return std::max(1, viewport()->height() / RowHeight()); }
    // The height of a line as the item delegate draws the first one.
    int RowHeight() const {
        if (rowHeight_ > 0) return rowHeight_;
        if (Rows() == 0) return fontMetrics().height() + 2;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        rowHeight_ = std::max(1, itemDelegate()->sizeHint(option, model()->index(0, 0)).height());
        return rowHeight_;
    }

    mutable int rowHeight_ = 0;
};

PhonePane::PhonePane(MainState& state, QWidget* parent)
    : QWidget(parent),
      state_(state),
      shownBook_(state.files.place.shownBook == kYellowPages ? kYellowPages : kWhitePages) {
    setObjectName("PhonePane");

    caption_ = MakePaneCaption("PhoneCaption", this, kCaption);
    search_ = new QLineEdit(this);
    search_->setObjectName("QuickSearch");
    search_->hide();
    search_->installEventFilter(this);
    connect(search_, &QLineEdit::textChanged, this, &PhonePane::QuickSearchChanged);

    model_ = new PhoneListModel(this);
    list_ = new PhoneListView(this);
    list_->setObjectName("PhoneList");
    list_->setModel(model_);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setDragEnabled(true);
    list_->setDragDropMode(QAbstractItemView::DragOnly);
    list_->setAutoFillBackground(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->installEventFilter(this);
    list_->dragData = [this] { return CreateDragData(); };
    // Rows are read as they are drawn: a failed read is told once the drawing is over.
    connect(
        model_, &PhoneListModel::readFailed, this,
        [this](int code) { ShowDbError(state_.files.host, code); }, Qt::QueuedConnection);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (!quiet_ && current.isValid()) ShowListing(model_->KeyAt(current.row()));
            });
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) OpenCurrentListing();
    });
    connect(list_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = list_->indexAt(at);
        if (index.isValid() && !list_->selectionModel()->isSelected(index))
            SelectRow(index.row(), true);
        // Letters need a word processor.
        letter_->setEnabled(!state_.viewer.isEmpty());
        menu_->popup(list_->viewport()->mapToGlobal(at));
    });

    auto button = [this](const QString& text, const char* name) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoFillBackground(true);
        return b;
    };
    bookButton_ = button("&Yellow Pages", "BookButton");
    addButton_ = button("Add &Listing", "Command3");
    searchButton_ = button("Search", "PhoneSearch");
    connect(searchButton_, &QPushButton::clicked, this, &PhonePane::searchRequested);
    moveButton_ = button("Move to Yellow", "MoveButton");
    deleteButton_ = button("Delete", "PhoneDelete");
    filterButton_ = button("Filter", "PhoneFilter");
    connect(bookButton_, &QPushButton::clicked, this, [this] {
        if (shownBook_ == kYellowPages)
            ShowWhitePages();
        else
            ShowYellowPages();
    });
    connect(addButton_, &QPushButton::clicked, this, &PhonePane::AddListingClicked);
    connect(moveButton_, &QPushButton::clicked, this, &PhonePane::MoveSelected);
    connect(deleteButton_, &QPushButton::clicked, this, &PhonePane::DeleteSelected);
    connect(filterButton_, &QPushButton::clicked, this, &PhonePane::FilterClicked);

    auto label = [this](const QString& text, const char* name) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    auto number = [this](const char* name) {
        auto* field = new QLineEdit(this);
        field->setObjectName(name);
        field->setReadOnly(true);
        field->setCursor(Qt::PointingHandCursor);  // a click dials the number
        field->installEventFilter(this);
        return field;
    };
    auto* businessLabel = label("Business", "BusinessLabel");
    auto* homeLabel = label("Home", "HomeLabel");
    carLabel_ = label("Car", "CarLabel");
    faxLabel_ = label("Fax", "FaxLabel");
    pagerLabel_ = label("Pager", "PagerLabel");
    otherLabel_ = label("Other", "OtherLabel");
    business_ = number("BusinessPhone");
    home_ = number("HomePhone");
    car_ = number("CarPhone");
    fax_ = number("FaxPhone");
    pager_ = number("PagerPhone");
    other_ = number("OtherPhone");
    contactLabel_ = new ElidedLines(this);
    contactLabel_->setObjectName("ContactLine");

    auto* top = new QHBoxLayout;
    top->addWidget(caption_);
    top->addWidget(search_);
    auto* buttons = new QVBoxLayout;
    for (QPushButton* b :
         {bookButton_, addButton_, searchButton_, moveButton_, deleteButton_, filterButton_})
        buttons->addWidget(b);
    buttons->addStretch();
    auto* middle = new QHBoxLayout;
    middle->addWidget(list_, 1);
    middle->addLayout(buttons);
    auto* numbers = new QGridLayout;
    numbers->addWidget(businessLabel, 0, 0);
    numbers->addWidget(business_, 0, 1);
    numbers->addWidget(homeLabel, 0, 2);
    numbers->addWidget(home_, 0, 3);
    numbers->addWidget(carLabel_, 1, 0);
    numbers->addWidget(car_, 1, 1);
    numbers->addWidget(faxLabel_, 1, 2);
    numbers->addWidget(fax_, 1, 3);
    numbers->addWidget(pagerLabel_, 2, 0);
    numbers->addWidget(pager_, 2, 1);
    numbers->addWidget(otherLabel_, 2, 2);
    numbers->addWidget(other_, 2, 3);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    outer->addLayout(top);
    outer->addLayout(middle, 1);
    outer->addLayout(numbers);
    outer->addWidget(contactLabel_);

    // The "Telephone" pop-up of the list.
    menu_ = new QMenu("Telephone", this);
    menu_->setObjectName("Telephone");
    auto add = [](QMenu* menu, const QString& text, const char* name) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        return action;
    };
    QMenu* primary = menu_->addMenu("Copy &Primary Address");
    primary->setObjectName("CopyPrimary");
    QMenu* secondary = menu_->addMenu("Copy &Secondary Address");
    secondary->setObjectName("CopySecondary");
    connect(add(primary, "With Salutation", "CopyPrimaryWith"), &QAction::triggered, this,
            [this] { CopyAddress(true, true); });
    connect(add(primary, "Without Salutation", "CopyPrimaryWithout"), &QAction::triggered, this,
            [this] { CopyAddress(true, false); });
    connect(add(secondary, "With Salutation", "CopySecondaryWith"), &QAction::triggered, this,
            [this] { CopyAddress(false, true); });
    connect(add(secondary, "Without Salutation", "CopySecondaryWithout"), &QAction::triggered, this,
            [this] { CopyAddress(false, false); });
    connect(add(menu_, "&Notes", "PhoneNotes"), &QAction::triggered, this,
            &PhonePane::EditListingNotes);
    connect(add(menu_, "&Envelope", "PhoneEnvelope"), &QAction::triggered, this,
            &PhonePane::PrintEnvelope);
    letter_ = add(menu_, "&Letter", "PhoneLetter");
    letter_->setEnabled(!state_.viewer.isEmpty());
    connect(letter_, &QAction::triggered, this, &PhonePane::WriteLetter);
    connect(add(menu_, "P&rint Profile", "PrintProfile"), &QAction::triggered, this, [this] {
        const QStringList names = NamesToPrint();
        if (!names.isEmpty()) emit printProfileRequested(names);
    });
    timeBilling_ = add(menu_, "Time Billing", "TimeBilling");
    expenseTracking_ = add(menu_, "Expense Tracking", "ExpenseTracking");
    connect(timeBilling_, &QAction::triggered, this, [this] { RequestCompanion("Bil"); });
    connect(expenseTracking_, &QAction::triggered, this, [this] { RequestCompanion("Exp"); });
    SetAccessoriesVisible(false);

    ShowBookNumber(shownBook_);
    ApplyColours();
}

PhonePane::~PhonePane() = default;

QAbstractItemView* PhonePane::ListView() const { return list_; }

void PhonePane::SetAccessoriesVisible(bool visible) {
    timeBilling_->setVisible(visible);
    expenseTracking_->setVisible(visible);
}

void PhonePane::SetExtendedSelection(bool extended) {
    if (extended) {
        list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return;
    }
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    const QModelIndex current = list_->currentIndex();
    quiet_ = true;
    if (current.isValid())
        list_->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    else
        list_->selectionModel()->clearSelection();
    quiet_ = false;
}

// --- Filling and switching books ---------------------------------------------------------------

void PhonePane::FillPhoneList() {
    Host& host = state_.files.host;
    int code = isam::code::Ok;
    {
        // The failure is told under the normal pointer.
        BusyPointer busy(host);
        ClearNumbers();
        quiet_ = true;
        code = model_->Load(state_.files.engine, host, state_.files.phone, state_.phoneFilter);
        if (model_->rowCount() > 0) {
            list_->selectionModel()->setCurrentIndex(model_->index(0),
                                                     QItemSelectionModel::ClearAndSelect);
        }
        list_->scrollToTop();
        quiet_ = false;
        ApplyColours();
    }
    if (code != isam::code::Ok) ShowDbError(host, code);
}

void PhonePane::ShowWhitePages() { SwitchToBook(kWhitePages); }

void PhonePane::ShowYellowPages() { SwitchToBook(kYellowPages); }

void PhonePane::SwitchToBook(int book) {
    const int code = ShowBook(state_.files, book);
    if (code != isam::code::Ok) ShowDbError(state_.files.host, code);
    ShowOpenedBook();
}

void PhonePane::ShowOpenedBook() {
    EndQuickSearch();
    ShowBookNumber(state_.files.place.shownBook);
    FillPhoneList();
}

void PhonePane::ShowBookNumber(int book) {
    shownBook_ = book == kYellowPages ? kYellowPages : kWhitePages;
    list_->setProperty("tag", Tag());
    const bool yellow = shownBook_ == kYellowPages;
    bookButton_->setText(yellow ? "&White Pages" : "&Yellow Pages");
    moveButton_->setText(yellow ? "Move to White" : "Move to Yellow");
    ClearNumbers();
    ApplyColours();
}

void PhonePane::ApplyColours() {
    const int index = state_.phoneFilter.Active()  ? kFilterPalette
                      : shownBook_ == kYellowPages ? kYellowPalette
                                                   : kWhitePalette;
    const QColor colour = PaletteColor(index);
    QPalette listPalette = list_->palette();
    listPalette.setColor(QPalette::Base, colour);
    listPalette.setColor(QPalette::Window, colour);
    list_->setPalette(listPalette);
    QPalette buttonPalette = filterButton_->palette();
    buttonPalette.setColor(QPalette::Button, colour);
    filterButton_->setPalette(buttonPalette);
    // The book's own list again: the book button loses the mark of a transferred list.
    bookButton_->setPalette(QPalette());
}

// --- The shown listing ---------------------------------------------------------------------------

void PhonePane::ClearNumbers() {
    for (QLineEdit* field : {business_, home_, car_, fax_, pager_, other_}) field->clear();
    carLabel_->setText("Car");
    faxLabel_->setText("Fax");
    pagerLabel_->setText("Pager");
    otherLabel_->setText("Other");
    contact_.clear();
    contactLabel_->SetFullText(QString());
    shownDial_ = 0;
    shownName_.clear();
}

void PhonePane::ShowListing(const QString& name) {
    ClearNumbers();
    PhoneRecord record;
    if (!ReadListing(state_.files, name, record, true)) return;
    business_->setText(record.Business_Phone);
    home_->setText(record.Home_Phone);
    car_->setText(record.Car_Phone);
    fax_->setText(record.Fax_Phone);
    pager_->setText(record.Pager_Phone);
    other_->setText(record.Other_Phone);
    carLabel_->setText(record.Car_Label.isEmpty() ? "Car" : record.Car_Label);
    faxLabel_->setText(record.Fax_Label.isEmpty() ? "Fax" : record.Fax_Label);
    pagerLabel_->setText(record.Pager_Label.isEmpty() ? "Pager" : record.Pager_Label);
    otherLabel_->setText(record.Other_Label.isEmpty() ? "Other" : record.Other_Label);
    const QString names = record.First_Name + " " + record.Last_Name;
    contact_ = names + "\r\n" + record.Company;
    contactLabel_->SetFullText(names + "\n" + record.Company);
    shownDial_ = record.Dial_Number;
    shownName_ = record.Name_as_Listed;
}

void PhonePane::ShowCurrentListing() {
    const QString name = CurrentListingText();
    if (name.isEmpty())
        ClearNumbers();
    else
        ShowListing(name);
}

QString PhonePane::PreferredNumber() const {
    switch (shownDial_) {
        case 2:
            return home_->text();
        case 3:
            return car_->text();
        case 4:
            return fax_->text();
        case 5:
            return pager_->text();
        case 6:
            return other_->text();
        default:
            return business_->text();
    }
}

QString PhonePane::CurrentListingText() const {
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? model_->KeyAt(current.row()) : QString();
}

QMimeData* PhonePane::CreateDragData() {
    DragItem item;
    item.tag = Tag();
    item.text = CurrentListingText();
    if (item.text.isEmpty()) return nullptr;
    if (item.text == shownName_) {
        item.preferredNumber = PreferredNumber();
    } else {
        PhoneRecord record;
        if (ReadListing(state_.files, item.text, record, false))
            item.preferredNumber = PreferredNumberOf(record);
    }
    auto* data = new QMimeData;
    data->setData(kDragMimeType, item.Encode());
    data->setText(item.text);
    return data;
}

QList<int> PhonePane::SelectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedIndexes()) rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void PhonePane::SelectRow(int row, bool show) {
    if (row < 0 || row >= model_->rowCount()) return;
    quiet_ = true;
    list_->selectionModel()->setCurrentIndex(model_->index(row),
                                             QItemSelectionModel::ClearAndSelect);
    quiet_ = false;
    if (show) ShowListing(model_->KeyAt(row));
}

void PhonePane::ScrollRowToTop(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    list_->scrollTo(model_->index(row), QAbstractItemView::PositionAtTop);
}

bool PhonePane::SelectListingByText(const QString& text) {
    const int row = model_->Find(text);
    if (row < 0) return false;
    SelectRow(row, true);
    ScrollRowToTop(row);
    return true;
}

void PhonePane::ShowTransferredListings(QStringList names) {
    EndQuickSearch();
    ClearNumbers();
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return CompareListingKeys(a, b) < 0; });
    quiet_ = true;
    model_->SetKeys(names);
    quiet_ = false;
    const QColor colour = PaletteColor(kTransferredPalette);
    for (QWidget* w : std::initializer_list<QWidget*>{list_, bookButton_}) {
        QPalette palette = w->palette();
        palette.setColor(QPalette::Base, colour);
        palette.setColor(QPalette::Window, colour);
        palette.setColor(QPalette::Button, colour);
        w->setPalette(palette);
    }
    if (model_->rowCount() > 0) SelectRow(0, true);
}

// --- PhoneListLink ---------------------------------------------------------------------------

void PhonePane::AddListing(const QString& name) {
    const int row = model_->Insert(name);
    lastAdded_ = name;
    if (row < 0) return;
    if (row >= model_->rowCount()) model_->ListAll();
    SelectRow(row, false);
    list_->scrollTo(model_->index(row));
}

void PhonePane::ListingAdded(const QString& name) {
    quiet_ = true;
    model_->Insert(name);
    quiet_ = false;
}

void PhonePane::RemoveListing(const QString& name) {
    quiet_ = true;
    model_->Remove(name);
    quiet_ = false;
    if (CompareListingKeys(name, shownName_) == 0) ClearNumbers();
}

int PhonePane::ListingCount() const { return model_->ListAll(); }

int PhonePane::CurrentListing() const {
    const QModelIndex current = list_->currentIndex();
    return current.isValid() ? current.row() : -1;
}

QString PhonePane::ListingAt(int row) const { return model_->KeyAt(row); }

void PhonePane::SelectListing(int row) {
    SelectRow(row, true);
    if (row >= 0 && row < model_->rowCount()) list_->scrollTo(model_->index(row));
}

// --- Commands ----------------------------------------------------------------------------------

PhoneContext PhonePane::Context() {
    return PhoneContext{state_.files,
                        state_.schedule,
                        state_.selected,
                        reloadDayLists_,
                        state_.addressFormat,
                        state_.timeStyle,
                        [this](const QStringList& names) { emit printProfileRequested(names); },
                        state_.viewer,
                        &state_.print};
}

void PhonePane::AddListingClicked() {
    EndQuickSearch();
    lastAdded_.clear();
    PhoneContext context = Context();
    NewPhone(context, *this, window());
    if (lastAdded_.isEmpty()) return;
    const int row = model_->Find(lastAdded_);
    if (row < 0) return;
    SelectRow(row, true);
    // The new line is the sixth one visible.
    list_->scrollTo(model_->index(std::max(0, row - 5)), QAbstractItemView::PositionAtTop);
}

bool PhonePane::OpenListing(const QString& text) {
    if (!SelectListingByText(text)) return false;
    OpenCurrentListing();
    return true;
}

void PhonePane::OpenCurrentListing() {
    const QString name = CurrentListingText();
    EndQuickSearch();
    if (name.isEmpty()) return;
    PhoneContext context = Context();
    EditPhone(context, *this, kPhoneOriginMain, name, window());
    ShowCurrentListing();
}

QStringList PhonePane::NamesToPrint() {
    return SelectedNamesOrSay("Select one or more Names - THEN choose Print Profile");
}

QStringList PhonePane::SelectedNamesOrSay(const QString& noneSelected) {
    QStringList names;
    for (int row : SelectedRows()) names << model_->KeyAt(row);
    if (names.isEmpty()) state_.files.host.Message(noneSelected);
    return names;
}

void PhonePane::DeleteSelected() {
    Host& host = state_.files.host;
    const QStringList names = SelectedNamesOrSay("Select a Name - THEN Click Button to Delete");
    if (names.isEmpty()) return;
    if (host.Message("Delete the Selected Records... Are You Sure? ",
                     MsgStyle::YesNo + MsgStyle::Information, kMessageTitle) != Answer::Yes)
        return;
    for (const QString& name : DeleteListings(state_.files, names)) RemoveListing(name);
    ClearNumbers();
}

void PhonePane::MoveSelected() {
    Host& host = state_.files.host;
    const QStringList names = SelectedNamesOrSay("You must highlight one or more Names to MOVE");
    if (names.isEmpty()) return;
    const bool copy = state_.CtrlHeld();
    const QString question = copy ? "Are you sure you want to COPY the Selected Records"
                                  : "Are you sure you want to MOVE the Selected Records";
    if (host.Message(question, MsgStyle::YesNo + MsgStyle::Question) != Answer::Yes) return;

    const int otherBook = shownBook_ == kYellowPages ? kWhitePages : kYellowPages;
    const QStringList moved = MoveListings(state_.files, names, otherBook, copy);
    for (const QString& name : moved) RemoveListing(name);
    if (!moved.isEmpty()) ClearNumbers();
}

void PhonePane::FilterClicked() {
    EndQuickSearch();
    state_.phoneFilter = CategoryFilter();
    ShowCategoryFilter(state_.files.host, state_.files.place, kPhoneFilterKind, state_.phoneFilter,
                       window());
    FillPhoneList();
}

void PhonePane::CopyAddress(bool primary, bool withSalutation) {
    const QString name = CurrentListingText();
    PhoneRecord record;
    if (!ReadListing(state_.files, name, record, !name.isEmpty())) return;
    state_.files.host.SetClipboardText(
        AddressCopyText(record, primary, withSalutation, state_.addressFormat));
}

void PhonePane::PrintEnvelope() {
    const QString name = CurrentListingText();
    if (name.isEmpty()) return;
    PhoneRecord record;
    if (!ReadListing(state_.files, name, record, true)) return;
    EnvelopeWindow envelope(state_.files.host, state_.files.place, record, window());
    state_.files.host.ShowModal(envelope, [&envelope] { return envelope.exec(); });
}

void PhonePane::WriteLetter() {
    QStringList names = SelectedNamesOrSay("Select one or more Names - THEN choose Letter");
    if (names.isEmpty()) return;
    state_.busy = true;
    OpenMailMerge(state_.files, state_.viewer, state_.addressFormat, names, window());
    state_.busy = false;
}

void PhonePane::EditListingNotes() {
    const QString name = CurrentListingText();
    if (name.isEmpty()) return;
    PhoneRecord record;
    if (!ReadListing(state_.files, name, record, true)) return;
    CalendarFiles& files = state_.files;
    state_.busy = true;
    const QString text = EditNotes(files.host, files.place, record.Notes, record.Name_as_Listed,
                                   window(), nullptr, &state_.print);
    state_.busy = false;
    WriteListingNotes(files, name, record, text);
}

void PhonePane::RequestCompanion(const QString& mode) {
    const QString name = CurrentListingText();
    if (!name.isEmpty()) emit companionRequested(mode, name);
}

// --- Quick search ------------------------------------------------------------------------------

bool PhonePane::QuickSearchActive() const { return !search_->isHidden(); }

void PhonePane::StartQuickSearch(QChar typed) {
    if (QuickSearchActive()) {
        search_->end(false);
        search_->insert(QString(typed));
        return;
    }
    caption_->hide();
    search_->show();
    search_->setText(QString(typed));
    search_->setFocus(Qt::OtherFocusReason);
    search_->end(false);
}

void PhonePane::QuickSearchChanged(const QString& text) {
    const int row = model_->FindPrefix(text);
    if (row < 0) return;
    SelectRow(row, false);
    ScrollRowToTop(row);
}

void PhonePane::HideQuickSearch() {
    if (!QuickSearchActive()) return;
    search_->hide();
    caption_->show();
    const QSignalBlocker blocker(search_);
    search_->clear();
}

void PhonePane::EndQuickSearch() {
    const bool hadFocus = search_->hasFocus();
    HideQuickSearch();
    if (hadFocus) list_->setFocus(Qt::OtherFocusReason);
}

void PhonePane::MoveFromQuickSearch(int step) {
    const int row = CurrentListing();
    EndQuickSearch();
    list_->setFocus(Qt::OtherFocusReason);
    const int target = row + step;
    if (target >= model_->rowCount()) model_->ListAll();
    if (row < 0 || target < 0 || target >= model_->rowCount()) return;
    SelectRow(target, true);
    list_->scrollTo(model_->index(target));
}

bool PhonePane::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (QLineEdit* field : {business_, home_, car_, fax_, pager_, other_}) {
            if (watched == field && !field->text().trimmed().isEmpty()) {
                DialerContext dialer{state_.files, &state_.print};
                Dial(dialer, field->text(), shownName_, shownBook_, window());
            }
        }
    }
    if (watched == search_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter:
                    OpenCurrentListing();
                    return true;
                case Qt::Key_Escape:
                    EndQuickSearch();
                    list_->setFocus(Qt::OtherFocusReason);
                    ShowCurrentListing();
                    return true;
                case Qt::Key_Up:
                    MoveFromQuickSearch(-1);
                    return true;
                case Qt::Key_Down:
                    MoveFromQuickSearch(1);
                    return true;
                default:
                    break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            HideQuickSearch();
        }
    } else if (watched == list_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Delete:
                DeleteSelected();
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                OpenCurrentListing();
                return true;
            case Qt::Key_Escape:
                EndQuickSearch();
                return false;
            default:
                break;
        }
        // Letters and digits typed on the list start the quick search rather than the list's
        // own one-letter search.
        const QString text = key->text();
        if (text.size() == 1 && text[0].isLetterOrNumber() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (!QuickSearchActive()) StartQuickSearch(text[0]);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace oravel
