/*
 * Lets the user pick a file or directory and finds out whether the directory holds a calendar set
 * and who owns it. ChooseFile builds the dialog, sets the type, moves to a directory, runs it
 * modally and reads the result. The current directory and pattern are the shared state:
 * SetDirectory, SetFileType and a typed wildcard each change one of them and then have FillFiles
 * rebuild the list. SetDirectory also looks up the owner, which Accept copies into the result
 * unless a full path was typed.
 */
#include "ui/dialogs/file_chooser.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QStorageInfo>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/fs/text_files.h"
#include "store/access.h"
#include "store/record_ops.h"
#include "store/records.h"

namespace oravel {

namespace {

struct FileTypeEntry {
    const char* caption;
    const char* pattern;
};

// The position in this table is the file type, so the order must follow the FileType constants.
// The type box is filled in the same order, which lets its index go straight to SetFileType.
constexpr FileTypeEntry kFileTypes[kFileTypeCount] = {
    {"All Files (*.*)", "*.*"},
    {"Executables (*.exe)", "*.exe"},
    {"Oravel DataFiles (*.isd)", "*.isd"},
    {"AmiPro Files (*.sam)", "*.sam"},
    {"MS Word Files (*.doc)", "*.doc"},
    {"WordPerfect Files (*.wpd)", "*.wpd"},
    {"ASCII Files (*.TXT)", "*.txt"},
    {"WAV Files (*.WAV)", "*.wav"},
};

const FileTypeEntry& TypeEntry(int fileType) {
    return kFileTypes[fileType >= 0 && fileType < kFileTypeCount ? fileType : 0];
}

// A pattern compiled once for a whole directory listing.
class PatternMatcher {
  public:
    // Each part between semicolons becomes its own case-insensitive expression: "*.txt; *.doc"
    // gives two, the second trimmed of its leading blank. The expressions are anchored, so "*.txt"
    // does not match "a.txt.bak".
    explicit PatternMatcher(const QString& pattern) {
        for (QString part : pattern.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            part = part.trimmed();
            if (part.isEmpty()) continue;
            // "*.*" names every file, with or without a dot in its name.
            if (part == QLatin1String("*.*") || part == QLatin1String("*")) {
                all_ = true;
                return;
            }
            expressions_ << QRegularExpression(
                QRegularExpression::wildcardToRegularExpression(part),
                QRegularExpression::CaseInsensitiveOption);
        }
        // An empty pattern, or one of blanks and separators such as " ; ", filters nothing out.
        if (expressions_.isEmpty()) all_ = true;
    }
    bool Matches(const QString& name) const {
        if (all_) return true;
        return std::any_of(expressions_.begin(), expressions_.end(),
                           [&](const QRegularExpression& e) { return e.match(name).hasMatch(); });
    }

  private:
    bool all_ = false;
    QList<QRegularExpression> expressions_;
};

const QString kParent = QStringLiteral("..");

}  // namespace

QString FileTypeCaption(int fileType) { return QString::fromLatin1(TypeEntry(fileType).caption); }
QString FileTypePattern(int fileType) { return QString::fromLatin1(TypeEntry(fileType).pattern); }

// The pattern is compiled on each call. For a whole listing build one PatternMatcher and reuse it,
// as FillFiles does.
bool MatchesFilePattern(const QString& name, const QString& pattern) {
    return PatternMatcher(pattern).Matches(name);
}

QString CalendarSetOwner(Host& host, isam::Engine& engine, const QString& directory, bool* isSet) {
    // Cleared before the early return, so the caller's flag is valid on each path; a null `isSet`
    // is allowed.
    if (isSet) *isSet = false;
    const QString isd = FindFileNoCase(AddBackslash(directory), QStringLiteral("appt.isd"));
    if (!QFileInfo(isd).isFile()) return QString();
    if (isSet) *isSet = true;
    // Four characters is the length of ".isd": "/data/appt.isd" becomes "/data/appt".
    const QString name = isd.left(isd.size() - 4);  // the set is named without its extension
    const FileSetNote owner = ReadFileSetNote(engine, host, name, QString::fromLatin1(kOwnerNote));
    // A set another program holds exclusively, or one without an owner, shows as of unknown
    // owner; the dialog names it so. Only a handle that will not close is worth a message.
    if (owner.closeCode != isam::code::Ok) ShowDbError(host, owner.closeCode);
    return owner.code == isam::code::Ok ? owner.value : QString();
}

// No directory is set here, so the file and directory lists stay empty until the caller uses
// SetDirectory.
FileChooser::FileChooser(Host& host, isam::Engine& engine, QWidget* parent)
    : QDialog(parent), host_(host), engine_(engine) {
    setObjectName("FileDialog");

    name_ = new QLineEdit(this);
    name_->setObjectName("Text1");
    fileModel_ = new QStringListModel(this);
    fileView_ = new QListView(this);
    fileView_->setObjectName("File1");
    fileView_->setModel(fileModel_);
    // Entries of a QStringListModel are editable by default, so a double-click meant to activate
    // one would start editing its name.
    fileView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fileView_->setUniformItemSizes(true);
    types_ = new QComboBox(this);
    types_->setObjectName("Combo1");
    for (int i = 0; i < kFileTypeCount; ++i) types_->addItem(FileTypeCaption(i));

    dirLabel_ = new QLabel(tr("Directories"), this);
    dirLabel_->setObjectName("DirLabel");
    pathInfo_ = new QLabel(this);
    pathInfo_->setObjectName("PathInfo");
    pathInfo_->setWordWrap(true);
    dirModel_ = new QStringListModel(this);
    dirView_ = new QListView(this);
    dirView_->setObjectName("Dir1");
    dirView_->setModel(dirModel_);
    dirView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dirView_->setUniformItemSizes(true);
    drives_ = new QComboBox(this);
    drives_->setObjectName("Drive1");

    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("OKButton");
    // Buttons in a QDialog are auto-default. Left so, Enter in the name box would also press OK,
    // and Accept would take a wildcard or a directory name as the file; this way NameEntered alone
    // decides.
    ok->setAutoDefault(false);
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("CancelButton");
    cancel->setAutoDefault(false);

    auto* fileLabel = new QLabel(tr("File &Name:"), this);
    fileLabel->setBuddy(name_);
    auto* typeLabel = new QLabel(tr("List Files of &Type:"), this);
    typeLabel->setBuddy(types_);
    auto* driveLabel = new QLabel(tr("Dri&ves:"), this);
    driveLabel->setBuddy(drives_);

    auto* grid = new QGridLayout;
    grid->addWidget(fileLabel, 0, 0);
    grid->addWidget(name_, 1, 0);
    grid->addWidget(fileView_, 2, 0, 2, 1);
    grid->addWidget(typeLabel, 4, 0);
    grid->addWidget(types_, 5, 0);
    grid->addWidget(dirLabel_, 0, 1);
    grid->addWidget(pathInfo_, 1, 1);
    grid->addWidget(dirView_, 2, 1, 2, 1);
    grid->addWidget(driveLabel, 4, 1);
    grid->addWidget(drives_, 5, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 2, 4, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    setLayout(grid);
    resize(560, 360);

    FillDrives();
    SetFileType(FileType::AllFiles);
    name_->setFocus();

    connect(ok, &QPushButton::clicked, this, &FileChooser::Accept);
    // Escape and the close box go to reject() directly and find the result empty, since only
    // Accept fills it. Clearing it here matters when the same dialog was accepted before.
    connect(cancel, &QPushButton::clicked, this, [this] {
        result_ = {};
        reject();
    });
    // A drive that cannot be entered leaves directory_ unchanged, so the box is put back on the
    // drive of the current directory.
    connect(drives_, &QComboBox::activated, this, [this](int index) {
        if (!SetDirectory(drives_->itemText(index))) SelectDrive();
    });
    // ".." needs no special case: "/data/old/" plus ".." is cleaned to "/data" in SetDirectory.
    connect(dirView_, &QListView::activated, this, [this](const QModelIndex& index) {
        const QString name = index.data().toString();
        SetDirectory(directory_ + name);
    });
    // Follows the arrow keys as well as the mouse. An invalid index means no current item, and
    // then the typed name is left alone.
    connect(fileView_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                if (index.isValid()) name_->setText(index.data().toString());
            });
    // Clicking the item that is already current raises no currentChanged, so this copies its name
    // again after the box was overtyped.
    connect(fileView_, &QListView::clicked, this,
            [this](const QModelIndex& index) { name_->setText(index.data().toString()); });
    connect(fileView_, &QListView::activated, this, [this](const QModelIndex& index) {
        name_->setText(index.data().toString());
        Accept();
    });
    connect(name_, &QLineEdit::returnPressed, this, &FileChooser::NameEntered);
    connect(types_, &QComboBox::activated, this, &FileChooser::SetFileType);
}

void FileChooser::SetFileType(int fileType) {
    if (fileType < 0 || fileType >= kFileTypeCount) fileType = FileType::AllFiles;
    {
        const QSignalBlocker blocker(types_);
        types_->setCurrentIndex(fileType);
    }
    pattern_ = FileTypePattern(fileType);
    ShowPattern();
    FillFiles();
}

// The checks that can fail all come before the first change, which is what keeps the old state
// intact on false.
bool FileChooser::SetDirectory(const QString& directory) {
    if (directory.isEmpty()) return false;
    const QFileInfo info(directory);
    // Execute permission on a directory is the right to enter it; with read permission alone its
    // names could be listed but its files not reached.
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) return false;
    // cleanPath drops a trailing slash and resolves "..", then the slash is put back. Other
    // methods join names directly onto directory_ and rely on it.
    const QString path = AddBackslash(QDir::cleanPath(info.absoluteFilePath()));
    const QDir dir(path);

    BusyPointer busy(host_);
    QStringList dirs = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                     QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    if (!dir.isRoot()) dirs.prepend(kParent);
    directory_ = path;
    dirModel_->setStringList(dirs);
    pathInfo_->setText(QDir::toNativeSeparators(directory_));
    FillFiles();
    SelectDrive();

    bool isSet = false;
    // An empty owner is ambiguous, as it is returned both for an ordinary directory and for a set
    // of unknown owner; isSet tells the two apart.
    owner_ = CalendarSetOwner(host_, engine_, directory_, &isSet);
    QFont font = dirLabel_->font();
    QPalette palette = dirLabel_->palette();
    if (isSet) {
        dirLabel_->setText(owner_.isEmpty() ? tr("Unknown Owner") : owner_);
        font.setPointSizeF(9.75);
        palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    } else {
        // The label keeps its font and colour between calls, so the plain look must be restored
        // when leaving a calendar set.
        dirLabel_->setText(tr("Directories"));
        font.setPointSizeF(8.25);
        palette.setColor(QPalette::WindowText, QColor(0, 0, 0));
    }
    dirLabel_->setFont(font);
    dirLabel_->setPalette(palette);
    calendarSet_ = isSet;
    return true;
}

QStringList FileChooser::Files() const { return fileModel_->stringList(); }

QStringList FileChooser::Directories() const { return dirModel_->stringList(); }

void FileChooser::Accept() {
    const QString typed = name_->text().trimmed();
    result_ = {};
    // "/data/a.txt" gives the directory "/data/". The owner is looked up afresh, because owner_
    // belongs to the directory being listed.
    if (typed.startsWith(QLatin1Char('/'))) {
        // A full path typed into the name box stands on its own.
        const QFileInfo info(typed);
        result_.directory = AddBackslash(info.absolutePath());
        // A path ending in "/" is kept as typed, so the caller can tell that no file was named.
        result_.fileName = typed.endsWith(QLatin1Char('/')) ? typed : info.absoluteFilePath();
        result_.owner = CalendarSetOwner(host_, engine_, result_.directory, &result_.calendarSet);
    } else {
        result_.directory = AddBackslash(directory_);
        result_.fileName = result_.directory + typed;
        result_.owner = owner_;
        result_.calendarSet = calendarSet_;
    }
    accept();
}

void FileChooser::FillDrives() {
    // The root is offered even if no volume is reported; when it is also listed as mounted, the
    // duplicate is removed below.
    QStringList roots{QStringLiteral("/")};
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) roots << AddBackslash(volume.rootPath());
    }
    roots.removeDuplicates();
    roots.sort();
    const QSignalBlocker blocker(drives_);
    drives_->clear();
    drives_->addItems(roots);
}

void FileChooser::SelectDrive() {
    // The drive of a directory is the deepest mount point holding it.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < drives_->count(); ++i) {
        const QString root = drives_->itemText(i);
        // With roots "/" and "/mnt/usb/", the directory "/mnt/usb/music/" starts with both and the
        // longer wins. The closing slash of each root keeps "/mnt/usb2/" from counting as inside
        // "/mnt/usb/".
        if (directory_.startsWith(root) && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    const QSignalBlocker blocker(drives_);
    drives_->setCurrentIndex(best);
}

void FileChooser::FillFiles() {
    // QDir takes an empty path as the working directory, so without this test the list would show
    // files from there before a directory is set.
    if (directory_.isEmpty()) {
        fileModel_->setStringList({});
        return;
    }
    const PatternMatcher matcher(pattern_);
    QStringList files;
    const QStringList all =
        QDir(directory_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString& file : all) {
        if (matcher.Matches(file)) files << file;
    }
    fileModel_->setStringList(files);
}

// The pattern stands in the name box selected, so a name typed over it replaces it.
void FileChooser::ShowPattern() {
    name_->setText(pattern_);
    name_->selectAll();
}

// Tests for a wildcard first, then a directory, and only then accepts. The OK button skips these
// tests and goes straight to Accept.
void FileChooser::NameEntered() {
    const QString typed = name_->text().trimmed();
    if (typed.contains(QLatin1Char('*')) || typed.contains(QLatin1Char('?'))) {
        pattern_ = typed;
        FillFiles();
        name_->selectAll();
        return;
    }
    // An empty name would make PathOf return the current directory, and Enter would then move
    // there instead of accepting.
    if (!typed.isEmpty() && QFileInfo(PathOf(typed)).isDir()) {
        // When the directory cannot be entered, the typed text stays in the box to be corrected.
        if (SetDirectory(PathOf(typed))) ShowPattern();
        return;
    }
    Accept();
}

QString FileChooser::PathOf(const QString& name) const {
    return name.startsWith(QLatin1Char('/')) ? name : directory_ + name;
}

FileDialogResult ChooseFile(Host& host, isam::Engine& engine, const QString& title, int fileType,
                            const QString& startDirectory, QWidget* parent) {
    FileChooser dialog(host, engine, parent);
    dialog.setWindowTitle(title);
    // Set before the directory, while there is nothing to list, so the files are read only once a
    // directory is entered.
    dialog.SetFileType(fileType);
    // Tries the requested directory, then the working directory, then home. If none can be
    // entered, the dialog still opens, with empty lists.
    if (!dialog.SetDirectory(startDirectory) && !dialog.SetDirectory(QDir::currentPath())) {
        dialog.SetDirectory(QDir::homePath());
    }
    host.ShowModal(dialog, [&dialog] { return dialog.exec(); });
    return dialog.Result();
}

// Empty stays empty because adding the slash would turn "no path" into the file-system root.
QString AddBackslash(const QString& path) {
    if (path.isEmpty() || path.endsWith(QLatin1Char('/'))) return path;
    return path + QLatin1Char('/');
}

}  // namespace oravel
