#pragma once
// The calendar window (`Cal`): the week, month and year views of the appointment file, with
// cell zoom, period tabs and a font-size pop-up. Opening a day shows the day window.

#include <QDate>
#include <QDialog>
#include <QMap>
#include <QWidget>
#include <functional>

#include "days/calendar_logic.h"
#include "store/main_state.h"

class QMenu;
class QTabBar;
class QTableWidget;
class QStackedWidget;

namespace oravel {

class CalendarWindow;

// One small month of the year view, drawn like the main window's month grid.
class YearMonth : public QWidget {
    Q_OBJECT
  public:
    YearMonth(CalendarWindow& cal, int month, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int Month() const { return month_; }
    QDate First() const;
    // Rectangle of a day's cell; empty for a day outside the month.
    QRectF DayRect(int day) const;
    // Day under a point, 0 outside the month's days.
    int DayAt(const QPointF& pos) const;
    // The weekday names as drawn: "Sun".."Sat", cut to two letters when "Wed" does not fit.
    QStringList HeaderNames() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    int CaptionHeight() const;
    int HeaderHeight() const;
    QRectF CellRect(int cell) const;

    CalendarWindow& cal_;
    int month_;
};

// Controls: view tabs "ViewTabs" ("&WeekView", "&MonthView", "&YearView", "Close"), period tabs
// "PeriodTabs", the week and month table "CalGrid" (one row per week, no row headings), the
// year view "YearView" with the small months "YearMonth1".."YearMonth12", and the pop-up
// "mnuFontSize".
class CalendarWindow : public QDialog {
    Q_OBJECT
  public:
    // Opens in the month view on the main window's selected date. `refill` refills the main
    // window's day lists after the day window changed something.
    CalendarWindow(MainState& state, std::function<void()> refill = {}, QWidget* parent = nullptr);

    CalView View() const { return view_; }
    QDate Shown() const { return shown_; }
    const MonthLayout& Layout() const { return layout_; }
    int ZoomRow() const { return zoomRow_; }
    int ZoomColumn() const { return zoomColumn_; }
    QString FontSize() const { return fontSize_; }
    // The day text of a day of the shown month as read ("" when it has none).
    QString DayTextOf(int day) const { return texts_.value(layout_.first.addDays(day - 1)); }
    const QMap<QDate, int>& YearMarks() const { return yearMarks_; }
    QTableWidget* Table() const { return table_; }

    void ShowView(CalView view);
    // A period tab: -1 last, 0 this, 1 next (month or year).
    void ShowPeriod(int step);
    // Zooms the cell (week row, column) of the month view; ignored in the week view and on
    // cells without a day.
    void ZoomCell(int row, int column);
    // Shows the day window for a day and afterwards rebuilds what shows that day.
    void OpenDay(const QDate& day);
    // Opens the day of a table cell (a double-click).
    void OpenCell(int row, int column);
    // Applies and stores a size of the "&FontSize" pop-up.
    void SetFontSize(const QString& size);
    // The "&FontSize" pop-up with the current size checked.
    QMenu* FontMenu();
    void Beep();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Fill();
    void FillTable();
    void FillYear();
    void RefreshTexts();
    void ApplyLayout();
    void UpdateCaption();
    void SetPeriodTabs();
    void ApplyFont();

    MainState& state_;
    std::function<void()> refill_;
    CalView view_ = CalView::Month;
    QDate shown_;
    MonthLayout layout_;
    QMap<QDate, QString> texts_;
    QMap<QDate, int> yearMarks_;
    int zoomRow_ = -1;
    int zoomColumn_ = -1;
    bool filling_ = false;
    QString fontSize_;
    QTabBar* viewTabs_ = nullptr;
    QTabBar* periodTabs_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    QTableWidget* table_ = nullptr;
    QWidget* yearView_ = nullptr;
    QList<YearMonth*> months_;
    QMenu* fontMenu_ = nullptr;
    int clickedPeriod_ = -1;
};

// Shows the calendar window modally over the main window, at its position and size.
void ShowCal(MainState& state, const std::function<void()>& refill, QWidget* mainWindow);

}  // namespace oravel
