/*
 * Asks which days and which kinds of items to export, and hands the answer back as a plain struct.
 * The constructor builds the controls and lets the range button switch the two date fields on and
 * off. OK goes through accept(), which keeps the dialog open until the input makes sense, so
 * Choice() is meant to be read after the dialog was accepted.
 */
#include "ui/interchange/calendar_export_dialog.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace oravel {

namespace {

QDateEdit* DateEdit(const QString& name, const QDate& date, QWidget* parent) {
    auto* edit = new QDateEdit(date, parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    return edit;
}

}  // namespace

CalendarExportDialog::CalendarExportDialog(Host& host, const QDate& today, QWidget* parent)
    : QDialog(parent), host_(host) {
    setObjectName("CalendarExport");
    setWindowTitle(tr("Export iCalendar"));

    allDays_ = new QRadioButton(tr("&All days"), this);
    allDays_->setObjectName("AllDaysOption");
    allDays_->setChecked(true);
    range_ = new QRadioButton(tr("&Days from"), this);
    range_->setObjectName("RangeOption");
    // The range offered is the whole calendar year of today: for 17 May 2024 it runs from
    // 01/01/2024 through 12/31/2024.
    const QDate first(today.year(), 1, 1);
    from_ = DateEdit(QStringLiteral("FromDate"), first, this);
    through_ = DateEdit(QStringLiteral("ThroughDate"), first.addYears(1).addDays(-1), this);
    auto* throughLabel = new QLabel(tr("&through"), this);
    throughLabel->setBuddy(through_);
    appts_ = new QCheckBox(tr("A&ppointments, day titles and day notes"), this);
    appts_->setObjectName("ApptCheck");
    appts_->setChecked(true);
    todos_ = new QCheckBox(tr("&To-do items"), this);
    todos_->setObjectName("ToDoCheck");
    todos_->setChecked(true);
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("CancelButton");

    auto* days = new QGridLayout;
    days->addWidget(allDays_, 0, 0, 1, 4);
    days->addWidget(range_, 1, 0);
    days->addWidget(from_, 1, 1);
    days->addWidget(throughLabel, 1, 2);
    days->addWidget(through_, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(days);
    layout->addSpacing(8);
    layout->addWidget(appts_);
    layout->addWidget(todos_);
    layout->addSpacing(8);
    layout->addLayout(buttons);

    connect(range_, &QRadioButton::toggled, this, &CalendarExportDialog::UpdateRange);
    connect(ok, &QPushButton::clicked, this, &CalendarExportDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CalendarExportDialog::reject);
    // The range button has not toggled yet, so this call is what greys out the dates at the start.
    UpdateRange();
}

void CalendarExportDialog::UpdateRange() {
    from_->setEnabled(range_->isChecked());
    through_->setEnabled(range_->isChecked());
}

// The dates stay invalid unless the range is chosen, and that is how "all days" is told; the
// disabled fields still hold dates, which must not leak into the choice.
CalendarExportChoice CalendarExportDialog::Choice() const {
    CalendarExportChoice choice;
    if (range_->isChecked()) {
        choice.from = from_->date();
        choice.through = through_->date();
    }
    choice.appointments = appts_->isChecked();
    choice.todos = todos_->isChecked();
    return choice;
}

// Returning without calling QDialog::accept() leaves the dialog open with everything as entered.
// Equal dates pass and mean a single day; the order is checked only when the range is chosen.
void CalendarExportDialog::accept() {
    if (range_->isChecked() && from_->date() > through_->date()) {
        host_.Message(tr("The first day comes after the last."), MsgStyle::Exclamation,
                      windowTitle());
        from_->setFocus();
        return;
    }
    if (!appts_->isChecked() && !todos_->isChecked()) {
        host_.Message(tr("Choose appointments, to-do items or both."), MsgStyle::Exclamation,
                      windowTitle());
        return;
    }
    QDialog::accept();
}

}  // namespace oravel
