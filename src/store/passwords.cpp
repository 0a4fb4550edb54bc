/*
 * Turns passwords into salted hash strings through libsodium, checks typed text against what is
 * stored, and runs the access prompt on top of that check. Hashing and checking both start from
 * the same capitalised UTF-8 bytes, which is what makes letter case irrelevant. The prefix of a
 * stored value decides whether it is verified as a hash or compared as plain legacy text. The
 * prompt loop ends either by returning an access level or by throwing EndProgram.
 */
#include "store/passwords.h"

#include <sodium.h>

#include <stdexcept>

namespace oravel {

namespace {

constexpr int kMaxAttempts = 5;

void EnsureSodium() {
    // sodium_init is thread-safe and idempotent; the static only saves repeated calls.
    static const int status = sodium_init();
    if (status < 0) throw std::runtime_error("libsodium cannot be initialised");
}

QByteArray InCapitals(const QString& password) { return password.toUpper().toUtf8(); }

// The prefix contains lower-case letters, so a legacy value, which is held in capitals, cannot be
// mistaken for a hash.
bool IsProtectedForm(const QString& stored) {
    return stored.startsWith(QLatin1String(crypto_pwhash_STRPREFIX));
}

}  // namespace

QString ProtectPassword(const QString& password) {
    if (password.isEmpty()) return QString();
    EnsureSodium();
    const QByteArray text = InCapitals(password);
    // STRBYTES includes the terminating zero, which fromLatin1 relies on to find the end of the
    // text.
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, text.constData(), static_cast<unsigned long long>(text.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("the password cannot be protected (out of memory)");
    }
    return QString::fromLatin1(hash);
}

bool PasswordMatches(const QString& typed, const QString& stored) {
    if (stored.isEmpty()) return false;
    EnsureSodium();
    const QByteArray text = InCapitals(typed);
    if (IsProtectedForm(stored)) {
        // The string carries its own salt and cost settings, so verification needs nothing but it
        // and the typed bytes.
        const QByteArray hash = stored.toLatin1();
        return crypto_pwhash_str_verify(hash.constData(), text.constData(),
                                        static_cast<unsigned long long>(text.size())) == 0;
    }
    // A legacy value: the password itself in capitals. Constant time, so the time taken does
    // not tell how much of a guess was right.
    const QByteArray legacy = stored.toUtf8();
    // The sizes must agree first, because sodium_memcmp reads the same number of bytes from both
    // buffers.
    return legacy.size() == text.size() && sodium_memcmp(legacy.constData(), text.constData(),
                                                         static_cast<size_t>(text.size())) == 0;
}

bool MasterPasswordMatches(const SettingsPlace& place, const QString& typed) {
    const QString stored = ReadLongSetting(place, kMasterPasswordSetting);
    // Without the prefix test, PasswordMatches would accept a plain setting as a legacy value.
    return IsProtectedForm(stored) && PasswordMatches(typed, stored);
}

AccessResult CheckAccessPassword(Host& host, const SettingsPlace& place, const QString& setName,
                                 const QString& writePassword, const QString& readPassword,
                                 const AskPassword& prompt) {
    const QString caption = QStringLiteral("Access Password for: ") + setName;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        const std::optional<QString> typed = prompt(caption);
        if (!typed) throw EndProgram(QStringLiteral("access password prompt cancelled"));
        // Tested before the read-only password, so a set whose two passwords are equal opens with
        // Full.
        if (PasswordMatches(*typed, writePassword) || MasterPasswordMatches(place, *typed)) {
            return AccessResult::Full;
        }
        if (PasswordMatches(*typed, readPassword)) {
            host.Message(QStringLiteral("Access for Read-Only Granted"), MsgStyle::Ok);
            return AccessResult::ReadOnly;
        }
        host.Message(QStringLiteral("Invalid Password"), MsgStyle::Ok);
    }
    host.Message(QStringLiteral("No More Password Attempts Allowed - Ending..."), MsgStyle::Ok);
    throw EndProgram(QStringLiteral("no more password attempts"));
}

}  // namespace oravel
