/*
 * Lets the user compose an envelope from a phone book entry and print it. Widgets hold the texts,
 * while fonts and offsets are kept in members; Content gathers both into one value that is checked
 * and then painted. area_ remembers which of the three text fields had the focus last, and the
 * font boxes and the Edit menu act on that field. Fonts, offsets, orientation and paper tray are
 * written to the settings as soon as they are changed, but the return address only on its save
 * button.
 */
#include "ui/output/envelope_window.h"

#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include "phonebook/address_block.h"
#include "platform/host/host.h"
#include "platform/text/datetext.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/font_list.h"
#include "ui/output/print_layout_dialog.h"
#include "ui/output/print_service.h"

namespace oravel {

namespace {

constexpr int kFontSizes[] = {6, 8, 10, 12, 14, 16, 18};
constexpr int kPaperSourceCount = static_cast<int>(std::size(kPaperSources));

}  // namespace

// Runs in three stages: create the widgets, load the stored values, connect the signals. place and
// entry are handed on to members, and host is needed until the window closes, for messages and
// input.
EnvelopeWindow::EnvelopeWindow(Host& host, const SettingsPlace& place, const PhoneRecord& entry,
                               QWidget* parent)
    : QDialog(parent), host_(host), place_(place), entry_(entry) {
    setObjectName("Envelope");
    setWindowTitle(QStringLiteral("Envelope Printer"));
    setModal(true);

    returnAddress_ = new QPlainTextEdit(this);
    returnAddress_->setObjectName("ReturnAddress");
    recipient_ = new QPlainTextEdit(this);
    recipient_->setObjectName("Recipient");
    extraLine_ = new QLineEdit(this);
    extraLine_->setObjectName("ExtraLine");
    // The filter tells which field gets the focus, and so keeps area_ up to date.
    for (QWidget* area : {static_cast<QWidget*>(returnAddress_), static_cast<QWidget*>(recipient_),
                          static_cast<QWidget*>(extraLine_)})
        area->installEventFilter(this);

    primaryAddress_ = NamedButton("PrimaryAddress", QStringLiteral("&Primary Address"), this);
    secondaryAddress_ = NamedButton("SecondaryAddress", QStringLiteral("&Secondary"), this);
    // The two buttons are not exclusive by themselves. ShowAddress sets both states after each
    // click, so the one in use stays pressed even if it is clicked again.
    primaryAddress_->setCheckable(true);
    secondaryAddress_->setCheckable(true);
    primaryReturn_ = NamedRadio("PrimaryReturn", QStringLiteral("Primary Return Address"), this);
    secondaryReturn_ =
        NamedRadio("SecondaryReturn", QStringLiteral("Secondary Return Address"), this);
    noReturn_ = NamedRadio("NoReturn", QStringLiteral("No Return Address"), this);
    auto* saveReturn = NamedButton("SaveReturn", QStringLiteral("Save Return Address"), this);
    fontName_ = new QComboBox(this);
    fontName_->setObjectName("FontName");
    fontSize_ = new QComboBox(this);
    fontSize_->setObjectName("FontSize");
    for (const int size : kFontSizes) fontSize_->addItem(QString::number(size));
    landscape_ = NamedRadio("Landscape", QStringLiteral("Landscape"), this);
    portrait_ = NamedRadio("Portrait", QStringLiteral("Portrait"), this);
    paperSource_ = new QComboBox(this);
    paperSource_->setObjectName("PaperSource");
    for (const char* source : kPaperSources) paperSource_->addItem(QString::fromLatin1(source));
    auto* adjust = NamedButton("PositionAdjust", QStringLiteral("Print Position Adjustment"), this);
    auto* setup = NamedButton("PrinterSetup", QStringLiteral("Printer Setup"), this);
    auto* print = NamedButton("Print", QStringLiteral("Print Envelope"), this);
    auto* close = NamedButton("Close", QStringLiteral("Close"), this);

    // Layout: return address top left, recipient lower right, as on the envelope.
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Return address"), this), 0, 0);
    grid->addWidget(returnAddress_, 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Extra line"), this), 2, 1);
    grid->addWidget(extraLine_, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Address"), this), 4, 1);
    grid->addWidget(recipient_, 5, 1);
    // Radio buttons exclude one another among the children of one parent. The layouts move them
    // into two group boxes, so choosing an orientation does not clear the choice of return
    // address.
    auto* returnBox = new QGroupBox(QStringLiteral("Return Address"), this);
    auto* returnLayout = new QVBoxLayout(returnBox);
    for (QWidget* w :
         {static_cast<QWidget*>(primaryReturn_), static_cast<QWidget*>(secondaryReturn_),
          static_cast<QWidget*>(noReturn_), static_cast<QWidget*>(saveReturn)})
        returnLayout->addWidget(w);
    auto* paperBox = new QGroupBox(QStringLiteral("Paper"), this);
    auto* paperLayout = new QVBoxLayout(paperBox);
    paperLayout->addWidget(landscape_);
    paperLayout->addWidget(portrait_);
    paperLayout->addWidget(paperSource_);
    auto* side = new QVBoxLayout;
    side->addWidget(primaryAddress_);
    side->addWidget(secondaryAddress_);
    side->addWidget(returnBox);
    side->addWidget(new QLabel(QStringLiteral("Font"), this));
    side->addWidget(fontName_);
    side->addWidget(fontSize_);
    side->addWidget(paperBox);
    side->addStretch();
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {adjust, setup, print, close}) buttons->addWidget(b);
    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addLayout(side);
    auto* main = new QVBoxLayout(this);
    auto* menuBar = new QMenuBar(this);
    QMenu* edit = menuBar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName("EditMenu");
    // command is copied into the handler, which runs long after this lambda and its arguments are
    // gone.
    const auto editAction = [&](const char* name, const QString& text, EditCommand command) {
        QAction* action = edit->addAction(text);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, command] { Edit(command); });
    };
    editAction("EditCut", QStringLiteral("Cu&t"), EditCommand::Cut);
    editAction("EditCopy", QStringLiteral("&Copy"), EditCommand::Copy);
    editAction("EditPaste", QStringLiteral("&Paste"), EditCommand::Paste);
    editAction("EditDelete", QStringLiteral("&Delete"), EditCommand::Delete);
    main->setMenuBar(menuBar);
    main->addLayout(top);
    main->addLayout(buttons);

    // Opening: the primary return address, the fonts and offsets, the paper, the primary block.
    for (int i = 0; i < 3; ++i) fonts_[i] = ReadEnvelopeFont(place_, static_cast<EnvelopeArea>(i));
    // The names must be in the box before ShowAreaFont selects one of them.
    FillFontList(fontName_);
    LoadReturnAddress(1);
    xOffset_ = TextValue(ReadSetting(place_, Setting::XAxis));
    yOffset_ = TextValue(ReadSetting(place_, Setting::YAxis));
    (ReadSetting(place_, Setting::Orient) == QStringLiteral("Portrait") ? portrait_ : landscape_)
        ->setChecked(true);
    const int tray = static_cast<int>(TextValue(ReadSetting(place_, Setting::ETray)));
    // The setting counts trays from 1 and the box from 0, so a stored 3 selects index 2. A value
    // outside 1 to kPaperSourceCount selects index 4.
    paperSource_->setCurrentIndex(tray >= 1 && tray <= kPaperSourceCount ? tray - 1 : 4);
    // fonts_ is indexed by area: 0 is the return address, 1 the recipient and 2 the extra line.
    returnAddress_->setFont(QFont(fonts_[0].name, static_cast<int>(fonts_[0].size)));
    extraLine_->setFont(QFont(fonts_[2].name, static_cast<int>(fonts_[2].size)));
    recipient_->setFont(QFont(fonts_[1].name, static_cast<int>(fonts_[1].size)));
    ShowAreaFont();
    ShowAddress(true);

    connect(primaryAddress_, &QPushButton::clicked, this, [this] { ShowAddress(true); });
    connect(secondaryAddress_, &QPushButton::clicked, this, [this] { ShowAddress(false); });
    // clicked comes only from the user and not from setChecked, so LoadReturnAddress can set these
    // buttons without being called again.
    connect(primaryReturn_, &QRadioButton::clicked, this, [this] { LoadReturnAddress(1); });
    connect(secondaryReturn_, &QRadioButton::clicked, this, [this] { LoadReturnAddress(2); });
    connect(noReturn_, &QRadioButton::clicked, this, [this] { LoadReturnAddress(0); });
    connect(saveReturn, &QPushButton::clicked, this, &EnvelopeWindow::SaveReturn);
    connect(fontName_, &QComboBox::textActivated, this, [this] { ApplyFont(); });
    connect(fontSize_, &QComboBox::textActivated, this, [this] { ApplyFont(); });
    connect(landscape_, &QRadioButton::clicked, this,
            [this] { WriteSetting(place_, Setting::Orient, QStringLiteral("Landscape")); });
    connect(portrait_, &QRadioButton::clicked, this,
            [this] { WriteSetting(place_, Setting::Orient, QStringLiteral("Portrait")); });
    // activated is likewise emitted only for a choice by the user; setting the index while opening
    // wrote nothing back. The index is stored plus 1, as the reading above expects.
    connect(paperSource_, &QComboBox::activated, this, [this](int index) {
        WriteSetting(place_, Setting::ETray, QString::number(index + 1));
    });
    connect(adjust, &QPushButton::clicked, this, &EnvelopeWindow::AdjustPosition);
    connect(setup, &QPushButton::clicked, this,
            [this] { ShowPrinterSetup(host_, place_, printers_, this); });
    connect(print, &QPushButton::clicked, this, &EnvelopeWindow::Print);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// Copies the state of the window at this moment, so later edits do not change an envelope already
// on its way to the printer. Only a checked Portrait button gives portrait.
EnvelopeContent EnvelopeWindow::Content() const {
    EnvelopeContent c;
    c.returnAddress = returnAddress_->toPlainText();
    c.recipient = recipient_->toPlainText();
    c.extraLine = extraLine_->text();
    c.fonts = fonts_;
    c.xOffset = xOffset_;
    c.yOffset = yOffset_;
    c.landscape = !portrait_->isChecked();
    return c;
}

// A click on a font box or a button takes the focus away but leaves area_ alone, which is how a
// font chosen there reaches the field last edited. The event is only observed and goes on to the
// field.
bool EnvelopeWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == returnAddress_)
            area_ = EnvelopeArea::ReturnAddress;
        else if (watched == recipient_)
            area_ = EnvelopeArea::Recipient;
        else if (watched == extraLine_)
            area_ = EnvelopeArea::Extra;
        ShowAreaFont();
    }
    return QDialog::eventFilter(watched, event);
}

// Acts on the field in area_, not on the focus widget, since the focus may have moved on. The
// extra line is handled apart because QLineEdit and QPlainTextEdit share no editing interface.
void EnvelopeWindow::Edit(EditCommand command) {
    if (area_ == EnvelopeArea::Extra) {
        switch (command) {
            case EditCommand::Cut:
                extraLine_->cut();
                break;
            case EditCommand::Copy:
                extraLine_->copy();
                break;
            case EditCommand::Paste: {
                // One line: a copied address block must not bring its line breaks along.
                const QString text = QGuiApplication::clipboard()->text();
                // Keeps the text before the first line break: "12 Main St\nTown" has the break at
                // index 10, so the first 10 characters are inserted. Without a break indexOf
                // returns -1, and left(-1) gives the whole text.
                extraLine_->insert(text.left(text.indexOf(QRegularExpression("[\r\n]"))));
                break;
            }
            case EditCommand::Delete:
                // With nothing selected, del removes the character to the right of the cursor.
                extraLine_->del();
                break;
        }
        return;
    }
    QPlainTextEdit* text = area_ == EnvelopeArea::ReturnAddress ? returnAddress_ : recipient_;
    switch (command) {
        case EditCommand::Cut:
            text->cut();
            break;
        case EditCommand::Copy:
            text->copy();
            break;
        case EditCommand::Paste:
            text->paste();
            break;
        case EditCommand::Delete:
            // Does nothing when no text is selected.
            text->textCursor().removeSelectedText();
            break;
    }
}

// Builds the block anew from the entry, so changes typed into the recipient field are lost, and
// the extra line is cleared with them. The format is read from the settings on each call, so a new
// choice there takes effect at the next switch.
void EnvelopeWindow::ShowAddress(bool primary) {
    extraLine_->clear();
    const int format = static_cast<int>(TextValue(ReadSetting(place_, Setting::Format)));
    recipient_->setPlainText(FormatAddressBlock(entry_, primary, QStringLiteral("\n"), format));
    primaryAddress_->setChecked(primary);
    secondaryAddress_->setChecked(!primary);
}

// which is 1 for the primary address, 2 for the secondary and 0 for none. The button is set here
// as well, so the call from the constructor and a click leave the same state.
void EnvelopeWindow::LoadReturnAddress(int which) {
    (which == 1 ? primaryReturn_ : which == 2 ? secondaryReturn_ : noReturn_)->setChecked(true);
    if (which == 0) {
        returnAddress_->clear();
        return;
    }
    const ReturnAddressRead read = ReadReturnAddress(place_.dataDir, which == 1);
    // An error is reported and does not end the call: the field then gets whatever text came with
    // it, and the old address does not stay under the newly chosen button.
    if (!read.error.isEmpty()) host_.Message(read.error, MsgStyle::Exclamation);
    returnAddress_->setPlainText(read.text);
}

// With "No Return Address" chosen there is no stored address the text could belong to, so nothing
// is written. Otherwise the radio button decides which of the two is replaced. Only a failure
// gives a message.
void EnvelopeWindow::SaveReturn() {
    if (noReturn_->isChecked()) return;
    const QString error = SaveReturnAddress(place_.dataDir, primaryReturn_->isChecked(),
                                            returnAddress_->toPlainText());
    if (!error.isEmpty()) host_.Message(error, MsgStyle::Exclamation);
}

// Brings the font boxes into line with area_. filling_ is set meanwhile, so that ApplyFont would
// return at once and not store half-changed values.
void EnvelopeWindow::ShowAreaFont() {
    const EnvelopeFont& f = fonts_[static_cast<int>(area_)];
    filling_ = true;
    fontName_->setCurrentText(f.name);
    // On a box that is not editable, setCurrentText only finds existing entries and otherwise
    // keeps the old one. A stored font missing from the list therefore still shows the old name
    // here, and is added and then selected.
    if (fontName_->currentText() != f.name) {
        fontName_->addItem(f.name);
        fontName_->setCurrentText(f.name);
    }
    // QString::number writes 12.0 as "12", the form in which the sizes were added to the box.
    fontSize_->setCurrentText(QString::number(f.size));
    filling_ = false;
}

// Takes both boxes whichever of them changed, stores the font for the current area and shows it in
// that field. A blank name or a size that is not above 0 leaves the old value standing. The other
// two fields keep their fonts.
void EnvelopeWindow::ApplyFont() {
    if (filling_) return;
    EnvelopeFont& f = fonts_[static_cast<int>(area_)];
    if (!fontName_->currentText().trimmed().isEmpty()) f.name = fontName_->currentText().trimmed();
    if (const double size = TextValue(fontSize_->currentText()); size > 0) f.size = size;
    SaveEnvelopeFont(place_, area_, f);
    QFont font(f.name);
    font.setPointSizeF(f.size);
    (area_ == EnvelopeArea::ReturnAddress ? static_cast<QWidget*>(returnAddress_)
     : area_ == EnvelopeArea::Recipient   ? static_cast<QWidget*>(recipient_)
                                          : static_cast<QWidget*>(extraLine_))
        ->setFont(font);
}

// Asks for X and then Y, each prompt filled with the present value. A cancelled or empty answer
// keeps that value, and Y is asked for even if X was cancelled; an offset is cleared by entering
// 0. Both are stored at the end, changed or not.
void EnvelopeWindow::AdjustPosition() {
    const auto ask = [this](const QString& axis, double& value) {
        const QString prompt =
            QStringLiteral("Enter %1 Axis Offset\nin inches\n\nDecimal Values Okay").arg(axis);
        const std::optional<QString> answer =
            host_.Input(prompt, QStringLiteral("Change %1 Axis").arg(axis), QString::number(value));
        if (answer && !answer->isEmpty()) value = TextValue(*answer);
    };
    ask(QStringLiteral("X"), xOffset_);
    ask(QStringLiteral("Y"), yOffset_);
    WriteSetting(place_, Setting::XAxis, QString::number(xOffset_));
    WriteSetting(place_, Setting::YAxis, QString::number(yOffset_));
}

// Checks the content first, so the user is not asked to confirm an envelope that would be refused.
// Only OK goes on to the preview.
void EnvelopeWindow::Print() {
    const EnvelopeContent content = Content();
    if (const QString refusal = EnvelopeRefusal(content); !refusal.isEmpty()) {
        host_.Message(refusal, MsgStyle::Exclamation, QStringLiteral("Print Envelope"));
        return;
    }
    if (host_.Message(QStringLiteral("You are about to print an Envelope,     Please Confirm!"),
                      MsgStyle::OkCancel + MsgStyle::Information,
                      QStringLiteral("Print Envelope")) != Answer::Ok)
        return;
    QPrinter printer(QPrinter::HighResolution);
    // Positions are from the paper's edge, not from the printable area.
    printer.setFullPage(true);
    printer.setCopyCount(1);
    if (content.landscape)
        printer.setPaperSource(static_cast<QPrinter::PaperSource>(paperSource_->currentIndex()));
    // The content is captured by value, so each time the preview calls this it paints the same
    // envelope. Errors are shown from in here because the painting happens under the preview's
    // control and returns nothing to Print.
    const auto paint = [this, content](QPrinter& target) {
        QString error;
        // Two things can go wrong: the service may refuse the job, or PrintEnvelope may fail while
        // painting. A refusal takes precedence, and one message at most is shown.
        if (const QString refused =
                PaintThroughService(target, [&] { error = PrintEnvelope(content, target); });
            !refused.isEmpty())
            error = refused;
        if (!error.isEmpty())
            host_.Message(error, MsgStyle::Exclamation, QStringLiteral("Print Envelope"));
    };
    // If preview is set it takes the place of the built-in window and gets the same printer and
    // paint function.
    if (preview)
        preview(printer, paint);
    else
        ShowPrintPreview(host_, printer, this, paint);
}

}  // namespace oravel
