// The alert window on a real appointment file: its caption, message and place on the screen,
// and what "OK" and "Snooze" leave in the record, also when the record is gone or cannot be
// written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "days/alarm_logic.h"
#include "platform/text/datetext.h"
#include "support/calendar_set.h"
#include "ui/views/alarm_window.h"

namespace oravel {
namespace {

const QDate kDay(1996, 1, 5);

// Each test starts with one stored appointment, 11:55 PM to 11:59 PM with no lead time, held as
// its key and as the record read back, and a clock 40 seconds past its start.
class AlarmWindowTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        // A fatal failure inside a helper returns only from that helper; the macro makes SetUp
        // return too, before anything is written to files that did not open.
        ASSERT_NO_FATAL_FAILURE(OpenFileSets());
        ApptRecord r = Appointment(kDay, "11:55 PM", "Late call");
        r.End_Time = "11:59 PM";
        r.Lead_Time = "00:00";
        key = WriteAppt(r);
        // Read back instead of copied from r, so later comparisons use the fields, Alarm_Time
        // included, as the file returns them.
        original = Read(key);
        host.SetNow(QDateTime(kDay, QTime(23, 55, 40)));
    }

    ApptRecord Read(const QString& k) {
        ApptRecord r;
        ReadStored(files.appt, k, r);  // an empty record when there is none
        return r;
    }

    QString key;
    ApptRecord original;
};

// The alert shows its times in the clock's current style, whichever style stored them.
TEST(AlarmWindowTextTest, TimesFollowTheClockStyle) {
    SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        const char* start;
        const char* end;
        int timeStyle;
        const char* shown;
    };
    // Style 0 gives 12-hour text and style 1 gives 24-hour text. Either form may be stored, and
    // stored seconds are dropped: 18:00:00 becomes 06:00 PM or 18:00.
    const Case cases[] = {
        {"06:00 PM", "07:00 PM", 1, "18:00 - 19:00"},
        {"18:00:00", "19:30:00", 0, "06:00 PM - 07:30 PM"},
        {"18:00:00", "19:30:00", 1, "18:00 - 19:30"},
    };
    for (const Case& c : cases) {
        ApptRecord r;
        BlankAppt(r);
        r.Start_Time = c.start;
        r.End_Time = c.end;
        r.Description = "Call";
        EXPECT_EQ(AlertText(kDay, r, c.timeStyle),
                  QStringLiteral("January 05, 1996\n%1\nCall").arg(c.shown))
            << c.start << " style " << c.timeStyle;
    }
}

TEST_F(AlarmWindowTest, ShowsTheAlarmCentredAndOnTop) {
    AlarmWindow alert(files);
    alert.SetMessage(AlertText(kDay, original, 0));
    alert.SetTag(key);
    EXPECT_EQ(alert.objectName(), "Alert");
    EXPECT_EQ(alert.windowTitle(), "An Alarm Has Occurred!");
    EXPECT_TRUE(alert.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(alert.findChild<QLabel*>("AlertMsg")->text(),
              "January 05, 1996\n11:55 PM - 11:59 PM\nLate call");
    auto* ok = alert.findChild<QPushButton*>("Command1");
    auto* snooze = alert.findChild<QPushButton*>("Command2");
    ASSERT_TRUE(ok && snooze);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(snooze->text(), "Snooze");
    EXPECT_TRUE(ok->isDefault());  // Enter closes
    alert.show();
    // Pending show and move events are handled first, so the geometry read below is that of the
    // placed window.
    QApplication::processEvents();
    const QRect screen = alert.screen()->availableGeometry();
    // QRect::center() is a whole pixel, so a centred window can still be slightly off; horizontal
    // and vertical distance together may reach 4.
    EXPECT_LE((alert.frameGeometry().center() - screen.center()).manhattanLength(), 4);
    alert.close();
}

TEST_F(AlarmWindowTest, ButtonsCloseAndSnoozeMovesTheAlarm) {
    // Ten minutes after 11:55 PM is 00:05 of the next day, so the date part must move along with
    // the time.
    const QString snoozed = AlarmKeyOfMoment(QDateTime(kDay.addDays(1), QTime(0, 5)));
    struct Case {
        const char* button;
        bool deleted;   // the record was deleted while the alert was open
        bool readOnly;  // the file was opened read-only: the write fails
        QString alarm;  // Alarm_Time afterwards
    } cases[] = {
        {"Command1", false, false, original.Alarm_Time},
        {"Command2", false, false, snoozed},
        {"Command2", true, false, QString()},
        {"Command2", false, true, original.Alarm_Time},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.deleted ? " deleted" : "") +
                     (c.readOnly ? " read-only" : ""));
        // The previous case may have moved the alarm or deleted the record, so each case puts the
        // original back first.
        ASSERT_EQ(engine->VMXPut(files.appt, key, ToFields(original), isam::put::Write),
                  isam::code::Ok);
        if (c.deleted) {
            ASSERT_EQ(engine->VMXDelete(files.appt, key), isam::code::Ok);
        }
        // VMXOpen replaces files.appt with the read-only handle; the writable one is kept for the
        // checks and cases that follow.
        const isam::Handle writable = files.appt;
        if (c.readOnly) {
            ASSERT_EQ(engine->VMXOpen(files.place.dataDir + kApptSet, 0, isam::Read_Only_Shared,
                                      files.appt),
                      isam::code::Ok);
        }
        bool visible = false;
        // The callback runs while AlertWindowShower shows the alert, so the click comes after the
        // deletion or read-only reopening above.
        host.QueueDialog([&](QObject& dialog) {
            auto& alert = static_cast<AlarmWindow&>(dialog);
            EXPECT_EQ(alert.Tag(), key);
            alert.show();
            alert.findChild<QPushButton*>(c.button)->click();
            visible = alert.isVisible();
            return alert.result();
        });
        AlertWindowShower(files, nullptr)(AlertText(kDay, original, 0), key);
        EXPECT_FALSE(visible);
        // A deleted record and a failed write are both passed over without a message box.
        EXPECT_EQ(host.MessageTexts(), QStringList());
        if (c.readOnly) {
            EXPECT_EQ(engine->VMXClose(files.appt), isam::code::Ok);
            files.appt = writable;
        }
        // After a deletion this is an empty record, whose Alarm_Time equals QString(): Snooze must
        // not bring the record back.
        const ApptRecord after = Read(key);
        EXPECT_EQ(after.Alarm_Time, c.alarm);
        if (!c.deleted) {
            // Giving the copy its old alarm back lets one comparison cover the remaining fields.
            ApptRecord unchanged = after;
            unchanged.Alarm_Time = original.Alarm_Time;
            EXPECT_EQ(unchanged, original);  // only the alarm moves
        }
    }
}

}  // namespace
}  // namespace oravel
