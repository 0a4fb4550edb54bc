// The INI reader and writer: what the profile functions would read from odd files, which
// lines a write touches, and that a failed write leaves the old file alone.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <optional>

#include "platform/ini/ini_file.h"
#include "support/temp_dir.h"

namespace oravel::ini {
namespace {

using test::ReadAll;
using test::WriteAll;

// Parses and edits INI content in memory first, through IniFile, and then works on real files in a
// temporary directory through ReadIniValue and WriteIniValue. The table rows carry a name that is
// printed on failure, and an expected nullopt means the key is absent, which is not the same as
// present with an empty value. The disk tests add what memory cannot show: new files, writes that
// fail partway, leftovers in the directory and files above the size limit.
struct ReadCase {
    const char* name;
    QByteArray content;
    const char* section;
    const char* key;
    std::optional<QString> expected;
};

TEST(IniRead, FindsWhatTheProfileFunctionsWouldFind) {
    // Far longer than a typical line buffer: a reader that cut the line would lose the end of k or
    // miss the key on the next line.
    const QByteArray longValue(100000, 'x');
    // Rows with zero bytes pass a length, since a plain literal would end at the first zero:
    // "[S]", "k=ab" and "cd" with two newlines and the zero make 12 bytes. Literals are split
    // after \xDF and \x9F because the following e is itself a hex digit and would be drawn into
    // the escape.
    const ReadCase cases[] = {
        {"plain", "[Oravel]\nDay Start=480\n", "Oravel", "Day Start", "480"},
        {"names ignore case", "[ORAVEL]\nday start=480\n", "oravel", "DAY START", "480"},
        {"blanks around everything", "  [ Oravel ]  \n\t Day Start \t=  480 \t\n", "Oravel",
         "Day Start", "480"},
        {"blanks around the asked names", "[Oravel]\nPages=Yellow\n", " Oravel ", " Pages ",
         "Yellow"},
        {"double quotes dropped", "[S]\nk=\"  a b  \"\n", "S", "k", "  a b  "},
        {"single quotes dropped", "[S]\nk='x'\n", "S", "k", "x"},
        {"unpaired quote kept", "[S]\nk=\"x\n", "S", "k", "\"x"},
        {"empty value is present", "[Oravel]\nTopDisplay=\n", "Oravel", "TopDisplay", ""},
        {"value holds =", "[S]\nk=a=b\n", "S", "k", "a=b"},
        {"value holds ; and ]", "[S]\nk=x ; y ]\n", "S", "k", "x ; y ]"},
        {"first key wins", "[S]\nk=1\nK=2\n", "S", "k", "1"},
        {"first section wins", "[S]\na=1\n[s]\na=2\nb=3\n", "S", "b", std::nullopt},
        {"later section separate", "[S]\na=1\n[T]\nb=2\n", "S", "b", std::nullopt},
        {"keys before a section ignored", "k=1\n[S]\n", "S", "k", std::nullopt},
        {"comment is no key", "[S]\n;k=1\n", "S", ";k", std::nullopt},
        {"line without = is no key", "[S]\nk\nk=2\n", "S", "k", "2"},
        {"broken header keeps the section", "[S]\n[T\nk=1\n", "S", "k", "1"},
        {"text after ] ignored", "[S] ; note\nk=1\n", "S", "k", "1"},
        {"missing section", "[S]\nk=1\n", "T", "k", std::nullopt},
        {"missing key", "[S]\nk=1\n", "S", "j", std::nullopt},
        {"empty section name not asked", "[]\nk=1\n", "", "k", std::nullopt},
        {"no final newline", "[S]\nk=last", "S", "k", "last"},
        {"CR LF", "[S]\r\nk=v\r\nj=w\r\n", "S", "j", "w"},
        {"lone CR in value", "[S]\nk=a\rb\n", "S", "k", "a\rb"},
        {"Ctrl-Z at the end", "[S]\nk=v\x1a", "S", "k", "v"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "v"},
        {"UTF-8 value",
         "[S]\nk=Stra\xC3\x9F"
         "e\n",
         "S", "k", QStringLiteral("Straße")},
        {"Latin-1 line",
         "[S]\nk=Stra\xDF"
         "e\n",
         "S", "k", QStringLiteral("Straße")},
        {"zero bytes kept in value", QByteArray("[S]\nk=ab\0cd\n", 12), "S", "k",
         QString::fromLatin1("ab\0cd", 5)},
        {"binary garbage around", QByteArray("\x00\xff\xfe[\x01\n[S]\n\xff=\x00\nk=v\n", 18), "S",
         "k", "v"},
        {"very long line", "[S]\nk=" + longValue + "\nj=after\n", "S", "j", "after"},
        {"very long value", "[S]\nk=" + longValue, "S", "k", QString::fromLatin1(longValue)},
        {"empty file", "", "S", "k", std::nullopt},
    };
    for (const ReadCase& c : cases) {
        // The first match decides, for sections and for keys: when a second [s] holds b, the
        // search still ends in the first [S] and finds nothing. A line that is not valid UTF-8 is
        // read as Latin-1, so a lone DF and the pair C3 9F both give ß.
        const IniFile file = IniFile::FromBytes(c.content);
        EXPECT_EQ(file.value(QString::fromUtf8(c.section), QString::fromUtf8(c.key)), c.expected)
            << c.name;
    }
}

TEST(IniRead, ListsSectionsAndKeysOnce) {
    const IniFile file =
        IniFile::FromBytes("x=0\n[devices]\nHP=a\nhp=b\nEpson=c\n[Other]\n[DEVICES]\nLate=d\n");
    // Names keep the spelling of their first appearance. The second [DEVICES] is not merged, so
    // its key Late is missing from the list below.
    EXPECT_EQ(file.sections(), (QStringList{"devices", "Other"}));
    EXPECT_EQ(file.keys("Devices"), (QStringList{"HP", "Epson"}));
    EXPECT_TRUE(file.keys("Missing").isEmpty());
}

// Both before and after hold the whole file, so a byte changed anywhere else fails the row.
struct WriteCase {
    const char* name;
    QByteArray before;
    const char* section;
    const char* key;
    QString value;
    QByteArray after;
};

TEST(IniWrite, ChangesOnlyTheLineOfTheKey) {
    // A new key goes right after the last key of its section, ahead of trailing comments and blank
    // lines, and takes over the file's line ending. A new section is set off by a blank line
    // unless one is already there. CR and LF in a value each become a blank, so "a\r\n[T]\nb" is
    // stored as "a  [T] b"; written as they are, they would open a section T.
    const WriteCase cases[] = {
        {"replace in place", "; top\n[Oravel]\nA=1\nDay Start=360\nB=2\n\n[Other]\nDay Start=9\n",
         "Oravel", "Day Start", "480",
         "; top\n[Oravel]\nA=1\nDay Start=480\nB=2\n\n[Other]\nDay Start=9\n"},
        {"keeps spelling and spacing", "[ORAVEL]\n  day start = 360  \n", "Oravel", "Day Start",
         "480", "[ORAVEL]\n  day start = 480\n"},
        {"first duplicate replaced", "[S]\nk=1\nk=2\n", "S", "k", "3", "[S]\nk=3\nk=2\n"},
        {"first section written", "[S]\na=1\n[s]\nk=2\n", "S", "k", "3",
         "[S]\na=1\nk=3\n[s]\nk=2\n"},
        {"added after the last key", "[S]\na=1\n; c\n\n[T]\nb=2\n", "S", "k", "v",
         "[S]\na=1\nk=v\n; c\n\n[T]\nb=2\n"},
        {"added under a header without keys", "[S]\n\n[T]\n", "S", "k", "v", "[S]\nk=v\n\n[T]\n"},
        {"section appended", "[T]\nb=2\n", "S", "k", "v", "[T]\nb=2\n\n[S]\nk=v\n"},
        {"appended after a blank line", "[T]\n\n", "S", "k", "v", "[T]\n\n[S]\nk=v\n"},
        {"empty file", "", "S", "k", "v", "[S]\nk=v\n"},
        {"no final newline, key", "[S]\na=1", "S", "k", "v", "[S]\na=1\nk=v\n"},
        {"no final newline, section", "[T]", "S", "k", "v", "[T]\n\n[S]\nk=v\n"},
        {"CR LF kept for new lines", "[S]\r\na=1\r\n", "S", "k", "v", "[S]\r\na=1\r\nk=v\r\n"},
        {"CR LF section appended", "[T]\r\n", "S", "k", "v", "[T]\r\n\r\n[S]\r\nk=v\r\n"},
        {"empty value", "[Oravel]\nTopDisplay=True\n", "Oravel", "TopDisplay", "",
         "[Oravel]\nTopDisplay=\n"},
        {"line breaks become blanks", "[S]\n", "S", "k", "a\r\n[T]\nb", "[S]\nk=a  [T] b\n"},
        {"zero ends the value", "[S]\n", "S", "k", QString::fromLatin1("ab\0[T]", 6),
         "[S]\nk=ab\n"},
        {"other lines byte for byte",
         "\xEF\xBB\xBF[S]\nname=Stra\xDF"
         "e\n\xff\xfe junk\nk=1\n",
         "S", "k", QStringLiteral("Straße"),
         "\xEF\xBB\xBF[S]\nname=Stra\xDF"
         "e\n\xff\xfe junk\nk=Stra\xC3\x9F"
         "e\n"},
        {"keys before a section untouched", "k=1\n[S]\n", "S", "k", "2", "k=1\n[S]\nk=2\n"},
    };
    for (const WriteCase& c : cases) {
        const QString section = QString::fromUtf8(c.section);
        const QString key = QString::fromUtf8(c.key);
        IniFile file = IniFile::FromBytes(c.before);
        ASSERT_TRUE(file.setValue(section, key, c.value)) << c.name;
        EXPECT_EQ(file.toBytes(), c.after) << c.name;
        // The file as changed in memory reads like the bytes it writes.
        EXPECT_EQ(file.value(section, key), IniFile::FromBytes(c.after).value(section, key))
            << c.name;
    }
}

TEST(IniWrite, RefusesNamesThatWouldBreakTheFile) {
    const QString zero(QChar(0));
    // Each name would read back as something else: "a]b" ends the header early, "a=b" becomes key
    // a, "[k" looks like a header and ";k" like a comment.
    const QString sections[] = {"", "  ", "a]b", "a\nb", "a" + zero};
    const QString keys[] = {"", " ", "a=b", "[k", ";k", "a\rb", "a" + zero};
    const QByteArray before = "[S]\nk=1\n";
    for (const QString& section : sections) {
        IniFile file = IniFile::FromBytes(before);
        EXPECT_FALSE(file.setValue(section, "k", "v")) << section.toStdString();
        EXPECT_EQ(file.toBytes(), before);
    }
    for (const QString& key : keys) {
        IniFile file = IniFile::FromBytes(before);
        EXPECT_FALSE(file.setValue("S", key, "v")) << key.toStdString();
        EXPECT_EQ(file.toBytes(), before);
    }
}

TEST(IniFileOnDisk, CreatesRewritesAndReadsBack) {
    test::TempDir dir;
    const QString path = dir.file("Oravel.ini");
    // A file that does not exist reads as an absent key; the first write then creates it.
    EXPECT_EQ(ReadIniValue(path, "Oravel", "Pages"), std::nullopt);
    ASSERT_TRUE(WriteIniValue(path, "Oravel", "Pages", "Yellow"));
    ASSERT_TRUE(WriteIniValue(path, "Oravel", "Alarms", "False"));
    // Differs from the first key in case alone, so it must replace that line in place and leave
    // its spelling, "Pages", as it was.
    ASSERT_TRUE(WriteIniValue(path, "Oravel", "pages", "White"));
    EXPECT_EQ(ReadAll(path), "[Oravel]\nPages=White\nAlarms=False\n");
    EXPECT_EQ(ReadIniValue(path, "oravel", "PAGES"), "White");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Oravel.ini"});
}

TEST(IniFileOnDisk, AFailedWriteLeavesTheOldFile) {
    test::TempDir dir;
    const QString path = dir.file("Oravel.ini");
    const QByteArray before = "; keep me\n[Oravel]\nPages=White\n";
    WriteAll(path, before);

    // The disk fills up halfway through the new content: the write must fail and the old file
    // must stay whole (files are limited in size for this process, which works as root too).
    {
        struct rlimit old {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        struct rlimit small = old;
        // The old content is 31 bytes and fits, while the new one needs more than 200, so writing
        // breaks off inside it. Lowering just the soft limit lets it be raised again without
        // privileges.
        small.rlim_cur = 64;
        // By default this signal ends the process; ignored, the write past the limit returns an
        // error that the code can handle. It has to be set before the limit takes effect.
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = WriteIniValue(path, "Oravel", "Viewer", QString(200, u'v'));
        // The limit holds for the whole process, so it is lifted before any check might write a
        // report to a file.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, previous);
        EXPECT_FALSE(written);
    }
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Oravel.ini"});

    // A directory nothing can be created in.
    const QString blocker = dir.file("not-a-dir");
    // A plain file where a directory is needed stops root as well, which permission bits would
    // not.
    WriteAll(blocker, "plain file");
    EXPECT_FALSE(WriteIniValue(blocker + "/Oravel.ini", "Oravel", "Pages", "White"));

    // Something at the path that cannot be read as a file is never replaced.
    ASSERT_TRUE(QDir(dir.path()).mkdir("Network.ini"));
    EXPECT_FALSE(WriteIniValue(dir.file("Network.ini"), "Network", "LAN Admin", "False"));
    EXPECT_TRUE(QFileInfo(dir.file("Network.ini")).isDir());

    // A read-only directory (root may write anyway; then there is nothing to see).
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    // Asks the system whether the directory is really closed to this user, since the permission
    // bits alone do not bind root.
    if (access(dir.path().toLocal8Bit().constData(), W_OK) != 0) {
        EXPECT_FALSE(WriteIniValue(path, "Oravel", "Pages", "Yellow"));
        EXPECT_EQ(ReadAll(path), before);
    }
    // Entries cannot be removed from a directory without write permission, so it is given back
    // before dir goes out of scope.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(IniFileOnDisk, OversizedFileIsReadButNeverRewritten) {
    test::TempDir dir;
    const QString path = dir.file("big.ini");
    QByteArray content = "[S]\nk=v\n";
    // The padding alone is as long as the limit, so late lies beyond it while k stands in the
    // first 8 bytes. The semicolons make it one long comment line.
    content += QByteArray(kMaxFileSize, ';');
    content += "\nlate=1\n";
    WriteAll(path, content);
    EXPECT_EQ(ReadIniValue(path, "S", "k"), "v");
    EXPECT_EQ(ReadIniValue(path, "S", "late"), std::nullopt);
    // A rewrite from the part that was read would drop the rest of the file, so the write is
    // refused and the size must stay the same.
    EXPECT_FALSE(WriteIniValue(path, "S", "k", "w"));
    EXPECT_EQ(QFileInfo(path).size(), content.size());
}

}  // namespace
}  // namespace oravel::ini
