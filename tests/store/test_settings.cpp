// ReadSetting and WriteSetting over the four settings files: which file a selector reaches,
// what a read returns, and the stand-ins for "win.ini" and "system.ini".
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <optional>

#include "platform/ini/ini_file.h"
#include "store/records.h"
#include "store/settings.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

using test::ReadAll;
using test::WriteAll;

QStringList FilesIn(const QString& dir) {
    return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Sets environment variables for one scope and puts the old values back.
class ScopedEnv {
  public:
    void set(const char* name, const QByteArray& value) {
        saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~ScopedEnv() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->wasSet) {
                qputenv(it->name, it->value);
            } else {
                qunsetenv(it->name);
            }
        }
    }

  private:
    struct Saved {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    std::vector<Saved> saved_;
};

class Settings : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(root.path()).mkpath("data"));
        ASSERT_TRUE(QDir(root.path()).mkpath("yellow"));
        // The configuration directory does not exist yet: the first write creates it.
        place.configDir = root.file("config/oravel");
        place.dataDir = root.file("data/");
        place.yellowDir = root.file("yellow/");
    }
    QString config() const { return root.file("config/oravel"); }
    QString data() const { return root.file("data"); }
    QString yellow() const { return root.file("yellow"); }

    test::TempDir root;
    SettingsPlace place;
};

TEST_F(Settings, EachSelectorReachesItsFileAndSection) {
    struct Case {
        int selector;
        int shownBook;
        bool yellowDirSet;
        QString file;
        const char* section;
    };
    const Case cases[] = {
        {SettingsFile::Oravel, 1, true, config() + "/Oravel.ini", "Oravel"},
        {SettingsFile::Oravel, 2, true, config() + "/Oravel.ini", "Oravel"},
        {SettingsFile::Options, 1, true, data() + "/OPTIONS.ISS", "Oravel"},
        {SettingsFile::Options, 2, true, yellow() + "/OPTIONS.ISS", "Oravel"},
        {SettingsFile::Options, 2, false, data() + "/OPTIONS.ISS", "Oravel"},
        {SettingsFile::Network, 2, true, data() + "/Network.ini", "Network"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SettingsPlace at = place;
        at.shownBook = c.shownBook;
        if (!c.yellowDirSet) at.yellowDir.clear();
        const QString key = QStringLiteral("Key %1").arg(n);
        const QString value = QStringLiteral("Value %1").arg(n);
        ++n;
        WriteSetting(at, key, value, c.selector);
        EXPECT_EQ(ini::ReadIniValue(c.file, QString::fromLatin1(c.section), key), value)
            << c.file.toStdString() << " " << c.selector;
        EXPECT_EQ(ReadSetting(at, key, "missing", c.selector), value);
    }
    // New files carry exactly these names, and nothing else was written anywhere.
    EXPECT_EQ(FilesIn(config()), QStringList{"Oravel.ini"});
    EXPECT_EQ(FilesIn(data()), (QStringList{"Network.ini", "OPTIONS.ISS"}));
    EXPECT_EQ(FilesIn(yellow()), QStringList{"OPTIONS.ISS"});
}

TEST_F(Settings, TheShownBookChoosesTheOptionsAtEachCall) {
    WriteAll(data() + "/OPTIONS.ISS", "[Oravel]\r\nPLabel1=Birthday\r\nRollover=30\r\n");
    WriteAll(yellow() + "/OPTIONS.ISS", "[Oravel]\r\nPLabel1=Account\r\n");
    const SettingKey& label1 = Setting::PLabel[0];
    const SettingKey& label6 = Setting::PLabel[5];

    place.shownBook = kWhitePages;
    EXPECT_EQ(ReadSetting(place, label1), "Birthday");
    EXPECT_EQ(ReadSetting(place, Setting::Rollover), "30");
    place.shownBook = kYellowPages;
    EXPECT_EQ(ReadSetting(place, label1), "Account");
    EXPECT_EQ(ReadSetting(place, Setting::Rollover), "100");
    EXPECT_EQ(ReadSetting(place, label6), "User Definable");

    WriteSetting(place, label6, "Region");
    WriteSetting(place, Setting::Rollover, " 7");
    EXPECT_EQ(ReadSetting(place, label6), "Region");
    EXPECT_EQ(ReadSetting(place, Setting::Rollover), "7");  // blanks go, as with the profile
    place.shownBook = kWhitePages;
    EXPECT_EQ(ReadSetting(place, label6), "User Definable");
    EXPECT_EQ(ReadAll(data() + "/OPTIONS.ISS"), "[Oravel]\r\nPLabel1=Birthday\r\nRollover=30\r\n");
    EXPECT_EQ(ReadAll(yellow() + "/OPTIONS.ISS"),
              "[Oravel]\r\nPLabel1=Account\r\nPLabel6=Region\r\nRollover= 7\r\n");
}

TEST_F(Settings, ReadsWhatTheProfileBufferHolds) {
    const QString eighty(80, u'a');
    struct Case {
        const char* name;
        std::optional<QByteArray> stored;  // line under [Oravel] in "Oravel.ini"
        QString fallback;
        QString expected;
    };
    const Case cases[] = {
        {"written empty is empty", "TopDisplay=", "False", ""},
        {"missing gives the fallback", std::nullopt, "False", "False"},
        {"80 characters whole", "TopDisplay=" + eighty.toUtf8(), "", eighty},
        {"81 characters cut", "TopDisplay=" + eighty.toUtf8() + "b", "", eighty},
        {"300 characters cut", "TopDisplay=" + QByteArray(300, 'a'), "", eighty},
        {"cut counts characters, not bytes", "TopDisplay=" + QString(90, u'ä').toUtf8(), "",
         QString(80, u'ä')},
        {"never half a character", "TopDisplay=" + QString(79, u'a').toUtf8() + "\xF0\x9F\x93\x85",
         "", QString(79, u'a')},
        {"up to the first zero", QByteArray("TopDisplay=ab\0cd", 16), "", "ab"},
        {"long fallback cut", std::nullopt, eighty + "zz", eighty},
        {"fallback loses trailing blanks", std::nullopt, " x  ", " x"},
    };
    const QString path = config() + "/Oravel.ini";
    ASSERT_TRUE(QDir().mkpath(config()));
    for (const Case& c : cases) {
        QFile::remove(path);
        if (c.stored) WriteAll(path, "[Oravel]\n" + *c.stored + "\n");
        EXPECT_EQ(ReadSetting(place, "TopDisplay", c.fallback, SettingsFile::Oravel), c.expected)
            << c.name;
    }

    // Written through WriteSetting: the file keeps all of it, the read returns 80.
    WriteSetting(place, Setting::ReportHeader, eighty + "bcd");
    EXPECT_EQ(ini::ReadIniValue(path, "Oravel", "Report Header"), eighty + "bcd");
    EXPECT_EQ(ReadSetting(place, Setting::ReportHeader), eighty);
    WriteSetting(place, Setting::TopDisplay, "");
    EXPECT_EQ(ReadSetting(place, Setting::TopDisplay), "");
}

TEST_F(Settings, MissingPlacesGiveTheFallbackAndWritesThereAreSilent) {
    for (const SettingKey& setting : {Setting::DayStart, Setting::Rollover, Setting::LanAdmin}) {
        EXPECT_EQ(ReadSetting(place, setting), QString::fromLatin1(setting.fallback));
    }
    EXPECT_EQ(ReadSetting(place, ToolDescriptionKey(0), "", SettingsFile::Programs), "");
    // AutoBack: both fallbacks the readers pass mean "no backup".
    for (const char* fallback : {"false", "False"}) {
        const QString value = ReadSetting(place, "AutoBack", fallback, SettingsFile::Oravel);
        EXPECT_TRUE(value != "True" && value != "Auto") << fallback;
    }

    // Unknown selectors read the fallback and write nothing.
    for (const int selector : {-1, 4, 99}) {
        WriteSetting(place, "Pages", "Yellow", selector);
        EXPECT_EQ(ReadSetting(place, "Pages", "White", selector), "White");
    }
    EXPECT_FALSE(QDir(config()).exists());
    EXPECT_TRUE(FilesIn(data()).isEmpty());

    // A data directory that is gone: nothing written, nothing created, no complaint.
    SettingsPlace gone = place;
    gone.dataDir = root.file("gone/");
    WriteSetting(gone, Setting::LanAdmin, "False");
    WriteSetting(gone, Setting::Rollover, "5");
    EXPECT_FALSE(QDir(root.file("gone")).exists());
    EXPECT_EQ(ReadSetting(gone, Setting::LanAdmin), "True");
}

TEST_F(Settings, FilesAreFoundInAnyLetterCase) {
    ASSERT_TRUE(QDir().mkpath(config()));
    struct Case {
        QString file;
        const char* content;
        int selector;
    };
    const Case cases[] = {
        {config() + "/ORAVEL.INI", "[oravel]\nday start=420\n", SettingsFile::Oravel},
        {data() + "/options.iss", "[ORAVEL]\nDAY START=420\n", SettingsFile::Options},
        {data() + "/programs.INI", "[programs]\nDay Start=420\n", SettingsFile::Programs},
        {data() + "/network.ini", "[network]\nDay start=420\n", SettingsFile::Network},
    };
    for (const Case& c : cases) {
        WriteAll(c.file, c.content);
        EXPECT_EQ(ReadSetting(place, "Day Start", "360", c.selector), "420")
            << c.file.toStdString();
        WriteSetting(place, "Day Start", "480", c.selector);
        const bool writable = c.selector != SettingsFile::Programs;
        EXPECT_EQ(ReadSetting(place, "Day Start", "360", c.selector), writable ? "480" : "420");
    }
    // Written in place: no second file beside the old one.
    EXPECT_EQ(FilesIn(config()), QStringList{"ORAVEL.INI"});
    EXPECT_EQ(FilesIn(data()), (QStringList{"network.ini", "options.iss", "programs.INI"}));
    EXPECT_EQ(ReadAll(data() + "/options.iss"), "[ORAVEL]\nDAY START=480\n");
}

TEST_F(Settings, ProgramsIniIsReadButNeverWritten) {
    const QByteArray tools = "[Programs]\n0Description=Editor\n0CommandLine=kate\n";
    WriteAll(data() + "/Programs.ini", tools);
    EXPECT_EQ(ReadSetting(place, ToolDescriptionKey(0), "", SettingsFile::Programs), "Editor");
    EXPECT_EQ(ReadSetting(place, ToolCommandLineKey(0), "", SettingsFile::Programs), "kate");
    EXPECT_EQ(ReadSetting(place, ToolWorkingDirectoryKey(0), "", SettingsFile::Programs), "");
    WriteSetting(place, ToolDescriptionKey(0), "Changed", SettingsFile::Programs);
    WriteSetting(place, ToolDescriptionKey(20), "New", SettingsFile::Programs);
    EXPECT_EQ(ReadAll(data() + "/Programs.ini"), tools);

    QFile::remove(data() + "/Programs.ini");
    WriteSetting(place, ToolDescriptionKey(1), "New", SettingsFile::Programs);
    EXPECT_TRUE(FilesIn(data()).isEmpty());
    EXPECT_EQ(ToolWorkingDirectoryKey(20), "20WorkingDirectory");
}

TEST_F(Settings, ConfigDirectoryFollowsTheEnvironment) {
    struct Case {
        QByteArray oravel, xdg, home;
        QString expected;
    };
    const Case cases[] = {
        {"/srv/cfg", "/x", "/home/u", "/srv/cfg/"},
        {"/srv/cfg/", "/x", "/home/u", "/srv/cfg/"},
        {QByteArray(), "/x", "/home/u", "/x/oravel/"},
        {"", "/x", "/home/u", "/x/oravel/"},
        {QByteArray(), QByteArray(), "/home/u", "/home/u/.config/oravel/"},
        {QByteArray(), "relative", "/home/u", "/home/u/.config/oravel/"},
    };
    for (const Case& c : cases) {
        ScopedEnv env;
        env.set("ORAVEL_CONFIG_DIR", c.oravel);
        env.set("XDG_CONFIG_HOME", c.xdg);
        env.set("HOME", c.home);
        EXPECT_EQ(ConfigDirectory(), c.expected)
            << c.oravel.constData() << "|" << c.xdg.constData();
    }

    // An empty configuration directory in the place means this one; an empty data directory
    // means the configuration directory too, as a bare file name does for the profile.
    ScopedEnv env;
    env.set("ORAVEL_CONFIG_DIR", root.file("env/deep").toUtf8());
    SettingsPlace bare;
    WriteSetting(bare, Setting::Pages, "Yellow");
    WriteSetting(bare, Setting::LanNodePath, "");
    EXPECT_EQ(FilesIn(root.file("env/deep")), (QStringList{"Network.ini", "Oravel.ini"}));
    EXPECT_EQ(ReadSetting(bare, Setting::Pages), "Yellow");
    EXPECT_EQ(ReadSetting(bare, Setting::LanNodePath), "");
}

TEST_F(Settings, WinIniAndSystemIniStandIns) {
    const QString dir = config();
    EXPECT_EQ(ReadWinIni("windows", "device", dir), "unknown");
    EXPECT_EQ(ReadSystemIni("boot.description", "display.drv", dir), "unknown");
    EXPECT_TRUE(WinIniKeys("devices", dir).isEmpty());

    ASSERT_TRUE(WriteWinIni("windows", "device", "Office,CUPS,ipp", dir));
    EXPECT_EQ(FilesIn(dir), QStringList{"win.ini"});
    EXPECT_EQ(ReadWinIni("Windows", "Device", dir), "Office,CUPS,ipp");
    ASSERT_TRUE(WriteWinIni("windows", "device", "", dir));
    EXPECT_EQ(ReadWinIni("windows", "device", dir), "unknown");

    QFile::remove(dir + "/win.ini");
    WriteAll(dir + "/WIN.INI", "[devices]\nOffice=CUPS,ipp\nLabel=CUPS,usb\n[windows]\n");
    WriteAll(dir + "/System.ini", "[boot.description]\ndisplay.drv=X11\nnetwork.drv=\n");
    EXPECT_EQ(WinIniKeys("devices", dir), (QStringList{"Office", "Label"}));
    EXPECT_EQ(ReadSystemIni("boot.description", "display.drv", dir), "X11");
    EXPECT_EQ(ReadSystemIni("boot.description", "network.drv", dir), "unknown");
}

}  // namespace
}  // namespace oravel
