#pragma once
// The import window (window `Import`, caption "Import ASCII File"): maps the columns of a
// comma- or tab-delimited file onto the fields of a telephone entry and writes one entry per
// line into the telephone book the main window shows.
//
// Controls (objectName):
//   FileButton     "ASCII File Name ..." opens the file dialog
//   FileName       the chosen file
//   Option1        "Comma Delimited"; Option2 "Tab Delimited"
//   list1          "ASCII File Field Structure": the fields of the file's first line, one a line
//   list2          the target fields, "Disregard Field" first
//   HeaderCheck    "First line holds the column names" (off: every line is an entry)
//   ImportButton   "&Import"; CloseButton "&Close"
//   ProgressBar1   how far an import has read the file; CancelButton "Cancel" stops it
//   (both shown only while importing)
//
// When lines name listings that are already in the book, Import first asks what becomes of
// them (message box "ExistingNames", buttons Replace, FillIn, Skip and Cancel).

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

#include "phonebook/import_logic.h"
#include "store/access.h"
#include "ui/dialogs/import_controls.h"

class QCheckBox;
class QLabel;
class QListView;
class QPushButton;
class QRadioButton;
class QStringListModel;

namespace oravel {

inline constexpr char kSelectColumnFirstText[] =
    "You MUST first select a field from the List on the Left";
inline constexpr char kImportNeedsNameText[] =
    "Map a column to Name as Listed, Last Name or Company Name first: every entry is listed "
    "under its name.";
inline constexpr char kImportReadOnlyText[] =
    "The telephone book is open read-only; nothing can be imported into it.";
inline constexpr char kImportUnreadableFileText[] = "This file cannot be read: ";
// Followed by the number of lines.
inline constexpr char kExistingNamesText[] =
    "%1 of the lines name listings that are already in the telephone book.\n\n"
    "Replace: the line takes the place of the listing.\n"
    "Fill In: only the imported columns are written; the listing keeps its other fields.\n"
    "Skip: the line is not imported.";

// What the window uses of the main window.
struct ImportContext {
    CalendarFiles& files;  // `phone` is the book the entries go into
    // The default telephone-book categories given to every imported entry (the main window
    // passes its telephone list's category filter, as new appointments and to-dos get theirs).
    QString categories;
    // Refills the main window's telephone list after an import.
    std::function<void()> reloadPhoneList;
};

// Shows the window modally.
void ShowImport(ImportContext& context, QWidget* parent);

class ImportWindow : public QDialog {
    Q_OBJECT
  public:
    explicit ImportWindow(ImportContext& context, QWidget* parent = nullptr);

    // The file chosen, empty before one is.
    QString FilePath() const { return path_; }
    const ColumnMap& Map() const { return map_; }
    bool Importing() const { return controls_->Busy(); }

    // Takes `path` as the chosen file, as the file dialog does.
    void ChooseFile(const QString& path);

  public slots:
    void reject() override;

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void AskForFile();
    void ReadColumns();
    void ColumnSelected();
    void TargetSelected();
    void RunImport();
    void SetBusy(bool busy);
    // What becomes of lines whose name is listed; nothing when the user cancels.
    std::optional<ExistingNames> AskAboutExisting(int lines);
    Delimiter CurrentDelimiter() const;
    int SelectedColumn() const;

    ImportContext& context_;
    QString path_;
    ColumnMap map_;
    bool showingTarget_ = false;

    QPushButton* fileButton_ = nullptr;
    QLabel* fileName_ = nullptr;
    QRadioButton* comma_ = nullptr;
    QRadioButton* tab_ = nullptr;
    QCheckBox* header_ = nullptr;
    QListView* columns_ = nullptr;
    QListView* targets_ = nullptr;
    QStringListModel* columnModel_ = nullptr;
    QStringListModel* targetModel_ = nullptr;
    // Made where the window's controls are, so the focus order stays theirs.
    std::optional<ImportControls> controls_;
};

}  // namespace oravel
