/*
 * Shows one month as a chart of hours by days, with a coloured layer of bars for each selected
 * colleague whose calendar could be read, and sends new items to those colleagues. Row n of the
 * list widget stands for entry n of userList_, and the loops over the rows depend on that pairing.
 * A change of selection or month ends in Refresh, which reads the calendars again and hands
 * finished layers to the chart; the chart only paints and reports the day clicked. month_ is kept
 * on the first of a month, so that day d is month_.addDays(d - 1).
 */
#include "ui/office/time_bar_window.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QVBoxLayout>

#include "days/day_lists.h"
#include "days/item_marks.h"
#include "office/node_messages.h"
#include "platform/text/datetext.h"
#include "store/settings.h"
#include "ui/output/print_commands.h"
#include "ui/views/day_view.h"

namespace oravel {

namespace {

constexpr int kHeaderHeight = 18;  // the strip of day numbers above the chart

// Lets two spellings of one directory compare equal. canonicalFilePath resolves links and ".." but
// is empty for a path that does not exist, so such a path is only tidied: "/srv/x/../a" becomes
// "/srv/a".
QString Comparable(const QString& dir) {
    const QString canonical = QFileInfo(dir).canonicalFilePath();
    return NormalizeDir(canonical.isEmpty() ? QDir::cleanPath(dir) : canonical);
}

// Takes the palette entry that paintEvent uses for the same user's bars, so the icons in the list
// serve as the chart's legend.
QIcon Swatch(int color) {
    QPixmap pixmap(12, 12);
    pixmap.fill(PaletteColor(color));
    return QIcon(pixmap);
}

}  // namespace

// Style 1 gives 24-hour labels, other values AM/PM. Until Show is called there is no valid month:
// the chart stays blank and ignores clicks.
TimeBarChart::TimeBarChart(QWidget* parent, int timeStyle)
    : QWidget(parent), timeStyle_(timeStyle) {
    setObjectName("TimeChart");
    setMinimumSize(420, 300);
    setAutoFillBackground(true);
}

void TimeBarChart::Show(const QDate& month, const QDate& today, QList<Layer> layers) {
    month_ = month;
    today_ = today;
    layers_ = std::move(layers);
    update();
}

void TimeBarChart::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!month_.isValid()) return;
    const int days = month_.daysInMonth();
    const QSizeF chart(width(), height() - kHeaderHeight);
    // From here y = 0 is the top of the chart proper, so columns and bars need only the chart's
    // size. The day numbers lie above it, from y = -18 to 0.
    painter.translate(0, kHeaderHeight);
    for (int day = 1; day <= days; ++day) {
        const QRectF column = DayColumn(chart, days, day);
        const QDate date(month_.year(), month_.month(), day);
        // Qt counts Monday as 1, so 6 and 7 are the weekend. The shading goes first, as it would
        // cover lines and bars drawn before it.
        if (date.dayOfWeek() >= 6) painter.fillRect(column, PaletteColor(7));
        const QRectF head(column.left(), -kHeaderHeight, column.width(), kHeaderHeight);
        if (date == today_) painter.fillRect(head, PaletteColor(10));
        painter.setPen(Qt::black);
        painter.drawText(head, Qt::AlignCenter, QString::number(day));
        painter.setPen(PaletteColor(8));
        painter.drawLine(column.topLeft(), column.bottomLeft());
    }
    // Hour labels every 60 minutes in the label columns.
    const double perMinute = chart.height() / kChartMinutes;
    const double labelWidth = DayColumnWidth(chart, days) * kLabelColumns;
    // Both ends are included, which gives 25 lines from midnight to midnight.
    for (int minute = 0; minute <= 24 * 60; minute += 60) {
        const double y = (minute + kChartTopMinutes) * perMinute;
        painter.setPen(PaletteColor(7));
        painter.drawLine(QPointF(labelWidth, y), QPointF(chart.width(), y));
        painter.setPen(Qt::black);
        // Minute 780 gives 780 * 60 = 46800 seconds, 13:00. The last line, minute 1440, wraps
        // round to 0 because QTime has no 24:00.
        const QTime time = QTime(0, 0).addSecs(minute % (24 * 60) * 60);
        const QString label =
            FormatSerial(SerialFromTime(time), timeStyle_ == 1 ? "HH:NN" : "HH:NN AM/PM");
        // The box is 16 high and starts 8 above the line, which centres the text on it.
        painter.drawText(QRectF(0, y - 8, labelWidth - 4, 16), Qt::AlignRight | Qt::AlignVCenter,
                         label);
    }
    // Bars go over the grid, and where two layers overlap the later one covers the earlier, so the
    // order of layers_ shows.
    for (const Layer& layer : layers_)
        for (const DayBar& bar : layer.bars)
            painter.fillRect(BarRect(chart, days, bar), PaletteColor(layer.color));
}

// Returns the day of the month under the pointer, or 0 when no month is shown; both mouse handlers
// emit nothing for 0. Only x counts, so the strip of day numbers can be clicked too. The chart
// size must be worked out as in paintEvent, or a click would land on another day than the one
// drawn there.
int TimeBarChart::DayUnder(const QMouseEvent& event) const {
    if (!month_.isValid()) return 0;
    // Between two columns the day on the right is meant (DayAt).
    return DayAt(QSizeF(width(), height() - kHeaderHeight), month_.daysInMonth(),
                 event.position().x());
}

// In a double click this runs for the first press, so dayClicked comes before dayActivated.
void TimeBarChart::mousePressEvent(QMouseEvent* event) {
    if (const int day = DayUnder(*event)) emit dayClicked(day);
}

// QWidget's default would pass the second press to mousePressEvent; with this override a double
// click emits dayClicked just once.
void TimeBarChart::mouseDoubleClickEvent(QMouseEvent* event) {
    if (const int day = DayUnder(*event)) emit dayActivated(day);
}

// state is held by reference and print as a plain pointer, so both must outlive the window. print
// may be null, which PrintChart checks.
TimeBarWindow::TimeBarWindow(MainState& state, QString nodeDir, PrintCommands* print,
                             QWidget* parent)
    : QDialog(parent), state_(state), nodeDir_(NormalizeDir(nodeDir)), print_(print) {
    setObjectName("TimeBar");
    setWindowFlag(Qt::WindowMinMaxButtonsHint);
    auto* layout = new QVBoxLayout(this);
    menu_ = new QMenuBar(this);
    layout->setMenuBar(menu_);
    auto* body = new QHBoxLayout;
    list_ = new QListWidget(this);
    list_->setObjectName("lstUsers");
    // Each click toggles its row without Ctrl, so users can be gathered one after the other.
    list_->setSelectionMode(QAbstractItemView::MultiSelection);
    list_->setMaximumWidth(200);
    body->addWidget(list_);
    auto* right = new QVBoxLayout;
    tabs_ = new QTabBar(this);
    tabs_->setObjectName("tabMonths");
    for (const char* caption : {"&Next Month", "&This Month", "&Last Month"})
        tabs_->addTab(caption);
    tabs_->setCurrentIndex(1);
    right->addWidget(tabs_);
    problems_ = new QLabel(this);
    problems_->setObjectName("lblProblem");
    problems_->setStyleSheet("color: #a00000");
    problems_->setWordWrap(true);
    // User names and paths end up in this label; as plain text, a character such as "<" is not
    // taken for markup.
    problems_->setTextFormat(Qt::PlainText);
    problems_->hide();
    right->addWidget(problems_);
    chart_ = new TimeBarChart(this, state_.timeStyle);
    right->addWidget(chart_, 1);
    auto* buttons = new QHBoxLayout;
    auto* refresh = new QPushButton("&Refresh", this);
    refresh->setObjectName("cmdRefresh");
    auto* printButton = new QPushButton("&Print", this);
    printButton->setObjectName("cmdPrint");
    auto* close = new QPushButton("Close", this);
    close->setObjectName("cmdClose");
    addAppt_ = new QPushButton("Add Appt", this);
    addAppt_->setObjectName("cmdAddAppt");
    addToDo_ = new QPushButton("Add ToDo", this);
    addToDo_->setObjectName("cmdAddToDo");
    buttons->addWidget(addAppt_);
    buttons->addWidget(addToDo_);
    buttons->addStretch();
    for (QPushButton* b : {refresh, printButton, close}) buttons->addWidget(b);
    connect(addAppt_, &QPushButton::clicked, this, [this] { AddGroupItem(false); });
    connect(addToDo_, &QPushButton::clicked, this, [this] { AddGroupItem(true); });
    right->addLayout(buttons);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    // tabBarClicked fires for the tab that is already current as well, which currentChanged does
    // not: two clicks on "Next Month" from March lead to April and then May. Tabs 0 and 2 step
    // from the month shown, tab 1 goes to today's month.
    connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
        const QDate today = state_.files.host.Now().date();
        ShowMonth(index == 0   ? month_.addMonths(1)
                  : index == 2 ? month_.addMonths(-1)
                               : QDate(today.year(), today.month(), 1));
    });
    connect(refresh, &QPushButton::clicked, this, &TimeBarWindow::Refresh);
    connect(printButton, &QPushButton::clicked, this, &TimeBarWindow::PrintChart);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);  // Escape closes as well
    connect(list_, &QListWidget::itemSelectionChanged, this, &TimeBarWindow::SelectionChanged);
    connect(chart_, &TimeBarChart::dayClicked, this,
            [this](int day) { clickedDay_ = month_.addDays(day - 1); });
    // Appointments may change in the day window, so the calendars are read again once ShowDayView
    // returns.
    connect(chart_, &TimeBarChart::dayActivated, this, [this](int day) {
        ShowDayView(state_, month_.addDays(day - 1), dayListsChanged, this);
        Refresh();
    });
    BuildMenu();

    if (parent) setGeometry(parent->window()->geometry());
    const QDate selected =
        state_.selected.isValid() ? state_.selected : state_.files.host.Now().date();
    // Has to be set before FillUsers, which reaches Refresh through SelectionChanged and would
    // otherwise read an invalid month.
    month_ = QDate(selected.year(), selected.month(), 1);
    FillUsers();
    Refresh();
}

NodePlace TimeBarWindow::Place() const {
    return {state_.files.engine, state_.files.host, nodeDir_, state_.files.place.dataDir};
}

void TimeBarWindow::BuildMenu() {
    QMenu* admin = menu_->addMenu("Administration");
    admin->setObjectName("mnuAdministration");
    // Called only inside this function, so it may capture admin by reference. The handler of
    // "Disable this Menu" outlives the function and therefore copies the pointer.
    auto add = [&](const char* name, const char* caption, void (TimeBarWindow::*slot)()) {
        QAction* action = admin->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
    };
    add("mnuMakeList", "Make Distribution List of Selected Users",
        &TimeBarWindow::MakeDistributionList);
    add("mnuDeleteUsers", "Delete Currently Selected Users", &TimeBarWindow::DeleteSelectedUsers);
    add("mnuDeleteList", "Delete Distribution List", &TimeBarWindow::DeleteDistributionList);
    add("mnuScanNode", "&Scan Node for invalid User Directories", &TimeBarWindow::ScanNode);
    QAction* disable = admin->addAction("Disable this Menu");
    disable->setObjectName("mnuDisableAdmin");
    // The setting is written as well, so windows opened later start without the menu; nothing in
    // this class shows it again.
    connect(disable, &QAction::triggered, this, [this, admin] {
        WriteSetting(state_.files.place, Setting::LanAdmin, "False");
        admin->menuAction()->setVisible(false);
    });
    admin->menuAction()->setVisible(
        ReadSetting(state_.files.place, Setting::LanAdmin).compare("true", Qt::CaseInsensitive) ==
        0);
}

// Restores the selection by name, because row numbers shift when users come or go. A name that is
// gone simply drops out.
void TimeBarWindow::FillUsers() {
    QStringList selected;
    for (QListWidgetItem* item : list_->selectedItems()) selected << item->text();
    // clear and setSelected would emit itemSelectionChanged while rows and userList_ do not match
    // yet. The signal is held back, and SelectionChanged is called once by hand at the end.
    const QSignalBlocker blocker(list_);
    list_->clear();
    userList_ = TimeBarUsers(state_.files.engine, UserLines(state_.files, nodeDir_, state_.owner,
                                                            /*leaveOwnOut=*/false));
    for (const TimeBarUser& user : userList_) {
        auto* item = new QListWidgetItem(user.name, list_);
        // For a distribution list, directory holds the members instead of a path.
        item->setToolTip(user.isList ? ListMembers(user.directory).join(", ") : user.directory);
        if (!user.isList && !user.selectable) {
            item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
            item->setForeground(PaletteColor(8));
            item->setToolTip(user.directory + " holds no appointment file");
        }
        // Hidden and not left out, since the row numbers must go on matching userList_.
        if (listsOnly_ && !user.isList) item->setHidden(true);
        item->setSelected(selected.contains(user.name));
    }
    SelectionChanged();
}

// Replaces a selected list by its members, then brings icons, buttons and chart into line. With
// two users in rows 0 and 1 and a list of both in row 2, choosing row 2 deselects it and selects 0
// and 1; two names then switch the buttons to "Group". Members are added to what was already
// selected.
void TimeBarWindow::SelectionChanged() {
    // setSelected below emits the same signal again. The flag ends those nested calls at once, so
    // the calendars are read once per change and not once per member.
    if (selecting_) return;
    selecting_ = true;
    // While lists are being chosen for deletion, a list has to stay selected itself.
    if (!listsOnly_) {
        for (int row = 0; row < list_->count() && row < userList_.size(); ++row) {
            QListWidgetItem* item = list_->item(row);
            if (!item->isSelected() || !userList_[row].isList) continue;
            item->setSelected(false);
            for (int member : ListMemberPositions(userList_, userList_[row].directory))
                list_->item(member)->setSelected(true);
        }
    }
    for (int row = 0; row < list_->count() && row < userList_.size(); ++row) {
        QListWidgetItem* item = list_->item(row);
        item->setIcon(item->isSelected() && !userList_[row].isList ? Swatch(userList_[row].color)
                                                                   : QIcon());
    }
    selecting_ = false;
    // The owner's own row counts here, although AddGroupItem takes it out of the receivers.
    const bool group = SelectedNames().size() >= 2;
    addAppt_->setText(group ? "Add Group Appt" : "Add Appt");
    addToDo_->setText(group ? "Add Group ToDo" : "Add ToDo");
    addAppt_->setEnabled(state_.schedule.HasAppointmentDialog() && !state_.IsReadOnlyMode());
    addToDo_->setEnabled(state_.schedule.HasToDoDialog() && !state_.IsReadOnlyMode());
    Refresh();
}

QStringList TimeBarWindow::SelectedNames() const {
    QStringList names;
    for (int row = 0; row < list_->count() && row < userList_.size(); ++row)
        if (list_->item(row)->isSelected() && !userList_[row].isList) names << userList_[row].name;
    return names;
}

// Finds out what the dialog stored by comparing the keys of the day before and after it: with K1
// before and K1, K2 after, K2 is new and is sent. A dialog that stores nothing adds no key, so
// nothing is sent.
void TimeBarWindow::AddGroupItem(bool toDo) {
    CalendarFiles& files = state_.files;
    // A click counts only while its month is shown. After a click on 14 March and a change to
    // April the day is 1 April; back in March it is the 14th again.
    const QDate day = clickedDay_.isValid() && clickedDay_.month() == month_.month() &&
                              clickedDay_.year() == month_.year()
                          ? clickedDay_
                          : month_;
    const isam::Handle handle = toDo ? files.todo : files.appt;
    if (handle == isam::kNoHandle || state_.IsReadOnlyMode()) return;
    const auto keys = [&] {
        return toDo ? DayToDoKeys(files.engine, files.host, handle, day)
                    : DayAppointmentKeys(files.engine, files.host, handle, day);
    };
    const QStringList before = keys();
    // The presets are those of the main window's "Add" commands, for the day chosen here.
    const QDate selected = state_.selected;
    state_.selected = day;
    if (toDo) {
        if (!state_.schedule.newToDo) return;
        const TodoRecord preset = NewToDoPreset(state_);
        state_.selected = selected;
        state_.schedule.newToDo(preset);
    } else {
        if (!state_.schedule.newAppointment) return;
        const ApptRecord preset = NewAppointmentPreset(state_);
        state_.selected = selected;
        state_.schedule.newAppointment(preset);
    }
    if (dayListsChanged) dayListsChanged();
    QStringList others = SelectedNames();
    // The owner already has the item from the dialog.
    others.removeIf([this](const QString& name) {
        return name.compare(state_.owner, Qt::CaseInsensitive) == 0;
    });
    QStringList sentTo;
    // keys() reads the day anew here, while `before` still holds the state from before the dialog.
    for (const QString& key : keys()) {
        if (before.contains(key) || others.isEmpty()) continue;
        const PackedItem item =
            PackStoredItem(files, toDo ? kTodoTag : kApptTag, key, state_.timeStyle);
        // Kind 0 means there is nothing to send for this key; the remaining keys are still tried.
        if (item.kind == 0) continue;
        NetMessage message;
        message.Msg_Kind = item.kind;
        message.Msg_Flag = 1;  // the sender is told who confirmed
        message.Payload = item.payload;
        if (SendToUsers(Place(), state_.owner, others, message).posted > 0) sentTo = others;
    }
    if (!sentTo.isEmpty())
        files.host.Message("Your item has been sent to " + sentTo.join(", ") + ".");
    Refresh();
}

// Accepts any date of the month and moves it to the first, on which the day arithmetic of the
// chart's signals depends.
void TimeBarWindow::ShowMonth(const QDate& month) {
    month_ = QDate(month.year(), month.month(), 1);
    Refresh();
}

// Nothing is cached: each call reads every selected calendar, so changes made by colleagues show
// up too. A calendar that cannot be read adds a line to the problems label, and the others are
// still drawn.
void TimeBarWindow::Refresh() {
    setWindowTitle(FormatDate(month_, "mmmm yyyy"));
    QStringList problems;
    if (!state_.files.engine.FileSetExists(nodeDir_ + kNodeSet))
        problems << "There is no node file in " + nodeDir_ + ": no colleague can be shown.";
    QList<TimeBarChart::Layer> layers;
    const QString own = Comparable(state_.files.place.dataDir);
    for (int row = 0; row < list_->count() && row < userList_.size(); ++row) {
        const TimeBarUser& user = userList_[row];
        if (user.isList || !list_->item(row)->isSelected()) continue;
        // For this set's own directory the handle already held in state_ is passed on. Comparable
        // is applied to both sides, as the node directory may spell the path differently.
        const isam::Handle handle =
            Comparable(user.directory) == own ? state_.files.appt : isam::kNoHandle;
        const MonthBars read =
            ReadMonthBars(state_.files.engine, state_.files.host, user.directory, month_, handle);
        if (read.code != isam::code::Ok)
            problems << user.name + ": " + read.problem.trimmed();
        else
            layers << TimeBarChart::Layer{user.color, read.bars};
    }
    problems_->setText(problems.join("\n"));
    problems_->setVisible(!problems.isEmpty());
    // Today is asked for anew, so in a window left open overnight the mark moves at the next
    // refresh.
    chart_->Show(month_, state_.files.host.Now().date(), layers);
}

QString TimeBarWindow::Problems() const { return problems_->text(); }

// Prints a picture of the whole window, so the user list with its colour swatches comes along. A
// null print_ gives the same message as a failed print.
void TimeBarWindow::PrintChart() {
    const QImage image = grab().toImage();
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int screenWidth = screen ? screen->geometry().width() : image.width();
    if (!print_ || !print_->PrintImage(image, screenWidth))
        state_.files.host.Message("Unable to print the form");
}

void TimeBarWindow::MakeDistributionList() {
    Host& host = state_.files.host;
    const QStringList names = SelectedNames();
    if (names.size() < 2) {
        host.Message("Please select two or more users for a Distribution List.");
        return;
    }
    const auto name = host.Input("Name for Distribution List");
    if (!name || name->trimmed().isEmpty()) return;
    if (name->contains(u'[') || name->contains(u']') || name->contains(u'|')) {
        host.Message("A Distribution List's name cannot hold \"[\", \"]\" or \"|\".");
        return;
    }
    // The qualifier is needed because the method hides the free function of the same name.
    if (oravel::MakeDistributionList(Place(), name->trimmed(), names) == isam::code::Ok)
        FillUsers();
}

// Distribution lists are not touched, as SelectedNames leaves them out. The users are read again
// whatever the result, so the list shows what the node directory now holds.
void TimeBarWindow::DeleteSelectedUsers() {
    const QStringList keys = SelectedNames();
    if (keys.isEmpty()) return;
    if (state_.files.host.Message(
            "You are attempting to Delete the selected Users from the Node Database.  Is this "
            "what you want to do?",
            MsgStyle::YesNo + MsgStyle::Question) != Answer::Yes)
        return;
    (void)DeleteDirectoryEntries(Place(), keys);
    FillUsers();
}

// Works in two calls, with listsOnly_ as the memory between them. The first shows the lists alone
// and returns; the second deletes the selected ones after a question. The second call goes back to
// the normal view even if nothing was selected or the answer was no.
void TimeBarWindow::DeleteDistributionList() {
    Host& host = state_.files.host;
    if (!listsOnly_) {
        listsOnly_ = true;
        // Without this FillUsers would restore the selected users in rows that are now hidden.
        list_->clearSelection();
        FillUsers();
        host.Message(
            "You Should Now See Distribution Lists Only.  Please Select the Distribution List "
            "that you wish to delete, then RESELECT the Menu Option 'Delete Distribution List'");
        return;
    }
    QStringList keys;
    for (int row = 0; row < list_->count() && row < userList_.size(); ++row)
        if (list_->item(row)->isSelected() && userList_[row].isList) keys << userList_[row].name;
    if (!keys.isEmpty() &&
        host.Message("You are attempting to DELETE the SELECTED distribution lists from the Node "
                     "Database.  Is this what you want to do?",
                     MsgStyle::YesNo + MsgStyle::Question) == Answer::Yes)
        (void)DeleteDirectoryEntries(Place(), keys);
    listsOnly_ = false;
    // Must come before FillUsers, which would otherwise select the lists still present again, and
    // SelectionChanged would turn them into their members.
    list_->clearSelection();
    FillUsers();
}

// Removes the users whose directory is not found, without asking. Lists are skipped because their
// directory field is not a path. FillUsers comes last, as it replaces the userList_ being walked
// here.
void TimeBarWindow::ScanNode() {
    QStringList gone;
    for (const TimeBarUser& user : userList_)
        if (!user.isList && !QFileInfo(user.directory).isDir()) gone << user.name;
    if (!gone.isEmpty()) (void)DeleteDirectoryEntries(Place(), gone);
    FillUsers();
}

}  // namespace oravel
