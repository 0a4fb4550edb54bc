/*
 * Carries a CategoryFilter through a modal dialog and back. ShowCategoryFilter drives it: the
 * constructor sets the boxes and option buttons from the filter, the dialog runs, Filter() reads
 * the widgets again, and SaveStartFilter stores the result if asked. The kind text decides which
 * group of names is shown, which directory they come from and whether the filter can be saved for
 * the next start.
 */
#include "ui/dialogs/category_filter_dialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "platform/fs/text_files.h"

namespace oravel {

// An index past the end of the list yields an empty text and so the numbered caption: index 0
// without a name gives "Category 1". A name such as "R&D" is passed on as "R&&D", which Qt
// displays as "R&D".
QString CategoryBoxCaption(const QStringList& names, int index) {
    QString caption = names.value(index);
    if (caption.isEmpty()) return QString("Category %1").arg(index + 1);
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));  // a name, not a shortcut
    return caption;
}

namespace {

// An unrecognised kind gets the telephone group's names, yet IsPhone is false for it, so it uses
// the data directory and has no start-up box.
CategoryGroup GroupOf(const QString& kind) {
    if (kind.compare(QLatin1String(kTodoFilterKind), Qt::CaseInsensitive) == 0) {
        return CategoryGroup::ToDo;
    }
    if (kind.compare(QLatin1String(kApptFilterKind), Qt::CaseInsensitive) == 0) {
        return CategoryGroup::Appt;
    }
    return CategoryGroup::Phone;
}

bool IsPhone(const QString& kind) {
    return kind.compare(QLatin1String(kPhoneFilterKind), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The result may be empty or lack the trailing "/"; the constructor adds the slash before using
// it.
QString CategoryDirectory(const SettingsPlace& place, const QString& kind) {
    if (IsPhone(kind) && place.shownBook == 2 && !place.yellowDir.isEmpty()) {
        return place.yellowDir;
    }
    return place.dataDir;
}

CategoryFilterDialog::CategoryFilterDialog(const SettingsPlace& place, const QString& kind,
                                           const CategoryFilter& filter, QWidget* parent)
    : QDialog(parent), place_(place), kind_(kind), logic_(filter.logic) {
    setObjectName("SubDiv");
    setWindowTitle(tr("Category Filters"));

    // Captions stay as they are when there is no list; an empty line keeps its box's caption.
    QStringList names;
    QString dir = CategoryDirectory(place_, kind_);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) dir += QLatin1Char('/');
    if (QFileInfo(FindFileNoCase(dir, QLatin1String(kCategoryFile))).isFile()) {
        names = ReadCategoryNames(dir, GroupOf(kind_));
    }

    auto* grid = new QGridLayout;
    for (int i = 0; i < kCategoriesPerGroup; ++i) {
        auto* box = new QCheckBox(CategoryBoxCaption(names, i), this);
        box->setObjectName(QStringLiteral("Check%1").arg(i + 1));
        // The size check lets a mask be shorter than the row of boxes: "01" ticks the second box
        // alone, and an empty mask ticks none.
        box->setChecked(i < filter.mask.size() && filter.mask[i] == QLatin1Char('1'));
        boxes_ << box;
        // Fills columns of nine from top to bottom, so index 12 lands in row 3 of the second
        // column.
        grid->addWidget(box, i % 9, i / 9);
    }

    auto* logicBox = new QGroupBox(this);
    auto* logicLayout = new QHBoxLayout(logicBox);
    // Both option buttons share logicBox as parent, which is what makes them exclude each other.
    andButton_ = new QRadioButton(tr("AND"), logicBox);
    andButton_->setObjectName("Option1");
    orButton_ = new QRadioButton(tr("OR"), logicBox);
    orButton_->setObjectName("Option2");
    logicLayout->addWidget(andButton_);
    logicLayout->addWidget(orButton_);
    // Any other logic value leaves both buttons off, and Filter() then returns the value kept in
    // logic_.
    andButton_->setChecked(filter.logic == FilterLogic::All);
    orButton_->setChecked(filter.logic == FilterLogic::Any);

    saveStart_ = new QCheckBox(tr("Save selection for initial program startup"), this);
    saveStart_->setObjectName("SaveStart");
    // The box is created for every kind and merely hidden, so saveStart_ always points to a
    // widget.
    saveStart_->setVisible(IsPhone(kind_));

    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName("CloseButton");
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(logicBox);
    bottom->addStretch(1);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(saveStart_);
    layout->addLayout(bottom);
}

CategoryFilter CategoryFilterDialog::Filter() const {
    CategoryFilter filter;
    QString mask;
    for (const QCheckBox* box : boxes_)
        mask += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    // A mask of zeros only is returned as an empty text, meaning no category filter; one tick is
    // enough to return the full row of digits.
    filter.mask = mask.contains(QLatin1Char('1')) ? mask : QString();
    if (andButton_->isChecked()) {
        filter.logic = FilterLogic::All;
    } else if (orButton_->isChecked()) {
        filter.logic = FilterLogic::Any;
    } else {
        filter.logic = logic_;
    }
    return filter;
}

void CategoryFilterDialog::SaveStartFilter() const {
    if (!IsPhone(kind_) || !saveStart_->isChecked()) return;
    const CategoryFilter filter = Filter();
    // Mask and logic are written together so that they match at the next start. With nothing
    // ticked this stores an empty mask and "0", replacing a filter saved earlier.
    WriteSetting(place_, Setting::StartCats, filter.mask);
    WriteSetting(place_, Setting::StartLogic,
                 filter.mask.isEmpty() ? QStringLiteral("0") : QString::number(filter.logic));
}

void ShowCategoryFilter(Host& host, const SettingsPlace& place, const QString& kind,
                        CategoryFilter& filter, QWidget* parent) {
    CategoryFilterDialog dialog(place, kind, filter, parent);
    // The function passed on refers to the local dialog, so it must run before this function
    // returns. The dialog object outlives its closing, which lets the calls below still read its
    // widgets.
    host.ShowModal(dialog, [&dialog] { return dialog.exec(); });
    // However the window was closed, what it shows is the filter now in force.
    filter = dialog.Filter();
    dialog.SaveStartFilter();
}

}  // namespace oravel
