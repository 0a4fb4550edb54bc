// The Autodialer against a Hayes modem on a pseudo-terminal: the exact bytes of each command,
// the busy redial (with a client code sent once per dial), Talk and Close in both hang-up
// modes, the call log, a modem that answers nothing, and `Dial` choosing the number and the
// book.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include "phonebook/dialer_logic.h"
#include "store/calendar_sets.h"
#include "store/settings.h"
#include "support/calendar_set.h"
#include "support/hayes_modem.h"
#include "support/widget_actions.h"
#include "ui/phonebook/autodialer_window.h"
#include "ui/phonebook/phone_entry_dialog.h"

namespace oravel {
namespace {

using test::Click;
using test::Find;
using test::WaitUntil;

// Tests change the modem or the settings first and call Open after that, because the window
// already opens the port while it is being built. The base class is constructed before these
// members, so `files` exists by the time `context` is built from it.
class AutodialerTest : public test::CalendarSetTest {
  protected:
    // The wrapper is needed because a fatal assertion inside OpenFileSets only leaves that helper;
    // without it the set-up would go on with closed files. The three codes shape the expected dial
    // strings: a 602 number is local and gets the 9, while a 480 number gets the 1 and keeps its
    // area code.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(OpenFileSets(true));
        ASSERT_TRUE(modem.IsReady());
        settings.comPort = modem.Device();
        settings.areaCode = "602";
        settings.dialPrefix = "9";
        settings.ldPrefix = "1";
    }
    // The caller owns the window. As a local of the test body it is destroyed before the fixture's
    // modem, settings and context. It is not shown here, so a test that looks at visibility must
    // call show() itself.
    std::unique_ptr<AutodialerWindow> Open(const QString& number, const QString& code = QString()) {
        auto window =
            std::make_unique<AutodialerWindow>(context, number, "Smith, John", settings, code);
        return window;
    }
    QString Progress(AutodialerWindow& w) { return test::LabelText(w, "Progress"); }
    // Returns the raw bytes of the whole log, so counting '\n' in it counts the finished lines.
    QByteArray Log() { return test::ReadAll(dir.file("PHONE.LOG")); }

    test::HayesModem modem;
    DialSettings settings;
    DialerContext context{files};
};

// The area code in the number equals the one in the settings, so it is dropped and the local
// prefix put in front: "  602 555 1234" becomes " 9  555 1234". The leading blank stays in the
// field but is not sent after ATDT.
TEST_F(AutodialerTest, OpensThePortAndSendsTheComposedDialString) {
    auto w = Open("  602 555 1234");
    EXPECT_TRUE(w->PortOpen());
    EXPECT_EQ(w->objectName(), "Autodialer");
    EXPECT_EQ(w->windowTitle(), "Smith, John");
    EXPECT_EQ(Progress(*w), "Comm Port Open");
    EXPECT_EQ(Find<QLineEdit>(*w, "Number")->text(), " 9  555 1234");
    EXPECT_TRUE(Find<QCheckBox>(*w, "LocalDialPrefix")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(*w, "AreaCode")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(*w, "ClientBillingCode")->isChecked());

    // Queued before the click, so that the reply is ready when the dial command reaches the modem.
    modem.QueueDialResults({"NO CARRIER"});
    Click(*w, "DialButton");
    ASSERT_TRUE(WaitUntil([&] { return Progress(*w).endsWith("NO CARRIER "); }));
    EXPECT_EQ(modem.Received(), QByteArray("ATDT9  555 1234\r\n"));
    EXPECT_EQ(Progress(*w), "ATDT9  555 1234 NO CARRIER ");  // the echo, then the result
    // Qt presses a dialog's default button on Enter, so after dialing Enter means Talk and not a
    // second Dial.
    EXPECT_TRUE(Find<QPushButton>(*w, "TalkButton")->isDefault());
    EXPECT_TRUE(host.Messages().isEmpty()) << host.MessageTexts().join("\n").toStdString();

    // Ticking the long-distance boxes rebuilds the number; Pulse dialing and the modem
    // command follow the settings.
    Find<QCheckBox>(*w, "LocalDialPrefix")->setChecked(false);
    Find<QCheckBox>(*w, "LongDistancePrefix")->setChecked(true);
    Find<QCheckBox>(*w, "AreaCode")->setChecked(true);
    // The area code comes back although the first composed text had lost it, so the number is
    // rebuilt from its parts and not from what the field shows.
    EXPECT_EQ(Find<QLineEdit>(*w, "Number")->text(), " 1 602  555 1234");
}

TEST_F(AutodialerTest, CommandComesFromTheSettings) {
    // 480 is not the home area code, so both rows dial "1 480  555 1234". With no modem command
    // the dial type picks the start, ATDP for pulse. With ATX3D set, that text goes straight
    // before the number and no T is added for tone.
    const std::pair<const char*, const char*> cases[] = {{"Pulse", "ATDP1 480  555 1234\r\n"},
                                                         {"Tone", "ATX3D1 480  555 1234\r\n"}};
    for (const auto& [type, bytes] : cases) {
        settings.dialType = type;
        settings.modemInit = QString(type) == "Tone" ? "ATX3D" : "";
        // A modem of its own for each round starts with empty records, so size() == 1 and the
        // exact bytes hold in the second round too. The window is declared after it and therefore
        // goes away first.
        test::HayesModem own;
        settings.comPort = own.Device();
        auto w = Open("480 555 1234");
        // With this box off the expected bytes end right behind the number.
        Find<QCheckBox>(*w, "LongDistanceSuffix")->setChecked(false);
        Click(*w, "DialButton");
        ASSERT_TRUE(WaitUntil([&] { return own.DialCommands().size() == 1; }));
        EXPECT_EQ(own.Received(), QByteArray(bytes));
    }
}

TEST_F(AutodialerTest, BusyRedialsEverySecondsBoxAndSendsTheCodeOnce) {
    // "Front" places the client code before the number; "Back", used further down, places it
    // behind.
    settings.clientCodes = "Front";
    auto w = Open("602 555 1234", " 4711");
    EXPECT_TRUE(Find<QCheckBox>(*w, "ClientBillingCode")->isChecked());
    Find<QCheckBox>(*w, "Redial")->setChecked(true);
    auto* seconds = Find<QSpinBox>(*w, "RedialSeconds");
    // Two seconds is short enough to wait for and still leaves a value of 1 that can be seen on
    // the way down.
    seconds->setValue(2);
    auto* timer = Find<QTimer>(*w, "RedialTimer");
    // One result for each expected dial: two busy lines that each start a redial, then an answer
    // that ends the chain.
    modem.QueueDialResults({"BUSY", "BUSY", "CONNECT"});

    Click(*w, "DialButton");
    ASSERT_TRUE(WaitUntil([&] { return timer->isActive(); }));
    EXPECT_TRUE(Progress(*w).endsWith("...BUSY")) << Progress(*w).toStdString();
    // While the redial countdown runs the window no longer listens to the modem; without Redial it
    // keeps listening after BUSY.
    EXPECT_FALSE(w->Listening());
    EXPECT_EQ(modem.DialCommands().size(), 1);
    // The countdown is shown in the box the user sets, so the value must pass through 1. The limit
    // of 1500 ms leaves room for one tick of a second.
    ASSERT_TRUE(WaitUntil([&] { return seconds->value() == 1; }, 1500));
    // Two waits of two seconds make about four seconds, so this wait needs a longer limit than the
    // others.
    ASSERT_TRUE(WaitUntil([&] { return modem.DialCommands().size() == 3; }, 6000));
    ASSERT_TRUE(WaitUntil([&] { return Progress(*w).contains("CONNECT"); }));
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(seconds->value(), 2);  // restored for the next busy line
    // Three equal commands, each with a single 4711. If the text with the code were written back
    // into the number field, the second dial would carry the code twice; the next check makes sure
    // that field stays without it.
    EXPECT_EQ(modem.DialCommands(), QStringList(3, "ATDT4711 9  555 1234"));
    EXPECT_EQ(Find<QLineEdit>(*w, "Number")->text(), " 9  555 1234");
    EXPECT_EQ(Log().count('\n'), 3);  // each dial is a call of its own
}

TEST_F(AutodialerTest, BusyWithoutRedialOnlySaysSo) {
    auto w = Open("602 555 1234");
    modem.QueueDialResults({"BUSY"});
    Click(*w, "DialButton");
    ASSERT_TRUE(WaitUntil([&] { return Progress(*w).endsWith("...BUSY"); }));
    // A busy line without Redial does not end listening, so a later result from the modem can
    // still be taken in.
    EXPECT_TRUE(w->Listening());
    EXPECT_FALSE(Find<QTimer>(*w, "RedialTimer")->isActive());
}

// One row for each hang-up mode and button. An empty `bytes` means that nothing at all may follow
// the dial command.
struct HangUpCase {
    const char* clientCodes;
    const char* button;
    const char* bytes;  // after the dial command
    bool windowCloses;
};

TEST_F(AutodialerTest, TalkAndCloseHangUpAsTheModeSays) {
    // With "False" both buttons send the Hayes escape and ATH0, and only Close also closes the
    // window. With "True" Talk closes the window and sends nothing, while Close sends ATHP. The
    // tildes are expected on the line as plain characters.
    const HangUpCase cases[] = {
        {"False", "TalkButton", "+++~~~ATH0\r\n", false},
        {"False", "CloseButton", "+++~~~ATH0\r\n", true},
        {"True", "TalkButton", "", true},
        {"True", "CloseButton", "ATHP\r\n", true},
    };
    for (const HangUpCase& c : cases) {
        SCOPED_TRACE(std::string(c.clientCodes) + " " + c.button);
        test::HayesModem own;
        settings.comPort = own.Device();
        settings.clientCodes = c.clientCodes;
        auto w = Open("555 1234");
        // An unshown window is invisible from the start, so the visibility check below would mean
        // nothing for the rows that close it.
        w->show();
        Click(*w, "DialButton");
        ASSERT_TRUE(WaitUntil([&] { return own.DialCommands().size() == 1; }));
        // Taken before the second click, so that the comparison below pins down exactly what the
        // button added and nothing more.
        const QByteArray dial = own.Received();
        Click(*w, c.button);
        // With no bytes expected there is nothing to wait for, and the comparison follows at once.
        if (*c.bytes) {
            ASSERT_TRUE(WaitUntil([&] { return own.Received().endsWith(c.bytes); }));
        }
        EXPECT_EQ(own.Received(), dial + c.bytes);
        EXPECT_FALSE(w->PortOpen());
        EXPECT_FALSE(w->Listening());
        EXPECT_EQ(w->isVisible(), !c.windowCloses);
        if (QString(c.button) == "CloseButton") {
            EXPECT_EQ(Progress(*w), "Comm Port Closed");
        }
    }
}

TEST_F(AutodialerTest, DialingAgainAfterTalkReopensThePort) {
    auto w = Open("555 1234");
    Click(*w, "DialButton");
    ASSERT_TRUE(WaitUntil([&] { return modem.DialCommands().size() == 1; }));
    Click(*w, "TalkButton");
    ASSERT_FALSE(w->PortOpen());
    // Talk has closed the port, so this second dial on the same window must open it again before
    // it can send anything.
    Click(*w, "DialButton");
    ASSERT_TRUE(WaitUntil([&] { return modem.DialCommands().size() == 2; }));
    EXPECT_TRUE(w->PortOpen());
}

TEST_F(AutodialerTest, CallLogGetsOneLinePerDialInItsColumns) {
    settings.clientCodes = "Back";
    // A line that is already there shows that the call is appended and the log not started afresh.
    test::WriteAll(dir.file("PHONE.LOG"), "an earlier call\n");
    auto w = Open("480 555 1234", "4711");
    Click(*w, "DialButton");
    ASSERT_TRUE(WaitUntil([&] { return modem.DialCommands().size() == 1; }));
    const QList<QByteArray> lines = Log().split('\n');
    // Two finished lines split into three parts, the last one empty: the earlier call, the new
    // call and the nothing behind the final newline.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "an earlier call");
    const QString line = QString::fromUtf8(lines[1]);
    // The number column starts at 24 and is padded to 40 characters, which puts the name at 24 +
    // 40 = 64. The log writes the code before the number even though "Back" sends it behind, as
    // the dial command below shows.
    EXPECT_EQ(line.mid(24, 40), QString("4711 1 480  555 1234 ").leftJustified(40));
    EXPECT_EQ(line.mid(64), "Smith, John");
    EXPECT_EQ(modem.DialCommands(), QStringList{"ATDT1 480  555 1234  4711"});

    Find<QCheckBox>(*w, "LogCall")->setChecked(false);
    Click(*w, "DialButton");
    ASSERT_TRUE(WaitUntil([&] { return modem.DialCommands().size() == 2; }));
    // The second dial went out with LogCall off, so the log still has the two lines from before.
    EXPECT_EQ(Log().count('\n'), 2);
}

TEST_F(AutodialerTest, ALogThatCannotBeWrittenIsToldAndTheCallStillDials) {
    // A directory with the log's name cannot be opened for writing, even by a user whom file
    // permissions do not stop.
    ASSERT_TRUE(QDir(dir.path()).mkdir("PHONE.LOG"));
    auto w = Open("555 1234");
    Click(*w, "DialButton");
    ASSERT_TRUE(WaitUntil([&] { return modem.DialCommands().size() == 1; }));
    // The log failure must not hold back the call: the dial command has arrived by now, and one
    // message tells of the log. Only its start and the file name are compared, because the reason
    // in between comes from the system.
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_TRUE(host.Messages()[0].text.startsWith(
        "The number is being dialed, but the call could not be written to the call log: "));
    EXPECT_TRUE(host.Messages()[0].text.contains("PHONE.LOG"));
}

TEST_F(AutodialerTest, AModemThatAnswersNothingTimesOut) {
    // Set before the window opens, to keep the wait for the silent modem short.
    context.answerTimeoutMs = 200;
    modem.SetSilent(true);
    auto w = Open("555 1234");
    Click(*w, "DialButton");
    ASSERT_TRUE(WaitUntil([&] { return !host.Messages().isEmpty(); }));
    EXPECT_EQ(host.Messages()[0].text,
              "The modem on " + modem.Device() +
                  " does not answer. Check that it is switched on and connected to this port, "
                  "and that \"Com Port\" names it.");
    EXPECT_TRUE(Progress(*w).endsWith("No answer from the modem"));
    // A late answer still counts: a busy line still redials.
    Find<QCheckBox>(*w, "Redial")->setChecked(true);
    // Say sends this without any command before it, long after the time limit has passed. The
    // redial timer starting shows that the window was still listening, and the last check that no
    // second message came with it.
    modem.Say("\r\nBUSY\r\n");
    EXPECT_TRUE(WaitUntil([&] { return Find<QTimer>(*w, "RedialTimer")->isActive(); }));
    EXPECT_EQ(host.Messages().size(), 1);
}

TEST_F(AutodialerTest, AMissingPortIsToldAndDialTriesAgain) {
    // A path inside the test's own directory where no device exists. The window is still created
    // and reports the failure itself.
    settings.comPort = dir.file("ttyNone");
    auto w = Open("555 1234");
    EXPECT_FALSE(w->PortOpen());
    ASSERT_EQ(host.Messages().size(), 1);
    EXPECT_EQ(host.Messages()[0].style, MsgStyle::Critical);
    EXPECT_EQ(host.Messages()[0].text, "Unable to Open Comm Device: there is no device " +
                                           dir.file("ttyNone") +
                                           ". Check the \"Com Port\" setting and that the modem "
                                           "is connected.");
    Click(*w, "DialButton");
    // One message from opening the window and one from this click, because Dial tries the port
    // again and fails again.
    EXPECT_EQ(host.Messages().size(), 2);
    EXPECT_FALSE(w->Listening());
    EXPECT_FALSE(QFile::exists(dir.file("PHONE.LOG")));  // nothing was dialed
}

TEST_F(AutodialerTest, ViewCallLogOpensTheLogFile) {
    auto w = Open("555 1234");
    Click(*w, "ViewLogButton");
    // No call has been logged yet, so there is no file to open and the user gets a message
    // instead.
    EXPECT_TRUE(host.OpenedDocuments().isEmpty());
    EXPECT_EQ(host.MessageTexts().size(), 1);  // none yet
    Click(*w, "DialButton");
    ASSERT_TRUE(WaitUntil([&] { return modem.DialCommands().size() == 1; }));
    Click(*w, "ViewLogButton");
    EXPECT_EQ(host.OpenedDocuments(), QStringList{dir.file("PHONE.LOG")});
    // From here on the host reports that documents cannot be opened, which leads to the message
    // about the text editor.
    host.SetOpenDocumentResult(false);
    Click(*w, "ViewLogButton");
    EXPECT_TRUE(host.MessageTexts().last().startsWith("No text editor is set up"));
}

TEST_F(AutodialerTest, PhoneNotesAreWrittenBackIntoTheListing) {
    PhoneRecord entry;
    entry.Name_as_Listed = "Smith, John";
    entry.Notes = "old";
    WritePhone(entry);
    auto w = Open("555 1234");
    // Queued before the click, because the click opens the editor and the script has to be waiting
    // by then. The notes belong to "Smith, John", the name that Open passes to the window.
    host.QueueDialog([](QObject& editor) {
        auto* text = editor.findChild<QPlainTextEdit*>("Text1");
        if (text) text->setPlainText("called about the offer");
        return 0;
    });
    Click(*w, "NotesButton");
    EXPECT_EQ(host.ShownDialogs(), QStringList{"TextEdit"});
    PhoneRecord stored;
    ASSERT_TRUE(GetPhone("Smith, John", stored));
    EXPECT_EQ(stored.Notes, "called about the offer");
}

// --- Dial ------------------------------------------------------------------------------------

class DialTest : public AutodialerTest {
  protected:
    // The base set-up must come first, since it opens the files and the modem used here. `Dial`
    // gets no DialSettings from the test, so the port has to be in the stored settings. The
    // listing is written between the two ShowBook calls so that it lands in the yellow pages while
    // the white pages end up shown.
    void SetUp() override {
        AutodialerTest::SetUp();
        WriteSetting(files.place, Setting::ComPort, modem.Device());
        PhoneRecord yellow;
        yellow.Name_as_Listed = "Acme Plumbing";
        yellow.Business_Phone = "555 0001";
        yellow.Home_Phone = "555 0002";
        // Marks the home number, so 555 0002 is the one expected and 555 0001 shows a wrong
        // choice.
        yellow.Dial_Number = 2;
        yellow.Custom1 = "77";
        ASSERT_EQ(ShowBook(files, kYellowPages), isam::code::Ok);
        WritePhone(yellow);
        ASSERT_EQ(ShowBook(files, kWhitePages), isam::code::Ok);
    }
    // Runs the Autodialer `Dial` shows: dials, waits for the modem, closes.
    void DialInWindow() {
        // This only queues the script, so it must be called before the action that opens the
        // Autodialer. The shown book is noted while the window is still up, because `Dial`
        // switches it back afterwards.
        host.QueueDialog([this](QObject& dialog) {
            Click(dialog, "DialButton");
            EXPECT_TRUE(WaitUntil([&] { return modem.DialCommands().size() == 1; }));
            sawBook = files.place.shownBook;
            Click(dialog, "CloseButton");
            return 0;
        });
    }
    int sawBook = 0;
};

TEST_F(DialTest, OpensTheOtherBookForTheCallAndTheShownOneAfterwards) {
    WriteSetting(files.place, Setting::ClientCodes, "Back");
    DialInWindow();
    // With an empty number `Dial` has to look the listing up by its name in the book it is given.
    Dial(context, "", "Acme Plumbing", kYellowPages, nullptr);
    EXPECT_EQ(host.ShownDialogs(), QStringList{"Autodialer"});
    EXPECT_EQ(sawBook, kYellowPages);
    EXPECT_EQ(modem.DialCommands(), QStringList{"ATDT555 0002 77"});  // home, with the code
    EXPECT_EQ(files.place.shownBook, kWhitePages);
    // Switching back must also leave the telephone file open, not just put the book number back.
    EXPECT_NE(files.phone, isam::kNoHandle);
}

TEST_F(DialTest, ThroughTheDesktopWhenTapiIsOne) {
    WriteSetting(files.place, Setting::Tapi, "1");
    QStringList urls;
    // Stands in for the desktop's handler of telephone links, so the test only collects the link.
    // The blank in "555 0002" becomes a hyphen there.
    context.openTel = [&](const QString& url) {
        urls << url;
        return TapiResult::Done;
    };
    Dial(context, "", "Acme Plumbing", kYellowPages, nullptr);
    EXPECT_EQ(urls, QStringList{"tel:555-0002"});
    EXPECT_TRUE(host.ShownDialogs().isEmpty());
    EXPECT_EQ(files.place.shownBook, kWhitePages);
}

TEST_F(DialTest, AnUnknownListingWithoutANumberDialsNothing) {
    Dial(context, "", "Nobody", kWhitePages, nullptr);
    EXPECT_TRUE(host.ShownDialogs().isEmpty());
    EXPECT_EQ(host.MessageTexts(), QStringList{"Cannot Locate Listing in DataBase"});
}

// The telephone entry's "&Dial" saves the entry first and dials the number its choice marks.
TEST_F(DialTest, TheEntryDialogSavesThenDialsTheChosenNumber) {
    PhoneRecord entry;
    entry.Name_as_Listed = "Smith, John";
    entry.Business_Phone = "555 0100";
    WritePhone(entry);
    // The smallest list the entry dialog can work with: one fixed line that is always the current
    // one, with every change ignored.
    class OneLine : public PhoneListLink {
      public:
        void AddListing(const QString&) override {}
        void RemoveListing(const QString&) override {}
        int ListingCount() const override { return 1; }
        int CurrentListing() const override { return 0; }
        QString ListingAt(int) const override { return "Smith, John"; }
        void SelectListing(int) override {}
    } list;
    ScheduleDialogs schedule;
    QDate selected(1996, 1, 5);
    PhoneContext phone{files, schedule, selected, [] {}, 0, 0, {}, {}, nullptr};
    bool stayedOpen = false;
    host.QueueDialog([&](QObject& dialog) {
        test::Type(dialog, "Home_Phone", "555 0123");
        Find<QRadioButton>(dialog, "Dial2")->click();
        // Queued from inside the entry dialog's own script, right before the click that opens the
        // Autodialer on top of it.
        DialInWindow();
        Click(dialog, "Dial");
        // A QDialog's result stays 0 until it is accepted, so 0 right after the click means that
        // dialing did not finish the entry.
        stayedOpen = !static_cast<QDialog&>(dialog).result();
        return 0;
    });
    EditPhone(phone, list, kPhoneOriginMain, "Smith, John", nullptr);
    EXPECT_EQ(host.ShownDialogs(), (QStringList{"Phone", "Autodialer"}));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(modem.DialCommands(), QStringList{"ATDT555 0123"});
    PhoneRecord stored;
    ASSERT_TRUE(GetPhone("Smith, John", stored));
    // Number and choice were only typed into the dialog, never stored by the test, so finding them
    // here shows that "Dial" saved the entry.
    EXPECT_EQ(stored.Home_Phone, "555 0123");
    EXPECT_EQ(stored.Dial_Number, 2);
}

}  // namespace
}  // namespace oravel
