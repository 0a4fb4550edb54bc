/*
 * Shows one day's appointments in a modal dialog and lets the user add, edit and delete them. Fill
 * reads the day from the file into listing_ and builds one table row per listing row, so a table
 * row number is also an index into listing_.rows, whose key names the record to edit or delete.
 * Adding and editing are handed to the callbacks in state_.schedule, deletion goes straight to the
 * file, and each action then calls Fill again instead of patching the table. ShowDayView runs the
 * dialog and refreshes the caller once it has closed.
 */
#include "ui/views/day_view.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "days/day_lists.h"
#include "days/item_marks.h"
#include "platform/text/datetext.h"

namespace oravel {

namespace {

constexpr int kDescriptionColumn = 2;
const QColor kLeftCellColor(255, 255, 128);
const QColor kCurrentCellColor(224, 224, 224);

// The flags leave out ItemIsEditable. The new item has no owner until setItem hands it to the
// table.
QTableWidgetItem* Cell(const QString& text) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

}  // namespace

DayView::DayView(MainState& state, const QDate& day, QWidget* parent)
    : QDialog(parent), state_(state), day_(day) {
    setObjectName("DayView");

    heading_ = new QLabel(this);
    heading_->setObjectName("lblHeading");
    QFont bold = heading_->font();
    bold.setBold(true);
    heading_->setFont(bold);
    title_ = new QLabel(this);
    title_->setObjectName("lblTitle");
    title_->setFont(bold);

    table_ = new QTableWidget(0, 3, this);
    table_->setObjectName("ApptGrid");
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    table_->setWordWrap(false);
    // Start and end as wide as "01:00 pm"; the description 10000 twips.
    const int timeWidth = table_->fontMetrics().horizontalAdvance(QStringLiteral("01:00 pm")) + 12;
    // A twip is 1/1440 inch, so 10000 twips are about 6.94 inches, or 667 pixels at 96 dpi.
    const int descriptionWidth = qRound(10000.0 / 1440.0 * logicalDpiX());
    table_->setColumnWidth(0, timeWidth);
    table_->setColumnWidth(1, timeWidth);
    table_->setColumnWidth(kDescriptionColumn, descriptionWidth);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setMinimumWidth(2 * timeWidth + descriptionWidth + 2 * table_->frameWidth() +
                            style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    addAppt_ = new QPushButton(QStringLiteral("Add &Appointment"), this);
    addAppt_->setObjectName("cmdAddAppt");
    addTitle_ = new QPushButton(QStringLiteral("Add Day&Title"), this);
    addTitle_->setObjectName("cmdAddTitle");
    delete_ = new QPushButton(QStringLiteral("&Delete"), this);
    delete_->setObjectName("cmdDelete");
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    close->setObjectName("cmdClose");
    // Buttons in a QDialog are auto-default; without this, Enter could press one of them, for
    // instance Add Appointment.
    for (QPushButton* b : {addAppt_, addTitle_, delete_, close}) b->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(addAppt_);
    buttons->addWidget(addTitle_);
    buttons->addWidget(delete_);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addWidget(title_);
    layout->addWidget(table_, 1);
    layout->addLayout(buttons);

    connect(addAppt_, &QPushButton::clicked, this, &DayView::AddAppointment);
    connect(addTitle_, &QPushButton::clicked, this, &DayView::AddDayTitle);
    connect(delete_, &QPushButton::clicked, this, &DayView::DeleteCurrent);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row) { EditRow(row); });
    connect(table_, &QTableWidget::currentCellChanged, this, &DayView::OnCurrentCellChanged);

    Fill();
    resize(sizeHint().width(), std::max(sizeHint().height(), 360));
    // Centred on the screen.
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = rect();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void DayView::Fill() {
    heading_->setText(QStringLiteral("Appointments For: ") +
                      FormatDate(day_, QStringLiteral("Long Date")));
    setWindowTitle(heading_->text());
    title_->clear();
    // Dropping all rows also clears the current cell, so DeleteCurrent and EditRow set it again
    // after Fill.
    table_->setRowCount(0);
    ReadDayView(state_.files, day_, state_.apptFilter, state_.timeStyle, listing_);
    if (listing_.hasTitle) {
        title_->setText(listing_.title);
        QPalette p = title_->palette();
        p.setColor(QPalette::WindowText, PaletteColor(listing_.titlePalette));
        title_->setPalette(p);
    }
    table_->setRowCount(static_cast<int>(listing_.rows.size()));
    for (int row = 0; row < listing_.rows.size(); ++row) {
        const DayViewRow& r = listing_.rows.at(row);
        table_->setItem(row, 0, Cell(r.start));
        table_->setItem(row, 1, Cell(r.end));
        QTableWidgetItem* description = Cell(r.description);
        description->setBackground(kLeftCellColor);
        table_->setItem(row, kDescriptionColumn, description);
    }
    UpdateCommands();
}

void DayView::UpdateCommands() {
    const bool canWrite = !state_.readOnly && !state_.IsReadOnlyMode();
    const bool dialogs = state_.schedule.HasAppointmentDialog();
    addAppt_->setEnabled(canWrite && dialogs);
    addTitle_->setEnabled(canWrite && dialogs);
    delete_->setEnabled(canWrite && !listing_.rows.isEmpty());
}

// The table has selection switched off, so the grey description cell is what shows the current
// position. Moving from row 0 to row 1 in that column turns row 0 yellow again and row 1 grey. The
// item can be null when its row has been removed.
void DayView::OnCurrentCellChanged(int row, int column, int previousRow, int previousColumn) {
    if (previousColumn == kDescriptionColumn) {
        if (QTableWidgetItem* item = table_->item(previousRow, previousColumn))
            item->setBackground(kLeftCellColor);
    }
    if (column == kDescriptionColumn) {
        if (QTableWidgetItem* item = table_->item(row, column))
            item->setBackground(kCurrentCellColor);
    }
}

void DayView::AddAppointment() {
    if (!state_.schedule.newAppointment) return;
    ApptRecord preset = NewAppointmentPreset(state_);
    // The preset's date is replaced by the day of this window, whatever day the preset was made
    // for.
    preset.Date = StoredDate(day_);
    state_.schedule.newAppointment(preset);
    Fill();
}

// Both callbacks are required up front, because which of them is used is known only after the file
// has been looked up.
void DayView::AddDayTitle() {
    if (!state_.schedule.newAppointment || !state_.schedule.editAppointment) return;
    const QString key = DayTitleKey(day_);
    // A title hidden by the category filter is still there: edit it rather than collide.
    ApptRecord existing;
    if (!listing_.hasTitle && ReadAppt(state_.files, key, existing) != isam::code::Ok) {
        ApptRecord preset = NewDayTitlePreset(state_);
        preset.Date = StoredDate(day_);
        state_.schedule.newAppointment(preset);
    } else {
        state_.schedule.editAppointment(key);
    }
    Fill();
}

void DayView::DeleteCurrent() {
    const int row = table_->currentRow();
    if (row < 0 || row >= listing_.rows.size()) return;
    // Repeats the rule that disables the button, since this method is public and can be called
    // without it.
    if (state_.readOnly || state_.IsReadOnlyMode()) return;
    const int result = DeleteRecord(state_.files, state_.files.appt, listing_.rows.at(row).key);
    if (result != isam::code::Ok) ShowDbError(state_.files.host, result);
    Fill();
    // Keeps the position after a deletion: with 4 rows, deleting row 3 leaves 3, and min(3, 2)
    // makes row 2 current. Column 0 keeps the description cell yellow.
    if (table_->rowCount() > 0) table_->setCurrentCell(std::min(row, table_->rowCount() - 1), 0);
}

// The row number is kept, not the appointment: if the edit changes the order of the day, another
// appointment may become current.
void DayView::EditRow(int row) {
    if (row < 0 || row >= listing_.rows.size() || !state_.schedule.editAppointment) return;
    state_.schedule.editAppointment(listing_.rows.at(row).key);
    Fill();
    if (table_->rowCount() > 0) table_->setCurrentCell(std::min(row, table_->rowCount() - 1), 0);
}

void ShowDayView(MainState& state, const QDate& day, const std::function<void()>& refill,
                 QWidget* parent) {
    DayView view(state, day, parent);
    // exec blocks until the dialog closes, so the view on the stack outlives its use and refill
    // sees the finished changes.
    state.files.host.ShowModal(view, [&] { return view.exec(); });
    // "&Close", Escape and the window's own close all end here.
    if (refill) refill();
}

}  // namespace oravel
