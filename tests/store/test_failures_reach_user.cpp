// Every path that once dropped the answer of a write, a flush, a note or a close: made to fail
// one step on a failing engine, the failure reaches the person (shown, or handed back to the
// caller who shows it) and the records left stored are the ones the path promises.
#include <gtest/gtest.h>

#include <functional>

#include "days/day_lists.h"
#include "days/item_dialog_logic.h"
#include "days/minute_tick.h"
#include "days/recurrence.h"
#include "phonebook/documents.h"
#include "phonebook/phone_entry_logic.h"
#include "platform/text/datetext.h"
#include "store/calendar_sets.h"
#include "store/conversion.h"
#include "store/main_state.h"
#include "store/node_rename.h"
#include "support/calendar_set.h"
#include "support/failing_engine.h"

namespace oravel {
namespace {

namespace code = isam::code;
using Call = test::FailingEngine::Call;

// One code serves every case: it is what the failing engine answers, what a path may hand back,
// and what Shown() turns into the message text to look for.
constexpr int kFailure = code::DiskFull;
const QDate kDay(1996, 1, 8);

// The set's files through a failing engine (`through`) beside the real ones (`files`).
class FailingSetTest : public test::CalendarSetTest {
  public:
    using CalendarSetTest::Appointment;
    using CalendarSetTest::engine;
    using CalendarSetTest::files;
    using CalendarSetTest::host;
    using CalendarSetTest::IsStored;
    using CalendarSetTest::ReadStored;
    using CalendarSetTest::RecordCount;
    using CalendarSetTest::WriteAppt;
    using CalendarSetTest::WritePhone;
    using CalendarSetTest::WriteTodo;

    // The locale is fixed before anything is written, because the records carry times as text such
    // as "9:00 AM". The set is opened before it is shared with `through`, and no failure is armed
    // yet, so the opening itself meets none.
    void SetUp() override {
        SetTextLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        ShareSet(through);
    }

    // Counts whole messages equal to the failure's text. A message that only contains that text,
    // or one of another kind, does not count, so some cases also check the total number of
    // messages.
    int Shown() const { return int(host.MessageTexts().count(DbErrorText(kFailure))); }

    static TodoRecord ToDo(const QString& description, const QDate& day) {
        TodoRecord r;
        BlankTodo(r);
        r.Priority = "A";
        r.Description = description;
        r.Date = StoredDate(day);
        return r;
    }
    static PhoneRecord Listing(const QString& name) {
        PhoneRecord r;
        r.Name_as_Listed = name;
        r.Categories = "000000000000000000";
        return r;
    }
    // Walks index 0 from before the first record, through the real engine, so an armed failure
    // cannot disturb it. Any code other than Ok ends the walk: an empty list means either no
    // records or a start that failed.
    QStringList StoredKeys(isam::Handle handle) {
        QStringList keys;
        QString indexKey, key;
        isam::Fields fields;
        if (engine->VmxBof(handle) != code::Ok) return keys;
        while (engine->VMXGet(handle, 0, isam::op::Next, {}, indexKey, key, fields) == code::Ok)
            keys << key;
        return keys;
    }

    // Must stay declared before `through`, which is built from it. It wraps the fixture's engine
    // while the members are constructed, so that engine has to exist before SetUp runs.
    test::FailingEngine failing{*engine};
    CalendarFiles through{failing, host};
    QString key;  // of the record the arrangement wrote
};

// One row of the table. The lambdas take `auto&` and are turned into these function types, so each
// works on the running fixture; what `arrange` leaves for `act` and `verify` travels in the
// fixture, mostly in `key`.
struct Path {
    const char* what;
    Call call;
    // Records written first through the real engine; may also aim the failure at a handle.
    std::function<void(FailingSetTest&)> arrange;
    // The path, through the failing engine: the code it hands back (0 when it shows its own).
    std::function<int(FailingSetTest&)> act;
    // Paths that answer with a bool or an outcome are mapped to 0 for success and -1 otherwise.
    // For those, 0 means the path still reports its work as done although the failure was shown.
    int handedBack;
    int shown;  // how often the failure's text is shown
    // Runs after the failure is switched off, so it may read through either set of files.
    std::function<void(FailingSetTest&)> verify;
};
// GoogleTest finds this by its name and argument type and prints the case's description instead of
// the raw bytes of the struct.
void PrintTo(const Path& p, std::ostream* os) { *os << p.what; }

class FailuresReachUserTest : public FailingSetTest, public ::testing::WithParamInterface<Path> {};

const Path kPaths[] = {
    {"new notes of an appointment", Call::Flush,
     [](auto& t) { t.key = t.WriteAppt(t.Appointment(kDay, "9:00 AM", "Dentist")); },
     [](auto& t) { return SetApptNotes(t.through, t.key, "bring the card"); }, kFailure, 0,
     [](auto& t) {
         ApptRecord r;
         ASSERT_TRUE(t.ReadStored(t.files.appt, t.key, r));
         EXPECT_EQ(r.Notes, "bring the card") << "the write itself stands";
     }},
    {"a to-do item marked done, under its new key", Call::Flush,
     [](auto& t) { t.key = t.WriteTodo(t.ToDo("Call the bank", kDay)); },
     [](auto& t) { return MarkToDoDone(t.through, t.key, kDay); }, kFailure, 0,
     [](auto& t) {
         // Marking the item done changes its key, so the record has to appear under the new key
         // and vanish from the old one. One key left, starting with "X", shows that both happened
         // although the flush failed.
         const QStringList keys = t.StoredKeys(t.files.todo);
         ASSERT_EQ(keys.size(), 1) << "never under both keys";
         EXPECT_TRUE(keys[0].startsWith("X - Call the bank")) << keys[0].toStdString();
     }},
    {"the lines deleted from a list", Call::Flush,
     [](auto& t) {
         t.WriteAppt(t.Appointment(kDay, "9:00 AM", "One"));
         t.WriteAppt(t.Appointment(kDay, "10:00 AM", "Two"));
     },
     [](auto& t) {
         DeleteRecords(t.through, t.through.appt, t.StoredKeys(t.files.appt));
         return 0;
     },
     0, 1, [](auto& t) { EXPECT_EQ(t.RecordCount(t.files.appt), 0); }},
    {"an appointment dropped on another day", Call::Flush,
     [](auto& t) { t.key = t.WriteAppt(t.Appointment(kDay, "9:00 AM", "Dentist")); },
     [](auto& t) {
         return DropAppointmentOnDay(t.through, t.key, kDay.addDays(1), false) ? 0 : -1;
     },
     0, 1,
     [](auto& t) {
         const QStringList keys = t.StoredKeys(t.files.appt);
         ASSERT_EQ(keys.size(), 1);
         EXPECT_NE(keys[0], t.key) << "moved: the change stands, only its flush failed";
     }},
    {"a new appointment of no repeat", Call::Flush, [](auto&) {},
     [](auto& t) {
         const ApptRecord r = t.Appointment(kDay, "9:00 AM", "Dentist");
         // Here the failed flush is both shown and handed back, and no record may remain. That
         // differs from the dropped appointment above, where the change stands when only its flush
         // fails.
         return SaveAppointmentSeries(t.through, r, Repeat::NoRepeat, 0, kDay, kDay, QTime(9, 0),
                                      isam::put::InsertOnly)
             .code;
     },
     kFailure, 1,
     [](auto& t) { EXPECT_EQ(t.RecordCount(t.files.appt), 0) << "all of the series or none"; }},
    {"an edited appointment whose old record cannot be put back", Call::Put,
     [](auto& t) { t.key = t.WriteAppt(t.Appointment(kDay, "9:00 AM", "Dentist")); },
     [](auto& t) {
         const ApptRecord old = t.Appointment(kDay, "9:00 AM", "Dentist");
         const ApptRecord moved = t.Appointment(kDay, "10:00 AM", "Dentist");
         // The failure stays armed for every Put, so storing the 10:00 record fails and so does
         // restoring `old`. That gives two messages and an empty file.
         return StoreAppointment(t.through, moved, Repeat::NoRepeat, 0, kDay, kDay, QTime(10, 0),
                                 t.key, old)
             .code;
     },
     // The series' own failure, then the failed put-back: the record is gone, and said so.
     kFailure, 2, [](auto& t) { EXPECT_EQ(t.RecordCount(t.files.appt), 0); }},
    {"an appointment of no repeat deleted", Call::Flush,
     [](auto& t) { t.WriteAppt(t.Appointment(kDay, "9:00 AM", "Dentist")); },
     [](auto& t) {
         const ApptRecord r = t.Appointment(kDay, "9:00 AM", "Dentist");
         return DeleteAppointmentSeries(t.through, r, Repeat::NoRepeat, 0, kDay, kDay, QTime(9, 0))
             .code;
     },
     kFailure, 1, [](auto& t) { EXPECT_EQ(t.RecordCount(t.files.appt), 0); }},
    {"a weekly to-do series deleted", Call::Flush,
     [](auto& t) {
         // Weeks 0, 1 and 2 give January 8, 15 and 22. The series deleted below ends on kDay plus
         // 14 days, January 22, so it covers all three items, and the failure is still shown only
         // once.
         for (int week = 0; week < 3; ++week)
             t.WriteTodo(t.ToDo("Water plants", kDay.addDays(7 * week)));
     },
     [](auto& t) {
         return DeleteToDoSeries(t.through, t.ToDo("Water plants", kDay), Repeat::EveryWeek, 0,
                                 kDay, kDay.addDays(14))
             .code;
     },
     kFailure, 1, [](auto& t) { EXPECT_EQ(t.RecordCount(t.files.todo), 0); }},
    {"a to-do item of no repeat whose deletion fails", Call::Delete,
     [](auto& t) { t.WriteTodo(t.ToDo("Water plants", kDay)); },
     [](auto& t) {
         // The Delete itself fails here, not the flush after it, so the item must still be stored
         // afterwards.
         return DeleteToDoSeries(t.through, t.ToDo("Water plants", kDay), Repeat::NoRepeat, 0, kDay,
                                 kDay)
             .code;
     },
     kFailure, 1, [](auto& t) { EXPECT_EQ(t.RecordCount(t.files.todo), 1); }},
    {"a new telephone entry", Call::Flush, [](auto&) {},
     [](auto& t) {
         PhoneRecord entry = t.Listing("Baker, Anne");
         PhoneEditState state;
         return SavePhoneEntry(t.through, entry, state).outcome == PhoneSaveOutcome::Saved ? 0 : -1;
     },
     0, 1,
     [](auto& t) { EXPECT_TRUE(t.template IsStored<PhoneRecord>(t.files.phone, "Baker, Anne")); }},
    {"a renamed telephone entry whose links cannot follow", Call::Put,
     [](auto& t) {
         t.WritePhone(t.Listing("Baker, Anne"));
         TodoRecord call = t.ToDo("Call Anne", kDay);
         call.Linked_Name = "Baker, Anne";
         call.Linked_Book = kWhitePages;
         t.key = t.WriteTodo(call);
         // Arms the failure for the to-do file alone. The renamed entry also needs a Put in the
         // telephone file, and that one has to succeed for the case to reach the links. The test
         // body finds the failure armed and leaves it.
         t.failing.Fail(Call::Put, kFailure, 0, t.files.todo);
     },
     [](auto& t) {
         PhoneRecord entry = t.Listing("Baker, Ann");
         // Carries the name the entry was stored under, which makes this save a rename from
         // "Baker, Anne" to "Baker, Ann" instead of a new entry.
         PhoneEditState state{false, "Baker, Anne"};
         return SavePhoneEntry(t.through, entry, state).outcome == PhoneSaveOutcome::Saved ? 0 : -1;
     },
     0, 1,
     [](auto& t) {
         EXPECT_EQ(t.StoredKeys(t.files.phone), QStringList{"Baker, Ann"});
         TodoRecord call;
         ASSERT_TRUE(t.ReadStored(t.files.todo, t.key, call));
         EXPECT_EQ(call.Linked_Name, "Baker, Anne") << "left as it was";
     }},
    {"a telephone entry deleted", Call::Flush,
     [](auto& t) { t.WritePhone(t.Listing("Baker, Anne")); },
     [](auto& t) {
         return DeletePhoneEntry(t.through, {false, "Baker, Anne"}) ? 0 : -1;
     },
     0, 1, [](auto& t) { EXPECT_EQ(t.RecordCount(t.files.phone), 0); }},
    {"a document saved for an entry", Call::Flush, [](auto&) {},
     [](auto& t) {
         DocumentFile documents(t.through);
         DocLink doc;
         doc.Doc_Title = "Lease";
         QString newKey;
         const bool saved = documents.Save("Baker, Anne", QString(), doc, newKey);
         QList<DocumentLine> lines;
         // NoRecord is how a listing read to its end answers, not a sign of an empty one: the line
         // count below is 1. The check sits here because it needs the local `documents`; only
         // Flush fails, so reading still works.
         EXPECT_EQ(documents.List("Baker, Anne", lines), code::NoRecord);
         EXPECT_EQ(lines.size(), 1) << "the document stands";
         return saved ? 0 : -1;
     },
     0, 1, [](auto&) {}},
    {"the set's entry renamed in the node file", Call::Flush, [](auto&) {},
     [](auto& t) {
         // The place is built on the failing engine directly, since the node file is reached
         // through a NodePlace and not through `through`.
         const NodePlace place{t.failing, t.host, t.files.place.dataDir, t.files.place.dataDir};
         return RenameSetInNode(place, "Old name", "New name") ? 0 : -1;
     },
     0, 1, [](auto&) {}},
    {"the notes of a file set just created", Call::WriteNote, [](auto&) {},
     [](auto& t) {
         isam::Handle handle = isam::kNoHandle;
         const int result =
             OpenOrCreate(t.through, t.files.place.dataDir + kDocSet, handle, kDocFormat);
         EXPECT_EQ(handle, isam::kNoHandle) << "no handle on a failure";
         return result;
     },
     kFailure, 0, [](auto&) {}},
    {"the to-do file rebuilt", Call::Flush,
     [](auto& t) { t.WriteTodo(t.ToDo("Water plants", kDay)); },
     [](auto& t) {
         RebuildFileSet(t.through, kTodoSet, t.files.place.dataDir);
         return 0;
     },
     0, 1,
     [](auto& t) {
         // Counted by the handle in `through`, because the rebuild works on that set and may leave
         // the file open under a different handle than the one in `files`.
         EXPECT_EQ(t.RecordCount(t.through.todo), 1) << "the old file stays in its place";
         EXPECT_EQ(t.host.Messages().size(), 1)
             << "and no word of success: " << t.host.MessageTexts().join(" | ").toStdString();
     }},
    {"the to-do file reindexed", Call::Flush,
     [](auto& t) { t.WriteTodo(t.ToDo("Water plants", kDay)); },
     [](auto& t) {
         const QString& data = t.files.place.dataDir;
         ReindexTodos(t.through, data + kTodoSet, data + "TEMPTODO", kReindexOnRequest);
         return 0;
     },
     0, 1,
     [](auto& t) {
         EXPECT_EQ(t.RecordCount(t.through.todo), 1);
         EXPECT_FALSE(t.host.MessageTexts().contains("ToDo Operation Successful"));
     }},
    {"the version note of a file just opened", Call::ReadNote, [](auto&) {},
     [](auto& t) {
         // A note that cannot be read must not be taken for the note of an older version, which
         // would lead to a question about converting the file.
         CheckVersion(t.through, t.files.place.dataDir + kTodoSet, t.through.todo);
         return 0;
     },
     0, 1, [](auto& t) { EXPECT_EQ(t.host.Messages().size(), 1) << "no conversion is offered"; }},
    {"the book shown closed for the other one", Call::Close, [](auto&) {},
     [](auto& t) { return ShowBook(t.through, kYellowPages); }, 0, 1,
     [](auto& t) { EXPECT_NE(t.through.phone, isam::kNoHandle) << "the other book opens"; }},
};

TEST_P(FailuresReachUserTest, TheFailureIsShownOrHandedBack) {
    const Path& path = GetParam();
    ASSERT_NO_FATAL_FAILURE(path.arrange(*this));
    // A case that needs a narrower failure arms it in `arrange`; arming again here would widen it
    // to every file.
    if (!failing.Armed()) failing.Fail(path.call, kFailure);
    // Drops messages from opening and arranging, so that the counts below belong to the path
    // alone.
    host.ClearRecords();
    EXPECT_EQ(path.act(*this), path.handedBack);
    // Without this, a path that no longer makes the failing call could pass some rows without
    // testing anything.
    EXPECT_GT(failing.Failed(), 0) << "the failure was never met";
    // Switched off before `verify` and the teardown, which may use the same engine.
    failing.Fail(Call::None, code::Ok);
    EXPECT_EQ(Shown(), path.shown) << host.MessageTexts().join(" | ").toStdString();
    path.verify(*this);
}

// Test names may hold only letters, digits and underscores, so the descriptions cannot serve. The
// index gives Path0, Path1 and so on; a row inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(Paths, FailuresReachUserTest, ::testing::ValuesIn(kPaths),
                         [](const auto& info) { return "Path" + std::to_string(info.index); });

TEST_F(FailingSetTest, AMinuteFlushThatKeepsFailingIsShownOnceUntilItSucceeds) {
    MainState state(through);
    // Keeps alarms out of the ticks, leaving the flush as the subject.
    state.alarms = "False";
    MinuteTick tick(state, {}, [](const QString&, const QString&) {});
    failing.Fail(Call::Flush, kFailure);
    // Three failing ticks give one message. The successful tick further down ends that silence, so
    // the next failure brings the running total to 2.
    for (int i = 0; i < 3; ++i) tick.Tick();
    EXPECT_EQ(Shown(), 1);
    failing.Fail(Call::None, code::Ok);
    tick.Tick();
    failing.Fail(Call::Flush, kFailure);
    tick.Tick();
    EXPECT_EQ(Shown(), 2) << "failing again after a success is said again";
}

}  // namespace
}  // namespace oravel
