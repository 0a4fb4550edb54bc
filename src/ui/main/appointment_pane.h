#pragma once
// The appointment pane of the main window: the selected day's title line and appointment list
// with the buttons under it. Also the list model and view both day lists are built from.

#include <QAbstractListModel>
#include <QListView>
#include <QWidget>
#include <functional>

#include "days/day_lists.h"
#include "store/main_state.h"

class QLabel;
class QMenu;
class QPushButton;

namespace oravel {

// One line of a day list: its text, the key of its record and its mark.
struct DayListRow {
    QString text;
    QString key;
    ItemMark mark;
};

// The lines of a day list. Dragging a line carries a DragItem with the list's tag and the
// line's key.
class DayListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    static constexpr int KeyRole = Qt::UserRole + 1;

    DayListModel(const QString& dragTag, QObject* parent);
    void SetRows(QList<DayListRow> rows);
    const QList<DayListRow>& Rows() const { return rows_; }
    // The keys of these rows, in the order given; rows past the end are left out.
    QStringList KeysOf(const QList<int>& rows) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

  private:
    QString tag_;
    QList<DayListRow> rows_;
};

// A day list: Delete and Enter keys, the pop-up request, and drops decided by its pane.
class DayListView : public QListView {
    Q_OBJECT
  public:
    explicit DayListView(QWidget* parent);
    std::function<bool(const DragItem&)> acceptsDrop;
    std::function<void(const DragItem&, bool copy)> dropped;

    // Rows selected, in list order; the current row when none is selected.
    QList<int> SelectedRows() const;
    // Switches between single and extended selection, keeping the current line selected.
    void SetExtendedSelection(bool extended);

  signals:
    void deletePressed();
    void openRequested(int row);
    void popupRequested(const QPoint& globalPos);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    bool Accepts(const QMimeData* data) const;
};

class AppointmentPane : public QWidget {
    Q_OBJECT
  public:
    AppointmentPane(MainState& state, QWidget* parent);

    // FillAppointmentList: rebuilds caption, title line, day-notes button and list from the
    // file. Nothing happens while the appointment file is not open.
    void Fill();
    // What the last Fill read (the month grid takes its day marks from it).
    const DayListing& Listing() const { return listing_; }

    QString Caption() const;
    void SetCaption(const QString& caption);
    void ScrollToTop();
    void SetExtendedSelection(bool extended);
    // Enables the commands that need the appointment dialog when it exists.
    void UpdateCommands();

    DayListView* list() const { return list_; }
    DayListModel* model() const { return model_; }
    QMenu* popupMenu() const { return popup_; }

    // Commands of the buttons, keys and pop-up menu.
    void DeleteSelected();
    void EditDayNotes();
    void EditSelectedNotes();
    // "Dia&l": the number after the "@" of the description, or the linked listing's own.
    void DialSelected();
    void AddAppointment();
    void AddDayTitle();
    void OpenLine(int row);
    void ChooseFilter();
    // A line dropped onto the list: listings and to-do items become new appointments.
    void DropItem(const DragItem& item);
    bool AcceptsDrop(const DragItem& item) const;

  signals:
    // The file was changed from the pane: the list and the grid need refilling.
    void listChanged();
    // The filter was chosen: the grid is redrawn and the list refilled.
    void filterChanged();
    void linkSelected(const QString& name);
    // "&Search": the search window in appointment mode.
    void searchRequested();

  private:
    void LineClicked(const QModelIndex& index);
    void ShowPopup(const QPoint& globalPos);

    MainState& state_;
    DayListing listing_;
    QLabel* caption_ = nullptr;
    QLabel* title_ = nullptr;
    DayListView* list_ = nullptr;
    DayListModel* model_ = nullptr;
    QPushButton* dayNotes_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* search_ = nullptr;
    QPushButton* addTitle_ = nullptr;
    QPushButton* delete_ = nullptr;
    QPushButton* filter_ = nullptr;
    QMenu* popup_ = nullptr;
    QAction* notesAction_ = nullptr;
    QAction* dialAction_ = nullptr;
};

// Sets a button's text colour to a palette index.
void SetButtonTextColor(QPushButton* button, int palette);
// Shows a filter button in light cyan while its filter is in force.
void ShowFilterState(QPushButton* button, bool active);

}  // namespace oravel
