// The access layer's conventions: failure texts, the busy retry and opening (or creating) the
// file sets of a calendar set.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>
#include <vector>

#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/records.h"
#include "support/forwarding_engine.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

using isam::Handle;
using isam::kNoHandle;
namespace code = isam::code;

// The comparison is on the whole text, so a line of engine words added after a fixed text would
// fail it. Codes without a text of their own, such as 0, 7 and -1, share the fallback text.
TEST(DbErrorText, GivesTheFixedTextOfEveryCode) {
    (void)isam::RecordFailure(code::Ok, {}, {});  // no engine words left from earlier tests
    const QString openClose = "DataBase Error Opening/Closing Files.";
    const QString other = "VIS_OTHER_ERROR!  Try Restarting Windows.";
    const struct {
        int code;
        QString text;
    } cases[] = {
        {1, "Oravel Cannot Retrieve this Record."},
        {2, "Update Violation!  Check for a Duplicate Record."},
        {3, "DataBase Access Error!  Check your NETWORK SETUP parameters."},
        {4, openClose},
        {5, openClose},
        {8, openClose},
        {9, openClose},
        {13, openClose},
        {14, openClose},
        {6, "Invalid Key Value Specified - This record is inaccessable!"},
        {11, "Not Enough Disk Space to Open Files."},
        {0, other},
        {7, other},
        {10, other},
        {12, other},
        {19, other},
        {20, other},
        {-1, other},
    };
    // Several codes share a text, so the failure output names the code to tell the rows apart.
    for (const auto& c : cases) EXPECT_EQ(DbErrorText(c.code), c.text) << "code " << c.code;
}

// The operation answers Busy on calls 1 and 2 and Duplicate on call 3, so three calls with two
// event runs between them are expected.
TEST(RetryWhileBusy, RetriesWhileBusyLettingEventsRunBetweenAttempts) {
    ScriptedHost host;
    int calls = 0;
    // Starts at -1 so that an operation that never ran cannot be mistaken for one that ran before
    // any events.
    int eventsSeenByCall = -1;
    const int result = RetryWhileBusy(host, [&] {
        ++calls;
        // Overwritten on each call, so what remains is the count at the start of the last one. A
        // final total alone would not show that the events ran before the third call.
        eventsSeenByCall = host.ProcessEventsCalls();
        // Ends on a failure rather than Ok, which shows that a code other than Busy stops the loop
        // and is handed back unchanged.
        return calls <= 2 ? code::Busy : code::Duplicate;
    });
    EXPECT_EQ(result, code::Duplicate);
    EXPECT_EQ(calls, 3);
    // Events ran before each repeated call.
    EXPECT_EQ(eventsSeenByCall, 2);
    // One FourArrow and Default pair per Busy answer: the pointer is put back after each wait, so
    // it is not left changed when the result is returned.
    EXPECT_EQ(host.Pointers(), QList<Pointer>({Pointer::FourArrow, Pointer::Default,
                                               Pointer::FourArrow, Pointer::Default}));
}

TEST(RetryWhileBusy, AnswersAtOnceWhenNotBusy) {
    // Two of the three answers are failures, so a retry on failures in general would show up as a
    // second call.
    for (int answer : {code::Ok, code::NoRecord, code::AccessRefused}) {
        // A new host for each answer, because its counts and pointer list build up over calls.
        ScriptedHost host;
        int calls = 0;
        auto operation = [&] {
            ++calls;
            return answer;
        };
        EXPECT_EQ(RetryWhileBusy(host, operation), answer);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(host.ProcessEventsCalls(), 0);
        // The pointer is not touched at all when there is nothing to wait for.
        EXPECT_TRUE(host.Pointers().isEmpty());
    }
}

// A file server that offers no shared access: every shared open is refused with code 3.
class NoSharingEngine : public test::ForwardingEngine {
  public:
    using ForwardingEngine::ForwardingEngine;
    // The refusal is decided from the mode alone, before the wrapped engine is asked. The handle
    // is reset as well, so a caller cannot go on with a stale one. Exclusive modes are forwarded
    // and give real handles.
    int VMXOpen(const QString& name, int reserved, int mode, Handle& handle) override {
        if (mode == isam::Read_Only_Shared || mode == isam::Read_Write_Shared) {
            handle = kNoHandle;
            return code::AccessRefused;
        }
        return ForwardingEngine::VMXOpen(name, reserved, mode, handle);
    }
};

// Gives each test its own directory, engine and host. A test that keeps a handle open adds it to
// `opened`; one that closes a handle itself must leave it out or take it out again.
class OpenOrCreateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The trailing slash is needed because file names are appended directly, here and in the
        // tests.
        dataDir = dir.path() + "/Ann data/";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // directory that is not there.
        ASSERT_TRUE(QDir().mkpath(dataDir));
        files.place.dataDir = dataDir;
    }
    // Runs before the members are destroyed, so the engine is still there to close the handles.
    // Each close must succeed, so a handle already closed by its test would fail here.
    void TearDown() override {
        for (Handle h : opened)
            if (h != kNoHandle) {
                EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
            }
    }

    QString Set(const char* name) const { return dataDir + name; }
    // The assertion returns from this helper alone; the calling test goes on after a failure. An
    // existing file is truncated.
    void Touch(const QString& file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    // Opens the set by itself in shared mode, so it works beside a shared handle of the test but
    // not beside an exclusive one. The "<unopened>" answer keeps a failed open apart from an empty
    // or missing note.
    QString Note(const QString& path, const char* name) {
        Handle h = kNoHandle;
        QString value;
        if (engine->VMXOpen(path, 0, isam::Read_Only_Shared, h) != code::Ok) return "<unopened>";
        // The check is numeric: a code above NoRecord fails the test. It must be an EXPECT, as the
        // ASSERT macros need a function returning void, and so the handle is still closed
        // afterwards.
        EXPECT_LE(engine->VMXReadNote(h, name, value), code::NoRecord) << "read, or missing";
        EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
        return value;
    }
    // Asks the engine how the handle was really opened, which can then be compared with the mode
    // the test asked for in `dbMode`.
    int ModeOf(Handle h) {
        isam::FileInfo info;
        EXPECT_EQ(engine->VmxInfo(h, info), code::Ok);
        return info.Db_Mode;
    }

    test::TempDir dir;
    QString dataDir;
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    // Must stay declared after `engine` and `host`: members are initialised in order of
    // declaration, and this one dereferences the first and refers to the second.
    CalendarFiles files{*engine, host};
    QList<Handle> opened;
};

TEST_F(OpenOrCreateTest, ANewCalendarSetAsksForItsDescriptionOnce) {
    // Neither file counts as a data file, so the directory is still taken as having no set. They
    // differ in what follows: the .isf file is removed on creation, the text file is kept.
    Touch(dataDir + "scratch.isf");
    Touch(dataDir + "keep.txt");
    host.QueueInput(QString("John Smith's Data"));

    Handle appt = kNoHandle;
    ASSERT_EQ(OpenOrCreate(files, Set("appt"), appt, kApptFormat), code::Ok);
    opened << appt;
    ASSERT_EQ(host.Inputs().size(), 1);
    EXPECT_EQ(host.Inputs()[0].prompt,
              "Oravel has not located any data files in the directory, " + dataDir +
                  "\n\nSo that we may properly create a New Calendar Set, please enter a "
                  "description for the data.\n\neg.  John Smith's Data");
    EXPECT_NE(appt, kNoHandle);
    EXPECT_EQ(ModeOf(appt), isam::Read_Write_Shared);
    EXPECT_EQ(Note(Set("appt"), "Version"), "4.8");
    EXPECT_EQ(Note(Set("appt"), "Owner"), "John Smith's Data");
    EXPECT_FALSE(QFile::exists(dataDir + "scratch.isf"));
    EXPECT_TRUE(QFile::exists(dataDir + "keep.txt"));

    // The other sets are created without a word.
    const struct {
        const char* name;
        const char* format;
    } others[] = {{"todolist", kTodoFormat}, {"phonebk", kPhoneFormat}, {"yphonebk", kPhoneFormat}};
    for (const auto& s : others) {
        SCOPED_TRACE(s.name);
        // Put back before each creation, so the removal is checked for each set and not just for
        // the first.
        Touch(dataDir + "again.isf");
        Handle h = kNoHandle;
        // Uses the same `files` object that has just created the appointments. With a fresh object
        // beside an existing appointment set, a missing to-do list is asked about, as
        // OnlyAnExistingSetsOwnFilesAreAskedAbout shows.
        ASSERT_EQ(OpenOrCreate(files, Set(s.name), h, s.format), code::Ok);
        opened << h;
        EXPECT_NE(h, kNoHandle);
        EXPECT_EQ(Note(Set(s.name), "Version"), "4.8");
        // The description is kept with the appointments alone. An empty answer here also means the
        // set could be opened, as Note would otherwise give "<unopened>".
        EXPECT_EQ(Note(Set(s.name), "Owner"), "");
        EXPECT_FALSE(QFile::exists(dataDir + "again.isf"));
    }
    // The records were not cleared, so this is still the one prompt from the appointments.
    EXPECT_EQ(host.Inputs().size(), 1);
    EXPECT_TRUE(host.Messages().isEmpty());
}

// A blank description is explained and asked for again; Cancel ends the program, saying why,
// with nothing created.
TEST_F(OpenOrCreateTest, ANewSetIsNeverLeftWithoutADescription) {
    const QString askAgain =
        "Please enter a description: it names the new calendar set in the title bar and in the "
        "list of calendar sets.";
    const QString ends = "No calendar set was created in " + dataDir +
                         ", as it was given no description. Oravel ends.";
    // `typed` holds the answers in order, with nullopt for Cancel. Its size is also the number of
    // prompts expected: in the first case "", "   " and "Ann's Data" make three prompts and two
    // explanations.
    const struct {
        const char* name;
        std::vector<std::optional<QString>> typed;
        bool created;
        QStringList messages;
    } cases[] = {
        {"blank, then a description", {"", "   ", "Ann's Data"}, true, {askAgain, askAgain}},
        {"blank, then Cancel", {"", std::nullopt}, false, {askAgain, ends}},
        {"Cancel", {std::nullopt}, false, {ends}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Prompts and messages are counted per case, so those of the case before must go.
        host.ClearRecords();
        for (const auto& answer : c.typed) host.QueueInput(answer);
        Handle appt = kNoHandle;
        if (c.created) {
            ASSERT_EQ(OpenOrCreate(files, Set("appt"), appt, kApptFormat), code::Ok);
            EXPECT_EQ(engine->VMXClose(appt), isam::code::Ok);
            EXPECT_EQ(Note(Set("appt"), "Owner"), "Ann's Data");
        } else {
            EXPECT_THROW(OpenOrCreate(files, Set("appt"), appt, kApptFormat), EndProgram);
            EXPECT_EQ(appt, kNoHandle);
            // Checked through the engine as well as the handle, since a half-made file set could
            // remain even though no handle was returned.
            EXPECT_FALSE(engine->FileSetExists(Set("appt")));
        }
        EXPECT_EQ(host.Inputs().size(), c.typed.size());
        EXPECT_EQ(host.MessageTexts(), c.messages);
        // Clears the way for the next case, which again needs a directory without a set. After a
        // Cancel the answer Missing confirms once more that there was nothing to remove.
        EXPECT_EQ(engine->VmxKill(Set("appt")), c.created ? code::Ok : code::Missing);
    }
}

// Which missing file sets are made without a word: those of a directory that holds no set yet
// and the documents, which a set may never have needed; a file missing from an existing set is
// asked about (here answered Yes).
TEST_F(OpenOrCreateTest, OnlyAnExistingSetsOwnFilesAreAskedAbout) {
    const struct {
        const char* name;
        const char* format;
        bool existingSet;
        bool asked;
    } cases[] = {
        {"todolist", kTodoFormat, true, true},
        {"yphonebk", kPhoneFormat, true, true},
        {"infodocs", kDocFormat, true, false},
        {"phonebk", kPhoneFormat, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own directory, so a file set made by one row cannot turn the next
        // row's directory into an existing set.
        test::TempDir caseDir;
        CalendarFiles other(*engine, host);
        other.place.dataDir = NormalizeDir(caseDir.path());
        if (c.existingSet) {
            // The appointment files alone are enough to make the directory count as an existing
            // set.
            ASSERT_EQ(engine->VMXCreate(other.place.dataDir + "appt", 125, 8192, 0, 0, kApptFormat),
                      code::Ok);
        }
        host.ClearRecords();
        // Queued even where no question is expected; the message count below tells whether one was
        // asked.
        host.QueueAnswer(Answer::Yes);
        Handle h = kNoHandle;
        ASSERT_EQ(OpenOrCreate(other, other.place.dataDir + c.name, h, c.format), code::Ok);
        // Closed here because the handle is not in `opened` and the case's directory goes away at
        // the end of the loop body.
        EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
        ASSERT_EQ(host.Messages().size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_TRUE(host.MessageTexts()[0].contains(other.place.dataDir + c.name));
        }
    }
}

// A data file may be a symbolic link to a drive that is not mounted: it is named, left as it is,
// and nothing is made in its place - also not by CreateFileSet, which makes the shared node file.
TEST_F(OpenOrCreateTest, ALinkThatPointsNowhereIsNeverReplaced) {
    // This directory is never made, so each link below dangles.
    const QString target = dir.path() + "/unmounted/drive";
    for (const char* name : {"appt", "todolist", "infodocs"}) {
        SCOPED_TRACE(name);
        const QString link = Set(name) + ".isd";
        ASSERT_TRUE(QFile::link(target + "/" + name + ".isd", link));
        host.ClearRecords();
        Handle h = kNoHandle;
        // Missing is the same code an absent file set gives, but here it reaches the caller
        // instead of leading to a creation.
        EXPECT_EQ(OpenOrCreate(files, Set(name), h, kTodoFormat), code::Missing);
        EXPECT_EQ(h, kNoHandle);
        EXPECT_TRUE(host.Inputs().isEmpty()) << "no new set is made over the link";
        EXPECT_EQ(host.MessageTexts(),
                  QStringList(link + " is a symbolic link to " + target + "/" + name +
                              ".isd, which is not there (a drive that is not connected?). "
                              "Oravel leaves the link as it is."));
        // The direct call reports OpenFailed where OpenOrCreate reported Missing, so callers of
        // the two must not expect the same code.
        EXPECT_EQ(CreateFileSet(*engine, Set(name), 125, 8192, kTodoFormat), code::OpenFailed);
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), target + "/" + QString(name) + ".isd");
        // QFileInfo::exists follows links, so false means that no file was created through the
        // link at its target.
        EXPECT_FALSE(QFileInfo::exists(link));
    }
}

// The fixed text of a failed open is followed by the engine's words on the file and the cause.
TEST_F(OpenOrCreateTest, AFailedOpenNamesTheFileAndTheCause) {
    // A FIFO in place of the data file makes the open fail without the set being missing, so the
    // creation path is not taken.
    const QString fifo = Set("todolist") + ".isd";
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    Handle h = kNoHandle;
    const int result = OpenOrCreate(files, Set("todolist"), h, kTodoFormat);
    ASSERT_EQ(result, code::OpenFailed);
    // The second line comes from the failure recorded last, so the text has to be fetched before
    // another engine call can replace it.
    const QStringList lines = DbErrorText(result).split(u'\n');
    ASSERT_EQ(lines.size(), 2) << qPrintable(DbErrorText(result));
    EXPECT_EQ(lines[0], "DataBase Error Opening/Closing Files.");
    EXPECT_TRUE(lines[1].startsWith(fifo + ": ")) << qPrintable(lines[1]);
    EXPECT_EQ(DbErrorText(code::Duplicate), "Update Violation!  Check for a Duplicate Record.")
        << "words of another code are not added";
}

TEST_F(OpenOrCreateTest, AnExistingCurrentSetOpensWithoutQuestions) {
    // A set made directly through the engine has no version note. Without the note written below,
    // it would be taken for an old set and a question would be asked.
    ASSERT_EQ(engine->VMXCreate(Set("appt"), 125, 8192, 0, 0, kApptFormat), code::Ok);
    Handle h = kNoHandle;
    ASSERT_EQ(engine->VMXOpen(Set("appt"), 0, isam::Read_Write_Exclusive, h), code::Ok);
    EXPECT_EQ(engine->VMXWriteNote(h, "Version", "4.8"), isam::code::Ok);
    // The exclusive handle has to be closed first, or the shared open below would be refused.
    EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);

    files.dbMode = isam::Read_Only_Shared;
    Handle appt = kNoHandle;
    ASSERT_EQ(OpenOrCreate(files, Set("appt"), appt, kApptFormat), code::Ok);
    opened << appt;
    EXPECT_EQ(ModeOf(appt), isam::Read_Only_Shared);
    EXPECT_TRUE(host.Inputs().isEmpty());
    EXPECT_TRUE(host.Messages().isEmpty());
}

// A set opened with its read-only password still gets the notes of a new set, or it would be
// taken for an old one at the next start.
TEST_F(OpenOrCreateTest, ASetCreatedInAReadOnlyModeStillGetsItsNotes) {
    files.dbMode = isam::Read_Only_Shared;
    // One answer serves both rounds, as the description is asked for with the appointments and not
    // with the phone book.
    host.QueueInput(QString("Ann's Data"));
    for (const char* name : {"appt", "yphonebk"}) {
        SCOPED_TRACE(name);
        Handle h = kNoHandle;
        ASSERT_EQ(OpenOrCreate(files, Set(name), h, name[0] == 'a' ? kApptFormat : kPhoneFormat),
                  code::Ok);
        opened << h;
        // The caller still gets the read-only mode it asked for, although notes were written while
        // the set was being created.
        EXPECT_EQ(ModeOf(h), isam::Read_Only_Shared);
        EXPECT_EQ(Note(Set(name), "Version"), "4.8");
    }
    EXPECT_EQ(Note(Set("appt"), "Owner"), "Ann's Data");
}

// Another program holds the set exclusively: the shared open is refused, the program lowers its
// mode to exclusive read/write and tries once more, which is refused as well.
TEST_F(OpenOrCreateTest, RefusedSharingLowersTheModeAndTriesOnceMore) {
    ASSERT_EQ(engine->VMXCreate(Set("todolist"), 125, 8192, 0, 0, kTodoFormat), code::Ok);
    Handle holder = kNoHandle;
    ASSERT_EQ(engine->VMXOpen(Set("todolist"), 0, isam::Read_Write_Exclusive, holder), code::Ok);
    opened << holder;

    Handle todo = kNoHandle;
    EXPECT_EQ(OpenOrCreate(files, Set("todolist"), todo, kTodoFormat), code::AccessRefused);
    EXPECT_EQ(todo, kNoHandle);
    // The lowered mode stays in `files` even though the second attempt failed too, so later opens
    // through it start out exclusive.
    EXPECT_EQ(files.dbMode, isam::Read_Write_Exclusive);
    EXPECT_TRUE(host.Messages().isEmpty());
}

// Where shared access is not available at all, opens and creations go on in exclusive mode, and
// an opened set still has its version checked.
TEST_F(OpenOrCreateTest, WithoutSharingEverySetOpensExclusively) {
    ASSERT_EQ(engine->VMXCreate(Set("appt"), 125, 8192, 0, 0, kApptFormat), code::Ok);
    Handle h = kNoHandle;
    ASSERT_EQ(engine->VMXOpen(Set("appt"), 0, isam::Read_Write_Exclusive, h), code::Ok);
    // Any version other than the current "4.8" would do to see whether the check runs; it has to
    // survive the retry in the lowered mode.
    EXPECT_EQ(engine->VMXWriteNote(h, "Version", "4.6"), isam::code::Ok);
    EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);

    // Wraps the fixture's engine, so handles opened through it can be queried and closed through
    // `engine` as well.
    NoSharingEngine noSharing(*engine);
    CalendarFiles exclusive(noSharing, host);
    exclusive.place.dataDir = dataDir;
    // Declining the update is not a failure: the old set is still opened and Ok returned.
    host.QueueAnswer(Answer::No);
    Handle appt = kNoHandle;
    ASSERT_EQ(OpenOrCreate(exclusive, Set("appt"), appt, kApptFormat), code::Ok);
    opened << appt;
    EXPECT_EQ(exclusive.dbMode, isam::Read_Write_Exclusive);
    EXPECT_EQ(ModeOf(appt), isam::Read_Write_Exclusive);
    EXPECT_EQ(host.MessageTexts(),
              QStringList("These Appointment Files are from an earlier version of Oravel.\r"
                          "May we update these files for you now?"));

    // Set back to shared so that the creation meets the refusal itself instead of inheriting the
    // mode lowered by the open above.
    exclusive.dbMode = isam::Read_Write_Shared;
    Handle todo = kNoHandle;
    ASSERT_EQ(OpenOrCreate(exclusive, Set("todolist"), todo, kTodoFormat), code::Ok);
    opened << todo;
    EXPECT_EQ(ModeOf(todo), isam::Read_Write_Exclusive);
    // Note opens the set shared, which the exclusive handle would block. Once closed, the handle
    // must also leave `opened`, or TearDown would close it a second time.
    EXPECT_EQ(engine->VMXClose(todo), isam::code::Ok);
    opened.removeLast();
    EXPECT_EQ(Note(Set("todolist"), "Version"), "4.8");
}

TEST_F(OpenOrCreateTest, ADamagedFileIsLeftToTheCaller) {
    QFile damaged(dataDir + "appt.isd");
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(4096, 'z'));
    // Closing flushes the bytes to disk before the engine looks at the file.
    damaged.close();

    Handle appt = kNoHandle;
    EXPECT_EQ(OpenOrCreate(files, Set("appt"), appt, kApptFormat), code::Damaged);
    EXPECT_EQ(appt, kNoHandle);
    // The file exists, so the directory is not treated as empty and no description for a new set
    // is asked for.
    EXPECT_TRUE(host.Inputs().isEmpty());
    EXPECT_TRUE(host.Messages().isEmpty());
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    // Compares the whole content, so neither a repair nor a new set written over the file would go
    // unnoticed.
    EXPECT_EQ(damaged.readAll(), QByteArray(4096, 'z'));
}

}  // namespace
}  // namespace oravel
