/*
 * Runs the program's main window: it builds the panes, menus and timers, opens a calendar set and
 * ties the other windows to it. The constructor lays out the parts; Start must follow, and it
 * opens the set, reads the settings, installs the scheduling dialogs and starts the timers and the
 * request service. Panes, dialogs and services share one MainState and report back through
 * signals, hooks or small link objects, which mostly end in refilling the panes. closeEvent runs
 * the optional backup, closes the files and quits.
 */
#include "ui/main/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <algorithm>

#include "days/minute_tick.h"
#include "platform/host/instance_lock.h"
#include "platform/text/datetext.h"
#include "requests/request_logic.h"
#include "requests/request_service.h"
#include "store/backup_logic.h"
#include "store/calendar_set_open.h"
#include "store/calendar_sets.h"
#include "store/file_check.h"
#include "store/help_pages.h"
#include "store/node_directory.h"
#include "store/node_rename.h"
#include "store/records.h"
#include "store/tools.h"
#include "ui/dialogs/help_key.h"
#include "ui/interchange/interchange_import_window.h"
#include "ui/main/about_dialog.h"
#include "ui/main/appointment_pane.h"
#include "ui/main/day_panes.h"
#include "ui/main/month_pane.h"
#include "ui/main/phone_pane.h"
#include "ui/main/spinning_top.h"
#include "ui/main/todo_pane.h"
#include "ui/office/office_commands.h"
#include "ui/office/user_directory.h"
#include "ui/output/print_commands.h"
#include "ui/output/report_window.h"
#include "ui/output/search_window.h"
#include "ui/phonebook/autodialer_window.h"
#include "ui/phonebook/import_window.h"
#include "ui/schedule/schedule_context.h"
#include "ui/setup/backup_window.h"
#include "ui/setup/password_prompt.h"
#include "ui/setup/preferences_dialog.h"
#include "ui/views/alarm_window.h"
#include "ui/views/calendar_window.h"

namespace oravel {

namespace {

constexpr char kVersionCaption[] = "Oravel v4.08";
constexpr int kTwipsPerInch = 1440;
// The spinning top turns at the pace of the classic 55 ms timer tick; a 1 ms timer would only
// burn processor time redrawing an icon no one can see change that fast.
constexpr int kSpinningTopIntervalMs = 55;
// The idle damage check: a slice of reading every quarter second, and an hour's rest a round.
constexpr int kFileCheckSliceMs = 20;
constexpr int kFileCheckSliceIntervalMs = 250;
constexpr int kFileCheckRestMs = 60 * 60 * 1000;

// Falls back to 96 for a missing widget or a resolution that is not positive. PixelsToTwips
// divides by the result, so it must not be zero.
int DotsPerInch(const QWidget* widget) {
    const int dpi = widget ? widget->logicalDpiX() : 96;
    return dpi > 0 ? dpi : 96;
}

int TwipsToPixels(const QWidget* widget, const QString& twips) {
    return int(TextValue(twips) * DotsPerInch(widget) / kTwipsPerInch + 0.5);
}

// The reverse of TwipsToPixels: 200 pixels at 96 dots per inch give 200 * 1440 / 96 = 3000 twips.
// The product is formed in 64 bits and multiplied before dividing, so that little is lost to
// whole-number division.
QString PixelsToTwips(const QWidget* widget, int pixels) {
    return QString::number(qint64(pixels) * kTwipsPerInch / DotsPerInch(widget));
}

// Whether key presses in `widget` are typing, which the window must leave alone.
bool IsTextEntry(const QObject* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

}  // namespace

// What backup and restore ask of the main window.
class VantorixBackupLink : public BackupLink {
  public:
    explicit VantorixBackupLink(MainWindow& window) : window_(window) {}
    bool CloseDataFiles() override { return CloseCalendarSet(window_.state_.files).ok(); }
    // Opens the same set again after its files were closed for copying. Appointments and to-do
    // items are opened directly, while the telephone file is left to the phone pane; the day views
    // are refilled last, when the files are open again.
    void ReopenDataFiles() override {
        CalendarFiles& files = window_.state_.files;
        OpenOrCreate(files, files.place.dataDir + kApptSet, files.appt, kApptFormat);
        OpenOrCreate(files, files.place.dataDir + kTodoSet, files.todo, kTodoFormat);
        window_.phonePane_->ShowWhitePages();
        window_.RefillViews();
    }
    // Unlike ReopenDataFiles, this goes through the full opening of a set, since restored files
    // may bring another owner and other access rights. The selected day goes back to today, and
    // the owner's name found is returned to the caller.
    QString OpenRestoredSet() override {
        window_.state_.selected = window_.state_.files.host.Now().date();
        window_.OpenSetOfDirectory(window_.state_.files.place.dataDir);
        window_.RefillViews();
        return window_.state_.owner;
    }
    QString SetName() const override { return window_.state_.owner; }
    // Changes the set's name in the node directory, where the entry belongs to the current data
    // directory.
    void RenameSetEntry(const QString& oldName, const QString& newName) override {
        CalendarFiles& files = window_.state_.files;
        RenameSetInNode({files.engine, files.host, window_.nodeDir_, files.place.dataDir}, oldName,
                        newName);
    }

  private:
    MainWindow& window_;
};

MainWindow::MainWindow(MainState& state, QWidget* parent)
    : QMainWindow(parent), state_(state), scheduleContext_(state.files) {
    setObjectName("Vantorix");
    setWindowTitle("Oravel");
    setWindowIcon(ProgramIcon());
    print_ = std::make_unique<PrintCommands>(state_, this);
    // Other windows print through these hooks in the shared state and so need no pointer to the
    // main window. They capture this window, and the destructor has to clear them.
    state_.print.notes = [this](const QString& text, const QString& caption) {
        print_->PrintNotes(text, caption);
    };
    state_.print.printerSetup = [this] { print_->PrinterSetup(); };
    BuildPanes();
    BuildMenus();
    // F1 in every other window of the program opens that window's page of the manual.
    qApp->installEventFilter(new HelpKey(state_, this));
    // The panes' own minimum, taken while they are empty and held: a long text shown later
    // (a listing's name, an address) must not widen or heighten the window.
    setMinimumSize(minimumSizeHint());

    // The three timers are only prepared here. Start sets the minute timer and the file check
    // going once a set is open, and changeEvent runs the spinning top while the window is
    // minimized.
    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setInterval(60000);
    connect(timer1_, &QTimer::timeout, this, &MainWindow::MinuteTick);
    timer2_ = new QTimer(this);
    timer2_->setObjectName("Timer2");
    timer2_->setInterval(kSpinningTopIntervalMs);
    connect(timer2_, &QTimer::timeout, this, &MainWindow::AdvanceSpinningTop);
    fileCheckTimer_ = new QTimer(this);
    fileCheckTimer_->setObjectName("FileCheck");
    fileCheckTimer_->setInterval(kFileCheckSliceIntervalMs);
    connect(fileCheckTimer_, &QTimer::timeout, this, &MainWindow::CheckFilesSlice);

    // Qt calls the filter installed last first, so this window sees a key before HelpKey does, and
    // a key it consumes does not get there.
    qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
    // Key events still arriving during destruction must not reach a window whose members are being
    // taken down.
    qApp->removeEventFilter(this);
    // The service is a child of this window, and Qt would delete it only after the members,
    // requests_ among them, were gone. Deleting a null pointer, when the service did not register,
    // does nothing.
    delete requestService_;  // before the requests it serves
    // The hooks point into this window.
    state_.schedule = ScheduleDialogs();
    state_.print = PrintHooks();
}

// What the search window asks of the main window.
class VantorixSearchLink : public SearchLink {
  public:
    explicit VantorixSearchLink(MainWindow& window) : window_(window) {}
    int ShownBook() const override { return window_.phonePane_->ShownBook(); }
    void ShowBook(int book) override {
        if (book == kYellowPages)
            window_.phonePane_->ShowYellowPages();
        else
            window_.phonePane_->ShowWhitePages();
    }
    void ShowTransferredListings(const QStringList& names) override {
        window_.phonePane_->ShowTransferredListings(names);
    }
    // The string holds one letter for each kind of record changed: "AP" redraws the month, the
    // appointments and the telephone list and leaves the to-do list alone.
    void ReloadLists(const QString& changedKinds) override {
        if (changedKinds.contains('A')) {
            // As elsewhere, the grid is drawn before the appointment fill, which supplies its day
            // marks.
            window_.dayPanes_->ShowMonth();
            window_.dayPanes_->FillAppointmentList();
        }
        if (changedKinds.contains('T')) window_.dayPanes_->FillToDoList();
        if (changedKinds.contains('P')) window_.phonePane_->FillPhoneList();
    }

  private:
    MainWindow& window_;
};

void MainWindow::ShowSearchWindow(const QString& code) {
    VantorixSearchLink link(*this);
    ShowSearch(state_, link, code, this);
}

// Creates the panes and arranges them in two bands, one above the other: month and appointments on
// top, to-do items and telephone book below. The splitters are kept as members because their sizes
// are saved and restored with the screen layout.
void MainWindow::BuildPanes() {
    dayPanes_ = new DayPanes(state_, this);
    phonePane_ = new PhonePane(state_, this);
    // The phone pane can change records that the day panes show, but it does not know those panes;
    // this callback lets it have them refilled.
    phonePane_->SetReloadDayLists([this] {
        dayPanes_->ShowMonth();
        dayPanes_->FillAppointmentList();
        dayPanes_->FillToDoList();
    });

    calendarBand_ = new QSplitter(Qt::Horizontal);
    calendarBand_->setObjectName("CalendarBand");
    // The month grid shares its place with the user directory (F4).
    monthPlace_ = new QStackedWidget;
    monthPlace_->setObjectName("MonthPlace");
    // The month grid is the first page of the stack and so the one shown. StartRequestService adds
    // the user directory as a further page later.
    monthPlace_->addWidget(dayPanes_->monthPane());
    calendarBand_->addWidget(monthPlace_);
    calendarBand_->addWidget(dayPanes_->appointmentPane());
    calendarBand_->setStretchFactor(1, 1);
    lowerBand_ = new QSplitter(Qt::Horizontal);
    lowerBand_->setObjectName("LowerBand");
    lowerBand_->addWidget(dayPanes_->todoPane());
    lowerBand_->addWidget(phonePane_);
    lowerBand_->setStretchFactor(0, 1);
    lowerBand_->setStretchFactor(1, 1);
    bands_ = new QSplitter(Qt::Vertical);
    bands_->setObjectName("Bands");
    bands_->addWidget(calendarBand_);
    bands_->addWidget(lowerBand_);
    // Extra room goes to the lists: both bands grow alike, the month keeps its width.
    bands_->setStretchFactor(0, 1);
    bands_->setStretchFactor(1, 1);
    // Without this, dragging a divider far enough would shrink a pane to nothing and leave no
    // visible sign of it.
    for (QSplitter* s : {calendarBand_, lowerBand_, bands_}) s->setChildrenCollapsible(false);
    setCentralWidget(bands_);

    // A click on a line with a linked name, in either day list, selects that listing in the
    // telephone pane.
    connect(dayPanes_, &DayPanes::linkSelected, phonePane_, &PhonePane::SelectListingByText);
    connect(phonePane_, &PhonePane::companionRequested, this, &MainWindow::StartCompanion);
    connect(dayPanes_->appointmentPane(), &AppointmentPane::searchRequested, this,
            [this] { ShowSearchWindow("Appt"); });
    connect(dayPanes_->todoPane(), &ToDoPane::searchRequested, this,
            [this] { ShowSearchWindow("Todo"); });
    connect(phonePane_, &PhonePane::searchRequested, this, [this] { ShowSearchWindow("Phone"); });
    // Kind 8 is the Telephone Profile, the same number the Print menu uses for it.
    connect(phonePane_, &PhonePane::printProfileRequested, this,
            [this](const QStringList& names) { print_->Print(8, names); });
}

// Built anew for each import or export, so that it takes on the telephone filter and time style in
// force at that moment. The callback refills the three day views and the telephone list, since an
// interchange file can bring in records of several kinds.
InterchangeContext MainWindow::Interchange() {
    return InterchangeContext{state_.files, state_.timeStyle, state_.phoneFilter.mask,
                              state_.phoneFilter, [this] {
                                  dayPanes_->ShowMonth();
                                  dayPanes_->FillAppointmentList();
                                  dayPanes_->FillToDoList();
                                  phonePane_->FillPhoneList();
                              }};
}

void MainWindow::ImportInterchangeFile(const QString& path) {
    InterchangeContext context = Interchange();
    ShowInterchangeImport(context, path, this);
}

void MainWindow::BuildMenus() {
    // Gives an entry its object name, by which it can be found, and a shortcut where there is one.
    // An empty key sequence is skipped.
    auto add = [this](QMenu* menu, const QString& name, const QString& caption,
                      const QKeySequence& shortcut = QKeySequence()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        if (!shortcut.isEmpty()) action->setShortcut(shortcut);
        return action;
    };

    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("mnuFile");
    QAction* openSet = add(file, "mnuOpenSet", "Open/Create Calendar Set", QKeySequence("Ctrl+O"));
    // The two commands share one dialog: true gives it the local role, false the network role.
    connect(openSet, &QAction::triggered, this, [this] { ShowCalendarSetDialog(true); });
    QAction* network = add(file, "mnuNetworkConnect", "Network Connect (Multiple Instance)",
                           QKeySequence("Ctrl+N"));
    connect(network, &QAction::triggered, this, [this] { ShowCalendarSetDialog(false); });
    connect(add(file, "mnuUserDirectory", "User Directory Toggle", QKeySequence("F4")),
            &QAction::triggered, this, [this] {
                // The office commands are created in StartRequestService, after the menus, so they
                // may still be missing here.
                if (office_) office_->ToggleDirectory(monthPlace_, dayPanes_->monthPane());
            });
    file->addSeparator();
    QAction* import =
        add(file, "mnuImport", "Import ASCII to Telephone Book", QKeySequence("Ctrl+I"));
    connect(import, &QAction::triggered, this, [this] {
        // The filter mask is taken when the command runs, not when the menu is built, so it
        // matches the categories currently chosen.
        ImportContext context{state_.files, state_.phoneFilter.mask,
                              [this] { phonePane_->FillPhoneList(); }};
        ShowImport(context, this);
    });
    connect(add(file, "mnuImportInterchange", "Import iCalendar/vCard\u2026"), &QAction::triggered,
            this, [this] {
                InterchangeContext context = Interchange();
                ImportInterchangeCommand(context, this);
            });
    connect(add(file, "mnuExportCalendar", "Export iCalendar\u2026"), &QAction::triggered, this,
            [this] {
                InterchangeContext context = Interchange();
                ExportCalendarCommand(context, this);
            });
    connect(add(file, "mnuExportCards", "Export vCard\u2026"), &QAction::triggered, this, [this] {
        InterchangeContext context = Interchange();
        ExportCardsCommand(context, this);
    });
    QAction* preferences = add(file, "mnuPreferences", "Preferences Setup", QKeySequence("Ctrl+P"));
    connect(preferences, &QAction::triggered, this, &MainWindow::ShowPreferences);
    file->addSeparator();
    connect(add(file, "mnuPrinterSetup", "Printer Setup"), &QAction::triggered, this,
            [this] { print_->PrinterSetup(); });
    file->addSeparator();
    QAction* backup = add(file, "mnuBackup", "Backup Data", QKeySequence("Ctrl+B"));
    connect(backup, &QAction::triggered, this, [this] { ShowBackupWindow(false); });
    QAction* restore = add(file, "mnuRestore", "Restore Data", QKeySequence("Ctrl+R"));
    connect(restore, &QAction::triggered, this, [this] { ShowBackupWindow(true); });
    file->addSeparator();
    connect(add(file, "mnuSaveScreen", "Save Screen Location and Size"), &QAction::triggered, this,
            &MainWindow::SaveScreenLayout);
    connect(add(file, "mnuResetScreen", "Reset Screen to Default Sizes"), &QAction::triggered, this,
            &MainWindow::ResetScreenLayout);
    // Exit closes the window like its title bar button does, so the backup and the closing of the
    // files in closeEvent run on both ways out.
    connect(add(file, "mnuExit", "E&xit"), &QAction::triggered, this, &QWidget::close);
    // These commands switch, configure, back up or restore the set. Start disables them when
    // another copy of the program is already running.
    setCommands_ = {openSet, network, preferences, backup, restore};

    QMenu* print = menuBar()->addMenu("&Print");
    print->setObjectName("mnuPrint");
    const char* printCaptions[] = {
        "Current To&do List",       "&Telephone Book",   "&Address Book",
        "&Daily Calendar",          "&Weekly Calendar",  "&Monthly Calendar",
        "Daily Calendar/ToDo List", "Telephone &Profile"};
    // The print kinds count from 1 and the captions from 0, so kind 4 takes printCaptions[3],
    // "&Daily Calendar". The number also ends the object name, here mnuPrint4.
    for (int kind = 1; kind <= 8; ++kind) {
        QAction* action = add(print, QString("mnuPrint%1").arg(kind), printCaptions[kind - 1]);
        connect(action, &QAction::triggered, this, [this, kind] {
            if (kind < 8) return print_->Print(kind);
            // The profile is printed for particular listings, so the phone pane is asked for the
            // names first. If it gives none, nothing is printed.
            const QStringList names = phonePane_->NamesToPrint();
            if (!names.isEmpty()) print_->Print(kind, names);
        });
    }

    // View, Report and TimeBar sit on the menu bar as plain actions: choosing one runs its command
    // at once, with no menu dropping down.
    QAction* view = menuBar()->addAction("&View!");
    view->setObjectName("mnuView");
    connect(view, &QAction::triggered, this, &MainWindow::ShowCalendarWindow);
    QAction* report = menuBar()->addAction("&Report!");
    report->setObjectName("mnuReport");
    connect(report, &QAction::triggered, this, &MainWindow::ShowReportWindow);
    QAction* timeBar = menuBar()->addAction("Time&Bar!");
    timeBar->setObjectName("mnuTimeBar");
    connect(timeBar, &QAction::triggered, this, [this] {
        if (office_) office_->ShowTimeBar();
    });

    toolsMenu_ = menuBar()->addMenu("T&ools");
    toolsMenu_->setObjectName("mnuTools");
    toolsMenuAction_ = toolsMenu_->menuAction();
    // Hidden until BuildToolMenu has found a tool editor in the data directory.
    toolsMenuAction_->setVisible(false);
    QAction* tool0 = add(toolsMenu_, "mnuTool0", "Tool 0");
    connect(tool0, &QAction::triggered, this,
            [this] { StartTool(state_.files.host, state_.files.place, 0); });
    toolActions_ = {tool0};
    // Kept as a member because BuildToolMenu inserts the other tools before it, which leaves "Add
    // New Tool" at the end.
    toolSeparator_ = toolsMenu_->addSeparator();
    addToolAction_ = add(toolsMenu_, "mnuAddTool", "Add New Tool");
    connect(addToolAction_, &QAction::triggered, this, &MainWindow::AddNewTool);

    QMenu* accessories = menuBar()->addMenu("A&ccessories");
    accessories->setObjectName("mnuAccessories");
    accessoriesMenuAction_ = accessories->menuAction();
    // Stays hidden unless Start finds the companion program and the database is open in shared
    // read/write mode.
    accessoriesMenuAction_->setVisible(false);
    connect(add(accessories, "mnuTimeBilling", "Time && Billing"), &QAction::triggered, this,
            [this] { StartCompanion("Bil", QString()); });
    connect(add(accessories, "mnuExpense", "Expense Tracking"), &QAction::triggered, this,
            [this] { StartCompanion("Exp", QString()); });

    QMenu* help = menuBar()->addMenu("&Help");
    help->setObjectName("mnuHelpMenu");
    connect(add(help, "mnuHelp", "&Help with Oravel", QKeySequence("F1")), &QAction::triggered,
            this, &MainWindow::ShowHelp);
    connect(add(help, "mnuAbout", "&About Oravel", QKeySequence("F2")), &QAction::triggered, this,
            &MainWindow::ShowAbout);
}

// Brings the window into working order, to be called once after construction. The steps depend on
// each other: directories, then settings, then the set, then the dialogs and views, and last the
// timers and services, which expect open files. EndProgram is thrown if the set cannot be opened
// or the program is already running on an exclusively opened database.
void MainWindow::Start(const QString& dataDir, const InstanceLock* instanceLock) {
    CalendarFiles& files = state_.files;
    // Marks the start-up phase; changeEvent leaves the window icon alone while it lasts.
    state_.loading = true;
    state_.selected = files.host.Now().date();
    // Made absolute before the current directory is changed below, since a relative path would
    // otherwise point to another place afterwards.
    files.place.dataDir = NormalizeDir(QDir(dataDir).absolutePath());
    // Whatever matches in the data directory is deleted at each start, before the set is opened,
    // so nothing worth keeping may be stored under that extension.
    DeleteMatchingFiles(files.place.dataDir, "*.isf");
    if (state_.programDir.isEmpty())
        state_.programDir = NormalizeDir(QCoreApplication::applicationDirPath());
    QDir::setCurrent(state_.programDir);
    // Depends on both the data directory and the program directory, so it comes after the two are
    // settled.
    nodeDir_ = NodeDirectory(files.place, state_.programDir);

    // The telephone filter is set before the set is opened, because opening already makes the
    // phone pane show its list.
    state_.phoneFilter.mask = ReadSetting(files.place, Setting::StartCats);
    state_.phoneFilter.logic = int(TextValue(ReadSetting(files.place, Setting::StartLogic)));
    {
        BusyPointer busy(files.host);
        state_.rollover = int(TextValue(ReadSetting(files.place, Setting::Rollover)));
        OpenSetOfDirectory(files.place.dataDir);
        show();
        // Applied after show(), because frameGeometry() includes the title bar and borders only
        // once the window has been shown, and the layout subtracts them from the free screen area.
        ApplySavedLayout();
    }
    // These values must be in the state before InstallScheduleDialogs, which passes several of
    // them on to the dialogs.
    ReadDisplaySettings();
    InstallScheduleDialogs();
    dayPanes_->ShowToday();

    if (instanceLock && instanceLock->OtherInstanceRunning()) {
        // In exclusive mode a second copy cannot work beside the first, so it says so and ends. In
        // the other modes it carries on, without the commands that act on the set as a whole. A
        // null lock skips the check.
        if (files.dbMode == isam::Read_Write_Exclusive) {
            files.host.Message("Oravel is ALREADY running!", MsgStyle::Exclamation,
                               files.host.MainWindowTitle());
            throw EndProgram("already running");
        }
        for (QAction* action : setCommands_) action->setEnabled(false);
    }
    UpdateCaption();
    BuildToolMenu();

    const bool companion = !FindCompanion(state_.programDir).isEmpty();
    // The companion works on the same data files at the same time, so its commands appear only
    // when the database is open for shared writing.
    const bool accessories = companion && files.dbMode == isam::Read_Write_Shared;
    accessoriesMenuAction_->setVisible(accessories);
    phonePane_->SetAccessoriesVisible(accessories);
    if (companion && files.dbMode == isam::Read_Write_Exclusive)
        files.host.Message(
            "You Almost have the Utilities Correctly Installed.  On this particular computer, you "
            "will need to include SHARE in your AUTOEXEC.BAT file.",
            MsgStyle::Ok, QString());

    // The tick object is made before the minute timer starts, and the request service after it.
    // The tick's message hook allows for the office commands not being there yet.
    StartMinuteTick();
    StartRequestService();
    timer1_->start();
    fileCheck_ = std::make_unique<IdleFileCheck>(files);
    fileCheckTimer_->start(kFileCheckSliceIntervalMs);
    state_.loading = false;
}

void MainWindow::CheckFilesSlice() {
    if (!fileCheck_) return;
    // A 1M-record set takes about 80 slices, so under half a minute a round.
    const bool roundDone = fileCheck_->Step(kFileCheckSliceMs);
    // The timer changes its own pace: short pauses while a round of checking is under way, then
    // the long rest, after which the next slice begins a new round.
    fileCheckTimer_->setInterval(roundDone ? kFileCheckRestMs : kFileCheckSliceIntervalMs);
}

// Opens the set in a directory, asking for a password where one is needed, and passes the result
// on to the state and the panes. It does not refill the day views; Start, SwitchToSet and the
// backup link do so afterwards. A failure ends the program by exception, as the window has no set
// to show.
void MainWindow::OpenSetOfDirectory(const QString& directory) {
    CalendarFiles& files = state_.files;
    const OpenedSet opened =
        OpenCalendarSet(files, directory, AskThroughPasswordPrompt(files.host, this));
    if (opened.code != isam::code::Ok) throw EndProgram("the calendar set could not be opened");
    // Owner and access go into the state first, because UpdateCommands and UpdateCaption below
    // read them from there.
    state_.owner = opened.owner;
    state_.readOnly = opened.readOnly;
    // The four editing buttons follow the access granted (the add commands also need their
    // dialogs, which the day panes know).
    dayPanes_->UpdateCommands();
    // The button belongs to another part of the window and is looked up by its object name.
    // findChild gives null if there is no such widget, hence the check.
    if (QWidget* addListing = findChild<QWidget*>("Command3"))
        addListing->setEnabled(!state_.readOnly);
    // The set was opened showing the preferred book; the pane takes on its captions and list.
    phonePane_->ShowOpenedBook();
    UpdateCaption();
}

// Copies the settings into the shared state, at start and again whenever the preferences change.
// The rollover and the starting telephone filter are not among them; the callers read those on
// their own.
void MainWindow::ReadDisplaySettings() {
    const SettingsPlace& place = state_.files.place;
    state_.earlyRing = ReadSetting(place, Setting::EarlyRing);
    state_.alarms = ReadSetting(place, Setting::Alarms);
    state_.addressFormat = int(TextValue(ReadSetting(place, Setting::Format)));
    state_.timeStyle = int(TextValue(ReadSetting(place, Setting::TimeStyle)));
    state_.viewer = ReadSetting(place, Setting::Viewer);
    state_.clock = int(TextValue(ReadSetting(place, Setting::Clock)));
    state_.sound = ReadSetting(place, Setting::Sound);
    state_.dayStart = ReadSetting(place, Setting::DayStart);
    state_.netRefresh = int(TextValue(ReadSetting(place, Setting::NetRefresh)));
}

// Covers the day panes only. Callers that may have changed telephone listings fill that list
// themselves.
void MainWindow::RefillViews() {
    dayPanes_->ShowMonth();
    dayPanes_->FillAppointmentList();
    dayPanes_->FillToDoList();
}

// Places the window and its dividers from the stored values, keeping the whole frame on the
// current screen. SaveScreenLayout writes the same seven settings, and ResetScreenLayout puts back
// their defaults and calls this again.
void MainWindow::ApplySavedLayout() {
    const SettingsPlace& place = state_.files.place;
    const int monthWidth = TwipsToPixels(this, ReadSetting(place, Setting::PaneF));
    const int todoWidth = TwipsToPixels(this, ReadSetting(place, Setting::PaneF2));
    const int bandHeight = TwipsToPixels(this, ReadSetting(place, Setting::PaneFH));
    // A maximized window is first made normal, so that the position and size below apply to its
    // normal placement. Its state is put back at the end.
    const Qt::WindowStates remembered = windowState();
    if (remembered != Qt::WindowNoState) setWindowState(Qt::WindowNoState);
    QPoint position(TwipsToPixels(this, ReadSetting(place, Setting::Left)),
                    TwipsToPixels(this, ReadSetting(place, Setting::Top)));
    QSize wanted(TwipsToPixels(this, ReadSetting(place, Setting::WSize)),
                 TwipsToPixels(this, ReadSetting(place, Setting::HSize)));
    // A placement saved on a larger screen, or at another scale, is brought onto the free area
    // of this one so the whole window stays within reach.
    if (const QScreen* shownOn = screen()) {
        const QRect free = shownOn->availableGeometry();
        const QSize frame = frameGeometry().size() - this->size();  // title bar and borders
        // The room for the window's contents, without the frame. It is kept at 1 x 1 or more, so
        // that an odd screen report cannot give a negative size.
        const QSize room = (free.size() - frame).expandedTo(QSize(1, 1));
        // A minimum larger than the screen would overrule the resize below, so it is reduced
        // first.
        setMinimumSize(minimumSize().boundedTo(room));
        // With room for 1920 x 1040 and a minimum of 640 x 480, a saved 2500 x 300 becomes 1920 x
        // 480.
        wanted = wanted.boundedTo(room).expandedTo(minimumSize());
        // The first place from which the whole frame fits, when the saved one does not.
        auto within = [](int at, int first, int end, int length) {
            // With 1920 pixels free from 0 and a frame 1000 wide, the last place that fits is 920,
            // so a saved 1500 becomes 920 and a saved 300 stays. The inner max keeps the upper
            // bound from falling below the lower one, which std::clamp requires, when the frame is
            // longer than the free area.
            return std::clamp(at, first, std::max(first, end - length));
        };
        // QRect::right() and bottom() name the last pixel inside, so 1 is added to get the end of
        // the area.
        position = {
            within(position.x(), free.left(), free.right() + 1, wanted.width() + frame.width()),
            within(position.y(), free.top(), free.bottom() + 1, wanted.height() + frame.height())};
    }
    move(position);
    resize(wanted);
    // Splitter sizes: the named pane gets its width, the other one the rest.
    const int width = qMax(calendarBand_->width(), this->width());
    const int height = qMax(bands_->height(), this->height());
    // In a window 1000 wide, a month width of 300 leaves 700 for the appointments. The lower limit
    // of 1 keeps the second share positive if the saved width is more than the window has.
    calendarBand_->setSizes({monthWidth, qMax(1, width - monthWidth)});
    lowerBand_->setSizes({todoWidth, qMax(1, width - todoWidth)});
    bands_->setSizes({bandHeight, qMax(1, height - bandHeight)});
    if (remembered != Qt::WindowNoState) setWindowState(remembered);
}

void MainWindow::SaveScreenLayout() {
    if (state_.files.host.Message("Save Current Screen Location and Size?", MsgStyle::YesNo,
                                  QString()) != Answer::Yes)
        return;
    const SettingsPlace& place = state_.files.place;
    // width() and height() leave out the frame while x() and y() include it, which matches
    // resize() and move() in ApplySavedLayout. Using the frame's size here would make the window
    // grow with each save and restart.
    WriteSetting(place, Setting::WSize, PixelsToTwips(this, width()));
    WriteSetting(place, Setting::HSize, PixelsToTwips(this, height()));
    WriteSetting(place, Setting::Top, PixelsToTwips(this, y()));
    WriteSetting(place, Setting::Left, PixelsToTwips(this, x()));
    WriteSetting(place, Setting::PaneF, PixelsToTwips(this, calendarBand_->sizes().value(0)));
    WriteSetting(place, Setting::PaneF2, PixelsToTwips(this, lowerBand_->sizes().value(0)));
    WriteSetting(place, Setting::PaneFH, PixelsToTwips(this, bands_->sizes().value(0)));
}

void MainWindow::ResetScreenLayout() {
    // Made normal first, so that ApplySavedLayout finds no maximized state to put back.
    setWindowState(Qt::WindowNoState);
    const SettingsPlace& place = state_.files.place;
    // Writes each setting's own fallback instead of removing the entry, so the defaults take
    // effect through the usual reading path.
    for (const SettingKey& key : {Setting::WSize, Setting::HSize, Setting::Top, Setting::Left,
                                  Setting::PaneF, Setting::PaneF2, Setting::PaneFH})
        WriteSetting(place, key, key.fallback);
    ApplySavedLayout();
}

// Sets the application title and the window title from the owner and the window's state. It must
// run again when either changes, and while minimized also as time passes, which the minute tick
// sees to through its hook.
void MainWindow::UpdateCaption() {
    const QString owner = state_.owner;
    state_.files.host.SetApplicationTitle("Oravel - " + owner);
    if (!isMinimized()) {
        setWindowTitle(QString(kVersionCaption) + " - " + owner);
        return;
    }
    // Minimized, the task bar shows today's date (or the time) before the owner.
    const double now = SerialFromDateTime(state_.files.host.Now());
    QString first = FormatSerial(now, "mmm dd, yyyy");
    if (state_.clock == 1) first = ShownTime(state_.files.host.Now().time(), state_.timeStyle);
    setWindowTitle(first + " - " + owner);
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    UpdateCaption();
    if (isMinimized()) {
        // The setting is read at each minimizing, so a change counts from the next time on without
        // a restart.
        if (ReadSetting(state_.files.place, Setting::TopDisplay) == "True") timer2_->start();
    } else {
        // The animation leaves its last frame as the window icon, so the normal icon has to be put
        // back.
        timer2_->stop();
        if (!state_.loading) setWindowIcon(ProgramIcon());
    }
}

void MainWindow::AdvanceSpinningTop() {
    // The frame number lives in the window's tag ("" counts as 1).
    int frame = property("tag").toString().toInt();
    // Frames run from 1 to kSpinningTopFrames. A frame below the last moves on by one; the last
    // one, and an empty tag, which toInt() reads as 0, go to 1.
    frame = frame >= 1 && frame < kSpinningTopFrames ? frame + 1 : 1;
    setProperty("tag", QString::number(frame));
    setWindowIcon(SpinningTopFrame(frame));
}

void MainWindow::PollMessages() {
    if (office_) office_->CheckNow();
}

void MainWindow::MinuteTick() {
    if (minuteTick_) minuteTick_->Tick();
}

// Hands the minute tick its means of acting on the window as hooks, so the tick itself knows no
// panes.
void MainWindow::StartMinuteTick() {
    MinuteTickHooks hooks;
    hooks.fillAppointmentList = [this] { dayPanes_->FillAppointmentList(); };
    hooks.fillToDoList = [this] { dayPanes_->FillToDoList(); };
    hooks.reloadPhoneList = [this] { phonePane_->FillPhoneList(); };
    hooks.isMinimized = [this] { return isMinimized(); };
    hooks.updateMinimizedCaption = [this] { UpdateCaption(); };
    hooks.showToday = [this] { dayPanes_->ShowToday(); };
    hooks.showSelectedDay = [this] { dayPanes_->ShowSelectedDay(); };
    hooks.pollMessages = [this] {
        // Tested at each call and not here, because the office commands are created after the
        // tick.
        if (office_) office_->Tick();
    };
    // The namespace is needed: inside this class, plain MinuteTick names the member function, not
    // the type.
    minuteTick_ = std::make_unique<oravel::MinuteTick>(
        state_, hooks, AlertWindowShower(state_.files, this), &notifier_);
}

// Sets up the handling of outside requests: the logic, the office commands that use it, and the
// D-Bus service in front of it. A second call does nothing.
void MainWindow::StartRequestService() {
    if (requests_) return;
    RequestHooks hooks;
    hooks.appointmentsChanged = [this] {
        dayPanes_->ShowMonth();
        dayPanes_->FillAppointmentList();
    };
    hooks.toDosChanged = [this] { dayPanes_->FillToDoList(); };
    hooks.listingsChanged = [this] { phonePane_->FillPhoneList(); };
    hooks.showBook = [this](int book) {
        if (book == kYellowPages)
            phonePane_->ShowYellowPages();
        else
            phonePane_->ShowWhitePages();
        // The pane's methods report nothing here, so success is judged by whether a telephone file
        // is open afterwards: 0 if so, otherwise the open-failed code.
        return state_.files.phone != isam::kNoHandle ? 0 : isam::code::OpenFailed;
    };
    // Dialogs open after the request has been answered, so the caller is not kept waiting.
    hooks.openAppointment = [this](const QString& key) {
        // The key is captured by value, as the request's own string may be gone when the timer
        // fires. Naming this window as context drops the call if the window is destroyed first.
        QTimer::singleShot(0, this, [this, key] {
            if (state_.schedule.editAppointment) state_.schedule.editAppointment(key);
        });
    };
    hooks.openToDo = [this](const QString& key) {
        QTimer::singleShot(0, this, [this, key] {
            if (state_.schedule.editToDo) state_.schedule.editToDo(key);
        });
    };
    hooks.openListing = [this](const QString& name) {
        QTimer::singleShot(0, this, [this, name] { phonePane_->OpenListing(name); });
    };
    hooks.dial = [this](const QString& number, const QString& name) {
        QTimer::singleShot(0, this, [this, number, name] {
            DialerContext dialer{state_.files, &state_.print};
            Dial(dialer, number, name, state_.files.place.shownBook, this);
        });
    };
    // Comes first, since both the office commands and the service are given a reference to it.
    requests_ = std::make_unique<RequestLogic>(state_, hooks);
    office_ = new OfficeCommands(state_, nodeDir_, *requests_, print_.get(), this);
    office_->itemsChanged = [this] {
        RefillViews();
        phonePane_->FillPhoneList();
    };
    // The month grid was added earlier and stays the page shown until the directory is switched
    // on.
    monthPlace_->addWidget(office_->Directory());
    requestService_ = new RequestService(*requests_, this);
    // Without a session bus, or with another copy holding the name, the program runs without
    // the service.
    if (!requestService_->Register(QDBusConnection::sessionBus(), RequestServiceName())) {
        // The pointer is set back to null because the destructor deletes it again.
        delete requestService_;
        requestService_ = nullptr;
    }
}

// Fills the context for the scheduling dialogs and installs them in the state. The selected date
// and the two category masks are passed as functions and so are read when needed; values such as
// the early ring and the time style are set as they stand now, so this has to run again after the
// preferences change.
void MainWindow::InstallScheduleDialogs() {
    ScheduleContext& c = scheduleContext_;
    c.selectedDate = [this] { return state_.selected; };
    c.earlyRing = state_.earlyRing;
    c.dayStart = state_.dayStart;
    c.timeStyle = state_.timeStyle;
    c.rollover = state_.rollover;
    c.pages = ReadSetting(state_.files.place, Setting::Pages);
    c.apptCategories = [this] { return state_.apptFilter.mask; };
    c.todoCategories = [this] { return state_.todoFilter.mask; };
    c.refill = [this](const QString& todoKey) { RefillDayViews(todoKey); };
    c.print = &state_.print;
    // The namespace picks the free function; the plain name would call this method again.
    oravel::InstallScheduleDialogs(state_.schedule, c, this);
    // The add commands depend on the dialogs being there, so their buttons are updated after the
    // installation.
    dayPanes_->UpdateCommands();
}

void MainWindow::RefillDayViews(const QString& todoKey) {
    (void)todoKey;  // the to-do list keeps its selection by row
    RefillViews();
}

void MainWindow::ShowCalendarWindow() {
    ShowCal(
        state_, [this] { RefillViews(); }, this);
}

void MainWindow::ShowBackupWindow(bool restore) {
    // The copies are of the White Pages; a Yellow Pages file is closed first.
    phonePane_->ShowWhitePages();
    // Declared before the window that uses it, so it is destroyed after it.
    VantorixBackupLink link(*this);
    BackupWindow window(state_.files, link, this);
    window.SetRole(restore ? BackupRole::Restore : BackupRole::Backup);
    window.Run();
}

void MainWindow::ShowPreferences() {
    PreferencesLink link;
    // The order counts: the settings are read into the state first, then handed to the dialogs,
    // and the views are refilled last with the new time style. The rollover is read separately
    // because ReadDisplaySettings leaves it out.
    link.settingsChanged = [this] {
        ReadDisplaySettings();
        state_.rollover = int(TextValue(ReadSetting(state_.files.place, Setting::Rollover)));
        InstallScheduleDialogs();
        RefillViews();
    };
    link.ownerChanged = [this](const QString& owner) {
        state_.owner = owner;
        UpdateCaption();
    };
    PreferencesDialog setup(state_, nodeDir_, link, this);
    setup.Run();
}

// Rebuilds the Tools menu from the tool list. Without a tool editor in the data directory the
// whole menu is hidden and its items stay as they were.
void MainWindow::BuildToolMenu() {
    const QString editor = FindToolEditor(state_.files.place.dataDir);
    toolsMenuAction_->setVisible(!editor.isEmpty());
    if (editor.isEmpty()) return;
    // Item 0 always exists; the others come and go with the tool list.
    while (toolActions_.size() > 1) delete toolActions_.takeLast();
    // Back to the standard caption first, so that an old description does not remain when the list
    // no longer has a tool 0.
    toolActions_[0]->setText("Tool 0");
    for (const ToolEntry& tool : ReadToolList(state_.files.place)) {
        if (tool.number == 0) {
            toolActions_[0]->setText(tool.description);
            continue;
        }
        // The number is stored in the action's name and its handler, not taken from its position,
        // so gaps in the list do no harm: tool 5 starts tool 5 even as the second item.
        auto* action = new QAction(tool.description, toolsMenu_);
        action->setObjectName(QString("mnuTool%1").arg(tool.number));
        const int number = tool.number;
        connect(action, &QAction::triggered, this,
                [this, number] { StartTool(state_.files.host, state_.files.place, number); });
        toolsMenu_->insertAction(toolSeparator_, action);
        toolActions_.push_back(action);
    }
}

// Runs the tool editor as a separate program, with the data directory as its working directory.
// Meanwhile the menu keeps only item 0, so a tool being edited cannot be started from an outdated
// entry. An editor already held in toolEditor_ blocks a second start.
void MainWindow::AddNewTool() {
    const QString editor = FindToolEditor(state_.files.place.dataDir);
    if (editor.isEmpty() || toolEditor_) return;
    while (toolActions_.size() > 1) delete toolActions_.takeLast();
    // The list is built again once the editor has ended; the window stays live meanwhile.
    toolEditor_ = new QProcess(this);
    toolEditor_->setWorkingDirectory(state_.files.place.dataDir);
    connect(toolEditor_, &QProcess::finished, this, [this] {
        toolEditor_->deleteLater();
        BuildToolMenu();
    });
    connect(toolEditor_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // A program that fails to start does not send finished, so the clean-up has to happen
        // here. After other errors, such as a crash, finished does come, and doing the work here
        // too would do it twice.
        if (error != QProcess::FailedToStart) return;
        toolEditor_->deleteLater();
        BuildToolMenu();
    });
    toolEditor_->start(editor, {});
}

// Starts the companion program with one argument made from the mode, the contact, the data
// directory and the selected day combined with the present time. The menu passes an empty contact.
// If the program is not found, nothing happens.
void MainWindow::StartCompanion(const QString& mode, const QString& contact) {
    const QString companion = FindCompanion(state_.programDir);
    if (companion.isEmpty()) return;
    state_.files.host.StartProgram(
        companion,
        {CompanionArgument(mode, contact, state_.files.place.dataDir,
                           SerialFromDateTime(state_.selected, state_.files.host.Now().time()))},
        state_.programDir);
}

void MainWindow::ShowHelp() { OpenHelpPage(state_.files.host, state_.programDir, HelpIndexPage()); }

void MainWindow::ShowReportWindow() {
    ReportWindow window(
        state_,
        [this](int book) {
            // The report asks for a book by number; switching is skipped if that book is already
            // shown and its file open, which saves reloading the list.
            if (state_.files.place.shownBook != book || state_.files.phone == isam::kNoHandle)
                book == kYellowPages ? phonePane_->ShowYellowPages() : phonePane_->ShowWhitePages();
            // The state is checked again instead of trusting the switch, so the report learns if
            // the book could not be opened.
            return state_.files.place.shownBook == book && state_.files.phone != isam::kNoHandle;
        },
        this);
    window.setGeometry(geometry());
    state_.files.host.ShowModal(window, [&] { return window.exec(); });
}

void MainWindow::ShowAbout() {
    AboutDialog about(state_.files.dbMode, this);
    state_.files.host.ShowModal(about, [&] { return about.exec(); });
}

void MainWindow::ShowCalendarSetDialog(bool localRole) {
    CalendarSetDialog dialog(state_, nodeDir_, *this, this);
    dialog.SetRole(localRole ? CalendarSetDialog::Role::Local : CalendarSetDialog::Role::Network);
    dialog.Run();
}

void MainWindow::SwitchToSet(const QString& directory) {
    // The old set's files are closed before the new ones are opened, because both use the same
    // handles in state_.files. Errors on closing are not shown here. The telephone list is renewed
    // by OpenSetOfDirectory, the day views by RefillViews.
    CloseDataFiles(false);
    OpenSetOfDirectory(directory);
    RefillViews();
}

void MainWindow::MinimizeMainWindow() { showMinimized(); }

// The three files are closed together and their codes looked at afterwards, so an error in one
// does not keep the others open. With showErrors, each failure gets its own message.
void MainWindow::CloseDataFiles(bool showErrors) {
    const ClosedSet closed = CloseCalendarSet(state_.files);
    if (!showErrors) return;
    for (int code : {closed.appt, closed.todo, closed.phone})
        if (code != isam::code::Ok) ShowDbError(state_.files.host, code);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The quit() at the end can send the window another close event; it is accepted at once, so
    // backup and closing run a single time.
    if (closing_) {
        event->accept();
        return;
    }
    closing_ = true;
    // Stopped before the backup, so that a minute tick does not refill lists from files that are
    // being copied or closed.
    timer1_->stop();
    timer2_->stop();
    // "True" asks through the backup window and "Auto" backs up silently; only the exact texts
    // count ("false" is the fallback here).
    const QString autoBack =
        ReadSetting(state_.files.place, Setting::AutoBack.key, "false", Setting::AutoBack.selector);
    if (autoBack == "True" || autoBack == "Auto") {
        // As in ShowBackupWindow, the White Pages have to be the open book before the copies are
        // made.
        phonePane_->ShowWhitePages();
        VantorixBackupLink link(*this);
        BackupOnExit(state_.files, link, this);
    }
    // After a silent backup, closing stays silent too; with other settings, errors on closing are
    // shown.
    CloseDataFiles(autoBack != "Auto");
    event->accept();
    QCoreApplication::quit();
}

void MainWindow::SetExtendedSelection(bool extended) {
    dayPanes_->SetExtendedSelection(extended);
    phonePane_->SetExtendedSelection(extended);
}

// Sees the keys of the whole application before their widgets do. It uses them for two things:
// widening the selection while Shift or Ctrl is held, and starting the quick search of the
// telephone list when a letter or digit is typed outside a text field. Returning true consumes a
// key; other keys go on as usual.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    // The cast gives null for objects that are not widgets. Qt delivers a key to the native window
    // object as well, so this also keeps one key press from being handled twice.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only keys meant for this window, not for its dialogs.
    if (!widget || widget->window() != this) return QMainWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->type() == QEvent::KeyRelease) {
        // Auto-repeat can report releases while a key is still down; these are ignored, so a held
        // Shift keeps the extended selection.
        if (!key->isAutoRepeat()) SetExtendedSelection(false);
        return QMainWindow::eventFilter(watched, event);
    }
    if (key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control) {
        SetExtendedSelection(true);
        // Passed on and not consumed, because the lists need the modifier for their own multiple
        // selection.
        return QMainWindow::eventFilter(watched, event);
    }
    const Qt::KeyboardModifiers mods = key->modifiers();
    const QString text = key->text();
    // Escape is taken only while a quick search is running; otherwise it keeps its usual meaning.
    if (key->key() == Qt::Key_Escape && phonePane_->QuickSearchActive()) {
        phonePane_->EndQuickSearch();
        return true;
    }
    // Ctrl and Alt are left to shortcuts and menus, while Shift is allowed, so a capital letter
    // starts a search too. Once the search is running, further keys pass through to it.
    if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && text.size() == 1 &&
        text[0].isLetterOrNumber() && !IsTextEntry(watched) && !phonePane_->QuickSearchActive()) {
        // The typed character is handed over as the start of the search, and the key is consumed
        // so that the focused list does not also act on it.
        phonePane_->StartQuickSearch(text[0]);
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

}  // namespace oravel
