#pragma once
// The telephone-book pane of the main window (lower band, caption "Telephone Book"): the
// listings of the White or Yellow Pages, the numbers of the shown listing, the quick search by
// typing, the pane's commands and the "Telephone" pop-up menu. Listings are dragged from here
// onto the day lists.

#include <QString>
#include <QWidget>
#include <functional>

#include "store/main_state.h"
#include "store/records.h"
#include "ui/phonebook/phone_entry_dialog.h"

class QLabel;
class QMimeData;
class QLineEdit;
class QAbstractItemView;
class QMenu;
class QAction;
class QPushButton;

namespace oravel {

class ElidedLines;
class PhoneListModel;
class PhoneListView;

class PhonePane : public QWidget, public PhoneListLink {
    Q_OBJECT
  public:
    explicit PhonePane(MainState& state, QWidget* parent = nullptr);
    ~PhonePane() override;

    // How the day lists are refilled after the listing dialog changed appointments or to-dos.
    void SetReloadDayLists(std::function<void()> reload) { reloadDayLists_ = std::move(reload); }
    // Shows "Time Billing" and "Expense Tracking" in the pop-up menu (the companion program is
    // available).
    void SetAccessoriesVisible(bool visible);
    // Multiple selection while Shift or Ctrl is held; the current line stays selected.
    void SetExtendedSelection(bool extended);

    // Lists the open book (only the listings passing the telephone filter while one is set),
    // clears the number fields and selects the first line.
    void FillPhoneList();
    // Switch the book shown, reopening its file; failures show the database error text.
    void ShowWhitePages();
    void ShowYellowPages();
    // Takes on the book the set was opened with (files.phone, place.shownBook) without opening
    // it again: captions, colours and the list.
    void ShowOpenedBook();
    // The book shown: 1 White Pages, 2 Yellow Pages (the list's tag "1" / "2").
    int ShownBook() const { return shownBook_; }
    QString Tag() const { return QString::number(shownBook_); }

    // Selects the listing whose text is `text` (as the book compares keys), scrolls it to the
    // top and shows its numbers; false when it is not listed.
    bool SelectListingByText(const QString& text);
    // Selects the listing `text` and opens it in the listing dialog; false when there is none.
    bool OpenListing(const QString& text);
    // Starts the quick search with a typed letter or digit, or appends it while the box is
    // shown. Keys typed while the box has the focus reach it directly: the window forwards
    // only while QuickSearchActive() is false. The list starts the search itself as well.
    void StartQuickSearch(QChar typed);
    // Clears and hides the quick-search box (Escape anywhere in the window).
    void EndQuickSearch();
    bool QuickSearchActive() const;

    // The preferred number of the shown listing (`Dial_Number`; business when unset).
    QString PreferredNumber() const;
    // The text of the current line, "" when none.
    QString CurrentListingText() const;
    // The contact line of the shown listing: first and last name, CR LF, company.
    QString ContactText() const { return contact_; }

    // What a drag of the current line carries: a DragItem (tag "1"/"2", the listing, its
    // preferred number) as kDragMimeType plus the listing as text; nullptr with no line.
    QMimeData* CreateDragData();

    QPushButton* AddListingButton() const { return addButton_; }
    QMenu* TelephoneMenu() const { return menu_; }
    PhoneListModel* Model() const { return model_; }
    QAbstractItemView* ListView() const;
    // The selected listings for a printed profile; none, after saying so, when none is selected.
    QStringList NamesToPrint();

    // Lists the search results `names` instead of the book, the list and its book button in
    // light cyan as the sign of a transferred list, and selects the first.
    void ShowTransferredListings(QStringList names);

    // A listing stored in the shown book by someone else than the pane or its dialog (a
    // request): its line is put in at its place; the selection and the shown listing stay.
    void ListingAdded(const QString& name);

    // PhoneListLink: the listing dialog keeps the list in step.
    void AddListing(const QString& name) override;
    void RemoveListing(const QString& name) override;
    int ListingCount() const override;
    int CurrentListing() const override;
    QString ListingAt(int row) const override;
    void SelectListing(int row) override;

  signals:
    // "Time Billing" ("Bil") or "Expense Tracking" ("Exp") for the listing `contact`.
    void companionRequested(const QString& mode, const QString& contact);
    // "P&rint Profile": a profile page for each of `names`, the selected listings.
    void printProfileRequested(const QStringList& names);
    // "Search": the search window in telephone mode.
    void searchRequested();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowBookNumber(int book);
    // Opens telephone book `book` and lists it.
    void SwitchToBook(int book);
    void ApplyColours();
    void ClearNumbers();
    // Reads the listing and fills the number fields; a missing record is reported.
    void ShowListing(const QString& name);
    void ShowCurrentListing();
    QList<int> SelectedRows() const;
    // The names of the selected lines; none, after showing `noneSelected`, when none is selected.
    QStringList SelectedNamesOrSay(const QString& noneSelected);
    void SelectRow(int row, bool show);
    void ScrollRowToTop(int row);

    void AddListingClicked();
    void OpenCurrentListing();
    void DeleteSelected();
    void MoveSelected();
    void FilterClicked();
    void CopyAddress(bool primary, bool withSalutation);
    void EditListingNotes();
    // "&Envelope": the envelope window for the current listing.
    void PrintEnvelope();
    // "&Letter": the mail merge window on the selected listings.
    void WriteLetter();
    void RequestCompanion(const QString& mode);

    void QuickSearchChanged(const QString& text);
    void HideQuickSearch();
    void MoveFromQuickSearch(int step);

    PhoneContext Context();

    MainState& state_;
    std::function<void()> reloadDayLists_;
    int shownBook_ = kWhitePages;
    bool quiet_ = false;  // selection changes made by the program do not show the listing
    QString lastAdded_;   // the line the listing dialog added last
    QString contact_;
    int shownDial_ = 0;
    QString shownName_;

    PhoneListModel* model_ = nullptr;
    PhoneListView* list_ = nullptr;
    QLabel* caption_ = nullptr;
    QLineEdit* search_ = nullptr;
    QPushButton* bookButton_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QPushButton* moveButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* filterButton_ = nullptr;
    QLabel* carLabel_ = nullptr;
    QLabel* faxLabel_ = nullptr;
    QLabel* pagerLabel_ = nullptr;
    QLabel* otherLabel_ = nullptr;
    QLineEdit* business_ = nullptr;
    QLineEdit* home_ = nullptr;
    QLineEdit* car_ = nullptr;
    QLineEdit* fax_ = nullptr;
    QLineEdit* pager_ = nullptr;
    QLineEdit* other_ = nullptr;
    ElidedLines* contactLabel_ = nullptr;
    QMenu* menu_ = nullptr;
    QAction* timeBilling_ = nullptr;
    QAction* letter_ = nullptr;
    QAction* expenseTracking_ = nullptr;
};

}  // namespace oravel
