/*
 * Lets the user set up one listing's page, options and printer, then hands the result to a
 * callback; a second constructor reuses the window as a plain printer setup. Build makes the
 * widgets for both roles, and Load fills them for a listing from the saved layout and the
 * settings. Show and ShownSettings convert between stored settings and the boxes, using the
 * measure Load has read. The printer list is filled when its tab is shown, and Print has to cope
 * with it still being empty. Code that changes widgets itself blocks their signals, or sets
 * showingPrinters_, so the handlers answer the user alone.
 */
#include "ui/output/print_layout_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/text/datetext.h"
#include "ui/dialogs/font_list.h"
#include "ui/dialogs/window_placing.h"
#include "ui/output/printer_catalogue.h"

namespace oravel {

namespace {

// The tab's position, which follows from the order of the addTab calls in Build.
constexpr int kPrinterTab = 2;
// The bare printer name is kept as item data because the shown text may carry the location too:
// "Laser on Room 4" still has to yield "Laser".
constexpr int kNameRole = Qt::UserRole;
// Set on the PDF entry alone; a printer's item leaves it unset, which reads as false.
constexpr int kPdfRole = Qt::UserRole + 1;

const char kPdfEntry[] = "Print to PDF file";
const char kPrinterTabStatus[] = "Double Click on a Printer to Setup.";

// Returns the widget it was given, so that creating, naming and storing it fit in one expression
// with its own type kept.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// A number out of range takes the nearest kind: 0 gives the first, anything above kListingCount
// the last.
const ListingKind& KindOf(int layout) {
    return kListingKinds[size_t(qBound(1, layout, kListingCount) - 1)];
}

// A printer as the list shows it: its name and, where known, where it is.
QString EntryText(const QString& name, const QString& location) {
    return location.isEmpty() ? name : name + QStringLiteral(" on ") + location;
}

// An empty path stays empty; a lone slash would turn it into the root directory.
QString WithSlash(const QString& dir) {
    return dir.isEmpty() || dir.endsWith(u'/') ? dir : dir + u'/';
}

// A null QChar stands for a blank box; "b" gives 'B'.
QChar FirstLetter(const QLineEdit* box) {
    const QString text = box->text().trimmed().toUpper();
    return text.isEmpty() ? QChar() : text[0];
}

}  // namespace

PrintLayoutDialog::PrintLayoutDialog(Host& host, const SettingsPlace& place,
                                     PrinterCatalogue& printers, const PrintRequest& request,
                                     PrintHandler print, QWidget* parent)
    : QDialog(parent),
      host_(host),
      place_(place),
      printers_(printers),
      request_(request),
      print_(std::move(print)) {
    // Clamped once in the member, so the direct comparisons with layout numbers further down agree
    // with what KindOf returns.
    request_.layout = qBound(1, request_.layout, kListingCount);
    // Build has to come first, since Load writes into the widgets it makes.
    Build();
    Load();
}

// Load is not called here, so no page layout is read and the boxes of the first two tabs stay
// unfilled. `print_` stays empty as well, which is why Print returns at once in this role.
PrintLayoutDialog::PrintLayoutDialog(Host& host, const SettingsPlace& place,
                                     PrinterCatalogue& printers, QWidget* parent)
    : QDialog(parent), host_(host), place_(place), printers_(printers), setupRole_(true) {
    Build();
    setWindowTitle(QStringLiteral("Printer Setup"));
    printButton_->setEnabled(false);
    save_->hide();
    cancel_->setText(QStringLiteral("Done"));
    tabs_->setCurrentIndex(kPrinterTab);  // shows the printers
    // There is no listing to lay out here.
    tabs_->setTabEnabled(0, false);
    tabs_->setTabEnabled(1, false);
    // Set after the tab change, because ShowPrinters writes its own status text and would replace
    // this one.
    status_->setText(QStringLiteral("Double Click on a Printer to Setup"));
}

void PrintLayoutDialog::Build() {
    setObjectName(QStringLiteral("LayOut"));
    setWindowTitle(QStringLiteral("Print Layout"));
    setModal(true);
    // Done in Build so that Load and Save can both pass the directory on with its slash.
    place_.dataDir = WithSlash(place_.dataDir);

    tabs_ = Named(new QTabWidget(this), "tabs");
    tabs_->addTab(BuildLayoutTab(), QStringLiteral("Page La&yout"));
    tabs_->addTab(BuildOptionsTab(), QStringLiteral("Print &Options"));
    tabs_->addTab(BuildPrinterTab(), QStringLiteral("Printer &Setup"));
    // The printers are listed anew on each arrival at the tab. Until the first one the list is
    // empty, a state PdfChosen recognises by the count of 0.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == kPrinterTab) ShowPrinters();
    });

    status_ = Named(WrappedLabel(QString(), this), "Status");
    save_ = Named(new QPushButton(QStringLiteral("Sa&ve Page Layout"), this), "SaveLayout");
    printButton_ = Named(new QPushButton(QStringLiteral("&Print"), this), "PrintButton");
    cancel_ = Named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    // Without this, Enter in one of the line boxes would press an auto-default button of the
    // dialog, such as Save or Print.
    for (QPushButton* b : {save_, printButton_, cancel_}) b->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, &PrintLayoutDialog::Save);
    connect(printButton_, &QPushButton::clicked, this, &PrintLayoutDialog::Print);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save_);
    buttons->addStretch();
    buttons->addWidget(printButton_);
    buttons->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addWidget(status_);
    layout->addLayout(buttons);
}

QWidget* PrintLayoutDialog::BuildLayoutTab() {
    auto* page = new QWidget;
    length_ = Named(new QLineEdit(page), "PLength");
    width_ = Named(new QLineEdit(page), "PWidth");
    top_ = Named(new QLineEdit(page), "PTop");
    left_ = Named(new QLineEdit(page), "PLeft");
    measureLabel_ = Named(new QLabel(page), "MeasureLabel");
    orient_ = Named(new QComboBox(page), "POrient");
    orient_->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
    // Connected after the two entries are in: adding the first one makes it current, which would
    // already call SwapLengthAndWidth.
    connect(orient_, &QComboBox::currentIndexChanged, this, [this](int) { SwapLengthAndWidth(); });
    font_ = Named(new QComboBox(page), "combo3");
    // The filter sees the box gain the focus and refills the font list then.
    font_->installEventFilter(this);
    connect(font_, &QComboBox::currentTextChanged, this, [this] { ShowFontNote(); });
    fontNote_ = Named(new QLabel(page), "FontNote");
    fontSize_ = Named(new QLineEdit(page), "PFontSize");

    auto* sizes = new QGroupBox(QStringLiteral("Page"), page);
    auto* sizeForm = new QFormLayout(sizes);
    sizeForm->addRow(QStringLiteral("Page Length"), length_);
    sizeForm->addRow(QStringLiteral("Page Width"), width_);
    sizeForm->addRow(QStringLiteral("Top Margin"), top_);
    sizeForm->addRow(QStringLiteral("Left Margin"), left_);
    sizeForm->addRow(measureLabel_);
    sizeForm->addRow(QStringLiteral("Orientation"), orient_);

    auto* fonts = new QGroupBox(QStringLiteral("Font"), page);
    auto* fontForm = new QFormLayout(fonts);
    fontForm->addRow(QStringLiteral("Font Name"), font_);
    fontForm->addRow(fontNote_);
    fontForm->addRow(QStringLiteral("Font Size"), fontSize_);

    auto* headerBox = new QGroupBox(QStringLiteral("Optional Header Text and FontSize"), page);
    header_ = Named(new QLineEdit(headerBox), "HeaderText");
    headerSize_ = Named(new QLineEdit(headerBox), "HeaderSize");
    // Room for five digits and 16 pixels for the frame, in whatever font the box has.
    headerSize_->setMaximumWidth(headerSize_->fontMetrics().horizontalAdvance("00000") + 16);
    auto* headerRow = new QHBoxLayout(headerBox);
    headerRow->addWidget(header_, 1);
    headerRow->addWidget(headerSize_);

    auto* standards = new QGroupBox(QStringLiteral("Default Settings"), page);
    auto* standardRow = new QHBoxLayout(standards);
    // The button's number is its index in kStandardSizes. It is captured by value, as the loop
    // variable is gone when a click arrives.
    for (int i = 0; i < int(kStandardSizes.size()); ++i) {
        auto* button =
            new QPushButton(QString::fromLatin1(kStandardSizes[size_t(i)].caption), standards);
        button->setObjectName(QStringLiteral("Standard%1").arg(i));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { ApplyStandard(i); });
        standardRow->addWidget(button);
    }

    auto* grid = new QGridLayout(page);
    grid->addWidget(sizes, 0, 0);
    grid->addWidget(fonts, 0, 1);
    grid->addWidget(headerBox, 1, 0, 1, 2);
    grid->addWidget(standards, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    return page;
}

QWidget* PrintLayoutDialog::BuildOptionsTab() {
    auto* page = new QWidget;
    auto* optimize = new QGroupBox(QStringLiteral("Optimize Paper?"), page);
    optimizeYes_ = Named(new QRadioButton(QStringLiteral("Yes"), optimize), "OptimizeYes");
    optimizeNo_ = Named(new QRadioButton(QStringLiteral("No"), optimize), "OptimizeNo");
    optimizeText_ = Named(WrappedLabel(QStringLiteral("If we are able to print more than one "
                                                      "output on a single page would you like "
                                                      "us to do that?"),
                                       optimize),
                          "OptimizeText");
    auto* optimizeLayout = new QGridLayout(optimize);
    optimizeLayout->addWidget(optimizeText_, 0, 0, 1, 3);
    optimizeLayout->addWidget(optimizeYes_, 1, 0);
    optimizeLayout->addWidget(optimizeNo_, 1, 1);
    optimizeLayout->setColumnStretch(2, 1);

    auto* periods = new QGroupBox(QStringLiteral("Print How Many Periods?"), page);
    qtyText_ = Named(WrappedLabel(QStringLiteral("If you like to print a series of calendars, "
                                                 "enter below the future quantity.  For "
                                                 "Example:  entering  a 5  would print the next "
                                                 "5 consecutive periods."),
                                  periods),
                     "QtyText");
    qty_ = Named(new QLineEdit(periods), "Qty");
    qty_->setMaximumWidth(qty_->fontMetrics().horizontalAdvance("000000") + 16);
    qtyUnit_ = Named(new QLabel(periods), "QtyUnit");
    auto* periodLayout = new QGridLayout(periods);
    periodLayout->addWidget(qtyText_, 0, 0, 1, 3);
    periodLayout->addWidget(qty_, 1, 0);
    periodLayout->addWidget(qtyUnit_, 1, 1);
    periodLayout->setColumnStretch(2, 1);

    auto* letters = new QGroupBox(QStringLiteral("Alphabetic Page Break?"), page);
    breakTrue_ = Named(new QRadioButton(QStringLiteral("True"), letters), "BreakTrue");
    breakFalse_ = Named(new QRadioButton(QStringLiteral("False"), letters), "BreakFalse");
    from_ = Named(new QLineEdit(letters), "LetterFrom");
    to_ = Named(new QLineEdit(letters), "LetterTo");
    for (QLineEdit* box : {from_, to_}) {
        box->setMaxLength(1);
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance("WW") + 16);
    }
    auto* letterLayout = new QHBoxLayout(letters);
    letterLayout->addWidget(breakTrue_);
    letterLayout->addWidget(breakFalse_);
    letterLayout->addSpacing(16);
    letterLayout->addWidget(new QLabel(QStringLiteral("From:"), letters));
    letterLayout->addWidget(from_);
    letterLayout->addWidget(new QLabel(QStringLiteral("To:"), letters));
    letterLayout->addWidget(to_);
    letterLayout->addStretch();

    // Each pair of choices is a group of its own.
    for (auto [a, b] : {std::pair{optimizeYes_, optimizeNo_}, std::pair{breakTrue_, breakFalse_}}) {
        auto* group = new QButtonGroup(page);
        group->addButton(a);
        group->addButton(b);
    }

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(optimize);
    layout->addWidget(periods);
    layout->addWidget(letters);
    layout->addStretch();
    return page;
}

QWidget* PrintLayoutDialog::BuildPrinterTab() {
    auto* page = new QWidget;
    currentPrinter_ = Named(new QLabel(page), "CurrentPrinter");
    printerList_ = Named(new QListWidget(page), "PrinterList");
    defaultPrinter_ =
        Named(new QCheckBox(QStringLiteral("Default Printer"), page), "DefaultPrinter");
    pdfFile_ = Named(new QLineEdit(page), "PdfFile");
    browsePdf_ = Named(new QPushButton(QStringLiteral("Browse..."), page), "BrowsePdf");
    browsePdf_->setAutoDefault(false);
    // currentItemChanged also follows the arrow keys, and it can fire while the list is being
    // cleared; PrinterClicked ignores it as long as showingPrinters_ is set.
    connect(printerList_, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* item) { PrinterClicked(item); });
    connect(printerList_, &QListWidget::itemDoubleClicked, this,
            &PrintLayoutDialog::PrinterDoubleClicked);
    connect(defaultPrinter_, &QCheckBox::toggled, this, &PrintLayoutDialog::DefaultToggled);
    connect(browsePdf_, &QPushButton::clicked, this, &PrintLayoutDialog::BrowsePdf);

    auto* current = new QHBoxLayout;
    current->addWidget(new QLabel(QStringLiteral("Default Printer:"), page));
    current->addWidget(currentPrinter_, 1);
    auto* pdf = new QHBoxLayout;
    pdf->addWidget(new QLabel(QStringLiteral("PDF file:"), page));
    pdf->addWidget(pdfFile_, 1);
    pdf->addWidget(browsePdf_);
    auto* layout = new QVBoxLayout(page);
    layout->addLayout(current);
    layout->addWidget(printerList_, 1);
    layout->addWidget(defaultPrinter_);
    layout->addLayout(pdf);
    return page;
}

// Fills the window for the requested listing. A saved layout comes first, gaps in its header are
// filled from the settings, and what a listing cannot use is disabled but still given a value.
void PrintLayoutDialog::Load() {
    const ListingKind& kind = KindOf(request_.layout);
    const QString title = QString::fromLatin1(kind.title);
    setWindowTitle(QStringLiteral("Print ") + title);
    status_->setText(QStringLiteral("You are about to print ") + QString::fromLatin1(kind.phrase) +
                     QStringLiteral(". Select 'Print' to Confirm, or 'Cancel' to Abort."));

    // The measure has to be known before Show, which converts the four lengths with it.
    measure_ = MeasureOf(ReadSetting(place_, Setting::Measures));
    measureLabel_->setText(MeasureCaption(measure_));
    const LayoutLoad load = ReadPageLayout(place_.dataDir, request_.layout);
    // A problem is reported, and the window then goes on with the settings that came back.
    if (!load.problem.isEmpty()) host_.Message(load.problem, MsgStyle::Exclamation);
    PrintPageSettings shown = load.settings;
    // A layout never saved with a header takes the one of the settings.
    if (shown.headerText.isEmpty()) shown.headerText = ReadSetting(place_, Setting::ReportHeader);
    // Text and size fall back separately: a layout saved with a text but no size keeps its text
    // and takes the size from the settings.
    if (shown.titleSize.isEmpty()) shown.titleSize = ReadSetting(place_, Setting::ReportHeaderSize);
    // The note's caption is the last resort, used when neither the saved layout nor the settings
    // give a header.
    if (request_.layout == 9 && shown.headerText.isEmpty())
        shown.headerText = QString::fromLatin1(kNotesHeaderPrefix) + request_.notesCaption;
    Show(shown);

    // These choices are not part of the page layout that Save stores, so each opening starts from
    // the same values.
    optimizeYes_->setChecked(true);
    breakFalse_->setChecked(true);
    from_->setText(QStringLiteral("A"));
    to_->setText(QStringLiteral("Z"));
    qty_->setText(QStringLiteral("1"));
    const char* units[] = {"", "Days", "Weeks", "Months"};
    // The unit serves as an index here, so the order of the names has to match its enumeration;
    // the first has no caption.
    qtyUnit_->setText(QString::fromLatin1(units[int(kind.unit)]));
    for (QWidget* w : std::initializer_list<QWidget*>{qty_, qtyText_, qtyUnit_})
        w->setEnabled(kind.offersQuantity);
    // Disabled boxes keep the values set above, and Print still reads them: a listing without
    // letters runs with A to Z and no page break.
    for (QWidget* w : std::initializer_list<QWidget*>{breakTrue_, breakFalse_, from_, to_})
        w->setEnabled(kind.offersLetters);
    const int layout = request_.layout;
    // This greys the explanation only; the two radio buttons stay usable and Print reads them for
    // each layout.
    optimizeText_->setEnabled(!(layout == 2 || layout == 3 || layout >= 7));

    QString fileName = title;
    // A slash in the title would be taken for a directory: "Day/Week" has to become
    // "Day-Week.pdf".
    fileName.replace(u'/', u'-');
    pdfFile_->setText(QDir::homePath() + u'/' + fileName + QStringLiteral(".pdf"));
    tabs_->setCurrentIndex(0);
}

// Puts stored settings into the boxes, the lengths converted to the measure in use. ShownSettings
// is the way back.
void PrintLayoutDialog::Show(const PrintPageSettings& s) {
    length_->setText(ShownLength(s.length, measure_));
    width_->setText(ShownLength(s.width, measure_));
    top_->setText(ShownLength(s.topMargin, measure_));
    left_->setText(ShownLength(s.leftMargin, measure_));
    {
        // Unblocked, the change of orientation would swap the length and width just filled in.
        // orientIndex_ is brought along so that the user's next change is compared with what is
        // shown.
        const QSignalBlocker blocker(orient_);
        // Anything but "2", an empty value included, shows as portrait.
        orientIndex_ = s.orientation == QLatin1String("2") ? 1 : 0;
        orient_->setCurrentIndex(orientIndex_);
    }
    {
        const QSignalBlocker blocker(font_);
        font_->clear();
        // The stored font goes in first and becomes the current one before the list is filled;
        // with no stored name nothing is selected.
        if (!s.fontName.isEmpty()) font_->addItem(s.fontName);
        font_->setCurrentIndex(s.fontName.isEmpty() ? -1 : 0);
        FillFontList(font_);
    }
    // Called by hand, because the blocker held back the signal that would have done it.
    ShowFontNote();
    fontSize_->setText(s.fontSize);
    header_->setText(s.headerText);
    headerSize_->setText(s.titleSize);
}

// Warns when the chosen font is missing and names the family Qt would use instead. An empty name
// gives no warning, and case is ignored, so "arial" finds "Arial".
void PrintLayoutDialog::ShowFontNote() {
    const QString name = font_->currentText();
    const bool installed =
        name.isEmpty() || QFontDatabase::families().contains(name, Qt::CaseInsensitive);
    fontNote_->setText(installed ? QString()
                                 : QStringLiteral("Not installed: prints in ") +
                                       QFontInfo(QFont(name)).family());
    fontNote_->setVisible(!installed);
}

// Reads the boxes back into stored form: lengths converted from the shown measure, the other texts
// just as typed. Nothing is checked here; Save and Print each do that in their own way.
PrintPageSettings PrintLayoutDialog::ShownSettings() const {
    PrintPageSettings s;
    s.topMargin = StoredLength(top_->text(), measure_);
    s.titleSize = headerSize_->text();
    s.leftMargin = StoredLength(left_->text(), measure_);
    s.headerText = header_->text();
    s.width = StoredLength(width_->text(), measure_);
    s.length = StoredLength(length_->text(), measure_);
    s.orientation = orient_->currentIndex() == 1 ? QStringLiteral("2") : QStringLiteral("1");
    s.fontName = font_->currentText();
    s.fontSize = fontSize_->text();
    return s;
}

// Turns the sheet with the orientation: length 11 and width 8.5 become length 8.5 and width 11.
// The texts are exchanged as typed, so no rounding creeps in.
void PrintLayoutDialog::SwapLengthAndWidth() {
    // Without a real change of orientation a second swap would undo the first.
    if (orient_->currentIndex() == orientIndex_) return;
    orientIndex_ = orient_->currentIndex();
    const QString length = length_->text();
    length_->setText(width_->text());
    width_->setText(length);
}

// Goes through ShownSettings and Show, so edits not yet saved in the other boxes survive the
// change of size. The result is shown but not stored until the user saves.
void PrintLayoutDialog::ApplyStandard(int index) {
    PrintPageSettings s = ShownSettings();
    if (IsNotesHeader(s.headerText)) s.headerText.clear();
    Show(WithStandardSize(s, index));
}

void PrintLayoutDialog::Save() {
    PrintPageSettings s = ShownSettings();
    // Checked before anything is written; the window stays open for the correction.
    if (const QString problem = LayoutSaveProblem(s); !problem.isEmpty()) {
        host_.Message(problem);
        return;
    }
    // A header made from a note's caption belongs to that one note. Stored, it would appear above
    // the next note too, as Load builds a caption only when the header is empty.
    if (IsNotesHeader(s.headerText)) s.headerText.clear();
    // The first attempt passes false, so a damaged file is reported rather than replaced; true is
    // passed only after the user has agreed below.
    LayoutSave saved = SavePageLayout(place_.dataDir, request_.layout, s, false);
    if (saved.damaged) {
        const Answer answer = host_.Message(
            saved.problem + QStringLiteral(" Replace it with a repaired file that keeps every "
                                           "layout that still reads, and this one?"),
            MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2);
        // The second button, No, is the default, so a hasty Enter leaves the damaged file as it
        // is.
        if (answer != Answer::Yes) return;
        saved = SavePageLayout(place_.dataDir, request_.layout, s, true);
    }
    // Covers the first attempt and the repeated one alike.
    if (!saved.problem.isEmpty()) {
        host_.Message(saved.problem, MsgStyle::Exclamation);
        return;
    }
}

// Builds the PrintRun in steps that may each refuse: the target, its printable area, then the
// margins and sizes. A refusal shows a message and leaves the dialog open with its entries; the
// handler is called once everything has passed.
void PrintLayoutDialog::Print() {
    if (setupRole_) return;
    const ListingKind& kind = KindOf(request_.layout);
    PrintRun run;
    run.layout = request_.layout;
    // Works on a copy, so defaults and later fitting do not show up in the boxes or get saved by
    // Save.
    PrintPageSettings s = WithPrintDefaults(ShownSettings());
    const bool landscape = s.orientation == QLatin1String("2");

    // With `printerTab` set, the tab where the trouble can be put right is brought forward before
    // the message appears.
    const auto refuse = [this](const QString& message, bool printerTab) {
        if (printerTab) tabs_->setCurrentIndex(kPrinterTab);
        host_.Message(message, MsgStyle::Exclamation);
    };
    if (PdfChosen()) {
        run.pdfFile = pdfFile_->text().trimmed();
        if (const QString problem = PdfFileProblem(run.pdfFile); !problem.isEmpty())
            return refuse(problem, true);
    } else {
        // Empty while the printer tab has not been shown; the default printer is then meant.
        run.printerName = SelectedPrinter();
    }
    // Asked for in the orientation chosen, as the same sheet offers a different width and height
    // when turned. No value means there is no such printer.
    const std::optional<QSizeF> area = printers_.PrintableArea(run, landscape);
    if (!area) {
        return refuse(run.printerName.isEmpty()
                          ? QStringLiteral("There is no default printer. Please choose a printer "
                                           "or \"Print to PDF file\" on the \"Printer Setup\" "
                                           "tab.")
                          : QStringLiteral("The printer \"%1\" is no longer there. Please choose "
                                           "another on the \"Printer Setup\" tab.")
                                .arg(run.printerName),
                      true);
    }
    // Fitting comes first, so that the check after it refuses just what fitting could not settle.
    s = FitToPrintableArea(s, *area);
    if (const QString problem = PrintableAreaProblem(s, *area); !problem.isEmpty())
        return refuse(problem, false);

    run.settings = s;
    run.severalPanels = optimizeYes_->isChecked();
    run.alphabeticBreak = breakTrue_->isChecked();
    run.from = FirstLetter(from_);
    run.to = FirstLetter(to_);
    // A listing that offers no quantity runs once, whatever the disabled box holds; a negative
    // entry counts as 0.
    run.quantity = kind.offersQuantity ? qMax(0, int(TextValue(qty_->text()))) : 1;
    // The untouched "1" is read as no particular wish: with paper to be saved, the quantity is
    // raised to PanelQuantity's answer for the page. Any other entry, such as "2", is kept as
    // typed.
    if (run.severalPanels && kind.offersQuantity && qty_->text().trimmed() == QLatin1String("1")) {
        run.quantity = PanelQuantity(s, *area);
        qty_->setText(QString::number(run.quantity));
    }
    run.start = request_.start;
    run.notesText = request_.notesText;
    run.notesCaption = request_.notesCaption;

    const BusyPointer busy(host_);
    // Closes the dialog before the handler runs, so that the preview does not open behind it. The
    // object itself lives on until Run returns.
    accept();
    if (print_) print_(run);
}

// No item counts as no PDF entry, so callers may pass the list's current item unchecked.
bool PrintLayoutDialog::IsPdfItem(const QListWidgetItem* item) const {
    return item && item->data(kPdfRole).toBool();
}

// Empty both for the PDF entry and when nothing is selected; PdfChosen tells the two apart.
QString PrintLayoutDialog::SelectedPrinter() const {
    const QListWidgetItem* item = printerList_->currentItem();
    return item && !IsPdfItem(item) ? item->data(kNameRole).toString() : QString();
}

bool PrintLayoutDialog::PdfChosen() const {
    // Before the printer tab was shown the list is empty: the default printer, or the PDF
    // file when there is none.
    if (printerList_->count() == 0) return printers_.DefaultPrinter().isEmpty();
    return IsPdfItem(printerList_->currentItem());
}

// Refills the list from the catalogue and restores the selection. It also runs after a change of
// default or of properties, so that the window shows what the system now says.
void PrintLayoutDialog::ShowPrinters() {
    showingPrinters_ = true;
    // The text is copied now because clear() deletes the items. It includes the location, so a
    // printer whose location has changed is not found again.
    const QString keep =
        printerList_->currentItem() ? printerList_->currentItem()->text() : QString();
    const QString standard = printers_.DefaultPrinter();
    printerList_->clear();
    QString standardText;
    QListWidgetItem* select = nullptr;
    QListWidgetItem* standardItem = nullptr;
    for (const PrinterEntry& printer : printers_.Printers()) {
        auto* item = new QListWidgetItem(EntryText(printer.name, printer.location), printerList_);
        item->setData(kNameRole, printer.name);
        if (printer.name == standard) {
            standardText = item->text();
            standardItem = item;
        }
        if (item->text() == keep) select = item;
    }
    auto* pdf = new QListWidgetItem(QString::fromLatin1(kPdfEntry), printerList_);
    pdf->setData(kPdfRole, true);
    if (pdf->text() == keep) select = pdf;
    // The former choice comes first, then the default printer, then the PDF entry, which is always
    // in the list; so something is always selected.
    if (!select) select = standardItem ? standardItem : pdf;
    // A default printer that is missing from the list is still shown, by its bare name.
    currentPrinter_->setText(standard.isEmpty()
                                 ? QStringLiteral("NO DEFAULT PRINTER")
                                 : (standardText.isEmpty() ? standard : standardText));
    // Lowered before the selection is made. PrinterClicked is then called directly too, since no
    // signal comes if the item is already current.
    showingPrinters_ = false;
    printerList_->setCurrentItem(select);
    PrinterClicked(select);
    status_->setText(QString::fromLatin1(kPrinterTabStatus));
}

// Matches the controls below the list to the selected item: the check box works for a printer, the
// file box and Browse for the PDF entry.
void PrintLayoutDialog::PrinterClicked(QListWidgetItem* item) {
    if (showingPrinters_) return;
    const bool pdf = IsPdfItem(item);
    {
        // Unblocked, ticking the box for the default printer would run DefaultToggled, which sets
        // the default again and refills the list.
        const QSignalBlocker blocker(defaultPrinter_);
        defaultPrinter_->setChecked(item && !pdf &&
                                    item->data(kNameRole).toString() == printers_.DefaultPrinter());
    }
    defaultPrinter_->setEnabled(item && !pdf);
    pdfFile_->setEnabled(pdf);
    browsePdf_->setEnabled(pdf);
}

void PrintLayoutDialog::DefaultToggled(bool on) {
    if (!on) {
        // The default stays until another printer is made the default.
        const QSignalBlocker blocker(defaultPrinter_);
        // Blocked, because ticking the box again would call this method a second time with `on`
        // true.
        defaultPrinter_->setChecked(SelectedPrinter() == printers_.DefaultPrinter());
        return;
    }
    const QString name = SelectedPrinter();
    if (name.isEmpty()) return;
    if (const QString problem = printers_.SetDefault(name); !problem.isEmpty())
        host_.Message(problem, MsgStyle::Exclamation);
    // Run after a failure too: the list is read afresh, and the box loses its tick if the default
    // did not change.
    ShowPrinters();
}

// Makes the printer the default, then opens its properties; a failure of the first step is
// reported but does not prevent the second. The PDF entry goes on with an empty name and leaves
// the default alone.
void PrintLayoutDialog::PrinterDoubleClicked(QListWidgetItem* item) {
    if (!item) return;
    const QString name = IsPdfItem(item) ? QString() : item->data(kNameRole).toString();
    if (!name.isEmpty() && name != printers_.DefaultPrinter()) {
        if (const QString problem = printers_.SetDefault(name); !problem.isEmpty())
            host_.Message(problem, MsgStyle::Exclamation);
    }
    if (!printers_.OpenProperties(host_, name, this))
        host_.Message(QStringLiteral("The printer \"%1\" is no longer there.").arg(name),
                      MsgStyle::Exclamation);
    // Comes last because refilling the list deletes `item`; the name was copied above.
    ShowPrinters();
}

void PrintLayoutDialog::BrowsePdf() {
    QFileDialog chooser(this, QString::fromLatin1(kPdfEntry), pdfFile_->text(),
                        QStringLiteral("PDF files (*.pdf)"));
    chooser.setObjectName(QStringLiteral("PdfChooser"));
    chooser.setAcceptMode(QFileDialog::AcceptSave);
    chooser.setDefaultSuffix(QStringLiteral("pdf"));
    // The box keeps its old path when the chooser is cancelled.
    if (host_.ShowModal(chooser, [&chooser] { return chooser.exec(); }) == QDialog::Accepted &&
        !chooser.selectedFiles().isEmpty())
        pdfFile_->setText(chooser.selectedFiles().first());
}

// Goes through the host rather than calling exec directly, as the file chooser does.
int PrintLayoutDialog::Run() {
    return host_.ShowModal(*this, [this] { return exec(); });
}

void PrintLayoutDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(this);
}

bool PrintLayoutDialog::eventFilter(QObject* watched, QEvent* event) {
    // The installed fonts may have changed since the list was filled.
    if (watched == font_ && event->type() == QEvent::FocusIn) {
        // Keeps the refill from reaching ShowFontNote through currentTextChanged while the list is
        // changing.
        const QSignalBlocker blocker(font_);
        FillFontList(font_);
    }
    return QDialog::eventFilter(watched, event);
}

// Returns when the dialog is finished. The handler runs inside dialog.Run, so what it refers to
// has to last until this call returns.
void ShowPrintLayout(Host& host, const SettingsPlace& place, PrinterCatalogue& printers,
                     const PrintRequest& request, PrintHandler print, QWidget* parent) {
    PrintLayoutDialog dialog(host, place, printers, request, std::move(print), parent);
    dialog.Run();
}

// The catalogue is the caller's, so what is changed in it here outlasts the dialog.
void ShowPrinterSetup(Host& host, const SettingsPlace& place, PrinterCatalogue& printers,
                      QWidget* parent) {
    PrintLayoutDialog dialog(host, place, printers, parent);
    dialog.Run();
}

}  // namespace oravel
