/*
 * Shows appointments by week, month or year in one dialog. Week and month views share a table
 * holding the whole month, told apart by cell sizes and scrolling; the year view has twelve small
 * self-painted months. The state is view_ and shown_: the tabs change one of them, Fill derives
 * layout_ from shown_ and reads the data again, and ApplyLayout sizes the cells. While filling_ is
 * set, the tab and current-cell handlers ignore changes made by the code itself. A double-clicked
 * cell or a clicked small day ends in OpenDay, which then refreshes what is on view.
 */
#include "ui/views/calendar_window.h"

#include <QActionGroup>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "days/item_marks.h"
#include "platform/text/datetext.h"
#include "store/settings.h"
#include "ui/views/day_view.h"

namespace oravel {

namespace {

constexpr int kColumns = 7;
constexpr int kDayRole = Qt::UserRole;        // day of the month, 0 for a cell without one
constexpr int kTodayRole = Qt::UserRole + 1;  // the cell is today
const QColor kDayCellColor(255, 255, 128);

// Month and week cells: light yellow (today white) with the day number drawn large in light grey
// behind the day text.
class DayCellDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Paints the cell entirely by itself, from back to front: background, large number, day text,
    // focus frame. The base class is not called, so a new item property shows up only if it is
    // drawn here.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const QRect r = option.rect;
        const int day = index.data(kDayRole).toInt();
        // Cells before the first and after the last day take the window colour and get neither
        // number nor text.
        if (day <= 0) {
            painter->fillRect(r, option.palette.color(QPalette::Window));
            painter->restore();
            return;
        }
        painter->fillRect(r, index.data(kTodayRole).toBool() ? PaletteColor(15) : kDayCellColor);

        QFont number;
        number.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("serif")});
        // The number has a fixed size; the font chosen from the menu reaches only the day text,
        // through option.font.
        number.setPointSizeF(36);
        number.setBold(true);
        painter->setFont(number);
        painter->setPen(PaletteColor(7));
        painter->drawText(r, Qt::AlignCenter, QString::number(day));

        painter->setFont(option.font);
        painter->setPen(PaletteColor(0));
        // Long day texts are cut off at the cell edge instead of running into the neighbours;
        // restore() lifts the clip again.
        painter->setClipRect(r);
        painter->drawText(r.adjusted(3, 2, -3, -2), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                          index.data(Qt::DisplayRole).toString());
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(PaletteColor(8), 1, Qt::DotLine));
            painter->drawRect(r.adjusted(1, 1, -2, -2));
        }
        painter->restore();
    }
};

// The date comes from the host's clock, the one clock used throughout this window.
QDate Today(const MainState& state) { return state.files.host.Now().date(); }

}  // namespace

// --- Small months of the year view -------------------------------------------------------------

YearMonth::YearMonth(CalendarWindow& cal, int month, QWidget* parent)
    : QWidget(parent), cal_(cal), month_(month) {
    setObjectName(QStringLiteral("YearMonth%1").arg(month));
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The year is taken from the calendar window at each call, so a small month moves to another year
// by a mere repaint.
QDate YearMonth::First() const { return QDate(cal_.Shown().year(), month_, 1); }

// Six rows are reserved for every month: 31 days that begin in the last column occupy 6 + 31 = 37
// cells, more than five rows of seven.
QSize YearMonth::minimumSizeHint() const {
    const QFontMetrics fm = fontMetrics();
    return {kColumns * (fm.horizontalAdvance(QStringLiteral("88")) + 4),
            CaptionHeight() + HeaderHeight() + 6 * (fm.height() + 1)};
}

QSize YearMonth::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    return {kColumns * (fm.horizontalAdvance(QStringLiteral("Wed")) + 8),
            CaptionHeight() + HeaderHeight() + 6 * (fm.height() + 4)};
}

int YearMonth::CaptionHeight() const { return fontMetrics().height() + 4; }
int YearMonth::HeaderHeight() const { return fontMetrics().height() + 2; }

QStringList YearMonth::HeaderNames() const {
    QStringList names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // The names are cut to two letters, such as "We", once "Wed" no longer fits a seventh of the
    // width.
    if (fontMetrics().horizontalAdvance(QStringLiteral("Wed")) > qreal(width()) / kColumns) {
        for (QString& name : names) name = name.left(2);
    }
    return names;
}

// Cells are numbered row by row from 0, so cell 12 is row 1, column 5. Fractional sizes spread the
// leftover pixels evenly over the grid.
QRectF YearMonth::CellRect(int cell) const {
    const int top = CaptionHeight() + HeaderHeight();
    const qreal w = qreal(width()) / kColumns;
    const qreal h = qreal(height() - top) / 6;
    return {(cell % kColumns) * w, top + (cell / kColumns) * h, w, h};
}

QRectF YearMonth::DayRect(int day) const {
    const MonthLayout m = MonthLayout::Of(First());
    // A day outside the month gives an empty rectangle. Otherwise the offset skips the blank cells
    // before the 1st: with an offset of 3, day 10 is cell 12.
    if (day < 1 || day > m.days) return {};
    return CellRect(day - 1 + m.offset);
}

// The reverse of DayRect: turns a mouse position into a day, with 0 for the caption, the heading
// and anything below the grid. It must divide the area just as CellRect does, or clicks would land
// on the wrong day.
int YearMonth::DayAt(const QPointF& pos) const {
    const int top = CaptionHeight() + HeaderHeight();
    const qreal w = qreal(width()) / kColumns;
    const qreal h = qreal(height() - top) / 6;
    if (w <= 0 || h <= 0 || pos.x() < 0 || pos.y() < top) return 0;
    const int column = static_cast<int>(std::floor(pos.x() / w));
    const int row = static_cast<int>(std::floor((pos.y() - top) / h));
    if (row >= 6) return 0;
    return MonthLayout::Of(First()).DayAt(row, column);
}

void YearMonth::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const QDate first = First();
    const int caption = CaptionHeight(), header = HeaderHeight();
    const qreal w = qreal(width()) / kColumns;

    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(PaletteColor(0));
    painter.drawText(QRectF(0, 0, width(), caption), Qt::AlignCenter,
                     FormatDate(first, QStringLiteral("mmmm yyyy")));
    painter.setFont(font());
    const QStringList names = HeaderNames();
    for (int i = 0; i < kColumns; ++i)
        painter.drawText(QRectF(i * w, caption, w, header), Qt::AlignCenter, names.at(i));

    painter.setPen(PaletteColor(8));
    const int top = caption + header;
    // One pixel less each way keeps the right and bottom lines inside the widget.
    painter.drawRect(QRectF(0, 0, width() - 1, height() - 1));
    painter.drawLine(QPointF(0, top - 1), QPointF(width(), top - 1));
    for (int i = 1; i < kColumns; ++i)
        painter.drawLine(QPointF(i * w, top), QPointF(i * w, height()));
    const qreal h = qreal(height() - top) / 6;
    for (int i = 1; i < 6; ++i)
        painter.drawLine(QPointF(0, top + i * h), QPointF(width(), top + i * h));

    const QMap<QDate, int>& marks = cal_.YearMarks();
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const auto mark = marks.constFind(first.addDays(day - 1));
        // A mark's value is a palette index for the day's number; days missing from the map use
        // colour 0, like the title.
        painter.setPen(mark == marks.constEnd() ? PaletteColor(0) : PaletteColor(mark.value()));
        painter.drawText(DayRect(day), Qt::AlignCenter, QString::number(day));
    }
}

// A left click opens the day it hits; a click beside the days only beeps. Other buttons do
// nothing.
void YearMonth::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const int day = DayAt(event->position());
    if (day == 0) {
        cal_.Beep();
        return;
    }
    cal_.OpenDay(First().addDays(day - 1));
}

// --- The calendar window -----------------------------------------------------------------------

CalendarWindow::CalendarWindow(MainState& state, std::function<void()> refill, QWidget* parent)
    : QDialog(parent), state_(state), refill_(std::move(refill)) {
    setObjectName("Cal");
    setSizeGripEnabled(true);
    // Starts at the selected day, or at today when nothing valid is selected.
    shown_ = state.selected.isValid() ? state.selected : Today(state);

    viewTabs_ = new QTabBar(this);
    viewTabs_->setObjectName("ViewTabs");
    for (const char* caption : {"&WeekView", "&MonthView", "&YearView", "Close"})
        viewTabs_->addTab(QString::fromLatin1(caption));
    viewTabs_->setExpanding(false);
    // Without keyboard focus on the tabs, the arrow keys stay with the table and do not switch
    // views; the mnemonics still work.
    viewTabs_->setFocusPolicy(Qt::NoFocus);
    periodTabs_ = new QTabBar(this);
    periodTabs_->setObjectName("PeriodTabs");
    // Captions come later from SetPeriodTabs. The first tab added becomes current, which has no
    // effect here because the handlers are not connected yet.
    for (int i = 0; i < 3; ++i) periodTabs_->addTab(QString());
    periodTabs_->setExpanding(false);
    periodTabs_->setFocusPolicy(Qt::NoFocus);

    table_ = new QTableWidget(0, kColumns, this);
    table_->setObjectName("CalGrid");
    table_->setHorizontalHeaderLabels(CalHeadings());
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->horizontalHeader()->setSectionsClickable(false);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Nothing is ever selected; the current cell alone carries the focus frame and the zoom.
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setItemDelegate(new DayCellDelegate(table_));
    table_->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter reports the table's resizes, on which the cell sizes depend.
    table_->installEventFilter(this);

    yearView_ = new QWidget(this);
    yearView_->setObjectName("YearView");
    auto* yearGrid = new QGridLayout(yearView_);
    yearGrid->setContentsMargins(4, 4, 4, 4);
    yearGrid->setSpacing(6);
    for (int month = 1; month <= 12; ++month) {
        auto* small = new YearMonth(*this, month, yearView_);
        months_ << small;
        // Four months to a row: month 7 goes to row 1, column 2.
        yearGrid->addWidget(small, (month - 1) / 4, (month - 1) % 4);
    }

    stack_ = new QStackedWidget(this);
    stack_->addWidget(table_);
    stack_->addWidget(yearView_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(viewTabs_);
    layout->addWidget(stack_, 1);
    layout->addWidget(periodTabs_);

    fontSize_ = ReadSetting(state_.files.place, Setting::CalFont);
    // The table has no rows yet, so this sets the font without sizing any cells.
    ApplyFont();

    connect(viewTabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (filling_) return;
        if (index == 3) {
            reject();
            return;
        }
        // The tab index is used directly as a CalView, and ShowView casts it back: the order of
        // the first three captions must match the enum's values.
        ShowView(static_cast<CalView>(index));
    });
    // A click on the current period tab repeats it; a mnemonic arrives as a change of tab.
    connect(periodTabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0 || filling_) return;
        // The click signal comes before the change of tab it causes. Remembering the index lets
        // the next handler skip that change; otherwise one click would move two periods.
        clickedPeriod_ = index;
        // Tabs 0, 1 and 2 become steps -1, 0 and 1.
        ShowPeriod(index - 1);
    });
    connect(periodTabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (filling_) return;
        const bool clicked = index == clickedPeriod_;
        clickedPeriod_ = -1;
        if (!clicked && index >= 0) ShowPeriod(index - 1);
    });
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        if (!filling_) ZoomCell(row, column);
    });
    connect(table_, &QTableWidget::cellDoubleClicked, this, &CalendarWindow::OpenCell);
    // The position is given in viewport coordinates, so the viewport does the mapping; the table
    // itself would be off by its frame and heading.
    connect(table_, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { FontMenu()->popup(table_->viewport()->mapToGlobal(pos)); });

    resize(720, 520);
    // Comes last, since it needs the tabs, the stack and the table and does the first fill.
    ShowView(CalView::Month);
}

void CalendarWindow::Beep() { state_.files.host.Beep(); }

// Switches the view and fills it again for the same shown_ date. The tab is set under filling_, or
// its change would call ShowView a second time.
void CalendarWindow::ShowView(CalView view) {
    view_ = view;
    filling_ = true;
    viewTabs_->setCurrentIndex(static_cast<int>(view));
    filling_ = false;
    stack_->setCurrentWidget(view == CalView::Year ? yearView_ : table_);
    if (view == CalView::Week) {
        // One week fills the table; the scroll bar moves from week to week.
        table_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        // The bar is permanently visible, which ApplyLayout counts on when it subtracts its width.
        table_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        table_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        table_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    }
    SetPeriodTabs();
    Fill();
}

void CalendarWindow::SetPeriodTabs() {
    periodTabs_->setVisible(view_ != CalView::Week);
    const bool year = view_ == CalView::Year;
    const QStringList captions = year ? QStringList{"&Last Year", "&This Year", "&Next Year"}
                                      : QStringList{"&Last Month", "&This Month", "&Next Month"};
    filling_ = true;
    for (int i = 0; i < 3; ++i) periodTabs_->setTabText(i, captions.at(i));
    // Back to the middle tab for the new view; filling_ keeps this from counting as a request for
    // the current period.
    periodTabs_->setCurrentIndex(1);
    filling_ = false;
}

// Moves shown_ by one period, or to the current one for step 0, and fills again. The week view has
// no period tabs and scrolls through its month instead.
void CalendarWindow::ShowPeriod(int step) {
    if (view_ == CalView::Week) return;
    shown_ = PeriodDate(view_, step, shown_, Today(state_));
    Fill();
}

void CalendarWindow::UpdateCaption() {
    // The font size hint is left out in the year view, because the menu belongs to the table,
    // which is hidden there.
    if (view_ == CalView::Year)
        setWindowTitle(FormatDate(shown_, QStringLiteral("yyyy")));
    else
        setWindowTitle(FormatDate(shown_, QStringLiteral("mmmm yyyy")) +
                       QStringLiteral(" (Right Click-Fontsize)"));
}

void CalendarWindow::Fill() {
    // Must come first: the table's cells and the range of dates to read are both taken from
    // layout_.
    layout_ = MonthLayout::Of(shown_);
    UpdateCaption();
    if (view_ == CalView::Year)
        FillYear();
    else
        FillTable();
}

void CalendarWindow::FillTable() {
    filling_ = true;
    // Forget the enlarged cell, or ApplyLayout would enlarge the same position in the newly filled
    // month.
    zoomRow_ = zoomColumn_ = -1;
    // Errors leave the cells empty.
    ReadDayTexts(state_.files, layout_.first, layout_.first.addDays(layout_.days - 1),
                 state_.apptFilter, state_.timeStyle, texts_);
    // At least five rows, even for a 28-day month that fits in four; a month that needs six gets
    // six.
    const int rows = std::max(5, layout_.Rows());
    table_->setRowCount(rows);
    const QDate today = Today(state_);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            QTableWidgetItem* item = table_->item(row, column);
            // Items are kept from one fill to the next and created only for cells that have none,
            // so all their data must be set again below.
            if (!item) {
                item = new QTableWidgetItem;
                table_->setItem(row, column, item);
            }
            const int day = layout_.DayAt(row, column);
            const QDate date = day ? layout_.first.addDays(day - 1) : QDate();
            const QString text = day ? DayTextForDisplay(texts_.value(date)) : QString();
            item->setData(kDayRole, day);
            // The test for a day comes first, so a blank cell cannot count as today.
            item->setData(kTodayRole, day && date == today);
            item->setText(text);
            item->setToolTip(text);
        }
    }
    ApplyLayout();
    // The current cell on today when today is in the month, else on the shown day.
    const int currentDay = today.year() == shown_.year() && today.month() == shown_.month()
                               ? today.day()
                               : shown_.day();
    // Runs under filling_, so making this cell current does not enlarge it.
    table_->setCurrentCell(layout_.RowOf(currentDay), layout_.ColumnOf(currentDay));
    table_->doItemsLayout();  // the scroll ranges must know the new sizes first
    // The week view brings the current cell's week to the top; the month view starts at its first
    // row.
    if (view_ == CalView::Week)
        table_->scrollTo(table_->currentIndex(), QAbstractItemView::PositionAtTop);
    else
        table_->scrollToTop();
    filling_ = false;
}

// Reads the data again but changes only texts and tooltips, or the marks in the year view. Unlike
// Fill, it leaves the current cell, the zoom and the scroll position as the user had them.
void CalendarWindow::RefreshTexts() {
    if (view_ == CalView::Year) {
        FillYear();
        return;
    }
    ReadDayTexts(state_.files, layout_.first, layout_.first.addDays(layout_.days - 1),
                 state_.apptFilter, state_.timeStyle, texts_);
    for (int row = 0; row < table_->rowCount(); ++row) {
        for (int column = 0; column < kColumns; ++column) {
            QTableWidgetItem* item = table_->item(row, column);
            const int day = layout_.DayAt(row, column);
            if (!item || !day) continue;
            const QString text = DayTextForDisplay(texts_.value(layout_.first.addDays(day - 1)));
            item->setText(text);
            item->setToolTip(text);
        }
    }
}

// Reads the marks once for the whole year; the twelve small months then take them from YearMarks
// when they repaint.
void CalendarWindow::FillYear() {
    ReadYearMarks(state_.files, shown_.year(), state_.apptFilter, yearMarks_);
    for (YearMonth* small : months_) small->update();
}

// Fits the columns and rows to the table's present size. Called after each fill, resize, font
// change and zoom, it computes all sizes afresh, so a cell zoomed earlier shrinks back by itself.
void CalendarWindow::ApplyLayout() {
    if (view_ == CalView::Year || table_->rowCount() == 0) return;
    const int frame = 2 * table_->frameWidth();
    int width = table_->width() - frame;
    // The scroll bar of the week view takes its room from the columns.
    if (view_ == CalView::Week)
        width -= table_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, table_);
    const int height = table_->height() - frame - table_->horizontalHeader()->height();
    // A table too small to hold any cells keeps its old sizes.
    if (width <= 0 || height <= 0) return;

    // Every column a seventh of the width; the pixels left over go to the first columns.
    for (int column = 0; column < kColumns; ++column) {
        // With 703 pixels, 703 / 7 is 100 and 3 are left over: columns 0 to 2 get 101, the others
        // 100.
        int w = width / kColumns + (column < width % kColumns ? 1 : 0);
        // The other columns keep their width, so a zoomed month outgrows the table and scrolls:
        // 703 pixels with column 5 tripled need 903.
        if (view_ == CalView::Month && column == zoomColumn_) w *= 3;
        table_->setColumnWidth(column, w);
    }
    const int rows = table_->rowCount();
    for (int row = 0; row < rows; ++row) {
        // In the week view each row is as high as the whole visible area, so exactly one week
        // fits.
        int h = view_ == CalView::Week ? height : height / rows + (row < height % rows ? 1 : 0);
        if (view_ == CalView::Month && row == zoomRow_) h *= 2;
        table_->setRowHeight(row, h);
    }
}

void CalendarWindow::ZoomCell(int row, int column) {
    // Blank cells and the other views do not zoom; the cell enlarged before then stays as it is.
    if (view_ != CalView::Month || layout_.DayAt(row, column) == 0) return;
    if (row == zoomRow_ && column == zoomColumn_) return;
    zoomRow_ = row;
    zoomColumn_ = column;
    ApplyLayout();
    // A zoomed cell near the right or lower edge grows out of sight: bring it back.
    if (QTableWidgetItem* item = table_->item(row, column)) {
        table_->doItemsLayout();  // the scroll ranges must know the new sizes first
        table_->scrollToItem(item);
    }
}

void CalendarWindow::OpenCell(int row, int column) {
    if (view_ == CalView::Year) return;
    const int day = layout_.DayAt(row, column);
    // A double click on a blank cell does nothing.
    if (day == 0) return;
    OpenDay(layout_.first.addDays(day - 1));
}

// The common way into a day, from the table as well as from the small months. The texts are read
// again once ShowDayView returns, as appointments may have changed meanwhile.
void CalendarWindow::OpenDay(const QDate& day) {
    if (!day.isValid()) return;
    ShowDayView(state_, day, refill_, this);
    RefreshTexts();
}

// Builds the menu at the first call and keeps it as a child of the window. Every call sets the
// check marks anew, so it also serves to bring them up to date.
QMenu* CalendarWindow::FontMenu() {
    if (!fontMenu_) {
        fontMenu_ = new QMenu(QStringLiteral("&FontSize"), this);
        fontMenu_->setObjectName("mnuFontSize");
        auto* group = new QActionGroup(fontMenu_);
        group->setExclusive(true);
        for (const QString& size : CalFontSizes()) {
            QAction* action = fontMenu_->addAction(size);
            action->setCheckable(true);
            group->addAction(action);
            // The size is captured by value, because the list the loop runs over is gone when the
            // action is triggered.
            connect(action, &QAction::triggered, this, [this, size] { SetFontSize(size); });
        }
    }
    // Sizes are compared as numbers, not as text. Setting a check mark does not emit triggered, so
    // this cannot call SetFontSize.
    for (QAction* action : fontMenu_->actions())
        action->setChecked(TextValue(action->text()) == CalFontPointSize(fontSize_));
    return fontMenu_;
}

void CalendarWindow::SetFontSize(const QString& size) {
    fontSize_ = size;
    WriteSetting(state_.files.place, Setting::CalFont, size);
    ApplyFont();
    // Called for its check marks alone; a menu not built yet will get them when it first opens.
    if (fontMenu_) FontMenu();
}

// The family depends on the size, with a general sans serif as fallback. The cells are fitted
// again afterwards because the heading's height may change with the font.
void CalendarWindow::ApplyFont() {
    const double size = CalFontPointSize(fontSize_);
    QFont font = table_->font();
    font.setFamilies({CalFontFamily(size), QStringLiteral("Sans Serif")});
    font.setPointSizeF(size);
    table_->setFont(font);
    ApplyLayout();
}

void CalendarWindow::keyPressEvent(QKeyEvent* event) {
    // In the year view every typed key is ignored, Escape too.
    if (view_ == CalView::Year) {
        // Accepting the event without passing it on keeps QDialog from closing on Escape; the
        // Close tab still works.
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CalendarWindow::eventFilter(QObject* watched, QEvent* event) {
    // The table already has its new size when this event arrives. The event is not consumed, so
    // the table goes on to handle it too.
    if (watched == table_ && event->type() == QEvent::Resize) ApplyLayout();
    return QDialog::eventFilter(watched, event);
}

// Runs the calendar as a modal window that lives only for this call. It covers the main window
// exactly; without one, it keeps the size set by the constructor.
void ShowCal(MainState& state, const std::function<void()>& refill, QWidget* mainWindow) {
    CalendarWindow cal(state, refill, mainWindow);
    if (mainWindow) cal.setGeometry(mainWindow->geometry());
    state.files.host.ShowModal(cal, [&] { return cal.exec(); });
}

}  // namespace oravel
