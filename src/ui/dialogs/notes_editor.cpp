/*
 * Edits a note in a modal window with its own menu, font choice, time stamps and saving to a text
 * file. EditNotes sets the text, optionally connects printing, runs the dialog and reads the text
 * back. The changed_ flag links these steps: SetText clears it, an edit sets it, and Text returns
 * the original string untouched while it is clear. Font choices are written to the settings as
 * soon as they are made.
 */
#include "ui/dialogs/notes_editor.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include "platform/fs/atomic_file.h"
#include "platform/text/datetext.h"
#include "ui/dialogs/file_chooser.h"
#include "ui/dialogs/font_list.h"

namespace oravel {

namespace {

// The font-name list, filled with the installed fonts only when dropped down: asking for the
// fonts is slow on systems with many of them.
class FontCombo : public QComboBox {
  public:
    using QComboBox::QComboBox;
    // The list must be filled before the base class opens it, or the popup would show only the
    // saved font. FillFontList keeps the current choice.
    void showPopup() override {
        FillFontList(this);
        QComboBox::showPopup();
    }
};

QAction* AddAction(QMenu* menu, const QString& objectName, const QString& text) {
    QAction* action = menu->addAction(text);
    action->setObjectName(objectName);
    return action;
}

// Selected text of the editor with plain line breaks (the editor marks paragraphs with U+2029).
QString SelectedText(const QPlainTextEdit* edit) {
    QString text = edit->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

}  // namespace

// The result is "** " followed by the date, " @ " and the time.
QString NoteTimeStamp(const QDateTime& now) {
    return QStringLiteral("** ") + FormatSerial(SerialFromDateTime(now), "dddddd @ ttttt");
}

NotesEditor::NotesEditor(Host& host, const SettingsPlace& place, QWidget* parent,
                         isam::Engine* engine)
    : QDialog(parent), host_(host), place_(place), engine_(engine) {
    setObjectName("TextEdit");
    setSizeGripEnabled(true);

    auto* menuBar = new QMenuBar(this);
    menuBar->setObjectName("MenuBar");
    QMenu* file = menuBar->addMenu(tr("&File"));
    file->setObjectName("mnuFile");
    QAction* newNote = AddAction(file, "mnuNew", tr("New"));
    QAction* save = AddAction(file, "mnuSaveText", tr("Save as Text File"));
    file->addSeparator();
    // Printing needs the main window's printers: SetPrinting makes these available.
    AddAction(file, "mnuPrint", tr("Print"))->setEnabled(false);
    AddAction(file, "mnuPrinterSetup", tr("Printer Setup"))->setEnabled(false);
    file->addSeparator();
    QAction* exitAction = AddAction(file, "mnuExit", tr("E&xit"));
    QMenu* edit = menuBar->addMenu(tr("&Edit"));
    edit->setObjectName("mnuEdit");
    QAction* cut = AddAction(edit, "mnuCut", tr("Cut"));
    QAction* copy = AddAction(edit, "mnuCopy", tr("Copy"));
    QAction* paste = AddAction(edit, "mnuPaste", tr("Paste"));
    QAction* del = AddAction(edit, "mnuDelete", tr("Delete"));
    edit->addSeparator();
    QAction* selectAll = AddAction(edit, "mnuSelectAll", tr("Select All"));

    fontList_ = new FontCombo(this);
    fontList_->setObjectName("FontList");
    fontList_->setMinimumContentsLength(16);
    sizeList_ = new QComboBox(this);
    sizeList_->setObjectName("SizeList");
    for (int size = 6; size <= 18; size += 2) sizeList_->addItem(QString::number(size));
    auto* dateButton = new QPushButton(tr("&Date && Time"), this);
    dateButton->setObjectName("DateTime");
    dateButton->setAutoDefault(false);
    auto* printButton = new QPushButton(tr("&Print"), this);
    printButton->setObjectName("PrintButton");
    printButton->setAutoDefault(false);
    printButton->setEnabled(false);

    text_ = new QPlainTextEdit(this);
    text_->setObjectName("Text1");
    text_->installEventFilter(this);

    auto* bar = new QHBoxLayout;
    bar->addWidget(fontList_);
    bar->addWidget(sizeList_);
    bar->addStretch(1);
    bar->addWidget(dateButton);
    bar->addWidget(printButton);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(bar);
    layout->addWidget(text_, 1);
    resize(520, 380);

    const QString fontName = ReadSetting(place_, Setting::EditorFont);
    double fontSize = TextValue(ReadSetting(place_, Setting::EditorSize));
    // A size of zero or less cannot be used for a font, so the text falls back to 8 points.
    if (fontSize <= 0) fontSize = 8;
    // Only the saved font is listed at first, enough to show the current choice without asking for
    // the installed fonts.
    fontList_->addItem(fontName);
    fontList_->setCurrentIndex(0);
    sizeList_->setCurrentText(ReadSetting(place_, Setting::EditorSize).trimmed());
    ApplyFont(fontName, fontSize);

    connect(text_, &QPlainTextEdit::textChanged, this, [this] { changed_ = true; });
    // activated comes only from the user's choice, not from setCurrentIndex, so opening the editor
    // writes no setting.
    connect(fontList_, &QComboBox::activated, this, [this](int index) {
        const QString name = fontList_->itemText(index);
        ApplyFont(name, text_->font().pointSizeF());
        WriteSetting(place_, Setting::EditorFont, name);
    });
    connect(sizeList_, &QComboBox::activated, this, [this](int index) {
        const QString size = sizeList_->itemText(index);
        ApplyFont(text_->font().family(), size.toDouble());
        WriteSetting(place_, Setting::EditorSize, size);
    });
    connect(dateButton, &QPushButton::clicked, this, &NotesEditor::AppendStamp);
    connect(newNote, &QAction::triggered, this, &NotesEditor::NewNote);
    connect(save, &QAction::triggered, this, &NotesEditor::SaveAsTextFile);
    // EditNotes does not look at the dialog's result code, so edits are handed back however the
    // window is closed.
    connect(exitAction, &QAction::triggered, this, &QDialog::accept);
    // Copy must come first, since removing the text also ends the selection it reads.
    connect(cut, &QAction::triggered, this, [this] {
        Copy();
        text_->textCursor().removeSelectedText();
    });
    connect(copy, &QAction::triggered, this, &NotesEditor::Copy);
    connect(paste, &QAction::triggered, this,
            [this] { text_->insertPlainText(host_.ClipboardText()); });
    connect(del, &QAction::triggered, this, [this] { text_->textCursor().removeSelectedText(); });
    connect(selectAll, &QAction::triggered, text_, &QPlainTextEdit::selectAll);
}

NotesEditor::~NotesEditor() = default;

void NotesEditor::SetText(const QString& text) {
    // Kept exactly as given, because the editor turns line ends into its own form and could not
    // give them back.
    original_ = text;
    {
        const QSignalBlocker blocker(text_);
        text_->setPlainText(text);
    }
    text_->moveCursor(QTextCursor::Start);
    // Reset last, so that loading a text does not count as an edit.
    changed_ = false;
}

QString NotesEditor::Text() const {
    if (!changed_) return original_;
    // toPlainText uses "\n" alone, so the replacement below cannot double a "\r": "a\r\nb" edited
    // to "a\nbc" comes back as "a\r\nbc".
    QString text = text_->toPlainText();
    // Notes written with CR LF line ends keep them.
    if (original_.contains(QLatin1String("\r\n"))) text.replace('\n', QLatin1String("\r\n"));
    return text;
}

// Inserts at the cursor and replaces a selection, if there is one; AppendStamp moves to the end
// first.
void NotesEditor::InsertStamp() { text_->insertPlainText(NoteTimeStamp(host_.Now())); }

void NotesEditor::AppendStamp() {
    text_->moveCursor(QTextCursor::End);
    // In an empty note the stamp starts on the first line, otherwise on a new one.
    if (!text_->document()->isEmpty()) text_->insertPlainText(QStringLiteral("\n"));
    InsertStamp();
    // The click moved the keyboard to the button; this returns it so typing goes on after the
    // stamp.
    text_->setFocus();
}

void NotesEditor::NewNote() {
    const Answer answer = host_.Message(
        tr("Selecting this option will ERASE ALL of your Note so that you can start over on a "
           "NEW one.  Is that what you want?"),
        MsgStyle::YesNo + MsgStyle::Question);
    // Clearing raises textChanged, so Text then returns the empty note and not the original.
    if (answer == Answer::Yes) text_->clear();
}

void NotesEditor::SaveAsTextFile() {
    const FileDialogResult chosen = ChooseFile(host_, FileDialogEngine(), tr("Save As ASCII File"),
                                               FileType::AllFiles, place_.dataDir, this);
    if (chosen.fileName.isEmpty()) return;  // cancelled
    // The directory is a prefix of the file name: "/data/a.txt" without "/data/" leaves "a.txt".
    const QString name = chosen.fileName.mid(chosen.directory.size());
    // A name still holding a pattern, or none at all, names no file.
    const bool named = !chosen.fileName.endsWith(QLatin1Char('/')) &&
                       !name.contains(QLatin1Char('*')) && !name.contains(QLatin1Char('?'));
    // The write is attempted only for a real name; a failed write and an unusable name give the
    // same message. The text is saved as UTF-8.
    if (!named || !WriteFileAtomically(chosen.fileName, text_->toPlainText().toUtf8())) {
        host_.Message(tr("Invalid Path"));
    }
}

bool NotesEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == text_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Alt is excluded because AltGr arrives as Ctrl+Alt on some keyboards, and a character
        // typed that way must still reach the text.
        if (key->key() == Qt::Key_D && (key->modifiers() & Qt::ControlModifier) &&
            !(key->modifiers() & (Qt::AltModifier | Qt::ShiftModifier))) {
            InsertStamp();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void NotesEditor::ApplyFont(const QString& name, double size) {
    QFont font(name);
    font.setPointSizeF(size > 0 ? size : 8);
    text_->setFont(font);
}

void NotesEditor::Copy() {
    const QString selected = SelectedText(text_);
    // With nothing selected, the clipboard keeps what it held.
    if (!selected.isEmpty()) host_.SetClipboardText(selected);
}

// An engine passed to the constructor is used but stays the caller's. Otherwise one is created at
// the first save and kept in ownEngine_ for later ones.
isam::Engine& NotesEditor::FileDialogEngine() {
    if (engine_) return *engine_;
    if (!ownEngine_) ownEngine_ = isam::CreateSqliteEngine();
    return *ownEngine_;
}

// Call it once per editor: a second call would connect the same actions again, and one click would
// print twice.
void NotesEditor::SetPrinting(const PrintHooks& print) {
    auto* button = findChild<QPushButton*>("PrintButton");
    auto* printAction = findChild<QAction*>("mnuPrint");
    auto* setupAction = findChild<QAction*>("mnuPrinterSetup");
    // The hook is copied into the lambda, so `print` need not outlive this call. Text and title
    // are read at the click, so the current edits are printed.
    const auto printText = [this, notes = print.notes] { notes(Text(), windowTitle()); };
    if (print.notes) {
        button->setEnabled(true);
        printAction->setEnabled(true);
        connect(button, &QPushButton::clicked, this, printText);
        connect(printAction, &QAction::triggered, this, printText);
    }
    if (print.printerSetup) {
        setupAction->setEnabled(true);
        connect(setupAction, &QAction::triggered, this, print.printerSetup);
    }
}

QString EditNotes(Host& host, const SettingsPlace& place, const QString& text,
                  const QString& caption, QWidget* parent, bool* changed, const PrintHooks* print) {
    // Held in an optional so the busy pointer can be ended before the modal loop starts; otherwise
    // it would last as long as the editing.
    std::optional<BusyPointer> busy(std::in_place, host);
    NotesEditor dialog(host, place, parent);
    dialog.setWindowTitle(caption);
    dialog.SetText(text);
    if (print) dialog.SetPrinting(*print);
    if (parent) {
        QWidget* window = parent->window();
        // Covers the parent window exactly, but only when that window is on screen; a hidden or
        // minimised one gives no useful place.
        if (window->isVisible() && !window->isMinimized()) dialog.setGeometry(window->geometry());
    }
    busy.reset();
    host.ShowModal(dialog, [&dialog] { return dialog.exec(); });
    // Both results must be taken here, as the dialog is destroyed on return.
    if (changed) *changed = dialog.Changed();
    return dialog.Text();
}

}  // namespace oravel
