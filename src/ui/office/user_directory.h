#pragma once
// The user directory (`lstUsers` with "Send uNote", "Check Now" and "Done"), shown in the main
// window in place of the month grid: the calendar sets and distribution lists of the node
// directory. Notes are sent from it, and appointments, to-do items and listings dropped on it
// are sent to the users selected (moved with Ctrl). Delete removes the selected users.

#include <QWidget>
#include <functional>

#include "office/time_bar_logic.h"
#include "store/main_state.h"

class QListWidget;
class QPushButton;

namespace oravel {

class UserDirectoryPane : public QWidget {
    Q_OBJECT
  public:
    UserDirectoryPane(MainState& state, QString nodeDir, QWidget* parent = nullptr);

    // Reads the users again.
    void Fill();
    // The selected users' names (lists left out: selecting one selects its members).
    QStringList SelectedUsers() const;
    void SendNote();
    // Sends the dragged item to the selected users; `move` deletes it from this set afterwards.
    void SendItem(const DragItem& item, bool move);
    void DeleteSelected();

    QListWidget* list() const { return list_; }

    std::function<void()> checkNow;
    std::function<void()> done;
    // After a move: the lists of the main window refilled.
    std::function<void()> itemsChanged;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SelectionChanged();
    QString ToText(const QStringList& users) const;

    MainState& state_;
    QString nodeDir_;
    QList<TimeBarUser> users_;
    QListWidget* list_ = nullptr;
    QPushButton* sendNote_ = nullptr;
    bool selecting_ = false;
};

inline constexpr char kSelectNamesFirst[] = "You must first select names from the list.";
inline constexpr char kDeleteUsersQuestion[] =
    "You are attempting to Delete the selected Users from the Node Database.  Is this what you "
    "want to do?";

}  // namespace oravel
