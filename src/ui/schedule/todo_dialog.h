#pragma once
// The to-do dialog (window `ToDo`, caption "ToDo Entry"): enters, changes, completes and
// deletes one to-do item.
//
// Controls (objectName):
//   tabs            "&Description", "&Repeat Options", "&Notes", "&Linking", "&Categories"
//   PriorityA, PriorityB, PriorityC, PriorityP, PriorityT, PriorityX, PriorityCustom and the
//   custom status text CustomStatus (typing in it chooses PriorityCustom)
//   BeginDate       "Date to Begin Displaying" (double-click: picker, also moves RepeatThrough)
//   Explanation     the roll-forward explanation
//   Description     "Description of ToDo Item"
//   RepeatList, RepeatThrough (double-click: picker)
//   Notes, NotesButton
//   WhitePages, YellowPages, LinkList (see LinkTab in entry.h)
//   Category1 .. Category18
//   OK ("OK" / "Update"), Cancel, Delete
// F8 saves as OK does and then sends Alt+D to the window that opened the dialog.

#include <QDialog>
#include <QString>
#include <functional>

#include "days/item_dialog_logic.h"
#include "ui/schedule/schedule_context.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace oravel {

class LinkTab;

// The stored value of each priority option, in the order of the option buttons; the last
// option, "Custom", stores the text typed beside it.
const QStringList& PriorityLetters();
// The option captions, the same order, "Custom" last.
const QStringList& PriorityCaptions();

class ToDoDialog : public QDialog {
    Q_OBJECT
  public:
    enum Tab { DescriptionTab, RepeatTab, NotesTab, LinkingTab, CategoriesTab };

    explicit ToDoDialog(ScheduleContext& context, QWidget* parent = nullptr);

    void NewItem(const TodoRecord& preset);
    // False (after "Cannot Locate Todo Item in Database") when there is no item under `key`.
    bool LoadItem(const QString& key);

    // OK / "Update" / F8; true when saved (the dialog then closes).
    bool Save();
    // The Delete button; true when deleted (the dialog then closes).
    bool DeleteItem();
    void reject() override;

    // The time bar's mode: saving hands the filled record, the repeat type and the Repeat
    // Through date to `send` instead of writing. Not set in normal use.
    using SendToUsers = std::function<void(const TodoRecord& todo, const QString& repeatType,
                                           const QDate& through)>;
    void SetSendToUsers(SendToUsers send) { send_ = std::move(send); }

    bool IsNewItem() const { return editedKey_.isEmpty(); }
    // The key of the edited item, and after a save the key of the first record written.
    QString EditedKey() const { return editedKey_; }
    bool Changed() const { return changed_ || notesChanged_; }
    int RepeatDays() const { return repeatDays_; }
    QString Priority() const;
    TodoRecord CurrentRecord() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildUi();
    QWidget* BuildDescription();
    QWidget* BuildRepeat();
    QWidget* BuildNotes();
    QWidget* BuildCategories();

    void Prepare(const TodoRecord& r);
    void ShowPriority(const QString& priority);
    void PickBegin();
    void PickThrough();
    void RepeatChosen(int index);
    void NotesClicked();
    void ShowNotesColour();
    void MarkChanged();
    void F8Pressed();
    void CancelClicked();

    ScheduleContext& context_;
    CalendarFiles& files_;
    Host& host_;
    SendToUsers send_;

    QString editedKey_;
    TodoRecord stored_;
    int repeatDays_ = 0;
    bool changed_ = false;       // a field other than the notes was changed
    bool notesChanged_ = false;  // the notes were changed
    bool loading_ = false;

    QTabWidget* tabs_ = nullptr;
    QButtonGroup* priorities_ = nullptr;
    QLineEdit* custom_ = nullptr;
    QLabel* begin_ = nullptr;
    QLabel* through_ = nullptr;
    QLabel* explanation_ = nullptr;
    QLineEdit* description_ = nullptr;
    QComboBox* repeat_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    LinkTab* link_ = nullptr;
    QCheckBox* categories_[18] = {};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* notesButton_ = nullptr;
};

// Opens the dialog modally on the stored item `key` ("Cannot Locate Todo Item in Database"
// when there is none) and returns when it closes.
void EditToDo(ScheduleContext& context, const QString& key, QWidget* parent);
// Opens the dialog modally on a new item preset with `preset`.
void NewToDo(ScheduleContext& context, const TodoRecord& preset, QWidget* parent);

}  // namespace oravel
