#pragma once
// Input rules of the account server: player names, e-mail addresses, passwords, squadron tags and
// names, chat texts, and invariant ("en-US") number parsing and formatting.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

/// Error texts sent to the client as the last field of a refusal (documented in server/README.md).
namespace err {
inline constexpr std::string_view USERNAME_MISSING = "USERNAME_MISSING";
inline constexpr std::string_view USERNAME_INVALID = "USERNAME_INVALID";
inline constexpr std::string_view USERNAME_RESERVED = "USERNAME_RESERVED";
inline constexpr std::string_view USERNAME_TAKEN = "USERNAME_TAKEN";
inline constexpr std::string_view EMAIL_MISSING = "EMAIL_MISSING";
inline constexpr std::string_view EMAIL_INVALID = "EMAIL_INVALID";
inline constexpr std::string_view EMAIL_TAKEN = "EMAIL_TAKEN";
inline constexpr std::string_view PASSWORD_MISSING = "PASSWORD_MISSING";
inline constexpr std::string_view PASSWORD_INVALID = "PASSWORD_INVALID";
inline constexpr std::string_view LOGIN_FAILED = "LOGIN_FAILED";
inline constexpr std::string_view TOO_MANY_ATTEMPTS = "TOO_MANY_ATTEMPTS";
inline constexpr std::string_view CODE_INVALID = "CODE_INVALID";
inline constexpr std::string_view CODE_EXPIRED = "CODE_EXPIRED";
inline constexpr std::string_view SESSION_INVALID = "SESSION_INVALID";
inline constexpr std::string_view MALFORMED_REQUEST = "MALFORMED_REQUEST";
inline constexpr std::string_view SERVER_ERROR = "SERVER_ERROR";
inline constexpr std::string_view SERVER_BUSY = "SERVER_BUSY";
} // namespace err

enum class NameCheck { Ok, Missing, Invalid, Reserved };

/// A player name: 3 to 16 characters of A-Z, a-z, 0-9, '_', '-' and '.'; names starting with
/// "SYSTEM" (any case) belong to the AI pilots.
NameCheck checkPlayerName(std::string_view name);
/// A name a client sent, for a log line: itself when it has the shape of a player name, else only its
/// length (what people type into the name field may be a password).
std::string loggableName(std::string_view name);
/// An e-mail address: local part of A-Z a-z 0-9 and . _ % + -, one '@', a domain of at least two
/// dot-separated labels of letters, digits and '-'; at most 254 characters.
bool validEmail(std::string_view email);
/// A password: 8 to 128 bytes, no control characters.
bool validPassword(std::string_view password);
/// A squadron tag: 2 to 6 characters of A-Z, a-z, 0-9, '_' and '-'.
bool validSquadTag(std::string_view tag);
/// A squadron name: 3 to 24 printable ASCII characters without ';', ':', '|', '<', '>', '\\'
/// or an apostrophe; no leading or trailing blank.
bool validSquadName(std::string_view name);
/// A chat text made safe for relaying: control characters become blanks, the message and field
/// separators are removed, at most `maxBytes` bytes (cut at a character boundary), trimmed.
std::string cleanChat(std::string_view text, std::size_t maxBytes = 200);

std::string_view trim(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
std::string toLower(std::string_view s);

/// A decimal integer (optional leading '-'), nothing else.
std::optional<std::int64_t> parseInteger(std::string_view s);
/// A decimal number; a ',' is read as the decimal point.
std::optional<double> parseDecimal(std::string_view s);
/// Two decimals, decimal point ("F2").
std::string formatF2(double v);

} // namespace server
