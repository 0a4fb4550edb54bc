#pragma once
// The WordPro window ("WP Integration"): addresses a new or an existing letter to the first
// listing of the merge data file, creates or edits a template and merges every listing into it
// (to a document or to the printer), and writes a mail merge data file for the word
// processor's own merge. The word processor is the program of the "Viewer" setting; LibreOffice
// Writer is driven through OpenDocument files and, for printing, headless.
//
// Controls (objectName):
//   Tabs            the three tabs "Letters", "'User Templates'", "Mail Merge Data File"
//   NewLetter       "NEW Letter"; ExistingLetter "Existing Letter"
//   DocName         "Document Name to use for Addressing Existing Letters:"; BrowseDoc
//   PrimaryAddress  "Primary Address"; SecondaryAddress "Secondary Address"
//   TemplateName    "'User Template' Name:"; BrowseTemplate
//   CreateTemplate  "Create/Edit Template"; MergeTemplate "Merge to Template"
//   OutputName      "Output Document (Optional):"; BrowseOutput
//   ToDocument      "Output to Document"; ToPrinter "Output Directly to Printer"
//   DataFileName    "Mail Merge Data File Name:"; BrowseDataFile
//   CreateMergeFile "Create Mail Merge File"
//   CloseButton     "Close"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

#include "phonebook/merge_logic.h"
#include "platform/odf/odf_package.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace oravel {

inline constexpr char kStartFailedText[] =
    "An Error Has Occurred....Check for a valid path/filename in the DEFAULT EDITOR choice or "
    "Perhaps the Application is already running";
inline constexpr char kNoDocumentToEditText[] =
    "You must first specify a DOCUMENT NAME that you wish to edit.";
inline constexpr char kNoTemplateText[] = "You must first specify a DOCUMENT NAME.";
inline constexpr char kNoMergeTemplateText[] =
    "You must first specify the DOCUMENT NAME and File EXTENSION to merge with.";
inline constexpr char kNoDataFileText[] =
    "You must first specify the DATA FILE NAME to call your MERGE File.";

struct WordProcessorContext {
    Host& host;
    isam::Engine& engine;  // for the file dialog
    SettingsPlace place;
    QString viewer;         // "Viewer"
    int addressFormat = 0;  // "Format"
};

class WordProcessorWindow : public QDialog {
    Q_OBJECT
  public:
    // Takes the data file the caller has written; it is deleted when the window closes.
    WordProcessorWindow(const WordProcessorContext& context, std::unique_ptr<MergeFile> data,
                        QWidget* parent = nullptr);
    ~WordProcessorWindow() override;

    // The five operations, as their buttons run them.
    void NewLetter();
    void ExistingLetter();
    void CreateTemplate();
    void MergeToTemplate();
    void CreateMergeFile();

    // Where new letters are written for the word processor to open (a private directory of the
    // user's cache), and the profile LibreOffice uses when it runs without a window.
    QString lettersDir;
    QString officeProfileDir;
    // Runs LibreOffice without a window with `arguments`; by default a process with a progress
    // window and Cancel. Returns the reason it failed, empty on success.
    std::function<QString(const QStringList& arguments)> runOffice;
    // The printer "Output Directly to Printer" prints on; by default the system's default.
    std::function<QString()> printerName;

    void done(int result) override;

  private:
    QString DataFilePath() const;
    std::optional<MergeData> ReadData();
    bool Refuse(const QString& text, QLineEdit* box);
    // Starts the word processor with `document` (for editing, with LibreOffice: the file itself
    // rather than a new document made from it).
    bool OpenInWordProcessor(const QString& document, bool forEditing);
    QString NewLetterPath(bool asTemplate) const;
    bool WriteLetter(odf::Package& letter);
    void Browse(QLineEdit* box, bool dataFile);
    QString RunOfficeWithProgress(const QStringList& arguments);
    QString OfficeProgram() const;
    bool ProgressContinue(int done, int total);

    WordProcessorContext context_;
    WordProcessorInfo info_;
    std::unique_ptr<MergeFile> data_;

    QTabWidget* tabs_;
    QLineEdit* docName_;
    QLineEdit* templateName_;
    QLineEdit* outputName_;
    QLineEdit* dataFileName_;
    QRadioButton* primary_;
    QRadioButton* secondary_;
    QRadioButton* toDocument_;
    QRadioButton* toPrinter_;
    QPushButton* browseOutput_;
};

// Prepares the merge data file with the listings `names` of the book shown and opens the
// window on them: the telephone entry, the telephone pane and the search results call it.
void OpenMailMerge(CalendarFiles& files, const QString& viewer, int addressFormat,
                   const QStringList& names, QWidget* parent);

}  // namespace oravel
