#include "days/minute_tick.h"

#include <algorithm>

#include "platform/notify/desktop_notifier.h"
#include "store/main_state.h"
#include "store/record_ops.h"
#include "store/settings.h"

namespace oravel {

namespace {
constexpr qint64 kMinutesPerDay = 24 * 60;
constexpr char kAlertCaption[] = "An Alarm Has Occurred!";

void Run(const std::function<void()>& hook) {
    if (hook) hook();
}
}  // namespace

MinuteTick::MinuteTick(MainState& state, MinuteTickHooks hooks, AlertShower showAlert,
                       Notifier* notifier)
    : state_(state),
      hooks_(std::move(hooks)),
      showAlert_(std::move(showAlert)),
      notifier_(notifier),
      lastCheckedMinute_(MinuteNumber(state.files.host.Now()) - 1) {}

void MinuteTick::Tick() {
    // Alerts and lock waits let timer events run; a tick inside them would stack alerts.
    if (inTick_) return;
    inTick_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{inTick_};

    RefreshOnce();
    FlushFiles();
    if (hooks_.isMinimized && hooks_.isMinimized()) Run(hooks_.updateMinimizedCaption);
    SwitchDayAtMidnight();
    if (state_.alarms == QLatin1String("False")) {
        state_.files.host.SetPointer(Pointer::Default);
        // Nothing is owed should alarms come back on: the skipped minutes are not rung later.
        lastCheckedMinute_ = MinuteNumber(state_.files.host.Now());
        return;
    }
    RingAlarms();
    Run(hooks_.pollMessages);
}

void MinuteTick::RefreshOnce() {
    // The counter is never reset: the refresh happens once per run, and not at all with 0.
    ++refreshCounter_;
    if (refreshCounter_ != state_.netRefresh || state_.busy) return;
    Run(hooks_.fillAppointmentList);
    Run(hooks_.fillToDoList);
    if (ReadSetting(state_.files.place, Setting::RefreshPhonebk) == QLatin1String("-1"))
        Run(hooks_.reloadPhoneList);
}

void MinuteTick::FlushFiles() {
    CalendarFiles& files = state_.files;
    int failed = isam::code::Ok;
    for (isam::Handle handle : {files.appt, files.todo, files.phone}) {
        if (handle == isam::kNoHandle) continue;
        const int result = FlushFile(files, handle);
        if (failed == isam::code::Ok) failed = result;
    }
    if (failed != isam::code::Ok && failed != flushFailureShown_) ShowDbError(files.host, failed);
    flushFailureShown_ = failed;
}

void MinuteTick::SwitchDayAtMidnight() {
    // The view follows the new day when today was shown at the previous tick, even when that
    // tick was not the one at 23:59; another selected day stays selected.
    const QDate today = state_.files.host.Now().date();
    bool owed = false;
    if (todayShown_.isValid() && todayShown_ != today) {
        if (state_.busy) {
            owed = true;  // not under an open pop-up command; at the next tick instead
        } else {
            state_.selected = today;
            Run(hooks_.showToday);
        }
    }
    if (state_.selected == today) {
        Run(hooks_.showSelectedDay);  // the time on the "T&oday" button
        todayShown_ = today;
    } else if (!owed) {
        todayShown_ = QDate();
    }
}

void MinuteTick::RingAlarms() {
    Host& host = state_.files.host;
    const qint64 now = MinuteNumber(host.Now());
    // The minutes since the previous tick, so that a late tick (the machine slept, or a long
    // wait held the timer) rings each skipped alarm once; at most one day back. A clock set
    // back checks the current minute alone.
    qint64 first = now;
    if (now > lastCheckedMinute_)
        first = std::max(lastCheckedMinute_ + 1, now - kMinutesPerDay + 1);
    else if (now == lastCheckedMinute_)
        first = now + 1;  // this minute has rung already
    lastCheckedMinute_ = now;

    struct Due {
        qint64 minute;
        AlarmItem alarm;
    };
    QList<Due> due;
    for (qint64 minute = first; minute <= now; ++minute)
        for (AlarmItem& alarm : FindAlarmsAt(state_.files, AlarmKeyOfMinute(minute)))
            due.push_back({minute, std::move(alarm)});

    // Other copies of the program on the same set ring the same alarms: whichever claims an
    // alarm first rings it, once in the session.
    AlarmClaims claims(state_.files.place.dataDir);
    for (const auto& [minute, alarm] : due) {
        if (!claims.Claim(alarm.apptKey, minute, now)) continue;
        RingAlarmSound(host, state_.sound);
        const QString text = AlertText(host.Now().date(), alarm.record, state_.timeStyle);
        if (notifier_) notifier_->Notify(QString::fromLatin1(kAlertCaption), text);
        if (showAlert_) showAlert_(text, alarm.apptKey);
    }
}

}  // namespace oravel
