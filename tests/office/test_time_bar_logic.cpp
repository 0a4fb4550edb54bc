// The time bar's reads and geometry: each colleague's month read from the colleague's own file,
// the bars' places in the chart, the users' colours, and distribution lists by whole names.
#include <gtest/gtest.h>

#include "office/time_bar_logic.h"
#include "support/office_desk.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

using test::Desk;

void Write(Desk& desk, const QString& key, ApptRecord r) {
    r.Alarm_Time = ApptAlarmKey(r);
    ASSERT_EQ(desk.engine->VMXPut(desk.files.appt, key, ToFields(r), isam::put::Write), 0);
}

ApptRecord Appt(const QDate& day, const QString& start, const QString& end, int type = 1) {
    ApptRecord r;
    BlankAppt(r);
    r.Type = type;
    r.Date = StoredDate(day);
    r.Start_Time = start;
    r.End_Time = end;
    r.Description = "x";
    return r;
}

void WriteAppt(Desk& desk, const QDate& day, const QString& start, const QString& end) {
    const ApptRecord r = Appt(day, start, end);
    Write(desk, ApptRecordKey(r), r);
}

TEST(TimeBar, EachColleaguesMonthIsReadFromTheColleaguesOwnFile) {
    test::TempDir dir;
    Desk ann{dir.path(), "ann", "Ann"};
    Desk bob{dir.path(), "bob", "Bob"};
    ASSERT_TRUE(ann.Open());
    ASSERT_TRUE(bob.Open());
    const QDate feb1(1996, 2, 1);
    WriteAppt(ann, QDate(1996, 1, 31), "11:00 PM", "11:30 PM");  // the month before
    WriteAppt(ann, feb1, "09:00 AM", "10:30 AM");
    WriteAppt(ann, QDate(1996, 2, 29), "11:00 PM", "11:30 PM");  // the last day of a leap year
    WriteAppt(ann, QDate(1996, 3, 1), "12:00 AM", "01:00 AM");   // the month after
    WriteAppt(ann, QDate(1996, 2, 7), "03:00 PM", "02:00 PM");   // ends before it starts
    // A day title and day notes are not appointments.
    const ApptRecord title = Appt(QDate(1996, 2, 5), "12:00 AM", "12:00 AM", ApptType::DayTitle);
    Write(ann, ApptRecordKey(title), title);
    // An older key with a decimal comma.
    Write(ann, QString::number(DaySerial(QDate(1996, 2, 10))) + ",37500",
          Appt(QDate(1996, 2, 10), "09:00 AM", "09:45 AM"));
    WriteAppt(bob, QDate(1996, 2, 14), "01:00 PM", "02:00 PM");
    ann.Close();  // read through handles of the time bar's own

    const MonthBars annBars =
        ReadMonthBars(*bob.engine, bob.host, ann.files.place.dataDir, QDate(1996, 2, 20));
    ASSERT_EQ(annBars.code, 0) << annBars.problem.toStdString();
    EXPECT_EQ(
        annBars.bars,
        QList<DayBar>({{1, 9 * 60, 90}, {7, 15 * 60, 0}, {10, 9 * 60, 45}, {29, 23 * 60, 30}}));
    // The own set through its open handle.
    const MonthBars bobBars =
        ReadMonthBars(*bob.engine, bob.host, bob.files.place.dataDir, feb1, bob.files.appt);
    EXPECT_EQ(bobBars.bars, QList<DayBar>({{14, 13 * 60, 60}}));
    EXPECT_TRUE(ReadMonthBars(*bob.engine, bob.host, bob.files.place.dataDir, QDate(1996, 4, 1),
                              bob.files.appt)
                    .bars.isEmpty());
}

TEST(TimeBar, ASetThatCannotBeReadIsNeverAFreeMonth) {
    test::TempDir dir;
    auto engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    const MonthBars gone = ReadMonthBars(*engine, host, dir.path() + "/gone/", QDate(1996, 2, 1));
    EXPECT_EQ(gone.code, isam::code::Missing);
    EXPECT_TRUE(gone.problem.contains(dir.path() + "/gone/"));
    test::WriteAll(dir.file("appt.isd"), "not a data file at all, but long enough to be read");
    const MonthBars damaged = ReadMonthBars(*engine, host, dir.path(), QDate(1996, 2, 1));
    EXPECT_NE(damaged.code, 0);
    EXPECT_FALSE(damaged.problem.isEmpty());
}

TEST(TimeBar, BarsStandInTheirDayColumnAtTheirMinutes) {
    const QSizeF chart(350, 1500);  // 4 label columns + 31 days of 10 each; a minute a point
    EXPECT_EQ(DayColumnWidth(chart, 31), 10);
    struct Case {
        DayBar bar;
        QRectF rect;
    };
    for (const Case& c :
         {Case{{1, 0, 60}, {40, 30, 10, 60}}, Case{{31, 23 * 60, 60}, {340, 1410, 10, 60}},
          Case{{15, 9 * 60 + 30, 0}, {180, 600, 10, 0}}})
        EXPECT_EQ(BarRect(chart, 31, c.bar), c.rect) << c.bar.day;
    struct At {
        double x;
        int day;
    };
    for (const At& at :
         {At{0, 0}, At{39.9, 0}, At{40, 1}, At{49.9, 1}, At{50, 2}, At{349.9, 31}, At{350, 0}})
        EXPECT_EQ(DayAt(chart, 31, at.x), at.day) << at.x;
}

TEST(TimeBar, UsersAreColouredInListOrder) {
    const QList<std::pair<int, int>> colours = {{0, 9},   {5, 14}, {6, 1},
                                                {19, 14}, {20, 1}, {33, 14}};
    for (const auto& [position, colour] : colours)
        EXPECT_EQ(UserColor(position), colour) << position;
}

// A list selects its members by whole names: "JoAnn|Bob|" selects neither "Ann" nor "Bo".
TEST(TimeBar, DistributionListSelectsWholeMemberNames) {
    test::TempDir dir;
    auto engine = isam::CreateSqliteEngine();
    QStringList lines;
    for (const char* name : {"Ann", "JoAnn", "Bo", "bob", "Gone"}) {
        const QString d = dir.path() + "/" + name;
        if (QString(name) != "Gone") {
            ASSERT_TRUE(QDir().mkpath(d));
            ASSERT_EQ(engine->VMXCreate(d + "/" + kApptSet, 0, 0, 0, 0, kApptFormat), 0) << name;
        }
        lines << QString(name) + "\t" + d;
    }
    lines << "[Team]\tJoAnn|Bob|Gone|";
    const QList<TimeBarUser> users = TimeBarUsers(*engine, lines);
    ASSERT_EQ(users.size(), 6);
    EXPECT_FALSE(users[4].selectable);  // no appointment file
    EXPECT_TRUE(users[5].isList);
    EXPECT_EQ(ListMemberPositions(users, users[5].directory), QList<int>({1, 3}));
}

}  // namespace
}  // namespace oravel
