/*
 * Turns listings into word-processor letters, addressed singly or merged through a template.
 * OpenMailMerge writes the listings to a temporary MergeFile and hands it to the modal window,
 * which owns it until it closes. Each action on the tabs checks its name boxes, reads the records
 * back from that file, writes its result to disk and, where there is a document to show, starts
 * the viewer on it. What the viewer is, worked out once at construction, decides file extensions,
 * which tabs are open and whether letters go out as templates. Direct printing bypasses the viewer
 * window and runs LibreOffice as a child process.
 */
#include "ui/phonebook/word_processor_window.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/fs/file_modes.h"
#include "platform/host/host.h"
#include "platform/odf/odf_merge.h"
#include "ui/dialogs/dialog_parts.h"
#include "ui/dialogs/file_chooser.h"
#include "ui/dialogs/progress_window.h"

namespace oravel {

namespace {

QLineEdit* Box(const QString& name, QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// The lines of the template "Create/Edit Template" starts a new one with.
const QStringList kStarterTemplate = {"<First_Name> <Last_Name>",
                                      "<Company>",
                                      "<Primary_Address1>",
                                      "<Primary_Address2>",
                                      "<Primary_City>, <Primary_State> <Primary_Zip>",
                                      "",
                                      "<Salutation>:",
                                      ""};

// Creates the directory with its missing parents and narrows it to its owner (mode 0700), since
// letters hold people's names and addresses. It runs before each use, so a directory that already
// exists with wider permissions is narrowed too. The path is returned so that the call can stand
// inside an argument list.
QString MakePrivateDir(const QString& path) {
    QDir().mkpath(path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace

// Takes over the merge file; the buttons work from its contents, not from the listings themselves.
// The controls are built first, then the signals are connected, and the two replaceable functions
// for printing are set last.
WordProcessorWindow::WordProcessorWindow(const WordProcessorContext& context,
                                         std::unique_ptr<MergeFile> data, QWidget* parent)
    : QDialog(parent),
      context_(context),
      info_(WordProcessorOf(context.viewer)),
      data_(std::move(data)) {
    setObjectName("WordPro");
    setWindowTitle(QStringLiteral("WP Integration"));
    setModal(true);
    // The generic cache location carries no application name, so the program's own directory is
    // added here. On Linux this usually gives ~/.cache/oravel, with letters and the office profile
    // in separate directories below it.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                          QStringLiteral("/oravel");
    lettersDir = cache + QStringLiteral("/letters");
    officeProfileDir = cache + QStringLiteral("/office-profile");

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("Tabs");

    // Letters.
    auto* letters = new QWidget(tabs_);
    auto* lettersLayout = new QGridLayout(letters);
    auto* newLetter = NamedButton("NewLetter", "NEW Letter", letters);
    auto* existing = NamedButton("ExistingLetter", "Existing Letter", letters);
    docName_ = Box("DocName", letters);
    auto* browseDoc = NamedButton("BrowseDoc", "Browse...", letters);
    // Radio buttons exclude each other among those with the same parent. This pair sits on the
    // letters page and the output pair on the templates page, so the two choices stay independent.
    // With one button checked from the start, an unchecked primary_ can be read as the secondary
    // address.
    primary_ = NamedRadio("PrimaryAddress", "Primary Address", letters);
    secondary_ = NamedRadio("SecondaryAddress", "Secondary Address", letters);
    primary_->setChecked(true);
    lettersLayout->addWidget(newLetter, 0, 0);
    lettersLayout->addWidget(existing, 0, 1);
    lettersLayout->addWidget(
        new QLabel("Document Name to use for Addressing Existing Letters:", letters), 1, 0, 1, 3);
    lettersLayout->addWidget(docName_, 2, 0, 1, 2);
    lettersLayout->addWidget(browseDoc, 2, 2);
    lettersLayout->addWidget(primary_, 3, 0);
    lettersLayout->addWidget(secondary_, 3, 1);
    lettersLayout->setRowStretch(4, 1);
    tabs_->addTab(letters, "Letters");

    // Templates.
    auto* templates = new QWidget(tabs_);
    auto* templatesLayout = new QGridLayout(templates);
    templateName_ = Box("TemplateName", templates);
    auto* browseTemplate = NamedButton("BrowseTemplate", "Browse...", templates);
    auto* create = NamedButton("CreateTemplate", "Create/Edit Template", templates);
    auto* merge = NamedButton("MergeTemplate", "Merge to Template", templates);
    outputName_ = Box("OutputName", templates);
    browseOutput_ = NamedButton("BrowseOutput", "Browse...", templates);
    toDocument_ = NamedRadio("ToDocument", "Output to Document", templates);
    toPrinter_ = NamedRadio("ToPrinter", "Output Directly to Printer", templates);
    toDocument_->setChecked(true);
    templatesLayout->addWidget(new QLabel("'User Template' Name:", templates), 0, 0, 1, 3);
    templatesLayout->addWidget(templateName_, 1, 0, 1, 2);
    templatesLayout->addWidget(browseTemplate, 1, 2);
    templatesLayout->addWidget(create, 2, 0);
    templatesLayout->addWidget(merge, 2, 1);
    templatesLayout->addWidget(new QLabel("Output Document (Optional):", templates), 3, 0, 1, 3);
    templatesLayout->addWidget(outputName_, 4, 0, 1, 2);
    templatesLayout->addWidget(browseOutput_, 4, 2);
    templatesLayout->addWidget(toDocument_, 5, 0);
    templatesLayout->addWidget(toPrinter_, 5, 1);
    templatesLayout->setRowStretch(6, 1);
    tabs_->addTab(templates, "'User Templates'");

    // The data file.
    auto* dataTab = new QWidget(tabs_);
    auto* dataLayout = new QGridLayout(dataTab);
    dataFileName_ = Box("DataFileName", dataTab);
    auto* browseData = NamedButton("BrowseDataFile", "Browse...", dataTab);
    auto* createData = NamedButton("CreateMergeFile", "Create Mail Merge File", dataTab);
    dataLayout->addWidget(new QLabel("Mail Merge Data File Name:", dataTab), 0, 0, 1, 2);
    dataLayout->addWidget(dataFileName_, 1, 0);
    dataLayout->addWidget(browseData, 1, 1);
    dataLayout->addWidget(createData, 2, 0);
    dataLayout->setRowStretch(3, 1);
    tabs_->addTab(dataTab, "Mail Merge Data File");

    // Templates and data files need a word processor this window can merge for.
    tabs_->setTabEnabled(1, info_.templates);
    tabs_->setTabEnabled(2, info_.templates);

    auto* close = NamedButton("CloseButton", "Close", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(tabs_);
    outer->addLayout(buttons);

    connect(newLetter, &QPushButton::clicked, this, &WordProcessorWindow::NewLetter);
    connect(existing, &QPushButton::clicked, this, &WordProcessorWindow::ExistingLetter);
    connect(create, &QPushButton::clicked, this, &WordProcessorWindow::CreateTemplate);
    connect(merge, &QPushButton::clicked, this, &WordProcessorWindow::MergeToTemplate);
    connect(createData, &QPushButton::clicked, this, &WordProcessorWindow::CreateMergeFile);
    connect(browseDoc, &QPushButton::clicked, this, [this] { Browse(docName_, false); });
    connect(browseTemplate, &QPushButton::clicked, this, [this] { Browse(templateName_, false); });
    connect(browseOutput_, &QPushButton::clicked, this, [this] { Browse(outputName_, false); });
    connect(browseData, &QPushButton::clicked, this, [this] { Browse(dataFileName_, true); });
    // The toggled signal comes both when the printer is chosen and when it is left, so this one
    // connection disables and re-enables the output name. The starting state needs no call,
    // because output to a document is checked and both controls begin enabled.
    connect(toPrinter_, &QRadioButton::toggled, this, [this](bool printer) {
        outputName_->setEnabled(!printer);
        browseOutput_->setEnabled(!printer);
    });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    // MergeToTemplate reaches printing only through these two members, so giving them other
    // functions changes how it prints without touching the merge. runOffice returns an error text,
    // empty for success, and must be set because it is called untested; an unset printerName
    // counts as no printer.
    runOffice = [this](const QStringList& arguments) { return RunOfficeWithProgress(arguments); };
    printerName = [] { return QPrinterInfo::defaultPrinterName(); };
}

WordProcessorWindow::~WordProcessorWindow() = default;

// The Close button, Escape and the window's own close control all end here in QDialog, which makes
// it the one place to let go of the merge file. Afterwards DataFilePath gives an empty string.
void WordProcessorWindow::done(int result) {
    data_.reset();  // the temporary data file goes with the window
    QDialog::done(result);
}

QString WordProcessorWindow::DataFilePath() const { return data_ ? data_->Path() : QString(); }

// Reads the file afresh on each call. A file that cannot be read and one without records are
// treated alike: the message is shown here, so a caller that gets nullopt just returns. A returned
// value holds at least one record, which is what lets the letter methods call records.first()
// without a test.
std::optional<MergeData> WordProcessorWindow::ReadData() {
    auto data = ReadMergeFile(DataFilePath());
    if (!data || data->records.isEmpty()) {
        context_.host.Message(QStringLiteral("There is no listing to write to."),
                              MsgStyle::Exclamation);
        return std::nullopt;
    }
    return data;
}

// Shows the reason first and then puts the focus in the box to be corrected, so that the person
// can type at once when the message is gone. The result is always false.
bool WordProcessorWindow::Refuse(const QString& text, QLineEdit* box) {
    context_.host.Message(text);
    box->setFocus();
    return false;
}

// The viewer setting may hold arguments after the program; they are kept and go before the
// document. The program counts as found either as an executable path or as a name on the search
// path. False means the person has already been told.
bool WordProcessorWindow::OpenInWordProcessor(const QString& document, bool forEditing) {
    const QStringList command = ViewerCommand(context_.viewer);
    const QString program = command.value(0);
    // A program that is not there is told before anything is started.
    const bool found = !program.isEmpty() && (QFileInfo(program).isExecutable() ||
                                              !QStandardPaths::findExecutable(program).isEmpty());
    QStringList arguments = command.mid(1);
    // LibreOffice opens a template as a new untitled document unless -o asks for the file itself.
    // Without it, changes made in "Create/Edit Template" would land in a copy and not in the
    // template.
    if (forEditing && info_.kind == WordProcessorKind::LibreOffice) arguments << "-o";
    arguments << document;
    if (!found || !context_.host.StartProgram(program, arguments)) {
        context_.host.Message(kStartFailedText, MsgStyle::Exclamation);
        return false;
    }
    return true;
}

// Besides building the path, this makes the directory and clears out old files, so it touches the
// disk although it is const. The file itself is not created here. The sweep also takes merge
// output for the printer, by its own prefix, and leaves other names alone.
QString WordProcessorWindow::NewLetterPath(bool asTemplate) const {
    MakePrivateDir(lettersDir);
    // Letters the word processor opened a week ago have been saved elsewhere or given up.
    const QDateTime weekAgo = context_.host.Now().addDays(-7);
    for (const QFileInfo& old :
         QDir(lettersDir).entryInfoList({"Letter-*", "MergeTmp-*"}, QDir::Files))
        if (old.lastModified() < weekAgo) QFile::remove(old.absoluteFilePath());
    // Named by the moment, never by the listing: a name may hold "/" or "..".
    const QString stamp = context_.host.Now().toString("yyyyMMdd-HHmmss-zzz");
    return QDir(lettersDir)
        .filePath(QStringLiteral("Letter-%1.%2")
                      .arg(stamp, asTemplate ? QStringLiteral("ott") : QStringLiteral("odt")));
}

// The MIME type and the file extension are chosen from the same flag and must agree: a template
// type goes with .ott, a text type with .odt. The package passed in is changed by this.
bool WordProcessorWindow::WriteLetter(odf::Package& letter) {
    // For LibreOffice the letter is a template, which it opens as a new, untitled document: the
    // person saves it where they like.
    const bool asTemplate = info_.kind == WordProcessorKind::LibreOffice;
    letter.mimeType = QString::fromLatin1(asTemplate ? odf::kTextTemplateMime : odf::kTextMime);
    const QString path = NewLetterPath(asTemplate);
    QString error;
    if (!odf::WritePackage(path, letter, &error)) {
        context_.host.Message(QStringLiteral("The letter cannot be written: ") + error,
                              MsgStyle::Exclamation);
        return false;
    }
    // Opened without the editing flag on purpose: with -o LibreOffice would open the cached
    // template itself, and the person's letter would be saved into a directory that gets swept.
    return OpenInWordProcessor(path, false);
}

// Only the first record is used, so with five listings in the merge file one letter is written, to
// the first of them. Merging to a template is the way to reach the others.
void WordProcessorWindow::NewLetter() {
    const auto data = ReadData();
    if (!data) return;
    odf::Package letter =
        odf::TextDocument(LetterParagraphs(data->records.first(), primary_->isChecked(),
                                           context_.addressFormat, context_.host.Now().date()));
    WriteLetter(letter);
}

void WordProcessorWindow::ExistingLetter() {
    if (docName_->text().trimmed().isEmpty()) {
        Refuse(kNoDocumentToEditText, docName_);
        return;
    }
    const QString document =
        ResolveDocumentName(docName_->text(), info_.documentExt, context_.place.dataDir);
    if (!QFileInfo(document).isFile()) {
        Refuse(QStringLiteral("The document \"%1\" does not exist.").arg(document), docName_);
        return;
    }
    const auto data = ReadData();
    if (!data) return;
    // Whether the document can be addressed is decided by its content, not its extension. Any
    // viewer gets an addressed copy of an OpenDocument text; the kind of viewer matters only when
    // the file is something else.
    odf::ReadResult read = odf::ReadPackage(document);
    if (!read.ok || !odf::IsTextDocument(read.package.mimeType)) {
        // Another word processor opens its own document as it is; LibreOffice gets letters.
        if (info_.kind != WordProcessorKind::LibreOffice) {
            OpenInWordProcessor(document, true);
            return;
        }
        Refuse(QStringLiteral("\"%1\" is no OpenDocument text.").arg(document), docName_);
        return;
    }
    // The letter is addressed on a copy; the document itself stays as it was.
    QString error;
    if (!odf::PrependParagraphs(
            read.package,
            LetterParagraphs(data->records.first(), primary_->isChecked(), context_.addressFormat,
                             context_.host.Now().date()),
            QString::fromLatin1(odf::kTextMime), &error)) {
        Refuse(QStringLiteral("\"%1\" cannot be read: %2").arg(document, error), docName_);
        return;
    }
    WriteLetter(read.package);
}

void WordProcessorWindow::CreateTemplate() {
    if (templateName_->text().trimmed().isEmpty()) {
        Refuse(kNoTemplateText, templateName_);
        return;
    }
    const QString templ =
        ResolveDocumentName(templateName_->text(), info_.templateExt, context_.place.dataDir);
    // The starter template and the data file beside it are made for LibreOffice only. Any other
    // word processor is just started with the resolved name, whether or not that file exists.
    if (info_.kind != WordProcessorKind::LibreOffice) {
        OpenInWordProcessor(templ, true);
        return;
    }
    // The starter is written only when nothing has that name, so an existing template is never
    // replaced. Its directory is created first because the typed name may lead into one that does
    // not exist yet.
    if (!QFileInfo::exists(templ)) {
        QString error;
        if (!QDir().mkpath(QFileInfo(templ).absolutePath()) ||
            !odf::WritePackage(templ, odf::TemplateWithFields(kStarterTemplate), &error)) {
            Refuse(QStringLiteral("The template \"%1\" cannot be written.").arg(templ),
                   templateName_);
            return;
        }
    }
    // The data file beside the template lets LibreOffice offer the fields as a data source.
    if (auto data = ReadMergeFile(DataFilePath())) {
        const QString dataFile = DataFileFor(templ, info_.mergeExt);
        if (!WriteMergeDataFile(dataFile, *data))
            context_.host.Message(
                QStringLiteral("The data file \"%1\" cannot be written.").arg(dataFile),
                MsgStyle::Exclamation);
    }
    OpenInWordProcessor(templ, true);
}

bool WordProcessorWindow::ProgressContinue(int, int) {
    context_.host.ProcessEvents();
    return true;
}

// Everything that can be refused cheaply, the template name, its file, the printer and the
// records, is checked before the first file is written. The steps then run in a fixed order: data
// file, merge, and last either opening or printing the result.
void WordProcessorWindow::MergeToTemplate() {
    if (templateName_->text().trimmed().isEmpty()) {
        Refuse(kNoMergeTemplateText, templateName_);
        return;
    }
    const QString templ =
        ResolveDocumentName(templateName_->text(), info_.templateExt, context_.place.dataDir);
    if (!QFileInfo(templ).isFile()) {
        Refuse(QStringLiteral("The template \"%1\" does not exist.").arg(templ), templateName_);
        return;
    }
    const bool toPrinter = toPrinter_->isChecked();
    QString printer;
    if (toPrinter) {
        printer = printerName ? printerName() : QString();
        if (printer.isEmpty()) {
            context_.host.Message(QStringLiteral("No printer is set up to print on."),
                                  MsgStyle::Exclamation);
            return;
        }
    }
    const auto data = ReadData();
    if (!data) return;
    QString output;
    if (toPrinter) {
        // Printed output is a throwaway file kept out of the person's documents. At 14:07:09.042
        // it is named MergeTmp-140709042.odt; the prefix is one that NewLetterPath sweeps, so a
        // file left behind goes after a week.
        MakePrivateDir(lettersDir);
        output = QDir(lettersDir)
                     .filePath(QStringLiteral("MergeTmp-%1.odt")
                                   .arg(context_.host.Now().toString("HHmmsszzz")));
    } else {
        output = MergeOutputName(outputName_->text(), info_.documentExt, context_.place.dataDir);
    }
    // The data file that goes with the template, never the template or the output itself.
    const QString dataFile = DataFileFor(templ, info_.mergeExt, output);
    if (!WriteMergeDataFile(dataFile, *data)) {
        context_.host.Message(
            QStringLiteral("The data file \"%1\" cannot be written.").arg(dataFile),
            MsgStyle::Exclamation);
        return;
    }
    MergeOutcome outcome;
    {
        BusyPointer busy(context_.host);
        ProgressWindow progress(QStringLiteral("Merging letters..."), "MergeProgress", this);
        outcome = MergeToDocument(templ, *data, output, [&](int done, int total) {
            progress.Continue(done, total);
            context_.host.ProcessEvents();
            return !progress.Cancelled();
        });
    }
    // Cancelling is the person's own choice, so it is passed over without a message. It has to be
    // tested before ok, or it could be reported as a failed merge.
    if (outcome.cancelled) return;
    if (!outcome.ok) {
        Refuse(QStringLiteral("The merge into \"%1\" failed: %2").arg(templ, outcome.error),
               templateName_);
        return;
    }
    if (!toPrinter) {
        OpenInWordProcessor(output, true);
        return;
    }
    // LibreOffice's --pt takes the printer name and then the file. The call waits for the process,
    // and only then is the temporary file removed, whether or not printing worked; removing it
    // sooner could take it away before it is read.
    const QString error = runOffice({QStringLiteral("--pt"), printer, output});
    QFile::remove(output);
    if (!error.isEmpty())
        context_.host.Message(QStringLiteral("The letters could not be printed: ") + error,
                              MsgStyle::Exclamation);
}

void WordProcessorWindow::CreateMergeFile() {
    if (dataFileName_->text().trimmed().isEmpty()) {
        Refuse(kNoDataFileText, dataFileName_);
        return;
    }
    const QString path =
        ResolveDocumentName(dataFileName_->text(), info_.mergeExt, context_.place.dataDir);
    // The template name is optional on this tab. When it is given, both names are resolved before
    // they are compared, so that different spellings of one file are caught; the comparison
    // ignores case, which also covers file systems that do not tell "Letter" from "letter".
    const QString templ =
        templateName_->text().trimmed().isEmpty()
            ? QString()
            : ResolveDocumentName(templateName_->text(), info_.templateExt, context_.place.dataDir);
    if (path.compare(templ, Qt::CaseInsensitive) == 0) {
        Refuse(QStringLiteral("The data file cannot be the template itself."), dataFileName_);
        return;
    }
    const auto data = ReadData();
    if (!data) return;
    if (!WriteMergeDataFile(path, *data))
        Refuse(QStringLiteral("The data file \"%1\" cannot be written.").arg(path), dataFileName_);
}

// Both the starting directory and the remembered one are the same setting, so the next Browse, for
// whichever box, opens where the last file was chosen. A dialog left without a file name changes
// neither the box nor the setting.
void WordProcessorWindow::Browse(QLineEdit* box, bool dataFile) {
    const FileDialogResult chosen = ChooseFile(context_.host, context_.engine, info_.browseTitle,
                                               dataFile ? FileType::AllFiles : info_.fileType,
                                               ReadSetting(context_.place, DocsDir), this);
    if (chosen.fileName.isEmpty()) return;
    box->setText(chosen.fileName);
    WriteSetting(context_.place, DocsDir, chosen.directory);
}

QString WordProcessorWindow::OfficeProgram() const {
    // The Viewer when it is LibreOffice, else LibreOffice from the path.
    if (info_.kind == WordProcessorKind::LibreOffice) {
        const QString program = ViewerCommand(context_.viewer).value(0);
        // A LibreOffice viewer that is no longer installed falls through to the search below. Only
        // the program is taken, without the viewer's own arguments; an empty result tells the
        // caller there is no LibreOffice.
        if (QFileInfo(program).isExecutable() || !QStandardPaths::findExecutable(program).isEmpty())
            return program;
    }
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

QString WordProcessorWindow::RunOfficeWithProgress(const QStringList& arguments) {
    const QString program = OfficeProgram();
    if (program.isEmpty()) return QStringLiteral("LibreOffice is not installed.");
    QProcess process;
    // Error output is joined to normal output, so the readAll below also picks up what LibreOffice
    // writes to its error stream.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The profile directory is the program's own. With the user's profile, a LibreOffice already
    // open would take over the job and this process would end early, so its exit would say nothing
    // about the printing.
    process.start(program, HeadlessOfficeArguments(MakePrivateDir(officeProfileDir), arguments));
    if (!process.waitForStarted(10000)) return process.errorString();
    ProgressWindow progress(QStringLiteral("Printing the letters..."), "OfficeProgress", this, 0);
    // Waiting in slices of 50 ms lets the window repaint and Cancel be noticed while the process
    // runs. After a kill it gets up to five seconds to go before the QProcess is destroyed.
    while (!process.waitForFinished(50)) {
        context_.host.ProcessEvents();
        if (progress.Cancelled()) {
            process.kill();
            process.waitForFinished(5000);
            return QStringLiteral("Cancelled.");
        }
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAll()).trimmed();
    return {};
}

// Listings whose record cannot be added are skipped, and the window opens if at least one was
// written: two good names out of three give a merge file of two. With none, the function returns
// without a window and the unique_ptr disposes of the file.
void OpenMailMerge(CalendarFiles& files, const QString& viewer, int addressFormat,
                   const QStringList& names, QWidget* parent) {
    auto data = std::make_unique<MergeFile>();
    if (!StartMergeFile(files.host, *data)) return;
    int written = 0;
    for (const QString& name : names)
        if (AppendMergeRecord(files, *data, name)) ++written;
    if (written == 0) return;
    WordProcessorWindow window({files.host, files.engine, files.place, viewer, addressFormat},
                               std::move(data), parent);
    // The window lives on the stack and is captured by reference, which holds because exec returns
    // only after it closes.
    files.host.ShowModal(window, [&window] { return window.exec(); });
}

}  // namespace oravel
