/*
 * Shows one appointment or day title in a tabbed form and stores it, hands it to a receiver or
 * deletes it. NewItem and LoadItem both fill the controls through Prepare, with loading_ set so
 * that the change handlers stay quiet, and then set editedKey_ and stored_, which tell a stored
 * record from a new one. The times are kept as minutes in times_; bars, keys and typed text change
 * that pair, and ShowTimes writes it back to the controls. Save checks the input and builds the
 * record from the controls, while DeleteItem works from stored_. The telephone book link control
 * reads its book late, when its list is first opened.
 */
#include "ui/schedule/appointment_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "days/item_marks.h"
#include "platform/text/datetext.h"
#include "store/categories.h"
#include "store/record_ops.h"
#include "ui/dialogs/category_filter_dialog.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/notes_editor.h"
#include "ui/schedule/date_picker.h"

namespace oravel {

namespace {

namespace code = isam::code;

const QColor kLightYellow(255, 255, 192);

// A drop-down list that asks for its lines just before it drops down.
class FillingComboBox : public QComboBox {
  public:
    using QComboBox::QComboBox;
    // Runs ahead of the base class's popup, so it may still replace the lines that are about to be
    // shown. An unset function is skipped.
    std::function<void()> beforePopup;
    void showPopup() override {
        if (beforePopup) beforePopup();
        QComboBox::showPopup();
    }
};

// A name that maps to kDefaultColor has no palette colour of its own and gets a white square.
QIcon ColorIcon(const QString& name) {
    QPixmap pixmap(12, 12);
    const int index = ColorPaletteIndex(name);
    pixmap.fill(index == kDefaultColor ? QColor(Qt::white) : PaletteColor(index));
    return QIcon(pixmap);
}

}  // namespace

// --- LinkTab ---------------------------------------------------------------------------------

LinkTab::LinkTab(CalendarFiles& files, QWidget* parent) : QWidget(parent), files_(files) {
    auto* layout = new QVBoxLayout(this);
    auto* books = new QHBoxLayout;
    layout->addLayout(books);
    white_ = new QRadioButton("White Pages", this);
    white_->setObjectName("WhitePages");
    yellow_ = new QRadioButton("Yellow Pages", this);
    yellow_->setObjectName("YellowPages");
    books->addWidget(white_);
    books->addWidget(yellow_);
    books->addStretch(1);
    // The clicked signal comes from the user, not from setChecked, so SetLink can switch the
    // buttons without running ChooseBook and reporting a change.
    connect(white_, &QRadioButton::clicked, this, [this] { ChooseBook(kWhitePages); });
    connect(yellow_, &QRadioButton::clicked, this, [this] { ChooseBook(kYellowPages); });

    auto* combo = new FillingComboBox(this);
    // Reading the book waits until the list is opened; filled_ keeps later openings from reading
    // it again.
    combo->beforePopup = [this] {
        if (!filled_) Fill();
    };
    list_ = combo;
    list_->setObjectName("LinkList");
    model_ = new QStringListModel(this);
    list_->setModel(model_);
    // A book may hold many thousands of entries: no measuring of every line.
    list_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    list_->setMinimumContentsLength(30);
    list_->setMaxVisibleItems(20);
    // With uniform rows the view measures one line and uses its height for the rest, which matters
    // for a long book.
    if (auto* view = qobject_cast<QListView*>(list_->view())) view->setUniformItemSizes(true);
    list_->installEventFilter(this);
    // The activated signal reports the user's choice only, so the setCurrentIndex calls in SetLink
    // and Fill do not come back as a new link.
    connect(list_, &QComboBox::activated, this, &LinkTab::ChooseLine);
    auto* caption = new QLabel("Linked to:", this);
    caption->setBuddy(list_);
    layout->addWidget(caption);
    layout->addWidget(list_);
    layout->addStretch(1);
    // Gives the control a defined state, white book and no link, before its owner sets one. It has
    // to come last because it uses the buttons, the list and the model.
    SetLink(kWhitePages, QString());
}

// Shows a link without reporting Changed. Every book value other than kYellowPages is taken as the
// white pages.
void LinkTab::SetLink(int book, const QString& name) {
    book_ = book == kYellowPages ? kYellowPages : kWhitePages;
    name_ = name;
    (book_ == kYellowPages ? yellow_ : white_)->setChecked(true);
    const QSignalBlocker block(list_);
    // The name is the list's single line for now, so a link can be shown without reading the book.
    // Clearing filled_ makes the next opening read it.
    model_->setStringList({name});
    list_->setCurrentIndex(0);
    filled_ = false;
    ShowBookColour();
}

void LinkTab::ChooseBook(int book) {
    // A click on the button that is already chosen must not empty the list or count as a change.
    if (book == book_) return;
    book_ = book;
    const QSignalBlocker block(list_);
    model_->setStringList({});
    filled_ = false;
    ShowBookColour();
    emit Changed();
}

void LinkTab::ShowBookColour() {
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, book_ == kYellowPages ? kLightYellow : QColor(Qt::white));
    list_->setPalette(palette);
    // The drop-down view has a palette of its own, so the colour is set there as well as on the
    // closed box.
    list_->view()->setPalette(palette);
}

void LinkTab::Fill() {
    QStringList keys;
    const int result = ReadBookKeys(files_, book_, keys);
    if (result != code::Ok) ShowDbError(files_.host, result);
    keys.prepend(QString());
    // The exact match is tried first; an empty name_ finds the empty line at row 0. For keys "",
    // "Adams", "Smith" and a link "SMITH", indexOf gives -1 and the search without case, which
    // starts behind the empty line, gives row 2.
    int row = keys.indexOf(name_);
    if (row < 0 && !name_.isEmpty()) {
        // Keys ignore letter case, so a link typed in another case names the same entry.
        for (int i = 1; i < keys.size(); ++i)
            if (keys[i].compare(name_, Qt::CaseInsensitive) == 0) {
                row = i;
                break;
            }
    }
    const QSignalBlocker block(list_);
    model_->setStringList(keys);
    list_->setCurrentIndex(row < 0 ? 0 : row);
    filled_ = true;
}

// Choosing the line that is already linked leaves the dialog unchanged, so cancelling will not ask
// about saving because of it.
void LinkTab::ChooseLine(int row) {
    const QString text = model_->index(row).data().toString();
    // The empty first line takes the link away.
    if (text.trimmed() == name_.trimmed()) return;
    name_ = text.trimmed();
    emit Changed();
}

// Down can move the selection of a closed combo box without opening it, and then beforePopup would
// not run. The list is therefore filled here first; the event is passed on, so the box still acts
// on the key with the full list.
bool LinkTab::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress && !filled_) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_F4) Fill();
    }
    return QWidget::eventFilter(watched, event);
}

// --- Pieces of both dialogs ------------------------------------------------------------------

QGroupBox* BuildLinkPanel(CalendarFiles& files, QWidget* parent, LinkTab*& link) {
    auto* panel = new QGroupBox("Link to Telephone Book", parent);
    auto* layout = new QVBoxLayout(panel);
    // The new control is handed back through the reference but belongs to the panel, which deletes
    // it.
    link = new LinkTab(files, panel);
    link->setObjectName("LinkTab");
    layout->addWidget(link);
    return panel;
}

QWidget* BuildRepeatPage(const QStringList& types, QComboBox*& repeat, QLabel*& through,
                         QObject* filter) {
    // The page has no parent yet; it gets its owner when the caller adds it to a tab widget.
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    auto* caption = new QLabel("Repeat:", page);
    repeat = new QComboBox(page);
    repeat->setObjectName("RepeatList");
    repeat->addItems(types);
    caption->setBuddy(repeat);
    layout->addWidget(caption, 0, 0);
    layout->addWidget(repeat, 0, 1);

    auto* throughPanel = new QGroupBox("Repeat Through", page);
    throughPanel->setObjectName("ThroughPanel");
    auto* throughLayout = new QVBoxLayout(throughPanel);
    through = new QLabel(throughPanel);
    through->setObjectName("RepeatThrough");
    through->setToolTip("Double-click to choose the last date of the series");
    // A label has no signal for double-clicks, so the filter object has to catch them and open the
    // date picker.
    through->installEventFilter(filter);
    throughLayout->addWidget(through);
    layout->addWidget(throughPanel, 1, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(2, 1);
    return page;
}

// The save runs in every case. The key that opens the next entry is posted only when the save
// succeeded, normal is set and the dialog has a parent window.
void SaveThenOpenNext(QDialog* dialog, bool normal, const std::function<bool()>& save, Qt::Key key,
                      const QString& text) {
    // Looked up before save(), which closes the dialog when it succeeds.
    QWidget* opener = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
    if (!save() || !normal || !opener) return;
    PostAltKey(opener, key, text);
}

// --- Entry -----------------------------------------------------------------------------------

AppointmentDialog::AppointmentDialog(ScheduleContext& context, QWidget* parent)
    : QDialog(parent), context_(context), files_(context.files), host_(context.files.host) {
    setObjectName("Entry");
    setWindowTitle("Appointment Entry");
    setModal(true);
    BuildUi();
}

void AppointmentDialog::BuildUi() {
    auto* outer = new QHBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tabs");
    tabs_->setUsesScrollButtons(false);
    // The order of these calls fixes the page numbers that MainTab, RepeatTab, NotesTab and
    // LinkingTab stand for. A page put in between shifts the numbers behind it.
    tabs_->addTab(BuildMain(), "&Appointment");
    tabs_->addTab(BuildRepeat(), "&Repeat Options");
    tabs_->addTab(BuildNotes(), "&Notes");
    tabs_->addTab(BuildLinking(), "&Linking && Alarm");
    tabs_->addTab(BuildCategories(), "&Categories");
    outer->addWidget(tabs_, 1);
    // Connected after the pages are added: the first addTab already reports a current page, and
    // TabChanged uses ok_, which is created further down.
    connect(tabs_, &QTabWidget::currentChanged, this, &AppointmentDialog::TabChanged);

    auto* buttons = new QVBoxLayout;
    outer->addLayout(buttons);
    const EntryButtons common = AddEntryButtons(this, buttons);
    ok_ = common.ok;
    cancel_ = common.cancel;
    delete_ = common.remove;
    notesButton_ = common.notes;
    buttons->addStretch(1);
    connect(ok_, &QPushButton::clicked, this, [this] { Save(); });
    connect(cancel_, &QPushButton::clicked, this, &AppointmentDialog::CancelClicked);
    connect(delete_, &QPushButton::clicked, this, [this] { DeleteItem(); });
    connect(notesButton_, &QPushButton::clicked, this, &AppointmentDialog::NotesClicked);
    OnF8(this, [this] { F8Pressed(); });
}

QWidget* AppointmentDialog::BuildMain() {
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);

    datePanel_ = new QGroupBox("Appointment Date", page);
    datePanel_->setObjectName("DatePanel");
    auto* dateLayout = new QVBoxLayout(datePanel_);
    date_ = new QLabel(datePanel_);
    date_->setObjectName("ApptDate");
    date_->setToolTip("Double-click to choose another date");
    date_->installEventFilter(this);
    dateLayout->addWidget(date_);
    layout->addWidget(datePanel_, 0, 0, 1, 2);

    // Builds one time panel and hands its parts back through the references. The name is the stem
    // of the object names: "Start" gives StartPanel, StartTime, StartBar1 and StartBar2.
    auto timePanel = [&](QGroupBox*& panel, const QString& title, const QString& name,
                         QLineEdit*& text, QScrollBar** bars) {
        panel = new QGroupBox(title, page);
        panel->setObjectName(name + "Panel");
        auto* grid = new QGridLayout(panel);
        text = new QLineEdit(panel);
        text->setObjectName(name + "Time");
        text->setMinimumWidth(text->fontMetrics().horizontalAdvance("00:00 AM__") + 12);
        text->installEventFilter(this);
        grid->addWidget(text, 0, 0, 2, 1);
        for (int i = 0; i < 2; ++i) {
            bars[i] = new QScrollBar(Qt::Horizontal, panel);
            bars[i]->setObjectName(QString("%1Bar%2").arg(name).arg(i + 1));
            // Both bars span the whole day in minutes and show the same value; they differ in
            // their steps. From 600 (10:00) a step of the first bar leads to 660 (11:00), a step
            // of the second to 601, and a page of the second to 615.
            bars[i]->setRange(0, TimePair::kLastMinute);
            bars[i]->setSingleStep(i == 0 ? 60 : 1);
            bars[i]->setPageStep(i == 0 ? 60 : 15);
            bars[i]->setMinimumWidth(120);
            bars[i]->setToolTip(i == 0 ? "Hours" : "Minutes");
            // The filter gives the arrow keys one meaning on the bars and replaces their own
            // steps.
            bars[i]->installEventFilter(this);
            grid->addWidget(bars[i], i, 1);
        }
        grid->setColumnStretch(1, 1);
    };
    timePanel(startPanel_, "Start Time", "Start", startText_, startBars_);
    timePanel(endPanel_, "End Time", "End", endText_, endBars_);
    layout->addWidget(startPanel_, 1, 0);
    layout->addWidget(endPanel_, 1, 1);
    for (QScrollBar* bar : startBars_)
        connect(bar, &QScrollBar::valueChanged, this, &AppointmentDialog::StartBarMoved);
    for (QScrollBar* bar : endBars_)
        connect(bar, &QScrollBar::valueChanged, this, &AppointmentDialog::EndBarMoved);
    // Unlike textEdited, textChanged also reports text set by ShowTimes, so a time moved by bar,
    // key or button turns the conflict test on as well. Filling the form does not count.
    connect(startText_, &QLineEdit::textChanged, this, [this] {
        if (!loading_) conflictTest_ = true;
    });
    for (QLineEdit* text : {startText_, endText_}) {
        connect(text, &QLineEdit::textEdited, this, &AppointmentDialog::MarkChanged);
        // Reported on Enter and when the box loses the focus; TimeLeft takes over the typed time
        // at that moment, not at each keystroke.
        connect(text, &QLineEdit::editingFinished, this,
                [this, text] { TimeLeft(text == startText_); });
    }

    wholeDay_ = new QPushButton("Whole &Day", page);
    wholeDay_->setObjectName("WholeDay");
    // Buttons in a dialog are auto-default, so one that has the focus would answer Enter. That is
    // switched off here.
    wholeDay_->setAutoDefault(false);
    connect(wholeDay_, &QPushButton::clicked, this, &AppointmentDialog::WholeDayClicked);
    layout->addWidget(wholeDay_, 2, 1, Qt::AlignRight);

    descriptionPanel_ = new QGroupBox("Description", page);
    descriptionPanel_->setObjectName("DescriptionPanel");
    auto* descLayout = new QVBoxLayout(descriptionPanel_);
    description_ = new QLineEdit(descriptionPanel_);
    description_->setObjectName("Description");
    connect(description_, &QLineEdit::textEdited, this, &AppointmentDialog::MarkChanged);
    descLayout->addWidget(description_);
    layout->addWidget(descriptionPanel_, 3, 0, 1, 2);

    auto* colors = new QGroupBox("Color", page);
    colors->setObjectName("ColorPanel");
    auto* colorLayout = new QHBoxLayout(colors);
    // Runs parallel to ApptColorNames(): it needs at least as many entries, in the same order.
    // "None" has to stay last, because ApplyKind disables the last button.
    const QStringList captions{"Red", "Green", "Blue", "Grey", "Black", "None"};
    for (int i = 0; i < ApptColorNames().size(); ++i) {
        const QString name = ApptColorNames().at(i);
        auto* b = new QPushButton(ColorIcon(name), captions.at(i), colors);
        b->setObjectName("Color" + captions.at(i));
        b->setAutoDefault(false);
        // ChooseColor only records and shows the colour, since Prepare uses it too; the click
        // itself marks the change.
        connect(b, &QPushButton::clicked, this, [this, name] {
            ChooseColor(name);
            MarkChanged();
        });
        colorButtons_ << b;
        colorLayout->addWidget(b);
    }
    colorLayout->addSpacing(8);
    auto* current = new QLabel("Current", colors);
    colorLayout->addWidget(current);
    swatch_ = new QLabel(colors);
    swatch_->setObjectName("Current");
    swatch_->setMinimumSize(32, 20);
    swatch_->setFrameShape(QFrame::Box);
    swatch_->setAutoFillBackground(true);
    current->setBuddy(swatch_);
    colorLayout->addWidget(swatch_);
    colorLayout->addStretch(1);
    layout->addWidget(colors, 4, 0, 1, 2);

    dayTitleInfo_ = new QLabel(kDayTitleExplanation, page);
    dayTitleInfo_->setObjectName("DayTitleInfo");
    dayTitleInfo_->setWordWrap(true);
    layout->addWidget(dayTitleInfo_, 5, 0, 1, 2);
    layout->setRowStretch(6, 1);
    return page;
}

QWidget* AppointmentDialog::BuildRepeat() {
    QWidget* page = BuildRepeatPage(RepeatTypes(), repeat_, through_, this);
    connect(repeat_, &QComboBox::currentIndexChanged, this, &AppointmentDialog::RepeatChosen);
    return page;
}

QWidget* AppointmentDialog::BuildNotes() {
    // Prepare sets the notes text as well, which would run this function; while loading it does
    // nothing, and Prepare colours the button itself at the end.
    return BuildNotesPage(notes_, this, [this] {
        if (loading_) return;
        MarkChanged();
        ShowNotesColour();
    });
}

QWidget* AppointmentDialog::BuildLinking() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    QGroupBox* linkPanel = BuildLinkPanel(files_, page, link_);
    connect(link_, &LinkTab::Changed, this, &AppointmentDialog::MarkChanged);
    layout->addWidget(linkPanel);

    auto* alarm = new QGroupBox("Appointment Alarm", page);
    alarm->setObjectName("AlarmPanel");
    auto* alarmLayout = new QHBoxLayout(alarm);
    lead_ = new QComboBox(alarm);
    lead_->setObjectName("LeadTime");
    lead_->addItems(LeadTimes());
    connect(lead_, &QComboBox::activated, this, &AppointmentDialog::MarkChanged);
    alarmLayout->addWidget(lead_, 0, Qt::AlignTop);
    auto* explanation = new QLabel(kLeadTimeExplanation, alarm);
    explanation->setWordWrap(true);
    alarmLayout->addWidget(explanation, 1);
    layout->addWidget(alarm);
    layout->addStretch(1);
    return page;
}

QWidget* AppointmentDialog::BuildCategories() {
    return BuildCategoryPage(categories_, this, [this] { MarkChanged(); });
}

// --- Opening ---------------------------------------------------------------------------------

void AppointmentDialog::Prepare(const ApptRecord& r) {
    BusyPointer busy(host_);
    // Held until the end of the method. Meanwhile MarkChanged, RepeatChosen, the notes function
    // and the conflict test on the start time ignore what is set here; without it, opening an item
    // would count as editing it.
    loading_ = true;
    changed_ = false;
    // Every type other than a day title is handled as an appointment.
    kind_ = r.Type == ApptType::DayTitle ? ApptType::DayTitle : ApptType::Appt;

    // A missing or unreadable date falls back to the day selected in the schedule.
    QDate day = DateOfText(r.Date);
    if (!day.isValid()) day = context_.SelectedDate();
    openedFor_ = day;
    date_->setText(StoredDate(day));
    through_->setText(StoredDate(day));

    // The repeat choice is not taken from the record, so each opening begins with the first type
    // and no day count.
    repeat_->setCurrentIndex(0);
    repeatDays_ = 0;

    if (kind_ == ApptType::DayTitle) {
        // Placeholders for the disabled time controls. They keep both texts readable for
        // TimesValid; the record itself gets fixed times from CurrentRecord.
        times_.start = 0;
        times_.end = 60;
    } else {
        // Without a readable start the day's start is used, and without a readable end one hour
        // after the start. A start at 23:30 is minute 1410 and would give 1470, so the end is
        // capped at kLastMinute.
        const std::optional<int> start = MinutesOfTimeText(r.Start_Time);
        times_.start = start ? *start : context_.DayStartMinutes();
        const std::optional<int> end = MinutesOfTimeText(r.End_Time);
        times_.end = std::min(end ? *end : times_.start + 60, int(TimePair::kLastMinute));
    }
    ShowTimes();

    description_->setText(r.Description);
    // Puts the caret in front, so that a long description shows its beginning.
    description_->setCursorPosition(0);
    notes_->setPlainText(r.Notes);
    ChooseColor(r.Color.isEmpty() ? QStringLiteral("none") : r.Color);
    link_->SetLink(r.Linked_Book, r.Linked_Name);

    const QString lead = r.Lead_Time.isEmpty() ? QStringLiteral("00:00") : r.Lead_Time;
    int leadRow = lead_->findText(lead);
    if (leadRow < 0) {
        // A lead time the list does not offer (set in the preferences) is kept, in its place.
        leadRow = 0;
        while (leadRow < lead_->count() && lead_->itemText(leadRow) < lead) ++leadRow;
        // The place is found by comparing text, which follows the clock as long as the times are
        // zero-padded: "00:20" would go between "00:15" and "00:30". The last position is after
        // the final line.
        lead_->insertItem(leadRow, lead);
    }
    lead_->setCurrentIndex(leadRow);

    ShowCategoryCaptions(categories_, ReadCategoryNames(files_.place.dataDir, CategoryGroup::Appt));
    // A blank mask takes the categories the context supplies, so a new item starts with those.
    ShowCategoryMask(categories_,
                     r.Categories.trimmed().isEmpty() ? context_.ApptCategories() : r.Categories);

    ApplyKind();
    tabs_->setCurrentIndex(MainTab);
    ShowNotesColour();
    loading_ = false;
}

// Sets each control for both kinds, not just for day titles, so the result does not depend on what
// the dialog showed before.
void AppointmentDialog::ApplyKind() {
    const bool title = kind_ == ApptType::DayTitle;
    setWindowTitle(title ? "Day Title" : "Appointment Entry");
    datePanel_->setTitle(title ? "Day Title Date" : "Appointment Date");
    descriptionPanel_->setTitle(title ? "Day Title" : "Description");
    startPanel_->setEnabled(!title);
    endPanel_->setEnabled(!title);
    wholeDay_->setEnabled(!title);
    tabs_->setTabEnabled(LinkingTab, !title);
    colorButtons_.last()->setEnabled(!title);
    dayTitleInfo_->setVisible(title);
}

void AppointmentDialog::NewItem(const ApptRecord& preset) {
    // An empty key marks the item as new: DeleteItem then refuses, and Save does not look for a
    // slot of its own.
    editedKey_.clear();
    stored_ = ApptRecord();
    Prepare(preset);
    ok_->setText("OK");
    delete_->setEnabled(false);
    // The slot of a new item has not been checked yet, so Save must test it even if the user
    // leaves date and time as they are.
    conflictTest_ = true;
}

bool AppointmentDialog::LoadItem(const QString& key) {
    isam::Fields fields;
    QString indexKey, found;
    int result;
    {
        // The inner block ends the busy pointer before the message below can appear.
        BusyPointer busy(host_);
        result = GetRecord(files_, files_.appt, 0, isam::op::Exact, key, indexKey, found, fields);
    }
    ApptRecord r;
    if (result == code::Ok) FromFields(fields, r);
    // Day notes have a dialog of their own.
    if (result != code::Ok || (r.Type != ApptType::Appt && r.Type != ApptType::DayTitle)) {
        host_.Message(kApptMissingText, MsgStyle::Ok + MsgStyle::Information);
        return false;
    }
    Prepare(r);
    // The record as it was read, untouched by the controls. DeleteItem finds its target through
    // it, and StoreAppointment receives it with the key.
    stored_ = r;
    editedKey_ = found.isEmpty() ? key : found;
    ok_->setText("Update");
    delete_->setEnabled(true);
    // The stored item occupies its own slot, so there is nothing to test until its date or time is
    // changed.
    conflictTest_ = false;
    changed_ = false;
    return true;
}

// --- Times -----------------------------------------------------------------------------------

void AppointmentDialog::ShowTimes() {
    for (QScrollBar* bar : startBars_) {
        // Without the block, setting a bar would call StartBarMoved, which calls this method again
        // and marks the item as changed.
        const QSignalBlocker block(bar);
        bar->setValue(times_.start);
    }
    for (QScrollBar* bar : endBars_) {
        const QSignalBlocker block(bar);
        bar->setValue(times_.end);
    }
    const QString start = TimeTextOfMinutes(times_.start, context_.timeStyle);
    const QString end = TimeTextOfMinutes(times_.end, context_.timeStyle);
    // Text that is already right is left alone, because setText would move the caret and clear the
    // modified flag.
    if (startText_->text() != start) startText_->setText(start);
    if (endText_->text() != end) endText_->setText(end);
}

void AppointmentDialog::StartBarMoved(int value) {
    times_.SetStart(value);
    ShowTimes();
    MarkChanged();
}

void AppointmentDialog::EndBarMoved(int value) {
    times_.SetEnd(value);
    ShowTimes();
    MarkChanged();
}

// The step is in minutes and may be negative; the limits are left to TimePair.
void AppointmentDialog::StepTime(bool start, int delta) {
    if (start)
        times_.SetStart(times_.start + delta);
    else
        times_.SetEnd(times_.end + delta);
    ShowTimes();
    MarkChanged();
}

void AppointmentDialog::TimeLeft(bool start) {
    QLineEdit* text = start ? startText_ : endText_;
    // Only typing sets the modified flag, so leaving a box whose text came from ShowTimes does
    // nothing.
    if (!text->isModified()) return;
    // Cleared before the message, which takes the focus and can make the box report
    // editingFinished again; the flag then prevents a second message. Unreadable text stays in the
    // box and times_ keeps its old value.
    text->setModified(false);
    const std::optional<int> minutes = MinutesOfTimeText(text->text());
    if (!minutes) {
        host_.Message(kInvalidTimeText);
        return;
    }
    if (start)
        times_.SetStart(*minutes);
    else
        times_.SetEnd(*minutes);
    ShowTimes();
}

void AppointmentDialog::WholeDayClicked() {
    // Minute 1 is 12:01 AM. Minute 0 is the start that day titles are stored with.
    times_.start = 1;
    times_.end = TimePair::kLastMinute;
    ShowTimes();
    MarkChanged();
}

bool AppointmentDialog::TimesValid() {
    // Tests the texts and not times_, because a rejected entry leaves times_ at its last good
    // value while the box still shows the bad text.
    if (IsValidTime(startText_->text()) && IsValidTime(endText_->text())) return true;
    host_.Message(kInvalidTimeText);
    return false;
}

// --- Other controls --------------------------------------------------------------------------

QDate AppointmentDialog::LabelDate(const QLabel* label) const { return DateOfText(label->text()); }

// The label's text is the only place where the date is kept; LabelDate reads it back when saving.
// Cancelling the picker changes nothing.
void AppointmentDialog::PickInto(QLabel* label, bool appointmentDate) {
    const std::optional<QDate> picked = PickDate(host_, LabelDate(label), label);
    if (!picked) return;
    label->setText(StoredDate(*picked));
    if (appointmentDate) conflictTest_ = true;
    MarkChanged();
}

void AppointmentDialog::RepeatChosen(int index) {
    // The signal also comes when Prepare resets the list, and then no question may appear.
    if (loading_) return;
    MarkChanged();
    const QString type = repeat_->itemText(index);
    if (type == QLatin1String(Repeat::Anniversary)) {
        // Proposes a series of twenty years: for an item opened for 15 March 2024 the last date
        // becomes 15 March 2044. The user can still pick another one.
        through_->setText(StoredDate(openedFor_.addYears(20)));
    } else if (type == QLatin1String(Repeat::EveryNDays)) {
        // The answer is not checked here; Save refuses a count below 1.
        repeatDays_ = RepeatDaysOfAnswer(host_.Input(kRepeatDaysPrompt));
    }
}

void AppointmentDialog::ChooseColor(const QString& name) {
    color_ = name;
    swatch_->setProperty("colorName", name);
    const int index = ColorPaletteIndex(name);
    QPalette palette = swatch_->palette();
    // "none" and names the buttons do not offer show as no colour; the name itself is kept.
    palette.setColor(QPalette::Window, index == kDefaultColor
                                           ? this->palette().color(QPalette::Window)
                                           : PaletteColor(index));
    swatch_->setPalette(palette);
    swatch_->setToolTip(index == kDefaultColor ? QStringLiteral("none") : name);
}

void AppointmentDialog::NotesClicked() {
    if (EditNotesIn(host_, files_.place, notes_, description_->text(), this, loading_, nullptr,
                    context_.print))
        changed_ = true;
    ShowNotesColour();
}

void AppointmentDialog::ShowNotesColour() { oravel::ShowNotesColour(notesButton_, notes_); }

// On the notes page Enter belongs to the text, so OK stops being the default button there.
void AppointmentDialog::TabChanged(int index) { ok_->setDefault(index != NotesTab); }

void AppointmentDialog::MarkChanged() {
    if (!loading_) changed_ = true;
}

bool AppointmentDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == date_) {
            PickInto(date_, true);
            return true;
        }
        if (watched == through_) {
            PickInto(through_, false);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        // The text box and both bars of a panel count as one control, so the same keys step the
        // same time from any of the three.
        const bool start =
            watched == startText_ || watched == startBars_[0] || watched == startBars_[1];
        const bool end = watched == endText_ || watched == endBars_[0] || watched == endBars_[1];
        const bool text = watched == startText_ || watched == endText_;
        if (start || end) {
            // In the text, Left and Right move the caret so a typed time can be corrected.
            int delta = 0;
            switch (static_cast<QKeyEvent*>(event)->key()) {
                case Qt::Key_Right:
                    delta = text ? 0 : 1;
                    break;
                case Qt::Key_Left:
                    delta = text ? 0 : -1;
                    break;
                case Qt::Key_Up:
                    // Up goes to an earlier time and Down to a later one, as in a day list: from
                    // 10:00, Up gives 9:30 and Down 10:30.
                    delta = -30;
                    break;
                case Qt::Key_Down:
                    delta = 30;
                    break;
                default:
                    break;
            }
            // A handled key ends here, or the scroll bar would add its own step. With no delta the
            // event goes on to the control, as Left and Right in the text must.
            if (delta != 0) {
                StepTime(start, delta);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// --- Saving, deleting, closing ---------------------------------------------------------------

ApptRecord AppointmentDialog::CurrentRecord() const {
    ApptRecord r;
    r.Type = kind_;
    r.Categories = CategoryMaskOf(categories_);
    r.Date = date_->text();
    if (kind_ == ApptType::DayTitle) {
        // A day title is stored at midnight and its end time stays empty, whatever the disabled
        // time controls show.
        r.Start_Time = QStringLiteral("12:00 AM");
    } else {
        r.Start_Time = startText_->text();
        r.End_Time = endText_->text();
    }
    r.Description = description_->text();
    r.Notes = notes_->toPlainText();
    r.Color = color_;
    r.Linked_Name = link_->LinkName().trimmed();
    r.Linked_Book = link_->Book();
    r.Lead_Time = lead_->currentText();
    return r;
}

bool AppointmentDialog::Save() {
    // A time typed but not yet left counts as left.
    for (QLineEdit* text : {startText_, endText_}) {
        if (!text->isModified()) continue;
        // Stops at unreadable text and leaves the report to TimesValid; calling TimeLeft as well
        // would show the same message twice.
        if (!MinutesOfTimeText(text->text())) break;
        TimeLeft(text == startText_);
    }
    if (!TimesValid()) return false;
    // Rewrites the texts from times_, so that the two agree: the record takes its times from the
    // texts, while the start passed on below comes from times_.
    if (kind_ != ApptType::DayTitle) ShowTimes();
    if (description_->text().trimmed().isEmpty()) {
        host_.Message(kBlankDescriptionText);
        tabs_->setCurrentIndex(MainTab);
        description_->setFocus();
        return false;
    }
    const QString repeatType = repeat_->currentText();
    if (repeatType == QLatin1String(Repeat::EveryNDays) && repeatDays_ < 1) {
        host_.Message(kBadRepeatDaysMessage, MsgStyle::Ok + MsgStyle::Exclamation);
        tabs_->setCurrentIndex(RepeatTab);
        return false;
    }
    const ApptRecord r = CurrentRecord();
    const QDate first = LabelDate(date_);
    const QDate through = LabelDate(through_);
    // Minute 615 gives 615 / 60 = 10 and 615 % 60 = 15, so 10:15.
    const QTime start =
        kind_ == ApptType::DayTitle ? QTime(0, 0) : QTime(times_.start / 60, times_.start % 60);
    // The stored record itself is no conflict: it is replaced.
    const bool ownSlot =
        !editedKey_.isEmpty() && ApptRecordKey(r).compare(editedKey_, Qt::CaseInsensitive) == 0;
    // The test is on for a new item and after a change of date or time. Editing just the
    // description of a stored item therefore skips it.
    if (conflictTest_ && !ownSlot && IsTimeSlotTaken(files_, first, start)) {
        host_.Message(kind_ == ApptType::DayTitle ? QString(kDayTitleTakenText) + r.Date
                                                  : QString(kApptTakenText) + r.Date +
                                                        QStringLiteral(" at ") + r.Start_Time);
        return false;
    }

    // When a receiver is set, the checked record goes to it with the repeat type and last date;
    // nothing is stored from here and the schedule is not refilled.
    if (send_) {
        send_(r, repeatType, through);
        conflictTest_ = false;
        QDialog::done(QDialog::Accepted);
        return true;
    }
    // For a new item editedKey_ and stored_ are empty; otherwise they name the record to be
    // replaced.
    const SeriesResult result = StoreAppointment(files_, r, repeatType, repeatDays_, first, through,
                                                 start, editedKey_, stored_);
    if (result.refused || result.firstCode != code::Ok) {
        // The walker has said why; what was typed stays in the dialog.
        return false;
    }
    conflictTest_ = false;
    changed_ = false;
    QDialog::done(QDialog::Accepted);
    context_.Refill();
    return true;
}

bool AppointmentDialog::DeleteItem() {
    // A new item has no stored record to delete.
    if (editedKey_.isEmpty()) return false;
    if (!TimesValid()) return false;
    // The walker asks, for a group once it has counted what will go.
    const QString repeatType = repeat_->currentText();
    // The series starts at the stored record, whatever the date and time controls now say:
    // deleting must never hit another appointment in a slot typed meanwhile.
    ApptRecord r = stored_;
    const QDate first = DateOfText(stored_.Date);
    // Midnight serves for day titles, and also for an appointment whose stored time cannot be
    // read.
    QTime start(0, 0);
    if (kind_ != ApptType::DayTitle) {
        const std::optional<int> minutes = MinutesOfTimeText(stored_.Start_Time);
        if (minutes) start = QTime(*minutes / 60, *minutes % 60);
    }
    // The repeat type, day count and last date come from the controls, as the stored record does
    // not hold them. A refused or cancelled run leaves the dialog open.
    const SeriesResult result = DeleteAppointmentSeries(files_, r, repeatType, repeatDays_, first,
                                                        LabelDate(through_), start);
    if (result.refused || result.cancelled) return false;
    conflictTest_ = false;
    QDialog::done(QDialog::Accepted);
    context_.Refill();
    return true;
}

void AppointmentDialog::CancelClicked() {
    // An unchanged item closes without a question. When SaveInsteadOfCancel returns true the
    // method ends, and closing is left to Save, which keeps the dialog open if it fails.
    if (changed_ &&
        SaveInsteadOfCancel(host_, kUnsavedRecordText, MsgStyle::YesNo, [this] { return Save(); }))
        return;
    conflictTest_ = false;
    // Calls done() directly, because reject() is overridden to come back to this method and would
    // recurse.
    QDialog::done(QDialog::Rejected);
}

// Escape and the window's close box reach a dialog through reject(), so they ask about unsaved
// changes just as Cancel does.
void AppointmentDialog::reject() { CancelClicked(); }

// Saves the item and, if that worked, opens an empty entry for the next one. With send_ set the
// item is still handed over, but no further entry follows.
void AppointmentDialog::F8Pressed() {
    // Alt+A is the main window's "Add &Appointment".
    SaveThenOpenNext(
        this, !send_, [this] { return Save(); }, Qt::Key_A, "a");
}

// --- Entry points ----------------------------------------------------------------------------

void EditAppointment(ScheduleContext& context, const QString& key, QWidget* parent) {
    RunOnStored<AppointmentDialog>(context, key, parent);
}

void NewAppointment(ScheduleContext& context, const ApptRecord& preset, QWidget* parent) {
    RunOnNew<AppointmentDialog>(context, preset, parent);
}

}  // namespace oravel
