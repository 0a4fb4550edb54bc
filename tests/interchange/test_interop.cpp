// iCalendar between Oravel and other calendar programs: what Oravel exports is imported into
// calcurse and khal and their agendas are compared; what they write (calcurse's own export,
// the file khal keeps a new event in) is imported into Oravel. Each program runs with private
// configuration and data directories and the local zone of the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include "interchange/ical_export.h"
#include "interchange/ical_import.h"
#include "platform/fs/atomic_file.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

const QTimeZone kBerlin("Europe/Berlin");

class Interop : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFileSets());
        ApptRecord a = Appointment(QDate(2026, 3, 2), "09:30 AM", "Dentist, Dr. Vogel");
        a.End_Time = "10:15 AM";
        a.Notes = "Bring the card";
        a.Lead_Time = "00:30";
        WriteAppt(a);
        ApptRecord b = Appointment(QDate(2026, 3, 4), "02:00 PM", "Review; budget");
        b.End_Time = "03:30 PM";
        WriteAppt(b);
        ApptRecord title;
        BlankAppt(title);
        title.Type = ApptType::DayTitle;
        title.Date = StoredDate(QDate(2026, 3, 3));
        title.Start_Time = title.End_Time = "12:00 AM";
        title.Description = "Trade fair";
        WriteAppt(title);
        CalendarExportOptions o;
        o.zone = kBerlin;
        o.todos = false;
        const CalendarExport out = ExportCalendar(files, o);
        ASSERT_EQ(out.code, 0);
        exported = dir.file("oravel.ics");
        ASSERT_TRUE(WriteFileAtomically(exported, out.text));
    }

    // Runs a program in the test's private home; its standard output, or a failed test.
    QString Run(const QString& program, const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TZ", "Europe/Berlin");
        env.insert("HOME", dir.path());
        env.insert("XDG_CONFIG_HOME", dir.file("config"));
        env.insert("XDG_DATA_HOME", dir.file("data"));
        env.insert("LC_ALL", "C.UTF-8");
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString()
                          << " failed: " << p.readAllStandardError().toStdString();
            return {};
        }
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The import of `text` into an empty set, as preview lines.
    static QStringList ImportedLines(const QByteArray& text) {
        CalendarImportOptions o;
        o.today = QDate(2026, 3, 1);
        o.zone = kBerlin;
        const CalendarPlan plan = PlanCalendarImport(text, o);
        EXPECT_EQ(plan.refusal, QString());
        return CalendarPreviewLines(plan);
    }

    static QString Need(const char* program) {
        return QStandardPaths::findExecutable(QString::fromLatin1(program));
    }

    QString exported;
};

TEST_F(Interop, Calcurse) {
    const QString calcurse = Need("calcurse");
    if (calcurse.isEmpty()) GTEST_SKIP() << "calcurse is not installed (scripts/install-deps.sh)";
    const QString data = dir.file("calcurse");
    ASSERT_TRUE(QDir().mkpath(data));
    Run(calcurse, {"-D", data, "-C", data, "-q", "-i", exported});
    const QString agenda =
        Run(calcurse, {"-D", data, "-C", data, "-Q", "--filter-type", "cal", "--from", "03/01/2026",
                       "--days", "5", "--format-apt", "%(start:%Y-%m-%d %H:%M)-%(end:%H:%M) %m\\n",
                       "--format-event", "%m\\n"});
    QStringList items;
    for (const QString& line : agenda.split('\n'))
        if (!line.isEmpty() && !line.endsWith(':')) items.push_back(line.trimmed());
    EXPECT_EQ(items, QStringList({"2026-03-02 09:30-10:15 Dentist, Dr. Vogel", "Trade fair",
                                  "2026-03-04 14:00-15:30 Review; budget"}));

    // calcurse's own export, with an appointment of its own written in its data file.
    QFile apts(data + "/apts");
    ASSERT_TRUE(apts.open(QIODevice::Append));
    apts.write("03/06/2026 @ 08:00 -> 03/06/2026 @ 08:45 |Breakfast with Ida\n");
    apts.close();
    const QString theirs = Run(calcurse, {"-D", data, "-C", data, "-x"});
    EXPECT_EQ(ImportedLines(theirs.toUtf8()),
              QStringList({"Day title March 03, 2026 \"Trade fair\"",
                           "Appointment March 02, 2026 09:30 AM \"Dentist, Dr. Vogel\"",
                           "Appointment March 04, 2026 02:00 PM \"Review; budget\"",
                           "Appointment March 06, 2026 08:00 AM \"Breakfast with Ida\""}));
}

TEST_F(Interop, Khal) {
    const QString khal = Need("khal");
    if (khal.isEmpty()) GTEST_SKIP() << "khal is not installed (scripts/install-deps.sh)";
    const QString cal = dir.file("khal/cal");
    ASSERT_TRUE(QDir().mkpath(cal));
    const QString config = dir.file("khal/config");
    ASSERT_TRUE(WriteFileAtomically(
        config, ("[calendars]\n[[work]]\npath = " + cal +
                 "\ntype = calendar\n[locale]\n"
                 "timeformat = %H:%M\ndateformat = %Y-%m-%d\nlongdateformat = %Y-%m-%d\n"
                 "datetimeformat = %Y-%m-%d %H:%M\nlongdatetimeformat = %Y-%m-%d %H:%M\n"
                 "local_timezone = Europe/Berlin\ndefault_timezone = Europe/Berlin\n"
                 "[sqlite]\npath = " +
                 dir.file("khal/khal.db") + "\n")
                    .toUtf8()));
    Run(khal, {"-c", config, "import", "--batch", "-a", "work", exported});
    const QString agenda = Run(khal, {"-c", config, "list", "--format", "{start} {end} {title}",
                                      "--day-format", "", "2026-03-01", "5d"});
    QStringList items;
    for (const QString& line : agenda.split('\n'))
        if (!line.trimmed().isEmpty()) items.push_back(line.trimmed());
    EXPECT_EQ(items, QStringList({"2026-03-02 09:30 2026-03-02 10:15 Dentist, Dr. Vogel",
                                  "2026-03-03 2026-03-03 Trade fair",
                                  "2026-03-04 14:00 2026-03-04 15:30 Review; budget"}));

    // A new event as khal writes it into its calendar directory.
    const QStringList before = QDir(cal).entryList({"*.ics"}, QDir::Files);
    Run(khal, {"-c", config, "new", "-a", "work", "2026-03-05", "10:00", "11:30", "Team meeting"});
    QStringList made = QDir(cal).entryList({"*.ics"}, QDir::Files);
    for (const QString& f : before) made.removeAll(f);
    ASSERT_EQ(made.size(), 1);
    QFile file(cal + "/" + made[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(ImportedLines(file.readAll()),
              QStringList({"Appointment March 05, 2026 10:00 AM \"Team meeting\""}));
}

}  // namespace
}  // namespace oravel
