// Protected passwords, matching typed passwords against stored and legacy values, the master
// password setting and the access prompt loop. Hashing is slow on purpose, so the cases reuse
// a few hashes and the prompt loop mostly runs on legacy values.
#include <gtest/gtest.h>

#include <QStringList>
#include <deque>
#include <optional>

#include "platform/host/scripted_host.h"
#include "platform/ini/ini_file.h"
#include "store/passwords.h"
#include "store/settings.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"

namespace oravel {
namespace {

// The salt makes two hashes of one password differ, so stored values cannot be compared with each
// other. Only PasswordMatches can tell whether a typed password belongs to one.
TEST(ProtectPassword, HashIsSaltedAndMatchesInAnyLetterCase) {
    const QString first = ProtectPassword("secret");
    const QString second = ProtectPassword("secret");

    EXPECT_TRUE(first.startsWith("$argon2id$")) << first.toStdString();
    EXPECT_FALSE(first.contains("secret", Qt::CaseInsensitive));
    EXPECT_NE(first, second);  // salted
    EXPECT_TRUE(PasswordMatches("secret", second));

    // Letter case is ignored but nothing is trimmed: "secret " with a closing blank is another
    // password.
    const struct {
        const char* typed;
        bool matches;
    } cases[] = {
        {"secret", true}, {"SECRET", true},   {"Secret", true},
        {"other", false}, {"secret ", false}, {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordMatches(c.typed, first), c.matches) << c.typed;
    }
}

// Folding letter case covers accented letters as well, but the accent itself counts, so CAFE does
// not open a set protected with the accented word.
TEST(ProtectPassword, CapitalsBeyondAsciiAreTheSamePassword) {
    const QString stored = ProtectPassword(QStringLiteral("caf\u00e9"));
    EXPECT_TRUE(PasswordMatches(QStringLiteral("CAF\u00c9"), stored));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("CAFE"), stored));
}

// An empty result is what gets stored, and an empty stored value means that there is no password.
TEST(ProtectPassword, EmptyPasswordIsNoProtection) { EXPECT_EQ(ProtectPassword(""), QString()); }

// A value without the hash prefix is compared in full with the typed text in capitals, so a
// shorter or longer entry fails.
TEST(PasswordMatches, LegacyValueIsThePasswordInCapitals) {
    const struct {
        const char* typed;
        const char* stored;
        bool matches;
    } cases[] = {
        {"secret", "SECRET", true},   {"SECRET", "SECRET", true},   {"Secret", "SECRET", true},
        {"secre", "SECRET", false},   {"secrets", "SECRET", false}, {"", "SECRET", false},
        {"$argon2", "$ARGON2", true},  // not the hash prefix: still a plain legacy value
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PasswordMatches(c.typed, c.stored), c.matches) << c.typed << " / " << c.stored;
    }
}

// Needs a rule of its own, since comparing two empty texts as a legacy value would let an empty
// entry in.
TEST(PasswordMatches, EmptyStoredValueNeverMatches) {
    EXPECT_FALSE(PasswordMatches("", ""));
    EXPECT_FALSE(PasswordMatches("anything", ""));
}

TEST(PasswordMatches, DamagedHashMatchesNothing) {
    QString stored = ProtectPassword("secret");
    // The shortened value still begins like a hash, so it must not be treated as a legacy
    // password: typing the stored text itself does not match either.
    stored.chop(5);
    EXPECT_FALSE(PasswordMatches("secret", stored));
    EXPECT_FALSE(PasswordMatches(stored, stored));
}

class MasterPassword : public ::testing::Test {
  protected:
    void SetUp() override { place.configDir = dir.path(); }
    void SetMaster(const QString& value) { WriteSetting(place, kMasterPasswordSetting, value); }

    test::TempDir dir;
    SettingsPlace place;
};

// Covers two states, no settings file and a setting that is present but empty. Neither may accept
// an empty entry.
TEST_F(MasterPassword, NoneConfiguredIsNeverAccepted) {
    EXPECT_FALSE(MasterPasswordMatches(place, ""));  // no settings file at all
    EXPECT_FALSE(MasterPasswordMatches(place, "support"));
    SetMaster("");
    EXPECT_FALSE(MasterPasswordMatches(place, ""));
    EXPECT_FALSE(MasterPasswordMatches(place, "support"));
}

TEST_F(MasterPassword, ProtectedFormIsAcceptedWholeInAnySpelling) {
    const QString hash = ProtectPassword("support");
    // A hash cut to the ordinary setting length would be a damaged one and match nothing, so the
    // master password has to be read in full. The assertion makes sure that the hash is long
    // enough to show it.
    ASSERT_GT(hash.size(), kSettingLength);  // longer than an ordinary setting read returns
    SetMaster(hash);
    EXPECT_TRUE(MasterPasswordMatches(place, "Support"));
    EXPECT_FALSE(MasterPasswordMatches(place, "other"));
}

TEST_F(MasterPassword, FileNameInAnyLetterCaseIsFound) {
    // Writes the file directly and not through SetMaster, because the test needs control over the
    // file name.
    ASSERT_TRUE(ini::WriteIniValue(dir.file("ORAVEL.INI"), "Oravel", "Master Password",
                                   ProtectPassword("support")));
    EXPECT_TRUE(MasterPasswordMatches(place, "support"));
}

// Stricter than the passwords of a set: the legacy form in capitals, which PasswordMatches takes
// elsewhere, is not accepted for the master password.
TEST_F(MasterPassword, PlainTextInTheSettingIsRefused) {
    SetMaster("SUPPORT");
    EXPECT_FALSE(MasterPasswordMatches(place, "support"));
    EXPECT_FALSE(MasterPasswordMatches(place, "SUPPORT"));
}

// The prompt loop. The write and read passwords are legacy values unless a case says
// otherwise, which keeps hashing out of the loop.
class AccessCheck : public ::testing::Test {
  protected:
    void SetUp() override { place.configDir = dir.path(); }

    // Runs the check with the queued answers; nothing when it ended the program.
    std::optional<AccessResult> Run(std::deque<std::optional<QString>> answers,
                                    const QString& write = "WRITE", const QString& read = "READ") {
        // Stands in for the password window. The queue is Run's own copy, so taking answers from
        // it leaves the table of cases intact.
        const AskPassword prompt = [&](const QString& caption) -> std::optional<QString> {
            captions << caption;
            // Reports the extra prompt and then cancels, so that a loop which asks too often ends
            // instead of running on.
            if (answers.empty()) {
                ADD_FAILURE() << "prompted more often than answers were queued";
                return std::nullopt;
            }
            std::optional<QString> answer = answers.front();
            answers.pop_front();
            return answer;
        };
        // The check ends the program by throwing EndProgram. Catching it here turns that into an
        // empty result, distinct from both kinds of access.
        try {
            return CheckAccessPassword(host, place, "Office", write, read, prompt);
        } catch (const EndProgram&) {
            return std::nullopt;
        }
    }

    test::TempDir dir;
    SettingsPlace place;
    ScriptedHost host;
    // One caption for each prompt, so its length is also the number of prompts.
    QStringList captions;
};

TEST_F(AccessCheck, AnswersDecideTheAccessAndTheMessages) {
    const QString invalid = "Invalid Password";
    const QString readOnly = "Access for Read-Only Granted";
    const QString ending = "No More Password Attempts Allowed - Ending...";
    // An answer without a value is the Cancel button. It ends the program at once and without a
    // message, whereas an empty text is a wrong password and uses up an attempt.
    const std::optional<QString> cancel;
    // Five attempts are allowed. With four wrong entries the fifth can still succeed; after a
    // fifth wrong one the ending message follows "Invalid Password", giving six messages for five
    // prompts, and the queued sixth answer is never taken.
    const struct {
        const char* name;
        std::deque<std::optional<QString>> answers;
        std::optional<AccessResult> result;  // nothing: the program ends
        QStringList messages;
        int prompts;
    } cases[] = {
        {"write password", {"write"}, AccessResult::Full, {}, 1},
        {"read password", {"Read"}, AccessResult::ReadOnly, {readOnly}, 1},
        {"wrong then write", {"nope", "WRITE"}, AccessResult::Full, {invalid}, 2},
        {"four wrong then read",
         {"a", "b", "c", "d", "read"},
         AccessResult::ReadOnly,
         {invalid, invalid, invalid, invalid, readOnly},
         5},
        {"empty entry is wrong", {"", "write"}, AccessResult::Full, {invalid}, 2},
        {"cancel", {cancel}, std::nullopt, {}, 1},
        {"wrong then cancel", {"nope", cancel}, std::nullopt, {invalid}, 2},
        {"five wrong, a sixth is never asked",
         {"a", "b", "c", "d", "e", "write"},
         std::nullopt,
         {invalid, invalid, invalid, invalid, invalid, ending},
         5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is shared by the cases, so messages and captions of the case before have to
        // go.
        host.ClearRecords();
        captions.clear();
        EXPECT_EQ(Run(c.answers), c.result);
        EXPECT_EQ(host.MessageTexts(), c.messages);
        // Builds the caption as many times as prompts are expected, which checks the wording and
        // the count together.
        EXPECT_EQ(captions, QStringList(c.prompts, "Access Password for: Office"));
        for (const auto& m : host.Messages())
            EXPECT_EQ(m.style, MsgStyle::Ok) << m.text.toStdString();
    }
}

TEST_F(AccessCheck, ProtectedPasswordsOfTheSet) {
    const QString write = ProtectPassword("write");
    const QString read = ProtectPassword("read");
    EXPECT_EQ(Run({"READ"}, write, read), AccessResult::ReadOnly);
    EXPECT_EQ(Run({"Write"}, write, read), AccessResult::Full);
    // Holds the messages of both runs: read-only access is announced, full access is granted
    // silently.
    EXPECT_EQ(host.MessageTexts(), QStringList{"Access for Read-Only Granted"});
}

TEST_F(AccessCheck, MasterPasswordGivesFullAccess) {
    WriteSetting(place, kMasterPasswordSetting, ProtectPassword("support"));
    // "support" is neither the write nor the read password used by Run, so the access can only
    // come from the master setting.
    EXPECT_EQ(Run({"support"}), AccessResult::Full);
    EXPECT_TRUE(host.MessageTexts().isEmpty());
}

TEST_F(AccessCheck, WithoutMasterPasswordAnEmptyEntryGetsNoAccess) {
    // The set's read password is empty as well: neither may let an empty entry in.
    EXPECT_EQ(Run({"", std::nullopt}, "WRITE", ""), std::nullopt);
    EXPECT_EQ(host.MessageTexts(), QStringList{"Invalid Password"});
}

}  // namespace
}  // namespace oravel
