// The calendar-set dialog: the list of sets, the filter list, opening sets in this program or
// in new copies of it, browsing, and creating a new set below the node directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QListView>

#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/calendar_set_open.h"
#include "store/calendar_sets.h"
#include "store/main_state.h"
#include "store/records.h"
#include "store/settings.h"
#include "support/calendar_set.h"
#include "support/widget_actions.h"
#include "ui/setup/calendar_set_dialog.h"

namespace oravel {
namespace {

namespace code = isam::code;
using test::Click;

// The main window as the dialog sees it: switching really opens the set.
class FakeMain : public CalendarSetSwitch {
  public:
    // Keeps a reference, so the CalendarFiles must outlive this object. The fixture passes the
    // same files it gives to MainState, so a switch made here is visible there too.
    explicit FakeMain(CalendarFiles& files) : files_(files) {}
    void SwitchToSet(const QString& directory) override {
        // Recorded before the failure check, so a test with failSwitch set still sees which
        // directory was asked for, while the owner keeps its old value.
        switched << directory;
        if (failSwitch) return;
        // A real open: it moves files.place.dataDir to the new directory and may ask for a
        // description through the host. The callback answers with no value.
        owner_ = OpenCalendarSet(files_, directory, [](const QString&) {
                     return std::optional<QString>();
                 }).owner;
    }
    void MinimizeMainWindow() override { ++minimized; }
    QString SetOwner() const override { return owner_; }
    void PollMessages() override { ++polls; }

    QStringList switched;
    int minimized = 0;
    int polls = 0;
    bool failSwitch = false;

  private:
    CalendarFiles& files_;
    QString owner_ = "Ann's Data";
};

// Gives null when the dialog has no child named sslist1. The callers use the result without a
// check, so a renamed list crashes the tests instead of failing them.
QListView* List(QObject& dialog) { return dialog.findChild<QListView*>("sslist1"); }

// Replaces the whole selection. Each row is added with the plain Select flag, so earlier rows stay
// selected, and an empty list of rows leaves nothing selected.
void Select(QObject& dialog, const QList<int>& rows) {
    QListView* list = List(dialog);
    list->clearSelection();
    for (int row : rows)
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

class CalendarSetDialogTest : public test::CalendarSetTest {
  protected:
    void SetUp() override {
        // The normalized path ends in a slash; the joins below, such as nodeDir + "ann/", depend
        // on that.
        nodeDir = NormalizeDir(dir.path() + "/node");
        files.place.dataDir = nodeDir + "ann/";
        state.programDir = NormalizeDir(dir.path() + "/program");
        // Making node/ann also makes node itself, which has to exist before the node set is
        // created in it. The program directory is only used as a path and is not made here.
        ASSERT_TRUE(QDir().mkpath(files.place.dataDir));
        ASSERT_TRUE(QDir().mkpath(nodeDir + "bob"));

        const QString node = nodeDir + kNodeSet;
        ASSERT_EQ(engine->VMXCreate(node, 75, 2048, 0, 0, kNodeFormat), code::Ok);
        isam::Handle h = isam::kNoHandle;
        ASSERT_EQ(engine->VMXOpen(node, 0, isam::Read_Write_Shared, h), code::Ok);
        // The two senders end in different slashes on purpose. Both must be listed as full paths
        // with forward slashes: "bob\\" becomes nodeDir + "bob/".
        for (const auto& [name, sender] : {std::pair{"Ann's Data", "ann/"}, {"Bob", "bob\\"}}) {
            NetMessage entry;
            entry.Msg_Flag = -1;
            entry.Sender = sender;
            ASSERT_EQ(engine->VMXPut(h, DirectoryEntryKey(name), ToFields(entry), 0), code::Ok);
        }
        EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
        // A line is the name, a tab and the directory. Row 0 is Ann and row 1 is Bob, and the row
        // numbers passed to Select in the tests rely on this order.
        nodeLines = QStringList{"Ann's Data\t" + nodeDir + "ann/", "Bob\t" + nodeDir + "bob/"};
    }
    // Runs after every test, also after those that switched to no set, so closing has to cope with
    // files that were not opened.
    void TearDown() override { CloseCalendarSet(files); }

    // The list is filled by the time this returns: tests read Lines() without running the dialog.
    // Settings and filter files must therefore be written before the call.
    std::unique_ptr<CalendarSetDialog> Dialog(CalendarSetDialog::Role role) {
        auto dialog = std::make_unique<CalendarSetDialog>(state, nodeDir, main);
        dialog->SetRole(role);
        return dialog;
    }

    // Both members refer to the files inherited from the base class, which are built before them
    // and destroyed after them.
    MainState state{files};
    FakeMain main{files};
    QString nodeDir;
    QStringList nodeLines;
};

TEST_F(CalendarSetDialogTest, ListsTheNodeSetsOrTheFilterListAsTheSettingSays) {
    // Carol is not in the node set, so the filtered and the unfiltered list can't be mistaken for
    // each other.
    const QStringList filtered = {"Carol\t/elsewhere/carol/"};
    ASSERT_TRUE(WriteFilterList(files.place.configDir, filtered));

    auto dialog = Dialog(CalendarSetDialog::Role::Network);
    EXPECT_EQ(dialog->windowTitle(), "Network Open Oravel Files");
    auto* check = dialog->findChild<QCheckBox*>("Check1");
    EXPECT_EQ(check->text(), "Filtered List");
    // No setting has been written yet, so a missing NodeFilter counts as off.
    EXPECT_FALSE(check->isChecked());
    EXPECT_EQ(dialog->Lines(), nodeLines);
    EXPECT_EQ(List(*dialog)->selectionMode(), QAbstractItemView::ExtendedSelection);

    // One click both saves the setting and refills the list, without closing the dialog.
    check->click();
    EXPECT_EQ(ReadSetting(files.place, Setting::NodeFilter), "1");
    EXPECT_EQ(dialog->Lines(), filtered);
    check->click();
    EXPECT_EQ(ReadSetting(files.place, Setting::NodeFilter), "0");
    EXPECT_EQ(dialog->Lines(), nodeLines);

    // The setting is read when the dialog opens; a missing filter file is an empty list.
    WriteSetting(files.place, Setting::NodeFilter, "1");
    auto again = Dialog(CalendarSetDialog::Role::Local);
    EXPECT_EQ(again->windowTitle(), "Open Oravel Files");
    EXPECT_TRUE(again->findChild<QCheckBox*>("Check1")->isChecked());
    EXPECT_EQ(again->Lines(), filtered);
    QFile::remove(files.place.configDir + "/Filters.lst");
    // Called by hand so that the file is looked for again after its removal.
    again->FillList();
    EXPECT_TRUE(again->Lines().isEmpty());
}

TEST_F(CalendarSetDialogTest, SelectionIsSavedAsTheWholeFilterList) {
    ASSERT_TRUE(WriteFilterList(files.place.configDir, {"Old\t/old/", "Older\t/older/"}));
    auto dialog = Dialog(CalendarSetDialog::Role::Local);
    // NodeFilter is unset, so the rows are those of the node set and not the two old filter lines.
    // Row 1 is Bob, and saving replaces both old lines instead of adding to them.
    Select(*dialog, {1});
    Click(*dialog, "SaveFilter");
    EXPECT_EQ(ReadFilterList(files.place.configDir), QStringList{nodeLines[1]});
    // Selected in the order Bob, Ann, but saved in the order of the list.
    Select(*dialog, {1, 0});
    Click(*dialog, "SaveFilter");
    EXPECT_EQ(ReadFilterList(files.place.configDir), nodeLines);
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(CalendarSetDialogTest, LocalRoleOpensExactlyOneSelectedSet) {
    const struct {
        const char* name;
        QList<int> rows;
        QStringList switched;
    } cases[] = {
        {"one line", {1}, {nodeDir + "bob/"}},
        {"two lines", {0, 1}, {}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fake main window is shared by all the cases, so what the previous one recorded has
        // to go first.
        main.switched.clear();
        auto dialog = Dialog(CalendarSetDialog::Role::Local);
        // The queued function acts while Run has the dialog open, and its return value stands for
        // the outcome. Returning result() passes on what the click decided.
        host.QueueDialog([&](QObject& d) {
            Select(d, c.rows);
            Click(d, "OpenSet");
            EXPECT_TRUE(main.switched.isEmpty()) << "nothing happens before the dialog closes";
            return static_cast<CalendarSetDialog&>(d).result();
        });
        // Queued only where a set will open. In the other cases nothing would take the answer, and
        // it would be left for a later question.
        if (!c.switched.isEmpty()) host.QueueInput("Bob's Data");  // a new set asks
        dialog->Run();
        EXPECT_EQ(main.switched, c.switched);
        EXPECT_EQ(main.minimized, 0);
        EXPECT_TRUE(host.Programs().isEmpty());
    }
    // Set by the first case, which moved it from ann/ to bob/; the two refused selections left it
    // alone.
    EXPECT_EQ(files.place.dataDir, nodeDir + "bob/");
    // A plain open does not poll for messages, unlike Browse and CreateSet.
    EXPECT_EQ(main.polls, 0);
}

TEST_F(CalendarSetDialogTest, DoubleClickOpensTheLine) {
    auto dialog = Dialog(CalendarSetDialog::Role::Local);
    host.QueueDialog([&](QObject& d) {
        QListView* list = List(d);
        const QModelIndex bob = list->model()->index(1, 0);
        Select(d, {1});
        // Emitting the signal does not select the line as a real double click does, so row 1 is
        // selected beforehand.
        emit list->doubleClicked(bob);
        return static_cast<CalendarSetDialog&>(d).result();
    });
    host.QueueInput("Bob's Data");
    dialog->Run();
    EXPECT_EQ(main.switched, QStringList{nodeDir + "bob/"});
}

TEST_F(CalendarSetDialogTest, NetworkRoleStartsOneProgramPerSelectedLine) {
    auto dialog = Dialog(CalendarSetDialog::Role::Network);
    host.QueueDialog([&](QObject& d) {
        // The same two lines that the local role refuses are accepted here.
        Select(d, {0, 1});
        Click(d, "OpenSet");
        return static_cast<CalendarSetDialog&>(d).result();
    });
    dialog->Run();
    ASSERT_EQ(host.Programs().size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(host.Programs()[i].program, state.programDir + "oravel");
        // Each copy gets one argument, the directory part of its line: nodeDir + "ann/" for the
        // first and nodeDir + "bob/" for the second.
        EXPECT_EQ(host.Programs()[i].arguments, QStringList{ParseSetLine(nodeLines[i]).directory});
    }
    // Once for the whole selection, not once per program started.
    EXPECT_EQ(main.minimized, 1);
    EXPECT_TRUE(main.switched.isEmpty());
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(CalendarSetDialogTest, ProgramThatCannotStartIsReported) {
    host.SetStartProgramResult(false);
    auto dialog = Dialog(CalendarSetDialog::Role::Network);
    host.QueueDialog([&](QObject& d) {
        Select(d, {1});
        Click(d, "OpenSet");
        return 1;
    });
    dialog->Run();
    ASSERT_EQ(host.MessageTexts().size(), 1);
    EXPECT_TRUE(host.MessageTexts()[0].contains(nodeDir + "bob/"));
}

TEST_F(CalendarSetDialogTest, BrowseOpensTheChosenDirectoryThenPolls) {
    auto dialog = Dialog(CalendarSetDialog::Role::Local);
    QStringList asked;
    QString answer;
    // Stands in for the system's directory chooser. It captures answer by reference, so changing
    // that variable later changes what the next Browse gets; the null string it starts with means
    // cancelled.
    dialog->SetDirectoryChooser([&](QWidget*, const QString& title, const QString& start) {
        asked << title + "|" + start;
        return answer;
    });
    // Cancelled: the dialog stays open and nothing happens.
    host.QueueDialog([&](QObject& d) {
        Click(d, "Browse");
        EXPECT_NE(static_cast<CalendarSetDialog&>(d).result(), QDialog::Accepted);
        return 0;
    });
    dialog->Run();
    EXPECT_TRUE(main.switched.isEmpty());
    EXPECT_EQ(main.polls, 0);

    // Given without a final slash, yet the switch below must receive nodeDir + "bob/".
    answer = dir.path() + "/node/bob";
    host.QueueDialog([&](QObject& d) {
        Click(d, "Browse");
        return static_cast<CalendarSetDialog&>(d).result();
    });
    host.QueueInput("Bob's Data");
    dialog->Run();
    EXPECT_EQ(asked, QStringList(2, "Find Calendar Set|" + nodeDir));
    EXPECT_EQ(main.switched, QStringList{nodeDir + "bob/"});
    // Only the second Browse polled; the cancelled one had left the count at 0.
    EXPECT_EQ(main.polls, 1);
}

TEST_F(CalendarSetDialogTest, NewSetNameIsAskedUntilItIsAcceptable) {
    ASSERT_EQ(::chmod(QFile::encodeName(nodeDir).constData(), 0755), 0);
    // With this mask an ordinary mkdir gives 0755, so the 0700 checked below must come from the
    // dialog. The mask belongs to the whole process and is put back right after Run, before an
    // ASSERT can leave the test.
    const mode_t oldMask = ::umask(022);
    auto dialog = Dialog(CalendarSetDialog::Role::Local);
    host.QueueDialog([&](QObject& d) {
        Click(d, "CreateSet");
        return static_cast<CalendarSetDialog&>(d).result();
    });
    // Answers are taken in the order queued. One click on CreateSet uses all four: two refused
    // names, the accepted one, and the description asked for while the set opens.
    host.QueueInput("NEWORAVL1");      // 9 characters
    host.QueueInput("new set");        // a blank
    host.QueueInput("NEWSET08");       // exactly 8
    host.QueueInput("Team Calendar");  // the description the new set asks for
    dialog->Run();
    ::umask(oldMask);

    // Paths are shown as they are: in capitals they would name directories that do not exist.
    const QString created = nodeDir + "NEWSET08/";
    EXPECT_TRUE(QFileInfo(created).isDir());
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(created).constData(), &st), 0);
    // The mask 07777 drops the file type but keeps the setuid, setgid and sticky bits, so one of
    // those would fail the test as well.
    EXPECT_EQ(st.st_mode & 07777, 0700u) << "private to the user in an unshared directory";
    EXPECT_EQ(main.switched, QStringList{created});
    EXPECT_TRUE(engine->FileSetExists(created + kApptSet));
    EXPECT_EQ(host.MessageTexts(),
              QStringList({"Directory Name is greater than 8 characters",
                           "Directory Name contains invalid characters.",
                           "Successful Creation of New Files....\r\nTeam Calendar\t" + created}));
    EXPECT_EQ(main.polls, 1);

    // An ASSERT, because the loop below indexes the first three entries.
    ASSERT_EQ(host.Inputs().size(), 4);
    const QString prompt = "You are about to create a NEW CALENDAR SET under the directory \n" +
                           nodeDir + "\nPlease enter up to 8 characters for a directory name.";
    // The first prompt offers a fixed name, and each later one offers the refused text unchanged:
    // the nine characters of NEWORAVL1 are not cut to eight.
    const QStringList defaults = {"NEWORAVL", "NEWORAVL1", "new set"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(host.Inputs()[i].prompt, prompt);
        EXPECT_EQ(host.Inputs()[i].title, "New Files");
        EXPECT_EQ(host.Inputs()[i].defaultText, defaults[i]) << "what was typed is offered again";
    }
}

TEST_F(CalendarSetDialogTest, EmptyNameCancelsTheNewSet) {
    // Confirming an empty text and cancelling the input are different answers, and both have to
    // leave the dialog open.
    for (const std::optional<QString>& answer :
         {std::optional<QString>(""), std::optional<QString>()}) {
        auto dialog = Dialog(CalendarSetDialog::Role::Local);
        host.QueueDialog([&](QObject& d) {
            Click(d, "CreateSet");
            EXPECT_NE(static_cast<CalendarSetDialog&>(d).result(), QDialog::Accepted)
                << "still open";
            return 0;
        });
        host.QueueInput(answer);
        dialog->Run();
    }
    EXPECT_TRUE(main.switched.isEmpty());
    EXPECT_TRUE(host.MessageTexts().isEmpty());
    // Only the two directories from SetUp remain. Files, such as those of the node set, are
    // filtered out.
    EXPECT_EQ(QDir(nodeDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList({"ann", "bob"}));
}

TEST_F(CalendarSetDialogTest, NewSetThatCannotBeMadeIsNeverReportedAsCreated) {
    // A file where the directory should be: the directory cannot be made.
    test::WriteAll(nodeDir + "BLOCKED", "x");
    auto dialog = Dialog(CalendarSetDialog::Role::Local);
    auto create = [&](const QString& name) {
        // Clears the host's messages so that each attempt is counted alone. It does not clear
        // main.switched, which the first attempt leaves empty.
        host.ClearRecords();
        host.QueueDialog([&](QObject& d) {
            Click(d, "CreateSet");
            return 1;
        });
        host.QueueInput(name);
        dialog->Run();
    };
    // Seven valid characters, so the name passes the checks and the failure comes from making the
    // directory.
    create("BLOCKED");
    EXPECT_TRUE(main.switched.isEmpty());
    ASSERT_EQ(host.MessageTexts().size(), 1);
    EXPECT_TRUE(host.MessageTexts()[0].contains(nodeDir + "BLOCKED"));

    // The directory is made but the set does not open: no success message, no poll.
    main.failSwitch = true;
    // No description is queued, because the fake returns before it opens anything that could ask.
    create("FAILS");
    EXPECT_EQ(main.switched, QStringList{nodeDir + "FAILS/"});
    EXPECT_TRUE(host.MessageTexts().isEmpty());
    EXPECT_EQ(main.polls, 0);
}

TEST_F(CalendarSetDialogTest, CloseDoesNothing) {
    auto dialog = Dialog(CalendarSetDialog::Role::Network);
    host.QueueDialog([&](QObject& d) {
        // A line is selected so that a Close which wrongly opened the selection would start a
        // program.
        Select(d, {0});
        Click(d, "CloseButton");
        return static_cast<CalendarSetDialog&>(d).result();
    });
    dialog->Run();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(host.Programs().isEmpty());
    EXPECT_EQ(main.minimized, 0);
}

}  // namespace
}  // namespace oravel
