// The preferences window: its tabs and controls, what OK writes from each control, the checks
// that keep it open, the keys some boxes refuse, and the password placeholders.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <functional>

#include "store/categories.h"
#include "store/passwords.h"
#include "store/settings.h"
#include "support/calendar_set.h"
#include "support/widget_actions.h"
#include "ui/setup/preferences_dialog.h"

namespace oravel {
namespace {

using test::Click;
using test::Find;
using test::PressKey;
using test::TypeKeys;

class PreferencesDialogTest : public test::CalendarSetTest {
  protected:
    // An ASSERT that fails inside OpenFileSets only leaves that function. The macro makes it fatal
    // here too, so no test body runs on file sets that did not open.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets()); }

    // The window reports through these two callbacks, which count and collect in the fixture. They
    // capture this, so the window must not outlive the test.
    PreferencesLink Link() {
        return {[this] { ++settingsChanged; }, [this](const QString& owner) { owners << owner; }};
    }
    // Runs the window with `script` acting in it; the script's result is the window's.
    void Run(const std::function<void(QDialog&)>& script) {
        // The window is built inside the call, so each Run loads whatever the previous one stored
        // and destroys its window before returning.
        test::RunDialog(host, script, [&] {
            oravel::PreferencesDialog setup(state, files.place.dataDir, Link());
            setup.Run();
        });
    }
    QString Setting(const SettingKey& key) { return ReadSetting(files.place, key); }
    QString Note(const char* name) {
        QString value;
        // The comparison lets a missing note through as well as a successful read, so tests can
        // ask for notes that were never written.
        EXPECT_LE(engine->VMXReadNote(files.appt, name, value), isam::code::NoRecord)
            << "read, or missing";
        return value;
    }

    MainState state{files};
    // Adds up over all the windows of one test; a test that loops has to reset it and owners
    // itself.
    int settingsChanged = 0;
    QStringList owners;
};

TEST_F(PreferencesDialogTest, OpensOnTheMainTabWithEveryControlLoaded) {
    // The values differ from what an untouched window shows, so a control that was not loaded
    // stands out: DayStart is 495 here, while the default label of 06:00 AM means 360.
    const std::pair<SettingKey, QString> stored[] = {
        {Setting::Alarms, "False"},    {Setting::EarlyRing, "00:30"}, {Setting::Clock, "1"},
        {Setting::TimeStyle, "1"},     {Setting::DayStart, "495"},    {Setting::Format, "1"},
        {Setting::Pages, "Yellow"},    {Setting::AutoBack, "True"},   {Setting::TopDisplay, "True"},
        {Setting::Measures, "25.4"},   {Setting::ComPort, "COM4"},    {Setting::DialPrefix, "9,"},
        {Setting::DialType, "Pulse"},  {Setting::AreaCode, "416"},    {Setting::LDPrefix, "1"},
        {Setting::LDSuffix, "#"},      {Setting::Tapi, "1"},          {Setting::ModemInit, "&F"},
        {Setting::Viewer, "lowriter"}, {Setting::Rollover, "9"},      {Setting::NetRefresh, "5"},
    };
    // Everything is stored before the window is built, because the constructor loads the controls;
    // this test never calls Run.
    for (const auto& [key, value] : stored) WriteSetting(files.place, key, value);
    QStringList names;
    // Counted from 1 to match the boxes, so "Name 54" belongs in Category54.
    for (int i = 1; i <= kCategoryNameCount; ++i) names << QString("Name %1").arg(i);
    ASSERT_TRUE(WriteCategoryNames(files.place.dataDir, names));
    const QString hash = ProtectPassword("QUILL");
    // The note holds the protected form, not the password. Only the write password is set, so the
    // two boxes can be compared below.
    EXPECT_EQ(engine->VMXWriteNote(files.appt, kWritePasswordNote, hash), isam::code::Ok);

    oravel::PreferencesDialog setup(state, files.place.dataDir, Link());
    EXPECT_EQ(setup.windowTitle(), "Oravel Setup");
    auto* tabs = Find<QTabWidget>(setup, "SSTab1");
    ASSERT_EQ(tabs->count(), 8);
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
    EXPECT_EQ(captions,
              (QStringList{"Mai&n", "&Modem", "&Editor", "Pass&words", "&Phone Categories",
                           "&ToDo Categories", "&App't Categories", "More &Options"}));
    EXPECT_EQ(tabs->currentIndex(), 0);

    EXPECT_FALSE(Find<QCheckBox>(setup, "Alarms")->isChecked());
    EXPECT_EQ(Find<QComboBox>(setup, "EarlyRing")->currentText(), "00:30");
    EXPECT_TRUE(Find<QRadioButton>(setup, "ClockTime")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(setup, "Time24")->isChecked());
    EXPECT_EQ(Find<QScrollBar>(setup, "DayStart")->value(), 495);
    // 495 minutes are 8 hours and 15 minutes, shown in the 24-hour style that the stored TimeStyle
    // of "1" selects.
    EXPECT_EQ(Find<QLabel>(setup, "DayStartLabel")->text(), "08:15:00");
    EXPECT_TRUE(Find<QRadioButton>(setup, "FormatUK")->isChecked());
    EXPECT_TRUE(Find<QRadioButton>(setup, "PagesYellow")->isChecked());
    // The full state is compared because this box has a third one, partially checked, which stands
    // for "Auto".
    EXPECT_EQ(Find<QCheckBox>(setup, "AutoBack")->checkState(), Qt::Checked);
    EXPECT_TRUE(Find<QCheckBox>(setup, "TopDisplay")->isChecked());
    // Measures holds units per inch: 25.4 selects millimeters and 1 selects inches.
    EXPECT_TRUE(Find<QRadioButton>(setup, "Millimeters")->isChecked());
    EXPECT_EQ(Find<QComboBox>(setup, "ComPort")->currentText(), "COM4");
    EXPECT_EQ(Find<QLineEdit>(setup, "DialPrefix")->text(), "9,");
    EXPECT_TRUE(Find<QRadioButton>(setup, "PulseDial")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(setup, "AreaCode")->text(), "416");
    EXPECT_EQ(Find<QLineEdit>(setup, "LDPrefix")->text(), "1");
    EXPECT_EQ(Find<QLineEdit>(setup, "LDSuffix")->text(), "#");
    EXPECT_TRUE(Find<QRadioButton>(setup, "Tapi")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(setup, "ModemInit")->text(), "&F");
    EXPECT_EQ(Find<QLineEdit>(setup, "Viewer")->text(), "lowriter");
    EXPECT_EQ(Find<QLineEdit>(setup, "Rollover")->text(), "9");
    EXPECT_EQ(Find<QLineEdit>(setup, "NetRefresh")->text(), "5");
    EXPECT_EQ(Find<QLineEdit>(setup, "SetName")->text(), "Test set");
    EXPECT_EQ(Find<QLineEdit>(setup, "Category1")->text(), "Name 1");
    EXPECT_EQ(Find<QLineEdit>(setup, "Category54")->text(), "Name 54");

    // A set password shows the placeholder, masked; never the password or its hash.
    auto* write = Find<QLineEdit>(setup, "WritePassword");
    auto* read = Find<QLineEdit>(setup, "ReadPassword");
    EXPECT_EQ(write->echoMode(), QLineEdit::Password);
    EXPECT_EQ(write->text(), kPasswordPlaceholder);
    // No read password is set, so its box is empty instead of showing a placeholder.
    EXPECT_EQ(read->text(), "");
    // The hourglass is already taken back when the constructor returns.
    EXPECT_EQ(host.Pointers(), (QList<Pointer>{Pointer::Hourglass, Pointer::Default}));
}

TEST_F(PreferencesDialogTest, OkWritesEveryControlToItsSetting) {
    struct Case {
        const char* what;
        // What the user does before OK. An empty function is a case too: it checks what OK writes
        // for a control left at its default, such as "1" for inches or "Tone" for dialing.
        std::function<void(QDialog&)> act;
        SettingKey key;
        // List positions count from 0, so index 7 of the ports is COM8, and index 11, the last of
        // the twelve lead times, is 02:00.
        QString expected;
    } cases[] = {
        {"alarms", [](QDialog& d) { Click(d, "Alarms"); }, Setting::Alarms, "False"},
        {"lead time", [](QDialog& d) { Find<QComboBox>(d, "EarlyRing")->setCurrentIndex(11); },
         Setting::EarlyRing, "02:00"},
        {"clock", [](QDialog& d) { Click(d, "ClockTime"); }, Setting::Clock, "1"},
        {"time style", [](QDialog& d) { Click(d, "Time24"); }, Setting::TimeStyle, "1"},
        {"day start", [](QDialog& d) { Find<QScrollBar>(d, "DayStart")->setValue(540); },
         Setting::DayStart, "540"},
        {"format", [](QDialog& d) { Click(d, "FormatEurope"); }, Setting::Format, "2"},
        {"pages", [](QDialog& d) { Click(d, "PagesYellow"); }, Setting::Pages, "Yellow"},
        {"backup", [](QDialog& d) { Click(d, "AutoBack"); }, Setting::AutoBack, "True"},
        {"top", [](QDialog& d) { Click(d, "TopDisplay"); }, Setting::TopDisplay, "True"},
        {"no top", [](QDialog&) {}, Setting::TopDisplay, ""},
        {"mm", [](QDialog& d) { Click(d, "Millimeters"); }, Setting::Measures, "25.4"},
        {"inches", [](QDialog&) {}, Setting::Measures, "1"},
        {"port", [](QDialog& d) { Find<QComboBox>(d, "ComPort")->setCurrentIndex(7); },
         Setting::ComPort, "COM8"},
        {"prefix", [](QDialog& d) { Find<QLineEdit>(d, "DialPrefix")->setText("9,"); },
         Setting::DialPrefix, "9,"},
        {"pulse", [](QDialog& d) { Click(d, "PulseDial"); }, Setting::DialType, "Pulse"},
        {"tone", [](QDialog&) {}, Setting::DialType, "Tone"},
        {"area", [](QDialog& d) { Find<QLineEdit>(d, "AreaCode")->setText("416"); },
         Setting::AreaCode, "416"},
        {"LD prefix", [](QDialog& d) { Find<QLineEdit>(d, "LDPrefix")->setText("1"); },
         Setting::LDPrefix, "1"},
        {"LD suffix", [](QDialog& d) { Find<QLineEdit>(d, "LDSuffix")->setText("#"); },
         Setting::LDSuffix, "#"},
        {"TAPI", [](QDialog& d) { Click(d, "Tapi"); }, Setting::Tapi, "1"},
        {"modem", [](QDialog&) {}, Setting::Tapi, ""},
        {"init", [](QDialog& d) { Find<QLineEdit>(d, "ModemInit")->setText("&F"); },
         Setting::ModemInit, "&F"},
        {"viewer", [](QDialog& d) { Find<QLineEdit>(d, "Viewer")->setText("lowriter %1"); },
         Setting::Viewer, "lowriter %1"},
        {"rollover", [](QDialog& d) { Find<QLineEdit>(d, "Rollover")->setText("14"); },
         Setting::Rollover, "14"},
        {"refresh", [](QDialog& d) { Find<QLineEdit>(d, "NetRefresh")->setText("30"); },
         Setting::NetRefresh, "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the defaults.
        QFile::remove(files.place.configDir + "/Oravel.ini");
        // Settings are kept in two files, one in each directory, and both must go. Otherwise the
        // 25.4 written by the "mm" case would still be there for the "inches" case, which touches
        // nothing.
        QFile::remove(files.place.dataDir + kOptionsFile);
        settingsChanged = 0;
        owners.clear();
        // Not a result a dialog gives, so a script that never ran fails the check below.
        int result = -1;
        Run([&](QDialog& d) {
            c.act(d);
            Click(d, "OKButton");
            // Read while the window still exists; Run has destroyed it by the time the checks are
            // made.
            result = d.result();
        });
        EXPECT_EQ(result, QDialog::Accepted);
        EXPECT_EQ(Setting(c.key), c.expected);
        // One report per OK, however many settings are written. The owner is reported as well,
        // even though the name did not change.
        EXPECT_EQ(settingsChanged, 1);
        EXPECT_EQ(owners, QStringList{"Test set"});
    }
    // The host's records are not cleared between the cases, so this covers all of them.
    EXPECT_TRUE(host.Messages().isEmpty()) << host.MessageTexts().join("|").toStdString();
}

TEST_F(PreferencesDialogTest, BackupSetToAutoIsKeptOutOfReach) {
    WriteSetting(files.place, Setting::AutoBack, "Auto");
    Run([](QDialog& d) {
        auto* box = Find<QCheckBox>(d, "AutoBack");
        // isHidden asks about the box itself. isVisible would also be false just because the box's
        // tab page is not showing.
        EXPECT_TRUE(box->isHidden());
        EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
        Click(d, "OKButton");
    });
    // OK writes the third state back as "Auto"; turning it into "True" or "False" would lose the
    // setting.
    EXPECT_EQ(Setting(Setting::AutoBack), "Auto");
}

TEST_F(PreferencesDialogTest, BlankNameKeepsTheWindowOpenUntilOneIsGiven) {
    Run([&](QDialog& d) {
        Find<QLineEdit>(d, "AreaCode")->setText("416");
        // Blanks alone count as no name. The name is trimmed, so "  Ann" further down is stored as
        // "Ann".
        Find<QLineEdit>(d, "SetName")->setText("   ");
        Click(d, "OKButton");
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(host.MessageTexts(),
                  QStringList{"Your Calendar Set Name is Blank.  Please Click on 'More Options' "
                              "and assign your Calendar set a Name"});
        // The area code is already saved although OK was refused: the settings are written before
        // the name is checked, and the refusal does not undo them.
        EXPECT_EQ(Setting(Setting::AreaCode), "416");
        Find<QLineEdit>(d, "SetName")->setText("  Ann");
        Find<QLineEdit>(d, "Category19")->setText("Urgent");
        Click(d, "OKButton");
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    EXPECT_EQ(Note(kOwnerNote), "Ann");
    // A single entry, so the refused OK did not report an owner.
    EXPECT_EQ(owners, QStringList{"Ann"});
    // The new name has to reach the note, the shared state and the application title together, or
    // parts of the program would show different owners.
    EXPECT_EQ(state.owner, "Ann");
    EXPECT_EQ(host.ApplicationTitle(), "Oravel - Ann");
    // The boxes count from 1 and the list from 0, so Category19 is entry 18.
    EXPECT_EQ(ReadCategoryList(files.place.dataDir)[18], "Urgent");
}

TEST_F(PreferencesDialogTest, CancelWritesNothing) {
    Run([](QDialog& d) {
        Find<QLineEdit>(d, "AreaCode")->setText("416");
        Find<QLineEdit>(d, "SetName")->setText("Other");
        Click(d, "CancelButton");
    });
    EXPECT_EQ(Setting(Setting::AreaCode), "");
    // The file doesn't even exist, so opening the window writes no defaults either.
    EXPECT_FALSE(QFile::exists(files.place.configDir + "/Oravel.ini"));
    EXPECT_EQ(Note(kOwnerNote), "Test set");
    EXPECT_EQ(settingsChanged, 0);
    EXPECT_TRUE(owners.isEmpty());
}

TEST_F(PreferencesDialogTest, DigitBoxesRefuseOtherKeys) {
    oravel::PreferencesDialog setup(state, files.place.dataDir, Link());
    for (const char* name : {"Rollover", "NetRefresh"}) {
        auto* box = Find<QLineEdit>(setup, name);
        // The box starts with the loaded setting, which would otherwise stand in front of the
        // typed digits.
        box->clear();
        // The letter, the dash and the blank are refused one by one and the digits around them
        // still arrive, giving "123".
        TypeKeys(box, "1a-2 3");
        EXPECT_EQ(box->text(), "123") << name;
        // Editing keys have to get past the digit check, or a wrong digit could not be removed.
        PressKey(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), "12") << name;
    }
}

TEST_F(PreferencesDialogTest, TypingInTheLeadTimeListPointsToTheList) {
    oravel::PreferencesDialog setup(state, files.place.dataDir, Link());
    auto* list = Find<QComboBox>(setup, "EarlyRing");
    // The typed character brings the message and nothing else: the first entry stays current and
    // the list keeps its twelve entries.
    TypeKeys(list, "0");
    EXPECT_EQ(host.MessageTexts(), QStringList{"Please use the dropdown list options"});
    EXPECT_EQ(list->currentText(), "00:00");
    EXPECT_EQ(list->count(), 12);
}

TEST_F(PreferencesDialogTest, LeavingTheModemBoxWithAtDropsOnlyTheAt) {
    oravel::PreferencesDialog setup(state, files.place.dataDir, Link());
    auto* box = Find<QLineEdit>(setup, "ModemInit");
    // The first text has no AT in front; the second loses just those two letters, so "ATZ" becomes
    // "Z".
    for (const QString& text : {QString("&F S7=60"), QString("ATZ")}) {
        // Cleared in each round, so the single message checked after the loop belongs to "ATZ".
        host.ClearRecords();
        box->setText(text);
        // Sent by hand because the window is never shown, so the box has no real focus to lose.
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(box, &out);
    }
    EXPECT_EQ(host.MessageTexts(), QStringList{"There is No Need to include 'AT' Commands"});
    EXPECT_EQ(box->text(), "Z");
}

TEST_F(PreferencesDialogTest, PasswordsTabIsEmptyInTheReadOnlyModes) {
    for (const int mode : {isam::Read_Only_Exclusive, isam::Read_Only_Shared,
                           isam::Read_Write_Exclusive, isam::Read_Write_Shared}) {
        // Set before the window is built, since the window decides in its constructor what to
        // hide. The file sets themselves stay open as SetUp left them.
        files.dbMode = mode;
        oravel::PreferencesDialog setup(state, files.place.dataDir, Link());
        EXPECT_EQ(Find<QWidget>(setup, "Frame3")->isHidden(), isam::IsReadOnlyMode(mode)) << mode;
        // Only the contents of the page are hidden. The tab stays in all four modes, so the
        // positions of the others do not shift.
        EXPECT_EQ(Find<QTabWidget>(setup, "SSTab1")->count(), 8);
    }
}

TEST_F(PreferencesDialogTest, PasswordsAreTypedInCapitalsAndPlaceholdersKeepTheNotes) {
    // Kept in a variable because the note is later compared with it character by character: an
    // untouched placeholder must leave the stored note exactly as it was.
    const QString readHash = ProtectPassword("READER");
    EXPECT_EQ(engine->VMXWriteNote(files.appt, kWritePasswordNote, ProtectPassword("QUILL")),
              isam::code::Ok);
    EXPECT_EQ(engine->VMXWriteNote(files.appt, kReadPasswordNote, readHash), isam::code::Ok);
    Run([](QDialog& d) {
        auto* write = Find<QLineEdit>(d, "WritePassword");
        auto* read = Find<QLineEdit>(d, "ReadPassword");
        // Typing into a placeholder starts a new password; the other box stays untouched.
        TypeKeys(write, "new pw");
        EXPECT_EQ(write->text(), "NEW PW");
        EXPECT_EQ(read->text(), kPasswordPlaceholder);
        Click(d, "OKButton");
    });
    // Checked by matching the password, since the note holds its protected form.
    EXPECT_TRUE(PasswordMatches("NEW PW", Note(kWritePasswordNote)));
    EXPECT_EQ(Note(kReadPasswordNote), readHash);

    // Emptying one set password is refused; emptying both removes the protection.
    Run([&](QDialog& d) {
        auto* write = Find<QLineEdit>(d, "WritePassword");
        auto* read = Find<QLineEdit>(d, "ReadPassword");
        EXPECT_EQ(write->text(), kPasswordPlaceholder);
        // One Backspace empties the whole placeholder, not just its last character, and Delete
        // does the same for the other box below.
        PressKey(read, Qt::Key_Backspace);
        EXPECT_EQ(read->text(), "");
        Click(d, "OKButton");
        // With the read password empty and the write password still set, OK refuses and the window
        // stays open for the second attempt.
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(host.MessageTexts(), QStringList{"One of your passwords is Blank"});
        PressKey(write, Qt::Key_Delete);
        Click(d, "OKButton");
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    // Reading an empty text here means no password is set any more, neither for writing nor for
    // reading.
    EXPECT_EQ(Note(kWritePasswordNote), "");
    EXPECT_EQ(Note(kReadPasswordNote), "");
}

TEST_F(PreferencesDialogTest, ChosenSoundIsWrittenAtOnceAndPlayedEvenOnCancel) {
    // Only the bare name is typed in the file dialog, and it must come back with the data
    // directory in front.
    test::WriteAll(files.place.dataDir + "ring.wav", "RIFF");
    QString title;
    // Scripts are taken in the order the dialogs open. This one drives the preferences window, and
    // the next one drives the file dialog that opens during the click on SoundButton.
    host.QueueDialog([](QObject& d) {
        Click(d, "SoundButton");
        Click(d, "CancelButton");
        return static_cast<QDialog&>(d).result();
    });
    host.QueueDialog([&](QObject& d) {
        title = static_cast<QWidget&>(d).windowTitle();
        Find<QLineEdit>(d, "Text1")->setText("ring.wav");
        Click(d, "OKButton");
        return 1;
    });
    oravel::PreferencesDialog setup(state, files.place.dataDir, Link());
    setup.Run();
    const QString chosen = files.place.dataDir + "ring.wav";
    EXPECT_EQ(title, "Find WAV Files");
    // Already stored when a sound is chosen, so Cancel does not take it back.
    EXPECT_EQ(Setting(Setting::Sound), chosen);
    EXPECT_EQ(host.PlayedSounds(), QStringList{chosen});
    // The sound reports the change by itself. No owner is reported, because that comes with OK.
    EXPECT_EQ(settingsChanged, 1);
    EXPECT_TRUE(owners.isEmpty());
}

TEST_F(PreferencesDialogTest, WordProcessorIsFoundWithTheFileDialog) {
    QString title;
    Run([&](QDialog& d) {
        // Queued from inside the running script, when the window's own script has already been
        // taken, so this one goes to the file dialog opened by FindViewer.
        host.QueueDialog([&](QObject& fd) {
            title = static_cast<QWidget&>(fd).windowTitle();
            // The test makes no file of this name, unlike the one for sounds, and the path is
            // still accepted.
            Find<QLineEdit>(fd, "Text1")->setText(files.place.dataDir + "writer");
            Click(fd, "OKButton");
            return 1;
        });
        Click(d, "FindViewer");
        EXPECT_EQ(Find<QLineEdit>(d, "Viewer")->text(), files.place.dataDir + "writer");
        Click(d, "OKButton");
    });
    EXPECT_EQ(title, "Find Word Processor");
    EXPECT_EQ(Setting(Setting::Viewer), files.place.dataDir + "writer");
}

TEST_F(PreferencesDialogTest, DayStartLabelFollowsTheBarAndTheTimeStyle) {
    oravel::PreferencesDialog setup(state, files.place.dataDir, Link());
    auto* label = Find<QLabel>(setup, "DayStartLabel");
    // The default start of 360 minutes in the 12-hour style.
    EXPECT_EQ(label->text(), "06:00 AM");
    // 13 * 60 + 30 is 810 minutes, shown as 01:30 PM; the label follows at once, without OK.
    Find<QScrollBar>(setup, "DayStart")->setValue(13 * 60 + 30);
    EXPECT_EQ(label->text(), "01:30 PM");
    // Changing the style has to rewrite the label too, although the bar did not move.
    Find<QRadioButton>(setup, "Time24")->click();
    EXPECT_EQ(label->text(), "13:30:00");
}

}  // namespace
}  // namespace oravel
