/*
 * Shows the preferences on a row of tabs and writes them back when OK is pressed. The constructor
 * builds the tabs and then calls Load, which fills the controls from prefs_; Confirm goes the
 * other way, collecting the controls through Values and passing them to ApplyPreferences. The
 * window stays open when that does not finish. The alert sound stands apart: it is written as soon
 * as it is chosen. Run notifies the rest of the program through link_ once the window has closed,
 * guided by the flags written_ and done_.
 */
#include "ui/setup/preferences_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/serial/modem_port.h"
#include "store/categories.h"
#include "store/settings.h"
#include "ui/dialogs/file_chooser.h"
#include "ui/dialogs/window_placing.h"

namespace oravel {

namespace {

// Returns the widget it was given, with its own type, so creating, naming and storing a control
// fit in one expression.
template <typename T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A group of option buttons in a titled box, laid out in a row or a column.
QGroupBox* OptionGroup(const QString& title, std::initializer_list<QRadioButton*> buttons, bool row,
                       QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    QBoxLayout* layout = row ? static_cast<QBoxLayout*>(new QHBoxLayout(box))
                             : static_cast<QBoxLayout*>(new QVBoxLayout(box));
    // The button group makes the buttons exclude each other within this box and leaves the other
    // boxes alone.
    auto* group = new QButtonGroup(box);
    for (QRadioButton* button : buttons) {
        // The tab builders create these buttons without a parent; from here on the box owns and
        // deletes them.
        button->setParent(box);
        layout->addWidget(button);
        group->addButton(button);
    }
    if (row) layout->addStretch();
    return box;
}

QLabel* WrappedLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// Selects `value` in a list, adding it first when it is not one of the choices, so a setting
// written by hand is written back unchanged.
void SelectChoice(QComboBox* box, const QString& value) {
    // MatchFixedString ignores case by itself. With the case flag, a stored value that differs
    // from a choice only in its capitals counts as a different one and is added, so it is not
    // rewritten.
    int index = box->findText(value, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
        box->insertItem(0, value);
        index = 0;
    }
    box->setCurrentIndex(index);
}

// Password boxes: masked and in capitals. What remains of a placeholder after an edit (text
// pasted into it from its context menu) is dropped: the edit starts a new password.
void BindPasswordBox(QLineEdit* box) {
    box->setEchoMode(QLineEdit::Password);
    // textEdited is sent for edits by the user and not for setText, so the setText below does not
    // call this again, and the placeholder that ShowPasswords puts in stays whole.
    QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& edited) {
        const QString placeholder = QString::fromLatin1(kPasswordPlaceholder);
        QString text = edited.startsWith(placeholder) ? edited.mid(placeholder.size()) : edited;
        text = text.toUpper();
        // Leaves the box alone when nothing changes, since setText would move the cursor and drop
        // the undo history.
        if (text == edited) return;
        // Moves the cursor by as much as the text shrank. If the placeholder had 8 characters and
        // "abc" were pasted after it, the cursor would stand at 11 and the text would go from 11
        // to 3 characters, so 11 - 8 = 3, the end of "ABC". qBound covers a cursor that would land
        // outside the new text.
        const int cursor = box->cursorPosition() - int(edited.size() - text.size());
        box->setText(text);
        box->setCursorPosition(qBound(0, cursor, int(text.size())));
    });
}

}  // namespace

PreferencesDialog::PreferencesDialog(MainState& state, const QString& nodeDir, PreferencesLink link,
                                     QWidget* parent)
    : QDialog(parent), state_(state), nodeDir_(nodeDir), link_(std::move(link)) {
    setObjectName("Setup");
    setWindowTitle("Oravel Setup");
    setModal(true);

    tabs_ = Named(new QTabWidget(this), "SSTab1");
    // Every tab stays in sight: the window is as wide as the whole tab row.
    tabs_->setUsesScrollButtons(false);
    tabs_->setElideMode(Qt::ElideNone);
    auto addTab = [this](QWidget* frame, const QString& caption, int number) {
        frame->setObjectName(QString("Frame%1").arg(number));
        // The frame sits inside a page of its own because the tab widget shows and hides its pages
        // itself. Load can then hide the password frame and the tab merely looks empty.
        auto* page = new QWidget(tabs_);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(frame);
        tabs_->addTab(page, caption);
    };
    addTab(BuildMainTab(), "Mai&n", 0);
    addTab(BuildModemTab(), "&Modem", 1);
    addTab(BuildEditorTab(), "&Editor", 2);
    addTab(BuildPasswordTab(), "Pass&words", 3);
    // The three category tabs must be built in this order: each call appends its boxes to
    // categories_, and the position there is the category's index in the preferences.
    addTab(BuildCategoryTab(0), "&Phone Categories", 4);
    addTab(BuildCategoryTab(1), "&ToDo Categories", 5);
    addTab(BuildCategoryTab(2), "&App't Categories", 6);
    addTab(BuildMoreTab(), "More &Options", 7);

    auto* ok = Named(new QPushButton("OK", this), "OKButton");
    auto* cancel = Named(new QPushButton("Cancel", this), "CancelButton");
    // Keeps Enter in one of the text boxes from pressing OK or Cancel.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &PreferencesDialog::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons);

    // Comes last because Load writes to controls on all the tabs.
    Load();
}

QWidget* PreferencesDialog::BuildMainTab() {
    auto* frame = new QWidget;
    alarms_ = Named(new QCheckBox("Enable Alarms", frame), "Alarms");
    earlyRing_ = Named(new QComboBox(frame), "EarlyRing");
    earlyRing_->addItems(EarlyRingChoices());
    // Lets eventFilter catch typed characters, for which it shows a message.
    earlyRing_->installEventFilter(this);
    auto* lead = new QHBoxLayout;
    lead->addWidget(new QLabel("Default Alarm Lead Time", frame));
    lead->addWidget(earlyRing_);
    lead->addStretch();

    clockTime_ = Named(new QRadioButton("Display Time on ICON"), "ClockTime");
    clockDate_ = Named(new QRadioButton("Display Date on ICON"), "ClockDate");
    time12_ = Named(new QRadioButton("12 Hour Clock"), "Time12");
    time24_ = Named(new QRadioButton("24 Hour Clock"), "Time24");
    // One connection serves both clock styles, as time24_ toggles whichever of the two is picked.
    // The slot uses the scroll bar and label made further down, so no button may be checked before
    // they exist; Load does that later.
    connect(time24_, &QRadioButton::toggled, this, &PreferencesDialog::ShowDayStart);

    auto* dayBox = new QGroupBox("Default Day Start", frame);
    dayStart_ = Named(new QScrollBar(Qt::Horizontal, dayBox), "DayStart");
    // The value is minutes after midnight, from 0 to 1439. 8:30 is 8 * 60 + 30 = 510, and an arrow
    // click moves it by a quarter of an hour, a click beside the slider by an hour.
    dayStart_->setRange(0, 24 * 60 - 1);
    dayStart_->setSingleStep(15);
    dayStart_->setPageStep(60);
    dayStart_->setMinimumWidth(160);
    dayStartLabel_ = Named(new QLabel(dayBox), "DayStartLabel");
    // Reserves room for the widest text, so the scroll bar does not change its length while the
    // time changes.
    dayStartLabel_->setMinimumWidth(dayStartLabel_->fontMetrics().horizontalAdvance("00:00 AM  "));
    auto* dayLayout = new QHBoxLayout(dayBox);
    dayLayout->addWidget(dayStart_, 1);
    dayLayout->addWidget(dayStartLabel_);
    connect(dayStart_, &QScrollBar::valueChanged, this, &PreferencesDialog::ShowDayStart);

    // The position in format_ is the value stored as the format, so reordering these buttons would
    // change the meaning of saved settings.
    format_[0] = Named(new QRadioButton("U.S."), "FormatUS");
    // The doubled ampersand shows as one; a single one would mark a shortcut key.
    format_[1] = Named(new QRadioButton("UK && Canada"), "FormatUK");
    format_[2] = Named(new QRadioButton("Europe"), "FormatEurope");
    white_ = Named(new QRadioButton("White"), "PagesWhite");
    yellow_ = Named(new QRadioButton("Yellow"), "PagesYellow");
    autoBack_ = Named(new QCheckBox("Prompt for backup on exit?", frame), "AutoBack");
    topDisplay_ = Named(new QCheckBox("Spinning Top when Minimized", frame), "TopDisplay");
    inches_ = Named(new QRadioButton("Inches"), "Inches");
    millimeters_ = Named(new QRadioButton("Millimeters"), "Millimeters");

    auto* grid = new QGridLayout(frame);
    grid->addWidget(alarms_, 0, 0);
    grid->addLayout(lead, 0, 1);
    grid->addWidget(OptionGroup("Icon", {clockTime_, clockDate_}, false, frame), 1, 0);
    grid->addWidget(OptionGroup("Clock", {time12_, time24_}, false, frame), 1, 1);
    grid->addWidget(dayBox, 2, 0, 1, 2);
    grid->addWidget(OptionGroup("Orientation", {format_[0], format_[1], format_[2]}, false, frame),
                    3, 0);
    grid->addWidget(OptionGroup("Phonebook AutoStart", {white_, yellow_}, false, frame), 3, 1);
    grid->addWidget(OptionGroup("Printer Measurements", {inches_, millimeters_}, false, frame), 4,
                    0);
    auto* checks = new QVBoxLayout;
    checks->addWidget(autoBack_);
    checks->addWidget(topDisplay_);
    checks->addStretch();
    grid->addLayout(checks, 4, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Row 5 is empty and takes the spare height, which keeps the groups together at the top.
    grid->setRowStretch(5, 1);
    return frame;
}

QWidget* PreferencesDialog::BuildModemTab() {
    auto* frame = new QWidget;
    comPort_ = Named(new QComboBox(frame), "ComPort");
    comPort_->addItems(ComPortChoices());
    // USB modems and adapters are named by their device (/dev/ttyUSB0, /dev/ttyACM0).
    for (const QString& device : SerialDevicesPresent())
        if (comPort_->findText(device) < 0) comPort_->addItem(device);
    dialPrefix_ = Named(new QLineEdit(frame), "DialPrefix");
    areaCode_ = Named(new QLineEdit(frame), "AreaCode");
    ldPrefix_ = Named(new QLineEdit(frame), "LDPrefix");
    ldSuffix_ = Named(new QLineEdit(frame), "LDSuffix");
    modemInit_ = Named(new QLineEdit(frame), "ModemInit");
    // eventFilter runs CheckModemInit when this box loses the focus.
    modemInit_->installEventFilter(this);
    tone_ = Named(new QRadioButton("Tone Dial"), "ToneDial");
    pulse_ = Named(new QRadioButton("Pulse Dial"), "PulseDial");
    tapi_ = Named(new QRadioButton("TAPI Compliance (Win 95)"), "Tapi");
    regularModem_ = Named(new QRadioButton("Regular Modem"), "RegularModem");

    auto* form = new QFormLayout;
    form->addRow("Commications Port", comPort_);
    form->addRow("Local Autodial Prefix", dialPrefix_);
    form->addRow("Local Area Code", areaCode_);
    form->addRow("Long Distance Prefix", ldPrefix_);
    form->addRow("Long Distance Suffix", ldSuffix_);
    form->addRow("Modem Initialization", modemInit_);

    auto* layout = new QVBoxLayout(frame);
    layout->addLayout(form);
    layout->addWidget(OptionGroup("Dialing", {tone_, pulse_}, true, frame));
    layout->addWidget(OptionGroup("Dialer", {tapi_, regularModem_}, true, frame));
    layout->addStretch();
    return frame;
}

QWidget* PreferencesDialog::BuildEditorTab() {
    auto* frame = new QWidget;
    viewer_ = Named(new QLineEdit(frame), "Viewer");
    auto* find = Named(new QPushButton("Browse...", frame), "FindViewer");
    find->setAutoDefault(false);
    connect(find, &QPushButton::clicked, this, &PreferencesDialog::FindViewer);
    auto* row = new QHBoxLayout;
    row->addWidget(viewer_, 1);
    row->addWidget(find);
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(new QLabel("Command Line to Word Processor", frame));
    layout->addLayout(row);
    layout->addStretch();
    return frame;
}

QWidget* PreferencesDialog::BuildPasswordTab() {
    passwordFrame_ = new QWidget;
    writePassword_ = Named(new QLineEdit(passwordFrame_), "WritePassword");
    readPassword_ = Named(new QLineEdit(passwordFrame_), "ReadPassword");
    for (QLineEdit* box : {writePassword_, readPassword_}) {
        // Two mechanisms guard the placeholder: the event filter sees key presses before the box
        // does, and the textEdited handler catches text that arrives without one.
        BindPasswordBox(box);
        box->installEventFilter(this);
    }
    auto* form = new QFormLayout;
    form->addRow("Read-Write Password", writePassword_);
    form->addRow("Read Only Password", readPassword_);
    auto* layout = new QVBoxLayout(passwordFrame_);
    layout->addLayout(form);
    layout->addWidget(
        WrappedLabel("Leave both passwords empty to open this calendar set without a password.",
                     passwordFrame_));
    layout->addStretch();
    return passwordFrame_;
}

// Lays out one group in two halves side by side and names the boxes by a number that runs on
// through the groups. If a group had 10 categories, box 7 of group 1 would be Category18 (1 * 10 +
// 7 + 1), shown with the number 8 in row 2 of the right half.
QWidget* PreferencesDialog::BuildCategoryTab(int group) {
    auto* frame = new QWidget;
    auto* grid = new QGridLayout(frame);
    const int half = kCategoriesPerGroup / 2;
    for (int box = 0; box < kCategoriesPerGroup; ++box) {
        const int line = group * kCategoriesPerGroup + box + 1;
        auto* edit = new QLineEdit(frame);
        edit->setObjectName(QString("Category%1").arg(line));
        edit->setPlaceholderText(QString("Category %1").arg(box + 1));
        const int column = (box / half) * 2;
        grid->addWidget(new QLabel(QString::number(box + 1), frame), box % half, column);
        grid->addWidget(edit, box % half, column + 1);
        // Load and Values go through this list by index, so the boxes have to be added in the
        // order of their numbers.
        categories_.push_back(edit);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(half, 1);
    return frame;
}

QWidget* PreferencesDialog::BuildMoreTab() {
    auto* frame = new QWidget;
    // Accepts digits or nothing at all, so an empty box is a valid entry. Both boxes share the
    // validator, which belongs to the frame.
    auto* digits = new QRegularExpressionValidator(QRegularExpression("[0-9]*"), frame);
    rollover_ = Named(new QLineEdit(frame), "Rollover");
    netRefresh_ = Named(new QLineEdit(frame), "NetRefresh");
    for (QLineEdit* box : {rollover_, netRefresh_}) {
        box->setValidator(digits);
        box->setMaximumWidth(box->fontMetrics().horizontalAdvance("0000000000"));
    }
    setName_ = Named(new QLineEdit(frame), "SetName");
    auto* sound = Named(new QPushButton("Alert WAV File Sound", frame), "SoundButton");
    sound->setAutoDefault(false);
    connect(sound, &QPushButton::clicked, this, &PreferencesDialog::ChooseSound);
    soundFile_ = Named(new QLabel(frame), "SoundFile");
    soundFile_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path must not widen the window.
    soundFile_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* grid = new QGridLayout(frame);
    grid->addWidget(
        WrappedLabel("Number of Days that Uncompleted ToDo items will automatically roll forward",
                     frame),
        0, 0);
    grid->addWidget(rollover_, 0, 1);
    grid->addWidget(WrappedLabel("Calendar Set Name (the name on the caption bar)", frame), 1, 0, 1,
                    2);
    grid->addWidget(setName_, 2, 0, 1, 2);
    grid->addWidget(WrappedLabel("Automatic Network Refresh Rate in minutes. (Should be 0 in "
                                 "MOST cases.)",
                                 frame),
                    3, 0);
    grid->addWidget(netRefresh_, 3, 1);
    auto* soundRow = new QHBoxLayout;
    soundRow->addWidget(sound);
    soundRow->addWidget(soundFile_, 1);
    grid->addLayout(soundRow, 4, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(5, 1);
    return frame;
}

void PreferencesDialog::Load() {
    BusyPointer busy(state_.files.host);
    tabs_->setCurrentIndex(0);
    prefs_ = LoadPreferences(state_.files);
    const Preferences& p = prefs_;

    alarms_->setChecked(p.alarms);
    SelectChoice(earlyRing_, p.earlyRing);
    (p.clock == 1 ? clockTime_ : clockDate_)->setChecked(true);
    (p.timeStyle == 1 ? time24_ : time12_)->setChecked(true);
    dayStart_->setValue(p.dayStart);
    // The format is used as an index, so it must be 0, 1 or 2.
    format_[p.format]->setChecked(true);
    (p.pages == u"Yellow" ? yellow_ : white_)->setChecked(true);
    if (p.autoBack == u"Auto") {
        // Set to back up silently (by hand): kept as it is, out of reach.
        autoBack_->setTristate(true);
        // The third state carries "Auto" through the dialog: Values turns a partially checked box
        // back into that word.
        autoBack_->setCheckState(Qt::PartiallyChecked);
        autoBack_->setVisible(false);
    } else {
        autoBack_->setChecked(p.autoBack == u"True");
    }
    topDisplay_->setChecked(p.topDisplay);
    (p.millimeters ? millimeters_ : inches_)->setChecked(true);

    SelectChoice(comPort_, p.comPort);
    dialPrefix_->setText(p.dialPrefix);
    (p.dialType == u"Pulse" ? pulse_ : tone_)->setChecked(true);
    areaCode_->setText(p.areaCode);
    ldPrefix_->setText(p.ldPrefix);
    ldSuffix_->setText(p.ldSuffix);
    (p.tapi ? tapi_ : regularModem_)->setChecked(true);
    modemInit_->setText(p.modemInit);

    viewer_->setText(p.viewer);
    ShowPasswords();
    // In read-only mode the boxes are hidden but still filled, so Values returns the password
    // texts as they were loaded.
    passwordFrame_->setVisible(!state_.IsReadOnlyMode());

    // value(i) gives an empty string where the loaded list is shorter than the boxes.
    for (int i = 0; i < categories_.size(); ++i) categories_[i]->setText(p.categories.value(i));

    rollover_->setText(p.rollover);
    setName_->setText(p.setName);
    netRefresh_->setText(p.netRefresh);
    // The sound is not part of Preferences, so it is read from the settings directly.
    ShowSound(ReadSetting(state_.files.place, Setting::Sound));
    // Remembers the name as loaded; ApplyPreferences receives it next to the new one.
    oldName_ = p.setName;
    // Called explicitly because the controls signal changes only. With a day start of 0 the scroll
    // bar already stands there, setValue sends nothing and the label would stay blank.
    ShowDayStart();
}

void PreferencesDialog::ShowPasswords() {
    writePassword_->setText(prefs_.writePassword.text);
    readPassword_->setText(prefs_.readPassword.text);
}

void PreferencesDialog::ShowSound(const QString& file) {
    // The file's name; its whole path in the tip, which no window width has to hold.
    soundFile_->setText(QFileInfo(file).fileName());
    soundFile_->setToolTip(file);
}

void PreferencesDialog::ShowDayStart() {
    dayStartLabel_->setText(DayStartText(dayStart_->value(), time24_->isChecked() ? 1 : 0));
}

// Reads the controls back in the form Load took them from, without changing the dialog. Each
// choice here has to mirror its counterpart in Load, otherwise pressing OK without an edit would
// alter a setting.
Preferences PreferencesDialog::Values() const {
    Preferences p;
    p.alarms = alarms_->isChecked();
    p.earlyRing = earlyRing_->currentText();
    p.clock = clockTime_->isChecked() ? 1 : 0;
    p.timeStyle = time24_->isChecked() ? 1 : 0;
    p.dayStart = dayStart_->value();
    for (int i = 0; i < 3; ++i)
        if (format_[i]->isChecked()) p.format = i;
    p.pages = yellow_->isChecked() ? QStringLiteral("Yellow") : QStringLiteral("White");
    switch (autoBack_->checkState()) {
        case Qt::Checked:
            p.autoBack = "True";
            break;
        case Qt::PartiallyChecked:
            p.autoBack = "Auto";
            break;
        default:
            p.autoBack = "False";
            break;
    }
    p.topDisplay = topDisplay_->isChecked();
    p.millimeters = millimeters_->isChecked();

    p.comPort = comPort_->currentText();
    p.dialPrefix = dialPrefix_->text();
    p.dialType = pulse_->isChecked() ? QStringLiteral("Pulse") : QStringLiteral("Tone");
    p.areaCode = areaCode_->text();
    p.ldPrefix = ldPrefix_->text();
    p.ldSuffix = ldSuffix_->text();
    p.tapi = tapi_->isChecked();
    p.modemInit = modemInit_->text();

    p.viewer = viewer_->text();
    // The stored form travels with the text, since the box may hold just the placeholder, from
    // which the password cannot be recovered.
    p.writePassword = {prefs_.writePassword.stored, writePassword_->text()};
    p.readPassword = {prefs_.readPassword.stored, readPassword_->text()};

    p.rollover = rollover_->text();
    p.setName = setName_->text();
    p.netRefresh = netRefresh_->text();
    for (const QLineEdit* box : categories_) p.categories << box->text();
    return p;
}

// The two flags report different things. A sound chosen before Cancel, or an OK that did not
// finish, sets written_ and leads to settingsChanged; ownerChanged needs an OK that went through.
// Either callback may be empty.
void PreferencesDialog::Run() {
    written_ = false;
    done_ = false;
    state_.files.host.ShowModal(*this, [this] { return exec(); });
    if (written_ && link_.settingsChanged) link_.settingsChanged();
    if (done_ && link_.ownerChanged) link_.ownerChanged(state_.owner);
}

void PreferencesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(this);
}

bool PreferencesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == earlyRing_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys without a printable character, such as the arrows, Tab and Enter, pass on, so the
        // list can still be used from the keyboard.
        if (!key->text().isEmpty() && key->text()[0].isPrint()) {
            state_.files.host.Message("Please use the dropdown list options");
            return true;
        }
    }
    if ((watched == writePassword_ || watched == readPassword_) &&
        event->type() == QEvent::KeyPress) {
        // Typing into a placeholder replaces it; Backspace or Delete empties the box.
        auto* box = static_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Applies only while the box holds exactly the placeholder; after that, keys edit the new
        // password in the usual way.
        if (box->text() == QLatin1String(kPasswordPlaceholder)) {
            const bool erase = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
            const bool typing = !key->text().isEmpty() && key->text()[0].isPrint();
            // Paste is tested by itself because Ctrl+V carries no printable text.
            if (erase || typing || key->matches(QKeySequence::Paste)) {
                // After clearing, a typed character or a paste goes on to the box and lands in the
                // empty field. An erasing key is consumed, as nothing is left for it to delete.
                box->clear();
                if (erase) return true;
            }
        }
    }
    // The event is not consumed here, so the box still handles the loss of focus itself.
    if (watched == modemInit_ && event->type() == QEvent::FocusOut) CheckModemInit();
    return QDialog::eventFilter(watched, event);
}

// Runs when the focus leaves the box and again from Confirm. The message window can itself move
// the focus and so bring the event back; checkingModem_ makes that nested call return at once
// instead of showing a second message.
void PreferencesDialog::CheckModemInit() {
    if (checkingModem_ || !HasAtCommand(modemInit_->text())) return;
    checkingModem_ = true;
    state_.files.host.Message("There is No Need to include 'AT' Commands");
    // The rest of what was typed stays; only the prefix goes.
    modemInit_->setText(WithoutAtCommands(modemInit_->text()));
    modemInit_->setFocus();
    checkingModem_ = false;
}

void PreferencesDialog::FindViewer() {
    QString start = QStringLiteral("/usr/bin/");
    // Starts from the root directory on a system without /usr/bin.
    if (!QFileInfo(start).isDir()) start = QStringLiteral("/");
    const FileDialogResult chosen =
        ChooseFile(state_.files.host, state_.files.engine, "Find Word Processor",
                   FileType::Executables, start, this);
    if (!chosen.fileName.isEmpty()) viewer_->setText(chosen.fileName);
}

void PreferencesDialog::ChooseSound() {
    const SettingsPlace& place = state_.files.place;
    const QString current = ReadSetting(place, Setting::Sound);
    QString start = current.isEmpty() ? QString() : QFileInfo(current).absolutePath();
    // The search starts beside the current sound, or in the data directory when no sound is set or
    // its directory no longer exists.
    if (start.isEmpty() || !QFileInfo(start).isDir()) start = place.dataDir;
    const FileDialogResult chosen = ChooseFile(state_.files.host, state_.files.engine,
                                               "Find WAV Files", FileType::Wave, start, this);
    if (chosen.fileName.isEmpty()) return;
    // Takes effect at once, so Cancel does not bring the old sound back; written_ makes Run report
    // the change in that case too.
    WriteSetting(place, Setting::Sound, chosen.fileName);
    written_ = true;
    ShowSound(chosen.fileName);
    state_.files.host.PlaySound(chosen.fileName);
}

void PreferencesDialog::Confirm() {
    // Removes the prefix before Values reads the box, even if the focus never left it.
    CheckModemInit();
    Preferences p = Values();
    // Set before the outcome is known, because an attempt that stops partway may already have
    // written some settings.
    written_ = true;
    const ApplyResult result = ApplyPreferences(state_.files, nodeDir_, p, oldName_);
    // Passwords that were written now show as stored.
    prefs_.writePassword = p.writePassword;
    // ApplyPreferences can change the passwords in p. Keeping them means that a second OK in the
    // same window starts from what is stored now and not from what was loaded.
    prefs_.readPassword = p.readPassword;
    if (!result.done) {
        // Resets the boxes only when the texts differ, so after a failed attempt an unchanged box
        // keeps its cursor. The window stays open for a correction.
        if (writePassword_->text() != p.writePassword.text ||
            readPassword_->text() != p.readPassword.text)
            ShowPasswords();
        return;
    }
    // Uses the name that ApplyPreferences returned, not the text of the box. It must be set before
    // the window closes, as Run passes state_.owner to ownerChanged.
    state_.owner = result.setName;
    state_.files.host.SetApplicationTitle("Oravel - " + result.setName);
    done_ = true;
    accept();
}

}  // namespace oravel
