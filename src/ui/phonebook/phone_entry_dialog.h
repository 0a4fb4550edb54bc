#pragma once
// The telephone entry dialog (window `Phone`, caption "Telephone Entry"): enters, changes,
// deletes and browses the entries of the telephone book the main window shows.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>

#include "phonebook/documents.h"
#include "phonebook/phone_entry_logic.h"
#include "store/access.h"
#include "store/schedule_dialogs.h"

class QAction;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStringListModel;
class QTabWidget;
class QTreeView;
class QWidget;

namespace oravel {

struct PrintHooks;

// The list the dialog was opened from (the main window's telephone list or the search
// results): the dialog adds, removes and selects lines in it and browses along it.
class PhoneListLink {
  public:
    virtual ~PhoneListLink() = default;
    // Adds the line of a new or renamed entry and selects it.
    virtual void AddListing(const QString& name) = 0;
    virtual void RemoveListing(const QString& name) = 0;
    virtual int ListingCount() const = 0;
    // The selected line, -1 when none.
    virtual int CurrentListing() const = 0;
    virtual QString ListingAt(int row) const = 0;
    virtual void SelectListing(int row) = 0;
};

// What the dialog uses of the main window.
struct PhoneContext {
    CalendarFiles& files;  // `phone` is the book shown; `place.shownBook` tells which
    ScheduleDialogs& schedule;
    // The main window's selected date, moved while an appointment opened from the "Appt's" tab
    // is edited, and how to refill the day lists afterwards.
    QDate& selectedDate;
    std::function<void()> reloadDayLists;
    // Settings the main window read at start-up: "Format" (the address captions) and
    // "Time-Style" (1: 24-hour times in the linked appointments).
    int addressFormat = 0;
    int timeStyle = 0;
    // Prints the telephone profile of the named listings; empty where profiles cannot be
    // printed (the button stays unavailable).
    std::function<void(const QStringList& names)> printProfile;
    // "Viewer", the word processor of letters; empty leaves "&Letter" unavailable.
    QString viewer = {};
    // How the notes editor prints; none: it does not.
    const PrintHooks* print = nullptr;
};

// Where the dialog was opened from.
inline constexpr char kPhoneOriginMain[] = "Main";
inline constexpr char kPhoneOriginSearch[] = "Search";

class LinkedItemsModel;

// The dialog. Fields carry the record's field names as objectName ("Name_as_Listed",
// "Company", ... "Car_Label"); the six dial choices are "Dial1".."Dial6", the category boxes
// "Category1".."Category18", the global labels "PLabel1".."PLabel6".
class PhoneEntryDialog : public QDialog {
    Q_OBJECT
  public:
    PhoneEntryDialog(PhoneContext& context, PhoneListLink& list, const QString& origin,
                     QWidget* parent = nullptr);
    ~PhoneEntryDialog() override;

    // Prepares the dialog as it first appears: address format, global labels, category
    // captions, the first tab.
    void Prepare();
    // Loads the stored entry `name`; false (and "Cannot locate listing in Database") when
    // there is none.
    bool LoadEntry(const QString& name);
    // A new, blank entry.
    void NewEntry();

    // Saves the entry as OK does; true when it was saved.
    bool Save();

    // The entry as the controls stand.
    PhoneRecord CurrentRecord() const;
    bool IsNewEntry() const { return state_.isNew; }
    QString StoredName() const { return state_.storedName; }
    bool Changed() const { return changed_; }
    QString Origin() const { return origin_; }
    // The tabs, in order.
    enum Tab { Overview, NotesTab, Contact, ToDos, Appts, Files, Categories };

    // Closing the window is Cancel.
    void reject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildUi();
    QWidget* BuildOverview();
    QWidget* BuildNotes();
    QWidget* BuildContact();
    QWidget* BuildLinked(QTreeView*& view, LinkedItemsModel*& model, const QString& name);
    QWidget* BuildFiles();
    QWidget* BuildCategories();
    QLineEdit* Field(const QString& name, QWidget* parent);
    QLineEdit* FieldNamed(const QString& name) const;

    void ShowRecord(const PhoneRecord& entry);
    void ApplyAddressFormat();
    void ReadGlobalLabels();
    void ReadCategoryCaptions();
    void ShowNotesColour();
    void MarkChanged();
    void CloseDialog(int result);

    void NameLeft();
    void GlobalLabelLeft(int index);
    void OkClicked();
    void F8Pressed();
    void DeleteClicked();
    void CancelClicked();
    void NotesClicked();
    void ProfileClicked();
    void EnvelopeClicked();
    void DialClicked();
    void LetterClicked();
    void Browse(int where);
    void CopyAddress(bool primary);
    void CloneClicked();
    void TabChanged(int index);
    void RefreshTab();
    // The name the entry's links and documents are filed under: the stored name, or what is
    // typed while the entry is new.
    QString LinkName() const;

    void FillLinked();
    void ToDoActivated(const QModelIndex& index);
    void ApptActivated(const QModelIndex& index);

    void FillDocuments();
    void DocumentClicked(const QModelIndex& index);
    void DocumentActivated(const QModelIndex& index);
    void NewDocument();
    void SaveDocument();
    void DeleteDocument();
    void FindDataFile();
    void FindExecutable();

    PhoneContext& context_;
    CalendarFiles& files_;
    Host& host_;
    PhoneListLink& list_;
    QString origin_;
    PhoneEditState state_;
    bool changed_ = false;
    bool cloning_ = false;
    bool browsing_ = false;
    bool loading_ = false;  // controls are being filled by the program
    int addressFormat_ = 0;
    QString notes_;

    DocumentFile documents_;
    QString documentKey_;       // the document in the edit panel; empty for a new one
    QStringList documentKeys_;  // the keys behind the document lines

    QTabWidget* tabs_ = nullptr;
    QMap<QString, QLineEdit*> fields_;
    QLabel* titleLabel_ = nullptr;
    QList<QLabel*> stateLabels_;
    QList<QLabel*> zipLabels_;
    QRadioButton* dial_[6] = {};
    QButtonGroup* dialGroup_ = nullptr;
    QLineEdit* labels_[6] = {};
    bool labelEdited_[6] = {};
    QCheckBox* categories_[18] = {};
    QPlainTextEdit* notesBox_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* notesButton_ = nullptr;
    QPushButton* envelope_ = nullptr;
    QPushButton* letter_ = nullptr;
    QPushButton* profile_ = nullptr;
    QPushButton* dialButton_ = nullptr;
    QAction* copyPrimary_ = nullptr;
    QAction* copySecondary_ = nullptr;
    QAction* clone_ = nullptr;

    QTreeView* todoView_ = nullptr;
    LinkedItemsModel* todoModel_ = nullptr;
    QTreeView* apptView_ = nullptr;
    LinkedItemsModel* apptModel_ = nullptr;

    QListView* docList_ = nullptr;
    QStringListModel* docModel_ = nullptr;
    QLineEdit* docTitle_ = nullptr;
    QLineEdit* docFile_ = nullptr;
    QLineEdit* docProcessor_ = nullptr;
};

// Opens the dialog modally on the stored entry `name` ("Cannot locate listing in Database"
// when there is none) and returns when it closes.
void EditPhone(PhoneContext& context, PhoneListLink& list, const QString& origin,
               const QString& name, QWidget* parent);
// Opens the dialog modally on a new, blank entry.
void NewPhone(PhoneContext& context, PhoneListLink& list, QWidget* parent);

}  // namespace oravel
