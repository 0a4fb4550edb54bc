#pragma once
// The minute timer's work, in order: the one automatic refresh, flushing the data files, the
// minimized caption, the switch to the new day at midnight, the alarms of the minutes since
// the previous tick, and the message poll. The main window owns one and calls Tick() from
// Timer1; it acts on the window only through the hooks it fills in.

#include <QDate>
#include <QString>
#include <functional>

#include "days/alarm_logic.h"

namespace oravel {

struct MainState;
class Notifier;

// What the tick asks of the main window. An empty hook is skipped.
struct MinuteTickHooks {
    std::function<void()> fillAppointmentList;
    std::function<void()> fillToDoList;
    std::function<void()> reloadPhoneList;  // keeping its top line
    std::function<bool()> isMinimized;
    std::function<void()> updateMinimizedCaption;
    // The "T&oday" command: selects today and shows it (the tick sets state.selected first).
    std::function<void()> showToday;
    // The selected day's highlight and the "T&oday" button's caption (the time on today).
    std::function<void()> showSelectedDay;
    // Polls the shared node file for messages; run last, unless alarms are switched off.
    std::function<void()> pollMessages;
};

class MinuteTick {
  public:
    // `showAlert` shows one alert modally (AlertWindowShower in ui/views/alarm_window.h);
    // `notifier` may be null. The minute the tick is made in counts as not yet checked, so the
    // first tick also rings the alarms of the minute the program started in.
    MinuteTick(MainState& state, MinuteTickHooks hooks, AlertShower showAlert,
               Notifier* notifier = nullptr);

    // One tick of Timer1. A tick that comes while an earlier one is still showing its alerts
    // does nothing; the next tick catches up.
    void Tick();

    // Ticks counted for the automatic refresh.
    int RefreshCounter() const { return refreshCounter_; }

  private:
    void RefreshOnce();
    void FlushFiles();
    void SwitchDayAtMidnight();
    void RingAlarms();

    MainState& state_;
    MinuteTickHooks hooks_;
    AlertShower showAlert_;
    Notifier* notifier_ = nullptr;
    int refreshCounter_ = 0;
    qint64 lastCheckedMinute_ = 0;  // alarms up to this minute have rung
    QDate todayShown_;              // the day shown as today at the last tick, if any
    bool inTick_ = false;
    // The code of the flush failure last shown, so a storage that keeps failing is said once
    // rather than every minute; 0 once every flush succeeds again.
    int flushFailureShown_ = 0;
};

}  // namespace oravel
