// The access rights of what the program makes, under the common umask 022: private to the
// user, or inside a directory shared with a group that directory's group access and no more;
// a file that exists keeps its rights, also when it is rebuilt.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>

#include "platform/fs/file_modes.h"
#include "platform/host/scripted_host.h"
#include "platform/isam/isam.h"
#include "store/access.h"
#include "store/calendar_set_open.h"
#include "store/calendar_sets.h"
#include "store/node_rename.h"
#include "store/records.h"
#include "store/settings.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

namespace code = isam::code;

// The mode bits as the file system has them, read here rather than through the code under test.
unsigned ModeOf(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return 0xFFFFFFFFu;
    return static_cast<unsigned>(st.st_mode) & 07777u;
}

QString Octal(unsigned mode) { return QString::number(mode, 8); }

class FileAccess : public ::testing::Test {
  protected:
    void SetUp() override { oldMask_ = ::umask(022); }
    void TearDown() override { ::umask(oldMask_); }

    // A directory of the scratch directory with exactly `mode`.
    QString DirectoryWithMode(const QString& name, unsigned mode) {
        const QString path = dir.file(name);
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        EXPECT_EQ(Octal(ModeOf(path)), Octal(mode)) << "the test needs this mode";
        return path;
    }

    // Every regular file of `directory` with its mode, as "name mode" lines.
    static QStringList FileModes(const QString& directory) {
        QStringList lines;
        for (const QString& name : QDir(directory).entryList(QDir::Files | QDir::Hidden))
            lines << name + " " + Octal(ModeOf(directory + "/" + name));
        return lines;
    }
    static QStringList AllWith(const QStringList& names, unsigned mode) {
        QStringList lines;
        for (const QString& name : names) lines << name + " " + Octal(mode);
        return lines;
    }

    test::TempDir dir;
    std::unique_ptr<isam::Engine> engine = isam::CreateSqliteEngine();
    ScriptedHost host;

  private:
    mode_t oldMask_ = 0;
};

TEST_F(FileAccess, ANewSetIsPrivateOrTakesTheGroupAccessOfItsSharedParent) {
    const struct {
        const char* name;
        unsigned parent;
        unsigned directories;
        unsigned files;
    } cases[] = {
        {"a home directory", 0755, 0700, 0600},
        {"a group-writable share", 0770, 0770, 0660},
        {"a set-group-ID share the group writes", 02770, 02770, 0660},
        {"a set-group-ID share the group reads", 02750, 02750, 0640},
        {"a directory open to everyone", 01777, 0700, 0600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString parent = DirectoryWithMode(c.name, c.parent);
        const QString setDir = parent + "/office/ann";
        ASSERT_TRUE(MakeDirectories(setDir));
        EXPECT_EQ(Octal(ModeOf(parent + "/office")), Octal(c.directories));
        EXPECT_EQ(Octal(ModeOf(setDir)), Octal(c.directories));

        CalendarFiles files(*engine, host);
        files.place.configDir = dir.file("config");
        host.QueueInput("Ann's Data");
        ASSERT_EQ(OpenCalendarSet(files, setDir, {}).code, code::Ok);
        // While the set is open the engine's logs are there as well; they follow the database.
        const QStringList made = FileModes(setDir);
        for (const char* set : {kApptSet, kTodoSet, kPhoneSet, kYPhoneSet})
            EXPECT_TRUE(made.contains(QString(set) + ".isd " + Octal(c.files))) << set;
        EXPECT_EQ(made, AllWith(QDir(setDir).entryList(QDir::Files | QDir::Hidden), c.files));
        CloseCalendarSet(files);
        EXPECT_EQ(FileModes(setDir),
                  AllWith(QDir(setDir).entryList(QDir::Files | QDir::Hidden), c.files));

        // The node file of the shared directory is made for the group as well.
        isam::Handle node = isam::kNoHandle;
        ASSERT_EQ(OpenNodeFile({*engine, host, NormalizeDir(parent), NormalizeDir(setDir)}, node),
                  code::Ok);
        EXPECT_EQ(engine->VMXClose(node), isam::code::Ok);
        EXPECT_EQ(Octal(ModeOf(parent + "/node.isd")), Octal(c.files));
    }
}

TEST_F(FileAccess, TheConfigurationIsPrivateAndKeepsRightsGivenLater) {
    const QString home = DirectoryWithMode("home", 0755);
    SettingsPlace place;
    place.configDir = home + "/.config/oravel";
    WriteSetting(place, Setting::Pages, "Yellow");
    ASSERT_TRUE(WriteFilterList(place.configDir, {"Ann\t/home/ann/"}));
    ASSERT_TRUE(WriteWinIni("windows", "device", "Printer,driver,port", place.configDir));

    EXPECT_EQ(Octal(ModeOf(home + "/.config")), "700");
    EXPECT_EQ(Octal(ModeOf(place.configDir)), "700");
    EXPECT_EQ(FileModes(place.configDir),
              QStringList({"Filters.lst 600", "Oravel.ini 600", "win.ini 600"}));

    // Rights the user gives a file stay when it is written again.
    const QString ini = place.configDir + "/Oravel.ini";
    ASSERT_EQ(::chmod(QFile::encodeName(ini).constData(), 0640), 0);
    WriteSetting(place, Setting::Pages, "White");
    EXPECT_EQ(ReadSetting(place, Setting::Pages), "White");
    EXPECT_EQ(Octal(ModeOf(ini)), "640");
}

// Bringing an older appointment file up to date writes a new file in its place; it keeps the
// rights of the file it replaces.
TEST_F(FileAccess, ARebuiltFileKeepsTheRightsOfTheOneItReplaces) {
    const QString setDir = NormalizeDir(DirectoryWithMode("set", 0750));
    const QString appt = setDir + kApptSet;
    ASSERT_EQ(engine->VMXCreate(appt, 125, 8192, 0, 0, kApptFormat), code::Ok);
    isam::Handle h = isam::kNoHandle;
    ASSERT_EQ(engine->VMXOpen(appt, 0, isam::Read_Write_Exclusive, h), code::Ok);
    ASSERT_EQ(engine->VMXWriteNote(h, kVersionNote, "4.6"), code::Ok);
    ASSERT_EQ(engine->VMXClose(h), code::Ok);
    for (const QString& file : engine->FileSetFiles(appt))
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);

    CalendarFiles files(*engine, host);
    files.place.dataDir = setDir;
    host.QueueAnswer(Answer::Yes);  // "May we update these files for you now?"
    ASSERT_EQ(OpenOrCreate(files, appt, files.appt, kApptFormat), code::Ok);
    QString version;
    ASSERT_EQ(engine->VMXReadNote(files.appt, kVersionNote, version), code::Ok);
    EXPECT_EQ(version, kDataVersion) << "the file was rebuilt";
    for (const QString& file : engine->FileSetFiles(appt))
        EXPECT_EQ(Octal(ModeOf(file)), "640") << file.toStdString();
    EXPECT_EQ(engine->VMXClose(files.appt), isam::code::Ok);
}

}  // namespace
}  // namespace oravel
