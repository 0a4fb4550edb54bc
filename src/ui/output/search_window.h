#pragma once
// ASearch: the search window ("Appointment Search", "Todo Search", "Phone Book Search"): finds
// appointments, to-do items or the listings of the telephone book shown by a substring of one
// field, of all fields, or by categories, lists the hits, and opens, deletes, edits globally,
// copies, transfers, addresses envelopes for and exports them.
//
// Controls (objectName):
//   ApptMode, TodoMode, WhiteMode, YellowMode   "&Appointment", "&ToDo List", "&White Pages",
//                     "&Yellow Pages" (only the pressed one is down)
//   SearchText        the text looked for (QLineEdit); "xx" and disabled for "Categories"
//   FieldList         the search fields of the mode (QComboBox)
//   Find              "Find", "Refresh" once a hit has been opened
//   Grid              the results (QTableView): column 0 the hit number (hidden), then the
//                     mode's columns
//   Status            " Record Number n of m", or "m Records" after a search
//   Progress, CancelSearch   how far a search has read, and "Cancel" to stop it
//   SelectAll, DeleteHits    "&Select All", "&Delete"
//   Envelope, MergeLetter, ExportAscii   "&Envelope", "&Mail Merge Letter", "&Export Ascii"
//   CloseButton       "Close" (Esc as well)
//   MMPrint           the "Options" menu: mCopy " Copy Search Results to Clipboard", mXfer
//                     "&Transfer Search Results to Main Screen", mGlobal "Global Edits"
//   CatFrame          "Category Logic": CatBox1..CatBox18, CatAnd "AND", CatOr "OR"
//   EditFrame         the global edits: EditGrid (field, new value), DoEdit "Apply Global Edits"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include "output/search_logic.h"
#include "store/main_state.h"
#include "ui/phonebook/phone_entry_dialog.h"

class QAbstractButton;
class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;

namespace oravel {

// What the search window asks of the main window.
class SearchLink {
  public:
    virtual ~SearchLink() = default;
    // The telephone book shown (kWhitePages or kYellowPages), and switching it.
    virtual int ShownBook() const = 0;
    virtual void ShowBook(int book) = 0;
    // Lists `names` in the telephone list instead of the book, marked as a transferred list.
    virtual void ShowTransferredListings(const QStringList& names) = 0;
    // Reloads the day's appointments for "A", the to-do list for "T", the telephone list for
    // "P" in `changedKinds`.
    virtual void ReloadLists(const QString& changedKinds) = 0;
};

class SearchResultModel;

class SearchWindow : public QDialog, public PhoneListLink {
    Q_OBJECT
  public:
    // Opens in the mode of `code` ("Appt", "Todo", "Phone"; the telephone mode in the book the
    // main window shows).
    SearchWindow(MainState& state, SearchLink& link, const QString& code,
                 QWidget* parent = nullptr);
    ~SearchWindow() override;

    SearchKind Kind() const { return kind_; }
    // The letters of the kinds changed so far ("A", "T", "P", once per action).
    QString ChangedKinds() const { return changed_; }
    const QList<SearchHit>& Hits() const;
    // Runs the search as "Find" does.
    void Find();

    // PhoneListLink: the telephone dialog browses along the result rows.
    void AddListing(const QString& name) override;
    void RemoveListing(const QString& name) override;
    int ListingCount() const override;
    int CurrentListing() const override;
    QString ListingAt(int row) const override;
    void SelectListing(int row) override;

    // Closing resets the pointer and has the main window reload what changed.
    void done(int result) override;

  private:
    void BuildUi();
    void SetMode(SearchKind kind, int book);
    void FieldPicked(int position);
    void ShowCategoryPanel(bool shown);
    void ShowEditPanel();
    void UpdateResultCommands(bool haveHits);
    void RowClicked(int row);
    void OpenRow(int row);
    void OpenDayNotes(const QString& key);
    // The keys of the highlighted result rows not deleted yet, from the current row to the end
    // of the highlight, and their rows in `rows`; none, after the message, with fewer than
    // `least` rows highlighted.
    QStringList HighlightedKeys(int least, QList<int>* rows = nullptr);
    QList<int> HighlightedRows() const;
    void DeleteHighlighted();
    void ApplyEdits();
    void EditCellClicked(int row, int column);
    void CopyToClipboard();
    void TransferToMain();
    void PrintEnvelopes();
    void MergeLetter();
    void ExportAscii();
    void AddChanged(SearchKind kind);
    PhoneContext& Phone();

    MainState& state_;
    SearchLink& link_;
    SearchKind kind_ = SearchKind::Appt;
    int book_ = kWhitePages;
    QString changed_;
    bool scanning_ = false;
    bool cancelled_ = false;
    QStringList customLabels_;
    std::unique_ptr<PhoneContext> phone_;
    std::function<void()> reloadDayLists_;

    SearchResultModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QLineEdit* text_ = nullptr;
    QComboBox* fields_ = nullptr;
    QPushButton* find_ = nullptr;
    QLabel* status_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* selectAll_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* envelope_ = nullptr;
    QPushButton* merge_ = nullptr;
    QPushButton* export_ = nullptr;
    QAction* copy_ = nullptr;
    QAction* transfer_ = nullptr;
    QAction* global_ = nullptr;
    QWidget* controls_ = nullptr;
    QGroupBox* catFrame_ = nullptr;
    QList<QCheckBox*> catBoxes_;
    QRadioButton* catAnd_ = nullptr;
    QRadioButton* catOr_ = nullptr;
    QGroupBox* editFrame_ = nullptr;
    QTableWidget* editGrid_ = nullptr;
    QComboBox* bookChoice_ = nullptr;
};

// Opens the search window modally in the mode of `code`; when it closes the main window
// reloads the lists it changed.
void ShowSearch(MainState& state, SearchLink& link, const QString& code, QWidget* parent);

}  // namespace oravel
