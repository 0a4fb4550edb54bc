// Bringing file sets of earlier versions into the current layouts, and reindexing. The old sets
// are built with the engine itself in the layouts and with the notes earlier versions left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <functional>
#include <optional>

#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/conversion.h"
#include "store/records.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

using isam::Fields;
using isam::Handle;
using isam::kNoHandle;
namespace code = isam::code;

// Message styles are sums of flags. The tests compare the whole sum, so a question shown with
// other buttons or another icon fails.
constexpr int kQuestion = MsgStyle::YesNo + MsgStyle::Question;
// Second line of the question before a copy. The cases hold just the first line and the tests
// append this one.
const QString kUpdate = "\rMay we update these files for you now?";

// One stored record with the key it is filed under. The defaulted comparison covers key and
// fields, so two whole lists can be compared with one EXPECT_EQ.
struct Record {
    QString key;
    Fields fields;
    bool operator==(const Record&) const = default;
};
using Records = QList<Record>;

// Builds an appointment that ends when it starts. The alarm time is a fixed text that does not
// follow the date, so it can reveal a conversion that recomputes or drops it.
ApptRecord Appt(int type, const QString& date, const QString& start, const QString& description) {
    ApptRecord r;
    BlankAppt(r);
    r.Type = type;
    r.Date = date;
    r.Start_Time = start;
    r.End_Time = start;
    r.Description = description;
    r.Alarm_Time = "35065.43750";
    r.Categories = "100000000000000000";
    return r;
}

// Fields 1..n of a text-only layout, each with its own value.
Fields TextFields(const QString& name, int count) {
    // Field 1 is the bare name and the others carry their position, so field 22 of "Smith, John"
    // is "Smith, John #22". A value that lands in the wrong field is thereby recognisable.
    Fields fields{name};
    for (int i = 2; i <= count; ++i) fields << QString("%1 #%2").arg(name).arg(i);
    return fields;
}

// The dial number 2 and the label "Beeper" differ from the 1 and "Pager" that the 22-field
// conversion fills in. A copy that put defaults over existing values would therefore be noticed.
Fields PhoneFields(const QString& name) {
    PhoneRecord p;
    p.Name_as_Listed = name;
    p.Company = "Acme";
    p.Business_Phone = "555-0100";
    p.Dial_Number = 2;
    p.Pager_Label = "Beeper";
    return ToFields(p);
}

// Common ground for the conversion and reindex tests. A test builds a set with MakeSet, queues the
// user's answers in the host, runs OpenOrCreate or a reindex on the files object, and then
// compares messages, records, notes and handles with what it expects. Sets are read back through
// separate handles, so the result is judged from what is stored and not from what the program
// holds.
class ConversionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The directory's name contains "appt": only a set's own name may decide its kind.
        dataDir = dir.path() + "/apptdata/";
        ASSERT_TRUE(QDir().mkpath(dataDir));
        files.place.dataDir = dataDir;
    }
    // Closes what a test leaves open in the program's three slots or in the spare one. A test that
    // opens a set into a local handle must close it itself or park it in the spare slot.
    void TearDown() override {
        for (Handle* h : {&files.appt, &files.todo, &files.phone, &other})
            if (*h != kNoHandle) {
                EXPECT_EQ(engine->VMXClose(*h), isam::code::Ok);
            }
    }

    QString DataSet(const QString& name) const { return dataDir + name; }

    // Creates a set, writes its notes and records, and closes it so that the program can open it
    // afterwards. Keys are stored as given and not computed, which lets the reindex tests file
    // records in the wrong place. A failed ASSERT leaves this function but not the calling test.
    void MakeSet(const QString& path, const QString& format, const QMap<QString, QString>& notes,
                 const Records& records) {
        ASSERT_EQ(engine->VMXCreate(path, 125, 8192, 0, 0, format), code::Ok) << path.toStdString();
        Handle h = kNoHandle;
        ASSERT_EQ(engine->VMXOpen(path, 0, isam::Read_Write_Exclusive, h), code::Ok);
        for (auto it = notes.begin(); it != notes.end(); ++it)
            ASSERT_EQ(engine->VMXWriteNote(h, it.key(), it.value()), code::Ok);
        for (const Record& r : records) ASSERT_EQ(engine->VMXPut(h, r.key, r.fields, 0), code::Ok);
        EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
    }

    // What a second reader sees in the set: its records in key order, notes and format.
    struct Content {
        Records records;
        QString version;
        QString format;
    };
    // Opens the set shared and read-only, because the program often still has its own handle on
    // it. If opening fails, the failure is recorded and an empty Content comes back.
    Content Read(const QString& path) {
        Content c;
        Handle h = kNoHandle;
        EXPECT_EQ(engine->VMXOpen(path, 0, isam::Read_Only_Shared, h), code::Ok)
            << path.toStdString();
        if (h == kNoHandle) return c;
        EXPECT_LE(engine->VMXReadNote(h, kVersionNote, c.version), code::NoRecord)
            << "read, or missing";
        isam::FileInfo info;
        EXPECT_EQ(engine->VmxInfo(h, info), isam::code::Ok);
        c.format = info.Format_Text;
        QString indexKey, key;
        Fields fields;
        // The position is set before the first record so that Next begins with it. The loop ends
        // at the first code other than Ok, and the list stays empty if positioning fails. The key
        // kept is the record's own, not the index key.
        if (engine->VmxBof(h) == code::Ok) {
            while (engine->VMXGet(h, 0, isam::op::Next, {}, indexKey, key, fields) == code::Ok)
                c.records.push_back({key, fields});
        }
        EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
        return c;
    }
    // A set that cannot be opened gives "<unopened>", which no test expects as a note, so it
    // cannot pass for a missing or matching value.
    QString Note(const QString& path, const QString& name) {
        Handle h = kNoHandle;
        QString value;
        if (engine->VMXOpen(path, 0, isam::Read_Only_Shared, h) != code::Ok) return "<unopened>";
        EXPECT_LE(engine->VMXReadNote(h, name, value), code::NoRecord) << "read, or missing";
        EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
        return value;
    }
    QStringList Keys(const QString& path) {
        QStringList keys;
        for (const Record& r : Read(path).records) keys << r.key;
        return keys;
    }
    // The program's handle is open on the set in the program's mode.
    void ExpectOpenOn(Handle h, const QString& format) {
        ASSERT_NE(h, kNoHandle);
        isam::FileInfo info;
        ASSERT_EQ(engine->VmxInfo(h, info), code::Ok);
        EXPECT_EQ(info.Db_Mode, files.dbMode);
        EXPECT_EQ(info.Format_Text, format);
    }
    // Looks for the temporary sets in the directory of the converted set, which for separate
    // Yellow Pages is not the data directory. TEMPFILE is the name the copies work under; the
    // reindex tests pass in TEMP themselves.
    void ExpectNoScratch(const QString& directory) {
        for (const char* name : {"TEMPFILE", "Temp", "TEMP"})
            EXPECT_FALSE(engine->FileSetExists(directory + name)) << name;
    }

    test::TempDir dir;
    QString dataDir;
    // Members are initialised in the order of declaration and destroyed in reverse. The engine and
    // the host must stand before the files object built from them, and the temporary directory
    // before the engine that has sets open in it.
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    CalendarFiles files{*engine, host};
    Handle other = kNoHandle;
};

// --- 22-field telephone books ----------------------------------------------------------------

struct OldBookCase {
    const char* name;
    int book;
    // Puts the set into a directory of its own, outside the data directory, to show that the
    // conversion works where the set lies.
    bool separateYellowDir;
    const char* question;
    const char* pagerLabel;
    const char* otherLabel;
    // When true, success is followed by a message to restart and by EndProgram instead of an open
    // handle.
    bool endsProgram;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name when a test fails;
// without it the raw bytes of the struct would appear.
void PrintTo(const OldBookCase& c, std::ostream* os) { *os << c.name; }

class OldPhoneBookTest : public ConversionTest,
                         public ::testing::WithParamInterface<OldBookCase> {};

// Runs the whole way from a 22-field set through the question to the stored result, with or
// without the program ending. Both ways are then checked by the same code, since the set on disk
// must come out alike.
TEST_P(OldPhoneBookTest, ConvertsFieldByFieldUnderTheOldKeys) {
    const OldBookCase& c = GetParam();
    const bool yellow = c.book == kYellowPages;
    QString bookDir = dataDir;
    if (c.separateYellowDir) {
        bookDir = dir.path() + "/yellow/";
        ASSERT_TRUE(QDir().mkpath(bookDir));
        files.place.yellowDir = bookDir;
    }
    const QString path = bookDir + (yellow ? "yphonebk" : "phonebk");
    const Fields old = TextFields("Smith, John", kOldPhoneFieldCount);
    // "Adams" sorts before "Smith, John", so although it is written second it is read back first,
    // and the record examined below is at index 1.
    MakeSet(path, kOldPhoneFormat, {}, {{"Smith, John", old}, {"Adams", TextFields("Adams", 22)}});
    // A user's file whose name merely begins like the temporary sets. Clearing up by the pattern
    // "Temp*" would delete it.
    QFile user(dataDir + "Temperature.txt");
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.close();

    host.QueueAnswer(Answer::Yes);
    Handle h = kNoHandle;
    if (c.endsProgram) {
        // The set is read back further down even in this case, so the new set must be in its place
        // before EndProgram is thrown.
        EXPECT_THROW(OpenOrCreate(files, path, h, kPhoneFormat), EndProgram);
    } else {
        ASSERT_EQ(OpenOrCreate(files, path, h, kPhoneFormat), code::Ok);
        ExpectOpenOn(h, kPhoneFormat);
        // The spare slot lets TearDown close the handle, even if an ASSERT below ends the test
        // early.
        other = h;
    }

    // An ASSERT, because the next lines index the list and would read past its end if no message
    // had been shown.
    ASSERT_GE(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, c.question);
    EXPECT_EQ(host.Messages()[0].style, kQuestion);
    if (c.endsProgram) {
        ASSERT_EQ(host.Messages().size(), 2);
        EXPECT_EQ(host.Messages()[1].text,
                  "Files have been Successfully Converted. You may now restart Oravel");
        EXPECT_EQ(host.Messages()[1].style, MsgStyle::Information);
        EXPECT_EQ(host.Messages()[1].title, "Welcome to Oravel, v4.07");
    } else {
        EXPECT_EQ(host.Messages().size(), 1);
    }

    const Content after = Read(path);
    EXPECT_EQ(after.version, "4.8");
    EXPECT_EQ(after.format, kPhoneFormat);
    ASSERT_EQ(after.records.size(), 2);
    EXPECT_EQ(after.records[1].key, "Smith, John");
    // Every old field lands in the new field of its name; the new fields are empty but for
    // the default number and, in the Yellow Pages, the two labels.
    const QStringList oldNames = {"Name_as_Listed",
                                  "Company",
                                  "Title",
                                  "Primary_Address1",
                                  "Primary_Address2",
                                  "Primary_City",
                                  "Primary_State",
                                  "Primary_Zip",
                                  "Last_Name",
                                  "First_Name",
                                  "Secondary_Address1",
                                  "Secondary_Address2",
                                  "Secondary_City",
                                  "Secondary_State",
                                  "Secondary_Zip",
                                  "Business_Phone",
                                  "Home_Phone",
                                  "Car_Phone",
                                  "Car_Label",
                                  "Fax_Phone",
                                  "Fax_Label",
                                  "Notes"};
    const isam::Fields& fields = after.records[1].fields;
    ASSERT_EQ(fields.size(), PhoneFieldNames().size());
    for (int i = 0; i < PhoneFieldNames().size(); ++i) {
        const QString& name = PhoneFieldNames()[i];
        // The match goes by field name, not by position, because the new layout has more fields.
        // indexOf gives -1 for a name the old layout lacks, and such a field is expected to be
        // empty unless one of the three special names below applies.
        const qsizetype from = oldNames.indexOf(name);
        QVariant expected = from >= 0 ? old[from] : QVariant(QString());
        if (name == "Dial_Number") expected = 1;
        if (name == "Pager_Label") expected = QString(c.pagerLabel);
        if (name == "Other_Label") expected = QString(c.otherLabel);
        EXPECT_EQ(fields[i], expected) << name.toStdString();
    }
    // A fixed value as a cross-check on the table above: "Notes" is the last of the 22 old names,
    // at index 21, and so must hold the text numbered 22.
    EXPECT_EQ(fields[PhoneFieldNames().indexOf("Notes")], "Smith, John #22");

    ExpectNoScratch(bookDir);
    EXPECT_TRUE(QFile::exists(dataDir + "Temperature.txt"));
}

// The last argument turns the case name into the end of the test name. GoogleTest requires these
// endings to be unique and without blanks or punctuation, hence "YellowElsewhere".
INSTANTIATE_TEST_SUITE_P(
    Books, OldPhoneBookTest,
    ::testing::Values(
        OldBookCase{"White", kWhitePages, false,
                    "White Pages need to be converted. Do this now....?", "", "", false},
        OldBookCase{"Yellow", kYellowPages, false,
                    "Yellow Pages need to be converted. Do this now....?", "Pager", "Other", true},
        OldBookCase{"YellowElsewhere", kYellowPages, true,
                    "Yellow Pages need to be converted. Do this now....?", "Pager", "Other", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal here ends the program, unlike a refusal of the copy, after which the old set is opened
// as it is. The records and the 22-field layout must be untouched afterwards.
TEST_F(ConversionTest, RefusingTheFieldConversionEndsTheProgramAndChangesNothing) {
    const QString path = DataSet("phonebk");
    MakeSet(path, kOldPhoneFormat, {}, {{"Adams", TextFields("Adams", 22)}});
    const Content before = Read(path);
    host.QueueAnswer(Answer::No);
    EXPECT_THROW(OpenOrCreate(files, path, files.phone, kPhoneFormat), EndProgram);
    const Content after = Read(path);
    EXPECT_EQ(after.records, before.records);
    EXPECT_EQ(after.format, kOldPhoneFormat);
    ExpectNoScratch(dataDir);
}

// --- Copies into the current layout ----------------------------------------------------------

struct CopyCase {
    const char* name;
    const char* set;
    const char* format;
    std::optional<QString> version;  // none: no "Version" note
    // First line of the question; the test appends the second.
    const char* question;
    const char* success;
    bool endsProgram;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class CopyTest : public ConversionTest, public ::testing::WithParamInterface<CopyCase> {
  protected:
    // Gives records that suit the set of the case, filed under the keys the program itself
    // computes. The comparison after the copy therefore covers keys as well as fields.
    Records SampleRecords(const CopyCase& c) {
        if (QString(c.set) == "appt") {
            const ApptRecord a = Appt(1, "January 05, 1996", "10:30 AM", "Dentist");
            const ApptRecord t = Appt(2, "January 05, 1996", "12:00 AM", "Holiday");
            return {{ApptRecordKey(a), ToFields(a)}, {ApptRecordKey(t), ToFields(t)}};
        }
        if (QString(c.set) == "todolist") {
            TodoRecord t;
            t.Date = "January 05, 1996";
            t.Description = "Call the bank";
            t.Priority = "A";
            t.Date_Index = "35069";
            return {{TodoRecordKey(t), ToFields(t)}};
        }
        return {{"Adams", PhoneFields("Adams")}, {"Baker", PhoneFields("Baker")}};
    }
};

// Copies a set by way of a temporary one and checks that records and notes come through unchanged,
// apart from the version note, which must become "4.8".
TEST_P(CopyTest, CopiesRecordsAndNotesAndReplacesTheSet) {
    const CopyCase& c = GetParam();
    const QString path = DataSet(c.set);
    // Three notes that the copy has to carry over. A version note joins them if the case names
    // one; without it, the set must still be taken for an old one.
    QMap<QString, QString> notes{{"WPass", "w-hash"}, {"RPass", "r-hash"}, {"Owner", "Ann's Data"}};
    if (c.version) notes["Version"] = *c.version;
    MakeSet(path, c.format, notes, SampleRecords(c));
    const Content before = Read(path);
    // Left over by an interrupted conversion; it must not stop this one.
    MakeSet(DataSet("TEMPFILE"), kApptFormat, {}, {});
    QFile user(dataDir + "Temperature.txt");
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.close();

    host.QueueAnswer(Answer::Yes);
    // A reference to the program's own slot for this set, so OpenOrCreate fills in the slot that
    // the rest of the program would use.
    Handle& h = *files.HandleOf(c.set);
    if (c.endsProgram) {
        EXPECT_THROW(OpenOrCreate(files, path, h, c.format), EndProgram);
    } else {
        ASSERT_EQ(OpenOrCreate(files, path, h, c.format), code::Ok);
        ExpectOpenOn(h, c.format);
    }

    // The full list of messages in order is compared, so an extra box fails the test as much as a
    // wrong text.
    QStringList expected{QString(c.question) + kUpdate, c.success};
    if (c.endsProgram) expected << "Conversion Routines Completed.  Please Restart Oravel.";
    EXPECT_EQ(host.MessageTexts(), expected);
    EXPECT_EQ(host.Messages()[0].style, kQuestion);

    const Content after = Read(path);
    EXPECT_EQ(after.records, before.records);
    EXPECT_EQ(after.version, "4.8");
    EXPECT_EQ(after.format, c.format);
    for (const char* note : {"WPass", "RPass", "Owner"}) EXPECT_EQ(Note(path, note), notes[note]);
    ExpectNoScratch(dataDir);
    EXPECT_TRUE(QFile::exists(dataDir + "Temperature.txt"));
}

// Versions just below the limits. Together with the sets left alone further down they fix where a
// conversion starts: appointments are copied at 4.6 and not at 4.7, telephone books at 4.3 and not
// at 4.4. Only the Yellow Pages end the program after success.
INSTANTIATE_TEST_SUITE_P(
    Sets, CopyTest,
    ::testing::Values(CopyCase{"Appt46", "appt", kApptFormat, "4.6",
                               "These Appointment Files are from an earlier version of Oravel.",
                               "APPT operation was 100% Successful!", false},
                      CopyCase{"TodoWithoutNote", "todolist", kTodoFormat, std::nullopt,
                               "These ToDo List Files are from an earlier version of Oravel.",
                               "TODOLIST operation was 100% Successful!", false},
                      CopyCase{"WhiteWithoutNote", "phonebk", kPhoneFormat, std::nullopt,
                               "These White Pages are from an earlier version of Oravel.",
                               "PHONEBK operation was 100% Successful!", false},
                      CopyCase{"White43", "phonebk", kPhoneFormat, "4.3",
                               "These White Pages are from an earlier version of Oravel.",
                               "PHONEBK operation was 100% Successful!", false},
                      CopyCase{"Yellow43", "yphonebk", kPhoneFormat, "4.3",
                               "These Yellow Pages are from an earlier version of Oravel.",
                               "YPHONEBK operation was 100% Successful!", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A set whose version is recent enough to be opened without a question.
struct CurrentCase {
    const char* set;
    const char* format;
    const char* version;
};

TEST_F(ConversionTest, CurrentEnoughSetsAreLeftAlone) {
    const CurrentCase cases[] = {{"appt", kApptFormat, "4.7"},
                                 {"todolist", kTodoFormat, "4.7"},
                                 {"phonebk", kPhoneFormat, "4.4"},
                                 {"yphonebk", kPhoneFormat, "4.4"},
                                 {"appt", kApptFormat, "4.8"}};
    for (const CurrentCase& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " " + c.version);
        // The directory is emptied for each row, because "appt" occurs twice and MakeSet has to
        // create it afresh.
        QDir(dataDir).removeRecursively();
        QDir().mkpath(dataDir);
        MakeSet(DataSet(c.set), c.format, {{"Version", c.version}}, {});
        Handle h = kNoHandle;
        EXPECT_EQ(OpenOrCreate(files, DataSet(c.set), h, c.format), code::Ok);
        EXPECT_NE(h, kNoHandle);
        // The handle is local and unknown to TearDown, and the next pass removes the directory, so
        // it is closed here.
        EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
        EXPECT_TRUE(host.Messages().isEmpty());
        // An accepted older version such as "4.7" stays in the note; opening a set does not raise
        // it to "4.8".
        EXPECT_EQ(Note(DataSet(c.set), "Version"), c.version);
    }
}

// Declining the copy is no error: OpenOrCreate still returns Ok with the old set open. The note
// stays at "4.6", so the set still counts as old.
TEST_F(ConversionTest, NoLeavesAnOldSetAsItIs) {
    const QString path = DataSet("appt");
    const ApptRecord a = Appt(1, "January 05, 1996", "10:30 AM", "Dentist");
    MakeSet(path, kApptFormat, {{"Version", "4.6"}}, {{ApptRecordKey(a), ToFields(a)}});
    const Content before = Read(path);
    host.QueueAnswer(Answer::No);
    ASSERT_EQ(OpenOrCreate(files, path, files.appt, kApptFormat), code::Ok);
    ExpectOpenOn(files.appt, kApptFormat);
    EXPECT_EQ(host.Messages().size(), 1);
    const Content after = Read(path);
    EXPECT_EQ(after.records, before.records);
    EXPECT_EQ(after.version, "4.6");
    ExpectNoScratch(dataDir);
}

// The user agrees to the conversion, but a second open handle keeps the set from being replaced.
// The program must report this, remove its temporary set and go on with the old one.
TEST_F(ConversionTest, ASetInUseElsewhereStaysInPlace) {
    const QString path = DataSet("todolist");
    TodoRecord t;
    t.Date = "January 05, 1996";
    t.Description = "Call the bank";
    t.Priority = "A";
    MakeSet(path, kTodoFormat, {{"Version", "4.5"}}, {{TodoRecordKey(t), ToFields(t)}});
    const Content before = Read(path);
    // Another copy of the program works on the same set.
    ASSERT_EQ(engine->VMXOpen(path, 0, isam::Read_Write_Shared, other), code::Ok);

    host.QueueAnswer(Answer::Yes);
    ASSERT_EQ(OpenOrCreate(files, path, files.todo, kTodoFormat), code::Ok);
    EXPECT_EQ(host.MessageTexts(),
              QStringList({"These ToDo List Files are from an earlier version of Oravel." + kUpdate,
                           "The Files that we are trying to convert are currently in use.\r"
                           "Please ensure that no other copies of Oravel are running, and/or no "
                           "other user has these files currently open."}));
    // The program goes on with the old set.
    ExpectOpenOn(files.todo, kTodoFormat);
    EXPECT_EQ(engine->VMXClose(other), isam::code::Ok);
    // The slot is cleared because TearDown would otherwise close the same handle a second time.
    other = kNoHandle;
    const Content after = Read(path);
    EXPECT_EQ(after.records, before.records);
    EXPECT_EQ(after.version, "4.5");
    ExpectNoScratch(dataDir);
}

// An appointment set of a layout the current one cannot take: every copied record is refused, so
// the counts differ.
TEST_F(ConversionTest, CountMismatchAsksWhetherToGoOn) {
    const QString oldFormat = "%$$$$$$X50$%X11$$";
    Fields record = ToFields(Appt(1, "January 05, 1996", "10:30 AM", "Dentist"));
    // The last field is removed so that the record fits the older layout; MakeSet insists that its
    // puts succeed.
    record.removeLast();
    // Two records with the same fields under different keys. With 2 in the source and none
    // accepted by the new set, the question must report exactly these counts.
    const Records records{{"35069.43750", record}, {"35070.43750", record}};
    const QString question =
        "The Source DataBase has 2 Records.\rThe Destination DataBase has only 0 Records.\r"
        "Click 'Yes' to Continue or 'No' to Abort.";
    const QString first =
        "These Appointment Files are from an earlier version of Oravel." + kUpdate;

    for (Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::No ? "No" : "Yes");
        QDir(dataDir).removeRecursively();
        QDir().mkpath(dataDir);
        // Forgets the messages of the pass before, so that the indexes below start at 0 again.
        host.ClearRecords();
        const QString path = DataSet("appt");
        MakeSet(path, oldFormat, {{"Version", "4.5"}}, records);
        // The first answer agrees to the conversion; the second, which differs between the passes,
        // answers the question about the counts.
        host.QueueAnswer(Answer::Yes);
        host.QueueAnswer(answer);
        ASSERT_EQ(OpenOrCreate(files, path, files.appt, kApptFormat), code::Ok);
        ASSERT_GE(host.Messages().size(), 2);
        EXPECT_EQ(host.Messages()[1].text, question);
        EXPECT_EQ(host.Messages()[1].style, kQuestion);
        const Content after = Read(path);
        if (answer == Answer::No) {
            EXPECT_EQ(host.MessageTexts(),
                      QStringList({first, question, "Operation Aborted as Requested."}));
            EXPECT_EQ(after.format, oldFormat);
            EXPECT_EQ(after.records, records);
            EXPECT_EQ(after.version, "4.5");
            // The unfinished copy stays for inspection.
            EXPECT_TRUE(engine->FileSetExists(DataSet("TEMPFILE")));
            // After an abort the program works on in the old layout, although the current one was
            // asked for, and OpenOrCreate has still returned Ok.
            ExpectOpenOn(files.appt, oldFormat);
        } else {
            // Going on despite the mismatch shows no success message. The refused records are gone
            // from the result, and the set is empty but in the current layout and at "4.8".
            EXPECT_EQ(host.MessageTexts(), QStringList({first, question}));
            EXPECT_EQ(after.format, kApptFormat);
            EXPECT_TRUE(after.records.isEmpty());
            EXPECT_EQ(after.version, "4.8");
            ExpectNoScratch(dataDir);
            ExpectOpenOn(files.appt, kApptFormat);
        }
        // Closed inside the loop because the next pass deletes the directory. Resetting the slot
        // keeps TearDown from closing it again.
        EXPECT_EQ(engine->VMXClose(files.appt), isam::code::Ok);
        files.appt = kNoHandle;
    }
}

// --- Reindex ---------------------------------------------------------------------------------

TEST_F(ConversionTest, ReindexAppointmentsRecomputesKeys) {
    const QString path = DataSet("appt");
    const ApptRecord misfiled = Appt(1, "January 05, 1996", "10:30 AM", "Dentist");
    // Not const, because the expected start time is corrected below. "12:00am" must be rewritten
    // as "12:00 AM" and files the record at fraction .00000 of its day.
    ApptRecord midnight = Appt(1, "January 06, 1996", "12:00am", "Night shift");
    // The empty description must come back as "XXXXXX".
    const ApptRecord title = Appt(2, "January 07, 1996", "12:00 AM", "");
    // A record of type 3 is filed under the day number alone. "35069" is a prefix of "35069.43750"
    // and so sorts before it.
    const ApptRecord notes = Appt(3, "January 05, 1996", "", "Notes for Today");
    // Dated day 1, with 9 / 24 = 0.375 as its fraction. Its key agrees with its date, yet the
    // reindex drops the record, which is why four keys remain.
    const ApptRecord stale = Appt(1, "December 31, 1899", "09:00 AM", "Lost");
    MakeSet(path, kApptFormat, {{"Version", "4.8"}, {"Owner", "Ann's Data"}, {"WPass", "w"}},
            {{"35000.00000", ToFields(misfiled)},
             {"35070.00000", ToFields(midnight)},
             {"35071.00000", ToFields(title)},
             {"35069", ToFields(notes)},
             {"1.37500", ToFields(stale)}});
    ASSERT_EQ(OpenOrCreate(files, path, files.appt, kApptFormat), code::Ok);

    QStringList statuses;
    host.QueueAnswer(Answer::Yes);
    ReindexAppointments(files, path, DataSet("TEMP"), kReindexOnRequest,
                        [&](const QString& s) { statuses << s; });

    EXPECT_EQ(host.MessageTexts(),
              QStringList({"Appointment Database is about to be ReIndexed.  Is this what you want "
                           "to do?",
                           "Appointment Operation Successful"}));
    EXPECT_EQ(host.Messages()[0].style, kQuestion);
    const Content after = Read(path);
    QStringList keys;
    for (const Record& r : after.records) keys << r.key;
    EXPECT_EQ(keys, QStringList({"35069", "35069.43750", "35070.00000", "35071.00000"}));
    ASSERT_EQ(after.records.size(), 4);
    ApptRecord r;
    FromFields(after.records[1].fields, r);
    EXPECT_EQ(r, misfiled);
    FromFields(after.records[2].fields, r);
    EXPECT_EQ(r.Start_Time, "12:00 AM");
    // Only the start time may differ from what was stored, so the whole record is compared after
    // this one correction.
    midnight.Start_Time = "12:00 AM";
    EXPECT_EQ(r, midnight);
    FromFields(after.records[3].fields, r);
    EXPECT_EQ(r.Description, "XXXXXX");
    EXPECT_EQ(Note(path, "Owner"), "Ann's Data");
    EXPECT_EQ(Note(path, "WPass"), "w");
    EXPECT_EQ(after.version, "4.8");
    // value() gives an empty text for an index out of range, so a missing status fails the
    // comparison instead of stopping the run. Five texts are expected: the bare one first and then
    // one for each of the four records kept, ending with the count 4.
    EXPECT_EQ(statuses.value(0), "Reindexing ...");
    EXPECT_EQ(statuses.value(statuses.size() - 1), "Reindexing ... 4");
    EXPECT_EQ(statuses.size(), 5);
    ExpectOpenOn(files.appt, kApptFormat);
    ExpectNoScratch(dataDir);
}

// The record goes in with the index date "00000" and must come out with one computed from its
// date, while the two blanks before its description survive.
TEST_F(ConversionTest, ReindexTodosKeepsLeadingBlanksAndRecomputesTheIndexDate) {
    const QString path = DataSet("todolist");
    TodoRecord t;
    t.Date = "January 05, 1996";
    t.Description = "  Call the bank";
    t.Priority = "A";
    t.Notes = "account 42";
    t.Date_Index = "00000";
    MakeSet(path, kTodoFormat, {{"Version", "4.8"}}, {{TodoRecordKey(t), ToFields(t)}});
    ASSERT_EQ(OpenOrCreate(files, path, files.todo, kTodoFormat), code::Ok);

    QStringList statuses;
    host.QueueAnswer(Answer::Yes);
    ReindexTodos(files, path, DataSet("TEMP"), kReindexOnRequest,
                 [&](const QString& s) { statuses << s; });

    EXPECT_EQ(host.MessageTexts(),
              QStringList({"ToDo Database is about to be ReIndexed.  Is this what you want to do?",
                           "ToDo Operation Successful"}));
    const Content after = Read(path);
    ASSERT_EQ(after.records.size(), 1);
    // The key is the priority, " - ", the description, a TAB and the date. The three blanks after
    // the dash are the separator's one and the description's two.
    EXPECT_EQ(after.records[0].key, "A -   Call the bank\tJanuary 05, 1996");
    TodoRecord r;
    FromFields(after.records[0].fields, r);
    EXPECT_EQ(r.Date_Index, "35069n");
    EXPECT_EQ(r.Description, t.Description);
    EXPECT_EQ(statuses, QStringList({"Reindexing ToDo's", "Reindexing ToDo's 1"}));
    ExpectOpenOn(files.todo, kTodoFormat);
}

// The blank is removed from the stored name as well as from the key. This also changes the order:
// " Smith" sorts before "Jones", but "Smith" sorts after it.
TEST_F(ConversionTest, ReindexPhoneBookStripsLeadingBlanksFromTheName) {
    const QString path = DataSet("phonebk");
    MakeSet(path, kPhoneFormat, {{"Version", "4.8"}},
            {{" Smith", PhoneFields(" Smith")}, {"Jones", PhoneFields("Jones")}});
    ASSERT_EQ(OpenOrCreate(files, path, files.phone, kPhoneFormat), code::Ok);

    host.QueueAnswer(Answer::Yes);
    ReindexPhoneBook(files, path, DataSet("TEMP"), kReindexOnRequest);

    EXPECT_EQ(host.MessageTexts(),
              QStringList({"The Selected Telephone Book is about to be ReIndexed.  Is this what "
                           "you want to do?",
                           "Operation Successful"}));
    const Content after = Read(path);
    EXPECT_EQ(Keys(path), QStringList({"Jones", "Smith"}));
    ASSERT_EQ(after.records.size(), 2);
    EXPECT_EQ(after.records[1].fields, PhoneFields("Smith"));
    // The program's handle reads the rebuilt set.
    QString ik, pk;
    Fields f;
    // An exact search through the program's own handle. A handle still on the old set would find
    // just " Smith" there.
    EXPECT_EQ(engine->VMXGet(files.phone, 0, isam::op::Exact, "Smith", ik, pk, f), code::Ok);
}

// In silent mode no question is asked and the original is not replaced. The set keeps " Smith" and
// the program's handle stays on it, while the rebuilt set with "Smith" waits under the temporary
// name for the caller.
TEST_F(ConversionTest, SilentReindexLeavesTheResultUnderTheTemporaryName) {
    const QString path = DataSet("phonebk");
    MakeSet(path, kPhoneFormat, {{"Version", "4.8"}}, {{" Smith", PhoneFields(" Smith")}});
    const Content before = Read(path);
    ASSERT_EQ(OpenOrCreate(files, path, files.phone, kPhoneFormat), code::Ok);

    ReindexPhoneBook(files, path, DataSet("TEMP"), kReindexSilent);

    EXPECT_TRUE(host.Messages().isEmpty());
    EXPECT_EQ(Read(path).records, before.records);
    EXPECT_EQ(Keys(DataSet("TEMP")), QStringList({"Smith"}));
    EXPECT_EQ(Read(DataSet("TEMP")).version, "4.8");
    ExpectOpenOn(files.phone, kPhoneFormat);
}

// One reindex function with the set it works on and the first line of its question.
struct RefusedReindexCase {
    const char* set;
    const char* format;
    // The functions are wrapped in lambdas to give them one common signature. Some also take a
    // status callback that may be left out, and a default argument is not available through a
    // stored function.
    std::function<void(CalendarFiles&, const QString&, const QString&, int)> reindex;
    const char* firstLine;
};

// The mode selects the wording: with kReindexOldVersion the question speaks of an earlier version
// even though these sets carry "4.8". Answering No ends the program, with the set still there and
// no temporary set left.
TEST_F(ConversionTest, RefusingAReindexEndsTheProgramAndChangesNothing) {
    const RefusedReindexCase cases[] = {
        {"appt", kApptFormat,
         [](CalendarFiles& f, const QString& s, const QString& t, int m) {
             ReindexAppointments(f, s, t, m);
         },
         "Appointment Database is from an earlier version of Oravel."},
        {"phonebk", kPhoneFormat,
         [](CalendarFiles& f, const QString& s, const QString& t, int m) {
             ReindexPhoneBook(f, s, t, m);
         },
         "White Pages Database is from an earlier version of Oravel."},
        {"todolist", kTodoFormat,
         [](CalendarFiles& f, const QString& s, const QString& t, int m) {
             ReindexTodos(f, s, t, m);
         },
         "ToDo Database is from an earlier version of Oravel."},
    };
    for (const RefusedReindexCase& c : cases) {
        SCOPED_TRACE(c.set);
        host.ClearRecords();
        const QString path = DataSet(c.set);
        // The three sets have different names, so they can share the directory without it being
        // emptied between the passes.
        MakeSet(path, c.format, {{"Version", "4.8"}}, {});
        host.QueueAnswer(Answer::No);
        EXPECT_THROW(c.reindex(files, path, DataSet("TEMP"), kReindexOldVersion), EndProgram);
        EXPECT_EQ(host.MessageTexts(),
                  QStringList(QString(c.firstLine) +
                              "\rThis may take a few minutes. May I update these files now?"));
        EXPECT_EQ(host.Messages()[0].style, kQuestion);
        EXPECT_TRUE(engine->FileSetExists(path));
        ExpectNoScratch(dataDir);
    }
}

}  // namespace
}  // namespace oravel
