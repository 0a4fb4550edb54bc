/*
 * Shows a pop-up month calendar and returns the day picked in it, or nothing when it is dismissed.
 * The callers at the end turn a box's text into a starting date, run the picker modally under that
 * box and write the picked date back. The picker holds one shown month with its selected day; the
 * grid keeps no copy of it, but reads it from the picker when painting and hit-testing. Mouse and
 * keyboard change that state through the picker, which then repaints. The picked date is stored
 * just before the dialog accepts, so it has a meaning only after an accepted result.
 */
#include "ui/schedule/date_picker.h"

#include <qdrawutil.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "days/item_marks.h"
#include "platform/host/host.h"
#include "platform/text/datetext.h"
#include "store/records.h"

namespace oravel {

namespace {

// Two digits per month, January first, with February at its common-year length; DaysIn reads the
// pair at 2 * (month - 1) and adds the leap day itself.
constexpr char kMonthLengths[] = "312831303130313130313031";
constexpr char kWeekdayPairs[] = "SuMoTuWeThFrSa";
// MoveMonth and Of clamp to these years, while the arrow keys refuse a step that would leave them.
constexpr int kMinYear = 100;
constexpr int kMaxYear = 9999;
constexpr int kColumns = 7;
// The worst case is 31 days starting on a Saturday: 6 blank cells + 31 = 37 cells, which need six
// rows.
constexpr int kMaxRows = 6;

}  // namespace

// --- The month ---------------------------------------------------------------------------------

bool PickerMonth::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A month outside 1 to 12 yields 0 days, which also keeps the index into the length string within
// bounds.
int PickerMonth::DaysIn(int year, int month) {
    if (month < 1 || month > 12) return 0;
    const int days = QString::fromLatin1(kMonthLengths + 2 * (month - 1), 2).toInt();
    return month == 2 && IsLeapYear(year) ? days + 1 : days;
}

// Blank cells before day 1. QDate numbers Monday 1 to Sunday 7, so the remainder turns Sunday into
// 0, matching the Sunday-first heading; a month starting on Wednesday gives 3.
int PickerMonth::Offset() const { return QDate(year, month, 1).dayOfWeek() % 7; }

// Rounds up to whole weeks: 30 days starting on a Saturday give (30 + 6 + 6) / 7 = 6 rows, and 28
// days starting on a Sunday give 34 / 7 = 4.
int PickerMonth::Rows() const { return (DaysIn(year, month) + Offset() + 6) / 7; }

// Returns 0 for a blank cell. With an offset of 3, row 0 column 0 works out as -2 and so gives 0,
// while row 2 column 0 gives 14 - 3 + 1 = 12. Rows past the end need no check of their own,
// because the day then exceeds the month's length.
int PickerMonth::DayAt(int row, int column) const {
    if (row < 0 || column < 0 || column >= kColumns) return 0;
    const int day = row * kColumns + column - Offset() + 1;
    return day >= 1 && day <= DaysIn(year, month) ? day : 0;
}

void PickerMonth::MoveMonth(int delta) {
    // Counting months from year 0 makes the carry over a year's end plain arithmetic: December
    // 2023 is 24287, one more is 24288, which divides back into 2024 with remainder 0, January.
    int index = year * 12 + (month - 1) + delta;
    index = std::clamp(index, kMinYear * 12, kMaxYear * 12 + 11);
    year = index / 12;
    month = index % 12 + 1;
    // The day is cut to the new month's length and not remembered: 31 January moves to 28
    // February, and a further step gives 28 March.
    day = std::clamp(day, 1, DaysIn(year, month));
}

PickerMonth PickerMonth::Of(const QDate& date) {
    PickerMonth m;
    // An invalid date leaves the default month, so callers need not test for it.
    if (!date.isValid()) return m;
    m.year = std::clamp(date.year(), kMinYear, kMaxYear);
    m.month = date.month();
    // Clamping the year can remove a leap day: 29 February 10000 becomes year 9999, where the day
    // must drop to 28.
    m.day = std::clamp(date.day(), 1, DaysIn(m.year, m.month));
    return m;
}

// --- The day grid ------------------------------------------------------------------------------

// Heading row of weekday pairs over the days, each a raised square; the selected day sunken.
class PickerGrid : public QWidget {
  public:
    PickerGrid(DatePicker& picker, QWidget* parent) : QWidget(parent), picker_(picker) {
        setObjectName("DayGrid");
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    // Cell width 1.2 × "M", but never narrower than two digits with a margin.
    int CellWidth() const {
        const QFontMetrics fm = fontMetrics();
        const int m = static_cast<int>(fm.horizontalAdvance(u'M') * 1.2 + 0.5);
        return std::max(m, fm.horizontalAdvance(QStringLiteral("88")) + 10);
    }
    // Four fifths of the width, unless the font needs more room for a line of text plus 6 pixels.
    int CellHeight() const { return std::max(CellWidth() * 4 / 5, fontMetrics().height() + 6); }

    QSize sizeHint() const override {
        // Room for the heading and six weeks is reserved whatever the month needs, so the window
        // keeps its height while the months are paged.
        return {kColumns * CellWidth() + 1, (kMaxRows + 1) * CellHeight() + 1};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

    QRect CellRect(int row, int column) const {
        return {column * CellWidth(), (row + 1) * CellHeight(), CellWidth(), CellHeight()};
    }

    // The inverse of DayAt: with an offset of 3, day 12 is cell 14, hence row 2, column 0. A day
    // outside the month gives an empty rectangle.
    QRect DayRect(int day) const {
        const PickerMonth& m = picker_.Shown();
        if (day < 1 || day > PickerMonth::DaysIn(m.year, m.month)) return {};
        const int cell = day - 1 + m.Offset();
        return CellRect(cell / kColumns, cell % kColumns);
    }

    int DayAtPoint(const QPoint& p) const {
        // Integer division rounds toward zero, so a drag slightly left of the grid would otherwise
        // count as column 0. The height test excludes the heading row, which is why 1 is taken off
        // the row below.
        if (p.x() < 0 || p.y() < CellHeight()) return 0;
        return picker_.Shown().DayAt(p.y() / CellHeight() - 1, p.x() / CellWidth());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const PickerMonth& m = picker_.Shown();
        painter.fillRect(rect(), palette().color(QPalette::Window));
        painter.setPen(PaletteColor(0));
        for (int c = 0; c < kColumns; ++c)
            painter.drawText(QRect(c * CellWidth(), 0, CellWidth(), CellHeight()), Qt::AlignCenter,
                             QString::fromLatin1(kWeekdayPairs + 2 * c, 2));
        const QDate today = picker_.Today();
        const bool todayShown =
            today.isValid() && today.year() == m.year && today.month() == m.month;
        const QFont normal = font();
        QFont bold = normal;
        bold.setBold(true);
        const QPalette shades(QColor(192, 192, 192));
        for (int day = 1; day <= PickerMonth::DaysIn(m.year, m.month); ++day) {
            const QRect r = DayRect(day);
            const bool selected = day == m.day;
            // Without a fill brush just the edges are drawn, and the background painted above
            // shows through. The inset leaves a gap between neighbouring squares.
            qDrawShadePanel(&painter, r.adjusted(1, 1, -1, -1), shades, selected, 2, nullptr);
            const bool isToday = todayShown && day == today.day();
            painter.setFont(isToday ? bold : normal);
            painter.setPen(isToday ? PaletteColor(4) : PaletteColor(0));
            // The number of the sunken square shifts by one pixel along with it, so that it looks
            // pressed in.
            painter.drawText(selected ? r.translated(1, 1) : r, Qt::AlignCenter,
                             QString::number(day));
        }
    }

    // Pressing and dragging merely move the selection; the release picks. The person can thus
    // slide to another day before letting go.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        pressed_ = true;
        Track(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (pressed_ && (event->buttons() & Qt::LeftButton)) Track(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A release whose press did not begin on the grid is ignored, for instance that of the
        // click that opened the picker.
        if (event->button() != Qt::LeftButton || !pressed_) return;
        pressed_ = false;
        // The release point is tracked first, so the day under it wins. If it lies off the days,
        // the last day touched stays selected and is the one picked.
        Track(event->position().toPoint());
        // A press that never touched a day picks nothing.
        if (touched_) picker_.SelectDay(picker_.Shown().day, true);
        touched_ = false;
    }

  private:
    // Points on blank cells, the heading or outside the grid leave the selection as it was.
    void Track(const QPoint& p) {
        const int day = DayAtPoint(p);
        if (day == 0) return;
        touched_ = true;
        picker_.SelectDay(day, false);
    }

    DatePicker& picker_;
    bool pressed_ = false;
    bool touched_ = false;
};

// --- The window --------------------------------------------------------------------------------

DatePicker::DatePicker(const QDate& start, const QDate& today, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint), today_(today) {
    setObjectName("frmCalendar");
    // The starting month must be set before Refresh builds the caption from it. Without a valid
    // start the picker opens on today.
    shown_ = PickerMonth::Of(start.isValid() ? start : today);

    auto* back = new QToolButton(this);
    back->setObjectName("SpinBack");
    back->setArrowType(Qt::LeftArrow);
    // Holding the button down keeps sending clicks, so the months run on.
    back->setAutoRepeat(true);
    // Neither the arrow buttons nor the grid takes focus, so the keys reach the dialog's
    // keyPressEvent.
    back->setFocusPolicy(Qt::NoFocus);
    auto* forward = new QToolButton(this);
    forward->setObjectName("SpinForward");
    forward->setArrowType(Qt::RightArrow);
    forward->setAutoRepeat(true);
    forward->setFocusPolicy(Qt::NoFocus);
    caption_ = new QLabel(this);
    caption_->setObjectName("MonthCaption");
    caption_->setAlignment(Qt::AlignCenter);
    auto* grid = new PickerGrid(*this, this);
    grid_ = grid;

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(back);
    top->addWidget(caption_, 1);
    top->addWidget(forward);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(grid);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(back, &QToolButton::clicked, this, [this] { MoveMonth(-1); });
    connect(forward, &QToolButton::clicked, this, [this] { MoveMonth(1); });
    // The caption is wide enough for the longest month name so the window never jumps.
    caption_->setMinimumWidth(
        caption_->fontMetrics().horizontalAdvance(QStringLiteral("September 8888")) + 8);
    Refresh();
}

// Needed after a change of month, since the caption depends on it; SelectDay stays within the
// month and repaints just the grid.
void DatePicker::Refresh() {
    caption_->setText(FormatDate(QDate(shown_.year, shown_.month, 1), QStringLiteral("mmmm yyyy")));
    grid_->update();
}

void DatePicker::MoveMonth(int delta) {
    shown_.MoveMonth(delta);
    Refresh();
}

// Shared by mouse and Enter. A day outside the shown month is ignored, even with `accept`;
// otherwise the date is stored before accept() ends the modal loop, because PickDate reads it
// right afterwards.
void DatePicker::SelectDay(int day, bool accept) {
    if (day < 1 || day > PickerMonth::DaysIn(shown_.year, shown_.month)) return;
    if (shown_.day != day) {
        shown_.day = day;
        grid_->update();
    }
    if (accept) {
        picked_ = shown_.Date();
        QDialog::accept();
    }
}

QRect DatePicker::DayCellRect(int day) const {
    // The cast holds because the constructor stores a PickerGrid in grid_.
    return static_cast<PickerGrid*>(grid_)->DayRect(day);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    // The keyboard moves the selection as the mouse does; Enter picks it.
    int step = 0;
    switch (event->key()) {
        case Qt::Key_Left:
            step = -1;
            break;
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Up:
            step = -7;
            break;
        case Qt::Key_Down:
            step = 7;
            break;
        case Qt::Key_PageUp:
            MoveMonth(-1);
            return;
        case Qt::Key_PageDown:
            MoveMonth(1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            SelectDay(shown_.day, true);
            return;
        default:
            // Other keys keep the dialog's own handling, so Escape still cancels.
            QDialog::keyPressEvent(event);
            return;
    }
    // Stepping by real dates crosses month ends: Left on 1 March 2023 shows February with the 28th
    // selected. Page Up and Page Down keep the day instead, as far as the month allows.
    const QDate moved = shown_.Date().addDays(step);
    if (moved.year() < kMinYear || moved.year() > kMaxYear) return;
    shown_ = PickerMonth::Of(moved);
    Refresh();
}

void DatePicker::paintEvent(QPaintEvent*) {
    // A frameless pop-up: its own raised edge sets it off from the dialog below.
    QPainter painter(this);
    qDrawShadePanel(&painter, rect(), palette(), false, 1, nullptr);
}

void DatePicker::PlaceBelow(QWidget* anchor) {
    // The size must be settled first, as the placement below uses width() and height() before the
    // window is shown.
    adjustSize();
    if (!anchor) return;
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    // Kept on the screen: a box near the lower edge gets the picker above it instead.
    if (QScreen* screen = anchor->screen()) {
        // QRect's bottom() and right() are the last pixels inside, hence the + 1. On a screen 1080
        // high, a 200-high picker under a box spanning 980 to 1000 would end at 1200, so it goes
        // to 980 - 200 = 780.
        const QRect avail = screen->availableGeometry();
        if (at.y() + height() > avail.bottom() + 1)
            at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
        // The inner max keeps the upper bound from falling below the lower one when the picker is
        // wider than the screen, which std::clamp does not allow.
        at.setX(
            std::clamp(at.x(), avail.left(), std::max(avail.left(), avail.right() + 1 - width())));
        at.setY(std::max(at.y(), avail.top()));
    }
    move(at);
}

// --- Callers -----------------------------------------------------------------------------------

std::optional<QDate> PickDate(Host& host, const QDate& start, QWidget* anchor) {
    DatePicker picker(start, host.Now().date(), anchor ? anchor->window() : nullptr);
    picker.PlaceBelow(anchor);
    const int result = host.ShowModal(picker, [&] { return picker.exec(); });
    // Any way of closing other than a pick yields no date, which callers must tell apart from a
    // picked one.
    if (result != QDialog::Accepted) return std::nullopt;
    return picker.Picked();
}

namespace {

// Text that does not parse, or parses without a date, gives an invalid date, and the picker then
// opens on today.
QDate DateOfText(Host& host, const QString& text) {
    const auto parsed = ParseDateTime(text, host.Now().date());
    return parsed && parsed->date ? *parsed->date : QDate();
}

}  // namespace

// Cancelling leaves the text alone. Focus returns to the box either way, and the result tells
// whether a date was picked.
bool PickDateInto(Host& host, QLineEdit& box) {
    const auto picked = PickDate(host, DateOfText(host, box.text()), &box);
    if (picked) box.setText(StoredDate(*picked));
    box.setFocus(Qt::PopupFocusReason);
    return picked.has_value();
}

bool PickDateInto(Host& host, QComboBox& box) {
    const auto picked = PickDate(host, DateOfText(host, box.currentText()), &box);
    if (picked) {
        const QString text = StoredDate(*picked);
        // An editable box takes any date as text; a fixed list can only select a line that matches
        // the stored form exactly.
        if (box.isEditable())
            box.setEditText(text);
        else if (const int i = box.findText(text); i >= 0)
            box.setCurrentIndex(i);
    }
    box.setFocus(Qt::PopupFocusReason);
    // Closes the box's own drop-down list, should it be open, since the picker has already
    // supplied the choice.
    box.hidePopup();
    return picked.has_value();
}

}  // namespace oravel
