#pragma once
// What the device remembers of the last log-in: name and e-mail in the preferences, the password
// only in the platform's protected credential storage, never in a plain file.

#include <string>

namespace VkStoredLogin {

/// The preference keys.
inline constexpr const char* NAME_KEY = "Name";
inline constexpr const char* EMAIL_KEY = "Email";
inline constexpr const char* PASSWORD_KEY = "Password";

/// The remembered password ("" when there is none). A "Password" still found in the plain
/// preferences is moved into the protected storage (where there is one) and deleted from the
/// preferences either way; the value is returned for this visit.
std::string loadPassword();
/// Remembers the password in the protected storage; without one it is not remembered, and the log
/// says so once.
void storePassword(const std::string& password);
/// Forgets the password, name and e-mail (the account is gone).
void forget();

} // namespace VkStoredLogin
