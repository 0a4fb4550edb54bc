#pragma once
// The appointment dialog (window `Entry`): enters, changes and deletes one appointment or one
// day title.
//
// Controls (objectName):
//   tabs            the tab strip: "&Appointment", "&Repeat Options", "&Notes",
//                   "&Linking && Alarm", "&Categories"
//   DatePanel       "Appointment Date" ("Day Title Date"); ApptDate its date (double-click: picker)
//   StartPanel      "Start Time": StartTime (text), StartBar1 (hours), StartBar2 (minutes)
//   EndPanel        "End Time": EndTime, EndBar1, EndBar2
//   WholeDay        "Whole &Day": 12:01 AM to 11:59 PM
//   DescriptionPanel "Description" ("Day Title"): Description
//   ColorRed, ColorGreen, ColorBlue, ColorGrey, ColorBlack, ColorNone, and the swatch Current
//   DayTitleInfo    the explanation shown for a day title
//   RepeatList      the repeat types; RepeatThrough the last date of a series (double-click)
//   Notes           the notes text; NotesButton "Notes" opens the notes editor
//   WhitePages, YellowPages, LinkList (the link tab, see LinkTab); LeadTime the alarm lead
//   Category1 .. Category18
//   OK ("OK" / "Update"), Cancel, Delete
// F8 saves as OK does and then sends Alt+A to the window that opened the dialog.

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>

#include "days/item_dialog_logic.h"
#include "ui/schedule/schedule_context.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QStringListModel;
class QTabWidget;

namespace oravel {

// The link to a telephone-book entry, shared by both dialogs: the book option buttons
// (WhitePages, YellowPages) and the drop-down list of the book's entries (LinkList), which is
// filled from the chosen book when it drops down (or Down is pressed in it).
class LinkTab : public QWidget {
    Q_OBJECT
  public:
    LinkTab(CalendarFiles& files, QWidget* parent = nullptr);

    // Shows a stored link; book 0 (or anything but 2) is the White Pages.
    void SetLink(int book, const QString& name);
    int Book() const { return book_; }
    QString LinkName() const { return name_; }
    // Fills the list from the chosen book: an empty first line, then every key; the link is
    // selected, else the first line.
    void Fill();
    // Chooses the line `row` as the person would (the empty line removes the link).
    void ChooseLine(int row);

  signals:
    void Changed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ChooseBook(int book);
    void ShowBookColour();

    CalendarFiles& files_;
    int book_ = kWhitePages;
    QString name_;
    bool filled_ = false;
    QRadioButton* white_ = nullptr;
    QRadioButton* yellow_ = nullptr;
    QComboBox* list_ = nullptr;
    QStringListModel* model_ = nullptr;
};

// The "Link to Telephone Book" panel around a new link tab (objectName LinkTab).
QGroupBox* BuildLinkPanel(CalendarFiles& files, QWidget* parent, LinkTab*& link);
// The "Repeat Options" tab of both dialogs: RepeatList offering `types`, and the Repeat Through
// date RepeatThrough, whose events `filter` watches (a double-click picks the date).
QWidget* BuildRepeatPage(const QStringList& types, QComboBox*& repeat, QLabel*& through,
                         QObject* filter);

// F8: saves as OK does; when that succeeds in normal use (`normal`), Alt+`key` goes to the
// window that opened `dialog`, so that its next new item follows at once.
void SaveThenOpenNext(QDialog* dialog, bool normal, const std::function<bool()>& save, Qt::Key key,
                      const QString& text);

// Runs `Dialog` (Entry or ToDo) modally on the stored item `key`; nothing when it cannot be
// loaded (the dialog has said why).
template <typename Dialog>
void RunOnStored(ScheduleContext& context, const QString& key, QWidget* parent) {
    Dialog dialog(context, parent);
    if (!dialog.LoadItem(key)) return;
    context.files.host.ShowModal(dialog, [&] { return dialog.exec(); });
}
// Runs `Dialog` modally on a new item preset with `preset`.
template <typename Dialog, typename Record>
void RunOnNew(ScheduleContext& context, const Record& preset, QWidget* parent) {
    Dialog dialog(context, parent);
    dialog.NewItem(preset);
    context.files.host.ShowModal(dialog, [&] { return dialog.exec(); });
}

class AppointmentDialog : public QDialog {
    Q_OBJECT
  public:
    enum Tab { MainTab, RepeatTab, NotesTab, LinkingTab, CategoriesTab };

    explicit AppointmentDialog(ScheduleContext& context, QWidget* parent = nullptr);

    // A new item from the opener's preset (kind 1 or 2, date, times, colour, link, lead time,
    // categories...).
    void NewItem(const ApptRecord& preset);
    // The stored item under `key`; false (after "Cannot Locate Record in Database") when
    // there is none.
    bool LoadItem(const QString& key);

    // OK / "Update" / F8: validates and saves; true when saved (the dialog then closes).
    bool Save();
    // The Delete button; true when records were deleted (the dialog then closes).
    bool DeleteItem();

    // Closing the window or Escape is Cancel: asks about unsaved changes first.
    void reject() override;

    // The time bar's mode: saving hands the filled record, the repeat type and the Repeat
    // Through date to `send` instead of writing. Not set in normal use.
    using SendToUsers = std::function<void(const ApptRecord& appt, const QString& repeatType,
                                           const QDate& through)>;
    void SetSendToUsers(SendToUsers send) { send_ = std::move(send); }

    bool IsNewItem() const { return editedKey_.isEmpty(); }
    QString EditedKey() const { return editedKey_; }
    bool Changed() const { return changed_; }
    bool ConflictTest() const { return conflictTest_; }
    int RepeatDays() const { return repeatDays_; }
    const TimePair& Times() const { return times_; }
    // The record the controls make (date, times, texts, colour, link, lead time, categories).
    ApptRecord CurrentRecord() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildUi();
    QWidget* BuildMain();
    QWidget* BuildRepeat();
    QWidget* BuildNotes();
    QWidget* BuildLinking();
    QWidget* BuildCategories();

    void Prepare(const ApptRecord& r);
    void ApplyKind();
    void ShowTimes();
    void StartBarMoved(int value);
    void EndBarMoved(int value);
    void TimeLeft(bool start);
    void StepTime(bool start, int delta);
    void WholeDayClicked();
    void PickInto(QLabel* label, bool appointmentDate);
    void RepeatChosen(int index);
    void ChooseColor(const QString& name);
    void NotesClicked();
    void ShowNotesColour();
    void TabChanged(int index);
    void MarkChanged();
    void F8Pressed();
    void CancelClicked();
    bool TimesValid();
    QDate LabelDate(const QLabel* label) const;

    ScheduleContext& context_;
    CalendarFiles& files_;
    Host& host_;
    SendToUsers send_;

    int kind_ = ApptType::Appt;
    QString editedKey_;
    ApptRecord stored_;  // the record as read, put back when its rewrite fails
    QDate openedFor_;    // the date the dialog was opened for
    TimePair times_;
    int repeatDays_ = 0;
    QString color_ = "none";
    bool changed_ = false;
    bool conflictTest_ = true;
    bool loading_ = false;
    bool closing_ = false;

    QTabWidget* tabs_ = nullptr;
    QGroupBox* datePanel_ = nullptr;
    QGroupBox* startPanel_ = nullptr;
    QGroupBox* endPanel_ = nullptr;
    QGroupBox* descriptionPanel_ = nullptr;
    QLabel* date_ = nullptr;
    QLabel* through_ = nullptr;
    QLineEdit* startText_ = nullptr;
    QLineEdit* endText_ = nullptr;
    QScrollBar* startBars_[2] = {};
    QScrollBar* endBars_[2] = {};
    QPushButton* wholeDay_ = nullptr;
    QLineEdit* description_ = nullptr;
    QList<QPushButton*> colorButtons_;
    QLabel* swatch_ = nullptr;
    QLabel* dayTitleInfo_ = nullptr;
    QComboBox* repeat_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    LinkTab* link_ = nullptr;
    QComboBox* lead_ = nullptr;
    QCheckBox* categories_[18] = {};
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* notesButton_ = nullptr;
};

// Opens the dialog modally on the stored item `key` ("Cannot Locate Record in Database" when
// there is none) and returns when it closes.
void EditAppointment(ScheduleContext& context, const QString& key, QWidget* parent);
// Opens the dialog modally on a new item preset with `preset`.
void NewAppointment(ScheduleContext& context, const ApptRecord& preset, QWidget* parent);

}  // namespace oravel
