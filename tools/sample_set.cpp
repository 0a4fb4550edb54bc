// Fills a calendar set with sample appointments, day titles, to-do items and listings, for
// trying the program out and for screenshots:
//
//   oravel_sample_set DIRECTORY [LISTINGS]
//
// The directory is created when missing; records go in next to what is there. Dates are laid
// around today.
#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <cstdio>

#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/records.h"

using namespace oravel;

namespace {

// Sixteen first names and twenty last names make 320 different pairs; main relies on that number
// when it starts adding a suffix to listings.
const char* kFirst[] = {"John",  "Mary",  "Peter",  "Susan", "Paul",  "Linda", "Mark",  "Karen",
                        "David", "Nancy", "Steven", "Betty", "Brian", "Helen", "Kevin", "Sandra"};
const char* kLast[] = {"Smith",    "Johnson",  "Miller",   "Brown",    "Davis", "Wilson", "Moore",
                       "Taylor",   "Anderson", "Thomas",   "Jackson",  "White", "Harris", "Martin",
                       "Thompson", "Garcia",   "Martinez", "Robinson", "Clark", "Lewis"};
const char* kCompanies[] = {"Acme Tools, Inc.", "Baker & Sons",       "Citywide Plumbing",
                            "Delta Printing",   "Evergreen Florists", "Fairview Dental",
                            "Global Freight",   "Harbor Insurance",   "Ivy Office Supply",
                            "Jupiter Travel"};
const char* kAppointments[] = {
    "Staff meeting",   "Dentist",     "Lunch with a client", "Project review", "Call the bank",
    "Budget planning", "Sales visit", "Team training",       "Doctor",         "Car service"};
const char* kTodos[] = {"Send the invoices", "Order printer paper",        "Renew the insurance",
                        "Book the flights",  "Write the quarterly report", "Pay the phone bill",
                        "Answer the survey", "Update the price list"};
// Pick gives the seven entries equal chances. The value "phone" also makes main replace the
// appointment's description with a call.
const char* kColors[] = {"", "red", "green", "blue", "grey", "black", "phone"};

// N is deduced from the array, so lists can grow without a count to maintain. bounded(N) yields 0
// to N - 1, and the result refers into the array itself.
template <typename T, size_t N>
const T& Pick(const T (&items)[N]) {
    return items[QRandomGenerator::global()->bounded(int(N))];
}

// Reports a failed database call on stderr with its error text and returns false, so calls can be
// chained in one condition.
bool Check(int code, const char* what) {
    if (code == isam::code::Ok) return true;
    std::fprintf(stderr, "%s: %s\n", what, qPrintable(DbErrorText(code)));
    return false;
}

}  // namespace

// Opens the four files, fills them from the shared random generator, then flushes and closes them.
// Contents differ from run to run. The exit code is 2 for a missing argument and 1 when a file
// cannot be opened.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY [LISTINGS]\n", argv[0]);
        return 2;
    }
    const QString dir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    // Text that is not a number converts to 0, which writes no personal listings; the company
    // entries are written all the same.
    const int listings = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 300;
    QDir().mkpath(dir);
    auto engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    host.QueueInput("Sample Office");
    CalendarFiles files(*engine, host);
    files.place.dataDir = NormalizeDir(dir);
    isam::Handle yellow = isam::kNoHandle;
    // The chain stops at the first file that fails, so the later ones are not opened and no
    // records are written.
    if (!Check(OpenOrCreate(files, files.place.dataDir + kApptSet, files.appt, kApptFormat),
               "appt") ||
        !Check(OpenOrCreate(files, files.place.dataDir + kTodoSet, files.todo, kTodoFormat),
               "todolist") ||
        !Check(OpenOrCreate(files, files.place.dataDir + kPhoneSet, files.phone, kPhoneFormat),
               "phonebk") ||
        !Check(OpenOrCreate(files, files.place.dataDir + kYPhoneSet, yellow, kPhoneFormat),
               "yphonebk"))
        return 1;

    auto* random = QRandomGenerator::global();
    const QDate today = QDate::currentDate();
    int appts = 0, todos = 0;
    for (int offset = -45; offset <= 45; ++offset) {
        const QDate day = today.addDays(offset);
        // Weekends are skipped, except that today is always filled, even on a Saturday or Sunday.
        if (day.dayOfWeek() > 5 && offset != 0) continue;
        // About one day in six gets a title, and today always does.
        if (random->bounded(6) == 0 || offset == 0) {
            ApptRecord title;
            title.Type = ApptType::DayTitle;
            title.Date = StoredDate(day);
            title.Start_Time = "12:00 AM";
            title.Description = offset == 0 ? "Quarter closing" : "Office day";
            title.Color = offset == 0 ? "blue" : "red";
            title.Categories = "000000000000000000";
            engine->VMXPut(files.appt, ApptRecordKey(title), ToFields(title), isam::put::Write);
        }
        const int count = offset == 0 ? 6 : random->bounded(4);
        for (int i = 0; i < count; ++i) {
            ApptRecord a;
            a.Type = ApptType::Appt;
            a.Date = StoredDate(day);
            // Starts are two hours apart, on the hour or the half hour. For i = 2 that is 12:00 or
            // 12:30, ending an hour later, so neighbours cannot overlap. Today's sixth entry
            // starts at 18:30 at the latest.
            const QTime start(8 + 2 * i, random->bounded(2) * 30);
            a.Start_Time = StoredTime(start, 0);
            a.End_Time = StoredTime(start.addSecs(3600), 0);
            a.Description = Pick(kAppointments);
            a.Color = Pick(kColors);
            // This has to follow the choice of colour, and it overwrites the description picked
            // above.
            if (a.Color == "phone") a.Description = "Call " + QString(Pick(kFirst)) + " @555-0100";
            if (random->bounded(4) == 0) a.Notes = "Bring the folder.";
            a.Lead_Time = "00:15";
            a.Categories = "000000000000000000";
            // Computed from the whole record, so it comes after the date, start and lead time are
            // set.
            a.Alarm_Time = ApptAlarmKey(a);
            // Only a put that returns 0 is counted, so the total printed at the end leaves out
            // refused records.
            if (engine->VMXPut(files.appt, ApptRecordKey(a), ToFields(a), isam::put::InsertOnly) ==
                0)
                ++appts;
        }
        // To-do items are dated today or earlier, on about half of the days visited.
        if (offset <= 0 && random->bounded(2) == 0) {
            TodoRecord t;
            t.Date = StoredDate(day);
            t.Description = Pick(kTodos);
            t.Priority = QString("ABCPT").at(random->bounded(5));
            if (offset < -10 && random->bounded(2) == 0) t.Priority = "X";
            if (random->bounded(3) == 0) t.Notes = "Ask Mary first.";
            t.Categories = "000000000000000000";
            t.Date_Index = TodoIndexDate(t);
            if (engine->VMXPut(files.todo, TodoRecordKey(t), ToFields(t), isam::put::Write) == 0)
                ++todos;
        }
    }
    int people = 0;
    for (int i = 0; i < listings; ++i) {
        PhoneRecord p;
        p.First_Name = Pick(kFirst);
        p.Last_Name = Pick(kLast);
        // From index 320 on, the index is appended, as in "Clark, Mary 320", because the name
        // pairs are used up by then. Below that, random picks can still repeat a name.
        p.Name_as_Listed =
            p.Last_Name + ", " + p.First_Name + (i >= 320 ? QString(" %1").arg(i) : "");
        p.Company = random->bounded(2) ? QString(Pick(kCompanies)) : QString();
        p.Primary_Address1 = QString("%1 Main Street").arg(10 + random->bounded(900));
        p.Primary_City = "Springfield";
        p.Primary_State = "IL";
        p.Primary_Zip = "62701";
        // The range is 1000 to 9999, so the last part always has four digits.
        p.Business_Phone = QString("555-%1").arg(1000 + random->bounded(9000));
        p.Home_Phone = QString("555-%1").arg(1000 + random->bounded(9000));
        p.Salutation = "Dear " + p.First_Name;
        p.Dial_Number = 1;
        p.Categories = "000000000000000000";
        if (engine->VMXPut(files.phone, PhoneRecordKey(p), ToFields(p), isam::put::InsertOnly) == 0)
            ++people;
    }
    // Companies go into the separate yellow file, listed under the company name with no personal
    // name. They are not added to the people count.
    for (const char* company : kCompanies) {
        PhoneRecord p;
        p.Name_as_Listed = company;
        p.Company = company;
        p.Business_Phone = QString("555-%1").arg(1000 + random->bounded(9000));
        p.Fax_Phone = QString("555-%1").arg(1000 + random->bounded(9000));
        p.Dial_Number = 1;
        p.Categories = "000000000000000000";
        engine->VMXPut(yellow, PhoneRecordKey(p), ToFields(p), isam::put::Write);
    }
    // Each handle is flushed while it is still open, then closed; the order inside the loop
    // matters.
    for (isam::Handle h : {files.appt, files.todo, files.phone, yellow}) {
        engine->VMXFlush(h);
        engine->VMXClose(h);
    }
    // Day titles and company entries are not part of these totals.
    std::printf("%s: %d appointments, %d to-do items, %d listings\n", qPrintable(dir), appts, todos,
                people);
    return 0;
}
