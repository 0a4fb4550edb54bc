// Record layouts, their conversion to the engine's field lists, and the keys records are stored
// and found under.
#include <gtest/gtest.h>

#include <functional>

#include "platform/isam/isam.h"
#include "platform/text/datetext.h"
#include "store/records.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

// Readable failure messages for texts.
namespace oravel {
namespace {

using isam::FieldFormat;
using isam::Fields;

// A field list of a format whose every field holds a different value of its own type.
Fields DistinctFields(const QString& format) {
    QList<FieldFormat> formats;
    EXPECT_TRUE(isam::ParseFormat(format, formats)) << format.toStdString();
    Fields fields;
    for (int i = 0; i < formats.size(); ++i) {
        switch (formats[i].type) {
            case FieldFormat::Integer:
                fields << QVariant(100 + i);
                break;
            case FieldFormat::Double:
                fields << QVariant(35065.5 + i);
                break;
            default:
                fields << QVariant(QStringLiteral("field %1").arg(i + 1));
                break;
        }
    }
    return fields;
}

// Each layout with its format string: FromFields then ToFields gives back the same list, with the
// same types, so every field of the format has its own member in the right place.
struct LayoutCase {
    const char* name;
    QString format;
    int fieldCount;
    std::function<Fields(const Fields&, bool&)> roundTrip;
};

template <class R>
std::function<Fields(const Fields&, bool&)> RoundTrip() {
    return [](const Fields& in, bool& complete) {
        R r;
        complete = FromFields(in, r);
        return ToFields(r);
    };
}

TEST(RecordLayout, EveryFormatRoundTripsThroughItsRecord) {
    const LayoutCase cases[] = {
        {"appt", kApptFormat, 12, RoundTrip<ApptRecord>()},
        {"todolist", kTodoFormat, 8, RoundTrip<TodoRecord>()},
        {"phonebk", kPhoneFormat, 39, RoundTrip<PhoneRecord>()},
        {"old phonebk", kOldPhoneFormat, 22, RoundTrip<OldPhoneRecord>()},
        {"NODE", kNodeFormat, 7, RoundTrip<NetMessage>()},
        {"infodocs", kDocFormat, 4, RoundTrip<DocLink>()},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Fields in = DistinctFields(c.format);
        ASSERT_EQ(in.size(), c.fieldCount);
        bool complete = false;
        const Fields out = c.roundTrip(in, complete);
        EXPECT_TRUE(complete);
        ASSERT_EQ(out.size(), in.size());
        for (int i = 0; i < in.size(); ++i) {
            EXPECT_EQ(out[i].typeId(), in[i].typeId()) << "field " << i + 1;
            EXPECT_EQ(out[i], in[i]) << "field " << i + 1;
        }
    }
}

TEST(RecordLayout, SecondaryIndexesSitOnTheirFields) {
    struct Case {
        QString format;
        int field;
        int width;  // 0: the field's full width
    } const cases[] = {
        {kApptFormat, kApptLinkedNameIndex, 50}, {kApptFormat, kApptAlarmIndex, 11},
        {kTodoFormat, kTodoLinkedNameIndex, 50}, {kTodoFormat, kTodoDateIndex, 11},
        {kDocFormat, kDocListingIndex, 0},
    };
    for (const Case& c : cases) {
        QList<FieldFormat> formats;
        ASSERT_TRUE(isam::ParseFormat(c.format, formats));
        EXPECT_EQ(formats[c.field - 1].indexWidth, c.width) << c.format.toStdString();
    }
    QList<FieldFormat> doc;
    ASSERT_TRUE(isam::ParseFormat(kDocFormat, doc));
    EXPECT_EQ(doc[0].type, FieldFormat::FixedText);
    EXPECT_EQ(doc[0].width, kDocListingWidth);

    ApptRecord appt;
    appt.Linked_Name = "Smith, John";
    appt.Alarm_Time = "35065.36458";
    const Fields af = ToFields(appt);
    EXPECT_EQ(af[kApptLinkedNameIndex - 1].toString(), appt.Linked_Name);
    EXPECT_EQ(af[kApptAlarmIndex - 1].toString(), appt.Alarm_Time);
    TodoRecord todo;
    todo.Linked_Name = "Smith, John";
    todo.Date_Index = "35065n";
    const Fields tf = ToFields(todo);
    EXPECT_EQ(tf[kTodoLinkedNameIndex - 1].toString(), todo.Linked_Name);
    EXPECT_EQ(tf[kTodoDateIndex - 1].toString(), todo.Date_Index);
}

TEST(RecordLayout, FieldNamesFollowTheStoredOrder) {
    EXPECT_EQ(
        ApptFieldNames(),
        (QStringList{"Type", "Date", "Start_Time", "End_Time", "Description", "Color", "Notes",
                     "Linked_Name", "Linked_Book", "Alarm_Time", "Lead_Time", "Categories"}));
    EXPECT_EQ(TodoFieldNames(),
              (QStringList{"Date", "Description", "Priority", "Notes", "Linked_Name", "Linked_Book",
                           "Date_Index", "Categories"}));
    EXPECT_EQ(PhoneFieldNames(), (QStringList{"Name_as_Listed",
                                              "Company",
                                              "Title",
                                              "Primary_Address1",
                                              "Primary_Address2",
                                              "Primary_City",
                                              "Primary_State",
                                              "Primary_Zip",
                                              "Primary_Country",
                                              "Last_Name",
                                              "First_Name",
                                              "Secondary_Address1",
                                              "Secondary_Address2",
                                              "Secondary_City",
                                              "Secondary_State",
                                              "Secondary_Zip",
                                              "Secondary_Country",
                                              "Business_Phone",
                                              "Home_Phone",
                                              "Car_Phone",
                                              "Car_Label",
                                              "Fax_Phone",
                                              "Fax_Label",
                                              "Categories",
                                              "Notes",
                                              "Salutation",
                                              "Birthdate",
                                              "Spouse",
                                              "Custom1",
                                              "Custom2",
                                              "Custom3",
                                              "Custom4",
                                              "Custom5",
                                              "Custom6",
                                              "Dial_Number",
                                              "Pager_Phone",
                                              "Other_Phone",
                                              "Pager_Label",
                                              "Other_Label"}));
}

TEST(RecordLayout, ShortOrMistypedFieldListsReadAsEmptyOrZero) {
    ApptRecord appt;
    appt.Notes = "left over";
    EXPECT_FALSE(FromFields(Fields{QVariant("x"), QVariant(7)}, appt));
    EXPECT_EQ(appt.Type, 0);           // "x" is no number
    EXPECT_EQ(appt.Date, "7");         // a number reads as its text
    EXPECT_EQ(appt.Notes, QString());  // missing: empty, nothing kept from before
    EXPECT_EQ(appt.Linked_Book, 0);

    NetMessage msg;
    EXPECT_FALSE(
        FromFields(Fields{QVariant("soon"), QVariant("3"), QVariant(QStringList{"a"})}, msg));
    EXPECT_EQ(msg.Sent_At, 0.0);
    EXPECT_EQ(msg.Msg_Flag, 3);
    EXPECT_EQ(msg.Msg_Kind, 0);

    PhoneRecord phone;
    EXPECT_FALSE(FromFields(Fields{}, phone));
    EXPECT_EQ(phone, PhoneRecord{});

    TodoRecord todo;
    Fields tooMany = DistinctFields(kTodoFormat) << QVariant("extra");
    EXPECT_FALSE(FromFields(tooMany, todo));
    EXPECT_EQ(todo.Categories, "field 8");
}

TEST(RecordLayout, RecordsSurviveTheEngine) {
    test::TempDir dir;
    auto engine = isam::CreateSqliteEngine();
    const auto open = [&](const char* set, const char* format) {
        const QString name = dir.file(set);
        EXPECT_EQ(engine->VMXCreate(name, 125, 8192, 0, 0, format), isam::code::Ok);
        isam::Handle h = isam::kNoHandle;
        EXPECT_EQ(engine->VMXOpen(name, 0, isam::Read_Write_Shared, h), isam::code::Ok);
        return h;
    };
    QString indexKey, primaryKey;
    Fields fields;

    ApptRecord appt;
    BlankAppt(appt);
    appt.Date = "January 01, 1996";
    appt.Start_Time = "09:00 AM";
    appt.End_Time = "10:00 AM";
    appt.Description = "Dentist";
    appt.Lead_Time = "00:15";
    appt.Alarm_Time = ApptAlarmKey(appt);
    const isam::Handle a = open(kApptSet, kApptFormat);
    ASSERT_EQ(engine->VMXPut(a, ApptRecordKey(appt), ToFields(appt), isam::put::InsertOnly), 0);
    ASSERT_EQ(engine->VMXGet(a, kApptAlarmIndex, isam::op::Exact, "35065.36458", indexKey,
                             primaryKey, fields),
              0);
    ApptRecord apptBack;
    EXPECT_TRUE(FromFields(fields, apptBack));
    EXPECT_EQ(apptBack, appt);
    EXPECT_EQ(primaryKey, "35065.37500");

    DocLink doc{"Smith, John", "Contract", "/home/j/contract.odt", "soffice"};
    const isam::Handle d = open(kDocSet, kDocFormat);
    ASSERT_EQ(engine->VMXPut(d, DocLinkKey(1), ToFields(doc), isam::put::InsertOnly), 0);
    ASSERT_EQ(engine->VMXGet(d, kDocListingIndex, isam::op::Exact, "Smith, John", indexKey,
                             primaryKey, fields),
              0);
    DocLink docBack;
    EXPECT_TRUE(FromFields(fields, docBack));
    EXPECT_EQ(docBack, doc);  // without the fixed field's padding
    EXPECT_EQ(primaryKey, "0000000001");
}

TEST(BlankRecords, SetTheNewEntryValuesAndKeepCategories) {
    ApptRecord appt = {3,       "d",    "s", "e",     "desc",  "red",
                       "notes", "link", 2,   "alarm", "01:00", "101000000000000000"};
    BlankAppt(appt);
    ApptRecord wantAppt;
    wantAppt.Type = 1;
    wantAppt.Linked_Book = 1;
    wantAppt.Lead_Time = "00:00";
    wantAppt.Categories = "101000000000000000";
    EXPECT_EQ(appt, wantAppt);

    TodoRecord todo = {"d", "desc", "A", "notes", "link", 2, "35065n", "010000000000000000"};
    BlankTodo(todo);
    TodoRecord wantTodo;
    wantTodo.Linked_Book = 1;
    wantTodo.Categories = "010000000000000000";
    EXPECT_EQ(todo, wantTodo);
}

TEST(NormalizeDir, AppendsOneSlashAndDropsLeadingBlanks) {
    const struct {
        QString in, out;
    } cases[] = {
        {"/data", "/data/"},     {"/data/", "/data/"}, {"", ""},    {"  /x", "/x/"},
        {"rel/dir", "rel/dir/"}, {"/", "/"},           {"   ", ""}, {"/a b ", "/a b /"},
    };
    for (const auto& c : cases) EXPECT_EQ(NormalizeDir(c.in), c.out) << c.in.toStdString();
}

TEST(StoredTexts, DatesAndTimesInBothTimeStyles) {
    EXPECT_EQ(StoredDate(QDate(1996, 1, 5)), "January 05, 1996");
    EXPECT_EQ(StoredDate(QDate()), "");
    EXPECT_EQ(StoredTime(QTime(22, 15), 0), "10:15 PM");
    EXPECT_EQ(StoredTime(QTime(0, 0), 0), "12:00 AM");
    EXPECT_EQ(StoredTime(QTime(22, 15, 30), 1), "22:15:30");
    EXPECT_EQ(StoredTime(QTime(9, 5), 1), "09:05:00");
    EXPECT_EQ(StoredTime(QTime(), 0), "");
    // Both styles of one moment give one key.
    for (const QTime t : {QTime(0, 0), QTime(9, 5), QTime(12, 0), QTime(23, 59)}) {
        EXPECT_EQ(ApptKey(1, StoredDate(QDate(1996, 1, 5)), StoredTime(t, 0)),
                  ApptKey(1, StoredDate(QDate(1996, 1, 5)), StoredTime(t, 1)))
            << t.toString().toStdString();
    }
}

TEST(ApptKey, ByTypeDateAndStartTime) {
    const struct {
        int type;
        QString date, start, key;
    } cases[] = {
        {1, "January 01, 1996", "10:30 AM", "35065.43750"},
        {1, "January 01, 1996", "12:00 AM", "35065.00000"},  // same key as the day title
        {1, "January 01, 1996", "22:15:30", "35065.92743"},
        {1, "January 01, 1996", "11:59:59 PM", "35065.99999"},
        {1, "January 02, 1900", "09:00 AM", "3.37500"},  // no leading zeros
        {2, "January 01, 1996", "12:00 AM", "35065.00000"},
        {2, "January 01, 1996", "", "35065.00000"},
        {3, "January 01, 1996", "", "35065"},
        {3, "January 01, 1996", "10:30 AM", "35065"},
        // Refused by the engine (code 6): nothing to list such a record under.
        {1, "January 01, 1996", "", ""},
        {1, "January 01, 1996", "lunch", ""},
        {1, "Smarch 40, 1996", "10:30 AM", ""},
        {2, "", "12:00 AM", ""},
        {3, "February 30, 1996", "", ""},
        {0, "January 01, 1996", "10:30 AM", ""},
        {4, "January 01, 1996", "10:30 AM", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ApptKey(c.type, c.date, c.start), c.key)
            << c.type << " " << c.date.toStdString() << " " << c.start.toStdString();
    }
}

TEST(ApptKey, DayNotesThenTitleThenAppointmentsThenNextDay) {
    const QString inOrder[] = {
        ApptKey(3, "January 01, 1996", ""),         ApptKey(2, "January 01, 1996", ""),
        ApptKey(1, "January 01, 1996", "12:01 AM"), ApptKey(1, "January 01, 1996", "10:30 AM"),
        ApptKey(1, "January 01, 1996", "11:59 PM"), ApptKey(3, "January 02, 1996", ""),
        ApptKey(2, "January 02, 1996", ""),
    };
    for (size_t i = 1; i < std::size(inOrder); ++i) {
        EXPECT_LT(inOrder[i - 1].toUpper().toUtf8(), inOrder[i].toUpper().toUtf8())
            << inOrder[i - 1].toStdString() << " !< " << inOrder[i].toStdString();
    }
}

TEST(ApptKey, TheEngineListsADayInKeyOrderAndRefusesAMidnightAppointmentBesideTheTitle) {
    test::TempDir dir;
    auto engine = isam::CreateSqliteEngine();
    const QString name = dir.file(kApptSet);
    ASSERT_EQ(engine->VMXCreate(name, 125, 8192, 0, 0, kApptFormat), 0);
    isam::Handle h = isam::kNoHandle;
    ASSERT_EQ(engine->VMXOpen(name, 0, isam::Read_Write_Shared, h), 0);
    const auto put = [&](int type, const char* date, const char* start, const char* what) {
        ApptRecord r;
        BlankAppt(r);
        r.Type = type;
        r.Date = date;
        r.Start_Time = start;
        r.Description = what;
        return engine->VMXPut(h, ApptRecordKey(r), ToFields(r), isam::put::InsertOnly);
    };
    ASSERT_EQ(put(1, "January 02, 1996", "08:00 AM", "next day"), 0);
    ASSERT_EQ(put(1, "January 01, 1996", "10:30 AM", "meeting"), 0);
    ASSERT_EQ(put(2, "January 01, 1996", "12:00 AM", "title"), 0);
    ASSERT_EQ(put(3, "January 01, 1996", "", "Notes for Today"), 0);
    EXPECT_EQ(put(1, "January 01, 1996", "12:00 AM", "midnight"), isam::code::Duplicate);
    EXPECT_EQ(put(1, "January 01, 1996", "", "no start"), isam::code::InvalidKey);

    QStringList order;
    QString indexKey, primaryKey;
    Fields fields;
    ASSERT_EQ(engine->VmxBof(h), 0);
    while (engine->VMXGet(h, 0, isam::op::Next, {}, indexKey, primaryKey, fields) == 0) {
        ApptRecord r;
        FromFields(fields, r);
        order << r.Description;
    }
    EXPECT_EQ(order, (QStringList{"Notes for Today", "title", "meeting", "next day"}));
}

TEST(TodoKey, PriorityDescriptionTabDate) {
    const struct {
        QString priority, description, date, key;
    } cases[] = {
        {"A", "Call the bank", "January 05, 1996", "A - Call the bank\tJanuary 05, 1996"},
        {"A", "   Call the bank", "January 05, 1996", "A - Call the bank\tJanuary 05, 1996"},
        {"X", "Done  ", "January 05, 1996", "X - Done  \tJanuary 05, 1996"},
        {" B", "x", "whatever the record holds", "B - x\twhatever the record holds"},
        {"", "loose", "January 05, 1996", "- loose\tJanuary 05, 1996"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TodoKey(c.priority, c.description, c.date), c.key) << c.key.toStdString();
    }
    TodoRecord r;
    r.Priority = "C";
    r.Description = " Pay rent";
    r.Date = "February 01, 1996";
    EXPECT_EQ(TodoRecordKey(r), "C - Pay rent\tFebruary 01, 1996");
}

TEST(AlarmKey, StartMinusLeadRoundedDownToTheMinute) {
    const double jan1 = 35065, jan2 = 35066;
    const auto at = [](double day, int h, int m, int s = 0) {
        return day + SerialFromTime(QTime(h, m, s));
    };
    const struct {
        double start;
        QString lead, key;
    } cases[] = {
        {at(jan1, 9, 0), "00:15", "35065.36458"},
        {at(jan1, 9, 0), "05:00", "35065.16667"},
        {at(jan1, 10, 10), "00:00", "35065.42361"},  // 10:10 is not exact in binary
        {at(jan1, 10, 10), "00:05", "35065.42014"},
        {TextValue("35065.42361"), "00:01", "35065.42292"},  // a stored key's rounded value
        {at(jan1, 10, 10, 45), "00:00", "35065.42361"},      // seconds dropped
        {at(jan1, 10, 10, 45), "00:10", "35065.41667"},
        {at(jan2, 0, 15), "00:30", "35065.98958"},  // across midnight
        {at(jan2, 0, 0), "00:05", "35065.99653"},
        {at(jan2, 0, 0), "01:00", "35065.95833"},
        {at(2, 12, 0), "00:00", "00002.50000"},  // at least five digits
        // No lead time: the start's own key.
        {at(jan1, 10, 30), "", "35065.43750"},
        {at(jan1, 10, 10, 45), "", "35065.42413"},
        {at(2, 12, 0), "", "2.50000"},
        {at(jan1, 10, 30), "soon", "35065.43750"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AlarmKey(c.start, c.lead), c.key)
            << QString::number(c.start, 'f', 8).toStdString() << " - " << c.lead.toStdString();
    }
}

TEST(AlarmKey, OfAnAppointmentRecord) {
    ApptRecord r;
    BlankAppt(r);
    r.Date = "January 01, 1996";
    r.Start_Time = "09:00 AM";
    r.Lead_Time = "00:15";
    EXPECT_EQ(ApptAlarmKey(r), "35065.36458");
    r.Start_Time = "10:10 AM";
    r.Lead_Time = "00:00";
    EXPECT_EQ(ApptAlarmKey(r), "35065.42361");
    r.Start_Time = "";
    EXPECT_EQ(ApptAlarmKey(r), "");
}

TEST(IndexDate, FiveDigitSerialAndNotesMark) {
    EXPECT_EQ(IndexDate(QDate(1996, 1, 1), false), "35065");
    EXPECT_EQ(IndexDate(QDate(1996, 1, 1), true), "35065n");
    EXPECT_EQ(IndexDate(QDate(1900, 1, 1), false), "00002");
    EXPECT_EQ(IndexDate(QDate(), true), "");
    EXPECT_EQ(IndexDate("January 05, 1996", false), "35069");
    EXPECT_EQ(IndexDate("not a day", true), "");
    TodoRecord r;
    r.Date = "January 05, 1996";
    EXPECT_EQ(TodoIndexDate(r), "35069");
    r.Notes = "x";
    EXPECT_EQ(TodoIndexDate(r), "35069n");
}

TEST(RecordKeys, NodeTelephoneAndDocumentKeys) {
    NetMessage note;
    note.Sent_At = 35065.4375;
    note.Msg_Kind = MsgKind::Note;
    note.Recipient = "Mary";
    EXPECT_EQ(NetMessageKey(note), "Mary[4]35065.43750");
    note.Sent_At = 35065.0;
    note.Msg_Kind = MsgKind::Appointment;
    EXPECT_EQ(NetMessageKey(note), "Mary[1]35065.00000");
    EXPECT_EQ(DistributionListKey("Sales"), "[Sales]");

    PhoneRecord phone;
    phone.Name_as_Listed = "Smith, John ";
    EXPECT_EQ(PhoneRecordKey(phone), "Smith, John ");
    EXPECT_EQ(DocLinkKey(42), "0000000042");
    EXPECT_EQ(DocLinkKey(1234567890), "1234567890");
}

TEST(Colors, NamesMapToPaletteIndexes) {
    const struct {
        QString name;
        int index;
    } cases[] = {{"red", 12}, {"green", 10}, {"blue", 9},  {"grey", 8},   {"black", 0}, {"Red", 12},
                 {"", -1},    {"none", -1},  {"gray", -1}, {"phone", -1}, {"12", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ColorPaletteIndex(c.name), c.index) << c.name.toStdString();
    }
    EXPECT_TRUE(IsPhoneColor("phone"));
    EXPECT_FALSE(IsPhoneColor("red"));
    EXPECT_FALSE(IsPhoneColor(""));
}

TEST(SplitTransferText, FieldsUpToTheLastBar) {
    QString sixty;
    for (int i = 1; i <= 60; ++i) sixty += QStringLiteral("f%1|").arg(i);
    const struct {
        const char* what;
        QString text;
        QStringList first;  // the leading fields; the rest of the 50 must be empty
    } cases[] = {
        {"empty", "", {}},
        {"no bar", "just text", {}},
        {"trailing text dropped", "a|b|c", {"a", "b"}},
        {"empty fields", "|x||y|", {"", "x", "", "y"}},
        {"only bars", "|||", {"", "", ""}},
        {"appointment",
         "1|1/5/96|10:30 AM|11:00 AM|Lunch|bring it||1|00:15|No Repeat|1/5/96|1",
         {"1", "1/5/96", "10:30 AM", "11:00 AM", "Lunch", "bring it", "", "1", "00:15", "No Repeat",
          "1/5/96"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList fields = SplitTransferText(c.text);
        ASSERT_EQ(fields.size(), kTransferFieldCount);
        EXPECT_EQ(fields.mid(0, c.first.size()), c.first);
        for (qsizetype i = c.first.size(); i < fields.size(); ++i) {
            EXPECT_EQ(fields[i], "") << "field " << i + 1;
        }
    }
    const QStringList many = SplitTransferText(sixty);
    ASSERT_EQ(many.size(), kTransferFieldCount);
    EXPECT_EQ(many.first(), "f1");
    EXPECT_EQ(many.last(), "f50");
}

}  // namespace
}  // namespace oravel
