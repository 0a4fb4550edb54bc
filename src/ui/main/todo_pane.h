#pragma once
// The to-do pane of the main window: the to-do items of the selected day (and, on today, those
// rolled over from earlier days) with the buttons under them and the "Todo" pop-up menu.

#include <QWidget>

#include "days/day_lists.h"
#include "store/main_state.h"
#include "ui/main/appointment_pane.h"

class QLabel;
class QMenu;
class QPushButton;

namespace oravel {

class ToDoPane : public QWidget {
    Q_OBJECT
  public:
    ToDoPane(MainState& state, QWidget* parent);

    // FillToDoList: rebuilds caption and list. Nothing happens while the to-do file is not open.
    void Fill();
    const QList<TodoLine>& Lines() const { return lines_; }

    QString Caption() const;
    void ScrollToTop();
    void SetExtendedSelection(bool extended);
    // Enables the commands that need the to-do dialog when it exists.
    void UpdateCommands();
    // Selects the line of `key` and scrolls it into view; false when it is not listed.
    bool SelectKey(const QString& key);

    DayListView* list() const { return list_; }
    DayListModel* model() const { return model_; }
    QMenu* popupMenu() const { return popup_; }

    // Commands of the buttons, keys and pop-up menu.
    void MarkSelectedDone();
    void DeleteSelected();
    // "&A Priority" ... "&Telephone", "&Done" ("X"): on the selected item.
    void SetSelectedPriority(const QString& priority);
    void EditSelectedNotes();
    // "Dia&l": the number after the "@" of the description, or the linked listing's own.
    void DialSelected();
    void AddToDo();
    void OpenLine(int row);
    void ChooseFilter();
    // Listings are written at once as "Call" items; appointments open the to-do dialog.
    void DropItem(const DragItem& item);
    bool AcceptsDrop(const DragItem& item) const;

  signals:
    void linkSelected(const QString& name);
    // "Search": the search window in to-do mode.
    void searchRequested();

  private:
    // The key of the selected item (the first one of several), empty when there is none.
    QString SelectedKey() const;
    void LineClicked(const QModelIndex& index);
    void ShowPopup(const QPoint& globalPos);
    void PopupCommand(const std::function<void()>& command);

    MainState& state_;
    QList<TodoLine> lines_;
    QLabel* caption_ = nullptr;
    DayListView* list_ = nullptr;
    DayListModel* model_ = nullptr;
    QPushButton* done_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* filter_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* dialAction_ = nullptr;
};

}  // namespace oravel
