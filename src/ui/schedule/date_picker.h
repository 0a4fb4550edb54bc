#pragma once
// The date picker (`frmCalendar`): a small month calendar that drops down under a date field
// of the appointment, to-do and report dialogs. A click on a day picks it; Escape picks nothing.

#include <QDate>
#include <QDialog>
#include <QRect>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace oravel {

class Host;

// The windowless part: month lengths, the shown month and the selected day.
struct PickerMonth {
    int year = 2000;  // 100..9999
    int month = 1;    // 1..12
    int day = 1;      // selected day, 1..days of the month
    // Days of a month from the table of month lengths; February gets one more in a leap year.
    static int DaysIn(int year, int month);
    static bool IsLeapYear(int year);
    // Column (0 = Sunday) of the 1st of the shown month.
    int Offset() const;
    // Week rows the shown month spans (4..6).
    int Rows() const;
    // Day in cell (row, column), 0 when that cell holds no day.
    int DayAt(int row, int column) const;
    // Moves the shown month by `delta` months (13 becomes January of the next year, 0 December
    // of the previous one; the year stays in 100..9999) and keeps the selected day inside it.
    void MoveMonth(int delta);
    QDate Date() const { return QDate(year, month, day); }
    static PickerMonth Of(const QDate& date);
};

// The picker window. Its day grid is the child "DayGrid"; the month caption "MonthCaption";
// the spin buttons "SpinBack" and "SpinForward".
class DatePicker : public QDialog {
    Q_OBJECT
  public:
    // `start` is the date being edited; an invalid date opens on `today`.
    DatePicker(const QDate& start, const QDate& today, QWidget* parent = nullptr);

    // The date the picker closed with; nothing when it was closed without a click on a day.
    std::optional<QDate> Picked() const { return picked_; }
    const PickerMonth& Shown() const { return shown_; }
    QDate Today() const { return today_; }

    // Moves the shown month (the spin button).
    void MoveMonth(int delta);
    // Selects the day (as pressing or dragging over it) and, when `accept`, picks it and
    // closes (as releasing the button over it). Days outside the shown month are ignored.
    void SelectDay(int day, bool accept);

    // Rectangle of a day's cell inside the day grid; empty for a day outside the month.
    QRect DayCellRect(int day) const;

    // Places the window directly below `anchor` (left edges aligned), in screen coordinates;
    // above it when there is no room below.
    void PlaceBelow(QWidget* anchor);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class PickerGrid;
    void Refresh();

    PickerMonth shown_;
    QDate today_;
    std::optional<QDate> picked_;
    QLabel* caption_ = nullptr;
    QWidget* grid_ = nullptr;
};

// Shows the picker modal under `anchor` on `start` (today when `start` is invalid); returns the
// clicked date, nothing on Escape or when closed otherwise.
std::optional<QDate> PickDate(Host& host, const QDate& start, QWidget* anchor);

// For a date text box: takes the box's text as the date being edited (today when it is no
// date), and when a day is picked writes it back formatted "mmmm dd, yyyy". The focus returns to
// the box either way. True when a date was picked.
bool PickDateInto(Host& host, QLineEdit& box);
bool PickDateInto(Host& host, QComboBox& box);

}  // namespace oravel
