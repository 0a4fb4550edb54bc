#include "ui/main/month_pane.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "days/day_lists.h"
#include "days/item_marks.h"
#include "platform/text/datetext.h"
#include "ui/main/pane_parts.h"

namespace oravel {

namespace {

constexpr int kColumns = 7;
constexpr int kRows = 6;
// The caption: the selected month in this format.
constexpr char kCaptionDate[] = "mmmm yyyy";

// Weekday of a date counted from Sunday = 1.
int WeekdayFromSunday(const QDate& date) { return date.dayOfWeek() % 7 + 1; }

bool IsGridItem(const QMimeData* data, DragItem* item = nullptr) {
    if (!data || !data->hasFormat(QString::fromLatin1(kDragMimeType))) return false;
    const DragItem decoded = DragItem::Decode(data->data(QString::fromLatin1(kDragMimeType)));
    if (item) *item = decoded;
    return decoded.tag == QLatin1String(kApptTag) || decoded.tag == QLatin1String(kTodoTag);
}

}  // namespace

// --- The grid --------------------------------------------------------------------------------

MonthGrid::MonthGrid(MonthPane& pane, QWidget* parent) : QWidget(parent), pane_(pane) {
    setObjectName("MonthGrid");
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize MonthGrid::minimumSizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const int cellWidth = fm.horizontalAdvance(QStringLiteral("88")) + 4;
    return {kColumns * cellWidth, HeaderHeight() + kRows * (fm.height() + 2)};
}

QSize MonthGrid::sizeHint() const {
    const QFontMetrics fm = fontMetrics();
    const int cellWidth = fm.horizontalAdvance(QStringLiteral("Wed")) + 8;
    return {kColumns * cellWidth, HeaderHeight() + kRows * (fm.height() + 6)};
}

int MonthGrid::HeaderHeight() const { return fontMetrics().height() + 4; }

QStringList MonthGrid::HeaderNames() const {
    QStringList names = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const qreal columnWidth = qreal(width()) / kColumns;
    if (fontMetrics().horizontalAdvance(QStringLiteral("Wed")) > columnWidth) {
        for (QString& name : names) name = name.left(2);
    }
    return names;
}

QRectF MonthGrid::CellRect(int cell) const {
    const qreal w = qreal(width()) / kColumns;
    const qreal h = qreal(height() - HeaderHeight()) / kRows;
    const int column = (cell - 1) % kColumns, row = (cell - 1) / kColumns;
    return {column * w, HeaderHeight() + row * h, w, h};
}

int MonthGrid::CellAt(const QPointF& pos) const {
    const qreal w = qreal(width()) / kColumns;
    const qreal h = qreal(height() - HeaderHeight()) / kRows;
    if (w <= 0 || h <= 0 || pos.x() < 0 || pos.y() < HeaderHeight()) return 0;
    const int column = static_cast<int>(std::floor(pos.x() / w)) + 1;
    const int row = static_cast<int>(std::floor((pos.y() - HeaderHeight()) / h)) + 1;
    if (column > kColumns || row > kRows) return 0;
    return (row - 1) * kColumns + column;
}

void MonthGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    const int header = HeaderHeight();
    const qreal w = qreal(width()) / kColumns;

    painter.setPen(Qt::black);
    const QStringList names = HeaderNames();
    for (int i = 0; i < kColumns; ++i)
        painter.drawText(QRectF(i * w, 0, w, header), Qt::AlignCenter, names.at(i));

    // The header's lower edge, then the 6 inner vertical and 5 inner horizontal lines.
    painter.setPen(PaletteColor(8));
    painter.drawLine(QPointF(0, header - 1), QPointF(width(), header - 1));
    for (int i = 1; i < kColumns; ++i)
        painter.drawLine(QPointF(i * w, header), QPointF(i * w, height()));
    const qreal h = qreal(height() - header) / kRows;
    for (int i = 1; i < kRows; ++i)
        painter.drawLine(QPointF(0, header + i * h), QPointF(width(), header + i * h));

    const QDate first = pane_.FirstOfMonth();
    if (!first.isValid()) return;
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const auto mark = pane_.DayMarks().constFind(day);
        painter.setPen(mark == pane_.DayMarks().constEnd() ? PaletteColor(0)
                                                           : PaletteColor(mark.value()));
        painter.drawText(CellRect(pane_.CellOfDay(day)), Qt::AlignCenter,
                         FormatNumber(day, QStringLiteral("##")));
    }
    if (pane_.HighlightedDay() > 0) {
        // The selected day inverted, as a white rectangle drawn in XOR mode would.
        painter.setCompositionMode(QPainter::CompositionMode_Difference);
        painter.fillRect(CellRect(pane_.CellOfDay(pane_.HighlightedDay())).adjusted(1, 1, 0, 0),
                         Qt::white);
    }
}

void MonthGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const QPointF pos = event->position();
    if (pos.y() < HeaderHeight()) return;  // the weekday header is no day
    pane_.PressCell(CellAt(pos));
}

void MonthGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pane_.ReleaseCell();
}

void MonthGrid::dragEnterEvent(QDragEnterEvent* event) {
    AnswerDrag(event, IsGridItem(event->mimeData()));
}

void MonthGrid::dragMoveEvent(QDragMoveEvent* event) {
    AnswerDrag(event, IsGridItem(event->mimeData()));
}

void MonthGrid::dropEvent(QDropEvent* event) {
    DragItem item;
    if (!IsGridItem(event->mimeData(), &item)) {
        event->ignore();
        return;
    }
    // The source list is refilled by the pane, never cut by the drag.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    const bool copy = event->modifiers().testFlag(Qt::ControlModifier);
    pane_.DropOnCell(item, CellAt(event->position()), copy);
}

// --- The pane --------------------------------------------------------------------------------

MonthPane::MonthPane(MainState& state, QWidget* parent) : QWidget(parent), state_(state) {
    setObjectName("MonthPane");
    caption_ = MakePaneCaption("MonthCaption", this);
    HoldCaptionWidth(caption_, QString(), QString::fromLatin1(kCaptionDate));

    grid_ = new MonthGrid(*this, this);

    auto makeButton = [this](const QString& text, const QString& name) {
        QPushButton* button = MakePaneButton(text, name, this);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + 12);
        return button;
    };
    QPushButton* previousYear = makeButton("<<", "PrevYear");
    QPushButton* previousMonth = makeButton("<", "PrevMonth");
    today_ = makeButton("T&oday", "TodayButton");
    // Wide enough for the time it shows on today.
    today_->setMinimumWidth(today_->fontMetrics().horizontalAdvance(QStringLiteral("88:88 PM")) +
                            16);
    QPushButton* nextMonth = makeButton(">", "NextMonth");
    QPushButton* nextYear = makeButton(">>", "NextYear");

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(previousYear);
    buttons->addWidget(previousMonth);
    buttons->addWidget(today_, 1);
    buttons->addWidget(nextMonth);
    buttons->addWidget(nextYear);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addWidget(caption_);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    connect(previousMonth, &QPushButton::clicked, this, [this] { Navigate(-1); });
    connect(nextMonth, &QPushButton::clicked, this, [this] { Navigate(1); });
    connect(previousYear, &QPushButton::clicked, this, [this] { Navigate(-12); });
    connect(nextYear, &QPushButton::clicked, this, [this] { Navigate(12); });
    connect(today_, &QPushButton::clicked, this, &MonthPane::todayClicked);
}

QString MonthPane::Caption() const { return caption_->text(); }

int MonthPane::DayOfCell(int cell) const {
    if (!first_.isValid() || cell < 1) return 0;
    const int day = cell - WeekdayFromSunday(first_) + 1;
    return day >= 1 && day <= first_.daysInMonth() ? day : 0;
}

int MonthPane::CellOfDay(int day) const {
    return first_.isValid() ? day + WeekdayFromSunday(first_) - 1 : 0;
}

void MonthPane::ShowMonth() {
    const QDate selected = state_.selected;
    if (!selected.isValid()) return;
    const QDate first(selected.year(), selected.month(), 1);
    if (first != first_) {
        // The marks belong to the month they were read for.
        marks_.clear();
        first_ = first;
    }
    caption_->setText(FormatDate(selected, QString::fromLatin1(kCaptionDate)));
    grid_->update();
    ShowSelectedDay();
}

void MonthPane::ShowSelectedDay() {
    const QDate selected = state_.selected;
    highlighted_ = selected.isValid() && first_.isValid() && selected.year() == first_.year() &&
                           selected.month() == first_.month()
                       ? selected.day()
                       : 0;
    grid_->update();
    const QDateTime now = state_.files.host.Now();
    today_->setText(selected == now.date() ? ShownTime(now.time(), state_.timeStyle)
                                           : QStringLiteral("T&oday"));
}

void MonthPane::SetDayMarks(const QMap<int, int>& marks) {
    marks_ = marks;
    grid_->update();
}

void MonthPane::PressCell(int cell) {
    pressed_ = false;
    const int day = DayOfCell(cell);
    if (day == 0) {
        state_.files.host.Beep();
        return;
    }
    state_.selected = QDate(first_.year(), first_.month(), day);
    ShowSelectedDay();
    pressed_ = true;
    emit dayHeld(DayOfYearCaption(state_.selected));
}

void MonthPane::ReleaseCell() {
    if (!pressed_) return;
    pressed_ = false;
    emit dayReleased();
}

void MonthPane::DropOnCell(const DragItem& item, int cell, bool copy) {
    const int day = DayOfCell(cell);
    if (day == 0) {
        state_.files.host.Beep();
        return;
    }
    emit itemDropped(item, QDate(first_.year(), first_.month(), day), copy);
}

void MonthPane::Navigate(int months) {
    const QDate selected =
        state_.selected.isValid() ? state_.selected : state_.files.host.Now().date();
    state_.selected = QDate(selected.year(), selected.month(), 1).addMonths(months);
    ShowMonth();
    emit navigated();
}

}  // namespace oravel
