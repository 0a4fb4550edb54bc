#pragma once
// Passwords of a calendar set and the installation's master password: their protected form,
// how a typed password is matched against a stored one, and the access prompt loop run when
// a protected set is opened.
//
// Passwords are case-insensitive: they are protected and compared in capitals. The protected
// form is an Argon2id hash string ("$argon2id$..."); any other non-empty stored value was
// written by an earlier version and is the password itself in capitals.

#include <QString>
#include <functional>
#include <optional>

#include "platform/host/host.h"
#include "store/settings.h"

namespace oravel {

// The master password of the installation, for support: only ever its protected form, empty
// (none) by default. Written by whoever installs or supports the program; nothing here sets it.
inline constexpr SettingKey kMasterPasswordSetting{"Master Password", "", Setting::kIni};

// The protected form of a password to store in the "WPass" and "RPass" notes or the master
// password setting: a salted Argon2id hash of the password in capitals, so two calls never give
// the same text. An empty password gives an empty text (no protection). Throws
// std::runtime_error when the hash cannot be made (cryptography library unusable, out of
// memory): storing the password in the clear instead is never an option.
QString ProtectPassword(const QString& password);

// Whether `typed` is the password stored as `stored` (a protected form or a legacy value).
// An empty stored value never matches.
bool PasswordMatches(const QString& typed, const QString& stored);

// Whether `typed` is the configured master password. False when none is configured and when
// the setting holds anything but a protected form: a master password in the clear is refused.
bool MasterPasswordMatches(const SettingsPlace& place, const QString& typed);

enum class AccessResult { Full, ReadOnly };

// Asks for a password with the given caption; nothing when the person cancels.
using AskPassword = std::function<std::optional<QString>(const QString& caption)>;

// The access check of a protected calendar set (one whose write password is not empty):
// prompts up to five times with the caption "Access Password for: " + `setName`.
// - The master password or the write password gives Full.
// - The read-only password shows "Access for Read-Only Granted" and gives ReadOnly.
// - Anything else shows "Invalid Password"; after the fifth wrong entry also
//   "No More Password Attempts Allowed - Ending..." and throws EndProgram.
// - Cancel throws EndProgram at once.
// `writePassword` and `readPassword` are the stored "WPass" and "RPass" values. The caller
// applies the result: Full opens the set in Read_Write_Shared; ReadOnly opens it in
// Read_Only_Shared, disables the main window's four editing buttons (Command1..Command4) and
// sets the read-only flag.
AccessResult CheckAccessPassword(Host& host, const SettingsPlace& place, const QString& setName,
                                 const QString& writePassword, const QString& readPassword,
                                 const AskPassword& prompt);

}  // namespace oravel
