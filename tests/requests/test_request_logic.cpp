// The add and search requests of other programs: how their texts are read (and refused), what
// the adds store, and what the searches give back and open.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "days/day_lists.h"
#include "days/recurrence.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "platform/text/datetext.h"
#include "requests/request_logic.h"
#include "store/calendar_sets.h"
#include "store/record_ops.h"
#include "store/records.h"
#include "support/calendar_set.h"
#include "support/forwarding_engine.h"

namespace oravel {
namespace {

namespace code = isam::code;

RequestParseOptions Options(int timeStyle = 0) {
    RequestParseOptions options;
    options.timeStyle = timeStyle;
    options.today = QDate(1996, 1, 5);
    options.repeatTypes = RepeatTypes();
    return options;
}

// --- Reading the request texts ------------------------------------------------------------------

TEST(RequestTextTest, AppointmentFieldsBecomeTheRecordAndItsSeries) {
    SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    ApptRequest request;
    ASSERT_EQ(ParseApptRequest("1|Jan 5 1996|10:00 AM|11:30|Budget|Bring\r\nfigures|Smith, John|2|"
                               "0:15|every day|1/7/96|1|",
                               Options(), request),
              "");
    const ApptRecord& r = request.record;
    EXPECT_EQ(r.Type, ApptType::Appt);
    EXPECT_EQ(r.Date, "January 05, 1996");
    EXPECT_EQ(r.Start_Time, "10:00 AM");
    EXPECT_EQ(r.End_Time, "11:30 AM");
    EXPECT_EQ(r.Description, "Budget");
    EXPECT_EQ(r.Notes, "Bring\r\nfigures");
    EXPECT_EQ(r.Linked_Name, "Smith, John");
    EXPECT_EQ(r.Linked_Book, 2);
    EXPECT_EQ(r.Lead_Time, "00:15");
    EXPECT_EQ(r.Categories, "000000000000000000");
    EXPECT_EQ(r.Alarm_Time, "35069.40625");      // 10:00 minus a quarter of an hour
    EXPECT_EQ(request.repeatType, "Every Day");  // letter case as the captions have it
    EXPECT_EQ(request.first, QDate(1996, 1, 5));
    EXPECT_EQ(request.through, QDate(1996, 1, 7));
    EXPECT_EQ(request.start, QTime(10, 0));
    EXPECT_EQ(request.writeMode, 1);
}

// A request's alarm key is the one the stored record gives, whichever clock style, lead time or
// day it has: the alarm minute finds records by it.
TEST(RequestTextTest, TheAlarmKeyIsTheStoredRecordsOwn) {
    const struct {
        const char* request;
        int timeStyle;
    } cases[] = {
        {"1|1/5/96|10:10||x||||00:15|||1|", 0},
        {"1|1/5/96|10:10:59||x||||||||", 1},
        {"1|1/5/96|10:10:59||x||||||||", 0},
        {"1|1/5/96|12:05 AM||x||||01:00|||1|", 0},
        {"2|2/29/2000|3:00 PM||title||||00:30||||", 0},
        {"1|12/31/9999|11:59 PM||x||||23:59|||", 0},
        {"1|1/1/1900|0:00||x||||00:00||||", 1},
    };
    for (const auto& c : cases) {
        ApptRequest request;
        ASSERT_EQ(ParseApptRequest(c.request, Options(c.timeStyle), request), "") << c.request;
        EXPECT_EQ(request.record.Alarm_Time, ApptAlarmKey(request.record)) << c.request;
        EXPECT_FALSE(request.record.Alarm_Time.isEmpty()) << c.request;
    }
}

TEST(RequestTextTest, DefaultsOfEmptyFields) {
    ApptRequest appt;
    ASSERT_EQ(ParseApptRequest("1|1/5/96|9:00||||||||||", Options(), appt), "");
    EXPECT_EQ(appt.record.End_Time, "09:00 AM");
    EXPECT_EQ(appt.record.Lead_Time, "00:00");
    EXPECT_EQ(appt.record.Linked_Book, kWhitePages);
    EXPECT_EQ(appt.repeatType, "No Repeat");
    EXPECT_EQ(appt.through, appt.first);
    EXPECT_EQ(appt.writeMode, 0);

    // A day title starts at midnight whatever the request says.
    ASSERT_EQ(ParseApptRequest("2|1/5/96|3:00 PM||Holiday|||||||1|", Options(), appt), "");
    EXPECT_EQ(appt.record.Type, ApptType::DayTitle);
    EXPECT_EQ(appt.record.Start_Time, "12:00 AM");
    EXPECT_EQ(appt.start, QTime(0, 0));

    // Text after the last "|" is refused rather than dropped: dropping it turned write mode 1
    // into 0, which replaces. A line end there is no text.
    EXPECT_EQ(ParseApptRequest("1|1/5/96|9:00|10:00|x|||||||1", Options(), appt),
              "The request ends with \"1\" after its last \"|\": every field must end with "
              "\"|\", the last one too.");
    ASSERT_EQ(ParseApptRequest("1|1/5/96|9:00|10:00|x|||||||1|\r\n", Options(), appt), "");
    EXPECT_EQ(appt.writeMode, 1);

    // Time style 1 keeps the seconds, style 0 drops them from text and key alike.
    ASSERT_EQ(ParseApptRequest("1|1/5/96|22:15:30|||||||||", Options(1), appt), "");
    EXPECT_EQ(appt.record.Start_Time, "22:15:30");
    EXPECT_EQ(appt.start, QTime(22, 15, 30));
    ASSERT_EQ(ParseApptRequest("1|1/5/96|22:15:30|||||||||", Options(0), appt), "");
    EXPECT_EQ(appt.record.Start_Time, "10:15 PM");
    EXPECT_EQ(appt.start, QTime(22, 15));

    TodoRequest todo;
    ASSERT_EQ(ParseTodoRequest("Jan 5 1996|Call Bob| A |notes|Bob|||||", Options(), todo), "");
    EXPECT_EQ(todo.record.Date, "January 05, 1996");
    EXPECT_EQ(todo.record.Priority, "A");
    EXPECT_EQ(todo.record.Date_Index, "35069n");
    EXPECT_EQ(todo.repeatType, "No Repeat");
    EXPECT_EQ(todo.through, todo.first);
}

TEST(RequestTextTest, UnreadableRequestsAreRefusedWithTheReason) {
    const struct {
        QString text;
        const char* reason;  // part of the message
    } kCases[] = {
        {"1 Jan 5 1996 9:00", "no fields"},
        {QString(51, u'|'), "more than 50 fields"},
        {"1|1/5/96|9:00|||||||||0|extra|", "13 fields; ADDE takes 12"},
        {"1|1/5/96|9:00|||||||||0||x||", "14 fields; ADDE takes 12"},  // the last one filled
        {"3|1/5/96|9:00|||||||||", "Field 1 (kind)"},
        {"|1/5/96|9:00|||||||||", "Field 1 (kind)"},
        {"1|tomorrow|9:00|||||||||", "Field 2 (date) is not a date"},
        {"1|2/30/96|9:00|||||||||", "Field 2 (date) is not a date"},
        {"1||9:00|||||||||", "Field 2 (date) is empty"},
        {"1|1/5/1850|9:00|||||||||", "outside the years"},
        {"1|1/5/96||||||||||", "Field 3 (start time) is empty"},
        {"1|1/5/96|noon-ish|||||||||", "Field 3 (start time) is not a time"},
        {"1|1/5/96|9:00|later||||||||", "Field 4 (end time)"},
        {"1|1/5/96|9:00|||||3||||", "Field 8 (book)"},
        {"1|1/5/96|9:00||||||15 min|||", "Field 9 (lead time)"},
        {"1|1/5/96|9:00|||||||Every Fortnight||", "Field 10 (repeat type)"},
        {"1|1/5/96|9:00|||||||Every 'n' Days||", "number of days"},
        {"1|1/5/96|9:00|||||||Every Day|1/5/2097|", "more than 100 years"},
        {"1|1/5/96|9:00|||||||Every Day|soon|", "Field 11 (repeat through)"},
        {"1|1/5/96|9:00|||||||||2|", "Field 12 (write mode)"},
        {"1|1/5/96|9:00||Bud\x01get|||||||", "Field 5 holds a control character"},
        {"1|1/5/96|9:00||Bud\nget|||||||", "Field 5 holds a control character"},
        {"1|1/5/96|9:00|||x\x1b[2J||||||", "Field 6 holds a control character"},
        {"1|1/5/96|9:00||Bud\x7fget|||||||", "Field 5 holds a control character"},
        {u"1|1/5/96|9:00||Bud\u0085get|||||||"_qs, "Field 5 holds a control character"},
        {"1|1/5/96|9:00||" + QString(300 * 1024, u'x') + "|||||||", "longer than"},
    };
    for (const auto& c : kCases) {
        ApptRequest request;
        const QString error = ParseApptRequest(c.text, Options(), request);
        EXPECT_TRUE(error.contains(QLatin1String(c.reason)))
            << c.text.left(60).toStdString() << " gave: " << error.toStdString();
    }
    TodoRequest todo;
    EXPECT_TRUE(ParseTodoRequest("1/5/96|Call\tBob|A||||||", Options(), todo).contains("Field 2"));
    EXPECT_TRUE(
        ParseTodoRequest("1/5/96|Call|A||||||||x|", Options(), todo).contains("TDDE takes 9"));
}

TEST(RequestTextTest, ListingNameAndKey) {
    auto listing = [](const QString& name, const QString& company, const QString& last,
                      const QString& first) {
        QStringList f(kPhoneRequestFields);
        f[0] = name;
        f[1] = company;
        f[9] = last;
        f[10] = first;
        f[18] = "555-1234";  // Home_Phone
        f[21] = "101";
        return f.join(u'|') + u'|';
    };
    PhoneRecord r;
    ASSERT_EQ(ParsePhoneRequest(listing("  Acme Ltd", "", "", ""), r), "");
    EXPECT_EQ(PhoneRecordKey(r), "Acme Ltd");
    ASSERT_EQ(ParsePhoneRequest(listing("", "Acme", "Smith", "John"), r), "");
    EXPECT_EQ(r.Name_as_Listed, "Smith, John");
    EXPECT_EQ(r.Home_Phone, "555-1234");
    EXPECT_EQ(r.Categories, "101000000000000000");
    EXPECT_EQ(r.Dial_Number, 2);  // the first number given
    EXPECT_EQ(r.Car_Label, "Car");
    EXPECT_EQ(r.Other_Label, "Other");
    ASSERT_EQ(ParsePhoneRequest(listing("", "Acme", "", "John"), r), "");
    EXPECT_EQ(r.Name_as_Listed, "Acme");
    // Nothing to list it under: such a listing could never be found again.
    EXPECT_TRUE(ParsePhoneRequest(listing("", "", "", "John"), r).contains("no name"));
    EXPECT_TRUE(ParsePhoneRequest(listing(" ", "", "", ""), r).contains("no name"));

    QStringList f(kPhoneRequestFields);
    f[0] = "X";
    f[21] = "1x0";
    EXPECT_TRUE(ParsePhoneRequest(f.join(u'|') + u'|', r).contains("Field 22 (Categories)"));
}

TEST(RequestTextTest, SearchRequests) {
    SearchRequest s;
    ASSERT_EQ(ParseSearchRequest("A|5|budget|1|2|5||3|", s), "");
    EXPECT_EQ(s.in, SearchIn::Appointments);
    EXPECT_EQ(s.field, 5);
    EXPECT_EQ(s.text, "budget");
    EXPECT_EQ(s.returned, (QList<int>{2, 5, 3}));
    ASSERT_EQ(ParseSearchRequest("W|0|smith|2|", s), "");
    EXPECT_EQ(s.in, SearchIn::WhitePages);
    EXPECT_EQ(s.action, "2");

    const struct {
        const char* text;
        const char* reason;
    } kCases[] = {
        {"X|0|a|1|", "Field 1 (what to search)"},
        {"a|0|a|1|", "Field 1 (what to search)"},
        {"A|13|a|1|", "Field 2 (field to compare)"},
        {"A|five|a|1|", "Field 2 (field to compare)"},
        {"W|-1|Smith|1|", "from 0 to 39"},
        {"T|0|a|1|9|", "Field 5 (field to return)"},
        {"Y|0|a|3|1|", "Field 4 (action)"},
        {"A|0|a|1|1|2|3|4|5|6|7|8|9|10|11|12|1|", "at most 12 fields"},
    };
    for (const auto& c : kCases) {
        EXPECT_TRUE(ParseSearchRequest(c.text, s).contains(QLatin1String(c.reason))) << c.text;
    }
}

// --- Carrying the requests out
// --------------------------------------------------------------------

class RequestLogicTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        hooks.appointmentsChanged = [this] { ++apptRefills; };
        hooks.toDosChanged = [this] { ++todoRefills; };
        hooks.listingsChanged = [this] { ++phoneRefills; };
        hooks.openAppointment = [this](const QString& key) { opened << "appt " + key; };
        hooks.openToDo = [this](const QString& key) { opened << "todo " + key; };
        hooks.openListing = [this](const QString& name) { opened << "listing " + name; };
        hooks.dial = [this](const QString& number, const QString& name) {
            opened << "dial " + number + " " + name;
        };
    }

    RequestOutcome Run(RequestItem item, const QString& text) {
        RequestLogic requests(files, &timeStyle, &phoneFilter, hooks);
        return requests.Run(item, text);
    }

    ApptRecord Appt(const QString& date, const QString& start, const QString& description) {
        ApptRecord r;
        BlankAppt(r);
        r.Date = date;
        r.Start_Time = start;
        r.End_Time = start;
        r.Description = description;
        return r;
    }

    bool ReadApptAt(const QString& key, ApptRecord& r) {
        QString indexKey, found;
        isam::Fields fields;
        if (GetRecord(files, files.appt, 0, isam::op::Exact, key, indexKey, found, fields) !=
            code::Ok)
            return false;
        FromFields(fields, r);
        return true;
    }

    QString Listing(const QString& name, const QString& business, const QString& categories) {
        QStringList f(kPhoneRequestFields);
        f[0] = name;
        f[17] = business;
        f[21] = categories;
        return f.join(u'|') + u'|';
    }

    int timeStyle = 0;
    CategoryFilter phoneFilter;
    RequestHooks hooks;
    int apptRefills = 0, todoRefills = 0, phoneRefills = 0;
    QStringList opened;
};

TEST_F(RequestLogicTest, AddedAppointmentSeriesIsStoredAndTheListRefilled) {
    const RequestOutcome outcome = Run(
        RequestItem::ADDE, "1|Jan 5 1996|9:00 AM|10:00 AM|Standup||||00:10|Every Day|1/7/96|1|");
    ASSERT_TRUE(outcome.accepted) << outcome.message.toStdString();
    EXPECT_EQ(outcome.written, 3);
    EXPECT_EQ(RecordCount(files.appt), 3);
    EXPECT_EQ(apptRefills, 1);
    ApptRecord r;
    ASSERT_TRUE(ReadApptAt("35071.37500", r));  // 7 January, 09:00
    EXPECT_EQ(r.Date, "January 07, 1996");
    EXPECT_EQ(r.Description, "Standup");
    EXPECT_EQ(r.Alarm_Time, "35071.36806");
    EXPECT_TRUE(host.Messages().isEmpty());
}

TEST_F(RequestLogicTest, WriteModeOneRefusesAnOccupiedSlotWriteModeZeroReplaces) {
    const QString key = WriteAppt(Appt("January 05, 1996", "10:00 AM", "Dentist"));
    RequestOutcome outcome = Run(RequestItem::ADDE, "1|1/5/96|10:00|11:00|Budget|||||||1|");
    EXPECT_FALSE(outcome.accepted);
    EXPECT_TRUE(outcome.shown);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"You already have an appointment on: January 05, 1996 at 10:00 AM"});
    ApptRecord r;
    ASSERT_TRUE(ReadApptAt(key, r));
    EXPECT_EQ(r.Description, "Dentist");
    EXPECT_EQ(apptRefills, 0);

    outcome = Run(RequestItem::ADDE, "1|1/5/96|10:00|11:00|Budget|||||||0|");
    EXPECT_TRUE(outcome.accepted);
    ASSERT_TRUE(ReadApptAt(key, r));
    EXPECT_EQ(r.Description, "Budget");

    // A day title shares the midnight slot.
    WriteAppt(Appt("January 06, 1996", "12:00 AM", "Midnight call"));
    host.ClearRecords();
    outcome = Run(RequestItem::ADDE, "2|1/6/96|||Holiday|||||||1|");
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(host.MessageTexts(), QStringList{"You already have a DayTitle on: January 06, 1996"});
}

TEST_F(RequestLogicTest, RefusedRequestsChangeNothing) {
    for (const auto& [item, text] : std::initializer_list<std::pair<RequestItem, QString>>{
             {RequestItem::ADDE, "1|not a date|9:00|||||||||"},
             {RequestItem::TDDE, "1/5/96|Call|A|||3||||"},
             {RequestItem::PDDE, QString(kPhoneRequestFields, u'|')},
             {RequestItem::ADDE, QString::fromUtf8("1|1/5/96|9:00||\0|||||||", 23)}}) {
        const RequestOutcome outcome = Run(item, text);
        EXPECT_FALSE(outcome.accepted) << text.toStdString();
        EXPECT_FALSE(outcome.message.isEmpty());
        EXPECT_FALSE(outcome.shown);
    }
    EXPECT_EQ(RecordCount(files.appt), 0);
    EXPECT_EQ(RecordCount(files.todo), 0);
    EXPECT_EQ(RecordCount(files.phone), 0);
    EXPECT_EQ(apptRefills + todoRefills + phoneRefills, 0);
    EXPECT_TRUE(host.Messages().isEmpty());

    files.dbMode = isam::Read_Only_Shared;
    const RequestOutcome outcome = Run(RequestItem::TDDE, "1/5/96|Call|A||||||");
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(outcome.message, "The calendar set is open read-only.");
}

TEST_F(RequestLogicTest, AddedToDoAndListing) {
    RequestOutcome outcome = Run(RequestItem::TDDE, "Jan 5 1996|Call Bob|A|about lunch|Bob|1||||");
    ASSERT_TRUE(outcome.accepted) << outcome.message.toStdString();
    EXPECT_EQ(todoRefills, 1);
    TodoRecord todo;
    ASSERT_EQ(ReadToDo(files, "A - Call Bob\tJanuary 05, 1996", todo), code::Ok);
    EXPECT_EQ(todo.Notes, "about lunch");
    EXPECT_EQ(todo.Date_Index, "35069n");
    // The same item again, insert-only, is refused; with write mode 0 it is rewritten.
    outcome = Run(RequestItem::TDDE, "Jan 5 1996|Call Bob|A|again|Bob|1|||1|");
    EXPECT_FALSE(outcome.accepted);
    EXPECT_TRUE(outcome.message.contains("already"));
    EXPECT_TRUE(Run(RequestItem::TDDE, "Jan 5 1996|Call Bob|A|again|Bob|1|||0|").accepted);
    ASSERT_EQ(ReadToDo(files, "A - Call Bob\tJanuary 05, 1996", todo), code::Ok);
    EXPECT_EQ(todo.Notes, "again");

    outcome = Run(RequestItem::PDDE, Listing("Smith, John", "555-1000", ""));
    ASSERT_TRUE(outcome.accepted) << outcome.message.toStdString();
    EXPECT_EQ(phoneRefills, 1);
    PhoneRecord listing;
    ASSERT_TRUE(GetPhone("Smith, John", listing));
    EXPECT_EQ(listing.Business_Phone, "555-1000");
    EXPECT_EQ(listing.Dial_Number, 1);
    // Someone's own listing of that name is never overwritten from outside.
    outcome = Run(RequestItem::PDDE, Listing("smith, john", "555-9999", ""));
    EXPECT_FALSE(outcome.accepted);
    EXPECT_TRUE(outcome.message.contains("already a listing")) << outcome.message.toStdString();
    ASSERT_TRUE(GetPhone("Smith, John", listing));
    EXPECT_EQ(listing.Business_Phone, "555-1000");
}

TEST_F(RequestLogicTest, AppointmentAndToDoSearches) {
    WriteAppt(Appt("January 05, 1996", "09:00 AM", "Budget meeting"));
    const QString last = WriteAppt(Appt("January 08, 1996", "02:00 PM", "Budget review"));
    const QString dentist = WriteAppt(Appt("January 09, 1996", "02:00 PM", "Dentist"));

    RequestOutcome outcome = Run(RequestItem::SearchDDE, "A|5|BUDGET|1|2|3|");
    ASSERT_TRUE(outcome.accepted) << outcome.message.toStdString();
    EXPECT_EQ(outcome.result, "|January 05, 1996|09:00 AM\r\n|January 08, 1996|02:00 PM\r\n");
    EXPECT_TRUE(opened.isEmpty());

    // All text fields, no action: the last record found is opened.
    outcome = Run(RequestItem::SearchDDE, "A|0|january 0||5|");
    EXPECT_EQ(outcome.result, "|Budget meeting\r\n|Budget review\r\n|Dentist\r\n");
    EXPECT_EQ(opened, QStringList{"appt " + dentist});

    // The exact key.
    outcome = Run(RequestItem::SearchDDE, "A|-1|" + last + "|1|5|");
    EXPECT_EQ(outcome.result, "|Budget review\r\n");
    outcome = Run(RequestItem::SearchDDE, "A|-1|35000.00000|1|5|");
    EXPECT_EQ(outcome.result, "0");

    WriteTodo([] {
        TodoRecord t;
        BlankTodo(t);
        t.Priority = "B";
        t.Description = "File taxes";
        t.Date = "January 05, 1996";
        return t;
    }());
    outcome = Run(RequestItem::SearchDDE, "T|3|b|1|2|7|");
    EXPECT_EQ(outcome.result, "|File taxes|35069\r\n");
    outcome = Run(RequestItem::SearchDDE, "T|2|nothing like it|1|2|");
    EXPECT_EQ(outcome.result, "0");

    // A refused search leaves no earlier result behind.
    RequestLogic requests(files, &timeStyle, &phoneFilter, hooks);
    EXPECT_EQ(requests.Search("A|5|budget|1|5|").result, "|Budget meeting\r\n|Budget review\r\n");
    outcome = requests.Search("Q|0|x|1|");
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(requests.Result(), "0");
}

TEST_F(RequestLogicTest, BookSearchesSwitchBooksFilterOpenAndDial) {
    PhoneRecord a;
    a.Name_as_Listed = "Adams, Ann";
    a.Home_Phone = "555-0101";
    a.Dial_Number = 2;
    a.Categories = "100000000000000000";
    WritePhone(a);
    PhoneRecord b;
    b.Name_as_Listed = "Baker, Bob";
    b.Business_Phone = "555-0202";
    b.Dial_Number = 1;
    b.Categories = "010000000000000000";
    WritePhone(b);
    files.place.shownBook = kWhitePages;

    RequestOutcome outcome = Run(RequestItem::SearchDDE, "W|0|555|1|1|19|");
    EXPECT_EQ(outcome.result, "|Adams, Ann|555-0101\r\n|Baker, Bob|\r\n");
    phoneFilter.mask = "010000000000000000";
    outcome = Run(RequestItem::SearchDDE, "W|0|555|1|1|");
    EXPECT_EQ(outcome.result, "|Baker, Bob\r\n");
    phoneFilter.mask.clear();

    outcome = Run(RequestItem::SearchDDE, "W|1|a||");
    EXPECT_EQ(outcome.result, "0");
    outcome = Run(RequestItem::SearchDDE, "W|0|555|2|");
    EXPECT_EQ(opened, (QStringList{"listing Adams, Ann", "dial 555-0101 Adams, Ann"}));

    // "Y" switches to the Yellow Pages, through the window's hook when there is one.
    QList<int> shown;
    hooks.showBook = [&](int book) {
        shown << book;
        return ShowBook(files, book);
    };
    outcome = Run(RequestItem::SearchDDE, "Y|0|Adams|1|1|");
    EXPECT_TRUE(outcome.accepted) << outcome.message.toStdString();
    EXPECT_EQ(outcome.result, "0");
    EXPECT_EQ(shown, QList<int>{kYellowPages});
    EXPECT_EQ(files.place.shownBook, kYellowPages);
    // Listings now go to the Yellow Pages.
    ASSERT_TRUE(Run(RequestItem::PDDE, Listing("Acme", "555-0303", "")).accepted);
    outcome = Run(RequestItem::SearchDDE, "Y|1|acme|1|1|18|");
    EXPECT_EQ(outcome.result, "|Acme|555-0303\r\n");
}

// An engine whose first telephone-book write answers busy, so a request waits in the retry.
class BusyOnceEngine : public test::ForwardingEngine {
  public:
    using ForwardingEngine::ForwardingEngine;
    int VMXPut(isam::Handle h, const QString& k, const isam::Fields& r, int m) override {
        if (busy_) {
            busy_ = false;
            return code::Busy;
        }
        return ForwardingEngine::VMXPut(h, k, r, m);
    }

  private:
    bool busy_ = true;
};

TEST_F(RequestLogicTest, ARequestArrivingWhileAnotherWaitsIsRefused) {
    BusyOnceEngine busy(*engine);
    CalendarFiles busyFiles(busy, host);
    busyFiles.place = files.place;
    busyFiles.appt = files.appt;
    busyFiles.todo = files.todo;
    busyFiles.phone = files.phone;
    RequestLogic requests(busyFiles, &timeStyle, &phoneFilter, hooks);
    RequestOutcome nested;
    bool tried = false;
    host.OnProcessEvents([&] {
        if (tried) return;
        tried = true;
        nested = requests.Run(RequestItem::TDDE, "1/5/96|Call|A||||||");
    });
    const RequestOutcome outcome = requests.Run(RequestItem::PDDE, Listing("Adams, Ann", "", ""));
    EXPECT_TRUE(outcome.accepted) << outcome.message.toStdString();
    EXPECT_TRUE(tried);
    EXPECT_FALSE(nested.accepted);
    EXPECT_EQ(nested.message, kRequestBusyMessage);
    EXPECT_EQ(RecordCount(files.todo), 0);
    EXPECT_EQ(RecordCount(files.phone), 1);
}

}  // namespace
}  // namespace oravel
