// The dialer's decisions: the number split by the own area code and the dial string, the dial
// command, client billing codes (added to what is sent, once per dial), the busy redial count,
// the call log's columns and its appending, and dialing through the desktop's tel: handler.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "phonebook/dialer_logic.h"
#include "platform/host/scripted_host.h"
#include "platform/text/datetext.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

// Checks the dialer from the typed number to the sent bytes, the call log and the hand-over to a
// tel: handler. SplitByAreaCode gives the flags and pieces that ComposeDialString joins with the
// settings; NumberToSend then works on a text of that shape. Text rules are mostly compared
// through tables, while the log tests write real files in temporary directories. TapiDial runs
// with a ScriptedHost that collects beeps and messages, first with a lambda in place of the
// launcher, then with the real xdg tools. Those last tests change the process environment, which
// the PrivateDesktop fixture puts back.
struct DialStringCase {
    const char* what;
    const char* areaCode;
    const char* number;
    DialParts parts;
    const char* dialString;
};

// A number is split from 9 characters on, blanks included. With own code 602, "602 555 1234"
// leaves " 555 1234", and joined to " 9 " that gives two blanks in a row. The 8 characters of "555
// 1234" stay whole although they begin with the own code 555. The local prefix needs at least 6
// characters, so "12345" gets none.
TEST(DialString, SplitsByAreaCodeAndComposes) {
    DialSettings settings;
    settings.dialPrefix = "9";
    settings.ldPrefix = "1";
    settings.ldSuffix = "#77";
    const DialStringCase cases[] = {
        // The root number keeps its own leading blank.
        {"local call", "602", "602 555 1234", {true, false, false, false}, " 9  555 1234"},
        {"long distance", "602", "480 555 1234", {false, true, true, true}, " 1 480  555 1234 #77"},
        {"9 characters are split", "602", "602555123", {true, false, false, false}, " 9 555123"},
        {"8 characters are never split",
         "555",
         "555 1234",
         {true, false, false, false},
         " 9 555 1234"},
        {"no own area code", "", "602 555 1234", {true, false, false, false}, " 9 602 555 1234"},
        {"short number: no prefix", "602", "12345", {false, false, false, false}, " 12345"},
        {"6 characters take the prefix", "602", "123456", {true, false, false, false}, " 9 123456"},
    };
    for (const DialStringCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SplitNumber split = SplitByAreaCode(c.number, c.areaCode);
        EXPECT_EQ(split.parts, c.parts);
        EXPECT_EQ(ComposeDialString(split.parts, split, settings), QString(c.dialString));
    }
}

TEST(DialString, BoxesTheUserChangesRebuildIt) {
    DialSettings settings;
    settings.dialPrefix = "9";
    settings.ldPrefix = "1";
    const SplitNumber split = SplitByAreaCode("602 555 1234", "602");
    // The changed flags go in beside the unchanged split, and the result follows the flags: the
    // area code cut off for the local call comes back because the split still holds it.
    DialParts ticked = split.parts;
    ticked.localPrefix = false;
    ticked.longDistancePrefix = true;
    ticked.areaCode = true;
    EXPECT_EQ(ComposeDialString(ticked, split, settings), " 1 602  555 1234");
}

TEST(DialString, CommandFollowsDialTypeUnlessModemInitIsSet) {
    DialSettings s;
    EXPECT_EQ(DialCommand(s), "ATDT");
    s.dialType = "Pulse";
    EXPECT_EQ(DialCommand(s), "ATDP");
    s.dialType = "pulse";  // settings compare exactly
    EXPECT_EQ(DialCommand(s), "ATDT");
    s.modemInit = "ATX3DT";
    EXPECT_EQ(DialCommand(s), "ATX3DT");
    // The leading blank goes and the two blanks inside stay; CR LF ends the command.
    EXPECT_EQ(DialBytes("ATDT", " 9  555 1234"), QByteArray("ATDT9  555 1234\r\n"));
}

struct ClientCodeCase {
    const char* setting;
    const char* code;
    // Matters in the True mode, where the code is added to a long-distance number but not to a
    // local one; Front adds it without this flag too.
    bool longDistance;
    bool billing;
    const char* sent;
};

// In the True mode " 4711" is trimmed and run together with the number: 15 + 4711 + "1 480  555
// 1234" gives "1547111 480  555 1234". Front and Back put one blank between code and number. With
// billing off or a code of blanks alone, the number goes out unchanged apart from the leading
// blank of the box.
TEST(ClientCodes, AreAddedToWhatIsSentAsTheModeSays) {
    const char* box = " 1 480  555 1234";
    const ClientCodeCase cases[] = {
        {"True", " 4711", true, true, "1547111 480  555 1234"},
        {"True", "4711", false, true, "1 480  555 1234"},
        {"Front", "4711", false, true, "4711 1 480  555 1234"},
        {"Front", "4711", true, false, "1 480  555 1234"},
        {"Back", "4711", false, true, "1 480  555 1234 4711"},
        {"Back", "   ", true, true, "1 480  555 1234"},
        {"False", "4711", true, true, "1 480  555 1234"},
    };
    for (const ClientCodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + " / " + c.code);
        EXPECT_EQ(NumberToSend(box, c.code, ClientCodeModeOf(c.setting), c.longDistance, c.billing),
                  QString(c.sent));
    }
    EXPECT_TRUE(ClientCodesOn("Front"));
    EXPECT_TRUE(ClientCodesOn("false"));
    EXPECT_FALSE(ClientCodesOn("False"));
}

TEST(ClientCodes, HangUpDependsOnTheTrueMode) {
    EXPECT_EQ(HangUpBytes(ClientCodeMode::True), QByteArray("ATHP\r\n"));
    EXPECT_EQ(HangUpBytes(ClientCodeMode::Front), QByteArray("+++~~~ATH0\r\n"));
    EXPECT_EQ(TalkBytes(), QByteArray("+++~~~ATH0\r\n"));
}

TEST(Redial, CountsDownAndStartsAgainFromTheRememberedSeconds) {
    RedialCount count;
    count.Start(30);
    // Ticks 1 to 29 return false and leave 29 down to 1; the 30th returns true and sets left back
    // to 30, so the second round runs without a new Start.
    for (int round = 0; round < 2; ++round) {
        for (int tick = 1; tick < 30; ++tick) {
            ASSERT_FALSE(count.Tick()) << tick;
            EXPECT_EQ(count.left, 30 - tick);
        }
        EXPECT_TRUE(count.Tick());
        EXPECT_EQ(count.left, 30);
    }
    EXPECT_TRUE(AnswerIsBusy("ATDT555\r\r\nBUSY\r\n"));
    EXPECT_FALSE(AnswerIsBusy("ATDT555\r\r\nNO CARRIER\r\n"));
}

TEST(Redial, NumberOfAnItemIsTheTextAfterTheFirstAt) {
    EXPECT_EQ(NumberInDescription("Call Bob @ 555-1234 @home"), " 555-1234 @home");
    EXPECT_EQ(NumberInDescription("Call Bob"), "");
}

// --- The call log --------------------------------------------------------------------------

const QDateTime kWhen(QDate(1996, 1, 5), QTime(14, 7, 9));

TEST(CallLog, LinePutsEachTextAtItsColumn) {
    const QString date = FormatDate(kWhen.date(), "Short Date");
    const QString time = FormatSerial(SerialFromTime(kWhen.time()), "Medium Time");
    ASSERT_LE(date.size(), 10);

    // The flag is false, so the code 4711 is left out. Columns start at 0, 11, 24 and 49 (24 +
    // 25).
    const QString plain = CallLogLine(kWhen, "9 555 1234", "Smith, John", false, "4711");
    EXPECT_EQ(plain.left(11), date.leftJustified(11));
    EXPECT_EQ(plain.mid(11, 13), time.leftJustified(13));
    EXPECT_EQ(plain.mid(24, 25), QString("9 555 1234").leftJustified(25));
    EXPECT_EQ(plain.mid(49), "Smith, John");

    // With a code the number column grows from 25 to 40, which moves the name to 24 + 40 = 64; the
    // code is trimmed and set before the number.
    const QString coded = CallLogLine(kWhen, "9 555 1234", "Smith, John", true, " 4711");
    EXPECT_EQ(coded.left(24), plain.left(24));
    EXPECT_EQ(coded.mid(24, 40), QString("4711 9 555 1234").leftJustified(40));
    EXPECT_EQ(coded.mid(64), "Smith, John");
}

TEST(CallLog, LongTextsAndLineBreaksKeepOneLinePerCall) {
    const QString number = "1 800 555 1234 ext 98765432";  // runs past column 50
    const QString line = CallLogLine(kWhen, number, "Smith\r\nJohn", false, "");
    // The 27 characters do not fit the 25 of the column: the number is kept whole, one blank
    // follows and the name moves right.
    EXPECT_EQ(line.mid(24, number.size() + 1), number + " ");
    // CR and LF each become a blank, hence the two between Smith and John.
    EXPECT_TRUE(line.endsWith(number + " Smith  John"));
    EXPECT_FALSE(line.contains('\n'));
    EXPECT_FALSE(line.contains('\r'));
}

TEST(CallLog, IsAppendedNeverRewritten) {
    test::TempDir dir;
    QString error;
    ASSERT_TRUE(AppendCallLog(dir.path(), "first", &error)) << error.toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.file("PHONE.LOG")).constData(), &st), 0);
    // A newly made log can be read and written by its owner alone; the mask drops the file type
    // bits from the mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_TRUE(AppendCallLog(dir.path(), "second", &error));
    EXPECT_EQ(test::ReadAll(dir.file("PHONE.LOG")), QByteArray("first\nsecond\n"));

    // A log of another letter case is the one appended to.
    test::TempDir other;
    test::WriteAll(other.file("phone.log"), "old line\n");
    ASSERT_TRUE(AppendCallLog(other.path(), "new line", &error));
    EXPECT_EQ(test::ReadAll(other.file("phone.log")), QByteArray("old line\nnew line\n"));
    EXPECT_EQ(QDir(other.path()).entryList(QDir::Files), QStringList{"phone.log"});
}

TEST(CallLog, AFailedWriteSaysWhy) {
    test::TempDir dir;
    QString error;
    EXPECT_FALSE(AppendCallLog(dir.file("missing-dir"), "line", &error));
    EXPECT_TRUE(error.contains("PHONE.LOG")) << error.toStdString();
    ASSERT_TRUE(QDir(dir.path()).mkdir("PHONE.LOG"));  // the name is taken by a directory
    // Cleared so that the text of the first failure cannot satisfy the check below.
    error.clear();
    EXPECT_FALSE(AppendCallLog(dir.path(), "line", &error));
    EXPECT_FALSE(error.isEmpty());
}

// --- Through the desktop -------------------------------------------------------------------

TEST(TapiDial, NumbersBecomeTelAddresses) {
    // A run of separators becomes one hyphen, so the blank and bracket in "+1 (602)" give
    // "+1-602". The # is written %23, as a bare one would begin a fragment. Letters after the
    // digits are cut together with the hyphen before them, and a text without digits gives an
    // empty address.
    const std::pair<const char*, const char*> cases[] = {
        {"+1 (602) 555-1234", "tel:+1-602-555-1234"},
        {" 9 555 1234", "tel:9-555-1234"},
        {"555/1234 *70#", "tel:555-1234-*70%23"},
        {"1-800-FLOWERS", "tel:1-800"},
        {"call me", ""},
        {"", ""},
    };
    for (const auto& [number, url] : cases) EXPECT_EQ(TelUrlOf(number), QString(url)) << number;
}

TEST(TapiDial, EachFailureBeepsAndSaysWhy) {
    const std::pair<int, const char*> cases[] = {
        {TapiResult::NoRequestRecipient,
         "no Windows Telephony dialing application is running and none could be started."},
        {TapiResult::RequestQueueFull,
         "the queue of pending Windows Telephony dialing requests is full."},
        {TapiResult::Unspecified, "of an unspecified error.  Sorry!"},
    };
    for (const auto& [result, reason] : cases) {
        ScriptedHost host;
        QStringList urls;
        // The value is copied into r because C++17 does not let a lambda capture a structured
        // binding.
        const int got = TapiDial(host, "555 1234", "Smith", [&, r = result](const QString& url) {
            urls << url;
            return r;
        });
        EXPECT_EQ(got, result);
        EXPECT_EQ(urls, QStringList{"tel:555-1234"});
        EXPECT_EQ(host.Beeps(), 1);
        ASSERT_EQ(host.Messages().size(), 1);
        EXPECT_EQ(host.Messages()[0].title, "Dial Request Failed");
        EXPECT_EQ(
            host.Messages()[0].text,
            QString("Your request to dial \"555 1234\" could not be fullfilled because ") + reason);
    }

    ScriptedHost host;
    bool asked = false;
    EXPECT_EQ(TapiDial(host, "no digits", "Smith",
                       [&](const QString&) {
                           asked = true;
                           return TapiResult::Done;
                       }),
              TapiResult::InvalidDestination);
    // A number with no digits is refused before the launcher is called.
    EXPECT_FALSE(asked);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"Your request to dial \"no digits\" could not be fullfilled because the "
                          "number you specified is invalid"});

    ScriptedHost quiet;
    EXPECT_EQ(TapiDial(quiet, "555", "Smith", [](const QString&) { return TapiResult::Done; }),
              TapiResult::Done);
    EXPECT_TRUE(quiet.Messages().isEmpty());
    EXPECT_EQ(quiet.Beeps(), 0);
}

// A private desktop: xdg-open and xdg-mime look only into the test's directories, and see a
// display so they look for scheme handlers at all.
class PrivateDesktop : public ::testing::Test {
  protected:
    void SetUp() override {
        // Saved before the first change; a null value records that the variable was not set.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_DATA_DIRS",
                                 "XDG_CURRENT_DESKTOP", "WAYLAND_DISPLAY", "BROWSER", "DE"})
            saved_.emplace_back(name, qgetenv(name));
        QDir(dir_.path()).mkpath("data/applications");
        QDir(dir_.path()).mkpath("config");
        QDir(dir_.path()).mkpath("system");
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir_.file("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir_.file("config")));
        // An empty directory takes the place of the system's data, so handlers installed on the
        // machine are not found there.
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dir_.file("system")));
        qputenv("WAYLAND_DISPLAY", "oravel-test");
        // With these set, xdg-open could turn to the opener of the running desktop or to the named
        // browser.
        for (const char* name : {"XDG_CURRENT_DESKTOP", "BROWSER", "DE"}) qunsetenv(name);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            // Putting back a null value with qputenv would leave the variable set but empty, which
            // is not the same as unset.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    }
    // Registers a handler of tel: addresses that writes its argument into "called.txt" and
    // ends with `exitCode`.
    void RegisterTelHandler(int exitCode = 0) {
        const QString script = dir_.file("softphone.sh");
        // The script appends, so a second call would show as a second line in called.txt.
        test::WriteAll(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" +
                                   QFile::encodeName(dir_.file("called.txt")) + "\"\nexit " +
                                   QByteArray::number(exitCode) + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        test::WriteAll(dir_.file("data/applications/oravel-test-softphone.desktop"),
                       "[Desktop Entry]\nType=Application\nName=Test softphone\nExec=" +
                           QFile::encodeName(script) + " %u\nMimeType=x-scheme-handler/tel;\n");
        // This writes the default into the config directory, so SetUp must have redirected
        // XDG_CONFIG_HOME first or the user's own settings would change.
        ASSERT_EQ(QProcess::execute("xdg-mime", {"default", "oravel-test-softphone.desktop",
                                                 "x-scheme-handler/tel"}),
                  0);
    }
    test::TempDir dir_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
};

TEST_F(PrivateDesktop, TheRegisteredHandlerGetsTheNumber) {
    RegisterTelHandler();
    ScriptedHost host;
    EXPECT_EQ(TapiDial(host, "+1 602 555 1234", "Smith"), TapiResult::Done);
    EXPECT_TRUE(host.Messages().isEmpty()) << host.MessageTexts().join("\n").toStdString();
    EXPECT_EQ(test::ReadAll(dir_.file("called.txt")), QByteArray("tel:+1-602-555-1234\n"));
}

TEST_F(PrivateDesktop, AHandlerThatFailsIsAnUnspecifiedError) {
    RegisterTelHandler(1);
    ScriptedHost host;
    // The script's exit code 1 turns into this result, though called.txt shows that the number did
    // reach it.
    EXPECT_EQ(TapiDial(host, "555 1234", "Smith"), TapiResult::Unspecified);
    EXPECT_EQ(test::ReadAll(dir_.file("called.txt")), QByteArray("tel:555-1234\n"));
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"Your request to dial \"555 1234\" could not be fullfilled because of "
                          "an unspecified error.  Sorry!"});
}

TEST_F(PrivateDesktop, WithoutAHandlerTheDialRequestFails) {
    // Without a registered handler xdg-open falls back to a browser; one from this list would be
    // given the address, and the result would no longer be that of a missing handler.
    for (const char* browser : {"www-browser", "links2", "elinks", "links", "lynx", "w3m",
                                "x-www-browser", "firefox", "chromium"}) {
        if (!QStandardPaths::findExecutable(browser).isEmpty())
            GTEST_SKIP() << browser << " would take tel: addresses";
    }
    ScriptedHost host;
    EXPECT_EQ(TapiDial(host, "555 1234", "Smith"), TapiResult::NoRequestRecipient);
    EXPECT_EQ(host.Beeps(), 1);
    EXPECT_EQ(host.MessageTexts(),
              QStringList{"Your request to dial \"555 1234\" could not be fullfilled because no "
                          "Windows Telephony dialing application is running and none could be "
                          "started."});
}

}  // namespace
}  // namespace oravel
