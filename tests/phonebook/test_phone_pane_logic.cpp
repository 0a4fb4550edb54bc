// The telephone pane's record work: reading the listing shown, deleting, moving and copying
// between the two books, and writing notes back; each failure is shown and loses no listing.
#include <gtest/gtest.h>

#include "phonebook/phone_pane_logic.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/calendar_sets.h"
#include "store/records.h"
#include "support/calendar_set.h"
#include "support/forwarding_engine.h"

namespace oravel {
namespace {

namespace code = isam::code;

// Answers `answer` to one chosen kind of call - on the book shown, or on any other handle - and
// passes everything else to the real engine. A failed close still closes, so nothing is left
// open behind the test's back.
class FailingEngine : public test::ForwardingEngine {
  public:
    using ForwardingEngine::ForwardingEngine;
    // None is the resting state: no override passes it to Fails, and VMXOpen compares only with
    // Open, so each call is then forwarded.
    enum class Call { None, Open, Get, Put, Delete, Flush, Close };

    Call call = Call::None;
    bool onShown = true;  // the handle `shown`, else any other one (Open: every open)
    // Compared exactly, letter case included, with the key the caller passes, although the book
    // itself ignores case. A case must spell it as the logic will pass it.
    QString key;          // only this key, when set
    int answer = code::IoError;
    isam::Handle shown = isam::kNoHandle;

    // There is no handle to compare yet, so `onShown` and `key` play no part. A failing open never
    // reaches the real engine and leaves `handle` as the caller set it.
    int VMXOpen(const QString& name, int reserved, int mode, isam::Handle& handle) override {
        return call == Call::Open ? answer
                                  : ForwardingEngine::VMXOpen(name, reserved, mode, handle);
    }
    // The key tested is the one searched for, `s`, not the one found, `fp`. On a failure the
    // output arguments stay untouched, so the caller sees only the code.
    int VMXGet(isam::Handle h, int i, int o, const QString& s, QString& fi, QString& fp,
               isam::Fields& r) override {
        return Fails(Call::Get, h, s) ? answer : ForwardingEngine::VMXGet(h, i, o, s, fi, fp, r);
    }
    int VMXPut(isam::Handle h, const QString& k, const isam::Fields& r, int m) override {
        return Fails(Call::Put, h, k) ? answer : ForwardingEngine::VMXPut(h, k, r, m);
    }
    int VMXDelete(isam::Handle h, const QString& k) override {
        return Fails(Call::Delete, h, k) ? answer : ForwardingEngine::VMXDelete(h, k);
    }
    int VMXFlush(isam::Handle h) override {
        return Fails(Call::Flush, h) ? answer : ForwardingEngine::VMXFlush(h);
    }
    int VMXClose(isam::Handle h) override {
        const int closed = ForwardingEngine::VMXClose(h);
        return Fails(Call::Close, h) ? answer : closed;
    }

  private:
    // A call fails when its kind, its side and its key all match. With `onShown` false, h == shown
    // must be false too, so the fault hits each handle except the book shown. VMXFlush and
    // VMXClose pass no key, so a set `key` would keep them from ever failing; their cases must
    // leave it empty.
    bool Fails(Call c, isam::Handle h, const QString& k = QString()) const {
        return call == c && (h == shown) == onShown && (key.isEmpty() || k == key);
    }
};

PhoneRecord Listing(const QString& name, const QString& company = QString()) {
    PhoneRecord r;
    r.Name_as_Listed = name;
    r.Company = company;
    r.Categories = "000000000000000000";
    return r;
}

// The code under test works through `through`, whose calls pass `failing`, while the Yellow Pages
// helpers use `files` and `engine` directly. A test can therefore prepare and check the books even
// while a fault is set.
class PhonePaneLogicTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        // The handle exists only once OpenFileSets has run, so it is copied here and not at
        // construction. `through` borrows the same open handle, so both routes reach one book, and
        // `shown` must equal `through.phone` for `onShown` to tell the books apart.
        failing.shown = files.phone;
        through.place = files.place;
        through.phone = files.phone;
    }

    // Writes, removes and reads listings of the Yellow Pages on a handle of their own, through
    // the real engine.
    void PutYellow(const PhoneRecord& r) {
        isam::Handle h = isam::kNoHandle;
        // ASSERT leaves only this helper, not the test that called it. A caller that must stop as
        // well wraps the call in ASSERT_NO_FATAL_FAILURE, as the failed-move test does with
        // ClearYellow.
        ASSERT_EQ(OpenBookHandle(files, kYellowPages, h), code::Ok);
        EXPECT_EQ(engine->VMXPut(h, r.Name_as_Listed, ToFields(r), isam::put::Write), code::Ok);
        EXPECT_EQ(engine->VMXClose(h), code::Ok);
    }
    void ClearYellow(const QStringList& names) {
        isam::Handle h = isam::kNoHandle;
        ASSERT_EQ(OpenBookHandle(files, kYellowPages, h), code::Ok);
        for (const QString& n : names) {
            const int deleted = engine->VMXDelete(h, n);
            // NoRecord is accepted because the cases leave different listings behind: after a
            // failed open there may be nothing to delete.
            EXPECT_TRUE(deleted == code::Ok || deleted == code::NoRecord) << deleted;
        }
        EXPECT_EQ(engine->VMXClose(h), code::Ok);
    }
    // Returns a value, so it can use only EXPECT. The handle is closed before the result is looked
    // at, so a missing listing leaves nothing open, and `r` changes only when the listing was
    // found.
    bool GetYellow(const QString& name, PhoneRecord& r) {
        isam::Handle h = isam::kNoHandle;
        EXPECT_EQ(OpenBookHandle(files, kYellowPages, h), code::Ok);
        QString ix, key;
        isam::Fields fields;
        const int found = engine->VMXGet(h, 0, isam::op::Exact, name, ix, key, fields);
        EXPECT_EQ(engine->VMXClose(h), code::Ok);
        if (found == code::Ok) FromFields(fields, r);
        return found == code::Ok;
    }
    // Which of `names` the book holds.
    QStringList InBook(int book, const QStringList& names) {
        // Keeps the order and spelling of `names`, not the book's, so the expected lists must be
        // written in the order asked for.
        QStringList held;
        PhoneRecord r;
        for (const QString& n : names)
            if (book == kYellowPages ? GetYellow(n, r) : GetPhone(n, r)) held << n;
        return held;
    }
    // Sets all four fields each time, so no part of an earlier fault survives; leaving out `key`
    // clears the old one.
    void Fail(FailingEngine::Call call, bool onShown, int answer, const QString& key = QString()) {
        failing.call = call;
        failing.onShown = onShown;
        failing.answer = answer;
        failing.key = key;
    }

    // Must stay declared before `through`: members are built in declaration order, and `through`
    // takes this engine in its constructor.
    FailingEngine failing{*engine};
    CalendarFiles through{failing, host};  // the set as the pane's logic reaches it
};

using Call = FailingEngine::Call;

// --- Reading the listing shown -----------------------------------------------------------------

TEST_F(PhonePaneLogicTest, AMissingListingIsToldWhenAskedAndAFailedReadAlways) {
    PhoneRecord able = Listing("Able", "Able Inc");
    able.Business_Phone = "555-0100";
    WritePhone(able);
    const struct {
        const char* name;
        bool failRead;
        bool reportMissing;
        bool found;
        QStringList messages;
    } cases[] = {
        {"Able", false, true, true, {}},
        {"ABLE", false, true, true, {}},  // the key ignores letter case
        {"Gone", false, true, false, {kCannotLocateListingText}},
        {"Gone", false, false, false, {}},
        {"", false, true, false, {kCannotLocateListingText}},
        {"Able", true, false, false, {DbErrorText(code::DiskFull)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.ClearRecords();
        // DiskFull differs from the default IoError, so the expected message shows that the
        // engine's own code reaches the user. The failing case passes reportMissing as false and
        // still expects a message: the flag silences only a missing listing.
        Fail(c.failRead ? Call::Get : Call::None, true, code::DiskFull);
        PhoneRecord r;
        EXPECT_EQ(ReadListing(through, c.name, r, c.reportMissing), c.found);
        EXPECT_EQ(host.MessageTexts(), c.messages);
        if (c.found) {
            // Holds for the "ABLE" case too: the record carries the spelling stored, not the one
            // asked for.
            EXPECT_EQ(r.Name_as_Listed, "Able");
            EXPECT_EQ(r.Business_Phone, "555-0100");
        }
    }
}

TEST_F(PhonePaneLogicTest, ThePreferredNumberFollowsDialNumberAndIsBusinessWhenUnset) {
    PhoneRecord r = Listing("Able");
    r.Business_Phone = "b";
    r.Home_Phone = "h";
    r.Car_Phone = "c";
    r.Fax_Phone = "f";
    r.Pager_Phone = "p";
    r.Other_Phone = "o";
    // Each number is its own letter, so a mix-up of fields shows. Values 1 to 6 pick a field; 0
    // and 7 lie outside that range and fall back to the business number "b".
    const std::pair<int, QString> cases[] = {{0, "b"}, {1, "b"}, {2, "h"}, {3, "c"},
                                             {4, "f"}, {5, "p"}, {6, "o"}, {7, "b"}};
    for (const auto& [dial, number] : cases) {
        r.Dial_Number = dial;
        EXPECT_EQ(PreferredNumberOf(r), number) << dial;
    }
}

// --- Deleting
// -------------------------------------------------------------------------------------

TEST_F(PhonePaneLogicTest, DeletingRemovesTheListingsAndCountsOnesAlreadyGone) {
    for (const char* n : {"Able", "Baker", "Carter"}) WritePhone(Listing(n));
    // The result names the lines to take off the list, in the order and spelling asked for:
    // "carter" comes back as given although the book held "Carter", and "Gone" counts because its
    // line has nothing behind it any more.
    EXPECT_EQ(DeleteListings(through, {"Baker", "Gone", "carter"}),
              (QStringList{"Baker", "Gone", "carter"}));
    EXPECT_EQ(InBook(kWhitePages, {"Able", "Baker", "Carter"}), QStringList{"Able"});
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(PhonePaneLogicTest, AFailedDeleteOrFlushIsShownAndAListingNotDeletedKeepsItsLine) {
    // The two faults differ in what has already happened. A refused delete leaves Baker in the
    // book, so only Able's line goes; a failed flush comes after both deletes, so both lines go
    // although the error is shown.
    const struct {
        const char* what;
        Call call;
        QString key;
        QStringList gone;  // returned: the lines that go
        QStringList kept;  // still in the book
    } cases[] = {
        {"delete", Call::Delete, "Baker", {"Able"}, {"Baker"}},
        {"flush", Call::Flush, "", {"Able", "Baker"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* n : {"Able", "Baker"}) WritePhone(Listing(n));
        host.ClearRecords();
        Fail(c.call, true, code::DiskFull, c.key);
        EXPECT_EQ(DeleteListings(through, {"Able", "Baker"}), c.gone);
        EXPECT_EQ(host.MessageTexts(), QStringList{DbErrorText(code::DiskFull)});
        EXPECT_EQ(InBook(kWhitePages, {"Able", "Baker"}), c.kept);
    }
}

// --- Moving and copying into the other book -----------------------------------------------------

TEST_F(PhonePaneLogicTest, MovingCarriesListingsWholeAndNeverOverAListingOfTheOtherBook) {
    PhoneRecord bolt = Listing("Bolt", "Bolt Ltd");
    bolt.Business_Phone = "555-1234";
    bolt.Notes = "ring first";
    WritePhone(Listing("Acme", "White Acme"));
    WritePhone(bolt);
    WritePhone(Listing("Cole"));
    PutYellow(Listing("Acme", "Yellow Acme"));

    // Three outcomes in one call: Acme is already in the other book and is refused, Bolt moves,
    // Gone is not found. The refusals do not stop the rest, and their messages come in the order
    // of the names.
    EXPECT_EQ(MoveListings(through, {"Acme", "Bolt", "Gone"}, kYellowPages, false),
              QStringList{"Bolt"});
    EXPECT_EQ(host.MessageTexts(), (QStringList{kUnableToMoveText, kCannotLocateListingText}));
    EXPECT_EQ(InBook(kWhitePages, {"Acme", "Bolt", "Cole"}), (QStringList{"Acme", "Cole"}));
    PhoneRecord r;
    ASSERT_TRUE(GetYellow("Bolt", r));
    EXPECT_EQ(r.Company, "Bolt Ltd");
    EXPECT_EQ(r.Business_Phone, "555-1234");
    EXPECT_EQ(r.Notes, "ring first");
    // The two Acme listings differ in company, so an overwrite in either direction would show
    // here.
    ASSERT_TRUE(GetYellow("Acme", r));
    EXPECT_EQ(r.Company, "Yellow Acme");
    ASSERT_TRUE(GetPhone("Acme", r));
    EXPECT_EQ(r.Company, "White Acme");

    // A copy leaves the listing in both books and no line goes.
    host.ClearRecords();
    EXPECT_TRUE(MoveListings(through, {"Cole"}, kYellowPages, true).isEmpty());
    EXPECT_EQ(InBook(kWhitePages, {"Cole"}), QStringList{"Cole"});
    EXPECT_EQ(InBook(kYellowPages, {"Cole"}), QStringList{"Cole"});
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(PhonePaneLogicTest, AFailedMoveIsShownAndLosesNoListing) {
    const QStringList both = {"Able", "Baker"};
    // The expected lists follow the order of work: open the other book, write there, flush, close,
    // then delete from the book shown and flush it. A failed flush of the other book stops before
    // any delete, so both listings stand in both books; a failed close does not stop it. When
    // deleting Baker fails, its copy stays in the other book as well.
    const struct {
        const char* what;
        Call call;
        bool onShown;
        QString key;
        QStringList moved, white, yellow;
    } cases[] = {
        {"open of the other book", Call::Open, false, "", {}, both, {}},
        {"write into the other book", Call::Put, false, "Baker", {"Able"}, {"Baker"}, {"Able"}},
        // Not known to be safe there: both stay where they were as well.
        {"flush of the other book", Call::Flush, false, "", {}, both, both},
        {"close of the other book", Call::Close, false, "", both, {}, both},
        {"delete from the book shown", Call::Delete, true, "Baker", {"Able"}, {"Baker"}, both},
        {"flush of the book shown", Call::Flush, true, "", both, {}, both},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const QString& n : both) WritePhone(Listing(n));
        ASSERT_NO_FATAL_FAILURE(ClearYellow(both));
        host.ClearRecords();
        Fail(c.call, c.onShown, code::DiskFull, c.key);
        EXPECT_EQ(MoveListings(through, both, kYellowPages, false), c.moved);
        Fail(Call::None, true, code::Ok);
        // One message for the whole call, even where the fault concerns both listings.
        EXPECT_EQ(host.MessageTexts(), QStringList{DbErrorText(code::DiskFull)});
        EXPECT_EQ(InBook(kWhitePages, both), c.white);
        EXPECT_EQ(InBook(kYellowPages, both), c.yellow);
    }
}

// --- Notes
// ------------------------------------------------------------------------------------------

TEST_F(PhonePaneLogicTest, NotesGoIntoTheListingAsStoredNowOrPutItBack) {
    PhoneRecord able = Listing("Able");
    able.Business_Phone = "555-0100";
    able.Notes = "old";
    WritePhone(able);
    // Copied before the number changes, so it still holds 555-0100 and "old" while the book goes
    // on to 555-0199. The number found afterwards tells which of the two records the notes were
    // put into.
    const PhoneRecord edited = able;

    // Another user changed the number while the notes were edited: the change stays.
    able.Business_Phone = "555-0199";
    WritePhone(able);
    EXPECT_TRUE(WriteListingNotes(through, "Able", edited, "new"));
    PhoneRecord stored;
    ASSERT_TRUE(GetPhone("Able", stored));
    EXPECT_EQ(stored.Notes, "new");
    EXPECT_EQ(stored.Business_Phone, "555-0199");

    // Removed meanwhile: the listing as edited comes back with its notes.
    ASSERT_EQ(engine->VMXDelete(files.phone, "Able"), code::Ok);
    // With the stored record gone, `edited` is the only source left, which is why the older number
    // 555-0100 returns.
    EXPECT_TRUE(WriteListingNotes(through, "Able", edited, "again"));
    ASSERT_TRUE(GetPhone("Able", stored));
    EXPECT_EQ(stored.Notes, "again");
    EXPECT_EQ(stored.Business_Phone, "555-0100");

    // Unchanged notes write nothing (a write would fail here).
    Fail(Call::Put, true, code::DiskFull);
    // `stored` was read back just above and already holds "again", so the new text equals the old.
    EXPECT_TRUE(WriteListingNotes(through, "Able", stored, "again"));
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(PhonePaneLogicTest, AFailedNotesWriteOrFlushIsShown) {
    // `written` and `storedNotes` are separate because they can disagree: after a failed flush the
    // call reports false, yet the book already reads "new".
    const struct {
        const char* what;
        Call call;
        bool written;
        QStringList messages;
        QString storedNotes;
    } cases[] = {
        {"write", Call::Put, false, {DbErrorText(code::DiskFull)}, "old"},
        {"flush", Call::Flush, false, {DbErrorText(code::DiskFull)}, "new"},
        // The listing as edited is written when it cannot be read again.
        {"second read", Call::Get, true, {}, "new"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PhoneRecord able = Listing("Able");
        able.Notes = "old";
        WritePhone(able);
        host.ClearRecords();
        Fail(c.call, true, code::DiskFull);
        EXPECT_EQ(WriteListingNotes(through, "Able", able, "new"), c.written);
        EXPECT_EQ(host.MessageTexts(), c.messages);
        PhoneRecord stored;
        // The fault is still set here. In the "second read" case gets through `failing` are
        // refused, so this check depends on GetPhone reading by another route.
        ASSERT_TRUE(GetPhone("Able", stored));
        EXPECT_EQ(stored.Notes, c.storedNotes);
    }
}

}  // namespace
}  // namespace oravel
