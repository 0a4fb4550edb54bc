/*
 * Imports a delimited text file into the telephone book. Choosing a file or a delimiter reads the
 * first record and lists its columns; picking a column and then a telephone field stores the pair
 * in map_. RunImport checks the mapping and the database mode, counts the lines whose name is
 * already listed, asks what to do with them, and then runs the import itself. Both passes over the
 * file use the same options, through which the controls receive the progress and pass on a request
 * to cancel.
 */
#include "ui/phonebook/import_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "ui/dialogs/file_chooser.h"

namespace oravel {

void ShowImport(ImportContext& context, QWidget* parent) {
    ImportWindow dialog(context, parent);
    context.files.host.ShowModal(dialog, [&dialog] { return dialog.exec(); });
}

ImportWindow::ImportWindow(ImportContext& context, QWidget* parent)
    : QDialog(parent), context_(context) {
    setObjectName("Import");
    setWindowTitle(tr("Import ASCII File"));

    fileButton_ = new QPushButton(tr("ASCII File Name ..."), this);
    fileButton_->setObjectName("FileButton");
    fileName_ = new QLabel(this);
    fileName_->setObjectName("FileName");
    fileName_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* formatBox = new QGroupBox(this);
    auto* formatLayout = new QHBoxLayout(formatBox);
    comma_ = new QRadioButton(tr("Comma Delimited"), formatBox);
    comma_->setObjectName("Option1");
    tab_ = new QRadioButton(tr("Tab Delimited"), formatBox);
    tab_->setObjectName("Option2");
    formatLayout->addWidget(comma_);
    formatLayout->addWidget(tab_);
    header_ = new QCheckBox(tr("First line holds the column names"), this);
    header_->setObjectName("HeaderCheck");

    columnModel_ = new QStringListModel(this);
    columns_ = new QListView(this);
    columns_->setObjectName("list1");
    columns_->setModel(columnModel_);
    columns_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    columns_->setUniformItemSizes(true);

    targetModel_ = new QStringListModel(ImportTargetNames(), this);
    targets_ = new QListView(this);
    targets_->setObjectName("list2");
    targets_->setModel(targetModel_);
    targets_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Must come before the layout and the connections below, which use its row and its import
    // button.
    controls_.emplace(context_.files.host, this);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(tr("ASCII File Field Structure"), this), 0, 0);
    lists->addWidget(new QLabel(tr("Telephone Book Field"), this), 0, 1);
    lists->addWidget(columns_, 1, 0);
    lists->addWidget(targets_, 1, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(fileButton_);
    top->addWidget(fileName_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(formatBox);
    layout->addWidget(header_);
    layout->addLayout(lists, 1);
    layout->addLayout(controls_->Row());
    resize(560, 420);

    connect(fileButton_, &QPushButton::clicked, this, &ImportWindow::AskForFile);
    // Connected to clicked, which setChecked does not emit, so ChooseFile can preset the comma
    // without reading the file twice.
    connect(comma_, &QRadioButton::clicked, this, &ImportWindow::ReadColumns);
    connect(tab_, &QRadioButton::clicked, this, &ImportWindow::ReadColumns);
    // A view gets a new selection model with setModel, so these connections must follow it.
    connect(columns_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ImportWindow::ColumnSelected);
    connect(targets_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ImportWindow::TargetSelected);
    connect(controls_->ImportButton(), &QPushButton::clicked, this, &ImportWindow::RunImport);
}

void ImportWindow::AskForFile() {
    // The qualifier is needed because the member ChooseFile hides the free function of that name.
    const FileDialogResult chosen =
        oravel::ChooseFile(context_.files.host, context_.files.engine, tr("Find ASCII File"),
                           FileType::Ascii, context_.files.place.dataDir, this);
    if (!chosen.fileName.isEmpty()) ChooseFile(chosen.fileName);
}

void ImportWindow::ChooseFile(const QString& path) {
    path_ = path;
    fileName_->setText(path);
    // Each new file starts as comma delimited, whatever the one before it was.
    comma_->setChecked(true);
    ReadColumns();
}

Delimiter ImportWindow::CurrentDelimiter() const {
    // Comma is also the answer while neither button is checked, as when the window opens.
    return tab_->isChecked() ? Delimiter::Tab : Delimiter::Comma;
}

void ImportWindow::ReadColumns() {
    if (path_.isEmpty()) return;
    const std::optional<QStringList> first = ReadFirstRecord(path_, CurrentDelimiter());
    // An unreadable file is reported and leaves an empty list, so no columns of an earlier file
    // stay on show.
    if (!first) context_.files.host.Message(tr(kImportUnreadableFileText) + path_);
    QStringList fields = first.value_or(QStringList());
    // One line per column; a field's own line breaks would break the list apart.
    for (QString& field : fields) {
        // The pair goes first so that it becomes one blank: "Home\r\nPhone" gives "Home Phone",
        // not two blanks.
        field.replace(QLatin1String("\r\n"), QLatin1String(" "));
        field.replace(QLatin1Char('\n'), QLatin1Char(' '));
        field.replace(QLatin1Char('\r'), QLatin1Char(' '));
    }
    columnModel_->setStringList(fields);
    // No column is current after a read, so SelectedColumn gives 0 until the user picks one.
    columns_->setCurrentIndex(QModelIndex());
}

int ImportWindow::SelectedColumn() const {
    const QModelIndex current = columns_->currentIndex();
    // Columns count from 1, the first row giving 1, which leaves 0 free to mean that none is
    // selected.
    return current.isValid() ? current.row() + 1 : 0;
}

void ImportWindow::ColumnSelected() {
    const int column = SelectedColumn();
    if (column == 0) return;
    // Moving the current row makes the view call TargetSelected at once. The flag keeps this
    // display of a stored pair from being taken for a choice by the user.
    showingTarget_ = true;
    targets_->setCurrentIndex(targetModel_->index(map_.TargetOf(column)));
    showingTarget_ = false;
}

void ImportWindow::TargetSelected() {
    if (showingTarget_) return;
    const QModelIndex target = targets_->currentIndex();
    if (!target.isValid()) return;
    const int column = SelectedColumn();
    if (column == 0) {
        context_.files.host.Message(tr(kSelectColumnFirstText));
        return;
    }
    // The column counts from 1 and the target from 0: the third column with the first field is
    // stored as Map(3, 0). Targets are known by their row alone, so the order of ImportTargetNames
    // must fit what map_ expects.
    map_.Map(column, target.row());
}

void ImportWindow::RunImport() {
    // A second start during a pass is ignored.
    if (path_.isEmpty() || controls_->Busy()) return;
    CalendarFiles& files = context_.files;
    if (!map_.CanName()) {
        files.host.Message(tr(kImportNeedsNameText));
        return;
    }
    if (isam::IsReadOnlyMode(files.dbMode)) {
        files.host.Message(tr(kImportReadOnlyText));
        return;
    }

    ImportOptions options;
    options.delimiter = CurrentDelimiter();
    options.map = map_;
    options.categories = context_.categories;
    options.firstLineNames = header_->isChecked();
    // Both callbacks reach the controls through this window and are called while the passes below
    // run, so the window must stay alive until they return.
    options.progress = [this](qint64 done, qint64 total) { controls_->ShowProgress(done, total); };
    options.cancelRequested = [this] { return controls_->CancelRequested(); };

    // Before anything is written: what becomes of the lines whose name is already listed.
    SetBusy(true);
    const ExistingCount existing = CountExistingNames(files, files.phone, path_, options);
    // Busy is lifted between the passes, so the question below is asked while no pass is running.
    SetBusy(false);
    if (!existing.opened) {
        files.host.Message(tr(kImportUnreadableFileText) + path_);
        return;
    }
    // Stopping the count, or answering "Cancel" below, returns to the window with file and mapping
    // kept.
    if (existing.cancelled) return;
    // Without such lines there is no question, and options.existing keeps its default.
    if (existing.existing > 0) {
        const std::optional<ExistingNames> choice = AskAboutExisting(existing.existing);
        if (!choice) return;
        options.existing = *choice;
    }

    SetBusy(true);
    const ImportOutcome outcome = ImportAsciiFile(files, files.phone, path_, options);
    SetBusy(false);
    // The file is opened a second time for this pass and may have become unreadable since the
    // count.
    if (!outcome.opened) {
        files.host.Message(tr(kImportUnreadableFileText) + path_);
        return;
    }
    // No cancel is checked for here, so an import stopped halfway also ends with the summary, the
    // reload and the closing of the window, provided the file was opened.
    files.host.Message(ImportSummaryText(outcome), MsgStyle::Information);
    if (context_.reloadPhoneList) context_.reloadPhoneList();
    accept();
}

void ImportWindow::SetBusy(bool busy) {
    // These widgets can change the file, the delimiter or the mapping. The passes read path_
    // directly, so it must not change while they run.
    controls_->SetBusy(busy, {fileButton_, comma_, tab_, header_, columns_, targets_});
}

std::optional<ExistingNames> ImportWindow::AskAboutExisting(int lines) {
    QMessageBox box(QMessageBox::Question, context_.files.host.ApplicationTitle(),
                    tr(kExistingNamesText).arg(lines), QMessageBox::NoButton, this);
    box.setObjectName("ExistingNames");
    struct Choice {
        const char* name;
        const char* caption;
        QMessageBox::ButtonRole role;
        std::optional<ExistingNames> answer;
    };
    // The buttons are added in this order and the answer is found by position. The indexes 1 and 3
    // below mean "Fill In" and "Cancel", so a new entry must keep them right.
    const Choice choices[] = {
        {"Replace", "&Replace", QMessageBox::AcceptRole, ExistingNames::Replace},
        {"FillIn", "&Fill In", QMessageBox::AcceptRole, ExistingNames::FillIn},
        {"Skip", "&Skip", QMessageBox::AcceptRole, ExistingNames::Skip},
        {"Cancel", "Cancel", QMessageBox::RejectRole, std::nullopt},
    };
    QList<QAbstractButton*> buttons;
    for (const Choice& c : choices) {
        QPushButton* b = box.addButton(tr(c.caption), c.role);
        b->setObjectName(c.name);
        buttons << b;
    }
    // Keeping the stored fields loses nothing, so it is what Enter does.
    box.setDefaultButton(static_cast<QPushButton*>(buttons[1]));
    box.setEscapeButton(buttons[3]);
    context_.files.host.ShowModal(box, [&box] { return box.exec(); });
    const qsizetype k = buttons.indexOf(box.clickedButton());
    // A box closed without one of these buttons gives index -1, which counts as "Cancel".
    return k >= 0 ? choices[k].answer : std::nullopt;
}

void ImportWindow::reject() {
    // Escape or the window's close box while importing stop the import, not the window.
    if (!controls_->StopOnClose()) QDialog::reject();
}

void ImportWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window open while the import winds down. Otherwise
    // QDialog::closeEvent goes on to call reject, which asks StopOnClose once more.
    if (controls_->StopOnClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

}  // namespace oravel
