/*
 * Lets the person build, save, run, print and export reports on appointments, to-do items or one
 * of two phone books. The controls of the tabs hold the definition: LoadReport fills them from the
 * report file, and Definition and RunOf read them back for saving and running. Opening the last
 * tab calls Execute, which checks the input, saves a named report and hands the generated
 * ReportGrid to model_. Sorting, moving, hiding, exporting and printing then work on that grid.
 * Notes are fetched row by row through NotesOfRow, from the keys in keys_ and the source in
 * executed_.
 */
#include "ui/output/report_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

#include "output/export_logic.h"
#include "platform/fs/file_modes.h"
#include "platform/text/datetext.h"
#include "store/conversion.h"
#include "store/main_state.h"
#include "ui/dialogs/file_chooser.h"
#include "ui/dialogs/progress_window.h"
#include "ui/schedule/date_picker.h"

namespace oravel {
namespace {

const QString kTitle = QStringLiteral("Report");

// The progress of a long execution: events run between its steps, so the window stays live,
// and Cancel stops it with the rows read so far.
class ExecutionProgress : public ReportProgress {
  public:
    ExecutionProgress(Host& host, QLabel* status, QWidget* parent)
        : host_(host),
          status_(status),
          window_(QStringLiteral("Reading the records..."), "ReportProgress", parent) {}
    // Called by the generator as it reads; false asks it to stop. Cancelled() is read after
    // ProcessEvents, so a click on Cancel that was waiting in the queue counts in this same step.
    bool Continue(int read, int total) override {
        status_->setText(QStringLiteral("Reading/formating record # %1").arg(read));
        window_.Continue(read, total);
        host_.ProcessEvents();
        return !window_.Cancelled();
    }

  private:
    // The host and the label are borrowed from the report window and must outlive this object;
    // Execute ensures that by keeping it in a local block.
    Host& host_;
    QLabel* status_;
    ProgressWindow window_;
};

QLineEdit* Box(QWidget* owner, const char* name) {
    auto* box = new QLineEdit(owner);
    box->setObjectName(name);
    return box;
}

QPushButton* Button(QWidget* owner, const char* name, const QString& text) {
    auto* button = new QPushButton(text, owner);
    button->setObjectName(name);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
    // would then press one of them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// The order of the steps counts. The measure factor is read before BuildControls, which words the
// measure label by it; BuildMenus needs the layout made in BuildControls; and ChooseSource comes
// last because it fills the finished controls.
ReportWindow::ReportWindow(MainState& state, std::function<bool(int)> showBook, QWidget* parent)
    : QDialog(parent),
      state_(state),
      host_(state.files.host),
      showBook_(std::move(showBook)),
      print_(state, this) {
    setObjectName("Report");
    setWindowTitle("Oravel Report Writer");
    workbookDir = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                  "/oravel/workbooks";
    factor_ = MeasureFactor(state_.files.place);
    BuildControls();
    BuildMenus();
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F12), this), &QShortcut::activated, this,
            &ReportWindow::Reindex);
    model_.SetGrid(ReportGrid::Blank(20, 40));
    // The result is dropped here because Execute begins the key file again for each report that
    // gets as far as reading records, and asks keys_.Failed() afterwards.
    if (scratch_.isValid()) (void)keys_.Begin(scratch_.filePath(kNotesKeyFile));
    landscape_->setChecked(true);
    // setChecked does not emit clicked, so the handler that would fill in the page values does not
    // run and they are set by hand.
    SetPageDefaults(false);
    ChooseSource(ReportSource::Appt);
}

// Covers a window that is destroyed without passing through done(), which removes the key file on
// the ordinary ways of closing.
ReportWindow::~ReportWindow() { keys_.Remove(); }

// Where code also sets a control, the handler hangs on a signal that only the person's action
// sends: clicked, activated or idClicked. LoadReport and ChooseSource can therefore fill the
// controls without setting off those handlers. The tabs' currentChanged has no such form, so it is
// guarded by loading_ instead.
void ReportWindow::BuildControls() {
    auto* layout = new QVBoxLayout(this);
    auto* sourceRow = new QHBoxLayout;
    sources_ = new QButtonGroup(this);
    const char* captions[] = {"&Appointment", "&ToDo List", "&White Page", "&Yellow Page"};
    for (int i = 0; i < 4; ++i) {
        QPushButton* b = Button(this, "", captions[i]);
        b->setObjectName(QStringLiteral("database%1").arg(i));
        b->setCheckable(true);
        // The button's id is cast straight to ReportSource in the handler below, so the captions
        // have to stay in the order of that enum's values.
        sources_->addButton(b, i);
        sourceRow->addWidget(b);
    }
    connect(sources_, &QButtonGroup::idClicked, this,
            [this](int id) { ChooseSource(ReportSource(id)); });
    layout->addLayout(sourceRow);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("VSIndexTab1");
    layout->addWidget(tabs_, 1);

    // Select/Create Report.
    auto* select = new QWidget;
    auto* sl = new QGridLayout(select);
    reportName_ = new QComboBox(select);
    reportName_->setObjectName("RptName");
    reportName_->setEditable(true);
    // A name typed with Enter does not join the list by itself. Names come from the report file
    // through FillReportNames, so the list shows what is really saved.
    reportName_->setInsertPolicy(QComboBox::NoInsert);
    reportName_->installEventFilter(this);
    connect(reportName_, &QComboBox::activated, this,
            [this](int index) { LoadReport(reportName_->itemText(index)); });
    QPushButton* deleteReport = Button(select, "DeleteReport", "Delete Report");
    connect(deleteReport, &QPushButton::clicked, this, &ReportWindow::DeleteReport);
    sl->addWidget(new QLabel("Report Name"), 0, 0);
    sl->addWidget(reportName_, 0, 1, 1, 2);
    sl->addWidget(deleteReport, 0, 3);
    available_ = new QListWidget(select);
    available_->setObjectName("FieldsList");
    selected_ = new QListWidget(select);
    selected_->setObjectName("SelectedList");
    connect(available_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { AddFieldAt(available_->row(item)); });
    connect(selected_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { RemoveFieldAt(selected_->row(item)); });
    auto* moves = new QVBoxLayout;
    QPushButton* addAll = Button(select, "AddAllFields", "--->>");
    QPushButton* add = Button(select, "AddField", "---->");
    QPushButton* remove = Button(select, "RemoveField", "<----");
    QPushButton* removeAll = Button(select, "RemoveAll", "<<---");
    QPushButton* up = Button(select, "MoveUp", "Up");
    QPushButton* down = Button(select, "MoveDown", "Down");
    for (QPushButton* b : {addAll, add, remove, removeAll, up, down}) moves->addWidget(b);
    // Taking row 0 each time keeps the fields in their listed order and ends when the list is
    // empty, because AddFieldAt removes the row it adds.
    connect(addAll, &QPushButton::clicked, this, [this] {
        while (available_->count()) AddFieldAt(0);
    });
    // currentRow() is -1 while nothing is current; AddFieldAt and RemoveFieldAt turn that away
    // themselves, so the buttons need no check of their own.
    connect(add, &QPushButton::clicked, this, [this] { AddFieldAt(available_->currentRow()); });
    connect(remove, &QPushButton::clicked, this,
            [this] { RemoveFieldAt(selected_->currentRow()); });
    connect(removeAll, &QPushButton::clicked, this, &ReportWindow::RemoveAllFields);
    connect(up, &QPushButton::clicked, this, [this] { MoveSelected(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveSelected(1); });
    sortBy_ = new QComboBox(select);
    sortBy_->setObjectName("SortByList");
    sl->addWidget(new QLabel("Available Fields"), 1, 0);
    sl->addWidget(new QLabel("Selected Fields"), 1, 2);
    sl->addWidget(available_, 2, 0);
    sl->addLayout(moves, 2, 1);
    sl->addWidget(selected_, 2, 2);
    sl->addWidget(new QLabel("Sort By"), 3, 0);
    sl->addWidget(sortBy_, 3, 1, 1, 2);
    tabs_->addTab(select, "&Select/Create Report");

    // Record Selections.
    auto* selections = new QWidget;
    auto* rl = new QGridLayout(selections);
    compareField_ = new QComboBox(selections);
    compareField_->setObjectName("CompareField");
    // Picking another field makes the old comparison values pointless, so they are cleared, but
    // only while no report name is entered. With a name in the box the values belong to that
    // report and stay.
    connect(compareField_, &QComboBox::activated, this, [this] {
        if (!reportName_->currentText().trimmed().isEmpty()) return;
        for (QLineEdit* box : {fromValue_, thruValue_, equalsValue_, containsValue_}) box->clear();
    });
    compareField_->installEventFilter(this);
    fromValue_ = Box(selections, "FromStringVal");
    thruValue_ = Box(selections, "ThruStringVal");
    equalsValue_ = Box(selections, "EqualVal");
    containsValue_ = Box(selections, "ContainsVal");
    fromDate_ = Box(selections, "FromDate");
    thruDate_ = Box(selections, "ThruDate");
    const std::pair<const char*, QWidget*> rows[] = {{"Compare Field", compareField_},
                                                     {"Field Value From...", fromValue_},
                                                     {"Field Value Thru...", thruValue_},
                                                     {"Field Equals", equalsValue_},
                                                     {"Field Contains", containsValue_},
                                                     {"From Date", fromDate_},
                                                     {"Thru Date", thruDate_}};
    // `row` counts on through both loops' layouts: after the seven rows here it is 7, so the
    // category page spans rows 0 to 6 and the AND/OR buttons go into row 7.
    int row = 0;
    for (const auto& [label, control] : rows) {
        rl->addWidget(new QLabel(label), row, 0);
        rl->addWidget(control, row++, 1);
    }
    // This check tells the person early. Execute repeats it, so a wrong date that is left in the
    // box still stops the run.
    for (QLineEdit* date : {fromDate_, thruDate_})
        connect(date, &QLineEdit::editingFinished, this, [this, date] { CheckDate(date); });
    // The callback is empty because nothing follows a change at once; RunOf and Definition read
    // the mask from the boxes when they need it.
    QWidget* categoryPage = BuildCategoryPage(categories_, this, [] {});
    rl->addWidget(categoryPage, 0, 2, row, 1);
    andLogic_ = new QRadioButton("AND", selections);
    andLogic_->setObjectName("AndLogic");
    orLogic_ = new QRadioButton("OR", selections);
    orLogic_->setObjectName("OrLogic");
    auto* logic = new QHBoxLayout;
    logic->addWidget(andLogic_);
    logic->addWidget(orLogic_);
    rl->addLayout(logic, row, 2);
    tabs_->addTab(selections, "Record Se&lections");

    // Page Layout.
    auto* pageTab = new QWidget;
    auto* pl = new QGridLayout(pageTab);
    portrait_ = new QRadioButton("Portrait", pageTab);
    portrait_->setObjectName("PortraitVal");
    landscape_ = new QRadioButton("Landscape", pageTab);
    landscape_->setObjectName("Landscapeval");
    // A click on an orientation replaces the four lengths and the font size with that
    // orientation's defaults, including values typed before. Loading a report sets the button in
    // code and so keeps the report's own values.
    connect(portrait_, &QRadioButton::clicked, this, [this] { SetPageDefaults(true); });
    connect(landscape_, &QRadioButton::clicked, this, [this] { SetPageDefaults(false); });
    length_ = Box(pageTab, "OutputLength");
    width_ = Box(pageTab, "OutputWidth");
    top_ = Box(pageTab, "TopMargin");
    left_ = Box(pageTab, "LeftMargin");
    fontName_ = new QComboBox(pageTab);
    fontName_->setObjectName("FontName");
    fontName_->setEditable(true);
    fontName_->installEventFilter(this);
    fontSize_ = Box(pageTab, "FontSize");
    measure_ = new QLabel(
        factor_ == 1 ? "All Dimensions in Inches" : "All Dimensions in Millimeters", pageTab);
    measure_->setObjectName("Measure");
    pl->addWidget(portrait_, 0, 0);
    pl->addWidget(landscape_, 0, 1);
    const std::pair<const char*, QWidget*> pageRows[] = {
        {"Output Length", length_}, {"Output Width", width_}, {"Top Margin", top_},
        {"Left Margin", left_},     {"Font Name", fontName_}, {"Font Size", fontSize_}};
    row = 1;
    for (const auto& [label, control] : pageRows) {
        pl->addWidget(new QLabel(label), row, 0);
        pl->addWidget(control, row++, 1);
    }
    pl->addWidget(measure_, row, 0, 1, 2);
    tabs_->addTab(pageTab, "Page &Layout");
    // The grid fills the last tab, so an executed report has the window's room.
    auto* executePage = new QWidget;
    auto* executeLayout = new QVBoxLayout(executePage);
    executeLayout->setContentsMargins(0, 0, 0, 0);
    tabs_->addTab(executePage, "E&xecute Report");
    // The last tab acts as the run button. The signal does not come for a tab that is already
    // shown, so running again from here means leaving the tab and coming back.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        static const char* texts[] = {"Select / Create  Report ...", "Record Selection",
                                      "Page Layout"};
        if (loading_) return;
        // `texts` has entries for the first three tabs only; index 3 must not reach it.
        if (index < 3)
            status_->setText(texts[index]);
        else
            Execute();
    });

    grid_ = new QTableView(executePage);
    grid_->setObjectName("Grid");
    grid_->setModel(&model_);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setSectionsMovable(true);
    grid_->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A dragged header moves the column in the grid itself, so the exports see the new order.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionMoved, this,
            [this](int, int from, int to) {
                QHeaderView* header = grid_->horizontalHeader();
                // Moving the section back would emit sectionMoved again and call this handler from
                // within itself.
                const QSignalBlocker block(header);
                header->moveSection(to, from);
                MoveColumn(from, to);
            });
    executeLayout->addWidget(grid_);

    status_ = new QLabel(this);
    status_->setObjectName("StatusText");
    layout->addWidget(status_);
    auto* buttons = new QHBoxLayout;
    printButton_ = Button(this, "PrintButton", "&Print");
    exportAscii_ = Button(this, "ExportAscii", "Export &Ascii");
    excel_ = Button(this, "ExcelExport", "E&xcel 5 DDE");
    QPushButton* close = Button(this, "CloseButton", "Close");
    for (QPushButton* b : {printButton_, exportAscii_, excel_, close}) buttons->addWidget(b);
    // Hidden until Execute has put a report into the grid; once shown there they stay, also after
    // a change of source.
    for (QPushButton* b : {printButton_, exportAscii_, excel_}) b->hide();
    connect(printButton_, &QPushButton::clicked, this, &ReportWindow::PrintReport);
    connect(exportAscii_, &QPushButton::clicked, this, [this] { ExportAscii(); });
    connect(excel_, &QPushButton::clicked, this, &ReportWindow::ExportWorkbook);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addLayout(buttons);

    // Maps a control to the line shown in the status label while it has the focus. The keys are
    // also the list of controls that get the event filter, so a new hint needs an entry here and
    // nothing more.
    hints_ = {
        {available_, "Double Click on a field to include in on the report."},
        {selected_, "Double Click on a field to remove it from the report."},
        {compareField_, "This is the field that will control your record selection."},
        {containsValue_, "Field being compared must CONTAIN this value."},
        {equalsValue_, "Field being compared must be EQUAL to this value."},
        {fromValue_, "Used in Conjunction with 'Field Value Thru'."},
        {thruValue_, "Used in Conjunction with 'Field Value From'."},
        {fromDate_,
         "Enter any valid date ... if not supplied, all records before 'Thru Date' "
         "will be included."},
        {thruDate_,
         "Enter any valid date ... if not supplied, all records after 'From Date' "
         "will be included."},
        {sortBy_, "This is the Field on which to Sort"},
        {fontSize_, "Type a Valid Font Size.... Font Size 6 to 14 are typical choices"},
        {length_, "The Physical Length of your Paper"},
        {width_, "The Physical Width of your Paper"},
    };
    // compareField_ already has this filter from above. Qt keeps one entry per filter object, so
    // its events still arrive here once.
    for (QObject* control : hints_.keys()) control->installEventFilter(this);
}

// Must run after BuildControls, since layout() is null until the window has its layout.
void ReportWindow::BuildMenus() {
    auto* bar = new QMenuBar(this);
    layout()->setMenuBar(bar);
    // Makes one menu entry with an object name and a handler. The handlers take no argument, so
    // the triggered signal's checked flag is dropped, and the save commands are called without a
    // path and ask for one.
    auto action = [this](QMenu* menu, const char* name, const QString& text,
                         std::function<void()> run) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    QMenu* file = bar->addMenu("&File");
    file->setObjectName("mnuFile");
    action(file, "mnuSaveWks", "Save as Lotus WKS File", [this] { SaveWorksheet(); });
    action(file, "mnuSaveText", "Save as Text File", [this] { SaveTextFile(); });
    action(file, "mnuPrinterSetup", "Printer Setup", [this] { print_.PrinterSetup(); });
    action(file, "mnuClose", "Close", [this] { reject(); });
    QMenu* edit = bar->addMenu("&Edit");
    edit->setObjectName("mnuEdit");
    action(edit, "mnuDeleteRow", "Delete Current Row", [this] {
        // There may be no current cell, for instance before anything in the grid was clicked; the
        // command then does nothing. The column and sort commands below use the same check.
        if (grid_->currentIndex().isValid()) model_.RemoveRow(grid_->currentIndex().row());
    });
    action(edit, "mnuDeleteColumn", "Delete Current Column", [this] {
        if (grid_->currentIndex().isValid()) HideColumn(grid_->currentIndex().column());
    });
    action(edit, "mnuCopySelection", "Copy Selection to Clipboard",
           [this] { CopyToClipboard(false); });
    action(edit, "mnuCopyAll", "Copy ALL to Clipboard", [this] { CopyToClipboard(true); });
    QMenu* sort = bar->addMenu("Column-Sort");
    sort->setObjectName("mnuColumnSort");
    const std::pair<const char*, ColumnSort> sorts[] = {
        {"Numeric Ascending", ColumnSort::NumericAscending},
        {"Numeric Descending", ColumnSort::NumericDescending},
        {"Alphabetic Ascending", ColumnSort::AlphaAscending},
        {"Alphabetic Descending", ColumnSort::AlphaDescending},
        {"Date Ascending", ColumnSort::DateAscending},
        {"Date Descending", ColumnSort::DateDescending}};
    int n = 0;
    for (const auto& [text, how] : sorts) {
        // Gives the names mnuSort0 to mnuSort5 in the order of the table, so inserting a sort in
        // the middle renames those after it.
        const QByteArray name = "mnuSort" + QByteArray::number(n++);
        action(sort, name.constData(), text, [this, how] {
            if (grid_->currentIndex().isValid()) SortColumn(grid_->currentIndex().column(), how);
        });
    }
}

// Serves several controls at once: the hints, the Notes advice, the date picker, the font list and
// the Delete key. The branches that do not return let the event go on to the control; the double
// click and the Delete key are used up here.
bool ReportWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && hints_.contains(watched))
        status_->setText(hints_.value(watched));
    if (event->type() == QEvent::FocusOut && hints_.contains(watched)) status_->clear();
    // Shown on leaving the field rather than on choosing it, so the advice comes just before the
    // person moves on to the value boxes.
    if (watched == compareField_ && event->type() == QEvent::FocusOut &&
        compareField_->currentText() == QLatin1String("Notes"))
        host_.Message(
            "Place '*.*' in the 'Field Value Contains' text box to select all records "
            "with anything in their NOTES.");
    if ((watched == fromDate_ || watched == thruDate_) &&
        event->type() == QEvent::MouseButtonDblClick) {
        PickDateInto(host_, *static_cast<QLineEdit*>(watched));
        // Keeps the line edit from handling the double click as well, which would select a word in
        // it.
        return true;
    }
    if (watched == fontName_ && event->type() == QEvent::FocusIn) {
        // clear() also empties the edit text of an editable combo box, so the current font is
        // saved first and put back. A font that is not installed survives this, since an editable
        // box accepts text outside its list.
        const QString current = fontName_->currentText();
        fontName_->clear();
        fontName_->addItems(QFontDatabase::families());
        fontName_->setCurrentText(current);
    }
    // In the name box Delete therefore asks to delete the whole report instead of erasing a
    // character; Backspace is not touched.
    if (watched == reportName_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        DeleteReport();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Closing by button, menu or Escape ends here, because reject() calls done(). The keys of the
// notes go with the window, and a later Execute would begin them anew.
void ReportWindow::done(int result) {
    keys_.Remove();
    QDialog::done(result);
}

// Starts over for another source: blank grid, first tab, its own labels, fields, categories and
// report names, and empty selection values. The page layout is left as it is, since it does not
// depend on the source.
void ReportWindow::ChooseSource(ReportSource source) {
    source_ = source;
    // Needed for calls that do not come from a button, such as the constructor's. setChecked does
    // not emit idClicked, so this does not call the method again.
    sources_->button(int(source))->setChecked(true);
    model_.SetGrid(ReportGrid::Blank(20, 40));
    // The view keeps its hidden columns by position, so those of the previous report have to be
    // shown again for the new grid.
    for (int c = 0; c < model_.columnCount(); ++c) grid_->setColumnHidden(c, false);
    QPalette palette = grid_->palette();
    palette.setColor(QPalette::Base,
                     source == ReportSource::Yellow ? QColor(255, 255, 224) : QColor(Qt::white));
    grid_->setPalette(palette);
    // Returning to the first tab would make the currentChanged handler write its status text. The
    // flag keeps it quiet and has to be reset right away, or the last tab would no longer run
    // reports.
    loading_ = true;
    tabs_->setCurrentIndex(0);
    loading_ = false;
    // Must come before FillLists, which builds the field names from these labels; RunOf passes the
    // same labels to the generator.
    labels_ = ReadCustomLabels(state_.files.place, source);
    FillLists();
    ShowCategoryCaptions(categories_, ReportCategoryNames(state_.files, source));
    ShowCategoryMask(categories_, QString(18, u'0'));
    FillReportNames();
    for (QLineEdit* box :
         {fromDate_, thruDate_, fromValue_, thruValue_, equalsValue_, containsValue_})
        box->clear();
    // For the phone books the date boxes are disabled. They were emptied just above, so RunOf
    // passes no dates left over from a dated source.
    const bool dated = !IsPhoneSource(source);
    fromDate_->setEnabled(dated);
    thruDate_->setEnabled(dated);
    andLogic_->setChecked(true);
}

// Puts the field controls back to the start: everything available, nothing selected, no sort and
// no comparison. LoadReport relies on this to begin from the full list.
void ReportWindow::FillLists() {
    available_->clear();
    available_->addItems(AvailableFields(source_, labels_));
    selected_->clear();
    sortBy_->clear();
    compareField_->clear();
    compareField_->addItems(CompareFields(source_, labels_));
    // Filling an empty combo box makes its first entry current. Without this line a report that
    // compares nothing would be run as if it compared that field.
    compareField_->setCurrentIndex(-1);
}

// Reads the file anew each time and lists the names saved for the current source. A refused file
// leaves the list empty after the message. The name box is emptied too, so a caller that wants to
// keep a name has to set it again, as SaveCurrent does.
void ReportWindow::FillReportNames() {
    const QString path = state_.files.place.dataDir + kReportFile;
    const ReportFileContent content = ReadReportFile(path);
    reportName_->clear();
    if (content.Refused()) {
        host_.Message(content.problem, MsgStyle::Exclamation, kTitle);
        return;
    }
    reportName_->addItems(content.NamesOf(SourceCode(source_)));
    reportName_->setCurrentIndex(-1);
    reportName_->setEditText(QString());
}

// Sets the lengths and the font size of an orientation, shown in the person's unit. A font name
// that is already there is kept; "Arial" goes in only when the box is empty.
void ReportWindow::SetPageDefaults(bool portrait) {
    const PageValues v = PageDefaults(portrait);
    length_->setText(ShownPageValue(v.length, factor_));
    width_->setText(ShownPageValue(v.width, factor_));
    top_->setText(ShownPageValue(v.top, factor_));
    left_->setText(ShownPageValue(v.left, factor_));
    fontSize_->setText(v.fontSize);
    if (fontName_->currentText().isEmpty()) fontName_->setEditText("Arial");
}

void ReportWindow::AddFieldAt(int row) {
    if (row < 0 || row >= available_->count()) return;
    // takeItem hands the item over to the caller, so it is freed here on leaving; its text goes on
    // into a new item of the other list.
    const std::unique_ptr<QListWidgetItem> taken(available_->takeItem(row));
    const QString field = taken->text();
    selected_->addItem(field);
    // The sort list never offers "Notes", whether filled field by field or from a saved
    // report, so a saved sort position means the same field either way.
    if (field != QLatin1String("Notes")) sortBy_->addItem(field);
    // The first entry added to an empty combo box becomes current by itself, which would look like
    // a chosen sort. The reset also means that adding a field drops a sort chosen earlier.
    sortBy_->setCurrentIndex(-1);
}

// The field goes to the end of the available list, not back to its first place. "Notes" is never
// in the sort list, so findText gives -1 for it and nothing is removed there.
void ReportWindow::RemoveFieldAt(int row) {
    if (row < 0 || row >= selected_->count()) return;
    const QString field = selected_->item(row)->text();
    delete selected_->takeItem(row);
    available_->addItem(field);
    const int sortRow = sortBy_->findText(field);
    if (sortRow >= 0) sortBy_->removeItem(sortRow);
}

void ReportWindow::RemoveAllFields() {
    while (selected_->count()) RemoveFieldAt(0);
    sortBy_->clear();
}

// Moves the current field by one place; `step` is -1 or 1. With three fields, row 0 and step 1 go
// to place 1, while row 2 and step 1 would give 3 and are refused. Without a current row, -1 + 1
// would give the valid place 0, hence the separate test of `row`.
void ReportWindow::MoveSelected(int step) {
    const int row = selected_->currentRow();
    const int to = row + step;
    if (row < 0 || to < 0 || to >= selected_->count()) return;
    QListWidgetItem* item = selected_->takeItem(row);
    selected_->insertItem(to, item);
    // Keeps the moved field current, so that repeated clicks carry the same field on.
    selected_->setCurrentRow(to);
}

// An empty box counts as valid and means no limit on that side. Text that parses but contains no
// date is refused like text that does not parse. Today's date is handed to the parser as its
// reference.
bool ReportWindow::CheckDate(QLineEdit* box) {
    const QString text = box->text().trimmed();
    if (text.isEmpty()) return true;
    const auto parsed = ParseDateTime(text, host_.Now().date());
    if (parsed && parsed->date) return true;
    host_.Message("Invalid Date", MsgStyle::Exclamation, kTitle);
    box->setFocus();
    return false;
}

// Takes a snapshot of the controls, so the generator does not depend on them while events run
// during the execution. Fields are passed by their shown names here, whereas Definition stores the
// sort and compare fields by position.
ReportRun ReportWindow::RunOf() const {
    ReportRun run;
    run.source = source_;
    for (int i = 0; i < selected_->count(); ++i) run.fields << selected_->item(i)->text();
    run.compareField = compareField_->currentText();
    run.fromValue = fromValue_->text();
    run.thruValue = thruValue_->text();
    run.equalsValue = equalsValue_->text();
    run.containsValue = containsValue_->text();
    run.fromDate = fromDate_->text();
    run.thruDate = thruDate_->text();
    run.categoryMask = CategoryMaskOf(categories_);
    run.orLogic = orLogic_->isChecked();
    run.customLabels = labels_;
    run.categoryNames = ReportCategoryNames(state_.files, source_);
    return run;
}

// Collects what the report file keeps. Lengths are converted from the shown unit back to the
// stored one, the inverse of what LoadReport does, and -1 stands for no sort or no compare field.
ReportDef ReportWindow::Definition() const {
    ReportDef d;
    d.kind = SourceCode(source_);
    d.name = reportName_->currentText().trimmed();
    d.sortField = sortBy_->currentIndex();
    d.compareField = compareField_->currentIndex();
    d.portrait = portrait_->isChecked();
    d.pageLength = StoredPageValue(length_->text(), factor_);
    d.pageWidth = StoredPageValue(width_->text(), factor_);
    d.marginTop = StoredPageValue(top_->text(), factor_);
    d.marginLeft = StoredPageValue(left_->text(), factor_);
    d.fontName = fontName_->currentText();
    d.fontSize = fontSize_->text();
    d.fromDate = fromDate_->text();
    d.thruDate = thruDate_->text();
    d.fromString = fromValue_->text();
    d.thruString = thruValue_->text();
    d.equalValue = equalsValue_->text();
    d.containsValue = containsValue_->text();
    for (int i = 0; i < selected_->count(); ++i) d.fields << selected_->item(i)->text();
    d.logic = orLogic_->isChecked() ? "or" : "and";
    d.categoryMask = CategoryMaskOf(categories_);
    return d;
}

void ReportWindow::SaveCurrent() {
    const ReportDef d = Definition();
    // This is a notice, not a stop: the definition is still handed over for saving, and the run
    // goes on with every selected field because RunOf reads the list itself.
    if (d.fields.size() > kReportFieldsSaved)
        host_.Message(
            "This Report Exceeds 30 Fields.  The Report will be displayed on the screen "
            "as requested but extra fields definitions will not be saved.");
    QString problem, kept;
    if (!SaveReportDef(state_.files.place.dataDir + kReportFile, d, problem, &kept)) {
        host_.Message(problem, MsgStyle::Exclamation, kTitle);
        return;
    }
    if (!kept.isEmpty())
        host_.Message(QStringLiteral("The damaged report file was kept as \"%1\"; a new one holds "
                                     "this report.")
                          .arg(kept),
                      MsgStyle::Exclamation, kTitle);
    FillReportNames();
    // FillReportNames has emptied the name box. Without the name the report would be printed
    // without its title and would not be saved on the next run.
    reportName_->setEditText(d.name);
}

// Find counts from 1 and gives 0 when the source has no report of that name, so record 3 is
// records[2]. An unknown name leaves the controls as they are.
void ReportWindow::LoadReport(const QString& name) {
    const ReportFileContent content = ReadReportFile(state_.files.place.dataDir + kReportFile);
    const int number = content.Find(SourceCode(source_), name);
    if (number == 0) return;
    const ReportDef d = content.records[number - 1];
    FillLists();
    for (const QString& field : d.fields) {
        // A saved field that the available list does not know, for example after its label was
        // changed, is still added to the selected ones; it just has nothing to be taken from.
        const QList<QListWidgetItem*> found = available_->findItems(field, Qt::MatchExactly);
        if (!found.isEmpty()) delete available_->takeItem(available_->row(found.first()));
        selected_->addItem(field);
        if (field != QLatin1String("Notes")) sortBy_->addItem(field);
    }
    // Positions from the file are checked against the lists as they are now; one that no longer
    // fits becomes -1, meaning none.
    sortBy_->setCurrentIndex(d.sortField >= 0 && d.sortField < sortBy_->count() ? d.sortField : -1);
    compareField_->setCurrentIndex(
        d.compareField >= 0 && d.compareField < compareField_->count() ? d.compareField : -1);
    fromDate_->setText(d.fromDate);
    thruDate_->setText(d.thruDate);
    (d.portrait ? portrait_ : landscape_)->setChecked(true);
    length_->setText(ShownPageValue(d.pageLength, factor_));
    width_->setText(ShownPageValue(d.pageWidth, factor_));
    top_->setText(ShownPageValue(d.marginTop, factor_));
    left_->setText(ShownPageValue(d.marginLeft, factor_));
    fontName_->setEditText(d.fontName);
    fontSize_->setText(d.fontSize);
    fromValue_->setText(d.fromString);
    thruValue_->setText(d.thruString);
    equalsValue_->setText(d.equalValue);
    containsValue_->setText(d.containsValue);
    (d.logic.compare("or", Qt::CaseInsensitive) == 0 ? orLogic_ : andLogic_)->setChecked(true);
    ShowCategoryMask(categories_, d.categoryMask);
    reportName_->setEditText(d.name);
}

// Without a name, or with any answer but Yes, nothing is touched. After the attempt the names are
// read from the file again, so the list shows the true state whether or not the deletion worked.
void ReportWindow::DeleteReport() {
    const QString name = reportName_->currentText().trimmed();
    if (name.isEmpty()) return;
    const QString text = QStringLiteral("You are about to delete the report \r\n\r\n") + name +
                         QStringLiteral("\r\n\r\n ... Please confirm");
    if (host_.Message(text, MsgStyle::YesNo, kTitle) != Answer::Yes) return;
    QString problem;
    if (!DeleteReportDef(state_.files.place.dataDir + kReportFile, SourceCode(source_), name,
                         problem))
        host_.Message(problem, MsgStyle::Exclamation, kTitle);
    FillLists();
    FillReportNames();
}

// Checks first, then saves, then reads. Each early return before GenerateReport leaves the
// previous grid in place. The comparison is planned before SaveCurrent, so a named report whose
// comparison gives a message is not saved.
void ReportWindow::Execute() {
    if (selected_->count() == 0) {
        status_->setText("You must first 'Select' or 'Create' a Custom Report.");
        return;
    }
    if (!CheckDate(fromDate_) || !CheckDate(thruDate_)) return;
    const ReportRun run = RunOf();
    const ComparePlan plan = PlanComparison(run);
    if (!plan.message.isEmpty()) {
        host_.Message(plan.message, MsgStyle::Exclamation, kTitle);
        return;
    }
    BusyPointer busy(host_);
    status_->setText("...Processing Your Report and Loading Screen Grid ... Please Stand By!");
    // A report without a name is run but not stored.
    if (!reportName_->currentText().trimmed().isEmpty()) SaveCurrent();
    // For a phone book the window's owner is asked to show that book first; a false answer ends
    // the run. showBook_ may be empty, and the run then goes on without asking. A named report has
    // been saved by now in either case.
    if (IsPhoneSource(source_) && showBook_ && !showBook_(BookOf(source_))) {
        status_->clear();
        return;
    }
    status_->setText("Calculating...");
    // Starts the keys of the notes afresh, so that rows of the new report are not matched with
    // keys of the last one. A failure is reported after the run and does not stop it.
    if (scratch_.isValid()) (void)keys_.Begin(scratch_.filePath(kNotesKeyFile));
    ReportGrid grid;
    ReportOutcome outcome;
    {
        // The inner block closes the progress window before any of the messages below appears.
        ExecutionProgress progress(host_, status_, this);
        outcome = GenerateReport(state_.files, run, grid, &keys_, &progress);
    }
    // NotesOfRow reads from this source. It is kept apart from source_, which changes as soon as
    // another source button is clicked.
    executed_ = source_;
    // An error code is shown, but the rows collected up to then still go into the grid.
    if (outcome.code != 0) ShowDbError(host_, outcome.code);
    status_->clear();
    const bool sorting = sortBy_->currentIndex() >= 0;
    const QString sortField = sortBy_->currentText();
    // Sorting is done before the model gets the grid, so the view is filled once, in its final
    // order. The kind of sort follows from the field. A field that is missing from the grid, or
    // found in column 0, leaves the rows as they were read.
    if (sorting && grid.ColumnNamed(sortField) > 0)
        grid.Sort(grid.ColumnNamed(sortField), ReportGrid::SortForField(sortField));
    model_.SetGrid(std::move(grid));
    for (int c = 0; c < model_.columnCount(); ++c) grid_->setColumnHidden(c, false);
    grid_->resizeColumnsToContents();
    for (QPushButton* b : {printButton_, exportAscii_, excel_}) b->show();
    if (keys_.Failed())
        host_.Message(
            "The notes of this report cannot be kept for printing and the text file: "
            "the scratch file could not be written.",
            MsgStyle::Exclamation, kTitle);
    if (model_.rowCount() == 0) {
        host_.Message("No Records found that match your report criteria.");
        return;
    }
    if (sorting) status_->setText("Change Column order by Dragging!");
}

// Rebuilds the files of the chosen source, through a temporary folder "temp" in the data folder.
// The yellow pages have a folder of their own but use the same temporary one.
void ReportWindow::Reindex() {
    CalendarFiles& files = state_.files;
    const QString data = files.place.dataDir;
    const QString temp = data + QStringLiteral("temp");
    const auto progress = [this](const QString& text) { status_->setText(text); };
    // A No to the question ends the reindex here, not the program: nothing has changed then,
    // and the person only declined a command.
    try {
        switch (source_) {
            case ReportSource::Appt:
                ReindexAppointments(files, data + kApptSet, temp, kReindexOnRequest, progress);
                break;
            case ReportSource::Todo:
                ReindexTodos(files, data + kTodoSet, temp, kReindexOnRequest, progress);
                break;
            case ReportSource::White:
                ReindexPhoneBook(files, data + kPhoneSet, temp, kReindexOnRequest, progress);
                break;
            case ReportSource::Yellow:
                ReindexPhoneBook(files, files.YellowDir() + kYPhoneSet, temp, kReindexOnRequest,
                                 progress);
                break;
        }
    } catch (const EndProgram& stop) {
        // A refusal is recognised by the wording of the question alone. If that wording changes,
        // this text has to change with it, or a No would pass on as the end of the program. Other
        // reasons are thrown on.
        if (!QString::fromStdString(stop.what()).contains("is about to be ReIndexed")) throw;
    }
    status_->clear();
}

const ReportGrid& ReportWindow::Grid() const { return model_.Grid(); }
QString ReportWindow::Status() const { return status_->text(); }

// Column 0 cannot be sorted by, nor hidden or moved in the methods below. Date sorts are allowed
// only where the heading in row 0 names a date column; the other kinds take any column.
void ReportWindow::SortColumn(int column, ColumnSort how) {
    if (column < 1 || column >= model_.columnCount()) return;
    if ((how == ColumnSort::DateAscending || how == ColumnSort::DateDescending) &&
        !IsDateColumn(model_.Grid().Cell(0, column))) {
        host_.Message("This Column is not defined as Date Information");
        return;
    }
    BusyPointer busy(host_);
    model_.Sort(column, how);
}

// The column stays in the grid and is marked hidden in the model as well as in the view.
// MoveColumn needs the model's mark to set the view again.
void ReportWindow::HideColumn(int column) {
    if (column < 1 || column >= model_.columnCount()) return;
    model_.HideColumn(column);
    grid_->setColumnHidden(column, true);
}

// A drag that involves column 0 ends here, and since the header was already put back by the
// caller, the column simply returns to its place.
void ReportWindow::MoveColumn(int from, int to) {
    if (from < 1 || to < 1) return;
    model_.MoveColumn(from, to);
    // The view hides by position, but the marks travel with the columns in the model. After a move
    // each position is set again, or the view would hide whichever column now stands there.
    for (int c = 0; c < model_.columnCount(); ++c)
        grid_->setColumnHidden(c, model_.Grid().hidden.value(c));
}

// `all` copies from column 1 on. Otherwise the smallest rectangle around the selected cells is
// copied, and with no selection the clipboard is left alone.
void ReportWindow::CopyToClipboard(bool all) {
    const ReportGrid& g = model_.Grid();
    if (all) {
        host_.SetClipboardText(g.ClipText(0, g.RowCount() - 1, 1, g.ColumnCount() - 1));
        return;
    }
    const QModelIndexList chosen = grid_->selectionModel()->selectedIndexes();
    if (chosen.isEmpty()) return;
    // The bounds start at the far ends, so the first cell sets all four. Cells (2, 3) and (5, 1)
    // give rows 2 to 5 and columns 1 to 3, including the cells between them that were not
    // selected.
    int r1 = INT_MAX, r2 = -1, c1 = INT_MAX, c2 = -1;
    for (const QModelIndex& i : chosen) {
        r1 = std::min(r1, i.row());
        r2 = std::max(r2, i.row());
        c1 = std::min(c1, i.column());
        c2 = std::max(c2, i.column());
    }
    host_.SetClipboardText(g.ClipText(r1, r2, c1, c2));
}

// Looks up the record key kept for the row during the run and reads the notes from the files now.
// A row without a key gives nothing rather than an empty text.
std::optional<QString> ReportWindow::NotesOfRow(int rowNumber) {
    const QString key = keys_.Read(rowNumber);
    if (key.isEmpty()) return std::nullopt;
    return ReadRecordNotes(state_.files, executed_, key);
}

QString ReportWindow::AskPath(const QString& caption) {
    return ChooseFile(host_, state_.files.engine, caption, FileType::AllFiles,
                      state_.files.place.dataDir, this)
        .fileName;
}

// `rows` is the number of records plus one for the heading row, so 12 records are reported as 13.
// The message promises that an earlier file is unchanged, so the function that writes must not
// touch the old file before it succeeds.
void ReportWindow::Finish(bool written, const QString& problem, const QString& success, int rows) {
    if (written) {
        host_.Message(success);
        return;
    }
    host_.Message(problem + QStringLiteral("\n\nNone of the %1 rows was written; an earlier file "
                                           "of that name is unchanged.")
                                .arg(rows),
                  MsgStyle::Exclamation, kTitle);
}

// The common path of the file exports. An empty `chosen` asks for a path, and an empty answer ends
// without a message. `content` is called only after that, so a cancelled choice builds nothing.
// What it puts into `note` is added to the message of success and dropped on failure.
void ReportWindow::ExportFile(const QString& caption, const QString& chosen,
                              const std::function<QByteArray(QString& note)>& content,
                              const QString& success) {
    const QString path = chosen.isEmpty() ? AskPath(caption) : chosen;
    if (path.isEmpty()) return;
    QString problem, note;
    bool written;
    {
        BusyPointer busy(host_);
        written = WriteExportFile(path, content(note), problem);
    }
    Finish(written, problem, QString(success).replace("%path", path) + note, model_.rowCount() + 1);
}

// The CSV is made from the grid alone; unlike SaveTextFile it is given no way to fetch the notes.
void ReportWindow::ExportAscii(const QString& chosen) {
    ExportFile(
        "Save As ASCII File", chosen, [this](QString&) { return GridCsv(model_.Grid()); },
        "Data has been Successfully EXPORTED to %path");
}

void ReportWindow::SaveTextFile(const QString& chosen) {
    ExportFile(
        "Save As ASCII File", chosen,
        [this](QString& note) {
            int unread = 0;
            const QByteArray text = GridFixedText(
                model_.Grid(), [this](int row) { return NotesOfRow(row); }, &unread);
            // Missing notes do not stop the file: it is written with the rest, and the count is
            // added to the final message.
            if (unread > 0)
                note = QStringLiteral(
                           "\n\nThe notes of %1 rows could not be read and are "
                           "missing.")
                           .arg(unread);
            return text;
        },
        "Text File Creation Successful.");
}

void ReportWindow::SaveWorksheet(const QString& chosen) {
    ExportFile(
        "Save As Lotus WKS File", chosen,
        [this](QString& note) {
            int cut = 0;
            const QByteArray wks = GridWorksheet(model_.Grid(), &cut);
            // Labels longer than the limit are shortened, so the person is told how many cells
            // lost text.
            if (cut > 0)
                note = QStringLiteral("\n\n%1 cells were longer than %2 characters and were cut.")
                           .arg(cut)
                           .arg(kWorksheetLabelLimit);
            return wks;
        },
        "File Successfully Exported");
}

// Writes the grid to a new workbook and starts the spreadsheet program on it. The question comes
// first, so a No changes nothing.
void ReportWindow::ExportWorkbook() {
    SpreadsheetProgram program = ReadSpreadsheetProgram(state_.files.place);
    if (host_.Message("Do you wish to start " + program.name + " ??", MsgStyle::YesNo, kTitle) !=
        Answer::Yes)
        return;
    ReportGrid filled = model_.Grid();
    FillEmptyCells(filled);
    // The filled copy also replaces the grid on the screen, so what is shown matches what is
    // written.
    model_.SetGrid(filled);
    if (!MakeDirectories(workbookDir)) {
        host_.Message(QStringLiteral("The folder \"%1\" cannot be made.").arg(workbookDir),
                      MsgStyle::Exclamation, kTitle);
        return;
    }
    // The report's name becomes part of a file name, where a slash would act as a folder
    // separator: "A/B" becomes "A_B". The time added below gives later exports files of their own.
    const QString base = reportName_->currentText().trimmed().isEmpty()
                             ? QStringLiteral("BOOK1")
                             : reportName_->currentText().trimmed().replace(u'/', u'_');
    const QString path = workbookDir + u'/' + base + u'-' +
                         host_.Now().toString("yyyyMMdd-hhmmss") + QStringLiteral(".xlsx");
    status_->setText("Formating Excel Data");
    QString problem;
    bool written;
    {
        BusyPointer busy(host_);
        written = WriteGridWorkbook(path, filled, problem);
    }
    if (!written) {
        status_->clear();
        Finish(false, problem, {}, filled.RowCount() + 1);
        return;
    }
    // Repeats until the program starts or the person picks none. The picked path is stored as a
    // setting and then read back, so the next round and later sessions use it. The workbook is
    // already written and stays when the search is given up.
    while (!OpenWorkbook(host_, program, path)) {
        host_.Message(program.name + " could not be found.");
        status_->clear();
        const QString chosen = ChooseFile(host_, state_.files.engine, "Find " + program.name,
                                          FileType::Executables, "/", this)
                                   .fileName;
        if (chosen.isEmpty()) return;
        WriteSetting(state_.files.place, Setting::Excel, chosen);
        program = ReadSpreadsheetProgram(state_.files.place);
    }
    status_->setText("Done");
}

// Reads the page controls in stored units, as Definition does. The title is the report's name and
// is empty for an unnamed report.
ReportPage ReportWindow::Page() const {
    ReportPage page;
    page.portrait = portrait_->isChecked();
    page.length = StoredPageValue(length_->text(), factor_);
    page.width = StoredPageValue(width_->text(), factor_);
    page.top = StoredPageValue(top_->text(), factor_);
    page.left = StoredPageValue(left_->text(), factor_);
    page.fontName = fontName_->currentText();
    page.fontSize = fontSize_->text();
    page.title = reportName_->currentText().trimmed();
    return page;
}

void ReportWindow::PrintReport() {
    // One empty length is enough to bring back the full set of landscape defaults, so the page is
    // never made of a mixture of typed and default lengths. The loop stops there because all four
    // are filled by then.
    for (QLineEdit* box : {length_, width_, top_, left_})
        if (box->text().trimmed().isEmpty()) {
            landscape_->setChecked(true);
            SetPageDefaults(false);
            break;
        }
    const ReportGrid& g = model_.Grid();
    // The buttons stay visible after a change of source, when the grid is blank again, so the
    // contents are tested and not the visibility. Headings in row 0 do not count; one non-blank
    // cell below them, from column 1 on, is enough.
    bool anyCell = false;
    for (int r = 1; r <= g.RowCount() && !anyCell; ++r)
        for (int c = 1; c < g.ColumnCount() && !anyCell; ++c)
            anyCell = !g.Cell(r, c).trimmed().isEmpty();
    if (!anyCell) {
        host_.Message("You must execute a report before attempting to print.");
        return;
    }
    const ReportPage page = Page();
    // `page` is copied into the callback, so each time the preview asks for the pages they are
    // laid out alike. The notes are read again on each painting, and so is the grid.
    print_.PreviewPages(!page.portrait, [this, page](QPrinter& printer) {
        int unread = 0;
        // Adapts the progress window to what the printing code calls between steps; its false
        // return, after Cancel, is passed on.
        struct Told : PrintProgress {
            ProgressWindow window;
            explicit Told(QWidget* parent)
                : window(QStringLiteral("Printing the report..."), "PrintProgress", parent) {}
            bool Continue(int done, int total) override { return window.Continue(done, total); }
        } told(this);
        // A failure names the file when the output has one and the printer otherwise. Unread notes
        // are mentioned only after a printing that worked, so at most one message appears for each
        // painting.
        if (!PrintReportGrid(
                model_.Grid(), page, [this](int row) { return NotesOfRow(row); }, printer, host_,
                &told, &unread))
            host_.Message(printer.outputFileName().isEmpty()
                              ? QStringLiteral("The printer did not take the job.")
                              : QStringLiteral("The file \"%1\" cannot be written.")
                                    .arg(printer.outputFileName()),
                          MsgStyle::Exclamation, kTitle);
        else if (unread > 0)
            host_.Message(QStringLiteral("The notes of %1 rows could not be read and were not "
                                         "printed.")
                              .arg(unread),
                          MsgStyle::Exclamation, kTitle);
    });
}

}  // namespace oravel
