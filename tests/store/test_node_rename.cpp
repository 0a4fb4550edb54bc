// The set's entry in the shared node file: registration and the rename that keeps the set's
// unread messages.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>

#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/node_rename.h"
#include "store/records.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

namespace code = isam::code;

// Compared letter for letter with what the host was shown, so spacing and capitals here must
// follow the message.
const QString kNameTaken =
    "This Calendar Set Name is already in use.  Please go to PREFERENCES SETUP and change the "
    "'Name to identify your Calendar set' to another Name";

// The set under test lives in office/ann/ below the node office/, so its own entry carries the
// sender "ann/". That sender, not the name, tells the set's entry from another's. The helpers
// close the node file again after use, so no handle is open while RenameSetInNode runs.
class NodeRename : public ::testing::Test {
  protected:
    void SetUp() override {
        // Creating office/ann/ also creates office/, which the node file needs.
        ASSERT_TRUE(QDir().mkpath(place.dataDir));
        ASSERT_TRUE(QDir().mkpath(place.nodeDir + "bob"));
    }

    // Writes records into the node file (creating it), under the keys they belong to.
    void Put(const QString& key, const NetMessage& record) {
        isam::Handle node = isam::kNoHandle;
        // OpenNodeFile creates the file on first use, so a test can start with a Put and no
        // preparation.
        ASSERT_EQ(OpenNodeFile(place, node), code::Ok);
        EXPECT_EQ(engine->VMXPut(node, key, ToFields(record), isam::put::Write), code::Ok);
        EXPECT_EQ(engine->VMXClose(node), isam::code::Ok);
    }
    // The sender decides whose entry this is: "ann/" makes it this set's, "bob/" another's.
    void PutEntry(const QString& name, const QString& sender) {
        NetMessage entry;
        entry.Msg_Flag = -1;
        entry.Sender = sender;
        Put(DirectoryEntryKey(name), entry);
    }
    // Builds a message without storing it, so a test can keep the value and compare it with the
    // record found after the rename.
    NetMessage Message(const QString& to, int kind, double sentAt, const QString& text) {
        NetMessage m;
        m.Sent_At = sentAt;
        m.Msg_Flag = 1;
        m.Msg_Kind = kind;
        m.Payload = "01/05/96|x|";
        m.Reply_Text = text;
        m.Sender = "Carol";
        m.Recipient = to;
        return m;
    }
    // The key is derived from the message, its recipient included. A message therefore cannot
    // change its recipient in place; it has to move to a new key.
    void PutMessage(const NetMessage& m) { Put(NetMessageKey(m), m); }

    // Every record of the node file by key.
    QMap<QString, NetMessage> Records() {
        QMap<QString, NetMessage> records;
        isam::Handle node = isam::kNoHandle;
        // A node file that cannot be opened gives an empty map, the same as one without records.
        if (engine->VMXOpen(place.nodeDir + kNodeSet, 0, isam::Read_Only_Shared, node) != 0)
            return records;
        // Next starts from the current position, so the file is first set to its beginning. An
        // empty file answers NoRecord, which is accepted as well.
        EXPECT_LE(engine->VmxBof(node), isam::code::NoRecord) << "positioned, or empty";
        QString indexKey, key;
        isam::Fields fields;
        while (engine->VMXGet(node, 0, isam::op::Next, QString(), indexKey, key, fields) == 0) {
            NetMessage m;
            FromFields(fields, m);
            records.insert(key, m);
        }
        EXPECT_EQ(engine->VMXClose(node), isam::code::Ok);
        return records;
    }

    test::TempDir dir;
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    // Declared last, because its initialiser uses dir, engine and host, and members are
    // initialised in the order they are declared.
    NodePlace place{*engine, host, dir.path() + "/office/", dir.path() + "/office/ann/"};
};

// Of the four messages two must move. "ANN" shows that the recipient is matched ignoring letter
// case, and "Anna" that a name which merely begins with the old one is not matched.
TEST_F(NodeRename, MovesTheEntryAndEveryMessageToTheOldName) {
    PutEntry("Ann", "ann/");
    PutEntry("Bob", "bob/");
    const NetMessage appt = Message("Ann", MsgKind::Appointment, 35065.5, "lunch?");
    const NetMessage note = Message("ANN", MsgKind::Note, 35066.25, "hello");
    const NetMessage toAnna = Message("Anna", MsgKind::Note, 35065.5, "not yours");
    const NetMessage toBob = Message("Bob", MsgKind::ToDo, 35065.5, "for Bob");
    for (const NetMessage& m : {appt, note, toAnna, toBob}) PutMessage(m);
    NetMessage list;
    list.Recipient = "Ann|Bob|";
    Put(DistributionListKey("Team"), list);

    EXPECT_TRUE(RenameSetInNode(place, "Ann", "Annie"));
    EXPECT_TRUE(host.Messages().isEmpty()) << host.MessageTexts().join(" | ").toStdString();

    const QMap<QString, NetMessage> records = Records();
    EXPECT_FALSE(records.contains("Ann"));
    ASSERT_TRUE(records.contains("Annie"));
    EXPECT_EQ(records["Annie"].Msg_Kind, MsgKind::DirectoryEntry);
    EXPECT_EQ(records["Annie"].Msg_Flag, -1);
    EXPECT_EQ(records["Annie"].Sender, "ann/");
    // Works on copies and changes only the recipient, and through it the key. Comparing whole
    // records shows that the time, sender, payload and text survive the move.
    for (NetMessage moved : {appt, note}) {
        moved.Recipient = "Annie";
        const QString key = NetMessageKey(moved);
        ASSERT_TRUE(records.contains(key)) << key.toStdString();
        EXPECT_EQ(records[key], moved);
    }
    for (const NetMessage& kept : {toAnna, toBob}) EXPECT_EQ(records[NetMessageKey(kept)], kept);
    // The distribution list still says "Ann|Bob|": a rename does not touch the names inside lists.
    EXPECT_EQ(records[DistributionListKey("Team")], list);
    EXPECT_EQ(records["Bob"].Sender, "bob/");
    // Two entries, one list and four messages went in, also seven, so nothing was lost or left
    // behind as a copy.
    EXPECT_EQ(records.size(), 7);  // Annie, Bob, Team, two moved, two kept
}

TEST_F(NodeRename, NamesEqualIgnoringCaseChangeNothing) {
    PutEntry("Ann", "ann/");
    PutMessage(Message("Ann", MsgKind::Note, 35065.5, "hello"));
    const QMap<QString, NetMessage> before = Records();
    // Counts as success without any write: the entry even keeps its old spelling "Ann".
    EXPECT_TRUE(RenameSetInNode(place, "Ann", "aNN"));
    EXPECT_EQ(Records(), before);
    ASSERT_TRUE(Records().contains("Ann"));
    EXPECT_TRUE(host.Messages().isEmpty());
}

// "bob" meets the entry "Bob", whose sender is not this set's directory, so the name is taken. The
// refusal comes before anything is moved, which the comparison of the whole file shows.
TEST_F(NodeRename, NameOfAnotherSetIsRefusedAndNothingMoves) {
    PutEntry("Ann", "ann/");
    PutEntry("Bob", "bob/");
    PutMessage(Message("Ann", MsgKind::Note, 35065.5, "to Ann"));
    PutMessage(Message("Bob", MsgKind::Note, 35065.5, "to Bob"));
    const QMap<QString, NetMessage> before = Records();
    EXPECT_FALSE(RenameSetInNode(place, "Ann", "bob"));
    EXPECT_EQ(host.MessageTexts(), QStringList{kNameTaken});
    EXPECT_EQ(Records(), before);
}

TEST_F(NodeRename, OldNameOfAnotherSetKeepsItsEntryAndMessages) {
    // The set was never registered under its old name: another set holds it.
    PutEntry("Bob", "bob/");
    const NetMessage toBob = Message("Bob", MsgKind::Note, 35065.5, "to Bob");
    PutMessage(toBob);
    // Bob's entry names bob/ while this set lives in ann/, so the entry and its messages belong to
    // someone else. The rename still succeeds, but it only adds the new registration.
    EXPECT_TRUE(RenameSetInNode(place, "Bob", "Ann"));
    const QMap<QString, NetMessage> records = Records();
    EXPECT_EQ(records["Bob"].Sender, "bob/");
    EXPECT_EQ(records[NetMessageKey(toBob)], toBob);
    ASSERT_TRUE(records.contains("Ann"));
    EXPECT_EQ(records["Ann"].Sender, "ann/");
}

TEST_F(NodeRename, NewNameAlreadyOursIsKeptAndTheOldOneGoes) {
    // A rename interrupted after the registration, repeated.
    PutEntry("Ann", "ann/");
    PutEntry("Annie", "ann/");
    PutMessage(Message("Ann", MsgKind::Note, 35065.5, "hello"));
    // Both entries carry "ann/", so the new name counts as this set's own and not as taken. The
    // repeat then finishes the work: it moves the message and removes the old entry.
    EXPECT_TRUE(RenameSetInNode(place, "Ann", "Annie"));
    EXPECT_TRUE(host.Messages().isEmpty());
    const QMap<QString, NetMessage> records = Records();
    // The second key shows how a message is filed: the recipient, a number in brackets, and the
    // time with five decimals, so 35065.5 becomes 35065.50000.
    EXPECT_EQ(records.keys(), (QStringList{"Annie", "Annie[4]35065.50000"}));
}

// No node file exists and "Old" was never registered, yet the rename succeeds and leaves just the
// new entry. The scratch file in the data directory is found in capitals too, while other files
// stay.
TEST_F(NodeRename, MissingNodeFileIsCreatedAndTheScratchFilesGo) {
    test::WriteAll(place.dataDir + "SCRATCH.ISF", "x");
    test::WriteAll(place.dataDir + "keep.txt", "x");
    EXPECT_TRUE(RenameSetInNode(place, "Old", "Ann"));
    EXPECT_TRUE(engine->FileSetExists(place.nodeDir + kNodeSet));
    EXPECT_FALSE(QFile::exists(place.dataDir + "SCRATCH.ISF"));
    EXPECT_TRUE(QFile::exists(place.dataDir + "keep.txt"));
    EXPECT_EQ(Records().keys(), QStringList{"Ann"});

    isam::Handle node = isam::kNoHandle;
    // Opens the new file directly and reads its header, to see that it was created with the node's
    // own format text.
    ASSERT_EQ(engine->VMXOpen(place.nodeDir + kNodeSet, 0, isam::Read_Only_Shared, node), 0);
    isam::FileInfo info;
    EXPECT_EQ(engine->VmxInfo(node, info), isam::code::Ok);
    EXPECT_EQ(info.Format_Text, kNodeFormat);
    EXPECT_EQ(engine->VMXClose(node), isam::code::Ok);
}

TEST_F(NodeRename, UncreatableNodeFileIsReportedAndNothingElseHappens) {
    // Changed after SetUp has run, so this directory does not exist and the file cannot be created
    // in it.
    place.nodeDir = dir.path() + "/no such directory/";
    test::WriteAll(place.dataDir + "scratch.isf", "x");
    EXPECT_FALSE(RenameSetInNode(place, "Old", "Ann"));
    EXPECT_EQ(host.MessageTexts(), QStringList{"Node is Unable to Create Database Files"});
    // The scratch files are cleared only once the node file is open, so a failure there leaves the
    // data directory untouched.
    EXPECT_TRUE(QFile::exists(place.dataDir + "scratch.isf"));
}

// Runs RegisterSet through its outcomes on one open handle. An empty name is refused with a
// message, the first use of a name writes the entry, and the same name in other letter case finds
// that entry and writes nothing.
TEST_F(NodeRename, RegistrationNeedsAName) {
    isam::Handle node = isam::kNoHandle;
    ASSERT_EQ(OpenNodeFile(place, node), code::Ok);
    EXPECT_EQ(RegisterSet(place, node, ""), Registration::NoName);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"This Calendar Set Requires a Name!  Please go the the FILE menu, "
                          "select PREFERENCES SETUP, select MORE OPTIONS.  Fill in the 'Name to "
                          "identify this calendar set'"});
    EXPECT_EQ(RegisterSet(place, node, "Ann"), Registration::Written);
    EXPECT_EQ(RegisterSet(place, node, "ann"), Registration::Present);
    EXPECT_EQ(engine->VMXClose(node), isam::code::Ok);
}

// The sender is relative so that a set below the node is stored without the path to the node.
// "officeX/" begins with the same letters as the node but lies outside it, so it must stay a full
// path; a bare prefix test without the slash would cut it wrongly. The detour through x/.. is
// resolved before the comparison.
TEST(EntrySender, RelativeBelowTheNodeEmptyForItFullOutsideIt) {
    test::TempDir dir;
    const QString node = dir.path() + "/office/";
    ASSERT_TRUE(QDir().mkpath(node + "ann/sub"));
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/home/ann"));
    struct Case {
        QString dataDir;
        QString expected;
    } cases[] = {
        {node, ""},
        {dir.path() + "/office", ""},
        {node + "ann/", "ann/"},
        {node + "ann", "ann/"},
        {node + "x/../ann/sub/", "ann/sub/"},
        {dir.path() + "/home/ann/", dir.path() + "/home/ann/"},
        {dir.path() + "/officeX/", dir.path() + "/officeX/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EntrySender(node, c.dataDir), c.expected) << c.dataDir.toStdString();
}

}  // namespace
}  // namespace oravel
