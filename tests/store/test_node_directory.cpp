// Where the node file of a workgroup lives and the user list read from it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/host/scripted_host.h"
#include "platform/ini/ini_file.h"
#include "platform/isam/isam.h"
#include "store/node_directory.h"
#include "store/records.h"
#include "store/settings.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

namespace code = isam::code;

// Places a set in office/ann, so the parent directory office/ is there to be chosen as the node
// when nothing else decides it.
class NodeDir : public ::testing::Test {
  protected:
    void SetUp() override {
        place.configDir = dir.path() + "/config";
        // The normalized path ends in a slash, which NetworkIni() and the tests depend on when
        // they append file names directly.
        place.dataDir = NormalizeDir(dir.path() + "/office/ann");
        ASSERT_TRUE(QDir().mkpath(place.dataDir));
    }
    QString NetworkIni() const { return place.dataDir + "Network.ini"; }

    test::TempDir dir;
    SettingsPlace place;
};

// Asking for the node directory has a side effect: a missing Network.ini is created. The path key
// in it is empty, which counts as not configured, so the answer is still the parent.
TEST_F(NodeDir, MissingNetworkIniIsWrittenAndTheParentIsTheNode) {
    EXPECT_EQ(NodeDirectory(place, dir.path() + "/program/"), dir.path() + "/office/");
    ASSERT_TRUE(QFile::exists(NetworkIni()));
    EXPECT_EQ(ini::ReadIniValue(NetworkIni(), "Network", "LAN NODE PATH"), QString(""));
}

TEST_F(NodeDir, ExistingNetworkIniIsLeftAsItIs) {
    // The name is in capitals and the path key is absent. Looking only for the exact spelling
    // Network.ini would leave a second file beside this one on a file system that tells letter
    // case apart.
    test::WriteAll(place.dataDir + "NETWORK.INI", "[Network]\r\nLAN Admin=False\r\n");
    EXPECT_EQ(NodeDirectory(place, dir.path() + "/program/"), dir.path() + "/office/");
    EXPECT_EQ(test::ReadAll(place.dataDir + "NETWORK.INI"), "[Network]\r\nLAN Admin=False\r\n");
    EXPECT_FALSE(QFile::exists(NetworkIni())) << "found in its own letter case";
}

// The data directory is passed as the program directory too, which by itself would make the set
// its own node. The configured path wins over that, and gains the closing slash it was stored
// without.
TEST_F(NodeDir, ConfiguredPathComesFirst) {
    WriteSetting(place, Setting::LanNodePath, "/srv/oravel/node");
    EXPECT_EQ(NodeDirectory(place, place.dataDir), "/srv/oravel/node/");
}

TEST_F(NodeDir, DataDirectoryThatIsTheProgramDirectoryIsItsOwnNode) {
    const QString expected = place.dataDir;
    // Three spellings of one directory: with a closing slash, without it, and with a detour
    // through office/x, which is never created. A plain comparison of the texts would miss the
    // last two.
    for (const QString& programDir :
         {place.dataDir, dir.path() + "/office/ann", dir.path() + "/office/x/../ann/"}) {
        EXPECT_EQ(NodeDirectory(place, programDir), expected) << programDir.toStdString();
    }
    // The same directory reached through a symbolic link.
    ASSERT_TRUE(QFile::link(dir.path() + "/office/ann", dir.path() + "/link"));
    // The link is recognised as the same directory, but the answer is spelled as the data
    // directory and not as the link.
    EXPECT_EQ(NodeDirectory(place, dir.path() + "/link/"), expected);
    // With no program directory to compare, the rule does not apply and the parent is the node.
    EXPECT_EQ(NodeDirectory(place, QString()), dir.path() + "/office/");
}

// A relative sender is joined to the node, with backslashes turned into slashes and a closing
// slash added: "Sets\Bob\" becomes /srv/node/Sets/Bob/. An empty sender is the node itself. Full
// paths are returned unchanged, and a path with a drive letter even keeps its backslashes.
TEST(EntryDirectory, RelativeBelowTheNodeFullKept) {
    const struct {
        const char* sender;
        const char* directory;
    } cases[] = {
        {"ann/", "/srv/node/ann/"},
        {"ann\\", "/srv/node/ann/"},  // as older versions wrote it
        {"ann", "/srv/node/ann/"},
        {"Sets\\Bob\\", "/srv/node/Sets/Bob/"},
        {"", "/srv/node/"},
        {"/home/far/Cal/", "/home/far/Cal/"},
        {"F:\\DATA\\OLD\\", "F:\\DATA\\OLD\\"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EntryDirectory("/srv/node/", c.sender), c.directory) << c.sender;
}

// Writes node records straight through the engine and then reads them with ReadUserList, so the
// reader is tested without the code that normally registers a set.
class UserList : public ::testing::Test {
  protected:
    void SetUp() override {
        nodeDir = NormalizeDir(dir.path());
        nodePath = nodeDir + kNodeSet;
    }
    // Not part of SetUp, because the tests for a missing and a damaged node file must start
    // without one.
    void MakeNode() {
        ASSERT_EQ(engine->VMXCreate(nodePath, 75, 2048, 0, 0, kNodeFormat), code::Ok);
        // Shared mode lets ReadUserList open the file while this handle stays open until TearDown.
        ASSERT_EQ(engine->VMXOpen(nodePath, 0, isam::Read_Write_Shared, writer), code::Ok);
    }
    void Put(const QString& key, const NetMessage& m) {
        ASSERT_EQ(engine->VMXPut(writer, key, ToFields(m), isam::put::Write), code::Ok);
    }
    // A directory entry is found by its name in the key and carries the set's directory in Sender.
    void Register(const QString& name, const QString& directory) {
        NetMessage entry;
        entry.Sent_At = 35065.5;
        entry.Msg_Flag = -1;
        entry.Msg_Kind = MsgKind::DirectoryEntry;
        entry.Sender = directory;
        Put(DirectoryEntryKey(name), entry);
    }
    void TearDown() override {
        // Tests that never call MakeNode leave the handle at kNoHandle, and then there is nothing
        // to close.
        if (writer != isam::kNoHandle) {
            EXPECT_EQ(engine->VMXClose(writer), isam::code::Ok);
        }
    }

    test::TempDir dir;
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    ScriptedHost host;
    QString nodeDir;
    QString nodePath;
    isam::Handle writer = isam::kNoHandle;
};

// The records go in unsorted and come out by key. The message to Ann lies in the same file but
// must not show up as a user.
TEST_F(UserList, SetsAndListsInKeyOrderMessagesLeftOut) {
    MakeNode();
    Register("Bob", "bob/");
    Register("Ann", "ann\\");
    Register("Hub", "");
    Register("Far", "/home/far/Cal/");
    Register("Mixed", "Sets\\Mixed\\");
    NetMessage list;
    list.Msg_Kind = MsgKind::DirectoryEntry;
    list.Recipient = "Ann|Bob|";
    Put(DistributionListKey("Team"), list);
    NetMessage note;
    note.Sent_At = 35065.4375;
    note.Msg_Kind = MsgKind::Note;
    note.Sender = "Bob";
    note.Recipient = "Ann";
    note.Reply_Text = "Lunch?";
    Put(NetMessageKey(note), note);

    // Ann's backslash is read as a slash, Hub's empty directory becomes the node itself, and the
    // list appears in brackets with its recipients unchanged.
    const QStringList expected = {
        "Ann\t" + nodeDir + "ann/", "Bob\t" + nodeDir + "bob/",          "Far\t/home/far/Cal/",
        "Hub\t" + nodeDir,          "Mixed\t" + nodeDir + "Sets/Mixed/", "[Team]\tAnn|Bob|",
    };
    // Read while another program has the node file open for writing.
    EXPECT_EQ(ReadUserList(*engine, host, nodeDir, "Ann", false), expected);

    QStringList withoutOwn = expected;
    withoutOwn.removeFirst();
    // The own name is compared ignoring letter case, so "ANN" leaves out Ann.
    EXPECT_EQ(ReadUserList(*engine, host, nodeDir, "ANN", true), withoutOwn);
    EXPECT_EQ(ReadUserList(*engine, host, nodeDir, "Ann", true).size(), expected.size() - 1);
    EXPECT_EQ(ReadUserList(*engine, host, nodeDir, "An", true), expected)
        << "only the own name in full is left out";
}

// Reading must not create the file set as registration does, so the directory is checked for stray
// files too.
TEST_F(UserList, MissingNodeFileIsAnEmptyListAndStaysMissing) {
    EXPECT_TRUE(ReadUserList(*engine, host, nodeDir, "Ann", false).isEmpty());
    EXPECT_FALSE(engine->FileSetExists(nodePath));
    EXPECT_TRUE(QDir(nodeDir).entryList(QDir::Files).isEmpty());
}

TEST_F(UserList, DamagedNodeFileIsAnEmptyList) {
    test::WriteAll(nodeDir + "node.isd", QByteArray(2048, '\x7f'));
    EXPECT_TRUE(ReadUserList(*engine, host, nodeDir, "Ann", false).isEmpty());
}

TEST_F(UserList, NodeFileLockedExclusivelyIsAnEmptyList) {
    MakeNode();
    Register("Ann", "ann/");
    // The shared handle has to go before the exclusive open can succeed. It is reset so that
    // TearDown does not close it a second time if that open fails.
    EXPECT_EQ(engine->VMXClose(writer), isam::code::Ok);
    writer = isam::kNoHandle;
    ASSERT_EQ(engine->VMXOpen(nodePath, 0, isam::Read_Write_Exclusive, writer), code::Ok);
    EXPECT_TRUE(ReadUserList(*engine, host, nodeDir, "Bob", false).isEmpty());
}

}  // namespace
}  // namespace oravel
