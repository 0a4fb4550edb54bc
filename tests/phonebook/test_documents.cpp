// Documents attached to telephone entries: the "infodocs" file, its random keys, the lists by
// entry and the wildcard list, opening a document and asking the desktop for its program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <deque>
#include <optional>

#include "phonebook/documents.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/records.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

namespace code = isam::code;

// Runs a DocumentFile against the fixture's data directory and checks what it leaves there through
// a second engine handle. Tests that store documents call docs.Open() first, because that call
// creates the file the second handle opens. Key draws and message answers are scripted, so a test
// knows in advance which key or choice comes next. The host records messages, opened documents and
// started programs, and ClearRecords() separates one step from the next. The tests after the
// fixture's own need no documents file: they check the command text, the xdg-mime query and the
// text of its results.
class DocumentsTest : public test::CalendarSetTest {
  protected:
    // Draws that come from a list, then 12345 for ever.
    void DrawFrom(std::initializer_list<int> numbers) {
        // Assigning drops whatever an earlier list left over, so a test can script its draws anew
        // before each save.
        draws.assign(numbers.begin(), numbers.end());
        docs.SetDraw([this] {
            // Calling front() on an empty deque is undefined, so a surplus draw gets a fixed
            // number instead, which would show up in the key as 0000012345.
            if (draws.empty()) return 12345;
            const int n = draws.front();
            draws.pop_front();
            return n;
        });
    }
    // Writes through the engine instead of docs.Save(), so the test picks the key itself.
    // InsertOnly makes a number used twice fail here instead of overwriting the first record.
    void Put(int number, const QString& listing, const QString& title) {
        ASSERT_EQ(engine->VMXPut(Handle(), DocLinkKey(number),
                                 ToFields(DocLink{listing, title, "/tmp/" + title, ""}),
                                 isam::put::InsertOnly),
                  0);
    }
    // The documents file through a handle of the test's own.
    isam::Handle Handle() {
        // Opened on first use and then kept. The check is an EXPECT because an ASSERT returns
        // without a value, which a function returning a handle cannot do.
        if (own == isam::kNoHandle) {
            EXPECT_EQ(
                engine->VMXOpen(files.place.dataDir + kDocSet, 0, isam::Read_Write_Shared, own), 0);
        }
        return own;
    }
    // Takes the number from the engine's file information, so it does not depend on the listing
    // code under test.
    int Count() {
        isam::FileInfo info;
        EXPECT_EQ(engine->VmxInfo(Handle(), info), isam::code::Ok);
        return info.Record_Count;
    }
    // Joins key and text into one string per line, such as "0000000010 Letter", so a single
    // comparison covers order, key and text.
    QStringList Texts(const QString& listing) {
        QList<DocumentLine> lines;
        docs.List(listing, lines);
        QStringList texts;
        for (const auto& l : lines) texts << l.key + " " + l.text;
        return texts;
    }
    // Handle() may not have been called in a test, and then there is nothing to close.
    void TearDown() override {
        if (own != isam::kNoHandle) {
            EXPECT_EQ(engine->VMXClose(own), isam::code::Ok);
        }
    }

    DocumentFile docs{files};
    std::deque<int> draws;
    // kNoHandle means not opened yet; both Handle() and TearDown() decide by it.
    isam::Handle own = isam::kNoHandle;
};

TEST_F(DocumentsTest, OpeningCreatesTheFileWithItsFormat) {
    // Without this check a file left by the set-up would let the test pass even if Open() created
    // nothing.
    ASSERT_FALSE(engine->FileSetExists(files.place.dataDir + kDocSet));
    ASSERT_EQ(docs.Open(), 0);
    EXPECT_TRUE(docs.IsOpen());
    EXPECT_TRUE(engine->FileSetExists(files.place.dataDir + kDocSet));
    isam::FileInfo info;
    // The second handle reads the file while docs still has it open, so this also shows that the
    // two can share it.
    EXPECT_EQ(engine->VmxInfo(Handle(), info), isam::code::Ok);
    EXPECT_EQ(info.Format_Text, kDocFormat);
    docs.Close();
    EXPECT_FALSE(docs.IsOpen());
}

TEST_F(DocumentsTest, ListsAnEntrysDocumentsInKeyOrderAndTheWildcardListsAll) {
    ASSERT_EQ(docs.Open(), 0);
    // The keys go in as 30, 10, 20, 25, so an ascending list cannot simply be the order of
    // insertion.
    Put(30, "Smith, John", "Contract");
    Put(10, "Smith, John", "Letter");
    Put(20, "Jones", "Memo");
    Put(25, "Smith, John", "Invoice");
    EXPECT_EQ(Texts("Smith, John"),
              (QStringList{"0000000010 Letter", "0000000025 Invoice", "0000000030 Contract"}));
    EXPECT_EQ(Texts("Nobody"), QStringList());
    // The wildcard sorts by listing first and key second: Jones with key 20 comes before Smith
    // with key 10. Each text also gets its listing in front, since the lines belong to different
    // entries.
    EXPECT_EQ(Texts("*"), (QStringList{"0000000020 Jones - Memo", "0000000010 Smith, John - Letter",
                                       "0000000025 Smith, John - Invoice",
                                       "0000000030 Smith, John - Contract"}));
}

TEST_F(DocumentsTest, SaveDrawsAgainWhileAKeyIsTakenAndReplacesTheCurrentRecord) {
    ASSERT_EQ(docs.Open(), 0);
    Put(7, "Jones", "Memo");
    // Key 7 is taken, so the first two draws are rejected and the third gives 0000000009.
    DrawFrom({7, 7, 9});
    QString key;
    ASSERT_TRUE(
        docs.Save("Smith, John", "", DocLink{"ignored", "Contract", "/tmp/c.odt", "ed"}, key));
    EXPECT_EQ(key, "0000000009");
    DocLink doc;
    ASSERT_EQ(docs.Read(key, doc), 0);
    // The listing passed to Save() wins over the "ignored" one inside the DocLink; the other
    // fields are stored as given.
    EXPECT_EQ(doc, (DocLink{"Smith, John", "Contract", "/tmp/c.odt", "ed"}));

    // Passing the current key replaces that record, but under a newly drawn key: 9 disappears and
    // 42 takes its place.
    DrawFrom({42});
    QString second;
    ASSERT_TRUE(
        docs.Save("Smith, John", key, DocLink{"", "Contract v2", "/tmp/c2.odt", ""}, second));
    EXPECT_EQ(second, "0000000042");
    EXPECT_EQ(docs.Read(key, doc), code::NoRecord);
    // The two left are the Jones record with key 7 and the replacement with key 42.
    EXPECT_EQ(Count(), 2);
    EXPECT_EQ(Texts("Smith, John"), QStringList{"0000000042 Contract v2"});
    EXPECT_TRUE(host.Messages().isEmpty());
}

TEST_F(DocumentsTest, FreeKeySearchesInOrderWhenTheDrawsKeepHittingTakenKeys) {
    ASSERT_EQ(docs.Open(), 0);
    Put(1, "A", "one");
    Put(2, "A", "two");
    // Each draw hits the taken key 2, so drawing alone could not end. The search in order then
    // passes 1 and 2 and stops at 3.
    docs.SetDraw([] { return 2; });
    EXPECT_EQ(docs.FreeKey(), "0000000003");
}

TEST_F(DocumentsTest, WildcardSaveIsRefusedAndAnEmptyDescriptionIgnored) {
    ASSERT_EQ(docs.Open(), 0);
    QString key;
    // "*" stands for all entries when listing, so it cannot be the name a document is stored
    // under.
    EXPECT_FALSE(docs.Save("*", "", DocLink{"", "Report", "/tmp/r.odt", ""}, key));
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].text,
              "Sorry, you cannot create new entries using the 'WildCard'[*] key");
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::Critical);

    // Clears the wildcard message, so that the next check sees just what the blank description
    // causes.
    host.ClearRecords();
    // Two blanks count as an empty description: Save() returns false without a message.
    EXPECT_FALSE(docs.Save("Smith", "", DocLink{"", "  ", "/tmp/r.odt", ""}, key));
    EXPECT_TRUE(host.Messages().isEmpty());
    // An entry without a name could never list its document again.
    EXPECT_FALSE(docs.Save("", "", DocLink{"", "Report", "/tmp/r.odt", ""}, key));
    EXPECT_EQ(host.MessageTexts(), QStringList{"Name as Listed is a Required Field !"});
    // Counted after all three refusals, so none of them may have written a record before returning
    // false.
    EXPECT_EQ(Count(), 0);
}

TEST_F(DocumentsTest, DeleteAsksWithTheDescription) {
    ASSERT_EQ(docs.Open(), 0);
    Put(5, "Smith", "Contract");
    // With an empty description Delete() gives up before asking, although the record with key 5
    // exists.
    EXPECT_FALSE(docs.Delete(DocLinkKey(5), ""));
    EXPECT_TRUE(host.Messages().isEmpty());

    // The answer must be queued before the call, because Delete() asks and acts on the reply
    // within that one call.
    host.QueueAnswer(Answer::No);
    EXPECT_FALSE(docs.Delete(DocLinkKey(5), "Contract"));
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"You are about to Delete the Document Record for ... \n\nContract"});
    EXPECT_EQ(Count(), 1);

    host.QueueAnswer(Answer::Yes);
    EXPECT_TRUE(docs.Delete(DocLinkKey(5), "Contract"));
    EXPECT_EQ(Count(), 0);
}

TEST_F(DocumentsTest, MoveListingGivesEveryDocumentToTheNewName) {
    ASSERT_EQ(docs.Open(), 0);
    Put(1, "Smith", "one");
    Put(2, "Smith", "two");
    // "Smithers" begins with "Smith", so a move that compared just the start of the listing would
    // take this one too.
    Put(3, "Smithers", "three");
    int moved = 0;
    EXPECT_EQ(docs.MoveListing("Smith", "Smyth", moved), 0);
    EXPECT_EQ(moved, 2);
    EXPECT_EQ(Texts("Smith"), QStringList());
    // The documents keep their keys 1 and 2; the move changes the listing alone.
    EXPECT_EQ(Texts("Smyth"), (QStringList{"0000000001 one", "0000000002 two"}));
    EXPECT_EQ(Texts("Smithers"), QStringList{"0000000003 three"});
}

TEST_F(DocumentsTest, OpensWithTheDesktopOrTheCommandLine) {
    const QString file = dir.file("letter.txt");
    test::WriteAll(file, "Dear John");
    // An empty command line hands the file to the desktop, which the host records as an opened
    // document.
    EXPECT_TRUE(OpenAttachedDocument(host, files.place, file, ""));
    EXPECT_EQ(host.OpenedDocuments(), QStringList{file});

    host.QueueAnswer(Answer::Yes);
    // The quotes keep "/opt/My Editor/ed" together as one program name despite its blank, and the
    // file is added as the last argument.
    EXPECT_TRUE(
        OpenAttachedDocument(host, files.place, file, "\"/opt/My Editor/ed\" --new-window"));
    ASSERT_EQ(host.Programs().size(), 1);
    EXPECT_EQ(host.Programs()[0].program, "/opt/My Editor/ed");
    EXPECT_EQ(host.Programs()[0].arguments, (QStringList{"--new-window", file}));
    EXPECT_EQ(host.Messages().size(), 1);  // the question before the first run
    host.ClearRecords();

    const QString notFound = "Document or Document processor not found !";
    EXPECT_FALSE(OpenAttachedDocument(host, files.place, dir.file("missing.txt"), ""));
    host.SetStartProgramResult(false);
    // "nosuchprogram" has not been confirmed yet, so its question comes before the failed start.
    host.QueueAnswer(Answer::Yes);
    EXPECT_FALSE(OpenAttachedDocument(host, files.place, file, "nosuchprogram"));
    // In order: not found for the missing file, the question about the program, and not found
    // again after the start failed.
    ASSERT_EQ(host.MessageTexts().size(), 3);
    EXPECT_EQ(host.MessageTexts()[0], notFound);
    EXPECT_EQ(host.MessageTexts()[2], notFound);
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::Exclamation);
    // The missing file was not passed to the desktop, and a command that fails to start does not
    // fall back to it.
    EXPECT_TRUE(host.OpenedDocuments().isEmpty());
}

// The stored command may have been put there by anyone who can write the set: it is shown as
// it will run and runs only after this user's Yes, which this user's own settings remember.
TEST_F(DocumentsTest, ACommandRunsOnlyOnceThisUserHasConfirmedIt) {
    // The blank in the name forces the shown command to put the file in quotes.
    const QString file = dir.file("my letter.txt");
    test::WriteAll(file, "Dear John");
    const QString command = "\"/opt/My Editor/ed\" --new-window";
    const QString shown = "\"/opt/My Editor/ed\" --new-window \"" + file + "\"";
    const QString question = QString(kRunDocumentCommandText).arg(shown);
    // Shares the data directory with the first user and differs just in where the settings are
    // kept.
    SettingsPlace otherUser = files.place;
    otherUser.configDir = dir.path() + "/other-config";
    // The order of the steps matters: the Yes of the second one is what lets the third run without
    // a question.
    struct Step {
        const char* what;
        const SettingsPlace* place;
        QString commandLine;
        std::optional<Answer> answer;  // nothing: no question is expected
        bool runs;
    } steps[] = {
        {"unconfirmed, No", &files.place, command, Answer::No, false},
        {"still unconfirmed, Yes", &files.place, command, Answer::Yes, true},
        {"confirmed: no question", &files.place, command, std::nullopt, true},
        {"another argument is another command", &files.place, command + " --evil", Answer::No,
         false},
        {"another user has not confirmed it", &otherUser, command, Answer::No, false},
    };
    for (const Step& step : steps) {
        host.ClearRecords();
        // Queued just where a question is expected, since a leftover answer could be taken by a
        // later step.
        if (step.answer) host.QueueAnswer(*step.answer);
        EXPECT_EQ(OpenAttachedDocument(host, *step.place, file, step.commandLine), step.runs)
            << step.what;
        EXPECT_EQ(host.Programs().size(), step.runs ? 1 : 0) << step.what;
        if (step.answer) {
            ASSERT_EQ(host.Messages().size(), 1) << step.what;  // No: not even "not found"
            // The second button, No, is the default, so pressing Enter without reading does not
            // run the command.
            EXPECT_EQ(host.Messages()[0].style,
                      MsgStyle::YesNo + MsgStyle::Question + MsgStyle::DefaultButton2);
            // The step with the extra argument shows a longer text, so the exact wording is
            // compared for the plain command alone.
            if (step.commandLine == command) {
                EXPECT_EQ(host.MessageTexts()[0], question);
            }
        } else {
            EXPECT_TRUE(host.Messages().isEmpty()) << step.what;
        }
    }
    // The confirmation lives in the user's configuration, never in the shared set.
    EXPECT_TRUE(QFile::exists(files.place.configDir + "/Oravel.ini"));
    // The other user answered No, and a refusal leaves no settings file behind.
    EXPECT_FALSE(QFile::exists(otherUser.configDir + "/Oravel.ini"));
    for (const QString& name : QDir(files.place.dataDir).entryList(QDir::Files)) {
        // entryList() gives bare file names, so dataDir has to end in a separator for this path to
        // open.
        QFile f(files.place.dataDir + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_FALSE(f.readAll().contains("Confirmed")) << name.toStdString();
    }
}

TEST(DocumentCommandText, SplitsBackIntoTheCommandThatRuns) {
    // splitCommand() reads three quotes in a row as one literal quote. So /tmp/a"b.txt is shown in
    // quotes with its own quote tripled, and splits back to the same name. Without a file the
    // command stands alone, and a blank command gives an empty text.
    struct Case {
        QString file, commandLine, shown;
    } cases[] = {
        {"/tmp/a.txt", "ed", "ed /tmp/a.txt"},
        {"/tmp/my file.txt", "\"/opt/My Ed/ed\" -n", "\"/opt/My Ed/ed\" -n \"/tmp/my file.txt\""},
        {"/tmp/a\"b.txt", "sh -c \"x; y\"", "sh -c \"x; y\" \"/tmp/a\"\"\"b.txt\""},
        {"", "ed --new", "ed --new"},
        {"/tmp/a.txt", "   ", ""},
    };
    for (const Case& c : cases) {
        const QString shown = DocumentCommandText(c.file, c.commandLine);
        EXPECT_EQ(shown, c.shown) << c.commandLine.toStdString();
        QStringList expected = QProcess::splitCommand(c.commandLine);
        // The file is expected as the last argument when there is a command to take it; a blank
        // command splits into nothing on both sides.
        if (!expected.isEmpty() && !c.file.isEmpty()) expected << c.file;
        EXPECT_EQ(QProcess::splitCommand(shown), expected) << c.commandLine.toStdString();
    }
}

// A stand-in for xdg-mime: records its arguments and answers as told.
QString FakeXdgMime(const test::TempDir& dir, const QString& type, const QString& program,
                    int exitCode = 0) {
    const QString path = dir.file("xdg-mime");
    // The tool is called as "query filetype FILE" or "query default TYPE", so the second argument
    // selects the reply. The exit code comes last, so a failing run still prints its answer.
    const QString script = QString(
                               "#!/bin/sh\n"
                               "echo \"$@\" >> '%1'\n"
                               "[ \"$2\" = filetype ] && echo '%2'\n"
                               "[ \"$2\" = default ] && echo '%3'\n"
                               "exit %4\n")
                               .arg(dir.file("calls.log"), type, program)
                               .arg(exitCode);
    test::WriteAll(path, script.toUtf8());
    // Without the execute right the script could not be started at all.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(FindAssociation, AsksForTheTypeThenItsDefaultProgram) {
    test::TempDir dir;
    const QString file = dir.file("report.txt");
    test::WriteAll(file, "text");
    const Association found =
        FindAssociation(file, FakeXdgMime(dir, "text/plain", "org.example.Editor.desktop"));
    EXPECT_EQ(found.result, kAssociationFound);
    EXPECT_EQ(found.program, "org.example.Editor.desktop");
    // The log proves two calls in this order. The type is passed on without the line end that echo
    // added, or the second entry would be broken over two lines.
    EXPECT_EQ(QString::fromUtf8(test::ReadAll(dir.file("calls.log"))),
              "query filetype " + file + "\nquery default text/plain\n");
    EXPECT_TRUE(AssociationMessage(found.result, file).isEmpty());
}

TEST(FindAssociation, MapsMissingFilesMissingProgramsAndFailures) {
    test::TempDir dir;
    const QString file = dir.file("report.txt");
    test::WriteAll(file, "text");
    // The fake would name program x for this type, so the result can come just from the file being
    // absent.
    EXPECT_EQ(FindAssociation(dir.file("gone.txt"), FakeXdgMime(dir, "text/plain", "x")).result,
              kAssociationMissing);
    EXPECT_EQ(FindAssociation(file, FakeXdgMime(dir, "text/plain", "")).result,
              kAssociationMissing);
    // The tool prints a type and a program here as well; exit code 3 outweighs them.
    EXPECT_EQ(FindAssociation(file, FakeXdgMime(dir, "text/plain", "x", 3)).result,
              kAssociationFailed);
    EXPECT_EQ(FindAssociation(file, dir.file("no-such-tool")).result, kAssociationFailed);
}

TEST(FindAssociation, AsksTheRealDesktopAboutARealFile) {
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
        GTEST_SKIP() << "xdg-mime is not installed";
    test::TempDir dir;
    const QString file = dir.file("notes.txt");
    test::WriteAll(file, "plain text\n");
    const Association found = FindAssociation(file);
    // A bare machine may have no program for text; the query itself must work.
    EXPECT_TRUE(found.result == kAssociationFound || found.result == kAssociationMissing)
        << found.result;
    if (found.result == kAssociationFound) {
        EXPECT_TRUE(found.program.endsWith(".desktop")) << found.program.toStdString();
    }
}

TEST(AssociationMessage, GivesTheTextOfEachResult) {
    const QString failed =
        "Error ... attempting to get a file association ... there may not an association defined.";
    // Results 0, 2 and 10 have texts of their own, while 3, 31 and 32 share the general one. The
    // pair 32 and 33 marks the border: 33 yields an empty text, meaning no error.
    const struct {
        int result;
        QString text;
    } cases[] = {{0, "System was out of memory, etc."},
                 {2, "/home/a/b.txt was not found or no association exist."},
                 {10, "Internal Error"},
                 {31, failed},
                 {3, failed},
                 {32, failed},
                 {33, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(AssociationMessage(c.result, "/home/a/b.txt"), c.text) << c.result;
}

}  // namespace
}  // namespace oravel
