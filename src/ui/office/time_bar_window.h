#pragma once
// The time bar (`TimeBar`): the appointments of several calendar sets of the office in one month
// chart, one colour per colleague, so a meeting can be placed where everybody is free. Users and
// distribution lists on the left, month tabs, "&Refresh", "&Print" and "Close"; the menu
// "Administration" while `LAN Admin` is "True".

#include <QDialog>
#include <QList>
#include <functional>

#include "office/time_bar_logic.h"
#include "store/main_state.h"
#include "store/node_rename.h"

class QLabel;
class QListWidget;
class QMenuBar;
class QPushButton;
class QTabBar;

namespace oravel {

class PrintCommands;

// The chart alone: hour axis, day columns, weekend shading, today's head and the bars.
class TimeBarChart : public QWidget {
    Q_OBJECT
  public:
    struct Layer {
        int color = 0;
        QList<DayBar> bars;
    };
    TimeBarChart(QWidget* parent, int timeStyle);
    void Show(const QDate& month, const QDate& today, QList<Layer> layers);

  signals:
    // A click and a double click on the column of `day` (of the month shown).
    void dayClicked(int day);
    void dayActivated(int day);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    int DayUnder(const QMouseEvent& event) const;

    QDate month_;
    QDate today_;
    QList<Layer> layers_;
    int timeStyle_ = 0;
};

class TimeBarWindow : public QDialog {
    Q_OBJECT
  public:
    TimeBarWindow(MainState& state, QString nodeDir, PrintCommands* print,
                  QWidget* parent = nullptr);

    // Reads the users again, keeping the selection where the names stay.
    void FillUsers();
    // Reads every selected user's month and draws the chart.
    void Refresh();
    void ShowMonth(const QDate& month);
    QDate Month() const { return month_; }
    // Why a selected user's month could not be read, one line each; empty when all were read.
    QString Problems() const;
    TimeBarChart* chart() const { return chart_; }
    QListWidget* users() const { return list_; }

    void PrintChart();
    // Double-clicking the chart opens the day window of the day under the pointer; when it
    // closes, this refills the main window's lists (may be empty) and the chart is drawn again.
    std::function<void()> dayListsChanged;
    // "Add Appt"/"Add ToDo" ("Add Group ..." with two or more users selected): the dialog for
    // the day last clicked (else the first of the month), stored in this set; what it stored is
    // then sent to the other selected users, who add it from their Event Notification window.
    void AddGroupItem(bool toDo);
    void MakeDistributionList();
    void DeleteSelectedUsers();
    void DeleteDistributionList();
    void ScanNode();

  private:
    void SelectionChanged();
    QStringList SelectedNames() const;
    void BuildMenu();
    NodePlace Place() const;

    MainState& state_;
    QString nodeDir_;
    PrintCommands* print_;
    QList<TimeBarUser> userList_;
    QListWidget* list_ = nullptr;
    QTabBar* tabs_ = nullptr;
    TimeBarChart* chart_ = nullptr;
    QLabel* problems_ = nullptr;
    QMenuBar* menu_ = nullptr;
    QPushButton* addAppt_ = nullptr;
    QPushButton* addToDo_ = nullptr;
    QDate month_;
    QDate clickedDay_;
    bool selecting_ = false;
    bool listsOnly_ = false;  // "Delete Distribution List" waits for the lists to be chosen
};

}  // namespace oravel
