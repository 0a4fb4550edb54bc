/*
 * Carries iCalendar and vCard files into and out of the calendar set. An import reads the file,
 * works out its kind, and builds a plan that the window previews; the Import button then carries
 * out that same stored plan, so what was shown is what is handed on. An export asks for its
 * choices and a file name, builds the whole text in memory under a progress window, and writes the
 * file only at the end. The window holds either a calendar plan or a card plan, chosen by kind_,
 * and nearly every method branches on it.
 */
#include "ui/interchange/interchange_import_window.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "platform/fs/atomic_file.h"
#include "platform/text/datetext.h"
#include "ui/dialogs/file_chooser.h"
#include "ui/dialogs/progress_window.h"
#include "ui/interchange/calendar_export_dialog.h"

namespace oravel {

namespace {

// Serves imports and exports alike, starting from the data directory. Callers take an empty name
// to mean that nothing was chosen and quietly stop.
QString ChooseName(InterchangeContext& context, const QString& title, QWidget* parent) {
    const FileDialogResult chosen =
        ChooseFile(context.files.host, context.files.engine, title, FileType::AllFiles,
                   context.files.place.dataDir, parent);
    return chosen.fileName;
}

// The progress window of a long export: Cancel stops it, and nothing is written.
class ExportProgress {
  public:
    ExportProgress(const QString& title, QWidget* parent)
        : window_(title + QStringLiteral("..."), "ExportProgress", parent) {
        // The result of Continue() is dropped here because the export asks about Cancel through
        // the second callback. Both callbacks capture this object, so they may be used only while
        // it lives.
        callbacks_.progress = [this](qint64 done, qint64 total) { window_.Continue(done, total); };
        callbacks_.cancelRequested = [this] { return window_.Cancelled(); };
    }
    const InterchangeProgress& Callbacks() const { return callbacks_; }

  private:
    ProgressWindow window_;
    InterchangeProgress callbacks_;
};

// Ends both exports with exactly one message. Cancel is looked at before the code, so a stopped
// export is reported as cancelled whatever code came with it, and the file is touched only when
// both checks pass.
void WriteExport(InterchangeContext& context, const QString& path, int code, bool cancelled,
                 const QByteArray& text, int count) {
    Host& host = context.files.host;
    if (cancelled) {
        host.Message(QStringLiteral("The export was cancelled; nothing was written."),
                     MsgStyle::Information);
        return;
    }
    if (code != isam::code::Ok) {
        ShowDbError(host, code);
        return;
    }
    if (!WriteFileAtomically(path, text)) {
        host.Message(QStringLiteral("%1 cannot be written.").arg(path), MsgStyle::Critical);
        return;
    }
    host.Message(ExportWrittenText(count, path), MsgStyle::Information);
}

}  // namespace

// Each check ends with its own message, and the window opens only when all have passed. The kind
// is worked out before the content is moved into the window, since the content is gone from here
// afterwards.
void ShowInterchangeImport(InterchangeContext& context, const QString& path, QWidget* parent) {
    Host& host = context.files.host;
    QByteArray content;
    QString error;
    if (!ReadInterchangeFile(path, content, error)) {
        host.Message(error, MsgStyle::Critical);
        return;
    }
    const InterchangeKind kind = KindOfFile(path, content);
    if (kind == InterchangeKind::Unknown) {
        host.Message(QStringLiteral("%1 is neither an iCalendar nor a vCard file.").arg(path),
                     MsgStyle::Critical);
        return;
    }
    if (isam::IsReadOnlyMode(context.files.dbMode)) {
        host.Message(QString::fromLatin1(kInterchangeReadOnlyText));
        return;
    }
    InterchangeImportWindow window(context, path, std::move(content), kind, parent);
    // The constructor has already made the plan, so a refused file is known before anything is
    // shown; the refusal is then taken from the window's own PlanText label.
    if (!window.Importable()) {
        host.Message(window.findChild<QLabel*>("PlanText")->text(), MsgStyle::Critical);
        return;
    }
    host.ShowModal(window, [&window] { return window.exec(); });
}

void ImportInterchangeCommand(InterchangeContext& context, QWidget* parent) {
    const QString path = ChooseName(context, QStringLiteral("Import iCalendar/vCard"), parent);
    if (!path.isEmpty()) ShowInterchangeImport(context, path, parent);
}

void ExportCalendarCommand(InterchangeContext& context, QWidget* parent) {
    Host& host = context.files.host;
    CalendarExportDialog dialog(host, host.Now().date(), parent);
    if (host.ShowModal(dialog, [&] { return dialog.exec(); }) != QDialog::Accepted) return;
    const CalendarExportChoice choice = dialog.Choice();
    QString path = ChooseName(context, QStringLiteral("Export iCalendar"), parent);
    if (path.isEmpty()) return;
    // Only a name without any ending gets one: "plans" becomes "plans.ics", while "plans.txt"
    // stays as typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".ics");
    CalendarExportOptions options = CalendarExportOptionsOf(context.files);
    options.from = choice.from;
    options.through = choice.through;
    options.appointments = choice.appointments;
    options.todos = choice.todos;
    CalendarExport out;
    {  // the progress window goes before the file is written and the outcome said
        ExportProgress progress(QStringLiteral("Exporting iCalendar"), parent);
        out = ExportCalendar(context.files, options, progress.Callbacks());
    }
    // The count reported covers the three kinds together: 12 events, 3 to-do items and 2 journals
    // are told as 17.
    WriteExport(context, path, out.code, out.cancelled, out.text,
                out.events + out.todos + out.journals);
}

// Works like the calendar export without the dialog of choices: the shown book and the telephone
// filter of the context decide which cards are taken.
void ExportCardsCommand(InterchangeContext& context, QWidget* parent) {
    QString path = ChooseName(context, QStringLiteral("Export vCard"), parent);
    if (path.isEmpty()) return;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".vcf");
    PhoneExport out;
    {
        ExportProgress progress(QStringLiteral("Exporting vCard"), parent);
        out = ExportPhoneBook(context.files, context.files.phone,
                              PhoneCardOptionsOf(context.files, context.files.place.shownBook),
                              context.phoneFilter, progress.Callbacks());
    }
    WriteExport(context, path, out.code, out.cancelled, out.text, out.cards);
}

InterchangeImportWindow::InterchangeImportWindow(InterchangeContext& context, const QString& path,
                                                 QByteArray content, InterchangeKind kind,
                                                 QWidget* parent)
    : QDialog(parent), context_(context), path_(path), content_(std::move(content)), kind_(kind) {
    setObjectName("InterchangeImport");
    setWindowTitle(tr("Import iCalendar/vCard"));

    auto* fileName = new QLabel(path, this);
    fileName->setObjectName("FileName");
    fileName->setTextInteractionFlags(Qt::TextSelectableByMouse);
    planText_ = new QLabel(this);
    planText_->setObjectName("PlanText");
    planText_->setWordWrap(true);
    previewModel_ = new QStringListModel(this);
    preview_ = new QListView(this);
    preview_->setObjectName("PreviewList");
    preview_->setModel(previewModel_);
    preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    preview_->setUniformItemSizes(true);
    warnings_ = new QPlainTextEdit(this);
    warnings_->setObjectName("WarningText");
    warnings_->setReadOnly(true);
    warnings_->setMaximumHeight(90);

    auto* options = new QHBoxLayout;
    // Only one of the two option controls is made, and the other pointer stays null for the life
    // of the window. Code that uses horizon_ or replace_ must therefore check kind_ first.
    if (kind_ == InterchangeKind::Calendar) {
        horizon_ = new QDateEdit(this);
        horizon_->setObjectName("HorizonDate");
        horizon_->setCalendarPopup(true);
        horizon_->setDisplayFormat(QStringLiteral("MMMM dd, yyyy"));
        // Set before dateChanged is connected: Plan() needs controls_, which does not exist yet at
        // this point.
        horizon_->setDate(context_.files.host.Now().date().addYears(kDefaultHorizonYears));
        options->addWidget(new QLabel(tr("Store repeating items through"), this));
        options->addWidget(horizon_);
        connect(horizon_, &QDateEdit::dateChanged, this, &InterchangeImportWindow::Plan);
    } else {
        replace_ = new QCheckBox(tr("Replace listings of the same name that differ"), this);
        replace_->setObjectName("ReplaceCheck");
        options->addWidget(replace_);
    }
    options->addStretch();

    controls_.emplace(context_.files.host, this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fileName);
    layout->addWidget(planText_);
    layout->addLayout(options);
    layout->addWidget(new QLabel(tr("Will be added:"), this));
    layout->addWidget(preview_, 1);
    layout->addWidget(warnings_);
    layout->addLayout(controls_->Row());
    resize(640, 480);

    connect(controls_->ImportButton(), &QPushButton::clicked, this,
            &InterchangeImportWindow::RunImport);
    // Must come last, as planning fills the labels, the list and the warnings and sets the state
    // of the Import button.
    Plan();
}

bool InterchangeImportWindow::Importable() const {
    return kind_ == InterchangeKind::Calendar ? calendar_.refusal.isEmpty()
                                              : cards_.refusal.isEmpty();
}

// Rebuilds the plan and everything shown from it, at the start and after each change of the
// horizon date. It works on the bytes kept in content_, so the file on disk is not opened again.
void InterchangeImportWindow::Plan() {
    BusyPointer busy(context_.files.host);
    QStringList lines, warnings;
    if (kind_ == InterchangeKind::Calendar) {
        CalendarImportOptions options = CalendarImportOptionsOf(context_.files, context_.timeStyle);
        options.horizon = horizon_->date();
        // Reading a large file lets events run; Cancel stops it.
        SetBusy(true);
        // The callback lets waiting events run, so that a press of Cancel can arrive, and then
        // answers false once Cancel was requested.
        calendar_ = PlanCalendarImport(content_, options, [this] {
            context_.files.host.ProcessEvents();
            return !controls_->CancelRequested();
        });
        SetBusy(false);
        planText_->setText(CalendarPlanText(calendar_));
        lines = CalendarPreviewLines(calendar_);
        warnings = calendar_.warnings;
        // Skipped items follow the warnings in the same box, one line each as "item: reason".
        for (const InterchangeSkip& s : calendar_.skipped)
            warnings.push_back(s.item + ": " + s.reason);
    } else {
        cards_ = PlanVCardImport(content_,
                                 PhoneCardOptionsOf(context_.files, context_.files.place.shownBook,
                                                    context_.phoneCategories));
        planText_->setText(PhonePlanText(cards_));
        lines = PhonePreviewLines(cards_);
        warnings = cards_.warnings;
        for (const InterchangeSkip& s : cards_.skipped)
            warnings.push_back(s.item + ": " + s.reason);
    }
    previewModel_->setStringList(lines);
    warnings_->setPlainText(warnings.join(u'\n'));
    warnings_->setVisible(!warnings.isEmpty());
    // Set after SetBusy(false), so this has the last word on the button. A file that was accepted
    // but yields no preview lines leaves it disabled.
    controls_->ImportButton()->setEnabled(Importable() && !lines.isEmpty());
}

// Carries out the plan already held instead of making a new one. The check for Busy() keeps a
// second run from starting while one is under way.
void InterchangeImportWindow::RunImport() {
    if (controls_->Busy() || !Importable()) return;
    InterchangeProgress progress;
    progress.progress = [this](qint64 done, qint64 total) { controls_->ShowProgress(done, total); };
    progress.cancelRequested = [this] { return controls_->CancelRequested(); };
    SetBusy(true);
    // replace_ is read only in the card branch, where it exists; calendars have no such choice.
    const InterchangeOutcome outcome =
        kind_ == InterchangeKind::Calendar
            ? ImportCalendarPlan(context_.files, calendar_, progress)
            : ImportPhonePlan(context_.files, context_.files.phone, cards_,
                              replace_->isChecked() ? ListedName::Replace : ListedName::Skip,
                              progress);
    SetBusy(false);
    context_.files.host.Message(InterchangeSummaryText(outcome),
                                outcome.Done() ? MsgStyle::Information : MsgStyle::Exclamation);
    // After a cancelled import the window stays open with its plan, so the import can be started
    // again. Otherwise it closes, and the main window's lists are refilled only when the outcome
    // is Done and a refill function was given.
    if (outcome.cancelled) return;
    if (outcome.Done() && context_.refill) context_.refill();
    accept();
}

// One of horizon_ and replace_ is null for either kind, so the list handed over always contains a
// null entry.
void InterchangeImportWindow::SetBusy(bool busy) {
    controls_->SetBusy(busy, {preview_, horizon_, replace_});
}

// Escape and the title bar's close button both arrive here. When StopOnClose() answers true the
// window stays open; only otherwise does it close.
void InterchangeImportWindow::reject() {
    if (!controls_->StopOnClose()) QDialog::reject();
}

}  // namespace oravel
