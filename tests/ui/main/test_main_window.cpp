// The main window: its start-up sequence on a calendar set, captions, access, the tool menu,
// the saved layout, the minimized caption and the shutdown.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QUrl>

#include "days/item_marks.h"
#include "platform/host/instance_lock.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/main_state.h"
#include "store/passwords.h"
#include "store/records.h"
#include "support/calendar_set.h"
#include "ui/main/appointment_pane.h"
#include "ui/main/day_panes.h"
#include "ui/main/main_window.h"
#include "ui/main/month_pane.h"
#include "ui/main/phone_pane.h"

namespace oravel {
namespace {

// Fixture for tests that drive a whole main window against files in a temporary directory and a
// scripted host. The constructor only prepares the directories, the program directory and the
// clock. The window comes later, in Start, so a test can first put settings, tools or a ready-made
// set in place. Answers and dialog scripts must be queued before the call that asks for them.
// Afterwards a test reaches widgets and actions by object name and compares state_, files and what
// the host recorded.
class MainWindowTest : public test::CalendarSetTest {
  protected:
    MainWindowTest() {
        QDir().mkpath(files.place.configDir);
        dataDir_ = dir.file("set");
        QDir().mkpath(dataDir_);
        state_.programDir = NormalizeDir(dir.file("program"));
        QDir().mkpath(state_.programDir);
        // The clock stands still until a test moves it. The day first selected, and the "Jan 05,
        // 1996" and "10:30 AM" of the minimized caption, all come from this moment.
        host.SetNow(QDateTime(QDate(1996, 1, 5), QTime(10, 30)));
    }
    // The data files are closed here because the members and the base class still exist while this
    // body runs. window_ is null when a test never started one. Tests that closed the files
    // themselves still pass through here, so CloseDataFiles must bear a second call.
    ~MainWindowTest() override {
        if (window_) window_->CloseDataFiles(false);
    }

    // Starts the window on the set; a new set is described as "Test Office".
    void Start(const InstanceLock* lock = nullptr) {
        // The answer has to wait in the queue before the window starts, since a new set asks for
        // its description during Start.
        host.QueueInput("Test Office");
        // The new window is built before the assignment destroys a previous one. A test that
        // starts twice therefore resets window_ first, so that two windows never share state_.
        window_ = std::make_unique<MainWindow>(state_);
        window_->Start(dataDir_, lock);
    }
    // findChild gives null for an unknown name. Where a test uses the result unchecked, renaming
    // the action or widget in the window crashes the test rather than failing it.
    QAction* Action(const char* name) { return window_->findChild<QAction*>(name); }
    QWidget* Widget(const QString& name) { return window_->findChild<QWidget*>(name); }
    // Reads the stored settings, not the window, so it proves what was really written.
    QString ReadIni(const SettingKey& key) { return ReadSetting(files.place, key); }

    // The window is constructed with state_, so window_ is declared after it: members are
    // destroyed in reverse order, and the window goes first.
    MainState state_{files};
    QString dataDir_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, StartsOnANewSetWithItsCaptionsAndFullAccess) {
    Start();
    EXPECT_EQ(window_->windowTitle(), "Oravel v4.08 - Test Office");
    EXPECT_EQ(host.ApplicationTitle(), "Oravel - Test Office");
    // Full access shows in the open mode, in the three data handles and in an enabled Command3,
    // one of the buttons that read-only access disables.
    EXPECT_EQ(files.dbMode, isam::Read_Write_Shared);
    EXPECT_EQ(state_.selected, QDate(1996, 1, 5));
    EXPECT_NE(files.appt, isam::kNoHandle);
    EXPECT_NE(files.todo, isam::kNoHandle);
    EXPECT_NE(files.phone, isam::kNoHandle);
    EXPECT_TRUE(Widget("Command3")->isEnabled());
    EXPECT_FALSE(state_.loading);
    EXPECT_TRUE(window_->findChild<QTimer*>("Timer1")->isActive());
    EXPECT_TRUE(window_->findChild<QTimer*>("FileCheck")->isActive()) << "the idle damage check";
    // Both books exist after the start.
    EXPECT_TRUE(engine->FileSetExists(NormalizeDir(dataDir_) + kYPhoneSet));
}

TEST_F(MainWindowTest, DeletesScratchFilesOfTheDataDirectory) {
    // Both files are written before Start because the clean-up belongs to the start-up. The second
    // one shows that it goes by the kind of file and does not empty the directory.
    test::WriteAll(dataDir_ + "/OLD.ISF", "scratch");
    test::WriteAll(dataDir_ + "/keep.txt", "mine");
    Start();
    EXPECT_FALSE(QFile::exists(dataDir_ + "/OLD.ISF"));
    EXPECT_TRUE(QFile::exists(dataDir_ + "/keep.txt"));
}

TEST_F(MainWindowTest, ReadOnlyPasswordDisablesTheEditingButtonsUntilAnotherSetIsOpened) {
    // Make a protected set first.
    {
        // The set is built through the engine because the passwords must already be in its notes
        // when the window opens it. Two different passwords are stored, so the one typed decides
        // the kind of access.
        isam::Handle appt = isam::kNoHandle;
        ASSERT_EQ(engine->VMXCreate(NormalizeDir(dataDir_) + kApptSet, 0, 0, 0, 0, kApptFormat), 0);
        ASSERT_EQ(engine->VMXOpen(NormalizeDir(dataDir_) + kApptSet, 0, 3, appt), 0);
        EXPECT_EQ(engine->VMXWriteNote(appt, kVersionNote, kDataVersion), isam::code::Ok);
        EXPECT_EQ(engine->VMXWriteNote(appt, kOwnerNote, "Locked Office"), isam::code::Ok);
        EXPECT_EQ(engine->VMXWriteNote(appt, kWritePasswordNote, ProtectPassword("writer")),
                  isam::code::Ok);
        EXPECT_EQ(engine->VMXWriteNote(appt, kReadPasswordNote, ProtectPassword("reader")),
                  isam::code::Ok);
        EXPECT_EQ(engine->VMXClose(appt), isam::code::Ok);
        // The set's other files: with read-only access a missing one cannot be made.
        for (const char* set : {kTodoSet, kPhoneSet, kYPhoneSet}) {
            const QString path = NormalizeDir(dataDir_) + set;
            // Comparing pointers is enough here, since the loop takes its values from these same
            // constants. The to-do set gets its own record format; both telephone books share the
            // other.
            ASSERT_EQ(
                engine->VMXCreate(path, 0, 0, 0, 0, set == kTodoSet ? kTodoFormat : kPhoneFormat),
                0);
            isam::Handle h = isam::kNoHandle;
            ASSERT_EQ(engine->VMXOpen(path, 0, 3, h), 0);
            EXPECT_EQ(engine->VMXWriteNote(h, kVersionNote, kDataVersion), isam::code::Ok);
            EXPECT_EQ(engine->VMXClose(h), isam::code::Ok);
        }
    }
    // This script plays the user at the password dialog. "reader" matches the read password only,
    // so the start goes on with read-only access; "writer" is never typed.
    host.QueueDialog([](QObject& dialog) {
        dialog.findChild<QLineEdit*>("Text1")->setText("reader");
        dialog.findChild<QPushButton*>("Command1")->click();
        return 1;
    });
    // Start() is not used here because it would queue "Test Office". This set already has its
    // owner note and asks for no description, so that answer would stay queued and could be taken
    // by SwitchToSet below in place of "Open Office".
    window_ = std::make_unique<MainWindow>(state_);
    window_->Start(dataDir_, nullptr);
    EXPECT_EQ(files.dbMode, isam::Read_Only_Shared);
    // Only the presence of the text is checked, so other messages during the start do not matter.
    EXPECT_TRUE(host.MessageTexts().contains("Access for Read-Only Granted"));
    for (const char* name : {"Command1", "Command2", "Command3", "Command4"})
        EXPECT_FALSE(Widget(name)->isEnabled()) << name;

    // Another, unprotected set gives the buttons back.
    const QString other = dir.file("other");
    // The directory is empty, so switching to it makes a new set and asks for its description.
    // That set has no passwords, and the mode must return to read-write without a new window being
    // built.
    QDir().mkpath(other);
    host.QueueInput("Open Office");
    window_->SwitchToSet(other);
    EXPECT_EQ(files.dbMode, isam::Read_Write_Shared);
    EXPECT_TRUE(Widget("Command3")->isEnabled());
    EXPECT_EQ(window_->windowTitle(), "Oravel v4.08 - Open Office");
}

TEST_F(MainWindowTest, ASecondCopyDisablesTheSetCommands) {
    const QString lockPath = dir.file("instance.lock");
    // Both locks use the same path, and the first stays in scope for the whole test. The second
    // therefore reports another running instance, which is what the window is told through the
    // pointer.
    InstanceLock first(lockPath);
    ASSERT_FALSE(first.OtherInstanceRunning());
    InstanceLock second(lockPath);
    ASSERT_TRUE(second.OtherInstanceRunning());
    Start(&second);
    for (const char* name :
         {"mnuOpenSet", "mnuNetworkConnect", "mnuPreferences", "mnuBackup", "mnuRestore"})
        EXPECT_FALSE(Action(name)->isEnabled()) << name;
    // The restriction covers the listed commands, not the whole menu: saving the screen layout
    // remains possible for a second copy.
    EXPECT_TRUE(Action("mnuSaveScreen")->isEnabled());
}

// F1 opens the help page beside the program; when it cannot, the user is told where it is.
TEST_F(MainWindowTest, HelpOpensThePageOrSaysWhereItIs) {
    Start();
    const QString page = state_.programDir + "help/oravel.html";
    struct Case {
        bool pagePresent;
        bool browser;
        QString message;  // "" when the page opens
    };
    // The order of the cases matters. The page is written in the second round and stays on disk,
    // so the case of the missing page has to come first.
    const Case cases[] = {
        {false, true, "The help page could not be opened: it is missing. It belongs at\n" + page},
        {true, false,
         "The help page could not be opened: no web browser was found to show it. You can open "
         "it yourself at\n" +
             page},
        {true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        if (c.pagePresent) {
            QDir().mkpath(state_.programDir + "help");
            test::WriteAll(page, "<html></html>");
        }
        // The expectations below are complete lists, so the records of the start and of the
        // previous round must go first.
        host.ClearRecords();
        host.SetOpenDocumentResult(c.browser);
        Action("mnuHelp")->trigger();
        EXPECT_EQ(host.MessageTexts(),
                  c.message.isEmpty() ? QStringList() : QStringList{c.message});
        // This depends on the page, not on the browser. With the page missing nothing is tried,
        // even though a browser would be there; with the browser missing the attempt is still
        // recorded, and the message follows from its failure.
        EXPECT_EQ(host.OpenedDocuments(), c.pagePresent ? QStringList{page} : QStringList());
    }
}

// F1 pressed anywhere in the program opens the page of the window it was pressed in, once: in a
// pane of the main window its page, in a dialog the main window opened the dialog's.
TEST_F(MainWindowTest, F1OpensThePageOfTheWindowItIsPressedIn) {
    Start();
    const QString manual = state_.programDir + "help/";
    QDir().mkpath(manual);
    test::WriteAll(manual + "oravel.html", "<h1 id=\"about\">Oravel</h1>");
    host.ClearRecords();

    QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
    // sendEvent delivers at once, so the event can live on the stack. Comparing with a list of one
    // entry also catches a key press handled twice, for example by the pane and again by the
    // window.
    QApplication::sendEvent(Widget("PhoneList"), &press);
    EXPECT_EQ(host.OpenedDocuments(), QStringList{manual + "oravel.html"});

    host.ClearRecords();
    // The script runs while the dialog is open, so the key reaches the dialog itself. It must be
    // queued before the action is triggered, as trigger() returns only after the dialog is done.
    host.QueueDialog([](QObject& dialog) {
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(&dialog, &f1);
        return 0;
    });
    Action("mnuAbout")->trigger();
    // The next line takes the first entry, so the test must stop here if nothing was opened.
    ASSERT_EQ(host.OpenedDocuments().size(), 1);
    // For the dialog the recorded text is a URL with a fragment, so the file and the place within
    // it are checked apart. "about" is the id of the heading written into the page above.
    const QUrl opened(host.OpenedDocuments()[0]);
    EXPECT_EQ(opened.toLocalFile(), manual + "oravel.html");
    EXPECT_EQ(opened.fragment(), "about");
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(MainWindowTest, ToolsMenuFollowsTheToolEditorAndTheToolList) {
    struct Case {
        const char* name;
        bool editor;
        QByteArray programsIni;
        QStringList captions;  // of the tool items, in menu order; empty when the menu is hidden
    };
    // The first case has a tool in its list but no editor, and the menu stays hidden. With an
    // editor and an empty list a single "Tool 0" appears. In the last case the numbers 1 and 2 are
    // missing and simply skipped, so 0 and 3 give "Calc" and "Editor", while 21 is left out.
    const Case cases[] = {
        {"no editor", false, "[Programs]\n0Description=Calc\n", {}},
        {"empty list", true, "", {"Tool 0"}},
        {"gaps and numbers above 20",
         true,
         "[Programs]\n0Description=Calc\n3Description=Editor\n21Description=Never\n",
         {"Calc", "Editor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On a case-sensitive file system the two spellings are different files. Both must be
        // absent in a round without an editor, or the menu would show.
        QFile::remove(dataDir_ + "/menu.exe");
        if (c.editor)
            test::WriteAll(dataDir_ + "/MENU.EXE", "#!/bin/sh\n");
        else
            QFile::remove(dataDir_ + "/MENU.EXE");
        test::WriteAll(dataDir_ + "/Programs.ini", c.programsIni);
        // The old window must be gone before Start builds the next one, and the handles are set
        // back to none so that each round starts like the first. The data directory stays, so
        // later rounds open the set made in the first.
        window_.reset();
        files.appt = files.todo = files.phone = isam::kNoHandle;
        Start();
        QMenu* tools = window_->findChild<QMenu*>("mnuTools");
        ASSERT_NE(tools, nullptr);
        EXPECT_EQ(tools->menuAction()->isVisible(), c.editor);
        if (!c.editor) {
            // A hidden menu has no captions to compare, but the files must be closed on this path
            // too before the next round.
            window_->CloseDataFiles(false);
            continue;
        }
        QStringList captions;
        // Separators and the fixed entry for adding a tool are left out, so that only the tools
        // from the list are compared, in menu order.
        for (QAction* a : tools->actions())
            if (!a->isSeparator() && a->objectName() != "mnuAddTool") captions << a->text();
        EXPECT_EQ(captions, c.captions);
        EXPECT_EQ(tools->actions().last()->text(), "Add New Tool");
        window_->CloseDataFiles(false);
    }
}

TEST_F(MainWindowTest, ChoosingAToolStartsItsCommandLineInItsDirectory) {
    // An empty file is enough: what counts is that the editor exists. Here the name is in lower
    // case, in the test above in upper case, and both are recognised.
    test::WriteAll(dataDir_ + "/menu.exe", "");
    test::WriteAll(dataDir_ + "/Programs.ini",
                   "[Programs]\n2Description=Notes\n2CommandLine=gedit \"my notes.txt\"\n"
                   "2WorkingDirectory=/tmp\n");
    Start();
    // The action is named after the number in the list, not after its place in the menu: the only
    // tool here is number 2 and so is mnuTool2.
    QAction* tool = Action("mnuTool2");
    ASSERT_NE(tool, nullptr);
    tool->trigger();
    ASSERT_EQ(host.Programs().size(), 1);
    EXPECT_EQ(host.Programs()[0].program, "gedit");
    // The quotation marks keep "my notes.txt" together as one argument and are themselves removed.
    // Splitting at each blank would give two arguments.
    EXPECT_EQ(host.Programs()[0].arguments, QStringList{"my notes.txt"});
    EXPECT_EQ(host.Programs()[0].workingDirectory, "/tmp");
}

TEST_F(MainWindowTest, SavesAndResetsTheScreenLayout) {
    Start();
    window_->resize(900, 640);
    // Declining comes first, while the stored width is still 9700 and the window is already 900
    // pixels wide. A save that ignored the answer would show at once.
    host.QueueAnswer(Answer::No);
    Action("mnuSaveScreen")->trigger();
    EXPECT_EQ(ReadIni(Setting::WSize), "9700") << "No keeps the settings";
    host.QueueAnswer(Answer::Yes);
    Action("mnuSaveScreen")->trigger();
    EXPECT_EQ(host.MessageTexts().last(), "Save Current Screen Location and Size?");
    const QString saved = ReadIni(Setting::WSize);
    // Sizes are stored in 1440ths of an inch, not in pixels. At 96 dots per inch 900 pixels become
    // 900 * 1440 / 96 = 13500. The tolerance of 1 allows for rounding.
    EXPECT_NEAR(saved.toDouble(), 900.0 * 1440 / window_->logicalDpiX(), 1.0);
    // These values depend on the screen and the layout, so the test asks only that each was
    // written.
    for (const SettingKey& key : {Setting::HSize, Setting::PaneF, Setting::PaneF2, Setting::PaneFH})
        EXPECT_FALSE(ReadIni(key).isEmpty());

    // Resetting has two effects, both checked: the standard values are written to the settings,
    // and the open window takes them at once. At 96 dots per inch 9700 gives 646.67, rounded to
    // 647 pixels.
    Action("mnuResetScreen")->trigger();
    EXPECT_EQ(ReadIni(Setting::WSize), "9700");
    EXPECT_EQ(ReadIni(Setting::PaneF), "3540");
    EXPECT_EQ(ReadIni(Setting::PaneFH), "3000");
    EXPECT_EQ(window_->width(), int(9700.0 * window_->logicalDpiX() / 1440 + 0.5));
}

// Long texts must not push the window or the panes: a listing with a 325-character name and a
// company on a second line, a day title of 325 characters and the widest date in the captions
// leave the window as wide and as high as it was, with every pane's buttons inside it.
TEST_F(MainWindowTest, TheWindowKeepsItsSizeWhateverItShows) {
    Start();
    window_->resize(760, 540);
    // The layout must settle before the sizes are taken, or the comparison below would start from
    // widths that were still changing.
    QApplication::processEvents();
    const QSize before = window_->size();
    const int monthWidth = Widget("MonthPane")->width();
    const int todoWidth = Widget("ToDoPane")->width();
    PhoneRecord r;
    r.Name_as_Listed = QString(325, u'W');
    r.First_Name = r.Name_as_Listed;
    r.Last_Name = "Long";
    r.Company = "Company on a line of its own";
    r.Car_Label = QString(80, u'M');
    r.Categories = "000000000000000000";
    WritePhone(r);
    ApptRecord title;
    BlankAppt(title);
    title.Type = ApptType::DayTitle;
    title.Date = StoredDate(QDate(1996, 9, 25));  // a Wednesday in September
    title.Start_Time = "12:00 AM";
    title.Description = QString(325, u'T');
    WriteAppt(title);

    // The records went straight into the data files, so the panes show nothing of them until they
    // are filled again. The listing also has to be selected, as its details appear only for a
    // chosen entry.
    window_->phonePane()->FillPhoneList();
    ASSERT_TRUE(window_->phonePane()->SelectListingByText(r.Name_as_Listed));
    state_.selected = QDate(1996, 9, 25);
    window_->dayPanes()->ShowToday();
    QApplication::processEvents();
    EXPECT_EQ(window_->size(), before);
    // The minimum is checked as well as the size: a long label can raise the minimum width before
    // the window itself grows.
    EXPECT_LE(window_->minimumWidth(), before.width());
    EXPECT_EQ(Widget("MonthPane")->width(), monthWidth) << "not pushed aside by the title";
    EXPECT_EQ(Widget("ToDoPane")->width(), todoWidth) << "not pushed aside by the listing";
    // The listing's line is shortened to fit, and shown whole on hovering.
    auto* contact = window_->findChild<QLabel*>("ContactLine");
    ASSERT_NE(contact, nullptr);
    EXPECT_TRUE(contact->text().startsWith("WWW")) << qPrintable(contact->text());
    // Only the first line is cut, and it ends with the ellipsis character U+2026. The company on
    // the second line fits and must stay whole.
    EXPECT_TRUE(contact->text().section(u'\n', 0, 0).endsWith(QChar(0x2026)))
        << qPrintable(contact->text());
    EXPECT_TRUE(contact->text().endsWith("\nCompany on a line of its own"));
    EXPECT_EQ(contact->toolTip(), r.First_Name + " Long\nCompany on a line of its own");
    for (const char* name : {"ApptFilter", "TodoFilter", "PhoneFilter", "NextYear"}) {
        QWidget* button = Widget(name);
        ASSERT_NE(button, nullptr) << name;
        // The button's position is relative to its own parent, so it is converted to window
        // coordinates first. contains() then demands that the whole button lies inside, not just a
        // corner.
        const QRect inWindow(button->mapTo(window_.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(window_->rect().contains(inWindow)) << name;
    }
}

// The window's minimum leaves room for the widest caption a date gives, so even at its
// smallest a caption is never cut.
TEST_F(MainWindowTest, AtItsSmallestTheWindowCutsNoCaption) {
    Start();
    // The window is given exactly its own minimum, the tightest size a user can reach, before the
    // long date is shown.
    window_->resize(window_->minimumSize());
    state_.selected = QDate(1996, 9, 25);  // a Wednesday in September
    window_->dayPanes()->ShowToday();
    QApplication::processEvents();
    for (const char* name : {"ApptCaption", "TodoCaption", "MonthCaption"}) {
        auto* caption = window_->findChild<QLabel*>(name);
        ASSERT_NE(caption, nullptr) << name;
        // A label narrower than its text cuts it off, so the width is compared with the space the
        // text needs in the label's own font.
        EXPECT_GE(caption->width(), caption->fontMetrics().horizontalAdvance(caption->text()))
            << caption->text().toStdString();
    }
}

// A placement saved on a larger screen (or at another scale) is brought onto this one.
TEST_F(MainWindowTest, ASavedPlacementLargerThanTheScreenIsClamped) {
    // The values must be stored before Start, which applies them. At 96 dots per inch they mean a
    // window of 4000 by 2667 pixels at 2000, -200: too large, too far right and above the upper
    // edge.
    WriteSetting(files.place, Setting::WSize, "60000");
    WriteSetting(files.place, Setting::HSize, "40000");
    WriteSetting(files.place, Setting::Left, "30000");
    WriteSetting(files.place, Setting::Top, "-3000");
    Start();
    const QRect screen = window_->screen()->availableGeometry();
    // The frame is measured, not just the contents, so that the title bar and borders are on the
    // screen too.
    EXPECT_LE(window_->frameGeometry().width(), screen.width());
    EXPECT_LE(window_->frameGeometry().height(), screen.height());
    EXPECT_TRUE(screen.contains(window_->frameGeometry())) << window_->frameGeometry().x();

    // A placement that fits stays as it was saved.
    WriteSetting(files.place, Setting::WSize, "10500");
    WriteSetting(files.place, Setting::HSize, "7800");
    WriteSetting(files.place, Setting::Left, "150");
    WriteSetting(files.place, Setting::Top, "300");
    // The layout is applied again to the open window, without a restart. At 96 dots per inch the
    // result is 700 by 520 pixels at 10, 20; adding 0.5 before the cut to int rounds to the
    // nearest pixel.
    window_->ApplySavedLayout();
    const int dpi = window_->logicalDpiX();
    EXPECT_EQ(window_->size(),
              QSize(int(10500.0 * dpi / 1440 + 0.5), int(7800.0 * dpi / 1440 + 0.5)));
    EXPECT_EQ(window_->pos(), QPoint(int(150.0 * dpi / 1440 + 0.5), int(300.0 * dpi / 1440 + 0.5)));
}

TEST_F(MainWindowTest, MinimizedCaptionShowsTheDateOrTheTime) {
    Start();
    struct Case {
        const char* clock;
        const char* timeStyle;
        QString caption;
    };
    // A clock of 0 shows the date and 1 the time. The time style matters only in the second and
    // third case, where 0 gives "10:30 AM" and 1 gives the 24-hour "10:30".
    const Case cases[] = {
        {"0", "0", "Jan 05, 1996 - Test Office"},
        {"1", "0", "10:30 AM - Test Office"},
        {"1", "1", "10:30 - Test Office"},
    };
    for (const Case& c : cases) {
        state_.clock = QString(c.clock).toInt();
        state_.timeStyle = QString(c.timeStyle).toInt();
        // The caption depends on the window state, so each round minimizes and then restores.
        // UpdateCaption is called directly, so the test need not wait for a timer.
        window_->setWindowState(Qt::WindowMinimized);
        window_->UpdateCaption();
        EXPECT_EQ(window_->windowTitle(), c.caption);
        window_->setWindowState(Qt::WindowNoState);
        window_->UpdateCaption();
        EXPECT_EQ(window_->windowTitle(), "Oravel v4.08 - Test Office");
    }
}

TEST_F(MainWindowTest, MidnightSwitchesTheWindowShowingTodayToTheNewDay) {
    Start();
    host.SetNow(QDateTime(QDate(1996, 1, 5), QTime(23, 59)));
    // The tick is called by hand instead of waiting for the timer. At 23:59 the day is still the
    // same, so nothing may move yet; one minute later the selected day equals the day just ended
    // and is carried forward.
    window_->MinuteTick();
    EXPECT_EQ(state_.selected, QDate(1996, 1, 5));
    host.SetNow(QDateTime(QDate(1996, 1, 6), QTime(0, 0)));
    window_->MinuteTick();
    EXPECT_EQ(state_.selected, QDate(1996, 1, 6)) << "today was shown: the new day is";

    // The same midnight step again, from the 6th to the 7th, but now the selected day is not the
    // one that ended. The date is set directly in the state, which is where MinuteTick's effect is
    // read as well.
    state_.selected = QDate(1995, 12, 1);  // the person browsed away
    host.SetNow(QDateTime(QDate(1996, 1, 6), QTime(23, 59)));
    window_->MinuteTick();
    host.SetNow(QDateTime(QDate(1996, 1, 7), QTime(0, 0)));
    window_->MinuteTick();
    EXPECT_EQ(state_.selected, QDate(1995, 12, 1)) << "a day browsed to stays";
}

TEST_F(MainWindowTest, ClosingTheWindowClosesTheDataFiles) {
    Start();
    // close() sends the close event before it returns, so the handles can be checked right away.
    // The empty message list shows that an ordinary shutdown asks and reports nothing.
    window_->close();
    EXPECT_EQ(files.appt, isam::kNoHandle);
    EXPECT_EQ(files.todo, isam::kNoHandle);
    EXPECT_EQ(files.phone, isam::kNoHandle);
    EXPECT_TRUE(host.Messages().isEmpty());
}

TEST_F(MainWindowTest, SearchButtonsOpenTheSearchAndTransferFillsTheTelephoneList) {
    Start();
    for (const char* name : {"Able, Ann", "Baker, Bob", "Carter, Cy"}) {
        PhoneRecord r;
        r.Name_as_Listed = name;
        WritePhone(r);
    }
    QStringList captions;
    for (const char* button : {"ApptSearch", "TodoSearch"}) {
        // The script writes to captions by reference. That works because click() runs the dialog
        // to its end while the list is still in scope.
        host.QueueDialog([&](QObject& w) {
            captions << w.objectName() + " " + static_cast<QWidget&>(w).windowTitle();
            return 0;
        });
        static_cast<QPushButton*>(Widget(button))->click();
    }
    // Both buttons open a window with the same object name; only the caption tells appointments
    // from to-dos.
    EXPECT_EQ(captions, (QStringList{"ASearch Appointment Search", "ASearch Todo Search"}));

    // The order matters: the transfer hands over what the search found. "er" occurs in "Baker,
    // Bob" and "Carter, Cy" but not in "Able, Ann", so two of the three listings arrive in the
    // main window.
    host.QueueDialog([](QObject& w) {
        w.findChild<QLineEdit*>("SearchText")->setText("er");
        w.findChild<QPushButton*>("Find")->click();
        w.findChild<QAction*>("mXfer")->trigger();
        return 1;
    });
    static_cast<QPushButton*>(Widget("PhoneSearch"))->click();
    auto* list = window_->findChild<QAbstractItemView*>("PhoneList");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Baker, Bob");
    EXPECT_EQ(list->model()->index(1, 0).data().toString(), "Carter, Cy");
    // The colour marks the list as a search result rather than the whole book, on the list and on
    // the book button alike.
    EXPECT_EQ(list->palette().color(QPalette::Base), PaletteColor(11));
    EXPECT_EQ(Widget("BookButton")->palette().color(QPalette::Button), PaletteColor(11));
    // The book's own list again loses the mark.
    window_->findChild<PhonePane*>()->FillPhoneList();
    EXPECT_EQ(list->model()->rowCount(), 3);
    EXPECT_NE(Widget("BookButton")->palette().color(QPalette::Button), PaletteColor(11));
}

TEST_F(MainWindowTest, TypedLettersStartTheTelephoneQuickSearch) {
    Start();
    window_->show();
    QWidget* list = Widget("PhoneList");
    ASSERT_NE(list, nullptr);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_S, Qt::NoModifier, "s");
    // The key goes to the list, not to the search field. The letter must still end up there, so
    // that typing over the list begins a search without losing its first character.
    QApplication::sendEvent(list, &press);
    auto* search = window_->findChild<QLineEdit*>("QuickSearch");
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->text(), "s");

    // Ctrl held switches the lists to multiple selection; releasing it switches them back.
    auto* appointments = window_->findChild<QListView*>("ApptList");
    ASSERT_NE(appointments, nullptr);
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // The event is sent to the telephone list but checked on the appointment list, which shows
    // that Ctrl acts on the window's lists together and not just on the one with the key press.
    QApplication::sendEvent(list, &ctrl);
    EXPECT_EQ(appointments->selectionMode(), QAbstractItemView::ExtendedSelection);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(list, &release);
    EXPECT_EQ(appointments->selectionMode(), QAbstractItemView::SingleSelection);
}

// Ctrl+P (or Ctrl+B) opens a dialog, which takes the release of Ctrl: afterwards ">" must move
// the lists with the grid and a plain drop must move, as no key is held any more.
TEST_F(MainWindowTest, ACtrlShortcutWhoseDialogTookTheReleaseLeavesNoCtrlBehind) {
    Start();
    window_->show();
    // The key of the stored record is kept because the drag further down names the appointment by
    // it.
    const QString key = WriteAppt(Appointment(QDate(1996, 2, 1), "09:00 AM", "Dentist"));
    QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    // Ctrl is pressed and its release is never sent, just as when a dialog receives it. The window
    // is left with a remembered key that is no longer down.
    QApplication::sendEvent(Widget("ApptList"), &ctrl);
    Action("mnuPreferences")->trigger();  // closed by the script at once, as by Cancel
    ASSERT_EQ(host.ShownDialogs().size(), 1);
    // From here on the host reports that no key is held, which contradicts the last key event the
    // window saw. The actual keyboard state has to win.
    host.SetKeyboardModifiers(Qt::NoModifier);

    // The step from 5 January lands on the first of the next month. Caption and row count show
    // that the appointment list came along and did not stay on January.
    window_->findChild<QPushButton*>("NextMonth")->click();
    EXPECT_EQ(state_.selected, QDate(1996, 2, 1));
    EXPECT_EQ(window_->dayPanes()->appointmentPane()->Caption(),
              "Appointments for Thursday February 01, 1996");
    EXPECT_EQ(window_->findChild<QListView*>("ApptList")->model()->rowCount(), 1);

    // The appointment dropped on the 9th without Ctrl moves.
    MonthGrid* grid = window_->dayPanes()->monthPane()->grid();
    QMimeData data;
    data.setData(QString::fromLatin1(kDragMimeType), DragItem{kApptTag, key, ""}.Encode());
    // The cell is looked up only after the month change, since the 9th lies in a different place
    // in each month.
    const QPointF onThe9th =
        grid->CellRect(window_->dayPanes()->monthPane()->CellOfDay(9)).center();
    // Both actions are offered, so the source does not settle the matter and the modifier decides
    // between copying and moving.
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(onThe9th.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    // The enter event has to come first: Qt passes a drop on only to the widget that accepted the
    // drag.
    QApplication::sendEvent(grid, &enter);
    QDropEvent drop(onThe9th, actions, &data, Qt::LeftButton, Qt::NoModifier);
    host.ClearRecords();
    // The move asks for confirmation, so the answer is queued before the drop. The wording
    // "Moving" in the message is the proof that the drop was not taken as a copy.
    host.QueueAnswer(Answer::Ok);
    QApplication::sendEvent(grid, &drop);
    EXPECT_EQ(host.MessageTexts(), QStringList{"Moving Dentist to February 09, 1996"});
}

// F4 shows the user directory in the month grid's place and back; the time bar is there.
TEST_F(MainWindowTest, UserDirectoryTakesTheMonthGridsPlace) {
    Start();
    QWidget* month = Widget("MonthGrid");
    QWidget* directory = Widget("UserDirectory");
    ASSERT_NE(month, nullptr);
    ASSERT_NE(directory, nullptr);
    auto* band = window_->findChild<QSplitter*>("CalendarBand");
    ASSERT_NE(band, nullptr);
    // The widths are recorded before the switch, because swapping one widget for another inside a
    // splitter can make it share out the space anew.
    const QList<int> sizes = band->sizes();
    EXPECT_EQ(Action("mnuUserDirectory")->shortcut(), QKeySequence("F4"));
    Action("mnuUserDirectory")->trigger();
    EXPECT_TRUE(directory->isVisible());
    EXPECT_FALSE(month->isVisible());
    EXPECT_EQ(band->sizes(), sizes);  // the panes keep their widths
    QPushButton* done = directory->findChild<QPushButton*>("cmdDone");
    ASSERT_NE(done, nullptr);
    // The way back is through the directory's own button rather than a second F4, and it must
    // restore both visibilities.
    done->click();
    EXPECT_TRUE(month->isVisible());
    EXPECT_FALSE(directory->isVisible());
    EXPECT_TRUE(Action("mnuTimeBar")->isEnabled());
}

}  // namespace
}  // namespace oravel
