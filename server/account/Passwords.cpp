/*
 * Thin layer over libsodium: password hashes, random tokens and codes, and digests with their
 * comparison. initCrypto() has to succeed before the other functions are used.
 */
#include "server/account/Passwords.hpp"

#include <sodium.h>

namespace server {

bool initCrypto() {
    return sodium_init() >= 0;
}

std::string hashPassword(std::string_view password, const PasswordHashLimits& limits) {
    char out[crypto_pwhash_STRBYTES];
    // Fails, for example, when the memory for the hash cannot be allocated. verifyPassword()
    // refuses the empty result, so it never matches a password.
    if (crypto_pwhash_str(out, password.data(), password.size(), limits.opsLimit, limits.memLimit) != 0)
        return {};
    return out;
}

bool verifyPassword(std::string_view password, const std::string& hash) {
    if (hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string newToken() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

std::string newResetCode() {
    static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string code;
    // The alphabet has 32 characters, without I, O, 0 and 1; the subtraction leaves out the
    // terminating zero.
    for (int i = 0; i < 10; ++i) code.push_back(kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)]);
    return code;
}

std::string secretDigest(std::string_view secret) {
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(secret.data()),
                       secret.size(), nullptr, 0);
    char hex[sizeof digest * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

bool digestEquals(const std::string& a, const std::string& b) {
    // sodium_memcmp takes one length for both sides, so the sizes must match first; its running
    // time does not depend on where the bytes differ.
    return a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace server
