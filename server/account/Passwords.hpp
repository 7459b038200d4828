#pragma once
// Secrets of the account server: argon2id password hashes (libsodium crypto_pwhash_str), 128-bit
// random session tokens and reset codes. Only hashes of tokens and codes are stored.

#include "server/account/AccountConfig.hpp"

#include <string>
#include <string_view>

namespace server {

/// Initialises libsodium once; false when it cannot (the server then refuses to start).
bool initCrypto();

/// An argon2id hash string of the password, or "" on failure (out of memory). Slow by design:
/// call it off the service thread.
std::string hashPassword(std::string_view password, const PasswordHashLimits& limits);
/// Whether the password matches the hash string; constant time in the password.
bool verifyPassword(std::string_view password, const std::string& hash);

/// A new session token: 128 random bits as 32 lower-case hex digits.
std::string newToken();
/// A new password reset code: 10 characters from an unambiguous alphabet (about 50 bits).
std::string newResetCode();
/// The stored form of a token or code: BLAKE2b-256 as hex. Tokens and codes are random, so a
/// fast hash suffices; a leaked database does not reveal live sessions.
std::string secretDigest(std::string_view secret);
/// Constant-time equality of two digests.
bool digestEquals(const std::string& a, const std::string& b);

} // namespace server
