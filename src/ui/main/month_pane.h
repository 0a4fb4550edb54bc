#pragma once
// The month pane of the main window: a 7×6 grid of the selected month under a weekday header,
// the days carrying records drawn in colour, the selected day inverted; the buttons "<", ">",
// "<<", ">>" and "T&oday". Appointments and to-do items dropped onto a day move (or copy) there.

#include <QDate>
#include <QMap>
#include <QWidget>

#include "store/main_state.h"

class QLabel;
class QPushButton;

namespace oravel {

class MonthPane;

// The grid itself, painted by hand.
class MonthGrid : public QWidget {
    Q_OBJECT
  public:
    MonthGrid(MonthPane& pane, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Height of the weekday header row.
    int HeaderHeight() const;
    // The weekday names as drawn: "Sun".."Sat", or cut to 2 letters when "Wed" does not fit.
    QStringList HeaderNames() const;
    // Rectangle of grid cell 1..42 (left to right, top to bottom) in widget coordinates.
    QRectF CellRect(int cell) const;
    // Grid cell under a point, 0 over the header or outside.
    int CellAt(const QPointF& pos) const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    MonthPane& pane_;
};

class MonthPane : public QWidget {
    Q_OBJECT
  public:
    MonthPane(MainState& state, QWidget* parent);

    // ShowMonth: grid and caption for the selected month, then ShowSelectedDay.
    void ShowMonth();
    // ShowSelectedDay: the highlight on the selected day, the "T&oday" button's caption.
    void ShowSelectedDay();
    // Colours of the days that carry records (day of the month -> palette index).
    void SetDayMarks(const QMap<int, int>& marks);

    QString Caption() const;
    const QMap<int, int>& DayMarks() const { return marks_; }
    int HighlightedDay() const { return highlighted_; }
    // The month shown: its 1st day.
    QDate FirstOfMonth() const { return first_; }
    // Day of the shown month in grid cell 1..42, 0 when the cell is outside the month.
    int DayOfCell(int cell) const;
    int CellOfDay(int day) const;
    MonthGrid* grid() const { return grid_; }

    // What the grid's mouse and drop events do, by grid cell (0 = none).
    void PressCell(int cell);
    void ReleaseCell();
    void DropOnCell(const DragItem& item, int cell, bool copy);
    // Previous/next month (-1, 1) or year (-12, 12), on the 1st of the month.
    void Navigate(int months);

  signals:
    // After "<", ">", "<<" or ">>": the lists are refilled unless Ctrl is held.
    void navigated();
    void todayClicked();
    // While the button is held on a day: the caption the appointment pane shows meanwhile.
    void dayHeld(const QString& caption);
    // The button was released on a day: both lists are refilled and scrolled to the top.
    void dayReleased();
    // An appointment or to-do item dropped onto a day.
    void itemDropped(const DragItem& item, const QDate& target, bool copy);

  private:
    friend class MonthGrid;
    MainState& state_;
    QLabel* caption_ = nullptr;
    MonthGrid* grid_ = nullptr;
    QPushButton* today_ = nullptr;
    QDate first_;
    QMap<int, int> marks_;
    int highlighted_ = 0;
    bool pressed_ = false;
};

}  // namespace oravel
