// The minute timer's tick on a real appointment file with a settable clock: the order of its
// steps, the one automatic refresh, the midnight switch, which records ring and how often
// (also after a late tick), the sound, the desktop notification and the snooze.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

#include "days/alarm_logic.h"
#include "days/minute_tick.h"
#include "platform/notify/desktop_notifier.h"
#include "platform/text/datetext.h"
#include "store/main_state.h"
#include "store/settings.h"
#include "support/calendar_set.h"
#include "ui/views/alarm_window.h"

namespace oravel {
namespace {

// Drives the minute tick by hand: a test writes appointments, sets the host's clock, builds a tick
// and calls it, with no real timer running. The hooks and the alert recorder write into one log,
// so the order of steps can be compared as a list, while beeps, sounds and dialogs are read back
// from the host and desktop notes from the recording notifier. The clock must be set before the
// tick is built, because catching up starts from that moment. The last tests work directly on the
// claim file that keeps copies of the program from ringing the same alarm twice, once with a
// forked process.
struct RecordingNotifier : Notifier {
    struct Note {
        QString summary;
        QString body;
    };
    QList<Note> notes;
    void Notify(const QString& summary, const QString& body) override {
        notes.push_back({summary, body});
    }
};

// Day number 35069 in the stored keys, which is why literal keys further down begin with those
// digits.
const QDate kDay(1996, 1, 5);

// Tests pass seconds where they want to show that alarms go by the whole minute: 08:45:10 still
// rings an 08:45 alarm.
QDateTime At(const QDate& day, int hour, int minute, int second = 0) {
    return QDateTime(day, QTime(hour, minute, second));
}

class MinuteTickTest : public test::CalendarSetTest {
  protected:
    // The locale is pinned because alert texts such as "January 05, 1996" and "09:00 AM" are
    // compared literally. A failed assertion inside OpenFileSets only leaves that function, so it
    // is wrapped to stop the setup and with it the test.
    void SetUp() override {
        SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_NO_FATAL_FAILURE(OpenFileSets());
        host.SetNow(At(kDay, 8, 0));
        state.selected = kDay;
    }

    // Every hook writes its name into `log`; alerts are recorded with their tag.
    MinuteTickHooks LoggingHooks() {
        MinuteTickHooks hooks;
        // Keeps just the pointer to the name, which is fine for the string literals passed below
        // but would dangle for a temporary.
        auto logger = [this](const char* name) { return [this, name] { log << name; }; };
        hooks.fillAppointmentList = logger("fillAppointmentList");
        hooks.fillToDoList = logger("fillToDoList");
        hooks.reloadPhoneList = logger("reloadPhoneList");
        // Reads the member at call time, so a test can minimize or restore the window between two
        // ticks of the same object.
        hooks.isMinimized = [this] { return minimized; };
        hooks.updateMinimizedCaption = logger("updateMinimizedCaption");
        hooks.showToday = logger("showToday");
        hooks.showSelectedDay = logger("showSelectedDay");
        hooks.pollMessages = logger("pollMessages");
        return hooks;
    }

    // A tick made now, showing alerts through the recorder (or the real window). Each is a
    // copy of the program in a desktop session of its own, unless `sameSession`.
    void MakeTick(bool realAlert = false, bool sameSession = false) {
        // Without a fresh session a second tick object in one test would find the alarms already
        // claimed by the first and stay silent.
        if (!sameSession) NewSession();
        AlertShower shower = [this](const QString& text, const QString& key) {
            log << "alert";
            alertTexts << text;
            alertKeys << key;
        };
        // The real window appears as a dialog of the host, so a test using it queues its clicks
        // beforehand. Nothing is written to alertKeys in this mode.
        if (realAlert) shower = AlertWindowShower(files, nullptr);
        // Replaces and destroys an earlier tick. A test that needs two at once must move the first
        // out of the member before calling again.
        tick = std::make_unique<MinuteTick>(state, LoggingHooks(), shower, &notifier);
    }

    // The runtime directory where the copies of one session claim the alarms they ring.
    void NewSession() {
        // The counter gives each session its own directory, as in runtime-1 and runtime-2, so no
        // claim carries over.
        const QString runtime = dir.path() + QString("/runtime-%1").arg(++sessions);
        ASSERT_TRUE(QDir().mkpath(runtime));
        // The variable belongs to the whole process and stays set until the next session replaces
        // it.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }

    // The clock moves first, since the tick takes the current minute from the host. Times may jump
    // over minutes, which is how the late ticks are made.
    void TickAt(const QDateTime& now) {
        host.SetNow(now);
        tick->Tick();
    }

    // Returns the record's key, which the alert recorder later reports for the same appointment.
    // With the default lead time the alarm falls on the start itself; "00:15" moves it a quarter
    // of an hour earlier.
    QString Appt(const QDate& day, const QString& start, const QString& description,
                 const QString& lead = "00:00", int type = ApptType::Appt) {
        ApptRecord r;
        BlankAppt(r);
        r.Type = type;
        r.Date = StoredDate(day);
        r.Start_Time = start;
        // End equals start, so the expected alert texts show the same time twice, as in "09:00 AM
        // - 09:00 AM".
        r.End_Time = start;
        r.Description = description;
        r.Lead_Time = lead;
        return WriteAppt(r);
    }

    // A record of any type stored under `key` with the alarm key of `alarm`.
    void RecordWithAlarm(int type, const QString& key, const QDateTime& alarm) {
        ApptRecord r;
        BlankAppt(r);
        r.Type = type;
        r.Date = StoredDate(alarm.date());
        r.Description = "not an appointment";
        // Sets the alarm key by hand, so a record that is no appointment can sit at the same alarm
        // minute as a real one.
        r.Alarm_Time = AlarmKeyOfMoment(alarm);
        ASSERT_EQ(engine->VMXPut(files.appt, key, ToFields(r), isam::put::Write), isam::code::Ok);
    }

    // Looks the record up by its exact key in index 0. It uses EXPECT because the fatal gtest
    // assertions cannot be used in a function that returns a value.
    ApptRecord Read(const QString& key) {
        QString indexKey, primaryKey;
        isam::Fields fields;
        ApptRecord r;
        EXPECT_EQ(engine->VMXGet(files.appt, 0, isam::op::Exact, key, indexKey, primaryKey, fields),
                  isam::code::Ok);
        FromFields(fields, r);
        return r;
    }

    // Declared before the tick, as is the notifier: members are destroyed in reverse order, so the
    // tick goes before the objects it was given.
    MainState state{files};
    RecordingNotifier notifier;
    std::unique_ptr<MinuteTick> tick;
    QStringList log;
    QStringList alertTexts;
    QStringList alertKeys;
    bool minimized = false;
    int sessions = 0;
};

// The key the tick looks for is the key the appointment dialog stores, at every minute.
TEST(AlarmKeys, MinuteKeyMatchesTheStoredAlarmKey) {
    // All 1440 minutes are tried because the key is a day fraction cut to five decimals and
    // compared as text. One different rounding, say .39583 against .39584 for 09:30, would silence
    // that minute. The 37 seconds on one side must drop out.
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const QDateTime moment = At(kDay, minute / 60, minute % 60, 37);
        const QString stored = AlarmKey(SerialFromDateTime(At(kDay, minute / 60, minute % 60)), "");
        ASSERT_EQ(AlarmKeyOfMoment(moment), stored) << minute;
    }
}

// Seconds are dropped before the ten minutes are added: 10:30:59 gives 10:40, not 10:41. The last
// case carries over the year as well, from 23:59 on 31 December to 00:09 on 1 January.
TEST(AlarmKeys, SnoozeIsTenMinutesLaterCarryingIntoTheNextDay) {
    struct Case {
        QDateTime now;
        QDateTime expected;
    } cases[] = {
        {At(kDay, 10, 30, 59), At(kDay, 10, 40)},
        {At(kDay, 12, 55), At(kDay, 13, 5)},
        {At(kDay, 23, 50), At(kDay.addDays(1), 0, 0)},
        {At(kDay, 23, 55), At(kDay.addDays(1), 0, 5)},
        {At(QDate(1996, 12, 31), 23, 59), At(QDate(1997, 1, 1), 0, 9)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SnoozedAlarmKey(c.now), AlarmKeyOfMoment(c.expected))
            << c.now.toString().toStdString();
}

TEST_F(MinuteTickTest, StepsRunInOrderAndTheRefreshHappensOnce) {
    // The refresh is due when the tick counter reaches this number, so here it belongs to the
    // second tick, at 08:02.
    state.netRefresh = 2;
    // Exactly this value lets the refresh reload the telephone list too.
    WriteSetting(files.place, Setting::RefreshPhonebk, "-1");
    minimized = true;
    Appt(kDay, "08:02 AM", "Standup");
    MakeTick();

    TickAt(At(kDay, 8, 1));
    EXPECT_EQ(log, QStringList({"updateMinimizedCaption", "showSelectedDay", "pollMessages"}));
    log.clear();
    TickAt(At(kDay, 8, 2));
    // The lists are refilled before the day is drawn, and the alert comes before the polling.
    EXPECT_EQ(log,
              QStringList({"fillAppointmentList", "fillToDoList", "reloadPhoneList",
                           "updateMinimizedCaption", "showSelectedDay", "alert", "pollMessages"}));
    log.clear();
    minimized = false;
    TickAt(At(kDay, 8, 3));
    EXPECT_EQ(log, QStringList({"showSelectedDay", "pollMessages"}));
    // The counter runs on after the refresh. It is past 2 for good, which is what makes the
    // refresh happen once.
    EXPECT_EQ(tick->RefreshCounter(), 3);
}

// With 1 the refresh is due at the first tick, where the window is busy. By the second tick the
// counter has moved on to 2 and no longer matches, so the refresh is dropped and not postponed.
// With 0 no counted tick matches.
TEST_F(MinuteTickTest, RefreshIsSkippedForGoodWhenBusyAtItsTickAndNeverWithZero) {
    for (int netRefresh : {0, 1}) {
        log.clear();
        state.netRefresh = netRefresh;
        state.busy = netRefresh == 1;
        MakeTick();
        TickAt(At(kDay, 8, 1));
        state.busy = false;
        TickAt(At(kDay, 8, 2));
        EXPECT_FALSE(log.contains("fillAppointmentList")) << netRefresh;
        // Without "-1" in Refresh_Phonebk the telephone list is never reloaded.
        EXPECT_FALSE(log.contains("reloadPhoneList"));
    }
}

// The setting is compared as exact text: "false" in lower case and an empty value both leave
// alarms and polling on. The same setting governs the two, so one expected value serves both
// checks.
TEST_F(MinuteTickTest, OnlyExactlyFalseSwitchesAlarmsAndPollingOff) {
    struct Case {
        const char* alarms;
        bool rings;
    } cases[] = {{"False", false}, {"false", true}, {"True", true}, {"", true}};
    for (const Case& c : cases) {
        log.clear();
        host.ClearRecords();
        state.alarms = c.alarms;
        host.SetNow(At(kDay, 9, 0));
        if (c.rings) Appt(kDay, "09:01 AM", "Call");
        MakeTick();
        TickAt(At(kDay, 9, 1));
        EXPECT_EQ(log.contains("alert"), c.rings) << c.alarms;
        EXPECT_EQ(log.contains("pollMessages"), c.rings) << c.alarms;
        if (!c.rings) {
            EXPECT_EQ(host.CurrentPointer(), Pointer::Default);
            EXPECT_EQ(host.Beeps(), 0);
        }
    }
}

// The early record has its start key at 09:00 but its alarm key at 08:45, so the tick has to
// search by alarm and not by start. The day title and the day notes carry that same alarm key and
// must stay silent because of their type.
TEST_F(MinuteTickTest, SeveralAppointmentsRingOneAfterAnotherAndOthersNever) {
    // Both ring at 08:45: one by its lead time, one at its start.
    const QString early = Appt(kDay, "09:00 AM", "Board meeting", "00:15");
    const QString plain = Appt(kDay, "08:45 AM", "Coffee");
    Appt(kDay, "08:46 AM", "Later");
    ASSERT_NO_FATAL_FAILURE(RecordWithAlarm(ApptType::DayTitle, "35069.00000", At(kDay, 8, 45)));
    ASSERT_NO_FATAL_FAILURE(RecordWithAlarm(ApptType::DayNotes, "35069", At(kDay, 8, 45)));
    host.SetNow(At(kDay, 8, 44));
    MakeTick();

    // Still the minute 08:44, so an alarm 30 seconds ahead does not ring yet.
    TickAt(At(kDay, 8, 44, 30));
    EXPECT_TRUE(alertKeys.isEmpty());
    TickAt(At(kDay, 8, 45, 10));
    ASSERT_EQ(alertKeys.size(), 2);
    EXPECT_TRUE(alertKeys.contains(early) && alertKeys.contains(plain));
    // Two alarms of one minute may come in either order, so the position is looked up. Texts, keys
    // and desktop notes share it.
    const int board = alertKeys.indexOf(early);
    EXPECT_EQ(alertTexts[board], "January 05, 1996\n09:00 AM - 09:00 AM\nBoard meeting");
    EXPECT_EQ(host.Beeps(), 2);  // no Sound set: one beep per alarm
    // The same texts reach the desktop, one note per alarm.
    ASSERT_EQ(notifier.notes.size(), 2);
    EXPECT_EQ(notifier.notes[board].summary, "An Alarm Has Occurred!");
    EXPECT_EQ(notifier.notes[board].body, alertTexts[board]);
}

TEST_F(MinuteTickTest, SoundFilePlaysOtherwiseBeep) {
    struct Case {
        const char* sound;
        int beeps;
        QStringList played;
    } cases[] = {{"", 1, {}}, {"/usr/share/sounds/ring.wav", 0, {"/usr/share/sounds/ring.wav"}}};
    for (const Case& c : cases) {
        // Forgets the beep of the first round, which would spoil the zero expected once a sound
        // file is set.
        host.ClearRecords();
        state.sound = c.sound;
        host.SetNow(At(kDay, 11, 0));
        Appt(kDay, "11:01 AM", QString("Ring ") + c.sound);
        MakeTick();
        TickAt(At(kDay, 11, 1));
        EXPECT_EQ(host.Beeps(), c.beeps) << c.sound;
        EXPECT_EQ(host.PlayedSounds(), c.played) << c.sound;
    }
}

// A tick covers every minute since the last one handled, up to one day back, and rings what it
// finds from oldest to newest.
TEST_F(MinuteTickTest, LateTickRingsSkippedMinutesOnceEach) {
    const QDate yesterday = kDay.addDays(-1);
    const QString tooOld = Appt(yesterday, "10:09 AM", "A day ago to the minute");
    const QString dayAgo = Appt(yesterday, "10:10 AM", "Within the day");
    const QString first = Appt(kDay, "10:02 AM", "First");
    const QString second = Appt(kDay, "10:05 AM", "Second");
    const QString third = Appt(kDay, "10:07 AM", "Third");
    host.SetNow(At(kDay, 10, 0));
    MakeTick();

    TickAt(At(kDay, 10, 1));
    EXPECT_TRUE(alertKeys.isEmpty());
    // Covers 10:02 to 10:06, which takes in the alarms of 10:02 and 10:05 but not the one of
    // 10:07.
    TickAt(At(kDay, 10, 6));  // slept from 10:01 to 10:06
    EXPECT_EQ(alertKeys, QStringList({first, second}));
    TickAt(At(kDay, 10, 7));
    EXPECT_EQ(alertKeys, QStringList({first, second, third}));
    // The minute 10:07 is already handled, so a second tick inside it must find nothing new.
    TickAt(At(kDay, 10, 7, 58));  // an early timer within the same minute
    EXPECT_EQ(alertKeys, QStringList({first, second, third}));

    // After two days asleep only the last day's minutes are caught up.
    alertKeys.clear();
    TickAt(At(kDay, 10, 8));
    // From here to 10:09 today is a day and five minutes. The limit of 1440 minutes makes the
    // search begin at 10:10 yesterday, so dayAgo just falls inside and tooOld, at 10:09, just
    // outside.
    host.SetNow(At(yesterday, 10, 4));
    // The new session is also what lets first, second and third ring again.
    MakeTick();
    TickAt(At(kDay, 10, 9));
    EXPECT_EQ(alertKeys, QStringList({dayAgo, first, second, third}));
    EXPECT_FALSE(alertKeys.contains(tooOld));
}

TEST_F(MinuteTickTest, TickDuringAnOpenAlertDoesNothingAndIsCaughtUp) {
    const QString first = Appt(kDay, "02:00 PM", "First");
    const QString second = Appt(kDay, "02:01 PM", "Second");
    host.SetNow(At(kDay, 13, 59));
    // Needed here because this tick is built without MakeTick, which would otherwise open the
    // session.
    NewSession();
    // The alert callback calls the tick again from inside, as a timer can while a dialog runs its
    // own event loop. The inner call must return at once, or a second alert would open on top of
    // the first.
    tick = std::make_unique<MinuteTick>(
        state, LoggingHooks(),
        [this](const QString&, const QString& key) {
            alertKeys << key;
            // The timer fires while the first alert is open.
            if (alertKeys.size() == 1) TickAt(At(kDay, 14, 1));
            // The inner call left the clock at 14:01, so the alert closes at 14:02. The outer tick
            // must still count only 14:00 as handled; otherwise the alarm of 14:01 would be lost.
            host.AdvanceSeconds(60);
        },
        &notifier);
    TickAt(At(kDay, 14, 0));
    EXPECT_EQ(alertKeys, QStringList({first}));
    TickAt(At(kDay, 14, 2));
    EXPECT_EQ(alertKeys, QStringList({first, second}));
}

// The switch depends on the day shown before midnight and not on a tick at exactly 00:00: going
// from 23:57 to 00:03 still switches. A user looking at a day three days ahead keeps it.
TEST_F(MinuteTickTest, MidnightSwitchesOnlyWhenTodayWasShown) {
    struct Case {
        QDate selected;
        QTime lastTickBefore;  // the tick before midnight
        QTime firstTickAfter;
        bool switches;
    } cases[] = {
        {kDay, QTime(23, 59), QTime(0, 0), true},
        {kDay, QTime(23, 57), QTime(0, 3), true},  // the 23:59 tick never came
        {kDay.addDays(3), QTime(23, 59), QTime(0, 0), false},
    };
    for (const Case& c : cases) {
        log.clear();
        state.selected = c.selected;
        state.timeStyle = 1;
        // Starts a minute early so that the tick before midnight is an ordinary one with a single
        // new minute.
        host.SetNow(QDateTime(kDay, c.lastTickBefore).addSecs(-60));
        MakeTick();
        TickAt(QDateTime(kDay, c.lastTickBefore));
        TickAt(QDateTime(kDay.addDays(1), c.firstTickAfter));
        EXPECT_EQ(log.contains("showToday"), c.switches)
            << c.lastTickBefore.toString().toStdString();
        EXPECT_EQ(state.selected, c.switches ? kDay.addDays(1) : c.selected);
    }
}

// Unlike the automatic refresh, a day switch that meets a busy window stays due: it is skipped at
// 00:00 and made up at 00:01.
TEST_F(MinuteTickTest, MidnightSwitchWaitsForABusyWindow) {
    MakeTick();
    TickAt(At(kDay, 23, 59));
    state.busy = true;
    TickAt(At(kDay.addDays(1), 0, 0));
    EXPECT_FALSE(log.contains("showToday"));
    EXPECT_EQ(state.selected, kDay);
    state.busy = false;
    TickAt(At(kDay.addDays(1), 0, 1));
    EXPECT_TRUE(log.contains("showToday"));
    EXPECT_EQ(state.selected, kDay.addDays(1));
}

TEST_F(MinuteTickTest, SnoozeAcrossMidnightRingsAgainNextDay) {
    const QString key = Appt(kDay, "11:55 PM", "Late call");
    host.SetNow(At(kDay, 23, 54));
    MakeTick(true);
    QString shownText;
    // The host runs this function in place of the user when the alert opens during the tick below,
    // so the captured text is filled only after that tick.
    host.QueueDialog([&](QObject& dialog) {
        shownText = dialog.findChild<QLabel*>("AlertMsg")->text();
        dialog.findChild<QPushButton*>("Command2")->click();  // Snooze
        return 1;
    });
    TickAt(At(kDay, 23, 55, 20));
    ASSERT_EQ(host.ShownDialogs(), QStringList({"Alert"}));
    EXPECT_EQ(shownText, "January 05, 1996\n11:55 PM - 11:55 PM\nLate call");
    const ApptRecord snoozed = Read(key);
    // The snooze counts from the current minute: 23:55:20 becomes 00:05 of the next day. Only the
    // alarm key moves; start and lead time keep their values, so the appointment itself stays at
    // 11:55 PM.
    EXPECT_EQ(snoozed.Alarm_Time, AlarmKeyOfMoment(At(kDay.addDays(1), 0, 5)));
    EXPECT_EQ(snoozed.Start_Time, "11:55 PM");
    EXPECT_EQ(snoozed.Lead_Time, "00:00");

    // Quiet until 00:05 of the next day, then once more; OK leaves the alarm where it is.
    host.QueueDialog([](QObject& dialog) {
        dialog.findChild<QPushButton*>("Command1")->click();
        return 1;
    });
    TickAt(At(kDay.addDays(1), 0, 4));
    EXPECT_EQ(host.ShownDialogs().size(), 1);
    // Same record, but a new alarm minute, so the claim made at 23:55 does not hold it back.
    TickAt(At(kDay.addDays(1), 0, 5));
    EXPECT_EQ(host.ShownDialogs().size(), 2);
    // OK writes no new alarm key. The next tick is quiet because the minute 00:05 has been
    // handled.
    EXPECT_EQ(Read(key).Alarm_Time, snoozed.Alarm_Time);
    TickAt(At(kDay.addDays(1), 0, 6));
    EXPECT_EQ(host.ShownDialogs().size(), 2);
}

// Two copies of the program on one set in one session: the first to come to an alarm rings it,
// the other passes it over, and a snoozed alarm rings again in whichever copy comes first.
TEST_F(MinuteTickTest, TwoCopiesOnOneSetRingEachAlarmOnce) {
    const QString first = Appt(kDay, "09:30 AM", "Dentist");
    // Starts at 09:45 with a quarter of an hour of lead, so it rings at 09:30 together with the
    // first.
    const QString second = Appt(kDay, "09:45 AM", "Call the office", "00:15");
    host.SetNow(At(kDay, 9, 29));
    MakeTick();
    std::unique_ptr<MinuteTick> copyA = std::move(tick);
    // Keeps the runtime directory of copy A. With a session of its own, copy B would see no claims
    // and ring both alarms again.
    MakeTick(false, true);
    std::unique_ptr<MinuteTick> copyB = std::move(tick);

    host.SetNow(At(kDay, 9, 30, 5));
    copyA->Tick();
    copyB->Tick();
    EXPECT_EQ(alertKeys.size(), 2);
    EXPECT_TRUE(alertKeys.contains(first) && alertKeys.contains(second));
    EXPECT_EQ(notifier.notes.size(), 2);
    EXPECT_EQ(host.Beeps(), 2);

    // Ten minutes from 09:31 gives 09:41. This time copy B ticks first and wins the alarm, so the
    // right to ring is not tied to the copy that rang before.
    ASSERT_EQ(SnoozeAlarm(files, first, At(kDay, 9, 31)), isam::code::Ok);
    alertKeys.clear();
    host.SetNow(At(kDay, 9, 41, 2));
    copyB->Tick();
    copyA->Tick();
    EXPECT_EQ(alertKeys, QStringList{first});
    // The notes are not cleared between the two rounds: two from before and one more now.
    EXPECT_EQ(notifier.notes.size(), 3);
}

// Works on claim files alone, without a calendar set. The directory member comes first because the
// initializer of the runtime path already creates a folder in it.
class AlarmClaimsTest : public ::testing::Test {
  protected:
    QString SetDir(const QString& name) {
        const QString path = dir.file(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    // Gives an empty array when the file cannot be opened, so a comparison fails on content
    // instead of stopping the test.
    QByteArray FileOf(const AlarmClaims& claims) {
        QFile f(claims.FilePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    test::TempDir dir;
    const QString runtime = SetDir("runtime");
    const qint64 now = MinuteNumber(At(kDay, 9, 30));
};

TEST_F(AlarmClaimsTest, AnAlarmIsClaimedOncePerSetWhateverPathNamesIt) {
    const QString setA = SetDir("office");
    const QString setB = SetDir("home");
    ASSERT_TRUE(QFile::link(setA, dir.file("office-link")));
    AlarmClaims a(setA, runtime);
    // Reaches the first set through a parent step, a link and a trailing slash. Two copies started
    // with different spellings of a path must still share one claim file.
    AlarmClaims sameSet(dir.file("home/../office-link") + "/", runtime);
    AlarmClaims otherSet(setB, runtime);
    EXPECT_EQ(a.FilePath(), sameSet.FilePath());
    EXPECT_NE(a.FilePath(), otherSet.FilePath());
    EXPECT_TRUE(a.FilePath().startsWith(runtime + "/"));

    struct Step {
        AlarmClaims* claims;
        const char* key;
        qint64 minute;
        bool rings;
    } steps[] = {
        {&a, "35069.39583", now, true},
        {&sameSet, "35069.39583", now, false},      // the other copy on the same set
        {&a, "35069.39583", now, false},            // this copy, again
        {&otherSet, "35069.39583", now, true},      // another set rings on its own
        {&sameSet, "35069.39584", now, true},       // another appointment of the same minute
        {&sameSet, "35069.39583", now + 10, true},  // the same one, snoozed
        {&a, "35069.39583", now + 10, false},
    };
    // A claim is the pair of key and alarm minute within one set. The steps build on each other,
    // so their order matters: the snoozed alarm is new at ten minutes later, then taken at once
    // for the other object.
    for (const Step& step : steps)
        EXPECT_EQ(step.claims->Claim(step.key, step.minute, now), step.rings)
            << step.key << " " << step.minute - now;
    // The claim file must not be readable by the group or by others.
    EXPECT_EQ(QFileInfo(a.FilePath()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

// The first two claims are made as if at their own time, so they are accepted. By the later calls
// one is 1441 minutes old and is dropped, the other exactly 1440 and is kept.
TEST_F(AlarmClaimsTest, OldAndDamagedClaimsAreDropped) {
    AlarmClaims claims(SetDir("set"), runtime);
    EXPECT_TRUE(claims.Claim("old", now - 24 * 60 - 1, now - 24 * 60 - 1));
    EXPECT_TRUE(claims.Claim("day", now - 24 * 60, now - 24 * 60));
    // A space separates minute and key and a newline ends a claim, so both have to be encoded to
    // come back as one key.
    EXPECT_TRUE(claims.Claim("a b\nc", now, now));
    {
        // The inner block closes the file, which puts the damaged lines on disk before the next
        // claim reads it.
        QFile f(claims.FilePath());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("garbage\n" + QByteArray::number(now) + " cut");  // a copy killed mid-write
    }
    EXPECT_TRUE(claims.Claim("new", now, now));
    const QList<QByteArray> lines = FileOf(claims).split('\n');
    // Each claim ends with a newline, hence the empty last piece of the split.
    EXPECT_EQ(lines, (QList<QByteArray>{QByteArray::number(now - 24 * 60) + " day",
                                        QByteArray::number(now) + " a%20b%0Ac",
                                        QByteArray::number(now) + " new", ""}));
    EXPECT_FALSE(claims.Claim("day", now - 24 * 60, now));
    EXPECT_FALSE(claims.Claim("a b\nc", now, now));

    // Without a usable claim file the alarm rings: better twice than never.
    AlarmClaims nowhere(SetDir("set"), dir.file("no such directory"));
    EXPECT_TRUE(nowhere.Claim("k", now, now));
    // The second call wins as well, since nothing could be recorded by the first.
    EXPECT_TRUE(nowhere.Claim("k", now, now));
}

// Two processes claiming the same alarms at the same time: each alarm is won exactly once.
TEST_F(AlarmClaimsTest, TwoProcessesClaimingAtOnceWinEachAlarmOnce) {
    const QString set = SetDir("shared");
    constexpr int kAlarms = 200;  // fits an exit status
    // Builds its claims object after the fork, one in each process, so the two meet only through
    // the file.
    auto claimAll = [&] {
        AlarmClaims claims(set, runtime);
        int won = 0;
        for (int i = 0; i < kAlarms; ++i)
            if (claims.Claim(QString::number(i), now, now)) ++won;
        return won;
    };
    // The pipe is the starting gate: the child blocks in read until the parent writes one byte.
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char c;
        // With its own copy of the write end open, the child would wait forever if the parent died
        // before writing.
        close(go[1]);
        const bool started = read(go[0], &c, 1) == 1;
        // Leaves without destructors or exit handlers, which would otherwise remove the shared
        // temporary directory under the parent. 255 marks a failed start and cannot be mistaken
        // for a count of up to 200.
        _exit(started ? claimAll() : 255);
    }
    close(go[0]);
    ASSERT_EQ(write(go[1], "x", 1), 1);  // both start together
    close(go[1]);
    const int parentWon = claimAll();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int childWon = WEXITSTATUS(status);
    // An alarm won twice makes the sum larger than 200, an alarm won by neither makes it smaller.
    EXPECT_EQ(parentWon + childWon, kAlarms) << parentWon << " + " << childWon;
    // One line per alarm also shows that neither process wrote over the other's claims.
    EXPECT_EQ(FileOf(AlarmClaims(set, runtime)).count('\n'), kAlarms);
}

}  // namespace
}  // namespace oravel
