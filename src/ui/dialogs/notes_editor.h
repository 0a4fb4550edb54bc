#pragma once
// The notes editor (window `TextEdit`): edits the free-text notes of an appointment, a to-do
// item or a telephone entry in a window of its own.
//
// Controls (objectName):
//   Text1          the note (QPlainTextEdit); Ctrl+D inserts a time stamp at the caret
//   FontList       font name (QComboBox, filled with the installed fonts when dropped down)
//   SizeList       font size 6..18 in steps of 2 (QComboBox)
//   DateTime       "&Date && Time": a time stamp on a new line at the end
//   PrintButton    "&Print" (unavailable unless the opener can print)
//   mnuFile        "&File": mnuNew "New", mnuSaveText "Save as Text File", mnuPrint "Print",
//                  mnuPrinterSetup "Printer Setup" (as PrintButton), mnuExit "E&xit"
//   mnuEdit        "&Edit": mnuCut "Cut", mnuCopy "Copy", mnuPaste "Paste", mnuDelete "Delete",
//                  mnuSelectAll "Select All"
// Escape, "E&xit" and the window's close button all close it; the text is handed back in every
// case.

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <memory>

#include "platform/host/host.h"
#include "platform/isam/isam.h"
#include "store/main_state.h"
#include "store/settings.h"

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace oravel {

// Shows the notes editor modally with `text` under `caption` and returns the text as it stands
// when the window closes (every way of closing hands it back). `changed`, when given, tells
// whether the person typed. The window takes the position and size of `parent` when that is a
// visible, not minimized window.
// With `print`, "&Print" and "Printer Setup" go through its hooks.
QString EditNotes(Host& host, const SettingsPlace& place, const QString& text,
                  const QString& caption, QWidget* parent, bool* changed = nullptr,
                  const PrintHooks* print = nullptr);

// The time stamp of a note: "** " + the long date + " @ " + the long time of `now`.
QString NoteTimeStamp(const QDateTime& now);

class NotesEditor : public QDialog {
    Q_OBJECT
  public:
    // `engine` serves the file dialog of "Save as Text File" (it recognises calendar sets);
    // without one the window makes its own when needed.
    NotesEditor(Host& host, const SettingsPlace& place, QWidget* parent = nullptr,
                isam::Engine* engine = nullptr);
    ~NotesEditor() override;

    // Sets the text without counting it as a change.
    void SetText(const QString& text);
    // The text as it stands; an unchanged text is returned exactly as it was given.
    QString Text() const;
    bool Changed() const { return changed_; }
    void ClearChanged() { changed_ = false; }

    // Inserts the time stamp at the caret (Ctrl+D).
    void InsertStamp();
    // "&Date && Time": the stamp on a new line at the end of the text.
    void AppendStamp();
    // "New": asks, then empties the text.
    void NewNote();
    // "Save as Text File".
    void SaveAsTextFile();
    // Makes "&Print" and "Printer Setup" work through `print`; without it they stay unavailable.
    void SetPrinting(const PrintHooks& print);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ApplyFont(const QString& name, double size);
    void Copy();
    isam::Engine& FileDialogEngine();

    Host& host_;
    SettingsPlace place_;
    isam::Engine* engine_;
    std::unique_ptr<isam::Engine> ownEngine_;
    QPlainTextEdit* text_ = nullptr;
    QComboBox* fontList_ = nullptr;
    QComboBox* sizeList_ = nullptr;
    QString original_;
    bool changed_ = false;
};

}  // namespace oravel
