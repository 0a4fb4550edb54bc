#pragma once
// The main window (`Vantorix`): the start-up sequence, the two bands of panes in splitters, the
// menus, the minute timer, the minimized caption and the shutdown. It owns the program-wide
// state for the whole run and lends it to the panes and dialogs.

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "platform/notify/desktop_notifier.h"
#include "store/main_state.h"
#include "ui/schedule/schedule_context.h"
#include "ui/setup/calendar_set_dialog.h"

class QAction;
class QMenu;
class QProcess;
class QSplitter;
class QStackedWidget;

namespace oravel {
class PrintCommands;
}
class QTimer;

namespace oravel {

class DayPanes;
class IdleFileCheck;
class RequestLogic;
class RequestService;
class InstanceLock;
class MinuteTick;
class OfficeCommands;
class PhonePane;

class MainWindow : public QMainWindow, public CalendarSetSwitch {
    Q_OBJECT
  public:
    MainWindow(MainState& state, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs the start-up sequence on the set in `dataDir` and shows the window. Throws
    // EndProgram where the program must end (a cancelled password prompt, a second copy in an
    // exclusive mode, a refused conversion). `instanceLock` tells about other running copies;
    // null means none.
    void Start(const QString& dataDir, const InstanceLock* instanceLock);

    // Closes the data files of the set; `showErrors` reports failed closes.
    void CloseDataFiles(bool showErrors);
    // Opens the import window on an iCalendar or vCard file (`oravel --import FILE`).
    void ImportInterchangeFile(const QString& path);

    // CalendarSetSwitch
    void SwitchToSet(const QString& directory) override;
    void MinimizeMainWindow() override;
    QString SetOwner() const override { return state_.owner; }
    void PollMessages() override;

    DayPanes* dayPanes() const { return dayPanes_; }
    PhonePane* phonePane() const { return phonePane_; }

    // The minute timer's work (also called by tests).
    void MinuteTick();
    // Pane sizes and window geometry from the settings, as at start-up.
    void ApplySavedLayout();
    // The captions of the window: normal or minimized.
    void UpdateCaption();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct InterchangeContext Interchange();
    friend class VantorixBackupLink;
    friend class VantorixSearchLink;
    // The search window in the mode of `code` ("Appt", "Todo", "Phone").
    void ShowSearchWindow(const QString& code);
    void BuildPanes();
    void BuildMenus();
    void BuildToolMenu();
    void ReadDisplaySettings();
    void OpenSetOfDirectory(const QString& directory);
    void RefillViews();
    void ShowCalendarSetDialog(bool localRole);
    void SaveScreenLayout();
    void ResetScreenLayout();
    void AddNewTool();
    void StartCompanion(const QString& mode, const QString& contact);
    void ShowHelp();
    void ShowAbout();
    void ShowReportWindow();
    void AdvanceSpinningTop();
    void SetExtendedSelection(bool extended);
    void InstallScheduleDialogs();
    void StartMinuteTick();
    void RefillDayViews(const QString& todoKey = QString());
    void ShowCalendarWindow();
    void ShowPreferences();
    void ShowBackupWindow(bool restore);
    void StartRequestService();
    void CheckFilesSlice();

    MainState& state_;
    DayPanes* dayPanes_ = nullptr;
    PhonePane* phonePane_ = nullptr;
    QSplitter* bands_ = nullptr;
    QSplitter* calendarBand_ = nullptr;
    QStackedWidget* monthPlace_ = nullptr;  // the month grid, or the user directory
    QSplitter* lowerBand_ = nullptr;
    QTimer* timer1_ = nullptr;
    QTimer* timer2_ = nullptr;
    QTimer* fileCheckTimer_ = nullptr;  // the idle damage check, a slice per tick
    std::unique_ptr<IdleFileCheck> fileCheck_;

    QMenu* toolsMenu_ = nullptr;
    QAction* toolsMenuAction_ = nullptr;
    QAction* addToolAction_ = nullptr;
    QAction* toolSeparator_ = nullptr;
    QList<QAction*> toolActions_;
    QAction* accessoriesMenuAction_ = nullptr;
    QList<QAction*> setCommands_;  // disabled in a second copy
    QPointer<QProcess> toolEditor_;
    ScheduleContext scheduleContext_;
    std::unique_ptr<oravel::MinuteTick> minuteTick_;
    DesktopNotifier notifier_;
    std::unique_ptr<RequestLogic> requests_;
    std::unique_ptr<PrintCommands> print_;
    RequestService* requestService_ = nullptr;
    OfficeCommands* office_ = nullptr;  // the user directory, the message poll, the time bar
    QString nodeDir_;                   // computed once per run
    bool closing_ = false;
};

}  // namespace oravel
