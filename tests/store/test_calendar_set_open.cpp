// Opening a calendar set: the passwords decide the database mode, all four file sets exist
// afterwards, the book shown follows the settings, and failures leave nothing open.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/calendar_set_open.h"
#include "store/calendar_sets.h"
#include "store/passwords.h"
#include "store/records.h"
#include "store/settings.h"
#include "support/forwarding_engine.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

namespace code = isam::code;

// Passes every call to a real engine; a test may answer VMXOpen itself first.
class HookedEngine : public test::ForwardingEngine {
  public:
    using ForwardingEngine::ForwardingEngine;
    // Returns a code to answer in place of the engine, or nothing to let the engine open.
    std::function<std::optional<int>(const QString& name, int mode)> onOpen;
    int opens = 0;

    // An answer from the hook returns at once, so the real engine never sees that open and
    // `handle` keeps whatever the caller passed in. With no hook set, or a hook that returns
    // nothing, the call goes through unchanged.
    int VMXOpen(const QString& name, int reserved, int mode, isam::Handle& handle) override {
        ++opens;
        if (onOpen)
            if (const std::optional<int> answer = onOpen(name, mode)) return *answer;
        return ForwardingEngine::VMXOpen(name, reserved, mode, handle);
    }
};

// Compares only the last part of the path and ignores case, so a hook recognises the appointment
// set in whatever directory a test placed it.
bool IsApptSet(const QString& path) {
    return QFileInfo(path).fileName().compare(kApptSet, Qt::CaseInsensitive) == 0;
}

// Tests build and inspect file sets through `sqlite` directly, while the code under test works
// through `engine`, which wraps the same object. A hook on `engine` therefore disturbs only the
// open being tested, never the preparation or the checks afterwards.
class OpenSet : public ::testing::Test {
  protected:
    // The settings directory lies inside the temporary directory, so settings written by one test
    // cannot reach another. `setDir` must come from NormalizeDir because the tests append set
    // names to it directly, which needs the trailing separator.
    void SetUp() override {
        files.place.configDir = dir.path() + "/config";
        setDir = NormalizeDir(dir.path() + "/ann");
        ASSERT_TRUE(QDir().mkpath(setDir));
    }

    // A calendar set with its four file sets and the given notes, closed again.
    void MakeSet(const QString& directory, const QString& owner, const QString& write = {},
                 const QString& read = {}) {
        // A host and a CalendarFiles of its own keep the description prompt out of the records of
        // `host`, and leave the handles and mode in `files` as the test set them.
        ScriptedHost makerHost;
        CalendarFiles maker(*sqlite, makerHost);
        maker.place.configDir = files.place.configDir;
        maker.place.dataDir = directory;
        // OpenOrCreate asks for a description when it makes the appointment set, so the owner has
        // to be queued before that call.
        makerHost.QueueInput(owner);
        ASSERT_EQ(OpenOrCreate(maker, directory + kApptSet, maker.appt, kApptFormat), code::Ok);
        // The notes are stored exactly as given, so the caller chooses between a protected form
        // and a legacy value. An empty write password skips both notes: a read password passed
        // alone has no effect and the set stays unprotected.
        if (!write.isEmpty()) {
            ASSERT_EQ(sqlite->VMXWriteNote(maker.appt, kWritePasswordNote, write), code::Ok);
            ASSERT_EQ(sqlite->VMXWriteNote(maker.appt, kReadPasswordNote, read), code::Ok);
        }
        EXPECT_EQ(sqlite->VMXClose(maker.appt), isam::code::Ok);
        // The same `maker` has just created the appointment set, so these three are made as part
        // of a new set and raise no question about missing files; the last check of this function
        // holds that. Both phone books share one format.
        for (const auto& [set, format] : {std::pair{kTodoSet, kTodoFormat},
                                          {kPhoneSet, kPhoneFormat},
                                          {kYPhoneSet, kPhoneFormat}}) {
            isam::Handle h = isam::kNoHandle;
            ASSERT_EQ(OpenOrCreate(maker, directory + set, h, format), code::Ok) << set;
            EXPECT_EQ(sqlite->VMXClose(h), isam::code::Ok);
        }
        ASSERT_TRUE(makerHost.MessageTexts().isEmpty()) << "a new set's files come unasked";
    }

    // A prompt that gives `answers` in turn and records its captions.
    AskPassword Typing(std::deque<std::optional<QString>> answers) {
        // The closure owns a copy of the answers and uses them up, hence `mutable`. It also writes
        // to `captions` through `this`, so it must not outlive the fixture.
        return [this, answers](const QString& caption) mutable -> std::optional<QString> {
            captions << caption;
            // An empty queue fails the test and then answers as a cancelled prompt does. That ends
            // the open, so a loop that keeps asking cannot hang the test.
            if (answers.empty()) {
                ADD_FAILURE() << "prompted more often than expected";
                return std::nullopt;
            }
            std::optional<QString> answer = answers.front();
            answers.pop_front();
            return answer;
        };
    }

    // For sets that should open without a password: being called at all is the failure, and the
    // empty result then cancels the open.
    AskPassword NoPrompt() {
        return [](const QString& caption) -> std::optional<QString> {
            ADD_FAILURE() << "unexpected password prompt: " << caption.toStdString();
            return std::nullopt;
        };
    }

    // Three handles stand for four file sets, because `phone` holds whichever of the two books is
    // shown. Use PhonePath to tell which one it is.
    void ExpectAllOpen() {
        EXPECT_NE(files.appt, isam::kNoHandle);
        EXPECT_NE(files.todo, isam::kNoHandle);
        EXPECT_NE(files.phone, isam::kNoHandle);
    }
    void ExpectNoneOpen() {
        EXPECT_EQ(files.appt, isam::kNoHandle);
        EXPECT_EQ(files.todo, isam::kNoHandle);
        EXPECT_EQ(files.phone, isam::kNoHandle);
    }
    // Asks the engine for the file behind the handle, so a test sees the book really open and not
    // merely the one recorded in `files.place`. The handle must be open.
    QString PhonePath() {
        isam::FileInfo info;
        EXPECT_EQ(engine.VmxInfo(files.phone, info), code::Ok);
        return info.Path;
    }
    // Returns the engine's code unchecked, so the same write can be expected to succeed with write
    // access and to give ReadOnly without it.
    int PutAppointment(isam::Handle handle) {
        ApptRecord r;
        r.Type = ApptType::Appt;
        r.Date = "January 05, 1996";
        r.Start_Time = "10:00 AM";
        r.End_Time = "11:00 AM";
        r.Description = "Meeting";
        return engine.VMXPut(handle, ApptRecordKey(r), ToFields(r), isam::put::Write);
    }

    test::TempDir dir;
    // The order of these members matters: `engine` refers to `*sqlite`, and `files` refers to
    // `engine` and `host`. Members are built from top to bottom and destroyed in reverse, so each
    // one outlives those that refer to it.
    std::unique_ptr<isam::Engine> sqlite = isam::CreateSqliteEngine();
    HookedEngine engine{*sqlite};
    ScriptedHost host;
    CalendarFiles files{engine, host};
    QString setDir;
    QStringList captions;
};

TEST_F(OpenSet, UnprotectedSetOpensReadWriteWithoutPrompt) {
    MakeSet(setDir, "Ann's Data");
    files.dbMode = isam::Read_Only_Shared;  // left from an earlier set

    // The directory is passed without its trailing separator; the check of `dataDir` against
    // `setDir` below shows that the open normalises it.
    const OpenedSet opened = OpenCalendarSet(files, dir.path() + "/ann", NoPrompt());

    EXPECT_EQ(opened.code, code::Ok);
    EXPECT_EQ(opened.owner, "Ann's Data");
    EXPECT_FALSE(opened.readOnly);
    EXPECT_EQ(opened.shownBook, kWhitePages);
    EXPECT_EQ(files.dbMode, isam::Read_Write_Shared);
    EXPECT_EQ(files.place.dataDir, setDir);
    // With no YPhone setting written, the Yellow Pages are looked for in the set's own directory.
    EXPECT_EQ(files.place.yellowDir, setDir);
    ExpectAllOpen();
    EXPECT_TRUE(PhonePath().endsWith("/ann/phonebk.isd")) << PhonePath().toStdString();
    for (const char* set : {kTodoSet, kPhoneSet, kYPhoneSet})
        EXPECT_TRUE(sqlite->FileSetExists(setDir + set)) << set;
    // A real write shows that the handle itself was opened for writing, which the value of
    // `dbMode` alone would not prove.
    EXPECT_EQ(PutAppointment(files.appt), code::Ok);
    EXPECT_TRUE(host.MessageTexts().isEmpty()) << host.MessageTexts().join("|").toStdString();
}

TEST_F(OpenSet, MissingSetIsCreatedWithItsDescription) {
    host.QueueInput("Bob's Data");
    const OpenedSet opened = OpenCalendarSet(files, setDir, NoPrompt());
    EXPECT_EQ(opened.code, code::Ok);
    EXPECT_EQ(opened.owner, "Bob's Data");
    EXPECT_EQ(files.dbMode, isam::Read_Write_Shared);
    ASSERT_EQ(host.Inputs().size(), 1);
    // The directory as it is: a capitalised one does not exist on this file system.
    EXPECT_TRUE(host.Inputs()[0].prompt.contains(setDir)) << host.Inputs()[0].prompt.toStdString();
    ExpectAllOpen();
    for (const char* set : {kApptSet, kTodoSet, kPhoneSet, kYPhoneSet})
        EXPECT_TRUE(sqlite->FileSetExists(setDir + set)) << set;
}

// The set made, a file that goes missing afterwards is no longer part of making it.
TEST_F(OpenSet, ANewSetIsCompleteOnceOpened) {
    host.QueueInput("Bob's Data");
    ASSERT_EQ(OpenCalendarSet(files, setDir, NoPrompt()).code, code::Ok);
    // The flag must be cleared once the open is done. If it stayed set, the Yellow Pages removed
    // below would be made again without a question.
    EXPECT_FALSE(files.creatingSet);
    // Puts `phone` on the White Pages before the Yellow Pages files are deleted, so no open handle
    // depends on them.
    ASSERT_EQ(ShowBook(files, kWhitePages), code::Ok);
    for (const QString& file : sqlite->FileSetFiles(setDir + kYPhoneSet))
        ASSERT_TRUE(QFile::remove(file));
    host.ClearRecords();
    host.QueueAnswer(Answer::No);
    EXPECT_EQ(ShowBook(files, kYellowPages), code::Missing);
    EXPECT_FALSE(sqlite->FileSetExists(setDir + kYPhoneSet));
    // ShowBook shows the question only. OpenCalendarSet, refused in the same way, adds the error
    // text as a second message.
    EXPECT_EQ(host.Messages().size(), 1);
}

// A moved file, or one on a drive that is not connected, must not come back as an empty file:
// the person is asked (No by default, which oravel-cli takes), and with read-only access the
// open is refused. Either way the set is not opened and nothing is created.
TEST_F(OpenSet, AFileMissingFromAnExistingSetIsAskedAboutFirst) {
    const QString granted = "Access for Read-Only Granted";
    const int question = MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2;
    // The read-only row has no answer because no question is put there: creating a file would need
    // write access. The Yes row is the only one that ends with an open set.
    const struct {
        const char* set;
        const char* kind;
        std::optional<QString> password;  // the read-only password, typed
        std::optional<Answer> answer;
        bool opened;
    } cases[] = {
        {kTodoSet, "to-do file", {}, Answer::No, false},
        {kPhoneSet, "White Pages file", {}, Answer::Yes, true},
        {kYPhoneSet, "Yellow Pages file", {}, Answer::No, false},
        {kTodoSet, "to-do file", QString("glance"), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.set) + (c.password ? " read-only" : ""));
        test::TempDir caseDir;
        const QString directory = NormalizeDir(caseDir.path());
        // Rows without a password pass an empty write password, so MakeSet stores no notes and
        // "GLANCE" is ignored.
        MakeSet(directory, "Ann's Data", c.password ? "QUILL" : "", "GLANCE");
        for (const QString& file : sqlite->FileSetFiles(directory + c.set))
            ASSERT_TRUE(QFile::remove(file));
        host.ClearRecords();
        if (c.answer) host.QueueAnswer(*c.answer);

        const OpenedSet opened =
            OpenCalendarSet(files, directory, c.password ? Typing({*c.password}) : NoPrompt());

        EXPECT_EQ(opened.code == code::Ok, c.opened);
        EXPECT_EQ(sqlite->FileSetExists(directory + c.set), c.opened);
        const QString file = directory + c.set + ".isd";
        // The messages in the order shown. A No gives two, the question and then the error text;
        // the Yes row gives the question alone; the read-only row gives three: access granted, the
        // refusal, the error text.
        QStringList expected;
        if (c.password) expected << granted;
        expected << (c.password ? "The " + QString(c.kind) + " " + file +
                                      " of this calendar set is missing. With read-only access "
                                      "it cannot be created."
                                : "The " + QString(c.kind) + " " + file +
                                      " of this calendar set is missing. If it was moved away or "
                                      "lies on a drive that is not connected, answer No and "
                                      "bring it back first.\n\nCreate it empty?");
        if (!c.opened) expected << DbErrorText(code::Missing);
        // Must be an ASSERT, since the style check below reads the first message and needs the
        // list not to be empty.
        ASSERT_EQ(host.MessageTexts(), expected);
        if (!c.password) {
            EXPECT_EQ(host.Messages()[0].style, question);
        }
        if (c.opened) {
            ExpectAllOpen();
        } else {
            ExpectNoneOpen();
        }
        // Closes the files before `caseDir` goes out of scope, and leaves `files` without handles
        // for the next row. For the refused rows there is nothing to close.
        CloseCalendarSet(files);
    }
}

// oravel-cli cannot ask: a set missing one of its files is refused, with the file named and an
// exit status that is not 0, and nothing is written or made.
TEST_F(OpenSet, TheRequestProgramRefusesASetMissingAFile) {
    // ORAVEL_CLI names the program to run; without it, the path is taken relative to the directory
    // of the test binary.
    QString cli = qEnvironmentVariable("ORAVEL_CLI");
    if (cli.isEmpty()) cli = QCoreApplication::applicationDirPath() + "/../src/app/oravel-cli";
    ASSERT_TRUE(QFileInfo(cli).isExecutable()) << cli.toStdString();
    MakeSet(setDir, "Ann's Data");
    for (const QString& file : sqlite->FileSetFiles(setDir + kTodoSet))
        ASSERT_TRUE(QFile::remove(file));

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child process gets this test's settings directory, and loses any ORAVEL_PASSWORD set in
    // the surrounding shell, so the result does not depend on who runs the test.
    environment.insert("ORAVEL_CONFIG_DIR", files.place.configDir);
    environment.remove("ORAVEL_PASSWORD");
    process.setProcessEnvironment(environment);
    process.start(cli, {"--data-dir", setDir, "ADDE", "1|1/5/96|9:00|||Budget||||||1|"});
    // False both when the program could not be started and when it is still running after 30
    // seconds, so the exit code is read only from a finished process.
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_NE(process.exitCode(), 0);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains("The to-do file " + setDir +
                             "todolist.isd of this calendar set is "
                             "missing."))
        << err.toStdString();
    EXPECT_FALSE(sqlite->FileSetExists(setDir + kTodoSet));
    isam::Handle appt = isam::kNoHandle;
    // Opened through `sqlite` in read-only mode, so looking at the set cannot change it. Moving to
    // the first record gives NoRecord only when the set is empty.
    ASSERT_EQ(sqlite->VMXOpen(setDir + kApptSet, 0, isam::Read_Only_Shared, appt), code::Ok);
    EXPECT_EQ(sqlite->VmxBof(appt), code::NoRecord) << "no appointment was stored";
    EXPECT_EQ(sqlite->VMXClose(appt), isam::code::Ok);
}

TEST_F(OpenSet, NoDescriptionEndsTheProgramWithNothingOpen) {
    host.QueueInput("");
    EXPECT_THROW(OpenCalendarSet(files, setDir, NoPrompt()), EndProgram);
    ExpectNoneOpen();
}

TEST_F(OpenSet, PasswordsDecideTheMode) {
    // Protected forms and legacy values (the password itself in capitals) are both honoured;
    // letter case of what is typed never matters.
    const QString granted = "Access for Read-Only Granted";
    const QString invalid = "Invalid Password";
    // The protected forms are made from "Quill" and "glance" but the rows type "QUILL" and
    // "Glance", so a match shows that case is evened out before the comparison.
    const QString hashedWrite = ProtectPassword("Quill");
    const QString hashedRead = ProtectPassword("glance");
    // `mode` is the expected `dbMode`: 3 goes with write access and 2 with read-only access. Only
    // the read password brings a message on success. In the last row "quil" lacks a letter, which
    // costs one "Invalid Password" and a second prompt.
    const struct {
        const char* name;
        QString write, read;
        std::deque<std::optional<QString>> typed;
        int mode;
        bool readOnly;
        QStringList messages;
    } cases[] = {
        {"protected write", hashedWrite, hashedRead, {"QUILL"}, 3, false, {}},
        {"protected read", hashedWrite, hashedRead, {"Glance"}, 2, true, {granted}},
        {"legacy write", "QUILL", "GLANCE", {"quill"}, 3, false, {}},
        {"legacy read", "QUILL", "GLANCE", {"glance"}, 2, true, {granted}},
        {"wrong, then write", "QUILL", "GLANCE", {"quil", "Quill"}, 3, false, {invalid}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir caseDir;
        const QString directory = NormalizeDir(caseDir.path());
        MakeSet(directory, "Ann's Data", c.write, c.read);
        host.ClearRecords();
        // Captions pile up in the fixture across rows, and the check below counts them exactly.
        captions.clear();

        const OpenedSet opened = OpenCalendarSet(files, directory, Typing(c.typed));

        EXPECT_EQ(opened.code, code::Ok);
        EXPECT_EQ(files.dbMode, c.mode);
        EXPECT_EQ(opened.readOnly, c.readOnly);
        EXPECT_EQ(opened.owner, "Ann's Data");
        EXPECT_EQ(host.MessageTexts(), c.messages);
        // One caption for each typed answer, so two equal ones in the last row. The owner's name
        // in it means the description is read before a password has been accepted.
        EXPECT_EQ(captions,
                  QStringList(static_cast<int>(c.typed.size()), "Access Password for: Ann's Data"));
        ExpectAllOpen();
        CloseCalendarSet(files);
    }
}

TEST_F(OpenSet, ReadOnlyPasswordMakesEveryWriteFail) {
    MakeSet(setDir, "Ann's Data", "QUILL", "GLANCE");
    const OpenedSet opened = OpenCalendarSet(files, setDir, Typing({"glance"}));
    ASSERT_EQ(opened.code, code::Ok);
    ASSERT_TRUE(opened.readOnly);

    EXPECT_EQ(PutAppointment(files.appt), code::ReadOnly);
    TodoRecord todo;
    todo.Date = "January 05, 1996";
    todo.Description = "Call";
    todo.Priority = "A";
    EXPECT_EQ(engine.VMXPut(files.todo, TodoRecordKey(todo), ToFields(todo), isam::put::Write),
              code::ReadOnly);
    EXPECT_EQ(engine.VMXWriteNote(files.appt, kWritePasswordNote, ""), code::ReadOnly)
        << "the passwords themselves cannot be removed";

    // Another open with the write password writes again.
    CloseCalendarSet(files);
    // The mode is decided anew at each open: the read-only mode left in `files.dbMode` by the
    // first one must not carry over.
    ASSERT_EQ(OpenCalendarSet(files, setDir, Typing({"quill"})).code, code::Ok);
    EXPECT_EQ(files.dbMode, isam::Read_Write_Shared);
    EXPECT_EQ(PutAppointment(files.appt), code::Ok);
}

TEST_F(OpenSet, MasterPasswordOpensForWriting) {
    MakeSet(setDir, "Ann's Data", "QUILL", "GLANCE");
    // The master password comes from the settings, not from the set's notes, so it opens a set
    // whose own passwords are different. It is stored in protected form and typed here in another
    // letter case.
    WriteSetting(files.place, kMasterPasswordSetting, ProtectPassword("support"));
    const OpenedSet opened = OpenCalendarSet(files, setDir, Typing({"Support"}));
    EXPECT_EQ(opened.code, code::Ok);
    EXPECT_FALSE(opened.readOnly);
    EXPECT_EQ(files.dbMode, isam::Read_Write_Shared);
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(OpenSet, EndingPromptsLeaveNothingOpen) {
    MakeSet(setDir, "Ann's Data", "QUILL", "GLANCE");
    const QString invalid = "Invalid Password";
    // Five wrong entries give six messages: one for each, then the closing text after the fifth. A
    // sixth prompt would find the queue empty and fail in Typing. Cancelling ends the program
    // without a message. One set serves both rows, as neither changes it.
    const struct {
        const char* name;
        std::deque<std::optional<QString>> typed;
        QStringList messages;
    } cases[] = {
        {"five wrong",
         {"a", "b", "c", "d", "e"},
         {invalid, invalid, invalid, invalid, invalid,
          "No More Password Attempts Allowed - Ending..."}},
        {"cancel", {std::nullopt}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host.ClearRecords();
        EXPECT_THROW(OpenCalendarSet(files, setDir, Typing(c.typed)), EndProgram);
        EXPECT_EQ(host.MessageTexts(), c.messages);
        ExpectNoneOpen();
    }
}

TEST_F(OpenSet, BookShownAndYellowPagesDirectoryFollowTheSettings) {
    const QString yellowDir = NormalizeDir(dir.path() + "/shared/yellow");
    ASSERT_TRUE(QDir().mkpath(yellowDir));
    MakeSet(setDir, "Ann's Data");
    WriteSetting(files.place, Setting::Pages, "Yellow");
    WriteSetting(files.place, Setting::YPhone, dir.path() + "/shared/yellow");
    // The shared directory has no Yellow Pages yet: a set that exists asks before making them.
    host.QueueAnswer(Answer::Yes);

    const OpenedSet opened = OpenCalendarSet(files, setDir, NoPrompt());

    ASSERT_EQ(opened.code, code::Ok);
    // Guards the index on the next line, and shows that the White Pages, present in the set's own
    // directory, raised no question.
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_TRUE(host.Messages()[0].text.contains(yellowDir + "yphonebk.isd"));
    EXPECT_EQ(opened.shownBook, kYellowPages);
    EXPECT_EQ(files.place.shownBook, kYellowPages);
    EXPECT_EQ(files.place.yellowDir, yellowDir);
    EXPECT_EQ(PhonePath(), yellowDir + "yphonebk.isd");
    EXPECT_TRUE(sqlite->FileSetExists(setDir + kPhoneSet)) << "both books exist";

    // Any other value of Pages shows the White Pages.
    CloseCalendarSet(files);
    // The value is compared with its case: "Yellow" selects the Yellow Pages, "yellow" does not.
    // No answer is queued for this open, because the first one already created the file in the
    // shared directory.
    WriteSetting(files.place, Setting::Pages, "yellow");
    ASSERT_EQ(OpenCalendarSet(files, setDir, NoPrompt()).shownBook, kWhitePages);
    EXPECT_EQ(PhonePath(), setDir + "phonebk.isd");
}

TEST_F(OpenSet, FailureShowsItsTextAndClosesWhatWasOpened) {
    MakeSet(setDir, "Ann's Data");
    // The file is present but unreadable as a set, so the open fails with an error instead of
    // asking about a missing file. By then the appointment set is already open, which gives the
    // cleanup something to close.
    test::WriteAll(setDir + "todolist.isd", QByteArray(4096, 'x'));  // not a file set

    const OpenedSet opened = OpenCalendarSet(files, setDir, NoPrompt());

    EXPECT_NE(opened.code, code::Ok);
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text, DbErrorText(opened.code));
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::Information);
    EXPECT_TRUE(opened.owner.isEmpty());
    ExpectNoneOpen();
    // The appointment set was really closed: an exclusive open of it succeeds.
    isam::Handle h = isam::kNoHandle;
    EXPECT_EQ(sqlite->VMXOpen(setDir + kApptSet, 0, isam::Read_Write_Exclusive, h), code::Ok);
    EXPECT_EQ(sqlite->VMXClose(h), isam::code::Ok);
}

TEST_F(OpenSet, NotesThatCouldNotBeReadFirstAreReadAfterTheOpen) {
    // The read-only opens of the appointment set fail for a moment: the set must still not be
    // taken for an unprotected one.
    MakeSet(setDir, "Ann's Data", "QUILL", "GLANCE");
    // Refuses only the read-only modes, and only for the appointment set, so the later read/write
    // open reaches the engine and the notes can be read through it.
    engine.onOpen = [](const QString& name, int mode) -> std::optional<int> {
        if (IsApptSet(name) && isam::IsReadOnlyMode(mode)) return code::OpenFailed;
        return std::nullopt;
    };
    const OpenedSet opened = OpenCalendarSet(files, setDir, Typing({"quill"}));
    EXPECT_EQ(opened.code, code::Ok);
    // The single prompt, with the owner in its caption, proves that the notes were read after all;
    // an unprotected set would not have prompted.
    EXPECT_EQ(captions, QStringList{"Access Password for: Ann's Data"});
    EXPECT_EQ(files.dbMode, isam::Read_Write_Shared);
}

TEST_F(OpenSet, ReadOnlyAccessNeverFallsBackToAWritableMode) {
    // A refused shared open makes the access layer try exclusive read/write; with the
    // read-only password that must fail instead of granting writes.
    MakeSet(setDir, "Ann's Data", "QUILL", "GLANCE");
    // Only the shared read-only open of the to-do set is refused. An exclusive read/write attempt
    // would pass the hook and succeed in the engine, so a wrong fallback would show up as an Ok
    // result.
    engine.onOpen = [](const QString& name, int mode) -> std::optional<int> {
        if (QFileInfo(name).fileName() == kTodoSet && mode == isam::Read_Only_Shared)
            return code::AccessRefused;
        return std::nullopt;
    };
    const OpenedSet opened = OpenCalendarSet(files, setDir, Typing({"glance"}));
    EXPECT_EQ(opened.code, code::AccessRefused);
    EXPECT_EQ(host.MessageTexts(),
              QStringList({"Access for Read-Only Granted", DbErrorText(code::AccessRefused)}));
    ExpectNoneOpen();
}

TEST_F(OpenSet, CloseReportsEachHandleAndForgetsIt) {
    MakeSet(setDir, "Ann's Data");
    ASSERT_EQ(OpenCalendarSet(files, setDir, NoPrompt()).code, code::Ok);
    const isam::Handle todo = files.todo;
    const ClosedSet closed = CloseCalendarSet(files);
    EXPECT_TRUE(closed.ok());
    ExpectNoneOpen();
    EXPECT_EQ(engine.VMXClose(todo), code::BadHandle) << "really closed";

    // Nothing open: nothing to report. A handle the engine no longer knows is reported.
    EXPECT_TRUE(CloseCalendarSet(files).ok());
    // Puts the stale handle back to provoke a failing close. The failure is reported in the field
    // for that handle, and the handle is forgotten all the same, so a later close does not try it
    // again.
    files.todo = todo;
    EXPECT_EQ(CloseCalendarSet(files).todo, code::BadHandle);
    EXPECT_EQ(files.todo, isam::kNoHandle);
}

}  // namespace
}  // namespace oravel
