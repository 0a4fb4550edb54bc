// The preferences of a calendar set: what loading reads, what OK writes and in which order,
// the checks that stop it, and the passwords that are only ever stored as hashes.
#include <gtest/gtest.h>

#include <functional>

#include "platform/ini/ini_file.h"
#include "store/categories.h"
#include "store/passwords.h"
#include "store/preferences_logic.h"
#include "store/settings.h"
#include "support/calendar_set.h"

namespace oravel {
namespace {

// Runs loading and applying against a real calendar set with open files. Settings are checked in
// the ini file, the name and passwords in the notes of the appointment file, and the registration
// in the node file.
class PreferencesTest : public test::CalendarSetTest {
  protected:
    // A fatal failure inside OpenFileSets only returns from that function. The macro makes SetUp
    // stop as well, so the test body does not run on files that were never opened.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenFileSets()); }

    // A missing note is accepted and reads as an empty text, so a check for "" also covers a note
    // that was never written.
    QString Note(const char* name) {
        QString value;
        EXPECT_LE(engine->VMXReadNote(files.appt, name, value), isam::code::NoRecord)
            << "read, or missing";
        return value;
    }
    // Shares its name with the scope of the setting keys. Both work side by side, since a name in
    // front of :: is looked up among types and namespaces only.
    QString Setting(const SettingKey& key) { return ReadSetting(files.place, key); }
    // The preferences and oldName are passed on as variables that the call may change, and several
    // tests look at them afterwards.
    ApplyResult Apply(Preferences& p) { return ApplyPreferences(files, nodeDir, p, oldName); }
    QStringList NodeKeys() {
        QStringList keys;
        isam::Handle node = isam::kNoHandle;
        // Without a node file the list is empty, which the read-only test uses to show that
        // nothing was registered.
        if (engine->VMXOpen(nodeDir + kNodeSet, 0, isam::Read_Only_Shared, node) != 0) return keys;
        EXPECT_LE(engine->VmxBof(node), isam::code::NoRecord) << "positioned, or empty";
        QString indexKey, key;
        isam::Fields fields;
        while (engine->VMXGet(node, 0, isam::op::Next, QString(), indexKey, key, fields) == 0)
            keys << key;
        EXPECT_EQ(engine->VMXClose(node), isam::code::Ok);
        return keys;
    }

    // Taken when the fixture is constructed, before SetUp runs, so it does not follow a later
    // change of the data directory.
    QString nodeDir = files.place.dataDir;  // the set is its own node
    // The name the set has before a change, as the rename needs it. Applying a new name updates
    // it.
    QString oldName = "Test set";
};

// Changes one preference per case, applies it, and checks both the stored text and what a fresh
// load makes of it.
TEST_F(PreferencesTest, EveryValueIsWrittenToItsSetting) {
    struct Case {
        const char* what;
        std::function<void(Preferences&)> change;
        SettingKey key;
        // The stored text, which follows no common pattern for switches: alarms off is "False",
        // but the top display off is an empty text and inches are "1". That is why the switches
        // have a case for either side.
        QString expected;
    } cases[] = {
        {"alarms off", [](Preferences& p) { p.alarms = false; }, Setting::Alarms, "False"},
        {"alarms on", [](Preferences& p) { p.alarms = true; }, Setting::Alarms, "True"},
        {"lead time", [](Preferences& p) { p.earlyRing = "01:45"; }, Setting::EarlyRing, "01:45"},
        {"time on icon", [](Preferences& p) { p.clock = 1; }, Setting::Clock, "1"},
        {"24 hours", [](Preferences& p) { p.timeStyle = 1; }, Setting::TimeStyle, "1"},
        {"day start", [](Preferences& p) { p.dayStart = 495; }, Setting::DayStart, "495"},
        {"Europe", [](Preferences& p) { p.format = 2; }, Setting::Format, "2"},
        {"yellow", [](Preferences& p) { p.pages = "Yellow"; }, Setting::Pages, "Yellow"},
        {"backup asks", [](Preferences& p) { p.autoBack = "True"; }, Setting::AutoBack, "True"},
        {"backup auto", [](Preferences& p) { p.autoBack = "Auto"; }, Setting::AutoBack, "Auto"},
        {"top on", [](Preferences& p) { p.topDisplay = true; }, Setting::TopDisplay, "True"},
        {"top off", [](Preferences& p) { p.topDisplay = false; }, Setting::TopDisplay, ""},
        {"millimetres", [](Preferences& p) { p.millimeters = true; }, Setting::Measures, "25.4"},
        {"inches", [](Preferences& p) { p.millimeters = false; }, Setting::Measures, "1"},
        {"port", [](Preferences& p) { p.comPort = "COM3"; }, Setting::ComPort, "COM3"},
        {"dial prefix", [](Preferences& p) { p.dialPrefix = "9,"; }, Setting::DialPrefix, "9,"},
        {"pulse", [](Preferences& p) { p.dialType = "Pulse"; }, Setting::DialType, "Pulse"},
        {"area code", [](Preferences& p) { p.areaCode = "416"; }, Setting::AreaCode, "416"},
        {"LD prefix", [](Preferences& p) { p.ldPrefix = "1"; }, Setting::LDPrefix, "1"},
        {"LD suffix", [](Preferences& p) { p.ldSuffix = "#"; }, Setting::LDSuffix, "#"},
        {"TAPI", [](Preferences& p) { p.tapi = true; }, Setting::Tapi, "1"},
        {"modem", [](Preferences& p) { p.tapi = false; }, Setting::Tapi, ""},
        {"modem init", [](Preferences& p) { p.modemInit = "&F"; }, Setting::ModemInit, "&F"},
        {"viewer", [](Preferences& p) { p.viewer = "lowriter"; }, Setting::Viewer, "lowriter"},
        {"refresh", [](Preferences& p) { p.netRefresh = "15"; }, Setting::NetRefresh, "15"},
        {"rollover", [](Preferences& p) { p.rollover = "7"; }, Setting::Rollover, "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded again for each case, so the values written by earlier cases are carried along and
        // written once more unchanged.
        Preferences p = LoadPreferences(files);
        c.change(p);
        EXPECT_TRUE(Apply(p).done) << host.MessageTexts().join("|").toStdString();
        EXPECT_EQ(Setting(c.key), c.expected);
        // Read back, the window shows what was written.
        const Preferences again = LoadPreferences(files);
        // Compares more than the changed field, so a setting that spoils a neighbouring one when
        // written is noticed too.
        EXPECT_EQ(again.alarms, p.alarms);
        EXPECT_EQ(again.earlyRing, p.earlyRing);
        EXPECT_EQ(again.clock, p.clock);
        EXPECT_EQ(again.timeStyle, p.timeStyle);
        EXPECT_EQ(again.dayStart, p.dayStart);
        EXPECT_EQ(again.format, p.format);
        EXPECT_EQ(again.pages, p.pages);
        EXPECT_EQ(again.autoBack, p.autoBack);
        EXPECT_EQ(again.topDisplay, p.topDisplay);
        EXPECT_EQ(again.millimeters, p.millimeters);
        EXPECT_EQ(again.dialType, p.dialType);
        EXPECT_EQ(again.tapi, p.tapi);
        EXPECT_EQ(again.modemInit, p.modemInit);
    }
}

// The ini file starts without these keys, so their order in it is the order of writing. Rollover
// is not among them: ApplyPreferences writes it later, after the password check.
TEST_F(PreferencesTest, FirstGroupIsWrittenInItsOrder) {
    WriteMainSettings(files.place, LoadPreferences(files));
    const ini::IniFile ini = ini::IniFile::Load(files.place.configDir + "/Oravel.ini");
    EXPECT_EQ(ini.keys("Oravel"),
              (QStringList{"TAPI",        "TopDisplay", "Measures",   "Net Refresh", "AreaCode",
                           "Dial-Prefix", "Dial-Type",  "Com Port",   "Early Ring",  "Format",
                           "Time-Style",  "Viewer",     "Clock",      "Day Start",   "Pages",
                           "LDPrefix",    "LDSuffix",   "Modem Init", "AutoBack",    "Alarms"}));
}

// Shows how stored text that is empty, out of range or misspelt is read. The start of day is in
// minutes: empty gives 360, which is 06:00, and 5000 is held at 1439, which is 23:59. Names are
// matched exactly, so "auto", "true" and "yellow" fall back to False, off and White. An unknown
// format becomes 0, and alarms are on unless switched off.
TEST_F(PreferencesTest, LoadingReadsTheSettingsAsTheWindowShowsThem) {
    struct Case {
        SettingKey key;
        QString stored;
        std::function<bool(const Preferences&)> shown;
    } cases[] = {
        {Setting::DayStart, "", [](const Preferences& p) { return p.dayStart == 360; }},
        {Setting::DayStart, "480", [](const Preferences& p) { return p.dayStart == 480; }},
        {Setting::DayStart, "5000", [](const Preferences& p) { return p.dayStart == 1439; }},
        {Setting::Measures, "25.4", [](const Preferences& p) { return p.millimeters; }},
        {Setting::Measures, " 25.4", [](const Preferences& p) { return p.millimeters; }},
        {Setting::Measures, "25", [](const Preferences& p) { return !p.millimeters; }},
        {Setting::AutoBack, "Auto", [](const Preferences& p) { return p.autoBack == "Auto"; }},
        {Setting::AutoBack, "auto", [](const Preferences& p) { return p.autoBack == "False"; }},
        {Setting::AutoBack, "True", [](const Preferences& p) { return p.autoBack == "True"; }},
        {Setting::TopDisplay, "true", [](const Preferences& p) { return !p.topDisplay; }},
        {Setting::Alarms, "False", [](const Preferences& p) { return !p.alarms; }},
        {Setting::Alarms, "", [](const Preferences& p) { return p.alarms; }},
        {Setting::Pages, "yellow", [](const Preferences& p) { return p.pages == "White"; }},
        {Setting::Clock, "1", [](const Preferences& p) { return p.clock == 1; }},
        {Setting::Format, "7", [](const Preferences& p) { return p.format == 0; }},
        {Setting::Tapi, "1", [](const Preferences& p) { return p.tapi; }},
        {Setting::EarlyRing, "00:07", [](const Preferences& p) { return p.earlyRing == "00:07"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key.key) + "=" + c.stored.toStdString());
        // Overwrites only the key of this case; cases for the same key replace each other's value.
        WriteSetting(files.place, c.key, c.stored);
        EXPECT_TRUE(c.shown(LoadPreferences(files)));
    }
}

// 495 minutes are 8 hours and 15 minutes. Style 0 shows them with AM or PM, where minute 0 is
// 12:00 AM, and style 1 shows 24 hours with seconds.
TEST_F(PreferencesTest, DayStartLabelFollowsTheTimeStyle) {
    EXPECT_EQ(DayStartText(495, 0), "08:15 AM");
    EXPECT_EQ(DayStartText(495, 1), "08:15:00");
    EXPECT_EQ(DayStartText(0, 0), "12:00 AM");
    EXPECT_EQ(DayStartText(1439, 1), "23:59:00");
}

// Applying is not all or nothing. The first group of settings is already written when the password
// check stops it, while the rollover, passwords and name come after the check and stay as they
// were.
TEST_F(PreferencesTest, OneBlankPasswordStopsAfterTheSettings) {
    struct Case {
        // A box holds whether a password is stored and the text shown. Loaded(true) is a stored
        // password left alone, while {true, ""} is a stored one that the user has emptied, so it
        // counts as blank.
        PasswordBox write, read;
        // The two texts differ slightly, which tells the cases apart: the first belongs to a blank
        // read password, the second to a blank write password.
        QString message;
    } cases[] = {
        {{false, "QUILL"}, {false, ""}, "One of your passwords is Blank"},
        {{false, ""}, {false, "READER"}, "One of your Passwords if Blank"},
        {PasswordBox::Loaded(true), {true, ""}, "One of your passwords is Blank"},
        {{true, ""}, PasswordBox::Loaded(true), "One of your Passwords if Blank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        host.ClearRecords();
        // Sets a known value that differs from the 3 below, so an early write of the rollover
        // would show.
        WriteSetting(files.place, Setting::Rollover, "100");
        Preferences p = LoadPreferences(files);
        p.writePassword = c.write;
        p.readPassword = c.read;
        p.areaCode = "416";
        p.rollover = "3";
        // A new name is given as well, so the unchanged owner note and oldName prove that the name
        // step was not reached.
        p.setName = "Renamed";
        EXPECT_FALSE(Apply(p).done);
        EXPECT_EQ(host.MessageTexts(), QStringList{c.message});
        EXPECT_EQ(Setting(Setting::AreaCode), "416");  // written before the check
        EXPECT_EQ(Setting(Setting::Rollover), "100");  // not after it
        EXPECT_EQ(Note(kOwnerNote), "Test set");
        EXPECT_EQ(Note(kWritePasswordNote), "");
        EXPECT_EQ(oldName, "Test set");
    }
}

// Both password boxes are empty, which is allowed, so the check on the name is the one that stops.
// The rollover is written by then, the name and the categories are not. A name made of blanks
// counts as empty.
TEST_F(PreferencesTest, BlankSetNameStopsAfterTheRollover) {
    for (const QString& blank : {QString(), QString("   ")}) {
        host.ClearRecords();
        Preferences p = LoadPreferences(files);
        p.setName = blank;
        p.rollover = "12";
        p.categories[0] = "Friends";
        EXPECT_FALSE(Apply(p).done);
        EXPECT_EQ(host.MessageTexts(),
                  QStringList{"Your Calendar Set Name is Blank.  Please Click on 'More Options' "
                              "and assign your Calendar set a Name"});
        EXPECT_EQ(Setting(Setting::Rollover), "12");
        EXPECT_EQ(Note(kOwnerNote), "Test set");
        // The first category was changed, so this file would exist had the categories been
        // reached.
        EXPECT_FALSE(QFile::exists(files.place.dataDir + kCategoryFile));
    }
}

TEST_F(PreferencesTest, PasswordsAreStoredAsHashesAndPlaceholdersKeepThem) {
    Preferences p = LoadPreferences(files);
    // A new set has no passwords: the box is empty and not marked as stored.
    EXPECT_FALSE(p.writePassword.stored);
    EXPECT_EQ(p.writePassword.text, "");
    // Typed in mixed and small letters on purpose, because the checks below match in capitals.
    p.writePassword.text = "Quill";
    p.readPassword.text = "reader";
    ASSERT_TRUE(Apply(p).done);
    const QString write = Note(kWritePasswordNote);
    const QString read = Note(kReadPasswordNote);
    EXPECT_TRUE(write.startsWith("$argon2id$")) << write.toStdString();
    EXPECT_FALSE(write.contains("QUILL", Qt::CaseInsensitive));
    EXPECT_TRUE(PasswordMatches("QUILL", write));
    EXPECT_TRUE(PasswordMatches("READER", read));

    // Opened again, the boxes show the placeholder, never the password or its hash.
    p = LoadPreferences(files);
    EXPECT_TRUE(p.writePassword.stored);
    EXPECT_EQ(p.writePassword.text, kPasswordPlaceholder);
    EXPECT_EQ(p.readPassword.text, kPasswordPlaceholder);
    ASSERT_TRUE(Apply(p).done);
    // The same text as before, not just a hash that still matches. Hashing again would use a new
    // salt and change it, and hashing the placeholder would lose the password.
    EXPECT_EQ(Note(kWritePasswordNote), write);
    EXPECT_EQ(Note(kReadPasswordNote), read);

    // Only the changed box is written.
    p = LoadPreferences(files);
    p.readPassword.text = "OTHER";
    ASSERT_TRUE(Apply(p).done);
    // An identical hash again, so changing the read password left the write password alone.
    EXPECT_EQ(Note(kWritePasswordNote), write);
    EXPECT_TRUE(PasswordMatches("OTHER", Note(kReadPasswordNote)));
    // Applying puts the placeholder back into the box, so a second OK with the same preferences
    // does not treat the typed text as a new password.
    EXPECT_EQ(p.readPassword.text, kPasswordPlaceholder) << "shown as stored after the write";

    // Both emptied: the set is no longer protected.
    p = LoadPreferences(files);
    // Both have to be emptied together; one alone would stop at the check for a blank password.
    p.writePassword.text.clear();
    p.readPassword.text.clear();
    ASSERT_TRUE(Apply(p).done);
    EXPECT_EQ(Note(kWritePasswordNote), "");
    EXPECT_EQ(Note(kReadPasswordNote), "");
    EXPECT_FALSE(LoadPreferences(files).writePassword.stored);
    EXPECT_TRUE(host.Messages().isEmpty()) << host.MessageTexts().join("|").toStdString();
}

// Follows one successful OK through its last steps: the owner note, the entry in the node file and
// the category list.
TEST_F(PreferencesTest, OkWritesTheNameRenamesTheSetAndRewritesTheCategories) {
    Preferences p = LoadPreferences(files);
    ASSERT_EQ(p.setName, "Test set");
    ASSERT_EQ(p.categories.size(), kCategoryNameCount);
    // Blanks in front are removed and the one at the end stays, so the name becomes "Ann's set "
    // in the note, the result and the node file alike.
    p.setName = "  Ann's set ";
    p.categories[0] = "Family";
    p.categories[18] = "Urgent";
    // Index 53 is the last of the 54 lines counted below, so the end of the list is covered.
    p.categories[53] = "Travel";
    const ApplyResult result = Apply(p);
    ASSERT_TRUE(result.done);
    EXPECT_EQ(result.setName, "Ann's set ");
    EXPECT_EQ(Note(kOwnerNote), "Ann's set ");
    // The next rename starts from this name, so it has to follow the note; otherwise the entry
    // under the new name would not be found as the old one.
    EXPECT_EQ(oldName, "Ann's set ");
    EXPECT_EQ(NodeKeys(), QStringList{"Ann's set "});
    const QStringList lines = ReadCategoryList(files.place.dataDir);
    EXPECT_EQ(lines[0], "Family");
    EXPECT_EQ(lines[18], "Urgent");
    EXPECT_EQ(lines[53], "Travel");
    EXPECT_EQ(test::ReadAll(files.place.dataDir + kCategoryFile).count('\n'), 54);

    // A change of letter case only renames nothing in the node file.
    p.setName = "ANN'S SET ";
    ASSERT_TRUE(Apply(p).done);
    EXPECT_EQ(Note(kOwnerNote), "ANN'S SET ");
    // The owner note takes the new spelling, but the node treats both names as equal and keeps its
    // entry.
    EXPECT_EQ(NodeKeys(), QStringList{"Ann's set "});
}

TEST_F(PreferencesTest, ReadOnlySetKeepsItsNameEverywhere) {
    // Opened with the read-only password: every note write fails, without a message.
    EXPECT_EQ(engine->VMXClose(files.appt), isam::code::Ok);
    // Keeps the recorded mode in step with the handle opened on the next line.
    files.dbMode = isam::Read_Only_Shared;
    ASSERT_EQ(engine->VMXOpen(files.place.dataDir + kApptSet, 0, files.dbMode, files.appt), 0);
    Preferences p = LoadPreferences(files);
    p.setName = "Other name";
    p.categories[1] = "Work";
    const ApplyResult result = Apply(p);
    // The failed note write does not stop the rest. The result carries the name the set really
    // has, so a caller must use that and not the text typed.
    ASSERT_TRUE(result.done);
    EXPECT_EQ(result.setName, "Test set");
    EXPECT_EQ(Note(kOwnerNote), "Test set");
    EXPECT_EQ(oldName, "Test set");
    // The rename in the node depends on the note having been written. Otherwise messages would be
    // filed under a name that the set does not carry.
    EXPECT_TRUE(NodeKeys().isEmpty()) << "the node keeps no name the set does not have";
    // The categories live in a file of their own in the data directory and not in a note, so they
    // are saved even for a read-only set.
    EXPECT_EQ(ReadCategoryList(files.place.dataDir)[1], "Work");
    EXPECT_TRUE(host.Messages().isEmpty());
}

// The prefix is found in any letter case and removed wherever it occurs, with the rest of the
// command kept. Removal has to repeat: in "AATT&F", taking out the inner AT joins the outer
// letters into a new one, AT&F, which must go too and leaves &F.
TEST_F(PreferencesTest, ModemCommandLosesOnlyItsAtPrefixes) {
    EXPECT_FALSE(HasAtCommand("&F S7=60"));
    EXPECT_TRUE(HasAtCommand("atz"));
    EXPECT_EQ(WithoutAtCommands("ATZ"), "Z");
    EXPECT_EQ(WithoutAtCommands("at&F ATS7=60"), "&F S7=60");
    EXPECT_EQ(WithoutAtCommands("AATT&F"), "&F");
}

}  // namespace
}  // namespace oravel
