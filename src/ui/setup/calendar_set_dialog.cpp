/*
 * Lets the user pick calendar sets and turns the choice into an action that runs after the window
 * has closed. The button handlers that choose something store it in pending_ and accept the
 * dialog; Run takes it out again and CarryOut acts on it, either opening directories or creating a
 * set. The list is filled from the node directory's user list or from the saved filter list,
 * whichever the check box says. Work on the open set itself goes through CalendarSetSwitch, while
 * the role decides whether a choice opens here or in another copy of the program.
 */
#include "ui/setup/calendar_set_dialog.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/fs/file_modes.h"
#include "store/calendar_sets.h"
#include "store/node_directory.h"
#include "store/records.h"
#include "store/settings.h"
#include "ui/dialogs/window_placing.h"

namespace oravel {

namespace {

const QString kNetworkCaption = QStringLiteral("Network Open Oravel Files");
const QString kLocalCaption = QStringLiteral("Open Oravel Files");

// Shows a line's name and directory in columns; the line itself stays the model's text.
class SetLineModel : public QStringListModel {
  public:
    using QStringListModel::QStringListModel;
    // Formats for DisplayRole and leaves the other roles alone, so SelectedLines can read the raw
    // line through EditRole and parse it again. A name of 5 characters gets 19 spaces plus the 2
    // that separate the columns, which puts the directory after 26 characters. A name longer than
    // 24 is not cut, it pushes the directory to the right.
    QVariant data(const QModelIndex& index, int role) const override {
        QVariant value = QStringListModel::data(index, role);
        if (role == Qt::DisplayRole) {
            const SetLine set = ParseSetLine(value.toString());
            return set.name.leftJustified(24) + QStringLiteral("  ") + set.directory;
        }
        return value;
    }
};

QString ChooseDirectory(QWidget* parent, const QString& title, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, title, start);
}

}  // namespace

// The node directory is normalised once here; CreateNewSet later appends a name to it without
// adding a separator.
CalendarSetDialog::CalendarSetDialog(MainState& state, const QString& nodeDir,
                                     CalendarSetSwitch& main, QWidget* parent)
    : QDialog(parent),
      state_(state),
      nodeDir_(NormalizeDir(nodeDir)),
      main_(main),
      chooser_(ChooseDirectory) {
    setObjectName("FileOpen");
    setWindowTitle(kNetworkCaption);
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    filter_ = new QCheckBox("Filtered List", this);
    filter_->setObjectName("Check1");
    layout->addWidget(filter_);

    list_ = new QListView(this);
    list_->setObjectName("sslist1");
    // Several lines may be selected because the network role starts one copy of the program per
    // set. The local role acts on a single set, see OpenDirectories.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setUniformItemSizes(true);
    QFont fixed = list_->font();
    // The columns of SetLineModel line up in a fixed-pitch font only; the hint steers Qt to such a
    // font where the family "Monospace" is not installed.
    fixed.setStyleHint(QFont::TypeWriter);
    fixed.setFamily(QStringLiteral("Monospace"));
    list_->setFont(fixed);
    model_ = new SetLineModel(this);
    list_->setModel(model_);
    layout->addWidget(list_, 1);

    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then
        // press one of them.
        b->setAutoDefault(false);
        return b;
    };
    auto* save = button("SaveFilter", "Save Selection to Filter List");
    auto* open = button("OpenSet", "Open a Calendar Set");
    auto* browse = button("Browse", "Browse");
    auto* create = button("CreateSet", "Create a new Calendar Set");
    auto* close = button("CloseButton", "Close");
    auto* row1 = new QHBoxLayout;
    row1->addWidget(open);
    row1->addWidget(browse);
    row1->addWidget(create);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(save);
    row2->addStretch();
    row2->addWidget(close);
    layout->addLayout(row1);
    layout->addLayout(row2);
    resize(560, 360);

    connect(filter_, &QCheckBox::toggled, this, &CalendarSetDialog::FilterToggled);
    connect(save, &QPushButton::clicked, this, &CalendarSetDialog::SaveSelection);
    connect(open, &QPushButton::clicked, this, &CalendarSetDialog::OpenSelected);
    connect(list_, &QListView::doubleClicked, this, [this] { OpenSelected(); });
    connect(browse, &QPushButton::clicked, this, &CalendarSetDialog::Browse);
    connect(create, &QPushButton::clicked, this, &CalendarSetDialog::CreateNewSet);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    {
        // Without the blocker, ticking the box would run FilterToggled, which writes the setting
        // just read and fills the list a first time before the call below.
        const QSignalBlocker blocker(filter_);
        filter_->setChecked(ReadSetting(state_.files.place, Setting::NodeFilter) == u"1");
    }
    FillList();
}

void CalendarSetDialog::SetRole(Role role) {
    role_ = role;
    setWindowTitle(role == Role::Local ? kLocalCaption : kNetworkCaption);
}

QStringList CalendarSetDialog::Lines() const { return model_->stringList(); }

QStringList CalendarSetDialog::SelectedLines() const {
    // The selection model promises no particular order, so the rows are sorted before their lines
    // are read.
    QModelIndexList rows = list_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex& row : rows) lines << model_->data(row, Qt::EditRole).toString();
    return lines;
}

// Replacing the string list resets the model, so a selection made before the call is gone
// afterwards.
void CalendarSetDialog::FillList() {
    if (filter_->isChecked()) {
        model_->setStringList(ReadFilterList(state_.files.place.configDir));
    } else {
        model_->setStringList(ReadUserList(state_.files.engine, state_.files.host, nodeDir_,
                                           main_.SetOwner(), false));
    }
}

void CalendarSetDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    CenterOnScreen(this);
}

// pending_ is cleared first so that a cancelled dialog leaves Pending::None and nothing happens.
// It is copied and cleared again before CarryOut, so no old choice remains in the member however
// that work ends.
void CalendarSetDialog::Run() {
    pending_ = {};
    state_.files.host.ShowModal(*this, [this] { return exec(); });
    const Pending pending = pending_;
    pending_ = {};
    CarryOut(pending);
}

// The filter choice is stored at once, so closing the dialog with "Close" does not undo it.
void CalendarSetDialog::FilterToggled(bool checked) {
    WriteSetting(state_.files.place, Setting::NodeFilter,
                 checked ? QStringLiteral("1") : QStringLiteral("0"));
    FillList();
}

void CalendarSetDialog::SaveSelection() {
    if (!WriteFilterList(state_.files.place.configDir, SelectedLines())) {
        state_.files.host.Message("The Filter List could not be saved.",
                                  MsgStyle::Ok + MsgStyle::Exclamation);
    }
}

// Lines without a directory are skipped. The dialog closes even when nothing is left;
// OpenDirectories then gets an empty list and does nothing in either role.
void CalendarSetDialog::OpenSelected() {
    QStringList directories;
    for (const QString& line : SelectedLines()) {
        const QString directory = ParseSetLine(line).directory.trimmed();
        if (!directory.isEmpty()) directories << directory;
    }
    pending_ = {Pending::Open, directories, false};
    accept();
}

void CalendarSetDialog::Browse() {
    const QString chosen = chooser_ ? chooser_(this, "Find Calendar Set", nodeDir_) : QString();
    if (chosen.isEmpty()) return;
    // Unlike OpenSelected this asks for a poll: a directory found by browsing may be new to the
    // node file, and the poll registers it there.
    pending_ = {Pending::Open, {chosen}, true};
    accept();
}

void CalendarSetDialog::CreateNewSet() {
    Host& host = state_.files.host;
    // Directories are shown as they are: a capitalised one does not exist here.
    const QString prompt = "You are about to create a NEW CALENDAR SET under the directory \n" +
                           nodeDir_ + "\nPlease enter up to 8 characters for a directory name.";
    QString suggestion = QStringLiteral("NEWORAVL");
    // Asks again until the name passes NewSetNameProblem. Cancelling or clearing the input returns
    // to the dialog, which is still open.
    for (;;) {
        const std::optional<QString> name = host.Input(prompt, "New Files", suggestion);
        if (!name || name->isEmpty()) return;
        const QString problem = NewSetNameProblem(*name);
        if (problem.isEmpty()) {
            // The path is normalised here because CreateSetIn compares it as a string with the
            // data directory of the open set.
            pending_ = {Pending::Create, {NormalizeDir(nodeDir_ + *name)}, true};
            accept();
            return;
        }
        host.Message(problem);
        suggestion = *name;  // the person corrects what they typed
    }
}

void CalendarSetDialog::CarryOut(const Pending& pending) {
    switch (pending.kind) {
        case Pending::None:
            return;
        case Pending::Open:
            OpenDirectories(pending.directories);
            // The poll comes after the opening, so that it concerns the set that is open by then.
            if (pending.poll) main_.PollMessages();
            return;
        case Pending::Create:
            CreateSetIn(pending.directories.value(0));
            return;
    }
}

// In the network role a copy that fails to start is reported and the loop goes on with the next
// directory. The main window is minimised once, before the first start.
void CalendarSetDialog::OpenDirectories(const QStringList& directories) {
    if (role_ == Role::Network) {
        if (directories.isEmpty()) return;
        main_.MinimizeMainWindow();
        const QString program = state_.programDir + QStringLiteral("oravel");
        for (const QString& directory : directories) {
            if (!state_.files.host.StartProgram(program, {directory}, QString())) {
                state_.files.host.Message("Oravel could not be started for " + directory,
                                          MsgStyle::Ok + MsgStyle::Exclamation);
            }
        }
        return;
    }
    // One program holds one open set, so anything but a single directory is ignored: with three
    // lines selected the current set stays open.
    if (directories.size() == 1) main_.SwitchToSet(NormalizeDir(directories.first()));
}

// The directory must exist before the switch to it. When it cannot be made, the method returns
// early and the set that was open stays open.
void CalendarSetDialog::CreateSetIn(const QString& directory) {
    Host& host = state_.files.host;
    // Private to the user, or with the group access of a shared node directory.
    if (!MakeDirectories(directory)) {
        host.Message("The directory " + directory + " could not be created.",
                     MsgStyle::Ok + MsgStyle::Exclamation);
        return;
    }
    main_.SwitchToSet(directory);
    // A set that could not be opened has shown its failure already: no success then.
    if (state_.files.appt == isam::kNoHandle || state_.files.place.dataDir != directory) return;
    host.Message("Successful Creation of New Files....\r\n" + main_.SetOwner() + "\t" +
                 state_.files.place.dataDir);
    main_.PollMessages();
}

}  // namespace oravel
